// The import handler of delimited text files and its parameter page as the logic sees it.
#pragma once

#include "UCSVFile.h"
#include "UImportHandler.h"

#include <string>
#include <vector>

namespace vlx {

inline constexpr const char* SCSVHandlerDescription = "Comma-Separated Values";
inline constexpr const char* SCSVHandlerFileMask = "*.csv;*.txt";
inline constexpr const char* SCSVParamsCaption = "Please set CSV file parameters";
inline constexpr const char* SCSVPreviewInfo = "[Rows; Cols] = [%d; %d]";
inline constexpr const char* SCSVCharTab = "TAB";
inline constexpr const char* SCSVCharSpace = "SPACE";
inline constexpr int CSVMaxRowNumber = 2000000000;

// The parameter page: the store's parameters as the page's boxes show and set them, and the raw
// preview of the last file the store opened.
class TFrameCSVParams : public TFrameWizard {
public:
  explicit TFrameCSVParams(TCSVDataStore& AStore) : FStore(AStore) {}
  std::string Caption() const override { return SCSVParamsCaption; }
  TCSVDataStore& Store() const { return FStore; }

  // The texts of the character boxes: a tab shows as "TAB", a space as "SPACE", no character as "".
  static std::string CharText(char AValue);
  // A typed text as a character: "SPACE", "TAB", else its last character (none when empty).
  static char TextChar(const std::string& AText);
  static std::vector<std::string> ColDelimiterItems() { return {",", SCSVCharTab, ";", SCSVCharSpace}; }
  static std::vector<std::string> DecSeparatorItems() { return {".", ","}; }
  static std::vector<std::string> StrDelimiterItems() { return {"\"", "'"}; }
  static std::vector<std::string> DataOrderItems() { return {"XYXY", "XYYY", "YYYY"}; }

  // Each setter stores the value and answers the box's normalised text.
  std::string SetColDelimiterText(const std::string& AText);
  std::string SetDecSeparatorText(const std::string& AText);
  std::string SetStrDelimiterText(const std::string& AText);
  // Row numbers are kept within the file's lines once the preview has read it (1 / 0 to the last
  // line), else within the boxes' ranges (to CSVMaxRowNumber).
  int MaxRowNumber() const;
  void SetStartStrNum(int AValue);
  void SetNamesStrNum(int AValue);
  // The skipped columns as the user counts them (from 1), ";"-separated; other text is ignored.
  std::string SkipColumnsText() const;
  std::string SetSkipColumnsText(const std::string& AText);

  // Shows the store's values again and refreshes the preview.
  void Reinit() { Refresh(); }
  // The raw preview of the store's last file, and the label under it.
  void Refresh();
  const TCSVGrid& Grid() const { return FGrid; }
  const std::string& Info() const { return FInfo; }

private:
  TCSVDataStore& FStore;
  TCSVGrid FGrid;
  std::string FInfo;
};

class TCSVImportHandler : public TImportHandler {
public:
  std::string GetDescription() const override { return SCSVHandlerDescription; }
  std::string GetFileMask() const override { return SCSVHandlerFileMask; }
  // The page for the store: created on the first call, re-initialised afterwards.
  TFrameWizard* GetFrame() override;
  // The store's guess; false on any error.
  bool CanHandle(const std::string& AFileName) override;
  // One offered curve per CSV curve with at least one point, named like it.
  void LoadFromFile(const std::string& AFileName) override;

  TCSVDataStore& Store() { return FCSVDataStore; }

private:
  TCSVDataStore FCSVDataStore;
};

}  // namespace vlx
