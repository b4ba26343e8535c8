/*
 * Reads and writes the binary format. A BinHeaderSize header holds a length-prefixed signature, a
 * CRC at BinSignatureField and the data size at offset 23, followed by records. Each record begins
 * with StatID, PropertyID and a type, 2 bytes each; a type below 11 is itself the payload length,
 * 11 or more is followed by a 4-byte size, and a class ID marks a nested object. The writer sizes
 * each object with ADoWrite false before writing it. The reader narrows its extent to the current
 * object and scans it for records.
 */
#include "UBINFiler.h"

#include "UClassDictionary.h"
#include "UCodePages.h"
#include "UCrc32.h"
#include "UDataObject.h"
#include "UExtended.h"
#include "UFormat.h"

#include <bit>
#include <cstring>
#include <limits>
#include <vector>

namespace vlx {

static_assert(std::endian::native == std::endian::little, "the binary encoding is written as in memory");

namespace {

constexpr uint16_t TypeString = 20;
constexpr uint16_t TypeExtendedArray = 22;
constexpr uint16_t TypeUTF8String = 23;
constexpr uint16_t TypeDoubleArray = 24;
constexpr uint16_t TypeStringList = 25;
// Types from 11 on have a 10-byte header with a size. Smaller types have a 6-byte header and are
// their own payload length, so an Integer record is type 4, 6 + 4 = 10 bytes.
constexpr uint16_t FirstSizedType = 11;
// One encoded TExtended, the largest fixed payload.
constexpr int ExtendedSize = 10;

int32_t CheckedSize(size_t ASize) {
  // Refuses sizes above INT32_MAX − 16 with SFilerDataSaveError, so the size fits the int32 size
  // field.
  if (ASize > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 16))
    throw EDataReadWrite(SFilerDataSaveError);
  return static_cast<int32_t>(ASize);
}

// Keeps the reader's extent of the current object and restores it on every exit.
struct TExtentScope {
  TExtentScope(int64_t& AStart, int64_t& ACurrent, int64_t& ASize, int& ADepth)
      : Start(AStart), Current(ACurrent), Size(ASize), Depth(ADepth), SavedStart(AStart), SavedCurrent(ACurrent),
        SavedSize(ASize) {
    ++Depth;
  }
  ~TExtentScope() {
    Start = SavedStart;
    Current = SavedCurrent;
    Size = SavedSize;
    --Depth;
  }
  int64_t &Start, &Current, &Size;
  int& Depth;
  int64_t SavedStart, SavedCurrent, SavedSize;
};

struct TDepthScope {
  explicit TDepthScope(int& ADepth) : Depth(ADepth) { ++Depth; }
  ~TDepthScope() { --Depth; }
  int& Depth;
};

}  // namespace

// ---- TBINWriter ----

const TFilerInfo& TBINWriter::ClassFilerInfo() {
  static const TFilerInfo Info{"DATASTORE BINFile#", "Binary data file", ".dat", TFileFormatType::fftBIN};
  return Info;
}

const TDataWriterClass& TBINWriter::Class() { return MakeBinWriterClass<TBINWriter>(); }

int32_t TBINWriter::WriteRoot(TDataObject* ARoot) {
  if (!ARoot) return 0;
  TStream& S = Stream();
  const std::string& Signature = FilerInfo().RootSignature;
  // The length byte and the text must fit the signature field together.
  if (Signature.size() > BinSignatureField - 1) throw EDataReadWrite(SFilerDataSaveError);
  int64_t P = S.Position();
  FDepth = 0;
  try {
    int32_t Size = ARoot->WriteData(*this, false, true);
    // The stream is sized to header plus data before the header is written at P.
    S.SetSize(P + BinHeaderSize + Size);
    S.SetPosition(P);

    uint8_t Header[BinHeaderSize] = {};
    // Length byte, signature text, zeros, then the data size at 23. The CRC field stays 0 until
    // the data is written.
    Header[0] = static_cast<uint8_t>(Signature.size());
    std::memcpy(Header + 1, Signature.data(), Signature.size());
    std::memcpy(Header + 23, &Size, 4);
    S.WriteBuffer(Header, BinHeaderSize);

    ARoot->WriteData(*this, true, false);
    int64_t Written = S.Position() - P - BinHeaderSize;
    // A difference means the sizing and writing passes of some object disagreed.
    if (Written != Size) throw EDataReadWrite(Format(SBinWriteMismatch, Written, Size));

    // The CRC starts at the size field, so it covers the data just written; it is stored last.
    S.SetPosition(P + 23);
    uint32_t Crc = Crc32Stream(S, 0);
    S.SetPosition(P + BinSignatureField);
    S.WriteBuffer(&Crc, 4);
    return static_cast<int32_t>(S.Size() - P);
  } catch (...) {
    // A signed header over partial records (its CRC field still 0, "not checked") would read as a
    // document: nothing of a failed write stays.
    try {
      S.SetSize(P);
      S.SetPosition(P);
    } catch (...) {
    }
    throw;
  }
}

