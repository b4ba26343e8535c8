/*
 * Models measured curves and their per-zone cuts. A TDataCurveSource owns its measured points, a
 * smoothed copy made by its pre-algorithms, and a name, and derives its Visible, Processed and
 * Selected states from the curve zones that correspond to it. TDataCurveSourceList keeps an
 * experiment's curves on one X grid and adds or removes the matching curve-zone slot in every
 * zone. A TDataCurveZone cuts its source curve to the zone and holds the base line, difference,
 * post-processing results and an error state. TDataCurveZoneList keeps an average over its
 * members. A curve and its zones are matched only by position: the experiment's index in its list
 * and the curve's index in its source list pick the same slot in each zone's ExpZoneList and
 * CurvesZone. Changes travel upward as forwarded messages, and the TDataLink classes turn them
 * into events.
 */
#include "UDataCurves.h"

#include "UDataUtils.h"
#include "UArray.h"
#include "UAverageCurve.h"
#include "UBINFiler.h"
#include "UClassDictionary.h"
#include "UDataAlgorithms.h"
#include "UDataExps.h"
#include "UDataStore.h"
#include "UDataZones.h"
#include "UFormat.h"
#include "UMath.h"
#include "UStreams.h"
#include "UTextUtils.h"

#include <algorithm>
#include <vector>

