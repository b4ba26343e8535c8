#include "UDataCurvePoints.h"

#include "UClassDictionary.h"
#include "UDataFiler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace vlx {

namespace {

constexpr const char* UnitName = "data\\UDataCurvePoints";

// Suppresses delivery for the scope without sending anything (one saved level, see BeginSilentUpdate).
class TSilentScope {
public:
  explicit TSilentScope(TDataObject& AObject) : FObject(AObject) { FObject.BeginSilentUpdate(); }
  ~TSilentScope() { FObject.EndSilentUpdate(); }
  TSilentScope(const TSilentScope&) = delete;
  TSilentScope& operator=(const TSilentScope&) = delete;

private:
  TDataObject& FObject;
};

// Sends the end of a bracket when leaving the scope, also on failure.
class TBracketScope {
public:
  TBracketScope(TDataObject& AObject, uint16_t AStaticID) : FObject(AObject), FStaticID(AStaticID) {
    FObject.SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  }
  ~TBracketScope() noexcept(false) {
    // An observer that fails on the end message must not hide an error already on its way out.
    if (std::uncaught_exceptions() > FUncaught) {
      try {
        FObject.SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
      } catch (...) {
      }
    } else {
      FObject.SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
    }
  }
  TBracketScope(const TBracketScope&) = delete;
  TBracketScope& operator=(const TBracketScope&) = delete;

private:
  TDataObject& FObject;
  uint16_t FStaticID;
  int FUncaught = std::uncaught_exceptions();
};

// Heapsort of A[ALo..AHi]: the fallback when partitioning keeps splitting off small parts, so that
// no input makes the sort quadratic. ASwap exchanges two values and tells whoever follows.
template <typename TSwap>
void HeapSortRange(const double* A, int32_t ALo, int32_t AHi, TSwap& ASwap) {
  const int64_t N = int64_t(AHi) - ALo + 1;
  auto SiftDown = [&](int64_t ARoot, int64_t AEnd) {
    for (;;) {
      int64_t Child = 2 * ARoot + 1;
      if (Child >= AEnd) return;
      if (Child + 1 < AEnd && A[ALo + Child] < A[ALo + Child + 1]) ++Child;
      if (!(A[ALo + ARoot] < A[ALo + Child])) return;
      ASwap(static_cast<int32_t>(ALo + ARoot), static_cast<int32_t>(ALo + Child));
      ARoot = Child;
    }
  };
  for (int64_t Start = N / 2 - 1; Start >= 0; --Start) SiftDown(Start, N);
  for (int64_t End = N - 1; End > 0; --End) {
    ASwap(ALo, static_cast<int32_t>(ALo + End));
    SiftDown(0, End);
  }
}

// Quicksort with the middle value as pivot. The smaller part is sorted recursively and the larger
// one in the loop, so the stack stays within log2(n) frames whatever the data; when the partitions
// stay lopsided for longer than ABudget rounds the range is finished by heapsort.
template <typename TSwap>
void QuickSortRange(const double* A, int32_t ALo, int32_t AHi, int ABudget, TSwap& ASwap) {
  while (ALo < AHi) {
    if (ABudget-- == 0) {
      HeapSortRange(A, ALo, AHi, ASwap);
      return;
    }
    const double Pivot = A[ALo + (AHi - ALo) / 2];
    int32_t I = ALo, J = AHi;
    do {
      while (A[I] < Pivot) ++I;
      while (A[J] > Pivot) --J;
      if (I <= J) {
        if (I != J) ASwap(I, J);
        ++I;
        --J;
      }
    } while (I <= J);
    if (J - ALo < AHi - I) {
      if (ALo < J) QuickSortRange(A, ALo, J, ABudget, ASwap);
      ALo = I;
    } else {
      if (I < AHi) QuickSortRange(A, I, AHi, ABudget, ASwap);
      AHi = J;
    }
  }
}

// A NaN compares false with everything, so a partition around or across one leaves even the numbers
// out of order. The NaNs are moved to the end first, each move a reported swap, and the count of
// values before them returned.
template <typename TSwap>
int32_t MoveNaNsToEnd(const double* A, int32_t AN, TSwap& ASwap) {
  // Nearly every array has none: look for the first one four values at a time, without branching
  // on each value.
  int32_t First = 0;
  for (; First + 4 <= AN; First += 4) {
    const double* Q = A + First;
    if (std::isnan(Q[0]) | std::isnan(Q[1]) | std::isnan(Q[2]) | std::isnan(Q[3])) break;
  }
  while (First < AN && !std::isnan(A[First])) ++First;
  if (First == AN) return AN;
  int32_t Last = AN - 1;  // A[Last] is a number, everything after it NaN
  while (Last >= 0 && std::isnan(A[Last])) --Last;
  for (int32_t I = First; I < Last; ++I) {
    if (!std::isnan(A[I])) continue;
    ASwap(I, Last);
    do --Last;
    while (Last > I && std::isnan(A[Last]));
  }
  return Last + 1;
}

// Ascending with the NaNs last (in no particular order among themselves).
template <typename TSwap>
void SortValues(std::span<double> AValues, TSwap&& ASwap) {
  const auto N = static_cast<int32_t>(AValues.size());
  if (N < 2) return;
  const int32_t Numbers = MoveNaNsToEnd(AValues.data(), N, ASwap);
  if (Numbers < 2) return;
  const int Budget = 2 * static_cast<int>(std::bit_width(static_cast<uint32_t>(Numbers)));
  QuickSortRange(AValues.data(), 0, Numbers - 1, Budget, ASwap);
}

}  // namespace

