/*
 * Records what the data layer does instead of acting on it, so tests can compare the log with what
 * they expect. TRecordingLink logs each raw message and then hands it to the list-link base, whose
 * decoding fires the handlers that append to Events. TRecordingWriter turns every write into a
 * size and, when asked to write, a text line. Objects are visited twice, first to count and then
 * to write. TScriptedReader answers reads from prepared maps and owns the prepared objects until a
 * read hands them out. Its destructor frees any that were never taken.
 */
#include "Recorders.h"

namespace vlx::test {

namespace {
// Formats a message as "StaticID:pcID:ListIndex", e.g. Msg(20001, 1, -1) gives "20001:1:-1".
std::string Msg(uint16_t S, int32_t P, int32_t I) {
  return std::to_string(S) + ":" + std::to_string(P) + ":" + std::to_string(I);
}
// Both the recording writer and the scripted reader report this one filer info.
const TFilerInfo RecorderInfo{"TEST", "Test filer", ".tst", TFileFormatType::fftUNKNOWN};
}  // namespace

// The handlers are installed before the source is attached, so any event the attachment raises is
// already recorded.
TRecordingLink::TRecordingLink(TDataObject* ASource) {
  OnItemAdd = [this](TDataLinkList*, int I) { Events.push_back("add " + std::to_string(I)); };
  OnItemDelete = [this](TDataLinkList*, int I) { Events.push_back("delete " + std::to_string(I)); };
  OnItemChange = [this](TDataLinkList*, int I) { Events.push_back("change " + std::to_string(I)); };
  OnItemBeginUpdate = [this](TDataLinkList*, int I) { Events.push_back("ibegin " + std::to_string(I)); };
  OnItemEndUpdate = [this](TDataLinkList*, int I) { Events.push_back("iend " + std::to_string(I)); };
  OnBeginUpdate = [this](TDataLink*) { Events.push_back("begin"); };
  OnEndUpdate = [this](TDataLink*) { Events.push_back("end"); };
  OnExportedChange = [this](TDataLink*) { Events.push_back("exported"); };
  OnExportedVisibleChange = [this](TDataLink*) { Events.push_back("visible"); };
  OnDataChange = [this](TDataLink*) { ++DataChanges; };
  OnDataSourceChange = [this](TDataLink*) { ++SourceChanges; };
  // A null source leaves the link detached and records nothing.
  if (ASource) TDataLink::SetDataSource(ASource);
}

void TRecordingLink::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  // Messages that arrive while the link is locked are left out of Raw but are still passed on. The
  // base call comes after the push, so a message appears in Raw before the Events it decodes into.
  if (!Locked()) Raw.push_back(Msg(AStaticID, ApcID, AListIndex));
  TDataLinkList::DataChange(AStaticID, ApcID, AListIndex);
}

// ---- TRecordingWriter ----

const TFilerInfo& TRecordingWriter::FilerInfo() const { return RecorderInfo; }

// The size is returned whether or not the call is recorded, so a counting pass and a writing pass
// give the same total. E.g. a three-character string with D false returns 3 and logs nothing.
int32_t TRecordingWriter::Rec(const char* AOp, const TIDInfo& I, const std::string& V, int32_t ASize, bool D) {
  if (D) Calls.push_back(std::string(AOp) + " " + std::to_string(I.StatID) + "." + std::to_string(I.PropertyID) + "=" + V);
  return ASize;
}