namespace vlx {

template <>
const TEnumInfo& EnumInfoOf<TSignalType>() {
  static const TEnumInfo Info("TSignalType", {"stPeak"}, "Peak");
  return Info;
}

template <>
const TEnumInfo& EnumInfoOf<TDataCurveZoneErrorType>() {
  static const TEnumInfo Info(
      "TDataCurveZoneErrorType", {"etNoError", "etAlgPre", "etAlgBaseLine", "etAlgPeakParams", "etAlgTrans", "etAlgCopy"},
      "NoError AlgorithmPreError AlgorithmBaseLineError AlgorithmPeakParamsError AlgorithmTransError AlgorithmCopyError");
  return Info;
}

// The six states up to etAlgCopy index the table in their declared order. Any later value gives an
// empty string.
const char* ErrorStateText(TDataCurveZoneErrorType AState) {
  static const char* const Texts[] = {"NoError", "Smoothing", "BaseLine", "PeakParams", "Transformation", "Copying"};
  return AState <= etAlgCopy ? Texts[AState] : "";
}

namespace {

// The number of points and exact X values of two grids agree.
bool SameGrid(const TDataCurvePointsXY& A, const TDataCurvePointsXY& B) {
  // The counts are compared first, so std::equal only reads the first N X values of each grid. For
  // example, grids {0,1,2} and {0,1,2.5} have the same count but are not the same grid.
  int32_t N = A.Count();
  if (N != B.Count()) return false;
  auto AX = A.X()->Points().first(static_cast<size_t>(N));
  auto BX = B.X()->Points().first(static_cast<size_t>(N));
  return std::equal(AX.begin(), AX.end(), BX.begin());
}

}  // namespace

// ---- TDataCurve ----

const TClassInfo& TDataCurve::ClassInfo() {
  static const TClassInfo Info(TClassBuilder<TDataCurve>("TDataCurve", &TDataObject::ClassInfo()).Abstract().Take());
  return Info;
}

TDataCurve::TDataCurve(TDataObject* AOwner) : TDataObject(AOwner) {}

TDataCurve::~TDataCurve() = default;

// Passing back the object already held does nothing. The release keeps the caller's unique_ptr
// from deleting what FCurvePre still owns. A null value becomes a new empty point set, so
// FCurvePre is never null afterwards. The new points report through ChildHandler. No message is
// sent here; SetCurvePre does that.
void TDataCurve::ReplaceCurvePre(std::unique_ptr<TDataCurvePointsXY> AValue) {
  if (AValue && AValue.get() == FCurvePre.get()) {
    AValue.release();
    return;
  }
  if (!AValue) AValue = std::make_unique<TDataCurvePointsXY>();
  AValue->SetOwner(this);
  AValue->SetOnDataChange(ChildHandler());
  FCurvePre = std::move(AValue);
}

// ---- TDataCurveSource ----

const TClassInfo& TDataCurveSource::ClassInfo() {
  using T = TDataCurveSource;
  static const TClassInfo Info(TClassBuilder<T>("TDataCurveSource", &TDataCurve::ClassInfo())
                                   .ClassID(10009)
                                   .Published<&T::CurvePre, &T::SetCurvePre>("CurvePre", 6)
                                   .Published<&T::Name, &T::SetName>("Name", 2)
                                   .Published<&T::CurveSource, &T::SetCurveSource>("CurveSource", 1)
                                   .Published<&T::AlgorithmsPreList, &T::SetAlgorithmsPreList>("AlgorithmsPreList", 7)
                                   .Take());
  return Info;
}

// Each owned part is created here, so later code can dereference FCurvePre, FCurveSource and
// FAlgorithmsPreList without null checks.
TDataCurveSource::TDataCurveSource(TDataObject* AOwner)
    : TDataCurve(AOwner), FStaticID(StaticIDOf("TDataCurveSource")) {
  ReplaceCurvePre(nullptr);
  SetCurveSource(nullptr);
  SetAlgorithmsPreList(nullptr);
}

TDataCurveSource::~TDataCurveSource() = default;

// Same replacement rule as ReplaceCurvePre. It sends no message itself; the new points' own
// changes arrive in ChildDataChange.
void TDataCurveSource::SetCurveSource(std::unique_ptr<TDataCurvePointsXY> AValue) {
  if (AValue && AValue.get() == FCurveSource.get()) {
    AValue.release();
    return;
  }
  if (!AValue) AValue = std::make_unique<TDataCurvePointsXY>();
  AValue->SetOwner(this);
  AValue->SetOnDataChange(ChildHandler());
  FCurveSource = std::move(AValue);
}

void TDataCurveSource::SetAlgorithmsPreList(std::unique_ptr<TDataAlgorithmPreList> AValue) {
  if (AValue && AValue.get() == FAlgorithmsPreList.get()) {
    AValue.release();
    return;
  }
  if (!AValue) AValue = std::make_unique<TDataAlgorithmPreList>();
  AValue->SetOwner(this);
  AValue->SetOnDataChange(ChildHandler());
  FAlgorithmsPreList = std::move(AValue);
}

// This is null when the curve is not held by a source list. OwnerExp and Zones are then null as
// well, and every zone-related operation below returns early or does nothing.
TDataCurveSourceList* TDataCurveSource::OwnerList() const { return dynamic_cast<TDataCurveSourceList*>(Owner()); }

TDataExp* TDataCurveSource::OwnerExp() const {
  auto* L = OwnerList();
  return L ? L->OwnerExp() : nullptr;
}

TDataZoneList* TDataCurveSource::Zones() const {
  auto* L = OwnerList();
  return L ? L->Zones() : nullptr;
}

// While loading, an empty name is skipped; TDataCurveSourceList::ReadData fills in default names
// afterwards. Otherwise an empty name, or a name that SameText does not match to the current one
// and that another curve already uses, throws. A SameText match of the current name skips the
// uniqueness test.
void TDataCurveSource::SetName(std::string AValue) {
  if (Loading() && AValue.empty()) return;
  auto* L = OwnerList();
  if (AValue.empty() || (L && !SameText(AValue, FName) && !L->IsUniqueName(AValue, -1)))
    throw EDataCurves(SDataCurvesNameNotUnique);
  // This is an exact comparison, made after validation, so a name that SameText matches but that
  // differs in its exact text is still stored and reported.
  if (AValue == FName) return;
  FName = std::move(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcCurveSourceName);
  // The curve zones show the source's name.
  TDataZoneList* Z = Zones();
  TDataExp* E = OwnerExp();
  if (!Z || !E || !E->OwnerList()) return;
  // Each zone is reached as zone I, then ExpZoneList item ExpIndex, then CurvesZone item
  // CurveIndex. Any out-of-range index skips that zone. L cannot be null here, because Z was
  // reached through it.
  int ExpIndex = E->OwnerList()->IndexOf(E);
  int CurveIndex = L->IndexOf(this);
  for (int I = 0; I < Z->Count(); ++I) {
    TDataExpZoneList* EZL = Z->Items(I)->ExpZoneList();
    if (ExpIndex < 0 || ExpIndex >= EZL->Count()) continue;
    TDataCurveZoneList* CZL = EZL->Items(ExpIndex)->CurvesZone();
    // A curve zone's SetName ignores its argument and only sends pcCurveZoneName; its GetName
    // reads this source's name.
    if (CurveIndex >= 0 && CurveIndex < CZL->Count()) CZL->Items(CurveIndex)->SetName(std::string());
  }
}

void TDataCurveSource::SetCurvePre(std::unique_ptr<TDataCurvePointsXY> AValue) {
  ReplaceCurvePre(std::move(AValue));
  SendDataChangeNotifyMessageID(FStaticID, pcCurveSourceCurvePre);
}

// A detached curve reports csUnchecked. Otherwise its own positions select the curve zones to
// read.
TCheckState TDataCurveSource::ComputeState(TCurveStateKind AKind) const {
  TDataExp* E = OwnerExp();
  if (!Zones() || !E || !E->OwnerList()) return csUnchecked;
  return ComputeStateAt(AKind, E->OwnerList()->IndexOf(E), OwnerList()->IndexOf(this));
}

TCheckState TDataCurveSource::StateAt(TCurveStateKind AKind, int AExpIndex, int ACurveIndex) {
  // The state is computed at the given positions and cached in the field that RefreshState later
  // compares against.
  TCheckState State = Zones() ? ComputeStateAt(AKind, AExpIndex, ACurveIndex) : csUnchecked;
  (AKind == TCurveStateKind::Visible ? FVisible : AKind == TCurveStateKind::Processed ? FProcessed : FSelected) = State;
  return State;
}

// With no zone list the result is csUnchecked, and with an empty zone list it is csChecked.
// Otherwise the flags of the matching curve zones go to TCheckStateCounter. For example, ExpIndex
// 1 and CurveIndex 2 read ExpZoneList()->Items(1)->CurvesZone()->Items(2) in every zone.
TCheckState TDataCurveSource::ComputeStateAt(TCurveStateKind AKind, int ExpIndex, int CurveIndex) const {
  TDataZoneList* Z = Zones();
  if (!Z) return csUnchecked;
  if (Z->Count() == 0) return csChecked;
  TCheckStateCounter Counter;
  for (int I = 0; I < Z->Count(); ++I) {
    TDataExpZoneList* EZL = Z->Items(I)->ExpZoneList();
    if (ExpIndex < 0 || ExpIndex >= EZL->Count()) continue;
    TDataCurveZoneList* CZL = EZL->Items(ExpIndex)->CurvesZone();
    if (CurveIndex < 0 || CurveIndex >= CZL->Count()) continue;
    const TDataCurveZone* CZ = CZL->Items(CurveIndex);
    switch (AKind) {
      case TCurveStateKind::Visible: Counter.Add(CheckStateOf(CZ->Visible())); break;
      case TCurveStateKind::Processed: Counter.Add(CheckStateOf(CZ->Processed())); break;
      case TCurveStateKind::Selected:
        // Selection only counts on processed zones, the same rule TDataCurveZone::SetSelected
        // enforces.
        if (CZ->Processed()) Counter.Add(CheckStateOf(CZ->Selected()));
        break;
    }
  }
  return Counter.Result();
}

// Each getter recomputes its state and caches it, so the F fields hold the last computed value
// that RefreshState and SetSelected compare against.
TCheckState TDataCurveSource::GetVisible() { return FVisible = ComputeState(TCurveStateKind::Visible); }
TCheckState TDataCurveSource::GetProcessed() { return FProcessed = ComputeState(TCurveStateKind::Processed); }
TCheckState TDataCurveSource::GetSelected() { return FSelected = ComputeState(TCurveStateKind::Selected); }

namespace {

// Calls AAction on every curve zone that corresponds to ACurve in the document.
template <typename F>
void ForEachCurveZone(const TDataCurveSource& ACurve, F AAction) {
  TDataZoneList* Z = ACurve.Zones();
  TDataExp* E = ACurve.OwnerExp();
  if (!Z || !E || !E->OwnerList()) return;
  int ExpIndex = E->OwnerList()->IndexOf(E);
  int CurveIndex = ACurve.OwnerList()->IndexOf(&ACurve);
  for (int I = 0; I < Z->Count(); ++I) {
    TDataExpZoneList* EZL = Z->Items(I)->ExpZoneList();
    if (ExpIndex < 0 || ExpIndex >= EZL->Count()) continue;
    TDataCurveZoneList* CZL = EZL->Items(ExpIndex)->CurvesZone();
    if (CurveIndex >= 0 && CurveIndex < CZL->Count()) AAction(*CZL->Items(CurveIndex));
  }
}

}  // namespace

// Any state other than csUnchecked turns the zones on. The silent-update bracket is closed on both
// paths. Each zone's SetVisible calls back into RefreshState on this source. One
// pcCurveSourceVisible follows at the end.
void TDataCurveSource::SetVisible(TCheckState AValue) {
  BeginSilentUpdate();
  try {
    ForEachCurveZone(*this, [&](TDataCurveZone& CZ) { CZ.SetVisible(AValue != csUnchecked); });
  } catch (...) {
    EndSilentUpdate();
    throw;
  }
  EndSilentUpdate();
  FVisible = NormalisedCheckState(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcCurveSourceVisible);
}

void TDataCurveSource::SetProcessed(TCheckState AValue) {
  BeginSilentUpdate();
  try {
    ForEachCurveZone(*this, [&](TDataCurveZone& CZ) { CZ.SetProcessed(AValue != csUnchecked); });
  } catch (...) {
    EndSilentUpdate();
    throw;
  }
  EndSilentUpdate();
  FProcessed = NormalisedCheckState(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcCurveSourceProcessed);
}

// Nothing changes unless multi-zone selection is allowed, there is no zone list, or the experiment
// list sets IgnoreMZS. Only processed zones take the selection. A message is sent only when the
// recomputed state differs from the cached one.
void TDataCurveSource::SetSelected(TCheckState AValue) {
  TDataZoneList* Z = Zones();
  TDataExp* E = OwnerExp();
  bool MultiZone = !Z || Z->MultiZoneSelection() || (E && E->OwnerList() && E->OwnerList()->IgnoreMZS());
  if (!MultiZone) return;
  TCheckState Old = FSelected;
  BeginSilentUpdate();
  try {
    ForEachCurveZone(*this, [&](TDataCurveZone& CZ) {
      if (CZ.Processed()) CZ.SetSelected(AValue != csUnchecked);
    });
  } catch (...) {
    EndSilentUpdate();
    throw;
  }
  EndSilentUpdate();
  if (GetSelected() != Old) SendDataChangeNotifyMessageID(FStaticID, pcCurveSourceSelected);
}

// Curve zones call this through AskSourceRefresh after one of their flags changes. A message is
// sent only when the recomputed state differs.
void TDataCurveSource::RefreshState(TCurveStateKind AKind) {
  switch (AKind) {
    case TCurveStateKind::Visible: {
      TCheckState Old = FVisible;
      if (GetVisible() != Old) SendDataChangeNotifyMessageID(FStaticID, pcCurveSourceVisible);
      break;
    }
    case TCurveStateKind::Processed: {
      TCheckState Old = FProcessed;
      if (GetProcessed() != Old) {
        SendDataChangeNotifyMessageID(FStaticID, pcCurveSourceProcessed);
        // A change in Processed can change Selected: zones that lose Processed are deselected and
        // drop out of the count, so Selected is recomputed and always reported here.
        GetSelected();
        SendDataChangeNotifyMessageID(FStaticID, pcCurveSourceSelected);
      }
      break;
    }
    case TCurveStateKind::Selected: {
      TCheckState Old = FSelected;
      if (GetSelected() != Old) SendDataChangeNotifyMessageID(FStaticID, pcCurveSourceSelected);
      break;
    }
  }
}

// The flag is cleared first, so the EndUpdate below reruns only if the measured points change
// again during this run. With no pre-algorithms, CurvePre stays empty. Otherwise it starts as a
// copy of the measured points, and each algorithm then runs on this curve in list order.
void TDataCurveSource::ProcessDataPre() {
  FNeedProcessPre = false;
  BeginUpdate();
  try {
    FCurvePre->SetCount(0);
    if (FAlgorithmsPreList->Count() > 0) {
      FCurvePre->Assign(*FCurveSource);
      for (int I = 0; I < FAlgorithmsPreList->Count(); ++I) FAlgorithmsPreList->Items(I)->ProcessData(this);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TDataCurveSource::BeginUpdate() { BeginUpdateAs(FStaticID); }

// Smoothing deferred by ChildDataChange while the bracket was open runs once the bracket is
// closed.
void TDataCurveSource::EndUpdate() {
  EndUpdateAs(FStaticID);
  if (FNeedProcessPre) ProcessDataPre();
}

// The read is wrapped in begin and end messages so observers see the load as one update. The end
// message is sent even when reading fails.
void TDataCurveSource::ReadData(TDataReader& AReader) {
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  try {
    TDataObject::ReadData(AReader);
  } catch (...) {
    SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
    throw;
  }
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

void TDataCurveSource::ChildDataChange(const TDataMessage& AMessage) {
  int32_t Code = pcUnknownSender;
  // Each sender is mapped to a change code. A sender that is not one of the three owned parts is
  // forwarded as pcUnknownSender.
  if (AMessage.Sender == FCurvePre.get()) Code = pcCurveSourceCurvePre;
  else if (AMessage.Sender == FCurveSource.get()) Code = pcCurveSourceCurveSource;
  else if (AMessage.Sender == FAlgorithmsPreList.get()) Code = pcCurveSourceAlgorithmsPreList;
  // New measured points are smoothed again at once (a bracket of the points reports at its end).
  if (Code == pcCurveSourceCurveSource && !Loading() && AMessage.pcID != pcBeginUpdate) {
    // Smoothing is done now, or deferred to EndUpdate if a bracket is open.
    if (DataUpdating()) FNeedProcessPre = true;
    else ProcessDataPre();
  }
  SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, Code, AMessage, this, 0));
}

// ---- TDataCurveImport ----

const TClassInfo& TDataCurveImport::ClassInfo() {
  static const TClassInfo Info(
      TClassBuilder<TDataCurveImport>("TDataCurveImport", &TDataCurveSource::ClassInfo()).Take());
  return Info;
}

// ---- TDataCurveSourceList ----

const TClassInfo& TDataCurveSourceList::ClassInfo() {
  static const TClassInfo Info(
      TClassBuilder<TDataCurveSourceList>("TDataCurveSourceList", &TDataObjectList::ClassInfo()).ClassID(10010).Take());
  return Info;
}

TDataCurveSourceList::TDataCurveSourceList(TDataObject* AOwner)
    : TDataObjectList(AOwner), FOwnStaticID(StaticIDOf("TDataCurveSourceList")) {}

TDataExp* TDataCurveSourceList::OwnerExp() const { return dynamic_cast<TDataExp*>(Owner()); }

TDataExpList* TDataCurveSourceList::OwnerExpList() const {
  TDataExp* E = OwnerExp();
  return E ? E->OwnerList() : nullptr;
}

// An empty list accepts any grid. Otherwise the new curve must match the first curve's count and X
// values exactly, or the call throws.
void TDataCurveSourceList::CheckGrid(const TDataCurveSource& ACurve) const {
  if (Count() == 0) return;
  if (!SameGrid(*Items(0)->CurveSource(), *ACurve.CurveSource())) throw EDataCurves(SDataCurvesBadDuplicate);
}

// The grid is checked before the curve joins the list, so a bad grid leaves the list unchanged.
// CurveAdded may still throw after taking the curve out again.
int TDataCurveSourceList::Add(TDataCurveSource* ACurve) {
  VLX_ASSERT(ACurve != nullptr, "data\\UDataCurves");
  CheckGrid(*ACurve);
  int Index = TDataObjectList::Add(ACurve);
  CurveAdded(Index, ACurve, false);
  return Index;
}

void TDataCurveSourceList::Insert(int AIndex, TDataCurveSource* ACurve) {
  VLX_ASSERT(ACurve != nullptr, "data\\UDataCurves");
  CheckGrid(*ACurve);
  TDataObjectList::Insert(AIndex, ACurve);
  CurveAdded(AIndex, ACurve, true);
}

// Ownership passes to the list only when Add returns. If Add throws, ACurve still holds the curve
// and destroys it.
int TDataCurveSourceList::Add(std::unique_ptr<TDataCurveSource> ACurve) {
  int Index = Add(ACurve.get());
  ACurve.release();
  return Index;
}

void TDataCurveSourceList::Insert(int AIndex, std::unique_ptr<TDataCurveSource> ACurve) {
  Insert(AIndex, ACurve.get());
  ACurve.release();
}

// This runs after the curve is in the list at AIndex. Without an owning experiment list, nothing
// else happens: no smoothing, no zone slots and no default name.
void TDataCurveSourceList::CurveAdded(int AIndex, TDataCurveSource* ACurve, bool AInserted) {
  TDataExpList* EL = OwnerExpList();
  if (!ACurve || !EL) return;
  int ExpIndex = EL->IndexOf(OwnerExp());
  // The curve is smoothed before the zones cut it, so that zones starting from the smoothed source
  // find it. A curve that cannot be smoothed does not stay: the list is as it was and the caller
  // hears why.
  try {
    // The curve's own pre-algorithms are replaced by a merge of the experiment list's
    // pre-algorithms.
    ACurve->AlgorithmsPreList()->Clear();
    ACurve->AlgorithmsPreList()->MergeListFrom(*EL->AlgorithmsPreList());
    ACurve->ProcessDataPre();
  } catch (...) {
    // Extract undoes the list insertion before the error reaches the caller.
    Extract(AIndex);
    throw;
  }
  if (FZones) {
    // Every zone gains a curve-zone slot at the experiment's index, inserted at the same position
    // or appended.
    if (AInserted) FZones->InsertCurves(ExpIndex, AIndex);
    else FZones->AddCurves(ExpIndex);
  }
  // Any name the curve brought is replaced by the first free default name, counting up from its
  // UniqueID. For example, with UniqueID 5 and the name for 5 taken, the name for 6 is tried next.
  // The list holds finitely many names, so the search ends.
  for (uint64_t N = ACurve->UniqueID();; ++N) {
    std::string Name = Format(SDataCurvesDefaultName, static_cast<unsigned>(N));
    if (IsUniqueName(Name, -1)) {
      ACurve->SetName(std::move(Name));
      break;
    }
  }
}

// The new curve copies the first curve's point count and X values, so it passes CheckGrid. Its Y
// values are left as SetCount made them. An empty list gives an empty curve.
std::unique_ptr<TDataCurveSource> TDataCurveSourceList::NewOnGrid() const {
  auto Curve = std::make_unique<TDataCurveSource>();
  if (Count() > 0) {
    const TDataCurvePointsXY* First = Items(0)->CurveSource();
    TDataCurvePointsXY* Points = Curve->CurveSource();
    Points->SetCount(First->Count());
    auto FX = First->X()->Points().first(static_cast<size_t>(First->Count()));
    std::copy(FX.begin(), FX.end(), Points->X()->PointsForWriting().begin());
  }
  return Curve;
}

TDataCurveSource* TDataCurveSourceList::AddNew() {
  auto Curve = NewOnGrid();
  TDataCurveSource* Raw = Curve.get();
  Add(std::move(Curve));
  return Raw;
}

TDataCurveSource* TDataCurveSourceList::InsertNew(int AIndex) {
  // Count() itself is an allowed position and means append.
  CheckIndex(AIndex, Count() + 1);
  auto Curve = NewOnGrid();
  TDataCurveSource* Raw = Curve.get();
  Insert(AIndex, std::move(Curve));
  return Raw;
}

void TDataCurveSourceList::Delete(int AIndex) {
  CheckIndex(AIndex, Count());
  TDataExpList* EL = OwnerExpList();
  // The zones drop this curve's slot while the list indices still match, before the curve is
  // deleted.
  if (FZones && EL) FZones->DeleteCurves(EL->IndexOf(OwnerExp()), AIndex);
  TDataObjectList::Delete(AIndex);
}

// AAction receives, from each zone, the curve-zone list of this list's experiment.
template <typename F>
void TDataCurveSourceList::ForEachCurveZoneList(F AAction) const {
  TDataExpList* EL = OwnerExpList();
  if (!FZones || !EL) return;
  int ExpIndex = EL->IndexOf(OwnerExp());
  for (int I = 0; I < FZones->Count(); ++I) {
    TDataExpZoneList* EZL = FZones->Items(I)->ExpZoneList();
    if (ExpIndex >= 0 && ExpIndex < EZL->Count()) AAction(*EZL->Items(ExpIndex)->CurvesZone());
  }
}

void TDataCurveSourceList::BeginUpdate() {
  TDataObjectList::BeginUpdate();
  // Average recounts in those curve-zone lists wait until EndUpdate unlocks them.
  ForEachCurveZoneList([](TDataCurveZoneList& L) { L.LockAverage(); });
}

void TDataCurveSourceList::EndUpdate() {
  TDataObjectList::EndUpdate();
  // Each unlock runs UpdateAverage, so recounts deferred during the bracket happen here.
  ForEachCurveZoneList([](TDataCurveZoneList& L) { L.UnlockAverage(); });
}

// Items 0 to AToIndex are checked, both inclusive; a negative or out-of-range AToIndex checks the
// whole list. For example, AToIndex 2 in a list of five checks items 0, 1 and 2. An empty list
// accepts any name.
bool TDataCurveSourceList::IsUniqueName(const std::string& AName, int AToIndex) const {
  int Last = (AToIndex < 0 || AToIndex >= Count()) ? Count() - 1 : AToIndex;
  for (int I = 0; I <= Last; ++I)
    if (SameText(Items(I)->Name(), AName)) return false;
  return true;
}

void TDataCurveSourceList::ReadData(TDataReader& AReader) {
  SendDataChangeNotifyMessageID(FOwnStaticID, pcBeginUpdate);
  try {
    TDataObjectList::ReadData(AReader);
    // SetName skipped empty names while loading, so unnamed curves get default names here, by the
    // same search as CurveAdded.
    for (int I = 0; I < Count(); ++I) {
      TDataCurveSource* C = Items(I);
      if (!C->Name().empty()) continue;
      for (uint64_t N = C->UniqueID();; ++N) {
        std::string Name = Format(SDataCurvesDefaultName, static_cast<unsigned>(N));
        if (IsUniqueName(Name, -1)) {
          C->SetName(std::move(Name));
          break;
        }
      }
    }
  } catch (...) {
    SendDataChangeNotifyMessageID(FOwnStaticID, pcEndUpdate);
    throw;
  }
  SendDataChangeNotifyMessageID(FOwnStaticID, pcEndUpdate);
}

// The item's index travels with the forwarded message. The listed codes are shifted by
// CurveSourceListItemOffset, so observers can tell item changes from the list's own.
void TDataCurveSourceList::ItemDataChange(const TDataMessage& AMessage) {
  int Index = IndexOf(AMessage.Sender);
  switch (AMessage.pcID) {
    case pcCurveSourceCurveSource:
    case pcCurveSourceName:
    case pcCurveSourceCurvePre:
    case pcCurveSourceAlgorithmsPreList:
    case pcCurveSourceVisible:
    case pcCurveSourceProcessed:
    case pcCurveSourceSelected:
    case pcBeginUpdate:
    case pcEndUpdate: {
      SendDataChangeNotifyMessage(
          ForwardedMessage(FOwnStaticID, AMessage.pcID + CurveSourceListItemOffset, AMessage, this, Index));
      // The curve zones of this curve have a new zone source; they only tell their observers.
      auto* Curve = dynamic_cast<TDataCurveSource*>(AMessage.Sender);
      // This runs for every listed code, including the bracket messages. It only applies to curves
      // found in this list.
      if (Curve && Index >= 0)
        ForEachCurveZone(*Curve, [](TDataCurveZone& CZ) {
          // With its handler detached, each zone's pcCurveZoneSourceChange skips the usual
          // forwarding to its owner. The pairing is restored even if the send throws.
          CZ.DetachDataChange();
          try {
            CZ.SendDataChangeNotifyMessageID(TDataCurveZone::ClassInfo().ClassID, pcCurveZoneSourceChange);
          } catch (...) {
            CZ.RestoreDataChange();
            throw;
          }
          CZ.RestoreDataChange();
        });
      break;
    }
    default: break;
  }
  TDataObjectList::ItemDataChange(AMessage);
}

// ---- TDataCurveZone ----

const TClassInfo& TDataCurveZone::ClassInfo() {
  using T = TDataCurveZone;
  static const TClassInfo Info(TClassBuilder<T>("TDataCurveZone", &TDataCurve::ClassInfo())
                                   .ClassID(10007)
                                   .Published<&T::CurvePre, &T::SetCurvePre>("CurvePre", 1)
                                   .Published<&T::Name, &T::SetName>("Name", 6)
                                   .Published<&T::CurveZoneBase, &T::SetCurveZoneBase>("CurveZoneBase", 5)
                                   .Published<&T::CurveZoneDiff, &T::SetCurveZoneDiff>("CurveZoneDiff", 7)
                                   .Published<&T::Marker, &T::SetMarker>("Marker", 8)
                                   .Published<&T::Visible, &T::SetVisible>("Visible", 2)
                                   .Published<&T::Processed, &T::SetProcessed>("Processed", 3)
                                   .Published<&T::ErrorMessage, &T::SetErrorMessage>("ErrorMessage", 9)
                                   .Published<&T::ErrorState, &T::SetErrorState>("ErrorState", 10)
                                   .Published<&T::SignalType, &T::SetSignalType>("SignalType", 11)
                                   .Published<&T::AlgBaseLine, &T::SetAlgBaseLine>("AlgBaseLine", 12)
                                   .Published<&T::AlgPeakParams, &T::SetAlgPeakParams>("AlgPeakParams", 13)
                                   .Published<&T::StatMoments, &T::SetStatMoments>("StatMoments", 14)
                                   .Published<&T::PeakContourParams, &T::SetPeakContourParams>("PeakContourParams", 15)
                                   .Published<&T::PeakFrameParams, &T::SetPeakFrameParams>("PeakFrameParams", 16)
                                   .Published<&T::ConjPoints, &T::SetConjPoints>("ConjPoints", 17)
                                   .Public<&T::Selected, &T::SetSelected>("Selected")
                                   .Public<&T::ErrorStateString>("ErrorStateString")
                                   .Take());
  return Info;
}

// The base, difference, marker and conjugate points always exist. The algorithm and result members
// stay null until set.
TDataCurveZone::TDataCurveZone(TDataObject* AOwner) : TDataCurve(AOwner), FStaticID(StaticIDOf("TDataCurveZone")) {
  ReplaceCurvePre(nullptr);
  SetCurveZoneBase(nullptr);
  SetCurveZoneDiff(nullptr);
  SetMarker(nullptr);
  SetConjPoints(nullptr);
}

TDataCurveZone::~TDataCurveZone() = default;

// Passing back the object already held does nothing. Null is accepted and clears the field. ACode
// 0 sends no message, which lets setters stay silent when they fill an empty field in the
// constructor.
template <typename T>
void TDataCurveZone::ReplaceOwned(std::unique_ptr<T>& AField, std::unique_ptr<T> AValue, int32_t ACode) {
  if (AValue && AValue.get() == AField.get()) {
    AValue.release();
    return;
  }
  if (AValue) {
    AValue->SetOwner(this);
    AValue->SetOnDataChange(ChildHandler());
  }
  AField = std::move(AValue);
  if (ACode != 0) SendDataChangeNotifyMessageID(FStaticID, ACode);
}

// FZone is the value the owning TDataCurveZoneList passes down through SetZone.
TDataZone* TDataCurveZone::OwnerZone() const { return dynamic_cast<TDataZone*>(FZone); }
TDataCurveZoneList* TDataCurveZone::OwnerList() const { return dynamic_cast<TDataCurveZoneList*>(Owner()); }

TDataExpZone* TDataCurveZone::OwnerExpZone() const {
  auto* L = dynamic_cast<TDataCurveZoneList*>(Owner());
  return L ? dynamic_cast<TDataExpZone*>(L->Owner()) : nullptr;
}

// This zone's positions are mapped back to a curve: the exp zone's index in its list and this
// zone's index in its list are passed to the zone's SourceCurveAt.
TDataCurveSource* TDataCurveZone::SourceCurve() const {
  TDataZone* Z = OwnerZone();
  TDataCurveZoneList* L = OwnerList();
  TDataExpZone* EZ = OwnerExpZone();
  if (!Z || !L || !EZ || !EZ->OwnerList()) return nullptr;
  int ExpIndex = EZ->OwnerList()->IndexOf(EZ);
  int CurveIndex = L->IndexOf(this);
  return Z->SourceCurveAt(ExpIndex, CurveIndex);
}

TDataStore* TDataCurveZone::DataStore() const {
  TDataZone* Z = OwnerZone();
  return Z ? Z->DataStore() : nullptr;
}

// The name follows the source curve. Without one, the default name is formatted with this zone's
// UniqueID.
std::string TDataCurveZone::GetName() const {
  if (TDataCurveSource* S = SourceCurve()) return S->Name();
  return Format(SDataCurvesDefaultName, UniqueID());
}

void TDataCurveZone::SetName(std::string) { SendDataChangeNotifyMessageID(FStaticID, pcCurveZoneName); }

// The difference is recounted now, or left to the next EndUpdate when a bracket is open. While
// loading, ReadData discards the flag.
void TDataCurveZone::DiffSourceChanged() {
  FNeedCountDiff = true;
  if (!DataUpdating() && !Loading()) CountDiff();
}

void TDataCurveZone::SetCurvePre(std::unique_ptr<TDataCurvePointsXY> AValue) {
  ReplaceCurvePre(std::move(AValue));
  DiffSourceChanged();
  SendDataChangeNotifyMessageID(FStaticID, pcCurveZoneCurvePre);
}

// An empty point set stands in for null. The first call, from the constructor, neither recounts
// nor notifies.
void TDataCurveZone::SetCurveZoneBase(std::unique_ptr<TDataCurvePointsXY> AValue) {
  if (!AValue) AValue = std::make_unique<TDataCurvePointsXY>();
  bool Initial = !FCurveZoneBase;
  ReplaceOwned(FCurveZoneBase, std::move(AValue), 0);
  if (Initial) return;
  DiffSourceChanged();
  SendDataChangeNotifyMessageID(FStaticID, pcCurveZoneCurveZoneBase);
}

void TDataCurveZone::SetCurveZoneDiff(std::unique_ptr<TDataCurvePointsXY> AValue) {
  if (!AValue) AValue = std::make_unique<TDataCurvePointsXY>();
  bool Initial = !FCurveZoneDiff;
  ReplaceOwned(FCurveZoneDiff, std::move(AValue), Initial ? 0 : pcCurveZoneCurveZoneDiff);
}

void TDataCurveZone::SetMarker(std::unique_ptr<TDataMarker> AValue) {
  if (!AValue) AValue = std::make_unique<TDataMarker>();
  bool Initial = !FMarker;
  ReplaceOwned(FMarker, std::move(AValue), Initial ? 0 : pcCurveZoneMarker);
}

void TDataCurveZone::SetConjPoints(std::unique_ptr<TDataCurvePointsXY> AValue) {
  if (!AValue) AValue = std::make_unique<TDataCurvePointsXY>();
  bool Initial = !FConjPoints;
  ReplaceOwned(FConjPoints, std::move(AValue), Initial ? 0 : pcCurveZoneConjPoints);
}

void TDataCurveZone::AskSourceRefresh(TCurveStateKind AKind) {
  if (Loading()) return;
  if (TDataCurveSource* S = SourceCurve()) S->RefreshState(AKind);
}

// Setting the current value does nothing. Otherwise the source recomputes its combined Visible
// state.
void TDataCurveZone::SetVisible(bool AValue) {
  if (AValue == FVisible) return;
  FVisible = AValue;
  AskSourceRefresh(TCurveStateKind::Visible);
  SendDataChangeNotifyMessageID(FStaticID, pcCurveZoneVisible);
}

void TDataCurveZone::SetProcessed(bool AValue) {
  if (AValue == FProcessed) return;
  // Deselecting must come before FProcessed is cleared, because SetSelected ignores zones that are
  // not processed.
  if (!AValue) SetSelected(false);
  FProcessed = AValue;
  // While loading, only the flag changes. Otherwise turning the zone on runs ProcessDataAll, and
  // turning it off clears the base line and peak results.
  if (!Loading()) {
    if (AValue) ProcessDataAll();
    else ClearPostResults();
  }
  AskSourceRefresh(TCurveStateKind::Processed);
  SendDataChangeNotifyMessageID(FStaticID, pcCurveZoneProcessed);
}

void TDataCurveZone::SetSelected(bool AValue) {
  // An unprocessed zone cannot be selected, and setting the current value does nothing.
  if (!FProcessed || AValue == FSelected) return;
  FSelected = AValue;
  AskSourceRefresh(TCurveStateKind::Selected);
  SendDataChangeNotifyMessageID(FStaticID, pcCurveZoneSelected);
}

void TDataCurveZone::SetErrorMessage(std::string AValue) {
  if (AValue == FErrorMessage) return;
  FErrorMessage = std::move(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcCurveZoneErrorMessage);
}

void TDataCurveZone::SetErrorState(TDataCurveZoneErrorType AValue) {
  if (AValue == FErrorState) return;
  FErrorState = AValue;
  SendDataChangeNotifyMessageID(FStaticID, pcCurveZoneErrorState);
}

void TDataCurveZone::SetSignalType(TSignalType AValue) {
  if (AValue == FSignalType) return;
  FSignalType = AValue;
  SendDataChangeNotifyMessageID(FStaticID, pcCurveZoneSignalType);
}

// The state is set before the message, and each setter sends its own notice only when its value
// changes.
void TDataCurveZone::SetError(TDataCurveZoneErrorType AErrorType, std::string AErrorMes) {
  SetErrorState(AErrorType);
  SetErrorMessage(std::move(AErrorMes));
}

// Clearing an absent algorithm stays silent. Any other call replaces the algorithm and notifies,
// and null removes it. The three result setters below follow the same rule.
void TDataCurveZone::SetAlgBaseLine(std::unique_ptr<TDataAlgorithmPost> AValue) {
  if (!AValue && !FAlgBaseLine) return;
  ReplaceOwned(FAlgBaseLine, std::move(AValue), pcCurveZoneAlgBaseLine);
}

void TDataCurveZone::SetAlgPeakParams(std::unique_ptr<TDataAlgorithmPost> AValue) {
  if (!AValue && !FAlgPeakParams) return;
  ReplaceOwned(FAlgPeakParams, std::move(AValue), pcCurveZoneAlgPeakParams);
}

void TDataCurveZone::SetStatMoments(std::unique_ptr<TDataStatMoments> AValue) {
  if (!AValue && !FStatMoments) return;
  ReplaceOwned(FStatMoments, std::move(AValue), pcCurveZoneStatMoments);
}

void TDataCurveZone::SetPeakContourParams(std::unique_ptr<TDataPeakContourParams> AValue) {
  if (!AValue && !FPeakContourParams) return;
  ReplaceOwned(FPeakContourParams, std::move(AValue), pcCurveZonePeakContourParams);
}

void TDataCurveZone::SetPeakFrameParams(std::unique_ptr<TDataPeakFrameParams> AValue) {
  if (!AValue && !FPeakFrameParams) return;
  ReplaceOwned(FPeakFrameParams, std::move(AValue), pcCurveZonePeakFrameParams);
}

// This builds a fresh cut of the measured source curve, not of the smoothed one.
std::unique_ptr<TDataCurvePointsXY> TDataCurveZone::GetCurveZoneSource() { return BuildCurveZoneSource(false); }

namespace {

// Runs AChange on the pair in one bracket.
template <typename F>
void InPairBracket(TDataCurvePointsXY& ATarget, F AChange) {
  // The target's update bracket is closed on both paths, so its observers see one change.
  ATarget.BeginUpdate();
  try {
    AChange();
  } catch (...) {
    ATarget.EndUpdate();
    throw;
  }
  ATarget.EndUpdate();
}

// The pair takes these values, in one bracket.
void SetPoints(TDataCurvePointsXY& ATarget, std::span<const double> AX, std::span<const double> AY) {
  InPairBracket(ATarget, [&] { ATarget.SetValues(AX, AY); });
}

}  // namespace

std::unique_ptr<TDataCurvePointsXY> TDataCurveZone::BuildCurveZoneSource(bool AUsePreSource) {
  auto Result = std::make_unique<TDataCurvePointsXY>();
  FillCurveZoneSource(*Result, AUsePreSource);
  return Result;
}

// A detached zone gets an empty target. Step records which stage is running, so an error is stored
// as etAlgCopy for the cut or etAlgTrans for the transformation. Only EVelorixError is caught;
// other exceptions reach the caller.
void TDataCurveZone::FillCurveZoneSource(TDataCurvePointsXY& ATarget, bool AUsePreSource) {
  TDataZone* Z = OwnerZone();
  TDataCurveZoneList* L = OwnerList();
  TDataExpZone* EZ = OwnerExpZone();
  if (!Z || !L || !EZ || !EZ->OwnerList()) {
    ATarget.SetCount(0);
    return;
  }
  int ExpIndex = EZ->OwnerList()->IndexOf(EZ);
  int CurveIndex = L->IndexOf(this);
  TDataCurveZoneErrorType Step = etAlgCopy;
  try {
    TDataCurvePointsXY* Source =
        AUsePreSource ? Z->GetCurveSourcePre(ExpIndex, CurveIndex) : Z->GetCurveSource(ExpIndex, CurveIndex);
    // A missing or empty source is reported through the same catch as a failed cut.
    if (!Source || Source->Count() == 0) throw EDataCurves(SDataCurvesSourceNotFound);
    int32_t First, N;
    // ZoneCut returns the first index and the number of points of the source that fall in the
    // zone.
    Z->ZoneCut(*Source, First, N);
    if (N > 0) {
      // The cut refers to the source's memory until either is written (the transformation below, or
      // an edit of the source curve, copies first).
      InPairBracket(ATarget, [&] { ATarget.ShareValuesFrom(*Source, First, N); });
    } else {
      ATarget.SetCount(0);
    }
    Step = etAlgTrans;
    if (TDataAlgorithmTrans* Trans = Z->AlgTrans()) Trans->ProcessData(&ATarget);
  } catch (const EVelorixError& E) {
    // After a failed transformation, the target keeps whatever the transformation left in it. Only
    // a failed cut empties it.
    if (Step == etAlgCopy) ATarget.SetCount(0);
    SetError(Step, E.Message());
  }
}

// These are read-only views into the source's own arrays, with no copy. The result is false when
// the zone is detached, when it has a transformation whose result must be computed, or when the
// source is missing or empty. Unlike FillCurveZoneSource, it records no error. The views stay
// valid only while the source curve is unchanged.
bool TDataCurveZone::ZoneSourceView(int AExpIndex, int ACurveIndex, std::span<const double>& AX,
                                    std::span<const double>& AY) const {
  TDataZone* Z = OwnerZone();
  if (!Z || Z->AlgTrans()) return false;
  const TDataCurvePointsXY* Source = Z->GetCurveSource(AExpIndex, ACurveIndex);
  if (!Source || Source->Count() == 0) return false;
  int32_t First, N;
  Z->ZoneCut(*Source, First, N);
  AX = Source->X()->Points().subspan(static_cast<size_t>(First), static_cast<size_t>(N));
  AY = Source->Y()->Points().subspan(static_cast<size_t>(First), static_cast<size_t>(N));
  return true;
}

// CurvePre is filled from the smoothed source. Its closing message reaches ChildDataChange, which
// marks the difference for a recount.
void TDataCurveZone::SetCurveZonePreFromSource() {
  FCurvePre->BeginUpdate();
  try {
    FillCurveZoneSource(*FCurvePre, true);
  } catch (...) {
    FCurvePre->EndUpdate();
    throw;
  }
  FCurvePre->EndUpdate();
}

// Recalculation is blocked if the zone has AutoRecalc off, or if the store has base-line
// recalculation off. Without a zone or a store, that check does not block.
bool TDataCurveZone::CanRecalcBaseLine() const {
  TDataZone* Z = OwnerZone();
  if (Z && !Z->AutoRecalc()) return false;
  TDataStore* S = DataStore();
  return !S || S->AutoRecalc(psBaseLine);
}

// Peak parameters also need base-line recalculation to be allowed.
bool TDataCurveZone::CanRecalcPeakParams() const {
  TDataStore* S = DataStore();
  return CanRecalcBaseLine() && (!S || S->AutoRecalc(psPeakParams));
}

// The base-line stage also empties the conjugate points and the base curve. Both stages drop the
// moments, contour and frame results, and each removal that finds a result sends its own notice.
void TDataCurveZone::ClearPostStage(TAlgorithmPostType AStage) {
  if (AStage == aptBaseLine) {
    FConjPoints->SetCount(0);
    FCurveZoneBase->SetCount(0);
  }
  SetStatMoments(nullptr);
  SetPeakContourParams(nullptr);
  SetPeakFrameParams(nullptr);
}

void TDataCurveZone::ClearPostResults() {
  ClearPostStage(aptBaseLine);
  ClearPostStage(aptPeakParams);
}

void TDataCurveZone::ProcessDataFrom(TAlgorithmPostType AFrom) {
  // An unprocessed zone, or one whose earlier stages failed, keeps no post results.
  if (!FProcessed || FErrorState == etAlgPre || FErrorState == etAlgTrans || FErrorState == etAlgCopy) {
    ClearPostResults();
    return;
  }
  // The steps of a peak signal.
  static constexpr TAlgorithmPostType Steps[] = {aptBaseLine, aptPeakParams};
  // Starting from peak parameters skips the base-line step and leaves its results as they are.
  size_t Start = AFrom == aptPeakParams ? 1 : 0;
  TDataCurveZoneErrorType Step = etNoError;
  bool Failed = false;
  std::string FailMessage;
  // Told to the list with the closing of the bracket, when this run opens it.
  TFlagScope PostOnly(FPostOnlyBracket, FPostOnlyBracket || !DataUpdating());
  // While PostOnlyBracket is set, TDataCurveZoneList::ItemDataChange does not take this bracket's
  // closing message as a change that needs the averages recounted.
  BeginUpdate();
  try {
    for (size_t I = Start; I < std::size(Steps); ++I) {
      // A step's results are cleared before its checks, so a skipped step ends with no results
      // rather than stale ones.
      ClearPostStage(Steps[I]);
      bool BaseLine = Steps[I] == aptBaseLine;
      if (BaseLine ? !CanRecalcBaseLine() : !CanRecalcPeakParams()) continue;
      Step = BaseLine ? etAlgBaseLine : etAlgPeakParams;
      TDataAlgorithmPost* Alg = BaseLine ? FAlgBaseLine.get() : FAlgPeakParams.get();
      // A missing algorithm ends the run, and its step is recorded as failed after the bracket is
      // closed.
      if (!Alg) {
        Failed = true;
        FailMessage = SDataCurvesAlgNotSpecified;
        break;
      }
      // Only an error left by this same step is cleared, so an error from another stage stays.
      if (FErrorState == Step) ClearError();
      if (BaseLine) FConjPoints->SetCount(0);
      Alg->ProcessData(DataStore(), this);
      // The new base line calls for a new difference, computed inside the bracket.
      if (BaseLine && FNeedCountDiff) CountDiff();
    }
  } catch (const EVelorixError& E) {
    Failed = true;
    FailMessage = E.Message();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  // Recorded once the bracket is closed, so that observers hear of the error itself.
  if (Failed) SetError(Step, std::move(FailMessage));
}

void TDataCurveZone::CountDiff() {
  int32_t N = FCurvePre->Count();
  bool Done = false;
  // Both curves must have N points and the base at least N Y values. For example, with pre and
  // base at 100 points, the difference is computed; with a base of 90 points, it is cleared.
  if (FCurvePre->X()->Count() == N && FCurveZoneBase->Count() == N && FCurveZoneBase->Y()->Count() >= N) {
    // Runs inside change handlers: an arithmetic failure leaves no difference rather than escaping.
    FCurveZoneDiff->BeginUpdate();
    // Its bracket is closed on both paths.
    try {
      const auto Count = static_cast<size_t>(N);
      const TDataCurvePointsXY& Pre = *FCurvePre;
      // The same X as the smoothed curve, in the same memory until either is written.
      FCurveZoneDiff->X()->ShareValuesFrom(*Pre.X(), 0, N);
      FCurveZoneDiff->Y()->SetCountForWriting(N);
      // The Y values come from SubArrays over the first N Y values of the smoothed curve and of
      // the base line.
      SubArrays(FCurveZoneDiff->Y()->PointsForWriting(), Pre.Y()->Points().first(Count), FCurveZoneBase->Y()->Points().first(Count));
      Done = true;
    } catch (const EVelorixError&) {
      FCurveZoneDiff->SetCount(0);
    } catch (...) {
      FCurveZoneDiff->EndUpdate();
      throw;
    }
    FCurveZoneDiff->EndUpdate();
  } else {
    FCurveZoneDiff->Clear();
  }
  // The flag is cleared only when the difference was computed, so a failed or mismatched count is
  // tried again at the next trigger.
  if (Done) FNeedCountDiff = false;
}

void TDataCurveZone::BeginUpdate() { BeginUpdateAs(FStaticID); }

// A pending difference is counted before the bracket closes, so its change arrives inside this
// zone's bracket. The bracket closes even if the count throws.
void TDataCurveZone::EndUpdate() {
  try {
    if (FNeedCountDiff) CountDiff();
  } catch (...) {
    EndUpdateAs(FStaticID);
    throw;
  }
  EndUpdateAs(FStaticID);
}

void TDataCurveZone::ChildDataChange(const TDataMessage& AMessage) {
  const TDataObject* S = AMessage.Sender;
  int32_t Code = pcUnknownSender;
  if (S == FCurvePre.get()) Code = pcCurveZoneCurvePre;
  else if (S == FCurveZoneBase.get()) Code = pcCurveZoneCurveZoneBase;
  else if (S == FCurveZoneDiff.get()) Code = pcCurveZoneCurveZoneDiff;
  else if (S == FMarker.get()) Code = pcCurveZoneMarker;
  else if (S == FConjPoints.get()) Code = pcCurveZoneConjPoints;
  else if (S && S == FAlgBaseLine.get()) Code = pcCurveZoneAlgBaseLine;
  else if (S && S == FAlgPeakParams.get()) Code = pcCurveZoneAlgPeakParams;
  else if (S && S == FStatMoments.get()) Code = pcCurveZoneStatMoments;
  else if (S && S == FPeakContourParams.get()) Code = pcCurveZonePeakContourParams;
  else if (S && S == FPeakFrameParams.get()) Code = pcCurveZonePeakFrameParams;
  // The first five members are never null, but the rest may be. The S && guard keeps a null sender
  // from matching an absent member. Changes to the smoothed curve or the base line, other than an
  // opening bracket, make the difference recount now or at the next EndUpdate.
  if ((Code == pcCurveZoneCurvePre || Code == pcCurveZoneCurveZoneBase) && AMessage.pcID != pcBeginUpdate) {
    FNeedCountDiff = true;
    if (!DataUpdating() && !Loading()) CountDiff();
  }
  SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, Code, AMessage, this, 0));
}

void TDataCurveZone::CopyPropsFrom(TDataObject& ASource) {
  auto* Source = dynamic_cast<TDataCurveZone*>(&ASource);
  if (!Source || Source == this) return;
  // The binary encoding is the one complete description of a curve zone; what the source lacks
  // must not survive from before.
  SetAlgBaseLine(nullptr);
  // Peak-stage results are cleared as well. The base curve and conjugate points are not cleared
  // here and are left to the read.
  SetAlgPeakParams(nullptr);
  ClearPostStage(aptPeakParams);
  // The source is written to memory in the binary format, and this zone is read back from it.
  TMemoryStream S;
  TBINWriter W(&S);
  W.WriteRoot(Source);
  S.SetPosition(0);
  TBINReader R(&S);
  R.ReadRoot(this, true);
}

void TDataCurveZone::ReadData(TDataReader& AReader) {
  TDataObject::ReadData(AReader);
  // A flag raised by child changes during the read is discarded, so the stored difference is kept
  // as read.
  FNeedCountDiff = false;
}

// ---- TDataCurveZoneAverage ----

const TClassInfo& TDataCurveZoneAverage::ClassInfo() {
  using T = TDataCurveZoneAverage;
  static const TClassInfo Info(TClassBuilder<T>("TDataCurveZoneAverage", &TDataCurveZone::ClassInfo())
                                   .ClassID(10042)
                                   .Published<&T::CurveZoneSrc, &T::SetCurveZoneSrc>("CurveZoneSrc", 1)
                                   .Take());
  return Info;
}

// Its messages carry the TDataCurveZone static ID, so the list and the zone links treat them as a
// curve zone's messages.
TDataCurveZoneAverage::TDataCurveZoneAverage(TDataObject* AOwner)
    : TDataCurveZone(AOwner), FAncestorStaticID(StaticIDOf("TDataCurveZone")) {
  SetCurveZoneSrc(nullptr);
}

TDataCurveZoneAverage::~TDataCurveZoneAverage() = default;

// Same replacement rule as ReplaceCurvePre. Only a later replacement, not the constructor's first
// fill, is reported as a source change.
void TDataCurveZoneAverage::SetCurveZoneSrc(std::unique_ptr<TDataCurvePointsXY> AValue) {
  if (AValue && AValue.get() == FCurveZoneSrc.get()) {
    AValue.release();
    return;
  }
  if (!AValue) AValue = std::make_unique<TDataCurvePointsXY>();
  bool Initial = !FCurveZoneSrc;
  AValue->SetOwner(this);
  AValue->SetOnDataChange(ChildHandler());
  FCurveZoneSrc = std::move(AValue);
  if (!Initial) SendDataChangeNotifyMessageID(FAncestorStaticID, pcCurveZoneSourceChange);
}

// The average's zone source is a copy of its stored CurveZoneSrc, not a cut of a source curve.
std::unique_ptr<TDataCurvePointsXY> TDataCurveZoneAverage::GetCurveZoneSource() {
  auto Result = std::make_unique<TDataCurvePointsXY>();
  Result->Assign(*FCurveZoneSrc);
  return Result;
}

void TDataCurveZoneAverage::ReadData(TDataReader& AReader) {
  TDataCurveZone::ReadData(AReader);
  // TDataCurveZoneList::ReadData reads this flag to tell whether the stored list contained its
  // average.
  FLoaded = true;
}

void TDataCurveZoneAverage::ChildDataChange(const TDataMessage& AMessage) {
  // Any change to the stored source points is reported as a zone-source change.
  if (AMessage.Sender == FCurveZoneSrc.get())
    SendDataChangeNotifyMessage(ForwardedMessage(FAncestorStaticID, pcCurveZoneSourceChange, AMessage, this, 0));
  else TDataCurveZone::ChildDataChange(AMessage);
}

// ---- TDataCurveZoneList ----

const TClassInfo& TDataCurveZoneList::ClassInfo() {
  using T = TDataCurveZoneList;
  static const TClassInfo Info(TClassBuilder<T>("TDataCurveZoneList", &TDataObjectList::ClassInfo())
                                   .ClassID(10008)
                                   .Published<&T::CurveAverage, &T::SetCurveAverage>("CurveAverage", 1)
                                   .Take());
  return Info;
}

TDataCurveZoneList::TDataCurveZoneList(TDataObject* AOwner)
    : TDataObjectList(AOwner), FOwnStaticID(StaticIDOf("TDataCurveZoneList")) {
  SetCurveAverage(nullptr);
}

TDataCurveZoneList::~TDataCurveZoneList() = default;

// A null value becomes a new average. Its messages go to AverageDataChange, because it is not an
// item of the list.
void TDataCurveZoneList::SetCurveAverage(std::unique_ptr<TDataCurveZoneAverage> AValue) {
  if (AValue && AValue.get() == FCurveAverage.get()) {
    AValue.release();
    return;
  }
  if (!AValue) AValue = std::make_unique<TDataCurveZoneAverage>();
  AValue->SetOwner(this);
  AValue->SetOnDataChange([this](const TDataMessage& AMessage) { AverageDataChange(AMessage); });
  AValue->SetZone(FZone);
  FCurveAverage = std::move(AValue);
}

// The zone reaches the average and every member, which is how they later find their source curves.
void TDataCurveZoneList::SetZone(TDataObject* AValue) {
  FZone = AValue;
  FCurveAverage->SetZone(AValue);
  for (int I = 0; I < Count(); ++I) Items(I)->SetZone(AValue);
}

// Both averages are recounted, or only flagged while the list is locked.
void TDataCurveZoneList::MembersChanged() {
  FNeedCountAverageSrc = true;
  FNeedCountAveragePre = true;
  UpdateAverage();
}

int TDataCurveZoneList::Add(TDataCurveZone* ACurveZone) {
  // The zone is set before the member joins, so the recount triggered by MembersChanged can reach
  // its source curve.
  if (ACurveZone) ACurveZone->SetZone(FZone);
  int Index = TDataObjectList::Add(ACurveZone);
  MembersChanged();
  return Index;
}

void TDataCurveZoneList::Insert(int AIndex, TDataCurveZone* ACurveZone) {
  if (ACurveZone) ACurveZone->SetZone(FZone);
  TDataObjectList::Insert(AIndex, ACurveZone);
  MembersChanged();
}

TDataCurveZone* TDataCurveZoneList::AddNew() {
  auto CZ = std::make_unique<TDataCurveZone>();
  CZ->SetZone(FZone);
  TDataCurveZone* Raw = CZ.get();
  TDataObjectList::AddOwned(std::move(CZ));
  MembersChanged();
  return Raw;
}

TDataCurveZone* TDataCurveZoneList::InsertNew(int AIndex) {
  CheckIndex(AIndex, Count() + 1);
  auto CZ = std::make_unique<TDataCurveZone>();
  CZ->SetZone(FZone);
  TDataCurveZone* Raw = CZ.get();
  TDataObjectList::InsertOwned(AIndex, std::move(CZ));
  MembersChanged();
  return Raw;
}

void TDataCurveZoneList::Delete(int AIndex) {
  TDataObjectList::Delete(AIndex);
  MembersChanged();
}

void TDataCurveZoneList::UnlockAverage() {
  // The lock count never drops below zero. Any recount flagged while locked runs now.
  if (FLockCount > 0) --FLockCount;
  UpdateAverage();
}

// While locked, the flags stay set for a later unlock. The zone-source average is counted before
// the smoothed one.
void TDataCurveZoneList::UpdateAverage() {
  if (FLockCount > 0) return;
  if (FNeedCountAverageSrc) {
    CountAverageSrc();
    FNeedCountAverageSrc = false;
  }
  if (FNeedCountAveragePre) {
    CountAveragePre();
    FNeedCountAveragePre = false;
  }
}

// FAverageSrcCounts rises on each recount. An empty list clears the target.
void TDataCurveZoneList::CountAverageSrc() {
  ++FAverageSrcCounts;
  TDataCurvePointsXY* Target = FCurveAverage->CurveZoneSrc();
  if (Count() == 0) {
    Target->Clear();
    return;
  }
  // Members' zone sources are read in place where they are plain cuts of their source curves; only
  // those that need computing (a transformation, a missing source that records its error) are built.
  auto* EZ = dynamic_cast<TDataExpZone*>(Owner());
  const int ExpIndex = EZ && EZ->OwnerList() ? EZ->OwnerList()->IndexOf(EZ) : -1;
  // Built holds unique_ptrs, so growing it does not move the point sets that the spans below point
  // into. They stay alive until the mean is stored.
  std::vector<std::unique_ptr<TDataCurvePointsXY>> Built;
  std::vector<std::span<const double>> Xs, Ys;
  Xs.reserve(static_cast<size_t>(Count()));
  Ys.reserve(static_cast<size_t>(Count()));
  for (int I = 0; I < Count(); ++I) {
    TDataCurveZone* Member = Items(I);
    std::span<const double> X, Y;
    // Members that are averages, members of a list outside any experiment list (ExpIndex -1), and
    // members whose view fails all have their zone source built.
    if (ExpIndex < 0 || dynamic_cast<TDataCurveZoneAverage*>(Member) || !Member->ZoneSourceView(ExpIndex, I, X, Y)) {
      Built.push_back(Member->GetCurveZoneSource());
      const TDataCurvePointsXY& P = *Built.back();
      X = P.X()->Points().first(static_cast<size_t>(P.Count()));
      Y = P.Y()->Points().first(static_cast<size_t>(P.Count()));
    }
    Xs.push_back(X);
    Ys.push_back(Y);
  }
  // The first member fixes both the length and the X values. For example, with members of 50, 50
  // and 48 points, the mean covers the first two and has 50 points.
  const size_t N = Xs.front().size();
  // A member whose zone source has another length (its zone cut differs) has no share in the mean.
  std::vector<std::span<const double>> Curves;
  Curves.reserve(Ys.size());
  for (auto Y : Ys)
    if (Y.size() == N) Curves.push_back(Y);
  std::vector<double> Mean(N, 0.0);
  try {
    // With N of zero, the mean stays empty and the target gets no points.
    if (N > 0) AverageCurve(Curves, Mean);
  } catch (const EVelorixError& E) {
    // Runs inside change handlers: the average records the failure and has no zone source.
    Target->Clear();
    FCurveAverage->SetError(etAlgCopy, E.Message());
    return;
  }
  SetPoints(*Target, Xs.front(), Mean);
}

void TDataCurveZoneList::CountAveragePre() {
  ++FAveragePreCounts;
  TDataCurveZoneAverage& Avg = *FCurveAverage;
  // FAveragePreCounts rises on each recount. Any EVelorixError below is recorded on the average as
  // etAlgPre.
  try {
    // A failure of an earlier recount would otherwise block the average's post-processing for good.
    if (Avg.ErrorState() == etAlgPre) Avg.ClearError();
    TDataCurvePointsXY* Target = Avg.CurvePre();
    if (Count() == 0) {
      Target->Clear();
      Avg.ClearPostResults();
      return;
    }
    // The first member's count and X values shape the smoothed average. Every member's Y values go
    // to AverageCurve at their own length.
    const TDataCurvePointsXY* First = Items(0)->CurvePre();
    const size_t N = static_cast<size_t>(First->Count());
    std::vector<std::span<const double>> Curves;
    Curves.reserve(static_cast<size_t>(Count()));
    for (int I = 0; I < Count(); ++I) {
      const TDataCurvePointsXY* P = Items(I)->CurvePre();
      Curves.push_back(P->Y()->Points().first(static_cast<size_t>(P->Count())));
    }
    std::vector<double> Mean(N, 0.0);
    // If the first member has no points but another has some, the size error is raised.
    if (N > 0) AverageCurve(Curves, Mean);
    else if (std::any_of(Curves.begin(), Curves.end(), [](auto C) { return !C.empty(); })) RaiseArraySizeError();
    SetPoints(*Target, First->X()->Points().first(N), Mean);
    // The average's post-processing runs on the new smoothed mean.
    Avg.ProcessDataAll();
  } catch (const EVelorixError& E) {
    Avg.SetError(etAlgPre, E.Message());
  }
}

// The average is locked on both paths. EndUpdate unlocks it and runs any recount that is pending.
void TDataCurveZoneList::BeginUpdate() {
  try {
    BeginUpdateAs(FOwnStaticID);
  } catch (...) {
    LockAverage();
    throw;
  }
  LockAverage();
}

void TDataCurveZoneList::EndUpdate() {
  try {
    EndUpdateAs(FOwnStaticID);
  } catch (...) {
    UnlockAverage();
    throw;
  }
  UnlockAverage();
}

void TDataCurveZoneList::ReadData(TDataReader& AReader) {
  // The flag is cleared first, so it is true afterwards only if the stored data contained an
  // average.
  FCurveAverage->SetLoaded(false);
  FAverageFromFirstPending = false;
  // What is read is as stored: no recount while reading, none afterwards.
  LockAverage();
  // The lock keeps member additions during the read from recounting.
  try {
    TDataObjectList::ReadData(AReader);
  } catch (...) {
    // Pending recounts are dropped and the lock is released directly, without UpdateAverage, on
    // both paths.
    FNeedCountAverageSrc = FNeedCountAveragePre = false;
    --FLockCount;
    // The zone is passed again to the members and the average that were just read.
    SetZone(FZone);
    throw;
  }
  FNeedCountAverageSrc = FNeedCountAveragePre = false;
  --FLockCount;
  // Only a non-empty list without a stored average takes the first member's properties.
  if (!FCurveAverage->Loaded() && Count() > 0) {
    // A list stored without its average: the average starts as a copy of the first member; its zone
    // source needs the document's references and is set when the document load completes.
    FCurveAverage->CopyPropsFrom(*Items(0));
    FAverageFromFirstPending = true;
  }
  SetZone(FZone);
}

void TDataCurveZoneList::CompleteLoad() {
  // This runs once after a load that set the pending flag. It copies the first member's zone
  // source, cut from its source curve, into the average.
  if (!FAverageFromFirstPending) return;
  FAverageFromFirstPending = false;
  if (Count() == 0) return;
  auto Source = Items(0)->GetCurveZoneSource();
  FCurveAverage->CurveZoneSrc()->Assign(*Source);
}

void TDataCurveZoneList::AverageDataChange(const TDataMessage& AMessage) {
  // Every change of the average reaches observers as pcCurveZoneListAverage.
  SendDataChangeNotifyMessage(ForwardedMessage(FOwnStaticID, pcCurveZoneListAverage, AMessage, this, 0));
}

void TDataCurveZoneList::ItemDataChange(const TDataMessage& AMessage) {
  const int32_t Code = AMessage.pcID;
  // Only curve-zone messages are handled here: codes from pcCurveZoneCurvePre through
  // pcCurveZoneConjPoints except the name, the zone-source change, and the bracket messages.
  if (AMessage.StaticID == TDataCurveZone::ClassInfo().ClassID && Code != pcCurveZoneName &&
      ((Code >= pcCurveZoneCurvePre && Code <= pcCurveZoneConjPoints) || Code == pcCurveZoneSourceChange ||
       Code == pcBeginUpdate || Code == pcEndUpdate)) {
    // While the list is updating, items are not forwarded one by one, but the recount flags below
    // are still set.
    if (!DataUpdating())
      SendDataChangeNotifyMessage(
          ForwardedMessage(FOwnStaticID, Code + CurveZoneListItemOffset, AMessage, this, IndexOf(AMessage.Sender)));
    bool Recount = false;
    // A member's closing bracket may hide any change, unless it was a base line and peak run.
    auto* Member = dynamic_cast<const TDataCurveZone*>(AMessage.Sender);
    // A closing bracket from a post-only run does not count as a close. For example, a pcEndUpdate
    // sent after ProcessDataFrom opened its own bracket is forwarded but recounts nothing.
    const bool Closed = Code == pcEndUpdate && !(Member && Member->PostOnlyBracket());
    if (Code == pcCurveZoneSourceChange || Closed) FNeedCountAverageSrc = Recount = true;
    if (Code == pcCurveZoneCurvePre || Closed) FNeedCountAveragePre = Recount = true;
    // A recount waits in UpdateAverage while the list is locked.
    if (Recount) UpdateAverage();
  }
  TDataObjectList::ItemDataChange(AMessage);
}

// ---- observers ----

TDataLinkCurveSource::TDataLinkCurveSource() : FStaticID(TClassDictionary::Instance().GetIDByClassName("TDataCurveSource")) {}

void TDataLinkCurveSource::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  // Only messages with the TDataCurveSource static ID raise events. Each change code has its own
  // event, fired only when assigned. The base link always sees the message.
  if (!Ignores() && AStaticID == FStaticID) {
    const TDataChangeEvent* Event = nullptr;
    switch (ApcID) {
      case pcCurveSourceCurveSource: Event = &OnCurveSourceChange; break;
      case pcCurveSourceName: Event = &OnNameChange; break;
      case pcCurveSourceCurvePre: Event = &OnCurvePreChange; break;
      case pcCurveSourceAlgorithmsPreList: Event = &OnAlgorithmsPreListChange; break;
      case pcCurveSourceVisible: Event = &OnVisibleChange; break;
      case pcCurveSourceProcessed: Event = &OnProcessedChange; break;
      case pcCurveSourceSelected: Event = &OnSelectedChange; break;
      default: break;
    }
    if (Event && *Event) (*Event)(this);
  }
  TDataLink::DataChange(AStaticID, ApcID, AListIndex);
}

TDataLinkCurveSourceList::TDataLinkCurveSourceList()
    : FOwnStaticID(TClassDictionary::Instance().GetIDByClassName("TDataCurveSourceList")) {}

void TDataLinkCurveSourceList::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  if (!Ignores() && AStaticID == FOwnStaticID) {
    const TItemChangeEvent* Event = nullptr;
    // The list offset is taken off to recover the item's change code. The item's list index goes
    // to the event.
    switch (ApcID - CurveSourceListItemOffset) {
      case pcCurveSourceCurveSource: Event = &OnItemCurveSourceChange; break;
      case pcCurveSourceName: Event = &OnItemNameChange; break;
      case pcCurveSourceCurvePre: Event = &OnItemCurvePreChange; break;
      case pcCurveSourceAlgorithmsPreList: Event = &OnItemAlgorithmsPreListChange; break;
      case pcCurveSourceVisible: Event = &OnItemVisibleChange; break;
      case pcCurveSourceProcessed: Event = &OnItemProcessedChange; break;
      case pcCurveSourceSelected: Event = &OnItemSelectedChange; break;
      case pcBeginUpdate: Event = &OnItemBeginUpdate; break;
      case pcEndUpdate: Event = &OnItemEndUpdate; break;
      default: break;
    }
    if (Event && *Event) (*Event)(this, AListIndex);
  }
  TDataLinkList::DataChange(AStaticID, ApcID, AListIndex);
}

