/*
 * Exercises the tables window and its peak parameter grid with gtest. A fixture installs an undo
 * manager, opens a document in a TCountingTablesForm, and each test then changes the document, the
 * sort order or the visibility record. It checks the grid's headings, cells and row bindings
 * against the document's objects. Structural changes only mark the window, and the rebuild waits
 * for IdleHandler, which the rebuild counter makes visible; renames and reprocessing are expected
 * to redraw rows in place. Further tests cover value formatting, copying and saving the grid as
 * tab-separated CRLF text, and the options dialog's master check boxes driven through the scripted
 * prompter.
 */
#include "UTablesForm.h"

#include "DocFixture.h"
#include "ScreenshotSupport.h"
#include "ScriptedPrompter.h"
#include "UDataAlgorithmsPost.h"
#include "UGridUtils.h"
#include "UPeakPrmTableOptDlg.h"
#include "UQtUtils.h"
#include "UUndoManager.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

// Readable failures.
static void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << '"' << AText.toStdString() << '"'; }

namespace vlx::test {
namespace {

// Counts the rebuilds.
class TCountingTablesForm : public TTablesForm {
public:
  // Counts every call before delegating, so a test can tell an in-place redraw (count unchanged)
  // from a full rebuild.
  void GlobalUpdate() override {
    ++Rebuilds;
    TTablesForm::GlobalUpdate();
  }
  // Open sets this back to zero after its own first build, so it counts only the rebuilds the test
  // itself causes.
  int Rebuilds = 0;
};

// Which records the peak parameter step computes.
struct TGroups {
  // All three default to true, so MakePeaks without an argument computes every record; a false
  // flag leaves that record uncomputed, and its cells are expected to show two dashes.
  bool Moments = true, Contour = true, Frame = true;
};

// Every curve becomes a peak on the grid 0..APoints-1 (height and width differ from curve to curve,
// so that every row has values of its own); every experiment zone gets a linear base line through
// its marker and the peak parameter step; the document is processed.
void MakePeaks(TDataStore& ADoc, TGroups AGroups = {}) {
  TDataExpList& Exps = *ADoc.ExpSource();
  for (int E = 0; E < Exps.Count(); ++E) {
    TDataCurveSourceList& Curves = *Exps.Items(E)->CurvesSource();
    for (int C = 0; C < Curves.Count(); ++C) {
      TDataCurvePointsXY& P = *Curves.Items(C)->CurveSource();
      std::vector<double> Y(size_t(P.Count()));
      // Worked example on 41 points for experiment E=1, curve C=2: Height = 1+1+0.5 = 2.5, Sigma =
      // 3+1 = 4, Centre = 20. Each curve's peak therefore differs in both height and width.
      const double Height = 1 + E + 0.25 * C, Sigma = 3 + 0.5 * C, Centre = 0.5 * (P.Count() - 1);
      // A 0.1 offset lies under every peak; at the centre point the value is 0.1 + Height.
      for (size_t I = 0; I < Y.size(); ++I) Y[I] = 0.1 + Height * std::exp(-0.5 * std::pow((double(I) - Centre) / Sigma, 2));
      FillCurve(P, Y);
    }
  }
  // The steps are set per experiment zone, that is, once for every experiment inside every zone,
  // each with its own algorithm objects.
  for (int Z = 0; Z < ADoc.Zones()->Count(); ++Z) {
    TDataExpZoneList& EZL = *ADoc.Zones()->Items(Z)->ExpZoneList();
    for (int E = 0; E < EZL.Count(); ++E) {
      auto Line = std::make_unique<TAlgPostLinearBaseLine>();
      Line->SetPointsAuto(false);
      EZL.Items(E)->SetAlgBaseLine(std::move(Line));
      auto Params = std::make_unique<TAlgPostPeakParams>();
      Params->SetCalcStatMoments(AGroups.Moments);
      Params->SetCalcPeakContourParams(AGroups.Contour);
      Params->SetCalcPeakFrameParams(AGroups.Frame);
      EZL.Items(E)->SetAlgPeakParams(std::move(Params));
    }
  }
  // Processing runs after all steps are in place, so the curve zones already hold computed records
  // when a window first builds.
  ADoc.RecalculateDocument();
}

// Skips grid row 0, the caption row, and reads column 0 of every other row, giving one heading per
// data row.
std::vector<QString> Headings(const TPeakParamsTable& ATable) {
  std::vector<QString> Out;
  for (int R = 1; R < ATable.RowCount(); ++R) Out.push_back(ATable.Cells(0, R));
  return Out;
}

// ARow counts data rows from 0 and maps to grid row ARow+1; skipping column 0 leaves one entry per
// parameter column.
std::vector<QString> RowCells(const TPeakParamsTable& ATable, int ARow) {
  std::vector<QString> Out;
  for (int C = 1; C < ATable.ColCount(); ++C) Out.push_back(ATable.Cells(C, ARow + 1));
  return Out;
}

// The cells a data row must show: the values of its curve zone, or "-----" without one.
std::vector<QString> ExpectedCells(const TPeakParamsTable& ATable, const TDataCurveZone* ACurveZone) {
  // The expected text is the plain cell text with the user's decimal separator substituted, which
  // is how the table is expected to format its cells.
  std::vector<QString> Out;
  for (const TPeakParamColumn& Col : ATable.Columns())
    Out.push_back(ACurveZone ? WithUserDecimalSeparator(PeakParamCellText(*ACurveZone, Col))
                             : QString::fromLatin1(SPeakParamNoCurveZone));
  return Out;
}

// Every data row shows what its bound objects hold now.
void ExpectRowsFollowTheirObjects(const TPeakParamsTable& ATable) {
  // Data row R sits at grid row R+1, below the caption row.
  for (int R = 0; R < ATable.DataRowCount(); ++R) {
    SCOPED_TRACE("row " + std::to_string(R) + " " + FromQ(ATable.Cells(0, R + 1)));
    // Rows without a curve zone, such as zone and experiment headings, are checked only for their
    // heading text.
    if (TDataCurveZone* CZ = ATable.RowCurveZone(R)) {
      EXPECT_EQ(RowCells(ATable, R), ExpectedCells(ATable, CZ));
    }
    // The expected heading starts as the shown text and is replaced by the name of whichever
    // object the row is bound to. A row with no heading object, such as one whose curve was
    // deleted, therefore only has to keep its text.
    QString Name = ATable.Cells(0, R + 1);
    if (auto* Zone = dynamic_cast<TDataZone*>(ATable.HeadingObject(R))) Name = ToQ(Zone->Name());
    if (auto* Exp = dynamic_cast<TDataExp*>(ATable.HeadingObject(R))) Name = ToQ(Exp->Name());
    if (auto* CZ = dynamic_cast<TDataCurveZone*>(ATable.HeadingObject(R))) Name = ToQ(CZ->Name());
    EXPECT_EQ(ATable.Cells(0, R + 1), Name);
  }
}

// Chains zone, experiment zone and curve zones without checks, so the indexes must exist in the
// document.
TDataCurveZoneList& CurveZones(TDataStore& ADoc, int AZone, int AExp) {
  return *ADoc.Zones()->Items(AZone)->ExpZoneList()->Items(AExp)->CurvesZone();
}

class TablesFormTest : public ::testing::Test {
protected:
  // Each test gets a fresh undo manager; the options test compares its state count before and
  // after.
  void SetUp() override { SetUndoManager(std::make_unique<TUndoManager>()); }

