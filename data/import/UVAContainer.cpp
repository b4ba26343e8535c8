/*
 * Finds one named entry in the packed VALab container and inflates it into memory.
 * ReadContainerEntry walks every entry header from the stream's position to its end, checking that
 * each entry's packed bytes are present and that its folder and name stay inside the container,
 * and remembers the last top-level entry whose name matches. Only after the walk does Unpack seek
 * back to that entry and inflate it with zlib, holding it to exactly its declared packed and
 * unpacked sizes.
 */
#include "UVAContainer.h"

#include "UCodePages.h"
#include "UFormat.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <string>

namespace vlx {

namespace {

// Packed bytes are fed to zlib in blocks of at most 64 KiB.
constexpr int64_t InputBlock = 65536;

struct TEntry {
  std::string Name;  // UTF-8, for messages
  int64_t Offset = 0;
  int64_t Packed = 0;
  int64_t Unpacked = 0;
};

// Only ASCII letters are folded; bytes of other code pages compare exactly.
bool SameName(std::string_view A, std::string_view B) {
  auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; };
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [&](char X, char Y) { return Lower(X) == Lower(Y); });
}

// The steps of folder + name below the container's folder; none when the path leads elsewhere.
std::optional<std::vector<std::string>> PathSteps(const std::string& AFolder, const std::string& AName) {
  if (AName.empty()) return std::nullopt;
  // Folder and name are joined with a backslash: folder "sub/" and name "x.dat" give "sub/\x.dat",
  // whose empty step between the separators is dropped, leaving sub and x.dat.
  const std::string Path = AFolder.empty() ? AName : AFolder + '\\' + AName;
  if (Path.front() == '\\' || Path.front() == '/') return std::nullopt;
  std::vector<std::string> Steps;
  std::string Step;
  auto Flush = [&]() {
    if (!Step.empty() && Step != ".") Steps.push_back(Step);
    Step.clear();
  };
  for (const char C : Path) {
    const auto B = static_cast<uint8_t>(C);
    // Control characters and a colon, which could name a drive, reject the path; bytes from 0x80
    // up pass because the test uses the unsigned value.
    if (B < 0x20 || C == ':') return std::nullopt;
    if (C == '\\' || C == '/')
      Flush();
    else
      Step += C;
  }
  Flush();
  // Any ".." step rejects the path, even one that would stay inside; "." and empty steps were
  // already dropped.
  if (std::find(Steps.begin(), Steps.end(), "..") != Steps.end()) return std::nullopt;
  return Steps;
}

struct TInflater {
  z_stream Z{};
  // Set only when inflateInit succeeded, so inflateEnd runs only on an initialised stream; Z{}
  // leaves the allocator fields null, which zlib takes as its defaults.
  bool Ready = false;
  TInflater() { Ready = inflateInit(&Z) == Z_OK; }
  ~TInflater() {
    if (Ready) inflateEnd(&Z);
  }
};

