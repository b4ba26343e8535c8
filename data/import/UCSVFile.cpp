/*
 * Turns delimited text into curves in three steps that share the store's parameters. Detect reads
 * a bounded prefix and splits its complete lines with each candidate delimiter. It chooses by how
 * many lines share one field-kind signature, and from that signature sets the header, decimal
 * separator, names row, text columns to leave out and layout. LoadData then reads the whole stream
 * with those parameters into equal-length columns and pairs them into curves by the layout, while
 * LoadDataToTable fills a preview grid with the raw fields. Both readers first apply the prefix
 * text test.
 */
#include "UCSVFile.h"

#include "UFormat.h"
#include "UNumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>

namespace vlx {

// ---- curves and grid -----------------------------------------------------------------------------

void TVACSVCurve::SetCount(int AValue) {
  // A negative count clamps to 0.
  const auto N = static_cast<size_t>(std::max(AValue, 0));
  FX.resize(N, 0.0);
  FY.resize(N, 0.0);
}

size_t TVACSVCurve::Checked(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw ECSVFile(Format(SCSVPointIndexOutOfBounds, AIndex));
  return static_cast<size_t>(AIndex);
}

void TVACSVCurve::Assign(std::vector<double> AX, std::vector<double> AY) {
  // Y is padded with zeros or cut to X's length: X of 3 and Y of 2 gives Y a trailing 0.
  AY.resize(AX.size(), 0.0);
  FX = std::move(AX);
  FY = std::move(AY);
}

void TCSVGrid::SetSize(int AColCount, int ARowCount) {
  FColCount = std::max(AColCount, 0);
  FRowCount = std::max(ARowCount, 0);
  // Rows restart empty and hold only the cells set, so a narrow row stores no cells for the full
  // width.
  FRows.assign(static_cast<size_t>(FRowCount), {});
  // SetSize(5, 4) gives LineCount 3; the header row is no file line.
  FLineCount = std::max(FRowCount - 1, 0);
}

const std::string& TCSVGrid::Cells(int ACol, int ARow) const {
  static const std::string Empty;
  Check(ACol, ARow);
  const std::vector<std::string>& Row = FRows[static_cast<size_t>(ARow)];
  // A column past this row's stored cells reads as the shared empty string.
  return static_cast<size_t>(ACol) < Row.size() ? Row[static_cast<size_t>(ACol)] : Empty;
}

void TCSVGrid::SetCells(int ACol, int ARow, std::string AValue) {
  Check(ACol, ARow);
  std::vector<std::string>& Row = FRows[static_cast<size_t>(ARow)];
  if (static_cast<size_t>(ACol) >= Row.size()) Row.resize(static_cast<size_t>(ACol) + 1);
  Row[static_cast<size_t>(ACol)] = std::move(AValue);
}

void TCSVGrid::Check(int ACol, int ARow) const {
  if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount)
    throw ECSVFile(Format(SCSVPointIndexOutOfBounds, ACol < 0 || ACol >= FColCount ? ACol : ARow));
}

// ---- fields and numbers --------------------------------------------------------------------------

