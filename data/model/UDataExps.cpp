/*
 * Models experiments, the list that holds them, each experiment's counterpart inside a zone and
 * the list of those counterparts, plus observer links that turn change messages into events. A
 * TDataExp owns a curve source list and a parameter value list, and derives its visible, processed
 * and selected tri-states either from its experiment zones (in average-only stores) or from its
 * curves. TDataExpList binds every experiment to the shared parameter declarations and zone list,
 * keeps names unique and aggregates the experiments' states. TDataExpZone does the same per zone
 * over its curve zones and pushes algorithm templates down to them, while TDataExpZoneList keeps
 * its items matched by unique ID to the experiments and tracks one chosen item by identity.
 * Messages flow upward: a child calls its owner's ChildDataChange, a list item reaches
 * ItemDataChange and is re-sent with an item offset and its index, and the TDataLink classes
 * decode those codes back into events.
 */
#include "UDataExps.h"

#include "UDataUtils.h"
#include "UClassDictionary.h"
#include "UDataAlgorithms.h"
#include "UDataCurves.h"
#include "UDataMarkers.h"
#include "UDataStore.h"
#include "UDataTables.h"
#include "UDataZones.h"
#include "UFormat.h"
#include "UTextUtils.h"

#include <unordered_map>
#include <unordered_set>

namespace vlx {

namespace {

// The first "<prefix>N" for N from AStart upward that AIsFree accepts.
template <typename F>
std::string FirstFreeName(const char* AFormat, uint32_t AStart, F AIsFree) {
  // The loop has no upper bound and ends only when AIsFree accepts a formatted name.
  for (uint64_t N = AStart;; ++N) {
    std::string Name = Format(AFormat, static_cast<unsigned>(N));
    if (AIsFree(Name)) return Name;
  }
}

}  // namespace

// ---- TDataExp ----

const TClassInfo& TDataExp::ClassInfo() {
  using T = TDataExp;
  // Built once, on the first call, as a function-local static; each published property pairs a
  // getter with its setter, and UniqueID is published through the base class accessors so it is
  // listed with this class's own properties.
  static const TClassInfo Info(TClassBuilder<T>("TDataExp", &TDataObject::ClassInfo())
                                   .ClassID(10011)
                                   .Published<&TDataObject::UniqueID, &TDataObject::SetUniqueID>("UniqueID", 3)
                                   .Published<&T::CurvesSource, &T::SetCurvesSource>("CurvesSource", 1)
                                   .Published<&T::Name, &T::SetName>("Name", 2)
                                   .Published<&T::ParamValueList, &T::SetParamValueList>("ParamValueList", 4)
                                   .Take());
  return Info;
}

// Passing nullptr makes each setter create an empty owned list already wired to this experiment,
// so FCurvesSource and FParamValueList are never null afterwards; the rest of the class
// dereferences them without checks.
TDataExp::TDataExp(TDataObject* AOwner) : TDataObject(AOwner), FStaticID(StaticIDOf("TDataExp")) {
  SetCurvesSource(nullptr);
  SetParamValueList(nullptr);
}

// The value list is released before the curve source list, in that fixed order.
TDataExp::~TDataExp() {
  FParamValueList.reset();
  FCurvesSource.reset();
}

// Handing back the object already held must not delete it, so the argument gives up its pointer
// and nothing changes. A null argument means a fresh empty list; the new list gets this experiment
// as owner, routes its changes to ChildDataChange and shares the current zone list, and the
// previous list is destroyed by the move assignment.
void TDataExp::SetCurvesSource(std::unique_ptr<TDataCurveSourceList> AValue) {
  if (AValue && AValue.get() == FCurvesSource.get()) {
    AValue.release();
    return;
  }
  if (!AValue) AValue = std::make_unique<TDataCurveSourceList>();
  AValue->SetOwner(this);
  AValue->SetOnDataChange([this](const TDataMessage& M) { ChildDataChange(M); });
  AValue->SetZones(FZones);
  FCurvesSource = std::move(AValue);
}

// Same pattern as SetCurvesSource, with one extra step: the replacement inherits the old list's
// data source before the old list is destroyed, so swapping value lists keeps them bound to the
// declarations.
void TDataExp::SetParamValueList(std::unique_ptr<TDataParamValueList> AValue) {
  if (AValue && AValue.get() == FParamValueList.get()) {
    AValue.release();
    return;
  }
  if (!AValue) AValue = std::make_unique<TDataParamValueList>();
  AValue->SetOwner(this);
  AValue->SetOnDataChange([this](const TDataMessage& M) { ChildDataChange(M); });
  if (FParamValueList && FParamValueList->DataSource()) AValue->SetDataSource(FParamValueList->DataSource());
  FParamValueList = std::move(AValue);
}

// The zone list is not owned here; it is only passed down so every curve source sees the same
// zones.
void TDataExp::SetZones(TDataZoneList* AValue) {
  FZones = AValue;
  FCurvesSource->SetZones(AValue);
}

TDataExpList* TDataExp::OwnerList() const { return dynamic_cast<TDataExpList*>(Owner()); }

TDataStore* TDataExp::DataStore() const {
  TDataExpList* L = OwnerList();
  return L ? L->DataStore() : nullptr;
}

// While loading an empty name is skipped instead of rejected. Otherwise an empty name always
// throws, and a name that differs from the current one ignoring case must not match any experiment
// of the owning list; a case-only rename passes because the uniqueness test is skipped. After the
// change the experiment zone at this experiment's index in every zone is told its name changed;
// TDataExpZone::SetName ignores its argument and only notifies, since that zone derives its name
// from this experiment.
void TDataExp::SetName(std::string AValue) {
  if (Loading() && AValue.empty()) return;
  TDataExpList* L = OwnerList();
  if (AValue.empty() || (L && !SameText(AValue, FName) && !L->IsUniqueName(AValue, -1)))
    throw EDataExp(SDataExpNameNotUnique);
  // Exact comparison: a rename that only changes letter case is still stored and notified.
  if (AValue == FName) return;
  FName = std::move(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcExpName);
  if (!FZones || !L) return;
  int Index = L->IndexOf(this);
  for (int I = 0; I < FZones->Count(); ++I) {
    TDataExpZoneList* EZL = FZones->Items(I)->ExpZoneList();
    if (Index >= 0 && Index < EZL->Count()) EZL->Items(Index)->SetName(std::string());
  }
}

// An experiment without an owning list always allows selection across zones.
bool TDataExp::MultiZoneSelection() const {
  TDataExpList* L = OwnerList();
  return !L || L->MultiZoneSelection();
}

// Visible and Processed map to their own caches; every other kind maps to FSelected.
TCheckState& TDataExp::Cache(TKind AKind) {
  return AKind == TKind::Visible ? FVisible : AKind == TKind::Processed ? FProcessed : FSelected;
}

// A zone list that exists but is empty yields checked for every kind. Selected only ever counts
// members whose processed state is not unchecked.
TCheckState TDataExp::Compute(TKind AKind) {
  if (FZones && FZones->Count() == 0) return csChecked;
  TCheckStateCounter Counter;
  TDataStore* S = DataStore();
  TDataExpList* L = OwnerList();
  // In average-only stores the state comes from this experiment's experiment zone in each zone;
  // zones whose experiment zone list is too short for the index are skipped.
  if (S && S->AverageOnly() && FZones && L) {
    int Index = L->IndexOf(this);
    for (int I = 0; I < FZones->Count(); ++I) {
      TDataExpZoneList* EZL = FZones->Items(I)->ExpZoneList();
      if (Index < 0 || Index >= EZL->Count()) continue;
      TDataExpZone* EZ = EZL->Items(Index);
      if (AKind == TKind::Visible) Counter.Add(EZ->Visible());
      else if (AKind == TKind::Processed) Counter.Add(EZ->Processed());
      else if (EZ->Processed() != csUnchecked) Counter.Add(EZ->Selected());
    }
    return Counter.Result();
  }
  // Otherwise each curve is asked for its state at this experiment's index and its own curve
  // index; without an owning list the experiment index is -1.
  int Index = L ? L->IndexOf(this) : -1;
  for (int I = 0; I < FCurvesSource->Count(); ++I) {
    TDataCurveSource* C = FCurvesSource->Items(I);
    if (AKind == TKind::Visible) Counter.Add(C->StateAt(TCurveStateKind::Visible, Index, I));
    else if (AKind == TKind::Processed) Counter.Add(C->StateAt(TCurveStateKind::Processed, Index, I));
    else if (C->StateAt(TCurveStateKind::Processed, Index, I) != csUnchecked)
      Counter.Add(C->StateAt(TCurveStateKind::Selected, Index, I));
  }
  return Counter.Result();
}

// Each getter recomputes and overwrites its cache, so the cache holds the value from the last
// read; Refresh and the setters compare against it.
TCheckState TDataExp::Visible() { return FVisible = Compute(TKind::Visible); }
TCheckState TDataExp::Processed() { return FProcessed = Compute(TKind::Processed); }
TCheckState TDataExp::Selected() { return FSelected = Compute(TKind::Selected); }

// Recomputes one cache and notifies only when the value changed, except that an old grayed value
// notifies even when unchanged. A processed change also recomputes Selected and notifies it,
// because Selected depends on which members are processed.
void TDataExp::Refresh(TKind AKind) {
  TCheckState& Field = Cache(AKind);
  TCheckState Old = Field;
  Field = Compute(AKind);
  if (Field == Old && Old != csGrayed) return;
  if (AKind == TKind::Visible) {
    SendDataChangeNotifyMessageID(FStaticID, pcExpVisible);
  } else if (AKind == TKind::Processed) {
    SendDataChangeNotifyMessageID(FStaticID, pcExpProcessed);
    FSelected = Compute(TKind::Selected);
    SendDataChangeNotifyMessageID(FStaticID, pcExpSelected);
  } else {
    SendDataChangeNotifyMessageID(FStaticID, pcExpSelected);
  }
}

// Writes the value into this experiment's experiment zone in every zone; without zones or an
// owning list nothing is written.
void TDataExp::SetFlag(TKind AKind, TCheckState AValue) {
  TDataExpList* L = OwnerList();
  if (!FZones || !L) return;
  int Index = L->IndexOf(this);
  for (int I = 0; I < FZones->Count(); ++I) {
    TDataExpZoneList* EZL = FZones->Items(I)->ExpZoneList();
    if (Index < 0 || Index >= EZL->Count()) continue;
    TDataExpZone* EZ = EZL->Items(Index);
    if (AKind == TKind::Visible) EZ->SetVisible(AValue);
    else if (AKind == TKind::Processed) EZ->SetProcessed(AValue);
    else EZ->SetSelected(AValue);
  }
}

// The per-zone writes run inside Silently on this experiment; afterwards the cache takes the
// normalised input rather than a recomputed value, and pcExpVisible is sent whether or not
// anything changed.
void TDataExp::SetVisible(TCheckState AValue) {
  Silently(*this, [&] { SetFlag(TKind::Visible, AValue); });
  FVisible = NormalisedCheckState(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcExpVisible);
}

// Selected is recomputed after the processed write and both notifications are always sent,
// processed first.
void TDataExp::SetProcessed(TCheckState AValue) {
  Silently(*this, [&] { SetFlag(TKind::Processed, AValue); });
  FProcessed = NormalisedCheckState(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcExpProcessed);
  FSelected = Compute(TKind::Selected);
  SendDataChangeNotifyMessageID(FStaticID, pcExpSelected);
}

// With multi-zone selection off the call does nothing at all. The notification goes out only when
// the recomputed state differs from the cache taken before the writes.
void TDataExp::SetSelected(TCheckState AValue) {
  if (!MultiZoneSelection()) return;
  TCheckState Old = FSelected;
  Silently(*this, [&] { SetFlag(TKind::Selected, AValue); });
  if (Selected() != Old) SendDataChangeNotifyMessageID(FStaticID, pcExpSelected);
}

// A source of another class is ignored. Parameter values merge first, then the name goes through
// SetName, which throws if the name is already used in this list.
void TDataExp::CopyPropsFrom(TDataObject& ASource) {
  auto* Source = dynamic_cast<TDataExp*>(&ASource);
  if (!Source) return;
  FParamValueList->MergeListFrom(*Source->FParamValueList);
  SetName(Source->FName);
}

// Messages are routed by sender; anything from neither owned list is forwarded as pcUnknownSender.
void TDataExp::ChildDataChange(const TDataMessage& AMessage) {
  if (AMessage.Sender == FParamValueList.get()) {
    SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, pcExpParamValueList, AMessage, this, 0));
    return;
  }
  if (AMessage.Sender == FCurvesSource.get()) {
    const TDataMessage* Item = AMessage.ChildMessage;
    // Only a list-level curve source message that carries an item message can refresh the flags;
    // Refresh runs before the forward, so the experiment's own flag notifications go out ahead of
    // the forwarded curve source message.
    if (AMessage.StaticID == TDataCurveSourceList::ClassInfo().ClassID && Item) {
      if (Item->pcID == pcCurveSourceVisible) Refresh(TKind::Visible);
      else if (Item->pcID == pcCurveSourceProcessed) Refresh(TKind::Processed);
      else if (Item->pcID == pcCurveSourceSelected) Refresh(TKind::Selected);
    }
    SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, pcExpCurvesSource, AMessage, this, 0));
    return;
  }
  SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, pcUnknownSender, AMessage, this, 0));
}