// ---- TDataCurvePoints ----

const TClassInfo& TDataCurvePoints::ClassInfo() {
  static const TClassInfo Info(TClassBuilder<TDataCurvePoints>("TDataCurvePoints", &TDataObject::ClassInfo())
                                   .ClassID(10006)
                                   .Described("Points", TPropKind::pkDoubleArray, 1)
                                   .XmlName("point")
                                   .Take());
  return Info;
}

namespace {

// Point arrays are made by the thousand while a document is processed: their identities are looked
// up once (a failed look-up is tried again next time).
uint16_t PointsStaticID() {
  static const uint16_t ID = TClassDictionary::Instance().GetIDByClassName("TDataCurvePoints");
  return ID;
}

uint16_t PointsXYStaticID() {
  static const uint16_t ID = TClassDictionary::Instance().GetIDByClassName("TDataCurvePointsXY");
  return ID;
}

// Processing replaces arrays by the thousand: each step writes a new array, and the one it replaces
// is freed. The heap hands large blocks out again oldest first, in memory long gone from the cache,
// so every step would write to memory it must first fetch. The blocks of point arrays freed last are
// kept here, per thread, and handed out again newest first for the same size. Small blocks are left
// to the heap's own per-thread cache; under the address sanitizer nothing is kept, so that a use
// after free is still caught.
class TRecentBuffers {
public:
  static constexpr size_t SmallestBytes = 4096;
  static constexpr size_t MaxBytes = 1 << 20;  // about what a core's cache holds
  static constexpr int Slots = 16;

  ~TRecentBuffers() {
    Gone = true;
    for (int I = 0; I < FCount; ++I) ::operator delete(FBlocks[I].Ptr, FBlocks[I].Bytes);
  }

  void* Take(size_t ABytes) {
    for (int I = FCount - 1; I >= 0; --I)
      if (FBlocks[I].Bytes == ABytes) {
        void* P = FBlocks[I].Ptr;
        Remove(I);
        return P;
      }
    return ::operator new(ABytes);
  }

  // Blocks of SmallestBytes or more (GiveBuffer keeps the smaller ones out).
  void Give(void* APtr, size_t ABytes) noexcept {
    if (ABytes > MaxBytes) {
      ::operator delete(APtr, ABytes);
      return;
    }
    // The oldest make room.
    while (FCount > 0 && (FCount == Slots || FTotal + ABytes > MaxBytes)) {
      ::operator delete(FBlocks[0].Ptr, FBlocks[0].Bytes);
      Remove(0);
    }
    FBlocks[FCount++] = {APtr, ABytes};
    FTotal += ABytes;
  }