const std::vector<std::string_view>& TCSVSplitter::Split(std::string_view ALine, int64_t ALineNumber) {
  FFields.clear();
  FUnquotedUsed = 0;
  const char D = FDelimiter;
  // Trimming both ends keeps leading or trailing blanks from making empty fields.
  const bool Aligned = D == ' ';
  size_t P = 0;
  if (Aligned) {
    while (P < ALine.size() && ALine[P] == ' ') ++P;
    while (ALine.size() > P && ALine.back() == ' ') ALine.remove_suffix(1);
  }
  const size_t End = ALine.size();
  for (;;) {
    // Checked before each field is added, so a line yields at most CSVMaxFields fields.
    if (FFields.size() >= static_cast<size_t>(CSVMaxFields))
      throw ECSVFile(Format(SCSVTooManyFields, ALineNumber, CSVMaxFields));
    // A quote of 0 turns quoting off; a quote only opens at a field's start.
    if (P < End && ALine[P] == FQuote && FQuote != 0) {
      // Texts live in heap strings held by pointer so that growing FUnquoted never moves text that
      // earlier views in FFields point into.
      if (FUnquotedUsed == FUnquoted.size()) FUnquoted.push_back(std::make_unique<std::string>());
      std::string& Text = *FUnquoted[FUnquotedUsed++];
      Text.clear();
      ++P;
      while (P < End) {
        if (ALine[P] == FQuote) {
          // A doubled quote stands for one: "a""b" yields a"b.
          if (P + 1 < End && ALine[P + 1] == FQuote) {
            Text += FQuote;
            P += 2;
            continue;
          }
          ++P;
          break;
        }
        Text += ALine[P++];
      }
      FFields.emplace_back(Text);
      // What follows the closing quote up to the next delimiter is dropped: "ab"x,1 gives ab and
      // 1.
      const void* Next = P < End && D ? std::memchr(ALine.data() + P, D, End - P) : nullptr;
      if (!Next) return FFields;
      P = static_cast<size_t>(static_cast<const char*>(Next) - ALine.data()) + 1;
    } else {
      const void* Next = P < End && D ? std::memchr(ALine.data() + P, D, End - P) : nullptr;
      if (!Next) {
        // After a trailing delimiter P equals End: "1,2," gives 1, 2 and an empty field.
        FFields.push_back(ALine.substr(std::min(P, End)));
        return FFields;
      }
      const size_t Q = static_cast<size_t>(static_cast<const char*>(Next) - ALine.data());
      FFields.push_back(ALine.substr(P, Q - P));
      P = Q + 1;
    }
    // The rest of a run of spaces is skipped, so "1   2" gives two fields, not four.
    if (Aligned)
      while (P < End && ALine[P] == ' ') ++P;
  }
}

bool ParseCSVNumber(std::string_view AField, char ADecimal, double& AValue) {
  while (!AField.empty() && (AField.front() == ' ' || AField.front() == '\t')) AField.remove_prefix(1);
  while (!AField.empty() && (AField.back() == ' ' || AField.back() == '\t')) AField.remove_suffix(1);
  // from_chars takes no leading plus, so it is stripped here; a sign after it, as in +-1, is
  // rejected.
  if (!AField.empty() && AField.front() == '+') {
    AField.remove_prefix(1);
    if (!AField.empty() && (AField.front() == '+' || AField.front() == '-')) return false;
  }
  if (AField.empty()) return false;
  // Only digits or the separator may begin the number itself: no special values, no second sign.
  const size_t First = AField.front() == '-' ? 1 : 0;
  if (First >= AField.size()) return false;
  const char C = AField[First];
  // For example -.5 passes with '.', while -e5 and a lone - fail.
  if (!((C >= '0' && C <= '9') || C == ADecimal)) return false;
  std::array<char, 64> Buf;
  std::string Long;
  const char* Begin = AField.data();
  const char* Last = Begin + AField.size();
  // Another separator is replaced by '.' in a copy (a heap string past 64 characters); a '.'
  // already present fails, so "1.5" is no number with ','.
  if (ADecimal != '.') {
    char* Out = Buf.data();
    if (AField.size() > Buf.size()) {
      Long.resize(AField.size());
      Out = Long.data();
    }
    for (size_t I = 0; I < AField.size(); ++I) {
      const char Ch = AField[I];
      if (Ch == '.') return false;
      Out[I] = Ch == ADecimal ? '.' : Ch;
    }
    Begin = Out;
    Last = Out + AField.size();
  }
  double Value = 0;
  const auto Res = std::from_chars(Begin, Last, Value, std::chars_format::general);
  // The whole field must be consumed: "1,5" read with '.' stops at the comma and fails.
  if (Res.ptr != Last) return false;
  if (Res.ec == std::errc::result_out_of_range) {
    // Too small for a double reads as the nearest one; too large is no number.
    return TNumberFormat('.').TryStrToFloat(std::string_view(Begin, static_cast<size_t>(Last - Begin)), AValue);
  }
  if (Res.ec != std::errc()) return false;
  AValue = Value;
  return true;
}