TDataLinkCurveZone::TDataLinkCurveZone() : FStaticID(TClassDictionary::Instance().GetIDByClassName("TDataCurveZone")) {}

void TDataLinkCurveZone::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  // The events follow the curve-zone change codes one to one, and unassigned events are skipped.
  if (!Ignores() && AStaticID == FStaticID) {
    const TDataChangeEvent* Event = nullptr;
    switch (ApcID) {
      case pcCurveZoneCurvePre: Event = &OnCurvePreChange; break;
      case pcCurveZoneVisible: Event = &OnVisibleChange; break;
      case pcCurveZoneProcessed: Event = &OnProcessedChange; break;
      case pcCurveZoneSelected: Event = &OnSelectedChange; break;
      case pcCurveZoneCurveZoneBase: Event = &OnCurveZoneBaseChange; break;
      case pcCurveZoneName: Event = &OnNameChange; break;
      case pcCurveZoneCurveZoneDiff: Event = &OnCurveZoneDiffChange; break;
      case pcCurveZoneMarker: Event = &OnMarkerChange; break;
      case pcCurveZoneErrorMessage: Event = &OnErrorMessageChange; break;
      case pcCurveZoneErrorState: Event = &OnErrorStateChange; break;
      case pcCurveZoneSignalType: Event = &OnSignalTypeChange; break;
      case pcCurveZoneAlgBaseLine: Event = &OnAlgBaseLineChange; break;
      case pcCurveZoneAlgPeakParams: Event = &OnAlgPeakParamsChange; break;
      case pcCurveZoneStatMoments: Event = &OnStatMomentsChange; break;
      case pcCurveZonePeakContourParams: Event = &OnPeakContourParamsChange; break;
      case pcCurveZonePeakFrameParams: Event = &OnPeakFrameParamsChange; break;
      case pcCurveZoneConjPoints: Event = &OnConjPointsChange; break;
      case pcCurveZoneSourceChange: Event = &OnCurveZoneSourceChange; break;
      default: break;
    }
    if (Event && *Event) (*Event)(this);
  }
  TDataLink::DataChange(AStaticID, ApcID, AListIndex);
}

