// The document file formats: the binary pair under the document's own signature.
#pragma once

#include "UBINFiler.h"

namespace vlx {

inline constexpr const char* SVlxBinSignature = "VELORIX Data v11+#";
inline constexpr const char* SVlxBinDescription = "VELORIX binary data file";
inline constexpr const char* SVlxBinExtension = ".vlx";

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

}  // namespace vlx