// ---- TDataExpList ----

const TClassInfo& TDataExpList::ClassInfo() {
  using T = TDataExpList;
  // Built once on first call; the list publishes its display options, the curve shift and its
  // parameter declarations.
  static const TClassInfo Info(TClassBuilder<T>("TDataExpList", &TDataObjectList::ClassInfo())
                                   .ClassID(10012)
                                   .Published<&T::OriginLinesVisible, &T::SetOriginLinesVisible>("OriginLinesVisible", 1)
                                   .Published<&T::SmoothedLinesVisible, &T::SetSmoothedLinesVisible>("SmoothedLinesVisible", 2)
                                   .Published<&T::CurvesShiftEnabled, &T::SetCurvesShiftEnabled>("CurvesShiftEnabled", 3)
                                   .Published<&T::CurvesShift, &T::SetCurvesShift>("CurvesShift", 4)
                                   .Published<&T::ParamDeclList, &T::SetParamDeclList>("ParamDeclList", 5)
                                   .Take());
  return Info;
}

// The algorithm pre-list is created owned by this list and wired to ChildDataChange;
// SetParamDeclList(nullptr) then creates empty declarations, and its rebinding loop has no items
// to visit yet.
TDataExpList::TDataExpList(TDataObject* AOwner)
    : TDataObjectList(AOwner),
      FOwnStaticID(StaticIDOf("TDataExpList")),
      FAlgorithmsPreList(std::make_unique<TDataAlgorithmPreList>(this)) {
  FAlgorithmsPreList->SetOnDataChange([this](const TDataMessage& M) { ChildDataChange(M); });
  SetParamDeclList(nullptr);
}