TDataLinkCurveZoneList::TDataLinkCurveZoneList()
    : FOwnStaticID(TClassDictionary::Instance().GetIDByClassName("TDataCurveZoneList")) {}

void TDataLinkCurveZoneList::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  if (!Ignores() && AStaticID == FOwnStaticID) {
    // The average's own code is checked before the item offset is removed, so it cannot be read as
    // an item change.
    if (ApcID == pcCurveZoneListAverage) {
      if (OnCurveAverageChange) OnCurveAverageChange(this);
    } else {
      const TItemChangeEvent* Event = nullptr;
      switch (ApcID - CurveZoneListItemOffset) {
        case pcCurveZoneSourceChange: Event = &OnItemCurveZoneSourceChange; break;
        case pcCurveZoneCurvePre: Event = &OnItemCurvePreChange; break;
        case pcCurveZoneVisible: Event = &OnItemVisibleChange; break;
        case pcCurveZoneProcessed: Event = &OnItemProcessedChange; break;
        case pcCurveZoneSelected: Event = &OnItemSelectedChange; break;
        case pcCurveZoneCurveZoneBase: Event = &OnItemCurveZoneBaseChange; break;
        case pcCurveZoneCurveZoneDiff: Event = &OnItemCurveZoneDiffChange; break;
        case pcCurveZoneMarker: Event = &OnItemMarkerChange; break;
        case pcCurveZoneErrorMessage: Event = &OnItemErrorMessageChange; break;
        case pcCurveZoneErrorState: Event = &OnItemErrorStateChange; break;
        case pcCurveZoneSignalType: Event = &OnItemSignalTypeChange; break;
        case pcCurveZoneAlgBaseLine: Event = &OnItemAlgBaseLineChange; break;
        case pcCurveZoneAlgPeakParams: Event = &OnItemAlgPeakParamsChange; break;
        case pcCurveZoneStatMoments: Event = &OnItemStatMomentsChange; break;
        case pcCurveZonePeakContourParams: Event = &OnItemPeakContourParamsChange; break;
        case pcCurveZonePeakFrameParams: Event = &OnItemPeakFrameParamsChange; break;
        case pcCurveZoneConjPoints: Event = &OnItemConjPointsChange; break;
        case pcBeginUpdate: Event = &OnItemBeginUpdate; break;
        case pcEndUpdate: Event = &OnItemEndUpdate; break;
        default: break;
      }
      if (Event && *Event) (*Event)(this, AListIndex);
    }
  }
  TDataLinkList::DataChange(AStaticID, ApcID, AListIndex);
}

}  // namespace vlx