// The first pass only counts, with ADoWrite false and ACountSize true. The second writes without
// counting. The size returned comes from the first pass.
int32_t TRecordingWriter::WriteRoot(TDataObject* ARoot) {
  int32_t S = ARoot->WriteData(*this, false, true);
  ARoot->WriteData(*this, true, false);
  return S;
}
// The size is the byte length of the ANSI text.
int32_t TRecordingWriter::WriteString(const TIDInfo& I, const TAnsiString& V, bool D) {
  return Rec("String", I, V.Bytes, static_cast<int32_t>(V.Bytes.size()), D);
}
int32_t TRecordingWriter::WriteUTF8String(const TIDInfo& I, std::string_view V, bool D) {
  return Rec("UTF8String", I, std::string(V), static_cast<int32_t>(V.size()), D);
}
int32_t TRecordingWriter::WriteByte(const TIDInfo& I, uint8_t V, bool D) { return Rec("Byte", I, std::to_string(V), 1, D); }
// Like every scalar here, this counts as 1 whatever its width.
int32_t TRecordingWriter::WriteCardinal(const TIDInfo& I, uint32_t V, bool D) {
  return Rec("Cardinal", I, std::to_string(V), 1, D);
}
int32_t TRecordingWriter::WriteInteger(const TIDInfo& I, int32_t V, bool D) {
  return Rec("Integer", I, std::to_string(V), 1, D);
}
int32_t TRecordingWriter::WriteInt64(const TIDInfo& I, int64_t V, bool D) { return Rec("Int64", I, std::to_string(V), 1, D); }
int32_t TRecordingWriter::WriteUInt64(const TIDInfo& I, uint64_t V, bool D) {
  return Rec("UInt64", I, std::to_string(V), 1, D);
}
int32_t TRecordingWriter::WriteBoolean(const TIDInfo& I, bool V, bool D) { return Rec("Boolean", I, V ? "1" : "0", 1, D); }
int32_t TRecordingWriter::WriteDouble(const TIDInfo& I, double V, bool D) { return Rec("Double", I, std::to_string(V), 1, D); }
int32_t TRecordingWriter::WriteDateTime(const TIDInfo& I, double V, bool D) {
  return Rec("DateTime", I, std::to_string(V), 1, D);
}
int32_t TRecordingWriter::WriteExtended(const TIDInfo& I, TExtended V, bool D) {
  return Rec("Extended", I, std::to_string(static_cast<double>(V)), 1, D);
}
// Both the size and the logged value are the element count. E.g. three doubles give "DoubleArray
// 20003.17=3" with size 3.
int32_t TRecordingWriter::WriteDoubleArray(const TIDInfo& I, std::span<const double> V, bool D) {
  return Rec("DoubleArray", I, std::to_string(V.size()), static_cast<int32_t>(V.size()), D);
}
int32_t TRecordingWriter::WriteExtendedArray(const TIDInfo& I, std::span<const TExtended> V, bool D) {
  return Rec("ExtendedArray", I, std::to_string(V.size()), static_cast<int32_t>(V.size()), D);
}
// Logs the name at offset V - Min in the property's enum names, or "?" past the end. E.g. tcBlue
// with Min 0 logs "tcBlue".
int32_t TRecordingWriter::WriteEnumeration(const TIDInfo& I, int V, int Min, bool D) {
  std::string Name = V - Min < static_cast<int>(I.Enums.size()) ? I.Enums[static_cast<size_t>(V - Min)] : "?";
  return Rec("Enumeration", I, Name, 1, D);
}
// A null list logs "-1" and counts 0.
int32_t TRecordingWriter::WriteStringList(const TIDInfo& I, const TStringList* V, bool D, bool) {
  return Rec("StringList", I, std::to_string(V ? V->Count() : -1), V ? V->Count() : 0, D);
}
// A null object adds nothing and logs nothing. The child is sized with a non-writing pass, logged
// as "ClassName{", and when writing, its own calls follow and end with "}". This keeps the nesting
// visible in Calls.
int32_t TRecordingWriter::WriteObject(const TIDInfo& I, TDataObject* V, bool D, bool C) {
  if (!V) return 0;
  if (C) ++CountPasses;
  int32_t S = V->WriteData(*this, false, C);
  Rec("Object", I, V->GetClassInfo().Name + "{", S, D);
  if (D) {
    V->WriteData(*this, true, C);
    Calls.push_back("}");
  }
  return S;
}
// Anything that is not a TDataObjectList adds 0. Each item is written as an object under the
// list's own TIDInfo, and the sizes are summed.
int32_t TRecordingWriter::WriteList(const TIDInfo& I, TDataObject* V, bool D, bool C) {
  auto* L = dynamic_cast<TDataObjectList*>(V);
  if (!L) return 0;
  int32_t S = 0;
  for (int K = 0; K < L->Count(); ++K) S += WriteObject(I, L->GetItem(K), D, C);
  return S;
}