  // Set once this thread's cache is destroyed: arrays freed later (by objects of static duration) go
  // straight back to the heap.
  static thread_local bool Gone;

private:
  struct TBlock {
    void* Ptr;
    size_t Bytes;
  };

  void Remove(int AIndex) {
    FTotal -= FBlocks[AIndex].Bytes;
    for (int J = AIndex; J + 1 < FCount; ++J) FBlocks[J] = FBlocks[J + 1];
    --FCount;
  }

  TBlock FBlocks[Slots];
  int FCount = 0;
  size_t FTotal = 0;
};

thread_local bool TRecentBuffers::Gone = false;

// GCC says so with a macro, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_HWADDRESS__)
constexpr bool KeepBuffers = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(hwaddress_sanitizer)
constexpr bool KeepBuffers = false;
#else
constexpr bool KeepBuffers = true;
#endif
#else
constexpr bool KeepBuffers = true;
#endif

TRecentBuffers& RecentBuffers() {
  thread_local TRecentBuffers Buffers;
  return Buffers;
}

}  // namespace

void* TDataCurvePoints::TakeBuffer(size_t ABytes) {
  if (!KeepBuffers || TRecentBuffers::Gone || ABytes < TRecentBuffers::SmallestBytes) return ::operator new(ABytes);
  return RecentBuffers().Take(ABytes);
}

void TDataCurvePoints::GiveBuffer(void* ABuffer, size_t ABytes) noexcept {
  if (!KeepBuffers || TRecentBuffers::Gone || ABytes < TRecentBuffers::SmallestBytes) {
    ::operator delete(ABuffer, ABytes);
    return;
  }
  RecentBuffers().Give(ABuffer, ABytes);
}

// ---- TDataCurvePoints::TValues ----

void TDataCurvePoints::TValues::TakeFrom(TValues& AOther) noexcept {
  FBlock = std::exchange(AOther.FBlock, nullptr);
  FData = std::exchange(AOther.FData, nullptr);
  FSize = std::exchange(AOther.FSize, 0);
  FEnd = std::exchange(AOther.FEnd, nullptr);
  FMaybeShared = std::exchange(AOther.FMaybeShared, false);
}

TDataCurvePoints::TValues::TValues(TValues&& AOther) noexcept { TakeFrom(AOther); }

TDataCurvePoints::TValues& TDataCurvePoints::TValues::operator=(TValues&& AOther) noexcept {
  if (this != &AOther) {
    Release();
    TakeFrom(AOther);
  }
  return *this;
}

void TDataCurvePoints::TValues::Release() noexcept {
  if (FBlock && (!FMaybeShared || FBlock->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)) {
    const size_t Bytes = static_cast<size_t>(reinterpret_cast<char*>(FEnd) - reinterpret_cast<char*>(FBlock));
    FBlock->~TBlock();
    GiveBuffer(FBlock, Bytes);
  }
  FBlock = nullptr;
  FData = FEnd = nullptr;
  FSize = 0;
  FMaybeShared = false;
}

TDataCurvePoints::TValues::TBlock* TDataCurvePoints::TValues::NewBlock(size_t ACapacity) {
  if (ACapacity > (SIZE_MAX - HeaderBytes) / sizeof(double)) throw std::bad_alloc();
  auto* Block = static_cast<TBlock*>(TakeBuffer(HeaderBytes + ACapacity * sizeof(double)));
  ::new (static_cast<void*>(Block)) TBlock{{1}};
  return Block;
}

void TDataCurvePoints::TValues::Install(TBlock* ABlock, size_t ACapacity, size_t ASize) noexcept {
  Release();
  FBlock = ABlock;
  FData = Start(ABlock);
  FEnd = FData + ACapacity;
  FSize = ASize;
}

void TDataCurvePoints::TValues::Reallocate(size_t ACapacity, size_t AKeep) {
  TBlock* Block = NewBlock(ACapacity);
  if (AKeep > 0) std::memcpy(Start(Block), FData, AKeep * sizeof(double));
  Install(Block, ACapacity, AKeep);
}

std::span<double> TDataCurvePoints::TValues::Writable() {
  if (FBlock && !Alone()) Reallocate(FSize, FSize);
  return {FData, FSize};
}

