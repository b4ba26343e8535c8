// Point arrays: values, messages, sorting, lookups and their filed form.
#include "BinaryFixture.h"
#include "Recorders.h"
#include "UDataCurvePoints.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <utility>

using namespace vlx;
using namespace vlx::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Sets the count first so that PointsForWriting has exactly AValues.size() slots for the copy. The
// Begin/EndSilentUpdate calls must stay paired around both steps. In the XYZ test a link is
// attached before these calls, and it records nothing from them.
void SetValues(TDataCurvePoints& APoints, const std::vector<double>& AValues) {
  APoints.BeginSilentUpdate();
  APoints.SetCount(static_cast<int32_t>(AValues.size()));
  std::copy(AValues.begin(), AValues.end(), APoints.PointsForWriting().begin());
  APoints.EndSilentUpdate();
}

// Copies the read-only span into a vector, so gtest can compare and print it. Because it is a
// copy, a later write to the array leaves it unchanged, which KeptBefore relies on.
std::vector<double> Values(const TDataCurvePoints& APoints) { return {APoints.Points().begin(), APoints.Points().end()}; }

// AInput as a sort must leave it: the numbers ascending, then the NaNs.
std::vector<double> SortedNaNsLast(std::vector<double> AInput) {
  // std::partition moves the non-NaN values to the front in no set order and returns where they
  // end. Only that front part is sorted, because a NaN inside std::sort breaks its ordering. For
  // example, {NAN, 3, 1} becomes {1, 3, NAN}.
  auto Numbers = std::partition(AInput.begin(), AInput.end(), [](double V) { return !std::isnan(V); });
  std::sort(AInput.begin(), Numbers);
  return AInput;
}

// Element by element, a NaN matching a NaN.
bool SameValues(const std::vector<double>& A, const std::vector<double>& B) {
  // The sizes are compared first because the three-iterator std::equal reads A.size() elements of
  // B. The lambda is needed because NaN == NaN is false.
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](double X, double Y) {
           return X == Y || (std::isnan(X) && std::isnan(Y));
         });
}

// A sequence on which quicksort with the middle value as pivot splits off one value per round: at
// every round the middle position holds the largest value of the range still to sort.
std::vector<double> MiddlePivotKiller(int32_t AN) {
  // Slot[p] records which index of Value sits at position p as the simulated partition swaps
  // positions around. It starts as the identity.
  std::vector<int32_t> Slot(static_cast<size_t>(AN));
  for (int32_t I = 0; I < AN; ++I) Slot[static_cast<size_t>(I)] = I;
  std::vector<double> Value(static_cast<size_t>(AN), 0.0);
  // Each round puts the largest value left, Hi, at the middle of [0, Hi]. It then swaps that
  // position to Hi, as a partition parks its pivot, and the range shrinks by one. With AN = 4 the
  // result is {1, 3, 0, 2}. Each Hi from 1 to AN-1 lands on a different index, and the untouched
  // index keeps 0, so Value is a permutation of 0..AN-1.
  for (int32_t Hi = AN - 1; Hi > 0; --Hi) {
    int32_t Mid = Hi / 2;
    Value[static_cast<size_t>(Slot[static_cast<size_t>(Mid)])] = Hi;
    std::swap(Slot[static_cast<size_t>(Mid)], Slot[static_cast<size_t>(Hi)]);
  }
  return Value;
}

}  // namespace

