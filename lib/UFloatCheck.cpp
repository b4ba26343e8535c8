#include "UFloatCheck.h"

#include <bit>
#include <cstdint>

namespace vlx {

namespace {

thread_local int GuardDepth = 0;

constexpr int CheckedFlags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

bool IsFiniteBits(double AValue) {
  return ((std::bit_cast<std::uint64_t>(AValue) >> 52) & 0x7ff) != 0x7ff;
}

}  // namespace

TFloatCheck::TFloatCheck() noexcept : FOuter(GuardDepth++ == 0) {
  if (FOuter) {
    std::fegetexceptflag(&FSaved, FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
}

TFloatCheck::~TFloatCheck() {
  --GuardDepth;
  if (FOuter) std::fesetexceptflag(&FSaved, FE_ALL_EXCEPT);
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

void CheckFinite(std::span<const double> AValues) {
  bool Finite = true;
  for (double V : AValues) Finite &= IsFiniteBits(V);
  if (!Finite) NotFinite();
}

}  // namespace vlx