int32_t TBINWriter::WriteID(const TIDInfo& AIDInfo, uint16_t AIDDataType, int32_t ADataSize, bool ADoWrite) {
  // A Double record is type 8 with a 6-byte header; a string record, type 20, has a 10-byte
  // header.
  int32_t Len = AIDDataType >= FirstSizedType ? 10 : 6;
  if (ADoWrite) {
    uint8_t H[10];
    std::memcpy(H, &AIDInfo.StatID, 2);
    std::memcpy(H + 2, &AIDInfo.PropertyID, 2);
    std::memcpy(H + 4, &AIDDataType, 2);
    std::memcpy(H + 6, &ADataSize, 4);
    Stream().WriteBuffer(H, Len);
  }
  return Len;
}

int32_t TBINWriter::WriteItem(const void* AItem, int32_t ADataSize, bool ADoWrite) {
  if (ADoWrite && ADataSize > 0) Stream().WriteBuffer(AItem, ADataSize);
  return ADataSize;
}

int32_t TBINWriter::WriteIdItem(const TIDInfo& AIDInfo, const void* AItem, int32_t ADataSize, bool ADoWrite) {
  // A fixed payload over 10 bytes would have a type of 11 or more and be read back as a sized
  // record.
  if (ADataSize > ExtendedSize) throw EDataReadWrite(SFilerDataSaveError);
  return WriteID(AIDInfo, static_cast<uint16_t>(ADataSize), ADataSize, ADoWrite) + WriteItem(AItem, ADataSize, ADoWrite);
}

int32_t TBINWriter::WriteSized(const TIDInfo& AIDInfo, uint16_t AType, const void* AItem, size_t ASize, bool ADoWrite) {
  int32_t N = CheckedSize(ASize);
  return WriteID(AIDInfo, AType, N, ADoWrite) + WriteItem(AItem, N, ADoWrite);
}

int32_t TBINWriter::WriteString(const TIDInfo& I, const TAnsiString& V, bool D) {
  return WriteSized(I, TypeString, V.Bytes.data(), V.Bytes.size(), D);
}
int32_t TBINWriter::WriteUTF8String(const TIDInfo& I, std::string_view V, bool D) {
  return WriteSized(I, TypeUTF8String, V.data(), V.size(), D);
}
int32_t TBINWriter::WriteByte(const TIDInfo& I, uint8_t V, bool D) { return WriteIdItem(I, &V, 1, D); }
int32_t TBINWriter::WriteCardinal(const TIDInfo& I, uint32_t V, bool D) { return WriteIdItem(I, &V, 4, D); }
int32_t TBINWriter::WriteInteger(const TIDInfo& I, int32_t V, bool D) { return WriteIdItem(I, &V, 4, D); }
int32_t TBINWriter::WriteInt64(const TIDInfo& I, int64_t V, bool D) { return WriteIdItem(I, &V, 8, D); }
int32_t TBINWriter::WriteUInt64(const TIDInfo& I, uint64_t V, bool D) { return WriteIdItem(I, &V, 8, D); }
int32_t TBINWriter::WriteBoolean(const TIDInfo& I, bool V, bool D) {
  uint8_t B = V ? 1 : 0;
  return WriteIdItem(I, &B, 1, D);
}
int32_t TBINWriter::WriteDouble(const TIDInfo& I, double V, bool D) { return WriteIdItem(I, &V, 8, D); }
int32_t TBINWriter::WriteDateTime(const TIDInfo& I, double V, bool D) { return WriteIdItem(I, &V, 8, D); }
int32_t TBINWriter::WriteExtended(const TIDInfo& I, TExtended V, bool D) {
  uint8_t B[ExtendedSize];
  EncodeExtended(V, B);
  return WriteIdItem(I, B, ExtendedSize, D);
}

