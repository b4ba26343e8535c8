// Filers: writers and readers that turn a tree of data objects into bytes on a stream and back,
// driven only by the objects' WriteData/ReadData walk.
#pragma once

#include "UClassInfo.h"
#include "UErrors.h"
#include "URttiUtils.h"
#include "UStreams.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vlx {

class TDataObject;

class EDataReadWrite : public EVelorixError {
  using EVelorixError::EVelorixError;
};
class EDataReadWriteCRC : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SFilerStreamIsNull = "Error: stream is null";
inline constexpr const char* SFilerDataSaveError = "Data save error";
inline constexpr const char* SFilerWrongCRC = "Error: wrong CRC32, file corrupted";

enum class TFileFormatType : uint8_t { fftUNKNOWN, fftBIN, fftXML, fftBINGZ, fftXMLGZ };

// The class-level description of a concrete format.
struct TFilerInfo {
  std::string RootSignature;  // binary: the signature at the start; XML: the root element's name
  std::string Description;
  std::string FileExt;  // with the dot
  TFileFormatType FormatType = TFileFormatType::fftUNKNOWN;
};

class TDataFiler {
public:
  // Raises EDataReadWrite "Error: stream is null" for a null stream.
  explicit TDataFiler(TStream* AStream);
  virtual ~TDataFiler();
  TDataFiler(const TDataFiler&) = delete;
  TDataFiler& operator=(const TDataFiler&) = delete;

  virtual const TFilerInfo& FilerInfo() const = 0;
  bool OwnsStream() const { return FOwnsStream; }
  // When set, destroying the filer destroys the stream.
  void SetOwnsStream(bool AValue) { FOwnsStream = AValue; }
  TStream& Stream() const { return *FStream; }

protected:
  // Files through AStream until called again; answers the stream it replaced (never null).
  TStream* ReplaceStream(TStream& AStream) {
    TStream* Old = FStream;
    FStream = &AStream;
    return Old;
  }

private:
  bool FOwnsStream = false;
  TStream* FStream;
};

// Every operation returns the bytes the value occupies, whether or not it is written; bytes are
// written only when ADoWrite is set. ACountSize makes nested objects count their size anew.
class TDataWriter : public TDataFiler {
public:
  using TDataFiler::TDataFiler;

  virtual int32_t WriteRoot(TDataObject* ARoot) = 0;
  virtual int32_t WriteString(const TIDInfo& AIDInfo, const TAnsiString& AItem, bool ADoWrite) = 0;
  virtual int32_t WriteUTF8String(const TIDInfo& AIDInfo, std::string_view AItem, bool ADoWrite) = 0;
  virtual int32_t WriteByte(const TIDInfo& AIDInfo, uint8_t AItem, bool ADoWrite) = 0;
  virtual int32_t WriteCardinal(const TIDInfo& AIDInfo, uint32_t AItem, bool ADoWrite) = 0;
  virtual int32_t WriteInteger(const TIDInfo& AIDInfo, int32_t AItem, bool ADoWrite) = 0;
  virtual int32_t WriteInt64(const TIDInfo& AIDInfo, int64_t AItem, bool ADoWrite) = 0;
  virtual int32_t WriteUInt64(const TIDInfo& AIDInfo, uint64_t AItem, bool ADoWrite) = 0;
  virtual int32_t WriteBoolean(const TIDInfo& AIDInfo, bool AItem, bool ADoWrite) = 0;
  virtual int32_t WriteDouble(const TIDInfo& AIDInfo, double AItem, bool ADoWrite) = 0;
  // Days since 30 December 1899, the fraction being the time of day.
  virtual int32_t WriteDateTime(const TIDInfo& AIDInfo, double AItem, bool ADoWrite) = 0;
  virtual int32_t WriteExtended(const TIDInfo& AIDInfo, TExtended AItem, bool ADoWrite) = 0;
  virtual int32_t WriteDoubleArray(const TIDInfo& AIDInfo, std::span<const double> AItem, bool ADoWrite) = 0;
  virtual int32_t WriteExtendedArray(const TIDInfo& AIDInfo, std::span<const TExtended> AItem, bool ADoWrite) = 0;
  virtual int32_t WriteEnumeration(const TIDInfo& AIDInfo, int AItem, int AMinValue, bool ADoWrite) = 0;
  virtual int32_t WriteStringList(const TIDInfo& AIDInfo, const TStringList* AItem, bool ADoWrite,
                                  bool ACountSize) = 0;
  // Nothing and 0 for a null object.
  virtual int32_t WriteObject(const TIDInfo& AIDInfo, TDataObject* AItem, bool ADoWrite, bool ACountSize) = 0;
  // Nothing and 0 unless AItem is a list; otherwise every item under AIDInfo.
  virtual int32_t WriteList(const TIDInfo& AIDInfo, TDataObject* AItem, bool ADoWrite, bool ACountSize) = 0;
};