// ---- TScriptedReader ----

const TFilerInfo& TScriptedReader::FilerInfo() const { return RecorderInfo; }

// ReadList and ReadAndCreateObject erase the entries they hand over, so only objects still held
// here are deleted.
TScriptedReader::~TScriptedReader() {
  for (auto& [K, Items] : ListItems)
    for (auto* O : Items) delete O;
  for (auto& [K, O] : Created) delete O;
}

// Count is always set to the full stored length, but only as many values are copied as V has room
// for. This lets a caller ask once with an empty span to learn the count and then read into a
// sized buffer. E.g. for stored {1,2,3}, an empty span gives Count 3 and copies nothing.
bool TScriptedReader::ReadDoubleArray(const TIDInfo& I, std::span<double> V, int32_t& Count) {
  auto It = Arrays.find(Key(I));
  if (It == Arrays.end()) return false;
  Count = static_cast<int32_t>(It->second.size());
  for (size_t K = 0; K < V.size() && K < It->second.size(); ++K) V[K] = It->second[K];
  return true;
}

// Always reports the value as absent, so extended arrays are never filled from this reader.
bool TScriptedReader::ReadExtendedArray(const TIDInfo&, std::span<TExtended>, int32_t&) { return false; }

// The stored value must be a TEnumOrdinal. An ordinal outside [Min, Max] reads as Min, e.g. 7 with
// range 0..2 gives 0.
bool TScriptedReader::ReadEnumeration(const TIDInfo& I, int& V, int Min, int Max) {
  TEnumOrdinal E;
  if (!Get(I, E)) return false;
  V = E.Value < Min || E.Value > Max ? Min : E.Value;
  return true;
}

// Ownership passes to V and the entry is erased, so a second request for the same key returns
// false.
bool TScriptedReader::ReadAndCreateObject(const TIDInfo& I, std::unique_ptr<TDataObject>& V) {
  auto It = Created.find(Key(I));
  if (It == Created.end()) return false;
  V.reset(It->second);
  Created.erase(It);
  return true;
}

// The lookup is logged as "object Key" even when it fails. A Values entry must exist, but its
// value is not used: the object then reads its own properties from this reader.
bool TScriptedReader::ReadObject(const TIDInfo& I, TDataObject* V) {
  Asked.push_back("object " + Key(I));
  auto It = Values.find(Key(I));
  if (!V || It == Values.end()) return false;
  // The stored value of a nested object is its integer for TTestChild-like objects.
  V->ReadData(*this);
  return true;
}

// Fails unless the stored value is a std::string.
bool TScriptedReader::ReadStringList(const TIDInfo& I, TStringList* V) {
  std::string Text;
  if (!Get(I, Text)) return false;
  V->SetText(Text);
  return true;
}

// The raw pointers are wrapped before the entry is erased, so the list owns them from then on.
// Items are appended after any existing ones, in stored order. Each key can be used only once.
bool TScriptedReader::ReadList(const TIDInfo& I, TDataObject* V) {
  auto* L = dynamic_cast<TDataObjectList*>(V);
  auto It = ListItems.find(Key(I));
  if (!L || It == ListItems.end()) return false;
  std::vector<std::unique_ptr<TDataObject>> Items;
  for (TDataObject* O : It->second) Items.emplace_back(O);
  ListItems.erase(It);
  for (auto& Item : Items) L->AddOwned(std::move(Item));
  return true;
}

}  // namespace vlx::test