TDataExpList::~TDataExpList() {
  // The experiments' value lists observe the declarations: they go first.
  Clear();
}

// Same replace-or-create pattern as the experiment's setters; afterwards every experiment's value
// list is pointed at the new declarations.
void TDataExpList::SetParamDeclList(std::unique_ptr<TDataParamDeclList> AValue) {
  if (AValue && AValue.get() == FParamDeclList.get()) {
    AValue.release();
    return;
  }
  if (!AValue) AValue = std::make_unique<TDataParamDeclList>();
  AValue->SetOwner(this);
  AValue->SetOnDataChange([this](const TDataMessage& M) { ChildDataChange(M); });
  FParamDeclList = std::move(AValue);
  for (int I = 0; I < TDataObjectList::Count(); ++I) Items(I)->ParamValueList()->SetDataSource(FParamDeclList.get());
}

// Null whenever the owner is not a TDataStore.
TDataStore* TDataExpList::DataStore() const { return dynamic_cast<TDataStore*>(Owner()); }

// Binds an experiment to this list's declarations and zones; Add and Insert do it before storing,
// and ReadData and MergeListFrom repeat it for every item after the base class has filled the
// list.
void TDataExpList::Connect(TDataExp* AExp) {
  AExp->ParamValueList()->SetDataSource(FParamDeclList.get());
  AExp->SetZones(FZones);
}

// The experiment is connected before it is stored and gets its zone entries and default name only
// after it has an index.
int TDataExpList::Add(TDataExp* AExp) {
  VLX_ASSERT(AExp != nullptr, "data\\UDataExps");
  Connect(AExp);
  int Index = TDataObjectList::Add(AExp);
  ExpAdded(Index, AExp, false);
  return Index;
}

void TDataExpList::Insert(int AIndex, TDataExp* AExp) {
  VLX_ASSERT(AExp != nullptr, "data\\UDataExps");
  // The bound Count()+1 accepts AIndex equal to Count, the append position.
  CheckIndex(AIndex, Count() + 1);
  Connect(AExp);
  TDataObjectList::Insert(AIndex, AExp);
  ExpAdded(AIndex, AExp, true);
}

TDataExp* TDataExpList::AddNew() {
  // The unique_ptr releases only after Add returns, so if Add throws the new experiment is
  // deleted; on success the list holds it.
  auto Exp = std::make_unique<TDataExp>();
  Add(Exp.get());
  return Exp.release();
}

TDataExp* TDataExpList::InsertNew(int AIndex) {
  // The index is checked before the experiment is created.
  CheckIndex(AIndex, Count() + 1);
  auto Exp = std::make_unique<TDataExp>();
  Insert(AIndex, Exp.get());
  return Exp.release();
}

// Every zone gets an experiment zone at the same position as the new experiment, inserted or
// appended to match how the experiment was stored.
void TDataExpList::ExpAdded(int AIndex, TDataExp* AExp, bool AInserted) {
  if (FZones) {
    if (AInserted) FZones->InsertExp(AIndex);
    else FZones->AddExp();
    // An experiment that brings curves with it gets their curve zones at once, so that every zone
    // keeps one curve zone per curve; each average is counted once.
    for (int Z = 0; Z < FZones->Count(); ++Z) {
      TDataZone* Zone = FZones->Items(Z);
      // The curve zones are added with the average locked; on an exception it is unlocked before
      // rethrowing, so a failed add never leaves it locked.
      TDataCurveZoneList* CZL = Zone->ExpZoneList()->Items(AIndex)->CurvesZone();
      CZL->LockAverage();
      try {
        for (int C = 0; C < AExp->CurvesSource()->Count(); ++C) Zone->AddCurve(AIndex);
      } catch (...) {
        CZL->UnlockAverage();
        throw;
      }
      CZL->UnlockAverage();
    }
  }
  // Any name the experiment already has is overwritten by the first default name that is free in
  // this list, starting from the experiment's unique ID; for ID 5 with that name taken, 6, 7 and
  // so on are tried.
  AExp->SetName(FirstFreeName(SDataExpDefaultName, AExp->UniqueID(),
                              [this](const std::string& N) { return IsUniqueName(N, -1); }));
}

// The zones drop their experiment zone before the experiment itself goes, keeping zone entries
// aligned with experiment indices.
void TDataExpList::Delete(int AIndex) {
  CheckIndex(AIndex, Count());
  if (FZones) FZones->DeleteExp(AIndex);
  TDataObjectList::Delete(AIndex);
}

// Compares ignoring case against items 0 through Last; a negative or out-of-range AToIndex checks
// the whole list, and AToIndex 2 checks items 0, 1 and 2. The experiment being renamed is itself
// included, which is why SetName skips the test for a case-only change.
bool TDataExpList::IsUniqueName(const std::string& AName, int AToIndex) const {
  int Last = (AToIndex < 0 || AToIndex >= Count()) ? Count() - 1 : AToIndex;
  for (int I = 0; I <= Last; ++I)
    if (SameText(Items(I)->Name(), AName)) return false;
  return true;
}

// FIgnoreMZS, set by the list's SetSelected, forces true regardless of the store.
bool TDataExpList::MultiZoneSelection() const {
  TDataStore* S = DataStore();
  return FIgnoreMZS || !S || S->MultiZoneSelection();
}

namespace {

// AKind 0 is visible, 1 processed, anything else selected; the selected case counts only items not
// unchecked for processing. Each item getter also refreshes that item's cache.
template <typename TList>
TCheckState ListAggregate(TList& AList, int AKind) {
  TCheckStateCounter Counter;
  for (int I = 0; I < AList.Count(); ++I) {
    auto* Item = AList.Items(I);
    if (AKind == 0) Counter.Add(Item->Visible());
    else if (AKind == 1) Counter.Add(Item->Processed());
    else if (Item->Processed() != csUnchecked) Counter.Add(Item->Selected());
  }
  return Counter.Result();
}

}  // namespace

// Like the item getters, each list getter recomputes and overwrites its cache.
TCheckState TDataExpList::Visible() { return FVisible = ListAggregate(*this, 0); }
TCheckState TDataExpList::Processed() { return FProcessed = ListAggregate(*this, 1); }
TCheckState TDataExpList::Selected() { return FSelected = ListAggregate(*this, 2); }

// Every item is set inside Silently on the list, and one list-level notification follows
// unconditionally.
void TDataExpList::SetVisible(TCheckState AValue) {
  Silently(*this, [&] {
    for (int I = 0; I < Count(); ++I) Items(I)->SetVisible(AValue);
  });
  FVisible = NormalisedCheckState(AValue);
  SendDataChangeNotifyMessageID(FOwnStaticID, pcExpListVisible);
}

void TDataExpList::SetProcessed(TCheckState AValue) {
  Silently(*this, [&] {
    for (int I = 0; I < Count(); ++I) Items(I)->SetProcessed(AValue);
  });
  FProcessed = NormalisedCheckState(AValue);
  SendDataChangeNotifyMessageID(FOwnStaticID, pcExpListProcessed);
}

