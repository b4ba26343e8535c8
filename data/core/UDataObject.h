// The object model: data objects, owned lists, links (observers) and the change messages.
#pragma once

#include "UClassInfo.h"
#include "UErrors.h"
#include "URttiUtils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vlx {

class TDataObject;
class TDataObjectList;
class TDataLink;
class TDataLinkList;
class TDataWriter;
class TDataReader;
class TStream;
struct TDataWriterClass;
struct TDataReaderClass;
enum class TFileFormatType : uint8_t;

class EDataCommon : public EVelorixError {
  using EVelorixError::EVelorixError;
};

// The fifth letter of "UniquеID" is the Cyrillic small letter ie (U+0435), as the system has always said.
inline constexpr const char* SDataUniqueIDWriteForbidden =
    "Write to Uniqu\xD0\xB5ID forbidden in this state of object";
inline constexpr const char* SDataUniqueIDCollision = "UniqueID collision detected when adding object to list";
inline constexpr const char* SDataMergingForbidden = "Reading or changing list while merging is forbidden";
inline constexpr const char* SDataPropertyNotFound = "Record for property %s not found";
inline constexpr const char* SDataListIndexOutOfBounds = "List index out of bounds (%d)";
inline constexpr const char* SDataMergeNoClassID = "Cannot merge an item of class %s: the class has no identifier";
inline constexpr const char* SDataUniqueIDOutOfRange = "Stored UniqueID %u is out of range";
// Identities lie below this value: the counter would wrap to 0 ("no identity") after it.
inline constexpr uint32_t UniqueIDLimit = 4294967295u;
inline constexpr const char* SDataItemClassMismatch = "Object of class %s is not allowed in %s: items must be of class %s";
inline constexpr const char* SDataAllSupportedFormats = "All supported formats";
inline constexpr const char* SDataAnyFile = "Any file";

// Class-level message codes.
inline constexpr uint16_t DataObjectStaticID = 10000;
inline constexpr int32_t pcBeginUpdate = -1;
inline constexpr int32_t pcEndUpdate = -2;
inline constexpr int32_t pcExportedChange = -3;
inline constexpr int32_t pcExportedVisibleChange = -4;
inline constexpr int32_t pcListItemAdd = -101;
inline constexpr int32_t pcListItemDelete = -102;
inline constexpr int32_t pcListItemChange = 1;
inline constexpr int32_t pcListItemEndUpdate = 199;
inline constexpr int32_t pcListItemBeginUpdate = 200;

enum TCheckState : uint8_t { csUnchecked, csGrayed, csChecked };
enum TExportedType : uint8_t { etNone, etSelf, etAll, etPartial };
enum TExportedVisibleType : uint8_t { etvNone, etvSelf, etvNotSelf, etvAll };

inline TCheckState CheckStateOf(bool AValue) { return AValue ? csChecked : csUnchecked; }

// The tri-state of an aggregate: checked when all members are, unchecked when none is checked or
// grayed, grayed otherwise.
class TCheckStateCounter {
public:
  void Add(TCheckState AState) {
    ++FCount;
    if (AState == csChecked) ++FChecked;
    else if (AState == csGrayed) ++FGrayed;
  }
  TCheckState Result() const {
    if (FCount == 0) return csUnchecked;
    if (FChecked == FCount) return csChecked;
    if (FChecked == 0 && FGrayed == 0) return csUnchecked;
    return csGrayed;
  }

private:
  int FCount = 0, FChecked = 0, FGrayed = 0;
};

// One change, built on the stack by the sender and never stored.
struct TDataMessage {
  uint16_t StaticID = DataObjectStaticID;  // class level whose code table pcID belongs to
  int32_t pcID = 0;
  const TDataMessage* ChildMessage = nullptr;  // the sub-object's or item's message that caused this one
  TDataObject* Sender = nullptr;
  int32_t ListIndex = -1;
};

