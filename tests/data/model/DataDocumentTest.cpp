// The document as a whole: experiments, zones, experiment zones and curve zones kept in step by
// position and identity, selection and markers, averages, and the message chain up to the root.
#include "BinaryFixture.h"
#include "DocFixture.h"
#include "Recorders.h"
#include "UDataAlgorithmsTrans.h"
#include "UDataMarkers.h"
#include "UDataPeakParams.h"
#include "UDataTables.h"
#include "UVlxReadWrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace vlx::test {
namespace {

// Index paths follow the document's layout: zone Z, then the experiment zone for experiment E,
// then the curve zone for source curve C. The tests below check that layout by count and by name.
TDataExpZone& ExpZone(TDataStore& S, int Z, int E) { return *S.Zones()->Items(Z)->ExpZoneList()->Items(E); }
// Curve zone C of experiment zone (Z, E) mirrors source curve C of experiment E. The tests rely on
// that position match after inserts and deletes.
TDataCurveZone& CurveZone(TDataStore& S, int Z, int E, int C) { return *ExpZone(S, Z, E).CurvesZone()->Items(C); }

// Gives every experiment zone of every zone the test base line and peak parameters, and processes.
void ProcessAll(TDataStore& S) {
  // Each experiment zone gets its own fresh base line and peak parameter objects, because the
  // setters take ownership through unique_ptr and one object cannot be handed to two owners.
  for (int Z = 0; Z < S.Zones()->Count(); ++Z) {
    TDataZone& Zone = *S.Zones()->Items(Z);
    for (int E = 0; E < Zone.ExpZoneList()->Count(); ++E) {
      Zone.ExpZoneList()->Items(E)->SetAlgBaseLine(std::make_unique<TTestBaseLine>());
      Zone.ExpZoneList()->Items(E)->SetAlgPeakParams(std::make_unique<TTestPeakParams>());
    }
    // The post run comes only after every experiment zone of this zone has its algorithms, so no
    // curve zone runs without them.
    Zone.ProcessDataPost();
  }
}

// Writes the whole document into memory with the binary writer. The bytes go back through
// LoadDocument for round trips.
std::vector<uint8_t> SaveDocument(TDataStore& S) {
  TMemoryStream M;
  TVlxBINWriter W(&M);
  S.WriteDocument(W);
  return M.Bytes();
}

// AIgnoreCRC goes unchanged to ReadRoot; the default false keeps the check on.
std::unique_ptr<TDataStore> LoadDocument(const std::vector<uint8_t>& ABytes, bool AIgnoreCRC = false) {
  auto S = std::make_unique<TDataStore>();
  TMemoryStream M(ABytes);
  TVlxBINReader R(&M);
  // ReadRoot fills the new, empty store in place, so the caller gets back a complete document.
  R.ReadRoot(S.get(), AIgnoreCRC);
  return S;
}

TEST(DataDocumentTest, ZoneCutsEveryCurveOfEveryExperiment) {
  // Builds two experiments with 3 and 4 curves on 30 points and one zone [10, 20]. Curve C of
  // experiment E reads Y = X + 10·E + C, as the comments below use.
  auto S = MakeDocument({3, 4}, 30, {{10, 20}});
  // An empty string from StructureProblem is what every test here takes as "zones, experiment
  // zones and curve zones match the experiments and curves".
  EXPECT_EQ(StructureProblem(*S), "");
  TDataZone& Z = *S->Zones()->Items(0);
  ASSERT_EQ(Z.ExpZoneList()->Count(), 2);
  EXPECT_EQ(Z.ExpZoneList()->Items(0)->CurvesZone()->Count(), 3);
  EXPECT_EQ(Z.ExpZoneList()->Items(1)->CurvesZone()->Count(), 4);
  // The default marker starts inside the zone: 12 and 18 lie 2 in from each bound of [10, 20].
  EXPECT_DOUBLE_EQ(Z.DefaultMarker()->BoundLeft(), 12);
  EXPECT_DOUBLE_EQ(Z.DefaultMarker()->BoundRight(), 18);
  EXPECT_EQ(Z.DefaultMarker()->Name(), " Marker ");
  EXPECT_EQ(Z.Name(), "Zone 1");
  EXPECT_EQ(S->ExpSource()->Items(1)->Name(), "Experiment 2");
  // Names count from 1, so index 1 reads "Experiment 2" and index 3 reads "Curve 4".
  EXPECT_EQ(S->ExpSource()->Items(1)->CurvesSource()->Items(3)->Name(), "Curve 4");
  // Curve 2 of experiment 1 (Y = X + 12) cut to [10, 20], with its name and its own marker.
  TDataCurveZone& CZ = CurveZone(*S, 0, 1, 2);
  // The cut keeps both bounds here because 10 and 20 fall exactly on points, which gives 11
  // points.
  EXPECT_EQ(XOf(*CZ.CurvePre()), (std::vector<double>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  EXPECT_DOUBLE_EQ(CZ.CurvePre()->Y()->Item(0), 22);
  EXPECT_EQ(CZ.Name(), "Curve 3");
  // The curve zone's own marker starts where the zone's default marker is.
  EXPECT_DOUBLE_EQ(CZ.Marker()->BoundLeft(), 12);
  EXPECT_EQ(CZ.ErrorState(), etNoError);
  // The average of the four curve zones: Y = X + 11.5.
  TDataCurveZoneAverage& Avg = *ExpZone(*S, 0, 1).CurvesZone()->CurveAverage();
  EXPECT_EQ(Avg.Name(), "Average");
  // At X = 10, the four members of experiment 1 give 20, 21, 22 and 23. Their mean is 21.5, which
  // equals 10 + 11.5.
  EXPECT_DOUBLE_EQ(Avg.CurvePre()->Y()->Item(0), 21.5);
  // Item 10 is X = 20, so the average zone source reads 20 + 11.5 = 31.5.
  EXPECT_DOUBLE_EQ(Avg.CurveZoneSrc()->Y()->Item(10), 31.5);
}

TEST(DataDocumentTest, ZoneCutEdges) {
  // Bounds between points start at the point left of the left bound and end left of the right bound;
  // a zone right of the data is empty without the "not found" error.
  struct TCase {
    double L, R;
    std::vector<double> X;
  } Cases[] = {{2.5, 5.5, {2, 3, 4, 5}}, {-3, 1, {0, 1}}, {7, 40, {7, 8, 9}}, {9.5, 12, {}}, {-5, -1, {}}};
  for (const TCase& C : Cases) {
    // Ten points, X = 0..9, with a single curve and the case's zone.
    auto S = MakeDocument({1}, 10, {{C.L, C.R}});
    SCOPED_TRACE(std::to_string(C.L) + ".." + std::to_string(C.R));
    TDataCurveZone& CZ = CurveZone(*S, 0, 0, 0);
    EXPECT_EQ(XOf(*CZ.CurvePre()), C.X);
    // No case sets an error, the empty ones included. The message is printed only when the check
    // fails.
    EXPECT_EQ(CZ.ErrorState(), etNoError) << CZ.ErrorMessage();
  }
}

// Experiment zone i keeps experiment i's identity through deletes, new zones, moved bounds and a
// merge of the experiment list from a copy; the results survive where nothing was rebuilt.
TEST(DataDocumentTest, ExperimentZonesFollowExperimentsByIdentity) {
  // Three experiments with 2, 3 and 1 curves, and one zone [2, 12]. The zone is processed before
  // the list is changed, so the last checks can tell whether results were kept.
  auto S = MakeDocument({2, 3, 1}, 20, {{2, 12}});
  ProcessAll(*S);
  // Deleting experiment 0 must drop experiment zone 0 in every zone. The former experiment 1
  // becomes index 0.
  S->ExpSource()->Delete(0);
  ASSERT_EQ(StructureProblem(*S), "");
  // After the delete two experiments remain, so the new one is index 2, and the next AddCurve
  // calls target it.
  TDataExp* New = S->ExpSource()->AddNew();
  AddCurve(*S, 2, 20, 50);
  AddCurve(*S, 2, 20, 51);
  // A second zone [5, 15] is added, then its left bound moves to 4. Moving the bound rebuilds its
  // experiment zones from the current experiments.
  S->Zones()->AddNew()->SetBounds(5, 15);
  S->Zones()->Items(1)->SetBoundLeft(4);
  ASSERT_EQ(StructureProblem(*S), "");
  // Zone 0 was processed before; its experiment zone of former experiment 1 still holds results.
  ASSERT_NE(CurveZone(*S, 0, 0, 0).StatMoments(), nullptr);

  // The property dialog's way: edit a copy, merge it back.
  TDataExpList Copy;
  // The copy comes from a binary round trip of the experiment list. Items(2) in the copy is the
  // experiment called New.
  ReadBinary(WriteBinary(*S->ExpSource()), Copy);
  Copy.Items(2)->SetName("Renamed");
  S->ExpSource()->MergeListFrom(Copy);
  EXPECT_EQ(StructureProblem(*S), "");
  // The merge renames the existing object in place: the pointer New is still valid and shows the
  // copy's name.
  EXPECT_EQ(New->Name(), "Renamed");
  // Zone 0 was not rebuilt by the merge, so the statistics computed before all these edits are
  // still there.
  EXPECT_NE(CurveZone(*S, 0, 0, 0).StatMoments(), nullptr) << "results of a kept experiment zone survive";
  // In zone 1, experiment zone 2 belongs to New and holds its two added curves.
  EXPECT_EQ(ExpZone(*S, 1, 2).CurvesZone()->Count(), 2);
  // Identities handed out later stay distinct from the experiments'.
  TDataExp* Later = S->ExpSource()->AddNew();
  AddCurve(*S, 3, 20, 60);
  EXPECT_EQ(StructureProblem(*S), "");
  // The experiment zone carries the UniqueID of its experiment, so a fresh identity from AddNew
  // must not collide with one already in use.
  EXPECT_EQ(ExpZone(*S, 0, 3).UniqueID(), Later->UniqueID());
}

TEST(DataDocumentTest, MergeDropsAndCreatesExperimentZones) {
  auto S = MakeDocument({1, 1}, 10, {{0, 9}});
  TDataExpList Copy;
  // The same copy-and-merge path, this time with one experiment dropped and a new one appended, so
  // the count stays at 2.
  ReadBinary(WriteBinary(*S->ExpSource()), Copy);
  Copy.Delete(0);
  Copy.AddNew();
  S->ExpSource()->MergeListFrom(Copy);
  EXPECT_EQ(S->ExpSource()->Count(), 2);
  EXPECT_EQ(StructureProblem(*S), "");
}

TEST(DataDocumentTest, BackgroundExperimentFollowsItsIdentity) {
  auto S = MakeDocument({1, 1, 1, 1}, 10, {{0, 9}});
  TDataExpZoneList& EZL = *S->Zones()->Items(0)->ExpZoneList();
  // The background experiment is set by index, but it is then tracked by the experiment's
  // UniqueID.
  EZL.SetFoneExpIndex(2);
  uint32_t Fone = EZL.FoneExp()->UniqueID();
  S->ExpSource()->Delete(0);
  // Deleting an experiment before the background one moves its index down from 2 to 1.
  EXPECT_EQ(EZL.FoneExpIndex(), 1);
  S->ExpSource()->InsertNew(0);
  // Inserting at 0 moves it back to 2, and the identity is unchanged.
  EXPECT_EQ(EZL.FoneExpIndex(), 2);
  EXPECT_EQ(EZL.FoneExp()->UniqueID(), Fone);
  EZL.SetFoneExpIndex(7);  // outside the list: ignored
  EXPECT_EQ(EZL.FoneExpIndex(), 2);

  // After a save and load, the background index points at the loaded experiment at the same
  // position.
  auto L = LoadDocument(SaveDocument(*S));
  TDataExpZoneList& Loaded = *L->Zones()->Items(0)->ExpZoneList();
  EXPECT_EQ(Loaded.FoneExpIndex(), 2);
  EXPECT_EQ(Loaded.FoneExp()->UniqueID(), L->ExpSource()->Items(2)->UniqueID());
  EXPECT_EQ(StructureProblem(*L), "");
  L->ExpSource()->Delete(2);
  // Deleting the background experiment itself leaves no background, and the index reads -1.
  EXPECT_EQ(Loaded.FoneExpIndex(), -1);
}

TEST(DataDocumentTest, CurrentMarkerMirrorsTheSelection) {
  auto S = MakeDocument({2}, 30, {{0, 10}});
  // AverageOnly is turned off so that single curve zones can be selected and their markers edited.
  S->SetAverageOnly(false);
  ProcessAll(*S);
  TDataZone& Z = *S->Zones()->Items(0);
  TDataCurveZone& A = CurveZone(*S, 0, 0, 0);
  TDataCurveZone& B = CurveZone(*S, 0, 0, 1);
  A.Marker()->SetBounds(1, 2);
  B.Marker()->SetBounds(1.5, 3);
  A.SetSelected(true);
  B.SetSelected(true);
  // With two curve zones selected, the current marker spans their markers: the smallest left bound
  // is 1 and the largest right bound is 3.
  EXPECT_DOUBLE_EQ(Z.Marker()->BoundLeft(), 1);
  EXPECT_DOUBLE_EQ(Z.Marker()->BoundRight(), 3);
  // The flag is set because the selected markers differ.
  EXPECT_TRUE(Z.MultiMarkerFlag());

  // TTestBaseLine::Runs is a static counter, so only its difference across the marker edit is
  // checked.
  int Runs = TTestBaseLine::Runs;
  // An edit of the current marker is written into every selected curve zone's marker.
  Z.Marker()->SetBounds(1.2, 2.5);
  for (TDataCurveZone* CZ : {&A, &B}) {
    EXPECT_DOUBLE_EQ(CZ->Marker()->BoundLeft(), 1.2);
    EXPECT_DOUBLE_EQ(CZ->Marker()->BoundRight(), 2.5);
  }
  // The members' marker moved, not their smoothed curves: the average (its own marker unchanged) is
  // neither recounted nor reprocessed.
  EXPECT_EQ(TTestBaseLine::Runs, Runs + 2) << "both selected curve zones again, the average not";
  // Once the edit has given both markers the same bounds, the flag clears.
  EXPECT_FALSE(Z.MultiMarkerFlag());

  // Clamped into the zone.
  Z.Marker()->SetBounds(-4, 25);
  // [-4, 25] is clamped to the zone [0, 10]: the left bound becomes 0 and the right bound becomes
  // 10.
  EXPECT_DOUBLE_EQ(Z.Marker()->BoundLeft(), 0);
  EXPECT_DOUBLE_EQ(Z.Marker()->BoundRight(), 10);
  // The clamped bounds, not the requested ones, reach the selected members.
  EXPECT_DOUBLE_EQ(B.Marker()->BoundRight(), 10);

  // Nothing selected: the current marker is the default marker, and edits go to the default marker.
  A.SetSelected(false);
  B.SetSelected(false);
  // With nothing selected, the current marker reads the default marker's bounds.
  EXPECT_DOUBLE_EQ(Z.Marker()->BoundLeft(), Z.DefaultMarker()->BoundLeft());
  Z.Marker()->SetBounds(3, 4);
  EXPECT_DOUBLE_EQ(Z.DefaultMarker()->BoundLeft(), 3);
  // A's left bound 0 comes from the clamped edit earlier. The later edit to [3, 4] went only to
  // the default marker.
  EXPECT_DOUBLE_EQ(A.Marker()->BoundLeft(), 0) << "curve zones keep their own markers";
}

TEST(DataDocumentTest, DefaultMarkerIsClampedIntoTheZone) {
  auto S = MakeDocument({1}, 30, {{10, 20}});
  TDataZone& Z = *S->Zones()->Items(0);
  // The same clamping applies to the default marker: [0, 25] against the zone [10, 20] becomes
  // [10, 20].
  Z.DefaultMarker()->SetBounds(0, 25);
  EXPECT_DOUBLE_EQ(Z.DefaultMarker()->BoundLeft(), 10);
  EXPECT_DOUBLE_EQ(Z.DefaultMarker()->BoundRight(), 20);
}

TEST(DataDocumentTest, SelectionAggregates) {
  auto S = MakeDocument({2, 1}, 20, {{0, 5}, {6, 12}});
  // Single curve zones are selectable only with AverageOnly off.
  S->SetAverageOnly(false);
  TDataCurveZone& InZone0 = CurveZone(*S, 0, 0, 0);
  TDataCurveZone& InZone1 = CurveZone(*S, 1, 1, 0);
  InZone0.SetSelected(true);
  // The zone and the source curve are only partly selected, since the source curve's zone in zone
  // 1 is not selected. Both read csGrayed.
  EXPECT_EQ(S->Zones()->Items(0)->Selected(), csGrayed);
  EXPECT_EQ(S->ExpSource()->Items(0)->CurvesSource()->Items(0)->Selected(), csGrayed);
  // Multi-zone selection off: selecting in zone 1 clears zone 0.
  InZone1.SetSelected(true);
  EXPECT_FALSE(InZone0.Selected());
  EXPECT_EQ(S->Zones()->Items(0)->Selected(), csUnchecked);
  // The zone list reads csGrayed because one of its two zones has a selection.
  EXPECT_EQ(S->Zones()->Selected(), csGrayed);

  // An unprocessed curve zone cannot be selected; turning processing off clears the selection.
  InZone1.SetProcessed(false);
  // Turning processing off for a curve zone also clears its selection.
  EXPECT_FALSE(InZone1.Selected());
  InZone1.SetSelected(true);
  // A second attempt at selecting it is ignored while it stays unprocessed.
  EXPECT_FALSE(InZone1.Selected());
  // A zone whose experiment zones are all unprocessed reads unchecked whatever was selected.
  S->Zones()->Items(1)->SetProcessed(csUnchecked);
  EXPECT_EQ(S->Zones()->Items(1)->Selected(), csUnchecked);
  EXPECT_EQ(S->Zones()->Items(1)->Processed(), csUnchecked);

  // Without zones a source curve reads checked.
  auto NoZones = MakeDocument({1}, 5, {});
  TDataCurveSource& C = *NoZones->ExpSource()->Items(0)->CurvesSource()->Items(0);
  // With no zone to be selected or hidden in, the source curve and its experiment read checked.
  EXPECT_EQ(C.Selected(), csChecked);
  EXPECT_EQ(C.Visible(), csChecked);
  EXPECT_EQ(NoZones->ExpSource()->Items(0)->Visible(), csChecked);
}

TEST(DataDocumentTest, AverageOnlyLimitsExperimentZonesToTheirAverage) {
  auto S = MakeDocument({3}, 20, {{0, 9}});
  // AverageOnly is on by default for a new document.
  ASSERT_TRUE(S->AverageOnly());
  TDataExpZone& EZ = ExpZone(*S, 0, 0);
  EZ.SetProcessed(csUnchecked);
  // Unchecking the experiment zone turns off its average, while its member curve zones stay
  // processed.
  EXPECT_FALSE(EZ.CurvesZone()->CurveAverage()->Processed());
  EXPECT_TRUE(EZ.CurvesZone()->Items(0)->Processed());
  EZ.SetProcessed(csChecked);
  // With AverageOnly on, selecting a member does not count toward the experiment zone's selection
  // state.
  EZ.CurvesZone()->Items(1)->SetSelected(true);
  EXPECT_EQ(EZ.Selected(), csUnchecked) << "only the average counts";
  EZ.CurvesZone()->CurveAverage()->SetSelected(true);
  EXPECT_EQ(EZ.Selected(), csChecked);
  S->SetAverageOnly(false);
  EXPECT_EQ(EZ.Selected(), csUnchecked) << "switching clears the selection of the experiments";
}

TEST(DataDocumentTest, AverageOfMembers) {
  // An experiment with no curves on 3 points, so the curve zone list starts empty and the two
  // curves below make up its members.
  auto S = MakeDocument({0}, 3, {{0, 2}});
  TDataCurveZoneList& L = *ExpZone(*S, 0, 0).CurvesZone();
  auto C1 = std::make_unique<TDataCurveSource>();
  FillCurve(*C1->CurveSource(), {1, 2, 3});
  auto C2 = std::make_unique<TDataCurveSource>();
  FillCurve(*C2->CurveSource(), {3, 4, 5});
  // AveragePreCounts counts recounts of the average. Only the difference across the bracket is
  // checked.
  int Counts = L.AveragePreCounts();
  S->ExpSource()->Items(0)->CurvesSource()->BeginUpdate();
  S->ExpSource()->Items(0)->CurvesSource()->Add(std::move(C1));
  S->ExpSource()->Items(0)->CurvesSource()->Add(std::move(C2));
  S->ExpSource()->Items(0)->CurvesSource()->EndUpdate();
  // The average is the pointwise mean of {1, 2, 3} and {3, 4, 5}, which is {2, 3, 4}.
  EXPECT_EQ(YOf(*L.CurveAverage()->CurvePre()), (std::vector<double>{2, 3, 4}));
  EXPECT_EQ(YOf(*L.CurveAverage()->CurveZoneSrc()), (std::vector<double>{2, 3, 4}));
  // The two adds inside one bracket of the source list cause a single recount.
  EXPECT_EQ(L.AveragePreCounts() - Counts, 1);

  // Three adds in one bracket of the list: one recount.
  TDataCurveZoneList Plain;
  Plain.BeginUpdate();
  // I = 0, 1, 2 gives the members {0, 0}, {1, 2} and {2, 4}. Their mean is {1, 2}.
  for (int I = 0; I < 3; ++I) FillCurve(*Plain.AddNew()->CurvePre(), {1.0 * I, 2.0 * I});
  // No recount happens while the bracket is open.
  EXPECT_EQ(Plain.AveragePreCounts(), 0);
  Plain.EndUpdate();
  EXPECT_EQ(Plain.AveragePreCounts(), 1);
  EXPECT_EQ(YOf(*Plain.CurveAverage()->CurvePre()), (std::vector<double>{1, 2}));

  // Members of different lengths: the average records the error.
  FillCurve(*Plain.Items(2)->CurvePre(), {1, 2, 3});
  EXPECT_EQ(Plain.CurveAverage()->ErrorState(), etAlgPre);
  EXPECT_EQ(Plain.CurveAverage()->ErrorMessage(), "Size arrays mismatch");
  FillCurve(*Plain.Items(2)->CurvePre(), {4, 8});
  // The members {0, 0}, {1, 2}, {4, 8} match in length again. The state then reads etAlgBaseLine,
  // a later step's error, not etAlgPre.
  EXPECT_EQ(Plain.CurveAverage()->ErrorState(), etAlgBaseLine) << "the recount clears its own error";
}

TEST(DataDocumentTest, AddingCurvesRecountsEachAverageOnce) {
  auto S = MakeDocument({1}, 50, {{0, 20}, {20, 40}});
  TDataCurveSourceList& Curves = *S->ExpSource()->Items(0)->CurvesSource();
  // The average watched here is in zone 1, the second zone, not the one that is processed first.
  TDataCurveZoneList& L = *ExpZone(*S, 1, 0).CurvesZone();
  int Before = L.AveragePreCounts();
  Curves.BeginUpdate();
  // Five curves added inside one bracket of the source list.
  for (int I = 0; I < 5; ++I) AddCurve(*S, 0, 50, I);
  Curves.EndUpdate();
  // Zone 1's average is recounted once for all five.
  EXPECT_EQ(L.AveragePreCounts() - Before, 1);
  EXPECT_EQ(StructureProblem(*S), "");
}

TEST(DataDocumentTest, BaseLineRunsLeaveTheAveragesAlone) {
  auto S = MakeDocument({3}, 30, {{0, 20}});
  ProcessAll(*S);
  TDataZone& Z = *S->Zones()->Items(0);
  TDataCurveZoneList& L = *ExpZone(*S, 0, 0).CurvesZone();
  // Snapshots taken after the full processing. Only the differences are checked below.
  const int Src = L.AverageSrcCounts(), Pre = L.AveragePreCounts();
  Z.ProcessDataPost();
  // Neither a zone-wide post run nor a single member's full run changes the smoothed members, so
  // both average counters stay unchanged.
  L.Items(1)->ProcessDataAll();
  EXPECT_EQ(L.AverageSrcCounts() - Src, 0);
  EXPECT_EQ(L.AveragePreCounts() - Pre, 0);
  EXPECT_EQ(L.CurveAverage()->ErrorState(), etNoError);

  // A post run inside a member's own bracket: the bracket may hide any change, so it still counts.
  TDataCurveZone& M = *L.Items(2);
  M.BeginUpdate();
  // The member is refilled with 300 at its existing length, so the members still match in size and
  // the average stays valid.
  FillCurve(*M.CurvePre(), std::vector<double>(static_cast<size_t>(M.CurvePre()->Count()), 300.0));
  M.ProcessDataAll();
  M.EndUpdate();
  EXPECT_GE(L.AverageSrcCounts() - Src, 1);
  EXPECT_GE(L.AveragePreCounts() - Pre, 1);
  const TDataCurvePointsXY& Avg = *L.CurveAverage()->CurvePre();
  ASSERT_GT(Avg.Count(), 0);
  // The first point of the average is the mean of the three members' first points, one of which is
  // now 300.
  EXPECT_DOUBLE_EQ((*Avg.Y())[0],
                   ((*L.Items(0)->CurvePre()->Y())[0] + (*L.Items(1)->CurvePre()->Y())[0] + 300.0) / 3);

  // A whole reprocess recounts each average once.
  const int SrcBefore = L.AverageSrcCounts(), PreBefore = L.AveragePreCounts();
  // Pre then Post, each run once over the zone. Each counter of the average then grows by exactly
  // one.
  Z.ProcessDataPre();
  Z.ProcessDataPost();
  EXPECT_EQ(L.AverageSrcCounts() - SrcBefore, 1);
  EXPECT_EQ(L.AveragePreCounts() - PreBefore, 1);
}

TEST(DataDocumentTest, TemplatesReachNewAndRebuiltCurveZones) {
  auto S = MakeDocument({2}, 30, {{0, 10}});
  TDataExpZone& EZ = ExpZone(*S, 0, 0);
  auto T = std::make_unique<TTestBaseLine>();
  T->SetLevel(2.5);
  // The template stays with the experiment zone. Each curve zone gets its own clone of it.
  EZ.SetAlgBaseLine(std::move(T));
  for (int C = 0; C < 2; ++C) {
    auto* Alg = dynamic_cast<TTestBaseLine*>(EZ.CurvesZone()->Items(C)->AlgBaseLine());
    ASSERT_NE(Alg, nullptr);
    EXPECT_EQ(Alg->Level(), 2.5);
    // The clone is a different object from the template but carries the same level, 2.5.
    EXPECT_NE(Alg, EZ.AlgBaseLine());
  }
  // The average gets a clone as well.
  ASSERT_NE(EZ.CurvesZone()->CurveAverage()->AlgBaseLine(), nullptr);
  // A parameter change of the template reaches every clone.
  static_cast<TTestBaseLine*>(EZ.AlgBaseLine())->SetLevel(4);
  // Changing the template's level to 4 reaches the clones already handed out.
  EXPECT_EQ(static_cast<TTestBaseLine*>(EZ.CurvesZone()->Items(1)->AlgBaseLine())->Level(), 4);
  // A curve added later, and a rebuild of the zone, keep the user's choice.
  AddCurve(*S, 0, 30, 7);
  EXPECT_NE(EZ.CurvesZone()->Items(2)->AlgBaseLine(), nullptr);
  S->Zones()->Items(0)->SetBoundRight(12);
  // The experiment zone is looked up again after the bound change rebuilt the zone, instead of
  // reusing EZ.
  TDataExpZone& Rebuilt = ExpZone(*S, 0, 0);
  ASSERT_NE(Rebuilt.AlgBaseLine(), nullptr);
  // The rebuilt curve zones carry the template's latest level, 4, not the original 2.5.
  EXPECT_EQ(static_cast<TTestBaseLine*>(Rebuilt.CurvesZone()->Items(2)->AlgBaseLine())->Level(), 4);
  // None removes them all.
  Rebuilt.SetAlgBaseLine(nullptr);
  EXPECT_EQ(Rebuilt.CurvesZone()->Items(0)->AlgBaseLine(), nullptr);
  EXPECT_EQ(Rebuilt.CurvesZone()->CurveAverage()->AlgBaseLine(), nullptr);
}

TEST(DataDocumentTest, MovingABoundDiscardsPostResults) {
  auto S = MakeDocument({1}, 30, {{0, 10}});
  // One experiment zone with both post algorithms, so the post run produces a base line and
  // statistics.
  ExpZone(*S, 0, 0).SetAlgBaseLine(std::make_unique<TTestBaseLine>());
  ExpZone(*S, 0, 0).SetAlgPeakParams(std::make_unique<TTestPeakParams>());
  S->Zones()->Items(0)->ProcessDataPost();
  ASSERT_NE(CurveZone(*S, 0, 0, 0).StatMoments(), nullptr);
  // The zone [0, 10] on integer X holds 11 points, and the base line covers all of them.
  ASSERT_EQ(CurveZone(*S, 0, 0, 0).CurveZoneBase()->Count(), 11);
  S->Zones()->Items(0)->SetBoundLeft(1);
  EXPECT_EQ(CurveZone(*S, 0, 0, 0).StatMoments(), nullptr);
  EXPECT_EQ(CurveZone(*S, 0, 0, 0).CurveZoneBase()->Count(), 0);
  // With the left bound at 1, the cut keeps X = 1..10, which is 10 points, and the post results
  // are gone.
  EXPECT_EQ(CurveZone(*S, 0, 0, 0).CurvePre()->Count(), 10);
}

TEST(DataDocumentTest, ActiveZone) {
  auto S = MakeDocument({1}, 10, {{0, 1}, {2, 3}, {4, 5}});
  TDataZoneList& Z = *S->Zones();
  TDataZone* Third = Z.Items(2);
  // Both the zone list's active index and the document's active object point at the third zone.
  Z.SetActiveZoneIndex(2);
  S->SetActiveObject(Third);
  // Deleting zone 0 shifts the third zone to index 1, and it stays active.
  Z.Delete(0);
  EXPECT_EQ(Z.ActiveZone(), Third) << "deleting before the active zone keeps it active";
  // This deletes the third zone itself, which is then the last zone.
  Z.Delete(1);
  EXPECT_EQ(Z.ActiveZoneIndex(), 0) << "deleting the last, active zone makes the previous one active";
  EXPECT_EQ(S->ActiveObject(), nullptr) << "a destroyed active object is no longer held";
  Z.Delete(0);
  EXPECT_EQ(Z.ActiveZoneIndex(), -1);
  // With no zones, an index out of range is ignored and the index stays -1.
  Z.SetActiveZoneIndex(5);
  EXPECT_EQ(Z.ActiveZoneIndex(), -1);
  // Asking for any item of the empty list throws EDataCommon.
  EXPECT_THROW(Z.Items(0), EDataCommon);
}

TEST(DataDocumentTest, Names) {
  auto S = MakeDocument({2, 1}, 10, {{0, 1}, {2, 3}});
  TDataCurveSource& C = *S->ExpSource()->Items(0)->CurvesSource()->Items(0);
  C.SetName("CURVE 1");  // the same name in other case
  EXPECT_EQ(C.Name(), "CURVE 1");
  // The curve zone in zone 1 shows the source curve's new name.
  EXPECT_EQ(CurveZone(*S, 1, 0, 0).Name(), "CURVE 1");
  struct TCase {
    std::function<void()> Rename;
  } Refused[] = {{[&] { C.SetName("curve 2"); }},
                 {[&] { C.SetName(""); }},
                 {[&] { S->ExpSource()->Items(1)->SetName("experiment 1"); }},
                 {[&] { S->Zones()->Items(1)->SetName("ZONE 1"); }},
                 {[&] { S->Zones()->Items(1)->SetName(""); }}};
  // Every refused rename throws EVelorixError.
  for (auto& R : Refused) EXPECT_THROW(R.Rename(), EVelorixError);
  // After the refusals, zone 1 still has its generated name.
  EXPECT_EQ(S->Zones()->Items(1)->Name(), "Zone 2");
  // Cyrillic letters compare without case too.
  S->ExpSource()->Items(0)->SetName("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0");  // "Проба"
  // This refusal throws EDataExp.
  EXPECT_THROW(S->ExpSource()->Items(1)->SetName("\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0"), EDataExp);
  // The experiment zone of experiment 0 shows the accepted name.
  EXPECT_EQ(ExpZone(*S, 0, 0).Name(), "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0");
}

TEST(DataDocumentTest, CurveOnAnotherGridIsRefused) {
  auto S = MakeDocument({1}, 10, {{0, 5}});
  TDataCurveSourceList& Curves = *S->ExpSource()->Items(0)->CurvesSource();
  auto Longer = std::make_unique<TDataCurveSource>();
  // 11 points where the document's curves have 10.
  FillLine(*Longer->CurveSource(), 11, 1, 0);
  auto Shifted = std::make_unique<TDataCurveSource>();
  FillLine(*Shifted->CurveSource(), 10, 1, 0);
  // The same 10 points, except that one X is moved off the grid.
  Shifted->CurveSource()->X()->SetItem(4, 4.5);
  for (auto* C : {Longer.get(), Shifted.get()}) {
    try {
      Curves.Add(C);
      ADD_FAILURE() << "added";
    } catch (const EDataCurves& E) {
      // Both curves fail with the same exact message.
      EXPECT_STREQ(E.what(), "Bad curve duplicate: X coordinates do not match");
    }
  }
  // Neither refused curve was added.
  EXPECT_EQ(Curves.Count(), 1);
  EXPECT_EQ(StructureProblem(*S), "");
  // A new curve takes the grid of the first.
  TDataCurveSource* New = Curves.AddNew();
  // A curve made by AddNew takes its X values from the first curve.
  EXPECT_EQ(XOf(*New->CurveSource()), XOf(*Curves.Items(0)->CurveSource()));
  EXPECT_EQ(StructureProblem(*S), "");
}

// Every link class turns (class level, code, index) into its named event: one table for all.
TEST(DataDocumentTest, LinksDecodeTheirTables) {
  std::string Got;
  // Ev makes a handler that records its event name. Item adds the index it receives, and List
  // records list-level events.
  auto Ev = [&](const char* N) { return [&Got, N](TDataLink*) { Got = N; }; };
  // The name pointer is captured by value. Each N is a string literal, so it stays valid for every
  // call.
  auto Item = [&](const char* N) { return [&Got, N](TDataLinkList*, int I) { Got = std::string(N) + " " + std::to_string(I); }; };
  auto List = [&](const char* N) { return [&Got, N](TDataLinkList*) { Got = N; }; };
  TDataLinkZone LZ;
  LZ.OnBoundRightChange = Ev("boundright");
  LZ.OnAlgTransChange = Ev("algtrans");
  LZ.OnMultiMarkerFlagChange = Ev("multimarker");
  LZ.OnCurvesShiftEnabledChange = Ev("shiftenabled");
  TDataLinkZoneList LZL;
  LZL.OnItemNameChange = Item("name");
  LZL.OnItemAlgTransChange = Item("algtrans");
  LZL.OnItemMultiMarkerFlagChange = Item("multimarker");
  LZL.OnItemVisibleChange = Item("visible");
  LZL.OnItemCurvesShiftEnabledChange = Item("shiftenabled");
  LZL.OnActiveZoneIndexChange = List("active");
  LZL.OnSelectedChange = List("selected");
  TDataLinkExp LE;
  LE.OnCurvesSourceChange = Ev("curves");
  LE.OnParamValueListChange = Ev("values");
  TDataLinkExpList LEL;
  LEL.OnItemCurvesSourceChange = Item("curves");
  LEL.OnItemParamValueListChange = Item("values");
  LEL.OnItemSelectedChange = Item("selected");
  LEL.OnItemEndUpdate = Item("iend");
  LEL.OnAlgorithmsPreListChange = List("template");
  LEL.OnParamDeclListChange = List("decls");
  TDataLinkExpZone LEZ;
  LEZ.OnAlgPeakParamsChange = Ev("peakparams");
  TDataLinkExpZoneList LEZL;
  LEZL.OnItemNameChange = Item("name");
  LEZL.OnItemProcessedChange = Item("processed");
  LEZL.OnFoneExpIndexChange = Ev("fone");
  TDataLinkCurveSource LCS;
  LCS.OnCurvePreChange = Ev("curvepre");
  TDataLinkCurveSourceList LCSL;
  LCSL.OnItemCurveSourceChange = Item("source");
  LCSL.OnItemSelectedChange = Item("selected");
  LCSL.OnItemBeginUpdate = Item("ibegin");
  TDataLinkCurveZoneList LCZL;
  LCZL.OnItemConjPointsChange = Item("conj");
  LCZL.OnItemCurveZoneSourceChange = Item("zonesource");
  LCZL.OnItemEndUpdate = Item("iend");
  LCZL.OnCurveAverageChange = Ev("average");
  TDataLinkStore LS;
  LS.OnPeakParamsVisibilityChange = Ev("visibility");
  LS.OnAverageOnlyChange = Ev("averageonly");
  struct TRow {
    TDataLink* Link;
    uint16_t StaticID;
    int32_t Code;
    const char* Event;
  } Rows[] = {
      {&LZ, 10004, 3, "boundright"},        {&LZ, 10004, 19, "algtrans"},        {&LZ, 10004, -105, "multimarker"},
      {&LZ, 10004, 16, "shiftenabled"},      {&LZ, 10005, 3, ""},                 {&LZL, 10005, 202, "name 4"},
      {&LZL, 10005, 220, "algtrans 4"},      {&LZL, 10005, 96, "multimarker 4"},  {&LZL, 10005, 100, "visible 4"},
      {&LZL, 10005, 217, "shiftenabled 4"},  {&LZL, 10005, 216, ""},              {&LZL, 10005, 1, "active"},
      {&LZL, 10005, -103, "selected"},       {&LZL, 10004, 202, ""},              {&LE, 10011, 1, "curves"},
      {&LE, 10011, 4, "values"},             {&LEL, 10012, 206, "curves 4"},      {&LEL, 10012, 209, "values 4"},
      {&LEL, 10012, 102, "selected 4"},      {&LEL, 10012, 203, "iend 4"},        {&LEL, 10012, -104, "template"},
      {&LEL, 10012, 5, "decls"},             {&LEZ, 10016, -105, "peakparams"},   {&LEZL, 10017, 203, "name 4"},
      {&LEZL, 10017, 99, "processed 4"},     {&LEZL, 10017, 1, "fone"},           {&LCS, 10009, 6, "curvepre"},
      {&LCSL, 10010, 201, "source 4"},       {&LCSL, 10010, 97, "selected 4"},    {&LCSL, 10010, 199, "ibegin 4"},
      {&LCZL, 10008, 217, "conj 4"},         {&LCZL, 10008, 99, "zonesource 4"},  {&LCZL, 10008, 198, "iend 4"},
      {&LCZL, 10008, 1, "average"},          {&LCZL, 10008, 206, ""},             {&LS, 10001, 7, "visibility"},
      {&LS, 10001, -104, "averageonly"},
  };
  // Each row sends a class level and a code to one link with index 4, so item events read "name 4"
  // and so on.
  for (const TRow& R : Rows) {
    // Cleared first, so a row whose expected event is "" can only pass if no handler fired.
    Got.clear();
    R.Link->DataChange(R.StaticID, R.Code, 4);
    EXPECT_EQ(Got, R.Event) << R.StaticID << ":" << R.Code;
  }
}

TEST(DataDocumentTest, ActiveZoneThroughInsertsDeletesAndHiding) {
  auto S = MakeDocument({1}, 10, {{0, 1}, {2, 3}, {4, 5}, {6, 7}});
  TDataZoneList& Z = *S->Zones();
  TDataZone* Third = Z.Items(2);
  Z.SetActiveZoneIndex(2);
  Z.Delete(0);
  // After deleting zone 0, the third zone now sits at index 1, and it is still the active one.
  EXPECT_EQ(Z.ActiveZone(), Third) << "the active zone, not the index, stays";
  Z.InsertNew(0);
  EXPECT_EQ(Z.ActiveZone(), Third);
  // Inserting at 0 moves it back to index 2, and it stays active.
  EXPECT_EQ(Z.ActiveZoneIndex(), 2);
  Third->SetVisible(csUnchecked);
  // Hiding the active zone clears the active index.
  EXPECT_EQ(Z.ActiveZoneIndex(), -1) << "a hidden zone is not active";
}

TEST(DataDocumentTest, CurvesComeAndGoInEveryZone) {
  auto S = MakeDocument({3, 2}, 20, {{0, 9}, {5, 15}});
  // AverageOnly is off, so curve zones are created and named for every single curve.
  S->SetAverageOnly(false);
  TDataCurveSourceList& Curves = *S->ExpSource()->Items(0)->CurvesSource();
  Curves.Items(1)->SetName("Middle");
  // Inserting at 1 pushes "Middle" to index 2 in every zone.
  Curves.InsertNew(1);
  EXPECT_EQ(StructureProblem(*S), "");
  EXPECT_EQ(CurveZone(*S, 1, 0, 2).Name(), "Middle");
  Curves.Delete(0);
  EXPECT_EQ(StructureProblem(*S), "");
  // Deleting curve 0 brings "Middle" to index 1.
  EXPECT_EQ(CurveZone(*S, 0, 0, 1).Name(), "Middle");
  // An experiment that brings its curves along gets their curve zones at once, each average once.
  auto E = std::make_unique<TDataExp>();
  // The new experiment already holds three curves on the document's 20-point grid before it is
  // added.
  for (int C = 0; C < 3; ++C) FillLine(*E->CurvesSource()->AddNew()->CurveSource(), 20, 1, C);
  // It becomes experiment 2. Its curve zones are built when it is added, not one by one.
  S->ExpSource()->Add(E.release());
  EXPECT_EQ(StructureProblem(*S), "");
  // Zone 1's new average counted its source once for the three curves.
  EXPECT_EQ(ExpZone(*S, 1, 2).CurvesZone()->AverageSrcCounts(), 1);
  // A curve the document's whole-curve smoothing cannot take is refused and leaves no trace.
  S->ExpSource()->AlgorithmsPreList()->Add(new TTestPreShift());
  auto Empty = std::make_unique<TDataCurveSource>();
  // The reference is taken before the add that fails, and it is used to check the count afterward.
  TDataExp& E1 = *S->ExpSource()->Items(1);
  EXPECT_THROW(S->ExpSource()->Items(1)->CurvesSource()->Add(std::move(Empty)), EVelorixError);
  // The experiment still has its two curves after the refused add.
  EXPECT_EQ(E1.CurvesSource()->Count(), 2);
  EXPECT_EQ(StructureProblem(*S), "");
}

TEST(DataDocumentTest, UnbatchedAddNeverFlashesAnAverageError) {
  auto S = MakeDocument({2}, 20, {{0, 9}});
  TDataCurveZoneAverage& Avg = *ExpZone(*S, 0, 0).CurvesZone()->CurveAverage();
  std::vector<std::string> Messages;
  TDataLinkCurveZone Link;
  // Each change of the average's error message is recorded, so a short-lived error would show up
  // as an entry.
  Link.OnErrorMessageChange = [&](TDataLink*) { Messages.push_back(Avg.ErrorMessage()); };
  Link.SetDataSource(&Avg);
  // A third curve is added outside any bracket.
  AddCurve(*S, 0, 20, 5);
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "Size arrays mismatch"), 0);
  // The average holds the 10 points of the zone [0, 9].
  EXPECT_EQ(Avg.CurvePre()->Count(), 10);
}

TEST(DataDocumentTest, NonFiniteDataIsRecordedNotThrown) {
  auto S = MakeDocument({2}, 20, {{0, 9}});
  ExpZone(*S, 0, 0).SetAlgBaseLine(std::make_unique<TTestBaseLine>());
  TDataCurveSource& C = *S->ExpSource()->Items(0)->CurvesSource()->Items(1);
  // A hostile file or a careless import: an infinite value and its neighbour's overflow.
  C.CurveSource()->Y()->SetItem(3, std::numeric_limits<double>::infinity());
  S->Zones()->Items(0)->ProcessDataPre();
  // Neither the post run nor a new zone cutting the curve may throw.
  EXPECT_NO_THROW(S->Zones()->Items(0)->ProcessDataPost());
  EXPECT_NO_THROW(S->Zones()->AddNew()->SetBounds(1, 8));
  EXPECT_EQ(StructureProblem(*S), "");
  // The zone added after the non-finite data still gets its generated name.
  EXPECT_EQ(S->Zones()->Items(1)->Name(), "Zone 2");
}

TEST(DataDocumentTest, SelectionAcrossZonesAndTheMarkers) {
  auto S = MakeDocument({2}, 30, {{0, 10}, {12, 20}});
  S->SetAverageOnly(false);
  // With multi-zone selection on, selecting in zone 1 keeps the selection in zone 0.
  S->SetMultiZoneSelection(true);
  CurveZone(*S, 0, 0, 0).SetSelected(true);
  CurveZone(*S, 1, 0, 0).SetSelected(true);
  EXPECT_TRUE(CurveZone(*S, 0, 0, 0).Selected()) << "with multi-zone selection both stay";
  // Marked saved first, so the next check can tell whether switching off counts as a change.
  S->SetDataSaved(true);
  // Switching multi-zone selection off clears the selections in both zones.
  S->SetMultiZoneSelection(false);
  EXPECT_FALSE(CurveZone(*S, 0, 0, 0).Selected());
  EXPECT_FALSE(CurveZone(*S, 1, 0, 0).Selected());
  EXPECT_FALSE(S->DataSaved()) << "clearing a selection is a change";

  // A selected average takes the edited marker too; the default marker takes its name.
  S->SetAverageOnly(true);
  TDataZone& Z = *S->Zones()->Items(0);
  TDataCurveZoneAverage& Avg = *ExpZone(*S, 0, 0).CurvesZone()->CurveAverage();
  Avg.SetSelected(true);
  TDataMarker Edited;
  Edited.SetName("Peak A");
  Edited.SetBounds(2, 4);
  // Assign copies the whole edited marker into the current marker. The bounds go to the selected
  // average, and the name goes to the default marker.
  Z.Marker()->Assign(Edited);
  EXPECT_DOUBLE_EQ(Avg.Marker()->BoundLeft(), 2);
  EXPECT_EQ(Z.DefaultMarker()->Name(), "Peak A");
  // Turning processing off clears the selection and the current marker returns to the default one.
  ExpZone(*S, 0, 0).SetProcessed(csUnchecked);
  // With its experiment zone unchecked, the average is no longer selected.
  EXPECT_FALSE(Avg.Selected());
  EXPECT_EQ(Z.Selected(), csUnchecked);
  EXPECT_DOUBLE_EQ(Z.Marker()->BoundLeft(), Z.DefaultMarker()->BoundLeft());
}

TEST(DataDocumentTest, BackgroundSurvivesARebuildAndSettersTakeTheirOwnObject) {
  auto S = MakeDocument({1, 1, 1}, 20, {{0, 9}});
  TDataZone& Z = *S->Zones()->Items(0);
  Z.ExpZoneList()->SetFoneExpIndex(1);
  // Moving the zone's bounds rebuilds it, and the background is still experiment 1.
  Z.SetBounds(1, 8);
  EXPECT_EQ(Z.ExpZoneList()->FoneExpIndex(), 1);
  // Checked by identity as well as by index.
  EXPECT_EQ(Z.ExpZoneList()->FoneExp()->UniqueID(), S->ExpSource()->Items(1)->UniqueID());
  // Handing an object its own sub-object again changes nothing (and frees nothing).
  TDataCurveZone& CZ = CurveZone(*S, 0, 0, 0);
  CZ.SetAlgBaseLine(std::make_unique<TTestBaseLine>());
  TDataAlgorithmPost* Alg = CZ.AlgBaseLine();
  CZ.SetAlgBaseLine(std::unique_ptr<TDataAlgorithmPost>(Alg));
  EXPECT_EQ(CZ.AlgBaseLine(), Alg);
  // The curve points get the same treatment as the algorithm above.
  TDataCurvePointsXY* Pre = CZ.CurvePre();
  CZ.SetCurvePre(std::unique_ptr<TDataCurvePointsXY>(Pre));
  EXPECT_EQ(CZ.CurvePre(), Pre);
}

// The average's zone source is the mean of the members' zone sources, whichever way each member's is
// obtained: a plain cut of its source curve, or one computed through the zone's transformation.
TEST(DataDocumentTest, AverageZoneSourceIsTheMeanOfTheMembersZoneSources) {
  for (bool Invert : {false, true}) {
    SCOPED_TRACE(Invert ? "inverted" : "plain cut");
    // Three curves on 6 points and the zone [1.5, 3.5]. The cut starts at 1 and ends at 3.
    auto S = MakeDocument({3}, 6, {{1.5, 3.5}});
    TDataZone& Z = *S->Zones()->Items(0);
    if (Invert) {
      auto Inversion = std::make_unique<TAlgTransInversion>();
      Inversion->SetIsInvertY(true);
      // In the inverted case the zone's transformation negates Y.
      Z.SetAlgTrans(std::move(Inversion));
    }
    TDataCurveSourceList& Sources = *S->ExpSource()->Items(0)->CurvesSource();
    std::vector<std::vector<double>> SourceY;
    for (int I = 0; I < 3; ++I) SourceY.push_back(YOf(*Sources.Items(I)->CurveSource()));
    // A full recalculation from the raw data, so the averages reflect the transformation.
    S->RecalculateDocument();
    TDataCurveZoneList& L = *ExpZone(*S, 0, 0).CurvesZone();
    ASSERT_EQ(L.Count(), 3);
    std::vector<double> Sum(3, 0.0);
    for (int I = 0; I < 3; ++I) {
      auto Member = L.Items(I)->CurveZoneSource();
      // Every member's zone source has the X values {1, 2, 3}.
      ASSERT_EQ(XOf(*Member), (std::vector<double>{1, 2, 3}));
      for (size_t K = 0; K < 3; ++K) Sum[K] += Member->Y()->Item(static_cast<int32_t>(K));
      // The zone's curve starts as the cut of the source curve; inverting it leaves the source as it was.
      EXPECT_EQ(YOf(*Sources.Items(I)->CurveSource()), SourceY[static_cast<size_t>(I)]);
      EXPECT_EQ(YOf(*L.Items(I)->CurvePre()), YOf(*Member));
    }
    const TDataCurvePointsXY& Avg = *L.CurveAverage()->CurveZoneSrc();
    EXPECT_EQ(XOf(Avg), (std::vector<double>{1, 2, 3}));
    const double Sign = Invert ? -1.0 : 1.0;
    // Compared exactly: the average must equal the sum divided by 3.
    EXPECT_EQ(YOf(Avg), (std::vector<double>{Sum[0] / 3, Sum[1] / 3, Sum[2] / 3}));
    // Curves Y = X + C for C = 0, 1, 2 have means 2, 3 and 4 at X = 1, 2, 3, and the signs flip in
    // the inverted case.
    EXPECT_EQ(YOf(Avg), (std::vector<double>{Sign * 2, Sign * 3, Sign * 4}));
  }
}

}  // namespace
}  // namespace vlx::test