  // The form is destroyed first, while the document and undo manager it refers to still exist;
  // only then are the globals cleared.
  void TearDown() override {
    Form.reset();
    SetDataStore(nullptr);
    SetUndoManager(nullptr);
  }

  // The document installed and shown by a new window.
  void Open(std::unique_ptr<TDataStore> ADoc) {
    // Destroying the old form before the document is replaced keeps it from outliving the document
    // it was built on.
    Form.reset();
    SetDataStore(std::move(ADoc));
    Form = std::make_unique<TCountingTablesForm>();
    Form->resize(700, 400);
    Form->show();
    // An explicit build, then the pending-update flag and the counter are cleared, so each test
    // starts from a built grid with nothing outstanding.
    Form->GlobalUpdate();
    Form->SetNeedUpdate(false);
    Form->Rebuilds = 0;
  }

  // One zone, one experiment of two curves, processed.
  void OpenSmall(bool AAverageOnly, TGroups AGroups = {}) {
    auto NewDoc = MakeDocument({2}, 41, {{5, 35}});
    NewDoc->SetAverageOnly(AAverageOnly);
    MakePeaks(*NewDoc, AGroups);
    Open(std::move(NewDoc));
  }

  TDataStore& Doc() const { return *CurrentDataStore(); }
  TPeakParamsTable& Table() const { return Form->Table(); }