using TDataChangeNotifyEvent = std::function<void(const TDataMessage&)>;
using TDataChangeEvent = std::function<void(TDataLink*)>;
using TBeginUpdateEvent = std::function<void(TDataLink*)>;
using TItemChangeEvent = std::function<void(TDataLinkList*, int)>;
using TListChangeEvent = std::function<void(TDataLinkList*)>;

// A node of the document tree. Owners create and destroy their sub-objects; a list owns its items.
class TDataObject {
public:
  explicit TDataObject(TDataObject* AOwner = nullptr);
  virtual ~TDataObject();
  TDataObject(const TDataObject&) = delete;
  TDataObject& operator=(const TDataObject&) = delete;

  static const TClassInfo& ClassInfo();
  virtual const TClassInfo& GetClassInfo() const { return ClassInfo(); }
  // The class's own identifier; 10000 when it has none.
  uint16_t GetClassID() const { return GetClassInfo().ClassID; }

  TDataObject* Owner() const { return FOwner; }
  // Set by whoever adopts the object (a list, a composite, a reader).
  void SetOwner(TDataObject* AOwner) { FOwner = AOwner; }
  const TDataChangeNotifyEvent& OnDataChange() const { return FOnDataChange; }
  void SetOnDataChange(TDataChangeNotifyEvent AEvent) { FOnDataChange = std::move(AEvent); }

  uint32_t UniqueID() const { return FUniqueID; }
  // Raises EDataCommon when the object is an item of a list and the value differs.
  void SetUniqueID(uint32_t AValue);

  TExportedType Exported() const { return FExported; }
  void SetExported(TExportedType AValue);
  TExportedVisibleType ExportedVisible() const { return FExportedVisible; }
  void SetExportedVisible(TExportedVisibleType AValue);
  // Recomputes the export state from the children after one of them changed.
  void UpdateExported();

  bool DataUpdating() const { return FDataUpdating; }
  bool Loading() const { return FLoading; }
  int32_t DataSize() const { return FDataSize; }

  virtual void SetChildrenExported(TExportedType AValue);
  virtual void SetChildrenExportedVisible(TExportedVisibleType AValue);
  virtual TExportedType GetChildrenExported(int& ACount);

  // Filer classes in probing order; the document root has its own.
  virtual std::vector<const TDataReaderClass*> Readers() const;
  virtual std::vector<const TDataWriterClass*> Writers() const;
  // The first reader that accepts the stream (each probed from position 0), or null.
  const TDataReaderClass* GetReaderCanHandle(TStream& AStream) const;
  const TDataWriterClass* GetWriterByType(TFileFormatType AFmtType) const;
  std::string ReadersFilter() const;
  std::string WritersFilter() const;
  TFileFormatType WritersFilterIndexToType(int AIndex) const;
  int WritersFilterTypeToIndex(TFileFormatType AFormatType) const;

  virtual void SendDataChangeNotifyMessage(const TDataMessage& AMessage);
  void SendDataChangeNotifyMessageID(uint16_t AStaticID, int32_t ApcID, int32_t AIndex = -1);

  // Persists the published properties (then the class's own extras); returns the size in bytes.
  // With neither flag set it answers the size cached by the last pass.
  virtual int32_t WriteData(TDataWriter& AWriter, bool ADoWrite, bool ACountSize);
  virtual void ReadData(TDataReader& AReader);
  // Copies the persisted state of a like object, keeping this object's identity.
  virtual void CopyPropsFrom(TDataObject& ASource);

  virtual void BeginUpdate();
  virtual void EndUpdate();
  // Suppress delivery without sending anything; one saved level only.
  void BeginSilentUpdate();
  void EndSilentUpdate();
  // Keep the owner out of the notifications; links are still told.
  void DetachDataChange();
  void RestoreDataChange();

  void AddDataLink(TDataLink* ALink);
  void RemoveDataLink(TDataLink* ALink);
  int DataLinkCount() const;