// Every operation answers whether the stream holds a value for the property and it was decoded into
// AItem; when it answers false, AItem is untouched.
class TDataReader : public TDataFiler {
public:
  using TDataFiler::TDataFiler;

  virtual void ReadRoot(TDataObject* ARoot, bool AIgnoreCRC) = 0;
  virtual bool ReadString(const TIDInfo& AIDInfo, TAnsiString& AItem) = 0;
  virtual bool ReadUTF8String(const TIDInfo& AIDInfo, std::string& AItem) = 0;
  virtual bool ReadByte(const TIDInfo& AIDInfo, uint8_t& AItem) = 0;
  virtual bool ReadCardinal(const TIDInfo& AIDInfo, uint32_t& AItem) = 0;
  virtual bool ReadInteger(const TIDInfo& AIDInfo, int32_t& AItem) = 0;
  virtual bool ReadInt64(const TIDInfo& AIDInfo, int64_t& AItem) = 0;
  virtual bool ReadUInt64(const TIDInfo& AIDInfo, uint64_t& AItem) = 0;
  virtual bool ReadBoolean(const TIDInfo& AIDInfo, bool& AItem) = 0;
  virtual bool ReadDouble(const TIDInfo& AIDInfo, double& AItem) = 0;
  virtual bool ReadDateTime(const TIDInfo& AIDInfo, double& AItem) = 0;
  virtual bool ReadExtended(const TIDInfo& AIDInfo, TExtended& AItem) = 0;
  // Asked twice: with an empty AItem only ACount is set; then with exactly ACount elements.
  virtual bool ReadDoubleArray(const TIDInfo& AIDInfo, std::span<double> AItem, int32_t& ACount) = 0;
  virtual bool ReadExtendedArray(const TIDInfo& AIDInfo, std::span<TExtended> AItem, int32_t& ACount) = 0;
  // A stored ordinal outside AMinValue..AMaxValue reads as AMinValue.
  virtual bool ReadEnumeration(const TIDInfo& AIDInfo, int& AItem, int AMinValue, int AMaxValue) = 0;
  // Creates an object of the stored class (which must be AIDInfo.ObjectClass or derive from it).
  virtual bool ReadAndCreateObject(const TIDInfo& AIDInfo, std::unique_ptr<TDataObject>& AItem) = 0;
  virtual bool ReadObject(const TIDInfo& AIDInfo, TDataObject* AItem) = 0;
  virtual bool ReadStringList(const TIDInfo& AIDInfo, TStringList* AItem) = 0;
  // Appends every stored item of the list's item class, in stored order.
  virtual bool ReadList(const TIDInfo& AIDInfo, TDataObject* AItem) = 0;
};

// A filer class as a value: its description, its factory and, for readers, its own signature test.
struct TDataWriterClass {
  const TFilerInfo& (*FilerInfo)();
  std::unique_ptr<TDataWriter> (*Create)(TStream* AStream);
  std::string FileMask() const { return "*" + FilerInfo().FileExt; }
};

struct TDataReaderClass {
  const TFilerInfo& (*FilerInfo)();
  std::unique_ptr<TDataReader> (*Create)(TStream* AStream);
  // Never fails: any error answers false.
  bool (*CanHandle)(TStream& AStream);
  std::string FileMask() const { return "*" + FilerInfo().FileExt; }
};

// The filer classes every data object offers unless its class says otherwise, in probing order.
std::vector<const TDataReaderClass*> DefaultDataReaders();
std::vector<const TDataWriterClass*> DefaultDataWriters();

}  // namespace vlx