  // Lives as long as the test; file answers, dialog callbacks and recorded messages are reached
  // through it.
  TPrompterScope Prompter;
  std::unique_ptr<TCountingTablesForm> Form;
};

TEST_F(TablesFormTest, ByZoneListsTheZoneTheExperimentTheAverageAndTheCurves) {
  OpenSmall(false);
  EXPECT_EQ(Headings(Table()), (std::vector<QString>{"Zone 1", "Experiment 1", "Average", "Curve 1", "Curve 2"}));
  // 52 columns: the heading column plus 51 parameters, all visible by default.
  ASSERT_EQ(Table().ColCount(), 52);
  // The captions in the order of the three records, every parameter visible.
  std::vector<QString> Captions{QStringLiteral("Curve")};
  for (const auto& P : StatMomentsParams) Captions.push_back(QString::fromLatin1(P.Caption));
  for (const auto& P : PeakContourParams) Captions.push_back(QString::fromLatin1(P.Caption));
  for (const auto& P : PeakFrameParams) Captions.push_back(QString::fromLatin1(P.Caption));
  std::vector<QString> Shown;
  for (int C = 0; C < Table().ColCount(); ++C) Shown.push_back(Table().Cells(C, 0));
  EXPECT_EQ(Shown, Captions);
  // The view's model is offset by one row and one column from the grid text, whose row 0 and
  // column 0 hold captions and headings. So horizontal section 0 is 'M0', not 'Curve', and
  // vertical section 2 is data row 2.
  EXPECT_EQ(Table().headerData(0, Qt::Horizontal).toString(), QStringLiteral("M0"));
  EXPECT_EQ(Table().headerData(2, Qt::Vertical).toString(), QStringLiteral("Average"));

  // Zone and experiment rows carry no curve zone, so every one of their 51 parameter cells shows
  // five dashes.
  const std::vector<QString> Dashes(51, QStringLiteral("-----"));
  EXPECT_EQ(RowCells(Table(), 0), Dashes);
  EXPECT_EQ(RowCells(Table(), 1), Dashes);
  TDataCurveZoneList& CZL = CurveZones(Doc(), 0, 0);
  EXPECT_EQ(Table().HeadingObject(0), Doc().Zones()->Items(0));
  EXPECT_EQ(Table().HeadingObject(1), Doc().ExpSource()->Items(0));
  // The experiment row's heading object is the source experiment, but no curve zone is bound to
  // it.
  EXPECT_EQ(Table().RowCurveZone(1), nullptr);
  EXPECT_EQ(Table().RowCurveZone(2), CZL.CurveAverage());
  EXPECT_EQ(Table().RowCurveZone(3), CZL.Items(0));
  EXPECT_EQ(Table().RowCurveZone(4), CZL.Items(1));
  ExpectRowsFollowTheirObjects(Table());
  // Real values: the curves differ, and so do their rows.
  EXPECT_NE(RowCells(Table(), 3), RowCells(Table(), 4));
  // Two dashes mark an uncomputed record; here the first moment has a real value.
  EXPECT_NE(RowCells(Table(), 3)[0], QStringLiteral("--"));

  // Average-only is structural: the setter only marks the window, and the idle run rebuilds,
  // leaving each experiment as one row bound to its average.
  Doc().SetAverageOnly(true);
  EXPECT_TRUE(Form->NeedUpdate());
  Form->IdleHandler();
  EXPECT_EQ(Headings(Table()), (std::vector<QString>{"Zone 1", "Experiment 1"}));
  EXPECT_EQ(Table().RowCurveZone(1), CZL.CurveAverage());
  EXPECT_EQ(RowCells(Table(), 1), ExpectedCells(Table(), CZL.CurveAverage()));
}

TEST_F(TablesFormTest, ByCurveListsEveryCurveIndexWhileAnExperimentHasIt) {
  // Experiments of three and five curves, without MakePeaks, so no record is computed.
  auto NewDoc = MakeDocument({3, 5}, 20, {{2, 15}});
  NewDoc->SetAverageOnly(false);
  Open(std::move(NewDoc));
  // Changing the sort order marks the window without rebuilding; the counter stays at zero until
  // IdleHandler runs.
  Form->SortByCurveAction->trigger();
  EXPECT_TRUE(Form->NeedUpdate());
  EXPECT_EQ(Form->Rebuilds, 0);
  Form->IdleHandler();
  // Indexes -1..2 list both experiments, 3 and 4 only the second; each index is headed by the
  // curve placed last.
  const std::vector<QString> Expected{
      "Average", "Experiment 1", "Zone 1", "Experiment 2", "Zone 1",
      "Curve 1", "Experiment 1", "Zone 1", "Experiment 2", "Zone 1",
      "Curve 2", "Experiment 1", "Zone 1", "Experiment 2", "Zone 1",
      "Curve 3", "Experiment 1", "Zone 1", "Experiment 2", "Zone 1",
      "Curve 4", "Experiment 2", "Zone 1",
      "Curve 5", "Experiment 2", "Zone 1",
  };
  EXPECT_EQ(Headings(Table()), Expected);
  TDataStore& D = this->Doc();
  struct TBinding {
    int Row;
    TDataCurveZone* CurveZone;
  };
  // Rows worked from Expected: the Average block takes rows 0..4 with the averages at 2 and 4;
  // Curve 1's first zone row is 7; Curve 3's experiment 2 zone is 19. 'Curve 4' at 20 and 'Curve
  // 5' at 23 put their single zone rows at 22 and 25.
  const std::vector<TBinding> Bindings{
      {2, CurveZones(D, 0, 0).CurveAverage()}, {4, CurveZones(D, 0, 1).CurveAverage()},
      {7, CurveZones(D, 0, 0).Items(0)},       {19, CurveZones(D, 0, 1).Items(2)},
      {22, CurveZones(D, 0, 1).Items(3)},      {25, CurveZones(D, 0, 1).Items(4)},
  };
  for (const TBinding& B : Bindings) EXPECT_EQ(Table().RowCurveZone(B.Row), B.CurveZone) << B.Row;
  // Header and experiment rows show no curve zone; the header is bound to the curve it names.
  for (int Row : {0, 1, 3, 5, 20, 21}) EXPECT_EQ(RowCells(Table(), Row), std::vector<QString>(51, "-----")) << Row;
  // Index 3 exists only in experiment 2, so that experiment's fourth curve zone is both the only
  // one and the one placed last.
  EXPECT_EQ(Table().HeadingObject(20), CurveZones(D, 0, 1).Items(3));
  ExpectRowsFollowTheirObjects(Table());

  // With averages only, the curve headings disappear and each experiment row is followed by its
  // zone row; row 3 is experiment 2's zone row, bound to its average.
  D.SetAverageOnly(true);
  Form->IdleHandler();
  EXPECT_EQ(Headings(Table()), (std::vector<QString>{"Experiment 1", "Zone 1", "Experiment 2", "Zone 1"}));
  EXPECT_EQ(Table().RowCurveZone(3), CurveZones(D, 0, 1).CurveAverage());
}

TEST(TablesFormValueTest, ValueTexts) {
  struct TCase {
    double Value;
    const char* Text;
  };
  // The cases show values rounded to eight significant digits before formatting: 123456.789
  // becomes 123456.79, printed as 123456.790. 99999999.7 rounds to 100000000, which has nine
  // integer digits and so takes the exponent form 1E8. Below 0.01 the exponent form drops trailing
  // zeros (0.0095 gives 9.5E-3, 0.01 gives 0.010), and negative zero prints unsigned.
  const std::vector<TCase> Cases{
      {1.23456, "1.235"},
      {-0.5, "-0.500"},
      {0, "0.000"},
      {123456.789, "123456.790"},
      {12345678.9, "12345679.000"},
      {-1234567.891, "-1234567.900"},
      {9999.9996, "10000.000"},
      {-0.0, "0.000"},
      // Too small for three decimals to show two significant digits: with the exponent rather than as
      // a zero or a lone digit.
      {0.0004, "4E-4"},
      {-0.0004, "-4E-4"},
      {5.30596171e-5, "5.3059617E-5"},
      {1e-300, "1E-300"},
      {0.0005, "5E-4"},
      {0.0015, "1.5E-3"},
      {-0.00912345678, "-9.1234568E-3"},
      {0.0095, "9.5E-3"},
      {0.01, "0.010"},
      {-0.034, "-0.034"},
      {1.0, "1.000"},
      {8.0, "8.000"},
      // More than 8 integer digits.
      {123456789.0, "1.2345679E8"},
      {99999999.7, "1E8"},
      {-1.5e20, "-1.5E20"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  // The value is streamed with a failure so the failing case can be identified.
  for (const TCase& C : Cases) EXPECT_EQ(PeakParamValueText(C.Value), QString::fromLatin1(C.Text)) << C.Value;
}

TEST_F(TablesFormTest, CellsUseTheUsersDecimalSeparator) {
  // The German locale is the default only while the window builds and the cell is read. The
  // previous default is then restored so the plain text below and later tests are unaffected.
  const QLocale Saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  OpenSmall(false);
  // Cell (1, 4) is the first parameter of data row 3, the first curve in by-zone order.
  const QString Shown = Table().Cells(1, 4);
  QLocale::setDefault(Saved);
  // PeakParamCellText gives the point-separated text; the shown cell must equal it with commas in
  // place of points.
  const QString Plain = PeakParamCellText(*CurveZones(Doc(), 0, 0).Items(0), Table().Columns()[0]);
  ASSERT_TRUE(Plain.contains(QLatin1Char('.')));
  EXPECT_EQ(Shown, QString(Plain).replace(QLatin1Char('.'), QLatin1Char(',')));
  // What is copied is what is shown.
  EXPECT_TRUE(GridText(Table()).contains(Shown));
}

TEST_F(TablesFormTest, RecordsNotComputedShowDoubleDashes) {
  // Only the frame record is computed, so the moment and contour cells of curve rows must show two
  // dashes.
  OpenSmall(false, {.Moments = false, .Contour = false, .Frame = true});
  const std::vector<TPeakParamColumn>& Cols = Table().Columns();
  ASSERT_EQ(Cols.size(), 51u);
  // Starting at data row 2 skips the zone and experiment rows, whose cells show five dashes
  // instead.
  for (int Row = 2; Row < Table().DataRowCount(); ++Row) {
    ASSERT_NE(Table().RowCurveZone(Row)->PeakFrameParams(), nullptr);
    for (size_t C = 0; C < Cols.size(); ++C) {
      const QString Cell = Table().Cells(int(C) + 1, Row + 1);
      if (Cols[C].Group == TPeakParamGroup::pgPeakFrame) EXPECT_NE(Cell, QStringLiteral("--")) << Row << " " << C;
      else EXPECT_EQ(Cell, QStringLiteral("--")) << Row << " " << C;
    }
  }
  ExpectRowsFollowTheirObjects(Table());

  // Nothing computed at all.
  auto Raw = MakeDocument({2}, 41, {{5, 35}});
  Raw->SetAverageOnly(false);
  Open(std::move(Raw));
  for (int Row = 2; Row < Table().DataRowCount(); ++Row)
    EXPECT_EQ(RowCells(Table(), Row), std::vector<QString>(51, "--")) << Row;
}

// A grid of fixed texts.
class TFixedGrid : public TTextGrid {
public:
  explicit TFixedGrid(std::vector<std::vector<QString>> ARows) : FRows(std::move(ARows)) {}
  int RowCount() const override { return int(FRows.size()); }
  // The column count is taken from the first row; an empty grid has zero columns.
  int ColCount() const override { return FRows.empty() ? 0 : int(FRows[0].size()); }
  QString Cells(int ACol, int ARow) const override { return FRows[size_t(ARow)][size_t(ACol)]; }

private:
  std::vector<std::vector<QString>> FRows;
};

// A file that cannot be opened reads as an empty array, so a missing file makes the comparison
// fail rather than throw.
QByteArray FileBytes(const QString& AFileName) {
  QFile F(AFileName);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

TEST(GridUtilsTest, CopyAndSaveGiveTabSeparatedLinesEndedByCrLf) {
  const TFixedGrid Grid({{"a", "b"}, {"c", "d"}, {"e", "f"}});
  QStringList Lines;
  // The string list holds lines without terminators; the clipboard and file texts end every line,
  // the last included, with CRLF.
  CopyGridToStringList(Grid, Lines);
  EXPECT_EQ(Lines, (QStringList{"a\tb", "c\td", "e\tf"}));
  CopyGridToClipboard(Grid);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a\tb\r\nc\td\r\ne\tf\r\n"));

  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("grid.txt"));
  // An older, longer file is replaced as a whole.
  QFile Old(Name);
  // A 100-byte file, longer than the new content: if saving did not replace it whole, trailing x's
  // would remain.
  ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
  Old.write(QByteArray(100, 'x'));
  Old.close();
  SaveGridToFile(Grid, Name);
  EXPECT_EQ(FileBytes(Name), QByteArray("a\tb\r\nc\td\r\ne\tf\r\n"));
  // Names in any script come out as UTF-8.
  SaveGridToFile(TFixedGrid({{QStringLiteral("Зона 1"), "1.5"}}), Name);
  EXPECT_EQ(FileBytes(Name), QStringLiteral("Зона 1\t1.5\r\n").toUtf8());
  // A missing directory raises EStreamError; the next check confirms that no other file appeared
  // in the temporary directory.
  EXPECT_THROW(SaveGridToFile(Grid, Dir.filePath(QStringLiteral("missing/grid.txt"))), EStreamError);
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"grid.txt"});
}

TEST(GridUtilsTest, AdvStringListJoinsAndSplitsAtItsDelimiter) {
  TAdvStringList L;
  // The default delimiter is CRLF. Empty items survive both a join and a split, and an empty text
  // gives no items rather than one empty item.
  EXPECT_EQ(L.Delimiter(), QStringLiteral("\r\n"));
  L.Items = {"a", "", "b"};
  EXPECT_EQ(L.Text(), QStringLiteral("a\r\n\r\nb"));
  L.SetDelimiter(QStringLiteral("<>"));
  L.SetText(QStringLiteral("x<>y<><>z"));
  EXPECT_EQ(L.Items, (QStringList{"x", "y", "", "z"}));
  L.SetText(QString());
  EXPECT_TRUE(L.Items.isEmpty());
}

TEST_F(TablesFormTest, CopyAndSaveTakeTheWholeGrid) {
  auto NewDoc = MakeDocument({2}, 41, {{5, 35}});
  NewDoc->SetAverageOnly(false);
  MakePeaks(*NewDoc);
  // A Cyrillic zone name checks that the clipboard and the saved file both keep non-Latin text.
  NewDoc->Zones()->Items(0)->SetName("Зона 1");
  Open(std::move(NewDoc));
  Form->CopyAction->trigger();
  const QString Text = QGuiApplication::clipboard()->text();
  EXPECT_EQ(Text, GridText(Table()));
  const QStringList Lines = Text.split(QStringLiteral("\r\n"));
  // Every row ends with CRLF, so the split gives one more piece than there are rows, and the last
  // piece is empty.
  ASSERT_EQ(Lines.size(), Table().RowCount() + 1);
  EXPECT_TRUE(Lines.last().isEmpty());
  EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("Curve\tM0\tM1\t")));
  EXPECT_TRUE(Lines[1].startsWith(QStringLiteral("Зона 1\t-----\t")));
  // 52 columns joined by tabs give 51 tabs on every line.
  for (int R = 0; R < Table().RowCount(); ++R) EXPECT_EQ(Lines[R].count(QLatin1Char('\t')), 51) << R;

