/*
 * Implements a data-object base with change notification, export-selection state and
 * property-driven persistence, plus an owning list of such objects and the link observers that
 * watch them. A TDataObject sends each change first to its attached TDataLink objects, then to its
 * single FOnDataChange callback. A TDataObjectList installs that callback on every item it adopts,
 * so item changes come back through ItemDataChange as list messages tagged with the list's static
 * ID, which TDataLinkList filters on. Export selection flows down through SetChildrenExported and
 * back up through UpdateExported on the owner. WriteData and ReadData walk the published
 * properties in the class metadata, and the list adds its items as extra data.
 */
#include "UDataObject.h"

#include "UDataUtils.h"
#include "UClassDictionary.h"
#include "UDataFiler.h"
#include "UFormat.h"

#include <algorithm>
#include <unordered_map>

namespace vlx {

namespace {

// Combines two members' export states: equal states keep their value, etSelf with etAll gives
// etAll, and any other mix, such as etNone with etAll, gives etPartial.
TExportedType CombineExported(TExportedType AE, TExportedType AS) {
  if (AE == AS) return AE;
  if ((AE == etSelf && AS == etAll) || (AE == etAll && AS == etSelf)) return etAll;
  return etPartial;
}

// One member's contribution to its aggregate's export state.
void AccumulateExported(const TDataObject* AChild, TExportedType& AE, int& ACount) {
  if (!AChild) return;
  // A member takes part when its visibility includes itself or when it is exported anyway; an
  // invisible, unexported member leaves the aggregate untouched.
  bool TakesPart = AChild->ExportedVisible() == etvSelf || AChild->ExportedVisible() == etvAll ||
                   AChild->Exported() != etNone;
  if (!TakesPart) return;
  // The first participant sets the state outright so that the etNone start value is not mixed in;
  // e.g. etAll then etNone gives etAll, then etPartial.
  AE = ACount == 0 ? AChild->Exported() : CombineExported(AE, AChild->Exported());
  ++ACount;
}

}  // namespace

// ---- TDataObject ----

const TClassInfo& TDataObject::ClassInfo() {
  // Built once on first use; TDataObject has no parent class info.
  static const TClassInfo Info(TClassBuilder<TDataObject>("TDataObject", nullptr).Take());
  return Info;
}

TDataObject::TDataObject(TDataObject* AOwner) : FOwner(AOwner) {}

TDataObject::~TDataObject() {
  // Last attached first; each link ends with a null source and hears OnDataSourceChange once.
  for (;;) {
    auto It = std::find_if(FDataLinks.rbegin(), FDataLinks.rend(), [](TDataLink* L) { return L != nullptr; });
    if (It == FDataLinks.rend()) break;
    // RemoveDataLink also clears the link's source, so each pass drops one link and the loop ends
    // when no non-null slot is left, even if slots are only nulled during a running delivery.
    RemoveDataLink(*It);
  }
}

uint16_t TDataObject::StaticIDOf(std::string_view AClassName) {
  // Resolved by class name through the global class dictionary; TDataLinkList uses the same name
  // lookup, so the IDs match.
  return TClassDictionary::Instance().GetIDByClassName(AClassName);
}

void TDataObject::SetUniqueID(uint32_t AValue) {
  // Setting the current value is a no-op even for list items.
  if (AValue == FUniqueID) return;
  // Items of a TDataObjectList get their identity from the list's counter and collision checks in
  // AdoptItem, so direct writes are refused.
  if (dynamic_cast<TDataObjectList*>(FOwner)) throw EDataCommon(SDataUniqueIDWriteForbidden);
  FUniqueID = AValue;
}

// -- export selection --

void TDataObject::SetExported(TExportedType AValue) {
  bool VisibleSelf = FExportedVisible == etvSelf || FExportedVisible == etvAll;
  // While set, UpdateExported on this object returns at once, so children reporting back to their
  // owner during the change cannot overwrite the value being set.
  if (VisibleSelf) FChangingExported = true;
  // The object's own FOnDataChange (for a list item, the list's ItemDataChange) is muted for the
  // whole change; only attached links hear pcExportedChange.
  DetachDataChange();
  try {
    // etPartial is a derived state, not a selection: asking for it selects everything.
    if (AValue == etPartial) AValue = etAll;
    if (AValue != FExported) {
      // An object not visible to itself stores etNone but still passes the requested value down to
      // its children.
      FExported = VisibleSelf ? AValue : etNone;
      SetChildrenExported(AValue);
      SendDataChangeNotifyMessageID(DataObjectStaticID, pcExportedChange);
      // The owner then recomputes its aggregate from all its children, which may cascade further
      // up.
      if (FOwner) FOwner->UpdateExported();
    }
  } catch (...) {
    RestoreDataChange();
    FChangingExported = false;
    throw;
  }
  RestoreDataChange();
  FChangingExported = false;
}

void TDataObject::UpdateExported() {
  if (FChangingExported) return;
  DetachDataChange();
  try {
    int Count = 0;
    // Count is filled but not used here.
    TExportedType E = GetChildrenExported(Count);
    // A selection of etSelf survives children that are all unexported: with FExported etSelf and E
    // etNone nothing changes, while etAll or etPartial with E etNone drops to etNone.
    if ((E != etNone || FExported == etAll || FExported == etPartial) && E != FExported) {
      FExported = E;
      SendDataChangeNotifyMessageID(DataObjectStaticID, pcExportedChange);
      if (FOwner) FOwner->UpdateExported();
    }
  } catch (...) {
    RestoreDataChange();
    throw;
  }
  RestoreDataChange();
}

void TDataObject::SetChildrenExported(TExportedType AValue) {
  // etSelf selects only this object, so children are deselected.
  if (AValue == etSelf) AValue = etNone;
  for (TDataObject* Child : GetChildrenObjects()) Child->SetExported(AValue);
}

TExportedType TDataObject::GetChildrenExported(int& ACount) {
  ACount = 0;
  TExportedType E = etNone;
  for (TDataObject* Child : GetChildrenObjects()) AccumulateExported(Child, E, ACount);
  return E;
}

void TDataObject::SetExportedVisible(TExportedVisibleType AValue) {
  DetachDataChange();
  try {
    if (AValue != FExportedVisible) {
      // A switch between etvNone and etvSelf concerns this object alone; any other change, e.g.
      // etvAll to etvSelf, is pushed down, here giving children etvNone.
      bool SelfOnly = (FExportedVisible == etvNone && AValue == etvSelf) ||
                      (FExportedVisible == etvSelf && AValue == etvNone);
      if (!SelfOnly) SetChildrenExportedVisible(AValue);
      FExportedVisible = AValue;
      SendDataChangeNotifyMessageID(DataObjectStaticID, pcExportedVisibleChange);
    }
  } catch (...) {
    RestoreDataChange();
    throw;
  }
  RestoreDataChange();
}

void TDataObject::SetChildrenExportedVisible(TExportedVisibleType AValue) {
  if (AValue == etvSelf) AValue = etvNone;
  // Children of an etvSelf object become invisible and etvNotSelf makes them fully visible:
  // etvSelf gives etvNone, etvNotSelf gives etvAll, and etvNone and etvAll pass unchanged.
  TExportedVisibleType ChildValue = AValue == etvNotSelf ? etvAll : AValue;
  for (TDataObject* Child : GetChildrenObjects()) Child->SetExportedVisible(ChildValue);
}

// -- filer classes --

std::vector<const TDataReaderClass*> TDataObject::Readers() const { return DefaultDataReaders(); }
// Both lists default to the registered filer classes; their order fixes the filter positions used
// below.
std::vector<const TDataWriterClass*> TDataObject::Writers() const { return DefaultDataWriters(); }

const TDataReaderClass* TDataObject::GetReaderCanHandle(TStream& AStream) const {
  for (const TDataReaderClass* R : Readers()) {
    // Each probe starts from the stream's beginning; the first class that accepts wins, and the
    // stream is left where its probe stopped.
    AStream.SetPosition(0);
    if (R->CanHandle(AStream)) return R;
  }
  return nullptr;
}

const TDataWriterClass* TDataObject::GetWriterByType(TFileFormatType AFmtType) const {
  // First writer with a matching format type; nullptr if none matches.
  for (const TDataWriterClass* W : Writers())
    if (W->FilerInfo().FormatType == AFmtType) return W;
  return nullptr;
}

namespace {

// Builds pipe-separated filter text: each filer class adds a description-with-mask entry followed
// by its mask, and AMasks, when given, collects all masks joined by semicolons.
template <typename TFilerClass>
std::string FilterList(const std::vector<const TFilerClass*>& AClasses, std::string* AMasks) {
  std::string List;
  for (const TFilerClass* C : AClasses) {
    std::string Mask = C->FileMask();
    // %2:s reuses the third argument, the mask; e.g. description "Text" with mask "*.txt" appends
    // "Text (*.txt)|*.txt".
    List = Format("%s%s (%s)|%2:s", List.empty() ? std::string() : List + "|", C->FilerInfo().Description, Mask);
    if (AMasks) *AMasks += (AMasks->empty() ? "" : ";") + Mask;
  }
  return List;
}

}  // namespace

std::string TDataObject::ReadersFilter() const {
  std::string Masks;
  std::string List = FilterList(Readers(), &Masks);
  // The reader filter starts with an all-supported entry over every mask and ends with an any-file
  // entry, so reader filter positions are one past their index in Readers().
  return Format("%s (%s)|%1:s|%s|%s (*.*)|*.*", SDataAllSupportedFormats, Masks, List, SDataAnyFile);
}

// No extra entries here, so writer filter positions equal indexes into Writers(), which the two
// conversions below rely on.
std::string TDataObject::WritersFilter() const { return FilterList(Writers(), nullptr); }

TFileFormatType TDataObject::WritersFilterIndexToType(int AIndex) const {
  auto W = Writers();
  // Negative and too-large indexes give fftUNKNOWN.
  if (AIndex < 0 || AIndex >= static_cast<int>(W.size())) return TFileFormatType::fftUNKNOWN;
  return W[static_cast<size_t>(AIndex)]->FilerInfo().FormatType;
}

int TDataObject::WritersFilterTypeToIndex(TFileFormatType AFormatType) const {
  auto W = Writers();
  for (size_t I = 0; I < W.size(); ++I)
    if (W[I]->FilerInfo().FormatType == AFormatType) return static_cast<int>(I);
  // -1 when no writer produces that format.
  return -1;
}

// -- notification --

void TDataObject::SendDataChangeNotifyMessage(const TDataMessage& AMessage) {
  // While an update bracket is open nothing is delivered or queued; changes made inside it are not
  // reported later.
  if (!FDataUpdating) {
    // Only the links attached when delivery starts; a slot emptied meanwhile is skipped.
    size_t N = FDataLinks.size();
    // FDelivering counts nested deliveries; RemoveDataLink only nulls slots while it is positive,
    // so positions stay valid during the loop.
    ++FDelivering;
    auto EndDelivery = [this] {
      // Only the outermost delivery compacts the vector, dropping the slots nulled during it.
      if (--FDelivering == 0) std::erase(FDataLinks, nullptr);
    };
    try {
      for (size_t I = 0; I < N; ++I) {
        // Indexed each time rather than iterated, since a handler may add a link and reallocate
        // the vector; such links lie beyond N and hear only later messages.
        TDataLink* L = FDataLinks[I];
        if (!L) continue;
        L->SetReceived(false);
        L->DataChange(AMessage.StaticID, AMessage.pcID, AMessage.ListIndex);
      }
    } catch (...) {
      EndDelivery();
      throw;
    }
    EndDelivery();
  }
  // The owner callback runs after all links; the flag is read again because a link handler may
  // have opened an update bracket.
  if (!FDataUpdating && FOnDataChange) FOnDataChange(AMessage);
}

void TDataObject::SendDataChangeNotifyMessageID(uint16_t AStaticID, int32_t ApcID, int32_t AIndex) {
  TDataMessage M;
  M.StaticID = AStaticID;
  M.pcID = ApcID;
  M.Sender = this;
  M.ListIndex = AIndex;
  SendDataChangeNotifyMessage(M);
}

void TDataObject::BeginUpdate() { BeginUpdateAs(DataObjectStaticID); }

void TDataObject::EndUpdate() { EndUpdateAs(DataObjectStaticID); }

void TDataObject::BeginUpdateAs(uint16_t AStaticID) {
  // The begin message goes out before muting and the end message after unmuting, so observers hear
  // both edges of the bracket and nothing in between.
  SendDataChangeNotifyMessageID(AStaticID, pcBeginUpdate);
  FDataUpdating = true;
}

void TDataObject::EndUpdateAs(uint16_t AStaticID) {
  FDataUpdating = false;
  SendDataChangeNotifyMessageID(AStaticID, pcEndUpdate);
}

void TDataObject::BeginSilentUpdate() {
  // Mutes without sending begin or end messages; the earlier flag comes back afterwards, so a
  // silent pair inside an update bracket leaves the bracket muted.
  FPrevUpdating = FDataUpdating;
  FDataUpdating = true;
}

void TDataObject::EndSilentUpdate() { FDataUpdating = FPrevUpdating; }

// Nested detaches (an export change that makes the same object recompute its state) keep the one
// saved callback; only the outermost restore puts it back.
void TDataObject::DetachDataChange() {
  // Only the first detach saves the callback.
  if (FDetachDepth++ > 0) return;
  FPrevOnDataChange = std::move(FOnDataChange);
  FOnDataChange = nullptr;
}

void TDataObject::RestoreDataChange() {
  // A restore without a matching detach is ignored.
  if (FDetachDepth == 0 || --FDetachDepth > 0) return;
  FOnDataChange = std::move(FPrevOnDataChange);
  FPrevOnDataChange = nullptr;
}

void TDataObject::AddDataLink(TDataLink* ALink) {
  // Null and already attached links are ignored, so a link is listed at most once.
  if (!ALink || std::find(FDataLinks.begin(), FDataLinks.end(), ALink) != FDataLinks.end()) return;
  FDataLinks.push_back(ALink);
}

void TDataObject::RemoveDataLink(TDataLink* ALink) {
  auto It = std::find(FDataLinks.begin(), FDataLinks.end(), ALink);
  if (It != FDataLinks.end()) {
    // During a delivery the slot is only nulled, keeping the positions the running loop uses.
    if (FDelivering > 0) *It = nullptr;
    else FDataLinks.erase(It);
  }
  // The link is then told to drop its source; its SetDataSource calls back here, finds nothing
  // left to remove, and is stopped by the link's own changing flag.
  if (ALink && ALink->DataSource() == this) ALink->SetDataSource(nullptr);
}

int TDataObject::DataLinkCount() const {
  // Slots nulled during a running delivery are not counted.
  return static_cast<int>(FDataLinks.size() - static_cast<size_t>(std::count(FDataLinks.begin(), FDataLinks.end(), nullptr)));
}

// -- metadata --

std::vector<TDataObject*> TDataObject::GetChildrenObjects() const {
  std::vector<TDataObject*> Out;
  for (const TPropInfo* P : GetClassInfo().AllProps) {
    // Only published, non-indexed object properties with a nonzero PropertyID whose getter returns
    // an object count as children; list items are added by the list's overrides.
    if (!P->Published || P->Indexed || P->PropertyID == 0 || P->Kind != TPropKind::pkObject) continue;
    if (auto* Child = std::get<TDataObject*>(P->Getter(*this))) Out.push_back(Child);
  }
  return Out;
}

bool TDataObject::IsGetIDInfo(const TPropInfo& AProp, TIDInfo& AIDInfo) const { return BuildIDInfo(AProp, AIDInfo); }

bool TDataObject::IsGetIDInfoByName(std::string_view APropName, TIDInfo& AIDInfo) const {
  const TPropInfo* P = FindPersistedProp(GetClassInfo(), APropName);
  return P && BuildIDInfo(*P, AIDInfo);
}

TIDInfo TDataObject::GetIDInfoByName(std::string_view APropName) const {
  TIDInfo Info;
  // Throws when the class has no persisted property of that name or no ID info can be built for
  // it.
  if (!IsGetIDInfoByName(APropName, Info)) throw EDataCommon(Format(SDataPropertyNotFound, APropName));
  return Info;
}

// -- persistence --

int32_t TDataObject::WriteData(TDataWriter& AWriter, bool ADoWrite, bool ACountSize) {
  // With neither writing nor counting, the size cached by the last writing or counting pass is
  // returned without touching the writer.
  if (!ADoWrite && !ACountSize) return FDataSize;
  int32_t Size = WriteProperties(AWriter, ADoWrite, ACountSize);
  Size += WriteExtraData(AWriter, ADoWrite, ACountSize);
  // Cached for later size-only queries.
  FDataSize = Size;
  return Size;
}

// Hooks for subclasses; TDataObjectList uses them for its items.
int32_t TDataObject::WriteExtraData(TDataWriter&, bool, bool) { return 0; }
void TDataObject::ReadExtraData(TDataReader&) {}

int32_t TDataObject::WriteProperties(TDataWriter& W, bool ADoWrite, bool ACountSize) {
  int32_t Size = 0;
  TIDInfo Info;
  for (const TPropInfo* P : GetClassInfo().AllProps) {
    // Unpublished, indexed or ID-less properties are skipped; ReadProperties applies the same
    // filter, so both sides walk the same set.
    if (!P->Published || P->Indexed || !BuildIDInfo(*P, Info)) continue;
    TPropValue V = P->Getter(*this);
    switch (P->Kind) {
      case TPropKind::pkByte: Size += W.WriteByte(Info, std::get<uint8_t>(V), ADoWrite); break;
      case TPropKind::pkWord: break;  // no filer operation for 16-bit values
      case TPropKind::pkInteger: Size += W.WriteInteger(Info, std::get<int32_t>(V), ADoWrite); break;
      case TPropKind::pkCardinal: Size += W.WriteCardinal(Info, std::get<uint32_t>(V), ADoWrite); break;
      case TPropKind::pkBoolean: Size += W.WriteBoolean(Info, std::get<bool>(V), ADoWrite); break;
      case TPropKind::pkEnumeration:
        // The enumeration's lowest ordinal goes to the writer; ReadProperties gives the reader
        // both bounds for the same property.
        Size += W.WriteEnumeration(Info, std::get<TEnumOrdinal>(V).Value, P->EnumType->MinOrdinal, ADoWrite);
        break;
      case TPropKind::pkDouble: Size += W.WriteDouble(Info, std::get<double>(V), ADoWrite); break;
      case TPropKind::pkExtended: Size += W.WriteExtended(Info, std::get<TExtended>(V), ADoWrite); break;
      case TPropKind::pkString: Size += W.WriteString(Info, std::get<TAnsiString>(V), ADoWrite); break;
      case TPropKind::pkUTF8String: Size += W.WriteUTF8String(Info, std::get<std::string>(V), ADoWrite); break;
      case TPropKind::pkInt64: Size += W.WriteInt64(Info, std::get<int64_t>(V), ADoWrite); break;
      case TPropKind::pkUInt64: Size += W.WriteUInt64(Info, std::get<uint64_t>(V), ADoWrite); break;
      case TPropKind::pkStringList:
        // Nested string lists and objects also get the counting flag so their own sizes are
        // computed.
        Size += W.WriteStringList(Info, std::get<TStringList*>(V), ADoWrite, ACountSize);
        break;
      case TPropKind::pkObject:
        Size += W.WriteObject(Info, std::get<TDataObject*>(V), ADoWrite, ACountSize);
        break;
      case TPropKind::pkDateTime:
      case TPropKind::pkDoubleArray:
      case TPropKind::pkExtendedArray: break;  // public: filed by the class itself
    }
  }
  return Size;
}

namespace {

// A read value is applied only when the reader found it and the property has a setter; otherwise
// the property keeps its current value.
template <typename T, typename TRead>
void ReadScalar(TDataObject& AObj, const TPropInfo& AProp, TRead ARead) {
  T Value{};
  if (ARead(Value) && AProp.Setter) AProp.Setter(AObj, TPropValue(std::move(Value)));
}

}  // namespace

void TDataObject::ReadProperties(TDataReader& R) {
  TIDInfo Info;
  for (const TPropInfo* P : GetClassInfo().AllProps) {
    if (!P->Published || P->Indexed || !BuildIDInfo(*P, Info)) continue;
    switch (P->Kind) {
      case TPropKind::pkByte: ReadScalar<uint8_t>(*this, *P, [&](uint8_t& V) { return R.ReadByte(Info, V); }); break;
      // 16-bit properties are skipped here too, matching WriteProperties.
      case TPropKind::pkWord: break;
      case TPropKind::pkInteger:
        ReadScalar<int32_t>(*this, *P, [&](int32_t& V) { return R.ReadInteger(Info, V); });
        break;
      case TPropKind::pkCardinal:
        ReadScalar<uint32_t>(*this, *P, [&](uint32_t& V) { return R.ReadCardinal(Info, V); });
        break;
      case TPropKind::pkBoolean: ReadScalar<bool>(*this, *P, [&](bool& V) { return R.ReadBoolean(Info, V); }); break;
      case TPropKind::pkEnumeration: {
        int V = 0;
        // The setter receives the raw ordinal only after a successful read within the
        // enumeration's bounds given to the reader.
        if (R.ReadEnumeration(Info, V, P->EnumType->MinOrdinal, P->EnumType->MaxOrdinal()) && P->Setter)
          P->Setter(*this, TPropValue(TEnumOrdinal{V}));
        break;
      }
      case TPropKind::pkDouble: ReadScalar<double>(*this, *P, [&](double& V) { return R.ReadDouble(Info, V); }); break;
      case TPropKind::pkExtended:
        ReadScalar<TExtended>(*this, *P, [&](TExtended& V) { return R.ReadExtended(Info, V); });
        break;
      case TPropKind::pkString:
        ReadScalar<TAnsiString>(*this, *P, [&](TAnsiString& V) { return R.ReadString(Info, V); });
        break;
      case TPropKind::pkUTF8String:
        ReadScalar<std::string>(*this, *P, [&](std::string& V) { return R.ReadUTF8String(Info, V); });
        break;
      case TPropKind::pkInt64: ReadScalar<int64_t>(*this, *P, [&](int64_t& V) { return R.ReadInt64(Info, V); }); break;
      case TPropKind::pkUInt64:
        ReadScalar<uint64_t>(*this, *P, [&](uint64_t& V) { return R.ReadUInt64(Info, V); });
        break;
      case TPropKind::pkStringList:
        // Read into the existing list; a property that yields no list is skipped.
        if (auto* L = std::get<TStringList*>(P->Getter(*this))) R.ReadStringList(Info, L);
        break;
      case TPropKind::pkObject: {
        TDataObject* Current = std::get<TDataObject*>(P->Getter(*this));
        // An existing child is read in place; if there is none, or the reader does not accept it,
        // a new object is created from the stream.
        if (Current && R.ReadObject(Info, Current)) break;
        std::unique_ptr<TDataObject> Created;
        if (R.ReadAndCreateObject(Info, Created) && Created && P->Setter) {
          // The new child is owned by this object and handed to the setter as a raw pointer;
          // without a setter or after a failed read the unique_ptr deletes it.
          Created->SetOwner(this);
          P->Setter(*this, TPropValue(Created.release()));
        }
        break;
      }
      case TPropKind::pkDateTime:
      case TPropKind::pkDoubleArray:
      case TPropKind::pkExtendedArray: break;
    }
  }
}

void TDataObject::ReadData(TDataReader& AReader) {
  // FLoading is held true by the scope object while properties and extra data are read.
  TFlagScope Loading(FLoading, true);
  ReadProperties(AReader);
  ReadExtraData(AReader);
}

// Does nothing here; MergeListFrom relies on item classes overriding it to copy their properties.
void TDataObject::CopyPropsFrom(TDataObject&) {}

// ---- TDataObjectList ----

const TClassInfo& TDataObjectList::ClassInfo() {
  // Registered with an indexed Items property and an XML item name; WriteExtraData and
  // ReadExtraData look Items up by name.
  static const TClassInfo Info(TClassBuilder<TDataObjectList>("TDataObjectList", &TDataObject::ClassInfo())
                                   .ClassID(10033)
                                   .Indexed("Items", 1, &TDataObject::ClassInfo)
                                   .XmlName("listitem")
                                   .Take());
  return Info;
}

// The static ID is the one TDataLinkList filters on, looked up by the same class name.
TDataObjectList::TDataObjectList(TDataObject* AOwner)
    : TDataObject(AOwner), FStaticID(StaticIDOf("TDataObjectList")) {}

TDataObjectList::~TDataObjectList() {
  // Taken out first: an observer told of an item's end must not find it still listed.
  std::vector<TDataObject*> Items = std::move(FObjList);
  // A moved-from vector is not guaranteed empty; clearing it makes sure the list is empty while
  // items are destroyed.
  FObjList.clear();
  for (TDataObject* O : Items) DestroyItem(O);
}

// Base item class; subclasses override it to narrow what CheckItemClass accepts and what the list
// is read and written as.
const TClassInfo& TDataObjectList::ItemClass() const { return TDataObject::ClassInfo(); }

void TDataObjectList::CheckIndex(int AIndex, int ACount) const {
  // ACount is exclusive; insertions pass size+1 so the end position is valid there.
  if (AIndex < 0 || AIndex >= ACount) throw EDataCommon(Format(SDataListIndexOutOfBounds, AIndex));
}

void TDataObjectList::CheckNotMerging() const {
  // Set only during MergeListFrom, so item access through GetItem or SetItem from a CopyPropsFrom
  // implementation throws.
  if (FMerging) throw EDataCommon(SDataMergingForbidden);
}

void TDataObjectList::DestroyItem(TDataObject* AItem) const {
  // With FOwnsObjects the item is deleted, and its destructor detaches its links.
  if (FOwnsObjects) {
    delete AItem;
  } else if (AItem) {
    // Whoever owns it now: it must not call back into this list, which may go first.
    AItem->FOwner = nullptr;
    AItem->FOnDataChange = nullptr;
  }
}

TDataObject* TDataObjectList::GetItem(int AIndex) const {
  CheckNotMerging();
  CheckIndex(AIndex, static_cast<int>(FObjList.size()));
  return FObjList[static_cast<size_t>(AIndex)];
}

uint32_t TDataObjectList::ItemUniqueID() {
  // The counter never passes the last valid identity: after it would come 0, "no identity".
  if (FItemUniqueID == UniqueIDLimit) throw EDataCommon(Format(SDataUniqueIDOutOfRange, FItemUniqueID));
  // Returns the current value and advances; e.g. a counter of 5 hands out 5 and becomes 6.
  return FItemUniqueID++;
}

void TDataObjectList::CheckItemClass(const TDataObject& AObj) const {
  const TClassInfo& Class = ItemClass();
  // Anything else would be written and then dropped by the reader, which creates only this class.
  if (!AObj.GetClassInfo().InheritsFrom(Class))
    throw EDataCommon(Format(SDataItemClassMismatch, AObj.GetClassInfo().Name, GetClassInfo().Name, Class.Name));
}

void TDataObjectList::AdoptItem(TDataObject* AObj, int AIgnoreIndex) {
  // A null item is accepted and stored without checks; loops that dereference items skip null
  // slots.
  if (!AObj) return;
  CheckItemClass(*AObj);
  // A preset identity is kept if unused; AIgnoreIndex excludes the slot SetItem is replacing, so
  // an item may take the identity of the one it displaces.
  if (AObj->FUniqueID != 0) {
    if (AObj->FUniqueID == UniqueIDLimit) throw EDataCommon(Format(SDataUniqueIDOutOfRange, AObj->FUniqueID));
    for (size_t I = 0; I < FObjList.size(); ++I)
      if (static_cast<int>(I) != AIgnoreIndex && FObjList[I] && FObjList[I]->FUniqueID == AObj->FUniqueID)
        throw EDataCommon(SDataUniqueIDCollision);
    // What the counter hands out later must not meet this identity.
    if (AObj->FUniqueID >= FItemUniqueID) FItemUniqueID = AObj->FUniqueID + 1;
  } else {
    // Items without identity draw one from the list's counter.
    AObj->FUniqueID = ItemUniqueID();
  }
  AObj->FOwner = this;
  // The item's change callback is replaced by the list's forwarder; any handler it had is dropped.
  AObj->FOnDataChange = [this](const TDataMessage& AMessage) { ItemDataChange(AMessage); };
}

void TDataObjectList::SetItem(int AIndex, TDataObject* AValue) {
  CheckNotMerging();
  CheckIndex(AIndex, static_cast<int>(FObjList.size()));
  TDataObject*& Slot = FObjList[static_cast<size_t>(AIndex)];
  // Storing the same pointer again sends nothing.
  if (Slot == AValue) return;
  // Checked and adopted before the slot changes, so a rejected item leaves the list untouched.
  AdoptItem(AValue, AIndex);
  TDataObject* Old = Slot;
  Slot = AValue;
  // The old item is destroyed only after the slot no longer refers to it.
  DestroyItem(Old);
  SendDataChangeNotifyMessageID(FStaticID, pcListItemChange, AIndex);
}

void TDataObjectList::Clear() {
  // An empty list sends no update bracket.
  if (FObjList.empty()) return;
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  std::vector<TDataObject*> Old = std::move(FObjList);
  // Emptied before any item is destroyed, as in the destructor.
  FObjList.clear();
  for (TDataObject* O : Old) DestroyItem(O);
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

int TDataObjectList::StoreItem(int AIndex, TDataObject* ADataObject) {
  // Adoption comes first, so a rejected item throws before the vector changes.
  AdoptItem(ADataObject);
  if (AIndex < 0) {
    FObjList.push_back(ADataObject);
    return static_cast<int>(FObjList.size()) - 1;
  }
  // Callers have checked AIndex against size+1, so insertion at the end is allowed.
  FObjList.insert(FObjList.begin() + AIndex, ADataObject);
  return AIndex;
}

int TDataObjectList::Add(TDataObject* ADataObject) {
  int Index = StoreItem(-1, ADataObject);
  SendDataChangeNotifyMessageID(FStaticID, pcListItemAdd, Index);
  return Index;
}

int TDataObjectList::AddOwned(std::unique_ptr<TDataObject> ADataObject) {
  int Index = StoreItem(-1, ADataObject.get());
  // Ownership is released only after StoreItem succeeds; if adoption throws, the unique_ptr still
  // deletes the object.
  ADataObject.release();
  SendDataChangeNotifyMessageID(FStaticID, pcListItemAdd, Index);
  return Index;
}

TDataObject* TDataObjectList::AddNew(const TClassInfo& AClass) {
  // Created without owner; AdoptItem makes this list the owner.
  std::unique_ptr<TDataObject> Obj(AClass.Create(nullptr));
  TDataObject* Item = Obj.get();
  AddOwned(std::move(Obj));
  return Item;
}

void TDataObjectList::Insert(int AIndex, TDataObject* ADataObject) {
  CheckIndex(AIndex, static_cast<int>(FObjList.size()) + 1);
  StoreItem(AIndex, ADataObject);
  SendDataChangeNotifyMessageID(FStaticID, pcListItemAdd, AIndex);
}

void TDataObjectList::InsertOwned(int AIndex, std::unique_ptr<TDataObject> ADataObject) {
  CheckIndex(AIndex, static_cast<int>(FObjList.size()) + 1);
  StoreItem(AIndex, ADataObject.get());
  ADataObject.release();
  SendDataChangeNotifyMessageID(FStaticID, pcListItemAdd, AIndex);
}

TDataObject* TDataObjectList::InsertNew(int AIndex, const TClassInfo& AClass) {
  // Checked before creating, so a bad index creates nothing.
  CheckIndex(AIndex, static_cast<int>(FObjList.size()) + 1);
  std::unique_ptr<TDataObject> Obj(AClass.Create(nullptr));
  TDataObject* Item = Obj.get();
  InsertOwned(AIndex, std::move(Obj));
  return Item;
}

void TDataObjectList::Delete(int AIndex) {
  CheckIndex(AIndex, static_cast<int>(FObjList.size()));
  TDataObject* Old = FObjList[static_cast<size_t>(AIndex)];
  // Erased before destroying; the message carries the index the item had.
  FObjList.erase(FObjList.begin() + AIndex);
  DestroyItem(Old);
  SendDataChangeNotifyMessageID(FStaticID, pcListItemDelete, AIndex);
}

TDataObject* TDataObjectList::Extract(int AIndex) {
  CheckIndex(AIndex, static_cast<int>(FObjList.size()));
  TDataObject* Item = FObjList[static_cast<size_t>(AIndex)];
  FObjList.erase(FObjList.begin() + AIndex);
  // The caller owns it now: it must not call back into a list that may be destroyed before it.
  if (Item) {
    Item->FOwner = nullptr;
    Item->FOnDataChange = nullptr;
  }
  // Reported as a deletion, like Delete.
  SendDataChangeNotifyMessageID(FStaticID, pcListItemDelete, AIndex);
  return Item;
}

void TDataObjectList::Exchange(int AIndex1, int AIndex2) {
  int N = static_cast<int>(FObjList.size());
  CheckIndex(AIndex1, N);
  CheckIndex(AIndex2, N);
  std::swap(FObjList[static_cast<size_t>(AIndex1)], FObjList[static_cast<size_t>(AIndex2)]);
  // Both positions are reported with pcListItemAdd; equal indexes give two messages for one
  // unchanged slot.
  SendDataChangeNotifyMessageID(FStaticID, pcListItemAdd, AIndex1);
  SendDataChangeNotifyMessageID(FStaticID, pcListItemAdd, AIndex2);
}

int TDataObjectList::IndexOf(const TDataObject* ADataObject) const {
  auto It = std::find(FObjList.begin(), FObjList.end(), ADataObject);
  return It == FObjList.end() ? -1 : static_cast<int>(It - FObjList.begin());
}

void TDataObjectList::SetChildrenExported(TExportedType AValue) {
  // Mapped here as well because the items below are set directly, not through the base.
  if (AValue == etSelf) AValue = etNone;
  TDataObject::SetChildrenExported(AValue);
  for (TDataObject* O : FObjList)
    if (O) O->SetExported(AValue);
}

void TDataObjectList::SetChildrenExportedVisible(TExportedVisibleType AValue) {
  // Same mapping as the base, applied before the item loop: etvSelf hides the items and etvNotSelf
  // shows them fully.
  if (AValue == etvSelf) AValue = etvNone;
  else if (AValue == etvNotSelf) AValue = etvAll;
  TDataObject::SetChildrenExportedVisible(AValue);
  for (TDataObject* O : FObjList)
    if (O) O->SetExportedVisible(AValue);
}

TExportedType TDataObjectList::GetChildrenExported(int& ACount) {
  // Property children start the accumulation and the items continue it with the same count; e.g.
  // visible items etAll and etNone give etPartial.
  TExportedType E = TDataObject::GetChildrenExported(ACount);
  for (TDataObject* O : FObjList) AccumulateExported(O, E, ACount);
  return E;
}

void TDataObjectList::ItemDataChange(const TDataMessage& AMessage) {
  // Inside a bracket nothing is sent: the item's index is not looked for either.
  if (DataUpdating()) return;
  TDataMessage M;
  M.StaticID = FStaticID;
  // Points at the caller's message, so it is valid only while this delivery runs.
  M.ChildMessage = &AMessage;
  M.Sender = this;
  // -1 when the sender is not in the list.
  M.ListIndex = IndexOf(AMessage.Sender);
  if (AMessage.pcID == pcBeginUpdate || AMessage.pcID == pcEndUpdate) {
    // An item's bracket edge is forwarded as a list-item bracket message, followed by the usual
    // item-change message.
    M.pcID = AMessage.pcID == pcBeginUpdate ? pcListItemBeginUpdate : pcListItemEndUpdate;
    SendDataChangeNotifyMessage(M);
  }
  M.pcID = pcListItemChange;
  SendDataChangeNotifyMessage(M);
}

void TDataObjectList::RecountItemUniqueID() {
  // An empty list restarts the counter at 1.
  uint32_t Max = 0;
  for (const TDataObject* O : FObjList)
    if (O) Max = std::max(Max, O->FUniqueID);
  // The next identity would wrap to 0 and hand out identities already in use.
  if (Max == UniqueIDLimit) throw EDataCommon(Format(SDataUniqueIDOutOfRange, Max));
  // E.g. items with identities 3 and 9 set the counter to 10.
  FItemUniqueID = Max + 1;
}

void TDataObjectList::RaiseItemUniqueID(uint32_t ANext) {
  RecountItemUniqueID();
  // Never lowers the counter below the recount: with items up to 9 and ANext 4 it stays 10.
  if (ANext > FItemUniqueID) FItemUniqueID = ANext;
}

int32_t TDataObjectList::WriteExtraData(TDataWriter& AWriter, bool ADoWrite, bool ACountSize) {
  // Items supplies the field identity; the object class is set to ItemClass so a subclass's item
  // type is used.
  TIDInfo Info = GetIDInfoByName("Items");
  Info.ObjectClass = &ItemClass();
  return AWriter.WriteList(Info, this, ADoWrite, ACountSize);
}

void TDataObjectList::ReadExtraData(TDataReader& AReader) {
  TIDInfo Info = GetIDInfoByName("Items");
  Info.ObjectClass = &ItemClass();
  AReader.ReadList(Info, this);
}

void TDataObjectList::ReadData(TDataReader& AReader) {
  // The whole reload sits in one update bracket, and the end edge is sent on failure too.
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  try {
    std::vector<TDataObject*> Old = std::move(FObjList);
    FObjList.clear();
    // Old items go before reading, so identities read from the stream do not collide with them.
    for (TDataObject* O : Old) DestroyItem(O);
    TDataObject::ReadData(AReader);
    // Recounted from what was read, so the next new item follows the highest identity loaded.
    RecountItemUniqueID();
  } catch (...) {
    // The items read so far stay; adopting them has already raised the counter above theirs.
    SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
    throw;
  }
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

void TDataObjectList::MergeListFrom(TDataObjectList& ASourceList) {
  std::vector<TDataObject*> NewList;
  std::vector<TDataObject*> Created;
  // Taken marks old items reused by a source item; the others are deleted after success.
  std::vector<bool> Taken(FObjList.size(), false);
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  // Blocks GetItem and SetItem until the merge ends.
  FMerging = true;
  try {
    // What Add would refuse is refused before any item copies anything.
    for (const TDataObject* Src : ASourceList.FObjList) {
      if (!Src) continue;
      CheckItemClass(*Src);
      if (Src->FUniqueID == UniqueIDLimit) throw EDataCommon(Format(SDataUniqueIDOutOfRange, Src->FUniqueID));
    }
    std::unordered_map<uint32_t, size_t> OldByID;
    for (size_t I = 0; I < FObjList.size(); ++I)
      if (FObjList[I]) OldByID.emplace(FObjList[I]->FUniqueID, I);
    for (TDataObject* Src : ASourceList.FObjList) {
      if (!Src) continue;
      auto It = OldByID.find(Src->FUniqueID);
      // An old item is matched at most once; a second source item with the same identity gets a
      // new object.
      if (It != OldByID.end() && !Taken[It->second]) {
        Taken[It->second] = true;
        TDataObject* Item = FObjList[It->second];
        NewList.push_back(Item);
        // The reused item keeps its object and links and takes the source's properties.
        Item->CopyPropsFrom(*Src);
        continue;
      }
      // New items are created from the source item's class ID, so that class must be registered by
      // ID.
      const TClassInfo* Class = TClassDictionary::Instance().GetClassReferenceByID(Src->GetClassID());
      if (!Class) throw EDataCommon(Format(SDataMergeNoClassID, Src->GetClassInfo().Name));
      std::unique_ptr<TDataObject> Item(Class->Create(nullptr));
      // The new item keeps the source identity and is hooked up directly, without AdoptItem's
      // collision check.
      Item->FUniqueID = Src->FUniqueID;
      Item->FOwner = this;
      Item->FOnDataChange = [this](const TDataMessage& AMessage) { ItemDataChange(AMessage); };
      Created.push_back(Item.get());
      // Owned by NewList from here; Created remembers it for deletion if a later step throws.
      NewList.push_back(Item.release());
      NewList.back()->CopyPropsFrom(*Src);
    }
  } catch (...) {
    // The old item list stays as it was; what the merge created goes.
    for (TDataObject* O : Created) delete O;
    FMerging = false;
    SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
    throw;
  }
  // Only now does the list switch to the merged order.
  std::vector<TDataObject*> Old = std::move(FObjList);
  FObjList = std::move(NewList);
  for (size_t I = 0; I < Old.size(); ++I)
    if (!Taken[I]) delete Old[I];
  // The counter is copied from the source list, not recounted.
  FItemUniqueID = ASourceList.PeekItemUniqueID();
  FMerging = false;
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

// ---- TDataLink ----

TDataLink::~TDataLink() {
  // Cleared first so the detach below does not call a handler on a link being destroyed.
  OnDataSourceChange = nullptr;
  SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataObject* AValue) {
  // The detach that the old source performs on its side comes back here: nothing more to do.
  if (FDataSourceChangingFlag || AValue == FDataSource) return;
  // The flag stops the call back from RemoveDataLink; the old source is left first, then the new
  // one is joined.
  FDataSourceChangingFlag = true;
  try {
    if (FDataSource) FDataSource->RemoveDataLink(this);
    FDataSource = nullptr;
    if (AValue) AValue->AddDataLink(this);
    // If joining the new source throws, the link ends with no source.
    FDataSource = AValue;
  } catch (...) {
    FDataSourceChangingFlag = false;
    throw;
  }
  FDataSourceChangingFlag = false;
  // Runs only after a real change and once the flag is down, so the handler may set the source
  // again.
  if (OnDataSourceChange) OnDataSourceChange(this);
}

void TDataLink::DataChange(uint16_t, int32_t ApcID, int32_t) {
  // Ignored links hear nothing, not even OnDataChange.
  if (Ignores()) return;
  switch (ApcID) {
    case pcBeginUpdate:
      if (OnBeginUpdate) OnBeginUpdate(this);
      break;
    case pcEndUpdate:
      if (OnEndUpdate) OnEndUpdate(this);
      break;
    case pcExportedChange:
      if (OnExportedChange) OnExportedChange(this);
      break;
    case pcExportedVisibleChange:
      if (OnExportedVisibleChange) OnExportedVisibleChange(this);
      break;
    default: break;
  }
  // The generic handler follows every message, after any specific one.
  if (OnDataChange) OnDataChange(this);
}

// ---- TDataLinkList ----

TDataLinkList::TDataLinkList() : FStaticID(TClassDictionary::Instance().GetIDByClassName("TDataObjectList")) {}

void TDataLinkList::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  // Only messages carrying the list's static ID map to item events; the index is the item's
  // position in the list.
  if (!Ignores() && AStaticID == FStaticID) {
    const TItemChangeEvent* Event = nullptr;
    switch (ApcID) {
      case pcListItemDelete: Event = &OnItemDelete; break;
      case pcListItemAdd: Event = &OnItemAdd; break;
      case pcListItemChange: Event = &OnItemChange; break;
      case pcListItemEndUpdate: Event = &OnItemEndUpdate; break;
      case pcListItemBeginUpdate: Event = &OnItemBeginUpdate; break;
      default: break;
    }
    // A message whose event has no handler assigned is skipped here.
    if (Event && *Event) (*Event)(this, AListIndex);
  }
  // The base still runs for every message, so bracket and generic handlers fire as for a plain
  // link.
  TDataLink::DataChange(AStaticID, ApcID, AListIndex);
}

}  // namespace vlx
