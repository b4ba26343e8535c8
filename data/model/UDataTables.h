// Parameter tables: typed values, parameter declarations (name, identificator, dimension, typed
// default) and per-experiment value lists that follow their declaration list by themselves.
#pragma once

#include "UDataObject.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vlx {

class EDataTables : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SDataTablesIdentIncorrect = "Identificator must be unique and correct value";
inline constexpr const char* SDataTablesIdentNotFound = "Identificator not found: %s";
inline constexpr const char* SDataTablesTableNotConnected = "Value table is not connected to declaration table";
inline constexpr const char* SDataTablesValueNotConnected = "Value is not connected to declaration";
inline constexpr const char* SDataTablesStructureForbidden =
    "Adding, inserting or deleting item is forbidden. Change parameters declaration list instead.";

// Generated identificators: of declarations added through the declaration list, of new ones and of
// those stored without one.
inline constexpr const char* SDataTablesGeneratedIdent = "ID%u";
inline constexpr int MaxIdentificatorLength = 30;

// Message codes of the value objects.
inline constexpr int32_t pcValueValue = 1;
// Message codes of a declaration.
inline constexpr int32_t pcParamDeclName = 1;
inline constexpr int32_t pcParamDeclIdentificator = 2;
inline constexpr int32_t pcParamDeclDimension = 3;
inline constexpr int32_t pcParamDeclDefaultValue = 4;
inline constexpr int32_t pcParamDeclValueType = -101;
// Message codes of a parameter value.
inline constexpr int32_t pcParamValueValue = 1;
inline constexpr int32_t pcParamValueValueType = -101;
inline constexpr int32_t pcParamValueName = -102;
inline constexpr int32_t pcParamValueIdentificator = -103;
inline constexpr int32_t pcParamValueDimension = -104;
// A sub-object message from a sender that is not the owner's own value object: no event decodes it.
inline constexpr int32_t pcUnknownChildMessage = INT32_MIN;
// Both parameter lists forward their items' codes under their own identifier as code + this offset.
inline constexpr int32_t ParamListItemOffset = 200;

enum TValueType : uint8_t { vtString, vtFloat };
template <>
const TEnumInfo& EnumInfoOf<TValueType>();

// Whether AIdent is 1 to 30 ASCII letters and digits, not starting with a digit.
bool IsCorrectIdentificator(std::string_view AIdent);
// ASCII comparison without regard to case, as identificators are compared.
bool SameIdent(std::string_view A, std::string_view B);

// A typed value; every conversion between the types goes through the text form, with the
// process-wide number format (CurrentNumberFormat).
class TDataValue : public TDataObject {
public:
  using TDataObject::TDataObject;
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  TValueType ValueType() const { return GetValueType(); }
  std::string AsString() const { return GetAsString(); }
  double AsFloat() const { return GetAsFloat(); }

  virtual TValueType GetValueType() const = 0;
  virtual std::string GetAsString() const = 0;
  // Raises EConvertError (value unchanged) when the value is a number and the text is not one.
  virtual void SetAsString(std::string AValue) = 0;
  // Raises EConvertError when the value is a text that is not a number.
  virtual double GetAsFloat() const = 0;
  virtual void SetAsFloat(double AValue) = 0;
  // Takes AValue's content through its text form; a text that does not convert leaves "" or 0
  // and raises nothing.
  virtual void Assign(const TDataValue& AValue) = 0;

  // A new value object of the class that holds AType, with the given owner.
  static std::unique_ptr<TDataValue> CreateOfType(TValueType AType, TDataObject* AOwner);
};

class TDataStringValue : public TDataValue {
public:
  explicit TDataStringValue(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  const std::string& Value() const { return FValue; }
  void SetValue(std::string AValue) { SetAsString(std::move(AValue)); }

  TValueType GetValueType() const override { return vtString; }
  std::string GetAsString() const override { return FValue; }
  void SetAsString(std::string AValue) override;
  double GetAsFloat() const override;
  void SetAsFloat(double AValue) override;
  void Assign(const TDataValue& AValue) override;

private:
  uint16_t FStaticID;
  std::string FValue;
};

class TDataFloatValue : public TDataValue {
public:
  explicit TDataFloatValue(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  double Value() const { return FValue; }
  void SetValue(double AValue) { SetAsFloat(AValue); }

  TValueType GetValueType() const override { return vtFloat; }
  std::string GetAsString() const override;
  void SetAsString(std::string AValue) override;
  double GetAsFloat() const override { return FValue; }
  void SetAsFloat(double AValue) override;
  void Assign(const TDataValue& AValue) override;

private:
  uint16_t FStaticID;
  double FValue = 0;
};

// One declared parameter: display name, identificator (unique in its list without regard to
// case), dimension and a typed default value that it owns. The identificator is never empty: a new
// declaration, and one read without an identificator, gets "ID<n>" from its identity.
class TDataParamDecl : public TDataObject {
public:
  explicit TDataParamDecl(TDataObject* AOwner = nullptr);
  ~TDataParamDecl() override;
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  const std::string& Name() const { return FName; }
  void SetName(std::string AValue);
  const std::string& Identificator() const { return FIdentificator; }
  // Raises EDataTables "Identificator must be unique and correct value" and keeps the old one for
  // a text that is not correct or that another declaration of the list already has.
  void SetIdentificator(std::string AValue);
  const std::string& Dimension() const { return FDimension; }
  void SetDimension(std::string AValue);
  // The type of the default value; changing it converts the default through its text form.
  TValueType ValueType() const { return FDefaultValue->GetValueType(); }
  void SetValueType(TValueType AValue);
  // The owned default; changing the default means writing to this object.
  TDataValue* DefaultValue() const { return FDefaultValue.get(); }