  QTemporaryDir Dir;
  // The answer has no extension, yet the file is expected at params.txt, so the save adds .txt.
  Prompter->FileAnswers = {{Dir.filePath(QStringLiteral("params")), 1}};
  Form->SaveAsTextAction->trigger();
  ASSERT_EQ(Prompter->FileRequests.size(), 1u);
  EXPECT_EQ(Prompter->FileRequests[0].Filter, QStringLiteral("Text data file (*.txt)|*.txt|Any file (*.*)|*.*"));
  EXPECT_TRUE(Prompter->FileRequests[0].Save);
  EXPECT_EQ(FileBytes(Dir.filePath(QStringLiteral("params.txt"))), Text.toUtf8());

  // A file that cannot be written is reported; a cancelled dialog writes nothing.
  Prompter->FileAnswers = {{Dir.filePath(QStringLiteral("missing/params.txt")), 1}, {QString(), 1}};
  Form->SaveAsTextAction->trigger();
  ASSERT_EQ(Prompter->Messages.size(), 1u);
  EXPECT_EQ(Prompter->Messages[0].Type, TMsgDlgType::mtError);
  Form->SaveAsTextAction->trigger();
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"params.txt"});
  EXPECT_EQ(Prompter->Messages.size(), 1u);
}

TEST_F(TablesFormTest, ActionsMenusAndTheEmptyGrid) {
  // A new empty document has no zones, so the grid has no data rows.
  Open(std::make_unique<TDataStore>());
  EXPECT_EQ(Form->objectName(), QStringLiteral("TablesForm"));
  EXPECT_EQ(Form->Caption(), QStringLiteral("Tables"));
  EXPECT_EQ(Form->PageControl->count(), 1);
  EXPECT_EQ(Form->PageControl->tabText(0), QStringLiteral("Peak Parameters"));
  struct TCase {
    QAction* Action;
    const char* Name;
    const char* Text;
    const char* Hint;
    int Tag;
  };
  const std::vector<TCase> Cases{
      {Form->CopyAction, "CopyAction", "Copy peak parameters", "Copy peak parameters to clipboard", 0},
      {Form->SaveAsTextAction, "SaveAsTextAction", "Save peak parameters...", "Save peak parameters as text file", 0},
      {Form->SortByZoneAction, "SortByZoneAction", "Sort results by zone", "Sort curves by zones", 0},
      {Form->SortByCurveAction, "SortByCurveAction", "Sort results by curve", "Sort zones by curves", 0},
      {Form->TableOptionsAction, "TableOptionsAction", "Peak parameters options", "Peak parameters options", 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(C.Action->objectName(), QString::fromLatin1(C.Name));
    EXPECT_EQ(C.Action->text(), QString::fromLatin1(C.Text));
    EXPECT_EQ(C.Action->toolTip(), QString::fromLatin1(C.Hint));
    EXPECT_EQ(C.Action->statusTip(), QString::fromLatin1(C.Hint));
    EXPECT_EQ(C.Action->property("Tag").toInt(), C.Tag);
    // An empty grid: only the options stay enabled.
    EXPECT_EQ(C.Action->isEnabled(), C.Tag != 0);
  }
  EXPECT_TRUE(Form->SortByZoneAction->isChecked());
  EXPECT_FALSE(Form->SortByCurveAction->isChecked());
  const QList<QAction*> Edit = Form->EditMenu()->actions();
  // The edit menu holds five actions, the last two being copy and save; the view menu's third
  // entry is not checked here.
  ASSERT_EQ(Edit.size(), 5);
  EXPECT_EQ(Edit.mid(3), (QList<QAction*>{Form->CopyAction, Form->SaveAsTextAction}));
  const QList<QAction*> View = Form->ViewMenu()->actions();
  ASSERT_EQ(View.size(), 4);
  EXPECT_EQ(View[0], Form->SortByZoneAction);
  EXPECT_EQ(View[1], Form->SortByCurveAction);
  EXPECT_EQ(View[3], Form->TableOptionsAction);
  // The caption row and one empty row.
  EXPECT_EQ(Table().DataRowCount(), 0);
  EXPECT_EQ(Table().RowCount(), 2);
  EXPECT_EQ(Table().ColCount(), 52);
  EXPECT_EQ(Table().Cells(0, 0), QStringLiteral("Curve"));
  EXPECT_EQ(Table().rowCount(), 1);
  for (int C = 0; C < Table().ColCount(); ++C) EXPECT_EQ(Table().Cells(C, 1), QString()) << C;

  // A radio choice; the other order is listed at the next idle run.
  Form->SortByCurveAction->setEnabled(true);
  Form->SortByCurveAction->trigger();
  EXPECT_TRUE(Form->SortByCurveAction->isChecked());
  EXPECT_FALSE(Form->SortByZoneAction->isChecked());
  EXPECT_EQ(Form->Order(), TPeakParamsOrder::poByCurve);

  // Without a document.
  SetDataStore(nullptr);
  Form->GlobalUpdate();
  EXPECT_EQ(GridText(Table()), QStringLiteral("Curve\t\r\n\t\r\n"));
  EXPECT_FALSE(Form->CopyAction->isEnabled());
  EXPECT_TRUE(Form->TableOptionsAction->isEnabled());
  // With no document the dialog gets no record and is not shown, and no message is raised.
  Form->TableOptionsAction->trigger();
  EXPECT_TRUE(Prompter->Messages.empty());
}

TEST_F(TablesFormTest, EveryParameterHiddenLeavesOneBlankColumn) {
  OpenSmall(false);
  TDataPeakParamsVisibility& V = *Doc().PeakParamsVisibility();
  for (const auto& P : StatMomentsParams) V.SetStatMomentParamVisible(P.Type, false);
  for (const auto& P : PeakContourParams) V.SetPeakContourParamVisible(P.Type, false);
  for (const auto& P : PeakFrameParams) V.SetPeakFrameParamVisible(P.Type, false);
  EXPECT_TRUE(Form->NeedUpdate());
  Form->IdleHandler();
  // With nothing visible, one blank column stays next to the headings; copying stays enabled
  // because rows remain.
  ASSERT_EQ(Table().ColCount(), 2);
  EXPECT_EQ(Table().Cells(1, 0), QString());
  for (int R = 1; R < Table().RowCount(); ++R) EXPECT_EQ(Table().Cells(1, R), QString()) << R;
  EXPECT_TRUE(Form->CopyAction->isEnabled());

  // Some of them back: only those, in record order.
  V.SetPeakFrameParamVisible(pfW, true);
  V.SetStatMomentParamVisible(smSkew, true);
  V.SetPeakContourParamVisible(pcW, true);
  Form->IdleHandler();
  ASSERT_EQ(Table().ColCount(), 4);
  EXPECT_EQ(Table().Columns(), (std::vector<TPeakParamColumn>{{TPeakParamGroup::pgStatMoments, smSkew, "Skew"},
                                                              {TPeakParamGroup::pgPeakContour, pcW, "W"},
                                                              {TPeakParamGroup::pgPeakFrame, pfW, "W"}}));
  // Data row 3 is the first curve in by-zone order: zone, experiment, average, curve 1.
  const TDataCurveZone& C1 = *CurveZones(Doc(), 0, 0).Items(0);
  EXPECT_EQ(RowCells(Table(), 3), (std::vector<QString>{WithUserDecimalSeparator(PeakParamValueText(C1.StatMoments()->GetParam(smSkew))),
                                                         WithUserDecimalSeparator(PeakParamValueText(C1.PeakContourParams()->GetParam(pcW))),
                                                         WithUserDecimalSeparator(PeakParamValueText(C1.PeakFrameParams()->GetParam(pfW)))}));
}

// The options dialog as the user works it, through the prompter.
TEST_F(TablesFormTest, OptionsDialogMasterBoxes) {
  // A standalone record, not the document's, so the dialog is checked on its own.
  TDataPeakParamsVisibility V;
  TPeakPrmTableOptDlg Dialog;
  // Without a record nothing is shown.
  EXPECT_EQ(Dialog.ShowModal(nullptr), mrCancel);

  V.SetStatMomentParamVisible(smM2, false);
  V.SetPeakContourParamVisible(pcW, false);
  // The prompter runs this callback instead of the modal loop, and ShowModal returns what it
  // returns.
  Prompter->OnExecDialog = [&](QDialog&) {
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Peak Parameters Options"));
    EXPECT_EQ(Dialog.MasterCheck(0)->text(), QStringLiteral("Statistical moments"));
    EXPECT_EQ(Dialog.MasterCheck(1)->text(), QStringLiteral("Peak Contour Parameters"));
    EXPECT_EQ(Dialog.MasterCheck(2)->text(), QStringLiteral("Peak Frame Parameters"));
    // Group boxes carry tags 1 to 3, while master checks are indexed from 0.
    for (int G = 0; G < TPeakPrmTableOptDlg::GroupCount; ++G) EXPECT_EQ(Dialog.GroupBox(G)->property("Tag").toInt(), G + 1);
    EXPECT_EQ(Dialog.ParamChecks(1)[10]->text(), QStringLiteral("s'"));
    EXPECT_FALSE(Dialog.GetStatMomentsCheck(smM2));
    EXPECT_TRUE(Dialog.GetStatMomentsCheck(smM3));
    EXPECT_FALSE(Dialog.GetPeakContourParamCheck(pcW));
    // A master is partly checked when its group mixes checked and cleared boxes: M2 and W were
    // cleared above, while the frame group is fully set.
    EXPECT_EQ(Dialog.MasterCheck(0)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Dialog.MasterCheck(1)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Dialog.MasterCheck(2)->checkState(), Qt::Checked);

    // Clearing the moments, then checking two: grayed; the master then checks all seven.
    TMasterCheckBox& Moments = *Dialog.MasterCheck(0);
    // From the partial state the first click checks the whole group, and the second clears it.
    Moments.click();
    EXPECT_EQ(Moments.checkState(), Qt::Checked);
    Moments.click();
    EXPECT_EQ(Moments.checkState(), Qt::Unchecked);
    for (QCheckBox* B : Dialog.ParamChecks(0)) EXPECT_FALSE(B->isChecked());
    Dialog.ParamChecks(0)[0]->click();
    EXPECT_EQ(Moments.checkState(), Qt::PartiallyChecked);
    Dialog.ParamChecks(0)[6]->click();
    EXPECT_EQ(Moments.checkState(), Qt::PartiallyChecked);
    Moments.click();
    EXPECT_EQ(Moments.checkState(), Qt::Checked);
    for (QCheckBox* B : Dialog.ParamChecks(0)) EXPECT_TRUE(B->isChecked());
    // Every box checked one by one checks the master; one cleared grays it.
    Dialog.ParamChecks(1)[int(pcW) - 1]->click();
    EXPECT_EQ(Dialog.MasterCheck(1)->checkState(), Qt::Checked);
    // Clearing the first frame box grays the frame master.
    Dialog.ParamChecks(2)[0]->click();
    EXPECT_EQ(Dialog.MasterCheck(2)->checkState(), Qt::PartiallyChecked);
    // The frame master clears the whole group.
    Dialog.MasterCheck(2)->click();
    // As with the moments, the first click from the partial state checks everything; only the
    // second click clears the group.
    EXPECT_EQ(Dialog.MasterCheck(2)->checkState(), Qt::Checked);
    Dialog.MasterCheck(2)->click();
    EXPECT_FALSE(Dialog.GetPeakFrameParamCheck(pfS_t));
    // Type 0 reads false and writes nothing.
    EXPECT_FALSE(Dialog.GetStatMomentsCheck(smNone));
    Dialog.SetPeakFrameParamCheck(pfNone, true);
    EXPECT_EQ(Dialog.MasterCheck(2)->checkState(), Qt::Unchecked);
    return int(mrCancel);
  };
  // Cancel keeps the record.
  EXPECT_EQ(Dialog.ShowModal(&V), mrCancel);
  EXPECT_FALSE(V.GetStatMomentParamVisible(smM2));
  EXPECT_TRUE(V.GetPeakFrameParamVisible(pfS_t));

  // OK writes every box: the dialog is filled from the record again first.
  Prompter->OnExecDialog = [&](QDialog&) {
    EXPECT_FALSE(Dialog.GetStatMomentsCheck(smM2));
    EXPECT_TRUE(Dialog.GetPeakFrameParamCheck(pfS_t));
    // M2 re-checked makes every moment visible. The frame master, fully checked, clears its group,
    // and then W alone is re-checked; contour W stays cleared from the record.
    Dialog.ParamChecks(0)[int(smM2) - 1]->click();
    Dialog.MasterCheck(2)->click();
    Dialog.ParamChecks(2)[int(pfW) - 1]->click();
    // The OK button accepts the dialog, and the callback turns that into mrOk so that ShowModal
    // writes every box back into the record.
    Dialog.OKButton()->click();
    return Dialog.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
  };
  EXPECT_EQ(Dialog.ShowModal(&V), mrOk);
  for (const auto& P : StatMomentsParams) EXPECT_TRUE(V.GetStatMomentParamVisible(P.Type)) << P.Name;
  for (const auto& P : PeakContourParams) EXPECT_EQ(V.GetPeakContourParamVisible(P.Type), P.Type != pcW) << P.Name;
  for (const auto& P : PeakFrameParams) EXPECT_EQ(V.GetPeakFrameParamVisible(P.Type), P.Type == pfW) << P.Name;
}

TEST_F(TablesFormTest, OptionsFromTheWindowChangeTheColumnsWithoutAnUndoState) {
  // Averages only, so the grid has few rows.
  OpenSmall(true);
  // The undo count before: options changed from the window must not add a state.
  const int States = UndoManager()->Count();
  // Changing both masters and then cancelling must leave the record, and so the window, untouched.
  Prompter->OnExecDialog = [](QDialog& ADialog) {
    auto& Dialog = dynamic_cast<TPeakPrmTableOptDlg&>(ADialog);
    Dialog.MasterCheck(1)->click();
    Dialog.MasterCheck(2)->click();
    Dialog.CancelButton()->click();
    return int(mrCancel);
  };
  Form->TableOptionsAction->trigger();
  EXPECT_FALSE(Form->NeedUpdate());
  Prompter->OnExecDialog = [](QDialog& ADialog) {
    auto& Dialog = dynamic_cast<TPeakPrmTableOptDlg&>(ADialog);
    // Clicked from fully checked, both masters clear contour and frame, leaving only the moments.
    Dialog.MasterCheck(1)->click();
    Dialog.MasterCheck(2)->click();
    return int(mrOk);
  };
  Form->TableOptionsAction->trigger();
  EXPECT_TRUE(Form->NeedUpdate());
  Form->IdleHandler();
  // Eight columns: the headings plus the seven moments, the last caption being Excess.
  ASSERT_EQ(Table().ColCount(), 8);
  EXPECT_EQ(Table().Cells(7, 0), QStringLiteral("Excess"));
  EXPECT_EQ(UndoManager()->Count(), States);
  EXPECT_TRUE(Prompter->Messages.empty());
}

// The width of the headings' column as the rows show them now, measured afresh.
int WidestHeading(const TTablesForm& AForm) {
  // Measured with the vertical header's font over every heading, skipping the caption row, so it
  // reflects the names as they are now.
  const QFontMetrics Metrics(AForm.PeakParamsGrid->verticalHeader()->font());
  int Widest = 0;
  for (int R = 1; R < AForm.Table().RowCount(); ++R)
    Widest = std::max(Widest, Metrics.horizontalAdvance(AForm.Table().Cells(0, R)));
  return Widest;
}

TEST_F(TablesFormTest, ARenameRedrawsOneRowWithoutARebuild) {
  auto NewDoc = MakeDocument({2}, 41, {{5, 35}});
  NewDoc->SetAverageOnly(false);
  MakePeaks(*NewDoc);
  Open(std::move(NewDoc));
  // The spies tell a row redraw (dataChanged, headerDataChanged) apart from a full model reset.
  QSignalSpy Cells(&Table(), &QAbstractItemModel::dataChanged);
  QSignalSpy Heads(&Table(), &QAbstractItemModel::headerDataChanged);
  QSignalSpy Resets(&Table(), &QAbstractItemModel::modelReset);
  QHeaderView& Column0 = *Form->PeakParamsGrid->verticalHeader();
  // The style's header margin, counted on both sides.
  const int Margins = 2 * Column0.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &Column0);
  const int Before = Column0.width();
  // The headings column is expected to be the widest heading plus 5 pixels plus both margins.
  EXPECT_EQ(Before, WidestHeading(*Form) + 5 + Margins);

  Doc().Zones()->Items(0)->SetName("A zone with a much longer name than any other");
  // Exactly one vertical header change, covering only section 0, the zone row.
  EXPECT_EQ(Heads.count(), 1);
  EXPECT_EQ(Heads.at(0).at(0).value<Qt::Orientation>(), Qt::Vertical);
  EXPECT_EQ(Heads.at(0).at(1).toInt(), 0);
  EXPECT_EQ(Heads.at(0).at(2).toInt(), 0);
  EXPECT_EQ(Table().Cells(0, 1), QStringLiteral("A zone with a much longer name than any other"));
  EXPECT_GT(Column0.width(), Before);
  // The width is recomputed from all headings on each rename, not merely grown.
  EXPECT_EQ(Column0.width(), WidestHeading(*Form) + 5 + Margins);
  // Back to a short name: the column narrows again.
  Doc().Zones()->Items(0)->SetName("Z");
  EXPECT_EQ(Column0.width(), WidestHeading(*Form) + 5 + Margins);

  // A curve renamed: its row alone.
  Heads.clear();
  Cells.clear();
  Doc().ExpSource()->Items(0)->CurvesSource()->Items(1)->SetName("Second");
  ASSERT_EQ(Heads.count(), 1);
  EXPECT_EQ(Heads.at(0).at(1).toInt(), 4);
  EXPECT_EQ(Table().Cells(0, 5), QStringLiteral("Second"));
  // Any cell updates must stay within row 4.
  for (const QList<QVariant>& Signal : Cells) {
    EXPECT_EQ(Signal.at(0).toModelIndex().row(), 4);
    EXPECT_EQ(Signal.at(1).toModelIndex().row(), 4);
  }
  // No reset, no pending update and no rebuild: the rename is handled in place.
  EXPECT_EQ(Resets.count(), 0);
  EXPECT_FALSE(Form->NeedUpdate());
  EXPECT_EQ(Form->Rebuilds, 0);
  ExpectRowsFollowTheirObjects(Table());
}