// FIgnoreMZS is forced on so each item's MultiZoneSelection check, which asks this list, passes;
// it is restored on both the normal and the exception path. The item calls are not wrapped in
// Silently, so their notifications still reach ItemDataChange.
void TDataExpList::SetSelected(TCheckState AValue) {
  TCheckState Old = FSelected;
  bool SavedIgnore = FIgnoreMZS;
  FIgnoreMZS = true;
  try {
    for (int I = 0; I < Count(); ++I) Items(I)->SetSelected(AValue);
  } catch (...) {
    FIgnoreMZS = SavedIgnore;
    throw;
  }
  FIgnoreMZS = SavedIgnore;
  if (Selected() != Old) SendDataChangeNotifyMessageID(FOwnStaticID, pcExpListSelected);
}

// Each of these option setters notifies only on an actual change.
void TDataExpList::SetOriginLinesVisible(bool AValue) {
  if (AValue == FOriginLinesVisible) return;
  FOriginLinesVisible = AValue;
  SendDataChangeNotifyMessageID(FOwnStaticID, pcExpListOriginLinesVisible);
}

void TDataExpList::SetSmoothedLinesVisible(bool AValue) {
  if (AValue == FSmoothedLinesVisible) return;
  FSmoothedLinesVisible = AValue;
  SendDataChangeNotifyMessageID(FOwnStaticID, pcExpListSmoothedLinesVisible);
}

void TDataExpList::SetCurvesShiftEnabled(bool AValue) {
  if (AValue == FCurvesShiftEnabled) return;
  FCurvesShiftEnabled = AValue;
  SendDataChangeNotifyMessageID(FOwnStaticID, pcExpListCurvesShiftEnabled);
}

void TDataExpList::SetCurvesShift(int32_t AValue) {
  if (AValue == FCurvesShift) return;
  FCurvesShift = AValue;
  SendDataChangeNotifyMessageID(FOwnStaticID, pcExpListCurvesShift);
}

// Each curve's pre-processing list is emptied and refilled from this list's template before the
// curve processes, so every curve runs the same pre-algorithms.
void TDataExpList::ProcessDataPre() {
  for (int E = 0; E < Count(); ++E) {
    TDataCurveSourceList* Curves = Items(E)->CurvesSource();
    for (int C = 0; C < Curves->Count(); ++C) {
      TDataCurveSource* Curve = Curves->Items(C);
      Curve->AlgorithmsPreList()->Clear();
      Curve->AlgorithmsPreList()->MergeListFrom(*FAlgorithmsPreList);
      Curve->ProcessDataPre();
    }
  }
}

