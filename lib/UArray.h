// The error of two arrays that must have the same length and do not.
#pragma once

#include "UErrors.h"

namespace vlx {

inline constexpr char SSizeArraysMismatch[] = "Size arrays mismatch";

class EArrayError : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// Raises EArrayError "Size arrays mismatch".
[[noreturn]] void RaiseArraySizeError();

}  // namespace vlx