  // Values of the published object properties with an identifier that are not null, in property order.
  std::vector<TDataObject*> GetChildrenObjects() const;

  bool IsGetIDInfo(const TPropInfo& AProp, TIDInfo& AIDInfo) const;
  bool IsGetIDInfoByName(std::string_view APropName, TIDInfo& AIDInfo) const;
  // Raises EDataCommon "Record for property %s not found".
  TIDInfo GetIDInfoByName(std::string_view APropName) const;

protected:
  // Values filed by the class itself after the generic walk (public properties, point arrays...).
  virtual int32_t WriteExtraData(TDataWriter& AWriter, bool ADoWrite, bool ACountSize);
  virtual void ReadExtraData(TDataReader& AReader);
  int32_t WriteProperties(TDataWriter& AWriter, bool ADoWrite, bool ACountSize);
  void ReadProperties(TDataReader& AReader);

  // The identifier of a registered class by name; raises EClassDictionary when it is not registered.
  static uint16_t StaticIDOf(std::string_view AClassName);
  // The update bracket sent under a class level's own identifier, for descendants that override
  // BeginUpdate/EndUpdate: the begin message goes out before suppression starts, the end message
  // after it ends. The flag is not a counter.
  void BeginUpdateAs(uint16_t AStaticID);
  void EndUpdateAs(uint16_t AStaticID);

private:
  friend class TDataObjectList;

  TDataObject* FOwner = nullptr;
  bool FPrevUpdating = false;
  TDataChangeNotifyEvent FOnDataChange;
  TDataChangeNotifyEvent FPrevOnDataChange;
  uint32_t FUniqueID = 0;
  int32_t FDataSize = 0;
  bool FChangingExported = false;
  TExportedType FExported = etAll;
  TExportedVisibleType FExportedVisible = etvAll;
  bool FDataUpdating = false;
  bool FLoading = false;
  // Attachment order. A link detached during a delivery leaves a null slot until the delivery ends.
  std::vector<TDataLink*> FDataLinks;
  int FDelivering = 0;
  int FDetachDepth = 0;
};

// An ordered list of owned items with identities.
class TDataObjectList : public TDataObject {
public:
  explicit TDataObjectList(TDataObject* AOwner = nullptr);
  ~TDataObjectList() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  // The class every item must be of (or derive from); concrete lists narrow it.
  virtual const TClassInfo& ItemClass() const;

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool AValue) { FOwnsObjects = AValue; }
  // 0 while merging.
  int Count() const { return FMerging ? 0 : static_cast<int>(FObjList.size()); }
  // Hands out the next identity and advances the counter. The counter is always above every identity
  // in the list, so what it hands out is free; raises EDataCommon when no identity is left.
  uint32_t ItemUniqueID();
  uint32_t PeekItemUniqueID() const { return FItemUniqueID; }
  bool Merging() const { return FMerging; }

  TDataObject* GetItem(int AIndex) const;
  // Adopts AValue like Add (owner, callback, identity, collision check); destroys the replaced item
  // when owning.
  void SetItem(int AIndex, TDataObject* AValue);
  TDataObject* operator[](int AIndex) const { return GetItem(AIndex); }

  void Clear();
  // Adopts the object: once stored the list owns it (when owning), even if an observer of the
  // add message then fails; if adopting fails the caller still owns it. Refused (EDataCommon, list
  // unchanged): an object not of ItemClass, an identity already in the list, identity 4294967295.
  // An object that brings its own identity raises the counter past it.
  int Add(TDataObject* ADataObject);
  // The same for an object the caller holds: the list takes it over before observers hear of it.
  int AddOwned(std::unique_ptr<TDataObject> ADataObject);
  TDataObject* AddNew(const TClassInfo& AClass);
  void Insert(int AIndex, TDataObject* ADataObject);
  void InsertOwned(int AIndex, std::unique_ptr<TDataObject> ADataObject);
  TDataObject* InsertNew(int AIndex, const TClassInfo& AClass);
  void Delete(int AIndex);
  // Removes the item without destroying it; the caller owns it from then on.
  TDataObject* Extract(int AIndex);
  void Exchange(int AIndex1, int AIndex2);
  int IndexOf(const TDataObject* ADataObject) const;

  void SetChildrenExported(TExportedType AValue) override;
  void SetChildrenExportedVisible(TExportedVisibleType AValue) override;
  TExportedType GetChildrenExported(int& ACount) override;

  void ReadData(TDataReader& AReader) override;

  virtual void ItemDataChange(const TDataMessage& AMessage);
  // Brings the list to SourceList's content and order, keeping the items both hold (by UniqueID).
  virtual void MergeListFrom(TDataObjectList& ASourceList);

  uint16_t ListStaticID() const { return FStaticID; }

