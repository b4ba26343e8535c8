#include "UFloatCheck.h"

#include "ExpectError.h"

#include <cfenv>
#include <limits>
#include <vector>

using namespace vlx;

namespace {

// Operands the optimiser cannot fold, so the operations happen at run time inside the guard.
volatile double Zero = 0.0;
volatile double One = 1.0;
volatile double Huge = 1e308;
volatile double Tiny = 1e-308;

}  // namespace

TEST(FloatCheckTest, FlagsBecomeErrors) {
  struct Case {
    const char* Name;
    double (*Compute)();
    const char* Message;
  } Cases[] = {
      {"1/0", [] { return One / Zero; }, SFloatDivByZero},
      {"0/0", [] { return Zero / Zero; }, SFloatInvalidOp},
      {"1e308*10", [] { return Huge * 10.0; }, SFloatOverflow},
      {"inf-inf after 1/0", [] { double I = One / Zero; return I - I; }, SFloatDivByZero},
      // The x87 unit's flags count as well.
      {"long double 1/0",
       [] {
         volatile long double R = 1.0L / static_cast<long double>(Zero);
         (void)R;
         return 1.0;
       },
       SFloatDivByZero},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ExpectError<EFloatError>(
        [&] {
          TFloatCheck Guard;
          double R = C.Compute();
          Guard.Check(R);
        },
        C.Message);
  }
}

TEST(FloatCheckTest, UnderflowAndInexactAreNoErrors) {
  TFloatCheck Guard;
  double R = Tiny * 1e-10 + One / 3.0;
  EXPECT_NO_THROW(Guard.Check(R));
}

TEST(FloatCheckTest, OuterGuardClearsAndRestoresFlags) {
  std::feclearexcept(FE_ALL_EXCEPT);
  volatile double Before = One / Zero;  // raised outside any guard
  (void)Before;
  {
    TFloatCheck Guard;
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0);
    EXPECT_NO_THROW(Guard.Check());
  }
  EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
  std::feclearexcept(FE_ALL_EXCEPT);
}

// Flags may be raised by SSE arithmetic (double) or by the x87 unit (long double), before a guard
// or inside it: the guard starts clean and leaves exactly the flags it found, as <cfenv> reads them.
TEST(FloatCheckTest, FlagsOfEitherUnitAreRestored) {
  struct Case {
    const char* Name;
    void (*Before)();
    void (*Inside)();
  } Cases[] = {
      {"none, none", [] {}, [] {}},
      {"sse before", [] { volatile double R = One / Zero; (void)R; }, [] {}},
      {"x87 before", [] { volatile long double R = 1.0L / static_cast<long double>(Zero); (void)R; }, [] {}},
      {"sse inside", [] {}, [] { volatile double R = Huge * 10.0; (void)R; }},
      {"x87 inside", [] {}, [] { volatile long double R = static_cast<long double>(Zero) / static_cast<long double>(Zero); (void)R; }},
      {"sse before, x87 inside", [] { volatile double R = Huge * 10.0; (void)R; },
       [] { volatile long double R = 1.0L / static_cast<long double>(Zero); (void)R; }},
      {"x87 before, sse inside", [] { volatile long double R = 1.0L / static_cast<long double>(Zero); (void)R; },
       [] { volatile double R = Zero / Zero; (void)R; }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::feclearexcept(FE_ALL_EXCEPT);
    C.Before();
    const int Found = std::fetestexcept(FE_ALL_EXCEPT);
    {
      TFloatCheck Guard;
      EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
      C.Inside();
    }
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), Found);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(FloatCheckTest, NestedGuardSeesOuterFailure) {
  std::feclearexcept(FE_ALL_EXCEPT);
  ExpectError<EFloatError>(
      [] {
        TFloatCheck Outer;
        volatile double R = Zero / Zero;
        (void)R;
        TFloatCheck Inner;
        Inner.Check();
      },
      SFloatInvalidOp);
  // After the failure the flags of the outermost guard's caller are back.
  EXPECT_EQ(std::fetestexcept(FE_INVALID), 0);
}

TEST(FloatCheckTest, NonFiniteInputsAreInvalid) {
  const double Inf = std::numeric_limits<double>::infinity();
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  for (double V : {Inf, -Inf, NaN}) {
    ExpectError<EFloatError>([&] { CheckFinite(V); }, SFloatInvalidOp);
    const double Values[] = {1.0, V, 2.0};
    ExpectError<EFloatError>([&] { CheckFinite(Values); }, SFloatInvalidOp);
  }
  const double Fine[] = {0.0, -0.0, 1e-320, -1.7976931348623157e308};
  EXPECT_NO_THROW(CheckFinite(Fine));
  // Every position of arrays of several lengths (the array is scanned in blocks with a remainder).
  for (size_t N : {1u, 3u, 4u, 5u, 8u, 11u, 16u, 19u}) {
    std::vector<double> Many(N, 1.5);
    EXPECT_NO_THROW(CheckFinite(Many));
    for (size_t At = 0; At < N; ++At)
      for (double V : {Inf, -Inf, NaN}) {
        Many[At] = V;
        EXPECT_THROW(CheckFinite(Many), EFloatError) << "length " << N << ", position " << At;
        Many[At] = 1.5;
      }
  }
}

TEST(FloatCheckTest, FailedArrayCheckLeavesFlagsAsTheyWere) {
  const double Inf = std::numeric_limits<double>::infinity();
  const double Values[] = {1.0, 2.0, Inf, 3.0, 4.0};
  // Outside a guard the caller's flags stay as they were, raised or not.
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_THROW(CheckFinite(Values), EFloatError);
  EXPECT_EQ(std::fetestexcept(FE_INVALID), 0);
  // Inside a guard an infinity that an overflow produced is still reported as the overflow, and a
  // later step of the same guard is not failed by the check itself.
  TFloatCheck Guard;
  volatile double Big = 1e308;
  volatile double R = Big * 10.0;
  (void)R;
  ExpectError<EFloatError>([&] { CheckFinite(Values); }, SFloatOverflow);
  std::feclearexcept(FE_OVERFLOW);
  EXPECT_THROW(CheckFinite(Values), EFloatError);
  EXPECT_NO_THROW(Guard.Check());
}
