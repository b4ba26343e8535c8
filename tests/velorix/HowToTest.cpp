// The README's "how to", done the way a user does it in the main window: import two measured curves
// from CSV files, mark a zone around a peak, choose a baseline and the peak parameters in the
// inspector, look at the tables and export the peak-parameter table. Every step leaves its picture
// in screenshots/ under the build folder (howto-*.png; the README shows copies of them), and the
// test checks what the user would check: the curves, the zone, the numbers, the exported file.
#include "UMainForm.h"

#include "EnvScope.h"
#include "FileFixture.h"
#include "ScreenshotSupport.h"
#include "ScriptedPrompter.h"
#include "UAlgorithmsForm.h"
#include "UCharterForm.h"
#include "UCharterPlot.h"
#include "UDataExps.h"
#include "UDataStore.h"
#include "UDataZones.h"
#include "UExportWizard.h"
#include "UFormWizard.h"
#include "UTablesForm.h"
#include "UUndoManager.h"
#include "UVelorixOptions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vlx::test {
namespace {

// Two differential-pulse voltammograms of the same sample at two concentrations, as the
// potentiostat's software wrote them (UTF-8 with a byte-order mark, five columns).
const char* const MeasuredFiles[] = {VLX_SOURCE_DIR "/tests/data/import/real/dpv-100uM.txt",
                                     VLX_SOURCE_DIR "/tests/data/import/real/dpv-400uM.txt"};
// The column the chemist wants: the differential current.
const QString WantedCurve = QStringLiteral("WE(1).\u03b4.Current (A)");

void Settle() {
  for (int I = 0; I < 5; ++I) QCoreApplication::processEvents();
}

std::string ReadAll(const std::string& AFileName) {
  std::ifstream In(AFileName, std::ios::binary);
  std::ostringstream Out;
  Out << In.rdbuf();
  return Out.str();
}

class HowToTest : public ::testing::Test {
protected:
  void SetUp() override {
    TVelorixOptions::Release();
    QSettings().clear();
    TVelorixOptions::Instance().SetShowStartupForm(false);
  }
  void TearDown() override {
    Main.reset();
    SetDataStore(nullptr);
    SetUndoManager(nullptr);
    TVelorixOptions::Release();
    QSettings().clear();
  }

  // The main window as a fresh profile shows it, with the shipped export filters in the user's own
  // filter folder (the test program has none beside it).
  void Start() {
    const QString Filters = QString::fromStdString(Dir.File("data")) + QStringLiteral("/velorix/xsl/export");
    ASSERT_TRUE(QDir().mkpath(Filters));
    const QDir Shipped(QStringLiteral(VLX_SOURCE_DIR "/xsl/export"));
    for (const QString& Name : Shipped.entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(Shipped.filePath(Name), Filters + QLatin1Char('/') + Name)) << Name.toStdString();
    Main = std::make_unique<TMainForm>();
    Main->resize(1280, 860);
    Main->show();
    Settle();
    ASSERT_NE(CurrentDataStore(), nullptr);
  }
  void ShootMain(const char* AName) {
    Main->CharterForm()->Chart->replot();
    Settle();
    Shoot(*Main, QString::fromLatin1(AName));
  }

  // File > Import... on AFileName: the CSV page as guessed, then only the wanted curve on the data
  // page, the summary and Import. With AShoot, every page is photographed.
  void Import(const char* AFileName, bool AShoot) {
    Prompter->FileAnswers.push_back({QString::fromUtf8(AFileName), 5});
    Prompter->OnExecDialog = [&](QDialog& ADialog) {
      auto* Wizard = dynamic_cast<TFormWizard*>(&ADialog);
      EXPECT_NE(Wizard, nullptr);
      if (!Wizard) return int(mrCancel);
      EXPECT_EQ(Wizard->windowTitle(), QStringLiteral("Please set CSV file parameters"));
      if (AShoot) Shoot(*Wizard, QStringLiteral("howto-1-import-csv"));
      Wizard->ClickNext();
      EXPECT_EQ(Wizard->windowTitle(), QStringLiteral("Select data to import"));
      auto* List = Wizard->findChild<QListWidget*>(QStringLiteral("CheckListBoxData"));
      EXPECT_NE(List, nullptr);
      if (!List) return int(mrCancel);
      for (int I = 0; I < List->count(); ++I)
        List->item(I)->setCheckState(List->item(I)->text() == WantedCurve ? Qt::Checked : Qt::Unchecked);
      if (AShoot) Shoot(*Wizard, QStringLiteral("howto-1-import-data"));
      Wizard->ClickNext();
      EXPECT_EQ(Wizard->windowTitle(), QStringLiteral("Summary"));
      EXPECT_EQ(Wizard->ButtonNext()->text(), QStringLiteral("&Import"));
      Wizard->ClickNext();
      return Wizard->Completed() ? int(mrOk) : int(mrCancel);
    };
    Main->Action("ImportAction")->trigger();
    Settle();
  }