  // Without a stored identificator a free declaration gets "ID<n>" from the identity it read.
  void ReadData(TDataReader& AReader) override;
  // Name, Identificator (validated), Dimension, ValueType and the default; not the identity.
  void CopyPropsFrom(TDataObject& ASource) override;

protected:
  int32_t WriteExtraData(TDataWriter& AWriter, bool ADoWrite, bool ACountSize) override;
  void ReadExtraData(TDataReader& AReader) override;

private:
  friend class TDataParamDeclList;
  void AdoptDefault(std::unique_ptr<TDataValue> AValue);
  void ChildDataChange(const TDataMessage& AMessage);
  void SetGeneratedIdentificator(std::string AValue);

  uint16_t FStaticID;
  std::string FName;
  std::string FIdentificator;
  std::string FDimension;
  std::unique_ptr<TDataValue> FDefaultValue;
  // The identificator was made from the identity, not given or read: a load may make it anew.
  bool FIdentGenerated = true;
};

// The declarations of a document's parameter table.
class TDataParamDeclList : public TDataObjectList {
public:
  explicit TDataParamDeclList(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  const TClassInfo& ItemClass() const override { return TDataParamDecl::ClassInfo(); }

  TDataParamDecl* Items(int AIndex) const { return static_cast<TDataParamDecl*>(GetItem(AIndex)); }
  // Replaces the item (destroying the old one) inside an update bracket, so that the value lists
  // follow. Raises EDataTables "Identificator must be unique and correct value", list unchanged and
  // AValue still the caller's, when AValue's identificator is incorrect or another item holds it.
  void SetItems(int AIndex, TDataParamDecl* AValue);
  // Raise EDataTables "Identificator not found: %s" when no declaration has AIdent; the write
  // replaces that declaration as SetItems does.
  TDataParamDecl* Params(std::string_view AIdent) const;
  void SetParams(std::string_view AIdent, TDataParamDecl* AValue);

  // Base add or insert, then the declaration gets the identificator "ID<n>", n counting up from its
  // UniqueID to the first one no declaration holds; any identificator it had is lost.
  int Add(TDataParamDecl* AParamDecl);
  void Insert(int AIndex, TDataParamDecl* AParamDecl);
  TDataParamDecl* AddNew();
  TDataParamDecl* InsertNew(int AIndex);

  // Whether no declaration has AIdent (without regard to case).
  bool IsUniqueIdent(std::string_view AIdent) const;
  // The first declaration with AIdent (without regard to case), -1 if none.
  int GetIndexByIdent(std::string_view AIdent) const;

  void ItemDataChange(const TDataMessage& AMessage) override;

protected:
  // Declarations read without an identificator get one once the list has given them identities,
  // also when the load fails halfway (the items read so far stay).
  void ReadExtraData(TDataReader& AReader) override;

private:
  // "ID<n>", n counting up from the declaration's identity to the first identificator that no
  // declaration other than AExcept holds.
  void GenerateIdentificator(TDataParamDecl* AParamDecl, const TDataParamDecl* AExcept);
  bool IdentHeldByOther(std::string_view AIdent, const TDataObject* AExcept) const;
  void GenerateMissingIdentificators();
  void ReplaceItem(int AIndex, TDataParamDecl* AValue);

  uint16_t FOwnStaticID;
};

// Observer of one declaration.
class TDataLinkParamDecl : public TDataLink {
public:
  TDataLinkParamDecl();

  TDataParamDecl* DataSourceParamDecl() const { return static_cast<TDataParamDecl*>(DataSource()); }
  void SetDataSource(TDataParamDecl* AValue) { TDataLink::SetDataSource(AValue); }

  TDataChangeEvent OnNameChange;
  TDataChangeEvent OnIdentificatorChange;
  TDataChangeEvent OnDimensionChange;
  TDataChangeEvent OnValueTypeChange;
  TDataChangeEvent OnDefaultValueChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FStaticID;
};

// Observer of a declaration list.
class TDataLinkParamDeclList : public TDataLinkList {
public:
  TDataLinkParamDeclList();

  TDataParamDeclList* DataSourceParamDeclList() const { return static_cast<TDataParamDeclList*>(DataSource()); }
  void SetDataSource(TDataParamDeclList* AValue) { TDataLink::SetDataSource(AValue); }