namespace {

// ---- the prefix the guess looks at ---------------------------------------------------------------

struct TPrefix {
  TTextEncoding Encoding = teAuto;
  // Cleared by a control byte other than tab and 26, or by a first line too long to complete.
  bool Text = true;
  std::vector<std::string> Lines;  // complete lines only
};

// Reads at most CSVGuessLimit characters from the stream's position, which is kept.
TPrefix ReadPrefix(TStream& AStream, TTextEncoding AEncoding) {
  TPrefix Out;
  const int64_t Start = AStream.Position();
  // Four bytes per character cover CSVGuessLimit characters of UTF-8.
  std::vector<uint8_t> Raw(static_cast<size_t>(std::clamp<int64_t>(AStream.Size() - Start, 0, CSVGuessLimit * 4)));
  Raw.resize(static_cast<size_t>(AStream.Read(Raw.data(), static_cast<int64_t>(Raw.size()))));
  // Bytes remaining past the read mean the last line may be cut.
  const bool More = AStream.Position() < AStream.Size();
  AStream.SetPosition(Start);
  size_t Bom = 0;
  Out.Encoding = AEncoding == teAuto ? GuessEncoding(Raw, Bom) : AEncoding;
  TMemoryStream Mem(std::move(Raw));
  TTextStream Reader(Mem, Out.Encoding, CSVGuessLimit * 4);
  size_t Chars = 0;
  bool Complete = !More;
  std::string_view Line;
  while (Reader.GetLine(Line)) {
    for (char C : Line) {
      const auto U = static_cast<unsigned char>(C);
      // UTF-8 continuation bytes are not counted, so a multibyte character counts once.
      if ((U & 0xC0) != 0x80) ++Chars;
      if (U < 32 && U != '\t' && U != 26) Out.Text = false;
    }
    ++Chars;  // the line end
    Out.Lines.emplace_back(Line);
    // Reaching the limit marks the prefix incomplete even at the stream's end, so this line is
    // dropped below.
    if (Chars >= CSVGuessLimit) {
      Complete = false;
      break;
    }
  }
  // A line cut off by the limit says nothing reliable (its text test above still counts).
  if (!Complete && !Out.Lines.empty()) Out.Lines.pop_back();
  // A first line longer than the limit: not a table.
  if (!Complete && Out.Lines.empty()) Out.Text = false;
  return Out;
}

enum TFieldKind : uint8_t { fkEmpty, fkNumber, fkText };

bool IsBlank(std::string_view ALine) {
  return std::all_of(ALine.begin(), ALine.end(), [](char C) { return C == ' ' || C == '\t'; });
}

// A field is a number with a decimal candidate it contains, or with "." when it contains neither.
TFieldKind KindOf(std::string_view AField, std::array<int, 2>* AVotes = nullptr) {
  if (IsBlank(AField)) return fkEmpty;
  bool Any = false, Number = false;
  static constexpr std::array<char, 2> Candidates = {'.', ','};
  // Each contained candidate is tried: "1,5" is a number voting for ','; "1.234,5" fails both and
  // is text; "12" has neither and is read with '.' below.
  for (size_t I = 0; I < Candidates.size(); ++I) {
    if (AField.find(Candidates[I]) == std::string_view::npos) continue;
    Any = true;
    double V;
    if (ParseCSVNumber(AField, Candidates[I], V)) {
      Number = true;
      if (AVotes) ++(*AVotes)[I];
    }
  }
  if (!Any) {
    double V;
    Number = ParseCSVNumber(AField, '.', V);
  }
  return Number ? fkNumber : fkText;
}

struct TLineKinds {
  bool Blank = false;
  bool HasNumber = false;
  std::vector<TFieldKind> Kinds;
};

// The lines of the prefix split with one delimiter, and the signature most data lines share.
struct TDelimiterView {
  char Delimiter = 0;
  std::vector<TLineKinds> Lines;
  std::vector<TFieldKind> Signature;  // empty when no line holds a number
  int SignatureLines = 0;
  int Last = -1;  // the last line with the signature

