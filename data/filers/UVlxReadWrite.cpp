/*
 * Gives each document filer class its file information and implements the reader of older binary
 * documents. The plain binary writer and reader share one descriptor under the current signature.
 * The gzip binary pair shares one under the older signature, and each XML pair shares its own. The
 * older reader overrides only the reading of doubles and double arrays, turning 10-byte records
 * into doubles through ExtendedToDouble.
 */
#include "UVlxReadWrite.h"

#include "UExtended.h"

#include <algorithm>
#include <vector>

namespace vlx {

namespace {

// Record type of an array of 80-bit values; ReadDoubleArray accepts no other type.
constexpr uint16_t TypeExtendedArray = 22;
// Bytes in one 80-bit value. A single record of this Type holds one such value, and an array
// record's Size divided by it gives the element count.
constexpr int ExtendedSize = 10;

// Shared by TVlxBINWriter and TVlxBINReader, so both name the same signature, extension and format
// type.
const TFilerInfo& BinInfo() {
  static const TFilerInfo Info{SVlxBinSignature, SVlxBinDescription, SVlxBinExtension, TFileFormatType::fftBIN};
  return Info;
}

}  // namespace

const TFilerInfo& TVlxBINWriter::ClassFilerInfo() { return BinInfo(); }
const TFilerInfo& TVlxBINReader::ClassFilerInfo() { return BinInfo(); }

const TFilerInfo& TVlxBINGZWriter::ClassFilerInfo() {
  static const TFilerInfo Info{SVlxBinOldSignature, SVlxBinGzDescription, SVlxBinGzExtension,
                               TFileFormatType::fftBINGZ};
  return Info;
}
const TFilerInfo& TVlxBINGZReader::ClassFilerInfo() { return TVlxBINGZWriter::ClassFilerInfo(); }

const TFilerInfo& TVlxXMLWriter::ClassFilerInfo() {
  static const TFilerInfo Info{SVlxXmlRootName, SVlxXmlDescription, SVlxXmlExtension, TFileFormatType::fftXML};
  return Info;
}
const TFilerInfo& TVlxXMLReader::ClassFilerInfo() { return TVlxXMLWriter::ClassFilerInfo(); }

const TFilerInfo& TVlxXMLGZWriter::ClassFilerInfo() {
  static const TFilerInfo Info{SVlxXmlRootName, SVlxXmlGzDescription, SVlxXmlGzExtension, TFileFormatType::fftXMLGZ};
  return Info;
}
const TFilerInfo& TVlxXMLGZReader::ClassFilerInfo() { return TVlxXMLGZWriter::ClassFilerInfo(); }

// ---- TVlxBINExtended80Reader ----

const TFilerInfo& TVlxBINExtended80Reader::ClassFilerInfo() {
  // The older signature, as in the gzip binary variant, but with the plain binary description,
  // extension and format type fftBIN.
  static const TFilerInfo Info{SVlxBinOldSignature, SVlxBinDescription, SVlxBinExtension, TFileFormatType::fftBIN};
  return Info;
}

bool TVlxBINExtended80Reader::ReadDouble(const TIDInfo& AIDInfo, double& AItem) {
  TRecord R;
  if (!FindID(AIDInfo, R)) return false;
  // The record's Type is compared with the value's size: 8 means a stored double and 10 an 80-bit
  // one. Any other type answers false with nothing read.
  if (R.Type == sizeof(double)) {
    double V;
    Stream().ReadBuffer(&V, sizeof V);
    AItem = V;
    return true;
  }
  if (R.Type == ExtendedSize) {
    uint8_t B[ExtendedSize];
    Stream().ReadBuffer(B, ExtendedSize);
    AItem = ExtendedToDouble(B);
    return true;
  }
  return false;
}

bool TVlxBINExtended80Reader::ReadDoubleArray(const TIDInfo& AIDInfo, std::span<double> AItem, int32_t& ACount) {
  // FindID moves FCurrentPos, so the position before the lookup is kept for the sizing call below.
  const int64_t Remembered = FCurrentPos;
  TRecord R;
  if (!FindID(AIDInfo, R) || R.Type != TypeExtendedArray) return false;
  // The record's size was checked against its object and the stream by the lookup.
  ACount = static_cast<int32_t>(R.Size / ExtendedSize);
  if (AItem.empty()) {
    FCurrentPos = Remembered;  // the caller sizes its array and asks again
    return true;
  }
  // Only as many values as both the span and the record hold are read: a span of 2 and a record of
  // 5 values reads 2, while ACount still answers 5.
  const size_t N = std::min(AItem.size(), static_cast<size_t>(ACount));
  std::vector<uint8_t> Buf(N * ExtendedSize);
  Stream().ReadBuffer(Buf.data(), static_cast<int64_t>(Buf.size()));
  for (size_t K = 0; K < N; ++K) AItem[K] = ExtendedToDouble(Buf.data() + K * ExtendedSize);
  return true;
}

}  // namespace vlx