int32_t TBINWriter::WriteDoubleArray(const TIDInfo& I, std::span<const double> V, bool D) {
  return WriteSized(I, TypeDoubleArray, V.data(), V.size_bytes(), D);
}

int32_t TBINWriter::WriteExtendedArray(const TIDInfo& I, std::span<const TExtended> V, bool D) {
  // Three values give N = 30 and a result of 10 + 30 = 40. The sizing pass skips the encoding.
  int32_t N = CheckedSize(V.size() * ExtendedSize);
  int32_t Len = WriteID(I, TypeExtendedArray, N, D);
  if (D && !V.empty()) {
    std::vector<uint8_t> Buf(static_cast<size_t>(N));
    for (size_t K = 0; K < V.size(); ++K) EncodeExtended(V[K], Buf.data() + K * ExtendedSize);
    Stream().WriteBuffer(Buf.data(), N);
  }
  return Len + N;
}

// Stored as one byte, so only ordinals 0 to 255 survive the cast.
int32_t TBINWriter::WriteEnumeration(const TIDInfo& I, int V, int, bool D) { return WriteByte(I, static_cast<uint8_t>(V), D); }

int32_t TBINWriter::WriteStringList(const TIDInfo& I, const TStringList* V, bool D, bool) {
  // A null list writes no record and counts 0 bytes.
  if (!V) return 0;
  std::string Text = V->Text();
  return WriteSized(I, TypeStringList, Text.data(), Text.size(), D);
}

int32_t TBINWriter::WriteObject(const TIDInfo& I, TDataObject* V, bool D, bool C) {
  if (!V) return 0;
  uint16_t ClassID = V->GetClassID();
  // The class ID becomes the record's type, and the reader refuses types at or below NoClassID.
  if (ClassID <= NoClassID) throw EDataReadWrite(Format(SBinNoClassID, V->GetClassInfo().Name));
  // The reader refuses deeper trees: what it cannot read is not written.
  TDepthScope Depth(FDepth);
  if (FDepth > BinMaxNesting) throw EDataReadWrite(Format(SBinWriteTooDeep, V->GetClassInfo().Name, BinMaxNesting));
  // Sized first even when D is true, because the header needs the size before the payload.
  int32_t Size = V->WriteData(*this, false, C);
  int32_t Len = WriteID(I, ClassID, Size, D);
  if (D) {
    int64_t Start = Stream().Position();
    V->WriteData(*this, true, C);
    int64_t Written = Stream().Position() - Start;
    if (Written != Size) throw EDataReadWrite(Format(SBinWriteMismatch, Written, Size));
  }
  return Len + Size;
}

int32_t TBINWriter::WriteList(const TIDInfo& I, TDataObject* V, bool D, bool C) {
  auto* List = dynamic_cast<TDataObjectList*>(V);
  if (!List) return 0;
  int32_t Size = 0;
  // Each item is an object record under the same ID; ReadList collects them by repeated lookups.
  for (int K = 0; K < List->Count(); ++K) Size += WriteObject(I, List->GetItem(K), D, C);
  return Size;
}

// ---- TBINReader ----

const TFilerInfo& TBINReader::ClassFilerInfo() { return TBINWriter::ClassFilerInfo(); }

const TDataReaderClass& TBINReader::Class() { return MakeBinReaderClass<TBINReader>(); }

namespace {

bool SignatureFieldIs(const uint8_t* AField, const std::string& ASignature) {
  // Both the length byte and the bytes must match, and a length too long for the field never
  // matches.
  return AField[0] == ASignature.size() && AField[0] <= BinSignatureField - 1 &&
         std::memcmp(AField + 1, ASignature.data(), ASignature.size()) == 0;
}

}  // namespace

bool TBINReader::HasSignature(TStream& AStream, const std::string& ASignature) {
  try {
    // The signature and the CRC: a stream too short for them is not of this format.
    uint8_t Field[BinSignatureField + 4];
    // Reads from the stream's current position. An exception from the stream also answers false.
    if (AStream.Read(Field, sizeof Field) != static_cast<int64_t>(sizeof Field)) return false;
    return SignatureFieldIs(Field, ASignature);
  } catch (...) {
    return false;
  }
}