TEST_F(TablesFormTest, ValuesFollowAReprocessingInPlace) {
  // Two experiments of two and three curves, and two zones.
  auto NewDoc = MakeDocument({2, 3}, 41, {{5, 35}, {8, 30}});
  NewDoc->SetAverageOnly(false);
  MakePeaks(*NewDoc);
  Open(std::move(NewDoc));
  const QString Old = Table().Cells(1, 4);
  // Taller peaks: new values everywhere.
  TDataExpList& Exps = *Doc().ExpSource();
  // Tripling every value changes what the first parameter column shows once reprocessed.
  for (int E = 0; E < Exps.Count(); ++E)
    for (int C = 0; C < Exps.Items(E)->CurvesSource()->Count(); ++C) {
      TDataCurvePointsXY& P = *Exps.Items(E)->CurvesSource()->Items(C)->CurveSource();
      std::vector<double> Y = YOf(P);
      for (double& V : Y) V *= 3;
      FillCurve(P, Y);
    }
  Doc().RecalculateDocument();
  EXPECT_NE(Table().Cells(1, 4), Old);
  ExpectRowsFollowTheirObjects(Table());
  // Reprocessing redraws values in place and does not mark the window.
  EXPECT_FALSE(Form->NeedUpdate());
  // And by curve as well.
  Form->SortByCurveAction->trigger();
  Form->IdleHandler();
  // Moments are switched off for every experiment in both zones; after reprocessing, the by-curve
  // grid must show two dashes in the moment columns without a rebuild.
  for (int Z = 0; Z < 2; ++Z)
    for (int E = 0; E < 2; ++E) {
      auto Params = std::make_unique<TAlgPostPeakParams>();
      Params->SetCalcStatMoments(false);
      Doc().Zones()->Items(Z)->ExpZoneList()->Items(E)->SetAlgPeakParams(std::move(Params));
    }
  Doc().RecalculateDocument();
  EXPECT_FALSE(Form->NeedUpdate());
  // Cell (1, 3) is the first moment of data row 2, which by curve is the first zone row under
  // 'Experiment 1', bound to its average.
  EXPECT_EQ(Table().Cells(1, 3), QStringLiteral("--"));
  ExpectRowsFollowTheirObjects(Table());
}

