#include "UFloatCheck.h"

#include "ULanes.h"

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

// V - V is 0 for a finite V and NaN otherwise (the compiler may not fold it without fast-math); the
// lanes' sums therefore stay 0 exactly when every value is finite, four values per instruction where
// the processor has 256-bit vectors (picked at load time), else two.
[[gnu::target_clones("avx2", "default")]] bool AllFinite(const double* P, size_t N) {
  TLanes4 A = {0, 0, 0, 0}, B = {0, 0, 0, 0};
  size_t I = 0;
  for (; I + 8 <= N; I += 8) {
    TLanes4 U, V;
    std::memcpy(&U, P + I, sizeof U);
    std::memcpy(&V, P + I + 4, sizeof V);
    A += U - U;
    B += V - V;
  }
  const TLanes4 C = A + B;
  bool Finite = IsFiniteBits((C[0] + C[1]) + (C[2] + C[3]));
  for (; I < N; ++I) Finite &= IsFiniteBits(P[I]);
  return Finite;
}

}  // namespace

void CheckFinite(std::span<const double> AValues) {
  // The pipeline checks every array it is handed, so this pass must cost next to nothing. An
  // infinity raises the invalid-operation flag on the way, which is put back as it was before
  // reporting.
  const bool InvalidBefore = std::fetestexcept(FE_INVALID) != 0;
  if (AllFinite(AValues.data(), AValues.size())) return;
  if (!InvalidBefore) std::feclearexcept(FE_INVALID);
  NotFinite();
}

}  // namespace vlx
