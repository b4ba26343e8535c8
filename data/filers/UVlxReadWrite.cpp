#include "UVlxReadWrite.h"

namespace vlx {

namespace {

const TFilerInfo& BinInfo() {
  static const TFilerInfo Info{SVlxBinSignature, SVlxBinDescription, SVlxBinExtension, TFileFormatType::fftBIN};
  return Info;
}

}  // namespace

const TFilerInfo& TVlxBINWriter::ClassFilerInfo() { return BinInfo(); }
const TFilerInfo& TVlxBINReader::ClassFilerInfo() { return BinInfo(); }

}  // namespace vlx
