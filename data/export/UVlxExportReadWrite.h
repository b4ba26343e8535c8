// The filers of the export path: the reader of export filter definitions and the export writer
// under the document's own XML root name.
#pragma once

#include "UDataReadWrite.h"

namespace vlx {

inline constexpr const char* SVxfRootName = "velorix-export";
inline constexpr const char* SVxfDescription = "VELORIX Export filter";
inline constexpr const char* SVxfExtension = ".vxf";

// Definition files are written by hand: types are not checked, and nested elements are read into
// the filter's own sub-objects whatever their attributes say.
class TVxfXMLReader : public TXMLReader {
public:
  explicit TVxfXMLReader(TStream* AStream) : TXMLReader(AStream) { SetTypeValidate(false); }
  static const TFilerInfo& ClassFilerInfo();
  static const TDataReaderClass& Class() { return MakeXmlReaderClass<TVxfXMLReader>(); }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }

  bool ReadObject(const TIDInfo& AIDInfo, TDataObject* AItem) override;
};

class TVlxExportWriter : public TExportWriter {
public:
  using TExportWriter::TExportWriter;
  static const TFilerInfo& ClassFilerInfo();
  static const TDataWriterClass& Class() { return MakeXmlWriterClass<TVlxExportWriter>(); }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};

// Exports ARoot with TVlxExportWriter through AFilter (anything but a filter: plain XML) into the
// file AFileName, which is replaced only once the whole export succeeded; returns the bytes written.
int64_t ExportToFile(TDataObject* ARoot, TDataObject* AFilter, const std::string& AFileName);

}  // namespace vlx