TEST_F(TablesFormTest, StructuralChangesMarkTheWindowOtherChangesDoNot) {
  // Two experiments of two curves and two zones, with no peaks computed.
  auto NewDoc = MakeDocument({2, 2}, 20, {{1, 8}, {10, 18}});
  NewDoc->SetAverageOnly(false);
  Open(std::move(NewDoc));
  struct TCase {
    const char* Name;
    std::function<void()> Change;
    bool Structural;
  };
  // The cases run in order on the same document, so each builds on the ones before: a third zone
  // and a third experiment are added, and then index 2 of each is deleted again.
  const std::vector<TCase> Cases{
      {"zone bounds", [this] { Doc().Zones()->Items(0)->SetBoundRight(9); }, true},
      {"curve added", [this] { AddCurve(Doc(), 1, 20, 3); }, true},
      {"curve deleted", [this] { Doc().ExpSource()->Items(0)->CurvesSource()->Delete(0); }, true},
      {"curves added in a bracket", [this] {
         TDataCurveSourceList& L = *Doc().ExpSource()->Items(0)->CurvesSource();
         L.BeginUpdate();
         AddCurve(Doc(), 0, 20, 5);
         L.EndUpdate();
       }, true},
      {"experiment added", [this] { Doc().ExpSource()->AddNew(); }, true},
      {"zone added", [this] { Doc().Zones()->AddNew()->SetBounds(2, 3); }, true},
      {"zone deleted", [this] { Doc().Zones()->Delete(2); }, true},
      {"experiment deleted", [this] { Doc().ExpSource()->Delete(2); }, true},
      {"average only", [this] { Doc().SetAverageOnly(true); }, true},
      {"not average only", [this] { Doc().SetAverageOnly(false); }, true},
      {"visibility", [this] { Doc().PeakParamsVisibility()->SetPeakFrameParamVisible(pfA_f, false); }, true},
      {"document bracket", [this] { Doc().BeginUpdate(); Doc().EndUpdate(); }, true},
      {"sort order", [this] { Form->SortByCurveAction->trigger(); }, true},
      {"zone name", [this] { Doc().Zones()->Items(0)->SetName("Renamed"); }, false},
      {"experiment name", [this] { Doc().ExpSource()->Items(1)->SetName("Other"); }, false},
      {"reprocessing", [this] { Doc().RecalculateDocument(); }, false},
      {"curve hidden", [this] { CurveZones(Doc(), 1, 1).Items(0)->SetVisible(false); }, false},
  };
  // Each case starts unmarked. Rows are checked both before and after the idle run, so unmarked
  // changes must already be shown, and marked ones must leave no row reading stale objects.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Form->SetNeedUpdate(false);
    C.Change();
    EXPECT_EQ(Form->NeedUpdate(), C.Structural);
    ExpectRowsFollowTheirObjects(Table());
    Form->IdleHandler();
    ExpectRowsFollowTheirObjects(Table());
  }
  // The renames must survive every later rebuild.
  const std::vector<QString> Shown = Headings(Table());
  EXPECT_NE(std::find(Shown.begin(), Shown.end(), QStringLiteral("Renamed")), Shown.end());
  EXPECT_NE(std::find(Shown.begin(), Shown.end(), QStringLiteral("Other")), Shown.end());
}

