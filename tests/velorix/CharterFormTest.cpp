#include "UCharterForm.h"

#include "DocFixture.h"
#include "FileFixture.h"
#include "ScreenshotSupport.h"
#include "ScriptedPrompter.h"
#include "UCharterPlot.h"
#include "UDataMarkers.h"
#include "UMarkerTool.h"
#include "UQtUtils.h"
#include "UUndoManager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSvgRenderer>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

static void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << '"' << AText.toStdString() << '"'; }

namespace vlx::test {
namespace {

class CharterFormTest : public ::testing::Test {
protected:
  void SetUp() override { SetUndoManager(std::make_unique<TUndoManager>()); }
  void TearDown() override {
    Form.reset();
    SetDataStore(nullptr);
    SetUndoManager(nullptr);
  }

  // One experiment of two curves on x = 0..100 and a zone [10, 40]; the history holds the loaded
  // document.
  void Open(std::unique_ptr<TDataStore> ADoc = nullptr) {
    Form.reset();
    SetDataStore(ADoc ? std::move(ADoc) : MakeDocument({2}, 101, {{10, 40}}));
    Doc().SetDataSaved(true);
    UndoManager()->Reset();
    UndoManager()->Remember("Loaded");
    Form = std::make_unique<TCharterForm>();
    Form->resize(700, 500);
    Form->show();
    Settle();
  }
  static void Settle() {
    for (int I = 0; I < 3; ++I) QCoreApplication::processEvents();
  }
  TDataStore& Doc() const { return *CurrentDataStore(); }
  TDataZoneList& Zones() const { return *Doc().Zones(); }
  static std::string LastComment() {
    TUndoManager& M = *UndoManager();
    return M.Count() ? M.GetComment(M.Count() - 1) : std::string();
  }
  QStringList TabTexts() const {
    QStringList Texts;
    for (int I = 0; I < Form->ZoneTabs->count(); ++I) Texts << Form->ZoneTabs->tabText(I);
    return Texts;
  }
  // Shows x = 0..100 in the whole-curve view, so that a new zone lands on [20, 80].
  void ShowXRange(double ALower, double AUpper) const {
    Form->Chart->xAxis->setRange(ALower, AUpper);
    Form->Chart->replot();
  }
  // A click with the mouse on the caption of zone AIndex as the chart shows it.
  void ClickZoneCaption(int AIndex) const {
    Form->Chart->replot();
    const QRectF Caption = Form->ZonesTool->ZoneRect(AIndex).TextRect;
    ASSERT_FALSE(Caption.isEmpty()) << AIndex;
    QTest::mouseClick(Form->Chart, Qt::LeftButton, {}, Caption.center().toPoint());
  }

