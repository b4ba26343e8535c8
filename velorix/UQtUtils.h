// Conversions between the document's UTF-8 strings and Qt's strings, and the guard every slot that
// can fail runs under.
#pragma once

#include <QString>

class QLocale;

#include <functional>
#include <string>
#include <utility>

namespace vlx {

inline QString ToQ(const std::string& AText) { return QString::fromUtf8(AText.data(), qsizetype(AText.size())); }
inline std::string FromQ(const QString& AText) { return AText.toStdString(); }

// Runs AWork; an exception becomes an error message box with its text, so that none crosses the
// event loop. Answers false when AWork failed.
bool Guarded(const std::function<void()>& AWork);

// A number as the user sees it: '.' replaced by the user's decimal separator.
QString WithUserDecimalSeparator(const QString& AText);

// Parameter values are shown and typed with the decimal separator of ALocale (the process-wide
// number format's); a separator it cannot take leaves '.'. Files never depend on it.
void ApplyUserNumberFormat(const QLocale& ALocale);

}  // namespace vlx