TEST_F(TablesFormTest, TwentyStructuralChangesRebuildOnceAtTheIdleRun) {
  auto NewDoc = MakeDocument({2, 3}, 20, {{1, 8}});
  NewDoc->SetAverageOnly(false);
  Open(std::move(NewDoc));
  // A queued connection runs the idle handler from the event loop whenever the form requests an
  // update, so nothing is rebuilt while the loop below runs.
  QObject::connect(Form.get(), &TVelorixChildForm::updateRequested, Form.get(), [this] { Form->IdleHandler(); },
                   Qt::QueuedConnection);
  // Four structural changes per pass over five passes: twenty in all.
  for (int I = 0; I < 5; ++I) {
    Doc().Zones()->AddNew()->SetBounds(2 + I, 12 + I);
    Doc().ExpSource()->AddNew();
    AddCurve(Doc(), 1, 20, 10 + I);
    Doc().Zones()->Items(0)->SetBoundLeft(0.5 + I);
  }
  EXPECT_EQ(Form->Rebuilds, 0);
  // The queued requests are delivered here, and the test expects exactly one rebuild from all
  // twenty.
  QCoreApplication::processEvents();
  EXPECT_EQ(Form->Rebuilds, 1);
  // Six zones, each with a row of its own and, per experiment, a row, its average and its curves.
  TDataExpList& Exps = *Doc().ExpSource();
  int Rows = 0;
  for (int E = 0; E < Exps.Count(); ++E) Rows += 2 + Exps.Items(E)->CurvesSource()->Count();
  EXPECT_EQ(Table().DataRowCount(), 6 * (1 + Rows));
  ExpectRowsFollowTheirObjects(Table());
}