  TPrompterScope Prompter;
  std::unique_ptr<TCharterForm> Form;
};

TEST_F(CharterFormTest, AddedZoneIsWrittenOnlyWhenAccepted) {
  Open();
  ASSERT_EQ(TabTexts(), QStringList({"Whole curve", "Zone 1"}));
  ShowXRange(0, 100);
  Form->AddZoneAction->trigger();
  // Nothing of it is in the document yet; the window holds the edit.
  EXPECT_TRUE(Form->Locked());
  EXPECT_EQ(Zones().Count(), 1);
  EXPECT_FALSE(Form->ZoneTabs->isEnabled());
  EXPECT_TRUE(Form->AcceptChangesAction->isEnabled());
  EXPECT_EQ(Form->ZonesTool->Count(), 2);
  EXPECT_EQ(UndoManager()->Count(), 1);

  Form->AcceptChangesAction->trigger();
  EXPECT_FALSE(Form->Locked());
  ASSERT_EQ(Zones().Count(), 2);
  const TDataZone& Z = *Zones().Items(1);
  EXPECT_EQ(Z.Name(), "Zone 2");
  EXPECT_DOUBLE_EQ(Z.BoundLeft(), 20);
  EXPECT_DOUBLE_EQ(Z.BoundRight(), 80);
  EXPECT_DOUBLE_EQ(Z.VerticalPosition(), 50);
  EXPECT_EQ(Z.ZoneColor(), 32768);
  // The first zone's palette colour went in with the edit.
  EXPECT_EQ(Zones().Items(0)->ZoneColor(), 255);
  EXPECT_NE(Z.UniqueID(), Zones().Items(0)->UniqueID());
  // The new zone is processed: a curve zone per curve, cut to the zone.
  ASSERT_EQ(Z.ExpZoneList()->Count(), 1);
  TDataCurveZoneList& Curves = *Z.ExpZoneList()->Items(0)->CurvesZone();
  ASSERT_EQ(Curves.Count(), 2);
  ASSERT_NE(Curves.Items(0)->CurveZoneSource(), nullptr);
  EXPECT_EQ(Curves.Items(0)->CurveZoneSource()->Count(), 61);
  EXPECT_EQ(TabTexts(), QStringList({"Whole curve", "Zone 1", "Zone 2"}));
  EXPECT_TRUE(Form->ZoneTabs->isEnabled());
  EXPECT_EQ(LastComment(), "Zones bounds changed");
  EXPECT_EQ(UndoManager()->Count(), 2);
  EXPECT_TRUE(Form->FixZonesAction->isChecked());

  // A second zone after the first was accepted gets its own identity and name.
  ShowXRange(0, 100);
  Form->AddZoneAction->trigger();
  Form->AcceptChangesAction->trigger();
  ASSERT_EQ(Zones().Count(), 3);
  EXPECT_EQ(Zones().Items(2)->Name(), "Zone 3");
  EXPECT_NE(Zones().Items(2)->UniqueID(), Zones().Items(1)->UniqueID());
  EXPECT_EQ(Zones().Items(2)->ZoneColor(), 65535);
}

// Edits survive a refresh of the window from the same document (options applied to it), and
// accepting edits that cancel out records nothing.
TEST_F(CharterFormTest, EditsSurviveARefreshAndNoChangeIsNoUndoState) {
  auto D = MakeDocument({2}, 101, {{10, 40}});
  D->Zones()->Items(0)->SetZoneColor(255);
  Open(std::move(D));
  ShowXRange(0, 100);
  Form->AddZoneAction->trigger();
  Form->GlobalUpdate();
  EXPECT_TRUE(Form->Locked());
  EXPECT_EQ(Form->ZonesTool->Count(), 2);
  EXPECT_FALSE(Form->ExperimentPropAction->isEnabled());
  Form->RemZoneAction->trigger();
  ClickZoneCaption(1);
  ASSERT_EQ(Form->ZonesTool->Count(), 1);
  Form->AcceptChangesAction->trigger();
  EXPECT_FALSE(Form->Locked());
  EXPECT_TRUE(Form->ExperimentPropAction->isEnabled());
  EXPECT_EQ(Zones().Count(), 1);
  EXPECT_EQ(UndoManager()->Count(), 1);
}

TEST_F(CharterFormTest, UndoChangesLeavesTheDocumentUntouched) {
  Open();
  ShowXRange(0, 100);
  Form->AddZoneAction->trigger();
  Form->UndoAction->trigger();
  EXPECT_FALSE(Form->Locked());
  EXPECT_EQ(Zones().Count(), 1);
  EXPECT_EQ(Zones().Items(0)->ZoneColor(), -1);
  EXPECT_TRUE(Doc().DataSaved());
  EXPECT_EQ(UndoManager()->Count(), 1);
  EXPECT_EQ(Form->ZonesTool->Count(), 1);
  EXPECT_EQ(Form->WorkZonesList().Count(), 1);
  EXPECT_TRUE(Form->ZoneTabs->isEnabled());
  EXPECT_FALSE(Form->AcceptChangesAction->isEnabled());
}

// Loading shows palette colours and caption heights inside the band without touching the document.
TEST_F(CharterFormTest, ZonesAreShownWithPaletteColoursWithoutChangingTheDocument) {
  auto D = MakeDocument({1}, 101, {{10, 20}, {30, 40}, {50, 60}, {70, 80}});
  D->Zones()->Items(0)->SetZoneColor(0);
  D->Zones()->Items(1)->SetZoneColor(32768);
  D->Zones()->Items(2)->SetVerticalPosition(150);
  D->Zones()->Items(3)->SetVerticalPosition(-5);
  Open(std::move(D));
  ASSERT_EQ(Form->ZonesTool->Count(), 4);
  // Green is taken by zone 2, so the others get red, yellow and blue.
  EXPECT_EQ(QColorToZoneColor(Form->ZonesTool->Zones(0).Color), 255);
  EXPECT_EQ(QColorToZoneColor(Form->ZonesTool->Zones(1).Color), 32768);
  EXPECT_EQ(QColorToZoneColor(Form->ZonesTool->Zones(2).Color), 65535);
  EXPECT_EQ(QColorToZoneColor(Form->ZonesTool->Zones(3).Color), 16711680);
  EXPECT_EQ(Form->ZonesTool->Zones(2).VertPos, 90);
  EXPECT_EQ(Form->ZonesTool->Zones(3).VertPos, 10);
  EXPECT_TRUE(Form->ZonesTool->Zones(0).OldZone);
  EXPECT_TRUE(Doc().DataSaved());
  EXPECT_EQ(Zones().Items(0)->ZoneColor(), 0);
  EXPECT_EQ(Zones().Items(2)->VerticalPosition(), 150);
}

TEST_F(CharterFormTest, CopyAndRemoveByCaptionClicks) {
  const struct {
    double VertPos, CopyVertPos;
  } Cases[] = {{5, 50}, {35, 25}, {100, 90}, {10, 0}};
  for (const auto& C : Cases) {
    auto D = MakeDocument({1}, 101, {{10, 40}});
    D->Zones()->Items(0)->SetVerticalPosition(C.VertPos);
    Open(std::move(D));
    Form->CopyZoneAction->trigger();
    ClickZoneCaption(0);
    EXPECT_FALSE(Form->CopyZoneAction->isChecked());
    ASSERT_EQ(Form->ZonesTool->Count(), 2) << C.VertPos;
    EXPECT_EQ(Form->ZonesTool->Zones(1).VertPos, C.CopyVertPos) << C.VertPos;
    EXPECT_EQ(Form->ZonesTool->Zones(1).LeftBound, 10);
    EXPECT_EQ(Form->ZonesTool->Zones(1).RightBound, 40);
    EXPECT_FALSE(Form->ZonesTool->Zones(1).OldZone);
    EXPECT_TRUE(Form->Locked());
  }
  // Remove and Copy exclude each other.
  Form->RemZoneAction->trigger();
  Form->CopyZoneAction->trigger();
  EXPECT_FALSE(Form->RemZoneAction->isChecked());
  EXPECT_TRUE(Form->CopyZoneAction->isChecked());
  Form->CopyZoneAction->trigger();
  // A zone of the document is not removed while existing zones are fixed; the copy is.
  Form->RemZoneAction->trigger();
  ClickZoneCaption(0);
  EXPECT_EQ(Form->ZonesTool->Count(), 2);
  EXPECT_TRUE(Form->RemZoneAction->isChecked());
  ClickZoneCaption(1);
  EXPECT_EQ(Form->ZonesTool->Count(), 1);
  EXPECT_EQ(Form->WorkZonesList().Count(), 1);
  EXPECT_FALSE(Form->RemZoneAction->isChecked());
  // Unfixed, the document's zone goes too, and only Accept takes it from the document.
  Form->FixZonesAction->trigger();
  EXPECT_FALSE(Form->ZonesTool->FixOldZones());
  Form->RemZoneAction->trigger();
  ClickZoneCaption(0);
  EXPECT_EQ(Form->ZonesTool->Count(), 0);
  EXPECT_EQ(Zones().Count(), 1);
  Form->AcceptChangesAction->trigger();
  EXPECT_EQ(Zones().Count(), 0);
  EXPECT_EQ(TabTexts(), QStringList({"Whole curve"}));
}

// Hiding the window, and every action that replaces the document, asks about open zone edits.
TEST_F(CharterFormTest, OpenEditsAreAskedAboutBeforeTheWindowHides) {
  Open();
  ShowXRange(0, 100);
  Form->AddZoneAction->trigger();
  Prompter->Answers = {mrCancel};
  EXPECT_FALSE(Form->QueryHide());
  EXPECT_TRUE(Form->Locked());
  EXPECT_EQ(Prompter->Texts(), std::vector<QString>({"Zones bounds have changed. Save?"}));

  Prompter->Answers = {mrNo};
  EXPECT_TRUE(Form->QueryHide());
  EXPECT_FALSE(Form->Locked());
  EXPECT_EQ(Zones().Count(), 1);
  EXPECT_EQ(UndoManager()->Count(), 1);

  Form->AddZoneAction->trigger();
  Prompter->Answers = {mrYes};
  EXPECT_TRUE(Form->QueryHide());
  EXPECT_FALSE(Form->Locked());
  EXPECT_EQ(Zones().Count(), 2);
  EXPECT_EQ(LastComment(), "Zones bounds changed");
  // Without open edits nobody is asked.
  EXPECT_TRUE(Form->QueryHide());
  EXPECT_EQ(Prompter->Messages.size(), 3u);
}

TEST_F(CharterFormTest, TabsFollowTheActiveZone) {
  auto D = MakeDocument({2}, 101, {{10, 40}, {50, 90}});
  Open(std::move(D));
  EXPECT_EQ(Form->ZoneTabs->currentIndex(), 0);
  EXPECT_TRUE(Form->ZonesTool->Active());
  EXPECT_FALSE(Form->MarkerModeAction->isEnabled());
  Form->ZoneTabs->setCurrentIndex(2);
  EXPECT_EQ(Zones().ActiveZoneIndex(), 1);
  EXPECT_FALSE(Form->ZonesTool->Active());
  EXPECT_TRUE(Form->MarkerModeAction->isEnabled());
  EXPECT_TRUE(Form->MarkerPropertyAction->isEnabled());
  EXPECT_EQ(Form->ExpZoneListSeries.DataSource(), Zones().Items(1)->ExpZoneList());
  EXPECT_EQ(Form->DataExpListSeries.DataSource(), nullptr);
  Zones().SetActiveZoneIndex(0);
  EXPECT_EQ(Form->ZoneTabs->currentIndex(), 1);
  Zones().Items(1)->SetName("Cd");
  EXPECT_EQ(TabTexts(), QStringList({"Whole curve", "Zone 1", "Cd"}));
  Zones().Items(1)->SetVisible(csUnchecked);
  EXPECT_FALSE(Form->ZoneTabs->isTabVisible(2));
  // Hiding the shown zone: the document ends its being active, and the window chooses no other zone
  // of its own accord (the tab bar does when its current tab goes).
  Zones().Items(1)->SetVisible(csChecked);
  Zones().SetActiveZoneIndex(1);
  ASSERT_EQ(Form->ZoneTabs->currentIndex(), 2);
  Zones().Items(1)->SetVisible(csUnchecked);
  Settle();
  EXPECT_EQ(Zones().ActiveZoneIndex(), -1);
  EXPECT_EQ(Form->ZoneTabs->currentIndex(), 0);
  EXPECT_FALSE(Form->ZoneTabs->isTabVisible(2));
  EXPECT_EQ(Form->DataExpListSeries.DataSource(), Doc().ExpSource());
  Zones().SetActiveZoneIndex(-1);
  EXPECT_EQ(Form->ZoneTabs->currentIndex(), 0);
  EXPECT_EQ(Form->DataExpListSeries.DataSource(), Doc().ExpSource());
  Zones().Delete(0);
  EXPECT_EQ(TabTexts(), QStringList({"Whole curve", "Cd"}));
  EXPECT_EQ(Form->ZonesTool->Count(), 1);
}

TEST_F(CharterFormTest, CurveTogglesWriteTheZone) {
  Open();
  Zones().SetActiveZoneIndex(0);
  TDataZone& Z = *Zones().Items(0);
  Z.SetOriginLinesVisible(true);
  Z.SetBaseLinesVisible(true);
  Form->ShowPureSignalAction->trigger();
  EXPECT_TRUE(Z.DiffLinesVisible());
  EXPECT_FALSE(Z.OriginLinesVisible());
  EXPECT_FALSE(Z.BaseLinesVisible());
  EXPECT_FALSE(Z.SmoothedLinesVisible());
  EXPECT_FALSE(Form->ShowOriginCurveAction->isChecked());
  EXPECT_FALSE(Form->ConjPointsViewAction->isEnabled());
  EXPECT_TRUE(Form->ExpZoneListSeries.DiffLinesVisible());
  // Showing the original again hides the pure signal first.
  Form->ShowOriginCurveAction->trigger();
  EXPECT_TRUE(Z.OriginLinesVisible());
  EXPECT_FALSE(Z.DiffLinesVisible());
  EXPECT_TRUE(Form->ConjPointsViewAction->isEnabled());
  Form->ConjPointsViewAction->trigger();
  EXPECT_TRUE(Z.ConjPointsVisible());
  EXPECT_TRUE(Form->ConjPointsViewAction->isChecked());
  const bool Marker = Z.MarkerVisible();
  Form->MarkerModeAction->trigger();
  EXPECT_EQ(Z.MarkerVisible(), !Marker);
  EXPECT_EQ(Form->MarkerModeAction->isChecked(), !Marker);
  EXPECT_EQ(Form->ZoneMarker->Active(), !Marker);
  Form->CurvesShiftAction->trigger();
  EXPECT_TRUE(Z.CurvesShiftEnabled());
  EXPECT_TRUE(Form->CurvesShiftAction->isChecked());
  EXPECT_TRUE(Form->Chart->CurvesShiftEnabled());
  // The whole-curve view's switches are the experiment list's.
  Zones().SetActiveZoneIndex(-1);
  const bool Smoothed = Doc().ExpSource()->SmoothedLinesVisible();
  Form->ShowSmoothCurveAction->trigger();
  EXPECT_EQ(Doc().ExpSource()->SmoothedLinesVisible(), !Smoothed);
  Form->CurvesShiftAction->trigger();
  EXPECT_EQ(Doc().ExpSource()->CurvesShiftEnabled(), Form->CurvesShiftAction->isChecked());
}

// A right click opens the pop-up; its Processed entry writes the curve with its undo comment.
TEST_F(CharterFormTest, PopupProcessedInBothViews) {
  Open();
  TDataCurveSource& C = *Doc().ExpSource()->Items(0)->CurvesSource()->Items(1);
  C.SetProcessed(csChecked);
  // A real click on the curve: y = x + 1 at x = 50.
  Form->Chart->xAxis->setRange(0, 100);
  Form->Chart->yAxis->setRange(0, 102);
  Form->Chart->replot();
  const QPoint At(int(Form->Chart->xAxis->coordToPixel(50)), int(Form->Chart->yAxis->coordToPixel(51)));
  // A left click flips the selection (which source curves have only with multi-zone selection).
  Doc().SetMultiZoneSelection(true);
  const TCheckState Selected = C.Selected();
  QTest::mouseClick(Form->Chart, Qt::LeftButton, {}, At);
  EXPECT_NE(C.Selected(), Selected);
  EXPECT_EQ(Prompter->MenusShown, 0);
  Doc().SetMultiZoneSelection(false);
  Prompter->MenuChoices = {"Processed"};
  bool SelectedEnabled = true;
  Prompter->MenuShown = [&](QMenu&) { SelectedEnabled = Form->SelectedAction->isEnabled(); };
  QTest::mouseClick(Form->Chart, Qt::RightButton, {}, At);
  ASSERT_EQ(Prompter->MenusShown, 1);
  EXPECT_FALSE(SelectedEnabled);  // multi-zone selection is off
  EXPECT_FALSE(Form->FoneLineAction->isEnabled());
  EXPECT_EQ(C.Processed(), csUnchecked);
  EXPECT_EQ(LastComment(), "Processed property changed Curve: " + C.Name() + " Experiment: " +
                               Doc().ExpSource()->Items(0)->Name());

  // Zone view: the curve zone, its experiment zone and the zone are named.
  Zones().SetActiveZoneIndex(0);
  TDataExpZone& X = *Zones().Items(0)->ExpZoneList()->Items(0);
  TDataCurveZone& K = *X.CurvesZone()->Items(0);
  const bool WasProcessed = K.Processed();
  TDataCurveSeries* Binding = Form->ExpZoneListSeries.GetExpCurves(0)->GetCurve(0);
  ASSERT_NE(Binding, nullptr);
  Prompter->MenuShown = nullptr;
  Prompter->MenuChoices = {"Processed", "Background signal"};
  Form->ChartClickSeries(Binding->CurveZoneSource(), Qt::RightButton, QPoint(10, 10));
  EXPECT_EQ(K.Processed(), !WasProcessed);
  EXPECT_EQ(LastComment(), "Processed property changed Curve: " + K.Name() + " Experiment: " + X.Name() + " Zone: Zone 1");
  Form->ChartClickSeries(Binding->CurveZoneSource(), Qt::RightButton, QPoint(10, 10));
  EXPECT_EQ(Zones().Items(0)->ExpZoneList()->FoneExpIndex(), 0);
  // The average has no background entry.
  Prompter->MenuChoices = {""};
  Form->ChartClickSeries(Form->ExpZoneListSeries.GetExpCurves(0)->CurveAverage()->CurveZoneSource(), Qt::RightButton,
                         QPoint(10, 10));
  EXPECT_FALSE(Form->FoneLineAction->isEnabled());
  EXPECT_TRUE(Prompter->MenuChoices.empty());
}

TEST_F(CharterFormTest, MarkerDragByMouseIsOneUndoState) {
  Open();
  Zones().SetActiveZoneIndex(0);
  TDataZone& Z = *Zones().Items(0);
  if (!Z.MarkerVisible()) Form->MarkerModeAction->trigger();
  ASSERT_TRUE(Form->ZoneMarker->Active());
  Form->Chart->xAxis->setRange(0, 100);
  Form->Chart->replot();
  Settle();
  const QRectF Bar = Form->ZoneMarker->Position();
  ASSERT_FALSE(Bar.isEmpty());
  const double Left = Z.Marker()->BoundLeft();
  const int Count = UndoManager()->Count();
  const QPoint From = Bar.center().toPoint();
  QTest::mousePress(Form->Chart, Qt::LeftButton, {}, From);
  for (int Dx = 2; Dx <= 20; Dx += 2) QTest::mouseMove(Form->Chart, From + QPoint(Dx, 0));
  QTest::mouseRelease(Form->Chart, Qt::LeftButton, {}, From + QPoint(20, 0));
  EXPECT_EQ(UndoManager()->Count(), Count + 1);
  EXPECT_EQ(LastComment(), "Zone 1 marker bounds changed");
  EXPECT_GT(Z.Marker()->BoundLeft(), Left);
}

TEST_F(CharterFormTest, ScaleMultipliers) {
  Open();
  const struct {
    int Tag;
    const char* Text;
    double MinX, MaxX, MinY, MaxY;
  } Cases[] = {
      {2, "0.5", 0.01, 5, 0.01, 5},  {2, "2", 0.01, 2, 0.01, 5},   {1, "0.5", 0.5, 2, 0.01, 5},
      {1, "1", 0.5, 2, 0.01, 5},     {3, "abc", 0.5, 2, 0.01, 5},  {3, "-0.1", 0.5, 2, 0.01, 5},
      {4, "1", 0.5, 2, 0.01, 1},     {3, "0.25", 0.5, 2, 0.25, 1},
  };
  for (const auto& C : Cases) {
    Form->AssignScaleMultiplier(C.Tag, QString::fromLatin1(C.Text));
    EXPECT_EQ(Form->MinMultX(), C.MinX) << C.Tag << " " << C.Text;
    EXPECT_EQ(Form->MaxMultX(), C.MaxX) << C.Tag << " " << C.Text;
    EXPECT_EQ(Form->MinMultY(), C.MinY) << C.Tag << " " << C.Text;
    EXPECT_EQ(Form->MaxMultY(), C.MaxY) << C.Tag << " " << C.Text;
  }
  EXPECT_EQ(Form->MaxXLabel->text(), WithUserDecimalSeparator("2.00"));
  // A double click on a label asks for the number.
  Prompter->InputAnswers = {QStringLiteral("3")};
  QTest::mouseDClick(Form->MaxYLabel, Qt::LeftButton);
  EXPECT_EQ(Prompter->InputPrompts, std::vector<QString>({"Scale multiplier:"}));
  EXPECT_EQ(Form->MaxMultY(), 3);
  // The sliders move the axes about their centre: half the range at 50 between 0 and 1.
  Form->AssignScaleMultiplier(1, "0.01");
  Form->AssignScaleMultiplier(2, "1");
  Form->FullViewAction->trigger();
  const double Extent = Form->ChartMaxX() - Form->ChartMinX();
  ASSERT_GT(Extent, 0);
  const double Centre = Form->Chart->xAxis->range().center();
  Form->XZoomSlider->setValue(50);
  EXPECT_NEAR(Form->Chart->xAxis->range().size(), (0.01 + 0.99 * 0.5) * Extent, 1e-9 * Extent);
  EXPECT_NEAR(Form->Chart->xAxis->range().center(), Centre, 1e-9 * Extent);
  EXPECT_EQ(Form->XZoomSlider->toolTip(), "x " + WithUserDecimalSeparator("0.505"));
  // Fixed, the view cannot be zoomed.
  Form->FixViewAction->trigger();
  EXPECT_FALSE(Form->ZoomInAction->isEnabled());
  EXPECT_FALSE(Form->XZoomSlider->isEnabled());
  EXPECT_FALSE(Form->CurvesShiftAction->isEnabled());
}

TEST_F(CharterFormTest, ZoomDividesAndMultipliesTheShownRange) {
  Open();
  Form->Chart->xAxis->setRange(0, 120);
  Form->ZoomInAction->trigger();
  EXPECT_NEAR(Form->Chart->xAxis->range().size(), 100, 1e-9);
  EXPECT_NEAR(Form->Chart->xAxis->range().center(), 60, 1e-9);
  Form->ZoomOutAction->trigger();
  EXPECT_NEAR(Form->Chart->xAxis->range().size(), 125, 1e-9);
}

TEST_F(CharterFormTest, EmptyDocumentDisablesTheChart) {
  Open(std::make_unique<TDataStore>());
  Form->Chart->replot();
  EXPECT_FALSE(Form->Chart->isEnabled());
  EXPECT_FALSE(Form->ZonesToolBar->isVisibleTo(Form.get()));
  Open();
  Form->Chart->replot();
  EXPECT_TRUE(Form->Chart->isEnabled());
  EXPECT_TRUE(Form->ZonesToolBar->isVisibleTo(Form.get()));
}

// The document going away under the window (an undo, an open) leaves nothing behind.
TEST_F(CharterFormTest, DetachedDocumentLeavesNothingBehind) {
  Open();
  Zones().SetActiveZoneIndex(0);
  Form->DetachDocument();
  SetDataStore(MakeDocument({1}, 11, {}));
  Form->GlobalUpdate();
  EXPECT_EQ(TabTexts(), QStringList({"Whole curve"}));
  EXPECT_EQ(Form->ExpZoneListSeries.DataSource(), nullptr);
  EXPECT_EQ(Form->DataExpListSeries.DataSource(), Doc().ExpSource());
  EXPECT_FALSE(Form->ZoneMarker->Active());
  EXPECT_EQ(Form->ZonesTool->Count(), 0);
}

// The bundled example as a user sees it: the whole-curve view with its zone bands and a zone view with
// the marker, rendered offscreen (screenshots/ under the build folder), and the view saved as files.
TEST_F(CharterFormTest, RendersTheExampleAndSavesTheView) {
  Open(TDataStore::ReadFromFile(VLX_SOURCE_DIR "/examples/example.vlx", false));
  ASSERT_GE(Zones().Count(), 1);
  Form->resize(900, 600);
  Form->FullViewAction->trigger();
  Settle();
  SaveScreenshot(Form->grab().toImage(), QStringLiteral("charter-whole-curve"));
  // A pixel of the first band high in the plot, away from the curves, has the band's tint: mostly
  // white with the zone colour's hue.
  const TZoneRect Band = Form->ZonesTool->ZoneRect(0);
  ASSERT_TRUE(Band.OnScreen);
  const QPoint InBand(int(Band.ZRect.center().x()), int(Band.ZRect.top()) + 3);
  const QImage Plot = Form->Chart->grab().toImage();
  const QColor Tint = Plot.pixelColor(InBand);
  const QColor Zone = Form->ZonesTool->Zones(0).Color;
  EXPECT_NE(Tint, QColor(Qt::white));
  EXPECT_GT(Tint.lightness(), 180);
  const auto Dominant = [](const QColor& C) {
    const int M = std::max({C.red(), C.green(), C.blue()});
    return M == C.red() ? 0 : M == C.green() ? 1 : 2;
  };
  EXPECT_EQ(Dominant(Tint), Dominant(Zone)) << Tint.name().toStdString() << " for " << Zone.name().toStdString();

  Zones().SetActiveZoneIndex(0);
  TDataZone& Z = *Zones().Items(0);
  if (!Z.MarkerVisible()) Form->MarkerModeAction->trigger();
  Form->ShowSmoothCurveAction->trigger();
  Form->ShowBaseLineAction->trigger();
  Settle();
  SaveScreenshot(Form->grab().toImage(), QStringLiteral("charter-zone"));
  EXPECT_FALSE(Form->ZoneMarker->Position().isEmpty());
  EXPECT_GT(Form->Chart->ShownSeriesCount(), 0);

  TTempDir Dir;
  const QString Png = QString::fromStdString(Dir.File("view.png"));
  const QString Svg = QString::fromStdString(Dir.File("view.svg"));
  const QString Pdf = QString::fromStdString(Dir.File("view"));
  Prompter->FileAnswers = {{Png, 1}, {Svg, 2}, {Pdf, 3}};
  for (int I = 0; I < 3; ++I) Form->SaveViewAction->trigger();
  EXPECT_TRUE(Prompter->Messages.empty());
  EXPECT_TRUE(Prompter->FileRequests.front().Save);
  QImage Saved(Png);
  EXPECT_FALSE(Saved.isNull());
  EXPECT_GT(Saved.width(), 100);
  EXPECT_TRUE(QSvgRenderer(Svg).isValid());
  QFile PdfFile(Pdf + ".pdf");
  ASSERT_TRUE(PdfFile.open(QIODevice::ReadOnly));
  EXPECT_TRUE(PdfFile.read(5) == "%PDF-");
}

}  // namespace
}  // namespace vlx::test