  TPrompterScope Prompter;
  TTempDir Dir;
  TEnvScope DataHome{"XDG_DATA_HOME", QByteArray::fromStdString(Dir.File("data"))};
  std::unique_ptr<TMainForm> Main;
};

TEST_F(HowToTest, ImportMarkAZoneProcessAndExportThePeakTable) {
  Start();
  TDataStore& Doc = *CurrentDataStore();

  // 1. Import: each file gives an experiment named after the wanted curve, with its 100 points.
  Import(MeasuredFiles[0], true);
  Import(MeasuredFiles[1], false);
  ASSERT_EQ(Doc.ExpSource()->Count(), 2);
  for (int E = 0; E < 2; ++E) {
    TDataExp& Exp = *Doc.ExpSource()->Items(E);
    ASSERT_EQ(Exp.CurvesSource()->Count(), 1);
    EXPECT_EQ(Exp.CurvesSource()->Items(0)->CurveSource()->Count(), 100);
  }
  EXPECT_EQ(Doc.ExpSource()->Items(0)->Name(), WantedCurve.toStdString());
  EXPECT_EQ(Doc.ExpSource()->Items(1)->Name(), WantedCurve.toStdString() + "_1");
  ShootMain("howto-1-imported");

  // 2. A zone around the second peak: show 0.05..0.30 V, add a zone (it covers the middle of the
  // view) and accept it.
  TCharterForm& Chart = *Main->CharterForm();
  Chart.Chart->xAxis->setRange(0.05, 0.30);
  Chart.Chart->replot();
  Chart.AddZoneAction->trigger();
  Chart.AcceptChangesAction->trigger();
  ASSERT_EQ(Doc.Zones()->Count(), 1);
  const TDataZone& Zone = *Doc.Zones()->Items(0);
  EXPECT_NEAR(Zone.BoundLeft(), 0.10, 1e-9);
  EXPECT_NEAR(Zone.BoundRight(), 0.25, 1e-9);
  ShootMain("howto-2-zone");

  // 3. In the zone's view, both experiments selected: a linear baseline and the peak parameters.
  Chart.ZoneTabs->setCurrentIndex(1);
  Settle();
  Doc.ExpSource()->SetSelected(csChecked);
  TAlgorithmInspectorForm& Inspector = *Main->AlgorithmInspectorForm();
  Inspector.IdleHandler();
  for (const auto& [Row, Code] : {std::pair{atBaseLine, 1}, std::pair{atPeakParams, 0}}) {
    TFrameAlgInspector& F = *Inspector.Frame(Row);
    if (!F.AlgsOpen()) F.SpeedButtonAlgOpen->click();
    const int Index = F.ComboBoxAlgs->findData(Code);
    ASSERT_GE(Index, 0) << Row;
    F.ComboBoxAlgs->setCurrentIndex(Index);
    ASSERT_TRUE(F.BitBtnApply->isEnabled()) << Row;
    F.BitBtnApply->click();
    Doc.ExpSource()->SetSelected(csChecked);
    Inspector.IdleHandler();
  }
  for (const auto& M : Prompter->Messages) ADD_FAILURE() << M.Text.toStdString();
  // The baseline under the peaks, as the chemist checks it.
  ASSERT_TRUE(Chart.ShowBaseLineAction->isEnabled());
  if (!Chart.ShowBaseLineAction->isChecked()) Chart.ShowBaseLineAction->trigger();
  ShootMain("howto-3-algorithms");

  // 4. The tables, then File > Export... with the peak-parameter filter.
  Main->TablesForm()->GlobalUpdate();
  Main->TablesForm()->SubWindow()->showMaximized();
  ShootMain("howto-4-tables");
  Main->TablesForm()->SubWindow()->showNormal();
  const std::string Out = Dir.File("cd-dpv.peaks.csv");
  Prompter->FileAnswers.push_back({QString::fromStdString(Out), 1});
  Prompter->OnExecDialog = [&](QDialog& ADialog) {
    auto* Wizard = dynamic_cast<TFormExportWizard*>(&ADialog);
    EXPECT_NE(Wizard, nullptr);
    if (!Wizard) return int(mrCancel);
    auto* Filters = dynamic_cast<TFrameFilterSelection*>(Wizard->Porter()->FrameDialog());
    EXPECT_NE(Filters, nullptr);
    if (!Filters) return int(mrCancel);
    const auto Found = Filters->ListBoxFilters->findItems(QStringLiteral("Peak parameters (CSV)"), Qt::MatchExactly);
    EXPECT_EQ(Found.size(), 1);
    if (Found.size() != 1) return int(mrCancel);
    Filters->ListBoxFilters->setCurrentItem(Found.front());
    Shoot(*Wizard, QStringLiteral("howto-4-export-filter"));
    Wizard->ClickNext();
    EXPECT_EQ(Wizard->windowTitle(), QStringLiteral("Select data to export"));
    // Everything: a click on the box of the tree's root.
    auto* Data = dynamic_cast<TFrameExportDataSelection*>(Wizard->Porter()->FrameDialog());
    EXPECT_NE(Data, nullptr);
    if (!Data) return int(mrCancel);
    Settle();
    QTreeWidgetItem* Root = Data->ExportTreeView->topLevelItem(0);
    const QRect Box = Data->ExportTreeView->CheckBoxAreaRect(static_cast<TCustomTreeNode*>(Root));
    EXPECT_FALSE(Box.isEmpty());
    QTest::mouseClick(Data->ExportTreeView->viewport(), Qt::LeftButton, {}, QPoint(Box.left() + 4, Box.center().y()));
    EXPECT_EQ(CurrentDataStore()->Exported(), etAll);
    Shoot(*Wizard, QStringLiteral("howto-4-export-data"));
    Wizard->ClickNext();
    EXPECT_EQ(Wizard->windowTitle(), QStringLiteral("Summary"));
    Wizard->ClickNext();
    return Wizard->Completed() ? int(mrOk) : int(mrCancel);
  };
  Main->Action("ExportAction")->trigger();
  for (const auto& M : Prompter->Messages) ADD_FAILURE() << M.Text.toStdString();

  // A row per curve and one for each experiment's average, in the zone; the peak of the stronger
  // solution is the higher one.
  std::vector<std::vector<std::string>> Rows;
  std::istringstream In(ReadAll(Out));
  for (std::string L; std::getline(In, L);) {
    std::vector<std::string> Cells;
    std::istringstream Line(L);
    for (std::string C; std::getline(Line, C, ',');) Cells.push_back(C);
    Rows.push_back(Cells);
  }
  ASSERT_EQ(Rows.size(), 5u);
  const auto YMax = std::find(Rows[0].begin(), Rows[0].end(), "pc_ymax");
  ASSERT_NE(YMax, Rows[0].end()) << ::testing::PrintToString(Rows[0]);
  const size_t Col = size_t(YMax - Rows[0].begin());
  std::vector<double> Heights;
  for (size_t R = 1; R < Rows.size(); ++R) {
    ASSERT_GT(Rows[R].size(), Col);
    EXPECT_EQ(Rows[R][0], "Zone 1");
    Heights.push_back(std::stod(Rows[R][Col]));
  }
  EXPECT_EQ(Rows[1][1], WantedCurve.toStdString());
  EXPECT_EQ(Rows[3][1], WantedCurve.toStdString() + "_1");
  EXPECT_GT(Heights[2], 2 * Heights[0]);
  EXPECT_DOUBLE_EQ(Heights[0], Heights[1]);  // an experiment of one curve: its average is the curve
}

}  // namespace
}  // namespace vlx::test
