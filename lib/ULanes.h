// Four doubles side by side, for loops that handle neighbouring values at once. Built for processors
// with 256-bit vectors (picked at load time through target_clones) they are one register, else two;
// either way each lane computes exactly what the value alone would.
#pragma once

namespace vlx {

using TLanes4 = double __attribute__((vector_size(32)));

// The lanes added up pairwise. Passed by reference: a 256-bit vector by value would tie the two builds
// to different calling conventions.
inline double LaneTotal(const TLanes4& A) { return (A[0] + A[1]) + (A[2] + A[3]); }

}  // namespace vlx
