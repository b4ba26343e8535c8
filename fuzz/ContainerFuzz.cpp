// Fuzz target of the packed VALab archive (ReadValabProStream: a plain archive, or a container whose
// entry "data1.dat" is unpacked in memory). After every input:
//  - only the readers' own errors come out (EValab2000DataError, EVAContainerError);
//  - an unpacked entry is never larger than the bound, nor than deflate can expand the input to;
//  - the same bytes read again give the same entry.
// Bit 0 of the first byte has the target pack the rest itself as the entry "data1.dat" (with its true
// sizes) so that mutations reach the archive inside as well as the container's own fields.
#include "ArchiveFuzz.h"
#include "UClassDictionary.h"
#include "UStreams.h"
#include "UVAContainer.h"
#include "UVAImportHandler.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace vlx;
constexpr const char* Target = "container";

std::vector<uint8_t> PackAsEntry(const uint8_t* AData, size_t ASize) {
  uLongf Packed = compressBound(ASize);
  std::vector<uint8_t> Z(Packed);
  if (compress(Z.data(), &Packed, AData, ASize) != Z_OK) fuzz::ArchiveViolation(Target, "compress failed");
  Z.resize(Packed);
  const std::string Name = SVAContainerEntry;
  std::vector<uint8_t> Out = {0, static_cast<uint8_t>(Name.size())};
  Out.insert(Out.end(), Name.begin(), Name.end());
  for (const uint64_t V : {uint64_t(ASize), uint64_t(Packed)})
    for (int I = 0; I < 4; ++I) Out.push_back(static_cast<uint8_t>(V >> (8 * I)));
  Out.insert(Out.end(), Z.begin(), Z.end());
  return Out;
}

template <typename F>
bool Guard(F AFunc) {
  try {
    AFunc();
    return true;
  } catch (const EValab2000DataError&) {
  } catch (const EVAContainerError&) {
  } catch (const std::exception& E) {
    fuzz::ArchiveViolation(Target, std::string("foreign exception: ") + E.what());
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  vlx::RegisterDataClasses();
  if (ASize == 0) return 0;
  const std::vector<uint8_t> Bytes =
      (AData[0] & 1) ? PackAsEntry(AData + 1, ASize - 1) : std::vector<uint8_t>(AData + 1, AData + ASize);
  std::vector<uint8_t> Entry, Again;
  const bool Unpacked = Guard([&] {
    TMemoryStream S(Bytes);
    Entry = ReadContainerEntry(S, SVAContainerEntry);
  });
  if (Unpacked) {
    if (static_cast<int64_t>(Entry.size()) > ContainerMaxEntrySize) fuzz::ArchiveViolation(Target, "entry beyond the bound");
    if (static_cast<int64_t>(Entry.size()) > static_cast<int64_t>(Bytes.size()) * DeflateMaxRatio)
      fuzz::ArchiveViolation(Target, "entry larger than its bytes can expand to");
    Guard([&] {
      TMemoryStream S(Bytes);
      Again = ReadContainerEntry(S, SVAContainerEntry);
    });
    if (Again != Entry) fuzz::ArchiveViolation(Target, "a second unpacking gave another entry");
  }
  Guard([&] {
    TMemoryStream S(Bytes);
    const auto Data = ReadValabProStream(S);
    TVAImportHandler H;
    H.LoadFromData(*Data);
  });
  return 0;
}