void TDataCurvePoints::TValues::Resize(size_t ACount, bool AZeroFill) {
  if (ACount == FSize) return;
  if (ACount == 0 && !Alone()) {
    // Nothing left to keep of memory another array still reads.
    Release();
    return;
  }
  const size_t Keep = std::min(FSize, ACount);
  const bool Own = Alone();
  if (!Own || ACount > Room()) {
    // An array growing bit by bit is not copied at every step.
    const size_t Capacity = Own && FSize > 0 ? std::max(ACount, 2 * FSize) : ACount;
    Reallocate(Capacity, Keep);
  }
  if (AZeroFill && ACount > Keep) std::fill(FData + Keep, FData + ACount, 0.0);
  FSize = ACount;
}

void TDataCurvePoints::TValues::CopyFrom(std::span<const double> AValues) {
  const size_t N = AValues.size();
  if (Alone() && N <= Room()) {
    // Values taken from this very array lie within it: moved, not copied.
    if (N > 0) std::memmove(FData, AValues.data(), N * sizeof(double));
    FSize = N;
    return;
  }
  if (N == 0) {
    Release();
    return;
  }
  // Copied before the old block goes, which may hold them.
  TBlock* Block = NewBlock(N);
  std::memcpy(Start(Block), AValues.data(), N * sizeof(double));
  Install(Block, N, N);
}

void TDataCurvePoints::TValues::ShareFrom(const TValues& ASource, size_t AFirst, size_t ACount) {
  VLX_ASSERT(AFirst <= ASource.FSize && ACount <= ASource.FSize - AFirst, UnitName);
  if (ACount == 0) {
    Resize(0, false);
    return;
  }
  // The reference is taken before the own one goes: ASource may be this very array.
  TBlock* Block = ASource.FBlock;
  double* Data = ASource.FData + AFirst;
  double* End = ASource.FEnd;
  Block->Refs.fetch_add(1, std::memory_order_relaxed);
  ASource.FMaybeShared = true;
  Release();
  FBlock = Block;
  FData = Data;
  FSize = ACount;
  FEnd = End;
  FMaybeShared = true;
}

// ---- TDataCurvePoints ----

TDataCurvePoints::TDataCurvePoints(TDataObject* AOwner) : TDataObject(AOwner), FStaticID(PointsStaticID()) {}

void TDataCurvePoints::SetCount(int32_t AValue) { Resize(AValue, true); }

void TDataCurvePoints::SetCountForWriting(int32_t AValue) { Resize(AValue, false); }

void TDataCurvePoints::Resize(int32_t AValue, bool AZeroFill) {
  if (AValue < 0 || AValue == Count()) return;
  FPoints.Resize(static_cast<size_t>(AValue), AZeroFill);
  SendDataChangeNotifyMessageID(FStaticID, pcCurvePointsCountChange);
}

void TDataCurvePoints::SetValues(std::span<const double> AValues) {
  const bool CountChanges = AValues.size() != FPoints.size();
  FPoints.CopyFrom(AValues);
  if (CountChanges) SendDataChangeNotifyMessageID(FStaticID, pcCurvePointsCountChange);
}

void TDataCurvePoints::ShareValuesFrom(const TDataCurvePoints& ASource, int32_t AFirst, int32_t ACount) {
  VLX_ASSERT(AFirst >= 0 && ACount >= 0 && AFirst <= ASource.Count() - ACount, UnitName);
  const bool CountChanges = static_cast<size_t>(ACount) != FPoints.size();
  FPoints.ShareFrom(ASource.FPoints, static_cast<size_t>(AFirst), static_cast<size_t>(ACount));
  if (CountChanges) SendDataChangeNotifyMessageID(FStaticID, pcCurvePointsCountChange);
}

double TDataCurvePoints::Item(int32_t AIndex) const {
  VLX_ASSERT(AIndex >= 0 && AIndex < Count(), UnitName);
  return FPoints.View()[static_cast<size_t>(AIndex)];
}