// Earlier holds only names already settled, while All also starts with every current name, so a
// default name never collides with any existing name.
void TDataExpList::RepairNames() {
  // The names of the earlier experiments, case-folded; each base name remembers the last suffix tried.
  std::unordered_set<std::string> Earlier;
  std::unordered_map<std::string, int> NextSuffix;
  std::unordered_set<std::string> All;
  for (int I = 0; I < Count(); ++I) All.insert(LowerCaseText(Items(I)->FName));
  for (int I = 0; I < Count(); ++I) {
    TDataExp* E = Items(I);
    std::string Name = E->FName;
    // An empty name gets the first default name, starting from the unique ID, that is not in All.
    if (Name.empty()) {
      Name = FirstFreeName(SDataExpDefaultName, E->UniqueID(),
                           [&](const std::string& N) { return !All.count(LowerCaseText(N)); });
    } else if (Earlier.count(LowerCaseText(Name))) {
      int& K = NextSuffix[LowerCaseText(Name)];
      // At most 100001 suffixes are tried; if none is free the duplicate name is kept.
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
    if (Name == E->FName) continue;
    // Writing FName directly bypasses SetName's uniqueness check and its zone notifications; only
    // pcExpName is sent, and only for names that changed.
    E->FName = std::move(Name);
    E->SendDataChangeNotifyMessageID(E->FStaticID, pcExpName);
  }
}

// The whole read is bracketed by begin and end update messages, and the end message goes out on
// failure too.
void TDataExpList::ReadData(TDataReader& AReader) {
  SendDataChangeNotifyMessageID(FOwnStaticID, pcBeginUpdate);
  try {
    TDataObjectList::ReadData(AReader);
    // After the base read every item is connected, zone items take the experiments' unique IDs,
    // names are repaired, and the template pre-list is copied from the first curve of the first
    // experiment; with no experiment or no curve it stays empty.
    for (int I = 0; I < Count(); ++I) Connect(Items(I));
    if (FZones)
      for (int Z = 0; Z < FZones->Count(); ++Z) FZones->Items(Z)->ExpZoneList()->SynchronizeUniqueID();
    RepairNames();
    FAlgorithmsPreList->Clear();
    if (Count() > 0 && Items(0)->CurvesSource()->Count() > 0)
      FAlgorithmsPreList->MergeListFrom(*Items(0)->CurvesSource()->Items(0)->AlgorithmsPreList());
  } catch (...) {
    // Whatever was read before the failure is still connected before rethrowing.
    for (int I = 0; I < Count(); ++I) Connect(Items(I));
    SendDataChangeNotifyMessageID(FOwnStaticID, pcEndUpdate);
    throw;
  }
  SendDataChangeNotifyMessageID(FOwnStaticID, pcEndUpdate);
}

// Inside Silently the base merge runs, every item is reconnected and each zone's experiment zone
// list is realigned to the experiments by unique ID; the update bracket is closed on both paths.
void TDataExpList::MergeListFrom(TDataObjectList& ASourceList) {
  SendDataChangeNotifyMessageID(FOwnStaticID, pcBeginUpdate);
  try {
    Silently(*this, [&] {
      TDataObjectList::MergeListFrom(ASourceList);
      for (int I = 0; I < Count(); ++I) Connect(Items(I));
      if (FZones)
        for (int Z = 0; Z < FZones->Count(); ++Z) FZones->Items(Z)->ExpZoneList()->AlignWithExps();
    });
  } catch (...) {
    SendDataChangeNotifyMessageID(FOwnStaticID, pcEndUpdate);
    throw;
  }
  SendDataChangeNotifyMessageID(FOwnStaticID, pcEndUpdate);
}

// Only the two owned lists get their own codes; any other sender is forwarded as pcUnknownSender.
void TDataExpList::ChildDataChange(const TDataMessage& AMessage) {
  int32_t Code = pcUnknownSender;
  if (AMessage.Sender == FAlgorithmsPreList.get()) Code = pcExpListAlgorithmsPreList;
  else if (AMessage.Sender == FParamDeclList.get()) Code = pcExpListParamDeclList;
  SendDataChangeNotifyMessage(ForwardedMessage(FOwnStaticID, Code, AMessage, this, 0));
}

// Sends a list notification only when the recomputed aggregate changed; a processed change also
// recomputes Selected and always sends pcExpListSelected with it.
void TDataExpList::RefreshAggregates(int32_t AItemCode) {
  if (AItemCode == pcExpVisible) {
    TCheckState Old = FVisible;
    if (Visible() != Old) SendDataChangeNotifyMessageID(FOwnStaticID, pcExpListVisible);
  } else if (AItemCode == pcExpProcessed) {
    TCheckState Old = FProcessed;
    if (Processed() != Old) {
      SendDataChangeNotifyMessageID(FOwnStaticID, pcExpListProcessed);
      Selected();
      SendDataChangeNotifyMessageID(FOwnStaticID, pcExpListSelected);
    }
  } else if (AItemCode == pcExpSelected) {
    TCheckState Old = FSelected;
    if (Selected() != Old) SendDataChangeNotifyMessageID(FOwnStaticID, pcExpListSelected);
  }
}

// Listed item codes are re-sent with ExpListItemOffset added and the sender's index; pcExpName
// from item 3 goes out as pcExpName plus the offset with index 3, which TDataLinkExpList decodes
// by subtracting the offset. Other codes are not re-sent here, and the base handler runs for every
// message.
void TDataExpList::ItemDataChange(const TDataMessage& AMessage) {
  const int32_t Code = AMessage.pcID;
  switch (Code) {
    case pcExpCurvesSource:
    case pcExpName:
    case pcExpParamValueList:
    case pcExpVisible:
    case pcExpProcessed:
    case pcExpSelected:
    case pcBeginUpdate:
    case pcEndUpdate:
      if (Code == pcExpVisible || Code == pcExpProcessed || Code == pcExpSelected) RefreshAggregates(Code);
      SendDataChangeNotifyMessage(ForwardedMessage(FOwnStaticID, Code + ExpListItemOffset, AMessage, this, IndexOf(AMessage.Sender)));
      break;
    default: break;
  }
  TDataObjectList::ItemDataChange(AMessage);
}

// ---- TDataExpZone ----

const TClassInfo& TDataExpZone::ClassInfo() {
  using T = TDataExpZone;
  // Built once on first call; only the name and the curve zones are published, not the algorithm
  // templates.
  static const TClassInfo Info(TClassBuilder<T>("TDataExpZone", &TDataObject::ClassInfo())
                                   .ClassID(10016)
                                   .Published<&T::Name, &T::SetName>("Name", 2)
                                   .Published<&T::CurvesZone, &T::SetCurvesZone>("CurvesZone", 1)
                                   .Take());
  return Info;
}

// Passing nullptr gives the experiment zone an empty, wired curve zone list, so FCurvesZone is
// never null afterwards.
TDataExpZone::TDataExpZone(TDataObject* AOwner) : TDataObject(AOwner), FStaticID(StaticIDOf("TDataExpZone")) {
  SetCurvesZone(nullptr);
}

// Curve zones are released first, then the base-line template, then the peak template.
TDataExpZone::~TDataExpZone() {
  FCurvesZone.reset();
  FAlgBaseLine.reset();
  FAlgPeakParams.reset();
}

// Same replace-or-create pattern as the experiment's list setters; the new list also receives the
// current zone.
void TDataExpZone::SetCurvesZone(std::unique_ptr<TDataCurveZoneList> AValue) {
  if (AValue && AValue.get() == FCurvesZone.get()) {
    AValue.release();
    return;
  }
  if (!AValue) AValue = std::make_unique<TDataCurveZoneList>();
  AValue->SetOwner(this);
  AValue->SetOnDataChange([this](const TDataMessage& M) { ChildDataChange(M); });
  AValue->SetZone(FZone);
  FCurvesZone = std::move(AValue);
}

// The zone is not owned; it is handed down to the curve zones.
void TDataExpZone::SetZone(TDataObject* AValue) {
  FZone = AValue;
  FCurvesZone->SetZone(AValue);
}

// The zone comes from FZone, the list from the owner; either is null when its object has another
// class.
TDataZone* TDataExpZone::OwnerZone() const { return dynamic_cast<TDataZone*>(FZone); }
TDataExpZoneList* TDataExpZone::OwnerList() const { return dynamic_cast<TDataExpZoneList*>(Owner()); }

TDataStore* TDataExpZone::DataStore() const {
  TDataZone* Z = OwnerZone();
  return Z ? Z->DataStore() : nullptr;
}

bool TDataExpZone::AverageOnly() const {
  TDataStore* S = DataStore();
  return S && S->AverageOnly();
}

// Nothing is stored: the name is read from the experiment at the same index in the zone's
// experiment source, and without one it falls back to the default format with this zone's own
// unique ID.
std::string TDataExpZone::Name() const {
  TDataZone* Z = OwnerZone();
  TDataExpZoneList* L = OwnerList();
  if (Z && Z->ExpSource() && L) {
    int Index = L->IndexOf(this);
    if (Index >= 0 && Index < Z->ExpSource()->Count()) return Z->ExpSource()->Items(Index)->Name();
  }
  return Format(SDataExpDefaultName, UniqueID());
}

// The argument is discarded; the call only tells observers to read Name again.
void TDataExpZone::SetName(std::string) { SendDataChangeNotifyMessageID(FStaticID, pcExpZoneName); }

TCheckState& TDataExpZone::Cache(TKind AKind) {
  return AKind == TKind::Visible ? FVisible : AKind == TKind::Processed ? FProcessed : FSelected;
}

// Members are counted only outside average-only stores, while the average is always counted.
// Selected counts only members that are processed.
TCheckState TDataExpZone::Compute(TKind AKind) const {
  TCheckStateCounter Counter;
  auto AddMember = [&](const TDataCurveZone& CZ) {
    if (AKind == TKind::Visible) Counter.Add(CheckStateOf(CZ.Visible()));
    else if (AKind == TKind::Processed) Counter.Add(CheckStateOf(CZ.Processed()));
    else if (CZ.Processed()) Counter.Add(CheckStateOf(CZ.Selected()));
  };
  if (!AverageOnly())
    for (int I = 0; I < FCurvesZone->Count(); ++I) AddMember(*FCurvesZone->Items(I));
  AddMember(*FCurvesZone->CurveAverage());
  return Counter.Result();
}

TCheckState TDataExpZone::Visible() { return FVisible = Compute(TKind::Visible); }
TCheckState TDataExpZone::Processed() { return FProcessed = Compute(TKind::Processed); }
TCheckState TDataExpZone::Selected() { return FSelected = Compute(TKind::Selected); }

// Any value other than unchecked, grayed included, sets every member and the average to true,
// while the cache keeps the normalised tri-state; the notification is always sent.
void TDataExpZone::SetVisible(TCheckState AValue) {
  bool V = AValue != csUnchecked;
  if (!AverageOnly())
    for (int I = 0; I < FCurvesZone->Count(); ++I) FCurvesZone->Items(I)->SetVisible(V);
  FCurvesZone->CurveAverage()->SetVisible(V);
  FVisible = NormalisedCheckState(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcExpZoneVisible);
}

void TDataExpZone::SetProcessed(TCheckState AValue) {
  bool V = AValue != csUnchecked;
  // Turning processing on recomputes each member; the average follows once.
  FCurvesZone->LockAverage();
  try {
    if (!AverageOnly())
      for (int I = 0; I < FCurvesZone->Count(); ++I) FCurvesZone->Items(I)->SetProcessed(V);
    FCurvesZone->CurveAverage()->SetProcessed(V);
  } catch (...) {
    FCurvesZone->UnlockAverage();
    throw;
  }
  FCurvesZone->UnlockAverage();
  FProcessed = NormalisedCheckState(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcExpZoneProcessed);
}

// Members and average get the boolean form of the value; the notification goes out only when the
// recomputed state differs from the previous cache.
void TDataExpZone::SetSelected(TCheckState AValue) {
  TCheckState Old = FSelected;
  bool V = AValue != csUnchecked;
  if (!AverageOnly())
    for (int I = 0; I < FCurvesZone->Count(); ++I) FCurvesZone->Items(I)->SetSelected(V);
  FCurvesZone->CurveAverage()->SetSelected(V);
  if (Selected() != Old) SendDataChangeNotifyMessageID(FStaticID, pcExpZoneSelected);
}

// Every member and the average get a separate clone of the chosen template, so none share an
// object; with no template each receives null and loses its algorithm.
void TDataExpZone::PropagateTemplate(bool ABaseLine) {
  TDataAlgorithmPost* T = ABaseLine ? FAlgBaseLine.get() : FAlgPeakParams.get();
  auto Give = [&](TDataCurveZone& CZ) {
    std::unique_ptr<TDataAlgorithmPost> Clone = T ? CloneAlgorithmAs(*T) : nullptr;
    if (ABaseLine) CZ.SetAlgBaseLine(std::move(Clone));
    else CZ.SetAlgPeakParams(std::move(Clone));
  };
  for (int I = 0; I < FCurvesZone->Count(); ++I) Give(*FCurvesZone->Items(I));
  Give(*FCurvesZone->CurveAverage());
}

// Handing back the held template changes nothing, and null over null does nothing. A new template
// is owned by this zone and wired to ChildDataChange, the old one is destroyed, and it is pushed
// to the curve zones unless FFormAlgPostFlag is set; the notification is sent either way.
void TDataExpZone::SetTemplate(std::unique_ptr<TDataAlgorithmPost>& AField, std::unique_ptr<TDataAlgorithmPost> AValue,
                               bool ABaseLine) {
  if (AValue && AValue.get() == AField.get()) {
    AValue.release();
    return;
  }
  if (!AValue && !AField) return;
  if (AValue) {
    AValue->SetOwner(this);
    AValue->SetOnDataChange([this](const TDataMessage& M) { ChildDataChange(M); });
  }
  AField = std::move(AValue);
  if (!FFormAlgPostFlag) PropagateTemplate(ABaseLine);
  SendDataChangeNotifyMessageID(FStaticID, ABaseLine ? pcExpZoneAlgBaseLine : pcExpZoneAlgPeakParams);
}

void TDataExpZone::SetAlgBaseLine(std::unique_ptr<TDataAlgorithmPost> AValue) {
  SetTemplate(FAlgBaseLine, std::move(AValue), true);
}

void TDataExpZone::SetAlgPeakParams(std::unique_ptr<TDataAlgorithmPost> AValue) {
  SetTemplate(FAlgPeakParams, std::move(AValue), false);
}

// Templates are cloned from the first curve zone, and a missing curve zone or algorithm clears the
// template. FFormAlgPostFlag stops them from being pushed back to the curve zones they came from
// and is restored on both paths.
void TDataExpZone::FormTemplatesFromCurveZones() {
  bool Saved = FFormAlgPostFlag;
  FFormAlgPostFlag = true;
  try {
    TDataCurveZone* First = FCurvesZone->Count() > 0 ? FCurvesZone->Items(0) : nullptr;
    SetAlgBaseLine(First && First->AlgBaseLine() ? CloneAlgorithmAs(*First->AlgBaseLine()) : nullptr);
    SetAlgPeakParams(First && First->AlgPeakParams() ? CloneAlgorithmAs(*First->AlgPeakParams()) : nullptr);
  } catch (...) {
    FFormAlgPostFlag = Saved;
    throw;
  }
  FFormAlgPostFlag = Saved;
}

// ACurveIndex is passed straight to Items without a range check here.
void TDataExpZone::ProcessDataFromCurve(int ACurveIndex, TAlgorithmPostType AFrom) {
  FCurvesZone->Items(ACurveIndex)->ProcessDataFrom(AFrom);
}

void TDataExpZone::ProcessDataAllCurve(int ACurveIndex) { ProcessDataFromCurve(ACurveIndex, aptDefault); }

// Members process with the average locked; the average processes once after the unlock.
void TDataExpZone::ProcessDataFrom(TAlgorithmPostType AFrom) {
  FCurvesZone->LockAverage();
  try {
    for (int I = 0; I < FCurvesZone->Count(); ++I) FCurvesZone->Items(I)->ProcessDataFrom(AFrom);
  } catch (...) {
    FCurvesZone->UnlockAverage();
    throw;
  }
  FCurvesZone->UnlockAverage();
  FCurvesZone->CurveAverage()->ProcessDataFrom(AFrom);
}

void TDataExpZone::ProcessDataAll() { ProcessDataFrom(aptDefault); }

// After the base read the templates are formed from the loaded curve zones; the update bracket
// closes on both paths.
void TDataExpZone::ReadData(TDataReader& AReader) {
  BeginUpdate();
  try {
    TDataObject::ReadData(AReader);
    FormTemplatesFromCurveZones();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Messages arriving while the data is updating are dropped entirely, with no forward.
void TDataExpZone::ChildDataChange(const TDataMessage& AMessage) {
  if (DataUpdating()) return;
  // A changed template is pushed again to every curve zone before the message is forwarded.
  if (AMessage.Sender && AMessage.Sender == FAlgBaseLine.get()) {
    PropagateTemplate(true);
    SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, pcExpZoneAlgBaseLine, AMessage, this, 0));
    return;
  }
  if (AMessage.Sender && AMessage.Sender == FAlgPeakParams.get()) {
    PropagateTemplate(false);
    SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, pcExpZoneAlgPeakParams, AMessage, this, 0));
    return;
  }
  if (AMessage.Sender != FCurvesZone.get()) {
    SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, pcUnknownSender, AMessage, this, 0));
    return;
  }
  const TDataMessage* Item = AMessage.ChildMessage;
  // A member's message carries the list code equal to its own code plus CurveZoneListItemOffset,
  // so subtracting the offset matching the item code identifies a member; any other list code
  // except the average code leaves ItemCode 0 and only forwards.
  bool FromList = AMessage.StaticID == TDataCurveZoneList::ClassInfo().ClassID && Item;
  int32_t ItemCode = 0;
  // A member's flag (forwarded as code + 200) or the average's (the list's code 1).
  if (FromList && (AMessage.pcID - CurveZoneListItemOffset == Item->pcID || AMessage.pcID == pcCurveZoneListAverage))
    ItemCode = Item->pcID;
  // An old grayed cache notifies even when the recomputed value is equal; a processed change also
  // recomputes Selected and sends its notification.
  if (ItemCode == pcCurveZoneVisible) {
    TCheckState Old = FVisible;
    if (Visible() != Old || Old == csGrayed) SendDataChangeNotifyMessageID(FStaticID, pcExpZoneVisible);
  } else if (ItemCode == pcCurveZoneProcessed) {
    TCheckState Old = FProcessed;
    if (Processed() != Old || Old == csGrayed) {
      SendDataChangeNotifyMessageID(FStaticID, pcExpZoneProcessed);
      Selected();
      SendDataChangeNotifyMessageID(FStaticID, pcExpZoneSelected);
    }
  } else if (ItemCode == pcCurveZoneSelected) {
    TCheckState Old = FSelected;
    if (Selected() != Old || Old == csGrayed) SendDataChangeNotifyMessageID(FStaticID, pcExpZoneSelected);
  }
  SendDataChangeNotifyMessage(ForwardedMessage(FStaticID, pcExpZoneCurvesZone, AMessage, this, 0));
}