  // Number and empty fields fit any place, so a missing value does not break the data run; a text
  // field needs text at its place in the signature.
  bool Compatible(const TLineKinds& ALine) const {
    if (!ALine.HasNumber) return false;
    for (size_t J = 0; J < ALine.Kinds.size(); ++J)
      if (ALine.Kinds[J] == fkText && (J >= Signature.size() || Signature[J] != fkText)) return false;
    return true;
  }
  // Numbers minus texts per line of the signature.
  int Balance() const {
    int B = 0;
    for (TFieldKind K : Signature) B += K == fkNumber ? 1 : K == fkText ? -1 : 0;
    return B;
  }
};

TDelimiterView ViewWith(const std::vector<std::string>& ALines, char ADelimiter, char AQuote) {
  TDelimiterView V;
  V.Delimiter = ADelimiter;
  TCSVSplitter Splitter(ADelimiter, AQuote);
  std::map<std::vector<TFieldKind>, std::pair<int, int>> Groups;  // signature -> lines, last line
  for (size_t I = 0; I < ALines.size(); ++I) {
    TLineKinds L;
    L.Blank = IsBlank(ALines[I]);
    if (!L.Blank) {
      for (std::string_view F : Splitter.Split(ALines[I], static_cast<int64_t>(I) + 1)) {
        L.Kinds.push_back(KindOf(F));
        if (L.Kinds.back() == fkNumber) L.HasNumber = true;
      }
    }
    if (L.HasNumber) {
      // Empty fields are missing values: they do not make another signature.
      std::vector<TFieldKind> Key = L.Kinds;
      for (TFieldKind& K : Key)
        if (K == fkEmpty) K = fkNumber;
      // So "1,,3" and "1,2,3" share one key; each group keeps its line count and last line index.
      auto& G = Groups[Key];
      ++G.first;
      G.second = static_cast<int>(I);
    }
    V.Lines.push_back(std::move(L));
  }
  for (const auto& [Key, G] : Groups) {
    // Most lines win; on equal counts the later last line, e.g. groups of 5 ending at indexes 9
    // and 20 choose the latter.
    if (G.first > V.SignatureLines || (G.first == V.SignatureLines && G.second > V.Last)) {
      V.Signature = Key;
      V.SignatureLines = G.first;
      V.Last = G.second;
    }
  }
  return V;
}

bool Monotonic(const std::vector<double>& AValues) {
  // {1, 2, 2} and {1, 2} are not monotonic: equal neighbours break it and two values are too few.
  if (AValues.size() < 3) return false;
  bool Up = true, Down = true;
  for (size_t I = 1; I < AValues.size(); ++I) {
    Up = Up && AValues[I] > AValues[I - 1];
    Down = Down && AValues[I] < AValues[I - 1];
  }
  return Up || Down;
}

// The store's reading of the data: fields of skipped columns left out.
class TFieldFilter {
public:
  explicit TFieldFilter(const std::vector<int>& ASkip) {
    for (int C : ASkip)
      if (C >= 0 && C < CSVMaxFields) {
        if (FSkip.size() <= static_cast<size_t>(C)) FSkip.resize(static_cast<size_t>(C) + 1, false);
        FSkip[static_cast<size_t>(C)] = true;
      }
  }
  const std::vector<std::string_view>& Apply(const std::vector<std::string_view>& AFields) {
    // The result's views last until the next Apply and the splitter's next Split.
    if (FSkip.empty()) return AFields;
    FOut.clear();
    for (size_t J = 0; J < AFields.size(); ++J)
      if (J >= FSkip.size() || !FSkip[J]) FOut.push_back(AFields[J]);
    return FOut;
  }
  bool Skipped(size_t AColumn) const { return AColumn < FSkip.size() && FSkip[AColumn]; }

private:
  std::vector<bool> FSkip;
  std::vector<std::string_view> FOut;
};

std::string CurveName(const std::vector<std::string>& ANames, size_t AIndex, int ANumber) {
  if (AIndex < ANames.size() && !ANames[AIndex].empty()) return ANames[AIndex];
  return Format(SCSVCurveName, ANumber);
}

}  // namespace

// ---- the store -----------------------------------------------------------------------------------

const TVACSVCurve& TCSVDataStore::Curves(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw ECSVFile(Format(SCSVCurveIndexOutOfBounds, AIndex));
  return FCurves[static_cast<size_t>(AIndex)];
}

bool TCSVDataStore::Detect(const std::string& AFileName) {
  TFileStream S(AFileName, TFileStream::fmOpenRead);
  const bool Result = Detect(S);
  // The name is recorded only when Detect returns, even with false; a throw keeps the previous
  // one.
  FLastOpenedFile = AFileName;
  return Result;
}

void TCSVDataStore::LoadData(const std::string& AFileName) {
  TFileStream S(AFileName, TFileStream::fmOpenRead);
  LoadData(S);
  FLastOpenedFile = AFileName;
}

void TCSVDataStore::LoadDataToTable(const std::string& AFileName, TCSVGrid* AGrid) {
  TFileStream S(AFileName, TFileStream::fmOpenRead);
  LoadDataToTable(S, AGrid);
  FLastOpenedFile = AFileName;
}

