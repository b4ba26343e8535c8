/*
 * Raises the error for two arrays whose lengths must match and do not.
 */
#include "UArray.h"

namespace vlx {

void RaiseArraySizeError() { throw EArrayError(SSizeArraysMismatch); }

}  // namespace vlx