TEST_F(TablesFormTest, ACurveDeletedInAnExperimentLeavesNoRowReadingIt) {
  auto NewDoc = MakeDocument({3, 2}, 41, {{5, 35}, {10, 30}});
  NewDoc->SetAverageOnly(false);
  MakePeaks(*NewDoc);
  Open(std::move(NewDoc));
  // Row 4 shows the first curve of experiment 1 in zone 1.
  ASSERT_EQ(Table().RowCurveZone(3), CurveZones(Doc(), 0, 0).Items(0));
  const std::vector<QString> Shown = RowCells(Table(), 3);
  const QString Heading = Table().Cells(0, 4);

  // Deleting the curve unbinds its row at once: both the curve zone and the heading object become
  // null, before any rebuild.
  Doc().ExpSource()->Items(0)->CurvesSource()->Delete(0);
  EXPECT_TRUE(Form->NeedUpdate());
  EXPECT_EQ(Table().RowCurveZone(3), nullptr);
  EXPECT_EQ(Table().HeadingObject(3), nullptr);
  // Until the rebuild every other row still follows its objects, and the lost row keeps its text.
  Doc().RecalculateDocument();
  Doc().Zones()->Items(0)->SetName("Left");
  Doc().ExpSource()->Items(0)->SetName("First");
  Doc().ExpSource()->Items(0)->CurvesSource()->Items(0)->SetName("Survivor");
  EXPECT_EQ(RowCells(Table(), 3), Shown);
  EXPECT_EQ(Table().Cells(0, 4), Heading);
  ExpectRowsFollowTheirObjects(Table());
  EXPECT_FALSE(GridText(Table()).isEmpty());
  // Painting the grid before the rebuild must work without reading the deleted curve and without
  // triggering a rebuild.
  Form->PeakParamsGrid->grab();
  EXPECT_EQ(Form->Rebuilds, 0);

  Form->IdleHandler();
  EXPECT_EQ(Form->Rebuilds, 1);
  // After the rebuild, the former second curve, renamed 'Survivor', heads data row 3.
  EXPECT_EQ(Headings(Table())[3], QStringLiteral("Survivor"));
  // Per zone: 1 zone row, plus 4 for experiment 1 (row, average, two curves), plus 4 for
  // experiment 2, giving 9; times two zones.
  EXPECT_EQ(Table().DataRowCount(), 2 * (1 + 2 + 1 + 2 + 1 + 2));
  ExpectRowsFollowTheirObjects(Table());
  // The whole experiment goes: nothing is read from it either.
  Doc().ExpSource()->Delete(0);
  Doc().RecalculateDocument();
  ExpectRowsFollowTheirObjects(Table());
  Form->IdleHandler();
  // With one experiment of two curves left, each zone has 1 + 1 + 1 + 2 = 5 rows.
  EXPECT_EQ(Table().DataRowCount(), 2 * (1 + 1 + 1 + 2));
}

TEST_F(TablesFormTest, ByCurveZoneRowsOfADeletedCurveReadNothingFromIt) {
  auto NewDoc = MakeDocument({3, 2}, 41, {{5, 35}, {10, 30}});
  NewDoc->SetAverageOnly(false);
  MakePeaks(*NewDoc);
  Open(std::move(NewDoc));
  Form->SortByCurveAction->trigger();
  Form->IdleHandler();
  // The rows of the second curve of experiment 1: headed by the zones, showing its curve zones.
  std::vector<int> Lost;
  std::vector<std::vector<QString>> Before;
  // By curve, the second curve index lists each zone under each experiment; the two rows bound to
  // experiment 1's second curve zones are the ones lost.
  for (int R = 0; R < Table().DataRowCount(); ++R)
    if (Table().RowCurveZone(R) == CurveZones(Doc(), 0, 0).Items(1) || Table().RowCurveZone(R) == CurveZones(Doc(), 1, 0).Items(1)) {
      Lost.push_back(R);
      Before.push_back(RowCells(Table(), R));
    }
  ASSERT_EQ(Lost.size(), 2u);

  Doc().ExpSource()->Items(0)->CurvesSource()->Delete(1);
  EXPECT_TRUE(Form->NeedUpdate());
  // Their zones change: the rows are redrawn from the zones and read nothing of the curve that is gone.
  Doc().Zones()->Items(0)->SetName("Left");
  Doc().Zones()->Items(1)->SetName("Right");
  Doc().RecalculateDocument();
  // The lost rows take their zones' new names but keep their old cells and stay bound to no curve
  // zone.
  for (size_t I = 0; I < Lost.size(); ++I) {
    EXPECT_EQ(Table().Cells(0, Lost[I] + 1), QString::fromLatin1(I == 0 ? "Left" : "Right"));
    EXPECT_EQ(Table().RowCurveZone(Lost[I]), nullptr);
    EXPECT_EQ(RowCells(Table(), Lost[I]), Before[I]);
  }
  ExpectRowsFollowTheirObjects(Table());

  // Rebuilt, the window lists the document as a grid built afresh does.
  Form->IdleHandler();
  // A table built directly by Build on the same document and order is the reference for the
  // rebuilt window.
  TPeakParamsTable Fresh;
  Fresh.Build(&Doc(), TPeakParamsOrder::poByCurve);
  EXPECT_EQ(Headings(Table()), Headings(Fresh));
  EXPECT_EQ(GridText(Table()), GridText(Fresh));
}

TEST_F(TablesFormTest, DetachedWindowHoldsNoLinks) {
  OpenSmall(false);
  TDataZone* Zone = Doc().Zones()->Items(0);
  // While attached, the window holds data links on document objects.
  ASSERT_GT(Zone->DataLinkCount(), 0);
  Form->DetachDocument();
  EXPECT_EQ(Zone->DataLinkCount(), 0);
  EXPECT_EQ(Doc().DataLinkCount(), 0);
  EXPECT_EQ(Table().DataRowCount(), 0);
  EXPECT_FALSE(Form->CopyAction->isEnabled());
  // After detaching, a global update with no document still leaves the caption and blank rows.
  SetDataStore(nullptr);
  Form->GlobalUpdate();
  EXPECT_EQ(Table().RowCount(), 2);
}

TEST_F(TablesFormTest, ScreenshotOfTheExample) {
  auto NewDoc = TDataStore::ReadFromFile(VLX_SOURCE_DIR "/examples/example.vlx", false);
  ASSERT_NE(NewDoc, nullptr);
  NewDoc->SetAverageOnly(false);
  // Processed before opening, so the window builds with computed values.
  NewDoc->RecalculateDocument();
  Open(std::move(NewDoc));
  Form->resize(900, 520);
  ASSERT_GT(Table().DataRowCount(), 3);
  Shoot(*Form, QStringLiteral("tables-window"));
  bool AnyValue = false;
  // Searches the first parameter column for a real value, skipping both dash markers.
  for (int R = 1; R < Table().RowCount() && !AnyValue; ++R)
    AnyValue = Table().Cells(1, R) != QLatin1String("--") && Table().Cells(1, R) != QLatin1String("-----");
  EXPECT_TRUE(AnyValue);

  // The options dialog is captured from inside the callback, while it is open, and then cancelled;
  // the test then checks that its screenshot file exists.
  Prompter->OnExecDialog = [](QDialog& ADialog) {
    Shoot(ADialog, QStringLiteral("tables-options"));
    return int(mrCancel);
  };
  Form->TableOptionsAction->trigger();
  EXPECT_TRUE(QFileInfo::exists(ScreenshotFile(QStringLiteral("tables-options"))));
}

}  // namespace
}  // namespace vlx::test