bool TCSVDataStore::Detect(TStream& AStream) {
  // False with parameters untouched, as also when the prefix is not text.
  if (AStream.Size() - AStream.Position() <= 0) return false;
  const TPrefix P = ReadPrefix(AStream, teAuto);
  if (!P.Text) return false;

  // The quote character and, when no delimiter splits the data into numbers, the delimiter: the
  // candidate that occurs most often (the comma counting half, for it also separates decimals).
  std::array<int64_t, 256> Counts{};
  for (const std::string& L : P.Lines)
    for (char C : L) ++Counts[static_cast<unsigned char>(C)];
  // So 10 commas and 6 semicolons count 5 against 6, and ';' wins.
  Counts[','] /= 2;
  char Quote = FStrDelimiter;
  // The more frequent quote character, '"' on a tie; with neither present the current quote stays.
  if (Counts['"'] > 0 || Counts['\''] > 0) Quote = Counts['\''] > Counts['"'] ? '\'' : '"';
  char CountDelimiter = 0;
  int64_t Best = 0;
  // Strict comparison keeps the earlier candidate on a tie; none present leaves 0.
  for (char C : {',', '\t', ';', ' '})
    if (Counts[static_cast<unsigned char>(C)] > Best) Best = Counts[static_cast<unsigned char>(C)], CountDelimiter = C;

  // The delimiter under which most lines split alike into more than one field with numbers.
  TDelimiterView View;
  bool Found = false;
  for (char C : {',', '\t', ';', ' '}) {
    TDelimiterView V = ViewWith(P.Lines, C, Quote);
    if (V.Signature.size() < 2) continue;
    // More signature lines win; a tie goes to the higher Balance, then to the earlier delimiter.
    if (!Found || V.SignatureLines > View.SignatureLines ||
        (V.SignatureLines == View.SignatureLines && V.Balance() > View.Balance())) {
      View = std::move(V);
      Found = true;
    }
  }
  // No delimiter gives a signature of two or more fields: fall back to the counted delimiter, or
  // the store's when none occurs.
  if (!Found) View = ViewWith(P.Lines, CountDelimiter ? CountDelimiter : FColDelimiter, Quote);

  // The data are the lines that fit the signature, back from its last line; the line before them is
  // the last header line.
  const int LineCount = static_cast<int>(View.Lines.size());
  int Header = LineCount - 1;  // no data: every line is a header
  int DataEnd = -1;
  if (!View.Signature.empty()) {
    DataEnd = View.Last;
    Header = -1;
    for (int I = View.Last; I >= 0; --I) {
      const TLineKinds& L = View.Lines[static_cast<size_t>(I)];
      if (L.Blank || View.Compatible(L)) continue;
      Header = I;
      break;
    }
  }
  // Every data field votes for the separator it parses with; ',' needs a strict majority, and the
  // second pass parses with the winner.
  std::array<int, 2> Votes{};
  std::vector<std::vector<double>> Columns(View.Signature.size());
  TCSVSplitter Splitter(View.Delimiter, Quote);
  for (int I = Header + 1; I <= DataEnd; ++I) {
    if (View.Lines[static_cast<size_t>(I)].Blank) continue;
    const auto& Fields = Splitter.Split(P.Lines[static_cast<size_t>(I)], I + 1);
    for (size_t J = 0; J < Fields.size(); ++J) KindOf(Fields[J], &Votes);
  }
  const char Decimal = Votes[1] > Votes[0] ? ',' : '.';
  for (int I = Header + 1; I <= DataEnd; ++I) {
    if (View.Lines[static_cast<size_t>(I)].Blank) continue;
    const auto& Fields = Splitter.Split(P.Lines[static_cast<size_t>(I)], I + 1);
    // Unparsable fields are left out, so columns may differ in length; they feed only the
    // monotonic test.
    for (size_t J = 0; J < Fields.size() && J < Columns.size(); ++J) {
      double V;
      if (ParseCSVNumber(Fields[J], Decimal, V)) Columns[J].push_back(V);
    }
  }

  FColDelimiter = View.Delimiter;
  FStrDelimiter = Quote;
  FDecSeparator = Decimal;
  FEncoding = P.Encoding;
  // The 1-based line after the header; with no signature this lands past every prefix line.
  FStartStrNum = Header + 2;
  FNamesStrNum = 0;
  if (Header >= 0) {
    // The last header line names the columns when it splits like the data, into texts.
    const TLineKinds& H = View.Lines[static_cast<size_t>(Header)];
    const bool Texts = std::none_of(H.Kinds.begin(), H.Kinds.end(), [](TFieldKind K) { return K == fkNumber; });
    const size_t Needed = std::min<size_t>(2, std::max<size_t>(View.Signature.size(), 1));
    FNamesStrNum = View.Signature.empty() ? 1 : (Texts && H.Kinds.size() >= Needed ? Header + 1 : 0);
  }
  FSkipColumns.clear();
  std::vector<size_t> Numeric;
  for (size_t J = 0; J < View.Signature.size(); ++J) {
    // Numeric keeps original column indexes, which index Columns.
    if (View.Signature[J] == fkText) FSkipColumns.push_back(static_cast<int>(J));
    else Numeric.push_back(J);
  }
  // The layout: pairs when every other column runs like an X axis and the others do not; one X
  // column followed by Y columns otherwise; Y only for a single column.
  if (Numeric.size() == 1) {
    FDataOrder = doYYYY;
  } else if (Numeric.size() >= 2) {
    // Pairs need an even count of at least four numeric columns. Example: t1 v1 t2 v2 with the t
    // columns rising and a v column not monotonic gives doXYXY; all rising gives doXYYY. No
    // numeric column leaves the layout as it was.
    bool EvenX = Numeric.size() >= 4 && Numeric.size() % 2 == 0, OddX = true;
    for (size_t K = 0; K < Numeric.size(); ++K) {
      const bool M = Monotonic(Columns[Numeric[K]]);
      if (K % 2 == 0) EvenX = EvenX && M;
      else OddX = OddX && M;
    }
    FDataOrder = EvenX && !OddX ? doXYXY : doXYYY;
  }
  return true;
}

