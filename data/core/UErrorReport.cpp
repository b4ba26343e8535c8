/*
 * Routes error text to one installed callback kept in a function-local static, or to standard
 * error while none is installed.
 */
#include "UErrorReport.h"

#include <cstdio>

namespace vlx {

namespace {

TErrorReportProc& Installed() {
  static TErrorReportProc Proc;
  return Proc;
}

}  // namespace

void ShowErrorMessage(const std::string& AText) {
  // An empty function tests false, so this takes the fallback path.
  if (const TErrorReportProc& Proc = Installed()) {
    Proc(AText);
    return;
  }
  std::fprintf(stderr, "%s\n", AText.c_str());
  std::fflush(stderr);
}

TErrorReportProc SetErrorReportProc(TErrorReportProc AProc) {
  TErrorReportProc Previous = std::move(Installed());
  Installed() = std::move(AProc);
  return Previous;
}

}  // namespace vlx
