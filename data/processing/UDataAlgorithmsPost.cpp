/*
 * Implements the post-processing algorithms that work on a curve zone. There are three base-line
 * builders (zero, linear between the marker bounds, and spline through conjunction points) and a
 * peak-parameter calculator. The base lines share RunBaseLine: it clears the zone's old base line
 * and conjunction points, runs a check, builds a new base line over the smoothed curve CurvePre,
 * and installs it only after the build returns. The peak calculator reads the zone's difference
 * curve, sorts it by X when needed, and installs each requested result group separately. Each
 * algorithm keeps its parameters as fields, copies them in Assign, and moves them between fields
 * and editor frame in Apply and Reset, numbering its change notifications by property.
 */
#include "UDataAlgorithmsPost.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "UBaseLine.h"
#include "UDataCurvePoints.h"
#include "UDataCurves.h"
#include "UDataMarkers.h"
#include "UDataPeakParams.h"
#include "UFloatCheck.h"
#include "UFormat.h"
#include "UMath.h"
#include "UNumberFormat.h"
#include "UPeakParam.h"

namespace vlx {

namespace {

// Location tag passed to VLX_ASSERT.
constexpr char Unit[] = "data\\UDataAlgorithmsPost";

std::span<const double> Values(const TDataCurvePoints& APoints, size_t ACount) {
  // Callers pass the curve's Count, which cuts the X and Y arrays to the same length.
  return APoints.Points().first(ACount);
}

// What a base line construction reads and writes.
struct TBaseLineWork {
  const TDataCurveZone& Zone;
  const TDataCurvePointsXY& Pre;
  std::span<const double> X, Y;  // the smoothed curve
  std::span<double> Base;        // the new base line's Y, same length
  // Filled by the build step; if left empty, RunBaseLine installs no new conjunction points.
  std::vector<double> ConjX, ConjY;
};

// The marker bounds as indexes of the smoothed curve: the last point at or left of each bound.
void MarkerIndexes(const TBaseLineWork& AWork, int& L, int& R) {
  const TDataMarker* Marker = AWork.Zone.Marker();
  if (!Marker) throw EDataAlgorithmsPost(SAlgPostWrongMarkerBounds);
  L = AWork.Pre.X()->SortedIndexOf(Marker->BoundLeft());
  R = AWork.Pre.X()->SortedIndexOf(Marker->BoundRight());
  // A negative index from either lookup rejects the marker bounds.
  if (L < 0 || R < 0) throw EDataAlgorithmsPost(SAlgPostWrongMarkerBounds);
  // A longer X array than Y (a damaged file) must not lead outside the curve.
  const int Last = static_cast<int>(AWork.X.size()) - 1;
  // Suppose a curve has Count 10 but its X array holds 12 values: a bound found at index 11 is cut
  // to 9.
  L = std::min(L, Last);
  R = std::min(R, Last);
}

// The frame the three base lines share. ACheck validates the parameters, ABuild fills the base line
// and the conjunction points; both are installed only when everything succeeded.
template <typename FCheck, typename FBuild>
void RunBaseLine(TDataObject* AOutput, FCheck ACheck, FBuild ABuild) {
  auto* Zone = dynamic_cast<TDataCurveZone*>(AOutput);
  if (!Zone) return;
  // Old results are emptied first, so a failing check or build leaves the zone without a base line
  // rather than with a stale one.
  if (TDataCurvePointsXY* B = Zone->CurveZoneBase()) B->SetCount(0);
  if (TDataCurvePointsXY* C = Zone->ConjPoints()) C->SetCount(0);
  // The check runs after the clearing, so rejected parameters also leave the zone emptied.
  ACheck();
  const TDataCurvePointsXY* Pre = Zone->CurvePre();
  const int32_t N = Pre ? Pre->Count() : 0;
  // A missing or empty smoothed curve is an error, not an empty base line.
  if (N <= 0) throw EDataAlgorithmsPost(SAlgPostSmoothedNotFound);
  const auto Count = static_cast<size_t>(N);
  auto Base = std::make_unique<TDataCurvePointsXY>();
  // Every base line construction writes all of Y.
  Base->Y()->SetCountForWriting(N);
  TBaseLineWork Work{*Zone, *Pre, Values(*Pre->X(), Count), Values(*Pre->Y(), Count), Base->Y()->PointsForWriting().first(Count),
                     {},    {}};
  // The smoothed curve's X, in the same memory until either is written.
  Base->X()->ShareValuesFrom(*Pre->X(), 0, N);
  // If ABuild throws, Base and the conjunction vectors are discarded and nothing is installed.
  ABuild(Work);
  if (!Work.ConjX.empty()) {
    auto Conj = std::make_unique<TDataCurvePointsXY>();
    // Both builders give ConjX and ConjY the same length, and the copy into Y relies on that.
    Conj->SetCountForWriting(static_cast<int32_t>(Work.ConjX.size()));
    std::ranges::copy(Work.ConjX, Conj->X()->PointsForWriting().begin());
    std::ranges::copy(Work.ConjY, Conj->Y()->PointsForWriting().begin());
    Zone->SetConjPoints(std::move(Conj));
  }
  // The base line is installed last, after any conjunction points.
  Zone->SetCurveZoneBase(std::move(Base));
}

void NoCheck() {}

// A result record holds only finite values.
template <typename TRecord>
void CheckRecord(const TRecord& ARecord) {
  // Each field listed in TRecord::Fields goes through CheckFinite before the record is copied into
  // an object.
  for (double TRecord::*Field : TRecord::Fields) CheckFinite(ARecord.*Field);
}

// Computes one group and installs it on the curve zone.
template <typename TObject, typename TCompute, typename TInstall>
void InstallGroup(TCompute ACompute, TInstall AInstall) {
  const auto Record = ACompute();
  CheckRecord(Record);
  // The record is checked before the object is created, so a failing check installs nothing for
  // this group.
  auto Object = std::make_unique<TObject>();
  Object->CopyFromRecord(Record);
  AInstall(std::move(Object));
}

}  // namespace

// ---- TAlgPostZeroBaseLine ----

const TClassInfo& TAlgPostZeroBaseLine::ClassInfo() {
  // No published properties, so ParamString shows only ZBL.
  static const TClassInfo Info(
      TClassBuilder<TAlgPostZeroBaseLine>("TAlgPostZeroBaseLine", &TDataAlgorithmPost::ClassInfo())
          .ClassID(10023)
          .AlgorithmName("Zero base line algorithm")
          .AlgorithmShortName("ZBL")
          .Take());
  return Info;
}

// FStaticID identifies this class in every change notification it sends.
TAlgPostZeroBaseLine::TAlgPostZeroBaseLine(TDataObject* AOwner)
    : TDataAlgorithmPost(AOwner), FStaticID(StaticIDOf("TAlgPostZeroBaseLine")) {}

void TAlgPostZeroBaseLine::ProcessData(TDataObject*, TDataObject* AOutput) {
  // No check and no conjunction points: the base line is all zeros along the smoothed curve's X.
  RunBaseLine(AOutput, NoCheck, [](TBaseLineWork& AWork) { std::ranges::fill(AWork.Base, 0.0); });
}

// ---- TAlgPostLinearBaseLine ----

const TClassInfo& TAlgPostLinearBaseLine::ClassInfo() {
  using T = TAlgPostLinearBaseLine;
  // PointsAuto is published as property 1 with short name PA: the number its setter sends and the
  // name ParamString shows.
  static const TClassInfo Info(TClassBuilder<T>("TAlgPostLinearBaseLine", &TDataAlgorithmPost::ClassInfo())
                                   .ClassID(10025)
                                   .AlgorithmName("Linear base line algorithm")
                                   .AlgorithmShortName("LBL")
                                   .Published<&T::PointsAuto, &T::SetPointsAuto>("PointsAuto", 1)
                                   .ShortName("PA")
                                   .Take());
  return Info;
}

TAlgPostLinearBaseLine::TAlgPostLinearBaseLine(TDataObject* AOwner)
    : TDataAlgorithmPost(AOwner), FStaticID(StaticIDOf("TAlgPostLinearBaseLine")) {}

void TAlgPostLinearBaseLine::SetPointsAuto(bool AValue) {
  // An equal value sends nothing; a change sends property number 1.
  if (AValue == FPointsAuto) return;
  FPointsAuto = AValue;
  SendDataChangeNotifyMessageID(FStaticID, 1);
}

void TAlgPostLinearBaseLine::Assign(const TDataAlgorithm& ASource) {
  if (auto* Source = dynamic_cast<const TAlgPostLinearBaseLine*>(&ASource)) SetPointsAuto(Source->FPointsAuto);
}

void TAlgPostLinearBaseLine::Apply() {
  TFrameAlgParams* Frame = GetParamFrame();
  if (!Frame) return;
  SetPointsAuto(Frame->Checked(CheckBoxAutoPoints.Name));
  // Sent even when SetPointsAuto found no change, so every Apply produces a notification.
  SendDataChangeNotifyMessageID(FStaticID, 1);
}

void TAlgPostLinearBaseLine::Reset() {
  // Writes the field into the check box; without a frame nothing happens.
  if (TFrameAlgParams* Frame = GetParamFrame()) Frame->SetChecked(CheckBoxAutoPoints.Name, FPointsAuto);
}

void TAlgPostLinearBaseLine::ProcessData(TDataObject*, TDataObject* AOutput) {
  RunBaseLine(AOutput, NoCheck, [this](TBaseLineWork& AWork) {
    int L = 0;
    int R = 0;
    MarkerIndexes(AWork, L, R);
    LinearBaseLine(AWork.X, AWork.Y, L, R, AWork.Base, FPointsAuto);
    const int N = static_cast<int>(AWork.X.size());
    VLX_ASSERT(L >= 0 && L < N && R >= 0 && R < N, Unit);
    const auto Li = static_cast<size_t>(L);
    const auto Ri = static_cast<size_t>(R);
    // The conjunction points are the curve's own points at the two marker indexes: L 3 and R 40
    // give (X[3], Y[3]) and (X[40], Y[40]).
    AWork.ConjX = {AWork.X[Li], AWork.X[Ri]};
    AWork.ConjY = {AWork.Y[Li], AWork.Y[Ri]};
  });
}

// ---- TAlgPostSplineBaseLine ----

const TClassInfo& TAlgPostSplineBaseLine::ClassInfo() {
  using T = TAlgPostSplineBaseLine;
  // The property numbers 1 and 2 match the numbers the two setters send.
  static const TClassInfo Info(TClassBuilder<T>("TAlgPostSplineBaseLine", &TDataAlgorithmPost::ClassInfo())
                                   .ClassID(10031)
                                   .AlgorithmName("Spline base line algorithm")
                                   .AlgorithmShortName("SBL")
                                   .Published<&T::ConjPointsNum, &T::SetConjPointsNum>("ConjPointsNum", 1)
                                   .ShortName("CPN")
                                   .Published<&T::SplineDegree, &T::SetSplineDegree>("SplineDegree", 2)
                                   .ShortName("SD")
                                   .Take());
  return Info;
}

TAlgPostSplineBaseLine::TAlgPostSplineBaseLine(TDataObject* AOwner)
    : TDataAlgorithmPost(AOwner), FStaticID(StaticIDOf("TAlgPostSplineBaseLine")) {}

void TAlgPostSplineBaseLine::SetConjPointsNum(int32_t AValue) {
  if (AValue == FConjPointsNum) return;
  FConjPointsNum = AValue;
  SendDataChangeNotifyMessageID(FStaticID, 1);
}

void TAlgPostSplineBaseLine::SetSplineDegree(double AValue) {
  // NaN never equals itself, so two NaNs count as equal here and send no notification.
  if (AValue == FSplineDegree || (std::isnan(AValue) && std::isnan(FSplineDegree))) return;
  FSplineDegree = AValue;
  SendDataChangeNotifyMessageID(FStaticID, 2);
}

void TAlgPostSplineBaseLine::Assign(const TDataAlgorithm& ASource) {
  auto* Source = dynamic_cast<const TAlgPostSplineBaseLine*>(&ASource);
  if (!Source) return;
  // Both fields are written directly between begin and end update messages, instead of through the
  // per-property setter notifications.
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  FConjPointsNum = Source->FConjPointsNum;
  FSplineDegree = Source->FSplineDegree;
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

void TAlgPostSplineBaseLine::Apply() {
  TFrameAlgParams* Frame = GetParamFrame();
  if (!Frame) return;
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  // Both values are read and validated before either field is written, so rejected input leaves
  // the old parameters in place.
  try {
    const double Degree = CurrentNumberFormat().StrToFloat(Frame->Text(EditSplineDegree.Name));
    // The range test is negated so that a NaN parsed from the text also fails it.
    if (!(Degree >= SplineDegreeMin && Degree <= SplineDegreeMax)) throw EDataAlgorithmsPost(SAlgPostSplineDegreeRange);
    const int32_t Points = Frame->Integer(SpinEditConjPointsNum.Name);
    // The spin edit's limits were already applied by Integer; here only an even count passes.
    if (Points % 2 != 0) throw EDataAlgorithmsPost(SAlgPostConjPointsOdd);
    FSplineDegree = Degree;
    FConjPointsNum = Points;
  } catch (...) {
    SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
    throw;
  }
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

void TAlgPostSplineBaseLine::Reset() {
  TFrameAlgParams* Frame = GetParamFrame();
  if (!Frame) return;
  Frame->SetInteger(SpinEditConjPointsNum.Name, FConjPointsNum);
  // The degree goes through text in the current number format, the same format Apply parses.
  Frame->SetText(EditSplineDegree.Name, CurrentNumberFormat().FloatToStr(FSplineDegree));
}

void TAlgPostSplineBaseLine::ProcessData(TDataObject*, TDataObject* AOutput) {
  auto Check = [this] {
    // Repeats the editor's bounds because the fields can also be set through the setters or
    // Assign, which skip the editor.
    if (!(FSplineDegree >= SplineDegreeMin && FSplineDegree <= SplineDegreeMax))
      throw EDataAlgorithmsPost(SAlgPostSplineDegreeRange);
    // The editor's limits bound what a document can make the construction allocate.
    if (FConjPointsNum < ConjPointsNumMin || FConjPointsNum > SpinEditConjPointsNum.MaxValue)
      throw EDataAlgorithmsPost(Format(SAlgPostConjPointsRange, ConjPointsNumMin, SpinEditConjPointsNum.MaxValue));
  };
  RunBaseLine(AOutput, Check, [this](TBaseLineWork& AWork) {
    int L = 0;
    int R = 0;
    MarkerIndexes(AWork, L, R);
    // Sized before the call, so the count bounded by the check sets how many conjunction points
    // the spline fills.
    AWork.ConjX.resize(static_cast<size_t>(FConjPointsNum));
    AWork.ConjY.resize(static_cast<size_t>(FConjPointsNum));
    SplineBaseLine(FSplineDegree, AWork.X, AWork.Y, L, R, AWork.Base, AWork.ConjX, AWork.ConjY);
  });
}

// ---- TAlgPostPeakParams ----

const TClassInfo& TAlgPostPeakParams::ClassInfo() {
  using T = TAlgPostPeakParams;
  static const TClassInfo Info(
      TClassBuilder<T>("TAlgPostPeakParams", &TDataAlgorithmPost::ClassInfo())
          .ClassID(10029)
          .AlgorithmName("Peak params calculating algorithm")
          .AlgorithmShortName("PPC")
          .Published<&T::CalcStatMoments, &T::SetCalcStatMoments>("CalcStatMoments", 1)
          .ShortName("CSM")
          .Published<&T::CalcPeakContourParams, &T::SetCalcPeakContourParams>("CalcPeakContourParams", 2)
          .ShortName("CPCP")
          .Published<&T::CalcPeakFrameParams, &T::SetCalcPeakFrameParams>("CalcPeakFrameParams", 3)
          .ShortName("CPFP")
          .Take());
  return Info;
}

TAlgPostPeakParams::TAlgPostPeakParams(TDataObject* AOwner)
    : TDataAlgorithmPost(AOwner), FStaticID(StaticIDOf("TAlgPostPeakParams")) {}

void TAlgPostPeakParams::SetCalcStatMoments(bool AValue) {
  if (AValue == FCalcStatMoments) return;
  FCalcStatMoments = AValue;
  SendDataChangeNotifyMessageID(FStaticID, 1);
}

void TAlgPostPeakParams::SetCalcPeakContourParams(bool AValue) {
  if (AValue == FCalcPeakContourParams) return;
  FCalcPeakContourParams = AValue;
  SendDataChangeNotifyMessageID(FStaticID, 2);
}

void TAlgPostPeakParams::SetCalcPeakFrameParams(bool AValue) {
  if (AValue == FCalcPeakFrameParams) return;
  FCalcPeakFrameParams = AValue;
  SendDataChangeNotifyMessageID(FStaticID, 3);
}

void TAlgPostPeakParams::Assign(const TDataAlgorithm& ASource) {
  auto* Source = dynamic_cast<const TAlgPostPeakParams*>(&ASource);
  if (!Source) return;
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  FCalcStatMoments = Source->FCalcStatMoments;
  FCalcPeakContourParams = Source->FCalcPeakContourParams;
  FCalcPeakFrameParams = Source->FCalcPeakFrameParams;
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

void TAlgPostPeakParams::Apply() {
  TFrameAlgParams* Frame = GetParamFrame();
  if (!Frame) return;
  const bool SM = Frame->Checked(CheckBoxCalcSM.Name);
  const bool PCP = Frame->Checked(CheckBoxCalcPCP.Name);
  const bool PFP = Frame->Checked(CheckBoxCalcPFP.Name);
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  FCalcStatMoments = SM;
  FCalcPeakContourParams = PCP;
  FCalcPeakFrameParams = PFP;
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

void TAlgPostPeakParams::Reset() {
  TFrameAlgParams* Frame = GetParamFrame();
  if (!Frame) return;
  Frame->SetChecked(CheckBoxCalcSM.Name, FCalcStatMoments);
  Frame->SetChecked(CheckBoxCalcPCP.Name, FCalcPeakContourParams);
  Frame->SetChecked(CheckBoxCalcPFP.Name, FCalcPeakFrameParams);
}

void TAlgPostPeakParams::ProcessData(TDataObject*, TDataObject* AOutput) {
  auto* Zone = dynamic_cast<TDataCurveZone*>(AOutput);
  if (!Zone) return;
  // All three result groups are removed before any check, so a failure leaves none of the old
  // results behind.
  Zone->SetStatMoments(nullptr);
  Zone->SetPeakContourParams(nullptr);
  Zone->SetPeakFrameParams(nullptr);
  const TDataCurvePointsXY* Diff = Zone->CurveZoneDiff();
  const int32_t N = Diff ? Diff->Count() : 0;
  // The difference curve is required; a missing or empty one is an error.
  if (N <= 0) throw EDataAlgorithmsPost(SAlgPostPureSignalNotFound);
  const auto Count = static_cast<size_t>(N);
  std::span<const double> X = Values(*Diff->X(), Count);
  std::span<const double> Y = Values(*Diff->Y(), Count);
  // The numerics take the signal in ascending X.
  std::vector<double> SortedX, SortedY;
  // Only unordered X is copied and sorted; data already ascending is used in place.
  if (!IsAscending(X)) {
    CheckFinite(X);  // a NaN would leave the order undefined
    std::vector<size_t> Order(Count);
    std::iota(Order.begin(), Order.end(), size_t{0});
    // The sort is stable, so points with equal X keep their order: X {2,1,1} with Y {a,b,c}
    // becomes X {1,1,2} with Y {b,c,a}.
    std::ranges::stable_sort(Order, [&X](size_t A, size_t B) { return X[A] < X[B]; });
    SortedX.reserve(Count);
    SortedY.reserve(Count);
    for (size_t I : Order) {
      SortedX.push_back(X[I]);
      SortedY.push_back(Y[I]);
    }
    // The spans now view the sorted copies, which live until the function returns.
    X = SortedX;
    Y = SortedY;
  }
  // With no group requested nothing is computed, though the old results were already removed and
  // any sorting already ran.
  if (!FCalcStatMoments && !FCalcPeakContourParams && !FCalcPeakFrameParams) return;
  // Checked once for every group; the maximum found once for the two that need it.
  const TPeakSignal Signal(X, Y);
  // One group at a time: a failing group leaves the ones before it installed.
  if (FCalcStatMoments)
    InstallGroup<TDataStatMoments>([&] { return Signal.StatMoments(); },
                                   [Zone](auto AObject) { Zone->SetStatMoments(std::move(AObject)); });
  // The two fractions passed to ContourParam are fixed here and are not parameters of the
  // algorithm.
  if (FCalcPeakContourParams)
    InstallGroup<TDataPeakContourParams>([&] { return Signal.ContourParam(0.2, 0.8); },
                                         [Zone](auto AObject) { Zone->SetPeakContourParams(std::move(AObject)); });
  // Frame parameters come last; if this group throws, the groups before it stay installed.
  if (FCalcPeakFrameParams)
    InstallGroup<TDataPeakFrameParams>([&] { return Signal.FrameParam(); },
                                       [Zone](auto AObject) { Zone->SetPeakFrameParams(std::move(AObject)); });
}

}  // namespace vlx