std::vector<uint8_t> Unpack(TStream& AStream, const TEntry& AEntry) {
  if (AEntry.Unpacked > ContainerMaxEntrySize)
    throw EVAContainerError(Format(SContainerEntryTooLarge, AEntry.Name, ContainerMaxEntrySize));
  // A larger claim than deflate can produce is rejected before allocating: 10 packed bytes allow
  // at most 10320 unpacked. Packed comes from a 32-bit field, so the product fits in int64_t.
  if (AEntry.Unpacked > AEntry.Packed * DeflateMaxRatio)
    throw EVAContainerError(Format(SContainerEntrySizeMismatch, AEntry.Name));
  TInflater Inf;
  if (!Inf.Ready) throw EVAContainerError(Format(SContainerEntryDamaged, AEntry.Name, "zlib"));
  z_stream& Z = Inf.Z;
  AStream.SetPosition(AEntry.Offset);
  std::vector<uint8_t> Out(static_cast<size_t>(AEntry.Unpacked));
  // The input buffer is never larger than the entry's packed size, nor than one block.
  std::vector<uint8_t> In(static_cast<size_t>(std::min(AEntry.Packed, InputBlock)));
  int64_t InLeft = AEntry.Packed;
  uint8_t Probe;
  bool Probing = false;
  Z.next_out = Out.data();
  Z.avail_out = static_cast<uInt>(Out.size());
  for (;;) {
    // Input is refilled only once zlib has used up the previous block.
    if (Z.avail_in == 0 && InLeft > 0) {
      const int64_t N = std::min(InLeft, InputBlock);
      AStream.ReadBuffer(In.data(), N);
      InLeft -= N;
      Z.next_in = In.data();
      Z.avail_in = static_cast<uInt>(N);
    }
    // Past the declared size one byte more is asked for: the stream must end without giving it.
    if (Z.avail_out == 0 && !Probing) {
      Probing = true;
      Z.next_out = &Probe;
      Z.avail_out = 1;
    }
    const int R = inflate(&Z, Z_NO_FLUSH);
    // A byte written into the probe means the stream holds more than the declared size; with
    // Unpacked 0 probing starts on the first pass.
    if (Probing && Z.avail_out == 0) throw EVAContainerError(Format(SContainerEntrySizeMismatch, AEntry.Name));
    if (R == Z_STREAM_END) break;
    if (R == Z_OK) continue;
    if (R == Z_BUF_ERROR && Z.avail_in == 0 && InLeft == 0)  // the packed bytes end inside the stream
      throw EVAContainerError(Format(SContainerEntrySizeMismatch, AEntry.Name));
    throw EVAContainerError(Format(SContainerEntryDamaged, AEntry.Name, Z.msg ? Z.msg : std::to_string(R)));
  }
  // The output counts as short only if the probe was never armed and room remains in Out.
  const bool Short = !Probing && Z.avail_out != 0;
  if (Short || Z.avail_in != 0 || InLeft != 0)  // short of the declared size, or bytes after the stream
    throw EVAContainerError(Format(SContainerEntrySizeMismatch, AEntry.Name));
  return Out;
}

}  // namespace

std::vector<uint8_t> ReadContainerEntry(TStream& AStream, std::string_view AName) {
  const int64_t Size = AStream.Size();
  auto Need = [&](int64_t ACount) {
    if (ACount > Size - AStream.Position()) throw EVAContainerError(SStreamReadError);
  };
  auto Bytes = [&](int64_t ACount) {
    Need(ACount);
    std::string S(static_cast<size_t>(ACount), '\0');
    AStream.ReadBuffer(S.data(), ACount);
    return S;
  };
  auto U32 = [&]() {
    const std::string B = Bytes(4);
    return int64_t(uint8_t(B[0])) | int64_t(uint8_t(B[1])) << 8 | int64_t(uint8_t(B[2])) << 16 |
           int64_t(uint8_t(B[3])) << 24;
  };
  std::optional<TEntry> Found;
  while (AStream.Position() < Size) {
    // Each string is a length byte followed by that many bytes; the inner read of the length runs
    // before the outer read.
    const std::string Folder = Bytes(uint8_t(Bytes(1)[0]));
    const std::string Name = Bytes(uint8_t(Bytes(1)[0]));
    TEntry E;
    E.Unpacked = U32();
    E.Packed = U32();
    E.Offset = AStream.Position();
    // All packed bytes must lie within the stream, so a truncated entry raises SStreamReadError
    // here.
    Need(E.Packed);
    // Every entry's path is checked, not only the wanted one, so one bad name anywhere fails the
    // whole read.
    const auto Steps = PathSteps(Folder, Name);
    if (!Steps) {
      const bool Joined = Folder.empty() || Folder.back() == '\\' || Folder.back() == '/';
      // The message avoids a doubled separator when the folder already ends in one.
      throw EVAContainerError(Format(SContainerBadEntryName, Cp1251ToUtf8(Joined ? Folder + Name : Folder + '\\' + Name)));
    }
    // Only a path of a single step, an entry in the top folder, can match; a later match replaces
    // an earlier one.
    if (Steps->size() == 1 && SameName(Steps->front(), AName)) {
      E.Name = Cp1251ToUtf8(Name);
      Found = E;
    }
    // Skips the packed data to the next entry header.
    AStream.SetPosition(E.Offset + E.Packed);
  }
  if (!Found) throw EVAContainerError(Format(SFileOpenError, AName, SContainerNoSuchFile));
  // Unpack seeks back to the found entry's offset itself.
  return Unpack(AStream, *Found);
}

}  // namespace vlx
