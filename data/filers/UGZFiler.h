// The gzip variants of the encodings: the whole encoded stream is stored as one gzip member. The
// wrapping does not depend on the encoding: TGzipWriter/TGzipReader put it around any writer or reader
// class, and MakeGzipReaderClass gives the reader class its detection (magic bytes, then the
// encoding's own test on the decompressed bytes).
#pragma once

#include "UBINFiler.h"
#include "UGzip.h"
#include "UXMLFiler.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vlx {

inline constexpr const char* SBinGzDescription = "GZip Binary data file";
inline constexpr const char* SBinGzExtension = ".bingz";
inline constexpr const char* SXmlGzDescription = "GZip XML data file";
inline constexpr const char* SXmlGzExtension = ".xmlgz";

// Compresses all of APlain as one member at ADest's position and cuts ADest there; on failure ADest
// is cut back to where the member began. Answers the bytes written.
int32_t GzipWriteMember(TMemoryStream& APlain, TStream& ADest);

// The encoding's own test of a plain stream, as TBINReader::HasSignature(stream, signature).
using TPlainCanHandle = bool (*)(TStream& AStream, const std::string& ARootName);

// Whether AStream, from its position, holds an intact gzip member of at most AMaxSize bytes whose
// content APlainCheck accepts for ARootName. Never fails.
bool GzipCanHandle(TStream& AStream, TPlainCanHandle APlainCheck, const std::string& ARootName,
                   int64_t AMaxSize = GzipMaxDecompressed);

// A writer of TBase whose root goes to the destination compressed: TBase writes into a memory stream
// that stands in for the filer's stream, which is given back in every case.
template <typename TBase>
class TGzipWriter : public TBase {
public:
  using TBase::TBase;

  // Answers the compressed bytes written; the destination ends right after them.
  int32_t WriteRoot(TDataObject* ARoot) override {
    if (!ARoot) return 0;
    TMemoryStream Plain;
    TStream& Dest = *this->ReplaceStream(Plain);
    try {
      TBase::WriteRoot(ARoot);
    } catch (...) {
      this->ReplaceStream(Dest);
      throw;
    }
    this->ReplaceStream(Dest);
    return GzipWriteMember(Plain, Dest);
  }
};

// A reader of TBase for a compressed stream: the member is decompressed whole into memory and TBase
// reads from there; the source stream is given back in every case. Damaged gzip data raise the gzip
// layer's own error, never a checksum error of the encoding.
template <typename TBase>
class TGzipReader : public TBase {
public:
  using TBase::TBase;

  void ReadRoot(TDataObject* ARoot, bool AIgnoreCRC) override {
    if (!ARoot) return;
    TMemoryStream Plain;
    GzipDecompress(this->Stream(), Plain, FMaxDecompressed);
    Plain.SetPosition(0);
    TStream& Source = *this->ReplaceStream(Plain);
    try {
      TBase::ReadRoot(ARoot, AIgnoreCRC);
    } catch (...) {
      this->ReplaceStream(Source);
      throw;
    }
    this->ReplaceStream(Source);
  }

  int64_t MaxDecompressed() const { return FMaxDecompressed; }
  void SetMaxDecompressed(int64_t AValue) { FMaxDecompressed = AValue; }

private:
  int64_t FMaxDecompressed = GzipMaxDecompressed;
};

// The descriptor of a gzip reader class C whose decompressed content APlainCheck recognises by C's
// root signature or root name.
template <typename C, TPlainCanHandle APlainCheck>
const TDataReaderClass& MakeGzipReaderClass() {
  static const TDataReaderClass Class{
      &C::ClassFilerInfo, [](TStream* S) -> std::unique_ptr<TDataReader> { return std::make_unique<C>(S); },
      [](TStream& S) { return GzipCanHandle(S, APlainCheck, C::ClassFilerInfo().RootSignature); }};
  return Class;
}

class TBINGZWriter : public TGzipWriter<TBINWriter> {
public:
  using TGzipWriter::TGzipWriter;
  static const TFilerInfo& ClassFilerInfo();
  static const TDataWriterClass& Class() { return MakeBinWriterClass<TBINGZWriter>(); }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};

class TBINGZReader : public TGzipReader<TBINReader> {
public:
  using TGzipReader::TGzipReader;
  static const TFilerInfo& ClassFilerInfo();
  static const TDataReaderClass& Class() { return MakeGzipReaderClass<TBINGZReader, &TBINReader::HasSignature>(); }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};

class TXMLGZWriter : public TGzipWriter<TXMLWriter> {
public:
  using TGzipWriter::TGzipWriter;
  static const TFilerInfo& ClassFilerInfo();
  static const TDataWriterClass& Class() { return MakeXmlWriterClass<TXMLGZWriter>(); }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};

class TXMLGZReader : public TGzipReader<TXMLReader> {
public:
  using TGzipReader::TGzipReader;
  static const TFilerInfo& ClassFilerInfo();
  static const TDataReaderClass& Class() { return MakeGzipReaderClass<TXMLGZReader, &TXMLReader::CanHandleAs>(); }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};

}  // namespace vlx