void TDataCurvePoints::SetItem(int32_t AIndex, double AValue) {
  VLX_ASSERT(AIndex >= 0 && AIndex < Count(), UnitName);
  const double Old = FPoints.View()[static_cast<size_t>(AIndex)];
  // A NaN written over a NaN is no change either.
  if (Old == AValue || (std::isnan(Old) && std::isnan(AValue))) return;
  FPoints.Writable()[static_cast<size_t>(AIndex)] = AValue;
  SendDataChangeNotifyMessageID(FStaticID, pcCurvePointsChange);
}

int32_t TDataCurvePoints::IndexOf(double AValue, double ADelta) const {
  const std::span<const double> P = FPoints.View();
  for (size_t I = 0; I < P.size(); ++I)
    if (std::fabs(P[I] - AValue) <= ADelta) return static_cast<int32_t>(I);
  return -1;
}

int32_t TDataCurvePoints::SortedIndexOf(double AValue) const {
  // Asked as "value <= AValue", which a NaN never is: NaNs at the end (as sorting leaves them) act
  // as values above every number.
  const double* P = FPoints.View().data();
  if (FPoints.empty() || std::isnan(AValue) || !(P[0] <= AValue)) return -1;
  if (P[FPoints.size() - 1] <= AValue) return Count() - 1;
  // P[Lo] <= AValue, !(P[Hi] <= AValue) throughout.
  int32_t Lo = 0, Hi = Count() - 1;
  // Sampled curves are mostly evenly spaced: the point where AValue would lie on an even grid is
  // a close first guess, and the search widens from there in doubling steps before it bisects. This
  // touches a few neighbouring values instead of a dozen far apart in an array cold in cache.
  const double Guess = (AValue - P[0]) / (P[Hi] - P[0]) * Hi;  // not a number when NaNs end the array
  if (Guess >= 0 && Guess < Hi) {
    const auto G = static_cast<int32_t>(Guess);
    int64_t Step = 1;
    if (P[G] <= AValue) {
      Lo = G;
      while (Lo + Step < Hi && P[Lo + Step] <= AValue) {
        Lo = static_cast<int32_t>(Lo + Step);
        Step *= 2;
      }
      if (Lo + Step < Hi) Hi = static_cast<int32_t>(Lo + Step);
    } else {
      Hi = G;
      while (Hi - Step > Lo && !(P[Hi - Step] <= AValue)) {
        Hi = static_cast<int32_t>(Hi - Step);
        Step *= 2;
      }
      if (Hi - Step > Lo) Lo = static_cast<int32_t>(Hi - Step);
    }
  }
  while (Hi - Lo > 1) {
    int32_t Mid = Lo + (Hi - Lo) / 2;
    if (P[Mid] <= AValue) Lo = Mid;
    else Hi = Mid;
  }
  return Lo;
}

bool TDataCurvePoints::IsSorted() const {
  const std::span<const double> P = FPoints.View();
  for (size_t I = 1; I < P.size(); ++I)
    if (!(P[I - 1] <= P[I])) return false;
  return true;
}

void TDataCurvePoints::SortPoints() {
  const std::span<double> Values = FPoints.Writable();
  double* A = Values.data();
  if (FOnExchangePoints) {
    // A copy: the callback may replace itself while the sort runs.
    TExchangePointsProc Tell = FOnExchangePoints;
    SortValues(Values, [A, &Tell](int32_t I, int32_t J) {
      std::swap(A[I], A[J]);
      Tell(I, J);
    });
  } else {
    SortValues(Values, [A](int32_t I, int32_t J) { std::swap(A[I], A[J]); });
  }
  SendDataChangeNotifyMessageID(FStaticID, pcCurvePointsChange);
}

void TDataCurvePoints::Assign(const TDataCurvePoints& ASource) {
  if (&ASource == this) return;
  TBracketScope Bracket(*this, FStaticID);
  // Replaced as a whole: no count or value message reaches anyone between the bracket.
  FPoints.CopyFrom(ASource.FPoints.View());
}

void TDataCurvePoints::ReadData(TDataReader& AReader) {
  TBracketScope Bracket(*this, FStaticID);
  Clear();
  TDataObject::ReadData(AReader);
}

int32_t TDataCurvePoints::WriteExtraData(TDataWriter& AWriter, bool ADoWrite, bool) {
  return AWriter.WriteDoubleArray(GetIDInfoByName("Points"), FPoints.View(), ADoWrite);
}

