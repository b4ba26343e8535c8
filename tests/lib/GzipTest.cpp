// Gzip members written by the unit and read by zlib's own gunzip, members written by zlib with every
// optional header field read by the unit, and damaged members refused with the unit's own errors.
#include "ExpectError.h"
#include "UFormat.h"
#include "UGzip.h"
#include "UStreams.h"
#include "ZlibGunzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

using namespace vlx;

namespace {

using TBytes = std::vector<uint8_t>;

TBytes BytesOf(const std::string& AText) { return {AText.begin(), AText.end()}; }

// Bytes that hardly compress, so that the member spans many input and output blocks.
TBytes Noise(size_t ASize) {
  TBytes Out(ASize);
  uint32_t X = 12345;
  for (auto& B : Out) {
    X = X * 1103515245u + 12345u;
    B = static_cast<uint8_t>(X >> 23);
  }
  return Out;
}

TBytes Compress(const TBytes& AData) {
  TMemoryStream S;
  GzipCompress(AData.data(), AData.size(), S);
  return S.Bytes();
}

uint32_t Word32At(const TBytes& ABytes, size_t AOffset) {
  uint32_t V = 0;
  for (int I = 0; I < 4; ++I) V |= uint32_t(ABytes[AOffset + I]) << (8 * I);
  return V;
}

struct TRoundTrip {
  const char* Name;
  TBytes Data;
};

TEST(GzipTest, WritesOneStandardMemberThatReadsBack) {
  const TRoundTrip Cases[] = {
      {"empty", {}},
      {"short text", BytesOf("voltammetric curve, voltammetric curve")},
      {"many blocks", Noise(50000)},
  };
  for (const TRoundTrip& C : Cases) {
    SCOPED_TRACE(C.Name);
    const uint32_t Before = static_cast<uint32_t>(std::time(nullptr));
    TBytes Member = Compress(C.Data);
    const uint32_t After = static_cast<uint32_t>(std::time(nullptr));
    ASSERT_GE(Member.size(), 18u);
    // Magic, deflate, no optional fields; the modification time is the time of writing.
    EXPECT_EQ(Member[0], 0x1F);
    EXPECT_EQ(Member[1], 0x8B);
    EXPECT_EQ(Member[2], 8);
    EXPECT_EQ(Member[3], 0);
    EXPECT_GE(Word32At(Member, 4), Before);
    EXPECT_LE(Word32At(Member, 4), After);
    EXPECT_EQ(Word32At(Member, Member.size() - 4), C.Data.size());
    EXPECT_EQ(ZlibGunzip(Member), C.Data);

    // Read from the middle of a stream: the source is left right after the member.
    TBytes Framed = BytesOf("head");
    Framed.insert(Framed.end(), Member.begin(), Member.end());
    for (char Ch : std::string("tail")) Framed.push_back(static_cast<uint8_t>(Ch));
    TMemoryStream Source(Framed);
    Source.SetPosition(4);
    TMemoryStream Plain;
    EXPECT_EQ(GzipDecompress(Source, Plain), static_cast<int64_t>(C.Data.size()));
    EXPECT_EQ(Plain.Bytes(), C.Data);
    EXPECT_EQ(Source.Position(), static_cast<int64_t>(4 + Member.size()));
  }
}

TEST(GzipTest, CompressedWhereTheDestinationStands) {
  TMemoryStream S;
  S.WriteBuffer("abc", 3);
  const TBytes Data = BytesOf("data");
  const int64_t Written = GzipCompress(Data.data(), Data.size(), S);
  EXPECT_EQ(Written + 3, S.Size());
  TBytes All = S.Bytes();
  EXPECT_EQ(ZlibGunzip(TBytes(All.begin() + 3, All.end())), Data);
}

// A member written by zlib itself with a text flag, extra field, name, comment and header CRC.
TBytes ZlibMemberWithEveryField(const TBytes& AData) {
  z_stream Z{};
  EXPECT_EQ(deflateInit2(&Z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  uint8_t Extra[] = {'V', 'X', 2, 0, 1, 2};
  char Name[] = "curves.vlx";
  char Comment[] = "measured twice";
  gz_header H{};
  H.text = 1;
  H.time = 1234567890;
  H.os = 11;
  H.extra = Extra;
  H.extra_len = sizeof Extra;
  H.name = reinterpret_cast<Bytef*>(Name);
  H.comment = reinterpret_cast<Bytef*>(Comment);
  H.hcrc = 1;
  EXPECT_EQ(deflateSetHeader(&Z, &H), Z_OK);
  TBytes Out(deflateBound(&Z, static_cast<uLong>(AData.size())) + 64);
  Z.next_in = const_cast<Bytef*>(AData.data());
  Z.avail_in = static_cast<uInt>(AData.size());
  Z.next_out = Out.data();
  Z.avail_out = static_cast<uInt>(Out.size());
  EXPECT_EQ(deflate(&Z, Z_FINISH), Z_STREAM_END);
  Out.resize(Z.total_out);
  deflateEnd(&Z);
  return Out;
}

TEST(GzipTest, ReadsAMemberWithEveryOptionalHeaderField) {
  const TBytes Data = Noise(9000);
  TBytes Member = ZlibMemberWithEveryField(Data);
  ASSERT_EQ(Member[3], 0x1F) << "text, header CRC, extra, name and comment flags";
  TMemoryStream Source(Member);
  TMemoryStream Plain;
  GzipDecompress(Source, Plain);
  EXPECT_EQ(Plain.Bytes(), Data);

  // The header CRC covers the optional fields: a changed letter of the name is seen.
  Member[18] ^= 0x20;
  TMemoryStream Damaged(Member);
  ExpectError<EGzipError>([&] { GzipDecompress(Damaged, Plain); }, SGzipBadHeader);
}

struct TDamage {
  const char* Name;
  std::function<void(TBytes&)> Apply;
  std::string Message;
};

// Every way a member can be incomplete or damaged, each with the gzip layer's own message.
std::vector<TDamage> Damages() {
  return {
      {"empty input", [](TBytes& B) { B.clear(); }, SGzipUnexpectedEnd},
      {"magic bytes only", [](TBytes& B) { B.resize(2); }, SGzipUnexpectedEnd},
      {"header only", [](TBytes& B) { B.resize(10); }, SGzipUnexpectedEnd},
      {"truncated deflate data", [](TBytes& B) { B.resize(B.size() / 2); }, SGzipUnexpectedEnd},
      {"truncated trailer", [](TBytes& B) { B.erase(B.end() - 3, B.end()); }, SGzipUnexpectedEnd},
      {"not gzip", [](TBytes& B) { B[0] = 'P', B[1] = 'K'; }, SGzipNotGzip},
      {"unknown method", [](TBytes& B) { B[2] = 7; }, SGzipBadHeader},
      {"reserved flag", [](TBytes& B) { B[3] = 0x80; }, SGzipBadHeader},
      // The first block's type bits set to the reserved value 3.
      {"damaged deflate data", [](TBytes& B) { B[10] |= 0x06; }, Format(SGzipDataError, "invalid block type")},
      {"damaged trailer CRC", [](TBytes& B) { B[B.size() - 8] ^= 0x01; }, SGzipCrcFailed},
      {"damaged length", [](TBytes& B) { B[B.size() - 4] ^= 0x01; }, SGzipLengthFailed},
  };
}

TEST(GzipTest, DamagedMembersGiveTheGzipLayersOwnError) {
  const TBytes Good = Compress(Noise(20000));
  for (const TDamage& D : Damages()) {
    SCOPED_TRACE(D.Name);
    TBytes Bytes = Good;
    D.Apply(Bytes);
    TMemoryStream Source(Bytes);
    TMemoryStream Plain;
    ExpectError<EGzipError>([&] { GzipDecompress(Source, Plain); }, D.Message);
  }
}

TEST(GzipTest, DecompressedSizeIsBounded) {
  // 1 MiB of zeros compresses to about a kilobyte: a small bomb.
  const TBytes Zeros(1 << 20, 0);
  const TBytes Member = Compress(Zeros);
  ASSERT_LT(Member.size(), 4096u);
  struct TCase {
    int64_t Bound;
    bool Accepted;
  };
  const TCase Cases[] = {{int64_t(1) << 20, true}, {(int64_t(1) << 20) - 1, false}, {65536, false}, {0, false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Bound);
    TMemoryStream Source(Member);
    TMemoryStream Plain;
    if (C.Accepted) {
      EXPECT_EQ(GzipDecompress(Source, Plain, C.Bound), int64_t(1) << 20);
    } else {
      ExpectError<EGzipError>([&] { GzipDecompress(Source, Plain, C.Bound); }, Format(SGzipTooLarge, C.Bound));
      // Refused before more than the bound was held.
      EXPECT_LE(Plain.Size(), C.Bound);
    }
  }
}

}  // namespace
