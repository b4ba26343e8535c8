// Curves from delimited text files: the dialect guess (column delimiter, quote character, decimal
// separator, first data row, names row, columns left out, layout, encoding), the reader of the
// columns as curves in one of three layouts, and the raw preview table.
#pragma once

#include "UErrors.h"
#include "UStreams.h"
#include "UTextStream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vlx {

class ECSVFile : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SCSVPointIndexOutOfBounds = "Point index out of bounds (%d)";
inline constexpr const char* SCSVCurveIndexOutOfBounds = "Curve index out of bounds (%d)";
inline constexpr const char* SCSVUnknownFormat = "Unknown CSV format";
inline constexpr const char* SCSVTooManyFields = "Line %d has more than %d fields";
inline constexpr const char* SCSVTooManyValues = "The file holds more than %d values";
inline constexpr const char* SCSVCurveName = "Curve %d";

// Limits on what a file may ask for, checked before anything grows.
inline constexpr int CSVMaxFields = 65536;
inline constexpr int64_t CSVMaxValues = int64_t{1} << 25;
// The guess reads at most this many characters from the start.
inline constexpr size_t CSVGuessLimit = 262144;
// The raw preview shows at most this many lines.
inline constexpr int CSVPreviewLines = 10000;

// doXYXY: pairs of X and Y columns; doXYYY: one X column followed by Y columns; doYYYY: Y columns
// only, X is the row index.
enum TDataOrder : uint8_t { doXYXY, doXYYY, doYYYY };

class TVACSVCurve {
public:
  int Count() const { return static_cast<int>(FX.size()); }
  // Resizes both arrays; new values are 0.
  void SetCount(int AValue);
  // Raise ECSVFile "Point index out of bounds (%d)".
  double X(int AIndex) const { return FX[Checked(AIndex)]; }
  double Y(int AIndex) const { return FY[Checked(AIndex)]; }
  void SetX(int AIndex, double AValue) { FX[Checked(AIndex)] = AValue; }
  void SetY(int AIndex, double AValue) { FY[Checked(AIndex)] = AValue; }
  std::span<const double> XValues() const { return FX; }
  std::span<const double> YValues() const { return FY; }
  const std::string& Name() const { return FName; }
  void SetName(std::string AValue) { FName = std::move(AValue); }
  // Takes over both arrays (of one length).
  void Assign(std::vector<double> AX, std::vector<double> AY);

private:
  size_t Checked(int AIndex) const;

  std::vector<double> FX;
  std::vector<double> FY;
  std::string FName;
};

// The raw preview: a table of texts, row 0 and column 0 being the headers. A row holds only the cells
// set in it, so that one long line does not make every row as wide (the cells past them read empty).
class TCSVGrid {
public:
  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }
  // Every cell cleared; the file's lines as many as the rows below the header.
  void SetSize(int AColCount, int ARowCount);
  // The lines of the file shown: more than the rows when only its beginning is shown.
  int LineCount() const { return FLineCount; }
  void SetLineCount(int AValue) { FLineCount = AValue; }
  const std::string& Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, std::string AValue);

private:
  void Check(int ACol, int ARow) const;

  int FColCount = 0;
  int FRowCount = 0;
  int FLineCount = 0;
  std::vector<std::vector<std::string>> FRows;
};

// One line split into fields: at the start of a field a quote character opens a quoted text up to
// the closing one (a doubled quote stands for one); otherwise the field runs to the next delimiter.
// After a closing quote everything up to the delimiter is dropped. A line ending with the delimiter,
// or an empty line, has one more empty field. With a space as delimiter, aligned columns are meant:
// leading spaces are skipped and a run of spaces is one delimiter. Raises ECSVFile "Line %d has more
// than %d fields" beyond CSVMaxFields fields.
class TCSVSplitter {
public:
  TCSVSplitter(char ADelimiter, char AQuote) : FDelimiter(ADelimiter), FQuote(AQuote) {}
  // Fields stay valid until the next Split.
  const std::vector<std::string_view>& Split(std::string_view ALine, int64_t ALineNumber);

private:
  char FDelimiter;
  char FQuote;
  std::vector<std::string_view> FFields;
  std::vector<std::unique_ptr<std::string>> FUnquoted;
  size_t FUnquotedUsed = 0;
};

// A number field with ADecimal as its decimal separator: blanks around, an optional sign, digits with
// at most one separator and an optional exponent; nothing else (no special values).
bool ParseCSVNumber(std::string_view AField, char ADecimal, double& AValue);

class TCSVDataStore {
public:
  char DecSeparator() const { return FDecSeparator; }
  void SetDecSeparator(char AValue) { FDecSeparator = AValue; }
  char ColDelimiter() const { return FColDelimiter; }
  void SetColDelimiter(char AValue) { FColDelimiter = AValue; }
  char StrDelimiter() const { return FStrDelimiter; }
  void SetStrDelimiter(char AValue) { FStrDelimiter = AValue; }
  // Lines count from 1; NamesStrNum 0 means no names row.
  int StartStrNum() const { return FStartStrNum; }
  void SetStartStrNum(int AValue) { FStartStrNum = AValue; }
  int NamesStrNum() const { return FNamesStrNum; }
  void SetNamesStrNum(int AValue) { FNamesStrNum = AValue; }
  TDataOrder DataOrder() const { return FDataOrder; }
  void SetDataOrder(TDataOrder AValue) { FDataOrder = AValue; }
  // Columns (from 0) left out before the layout applies: text columns beside the numbers.
  const std::vector<int>& SkipColumns() const { return FSkipColumns; }
  void SetSkipColumns(std::vector<int> AValue) { FSkipColumns = std::move(AValue); }
  // teAuto: a byte-order mark, else UTF-8 when the start is valid UTF-8, else Windows-1251.
  TTextEncoding Encoding() const { return FEncoding; }
  void SetEncoding(TTextEncoding AValue) { FEncoding = AValue; }
  const std::string& LastOpenedFile() const { return FLastOpenedFile; }

  // Guesses every parameter from the first CSVGuessLimit characters; false (parameters untouched)
  // for an empty stream or one that is not text.
  bool Detect(TStream& AStream);
  bool Detect(const std::string& AFileName);
  // Replaces the curves by the stream's, read with the parameters as they stand. Raises ECSVFile
  // "Unknown CSV format" for an empty stream or one that is not text, and ECSVFile for a line or a
  // file beyond the limits.
  void LoadData(TStream& AStream);
  void LoadData(const std::string& AFileName);
  // The raw preview of the first CSVPreviewLines lines into AGrid (nothing without a grid).
  void LoadDataToTable(TStream& AStream, TCSVGrid* AGrid);
  void LoadDataToTable(const std::string& AFileName, TCSVGrid* AGrid);

  int Count() const { return static_cast<int>(FCurves.size()); }
  // Raises ECSVFile "Curve index out of bounds (%d)".
  const TVACSVCurve& Curves(int AIndex) const;

private:
  // Checks that the stream holds text (position kept); raises "Unknown CSV format" otherwise.
  void CheckText(TStream& AStream) const;

  char FDecSeparator = '.';
  char FColDelimiter = ',';
  char FStrDelimiter = '"';
  int FStartStrNum = 1;
  int FNamesStrNum = 0;
  TDataOrder FDataOrder = doXYXY;
  std::vector<int> FSkipColumns;
  TTextEncoding FEncoding = teAuto;
  std::string FLastOpenedFile;
  std::vector<TVACSVCurve> FCurves;
};

}  // namespace vlx