void TCSVDataStore::CheckText(TStream& AStream) const {
  if (AStream.Size() - AStream.Position() <= 0 || !ReadPrefix(AStream, FEncoding).Text)
    throw ECSVFile(SCSVUnknownFormat);
}

void TCSVDataStore::LoadData(TStream& AStream) {
  // A rejected stream keeps the previous curves; a throw after this leaves none.
  CheckText(AStream);
  FCurves.clear();
  TFieldFilter Filter(FSkipColumns);
  TCSVSplitter Splitter(FColDelimiter, FStrDelimiter);
  std::vector<std::vector<double>> Columns;
  std::vector<std::string> Names;
  size_t Rows = 0;
  size_t MaxFields = 0;
  int64_t Line = 0;
  auto CheckValues = [&](size_t ARows, size_t AColumns) {
    if (static_cast<int64_t>(ARows) * static_cast<int64_t>(AColumns) > CSVMaxValues)
      throw ECSVFile(Format(SCSVTooManyValues, CSVMaxValues));
  };
  try {
    TTextStream Reader(AStream, FEncoding);
    std::string_view Text;
    while (Reader.GetLine(Text)) {
      ++Line;
      const auto& Fields = Filter.Apply(Splitter.Split(Text, Line));
      // Header lines count too, so one wider than the data adds zero-filled columns.
      MaxFields = std::max(MaxFields, Fields.size());
      // Names come from filtered fields, so name J matches column J after skipping; the names row
      // is also data when at or after the start line.
      if (Line == FNamesStrNum) {
        Names.clear();
        for (std::string_view F : Fields) Names.push_back(SanitizeUtf8(F));
      }
      if (Line < FStartStrNum || IsBlank(Text)) continue;
      if (Fields.size() > Columns.size()) {
        CheckValues(Rows + 1, Fields.size());
        // A new column gets 0 for each earlier row, so all columns stay Rows long, as the zero
        // padding below also ensures.
        Columns.resize(Fields.size(), std::vector<double>(Rows, 0.0));
      } else {
        CheckValues(Rows + 1, Columns.size());
      }
      for (size_t J = 0; J < Fields.size(); ++J) {
        double V = 0;
        if (!ParseCSVNumber(Fields[J], FDecSeparator, V)) V = 0;
        Columns[J].push_back(V);
      }
      for (size_t J = Fields.size(); J < Columns.size(); ++J) Columns[J].push_back(0.0);
      ++Rows;
    }
  } catch (const ETextStream& E) {
    throw ECSVFile(E.Message());
  }
  // A names row must lie before the last line.
  if (!(FNamesStrNum > 0 && FNamesStrNum < Line)) Names.clear();
  CheckValues(Rows, MaxFields);
  Columns.resize(MaxFields, std::vector<double>(Rows, 0.0));
  auto Column = [&](size_t J) { return J < Columns.size() ? Columns[J] : std::vector<double>(Rows, 0.0); };
  if (MaxFields == 0) return;
  switch (FDataOrder) {
    case doXYXY: {
      // MaxFields 5 gives 3 curves: columns (0,1), (2,3), and 4 against zeros.
      const size_t N = (MaxFields - 1) / 2 + 1;
      FCurves.resize(N);
      for (size_t K = 0; K < N; ++K) {
        std::string Name = CurveName(Names, 2 * K, static_cast<int>(K) + 1);
        // Names t1 and v1 give "t1, v1"; with no X name the curve is "Curve K".
        if (2 * K < Names.size() && !Names[2 * K].empty() && 2 * K + 1 < Names.size())
          Name += ", " + Names[2 * K + 1];
        FCurves[K].SetName(std::move(Name));
        FCurves[K].Assign(std::move(Columns[2 * K]), Column(2 * K + 1));
      }
      break;
    }
    case doXYYY: {
      // A lone column makes one curve against zeros; otherwise each later column is a Y against a
      // copy of column 0.
      const size_t N = MaxFields == 1 ? 1 : MaxFields - 1;
      FCurves.resize(N);
      for (size_t K = 0; K < N; ++K) {
        FCurves[K].SetName(CurveName(Names, K + 1, static_cast<int>(K) + 1));
        FCurves[K].Assign(Columns[0], Column(K + 1));
      }
      break;
    }
    case doYYYY: {
      std::vector<double> Index(Rows);
      for (size_t R = 0; R < Rows; ++R) Index[R] = static_cast<double>(R);
      FCurves.resize(MaxFields);
      for (size_t K = 0; K < MaxFields; ++K) {
        FCurves[K].SetName(CurveName(Names, K, static_cast<int>(K) + 1));
        FCurves[K].Assign(Index, std::move(Columns[K]));
      }
      break;
    }
  }
}