void TBINReader::BadFormat(int64_t AOffset, const std::string& AWhat) const {
  // Offsets in messages are relative to FRootPos, the root's start.
  throw EDataReadWrite(Format(SBinBadFormat, AOffset - FRootPos, AWhat));
}

void TBINReader::ReadRoot(TDataObject* ARoot, bool AIgnoreCRC) {
  if (!ARoot) return;
  TStream& S = Stream();
  int64_t P = S.Position();
  FRootPos = P;
  int64_t Total = S.Size();
  const std::string& Signature = FilerInfo().RootSignature;
  uint8_t Field[BinSignatureField];
  if (Total - P < BinSignatureField || S.Read(Field, BinSignatureField) != BinSignatureField ||
      !SignatureFieldIs(Field, Signature))
    throw EDataReadWrite(Format(SBinWrongSignature, Signature));
  if (Total - P < BinHeaderSize) BadFormat(P, "the header is truncated");

  uint32_t Stored = 0;
  S.SetPosition(P + BinSignatureField);
  S.ReadBuffer(&Stored, 4);
  // Computed only when its answer matters.
  if (Stored != 0 && !AIgnoreCRC && Crc32Stream(S, 0) != Stored) throw EDataReadWriteCRC(SFilerWrongCRC);

  int32_t DataSize = 0;
  S.SetPosition(P + 23);
  S.ReadBuffer(&DataSize, 4);
  // The data must fit between the header's end and the stream's end; any bytes after it are
  // outside the root's extent.
  if (DataSize < 0 || DataSize > Total - (P + BinHeaderSize))
    BadFormat(P + 23, Format("data size %d does not fit in the stream", DataSize));
  // The root object's extent begins right after the header.
  FStartPos = FCurrentPos = P + BinHeaderSize;
  FSize = DataSize;
  FDepth = 0;
  ARoot->ReadData(*this);
}

bool TBINReader::FindID(const TIDInfo& AIDInfo, TRecord& ARecord) {
  // An extent of 5 bytes or fewer cannot hold a 6-byte header.
  if (FSize <= 5) return false;
  TStream& S = Stream();
  const int64_t End = FStartPos + FSize;
  int64_t Scanned = 0;
  // Scans from FCurrentPos to the extent's end, then wraps to its start, and stops after FSize
  // bytes, so each record is seen at most once per call.
  do {
    int64_t At = FCurrentPos;
    if (End - At < 6) BadFormat(At, "a record header runs past the end of its object");
    uint8_t H[10];
    S.SetPosition(At);
    S.ReadBuffer(H, 6);
    uint16_t StatID, PropertyID, Type;
    std::memcpy(&StatID, H, 2);
    std::memcpy(&PropertyID, H + 2, 2);
    std::memcpy(&Type, H + 4, 2);
    int64_t HeaderLen = 6;
    int64_t Size = Type;
    if (Type >= FirstSizedType) {
      if (End - At < 10) BadFormat(At, "a record header runs past the end of its object");
      S.ReadBuffer(H + 6, 4);
      int32_t Stored;
      std::memcpy(&Stored, H + 6, 4);
      // A negative size, or one running past the extent, is a format error rather than a miss.
      if (Stored < 0) BadFormat(At, Format("negative record size %d", Stored));
      Size = Stored;
      HeaderLen = 10;
    }
    if (Size > End - At - HeaderLen) BadFormat(At, Format("record size %d runs past the end of its object", Size));
    // FCurrentPos moves past the record before the ID is compared, so reading properties in
    // written order finds each at the first record tried. The stream stays at the payload.
    FCurrentPos = At + HeaderLen + Size;
    // A record that ends exactly at the extent's end sends the next search back to the start.
    if (FCurrentPos >= End) FCurrentPos = FStartPos;
    if (StatID == AIDInfo.StatID && PropertyID == AIDInfo.PropertyID) {
      ARecord.Type = Type;
      ARecord.Size = Size;
      return true;
    }
    Scanned += HeaderLen + Size;
  } while (Scanned < FSize);
  return false;
}

