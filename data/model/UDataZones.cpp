/*
 * Implements zones: named intervals from BoundLeft to BoundRight, laid over every experiment's
 * curves. A TDataZone owns an experiment-zone list that mirrors its experiment source, with one
 * experiment zone per experiment and one curve zone per source curve. It also owns a default
 * marker, a current marker (FMarker), a pre-algorithm list and an optional AlgTrans, and it
 * rebuilds and processes the mirror whenever its bounds change. TDataZoneList gives each zone the
 * shared experiment source (Attach) before the zone is built, and keeps the active index and
 * case-insensitive unique names. It also recounts the Visible/Processed/Selected check states and
 * forwards item messages under code + ZoneListItemOffset, which the link classes decode back into
 * events.
 */
#include "UDataZones.h"

#include "UDataUtils.h"
#include "UClassDictionary.h"
#include "UDataAlgorithms.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataMarkers.h"
#include "UDataStore.h"
#include "UFormat.h"
#include "UMath.h"
#include "UTextUtils.h"

#include <algorithm>
#include <utility>
#include <unordered_map>
#include <unordered_set>

namespace vlx {

namespace {

// A curve zone list's average locked for the scope.
class TAverageLock {
public:
  // Each lock taken here is matched by exactly one UnlockAverage when the scope ends, on a normal
  // exit or a throw.
  explicit TAverageLock(TDataCurveZoneList& AList) : FList(AList) { FList.LockAverage(); }
  // The destructor is noexcept(false) so that an error raised by the unlock can still propagate on
  // a normal exit. The in-flight exception count is compared with the one captured at construction
  // rather than with zero, so a lock made inside a catch handler still counts as a normal exit.
  ~TAverageLock() noexcept(false) {
    // An unwinding exception wins: the recount it would trigger is not run then.
    if (std::uncaught_exceptions() > FUncaught) {
      // A second exception escaping during unwinding would call std::terminate, so any error from
      // the unlock is swallowed here.
      try {
        FList.UnlockAverage();
      } catch (...) {
      }
    } else {
      FList.UnlockAverage();
    }
  }
  // A copy would unlock the same list a second time.
  TAverageLock(const TAverageLock&) = delete;
  TAverageLock& operator=(const TAverageLock&) = delete;

private:
  TDataCurveZoneList& FList;
  // The number of exceptions in flight when the lock was taken. A higher count in the destructor
  // means the scope is being left by a throw.
  int FUncaught = std::uncaught_exceptions();
};

// Returns the first SDataZoneDefaultName formatted with N, counting up from AStart, that no zone
// of the list has without regard to case (-1 checks the whole list). For example, with AStart 3
// and the names for 3 and 4 taken, the name for 5 is returned.
std::string FirstFreeZoneName(const TDataZoneList& AList, uint32_t AStart) {
  for (uint64_t N = AStart;; ++N) {
    std::string Name = Format(SDataZoneDefaultName, static_cast<unsigned>(N));
    if (AList.IsUniqueName(Name, -1)) return Name;
  }
}

}  // namespace

// ---- TDataZone ----

const TClassInfo& TDataZone::ClassInfo() {
  using T = TDataZone;
  // Built once, on first call, as a function-local static. The published numbers need not follow
  // the listing order: UniqueID carries 15. BoundSize and MultiMarkerFlag are registered as
  // Public, without a number.
  static const TClassInfo Info(
      TClassBuilder<T>("TDataZone", &TDataObject::ClassInfo())
          .ClassID(10004)
          .Published<&TDataObject::UniqueID, &TDataObject::SetUniqueID>("UniqueID", 15)
          .Published<&T::Name, &T::SetName>("Name", 1)
          .Published<&T::BoundLeft, &T::SetBoundLeft>("BoundLeft", 2)
          .Published<&T::BoundRight, &T::SetBoundRight>("BoundRight", 3)
          .Published<&T::DefaultMarker, &T::SetDefaultMarker>("DefaultMarker", 4)
          .Published<&T::ExpZoneList, &T::SetExpZoneList>("ExpZoneList", 5)
          .Published<&T::AlgorithmsPreList, &T::SetAlgorithmsPreList>("AlgorithmsPreList", 6)
          .Published<&T::VerticalPosition, &T::SetVerticalPosition>("VerticalPosition", 7)
          .Published<&T::OriginLinesVisible, &T::SetOriginLinesVisible>("OriginLinesVisible", 8)
          .Published<&T::SmoothedLinesVisible, &T::SetSmoothedLinesVisible>("SmoothedLinesVisible", 9)
          .Published<&T::BaseLinesVisible, &T::SetBaseLinesVisible>("BaseLinesVisible", 10)
          .Published<&T::DiffLinesVisible, &T::SetDiffLinesVisible>("DiffLinesVisible", 11)
          .Published<&T::ZoneColor, &T::SetZoneColor>("ZoneColor", 12)
          .Published<&T::MarkerVisible, &T::SetMarkerVisible>("MarkerVisible", 13)
          .Published<&T::UseSmoothedSource, &T::SetUseSmoothedSource>("UseSmoothedSource", 14)
          .Published<&T::CurvesShiftEnabled, &T::SetCurvesShiftEnabled>("CurvesShiftEnabled", 16)
          .Published<&T::CurvesShift, &T::SetCurvesShift>("CurvesShift", 17)
          .Published<&T::ConjPointsVisible, &T::SetConjPointsVisible>("ConjPointsVisible", 18)
          .Published<&T::AlgTrans, &T::SetAlgTrans>("AlgTrans", 19)
          .Public<&T::BoundSize, &T::SetBoundSize>("BoundSize")
          .Public<&T::MultiMarkerFlag>("MultiMarkerFlag")
          .Take());
  return Info;
}

// The list and default-marker setters turn null into a fresh object that is owned and wired to
// ChildHandler, so these members are never null after construction. FAlgTrans is not set here.
TDataZone::TDataZone(TDataObject* AOwner) : TDataObject(AOwner), FStaticID(StaticIDOf("TDataZone")) {
  SetExpZoneList(nullptr);
  SetAlgorithmsPreList(nullptr);
  auto Default = std::make_unique<TDataMarker>();
  Default->SetName(SDataZoneMarkerName);
  SetDefaultMarker(std::move(Default));
  // The current marker is owned directly and wired by hand. Its messages reach ChildDataChange and
  // are pushed to the selection from there.
  FMarker = std::make_unique<TDataMarker>(this);
  FMarker->SetOnDataChange(ChildHandler());
}

// Explicit resets fix the teardown order regardless of declaration order. AlgTrans and the default
// marker go before the experiment zones, and FMarker goes last.
TDataZone::~TDataZone() {
  // References first: nothing torn down below may reach the experiments through this zone.
  FExpSource = nullptr;
  FAlgTrans.reset();
  FDefaultMarker.reset();
  FExpZoneList.reset();
  FAlgorithmsPreList.reset();
  FMarker.reset();
}

// Takes ownership of AValue. Null installs a fresh marker, so FDefaultMarker is never null. Unlike
// SetAlgTrans, this setter sends no change message of its own.
void TDataZone::SetDefaultMarker(std::unique_ptr<TDataMarker> AValue) {
  if (AValue && AValue.get() == FDefaultMarker.get()) {
    // The object is already owned by FDefaultMarker. Releasing it keeps this second unique_ptr
    // from deleting the live marker.
    AValue.release();
    return;
  }
  // A null value becomes a blank marker rather than leaving the zone without one.
  if (!AValue) AValue = std::make_unique<TDataMarker>();
  AValue->SetOwner(this);
  AValue->SetOnDataChange(ChildHandler());
  FDefaultMarker = std::move(AValue);
}

// Same ownership rules as SetDefaultMarker. The list is also told its zone, which it needs before
// the zone builds experiment zones into it.
void TDataZone::SetExpZoneList(std::unique_ptr<TDataExpZoneList> AValue) {
  if (AValue && AValue.get() == FExpZoneList.get()) {
    AValue.release();
    return;
  }
  if (!AValue) AValue = std::make_unique<TDataExpZoneList>();
  AValue->SetOwner(this);
  AValue->SetOnDataChange(ChildHandler());
  AValue->SetZone(this);
  FExpZoneList = std::move(AValue);
}

// Same ownership rules as SetDefaultMarker: the pre-algorithm list is never null, and installing
// one sends no message.
void TDataZone::SetAlgorithmsPreList(std::unique_ptr<TDataAlgorithmPreList> AValue) {
  if (AValue && AValue.get() == FAlgorithmsPreList.get()) {
    AValue.release();
    return;
  }
  if (!AValue) AValue = std::make_unique<TDataAlgorithmPreList>();
  AValue->SetOwner(this);
  AValue->SetOnDataChange(ChildHandler());
  FAlgorithmsPreList = std::move(AValue);
}

// AlgTrans is the one optional child: null is kept as null. Replacing it destroys the old object
// and sends pcZoneAlgTrans.
void TDataZone::SetAlgTrans(std::unique_ptr<TDataAlgorithmTrans> AValue) {
  if (AValue && AValue.get() == FAlgTrans.get()) {
    AValue.release();
    return;
  }
  // Null replacing null is no change and sends nothing.
  if (!AValue && !FAlgTrans) return;
  if (AValue) {
    AValue->SetOwner(this);
    AValue->SetOnDataChange(ChildHandler());
  }
  FAlgTrans = std::move(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcZoneAlgTrans);
}

// The store is reached only through an owning zone list. A free zone, or one owned by anything
// else, has none, and AutoRecalc then treats it as always on.
TDataStore* TDataZone::DataStore() const {
  auto* L = dynamic_cast<TDataZoneList*>(Owner());
  return L ? L->DataStore() : nullptr;
}

// While loading, an empty name is ignored and RepairNames fills it in later. Otherwise an empty
// name raises EDataZone, and so does a name another zone of the list holds. The SameText test lets
// a zone change only the case of its own name (for example "Peak" to "PEAK"), because IsUniqueName
// with -1 also checks the zone itself.
void TDataZone::SetName(std::string AValue) {
  if (Loading() && AValue.empty()) return;
  auto* L = dynamic_cast<TDataZoneList*>(Owner());
  if (AValue.empty() || (L && !SameText(AValue, FName) && !L->IsUniqueName(AValue, -1)))
    throw EDataZone(SDataZoneNameNotUnique);
  // Identical text: no message.
  if (AValue == FName) return;
  FName = std::move(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcZoneName);
}

// Positions are compared with SamePosition's tolerance. Outside loading, a change moves the
// default marker and rebuilds every experiment zone, which drops earlier processing results. While
// loading, only the field is stored.
void TDataZone::SetBoundLeft(double AValue) {
  if (SamePosition(AValue, FBoundLeft)) return;
  FBoundLeft = AValue;
  // While loading, the stored markers and experiment zones are kept, and ZoneList ReadData later
  // rebuilds any that do not match.
  if (!Loading()) {
    SetDefaultMarkerFromBounds();
    FormZoneFromExpSource();
  }
  SendDataChangeNotifyMessageID(FStaticID, pcZoneBoundLeft);
}

void TDataZone::SetBoundRight(double AValue) {
  if (SamePosition(AValue, FBoundRight)) return;
  FBoundRight = AValue;
  if (!Loading()) {
    SetDefaultMarkerFromBounds();
    FormZoneFromExpSource();
  }
  SendDataChangeNotifyMessageID(FStaticID, pcZoneBoundRight);
}

// Sets both bounds inside one update bracket, so the marker and the rebuild run once instead of
// twice. No pcZoneBoundLeft or pcZoneBoundRight message is sent here, and unlike the single
// setters this also runs during loading.
void TDataZone::SetBounds(double ABoundLeft, double ABoundRight) {
  if (SamePosition(ABoundLeft, FBoundLeft) && SamePosition(ABoundRight, FBoundRight)) return;
  BeginUpdate();
  try {
    FBoundLeft = ABoundLeft;
    FBoundRight = ABoundRight;
    SetDefaultMarkerFromBounds();
    FormZoneFromExpSource();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Shared by the plain property setters. Floating-point fields are compared with SamePosition,
// everything else with ==, and the message code is sent only on a real change.
template <typename T>
void TDataZone::SetField(T& AField, T AValue, int32_t ACode) {
  if constexpr (std::is_floating_point_v<T>) {
    if (SamePosition(AField, AValue)) return;
  } else {
    if (AField == AValue) return;
  }
  AField = AValue;
  SendDataChangeNotifyMessageID(FStaticID, ACode);
}

void TDataZone::SetVerticalPosition(double AValue) { SetField(FVerticalPosition, AValue, pcZoneVerticalPosition); }
void TDataZone::SetOriginLinesVisible(bool AValue) { SetField(FOriginLinesVisible, AValue, pcZoneOriginLinesVisible); }
void TDataZone::SetSmoothedLinesVisible(bool AValue) {
  SetField(FSmoothedLinesVisible, AValue, pcZoneSmoothedLinesVisible);
}
void TDataZone::SetBaseLinesVisible(bool AValue) { SetField(FBaseLinesVisible, AValue, pcZoneBaseLinesVisible); }
void TDataZone::SetDiffLinesVisible(bool AValue) { SetField(FDiffLinesVisible, AValue, pcZoneDiffLinesVisible); }
void TDataZone::SetZoneColor(int32_t AValue) { SetField(FZoneColor, AValue, pcZoneZoneColor); }
void TDataZone::SetMarkerVisible(bool AValue) { SetField(FMarkerVisible, AValue, pcZoneMarkerVisible); }
void TDataZone::SetUseSmoothedSource(bool AValue) { SetField(FUseSmoothedSource, AValue, pcZoneUseSmoothedSource); }
void TDataZone::SetCurvesShiftEnabled(bool AValue) { SetField(FCurvesShiftEnabled, AValue, pcZoneCurvesShiftEnabled); }
void TDataZone::SetCurvesShift(int32_t AValue) { SetField(FCurvesShift, AValue, pcZoneCurvesShift); }
void TDataZone::SetConjPointsVisible(bool AValue) { SetField(FConjPointsVisible, AValue, pcZoneConjPointsVisible); }

// Set only by the marker synchronisation below. It tells whether the selected curve zones have
// differing markers.
void TDataZone::SetMultiMarkerFlag(bool AValue) { SetField(FMultiMarkerFlag, AValue, pcZoneMultiMarkerFlag); }

// The store's psZoneSmoothing switch must be on. If the zone reads the smoothed source and has no
// pre algorithms of its own, psWholeSmoothing must be on as well. For example, UseSmoothedSource
// true, 0 pre algorithms and whole smoothing off gives false.
bool TDataZone::AutoRecalc() const {
  TDataStore* S = DataStore();
  if (!S) return true;
  if (!S->AutoRecalc(psZoneSmoothing)) return false;
  return !(FUseSmoothedSource && FAlgorithmsPreList->Count() == 0 && !S->AutoRecalc(psWholeSmoothing));
}

// -- aggregates --

TCheckState& TDataZone::Cache(TKind AKind) {
  // Maps a kind to its cached aggregate field.
  return AKind == TKind::Visible ? FVisible : AKind == TKind::Processed ? FProcessed : FSelected;
}

// Folds the experiment zones' states through a TCheckStateCounter. For Selected, only experiment
// zones whose Processed is not csUnchecked take part.
TCheckState TDataZone::Compute(TKind AKind) {
  TCheckStateCounter Counter;
  for (int I = 0; I < FExpZoneList->Count(); ++I) {
    TDataExpZone* EZ = FExpZoneList->Items(I);
    if (AKind == TKind::Visible) Counter.Add(EZ->Visible());
    else if (AKind == TKind::Processed) Counter.Add(EZ->Processed());
    else if (EZ->Processed() != csUnchecked) Counter.Add(EZ->Selected());
  }
  return Counter.Result();
}

// These getters are not const: each recounts from the experiment zones and refreshes the cache.
// Callers read the cached field first and compare it with the getter's result to detect a change.
TCheckState TDataZone::Visible() { return FVisible = Compute(TKind::Visible); }
TCheckState TDataZone::Processed() { return FProcessed = Compute(TKind::Processed); }
TCheckState TDataZone::Selected() { return FSelected = Compute(TKind::Selected); }

// Pushes the state to every experiment zone and caches the normalised value. The message is sent
// even when nothing changed.
void TDataZone::SetVisible(TCheckState AValue) {
  for (int I = 0; I < FExpZoneList->Count(); ++I) FExpZoneList->Items(I)->SetVisible(AValue);
  FVisible = NormalisedCheckState(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcZoneVisible);
}

void TDataZone::SetProcessed(TCheckState AValue) {
  for (int I = 0; I < FExpZoneList->Count(); ++I) FExpZoneList->Items(I)->SetProcessed(AValue);
  FProcessed = NormalisedCheckState(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcZoneProcessed);
}

// Old is the cached value from the last recount. The message goes only when the fresh count
// differs, and the marker follows the new selection first.
void TDataZone::SetSelected(TCheckState AValue) {
  TCheckState Old = FSelected;
  for (int I = 0; I < FExpZoneList->Count(); ++I) FExpZoneList->Items(I)->SetSelected(AValue);
  SynchronizeMarkerFromSelection();
  if (Selected() != Old) SendDataChangeNotifyMessageID(FStaticID, pcZoneSelected);
  auto* L = dynamic_cast<TDataZoneList*>(Owner());
  // In single-zone mode (the list does not allow multi-selection and the source does not
  // IgnoreMZS), every other zone's selection is cleared.
  if (L && !L->MultiZoneSelection() && !(FExpSource && FExpSource->IgnoreMZS())) L->RemoveSelection(L->IndexOf(this));
}

// -- building --

void TDataZone::SetDefaultMarkerFromBounds() {
  // The default marker is inset by 20% of the zone's width on each side. For example, bounds
  // 10..20 give size 10 and a marker of 12..18.
  double Size = FBoundRight - FBoundLeft;
  FDefaultMarker->SetBounds(FBoundLeft + 0.2 * Size, FBoundRight - 0.2 * Size);
}

// Rebuilds the experiment zones from the source inside one update bracket. Each experiment zone's
// BaseLine/PeakParams algorithms are cloned and kept by UniqueID, the list is cleared, and one
// experiment zone per experiment plus one curve zone per source curve is added back. A kept
// template returns only to an experiment zone with the same UniqueID; templates of vanished
// experiments are dropped.
void TDataZone::FormZoneFromExpSource() {
  if (!FExpSource) return;
  BeginUpdate();
  try {
    // The algorithm choices of each experiment zone survive the rebuild.
    struct TTemplates {
      std::unique_ptr<TDataAlgorithmPost> BaseLine, PeakParams;
    };
    std::vector<std::pair<uint32_t, TTemplates>> Kept;
    for (int I = 0; I < FExpZoneList->Count(); ++I) {
      TDataExpZone* EZ = FExpZoneList->Items(I);
      TTemplates T;
      if (EZ->AlgBaseLine()) T.BaseLine = CloneAlgorithmAs(*EZ->AlgBaseLine());
      if (EZ->AlgPeakParams()) T.PeakParams = CloneAlgorithmAs(*EZ->AlgPeakParams());
      // Only experiment zones that hold at least one template are remembered.
      if (T.BaseLine || T.PeakParams) Kept.emplace_back(EZ->UniqueID(), std::move(T));
    }
    // Clearing destroys every curve zone with its marker and results. AddCurve below makes them
    // anew and runs their pre stage.
    FExpZoneList->Clear();
    for (int E = 0; E < FExpSource->Count(); ++E) {
      AddExp();
      // AddExp appends, so the new experiment zone sits at index E, and it already carries
      // experiment E's UniqueID from InsertExp.
      TDataExpZone* EZ = FExpZoneList->Items(E);
      for (auto& [ID, T] : Kept)
        if (ID == EZ->UniqueID()) {
          EZ->SetAlgBaseLine(std::move(T.BaseLine));
          EZ->SetAlgPeakParams(std::move(T.PeakParams));
        }
      // Held across the whole curve loop, so the curve-zone average is not recounted after every
      // added curve but once, when this lock ends.
      TAverageLock Lock(*EZ->CurvesZone());
      for (int C = 0; C < FExpSource->Items(E)->CurvesSource()->Count(); ++C) AddCurve(E);
    }
    FExpZoneList->RefindFone();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

namespace {

// A new curve zone as the zone makes it: the default marker's copy and the experiment zone's templates.
std::unique_ptr<TDataCurveZone> NewCurveZone(const TDataMarker& ADefaultMarker, const TDataExpZone& AExpZone) {
  // Each curve zone gets its own marker copy and its own algorithm clones, so editing a curve zone
  // never touches the experiment zone's templates.
  auto CZ = std::make_unique<TDataCurveZone>();
  CZ->Marker()->Assign(ADefaultMarker);
  if (AExpZone.AlgBaseLine()) CZ->SetAlgBaseLine(CloneAlgorithmAs(*AExpZone.AlgBaseLine()));
  if (AExpZone.AlgPeakParams()) CZ->SetAlgPeakParams(CloneAlgorithmAs(*AExpZone.AlgPeakParams()));
  return CZ;
}

}  // namespace

// An experiment index outside the experiment-zone list is ignored without error. The new curve
// zone is processed right away through ProcessDataPreCurve.
void TDataZone::AddCurve(int AExpIndex) {
  if (AExpIndex < 0 || AExpIndex >= FExpZoneList->Count()) return;
  TDataExpZone* EZ = FExpZoneList->Items(AExpIndex);
  auto CZ = NewCurveZone(*FDefaultMarker, *EZ);
  // The average is counted once the new member has its curve.
  TAverageLock Lock(*EZ->CurvesZone());
  // Ownership is released only after Add returns, so a throw inside Add still lets the unique_ptr
  // delete the new curve zone.
  int Index = EZ->CurvesZone()->Add(CZ.get());
  CZ.release();
  ProcessDataPreCurve(AExpIndex, Index);
}

// Same as AddCurve, at ACurveIndex. The curve index is not checked here: the list's Insert gets it
// as given.
void TDataZone::InsertCurve(int AExpIndex, int ACurveIndex) {
  if (AExpIndex < 0 || AExpIndex >= FExpZoneList->Count()) return;
  TDataExpZone* EZ = FExpZoneList->Items(AExpIndex);
  auto CZ = NewCurveZone(*FDefaultMarker, *EZ);
  TAverageLock Lock(*EZ->CurvesZone());
  EZ->CurvesZone()->Insert(ACurveIndex, CZ.get());
  CZ.release();
  ProcessDataPreCurve(AExpIndex, ACurveIndex);
}

// Only the experiment index is checked here. ACurveIndex goes to the curve-zone list's Delete as
// given.
void TDataZone::DeleteCurve(int AExpIndex, int ACurveIndex) {
  if (AExpIndex < 0 || AExpIndex >= FExpZoneList->Count()) return;
  FExpZoneList->Items(AExpIndex)->CurvesZone()->Delete(ACurveIndex);
}

void TDataZone::AddExp() { InsertExp(FExpZoneList->Count()); }

// The experiment zone takes the UniqueID of the experiment at the same position, and
// FormZoneFromExpSource matches the kept templates by that UniqueID. Without a source, or with the
// index outside it, the new zone keeps its own identity.
void TDataZone::InsertExp(int AExpIndex) {
  auto EZ = std::make_unique<TDataExpZone>();
  // Experiment zone i carries the identity of experiment i.
  if (FExpSource && AExpIndex >= 0 && AExpIndex < FExpSource->Count())
    EZ->SetUniqueID(FExpSource->Items(AExpIndex)->UniqueID());
  EZ->CurvesZone()->CurveAverage()->Marker()->Assign(*FDefaultMarker);
  TDataExpZone* Raw = EZ.get();
  // An index equal to Count appends; any other index inserts. The unique_ptr releases only after
  // the list holds the zone.
  if (AExpIndex == FExpZoneList->Count()) FExpZoneList->Add(Raw);
  else FExpZoneList->Insert(AExpIndex, Raw);
  EZ.release();
}

void TDataZone::DeleteExp(int AExpIndex) { FExpZoneList->Delete(AExpIndex); }

// Returns null, rather than raising, when there is no source or either index is out of range.
TDataCurveSource* TDataZone::SourceCurveAt(int AExpIndex, int ACurveIndex) const {
  if (!FExpSource || AExpIndex < 0 || AExpIndex >= FExpSource->Count()) return nullptr;
  TDataCurveSourceList* Curves = FExpSource->Items(AExpIndex)->CurvesSource();
  if (ACurveIndex < 0 || ACurveIndex >= Curves->Count()) return nullptr;
  return Curves->Items(ACurveIndex);
}

TDataCurvePointsXY* TDataZone::GetCurveSource(int AExpIndex, int ACurveIndex) const {
  TDataCurveSource* C = SourceCurveAt(AExpIndex, ACurveIndex);
  return C ? C->CurveSource() : nullptr;
}

// Gives the smoothed CurvePre of the source only when the zone uses the smoothed source and has no
// pre algorithms. Otherwise it gives the raw curve, the same condition AutoRecalc checks against
// psWholeSmoothing.
TDataCurvePointsXY* TDataZone::GetCurveSourcePre(int AExpIndex, int ACurveIndex) const {
  TDataCurveSource* C = SourceCurveAt(AExpIndex, ACurveIndex);
  if (!C) return nullptr;
  if (!FUseSmoothedSource || FAlgorithmsPreList->Count() > 0) return C->CurveSource();
  return C->CurvePre();
}

// Gives the index range of points that fall inside the bounds, as First and Count. The result is
// 0,0 when the X and Y counts differ. For example, I1 = 2 and I2 = 5 give First 2 and Count 4; I1
// > I2 gives Count 0.
void TDataZone::ZoneCut(const TDataCurvePointsXY& ASource, int32_t& AFirst, int32_t& ACount) const {
  AFirst = ACount = 0;
  const TDataCurvePoints& X = *ASource.X();
  if (X.Count() != ASource.Y()->Count()) return;
  int32_t I1 = X.SortedIndexOf(FBoundLeft);
  int32_t I2 = X.SortedIndexOf(FBoundRight);
  // A zone that starts right of the last point cuts nothing.
  if (I1 == X.Count() - 1 && FBoundLeft > X[I1]) I2 = -1;
  // A negative left index is clamped to the first point.
  if (I1 < 0) I1 = 0;
  if (I1 <= I2) {
    AFirst = I1;
    ACount = I2 - I1 + 1;
  }
}

// -- processing --

void TDataZone::PrefetchZoneSource(int AExpIndex, int ACurrent, int ANext) const {
  const TDataCurvePointsXY* Current = GetCurveSourcePre(AExpIndex, ACurrent);
  const TDataCurvePointsXY* Next = GetCurveSourcePre(AExpIndex, ANext);
  if (!Current || !Next) return;
  int32_t First, N;
  ZoneCut(*Current, First, N);
  const auto From = static_cast<size_t>(First);
  for (const TDataCurvePoints* P : {Next->X(), Next->Y()}) {
    // std::as_const picks the const Points overload, so the arrays are only read.
    std::span<const double> Values = std::as_const(*P).Points();
    // The range is clipped to the array. For example, size 100, First 95 and N 10 give subspan(95,
    // 5); a First at or past the end is skipped.
    if (From < Values.size()) PrefetchArray(Values.subspan(From, std::min(Values.size() - From, static_cast<size_t>(N))));
  }
}

void TDataZone::ProcessDataPreCurve(int AExpIndex, int ACurveIndex) { RunCurveZone(AExpIndex, ACurveIndex, false); }

// Runs the pre stage of one curve zone, and with APostToo also its post stage. The average lock is
// taken before the curve index is checked, so it is released on every return path. An
// EVelorixError from the pre stage is recorded on the curve zone as etAlgPre instead of
// propagating; any other exception propagates.
void TDataZone::RunCurveZone(int AExpIndex, int ACurveIndex, bool APostToo) {
  if (!FExpSource || AExpIndex < 0 || AExpIndex >= FExpZoneList->Count()) return;
  TDataCurveZoneList* CZL = FExpZoneList->Items(AExpIndex)->CurvesZone();
  TAverageLock Lock(*CZL);
  if (ACurveIndex < 0 || ACurveIndex >= CZL->Count()) return;
  TDataCurveZone* CZ = CZL->Items(ACurveIndex);
  try {
    CZ->BeginUpdate();
    try {
      // The post steps start by dropping the base line in any case; dropped first, it is not
      // subtracted from the new smoothed curve in between.
      if (APostToo) CZ->ClearPostStage(aptBaseLine);
      CZ->ClearError();
      // The pre curve is emptied first, so with AutoRecalc off the curve zone is left with no pre
      // data rather than stale data.
      CZ->CurvePre()->SetCount(0);
      if (AutoRecalc()) {
        CZ->SetCurveZonePreFromSource();
        // The pre algorithms run in list order, each on the curve zone's pre data.
        for (int I = 0; I < FAlgorithmsPreList->Count(); ++I) FAlgorithmsPreList->Items(I)->ProcessData(CZ);
      }
    } catch (...) {
      CZ->EndUpdate();
      throw;
    }
    CZ->EndUpdate();
  } catch (const EVelorixError& E) {
    // The inner catch has already closed the curve zone's bracket before the error is recorded.
    CZ->SetError(etAlgPre, E.Message());
  }
  // The post stage runs after the bracket closes, and also when the pre stage failed.
  if (APostToo) CZ->ProcessDataAll();
}

// Runs the pre stage only for experiment/curve pairs present in both the zone and the source;
// surplus zones are skipped.
void TDataZone::ProcessDataPre() {
  if (!FExpSource) return;
  int Exps = std::min(FExpZoneList->Count(), FExpSource->Count());
  for (int E = 0; E < Exps; ++E) {
    TDataCurveZoneList* CZL = FExpZoneList->Items(E)->CurvesZone();
    TAverageLock Lock(*CZL);
    int Curves = std::min(CZL->Count(), FExpSource->Items(E)->CurvesSource()->Count());
    for (int C = 0; C < Curves; ++C) ProcessDataPreCurve(E, C);
  }
}

// Runs only the post stage for every experiment zone, with no pre stage.
void TDataZone::ProcessDataPost() {
  for (int I = 0; I < FExpZoneList->Count(); ++I) FExpZoneList->Items(I)->ProcessDataAll();
}

// Runs both stages for every curve zone that has a source curve and the post stage for the rest,
// then processes the experiment zone's average.
void TDataZone::ProcessData() {
  for (int E = 0; E < FExpZoneList->Count(); ++E) {
    TDataCurveZoneList* CZL = FExpZoneList->Items(E)->CurvesZone();
    // One bracket for the whole experiment zone: the members' messages stop at their list, and
    // whoever watches above hears of the experiment zone once, when all of it is done. Inside a
    // bracket of the caller's, that one stands.
    const bool Bracket = !CZL->DataUpdating();
    // Begin/EndProcessing stay paired on every path, including a throw.
    if (Bracket) CZL->BeginProcessing();
    try {
      {
        TAverageLock Lock(*CZL);
        // The curve zones with a source curve take both steps, any others only the post steps.
        const int WithSource = FExpSource && E < FExpSource->Count()
                                   ? std::min(CZL->Count(), FExpSource->Items(E)->CurvesSource()->Count())
                                   : 0;
        for (int C = 0; C < CZL->Count(); ++C) {
          if (C < WithSource) {
            // The next curve's data is prefetched before the current curve is processed.
            if (C + 1 < WithSource) PrefetchZoneSource(E, C, C + 1);
            RunCurveZone(E, C, true);
          } else {
            // A curve zone with no source curve keeps its pre data and only reruns the post steps.
            CZL->Items(C)->ProcessDataAll();
          }
        }
      }
      // The block above has ended, so the lock is released and the average recounted before the
      // average itself is processed.
      CZL->CurveAverage()->ProcessDataAll();
    } catch (...) {
      if (Bracket) CZL->EndProcessing();
      throw;
    }
    if (Bracket) CZL->EndProcessing();
  }
}

// -- markers --

void TDataZone::ClampMarker(TDataMarker& AMarker) const {
  // Clips the marker into the zone. For example, zone 10..20 and marker 5..25 give 10..20.
  double L = AMarker.BoundLeft(), R = AMarker.BoundRight();
  if (R > FBoundRight) R = FBoundRight;
  if (L < FBoundLeft) L = FBoundLeft;
  AMarker.SetBounds(L, R);
}

// With no selection, FMarker becomes a copy of the default marker. Otherwise it spans the union of
// the selected curve zones' markers, and the multi flag is raised when any of them differs from
// the first. For example, selected markers 2..5 and 3..6 give 2..6 with the flag set.
void TDataZone::SynchronizeMarkerFromSelection() {
  if (FMarkerUpdating) return;
  // FMarkerUpdating stops the round trip: setting FMarker sends a message that calls
  // PushMarkerToSelection, which returns at this flag.
  TFlagScope Guard(FMarkerUpdating, true);
  if (Selected() == csUnchecked) {
    FMarker->Assign(*FDefaultMarker);
    SetMultiMarkerFlag(false);
    return;
  }
  bool Any = false, Multi = false;
  double L = 0, R = 0, FirstL = 0, FirstR = 0;
  for (int E = 0; E < FExpZoneList->Count(); ++E) {
    TDataCurveZoneList* CZL = FExpZoneList->Items(E)->CurvesZone();
    for (int C = 0; C < CZL->Count(); ++C) {
      const TDataCurveZone* CZ = CZL->Items(C);
      if (!CZ->Selected()) continue;
      double BL = CZ->Marker()->BoundLeft(), BR = CZ->Marker()->BoundRight();
      if (!Any) {
        Any = true;
        L = FirstL = BL;
        R = FirstR = BR;
        continue;
      }
      if (!SamePosition(BL, FirstL) || !SamePosition(BR, FirstR)) Multi = true;
      L = std::min(L, BL);
      R = std::max(R, BR);
    }
  }
  // When nothing is selected at the curve level, L and R remain 0 from their initial values.
  FMarker->SetBounds(L, R);
  SetMultiMarkerFlag(Multi);
}

// The opposite direction to SynchronizeMarkerFromSelection. The edited marker is clamped to the
// zone. With no selection it becomes the default marker; otherwise it is copied into every
// selected curve zone and the average (if selected), and those are reprocessed.
void TDataZone::PushMarkerToSelection() {
  if (FMarkerUpdating) return;
  TFlagScope Guard(FMarkerUpdating, true);
  ClampMarker(*FMarker);
  if (Selected() == csUnchecked) {
    // The default marker's own message arrives while FMarkerUpdating is set, so ChildDataChange
    // skips clamping and syncing it.
    FDefaultMarker->Assign(*FMarker);
    return;
  }
  // With a selection, only the name reaches the default marker; its bounds stay.
  FDefaultMarker->SetName(FMarker->Name());
  for (int E = 0; E < FExpZoneList->Count(); ++E) {
    TDataCurveZoneList* CZL = FExpZoneList->Items(E)->CurvesZone();
    TAverageLock Lock(*CZL);
    auto Apply = [&](TDataCurveZone& CZ) {
      if (!CZ.Selected()) return;
      CZ.Marker()->Assign(*FMarker);
      CZ.ProcessDataAll();
    };
    for (int C = 0; C < CZL->Count(); ++C) Apply(*CZL->Items(C));
    Apply(*CZL->CurveAverage());
  }
  SetMultiMarkerFlag(false);
}

// -- notification --

void TDataZone::ChildDataChange(const TDataMessage& AMessage) {
  // Every owned child's message is forwarded under the zone's code for that child. Edits to
  // FMarker are pushed to the selection, and edits to the default marker are clamped and shown
  // when nothing is selected. Both are skipped during update brackets, and the default marker's
  // also during loading or marker sync.
  const TDataObject* S = AMessage.Sender;
  if (S == FMarker.get()) {
    // A pcBeginUpdate message is the start of a marker bracket, so it is not pushed.
    if (!DataUpdating() && AMessage.pcID != pcBeginUpdate) PushMarkerToSelection();
    SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, pcZoneMarker, AMessage, this, 0));
  } else if (S == FDefaultMarker.get()) {
    if (!DataUpdating() && !Loading() && AMessage.pcID != pcBeginUpdate && !FMarkerUpdating) {
      ClampMarker(*FDefaultMarker);
      if (Selected() == csUnchecked) SynchronizeMarkerFromSelection();
    }
    SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, pcZoneDefaultMarker, AMessage, this, 0));
  } else if (S == FAlgorithmsPreList.get()) {
    SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, pcZoneAlgorithmsPreList, AMessage, this, 0));
  } else if (S && S == FAlgTrans.get()) {
    SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, pcZoneAlgTrans, AMessage, this, 0));
  } else if (S == FExpZoneList.get()) {
    // Changes of the experiment zones trigger aggregate recounts only outside update brackets and
    // loading.
    if (!DataUpdating() && !Loading()) ExpZoneListChange(AMessage);
    SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, pcZoneExpZoneList, AMessage, this, 0));
  } else {
    // A sender that is none of the zone's own children is forwarded as pcUnknownSender.
    SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, pcUnknownSender, AMessage, this, 0));
  }
}