// ---- TDataExpZoneList ----

const TClassInfo& TDataExpZoneList::ClassInfo() {
  using T = TDataExpZoneList;
  // Built once on first call; only the chosen index is published.
  static const TClassInfo Info(TClassBuilder<T>("TDataExpZoneList", &TDataObjectList::ClassInfo())
                                   .ClassID(10017)
                                   .Published<&T::FoneExpIndex, &T::SetFoneExpIndex>("FoneExpIndex", 1)
                                   .Take());
  return Info;
}

TDataExpZoneList::TDataExpZoneList(TDataObject* AOwner)
    : TDataObjectList(AOwner), FOwnStaticID(StaticIDOf("TDataExpZoneList")) {}

TDataZone* TDataExpZoneList::OwnerZone() const { return dynamic_cast<TDataZone*>(FZone); }

// Null is ignored; otherwise the item is given this list's zone.
void TDataExpZoneList::Attach(TDataExpZone* AExpZone) {
  if (AExpZone) AExpZone->SetZone(FZone);
}

// Appending shifts no index, so the chosen item is not searched again here, unlike Insert.
int TDataExpZoneList::Add(TDataExpZone* AExpZone) {
  Attach(AExpZone);
  return TDataObjectList::Add(AExpZone);
}

void TDataExpZoneList::Insert(int AIndex, TDataExpZone* AExpZone) {
  Attach(AExpZone);
  TDataObjectList::Insert(AIndex, AExpZone);
  RefindFone();
}

