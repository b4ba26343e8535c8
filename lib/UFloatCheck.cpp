#include "UFloatCheck.h"

#include <bit>
#include <cstring>
#include <cstdint>

namespace vlx {

namespace {

thread_local int GuardDepth = 0;

constexpr int CheckedFlags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

bool IsFiniteBits(double AValue) {
  return ((std::bit_cast<std::uint64_t>(AValue) >> 52) & 0x7ff) != 0x7ff;
}

#if defined(__x86_64__)
// On this processor the flags live in two places, the x87 status word and the SSE control and status
// register, with the same bits; <cfenv> reads and writes both, and writing the x87 state means
// storing and reloading the unit's whole environment. The numerics compute in SSE, so while the
// x87 unit has no flag raised the guards save, clear and restore the SSE flags alone, at a fraction
// of the cost. What the flags read through <cfenv> stays exactly as with <cfenv> alone.
constexpr bool SseFlags = true;
static_assert(FE_ALL_EXCEPT < 64, "the exception flags are the low bits of MXCSR");

unsigned X87Raised() {
  std::uint16_t Status;
  asm volatile("fnstsw %0" : "=m"(Status) : : "memory");
  return Status & FE_ALL_EXCEPT;
}

std::uint32_t SseControl() {
  std::uint32_t Csr;
  asm volatile("stmxcsr %0" : "=m"(Csr) : : "memory");
  return Csr;
}

void SetSseControl(std::uint32_t ACsr) { asm volatile("ldmxcsr %0" : : "m"(ACsr) : "memory"); }
#else
constexpr bool SseFlags = false;
unsigned X87Raised() { return 1; }
std::uint32_t SseControl() { return 0; }
void SetSseControl(std::uint32_t) {}
#endif

}  // namespace

TFloatCheck::TFloatCheck() noexcept : FOuter(GuardDepth++ == 0) {
  if (!FOuter) return;
  if (SseFlags && X87Raised() == 0) {
    const std::uint32_t Csr = SseControl();
    FInSse = true;
    FSavedSse = Csr & FE_ALL_EXCEPT;
    if (FSavedSse != 0) SetSseControl(Csr & ~static_cast<std::uint32_t>(FE_ALL_EXCEPT));
    return;
  }
  std::fegetexceptflag(&FSaved, FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
}

TFloatCheck::~TFloatCheck() {
  --GuardDepth;
  if (!FOuter) return;
  if (!FInSse) {
    std::fesetexceptflag(&FSaved, FE_ALL_EXCEPT);
    return;
  }
  // Something raised an x87 flag inside the guard (long double arithmetic): that unit is cleared the
  // slow way first.
  if (X87Raised() != 0) std::feclearexcept(FE_ALL_EXCEPT);
  const std::uint32_t Csr = SseControl();
  if ((Csr & FE_ALL_EXCEPT) != FSavedSse)
    SetSseControl((Csr & ~static_cast<std::uint32_t>(FE_ALL_EXCEPT)) | FSavedSse);
}

void TFloatCheck::CheckFlags() {
  int Raised = std::fetestexcept(CheckedFlags);
  if (Raised == 0) return;
  // An infinity from a division or an overflow usually turns into an invalid operation later on,
  // so the flag that most likely came first is reported.
  if (Raised & FE_DIVBYZERO) throw EFloatError(SFloatDivByZero);
  if (Raised & FE_OVERFLOW) throw EFloatError(SFloatOverflow);
  throw EFloatError(SFloatInvalidOp);
}

// Inside a guard, a value that is not finite usually comes from an earlier step whose flag is still
// up (an overflow that produced the infinity): that flag names the failure.
[[noreturn]] static void NotFinite() {
  if (GuardDepth > 0) TFloatCheck().Check();
  throw EFloatError(SFloatInvalidOp);
}

void CheckFinite(double AValue) {
  if (!IsFiniteBits(AValue)) NotFinite();
}

namespace {

// A value is not finite exactly when all its exponent bits are set. The bits are looked at as
// integers, four values per instruction where the processor has 256-bit vectors (picked at load
// time), else two: no floating-point operation runs, so no flag is raised on the way.
using TBits4 = std::int64_t __attribute__((vector_size(32)));

[[gnu::target_clones("avx2", "default")]] bool FiniteRun(const double* P, size_t N) {
  constexpr std::int64_t Exponent = 0x7ff0000000000000;
  const TBits4 Mask = {Exponent, Exponent, Exponent, Exponent};
  TBits4 A = {0, 0, 0, 0}, B = {0, 0, 0, 0};
  size_t I = 0;
  for (; I + 8 <= N; I += 8) {
    TBits4 U, V;
    std::memcpy(&U, P + I, sizeof U);
    std::memcpy(&V, P + I + 4, sizeof V);
    A |= (U & Mask) == Mask;
    B |= (V & Mask) == Mask;
  }
  const TBits4 C = A | B;
  bool Finite = (C[0] | C[1] | C[2] | C[3]) == 0;
  for (; I < N; ++I) Finite &= IsFiniteBits(P[I]);
  return Finite;
}

}  // namespace

bool AllFinite(std::span<const double> AValues) { return FiniteRun(AValues.data(), AValues.size()); }

void CheckFinite(std::span<const double> AValues) {
  // The pipeline checks every array it is handed, so this pass must cost next to nothing.
  if (!AllFinite(AValues)) NotFinite();
}

}  // namespace vlx