// Only item messages forwarded by the experiment-zone list count: the sender's class ID is the
// list's, and the code equals the item code + ExpZoneListItemOffset. For example, the list
// forwards pcExpZoneSelected as pcExpZoneSelected + offset.
void TDataZone::ExpZoneListChange(const TDataMessage& AMessage) {
  const TDataMessage* Item = AMessage.ChildMessage;
  if (AMessage.StaticID != TDataExpZoneList::ClassInfo().ClassID || !Item ||
      AMessage.pcID != Item->pcID + ExpZoneListItemOffset)
    return;
  auto* L = dynamic_cast<TDataZoneList*>(Owner());
  bool SingleZone = L && !L->MultiZoneSelection() && !(FExpSource && FExpSource->IgnoreMZS());
  switch (Item->pcID) {
    case pcExpZoneSelected: {
      // In single-zone mode, the other zones are cleared before this zone recounts.
      if (SingleZone) L->RemoveSelection(L->IndexOf(this));
      TCheckState Old = FSelected;
      // The message is also sent when the old state was csGrayed, even if the recount gives the
      // same state.
      if (Selected() != Old || Old == csGrayed) {
        SendDataChangeNotifyMessageID(FStaticID, pcZoneSelected);
        SynchronizeMarkerFromSelection();
      }
      break;
    }
    case pcExpZoneProcessed: {
      TCheckState Old = FProcessed;
      if (Processed() != Old || Old == csGrayed) SendDataChangeNotifyMessageID(FStaticID, pcZoneProcessed);
      TCheckState OldSelected = FSelected;
      if (Selected() != OldSelected || OldSelected == csGrayed) {
        // The default marker's message wiring is detached during the sync and restored on every
        // path, a throw included.
        FDefaultMarker->DetachDataChange();
        try {
          SynchronizeMarkerFromSelection();
        } catch (...) {
          FDefaultMarker->RestoreDataChange();
          throw;
        }
        FDefaultMarker->RestoreDataChange();
        SendDataChangeNotifyMessageID(FStaticID, pcZoneSelected);
      }
      break;
    }
    case pcExpZoneVisible: {
      TCheckState Old = FVisible;
      if (Visible() != Old || Old == csGrayed) SendDataChangeNotifyMessageID(FStaticID, pcZoneVisible);
      break;
    }
    default: break;
  }
}

