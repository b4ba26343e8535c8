/*
 * Bridges the CSV store to the import wizard. The parameter frame converts separator characters to
 * editable texts and back, clamps row numbers to the previewed file, parses the 1-based skip list
 * and rebuilds the preview from the last opened file; the handler guesses with Detect in CanHandle
 * and offers each loaded curve that has points.
 */
#include "UCSVImportHandler.h"

#include "UFormat.h"

#include <algorithm>
#include <charconv>

namespace vlx {

std::string TFrameCSVParams::CharText(char AValue) {
  if (AValue == '\t') return SCSVCharTab;
  if (AValue == ' ') return SCSVCharSpace;
  if (AValue == 0) return {};
  return std::string(1, AValue);
}

char TFrameCSVParams::TextChar(const std::string& AText) {
  if (AText == SCSVCharSpace) return ' ';
  if (AText == SCSVCharTab) return '\t';
  if (AText.empty()) return 0;
  // Only a one-byte character can separate bytes of a line.
  const char Last = AText.back();
  // E.g. "ab" gives 'b', while a multibyte UTF-8 character gives 0.
  return static_cast<unsigned char>(Last) < 0x80 ? Last : 0;
}

std::string TFrameCSVParams::SetColDelimiterText(const std::string& AText) {
  FStore.SetColDelimiter(TextChar(AText));
  // Returns the text of the stored value, so the editor shows what was kept: a multibyte entry
  // shows empty.
  return CharText(FStore.ColDelimiter());
}

std::string TFrameCSVParams::SetDecSeparatorText(const std::string& AText) {
  FStore.SetDecSeparator(TextChar(AText));
  return CharText(FStore.DecSeparator());
}

std::string TFrameCSVParams::SetStrDelimiterText(const std::string& AText) {
  FStore.SetStrDelimiter(TextChar(AText));
  return CharText(FStore.StrDelimiter());
}

// Before any preview (LineCount 0) the bound is CSVMaxRowNumber.
int TFrameCSVParams::MaxRowNumber() const { return FGrid.LineCount() > 0 ? FGrid.LineCount() : CSVMaxRowNumber; }
void TFrameCSVParams::SetStartStrNum(int AValue) { FStore.SetStartStrNum(std::clamp(AValue, 1, MaxRowNumber())); }
void TFrameCSVParams::SetNamesStrNum(int AValue) { FStore.SetNamesStrNum(std::clamp(AValue, 0, MaxRowNumber())); }

std::string TFrameCSVParams::SkipColumnsText() const {
  std::string Out;
  // Stored 0-based, shown 1-based: {0, 2} gives "1;3".
  for (int C : FStore.SkipColumns()) Out += (Out.empty() ? "" : ";") + std::to_string(C + 1);
  return Out;
}

std::string TFrameCSVParams::SetSkipColumnsText(const std::string& AText) {
  std::vector<int> Columns;
  size_t P = 0;
  // Items that are not whole integers in 1..CSVMaxFields, and repeats, are dropped: "2; 5;x;2"
  // keeps columns 1 and 4, shown as "2;5".
  while (P <= AText.size()) {
    size_t E = AText.find(';', P);
    if (E == std::string::npos) E = AText.size();
    std::string_view Item(AText.data() + P, E - P);
    while (!Item.empty() && Item.front() == ' ') Item.remove_prefix(1);
    while (!Item.empty() && Item.back() == ' ') Item.remove_suffix(1);
    int Value = 0;
    const auto Res = std::from_chars(Item.data(), Item.data() + Item.size(), Value);
    if (!Item.empty() && Res.ec == std::errc() && Res.ptr == Item.data() + Item.size() && Value >= 1 &&
        Value <= CSVMaxFields && std::find(Columns.begin(), Columns.end(), Value - 1) == Columns.end())
      Columns.push_back(Value - 1);
    P = E + 1;
  }
  std::sort(Columns.begin(), Columns.end());
  FStore.SetSkipColumns(std::move(Columns));
  return SkipColumnsText();
}

void TFrameCSVParams::Refresh() {
  FGrid.SetSize(0, 0);
  // A file that cannot be read leaves an empty preview, and the label must not keep the last size.
  FInfo = Format(SCSVPreviewInfo, 0, 0);
  if (!FStore.LastOpenedFile().empty()) FStore.LoadDataToTable(FStore.LastOpenedFile(), &FGrid);
  // The preview's header column is not counted.
  FInfo = Format(SCSVPreviewInfo, FGrid.LineCount(), std::max(FGrid.ColCount() - 1, 0));
}

TFrameWizard* TCSVImportHandler::GetFrame() {
  if (!FFrame) FFrame = std::make_unique<TFrameCSVParams>(FCSVDataStore);
  static_cast<TFrameCSVParams*>(FFrame.get())->Reinit();
  return FFrame.get();
}

bool TCSVImportHandler::CanHandle(const std::string& AFileName) {
  try {
    // Any exception counts as not handled.
    return FCSVDataStore.Detect(AFileName);
  } catch (...) {
    return false;
  }
}

void TCSVImportHandler::LoadFromFile(const std::string& AFileName) {
  // Loading before Clear means a failing file keeps the curves offered before; curves with no
  // points are not offered.
  FCSVDataStore.LoadData(AFileName);
  Clear();
  for (int I = 0; I < FCSVDataStore.Count(); ++I) {
    const TVACSVCurve& C = FCSVDataStore.Curves(I);
    if (C.Count() == 0) continue;
    auto Curve = std::make_unique<TDataCurveImport>();
    Curve->SetName(C.Name());
    Curve->GetCurveSource()->SetValues(C.XValues(), C.YValues());
    Add(std::move(Curve));
  }
}

}  // namespace vlx
