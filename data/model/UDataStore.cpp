/*
 * Implements the document root and its helpers: a replaceable clock that gives local date-time
 * values, the file information stamped on each document write, the store that owns its four child
 * objects, and the process-wide current store. The store takes each child through one helper that
 * sets the owner and a change handler. Each child message then comes back through ChildDataChange,
 * is wrapped with a store code and goes out through SendDataChangeNotifyMessage. Experiments and
 * zones are cross-linked by Connect whenever either list is replaced, and unlinked in the
 * destructor before anything is freed. TDataLinkStore turns the store's message codes into
 * per-property events.
 */
#include "UDataStore.h"

#include "UDataUtils.h"
#include "UClassDictionary.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataPeakParams.h"
#include "UDataZones.h"
#include "UVersion.h"
#include "UVlxReadWrite.h"

#include <chrono>
#include <ctime>

namespace vlx {

namespace {

// A function-local static exists before its first use, whatever the static initialisation order.
// While it is empty, DataNow falls back to the system clock.
std::function<double()>& Clock() {
  static std::function<double()> C;
  return C;
}

// 30 December 1899 lies 25569 days before 1 January 1970.
constexpr double UnixEpochDateTime = 25569.0;

// Local wall-clock time as a date-time value: Unix seconds plus the zone offset from localtime_r,
// divided by 86400 and shifted by the epoch gap. Example: Unix time 0 with offset 0 gives 25569.0,
// and 43200 seconds later gives 25569.5, which is noon.
double SystemNow() {
  using namespace std::chrono;
  auto Now = system_clock::now();
  std::time_t T = system_clock::to_time_t(Now);
  std::tm Local{};
  localtime_r(&T, &Local);
  double Seconds = duration<double>(Now.time_since_epoch()).count() + static_cast<double>(Local.tm_gmtoff);
  return UnixEpochDateTime + Seconds / 86400.0;
}

std::unique_ptr<TDataStore>& Current() {
  static std::unique_ptr<TDataStore> Store;
  return Store;
}

}  // namespace

// Uses the test clock when one is set, otherwise the system clock.
double DataNow() { return Clock() ? Clock()() : SystemNow(); }
void SetDataClock(std::function<double()> AClock) { Clock() = std::move(AClock); }

std::string CurrentProgramVersion() {
  std::string V = ProductVersion();
  return V.empty() ? std::string(SDataNoProgramVersion) : V + SDataProgramVersionSuffix;
}

// ---- TDataFileInfo ----

const TClassInfo& TDataFileInfo::ClassInfo() {
  // The numbers are the file IDs of the four fields. WriteExtraData and ReadData look these
  // entries up by the same names, so a renamed entry here must be renamed there too.
  static const TClassInfo Info(TClassBuilder<TDataFileInfo>("TDataFileInfo", &TDataObject::ClassInfo())
                                   .ClassID(10022)
                                   .Described("FormatVersion", TPropKind::pkCardinal, 1)
                                   .Described("ProgramVersion", TPropKind::pkUTF8String, 3)
                                   .Described("CreationDate", TPropKind::pkDateTime, 4)
                                   .Described("LastModificationDate", TPropKind::pkDateTime, 5)
                                   .Take());
  return Info;
}

// ProgramVersion starts empty when the product has no version, while CurrentVersion always holds
// the fallback or suffixed text that Refresh copies over on each save. Both dates start at the
// same moment.
TDataFileInfo::TDataFileInfo(TDataObject* AOwner)
    : TDataObject(AOwner),
      FStaticID(StaticIDOf("TDataFileInfo")),
      FProgramVersion(ProductVersion().empty() ? std::string() : CurrentProgramVersion()),
      FCurrentVersion(CurrentProgramVersion()) {
  FCreationDate = FLastModificationDate = DataNow();
}

// FFirstSave stays true until a write completes or a file is read. A new document therefore gets
// its creation date from its first save, not from its construction.
void TDataFileInfo::Refresh() {
  FFormatVersion = DataFormatVersion;
  FProgramVersion = FCurrentVersion;
  FLastModificationDate = DataNow();
  if (FFirstSave) FCreationDate = FLastModificationDate;
}

// Returns the sum of the sizes the writer reports for the four fields, filed in the same order
// ReadData reads them.
int32_t TDataFileInfo::WriteExtraData(TDataWriter& W, bool ADoWrite, bool) {
  int32_t Size = W.WriteCardinal(GetIDInfoByName("FormatVersion"), FFormatVersion, ADoWrite);
  Size += W.WriteUTF8String(GetIDInfoByName("ProgramVersion"), FProgramVersion, ADoWrite);
  Size += W.WriteDateTime(GetIDInfoByName("CreationDate"), FCreationDate, ADoWrite);
  Size += W.WriteDateTime(GetIDInfoByName("LastModificationDate"), FLastModificationDate, ADoWrite);
  return Size;
}

// Brackets the reads in begin and end update messages and sends the end message on failure too, so
// listeners are never left inside an update. Only a successful read clears FFirstSave, so the next
// save keeps the stored creation date.
void TDataFileInfo::ReadData(TDataReader& R) {
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  try {
    R.ReadCardinal(GetIDInfoByName("FormatVersion"), FFormatVersion);
    R.ReadUTF8String(GetIDInfoByName("ProgramVersion"), FProgramVersion);
    R.ReadDateTime(GetIDInfoByName("CreationDate"), FCreationDate);
    R.ReadDateTime(GetIDInfoByName("LastModificationDate"), FLastModificationDate);
    FFirstSave = false;
  } catch (...) {
    SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
    throw;
  }
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

// ---- TDataStore ----

const TClassInfo& TDataStore::ClassInfo() {
  using T = TDataStore;
  // DateTime is only described here, not published, because WriteExtraData and ReadExtraData file
  // it by hand. The Public entries carry no file ID.
  static const TClassInfo Info(
      TClassBuilder<T>("TDataStore", &TDataObject::ClassInfo())
          .ClassID(10001)
          .Published<&T::FileInfo, &T::SetFileInfo>("FileInfo", 6)
          .Published<&T::DataAuthor, &T::SetDataAuthor>("DataAuthor", 1)
          .Published<&T::DataCommentsAsText, &T::SetDataCommentsAsText>("DataCommentsAsText", 3)
          .XmlName("datacomments")
          .Published<&T::ExpSource, &T::SetExpSource>("ExpSource", 4)
          .ExportName("Whole curves")
          .Published<&T::Zones, &T::SetZones>("Zones", 5)
          .ExportName("Zones")
          .Published<&T::PeakParamsVisibility, &T::SetPeakParamsVisibility>("PeakParamsVisibility", 7)
          .Described("DateTime", TPropKind::pkDateTime, 2)
          .Public<&T::MultiZoneSelection, &T::SetMultiZoneSelection>("MultiZoneSelection")
          .Public<&T::AverageOnly, &T::SetAverageOnly>("AverageOnly")
          .Public<&T::DataSaved, &T::SetDataSaved>("DataSaved")
          .Public<&T::Remembered, &T::SetRemembered>("Remembered")
          .Take());
  return Info;
}

// Passing null to the setters creates empty children, so every child pointer is set once
// construction ends. Connect skips the first SetExpSource because the zones do not exist yet;
// SetZones then links both lists.
TDataStore::TDataStore(TDataObject* AOwner)
    : TDataObject(AOwner), FStaticID(StaticIDOf("TDataStore")), FActiveLink(std::make_unique<TDataLink>()) {
  FDateTime = DataNow();
  SetExpSource(nullptr);
  SetZones(nullptr);
  SetFileInfo(nullptr);
  SetPeakParamsVisibility(nullptr);
  FActiveLink->OnDataSourceChange = [this](TDataLink*) {
    // The active object was destroyed: the views hear that nothing is active any more.
    SendFrozen(pcStoreActiveObject);
  };
}

// The active-object handler is removed first, so clearing the link cannot send pcStoreActiveObject
// from a store being destroyed.
TDataStore::~TDataStore() {
  FActiveLink->OnDataSourceChange = nullptr;
  FActiveLink->SetDataSource(nullptr);
  // Cross-references go before anything is destroyed, and nothing reports to a store on its way out.
  for (TDataObject* Child : {static_cast<TDataObject*>(FExpSource.get()), static_cast<TDataObject*>(FZones.get()),
                             static_cast<TDataObject*>(FFileInfo.get()),
                             static_cast<TDataObject*>(FPeakParamsVisibility.get())})
    Child->SetOnDataChange(nullptr);
  // Links are cleared both ways, on the lists and on each item, so no child keeps a pointer into a
  // sibling that is about to be freed.
  FZones->SetExpSource(nullptr);
  for (int I = 0; I < FZones->Count(); ++I) FZones->Items(I)->SetExpSource(nullptr);
  FExpSource->SetZones(nullptr);
  for (int I = 0; I < FExpSource->Count(); ++I) FExpSource->Items(I)->SetZones(nullptr);
  FDataComments.Clear();
  FExpSource.reset();
  FZones.reset();
  FFileInfo.reset();
  FPeakParamsVisibility.reset();
}

// The older binary reader comes first: it and the gzip pair share a signature, but it only ever sees
// plain streams, and the current binary reader does not know the older signature.
std::vector<const TDataReaderClass*> TDataStore::Readers() const {
  return {&TVlxBINExtended80Reader::Class(), &TVlxBINReader::Class(), &TVlxXMLReader::Class(),
          &TVlxBINGZReader::Class(), &TVlxXMLGZReader::Class()};
}

std::vector<const TDataWriterClass*> TDataStore::Writers() const {
  return {&TVlxBINWriter::Class(), &TVlxXMLWriter::Class(), &TVlxBINGZWriter::Class(), &TVlxXMLGZWriter::Class()};
}

// Links experiments and zones to each other at list and item level. It does nothing until both
// lists exist.
void TDataStore::Connect() {
  if (!FExpSource || !FZones) return;
  FExpSource->SetZones(FZones.get());
  for (int I = 0; I < FExpSource->Count(); ++I) FExpSource->Items(I)->SetZones(FZones.get());
  FZones->SetExpSource(FExpSource.get());
  for (int I = 0; I < FZones->Count(); ++I) FZones->Items(I)->SetExpSource(FExpSource.get());
}

namespace {

// Takes ownership of AValue into AField. Passing the object already held releases the duplicate
// owner, so it is not freed twice, and nothing is re-registered. Null is replaced by a
// default-constructed T, keeping the field set. The old object is destroyed by the move
// assignment, after the new one is in place.
template <typename T>
void Adopt(TDataStore* AStore, std::unique_ptr<T>& AField, std::unique_ptr<T> AValue, TDataChangeNotifyEvent AHandler) {
  if (AValue && AValue.get() == AField.get()) {
    AValue.release();
    return;
  }
  if (!AValue) AValue = std::make_unique<T>();
  AValue->SetOwner(AStore);
  AValue->SetOnDataChange(std::move(AHandler));
  AField = std::move(AValue);
}

}  // namespace

void TDataStore::SetFileInfo(std::unique_ptr<TDataFileInfo> AValue) {
  Adopt(this, FFileInfo, std::move(AValue), [this](const TDataMessage& M) { ChildDataChange(M); });
}

// Connect runs after every replacement, so the new list and its items point at the current zones
// and the zones point back at the new list.
void TDataStore::SetExpSource(std::unique_ptr<TDataExpList> AValue) {
  Adopt(this, FExpSource, std::move(AValue), [this](const TDataMessage& M) { ChildDataChange(M); });
  Connect();
}

void TDataStore::SetZones(std::unique_ptr<TDataZoneList> AValue) {
  Adopt(this, FZones, std::move(AValue), [this](const TDataMessage& M) { ChildDataChange(M); });
  Connect();
}

void TDataStore::SetPeakParamsVisibility(std::unique_ptr<TDataPeakParamsVisibility> AValue) {
  Adopt(this, FPeakParamsVisibility, std::move(AValue), [this](const TDataMessage& M) { ChildDataChange(M); });
}

// An equal value sends nothing; a change sends pcStoreDataAuthor.
void TDataStore::SetDataAuthor(std::string AValue) {
  if (AValue == FDataAuthor) return;
  FDataAuthor = std::move(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcStoreDataAuthor);
}

void TDataStore::SetDateTime(double AValue) {
  if (AValue == FDateTime) return;
  FDateTime = AValue;
  SendDataChangeNotifyMessageID(FStaticID, pcStoreDateTime);
}

// The whole list is compared first, so assigning identical lines sends no message.
void TDataStore::SetDataComments(const TStringList& AValue) {
  if (AValue == FDataComments) return;
  FDataComments.Assign(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcStoreDataComments);
}

// The text is split into lines and goes through SetDataComments, so unchanged text sends nothing.
void TDataStore::SetDataCommentsAsText(std::string AValue) {
  TStringList Lines;
  Lines.SetText(AValue);
  SetDataComments(Lines);
}

TDataObject* TDataStore::ActiveObject() const { return FActiveLink->DataSource(); }

// The link's handler is detached while the source switches, so the switch itself cannot call it;
// the setter then sends a single pcStoreActiveObject. The handler is put back even when
// SetDataSource throws.
void TDataStore::SetActiveObject(TDataObject* AValue) {
  if (AValue == ActiveObject()) return;
  auto Handler = std::move(FActiveLink->OnDataSourceChange);
  FActiveLink->OnDataSourceChange = nullptr;
  try {
    FActiveLink->SetDataSource(AValue);
  } catch (...) {
    FActiveLink->OnDataSourceChange = std::move(Handler);
    throw;
  }
  FActiveLink->OnDataSourceChange = std::move(Handler);
  SendFrozen(pcStoreActiveObject);
}

// Turning multi-zone selection off unchecks the experiment selection. Only the store's own message
// is sent frozen.
void TDataStore::SetMultiZoneSelection(bool AValue) {
  if (AValue == FMultiZoneSelection) return;
  FMultiZoneSelection = AValue;
  if (!AValue) FExpSource->SetSelected(csUnchecked);
  SendFrozen(pcStoreMultiZoneSelection);
}

// Any change, in either direction, unchecks the experiment selection.
void TDataStore::SetAverageOnly(bool AValue) {
  if (AValue == FAverageOnly) return;
  FAverageOnly = AValue;
  FExpSource->SetSelected(csUnchecked);
  SendFrozen(pcStoreAverageOnly);
}

// A stage at or beyond ProcessingStageCount is ignored, as is an unchanged value.
void TDataStore::SetAutoRecalc(TProcessingStage AStage, bool AValue) {
  if (AStage >= ProcessingStageCount || FAutoRecalc[AStage] == AValue) return;
  FAutoRecalc[AStage] = AValue;
  SendFrozen(pcStoreAutoRecalc);
}

// FFreezeSaved is held true while the message goes out, so SendDataChangeNotifyMessage leaves
// DataSaved and Remembered untouched for view-only state.
void TDataStore::SendFrozen(int32_t ApcID) {
  TFlagScope Freeze(FFreezeSaved, true);
  SendDataChangeNotifyMessageID(FStaticID, ApcID);
}

// Every message sent through the store, wrapped child messages included, marks the document
// unsaved and not remembered. The exceptions are frozen sends and the two exported-change codes.
void TDataStore::SendDataChangeNotifyMessage(const TDataMessage& AMessage) {
  if (!FFreezeSaved && AMessage.pcID != pcExportedChange && AMessage.pcID != pcExportedVisibleChange) {
    FDataSaved = false;
    FRemembered = false;
  }
  TDataObject::SendDataChangeNotifyMessage(AMessage);
}

// The sender picks the store code, and pcUnknownSender is used for a sender that is none of the
// four children. ChildMessage points at the caller's message, so it is valid only during this
// call.
void TDataStore::ChildDataChange(const TDataMessage& AMessage) {
  int32_t Code = pcUnknownSender;
  if (AMessage.Sender == FFileInfo.get()) Code = pcStoreFileInfo;
  else if (AMessage.Sender == FZones.get()) Code = pcStoreZones;
  else if (AMessage.Sender == FExpSource.get()) Code = pcStoreExpSource;
  else if (AMessage.Sender == FPeakParamsVisibility.get()) Code = pcStorePeakParamsVisibility;
  TDataMessage M;
  M.StaticID = FStaticID;
  M.pcID = Code;
  M.ChildMessage = &AMessage;
  M.Sender = this;
  M.ListIndex = 0;
  SendDataChangeNotifyMessage(M);
}

// Each experiment's source curves run their pre-processing before any zone is processed, which
// keeps the pipeline order.
void TDataStore::RecalculateDocument() {
  for (int E = 0; E < FExpSource->Count(); ++E) {
    TDataCurveSourceList& Curves = *FExpSource->Items(E)->CurvesSource();
    for (int C = 0; C < Curves.Count(); ++C) Curves.Items(C)->ProcessDataPre();
  }
  for (int Z = 0; Z < FZones->Count(); ++Z) {
    FZones->Items(Z)->ProcessData();
  }
}

int32_t TDataStore::WriteDocument(TDataWriter& AWriter, const std::function<void()>& AFinish) {
  // The stamp is kept only when the whole file was written.
  TDataFileInfo& FI = *FFileInfo;
  // The stamp fields are copied before Refresh, so a failed write or a failing AFinish restores
  // them exactly, including a creation date that a first save would set.
  const uint32_t Version = FI.FFormatVersion;
  const std::string Program = FI.FProgramVersion;
  const double Created = FI.FCreationDate, Modified = FI.FLastModificationDate;
  TFlagScope Saving(FSavingDocument, true);
  FI.Refresh();
  int32_t Size = 0;
  try {
    Size = AWriter.WriteRoot(this);
    if (AFinish) AFinish();
  } catch (...) {
    FI.FFormatVersion = Version;
    FI.FProgramVersion = Program;
    FI.FCreationDate = Created;
    FI.FLastModificationDate = Modified;
    throw;
  }
  // Only a complete write ends the first-save state and marks the document saved; Remembered is
  // left as it was.
  FI.Saved();
  FDataSaved = true;
  return Size;
}

int32_t TDataStore::WriteExtraData(TDataWriter& AWriter, bool ADoWrite, bool) {
  return AWriter.WriteDateTime(GetIDInfoByName("DateTime"), FDateTime, ADoWrite);
}

// FDateTime changes only when the reader finds the entry; otherwise it keeps its current value.
void TDataStore::ReadExtraData(TDataReader& AReader) {
  double Value = 0;
  if (AReader.ReadDateTime(GetIDInfoByName("DateTime"), Value)) FDateTime = Value;
}

// The freeze keeps messages produced during reading from clearing the saved flags. On failure
// EndUpdate still runs before the exception propagates, and the flags stay as they were.
void TDataStore::ReadData(TDataReader& AReader) {
  TFlagScope Freeze(FFreezeSaved, true);
  BeginUpdate();
  try {
    TDataObject::ReadData(AReader);
  } catch (...) {
    EndUpdate();
    throw;
  }
  FDataSaved = true;
  FRemembered = true;
  EndUpdate();
}

// The flag is set after the begin message and cleared before the end message, so listeners see
// DataUpdating false during both messages.
void TDataStore::BeginUpdate() {
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  FDataUpdating = true;
}

void TDataStore::EndUpdate() {
  FDataUpdating = false;
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

// ---- TDataInfo ----

const TClassInfo& TDataInfo::ClassInfo() {
  static const TClassInfo Info(TClassBuilder<TDataInfo>("TDataInfo", &TDataObject::ClassInfo())
                                   .Published<&TDataInfo::FileInfo>("FileInfo", 6)
                                   .FiledAs(10001)
                                   .Take());
  return Info;
}

TDataInfo::TDataInfo(TDataFileInfo* AFileInfo) : FFileInfo(AFileInfo) {}

// ---- TDataLinkStore ----

TDataLinkStore::TDataLinkStore() : FStaticID(TClassDictionary::Instance().GetIDByClassName("TDataStore")) {}

// An event fires only for the store's static ID, only when the link is not ignoring, and only if
// the event is set. The base DataChange runs for every message.
void TDataLinkStore::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  if (!Ignores() && AStaticID == FStaticID) {
    const TDataChangeEvent* Event = nullptr;
    switch (ApcID) {
      case pcStoreDataAuthor: Event = &OnDataAuthorChange; break;
      case pcStoreDateTime: Event = &OnDateTimeChange; break;
      case pcStoreDataComments: Event = &OnDataCommentsChange; break;
      case pcStoreExpSource: Event = &OnExpSourceChange; break;
      case pcStoreZones: Event = &OnZonesChange; break;
      case pcStoreFileInfo: Event = &OnFileInfoChange; break;
      case pcStorePeakParamsVisibility: Event = &OnPeakParamsVisibilityChange; break;
      case pcStoreActiveObject: Event = &OnActiveObjectChange; break;
      case pcStoreMultiZoneSelection: Event = &OnMultiZoneSelectionChange; break;
      case pcStoreAutoRecalc: Event = &OnAutoRecalcChange; break;
      case pcStoreAverageOnly: Event = &OnAverageOnlyChange; break;
      default: break;
    }
    if (Event && *Event) (*Event)(this);
  }
  TDataLink::DataChange(AStaticID, ApcID, AListIndex);
}

// ---- the current document ----

void SetDataStore(std::unique_ptr<TDataStore> AStore) {
  // Installing the store that is already current releases the extra owner and keeps that store.
  // Otherwise the old store is destroyed before the new one is installed, so the holder never has
  // two documents alive at once.
  auto& C = Current();
  if (AStore && AStore.get() == C.get()) {
    AStore.release();
    return;
  }
  C.reset();
  C = std::move(AStore);
}

TDataStore* CurrentDataStore() { return Current().get(); }

}  // namespace vlx
