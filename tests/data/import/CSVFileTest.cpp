// Delimited text files as curves: the dialect guess on the exports people meet, the three layouts,
// fields with quotes, encodings, the limits and measured files kept byte for byte.
#include "UCSVFile.h"
#include "UCSVImportHandler.h"
#include "FileFixture.h"
#include "UFormat.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include <string>
#include <vector>

namespace vlx {
namespace {

// Copies the text byte for byte, including embedded NULs when the string holds them.
std::vector<uint8_t> Bytes(const std::string& AText) { return {AText.begin(), AText.end()}; }

// UTF-16 with its byte-order mark.
std::string Utf16(const std::u16string& AText, bool ALittleEndian) {
  // The byte-order mark is chosen first: FF FE for little-endian, FE FF for big-endian.
  std::string Out = ALittleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t C : AText) {
    // Each 16-bit code unit is split into its low and high byte, then written in the chosen order.
    const char Lo = static_cast<char>(C & 0xFF), Hi = static_cast<char>(C >> 8);
    Out += ALittleEndian ? Lo : Hi;
    Out += ALittleEndian ? Hi : Lo;
  }
  return Out;
}

// Plain copy of one curve, so whole vectors compare with operator==.
struct TCurve {
  std::string Name;
  std::vector<double> X, Y;
};

// Copies the name and values of every curve, in the store's order.
std::vector<TCurve> CurvesOf(const TCSVDataStore& AStore) {
  std::vector<TCurve> Out;
  for (int I = 0; I < AStore.Count(); ++I) {
    const TVACSVCurve& C = AStore.Curves(I);
    Out.push_back({C.Name(), {C.XValues().begin(), C.XValues().end()}, {C.YValues().begin(), C.YValues().end()}});
  }
  return Out;
}

// The ASSERT on the size returns from this helper only, so the loop never reads past either
// vector.
void ExpectCurves(const std::vector<TCurve>& AActual, const std::vector<TCurve>& AExpected) {
  ASSERT_EQ(AActual.size(), AExpected.size());
  for (size_t I = 0; I < AExpected.size(); ++I) {
    EXPECT_EQ(AActual[I].Name, AExpected[I].Name) << "curve " << I;
    EXPECT_EQ(AActual[I].X, AExpected[I].X) << AExpected[I].Name;
    EXPECT_EQ(AActual[I].Y, AExpected[I].Y) << AExpected[I].Name;
  }
}

TEST(CSVFileTest, DialectsAsGuessedAndRead) {
  // Start and Names are 1-based line numbers, with 0 meaning no names line. Skip holds 0-based
  // column indices.
  struct TCase {
    const char* Name;
    std::string Text;
    char Delimiter, Decimal;
    int Start, Names;
    TDataOrder Order;
    std::vector<int> Skip;
    std::vector<TCurve> Curves;
  };
  const std::vector<TCase> Cases = {
      {"semicolon, decimal comma, names row", "U;I1;I2\n0,1;1,5;2,5\n0,2;1,6;2,6\n0,3;1,7;-2,7\n", ';', ',', 2, 1,
       doXYYY, {}, {{"I1", {0.1, 0.2, 0.3}, {1.5, 1.6, 1.7}}, {"I2", {0.1, 0.2, 0.3}, {2.5, 2.6, -2.7}}}},
      {"tab", "E\tI\r\n1\t10\r\n2\t20\r\n3\t15\r\n", '\t', '.', 2, 1, doXYYY, {}, {{"I", {1, 2, 3}, {10, 20, 15}}}},
      {"comma, decimal point, no names", "1.5,2.5\n2.5,3.5e-3\n3.5,-1.5E+2\n", ',', '.', 1, 0, doXYYY, {},
       {{"Curve 1", {1.5, 2.5, 3.5}, {2.5, 3.5e-3, -150}}}},
      {"key = value block before the data",
       "Instrument = P-20\nDate = 05.01.2024\nScan rate = 0,1 V/s\n\nPotential/V;Current/uA\n-0,5;1,25\n-0,4;1,5\n-0,3;2\n",
       ';', ',', 6, 5, doXYYY, {}, {{"Current/uA", {-0.5, -0.4, -0.3}, {1.25, 1.5, 2}}}},
      {"quoted fields, delimiter and doubled quotes inside", "\"a,b\",\"say \"\"hi\"\"\"\n1,\"2\"\n2,3\n3,5\n", ',',
       '.', 2, 1, doXYYY, {}, {{"say \"hi\"", {1, 2, 3}, {2, 3, 5}}}},
      {"missing values", "x,y,z\n1,2,3\n2,,6\n3,4,\n", ',', '.', 2, 1, doXYYY, {},
       {{"y", {1, 2, 3}, {2, 0, 4}}, {"z", {1, 2, 3}, {3, 6, 0}}}},
      {"ragged last line", "x,y,z\n1,2,3\n2,3,4\n3,4", ',', '.', 2, 1, doXYYY, {},
       {{"y", {1, 2, 3}, {2, 3, 4}}, {"z", {1, 2, 3}, {3, 4, 0}}}},
      {"pairs of X and Y", "x1,y1,x2,y2\n1,5,10,7\n2,3,11,9\n3,8,12,1\n", ',', '.', 2, 1, doXYXY, {},
       {{"x1, y1", {1, 2, 3}, {5, 3, 8}}, {"x2, y2", {10, 11, 12}, {7, 9, 1}}}},
      {"single column", "I\n5\n3\n4\n", ',', '.', 2, 1, doYYYY, {}, {{"I", {0, 1, 2}, {5, 3, 4}}}},
      {"tab with text columns",
       "Time\tE/V\tI/A\tNote\n10:00:01\t0.1\t1e-6\tok\n10:00:02\t0.2\t2e-6\tfine\n10:00:03\t0.3\t3e-6\tok\n", '\t', '.',
       2, 1, doXYYY, {0, 3}, {{"I/A", {0.1, 0.2, 0.3}, {1e-6, 2e-6, 3e-6}}}},
      {"aligned with spaces", "   E      I\n  1.0   2.0\n  2.0   4.0\n  3.0   3.0\n", ' ', '.', 2, 1, doXYYY, {},
       {{"I", {1, 2, 3}, {2, 4, 3}}}},
      {"UTF-16 LE", Utf16(u"\u041F\u043E\u0442\u0435\u043D\u0446\u0438\u0430\u043B\t\u03B4I\n1\t2\n2\t3\n3\t1\n", true), '\t',
       '.', 2, 1, doXYYY, {}, {{"\xCE\xB4I", {1, 2, 3}, {2, 3, 1}}}},
      {"UTF-16 BE", Utf16(u"E;\u0422\u043E\u043A\r\n1,5;2\r\n2,5;3\r\n3,5;1\r\n", false), ';', ',', 2, 1, doXYYY, {},
       {{"\xD0\xA2\xD0\xBE\xD0\xBA", {1.5, 2.5, 3.5}, {2, 3, 1}}}},
      {"Windows-1251 names", "E;\xD2\xEE\xEA\n0,1;1\n0,2;2\n0,3;3\n", ';', ',', 2, 1, doXYYY, {},
       {{"\xD0\xA2\xD0\xBE\xD0\xBA", {0.1, 0.2, 0.3}, {1, 2, 3}}}},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" "E,\xCE\xB4I\n1,2\n2,4\n3,8\n", ',', '.', 2, 1, doXYYY, {},
       {{"\xCE\xB4I", {1, 2, 3}, {2, 4, 8}}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCSVDataStore Store;
    TMemoryStream S(Bytes(C.Text));
    // ASSERT, because the guessed settings below would be meaningless if the guess failed.
    ASSERT_TRUE(Store.Detect(S));
    EXPECT_EQ(Store.ColDelimiter(), C.Delimiter);
    EXPECT_EQ(Store.DecSeparator(), C.Decimal);
    EXPECT_EQ(Store.StartStrNum(), C.Start);
    EXPECT_EQ(Store.NamesStrNum(), C.Names);
    EXPECT_EQ(Store.DataOrder(), C.Order);
    EXPECT_EQ(Store.SkipColumns(), C.Skip);
    // Rewinds before loading, because Detect has read from the same stream.
    S.SetPosition(0);
    Store.LoadData(S);
    ExpectCurves(CurvesOf(Store), C.Curves);
  }
}

TEST(CSVFileTest, LayoutsAsChosen) {
  // No names line, so the curves take the default names "Curve N".
  const std::string Text = "1,10,100\n2,20,200\n3,30,300\n";
  struct TCase {
    TDataOrder Order;
    std::vector<TCurve> Curves;
  };
  const std::vector<TCase> Cases = {
      // An odd number of columns: the last curve has X values only.
      {doXYXY, {{"Curve 1", {1, 2, 3}, {10, 20, 30}}, {"Curve 2", {100, 200, 300}, {0, 0, 0}}}},
      {doXYYY, {{"Curve 1", {1, 2, 3}, {10, 20, 30}}, {"Curve 2", {1, 2, 3}, {100, 200, 300}}}},
      {doYYYY,
       {{"Curve 1", {0, 1, 2}, {1, 2, 3}}, {"Curve 2", {0, 1, 2}, {10, 20, 30}}, {"Curve 3", {0, 1, 2}, {100, 200, 300}}}},
  };
  for (const TCase& C : Cases) {
    TCSVDataStore Store;
    // Only the layout is set; the store's defaults read this comma-separated text.
    Store.SetDataOrder(C.Order);
    TMemoryStream S(Bytes(Text));
    Store.LoadData(S);
    SCOPED_TRACE(static_cast<int>(C.Order));
    ExpectCurves(CurvesOf(Store), C.Curves);
  }
}

TEST(CSVFileTest, ParametersAsTheUserLeavesThem) {
  // The names row is the last line: ignored. A line ending with the delimiter has one more field.
  TCSVDataStore Store;
  Store.SetDataOrder(doXYYY);
  Store.SetNamesStrNum(3);
  TMemoryStream S(Bytes("1,2,\n2,3,\nA,B,C\n"));
  Store.LoadData(S);
  ExpectCurves(CurvesOf(Store),
               {{"Curve 1", {1, 2, 0}, {2, 3, 0}}, {"Curve 2", {1, 2, 0}, {0, 0, 0}}});

  // The first data row beyond the last line: curves without points, which the handler does not offer.
  Store.SetStartStrNum(10);
  S.SetPosition(0);
  Store.LoadData(S);
  // Both curves are kept, each with no points.
  ASSERT_EQ(Store.Count(), 2);
  EXPECT_EQ(Store.Curves(0).Count(), 0);
  // The inner catch checks the message and then rethrows, so EXPECT_THROW still sees the ECSVFile.
  EXPECT_THROW(
      {
        try {
          (void)Store.Curves(0).X(0);
        } catch (const ECSVFile& E) {
          EXPECT_EQ(E.Message(), Format(SCSVPointIndexOutOfBounds, 0));
          throw;
        }
      },
      ECSVFile);
}

TEST(CSVFileTest, SplittingAndNumbers) {
  TCSVSplitter Split(',', '"');
  using V = std::vector<std::string_view>;
  // An empty line still yields one empty field.
  EXPECT_EQ(Split.Split("", 1), V{""});
  // A trailing delimiter adds a final empty field.
  EXPECT_EQ(Split.Split("a,,b,", 1), (V{"a", "", "b", ""}));
  // A doubled quote inside quotes reads as one quote. Text after the closing quote, up to the
  // delimiter, is dropped.
  EXPECT_EQ(Split.Split("\"x,\"\"y\"\"\" dropped,z", 1), (V{"x,\"y\"", "z"}));
  // A quote that is never closed runs to the end of the line.
  EXPECT_EQ(Split.Split("\"open", 1), V{"open"});
  // Aligned columns: blanks around the line and runs of blanks between fields are no fields.
  TCSVSplitter Aligned(' ', '"');
  EXPECT_EQ(Aligned.Split("  1.5   2  x  ", 1), (V{"1.5", "2", "x"}));
  // A line of blanks only yields one empty field, as an empty line does.
  EXPECT_EQ(Aligned.Split("    ", 1), V{""});
  struct TNum {
    const char* Text;
    char Decimal;
    bool Ok;
    double Value;
  };
  // Blanks around the number and a leading '+' are accepted. An exponent that underflows gives 0,
  // while overflow, nan and inf are refused. The decimal mark must be the one passed in, and
  // trailing text or a doubled sign is refused.
  for (const TNum& N : std::vector<TNum>{{" 1.5 ", '.', true, 1.5}, {"+2,5", ',', true, 2.5}, {"-3e-2", '.', true, -0.03},
                                         {"1e-400", '.', true, 0}, {"1.5", ',', false, 0}, {"1,5", '.', false, 0},
                                         {"nan", '.', false, 0}, {"-inf", '.', false, 0}, {"1e999", '.', false, 0},
                                         {"", '.', false, 0}, {"+-1", '.', false, 0}, {"1.5x", '.', false, 0}}) {
    // Preset to -1; the value is checked only when parsing succeeds.
    double Value = -1;
    EXPECT_EQ(ParseCSVNumber(N.Text, N.Decimal, Value), N.Ok) << N.Text;
    if (N.Ok) {
      EXPECT_EQ(Value, N.Value) << N.Text;
    }
  }
}

TEST(CSVFileTest, HostileInputs) {
  const std::string NulLine("x,y\n1,2\n2\0,3\n3,4\n", 17);
  std::string Binary;
  // 7919 is odd, so each run of 256 bytes takes every byte value once.
  for (int I = 0; I < 4096; ++I) Binary += static_cast<char>((I * 7919) % 256);
  // 10 << 20 bytes, that is 10 MiB of digits with no line end.
  const std::string LongLine(10u << 20, '7');
  // 70000 commas give 70001 fields on the first line.
  std::string ManyFields(70000, ',');
  ManyFields = "1" + ManyFields + "\n";
  struct TCase {
    const char* Name;
    std::string Text;
    bool Detected;
    std::string LoadError;  // empty: reads, with no data points
  };
  const std::vector<TCase> Cases = {
      {"empty", "", false, SCSVUnknownFormat},
      {"NUL byte", NulLine, false, SCSVUnknownFormat},
      {"binary", Binary, false, SCSVUnknownFormat},
      // A first line longer than what the guess reads is no table.
      {"10 MB single line", LongLine, false, SCSVUnknownFormat},
      {"10 MB line after a header", "x,y\n" + LongLine, true,
       Format(STextLineTooLong, 2, TTextStream::DefaultMaxLineLength)},
      {"too many fields", ManyFields, false, Format(SCSVTooManyFields, 1, CSVMaxFields)},
      {"only headers", "Potential;Current\nV;A\n", true, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCSVDataStore Store;
    TMemoryStream S(Bytes(C.Text));
    bool Detected = false;
    // Detect may throw ECSVFile; that counts as not detected.
    try {
      Detected = Store.Detect(S);
    } catch (const ECSVFile&) {
    }
    EXPECT_EQ(Detected, C.Detected);
    S.SetPosition(0);
    // No expected error: the load must succeed and every curve must come out empty.
    if (C.LoadError.empty()) {
      Store.LoadData(S);
      for (int I = 0; I < Store.Count(); ++I) EXPECT_EQ(Store.Curves(I).Count(), 0);
      continue;
    }
    try {
      Store.LoadData(S);
      ADD_FAILURE() << "read without error";
    } catch (const ECSVFile& E) {
      EXPECT_EQ(E.Message(), C.LoadError);
    }
    // After a failed load, no curves from it remain.
    EXPECT_EQ(Store.Count(), 0);
  }
}

TEST(CSVFileTest, MeasuredExports) {
  // First and last data rows and the names as the files hold them (read off the files by hand).
  struct TCase {
    const char* File;
    double FirstX, FirstDelta, LastX, LastDelta, FirstBaseCurrent;
  };
  const std::string Names[] = {"WE(1).Base.Potential (V)", "WE(1).Base.Current (A)", "WE(1).Pulse.Current (A)",
                               "WE(1).\xCE\xB4.Current (A)"};
  for (const TCase& C : {TCase{"dpv-100uM.txt", -0.099945068359375, 3.7469482421875E-05, 0.3985595703125,
                               3.1976318359375E-05, -6.2286376953125E-06},
                         TCase{"dpv-400uM.txt", -0.099945068359375, 4.28436279296875E-05, 0.3985595703125,
                               3.27423095703125E-05, -5.096435546875E-06}}) {
    SCOPED_TRACE(C.File);
    // The measured files are found relative to this source file, in its "real" subdirectory.
    const std::string File = (std::filesystem::path(__FILE__).parent_path() / "real" / C.File).string();
    TCSVDataStore Store;
    // Detect and LoadData also accept a file path instead of a stream.
    ASSERT_TRUE(Store.Detect(File));
    EXPECT_EQ(Store.ColDelimiter(), ',');
    EXPECT_EQ(Store.DecSeparator(), '.');
    EXPECT_EQ(Store.StartStrNum(), 2);
    EXPECT_EQ(Store.NamesStrNum(), 1);
    EXPECT_EQ(Store.DataOrder(), doXYYY);
    Store.LoadData(File);
    ASSERT_EQ(Store.Count(), 4);
    for (int I = 0; I < 4; ++I) {
      EXPECT_EQ(Store.Curves(I).Name(), Names[I]);
      ASSERT_EQ(Store.Curves(I).Count(), 100);
    }
    const TVACSVCurve& Delta = Store.Curves(3);
    // Exact EXPECT_EQ: the parsed doubles must equal the literals taken from the file's text.
    EXPECT_EQ(Delta.X(0), C.FirstX);
    EXPECT_EQ(Delta.Y(0), C.FirstDelta);
    EXPECT_EQ(Delta.X(99), C.LastX);
    EXPECT_EQ(Delta.Y(99), C.LastDelta);
    EXPECT_EQ(Store.Curves(1).Y(0), C.FirstBaseCurrent);
  }
}

TEST(CSVFileTest, PreviewTable) {
  TCSVDataStore Store;
  // Column index 1 (b) is skipped and is shown as "-" in the header.
  Store.SetSkipColumns({1});
  TMemoryStream S(Bytes("a,b,c,d\n1,x,2,3\n"));
  TCSVGrid Grid;
  Store.LoadDataToTable(S, &Grid);
  // One more column than the fields, for the line numbers in column 0; one more row than the
  // lines, for the header.
  ASSERT_EQ(Grid.ColCount(), 5);
  ASSERT_EQ(Grid.RowCount(), 3);
  std::vector<std::string> Head, Row2;
  // Cells takes the column first, then the row.
  for (int C = 0; C < 5; ++C) Head.push_back(Grid.Cells(C, 0)), Row2.push_back(Grid.Cells(C, 2));
  // With b skipped, the other columns alternate X, Y, X under the store's default layout.
  EXPECT_EQ(Head, (std::vector<std::string>{" N", " X", " -", " Y", " X"}));
  EXPECT_EQ(Row2, (std::vector<std::string>{"2", "1", "x", "2", "3"}));

  // A short line among long ones: its missing cells read empty; outside the table is an error.
  TMemoryStream Ragged(Bytes("1,2,3,4,5,6\n7\n8,9\n"));
  Store.LoadDataToTable(Ragged, &Grid);
  // The widest line, with six fields, sets the column count for the whole grid.
  ASSERT_EQ(Grid.ColCount(), 7);
  ASSERT_EQ(Grid.RowCount(), 4);
  EXPECT_EQ(Grid.Cells(1, 2), "7");
  EXPECT_EQ(Grid.Cells(6, 2), "");
  EXPECT_EQ(Grid.Cells(6, 1), "6");
  // Column 7 and row 4 are each one past the end and throw.
  EXPECT_THROW(Grid.Cells(7, 1), ECSVFile);
  EXPECT_THROW(Grid.Cells(0, 4), ECSVFile);
}

TEST(CSVFileTest, ParameterPage) {
  TCSVImportHandler Handler;
  auto* Page = dynamic_cast<TFrameCSVParams*>(Handler.GetFrame());
  ASSERT_NE(Page, nullptr);
  EXPECT_EQ(Page->Caption(), SCSVParamsCaption);
  // A second call returns the same page object.
  EXPECT_EQ(Handler.GetFrame(), Page) << "one page, re-initialised";
  struct TCase {
    std::string Typed, Shown;
    char Stored;
  };
  // SPACE and TAB name the blank and tab characters. From "ab;" only ";" is kept, and empty text
  // stores 0.
  for (const TCase& C : std::vector<TCase>{{"SPACE", "SPACE", ' '}, {"TAB", "TAB", '\t'}, {"ab;", ";", ';'}, {"", "", 0}}) {
    EXPECT_EQ(Page->SetColDelimiterText(C.Typed), C.Shown);
    EXPECT_EQ(Handler.Store().ColDelimiter(), C.Stored);
  }
  // Numbers are read as 1-based, sorted, with duplicates, 0 and non-numbers dropped, then stored
  // 0-based. For example, "3; 1;x;0;3" becomes "1;3", stored as {0, 2}.
  EXPECT_EQ(Page->SetSkipColumnsText("3; 1;x;0;3"), "1;3");
  EXPECT_EQ(Handler.Store().SkipColumns(), (std::vector<int>{0, 2}));
  // A negative start line is raised to 1.
  Page->SetStartStrNum(-5);
  EXPECT_EQ(Handler.Store().StartStrNum(), 1);
}

// A file longer than the preview shows: its beginning in the grid, its whole size in the label (a
// wide line past the shown ones still counts for the columns), the row numbers kept within it.
TEST(CSVFileTest, LongFilePreviewAndRowNumbers) {
  test::TTempDir Dir;
  const std::string Name = Dir.File("long.csv");
  {
    // Opened in binary mode, so each "\n" is written as one byte.
    std::ofstream Out(Name, std::ios::binary);
    Out << "x,y\n";
    // The header, CSVPreviewLines + 49 numbered rows and the wide line make CSVPreviewLines + 51
    // lines in all.
    for (int I = 1; I < CSVPreviewLines + 50; ++I) Out << I << "," << I * 2 << "\n";
    Out << "1,2,3,4\n";
  }
  TCSVImportHandler Handler;
  ASSERT_TRUE(Handler.CanHandle(Name));
  auto* Page = dynamic_cast<TFrameCSVParams*>(Handler.GetFrame());
  ASSERT_NE(Page, nullptr);
  const int Lines = CSVPreviewLines + 51;
  // The grid holds only the preview lines plus its header row.
  EXPECT_EQ(Page->Grid().RowCount(), CSVPreviewLines + 1);
  EXPECT_EQ(Page->Grid().LineCount(), Lines);
  // Five columns come from the wide four-field line plus the number column, even though that line
  // falls outside the preview.
  EXPECT_EQ(Page->Grid().ColCount(), 5);
  EXPECT_EQ(Page->Info(), "[Rows; Cols] = [" + std::to_string(Lines) + "; 4]");
  EXPECT_EQ(Page->Grid().Cells(1, CSVPreviewLines), std::to_string(CSVPreviewLines - 1));
  // The start line and the names line are both clamped to the file's line count.
  Page->SetStartStrNum(Lines + 100);
  EXPECT_EQ(Handler.Store().StartStrNum(), Lines);
  Page->SetNamesStrNum(2000000000);
  EXPECT_EQ(Handler.Store().NamesStrNum(), Lines);
}

}  // namespace
}  // namespace vlx
