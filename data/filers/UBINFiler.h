// The binary encoding of an object tree: a signed header with a CRC-32, then one record per value:
//   StatID:u16 PropertyID:u16 Type:u16 [Size:i32 when Type >= 11] payload
// Fixed-size values have Type = payload length (1, 4, 8, 10); 20 8-bit text, 22 extended array,
// 23 UTF-8 text, 24 double array, 25 string list; above 10000 a nested object of that class.
#pragma once

#include "UDataFiler.h"

namespace vlx {

inline constexpr const char* SBinWrongSignature = "Error: stream is not a \"%s\" stream";
inline constexpr const char* SBinBadFormat = "Error: bad binary data at offset %d: %s";
inline constexpr const char* SBinWriteMismatch = "Internal error: %d bytes written where %d were counted";
inline constexpr const char* SBinNoClassID = "Objects of class %s cannot be stored: the class has no identifier";
inline constexpr const char* SBinNestedTooDeep = "objects nested deeper than %d levels";
inline constexpr const char* SBinWriteTooDeep = "Object of class %s cannot be stored: objects nested deeper than %d levels";

// Root header: signature field (length byte + 18 characters), CRC-32, size of the root's records.
inline constexpr int BinSignatureField = 19;
inline constexpr int BinHeaderSize = 27;
// Deepest nesting of objects below the root, for writing and reading alike.
inline constexpr int BinMaxNesting = 256;

class TBINWriter : public TDataWriter {
public:
  explicit TBINWriter(TStream* AStream) : TDataWriter(AStream) {}

  static const TFilerInfo& ClassFilerInfo();
  static const TDataWriterClass& Class();
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }

  // Two passes: count (every object caches its size), then write; the stream gets its final length
  // first. Returns the bytes written; the stream is left at the CRC-covered part's start. On failure
  // the stream is cut back to where the write started, and the error propagates.
  int32_t WriteRoot(TDataObject* ARoot) override;
  int32_t WriteString(const TIDInfo& AIDInfo, const TAnsiString& AItem, bool ADoWrite) override;
  int32_t WriteUTF8String(const TIDInfo& AIDInfo, std::string_view AItem, bool ADoWrite) override;
  int32_t WriteByte(const TIDInfo& AIDInfo, uint8_t AItem, bool ADoWrite) override;
  int32_t WriteCardinal(const TIDInfo& AIDInfo, uint32_t AItem, bool ADoWrite) override;
  int32_t WriteInteger(const TIDInfo& AIDInfo, int32_t AItem, bool ADoWrite) override;
  int32_t WriteInt64(const TIDInfo& AIDInfo, int64_t AItem, bool ADoWrite) override;
  int32_t WriteUInt64(const TIDInfo& AIDInfo, uint64_t AItem, bool ADoWrite) override;
  int32_t WriteBoolean(const TIDInfo& AIDInfo, bool AItem, bool ADoWrite) override;
  int32_t WriteDouble(const TIDInfo& AIDInfo, double AItem, bool ADoWrite) override;
  int32_t WriteDateTime(const TIDInfo& AIDInfo, double AItem, bool ADoWrite) override;
  int32_t WriteExtended(const TIDInfo& AIDInfo, TExtended AItem, bool ADoWrite) override;
  int32_t WriteDoubleArray(const TIDInfo& AIDInfo, std::span<const double> AItem, bool ADoWrite) override;
  int32_t WriteExtendedArray(const TIDInfo& AIDInfo, std::span<const TExtended> AItem, bool ADoWrite) override;
  int32_t WriteEnumeration(const TIDInfo& AIDInfo, int AItem, int AMinValue, bool ADoWrite) override;
  int32_t WriteStringList(const TIDInfo& AIDInfo, const TStringList* AItem, bool ADoWrite, bool ACountSize) override;
  int32_t WriteObject(const TIDInfo& AIDInfo, TDataObject* AItem, bool ADoWrite, bool ACountSize) override;
  int32_t WriteList(const TIDInfo& AIDInfo, TDataObject* AItem, bool ADoWrite, bool ACountSize) override;

protected:
  // The header of one record (6 or 10 bytes by type); returns its length.
  int32_t WriteID(const TIDInfo& AIDInfo, uint16_t AIDDataType, int32_t ADataSize, bool ADoWrite);
  int32_t WriteItem(const void* AItem, int32_t ADataSize, bool ADoWrite);
  // A fixed-size value of at most 10 bytes: Type = size.
  int32_t WriteIdItem(const TIDInfo& AIDInfo, const void* AItem, int32_t ADataSize, bool ADoWrite);
  int32_t WriteSized(const TIDInfo& AIDInfo, uint16_t AType, const void* AItem, size_t ASize, bool ADoWrite);