protected:
  int32_t WriteExtraData(TDataWriter& AWriter, bool ADoWrite, bool ACountSize) override;
  void ReadExtraData(TDataReader& AReader) override;
  // Checks the object's class, gives it its identity (or checks it and raises the counter past it),
  // makes the list its owner and installs the callback.
  void AdoptItem(TDataObject* ADataObject, int AIgnoreIndex = -1);
  // Adopts and stores at AIndex (appends for -1) without a message; answers the index.
  int StoreItem(int AIndex, TDataObject* ADataObject);
  // Raises EDataCommon unless the object is of ItemClass or derives from it.
  void CheckItemClass(const TDataObject& AObj) const;
  void CheckIndex(int AIndex, int ACount) const;
  void CheckNotMerging() const;
  // Identity counter after a load: the largest identity plus 1.
  void RecountItemUniqueID();
  // For lists whose identities follow another list's: never below the largest identity plus 1.
  void RaiseItemUniqueID(uint32_t ANext);
  // Destroys a removed item when owning; otherwise cuts its ties to the list.
  void DestroyItem(TDataObject* AItem) const;

private:
  uint16_t FStaticID;
  bool FMerging = false;
  bool FOwnsObjects = true;
  std::vector<TDataObject*> FObjList;
  uint32_t FItemUniqueID = 1;
};

// An observer of one data object; owns nothing.
class TDataLink {
public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataObject* DataSource() const { return FDataSource; }
  void SetDataSource(TDataObject* AValue);
  // Sets Locked and returns the source: a view changing what it observes does not hear itself.
  TDataObject* Lock() {
    FLocked = true;
    return FDataSource;
  }
  void Unlock() { FLocked = false; }
  bool Locked() const { return FLocked; }
  void SetLocked(bool AValue) { FLocked = AValue; }
  bool Received() const { return FReceived; }
  void SetReceived(bool AValue) { FReceived = AValue; }

  TDataChangeEvent OnDataChange;
  TBeginUpdateEvent OnBeginUpdate;
  TBeginUpdateEvent OnEndUpdate;
  TDataChangeEvent OnExportedChange;
  TDataChangeEvent OnExportedVisibleChange;
  TDataChangeEvent OnDataSourceChange;

  virtual void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex);

protected:
  bool Ignores() const { return FLocked || FReceived; }

private:
  bool FLocked = false;
  bool FReceived = false;
  TDataObject* FDataSource = nullptr;
  bool FDataSourceChangingFlag = false;
};

// An observer of a list that also decodes item events.
class TDataLinkList : public TDataLink {
public:
  TDataLinkList();

  TDataObjectList* DataSourceList() const { return static_cast<TDataObjectList*>(DataSource()); }
  void SetDataSource(TDataObjectList* AValue) { TDataLink::SetDataSource(AValue); }

  TItemChangeEvent OnItemChange;
  TItemChangeEvent OnItemAdd;
  TItemChangeEvent OnItemDelete;
  TItemChangeEvent OnItemBeginUpdate;
  TItemChangeEvent OnItemEndUpdate;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FStaticID;
};

}  // namespace vlx