  TItemChangeEvent OnItemNameChange;
  TItemChangeEvent OnItemIdentificatorChange;
  TItemChangeEvent OnItemDimensionChange;
  TItemChangeEvent OnItemValueTypeChange;
  TItemChangeEvent OnItemDefaultValueChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FStaticID;
};

// The value of one parameter for one experiment; it belongs to the declaration it observes and
// keeps the declaration's type.
class TDataParamValue : public TDataObject {
public:
  explicit TDataParamValue(TDataObject* AOwner = nullptr);
  ~TDataParamValue() override;
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  // The declaration's; raise EDataTables "Value is not connected to declaration" without one.
  std::string Name() const;
  std::string Identificator() const;
  std::string Dimension() const;
  TValueType ValueType() const;

  TDataParamDecl* DataSource() const { return FDataLinkParamDecl->DataSourceParamDecl(); }
  // Points the value at a declaration and converts the value object to its type.
  void SetDataSource(TDataParamDecl* AValue);
  // The owned value object; the value is changed by writing to it.
  TDataValue* Value() const { return FValue.get(); }

  void ReadData(TDataReader& AReader) override;
  // Takes the source's value object (converted to the source's declared type); not the declaration.
  void CopyPropsFrom(TDataObject& ASource) override;

protected:
  int32_t WriteExtraData(TDataWriter& AWriter, bool ADoWrite, bool ACountSize) override;
  void ReadExtraData(TDataReader& AReader) override;

private:
  friend class TDataParamValueList;
  void AdoptValue(std::unique_ptr<TDataValue> AValue);
  void ChildDataChange(const TDataMessage& AMessage);
  // Converts the value object to the declaration's type when they differ.
  void SynchronizeType();

  uint16_t FStaticID;
  std::unique_ptr<TDataValue> FValue;
  std::unique_ptr<TDataLinkParamDecl> FDataLinkParamDecl;
};

// The values of one experiment, one per declaration of the declaration list it is connected to,
// in the same order. It is never edited structurally by its users: it follows its declarations.
class TDataParamValueList : public TDataObjectList {
public:
  explicit TDataParamValueList(TDataObject* AOwner = nullptr);
  ~TDataParamValueList() override;
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  const TClassInfo& ItemClass() const override { return TDataParamValue::ClassInfo(); }

  TDataParamValue* Items(int AIndex) const { return static_cast<TDataParamValue*>(GetItem(AIndex)); }
  // Raises EDataTables without a declaration list or when no declaration has AIdent.
  TDataParamValue* Params(std::string_view AIdent) const;

  TDataParamDeclList* DataSource() const { return FDataLinkParamDeclList->DataSourceParamDeclList(); }
  // Connects the list: stored values are matched to the declarations by position, the rest follows
  // the declarations (missing values are made from the defaults, surplus ones discarded). Set to
  // none, the list stops following and its values stay as they are.
  void SetDataSource(TDataParamDeclList* AValue);

  // All raise EDataTables "Adding, inserting or deleting item is forbidden..." and change nothing;
  // the base operations stay available to readers and merging through the base type.
  int Add(TDataObject* ADataObject);
  void Insert(int AIndex, TDataObject* ADataObject);
  TDataParamValue* AddNew();
  TDataParamValue* InsertNew(int AIndex);
  void Delete(int AIndex);
  void Clear();

  // One value per declaration, in declaration order, each of its declaration's type; values are
  // matched to declarations by UniqueID, which is their declaration's identity. The identity counter
  // becomes the declaration list's next identity (never below the largest identity plus one).
  // Nothing happens while the declarations load or merge: the end of that bracket synchronises.
  // Raises EDataCommon "UniqueID collision..." when two declarations share an identity, and then
  // the list keeps its values, their declarations and its order. No value made by a failed
  // synchronisation outlives it.
  void SynchronizeValues();

  // Read in place while connected, the stored values are matched by position again, also when the
  // load fails halfway.
  void ReadData(TDataReader& AReader) override;
  void ItemDataChange(const TDataMessage& AMessage) override;
  void MergeListFrom(TDataObjectList& ASourceList) override;
  void SendDataChangeNotifyMessage(const TDataMessage& AMessage) override;

private:
  // The value at position i takes the identity of declaration i, then the list is synchronised.
  void ConnectByPosition();

  uint16_t FOwnStaticID;
  std::unique_ptr<TDataLinkParamDeclList> FDataLinkParamDeclList;
  bool FQuietStructure = false;  // the base list's own add/delete messages are not sent
};

// Observer of a value list.
class TDataLinkParamValueList : public TDataLinkList {
public:
  TDataLinkParamValueList();

  TDataParamValueList* DataSourceParamValueList() const { return static_cast<TDataParamValueList*>(DataSource()); }
  void SetDataSource(TDataParamValueList* AValue) { TDataLink::SetDataSource(AValue); }

  TItemChangeEvent OnItemNameChange;
  TItemChangeEvent OnItemIdentificatorChange;
  TItemChangeEvent OnItemDimensionChange;
  TItemChangeEvent OnItemValueTypeChange;
  TItemChangeEvent OnItemValueChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FStaticID;
};

}  // namespace vlx
