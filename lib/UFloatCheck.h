// Checked floating point: division by zero, invalid operations and overflow become errors.
#pragma once

#include "UErrors.h"

#include <cfenv>
#include <span>

namespace vlx {

inline constexpr char SFloatDivByZero[] = "Floating point division by zero";
inline constexpr char SFloatInvalidOp[] = "Invalid floating point operation";
inline constexpr char SFloatOverflow[] = "Floating point overflow";

// Raised for a numeric failure inside a checked computation, and for inputs that are not finite.
class EFloatError : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// Guard of one numeric entry point. The outermost guard of a thread saves and clears the
// floating-point flags and restores them when it ends, so nested entry points cost only a flag test.
// Underflow and loss of precision are not errors.
class TFloatCheck {
public:
  TFloatCheck() noexcept;
  ~TFloatCheck();
  TFloatCheck(const TFloatCheck&) = delete;
  TFloatCheck& operator=(const TFloatCheck&) = delete;

  // Raises EFloatError if a checked flag was raised since the outermost guard began. The values
  // passed are forced into memory first, so the arithmetic producing them is done before the test.
  template <typename... T>
  void Check(const T&... AValues) const {
    (Materialize(AValues), ...);
    asm volatile("" : : : "memory");  // results stored to memory are complete before the test
    CheckFlags();
  }

private:
  template <typename T>
  static void Materialize(const T& AValue) {
    asm volatile("" : : "r"(&AValue) : "memory");
  }
  static void CheckFlags();

  bool FOuter;
  // The flags as they were, kept in the processor's SSE form when the x87 unit had none raised
  // (FInSse), else through <cfenv>.
  bool FInSse = false;
  unsigned FSavedSse = 0;
  std::fexcept_t FSaved{};
};

// Raises EFloatError "Invalid floating point operation" when a value is infinite or not a number.
void CheckFinite(double AValue);
void CheckFinite(std::span<const double> AValues);
// Whether no value is infinite or not a number; raises nothing (no floating-point flag either).
bool AllFinite(std::span<const double> AValues);

}  // namespace vlx
