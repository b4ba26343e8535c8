// The document file formats: the binary pair under the document's own signature, the XML pair under
// the document's own root name, the gzip variant of each, and the reader of older binary documents
// that stored every floating-point value as 80 bits.
#pragma once

#include "UBINFiler.h"
#include "UGZFiler.h"

namespace vlx {

inline constexpr const char* SVlxBinSignature = "VELORIX Data v11+#";
inline constexpr const char* SVlxBinDescription = "VELORIX binary data file";
inline constexpr const char* SVlxBinExtension = ".vlx";
// Older binary documents, and the gzip variant, which has kept that signature ever since.
inline constexpr const char* SVlxBinOldSignature = "VELORIX Data File#";
inline constexpr const char* SVlxBinGzDescription = "VELORIX binary gzip data file";
inline constexpr const char* SVlxBinGzExtension = ".vlxz";
inline constexpr const char* SVlxXmlRootName = "velorix";
inline constexpr const char* SVlxXmlDescription = "VELORIX XML data file";
inline constexpr const char* SVlxXmlExtension = ".vlxx";
inline constexpr const char* SVlxXmlGzDescription = "VELORIX XML gzip data file";
inline constexpr const char* SVlxXmlGzExtension = ".vlxxz";

class TVlxBINWriter : public TBINWriter {
public:
  using TBINWriter::TBINWriter;
  static const TFilerInfo& ClassFilerInfo();
  static const TDataWriterClass& Class() { return MakeBinWriterClass<TVlxBINWriter>(); }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};

class TVlxBINReader : public TBINReader {
public:
  using TBINReader::TBINReader;
  static const TFilerInfo& ClassFilerInfo();
  static const TDataReaderClass& Class() { return MakeBinReaderClass<TVlxBINReader>(); }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};

// The binary encoding inside one gzip member. Its content uses 8-byte doubles like the current binary
// files, under the older signature: stored files rely on it.
class TVlxBINGZWriter : public TBINGZWriter {
public:
  using TBINGZWriter::TBINGZWriter;
  static const TFilerInfo& ClassFilerInfo();
  static const TDataWriterClass& Class() { return MakeBinWriterClass<TVlxBINGZWriter>(); }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};

class TVlxBINGZReader : public TBINGZReader {
public:
  using TBINGZReader::TBINGZReader;
  static const TFilerInfo& ClassFilerInfo();
  static const TDataReaderClass& Class() {
    return MakeGzipReaderClass<TVlxBINGZReader, &TBINReader::HasSignature>();
  }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};

// Plain binary documents written before doubles were stored as 8 bytes: a double may come as an
// 80-bit value (converted to the nearest double) and arrays always do.
class TVlxBINExtended80Reader : public TBINReader {
public:
  using TBINReader::TBINReader;
  static const TFilerInfo& ClassFilerInfo();
  static const TDataReaderClass& Class() { return MakeBinReaderClass<TVlxBINExtended80Reader>(); }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }

  // An 8-byte record as stored, else a 10-byte one rounded to the nearest double.
  bool ReadDouble(const TIDInfo& AIDInfo, double& AItem) override;
  // Extended arrays only (type 22), each value rounded to the nearest double. Extended values and
  // arrays are read as the binary reader reads them.
  bool ReadDoubleArray(const TIDInfo& AIDInfo, std::span<double> AItem, int32_t& ACount) override;
};

class TVlxXMLWriter : public TXMLWriter {
public:
  using TXMLWriter::TXMLWriter;
  static const TFilerInfo& ClassFilerInfo();
  static const TDataWriterClass& Class() { return MakeXmlWriterClass<TVlxXMLWriter>(); }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};

class TVlxXMLReader : public TXMLReader {
public:
  using TXMLReader::TXMLReader;
  static const TFilerInfo& ClassFilerInfo();
  static const TDataReaderClass& Class() { return MakeXmlReaderClass<TVlxXMLReader>(); }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};

class TVlxXMLGZWriter : public TXMLGZWriter {
public:
  using TXMLGZWriter::TXMLGZWriter;
  static const TFilerInfo& ClassFilerInfo();
  static const TDataWriterClass& Class() { return MakeXmlWriterClass<TVlxXMLGZWriter>(); }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};

class TVlxXMLGZReader : public TXMLGZReader {
public:
  using TXMLGZReader::TXMLGZReader;
  static const TFilerInfo& ClassFilerInfo();
  static const TDataReaderClass& Class() {
    return MakeGzipReaderClass<TVlxXMLGZReader, &TXMLReader::CanHandleAs>();
  }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};

}  // namespace vlx