  int FDepth = 0;  // nested objects being written; bounded like the reader's
};

class TBINReader : public TDataReader {
public:
  explicit TBINReader(TStream* AStream) : TDataReader(AStream) {}

  static const TFilerInfo& ClassFilerInfo();
  static const TDataReaderClass& Class();
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
  // Whether the stream, from its position, starts with ASignature's header. Never fails.
  static bool HasSignature(TStream& AStream, const std::string& ASignature);

  // Checks the signature and (unless AIgnoreCRC, or the stored CRC is 0) the CRC before reading
  // anything into ARoot.
  void ReadRoot(TDataObject* ARoot, bool AIgnoreCRC) override;
  bool ReadString(const TIDInfo& AIDInfo, TAnsiString& AItem) override;
  bool ReadUTF8String(const TIDInfo& AIDInfo, std::string& AItem) override;
  bool ReadByte(const TIDInfo& AIDInfo, uint8_t& AItem) override;
  bool ReadCardinal(const TIDInfo& AIDInfo, uint32_t& AItem) override;
  bool ReadInteger(const TIDInfo& AIDInfo, int32_t& AItem) override;
  bool ReadInt64(const TIDInfo& AIDInfo, int64_t& AItem) override;
  bool ReadUInt64(const TIDInfo& AIDInfo, uint64_t& AItem) override;
  bool ReadBoolean(const TIDInfo& AIDInfo, bool& AItem) override;
  bool ReadDouble(const TIDInfo& AIDInfo, double& AItem) override;
  bool ReadDateTime(const TIDInfo& AIDInfo, double& AItem) override;
  bool ReadExtended(const TIDInfo& AIDInfo, TExtended& AItem) override;
  bool ReadDoubleArray(const TIDInfo& AIDInfo, std::span<double> AItem, int32_t& ACount) override;
  bool ReadExtendedArray(const TIDInfo& AIDInfo, std::span<TExtended> AItem, int32_t& ACount) override;
  bool ReadEnumeration(const TIDInfo& AIDInfo, int& AItem, int AMinValue, int AMaxValue) override;
  bool ReadAndCreateObject(const TIDInfo& AIDInfo, std::unique_ptr<TDataObject>& AItem) override;
  bool ReadObject(const TIDInfo& AIDInfo, TDataObject* AItem) override;
  bool ReadStringList(const TIDInfo& AIDInfo, TStringList* AItem) override;
  bool ReadList(const TIDInfo& AIDInfo, TDataObject* AItem) override;

protected:
  struct TRecord {
    uint16_t Type = 0;
    int64_t Size = 0;  // payload bytes
  };
  // Finds a record of the current object by (StatID, PropertyID), scanning circularly from where the
  // last lookup ended; leaves the stream at its payload.
  bool FindID(const TIDInfo& AIDInfo, TRecord& ARecord);
  bool ReadIdItem(const TIDInfo& AIDInfo, void* AItem, int ASize);
  // Reads the payload of a variable-size record of type AType into AText.
  bool ReadBytes(const TIDInfo& AIDInfo, uint16_t AType, std::string& AText, uint16_t* AFoundType = nullptr,
                 uint16_t AAltType = 0);
  // Reads one nested object whose payload starts at the stream position, within its own extent.
  // With AItem null, creates an object of the stored class if it is ADeclared or derives from it.
  bool ReadDataObject(uint16_t AClassID, int64_t ASize, TDataObject* AItem, const TClassInfo* ADeclared,
                      std::unique_ptr<TDataObject>* ACreated);
  [[noreturn]] void BadFormat(int64_t AOffset, const std::string& AWhat) const;

  int64_t FStartPos = 0;    // stream position of the current object's first record
  int64_t FCurrentPos = 0;  // where the next lookup starts scanning
  int64_t FSize = 0;        // size of the current object's records
  int FDepth = 0;
  int64_t FRootPos = 0;     // offsets in messages are relative to the header
};

// Descriptors for a filer class C that derives from the binary pair and changes only ClassFilerInfo.
template <typename C>
const TDataWriterClass& MakeBinWriterClass() {
  static const TDataWriterClass Class{&C::ClassFilerInfo,
                                      [](TStream* S) -> std::unique_ptr<TDataWriter> { return std::make_unique<C>(S); }};
  return Class;
}

template <typename C>
const TDataReaderClass& MakeBinReaderClass() {
  static const TDataReaderClass Class{
      &C::ClassFilerInfo, [](TStream* S) -> std::unique_ptr<TDataReader> { return std::make_unique<C>(S); },
      [](TStream& S) { return TBINReader::HasSignature(S, C::ClassFilerInfo().RootSignature); }};
  return Class;
}

}  // namespace vlx
