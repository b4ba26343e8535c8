// The recent-file list: most recent first, at most ten entries, stored in the settings group
// "MRUList" as the values History0 .. History9.
#pragma once

#include <QString>
#include <QStringList>

namespace vlx {

inline constexpr int MRUMaxCount = 10;

class TMRUList {
public:
  // Reads the ten values in order, keeping the non-empty ones; unreadable values are skipped.
  void Load();
  // Puts AFileName at the top (an entry equal to it ignoring case is removed), keeps at most
  // min(ACapacity, 10) entries and rewrites the ten values. Raises EVelorixError when the settings
  // cannot be written; the list is read again in any case.
  void Add(const QString& AFileName, int ACapacity);

  const QStringList& Items() const { return FItems; }
  int Count() const { return int(FItems.size()); }

  // "&1 name" .. "&9 name", "1&0 name": the caption of entry AIndex (0-based).
  static QString Caption(int AIndex, const QString& AFileName);

private:
  QStringList FItems;
};

}  // namespace vlx
