/*
 * Converts values to and from the 10-byte extended encoding. Store and Load pack and unpack the
 * significand and the sign-exponent word as little-endian bytes. The long double path goes through
 * frexp and ldexp. The double path works on IEEE bits directly, and ExtendedToDouble normalizes
 * the significand and rounds it with ShiftRoundEven.
 */
#include "UExtended.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace vlx {

namespace {

constexpr int ExtBias = 16383;
constexpr uint64_t IntegerBit = uint64_t(1) << 63;

void Store(uint8_t* B, bool ANegative, uint16_t AExponent, uint64_t ASignificand) {
  for (int I = 0; I < 8; ++I) B[I] = static_cast<uint8_t>(ASignificand >> (8 * I));
  uint16_t SE = static_cast<uint16_t>((ANegative ? 0x8000 : 0) | (AExponent & 0x7FFF));
  B[8] = static_cast<uint8_t>(SE);
  B[9] = static_cast<uint8_t>(SE >> 8);
}

void Load(const uint8_t* B, bool& ANegative, int& AExponent, uint64_t& ASignificand) {
  ASignificand = 0;
  for (int I = 0; I < 8; ++I) ASignificand |= uint64_t(B[I]) << (8 * I);
  uint16_t SE = static_cast<uint16_t>(B[8] | (B[9] << 8));
  ANegative = (SE & 0x8000) != 0;
  AExponent = SE & 0x7FFF;
}

// AValue >> AShift rounded to nearest, ties to even.
uint64_t ShiftRoundEven(uint64_t AValue, int AShift) {
  // For example, 11 >> 2 has remainder 3 above the half 2 and gives 3; 10 >> 2 is a tie with an
  // even quotient 2 and stays 2.
  if (AShift <= 0) return AValue;
  if (AShift > 64) return 0;
  uint64_t Q = AShift == 64 ? 0 : AValue >> AShift;
  uint64_t Rem = AShift == 64 ? AValue : AValue & ((uint64_t(1) << AShift) - 1);
  uint64_t Half = uint64_t(1) << (AShift - 1);
  if (Rem > Half || (Rem == Half && (Q & 1))) ++Q;
  return Q;
}

}  // namespace

void EncodeExtended(long double AValue, uint8_t* ABytes) {
  bool Neg = std::signbit(AValue);
  // A NaN is stored with the integer bit and the top fraction bit set; its payload is not kept.
  if (std::isnan(AValue)) return Store(ABytes, Neg, 0x7FFF, IntegerBit | (IntegerBit >> 1));
  if (std::isinf(AValue)) return Store(ABytes, Neg, 0x7FFF, IntegerBit);
  if (AValue == 0) return Store(ABytes, Neg, 0, 0);
  int E = 0;
  long double M = std::frexp(std::fabs(AValue), &E);  // |v| = M * 2^E, M in [0.5, 1)
  // frexp puts M in [0.5, 1), so the leading bit sits at 2^(E-1). For example, 1.0 gives M 0.5 and
  // E 1, so Biased is 16383 and the significand is 2^63.
  int Biased = E - 1 + ExtBias;
  if (Biased >= 0x7FFF) return Store(ABytes, Neg, 0x7FFF, IntegerBit);
  if (Biased <= 0) {
    // Denormal: the significand counts units of 2^(1 - bias - 63).
    long double Units = std::ldexp(std::fabs(AValue), ExtBias - 1 + 63);
    return Store(ABytes, Neg, 0, static_cast<uint64_t>(Units));
  }
  // M * 2^64 may not fit when long double is wider than 64 bits of significand; it is not here.
  long double Scaled = std::ldexp(M, 64);
  // M below 1 keeps Scaled below 2^64 when exact; the guard saturates the significand otherwise.
  uint64_t Sig = Scaled >= 18446744073709551616.0L ? ~uint64_t(0) : static_cast<uint64_t>(Scaled);
  Store(ABytes, Neg, static_cast<uint16_t>(Biased), Sig);
}

long double DecodeExtended(const uint8_t* ABytes) {
  bool Neg;
  int E;
  uint64_t Sig;
  Load(ABytes, Neg, E, Sig);
  long double V;
  if (E == 0x7FFF) {
    // Shifting left drops the integer bit, so any significand with an empty fraction reads as
    // infinity.
    V = (Sig << 1) == 0 ? std::numeric_limits<long double>::infinity() : std::numeric_limits<long double>::quiet_NaN();
  } else {
    // An exponent field of 0 counts like 1 (denormals).
    V = std::ldexp(static_cast<long double>(Sig), (E == 0 ? 1 : E) - ExtBias - 63);
  }
  return Neg ? -V : V;
}

void DoubleToExtended(double AValue, uint8_t* ABytes) {
  uint64_t Bits = std::bit_cast<uint64_t>(AValue);
  bool Neg = (Bits >> 63) != 0;
  int E = static_cast<int>((Bits >> 52) & 0x7FF);
  uint64_t Frac = Bits & ((uint64_t(1) << 52) - 1);
  // The NaN payload moves into the high fraction bits, with the quiet bit set.
  if (E == 0x7FF) return Store(ABytes, Neg, 0x7FFF, Frac == 0 ? IntegerBit : IntegerBit | (IntegerBit >> 1) | (Frac << 11));
  if (E == 0 && Frac == 0) return Store(ABytes, Neg, 0, 0);
  int X;         // unbiased exponent of the leading bit
  uint64_t Sig;  // leading bit at position 63
  if (E == 0) {
    // For example, the smallest subnormal has Frac 1, giving Lead 0, X -1074 and Sig 2^63.
    int Lead = 63 - std::countl_zero(Frac);  // position of the leading bit in the 52-bit fraction
    X = -1074 + Lead;
    Sig = Frac << (63 - Lead);
  } else {
    X = E - 1023;
    Sig = IntegerBit | (Frac << 11);
  }
  Store(ABytes, Neg, static_cast<uint16_t>(X + ExtBias), Sig);
}

double ExtendedToDouble(const uint8_t* ABytes) {
  bool Neg;
  int E;
  uint64_t Sig;
  Load(ABytes, Neg, E, Sig);
  uint64_t Sign = Neg ? uint64_t(1) << 63 : 0;
  constexpr uint64_t InfBits = uint64_t(0x7FF) << 52;
  if (E == 0x7FFF) {
    if ((Sig << 1) == 0) return std::bit_cast<double>(Sign | InfBits);
    return std::bit_cast<double>(Sign | InfBits | (uint64_t(1) << 51));
  }
  if (Sig == 0) return std::bit_cast<double>(Sign);
  int Lz = std::countl_zero(Sig);
  Sig <<= Lz;
  int X = (E == 0 ? 1 : E) - ExtBias - Lz;  // value = 1.f * 2^X
  if (X > 1023) return std::bit_cast<double>(Sign | InfBits);
  if (X >= -1022) {
    // Dropping 11 of the 64 significand bits leaves 53, integer bit included.
    uint64_t M = ShiftRoundEven(Sig, 11);
    // An all-ones significand rounds up to 2^53, which is one binade higher.
    if (M == (uint64_t(1) << 53)) {
      M >>= 1;
      ++X;
      if (X > 1023) return std::bit_cast<double>(Sign | InfBits);
    }
    return std::bit_cast<double>(Sign | (uint64_t(X + 1023) << 52) | (M & ((uint64_t(1) << 52) - 1)));
  }
  // Subnormal: count units of 2^-1074; a carry into bit 52 yields the smallest normal by itself.
  uint64_t K = ShiftRoundEven(Sig, -1011 - X);
  return std::bit_cast<double>(Sign | K);
}

}  // namespace vlx