void TDataCurvePoints::ReadExtraData(TDataReader& AReader) {
  const TIDInfo Info = GetIDInfoByName("Points");
  // Asked twice: the number of values first (the reader bounds it by the bytes present), then the values.
  int32_t N = 0;
  if (!AReader.ReadDoubleArray(Info, {}, N) || N <= 0) return;
  SetCount(N);
  int32_t Filled = N;
  if (!AReader.ReadDoubleArray(Info, FPoints.Writable(), Filled) || Filled != N) Clear();
}

// ---- TDataCurvePointsXY ----

const TClassInfo& TDataCurvePointsXY::ClassInfo() {
  using T = TDataCurvePointsXY;
  static const TClassInfo Info(TClassBuilder<T>("TDataCurvePointsXY", &TDataObject::ClassInfo())
                                   .ClassID(10013)
                                   .Published<&T::X>("X", 1)
                                   .Published<&T::Y>("Y", 2)
                                   .Take());
  return Info;
}

TDataCurvePointsXY::TDataCurvePointsXY(TDataObject* AOwner)
    : TDataObject(AOwner),
      FStaticID(PointsXYStaticID()),
      FX(std::make_unique<TDataCurvePoints>(this)),
      FY(std::make_unique<TDataCurvePoints>(this)) {
  auto Handler = [this](const TDataMessage& AMessage) { ChildDataChange(AMessage); };
  FX->SetOnDataChange(Handler);
  FY->SetOnDataChange(Handler);
}

TDataCurvePointsXY::~TDataCurvePointsXY() = default;

int32_t TDataCurvePointsXY::Count() const { return std::min(FX->Count(), FY->Count()); }

void TDataCurvePointsXY::SetCount(int32_t AValue) { Resize(AValue, true); }

void TDataCurvePointsXY::SetCountForWriting(int32_t AValue) { Resize(AValue, false); }

void TDataCurvePointsXY::Resize(int32_t AValue, bool AZeroFill) {
  if (AValue < 0 || (FX->Count() == AValue && FY->Count() == AValue)) return;
  {
    TSilentScope Silent(*this);
    FX->Resize(AValue, AZeroFill);
    FY->Resize(AValue, AZeroFill);
  }
  SendDataChangeNotifyMessageID(FStaticID, pcCurvePointsCountChange);
}

void TDataCurvePointsXY::SetValues(std::span<const double> AX, std::span<const double> AY) {
  VLX_ASSERT(AX.size() == AY.size(), UnitName);
  const bool CountChanges = FX->Count() != static_cast<int32_t>(AX.size()) || FY->Count() != static_cast<int32_t>(AY.size());
  {
    TSilentScope Silent(*this);
    FX->SetValues(AX);
    FY->SetValues(AY);
  }
  if (CountChanges) SendDataChangeNotifyMessageID(FStaticID, pcCurvePointsCountChange);
}

void TDataCurvePointsXY::ShareValuesFrom(const TDataCurvePointsXY& ASource, int32_t AFirst, int32_t ACount) {
  const bool CountChanges = FX->Count() != ACount || FY->Count() != ACount;
  {
    TSilentScope Silent(*this);
    FX->ShareValuesFrom(*ASource.FX, AFirst, ACount);
    FY->ShareValuesFrom(*ASource.FY, AFirst, ACount);
  }
  if (CountChanges) SendDataChangeNotifyMessageID(FStaticID, pcCurvePointsCountChange);
}

void TDataCurvePointsXY::Clear() {
  if (FX->Count() == 0 && FY->Count() == 0) return;
  TBracketScope Bracket(*this, FStaticID);
  TSilentScope Silent(*this);
  FX->Clear();
  FY->Clear();
}

void TDataCurvePointsXY::Assign(const IDataCurvePointsXY& ASource) {
  if (&ASource == static_cast<const IDataCurvePointsXY*>(this)) return;
  VLX_ASSERT(ASource.X() && ASource.Y(), UnitName);
  TBracketScope Bracket(*this, FStaticID);
  TSilentScope Silent(*this);
  FX->Assign(*ASource.X());
  FY->Assign(*ASource.Y());
}

