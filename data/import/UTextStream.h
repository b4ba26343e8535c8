// A buffered reader of text lines from a byte stream, decoding UTF-8, UTF-16 (with its byte-order
// mark) or Windows-1251 into UTF-8. Memory stays bounded by the longest line, whatever the file size.
#pragma once

#include "UErrors.h"
#include "UStreams.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vlx {

class ETextStream : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* STextLineTooLong = "Line %d is longer than %d bytes";

enum TTextEncoding : uint8_t { teAuto, teUTF8, teCp1251, teUTF16LE, teUTF16BE };

// The encoding the first bytes of a text announce: a byte-order mark's (ABomLength its length),
// else UTF-8 when the bytes are valid UTF-8 (a sequence cut off at the end allowed), else Windows-1251.
TTextEncoding GuessEncoding(std::span<const uint8_t> APrefix, size_t& ABomLength);
// The length of the byte-order mark of AEncoding at the start of APrefix, 0 when there is none.
size_t BomLength(std::span<const uint8_t> APrefix, TTextEncoding AEncoding);
// AText with every byte that is not part of a valid UTF-8 sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view AText);

class TTextStream {
public:
  static constexpr size_t DefaultMaxLineLength = 4u << 20;

  // Reads from AStream's position to its end. With teAuto the first bytes choose the encoding; a
  // byte-order mark of the encoding in use is skipped.
  explicit TTextStream(TStream& AStream, TTextEncoding AEncoding = teAuto,
                       size_t AMaxLineLength = DefaultMaxLineLength);

  TTextEncoding Encoding() const { return FEncoding; }
  // The next line without its end (CR, LF or CR LF), as UTF-8 valid until the next call; false at the
  // end of the text. Raises ETextStream "Line %d is longer than %d bytes" for a longer line.
  bool GetLine(std::string_view& ALine);
  // Lines returned so far.
  int64_t LineCount() const { return FLineCount; }

private:
  // Appends the next decoded chunk; false at the end of the stream.
  bool Fill();

  TStream& FStream;
  TTextEncoding FEncoding;
  size_t FMaxLineLength;
  std::string FBuf;    // decoded text; [FPos, size) not yet returned
  size_t FPos = 0;
  size_t FScan = 0;    // the search for the line end goes on from here
  std::string FRaw;    // bytes read but not decoded yet (half a UTF-16 unit or surrogate pair)
  bool FEof = false;
  int64_t FLineCount = 0;
};

}  // namespace vlx