// Copies only the name, vertical position and bounds; a source that is not a zone is ignored.
// SetName raises on a name already in use, and the bounds are not copied then.
void TDataZone::CopyPropsFrom(TDataObject& ASource) {
  auto* Source = dynamic_cast<TDataZone*>(&ASource);
  if (!Source) return;
  SetName(Source->FName);
  SetVerticalPosition(Source->FVerticalPosition);
  SetBounds(Source->FBoundLeft, Source->FBoundRight);
}

void TDataZone::BeginUpdate() { BeginUpdateAs(FStaticID); }

// The default marker is clamped to the bounds before the bracket closes. EndUpdateAs runs even if
// the clamp throws.
void TDataZone::EndUpdate() {
  try {
    ClampMarker(*FDefaultMarker);
  } catch (...) {
    EndUpdateAs(FStaticID);
    throw;
  }
  EndUpdateAs(FStaticID);
}

// The whole read sits in one update bracket; afterwards FMarker is rebuilt from the selection that
// was read.
void TDataZone::ReadData(TDataReader& AReader) {
  BeginUpdate();
  try {
    TDataObject::ReadData(AReader);
    // Called for its side effect: the cached FSelected is refreshed from the loaded experiment
    // zones.
    Selected();
    SynchronizeMarkerFromSelection();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---- TDataZoneList ----

const TClassInfo& TDataZoneList::ClassInfo() {
  using T = TDataZoneList;
  static const TClassInfo Info(TClassBuilder<T>("TDataZoneList", &TDataObjectList::ClassInfo())
                                   .ClassID(10005)
                                   .Published<&T::ActiveZoneIndex, &T::SetActiveZoneIndex>("ActiveZoneIndex", 1)
                                   .Take());
  return Info;
}

TDataZoneList::TDataZoneList(TDataObject* AOwner)
    : TDataObjectList(AOwner), FOwnStaticID(StaticIDOf("TDataZoneList")) {}

// The store is the list's owner; a list without one reports null.
TDataStore* TDataZoneList::DataStore() const { return dynamic_cast<TDataStore*>(Owner()); }

// The zone takes the list's experiment source, which FormZoneFromExpSource reads.
void TDataZoneList::Attach(TDataZone* AZone) { AZone->SetExpSource(FExpSource); }

// Runs after the base list holds the zone, so the zone reaches the store and its switches when it
// builds. The new name replaces any name the zone had.
void TDataZoneList::ZoneAdded(int AIndex, TDataZone* AZone) {
  (void)AIndex;
  // Built once it is in the document, so that the document's switches apply.
  AZone->FormZoneFromExpSource();
  // The default name counts up from the zone's UniqueID to the first one no zone holds.
  AZone->SetName(FirstFreeZoneName(*this, AZone->UniqueID()));
}

// Attached before the base add, so the zone has its source when ZoneAdded builds it.
int TDataZoneList::Add(TDataZone* AZone) {
  VLX_ASSERT(AZone != nullptr, "data\\UDataZones");
  Attach(AZone);
  int Index = TDataObjectList::Add(AZone);
  ZoneAdded(Index, AZone);
  return Index;
}

// An index equal to Count is allowed and appends.
void TDataZoneList::Insert(int AIndex, TDataZone* AZone) {
  VLX_ASSERT(AZone != nullptr, "data\\UDataZones");
  CheckIndex(AIndex, Count() + 1);
  Attach(AZone);
  TDataObjectList::Insert(AIndex, AZone);
  // The active zone stays the same zone.
  if (FActiveZoneIndex >= AIndex) {
    // The active index moves with its zone. For example, with active 2 an insert at 1 makes it 3;
    // -1 is never shifted.
    ++FActiveZoneIndex;
    SendDataChangeNotifyMessageID(FOwnStaticID, pcZoneListActiveZoneIndex);
  }
  ZoneAdded(AIndex, AZone);
}

// The base AddOwned takes the unique_ptr; Raw stays valid because the list now owns the zone.
TDataZone* TDataZoneList::AddNew() {
  auto Z = std::make_unique<TDataZone>();
  TDataZone* Raw = Z.get();
  Attach(Raw);
  int Index = TDataObjectList::AddOwned(std::move(Z));
  ZoneAdded(Index, Raw);
  return Raw;
}

// The index is checked before allocating. Ownership passes to the list once Insert returns.
TDataZone* TDataZoneList::InsertNew(int AIndex) {
  CheckIndex(AIndex, Count() + 1);
  auto Z = std::make_unique<TDataZone>();
  TDataZone* Raw = Z.get();
  Insert(AIndex, Raw);
  Z.release();
  return Raw;
}

// Keeps the same zone active where possible. With 5 zones: active 2, delete 1 gives 1 (same zone).
// Active 4, delete 1 moves it to 3 before the delete (same zone). Active 4, delete 4 gives 3 (the
// previous zone). Active 2, delete 2 keeps 2, now the next zone, and only sends the message.
void TDataZoneList::Delete(int AIndex) {
  CheckIndex(AIndex, Count());
  // Computed before anything moves, from the count before the delete.
  bool Before = AIndex < FActiveZoneIndex && FActiveZoneIndex < Count() - 1;
  // A last-place active zone steps back one; for a single zone this gives -1.
  if (FActiveZoneIndex >= Count() - 1) SetActiveZoneIndex(Count() - 2);
  TDataObjectList::Delete(AIndex);
  // The active zone came after the deleted one, so its index drops by one.
  if (Before) {
    --FActiveZoneIndex;
    SendDataChangeNotifyMessageID(FOwnStaticID, pcZoneListActiveZoneIndex);
  } else if (AIndex == FActiveZoneIndex) {
    SendDataChangeNotifyMessageID(FOwnStaticID, pcZoneListActiveZoneIndex);
  }
}

// While loading, any value is taken and ClampActiveZoneIndex fixes it afterwards. Otherwise only a
// different value from -1 to Count-1 is accepted; anything else is ignored without error.
void TDataZoneList::SetActiveZoneIndex(int32_t AValue) {
  if (Loading() || (AValue != FActiveZoneIndex && AValue >= -1 && AValue < Count())) {
    FActiveZoneIndex = AValue;
    SendDataChangeNotifyMessageID(FOwnStaticID, pcZoneListActiveZoneIndex);
  }
}

// Null for -1 or for an index left out of range.
TDataZone* TDataZoneList::ActiveZone() const {
  return FActiveZoneIndex >= 0 && FActiveZoneIndex < Count() ? Items(FActiveZoneIndex) : nullptr;
}

// An out-of-range index becomes -1, with a message.
void TDataZoneList::ClampActiveZoneIndex() {
  if (FActiveZoneIndex < -1 || FActiveZoneIndex >= Count()) {
    FActiveZoneIndex = -1;
    SendDataChangeNotifyMessageID(FOwnStaticID, pcZoneListActiveZoneIndex);
  }
}

// These broadcast the structure change to every zone; each zone ignores indices outside its own
// experiment zones.
void TDataZoneList::AddCurves(int AExpIndex) {
  for (int I = 0; I < Count(); ++I) Items(I)->AddCurve(AExpIndex);
}
void TDataZoneList::InsertCurves(int AExpIndex, int ACurveIndex) {
  for (int I = 0; I < Count(); ++I) Items(I)->InsertCurve(AExpIndex, ACurveIndex);
}
void TDataZoneList::DeleteCurves(int AExpIndex, int ACurveIndex) {
  for (int I = 0; I < Count(); ++I) Items(I)->DeleteCurve(AExpIndex, ACurveIndex);
}
void TDataZoneList::AddExp() {
  for (int I = 0; I < Count(); ++I) Items(I)->AddExp();
}
void TDataZoneList::InsertExp(int AExpIndex) {
  for (int I = 0; I < Count(); ++I) Items(I)->InsertExp(AExpIndex);
}
void TDataZoneList::DeleteExp(int AExpIndex) {
  for (int I = 0; I < Count(); ++I) Items(I)->DeleteExp(AExpIndex);
}

namespace {

// Kind 0 counts Visible, 1 counts Processed, and 2 counts Selected, but only over zones whose
// Processed is not csUnchecked.
TCheckState ZoneAggregate(const TDataZoneList& AList, int AKind) {
  TCheckStateCounter Counter;
  for (int I = 0; I < AList.Count(); ++I) {
    TDataZone* Z = AList.Items(I);
    if (AKind == 0) Counter.Add(Z->Visible());
    else if (AKind == 1) Counter.Add(Z->Processed());
    else if (Z->Processed() != csUnchecked) Counter.Add(Z->Selected());
  }
  return Counter.Result();
}

}  // namespace

// Not const: each recounts and refreshes the cache, as the zone's getters do.
TCheckState TDataZoneList::Visible() { return FVisible = ZoneAggregate(*this, 0); }
TCheckState TDataZoneList::Processed() { return FProcessed = ZoneAggregate(*this, 1); }
TCheckState TDataZoneList::Selected() { return FSelected = ZoneAggregate(*this, 2); }

void TDataZoneList::SetVisible(TCheckState AValue) {
  for (int I = 0; I < Count(); ++I) Items(I)->SetVisible(AValue);
  FVisible = NormalisedCheckState(AValue);
  SendDataChangeNotifyMessageID(FOwnStaticID, pcZoneListVisible);
}

void TDataZoneList::SetProcessed(TCheckState AValue) {
  for (int I = 0; I < Count(); ++I) Items(I)->SetProcessed(AValue);
  FProcessed = NormalisedCheckState(AValue);
  SendDataChangeNotifyMessageID(FOwnStaticID, pcZoneListProcessed);
}

// Sends a message only when the recount differs from the cached state.
void TDataZoneList::SetSelected(TCheckState AValue) {
  TCheckState Old = FSelected;
  {
    // While set, MultiZoneSelection reports true, so selecting each zone does not clear the ones
    // set before it.
    TFlagScope Ignore(FIgnoreMZS, true);
    for (int I = 0; I < Count(); ++I) Items(I)->SetSelected(AValue);
  }
  if (Selected() != Old) SendDataChangeNotifyMessageID(FOwnStaticID, pcZoneListSelected);
}

// True while ignoring, for a list without a store, or when the store allows multi-selection.
bool TDataZoneList::MultiZoneSelection() const {
  TDataStore* S = DataStore();
  return FIgnoreMZS || !S || S->MultiZoneSelection();
}

// The guard stops the recursion: clearing a zone reaches RemoveSelection again through its
// SetSelected. AIndex -1, as IndexOf gives for a zone not in the list, clears every zone.
void TDataZoneList::RemoveSelection(int AIndex) {
  if (FRemovingSelection) return;
  TFlagScope Guard(FRemovingSelection, true);
  for (int I = 0; I < Count(); ++I)
    if (I != AIndex && Items(I)->Selected() != csUnchecked) Items(I)->SetSelected(csUnchecked);
}

// Compares without regard to case with zones 0 through AToIndex inclusive, or with all zones for a
// negative or out-of-range AToIndex. For example, AToIndex 2 checks zones 0, 1 and 2.
bool TDataZoneList::IsUniqueName(const std::string& AName, int AToIndex) const {
  int Last = (AToIndex < 0 || AToIndex >= Count()) ? Count() - 1 : AToIndex;
  for (int I = 0; I <= Last; ++I)
    if (SameText(Items(I)->Name(), AName)) return false;
  return true;
}

// Single pass in list order. An empty name gets the default name, and a name already used by an
// earlier zone gets the suffix "_K". For example, "A", "a", "A" become "A", "a_1", "A_2". Renames
// go straight to FName with a pcZoneName message, bypassing SetName's check, which would reject
// the temporary clashes.
void TDataZoneList::RepairNames() {
  // The names of the earlier zones, case-folded; each base name remembers the last suffix tried.
  std::unordered_set<std::string> Earlier, All;
  std::unordered_map<std::string, int> NextSuffix;
  for (int I = 0; I < Count(); ++I) All.insert(LowerCaseText(Items(I)->Name()));
  for (int I = 0; I < Count(); ++I) {
    TDataZone* Z = Items(I);
    std::string Name = Z->Name();
    if (Name.empty()) {
      // The counter starts at the zone's UniqueID and is checked against All, so the name clashes
      // with no zone, earlier or later.
      for (uint64_t N = Z->UniqueID();; ++N) {
        Name = Format(SDataZoneDefaultName, static_cast<unsigned>(N));
        if (!All.count(LowerCaseText(Name))) break;
      }
    } else if (Earlier.count(LowerCaseText(Name))) {
      // The suffix counter is kept per lower-case base name, so a third "A" resumes after the
      // second one's suffix instead of starting over.
      int& K = NextSuffix[LowerCaseText(Name)];
      for (++K; K <= 100001; ++K) {
        std::string Candidate = Name + "_" + std::to_string(K);
        if (!Earlier.count(LowerCaseText(Candidate))) {
          Name = std::move(Candidate);
          break;
        }
      }
    }
    Earlier.insert(LowerCaseText(Name));
    All.insert(LowerCaseText(Name));
    // An unchanged name sends no message.
    if (Name == Z->Name()) continue;
    // Unique among the earlier zones; a later one that carries it is repaired in its turn.
    Z->FName = std::move(Name);
    // The message is sent under the zone's own identifier, as SetName would send it.
    Z->SendDataChangeNotifyMessageID(Z->FStaticID, pcZoneName);
  }
}

namespace {

// Whether the zone holds one experiment zone per experiment and one curve zone per curve.
bool StructureMatches(TDataZone& AZone, TDataExpList& AExps) {
  // Compares the experiment-zone count, then each experiment zone's curve-zone count, with the
  // source.
  TDataExpZoneList* EZL = AZone.ExpZoneList();
  if (EZL->Count() != AExps.Count()) return false;
  for (int E = 0; E < AExps.Count(); ++E)
    if (EZL->Items(E)->CurvesZone()->Count() != AExps.Items(E)->CurvesSource()->Count()) return false;
  return true;
}

}  // namespace

// Bracketed by begin/end update messages. After the base read, each zone is attached, its
// experiment-zone identities are synchronised, and it is rebuilt when its shape differs from the
// experiments. Then its curve zones complete their load, names are repaired and the active index
// is clamped.
void TDataZoneList::ReadData(TDataReader& AReader) {
  SendDataChangeNotifyMessageID(FOwnStaticID, pcBeginUpdate);
  try {
    TDataObjectList::ReadData(AReader);
    for (int I = 0; I < Count(); ++I) {
      TDataZone* Z = Items(I);
      Attach(Z);
      Z->ExpZoneList()->SynchronizeUniqueID();
      // A stored zone that does not match the experiments is built anew rather than kept askew.
      if (FExpSource && !StructureMatches(*Z, *FExpSource)) Z->FormZoneFromExpSource();
      // Every zone reaches CompleteLoad, whether it was kept as stored or rebuilt.
      for (int E = 0; E < Z->ExpZoneList()->Count(); ++E) Z->ExpZoneList()->Items(E)->CurvesZone()->CompleteLoad();
    }
    RepairNames();
    ClampActiveZoneIndex();
  } catch (...) {
    // On a failed read, the zones read so far still get the source and a valid active index before
    // the bracket closes.
    for (int I = 0; I < Count(); ++I) Attach(Items(I));
    ClampActiveZoneIndex();
    SendDataChangeNotifyMessageID(FOwnStaticID, pcEndUpdate);
    throw;
  }
  SendDataChangeNotifyMessageID(FOwnStaticID, pcEndUpdate);
}

// Inside a silent update, merged zones that have no source yet are attached and built; zones that
// already have one are left as they are.
void TDataZoneList::MergeListFrom(TDataObjectList& ASourceList) {
  SendDataChangeNotifyMessageID(FOwnStaticID, pcBeginUpdate);
  BeginSilentUpdate();
  try {
    TDataObjectList::MergeListFrom(ASourceList);
    for (int I = 0; I < Count(); ++I) {
      TDataZone* Z = Items(I);
      // A zone that already has a source is not rebuilt.
      if (Z->ExpSource()) continue;
      Attach(Z);
      Z->FormZoneFromExpSource();
    }
    ClampActiveZoneIndex();
  } catch (...) {
    EndSilentUpdate();
    SendDataChangeNotifyMessageID(FOwnStaticID, pcEndUpdate);
    throw;
  }
  EndSilentUpdate();
  SendDataChangeNotifyMessageID(FOwnStaticID, pcEndUpdate);
}

// Zone messages forwarded upward are those from pcZoneName through pcZoneAlgTrans (except
// pcZoneUniqueID), those from pcZoneMultiMarkerFlag through pcZoneVisible, and the update
// brackets. They are sent as Code + ZoneListItemOffset with the sender's index. Visible, Processed
// and Selected changes first recount the list's aggregates. The base handling runs for every
// message.
void TDataZoneList::ItemDataChange(const TDataMessage& AMessage) {
  const int32_t Code = AMessage.pcID;
  bool Forward = AMessage.StaticID == TDataZone::ClassInfo().ClassID &&
                 ((Code >= pcZoneName && Code <= pcZoneAlgTrans && Code != pcZoneUniqueID) ||
                  (Code >= pcZoneMultiMarkerFlag && Code <= pcZoneVisible) || Code == pcBeginUpdate ||
                  Code == pcEndUpdate);
  if (Forward) {
    // A list-level message follows only when the recount differs from the cached state.
    if (Code == pcZoneVisible) {
      TCheckState Old = FVisible;
      if (Visible() != Old) SendDataChangeNotifyMessageID(FOwnStaticID, pcZoneListVisible);
    } else if (Code == pcZoneProcessed) {
      TCheckState Old = FProcessed;
      // Processed decides which zones count for Selected, so Selected is recounted and its message
      // sent too.
      if (Processed() != Old) {
        SendDataChangeNotifyMessageID(FOwnStaticID, pcZoneListProcessed);
        Selected();
        SendDataChangeNotifyMessageID(FOwnStaticID, pcZoneListSelected);
      }
    } else if (Code == pcZoneSelected) {
      TCheckState Old = FSelected;
      if (Selected() != Old) SendDataChangeNotifyMessageID(FOwnStaticID, pcZoneListSelected);
    }
    int Index = IndexOf(AMessage.Sender);
    // A hidden active zone is no longer active.
    if (Code == pcZoneVisible && Index >= 0 && Index == FActiveZoneIndex && Items(Index)->Visible() == csUnchecked)
      SetActiveZoneIndex(-1);
    // The index is -1 when the sender is not one of the items.
    SendDataChangeNotifyMessage(ForwardedMessage(FOwnStaticID, Code + ZoneListItemOffset, AMessage, this, Index));
  }
  TDataObjectList::ItemDataChange(AMessage);
}

// ---- observers ----

TDataLinkZone::TDataLinkZone() : FStaticID(TClassDictionary::Instance().GetIDByClassName("TDataZone")) {}

namespace {

// The events of a zone link, by zone code; null where a code has no event.
template <typename TLink, typename TEvent>
TEvent* ZoneEvent(TLink& L, int32_t ACode) {
  // Works for both link types because TZoneListItemEvents exposes the same member names as
  // TDataLinkZone. A code with no event gives null.
  switch (ACode) {
    case pcZoneName: return &L.OnNameChange;
    case pcZoneBoundLeft: return &L.OnBoundLeftChange;
    case pcZoneBoundRight: return &L.OnBoundRightChange;
    case pcZoneDefaultMarker: return &L.OnDefaultMarkerChange;
    case pcZoneExpZoneList: return &L.OnExpZoneListChange;
    case pcZoneAlgorithmsPreList: return &L.OnAlgorithmsPreListChange;
    case pcZoneVerticalPosition: return &L.OnVerticalPositionChange;
    case pcZoneOriginLinesVisible: return &L.OnOriginLinesVisibleChange;
    case pcZoneSmoothedLinesVisible: return &L.OnSmoothedLinesVisibleChange;
    case pcZoneBaseLinesVisible: return &L.OnBaseLinesVisibleChange;
    case pcZoneDiffLinesVisible: return &L.OnDiffLinesVisibleChange;
    case pcZoneZoneColor: return &L.OnZoneColorChange;
    case pcZoneMarkerVisible: return &L.OnMarkerVisibleChange;
    case pcZoneUseSmoothedSource: return &L.OnUseSmoothedSourceChange;
    case pcZoneCurvesShiftEnabled: return &L.OnCurvesShiftEnabledChange;
    case pcZoneCurvesShift: return &L.OnCurvesShiftChange;
    case pcZoneConjPointsVisible: return &L.OnConjPointsVisibleChange;
    case pcZoneAlgTrans: return &L.OnAlgTransChange;
    case pcZoneVisible: return &L.OnVisibleChange;
    case pcZoneProcessed: return &L.OnProcessedChange;
    case pcZoneSelected: return &L.OnSelectedChange;
    case pcZoneMarker: return &L.OnMarkerChange;
    case pcZoneMultiMarkerFlag: return &L.OnMultiMarkerFlagChange;
    default: return nullptr;
  }
}

// The item events of a zone list link: the same names with "Item".
struct TZoneListItemEvents {
  // A reference aggregate built per message: each member is bound to L's matching item event, so
  // ZoneEvent can address them by the zone link's names.
  TDataLinkZoneList& L;
  TItemChangeEvent& OnNameChange = L.OnItemNameChange;
  TItemChangeEvent& OnBoundLeftChange = L.OnItemBoundLeftChange;
  TItemChangeEvent& OnBoundRightChange = L.OnItemBoundRightChange;
  TItemChangeEvent& OnDefaultMarkerChange = L.OnItemDefaultMarkerChange;
  TItemChangeEvent& OnExpZoneListChange = L.OnItemExpZoneListChange;
  TItemChangeEvent& OnAlgorithmsPreListChange = L.OnItemAlgorithmsPreListChange;
  TItemChangeEvent& OnVerticalPositionChange = L.OnItemVerticalPositionChange;
  TItemChangeEvent& OnOriginLinesVisibleChange = L.OnItemOriginLinesVisibleChange;
  TItemChangeEvent& OnSmoothedLinesVisibleChange = L.OnItemSmoothedLinesVisibleChange;
  TItemChangeEvent& OnBaseLinesVisibleChange = L.OnItemBaseLinesVisibleChange;
  TItemChangeEvent& OnDiffLinesVisibleChange = L.OnItemDiffLinesVisibleChange;
  TItemChangeEvent& OnZoneColorChange = L.OnItemZoneColorChange;
  TItemChangeEvent& OnMarkerVisibleChange = L.OnItemMarkerVisibleChange;
  TItemChangeEvent& OnUseSmoothedSourceChange = L.OnItemUseSmoothedSourceChange;
  TItemChangeEvent& OnCurvesShiftEnabledChange = L.OnItemCurvesShiftEnabledChange;
  TItemChangeEvent& OnCurvesShiftChange = L.OnItemCurvesShiftChange;
  TItemChangeEvent& OnConjPointsVisibleChange = L.OnItemConjPointsVisibleChange;
  TItemChangeEvent& OnAlgTransChange = L.OnItemAlgTransChange;
  TItemChangeEvent& OnVisibleChange = L.OnItemVisibleChange;
  TItemChangeEvent& OnProcessedChange = L.OnItemProcessedChange;
  TItemChangeEvent& OnSelectedChange = L.OnItemSelectedChange;
  TItemChangeEvent& OnMarkerChange = L.OnItemMarkerChange;
  TItemChangeEvent& OnMultiMarkerFlagChange = L.OnItemMultiMarkerFlagChange;
};

}  // namespace

// Only messages carrying TDataZone's class ID, and only when the link does not ignore them, reach
// an event; unset events are skipped. The base handling always runs.
void TDataLinkZone::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  if (!Ignores() && AStaticID == FStaticID) {
    TDataChangeEvent* Event = ZoneEvent<TDataLinkZone, TDataChangeEvent>(*this, ApcID);
    if (Event && *Event) (*Event)(this);
  }
  TDataLink::DataChange(AStaticID, ApcID, AListIndex);
}

TDataLinkZoneList::TDataLinkZoneList() : FOwnStaticID(TClassDictionary::Instance().GetIDByClassName("TDataZoneList")) {}

// List-level codes map to the list events. Any other code is taken as an item code +
// ZoneListItemOffset and goes to the item event with AListIndex.
void TDataLinkZoneList::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  if (!Ignores() && AStaticID == FOwnStaticID) {
    const TListChangeEvent* ListEvent = nullptr;
    switch (ApcID) {
      case pcZoneListActiveZoneIndex: ListEvent = &OnActiveZoneIndexChange; break;
      case pcZoneListVisible: ListEvent = &OnVisibleChange; break;
      case pcZoneListProcessed: ListEvent = &OnProcessedChange; break;
      case pcZoneListSelected: ListEvent = &OnSelectedChange; break;
      default: break;
    }
    if (ListEvent) {
      if (*ListEvent) (*ListEvent)(this);
    } else {
      // For example, pcZoneName forwarded as pcZoneName + ZoneListItemOffset comes back as
      // pcZoneName here.
      int32_t ItemCode = ApcID - ZoneListItemOffset;
      TItemChangeEvent* Event = nullptr;
      // Forwarded update brackets map to the item begin/end events; pcZoneUniqueID has no event.
      if (ItemCode == pcBeginUpdate) Event = &OnItemBeginUpdate;
      else if (ItemCode == pcEndUpdate) Event = &OnItemEndUpdate;
      else if (ItemCode != pcZoneUniqueID) {
        TZoneListItemEvents Items{*this};
        Event = ZoneEvent<TZoneListItemEvents, TItemChangeEvent>(Items, ItemCode);
      }
      if (Event && *Event) (*Event)(this, AListIndex);
    }
  }
  TDataLinkList::DataChange(AStaticID, ApcID, AListIndex);
}

}  // namespace vlx