// The returned pointer belongs to the list after AddOwned.
TDataExpZone* TDataExpZoneList::AddNew() {
  auto EZ = std::make_unique<TDataExpZone>();
  Attach(EZ.get());
  TDataExpZone* Raw = EZ.get();
  TDataObjectList::AddOwned(std::move(EZ));
  return Raw;
}

TDataExpZone* TDataExpZoneList::InsertNew(int AIndex) {
  CheckIndex(AIndex, Count() + 1);
  auto EZ = std::make_unique<TDataExpZone>();
  Attach(EZ.get());
  TDataExpZone* Raw = EZ.get();
  TDataObjectList::InsertOwned(AIndex, std::move(EZ));
  RefindFone();
  return Raw;
}

// Deleting can shift or remove the chosen item, so its index is searched again by unique ID.
void TDataExpZoneList::Delete(int AIndex) {
  TDataObjectList::Delete(AIndex);
  RefindFone();
}

// While loading only the index is stored; ReadData applies it again through this setter once items
// exist. Otherwise an equal value, a value of Count or above, or one below -1 is ignored silently;
// -1 clears the choice and its ID becomes 0.
void TDataExpZoneList::SetFoneExpIndex(int32_t AValue) {
  if (Loading()) {
    FFoneExpIndex = AValue;
    return;
  }
  if (AValue == FFoneExpIndex || AValue >= Count() || AValue < -1) return;
  FFoneExpIndex = AValue;
  FFoneUniqueID = AValue < 0 ? 0 : Items(AValue)->UniqueID();
  SendDataChangeNotifyMessageID(FOwnStaticID, pcExpZoneListFoneExpIndex);
}

TDataExpZone* TDataExpZoneList::FoneExp() const {
  return FFoneExpIndex >= 0 && FFoneExpIndex < Count() ? Items(FFoneExpIndex) : nullptr;
}

// A null item clears the choice.
void TDataExpZoneList::SetFoneExp(TDataExpZone* AValue) { SetFoneExpIndex(AValue ? IndexOf(AValue) : -1); }

// Finds the chosen item by its remembered unique ID, where 0 means none; if it is gone the index
// becomes -1 and the ID is cleared, and a notification goes out only when the index moves.
void TDataExpZoneList::RefindFone() {
  int32_t Index = -1;
  if (FFoneUniqueID != 0)
    for (int I = 0; I < Count(); ++I)
      if (Items(I)->UniqueID() == FFoneUniqueID) {
        Index = I;
        break;
      }
  if (Index == FFoneExpIndex) return;
  // The index always follows the identity; the setter's range rule cannot refuse a found position.
  FFoneExpIndex = Index;
  if (Index < 0) FFoneUniqueID = 0;
  SendDataChangeNotifyMessageID(FOwnStaticID, pcExpZoneListFoneExpIndex);
}

// Copies unique IDs from experiments to zone items pairwise, up to the shorter list, then
// refreshes the chosen item's remembered ID.
void TDataExpZoneList::SynchronizeUniqueID() {
  TDataZone* Z = OwnerZone();
  TDataExpList* Exps = Z ? Z->ExpSource() : nullptr;
  if (!Exps) return;
  int N = std::min(Count(), Exps->Count());
  for (int I = 0; I < N; ++I) {
    TDataExpZone* EZ = Items(I);
    // Detached from the list for the write: items of a list may not change their identity.
    EZ->SetOwner(nullptr);
    EZ->SetUniqueID(Exps->Items(I)->UniqueID());
    EZ->SetOwner(this);
  }
  if (FFoneExpIndex >= 0 && FFoneExpIndex < Count()) FFoneUniqueID = Items(FFoneExpIndex)->UniqueID();
  RaiseItemUniqueID(Exps->PeekItemUniqueID());
}

// Rebuilds the item order to match the experiments: items are matched by unique ID, experiments
// without a match get a fresh item with that ID, this zone, and the average's marker copied from
// the zone's default marker. Old IDs [7, 9] against experiments [9, 4] give the old ID 9 item,
// then a new item with ID 4; the item with ID 7 is destroyed.
void TDataExpZoneList::AlignWithExps() {
  TDataZone* Z = OwnerZone();
  TDataExpList* Exps = Z ? Z->ExpSource() : nullptr;
  if (!Exps) return;
  SendDataChangeNotifyMessageID(FOwnStaticID, pcBeginUpdate);
  try {
    // Plan first: nothing changes until every new experiment zone exists.
    std::unordered_map<uint32_t, int> OldByID;
    // Should two old items share an ID, emplace keeps the first, and the other is destroyed with
    // the unclaimed items.
    for (int I = 0; I < Count(); ++I) OldByID.emplace(Items(I)->UniqueID(), I);
    std::vector<std::unique_ptr<TDataExpZone>> Fresh(static_cast<size_t>(Exps->Count()));
    std::vector<int> Source(static_cast<size_t>(Exps->Count()), -1);
    for (int E = 0; E < Exps->Count(); ++E) {
      auto It = OldByID.find(Exps->Items(E)->UniqueID());
      if (It != OldByID.end()) {
        Source[static_cast<size_t>(E)] = It->second;
        OldByID.erase(It);
      } else {
        auto EZ = std::make_unique<TDataExpZone>();
        EZ->SetUniqueID(Exps->Items(E)->UniqueID());
        EZ->SetZone(FZone);
        EZ->CurvesZone()->CurveAverage()->Marker()->Assign(*Z->DefaultMarker());
        Fresh[static_cast<size_t>(E)] = std::move(EZ);
      }
    }
    Silently(*this, [&] {
      // Everything comes out; what no experiment claims is destroyed with Old.
      std::vector<std::unique_ptr<TDataExpZone>> Old(static_cast<size_t>(Count()));
      for (int I = Count() - 1; I >= 0; --I) Old[static_cast<size_t>(I)].reset(static_cast<TDataExpZone*>(Extract(I)));
      for (size_t E = 0; E < Fresh.size(); ++E) {
        std::unique_ptr<TDataExpZone> Item =
            Source[E] >= 0 ? std::move(Old[static_cast<size_t>(Source[E])]) : std::move(Fresh[E]);
        // Each result is handed to StoreItem in experiment order and then released, since the list
        // now holds it.
        StoreItem(-1, Item.get());
        Item.release();
      }
    });
    RaiseItemUniqueID(Exps->PeekItemUniqueID());
  } catch (...) {
    SendDataChangeNotifyMessageID(FOwnStaticID, pcEndUpdate);
    // The chosen item is searched again by ID on both paths, after the update bracket closes.
    RefindFone();
    throw;
  }
  SendDataChangeNotifyMessageID(FOwnStaticID, pcEndUpdate);
  RefindFone();
}

