/*
 * Implements the test algorithms, curve fillers, document builder and structure check declared in
 * DocFixture.h. Each algorithm builds its class info once, in a function-local static.
 * RegisterDocTestClasses registers all four classes, and MakeDocument calls it before building
 * anything. The setters send a change notice only when the value really changes, and Assign copies
 * a parameter through them. Each ProcessData skips data of the wrong type and throws when the
 * curve it needs is empty; otherwise it writes its result back into the curve or curve zone it was
 * handed.
 */
#include "DocFixture.h"

#include "UClassDictionary.h"
#include "UDataCurvePoints.h"
#include "UDataPeakParams.h"

#include <algorithm>
#include <string>

namespace vlx::test {

// ---- algorithms ----

const TClassInfo& TTestPreShift::ClassInfo() {
  using T = TTestPreShift;
  // The class ID 20010 and property ID 1 given here are the same pair that SetOffset sends with
  // its change notice, so they must be kept in step.
  static const TClassInfo Info(TClassBuilder<T>("TTestPreShift", &TDataAlgorithmPre::ClassInfo())
                                   .ClassID(20010)
                                   .AlgorithmName("Test shift")
                                   .AlgorithmShortName("TS")
                                   .Published<&T::Offset, &T::SetOffset>("Offset", 1)
                                   .ShortName("O")
                                   .Take());
  return Info;
}

void TTestPreShift::SetOffset(double AValue) {
  // An equal value returns early, so setting the current offset sends no change notice.
  if (AValue == FOffset) return;
  FOffset = AValue;
  SendDataChangeNotifyMessageID(20010, 1);
}

void TTestPreShift::Assign(const TDataAlgorithm& ASource) {
  // A source of another class is ignored and the offset stays as it was; copying through SetOffset
  // sends the notice when the value differs.
  if (auto* S = dynamic_cast<const TTestPreShift*>(&ASource)) SetOffset(S->FOffset);
}

void TTestPreShift::ProcessData(TDataObject* AData) {
  auto* Curve = dynamic_cast<TDataCurve*>(AData);
  // Anything other than a TDataCurve is skipped and not counted as a run.
  if (!Curve) return;
  // Runs counts every call that reached a curve, including calls that then throw because CurvePre
  // is empty.
  ++Runs;
  if (Curve->CurvePre()->Count() == 0) throw EVelorixError("Source curve not found");
  // The shift works on a copy, which then replaces CurvePre; for example, Y = 1, 2 with Offset 1
  // becomes 2, 3.
  auto Copy = std::make_unique<TDataCurvePointsXY>();
  Copy->Assign(*Curve->CurvePre());
  for (double& Y : Copy->Y()->PointsForWriting()) Y += FOffset;
  Curve->SetCurvePre(std::move(Copy));
}

const TClassInfo& TTestTransNegate::ClassInfo() {
  // This class has only a short name and no published property, so it has nothing to edit.
  static const TClassInfo Info(TClassBuilder<TTestTransNegate>("TTestTransNegate", &TDataAlgorithmTrans::ClassInfo())
                                   .ClassID(20011)
                                   .AlgorithmShortName("NEG")
                                   .Take());
  return Info;
}

void TTestTransNegate::ProcessData(TDataObject* AData) {
  auto* P = dynamic_cast<TDataCurvePointsXY*>(AData);
  if (!P) return;
  // The negation changes the Y values of the given points in place and leaves X as it is; for
  // example, 2, -3 becomes -2, 3.
  for (double& Y : P->Y()->PointsForWriting()) Y = -Y;
}

const TClassInfo& TTestBaseLine::ClassInfo() {
  using T = TTestBaseLine;
  // Level is published as property 1, which matches the pair 20012 and 1 that SetLevel sends.
  static const TClassInfo Info(TClassBuilder<T>("TTestBaseLine", &TDataAlgorithmPost::ClassInfo())
                                   .ClassID(20012)
                                   .AlgorithmShortName("TBL")
                                   .Published<&T::Level, &T::SetLevel>("Level", 1)
                                   .ShortName("L")
                                   .Take());
  return Info;
}

void TTestBaseLine::SetLevel(double AValue) {
  // An equal value returns early, so no notice is sent for an unchanged level.
  if (AValue == FLevel) return;
  FLevel = AValue;
  SendDataChangeNotifyMessageID(20012, 1);
}

void TTestBaseLine::Assign(const TDataAlgorithm& ASource) {
  if (auto* S = dynamic_cast<const TTestBaseLine*>(&ASource)) SetLevel(S->FLevel);
}

// The input is unused; the curve zone passed as output is both read and written.
void TTestBaseLine::ProcessData(TDataObject*, TDataObject* AOutput) {
  auto* CZ = dynamic_cast<TDataCurveZone*>(AOutput);
  if (!CZ) return;
  ++Runs;
  const TDataCurvePointsXY& Pre = *CZ->CurvePre();
  // The throw comes before any write, so a failed run leaves the base line and the conjunction
  // points as they were.
  if (Pre.Count() == 0) throw EVelorixError("Smoothed curve not found");
  // The base line copies CurvePre so it keeps its X values, then every Y is set to Level; for
  // example, X = 0..4 with Level 2 gives five points at height 2.
  auto Base = std::make_unique<TDataCurvePointsXY>();
  Base->Assign(Pre);
  std::ranges::fill(Base->Y()->PointsForWriting(), FLevel);
  CZ->SetCurveZoneBase(std::move(Base));
  TDataCurvePointsXY& Conj = *CZ->ConjPoints();
  // The existing conjunction points are resized to two: the first and last X of CurvePre, both at
  // Level, which gives (0, 2) and (4, 2) for the curve above.
  Conj.SetCount(2);
  Conj.X()->PointsForWriting()[0] = Pre.X()->Item(0);
  Conj.X()->PointsForWriting()[1] = Pre.X()->Item(Pre.Count() - 1);
  Conj.Y()->PointsForWriting()[0] = Conj.Y()->PointsForWriting()[1] = FLevel;
}

const TClassInfo& TTestPeakParams::ClassInfo() {
  static const TClassInfo Info(TClassBuilder<TTestPeakParams>("TTestPeakParams", &TDataAlgorithmPost::ClassInfo())
                                   .ClassID(20013)
                                   .AlgorithmShortName("TPP")
                                   .Take());
  return Info;
}

void TTestPeakParams::ProcessData(TDataObject*, TDataObject* AOutput) {
  auto* CZ = dynamic_cast<TDataCurveZone*>(AOutput);
  if (!CZ) return;
  const TDataCurvePointsXY& Diff = *CZ->CurveZoneDiff();
  if (Diff.Count() == 0) throw EVelorixError("Pure signal not found");
  // The span is cut to Count values, so the maximum ignores anything the Y storage holds past
  // Count.
  auto Y = Diff.Y()->Points().first(static_cast<size_t>(Diff.Count()));
  auto M = std::make_unique<TDataStatMoments>();
  // Parameter 1 of a new moments object gets the largest Y, for example 3 for Y = -1, 3, 2; the
  // new object replaces the zone's previous moments.
  M->SetParam(static_cast<TDataStatMoments::TParamType>(1), *std::max_element(Y.begin(), Y.end()));
  CZ->SetStatMoments(std::move(M));
}

void RegisterDocTestClasses() {
  // The static flag makes repeated calls, such as one from each MakeDocument, register the four
  // classes only once.
  static bool Done = false;
  if (Done) return;
  Done = true;
  TClassDictionary::Instance().RegisterClasses({&TTestPreShift::ClassInfo(), &TTestTransNegate::ClassInfo(),
                                                &TTestBaseLine::ClassInfo(), &TTestPeakParams::ClassInfo()});
}

// ---- points ----

void FillCurve(TDataCurvePointsXY& APoints, const std::vector<double>& AY) {
  // The count and all values are set between BeginUpdate and EndUpdate as one update.
  APoints.BeginUpdate();
  APoints.SetCount(static_cast<int32_t>(AY.size()));
  for (size_t I = 0; I < AY.size(); ++I) {
    // Each X is its index, so the curve lies on the grid 0..N-1.
    APoints.X()->PointsForWriting()[I] = static_cast<double>(I);
    APoints.Y()->PointsForWriting()[I] = AY[I];
  }
  APoints.EndUpdate();
}

void FillLine(TDataCurvePointsXY& APoints, int AN, double AScale, double AOffset) {
  std::vector<double> Y(static_cast<size_t>(AN));
  // For example, AN = 3, scale 1 and offset 10 give Y = 10, 11, 12.
  for (int I = 0; I < AN; ++I) Y[static_cast<size_t>(I)] = I * AScale + AOffset;
  FillCurve(APoints, Y);
}

std::vector<double> YOf(const TDataCurvePointsXY& APoints) {
  // Only the first Count values are returned; XOf below does the same for X.
  auto S = APoints.Y()->Points().first(static_cast<size_t>(APoints.Count()));
  return {S.begin(), S.end()};
}

std::vector<double> XOf(const TDataCurvePointsXY& APoints) {
  auto S = APoints.X()->Points().first(static_cast<size_t>(APoints.Count()));
  return {S.begin(), S.end()};
}

// ---- documents ----

TDataCurveSource* AddCurve(TDataStore& AStore, int AExp, int APoints, double AOffset) {
  auto Curve = std::make_unique<TDataCurveSource>();
  FillLine(*Curve->CurveSource(), APoints, 1.0, AOffset);
  // The raw pointer is taken before the move, because the curve list then owns the curve.
  TDataCurveSource* Raw = Curve.get();
  // The experiment AExp must already exist in the list.
  AStore.ExpSource()->Items(AExp)->CurvesSource()->Add(std::move(Curve));
  return Raw;
}

std::unique_ptr<TDataStore> MakeDocument(std::initializer_list<int> ACurvesPerExp, int APoints,
                                         std::initializer_list<std::pair<double, double>> AZones) {
  RegisterDocTestClasses();
  auto Store = std::make_unique<TDataStore>();
  int E = 0;
  for (int Curves : ACurvesPerExp) {
    Store->ExpSource()->AddNew();
    // E equals the index of the experiment just added, so the second curve of the third experiment
    // gets offset 10 * 2 + 1 = 21.
    for (int C = 0; C < Curves; ++C) AddCurve(*Store, E, APoints, 10.0 * E + C);
    ++E;
  }
  // Zones are added only after all experiments and curves exist.
  for (auto [L, R] : AZones) Store->Zones()->AddNew()->SetBounds(L, R);
  return Store;
}

std::string StructureProblem(TDataStore& AStore) {
  TDataExpList& Exps = *AStore.ExpSource();
  // The first mismatch found is returned; zones are checked in order, and experiments in order
  // within each zone.
  for (int Z = 0; Z < AStore.Zones()->Count(); ++Z) {
    TDataZone& Zone = *AStore.Zones()->Items(Z);
    std::string Where = "zone " + std::to_string(Z);
    if (Zone.ExpZoneList()->Count() != Exps.Count())
      return Where + ": " + std::to_string(Zone.ExpZoneList()->Count()) + " experiment zones for " +
             std::to_string(Exps.Count()) + " experiments";
    for (int E = 0; E < Exps.Count(); ++E) {
      TDataExpZone& EZ = *Zone.ExpZoneList()->Items(E);
      // Experiment zones must match experiments by position and by identity.
      if (EZ.UniqueID() != Exps.Items(E)->UniqueID())
        return Where + ", experiment zone " + std::to_string(E) + ": identity " + std::to_string(EZ.UniqueID()) +
               " for experiment " + std::to_string(Exps.Items(E)->UniqueID());
      if (EZ.CurvesZone()->Count() != Exps.Items(E)->CurvesSource()->Count())
        return Where + ", experiment zone " + std::to_string(E) + ": " + std::to_string(EZ.CurvesZone()->Count()) +
               " curve zones for " + std::to_string(Exps.Items(E)->CurvesSource()->Count()) + " curves";
      // Back-references are checked at both levels, from the experiment zone and from each of its
      // curve zones, to the zone that holds them.
      if (EZ.Zone() != &Zone) return Where + ": experiment zone " + std::to_string(E) + " refers to another zone";
      for (int C = 0; C < EZ.CurvesZone()->Count(); ++C)
        if (EZ.CurvesZone()->Items(C)->Zone() != &Zone) return Where + ": curve zone refers to another zone";
    }
  }
  // An empty text means every check held, which includes the case of a document with no zones.
  return {};
}

}  // namespace vlx::test
