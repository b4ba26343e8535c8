// Small document classes used by the data-layer tests: every kind of persisted property, a
// sub-object, an item class and a list of it. Registered by the test main under identifiers 20001+.
#pragma once

#include "UDataObject.h"
#include "UStringList.h"

#include <memory>
#include <string>
#include <vector>

namespace vlx::test {

enum TTestColour { tcRed, tcGreen, tcBlue };

// A sub-object with one integer.
class TTestChild : public TDataObject {
public:
  explicit TTestChild(TDataObject* AOwner = nullptr) : TDataObject(AOwner) {}
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  int32_t Value() const { return FValue; }
  void SetValue(int32_t AValue);
  // An optional child of the same class: trees of any depth.
  TTestChild* Inner() const { return FInner.get(); }
  void SetInner(std::unique_ptr<TTestChild> AInner) { FInner = std::move(AInner); }
  void CopyPropsFrom(TDataObject& ASource) override;

private:
  int32_t FValue = 0;
  std::unique_ptr<TTestChild> FInner;
};

// A list item with a name and a persisted identity.
class TTestItem : public TDataObject {
public:
  explicit TTestItem(TDataObject* AOwner = nullptr) : TDataObject(AOwner) {}
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  const std::string& Name() const { return FName; }
  void SetName(std::string AName);
  void CopyPropsFrom(TDataObject& ASource) override;

  // Makes CopyPropsFrom fail when the source has this name (to test failing merges).
  static inline std::string FailCopyFrom;

private:
  std::string FName;
};

// Derived from a registered class without an identifier of its own.
class TTestItemNoID : public TTestItem {
public:
  explicit TTestItemNoID(TDataObject* AOwner = nullptr) : TTestItem(AOwner) {}
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
};

class TTestList : public TDataObjectList {
public:
  explicit TTestList(TDataObject* AOwner = nullptr) : TDataObjectList(AOwner) {}
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  const TClassInfo& ItemClass() const override { return TTestItem::ClassInfo(); }

  TTestItem* Item(int AIndex) const { return static_cast<TTestItem*>(GetItem(AIndex)); }
  TTestItem* AddItem(const std::string& AName, uint32_t AUniqueID = 0);
};

// One property of every filed kind, a sub-object, a string list, a list, and values filed by hand.
class TTestObject : public TDataObject {
public:
  explicit TTestObject(TDataObject* AOwner = nullptr);
  ~TTestObject() override;
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  uint8_t ByteValue() const { return FByte; }
  void SetByteValue(uint8_t A) { FByte = A; }
  int32_t IntValue() const { return FInt; }
  void SetIntValue(int32_t A) { FInt = A; }
  uint32_t CardValue() const { return FCard; }
  void SetCardValue(uint32_t A) { FCard = A; }
  bool BoolValue() const { return FBool; }
  void SetBoolValue(bool A) { FBool = A; }
  TTestColour Colour() const { return FColour; }
  void SetColour(TTestColour A) { FColour = A; }
  double DoubleValue() const { return FDouble; }
  void SetDoubleValue(double A);
  TExtended ExtValue() const { return FExt; }
  void SetExtValue(TExtended A) { FExt = A; }
  TAnsiString AnsiValue() const { return FAnsi; }
  void SetAnsiValue(TAnsiString A) { FAnsi = std::move(A); }
  const std::string& Text() const { return FText; }
  void SetText(std::string A) { FText = std::move(A); }
  int64_t Int64Value() const { return FInt64; }
  void SetInt64Value(int64_t A) { FInt64 = A; }
  uint64_t UInt64Value() const { return FUInt64; }
  void SetUInt64Value(uint64_t A) { FUInt64 = A; }
  uint16_t WordValue() const { return FWord; }
  void SetWordValue(uint16_t A) { FWord = A; }
  TStringList* Lines() const { return FLines.get(); }
  TTestChild* Child() const { return FChild.get(); }
  void SetChild(std::unique_ptr<TTestChild> A);
  TTestChild* OptChild() const { return FOptChild.get(); }
  void SetOptChild(std::unique_ptr<TTestChild> A);
  TTestList* List() const { return FList.get(); }
  int32_t NotFiled() const { return FNotFiled; }
  void SetNotFiled(int32_t A) { FNotFiled = A; }

  // Filed by the class itself, after the published properties.
  std::vector<double> Values;
  std::vector<TExtended> ExtValues;

  // Whether FLoading was set when SetDoubleValue ran.
  bool SawLoading = false;

protected:
  int32_t WriteExtraData(TDataWriter& AWriter, bool ADoWrite, bool ACountSize) override;
  void ReadExtraData(TDataReader& AReader) override;

private:
  uint8_t FByte = 0;
  int32_t FInt = 0;
  uint32_t FCard = 0;
  bool FBool = false;
  TTestColour FColour = tcRed;
  double FDouble = 0;
  TExtended FExt = 0;
  TAnsiString FAnsi;
  std::string FText;
  int64_t FInt64 = 0;
  uint64_t FUInt64 = 0;
  uint16_t FWord = 0;
  std::unique_ptr<TStringList> FLines;
  std::unique_ptr<TTestChild> FChild;
  std::unique_ptr<TTestChild> FOptChild;
  std::unique_ptr<TTestList> FList;
  int32_t FNotFiled = 0;
};

void RegisterTestClasses();

}  // namespace vlx::test