// Items that were read get the zone on both paths; on failure the choice is cleared.
void TDataExpZoneList::ReadData(TDataReader& AReader) {
  SendDataChangeNotifyMessageID(FOwnStaticID, pcBeginUpdate);
  try {
    TDataObjectList::ReadData(AReader);
  } catch (...) {
    for (int I = 0; I < Count(); ++I) Attach(Items(I));
    FFoneExpIndex = -1;
    FFoneUniqueID = 0;
    SendDataChangeNotifyMessageID(FOwnStaticID, pcEndUpdate);
    throw;
  }
  for (int I = 0; I < Count(); ++I) Attach(Items(I));
  // The index read from the data is cleared and applied again through the setter, so the range
  // check and the ID lookup run against the loaded items.
  int32_t Stored = FFoneExpIndex;
  FFoneExpIndex = -1;
  FFoneUniqueID = 0;
  SetFoneExpIndex(Stored);
  SendDataChangeNotifyMessageID(FOwnStaticID, pcEndUpdate);
}

// Listed item codes are re-sent with ExpZoneListItemOffset added and the sender's index; the base
// handler runs for every message.
void TDataExpZoneList::ItemDataChange(const TDataMessage& AMessage) {
  switch (AMessage.pcID) {
    case pcExpZoneCurvesZone:
    case pcExpZoneName:
    case pcExpZoneVisible:
    case pcExpZoneProcessed:
    case pcExpZoneSelected:
    case pcBeginUpdate:
    case pcEndUpdate:
      SendDataChangeNotifyMessage(ForwardedMessage(FOwnStaticID, AMessage.pcID + ExpZoneListItemOffset, AMessage, this,
                                            IndexOf(AMessage.Sender)));
      break;
    default: break;
  }
  TDataObjectList::ItemDataChange(AMessage);
}

// ---- observers ----

TDataLinkExp::TDataLinkExp() : FStaticID(TClassDictionary::Instance().GetIDByClassName("TDataExp")) {}

// Events fire only for this class's messages while not ignoring and only if assigned; the base
// handler is called in every case.
void TDataLinkExp::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  if (!Ignores() && AStaticID == FStaticID) {
    const TDataChangeEvent* Event = nullptr;
    switch (ApcID) {
      case pcExpCurvesSource: Event = &OnCurvesSourceChange; break;
      case pcExpName: Event = &OnNameChange; break;
      case pcExpParamValueList: Event = &OnParamValueListChange; break;
      case pcExpVisible: Event = &OnVisibleChange; break;
      case pcExpProcessed: Event = &OnProcessedChange; break;
      case pcExpSelected: Event = &OnSelectedChange; break;
      default: break;
    }
    if (Event && *Event) (*Event)(this);
  }
  TDataLink::DataChange(AStaticID, ApcID, AListIndex);
}

TDataLinkExpList::TDataLinkExpList() : FOwnStaticID(TClassDictionary::Instance().GetIDByClassName("TDataExpList")) {}

// List-level codes are tried first; any other code is treated as an item message by subtracting
// ExpListItemOffset, and its event receives the list index.
void TDataLinkExpList::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  if (!Ignores() && AStaticID == FOwnStaticID) {
    const TListChangeEvent* ListEvent = nullptr;
    switch (ApcID) {
      case pcExpListOriginLinesVisible: ListEvent = &OnOriginLinesVisibleChange; break;
      case pcExpListSmoothedLinesVisible: ListEvent = &OnSmoothedLinesVisibleChange; break;
      case pcExpListCurvesShiftEnabled: ListEvent = &OnCurvesShiftEnabledChange; break;
      case pcExpListCurvesShift: ListEvent = &OnCurvesShiftChange; break;
      case pcExpListParamDeclList: ListEvent = &OnParamDeclListChange; break;
      case pcExpListAlgorithmsPreList: ListEvent = &OnAlgorithmsPreListChange; break;
      case pcExpListVisible: ListEvent = &OnVisibleChange; break;
      case pcExpListProcessed: ListEvent = &OnProcessedChange; break;
      case pcExpListSelected: ListEvent = &OnSelectedChange; break;
      default: break;
    }
    if (ListEvent) {
      if (*ListEvent) (*ListEvent)(this);
    } else {
      const TItemChangeEvent* Event = nullptr;
      switch (ApcID - ExpListItemOffset) {
        case pcExpCurvesSource: Event = &OnItemCurvesSourceChange; break;
        case pcExpName: Event = &OnItemNameChange; break;
        case pcExpParamValueList: Event = &OnItemParamValueListChange; break;
        case pcExpVisible: Event = &OnItemVisibleChange; break;
        case pcExpProcessed: Event = &OnItemProcessedChange; break;
        case pcExpSelected: Event = &OnItemSelectedChange; break;
        case pcBeginUpdate: Event = &OnItemBeginUpdate; break;
        case pcEndUpdate: Event = &OnItemEndUpdate; break;
        default: break;
      }
      if (Event && *Event) (*Event)(this, AListIndex);
    }
  }
  TDataLinkList::DataChange(AStaticID, ApcID, AListIndex);
}

TDataLinkExpZone::TDataLinkExpZone() : FStaticID(TClassDictionary::Instance().GetIDByClassName("TDataExpZone")) {}

void TDataLinkExpZone::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  if (!Ignores() && AStaticID == FStaticID) {
    const TDataChangeEvent* Event = nullptr;
    switch (ApcID) {
      case pcExpZoneCurvesZone: Event = &OnCurvesZoneChange; break;
      case pcExpZoneName: Event = &OnNameChange; break;
      case pcExpZoneVisible: Event = &OnVisibleChange; break;
      case pcExpZoneProcessed: Event = &OnProcessedChange; break;
      case pcExpZoneSelected: Event = &OnSelectedChange; break;
      case pcExpZoneAlgBaseLine: Event = &OnAlgBaseLineChange; break;
      case pcExpZoneAlgPeakParams: Event = &OnAlgPeakParamsChange; break;
      default: break;
    }
    if (Event && *Event) (*Event)(this);
  }
  TDataLink::DataChange(AStaticID, ApcID, AListIndex);
}

TDataLinkExpZoneList::TDataLinkExpZoneList()
    : FOwnStaticID(TClassDictionary::Instance().GetIDByClassName("TDataExpZoneList")) {}

// pcExpZoneListFoneExpIndex is the only list-level code; everything else is decoded as an item
// message by subtracting ExpZoneListItemOffset and passed on with its index.
void TDataLinkExpZoneList::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  if (!Ignores() && AStaticID == FOwnStaticID) {
    if (ApcID == pcExpZoneListFoneExpIndex) {
      if (OnFoneExpIndexChange) OnFoneExpIndexChange(this);
    } else {
      const TItemChangeEvent* Event = nullptr;
      switch (ApcID - ExpZoneListItemOffset) {
        case pcExpZoneCurvesZone: Event = &OnItemCurvesZoneChange; break;
        case pcExpZoneName: Event = &OnItemNameChange; break;
        case pcExpZoneVisible: Event = &OnItemVisibleChange; break;
        case pcExpZoneProcessed: Event = &OnItemProcessedChange; break;
        case pcExpZoneSelected: Event = &OnItemSelectedChange; break;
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
