#include "UCodePages.h"
#include "UExtended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace vlx;

namespace {

std::vector<uint8_t> Bytes(uint64_t ASignificand, uint16_t ASignExponent) {
  std::vector<uint8_t> B(10);
  std::memcpy(B.data(), &ASignificand, 8);
  std::memcpy(B.data() + 8, &ASignExponent, 2);
  return B;
}

std::vector<uint8_t> FromDouble(double V) {
  std::vector<uint8_t> B(10);
  DoubleToExtended(V, B.data());
  return B;
}

}  // namespace

TEST(ExtendedTest, KnownEncodings) {
  EXPECT_EQ(FromDouble(1.0), Bytes(0x8000000000000000u, 0x3FFF));
  EXPECT_EQ(FromDouble(2.0), Bytes(0x8000000000000000u, 0x4000));
  EXPECT_EQ(FromDouble(-1.5), Bytes(0xC000000000000000u, 0xBFFF));
  EXPECT_EQ(FromDouble(0.0), Bytes(0, 0));
  EXPECT_EQ(FromDouble(-0.0), Bytes(0, 0x8000));
  EXPECT_EQ(FromDouble(std::numeric_limits<double>::infinity()), Bytes(0x8000000000000000u, 0x7FFF));
  // The smallest subnormal double, 2^-1074, is a normal extended value.
  EXPECT_EQ(FromDouble(std::numeric_limits<double>::denorm_min()), Bytes(0x8000000000000000u, 0x3FFF - 1074));
}

TEST(ExtendedTest, EveryDoubleRoundTrips) {
  const double Values[] = {1.0,  -2.5, 0.1, 1e300, -1e-300, std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                           3 * std::numeric_limits<double>::denorm_min(), -0.0, std::numeric_limits<double>::infinity()};
  for (double V : Values) {
    auto B = FromDouble(V);
    double Back = ExtendedToDouble(B.data());
    EXPECT_EQ(std::bit_cast<uint64_t>(Back), std::bit_cast<uint64_t>(V)) << V;
  }
  auto N = FromDouble(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(ExtendedToDouble(N.data())));
}

TEST(ExtendedTest, RoundsToNearestEven) {
  const uint64_t One = 0x8000000000000000u;  // 1.0 with the explicit integer bit
  const double Ulp = std::ldexp(1.0, -52);
  struct Case {
    uint64_t Significand;
    uint16_t SignExponent;
    double Expected;
  } Cases[] = {
      {One | 0x400, 0x3FFF, 1.0},                   // exactly half an ulp above 1: ties to even (down)
      {One | 0x800 | 0x400, 0x3FFF, 1.0 + 2 * Ulp},  // half an ulp above an odd last bit: up
      {One | 0x401, 0x3FFF, 1.0 + Ulp},             // just above half: up
      {One | 0x3FF, 0x3FFF, 1.0},                   // just below half: down
      {0xFFFFFFFFFFFFFFFFu, 0x3FFF, 2.0},           // carries into the exponent
      {0xFFFFFFFFFFFFFFFFu, 0x3FFF + 1023, std::numeric_limits<double>::infinity()},  // carries past the top
      {One, 0x3FFF + 1024, std::numeric_limits<double>::infinity()},
      {One, 0xBFFF + 1024, -std::numeric_limits<double>::infinity()},
      {One, 0x3FFF - 1075, 0.0},                                            // half the smallest subnormal: even, 0
      {One | 1, 0x3FFF - 1075, std::numeric_limits<double>::denorm_min()},  // above half of it: up
      {One | (One >> 1), 0x3FFF - 1074, 2 * std::numeric_limits<double>::denorm_min()},  // 1.5 units: even, 2
      {One, 0x3FFF - 1030, std::ldexp(1.0, -1030)},                                     // exact subnormal
      {One, 1, 0.0},  // the smallest normal extended value
      {1, 0, 0.0},  // an extended denormal is far below any double
  };
  for (const auto& C : Cases) {
    auto B = Bytes(C.Significand, C.SignExponent);
    EXPECT_EQ(ExtendedToDouble(B.data()), C.Expected) << std::hex << C.Significand << " " << C.SignExponent;
  }
}

TEST(ExtendedTest, LongDoubleMatchesTheNativeLayout) {
  // On x86 a long double is the 80-bit format in memory: its first ten bytes are the reference.
  if (std::numeric_limits<long double>::digits != 64) GTEST_SKIP() << "long double is not the x87 format here";
  const long double Values[] = {1.0L / 3.0L, -2.0L, 1e-4940L, 1e4930L, 0.0L, -0.0L,
                                std::numeric_limits<long double>::denorm_min(),
                                std::numeric_limits<long double>::infinity()};
  for (long double V : Values) {
    uint8_t Native[sizeof(long double)] = {};
    std::memcpy(Native, &V, sizeof V);
    uint8_t Ours[10];
    EncodeExtended(V, Ours);
    EXPECT_EQ(std::memcmp(Native, Ours, 10), 0) << static_cast<double>(V);
    EXPECT_EQ(DecodeExtended(Ours), V);
  }
}

TEST(CodePagesTest, Windows1251) {
  EXPECT_EQ(Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2, abc"), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, abc");
  EXPECT_EQ(Cp1251ToUtf8("\xA8\xB8\xB9"), "\xD0\x81\xD1\x91\xE2\x84\x96");  // Ё ё №
  std::string All;
  for (int B = 0; B < 256; ++B) All += static_cast<char>(B);
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(All)), All);
  EXPECT_EQ(Utf8ToCp1251("\xE4\xB8\xAD"), "?");  // no place in the code page
}
