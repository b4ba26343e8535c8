/*
 * Builds the assertion message from the unit name and the line number; AssertionFailed throws it.
 */
#include "UErrors.h"

namespace vlx {

EAssertionFailed::EAssertionFailed(const char* AUnit, int ALine)
    : EVelorixError("Assertion failed (" + std::string(AUnit) + ", line " + std::to_string(ALine) + ")") {}

void AssertionFailed(const char* AUnit, int ALine) { throw EAssertionFailed(AUnit, ALine); }

}  // namespace vlx