bool TBINReader::ReadIdItem(const TIDInfo& AIDInfo, void* AItem, int ASize) {
  TRecord R;
  // Only fixed records of exactly the expected size match, so an Int64 record (type 8) is not read
  // as an Integer (4).
  if (!FindID(AIDInfo, R) || R.Type > ExtendedSize || R.Type != ASize) return false;
  Stream().ReadBuffer(AItem, ASize);
  return true;
}

bool TBINReader::ReadBytes(const TIDInfo& AIDInfo, uint16_t AType, std::string& AText, uint16_t* AFoundType,
                           uint16_t AAltType) {
  TRecord R;
  // An AAltType of 0 accepts no second type.
  if (!FindID(AIDInfo, R) || (R.Type != AType && (AAltType == 0 || R.Type != AAltType))) return false;
  AText.resize(static_cast<size_t>(R.Size));
  if (R.Size > 0) Stream().ReadBuffer(AText.data(), R.Size);
  if (AFoundType) *AFoundType = R.Type;
  return true;
}

bool TBINReader::ReadString(const TIDInfo& I, TAnsiString& V) {
  std::string Bytes;
  if (!ReadBytes(I, TypeString, Bytes)) return false;
  V.Bytes = std::move(Bytes);
  return true;
}

bool TBINReader::ReadUTF8String(const TIDInfo& I, std::string& V) {
  std::string Bytes;
  uint16_t Type = 0;
  if (!ReadBytes(I, TypeUTF8String, Bytes, &Type, TypeString)) return false;
  // Older documents stored 8-bit text in the Cyrillic code page of the machines that wrote them.
  V = Type == TypeString ? Cp1251ToUtf8(Bytes) : std::move(Bytes);
  return true;
}

bool TBINReader::ReadByte(const TIDInfo& I, uint8_t& V) { return ReadIdItem(I, &V, 1); }
bool TBINReader::ReadCardinal(const TIDInfo& I, uint32_t& V) { return ReadIdItem(I, &V, 4); }
bool TBINReader::ReadInteger(const TIDInfo& I, int32_t& V) { return ReadIdItem(I, &V, 4); }
bool TBINReader::ReadInt64(const TIDInfo& I, int64_t& V) { return ReadIdItem(I, &V, 8); }
bool TBINReader::ReadUInt64(const TIDInfo& I, uint64_t& V) { return ReadIdItem(I, &V, 8); }
bool TBINReader::ReadDouble(const TIDInfo& I, double& V) { return ReadIdItem(I, &V, 8); }
bool TBINReader::ReadDateTime(const TIDInfo& I, double& V) { return ReadIdItem(I, &V, 8); }

bool TBINReader::ReadBoolean(const TIDInfo& I, bool& V) {
  uint8_t B;
  if (!ReadIdItem(I, &B, 1)) return false;
  V = B != 0;
  return true;
}

bool TBINReader::ReadExtended(const TIDInfo& I, TExtended& V) {
  uint8_t B[ExtendedSize];
  if (!ReadIdItem(I, B, ExtendedSize)) return false;
  V = DecodeExtended(B);
  return true;
}

bool TBINReader::ReadEnumeration(const TIDInfo& I, int& V, int AMinValue, int AMaxValue) {
  uint8_t B;
  if (!ReadIdItem(I, &B, 1)) return false;
  // A byte outside AMinValue..AMaxValue reads as AMinValue.
  V = B < AMinValue || B > AMaxValue ? AMinValue : B;
  return true;
}

bool TBINReader::ReadDoubleArray(const TIDInfo& I, std::span<double> V, int32_t& ACount) {
  int64_t Remembered = FCurrentPos;
  TRecord R;
  if (!FindID(I, R) || R.Type != TypeDoubleArray) return false;
  // Bytes short of a whole double are ignored, so a 20-byte record counts 2.
  ACount = static_cast<int32_t>(R.Size / 8);
  // Rewinding FCurrentPos lets the second call's scan reach this record again.
  if (V.empty()) {
    FCurrentPos = Remembered;  // the caller sizes its array and asks again
    return true;
  }
  // A shorter span takes the first values; FCurrentPos is already past the whole record.
  size_t N = std::min(V.size(), static_cast<size_t>(ACount));
  Stream().ReadBuffer(V.data(), static_cast<int64_t>(N * 8));
  return true;
}

