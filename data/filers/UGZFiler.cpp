#include "UGZFiler.h"

#include <limits>

namespace vlx {

int32_t GzipWriteMember(TMemoryStream& APlain, TStream& ADest) {
  const int64_t P = ADest.Position();
  try {
    // The whole encoded stream: the encoding's writer leaves the position inside it.
    GzipCompress(APlain.Memory(), static_cast<size_t>(APlain.Size()), ADest);
    ADest.SetSize(ADest.Position());
    const int64_t Written = ADest.Size() - P;
    if (Written > std::numeric_limits<int32_t>::max()) throw EDataReadWrite(SFilerDataSaveError);
    return static_cast<int32_t>(Written);
  } catch (...) {
    // A partial member must not stay behind to be taken for a document.
    try {
      ADest.SetSize(P);
      ADest.SetPosition(P);
    } catch (...) {
    }
    throw;
  }
}

bool GzipCanHandle(TStream& AStream, TPlainCanHandle APlainCheck, const std::string& ARootName, int64_t AMaxSize) {
  try {
    const int64_t Start = AStream.Position();
    uint8_t Magic[2];
    if (AStream.Read(Magic, 2) != 2 || Magic[0] != 0x1F || Magic[1] != 0x8B) return false;
    AStream.SetPosition(Start);
    // Damaged data anywhere in the member (its trailer included) answer false, so all of it is read.
    TMemoryStream Plain;
    GzipDecompress(AStream, Plain, AMaxSize);
    Plain.SetPosition(0);
    return APlainCheck(Plain, ARootName);
  } catch (...) {
    return false;
  }
}

const TFilerInfo& TBINGZWriter::ClassFilerInfo() {
  static const TFilerInfo Info{TBINWriter::ClassFilerInfo().RootSignature, SBinGzDescription, SBinGzExtension,
                               TFileFormatType::fftBINGZ};
  return Info;
}

const TFilerInfo& TBINGZReader::ClassFilerInfo() { return TBINGZWriter::ClassFilerInfo(); }

const TFilerInfo& TXMLGZWriter::ClassFilerInfo() {
  static const TFilerInfo Info{TXMLWriter::ClassFilerInfo().RootSignature, SXmlGzDescription, SXmlGzExtension,
                               TFileFormatType::fftXMLGZ};
  return Info;
}

const TFilerInfo& TXMLGZReader::ClassFilerInfo() { return TXMLGZWriter::ClassFilerInfo(); }

}  // namespace vlx