void TDataCurvePointsXY::SortPointsByX() {
  TBracketScope Bracket(*this, FStaticID);
  TSilentScope Silent(*this);
  const std::span<double> XValues = FX->FPoints.Writable();
  double* XA = XValues.data();
  double* YA = FY->FPoints.Writable().data();
  const int32_t YCount = FY->Count();
  // Y follows X directly, without messages; a follower X already had is told as well.
  const TExchangePointsProc Tell = FX->FOnExchangePoints;
  SortValues(XValues, [&](int32_t I, int32_t J) {
    std::swap(XA[I], XA[J]);
    if (I < YCount && J < YCount) std::swap(YA[I], YA[J]);
    if (Tell) Tell(I, J);
  });
  FX->SendDataChangeNotifyMessageID(FX->FStaticID, pcCurvePointsChange);
}

void TDataCurvePointsXY::BeginUpdate() { BeginUpdateAs(FStaticID); }
void TDataCurvePointsXY::EndUpdate() { EndUpdateAs(FStaticID); }

void TDataCurvePointsXY::ChildDataChange(const TDataMessage& AMessage) {
  TDataMessage M{CurvePointsChildStaticID, pcCurvePointsChild, &AMessage, this, 0};
  SendDataChangeNotifyMessage(M);
}

// ---- TDataCurvePointsXYZ ----

const TClassInfo& TDataCurvePointsXYZ::ClassInfo() {
  using T = TDataCurvePointsXYZ;
  static const TClassInfo Info(TClassBuilder<T>("TDataCurvePointsXYZ", &TDataObject::ClassInfo())
                                   .ClassID(10014)
                                   .Published<&T::X>("X", 1)
                                   .Published<&T::Y>("Y", 2)
                                   .Published<&T::Z>("Z", 3)
                                   .Take());
  return Info;
}

TDataCurvePointsXYZ::TDataCurvePointsXYZ(TDataObject* AOwner)
    : TDataObject(AOwner),
      FStaticID(StaticIDOf("TDataCurvePointsXYZ")),
      FX(std::make_unique<TDataCurvePoints>(this)),
      FY(std::make_unique<TDataCurvePoints>(this)),
      FZ(std::make_unique<TDataCurvePoints>(this)) {
  auto Handler = [this](const TDataMessage& AMessage) { ChildDataChange(AMessage); };
  FX->SetOnDataChange(Handler);
  FY->SetOnDataChange(Handler);
  FZ->SetOnDataChange(Handler);
}

TDataCurvePointsXYZ::~TDataCurvePointsXYZ() = default;

int32_t TDataCurvePointsXYZ::Count() const { return std::min({FX->Count(), FY->Count(), FZ->Count()}); }

void TDataCurvePointsXYZ::SetCount(int32_t AValue) {
  if (AValue < 0 || (FX->Count() == AValue && FY->Count() == AValue && FZ->Count() == AValue)) return;
  {
    TSilentScope Silent(*this);
    FX->SetCount(AValue);
    FY->SetCount(AValue);
    FZ->SetCount(AValue);
  }
  SendDataChangeNotifyMessageID(FStaticID, pcCurvePointsCountChange);
}

void TDataCurvePointsXYZ::Clear() {
  if (FX->Count() == 0 && FY->Count() == 0 && FZ->Count() == 0) return;
  TBracketScope Bracket(*this, FStaticID);
  TSilentScope Silent(*this);
  FX->Clear();
  FY->Clear();
  FZ->Clear();
}

void TDataCurvePointsXYZ::Assign(const TDataCurvePointsXYZ& ASource) {
  if (&ASource == this) return;
  TBracketScope Bracket(*this, FStaticID);
  TSilentScope Silent(*this);
  FX->Assign(*ASource.FX);
  FY->Assign(*ASource.FY);
  FZ->Assign(*ASource.FZ);
}

void TDataCurvePointsXYZ::ChildDataChange(const TDataMessage& AMessage) {
  TDataMessage M{CurvePointsChildStaticID, pcCurvePointsChild, &AMessage, this, 0};
  SendDataChangeNotifyMessage(M);
}

}  // namespace vlx