// Each case starts from a fresh array holding Start and runs Action once. It then checks both the
// resulting values and the exact list of messages, which must be the same for a link and for the
// OnDataChange owner.
TEST(DataCurvePointsTest, OperationsValuesAndMessages) {
  struct Case {
    const char* Name;
    std::vector<double> Start;
    std::function<void(TDataCurvePoints&)> Action;
    std::vector<double> After;
    std::vector<std::string> Messages;
  };
  // This is the source for the Assign and ShareValuesFrom cases. The lambdas capture it by
  // reference, so it must outlive the table.
  TDataCurvePoints Other;
  SetValues(Other, {9, 8});
  const std::string Count = "10006:-101:-1", Change = "10006:1:-1", Begin = "10006:-1:-1", End = "10006:-2:-1";
  // The expected lists carry these rules. A count of -1 or an unchanged count or item sends
  // nothing. SortPoints sends Change even on an empty array. Assign sends only Begin and End, not
  // the count or item messages made inside it. Assign from itself sends nothing. ShareValuesFrom
  // sends Count only when the count differs.
  const Case Cases[] = {
      {"Count -1 is ignored", {1, 2, 3}, [](auto& P) { P.SetCount(-1); }, {1, 2, 3}, {}},
      {"Count unchanged", {1, 2, 3}, [](auto& P) { P.SetCount(3); }, {1, 2, 3}, {}},
      {"grow 3 to 5 adds zeros", {1, 2, 3}, [](auto& P) { P.SetCount(5); }, {1, 2, 3, 0, 0}, {Count}},
      {"shrink keeps the first", {1, 2, 3}, [](auto& P) { P.SetCount(1); }, {1}, {Count}},
      {"item set to its value", {1, 2, 3}, [](auto& P) { P.SetItem(1, 2); }, {1, 2, 3}, {}},
      {"item changed", {1, 2, 3}, [](auto& P) { P.SetItem(1, 7); }, {1, 7, 3}, {Change}},
      {"Clear", {1, 2}, [](auto& P) { P.Clear(); }, {}, {Count}},
      {"Clear of an empty array", {}, [](auto& P) { P.Clear(); }, {}, {}},
      {"SortPoints", {3, 1, 2}, [](auto& P) { P.SortPoints(); }, {1, 2, 3}, {Change}},
      {"SortPoints of an empty array", {}, [](auto& P) { P.SortPoints(); }, {}, {Change}},
      {"Assign: one bracket, no count or item message", {1, 2, 3}, [&](auto& P) { P.Assign(Other); }, {9, 8},
       {Begin, End}},
      {"Assign from itself", {1, 2, 3}, [](auto& P) { P.Assign(P); }, {1, 2, 3}, {}},
      {"ShareValuesFrom a run of another array", {1, 2, 3}, [&](auto& P) { P.ShareValuesFrom(Other, 1, 1); }, {8},
       {Count}},
      {"ShareValuesFrom the same count: no message", {1, 2}, [&](auto& P) { P.ShareValuesFrom(Other, 0, 2); }, {9, 8},
       {}},
      {"ShareValuesFrom a run of itself", {1, 2, 3}, [](auto& P) { P.ShareValuesFrom(P, 1, 2); }, {2, 3}, {Count}},
      {"ShareValuesFrom nothing", {1, 2}, [&](auto& P) { P.ShareValuesFrom(Other, 2, 0); }, {}, {Count}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDataCurvePoints P;
    SetValues(P, C.Start);
    // The link is made after SetValues, so the setup is not recorded. It is declared after P, so
    // it is destroyed before P.
    TRecordingLink Link(&P);
    TOwnerRecorder Owner;
    P.SetOnDataChange(Owner.Callback());
    C.Action(P);
    EXPECT_EQ(Values(P), C.After);
    EXPECT_EQ(Link.Raw, C.Messages);
    EXPECT_EQ(Owner.Messages, C.Messages);
  }
}

// Two arrays sharing memory: whichever of them is written, and however, the other keeps its values;
// the memory outlives the array it came from.
TEST(DataCurvePointsTest, ArraysSharingMemoryNeverSeeEachOthersWrites) {
  TDataCurvePoints Other;
  SetValues(Other, {7, 6});
  // Each write is also applied to an unshared array holding the same values. A shared array must
  // end exactly like that one, and the array it shares with must keep its values.
  const std::function<void(TDataCurvePoints&)> Writes[] = {
      [](auto& P) { P.SetItem(0, 42); },
      [](auto& P) { std::ranges::fill(P.PointsForWriting(), 42); },
      [](auto& P) { P.SortPoints(); },
      // Within the memory a run of a longer array leaves after it, and beyond it.
      [](auto& P) { P.SetCount(P.Count() + 1); },
      [](auto& P) {
        P.SetCount(P.Count() + 2);
        P.PointsForWriting()[0] = 42;
      },
      [](auto& P) {
        P.SetCount(1);
        P.PointsForWriting()[0] = 42;
      },
      [](auto& P) {
        P.SetCountForWriting(P.Count() - 1);
        P.PointsForWriting()[0] = 42;
      },
      [](auto& P) { P.SetValues(std::vector<double>{42, 43}); },
      // Its own values, from the second on: the shared memory is read, not written.
      [](auto& P) {
        // The source span is the array's own, possibly shared, memory. The write at the next line
        // must not reach the other array.
        P.SetValues(P.Points().subspan(1));
        P.PointsForWriting()[0] = 42;
      },
      [&](auto& P) {
        P.Assign(Other);
        P.PointsForWriting()[0] = 42;
      },
      [](auto& P) {
        P.Clear();
        P.SetCount(2);
        P.PointsForWriting()[0] = 42;
      },
  };
  for (size_t W = 0; W < std::size(Writes); ++W)
    for (bool WriteTheSource : {false, true}) {
      SCOPED_TRACE(testing::Message() << "write " << W << (WriteTheSource ? " to the source" : " to the share"));
      TDataCurvePoints Source, Share;
      SetValues(Source, {5, 3, 4, 1, 2});
      // This takes 3 values from index 1 of {5, 3, 4, 1, 2}, giving {3, 4, 1}.
      Share.ShareValuesFrom(Source, 1, 3);
      ASSERT_EQ(Values(Share), (std::vector<double>{3, 4, 1}));
      TDataCurvePoints& Written = WriteTheSource ? Source : Share;
      const TDataCurvePoints& Kept = WriteTheSource ? Share : Source;
      const std::vector<double> KeptBefore = Values(Kept);
      // What the write makes of an array of its own.
      TDataCurvePoints Alone;
      // Alone never shares memory, so the result of the write on it is the reference the shared
      // array is held to.
      SetValues(Alone, Values(Written));
      Writes[W](Alone);
      Writes[W](Written);
      EXPECT_EQ(Values(Written), Values(Alone));
      EXPECT_EQ(Values(Kept), KeptBefore);
    }

  // A share of a share, the arrays before it gone.
  TDataCurvePoints Last;
  {
    // First lives on the heap so it can be destroyed partway through the block while Middle still
    // exists.
    auto First = std::make_unique<TDataCurvePoints>();
    SetValues(*First, {1, 2, 3, 4});
    TDataCurvePoints Middle;
    // Middle gets {2, 3, 4}. Last then takes 2 values from index 1 of Middle, giving {3, 4}.
    Middle.ShareValuesFrom(*First, 1, 3);
    Last.ShareValuesFrom(Middle, 1, 2);
    // First becomes {1, 2, 9, 4} after both shares were made. Last must still read {3, 4}.
    First->SetItem(2, 9);
    First.reset();
  }
  EXPECT_EQ(Values(Last), (std::vector<double>{3, 4}));
  // This write happens after both First and Middle are gone, so Last must own or keep alive the
  // memory it reads.
  Last.PointsForWriting()[1] = 5;
  EXPECT_EQ(Values(Last), (std::vector<double>{3, 5}));
}

// Freed blocks of arrays are kept for the next array of their size: arrays made and dropped in any
// order, of sizes kept and not kept (small, large, beyond what is kept at all), hold their own values.
TEST(DataCurvePointsTest, ArraysKeepTheirValuesThroughReusedMemory) {
  // A fixed seed makes a failing step repeatable.
  std::mt19937 Gen(5);
  const int32_t Sizes[] = {3, 700, 960, 1333, 40000, 200000};
  struct TLive {
    std::unique_ptr<TDataCurvePoints> Array;
    double Mark;
    size_t Marked;  // values equal to Mark; the rest (added by growing) are 0
  };
  std::vector<TLive> Live;
  for (int Step = 0; Step < 400; ++Step) {
    // In about one step of three, a random live array is dropped instead, so its block is freed
    // while others are still live.
    if (!Live.empty() && Gen() % 3 == 0) {
      Live.erase(Live.begin() + static_cast<long>(Gen() % Live.size()));
      continue;
    }
    auto P = std::make_unique<TDataCurvePoints>();
    P->SetCountForWriting(Sizes[Gen() % std::size(Sizes)]);
    std::ranges::fill(P->PointsForWriting(), Step);
    // Marked is taken before the optional growth, so it counts only the slots that were filled
    // with Step.
    const auto Marked = static_cast<size_t>(P->Count());
    // Some grow after filling: the block they leave is reused as well.
    if (Gen() % 4 == 0) P->SetCount(P->Count() + 1000);
    Live.push_back({std::move(P), static_cast<double>(Step), Marked});
    // Every live array is rechecked at every step. A reused block handed out while still in use
    // would show as a wrong mark or a non-zero tail.
    for (const TLive& L : Live) {
      std::span<const double> V = std::as_const(*L.Array).Points();
      ASSERT_EQ(std::ranges::count(V.first(L.Marked), L.Mark), static_cast<long>(L.Marked)) << "step " << Step;
      ASSERT_EQ(std::ranges::count(V.subspan(L.Marked), 0.0), static_cast<long>(V.size() - L.Marked)) << "step " << Step;
    }
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// The block of an array just freed is what the next array of that size gets: it is still in cache.
TEST(DataCurvePointsTest, FreedBlockServesTheNextArrayOfItsSize) {
  // Only the address is kept. It is compared and never dereferenced after A is destroyed.
  const double* Freed = nullptr;
  {
    TDataCurvePoints A;
    A.SetCountForWriting(1500);
    Freed = A.Points().data();
  }
  TDataCurvePoints Other, B;
  // Other asks for a different size in between, so B must still get the 1500-value block, not
  // merely the most recently freed one.
  Other.SetCountForWriting(900);
  B.SetCountForWriting(1500);
  EXPECT_EQ(std::as_const(B).Points().data(), Freed);
  EXPECT_NE(std::as_const(Other).Points().data(), Freed);
}
#endif

TEST(DataCurvePointsTest, Lookups) {
  TDataCurvePoints P;
  SetValues(P, {1, 2, 3});
  // SortedIndexOf returns the last index whose value is <= the one asked for. It returns -1 below
  // the first value and for NaN. For example, 2.5 gives 1 and 10 gives 2.
  const std::pair<double, int32_t> Sorted[] = {{0.5, -1}, {1, 0}, {2.5, 1}, {3, 2}, {10, 2}, {NAN, -1}};
  for (auto [Value, Index] : Sorted) EXPECT_EQ(P.SortedIndexOf(Value), Index) << Value;
  TDataCurvePoints Empty;
  EXPECT_EQ(Empty.SortedIndexOf(0), -1);
  // Equal values: the last of them.
  SetValues(P, {1, 2, 2, 2, 3});
  EXPECT_EQ(P.SortedIndexOf(2), 3);

  // Grids far from even (where the first guess lands away from the answer), runs of equal values,
  // NaNs at the end, huge ranges: always the last value <= the one asked for, as a plain search finds.
  std::mt19937_64 Random(11);
  const std::vector<std::vector<double>> Grids = {
      {0, 1, 2, 3, 4, 5, 6, 7},
      {1, 1e-3, 1e-2, 0.1, 10, 1e3, 1e5, 1e7, 1e9},
      {0, 0, 0, 0, 0, 1, 1, 1, 1, 2},
      {-1e308, -1, 0, 1, 1e308},
      {0, 1, 2, 3, NAN, NAN},
      {5, 5},
      {std::nextafter(0.0, 1.0), 2 * std::nextafter(0.0, 1.0), 1},
  };
  for (const std::vector<double>& Grid : Grids) {
    std::vector<double> G = Grid;
    // Some grids are not in order, so the numeric prefix is sorted. The end of that prefix is the
    // grid's end minus its count of NaNs, which all sit at the end.
    std::sort(G.begin(), G.end() - std::count_if(G.begin(), G.end(), [](double V) { return std::isnan(V); }));
    SetValues(P, G);
    const auto Numbers = std::count_if(G.begin(), G.end(), [](double V) { return !std::isnan(V); });
    // The grid's own numbers are asked first, to test exact hits. Then 40 random values in (-2, 2)
    // are scaled by 10^(I % 12 - 4), which runs from 1e-4 to 1e7.
    std::vector<double> Asked(G.begin(), G.begin() + Numbers);
    for (int I = 0; I < 40; ++I)
      Asked.push_back(std::uniform_real_distribution<double>(-2, 2)(Random) * std::pow(10.0, I % 12 - 4));
    for (double V : Asked) {
      // upper_bound minus one is the last index with a value <= V, and it is -1 when V is below
      // all of them. For {0..7} and V = 2.5, upper_bound lands at 3, so 2 is expected.
      const auto Expected = static_cast<int32_t>(std::upper_bound(G.begin(), G.begin() + Numbers, V) - G.begin()) - 1;
      EXPECT_EQ(P.SortedIndexOf(V), Expected) << V;
    }
  }
  std::vector<double> Uneven(5000);
  // Cubes make the spacing grow with I, and subtracting 1e9 from the first half opens a jump at
  // the middle. The queries from -2e9 to 1.3e11 reach below the smallest value and above the
  // largest (4999^3 is about 1.25e11).
  for (size_t I = 0; I < Uneven.size(); ++I) Uneven[I] = std::pow(static_cast<double>(I), 3) - (I < 2500 ? 1e9 : 0);
  std::sort(Uneven.begin(), Uneven.end());
  SetValues(P, Uneven);
  for (int I = 0; I < 500; ++I) {
    const double V = std::uniform_real_distribution<double>(-2e9, 1.3e11)(Random);
    EXPECT_EQ(P.SortedIndexOf(V), static_cast<int32_t>(std::upper_bound(Uneven.begin(), Uneven.end(), V) - Uneven.begin()) - 1);
  }

  SetValues(P, {1.95, 2.0});
  EXPECT_EQ(P.IndexOf(2.0, 0.0), 1);
  // With tolerance 0.1, index 0 is returned because 1.95 is within 0.1 of 2.0, even though index 1
  // matches exactly.
  EXPECT_EQ(P.IndexOf(2.0, 0.1), 0);
  EXPECT_EQ(P.IndexOf(5.0, 0.1), -1);

  // Empty and one-value arrays count as sorted, and equal neighbours are allowed.
  EXPECT_TRUE(Empty.IsSorted());
  SetValues(P, {4});
  EXPECT_TRUE(P.IsSorted());
  SetValues(P, {1, 1, 2});
  EXPECT_TRUE(P.IsSorted());
  SetValues(P, {1, 3, 2});
  EXPECT_FALSE(P.IsSorted());
}

TEST(DataCurvePointsTest, SortReportsEverySwapSoAParallelArrayFollows) {
  std::mt19937 Rng(5);
  // Values from 0 to 20 across 5000 slots give long runs of duplicates.
  std::uniform_int_distribution<int> Few(0, 20);
  const std::vector<std::pair<const char*, std::vector<double>>> Inputs = {
      {"random with duplicates", [&] {
         std::vector<double> V(5000);
         for (double& X : V) X = Few(Rng);
         return V;
       }()},
      {"sorted", [] {
         std::vector<double> V(5000);
         for (size_t I = 0; I < V.size(); ++I) V[I] = static_cast<double>(I);
         return V;
       }()},
      {"reversed", [] {
         std::vector<double> V(5000);
         for (size_t I = 0; I < V.size(); ++I) V[I] = -static_cast<double>(I);
         return V;
       }()},
      {"all equal", std::vector<double>(5000, 1.0)},
      // Without a bound on lopsided rounds this would take ~n^2/2 comparisons.
      {"middle-pivot killer", MiddlePivotKiller(200000)},
      {"random with NaNs and infinities", [&] {
         std::vector<double> V(5000);
         for (double& X : V) {
           int R = Few(Rng);
           // R = 0 gives NaN, 1 gives +infinity, 2 gives -infinity, and the rest keep R. Both
           // infinities must therefore sort among the numbers while the NaNs go last.
           X = R == 0 ? NAN : R == 1 ? INFINITY : R == 2 ? -INFINITY : R;
         }
         return V;
       }()},
      {"NaN first, in the middle and last", {NAN, 3, 1, NAN, 2, 0, NAN}},
      {"only NaNs", {NAN, NAN, NAN}},
  };
  for (const auto& [Name, Input] : Inputs) {
    SCOPED_TRACE(Name);
    TDataCurvePoints P;
    SetValues(P, Input);
    std::vector<int32_t> Origin(Input.size());
    for (size_t I = 0; I < Origin.size(); ++I) Origin[I] = static_cast<int32_t>(I);
    // Every reported exchange is repeated on Origin. It ends holding the input index of each value
    // only if the sort moves values solely by reported swaps.
    P.SetOnExchangePoints([&](int32_t L, int32_t R) { std::swap(Origin[static_cast<size_t>(L)], Origin[static_cast<size_t>(R)]); });
    P.SortPoints();
    // The input's own values, in order.
    EXPECT_TRUE(SameValues(Values(P), SortedNaNsLast(Input)));
    // A parallel array that made every reported swap holds, at each index, the origin of the value there.
    std::vector<double> Followed;
    for (int32_t From : Origin) Followed.push_back(Input[static_cast<size_t>(From)]);
    EXPECT_TRUE(SameValues(Followed, Values(P)));
  }
}

TEST(DataCurvePointsXYTest, SortPointsByXKeepsThePairsTogether) {
  TDataCurvePointsXY XY;
  SetValues(*XY.X(), {3, 1, 2});
  SetValues(*XY.Y(), {30, 10, 20});
  TRecordingLink Link(&XY);
  TRecordingLink XLink(XY.X());
  XY.SortPointsByX();
  EXPECT_THAT(Values(*XY.X()), ElementsAre(1, 2, 3));
  EXPECT_THAT(Values(*XY.Y()), ElementsAre(10, 20, 30));
  // The pair sends just its own Begin and End for the whole sort, while X itself sends a single
  // change message.
  EXPECT_THAT(Link.Raw, ElementsAre("10013:-1:-1", "10013:-2:-1"));
  EXPECT_THAT(XLink.Raw, ElementsAre("10006:1:-1"));
  // X's exchange handler is unset again after the sort, so a later sort of X alone does not move
  // Y.
  EXPECT_FALSE(XY.X()->OnExchangePoints());

  // Many duplicates: the multiset of pairs is kept and X ends ascending.
  std::mt19937 Rng(11);
  std::uniform_int_distribution<int> Few(0, 50);
  std::vector<std::pair<double, double>> Pairs(20000);
  // Y holds each pair's original index, so all pairs are distinct. Comparing the sorted lists then
  // checks that no pair was split or duplicated.
  for (size_t I = 0; I < Pairs.size(); ++I) Pairs[I] = {Few(Rng), static_cast<double>(I)};
  std::vector<double> Xs, Ys;
  for (auto [X, Y] : Pairs) Xs.push_back(X), Ys.push_back(Y);
  SetValues(*XY.X(), Xs);
  SetValues(*XY.Y(), Ys);
  XY.SortPointsByX();
  std::vector<std::pair<double, double>> After;
  for (int32_t I = 0; I < XY.Count(); ++I) After.push_back({(*XY.X())[I], (*XY.Y())[I]});
  EXPECT_TRUE(XY.X()->IsSorted());
  std::sort(Pairs.begin(), Pairs.end());
  std::sort(After.begin(), After.end());
  EXPECT_EQ(After, Pairs);

  // Y shorter than X: swaps beyond Y's end leave Y alone.
  SetValues(*XY.X(), {3, 2, 1});
  SetValues(*XY.Y(), {30});
  // X has three values and Y only one. X must still end ascending, and Y keeps its single 30.
  XY.SortPointsByX();
  EXPECT_THAT(Values(*XY.X()), ElementsAre(1, 2, 3));
  EXPECT_THAT(Values(*XY.Y()), ElementsAre(30));
}

TEST(DataCurvePointsXYTest, NaNsInXGoLastAndTheNumbersAreSortedAndFound) {
  TDataCurvePointsXY XY;
  SetValues(*XY.X(), {3, NAN, 1, 2, NAN, 0});
  SetValues(*XY.Y(), {30, -1, 10, 20, -2, 0});
  XY.SortPointsByX();
  const std::vector<double> X = Values(*XY.X()), Y = Values(*XY.Y());
  EXPECT_THAT(std::vector<double>(X.begin(), X.begin() + 4), ElementsAre(0, 1, 2, 3));
  EXPECT_TRUE(std::isnan(X[4]) && std::isnan(X[5]));
  EXPECT_THAT(std::vector<double>(Y.begin(), Y.begin() + 4), ElementsAre(0, 10, 20, 30));
  // The Ys that belonged to NaN Xs end in the last two places, in no set order.
  EXPECT_THAT(std::vector<double>(Y.begin() + 4, Y.end()), UnorderedElementsAre(-1, -2));

  // The NaNs at the end lie above every number.
  const std::pair<double, int32_t> Lookups[] = {{-1, -1}, {0, 0},         {2.5, 2},     {3, 3},
                                                {1e300, 3}, {INFINITY, 3}, {-INFINITY, -1}, {NAN, -1}};
  for (auto [Value, Index] : Lookups) EXPECT_EQ(XY.X()->SortedIndexOf(Value), Index) << Value;
  SetValues(*XY.X(), {NAN, NAN});
  EXPECT_EQ(XY.X()->SortedIndexOf(0), -1);
}

TEST(DataCurvePointsXYTest, OperationsAndMessages) {
  struct Case {
    const char* Name;
    std::vector<double> X, Y;
    std::function<void(TDataCurvePointsXY&)> Action;
    int32_t XCount, YCount;
    std::vector<std::string> Messages;
  };
  TDataCurvePointsXY Other;
  SetValues(*Other.X(), {1, 2});
  SetValues(*Other.Y(), {3, 4});
  // These are the pair's message strings. Child is what the link records when an array's own
  // message is forwarded up.
  const std::string Begin = "10013:-1:-1", End = "10013:-2:-1", Count = "10013:-101:-1", Child = "0:0:0";
  // The count message follows a change of either array, not of the pair's count. With X = 5 and Y
  // = 4 values, SetCount(4) changes only X but still sends Count. Clearing when X or Y holds
  // values sends Begin and End. An X item change arrives as Child, but inside
  // BeginUpdate/EndUpdate only the bracket is seen.
  const Case Cases[] = {
      {"Count is the smaller; setting it resizes X", {1, 2, 3, 4, 5}, {1, 2, 3, 4},
       [](auto& P) { P.SetCount(4); }, 4, 4, {Count}},
      {"Count unchanged", {1, 2}, {1, 2}, [](auto& P) { P.SetCount(2); }, 2, 2, {}},
      {"Count -1 is ignored", {1, 2}, {1, 2}, [](auto& P) { P.SetCount(-1); }, 2, 2, {}},
      {"Clear", {1}, {}, [](auto& P) { P.Clear(); }, 0, 0, {Begin, End}},
      {"Clear when both are empty", {}, {}, [](auto& P) { P.Clear(); }, 0, 0, {}},
      {"Assign", {9}, {9}, [&](auto& P) { P.Assign(Other); }, 2, 2, {Begin, End}},
      {"Assign from itself", {9}, {9}, [](auto& P) { P.Assign(P); }, 1, 1, {}},
      {"ShareValuesFrom a run", {9}, {9, 9}, [&](auto& P) { P.ShareValuesFrom(Other, 1, 1); }, 1, 1, {Count}},
      {"ShareValuesFrom with both counts unchanged", {9}, {9}, [&](auto& P) { P.ShareValuesFrom(Other, 0, 1); }, 1, 1,
       {}},
      {"a value of X changes", {1}, {2}, [](auto& P) { P.X()->SetItem(0, 5); }, 1, 1, {Child}},
      {"a change inside the pair's bracket", {1}, {2},
       [](auto& P) {
         P.BeginUpdate();
         P.Y()->SetItem(0, 5);
         P.EndUpdate();
       },
       1, 1, {Begin, End}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDataCurvePointsXY P;
    SetValues(*P.X(), C.X);
    SetValues(*P.Y(), C.Y);
    EXPECT_EQ(P.Count(), static_cast<int32_t>(std::min(C.X.size(), C.Y.size())));
    TRecordingLink Link(&P);
    C.Action(P);
    EXPECT_EQ(P.X()->Count(), C.XCount);
    EXPECT_EQ(P.Y()->Count(), C.YCount);
    EXPECT_EQ(Link.Raw, C.Messages);
  }
  TDataCurvePointsXY P;
  P.Assign(Other);
  EXPECT_THAT(Values(*P.Y()), ElementsAre(3, 4));
  // Sorting a pair that shares another's memory leaves the other as it was.
  TDataCurvePointsXY Shared;
  Shared.ShareValuesFrom(P, 0, 2);
  // P becomes {5, 2} after Shared was made from its old {1, 2}. Each pair is then sorted.
  P.X()->SetItem(0, 5);
  Shared.SortPointsByX();
  P.SortPointsByX();
  EXPECT_THAT(Values(*Shared.X()), ElementsAre(1, 2));
  EXPECT_THAT(Values(*Shared.Y()), ElementsAre(3, 4));
  // P's Y follows its X, so {3, 4} becomes {4, 3}, while Shared still reads {1, 2} and {3, 4}.
  EXPECT_THAT(Values(*P.X()), ElementsAre(2, 5));
  EXPECT_THAT(Values(*P.Y()), ElementsAre(4, 3));
}

TEST(DataCurvePointsXYTest, ForwardedMessageCarriesTheArraysMessage) {
  TDataCurvePointsXY XY;
  std::vector<std::string> Seen;
  XY.SetOnDataChange([&](const TDataMessage& M) {
    // ASSERT_NE returns only from the lambda. A missing child message therefore fails the test
    // while the remaining calls still run.
    ASSERT_NE(M.ChildMessage, nullptr);
    Seen.push_back(std::to_string(M.StaticID) + ":" + std::to_string(M.pcID) + ":" + std::to_string(M.ListIndex) +
                   " <- " + std::to_string(M.ChildMessage->StaticID) + ":" + std::to_string(M.ChildMessage->pcID) +
                   (M.ChildMessage->Sender == XY.Y() ? " Y" : " X"));
    EXPECT_EQ(M.Sender, &XY);
  });
  // X grows from 0 to 2 and Y from 0 to 1, each sending a count message. Y's item then changes,
  // and each message arrives wrapped in one pair message.
  XY.X()->SetCount(2);
  XY.Y()->SetCount(1);
  XY.Y()->SetItem(0, 4);
  EXPECT_THAT(Seen, ElementsAre("0:0:0 <- 10006:-101 X", "0:0:0 <- 10006:-101 Y", "0:0:0 <- 10006:1 Y"));
}

TEST(DataCurvePointsXYZTest, OperationsAndMessages) {
  TDataCurvePointsXYZ A;
  TRecordingLink Link(&A);
  SetValues(*A.X(), {1, 2, 3});
  SetValues(*A.Y(), {1, 2});
  SetValues(*A.Z(), {1, 2, 3, 4});
  // The triple's count is the smallest of its three arrays: 3, 2 and 4 give 2.
  EXPECT_EQ(A.Count(), 2);
  A.SetCount(2);
  EXPECT_EQ(A.X()->Count(), 2);
  EXPECT_EQ(A.Z()->Count(), 2);
  // The repeat changes nothing and sends nothing, so only the first SetCount's message is
  // recorded. The link was attached before the SetValues calls, which recorded nothing.
  A.SetCount(2);
  EXPECT_THAT(Link.Raw, ElementsAre("10014:-101:-1"));

  TDataCurvePointsXYZ B;
  SetValues(*B.Z(), {7});
  Link.Raw.clear();
  // B's X and Y are empty, so Assign empties A's X and Y and gives Z {7}. This is recorded as one
  // Begin/End pair.
  A.Assign(B);
  EXPECT_EQ(A.X()->Count(), 0);
  EXPECT_THAT(Values(*A.Z()), ElementsAre(7));
  A.Z()->SetItem(0, 8);
  A.Clear();
  // A is already empty here, so this Clear adds no messages to the list.
  A.Clear();
  EXPECT_THAT(Link.Raw, ElementsAre("10014:-1:-1", "10014:-2:-1", "0:0:0", "10014:-1:-1", "10014:-2:-1"));
}

TEST(DataCurvePointsFilingTest, ValuesAreOneDoubleArrayRecord) {
  TDataCurvePoints P;
  SetValues(P, {1.5, -2, 1e300});
  auto Stream = WriteBinary(P);
  TLEBytes Expected;
  // The leading length is 10 + 24, where 24 is the three 8-byte doubles. The last Header argument
  // follows the value bytes: 24 here, 16 for two values, 0 for none.
  Expected.I32(10 + 24).Header(10006, 1, 24, 24).F64(1.5).F64(-2).F64(1e300);
  EXPECT_EQ(RootRecords(Stream), Expected.Bytes);

  TDataCurvePoints Back;
  // Back starts with four values, so the read must replace them rather than append or keep any.
  SetValues(Back, {7, 7, 7, 7});
  TRecordingLink Link(&Back);
  ReadBinary(Stream, Back);
  EXPECT_THAT(Values(Back), ElementsAre(1.5, -2, 1e300));
  // The old values go, then the stored count arrives, all inside one bracket.
  EXPECT_THAT(Link.Raw, ElementsAre("10006:-1:-1", "10006:-101:-1", "10006:-101:-1", "10006:-2:-1"));
}

TEST(DataCurvePointsFilingTest, EmptyArrayIsARecordOfSizeZeroAndReadsBackEmpty) {
  TDataCurvePoints P;
  auto Stream = WriteBinary(P);
  TLEBytes Expected;
  Expected.I32(10).Header(10006, 1, 24, 0);
  EXPECT_EQ(RootRecords(Stream), Expected.Bytes);

  TDataCurvePoints Back;
  SetValues(Back, {1, 2});
  ReadBinary(Stream, Back);
  EXPECT_EQ(Back.Count(), 0);

  // A document without the record: the array is left empty, not with its old values.
  TDataCurvePoints NoRecord;
  auto Empty = WriteBinary(NoRecord);
  // A stream written for an empty array is cut to 27 bytes, and bytes 19 onward are zeroed, so
  // there is no record to read.
  Empty.resize(27);
  std::fill(Empty.begin() + 19, Empty.end(), 0);  // no CRC, no records
  ReadBinary(Empty, Back);
  EXPECT_EQ(Back.Count(), 0);
}

TEST(DataCurvePointsFilingTest, StoredSizeBeyondTheBytesPresentIsABadFormatNotAnAllocation) {
  // A record that claims 100,000,000 values with three present.
  TLEBytes Records;
  // The header claims 800000000 bytes, which is 100,000,000 doubles, while only 24 bytes of values
  // follow.
  Records.I32(10 + 24).Header(10006, 1, 24, 800000000).F64(1).F64(2).F64(3);
  std::vector<uint8_t> Stream = WriteBinary(*std::make_unique<TDataCurvePoints>());
  // The first 23 bytes of an empty array's stream are kept, and bytes 19 to 22 are zeroed, before
  // the forged record is appended.
  Stream.resize(23);
  std::fill(Stream.begin() + 19, Stream.end(), 0);  // no CRC
  Stream.insert(Stream.end(), Records.Bytes.begin(), Records.Bytes.end());

  TDataCurvePoints Back;
  SetValues(Back, {5});
  TRecordingLink Link(&Back);
  EXPECT_THROW(ReadBinary(Stream, Back), EDataReadWrite);
  // The old value is cleared before the size is rejected. Unlike the successful read, only one
  // count message is sent.
  EXPECT_EQ(Back.Count(), 0);
  // The bracket is closed although the load failed.
  EXPECT_THAT(Link.Raw, ElementsAre("10006:-1:-1", "10006:-101:-1", "10006:-2:-1"));
}

TEST(DataCurvePointsFilingTest, PairAndTripleRoundTrip) {
  TDataCurvePointsXY XY;
  SetValues(*XY.X(), {1, 2, 3});
  // Y is kept shorter than X so the round trip must keep each array's own count.
  SetValues(*XY.Y(), {-1, 0.25});
  auto Stream = WriteBinary(XY);
  // X and Y: each a nested object of class 10006 holding its array record.
  TLEBytes Expected;
  // The outer length adds two 10-byte pair headers to each nested array record.
  Expected.I32(2 * 10 + (10 + 24) + (10 + 16))
      .Header(10013, 1, 10006, 10 + 24)
      .Header(10006, 1, 24, 24)
      .F64(1).F64(2).F64(3)
      .Header(10013, 2, 10006, 10 + 16)
      .Header(10006, 1, 24, 16)
      .F64(-1).F64(0.25);
  EXPECT_EQ(RootRecords(Stream), Expected.Bytes);

  TDataCurvePointsXY Back;
  TRecordingLink Link(&Back);
  ReadBinary(Stream, Back);
  EXPECT_THAT(Values(*Back.X()), ElementsAre(1, 2, 3));
  EXPECT_THAT(Values(*Back.Y()), ElementsAre(-1, 0.25));
  // Each array's bracket and count message, forwarded.
  EXPECT_THAT(Link.Raw, ElementsAre("0:0:0", "0:0:0", "0:0:0", "0:0:0", "0:0:0", "0:0:0"));

  TDataCurvePointsXYZ XYZ;
  SetValues(*XYZ.Z(), {5});
  TDataCurvePointsXYZ BackZ;
  // Only Z holds values. The read must leave X empty rather than give it Z's count.
  ReadBinary(WriteBinary(XYZ), BackZ);
  EXPECT_EQ(BackZ.X()->Count(), 0);
  EXPECT_THAT(Values(*BackZ.Z()), ElementsAre(5));
}
