// Observers and filers that write down what they are told, for tests of the message protocol and
// of the persistence walk.
#pragma once

#include "UDataFiler.h"
#include "UDataObject.h"

#include <map>
#include <string>
#include <vector>

namespace vlx::test {

// Records every message an object delivers to its links, as "StaticID:pcID:ListIndex", and every
// decoded event of the list link, as "add 0", "delete 1", "change 2", "ibegin 0", "iend 0", "begin", "end".
class TRecordingLink : public TDataLinkList {
public:
  explicit TRecordingLink(TDataObject* ASource = nullptr);

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

  std::vector<std::string> Raw;     // every message that reached DataChange
  std::vector<std::string> Events;  // decoded events, in order
  int DataChanges = 0;              // OnDataChange count
  int SourceChanges = 0;            // OnDataSourceChange count
};

// Records the upward callback of an object: what its owner would hear.
struct TOwnerRecorder {
  std::vector<std::string> Messages;  // "StaticID:pcID:ListIndex"
  TDataChangeNotifyEvent Callback() {
    return [this](const TDataMessage& M) {
      Messages.push_back(std::to_string(M.StaticID) + ":" + std::to_string(M.pcID) + ":" + std::to_string(M.ListIndex));
    };
  }
};

// A writer that counts 1 byte per scalar, the string length for texts, and records each call made
// with ADoWrite as "Op StatID.PropertyID=value".
class TRecordingWriter : public TDataWriter {
public:
  explicit TRecordingWriter(TStream* AStream) : TDataWriter(AStream) {}
  const TFilerInfo& FilerInfo() const override;

  std::vector<std::string> Calls;
  int CountPasses = 0;  // WriteObject calls with ACountSize

  int32_t WriteRoot(TDataObject* ARoot) override;
  int32_t WriteString(const TIDInfo& I, const TAnsiString& V, bool D) override;
  int32_t WriteUTF8String(const TIDInfo& I, std::string_view V, bool D) override;
  int32_t WriteByte(const TIDInfo& I, uint8_t V, bool D) override;
  int32_t WriteCardinal(const TIDInfo& I, uint32_t V, bool D) override;
  int32_t WriteInteger(const TIDInfo& I, int32_t V, bool D) override;
  int32_t WriteInt64(const TIDInfo& I, int64_t V, bool D) override;
  int32_t WriteUInt64(const TIDInfo& I, uint64_t V, bool D) override;
  int32_t WriteBoolean(const TIDInfo& I, bool V, bool D) override;
  int32_t WriteDouble(const TIDInfo& I, double V, bool D) override;
  int32_t WriteDateTime(const TIDInfo& I, double V, bool D) override;
  int32_t WriteExtended(const TIDInfo& I, TExtended V, bool D) override;
  int32_t WriteDoubleArray(const TIDInfo& I, std::span<const double> V, bool D) override;
  int32_t WriteExtendedArray(const TIDInfo& I, std::span<const TExtended> V, bool D) override;
  int32_t WriteEnumeration(const TIDInfo& I, int V, int Min, bool D) override;
  int32_t WriteStringList(const TIDInfo& I, const TStringList* V, bool D, bool C) override;
  int32_t WriteObject(const TIDInfo& I, TDataObject* V, bool D, bool C) override;
  int32_t WriteList(const TIDInfo& I, TDataObject* V, bool D, bool C) override;

private:
  int32_t Rec(const char* AOp, const TIDInfo& AInfo, const std::string& AValue, int32_t ASize, bool ADoWrite);
};

// A reader that answers from a table keyed by "StatID.PropertyID", and hands out prepared objects
// for object, list and array lookups. Records which lookups it was asked for.
class TScriptedReader : public TDataReader {
public:
  explicit TScriptedReader(TStream* AStream) : TDataReader(AStream) {}
  const TFilerInfo& FilerInfo() const override;

  std::map<std::string, TPropValue> Values;
  std::map<std::string, std::vector<double>> Arrays;
  std::map<std::string, std::vector<TDataObject*>> ListItems;  // handed to ReadList, owned until then
  std::map<std::string, TDataObject*> Created;                 // handed out by ReadAndCreateObject
  std::vector<std::string> Asked;
  ~TScriptedReader() override;

  void ReadRoot(TDataObject* ARoot, bool) override { ARoot->ReadData(*this); }
  bool ReadString(const TIDInfo& I, TAnsiString& V) override { return Get(I, V); }
  bool ReadUTF8String(const TIDInfo& I, std::string& V) override { return Get(I, V); }
  bool ReadByte(const TIDInfo& I, uint8_t& V) override { return Get(I, V); }
  bool ReadCardinal(const TIDInfo& I, uint32_t& V) override { return Get(I, V); }
  bool ReadInteger(const TIDInfo& I, int32_t& V) override { return Get(I, V); }
  bool ReadInt64(const TIDInfo& I, int64_t& V) override { return Get(I, V); }
  bool ReadUInt64(const TIDInfo& I, uint64_t& V) override { return Get(I, V); }
  bool ReadBoolean(const TIDInfo& I, bool& V) override { return Get(I, V); }
  bool ReadDouble(const TIDInfo& I, double& V) override { return Get(I, V); }
  bool ReadDateTime(const TIDInfo& I, double& V) override { return Get(I, V); }
  bool ReadExtended(const TIDInfo& I, TExtended& V) override { return Get(I, V); }
  bool ReadDoubleArray(const TIDInfo& I, std::span<double> V, int32_t& Count) override;
  bool ReadExtendedArray(const TIDInfo& I, std::span<TExtended> V, int32_t& Count) override;
  bool ReadEnumeration(const TIDInfo& I, int& V, int Min, int Max) override;
  bool ReadAndCreateObject(const TIDInfo& I, std::unique_ptr<TDataObject>& V) override;
  bool ReadObject(const TIDInfo& I, TDataObject* V) override;
  bool ReadStringList(const TIDInfo& I, TStringList* V) override;
  bool ReadList(const TIDInfo& I, TDataObject* V) override;

  static std::string Key(const TIDInfo& I) { return std::to_string(I.StatID) + "." + std::to_string(I.PropertyID); }

private:
  template <typename T>
  bool Get(const TIDInfo& I, T& AValue) {
    Asked.push_back(Key(I));
    auto It = Values.find(Key(I));
    if (It == Values.end() || !std::holds_alternative<T>(It->second)) return false;
    AValue = std::get<T>(It->second);
    return true;
  }
};

}  // namespace vlx::test