bool TBINReader::ReadExtendedArray(const TIDInfo& I, std::span<TExtended> V, int32_t& ACount) {
  int64_t Remembered = FCurrentPos;
  TRecord R;
  if (!FindID(I, R) || R.Type != TypeExtendedArray) return false;
  ACount = static_cast<int32_t>(R.Size / ExtendedSize);
  if (V.empty()) {
    FCurrentPos = Remembered;
    return true;
  }
  size_t N = std::min(V.size(), static_cast<size_t>(ACount));
  std::vector<uint8_t> Buf(N * ExtendedSize);
  Stream().ReadBuffer(Buf.data(), static_cast<int64_t>(Buf.size()));
  for (size_t K = 0; K < N; ++K) V[K] = DecodeExtended(Buf.data() + K * ExtendedSize);
  return true;
}

bool TBINReader::ReadStringList(const TIDInfo& I, TStringList* V) {
  if (!V) return false;
  std::string Text;
  if (!ReadBytes(I, TypeStringList, Text)) return false;
  V->SetText(Text);
  return true;
}

bool TBINReader::ReadDataObject(uint16_t AClassID, int64_t ASize, TDataObject* AItem, const TClassInfo* ADeclared,
                                std::unique_ptr<TDataObject>* ACreated) {
  // Saves the parent's extent, which FindID already moved past this record, so the parent's scan
  // continues after it on return.
  TExtentScope Scope(FStartPos, FCurrentPos, FSize, FDepth);
  FStartPos = FCurrentPos = Stream().Position();
  FSize = ASize;
  // The scope has already raised the depth, so this object counts.
  if (FDepth > BinMaxNesting) BadFormat(FStartPos, Format(SBinNestedTooDeep, BinMaxNesting));
  const TClassInfo* Class = TClassDictionary::Instance().GetClassReferenceByID(AClassID);
  if (!Class) return false;
  if (AItem) {
    // An existing item is filled only from a record of its class or a class derived from it.
    if (!Class->InheritsFrom(AItem->GetClassInfo())) return false;
    AItem->ReadData(*this);
    return true;
  }
  const TClassInfo& Declared = ADeclared ? *ADeclared : TDataObject::ClassInfo();
  // A new object must derive from the declared class (TDataObject when none is given) and be
  // creatable.
  if (!Class->InheritsFrom(Declared) || !Class->CanCreate()) return false;
  std::unique_ptr<TDataObject> Obj(Class->Create(nullptr));
  Obj->ReadData(*this);
  *ACreated = std::move(Obj);
  return true;
}

bool TBINReader::ReadObject(const TIDInfo& I, TDataObject* V) {
  if (!V) return false;
  TRecord R;
  if (!FindID(I, R) || R.Type <= NoClassID) return false;
  return ReadDataObject(R.Type, R.Size, V, nullptr, nullptr);
}

bool TBINReader::ReadAndCreateObject(const TIDInfo& I, std::unique_ptr<TDataObject>& V) {
  TRecord R;
  if (!FindID(I, R) || R.Type <= NoClassID) return false;
  std::unique_ptr<TDataObject> Created;
  if (!ReadDataObject(R.Type, R.Size, nullptr, I.ObjectClass, &Created)) return false;
  // V is replaced only when reading succeeded.
  V = std::move(Created);
  return true;
}

bool TBINReader::ReadList(const TIDInfo& I, TDataObject* V) {
  auto* List = dynamic_cast<TDataObjectList*>(V);
  if (!List) return false;
  // Items are collected from the extent's start, each found after the one before.
  FCurrentPos = FStartPos;
  for (;;) {
    int64_t C = FCurrentPos;
    TRecord R;
    if (!FindID(I, R)) break;
    int64_t Payload = Stream().Position();
    // A record found by wrapping to before C was already read and is skipped. An item whose class
    // is unknown or does not fit is dropped.
    if (Payload > C && R.Type > NoClassID) {
      std::unique_ptr<TDataObject> Item;
      if (ReadDataObject(R.Type, R.Size, nullptr, I.ObjectClass ? I.ObjectClass : &List->ItemClass(), &Item)) {
        List->AddOwned(std::move(Item));
      }
    }
    // Items at 0, 40 and 80 of a 120-byte extent are read in order; then FCurrentPos wraps to the
    // start, which is not past 80, and the loop stops.
    if (FCurrentPos <= C) break;
  }
  return true;
}

}  // namespace vlx