void TCSVDataStore::LoadDataToTable(TStream& AStream, TCSVGrid* AGrid) {
  CheckText(AStream);
  if (!AGrid) return;
  TCSVSplitter Splitter(FColDelimiter, FStrDelimiter);
  std::vector<std::vector<std::string>> Lines;
  size_t MaxFields = 0;
  int FileLines = 0;
  try {
    TTextStream Reader(AStream, FEncoding);
    std::string_view Text;
    // Every line counts for the columns and the size; the first CSVPreviewLines are kept to show.
    int64_t LineCount = 0;
    while (Reader.GetLine(Text)) {
      // An over-long line raises here even past the preview rows.
      const auto& Fields = Splitter.Split(Text, ++LineCount);
      MaxFields = std::max(MaxFields, Fields.size());
      if (static_cast<int>(Lines.size()) >= CSVPreviewLines) continue;
      std::vector<std::string> Row;
      for (std::string_view F : Fields) Row.push_back(SanitizeUtf8(F));
      Lines.push_back(std::move(Row));
    }
    FileLines = static_cast<int>(std::min<int64_t>(LineCount, std::numeric_limits<int>::max()));
  } catch (const ETextStream& E) {
    throw ECSVFile(E.Message());
  }
  const TFieldFilter Filter(FSkipColumns);
  AGrid->SetSize(static_cast<int>(MaxFields) + 1, static_cast<int>(Lines.size()) + 1);
  // After SetSize, which resets the line count to the rows shown.
  AGrid->SetLineCount(FileLines);
  AGrid->SetCells(0, 0, " N");
  int Shown = 0;  // the column's place in the layout, skipped columns left out
  // Skipping column 0 under doXYXY heads the columns -, X, Y, X.
  for (size_t C = 0; C < MaxFields; ++C) {
    std::string Head = " -";
    if (!Filter.Skipped(C)) {
      ++Shown;
      switch (FDataOrder) {
        case doXYXY: Head = Shown % 2 ? " X" : " Y"; break;
        case doXYYY: Head = Shown == 1 ? " X" : " Y"; break;
        case doYYYY: Head = " Y"; break;
      }
    }
    AGrid->SetCells(static_cast<int>(C) + 1, 0, Head);
  }
  for (size_t R = 0; R < Lines.size(); ++R) {
    AGrid->SetCells(0, static_cast<int>(R) + 1, std::to_string(R + 1));
    for (size_t C = 0; C < Lines[R].size(); ++C)
      AGrid->SetCells(static_cast<int>(C) + 1, static_cast<int>(R) + 1, std::move(Lines[R][C]));
  }
}

}  // namespace vlx
