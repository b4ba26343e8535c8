/*
 * Keeps the recent-file list in the settings. Load reads the slots History0 upward into memory.
 * Add merges a name into a freshly loaded list, rewrites every slot and loads again, so the copy
 * in memory is what the settings now hold.
 */
#include "UMRUList.h"

#include "UErrors.h"

#include <QSettings>

#include <algorithm>

namespace vlx {

namespace {

inline constexpr const char* SMRUListGroup = "MRUList";
inline constexpr const char* SMRUListWriteError = "Unable to write the recent-file list";

// The slot's key: index 3 gives "History3".
QString ValueName(int AIndex) { return QStringLiteral("History%1").arg(AIndex); }

}  // namespace

void TMRUList::Load() {
  FItems.clear();
  QSettings Settings;
  Settings.beginGroup(QLatin1String(SMRUListGroup));
  for (int I = 0; I < MRUMaxCount; ++I) {
    const QVariant Value = Settings.value(ValueName(I));
    // A stored value that cannot be read as text leaves a gap that Load closes, so the list stays
    // dense.
    if (!Value.canConvert<QString>()) continue;
    const QString Name = Value.toString();
    if (!Name.isEmpty()) FItems << Name;
  }
}

void TMRUList::Add(const QString& AFileName, int ACapacity) {
  // Starts from the stored list, so entries written by another instance are kept.
  Load();
  FItems.removeIf([&](const QString& S) { return S.compare(AFileName, Qt::CaseInsensitive) == 0; });
  FItems.prepend(AFileName);
  // A negative capacity becomes 0, which drops every entry, the new one included.
  const int Capacity = std::clamp(ACapacity, 0, MRUMaxCount);
  while (FItems.size() > Capacity) FItems.removeLast();
  QSettings::Status Status;
  {
    QSettings Settings;
    Settings.beginGroup(QLatin1String(SMRUListGroup));
    // Every slot is written, with the unused ones emptied, so older entries beyond the new count
    // do not return on the next Load.
    for (int I = 0; I < MRUMaxCount; ++I) Settings.setValue(ValueName(I), I < FItems.size() ? FItems[I] : QString());
    Settings.endGroup();
    Settings.sync();
    // The status is taken before the settings object goes away.
    Status = Settings.status();
  }
  Load();
  // Raised only after the reload, so the list in memory is never left out of step with what was
  // stored.
  if (Status != QSettings::NoError) throw EVelorixError(SMRUListWriteError);
}

QString TMRUList::Caption(int AIndex, const QString& AFileName) {
  const int Number = AIndex + 1;
  // Entry 9 is number 10: the prefix "1" followed by "&0 name" gives "1&0 name". Entry 2 gives "&3
  // name".
  QString Prefix = Number >= 10 ? QString::number(Number / 10) : QString();
  return Prefix + QStringLiteral("&%1 %2").arg(Number % 10).arg(AFileName);
}

}  // namespace vlx
