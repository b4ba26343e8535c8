// Point arrays: the growable array of doubles that holds every sampled curve of a document, and the
// X/Y (and X/Y/Z) pairs built from it. They persist and notify like every data object; the
// processing algorithms read their values directly through Points() and write them through
// PointsForWriting().
#pragma once

#include "UDataObject.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace vlx {

class TDataCurvePoints;

// Message codes of TDataCurvePoints (besides the -1/-2 bracket).
inline constexpr int32_t pcCurvePointsChange = 1;        // one value changed, or the array was sorted
inline constexpr int32_t pcCurvePointsCountChange = -101;  // Count changed (also the XY and XYZ code)
// A pair forwards every message of its arrays under StaticID 0, code 0, ListIndex 0.
inline constexpr uint16_t CurvePointsChildStaticID = 0;
inline constexpr int32_t pcCurvePointsChild = 0;

// Told of every swap a sort makes, so that a parallel array can follow.
using TExchangePointsProc = std::function<void(int32_t ALeftIndex, int32_t ARightIndex)>;

// What a curve exposes of its points; holding it does not own the object.
class IDataCurvePointsXY {
public:
  virtual int32_t Count() const = 0;
  virtual TDataCurvePoints* X() const = 0;
  virtual TDataCurvePoints* Y() const = 0;

protected:
  ~IDataCurvePointsXY() = default;
};

class TDataCurvePoints : public TDataObject {
public:
  explicit TDataCurvePoints(TDataObject* AOwner = nullptr);

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  int32_t Count() const { return static_cast<int32_t>(FPoints.size()); }
  // Ignored when negative or unchanged; keeps the first values, new ones are 0; sends -101.
  void SetCount(int32_t AValue);
  // SetCount for a caller that writes every value next: the new values are left as they come.
  void SetCountForWriting(int32_t AValue);
  // Count and values of AValues, with the messages of SetCount (-101 when the count changes) and none
  // for the values, like SetCount followed by writing through PointsForWriting() but without zero-filling
  // first.
  void SetValues(std::span<const double> AValues);
  // Count and values of ACount values of ASource from AFirst on, sharing its memory until either array
  // is written (see TValues); sends -101 when the count changes.
  void ShareValuesFrom(const TDataCurvePoints& ASource, int32_t AFirst, int32_t ACount);
  // The values, for reading.
  std::span<const double> Points() const { return FPoints.View(); }
  // The values, for writing; writing through the span sends nothing. Take it again after resizing the
  // array or making another array share it: a span taken before would write into memory that the other
  // array reads as well.
  std::span<double> PointsForWriting() { return FPoints.Writable(); }
  double operator[](int32_t AIndex) const { return Item(AIndex); }
  double Item(int32_t AIndex) const;
  // Stores and sends 1 when the value differs.
  void SetItem(int32_t AIndex, double AValue);

  const TExchangePointsProc& OnExchangePoints() const { return FOnExchangePoints; }
  void SetOnExchangePoints(TExchangePointsProc AProc) { FOnExchangePoints = std::move(AProc); }

  void Clear() { SetCount(0); }
  // The first index whose value lies within ADelta of AValue, else -1.
  int32_t IndexOf(double AValue, double ADelta) const;
  // For ascending values, NaNs (if any) at the end as SortPoints leaves them: the last index whose
  // value is <= AValue; -1 when empty, when AValue lies below the first value or is not a number.
  int32_t SortedIndexOf(double AValue) const;
  // Every value <= its successor (true below two values; false wherever a NaN is).
  bool IsSorted() const;
  // Ascending, in place, NaNs last; each swap told to OnExchangePoints (which must not change this
  // array); then sends 1 (also when empty).
  void SortPoints();
  // Count and values of ASource; one -1/-2 pair and nothing in between.
  void Assign(const TDataCurvePoints& ASource);

  // A -1/-2 bracket around the load, with the count messages of clearing and sizing inside it; the
  // stored array replaces the values (empty when none is stored).
  void ReadData(TDataReader& AReader) override;

protected:
  // The values as one double array, after the (empty) generic part.
  int32_t WriteExtraData(TDataWriter& AWriter, bool ADoWrite, bool ACountSize) override;
  void ReadExtraData(TDataReader& AReader) override;

private:
  friend class TDataCurvePointsXY;

  // SetCount, with new values 0 (AZeroFill) or left unwritten.
  void Resize(int32_t AValue, bool AZeroFill);

  // The blocks of the values: large ones freed shortly before are handed out again while they are
  // still in the processor's cache.
  static void* TakeBuffer(size_t ABytes);
  static void GiveBuffer(void* ABuffer, size_t ABytes) noexcept;

  // The values of one array. An array made as a copy of (a run of) another one, such as the cut of a
  // curve in a zone or the X of a base line, refers to the other's memory until either of them is
  // written: whoever writes first takes a copy of its own (Writable), so no array ever sees another's
  // writes. Reading never copies.
  class TValues {
  public:
    TValues() = default;
    TValues(TValues&& AOther) noexcept;
    TValues& operator=(TValues&& AOther) noexcept;
    TValues(const TValues&) = delete;
    TValues& operator=(const TValues&) = delete;
    ~TValues() { Release(); }

    size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    std::span<const double> View() const { return {FData, FSize}; }
    // The values for writing: memory another array refers to as well is copied first.
    std::span<double> Writable();
    // Keeps the first values; new ones are 0 (AZeroFill) or left unwritten. Stays in place while the
    // memory is this array's alone and large enough; else moves to a block of its own, at least twice
    // as large when the array was growing out of a block of its own.
    void Resize(size_t ACount, bool AZeroFill);
    // The values of AValues, which may lie within this very array.
    void CopyFrom(std::span<const double> AValues);
    // ACount values of ASource from AFirst on, without copying them.
    void ShareFrom(const TValues& ASource, size_t AFirst, size_t ACount);

  private:
    // The header of a block (its values follow it): the number of arrays referring to it. Read only
    // by arrays that have shared the block: others know they are alone without touching the memory,
    // which may have long left the processor's cache.
    struct TBlock {
      std::atomic<int32_t> Refs;
    };
    static constexpr size_t HeaderBytes = 16;
    static_assert(sizeof(TBlock) <= HeaderBytes);

    static double* Start(TBlock* ABlock) {
      return reinterpret_cast<double*>(reinterpret_cast<char*>(ABlock) + HeaderBytes);
    }
    bool Alone() const { return FBlock && (!FMaybeShared || FBlock->Refs.load(std::memory_order_acquire) == 1); }
    // The values this array may use from FData on without moving them.
    size_t Room() const { return static_cast<size_t>(FEnd - FData); }
    static TBlock* NewBlock(size_t ACapacity);
    // Lets go of the current block for ABlock, which holds ASize values and room for ACapacity.
    void Install(TBlock* ABlock, size_t ACapacity, size_t ASize) noexcept;
    // Moves to a new block of its own of ACapacity holding the first AKeep values.
    void Reallocate(size_t ACapacity, size_t AKeep);
    void Release() noexcept;
    void TakeFrom(TValues& AOther) noexcept;

    TBlock* FBlock = nullptr;
    double* FData = nullptr;
    size_t FSize = 0;
    double* FEnd = nullptr;  // the end of the block
    // Set on both sides once the block is shared, and kept: the count then tells who is left.
    mutable bool FMaybeShared = false;
  };

  uint16_t FStaticID;
  TValues FPoints;
  TExchangePointsProc FOnExchangePoints;
};

class TDataCurvePointsXY : public TDataObject, public IDataCurvePointsXY {
public:
  explicit TDataCurvePointsXY(TDataObject* AOwner = nullptr);
  ~TDataCurvePointsXY() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  TDataCurvePoints* X() const override { return FX.get(); }
  TDataCurvePoints* Y() const override { return FY.get(); }
  // The smaller of the two counts.
  int32_t Count() const override;
  // Resizes both arrays silently and sends -101, unless both already have AValue (or it is negative).
  void SetCount(int32_t AValue);
  // SetCount for a caller that writes every value of both arrays next (new values are left unwritten).
  void SetCountForWriting(int32_t AValue);
  // Both arrays take these values (of one length), with SetCount's message and without zero-filling.
  void SetValues(std::span<const double> AX, std::span<const double> AY);
  // Both arrays take ACount pairs of ASource from AFirst on, sharing its memory (see
  // TDataCurvePoints::ShareValuesFrom), with SetCount's message.
  void ShareValuesFrom(const TDataCurvePointsXY& ASource, int32_t AFirst, int32_t ACount);

  void Clear();
  // From any implementer (a TDataCurvePointsXY is one); one -1/-2 pair of the pair.
  void Assign(const IDataCurvePointsXY& ASource);
  // Orders the pairs by X, NaNs last; Y follows every swap (where both indexes lie below Y's count).
  void SortPointsByX();

  void BeginUpdate() override;
  void EndUpdate() override;

private:
  void ChildDataChange(const TDataMessage& AMessage);
  // SetCount, with new values 0 (AZeroFill) or left unwritten.
  void Resize(int32_t AValue, bool AZeroFill);

  uint16_t FStaticID;
  std::unique_ptr<TDataCurvePoints> FX;
  std::unique_ptr<TDataCurvePoints> FY;
};

class TDataCurvePointsXYZ : public TDataObject {
public:
  explicit TDataCurvePointsXYZ(TDataObject* AOwner = nullptr);
  ~TDataCurvePointsXYZ() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  TDataCurvePoints* X() const { return FX.get(); }
  TDataCurvePoints* Y() const { return FY.get(); }
  TDataCurvePoints* Z() const { return FZ.get(); }
  // The smallest of the three counts.
  int32_t Count() const;
  void SetCount(int32_t AValue);
  void Clear();
  void Assign(const TDataCurvePointsXYZ& ASource);

private:
  void ChildDataChange(const TDataMessage& AMessage);

  uint16_t FStaticID;
  std::unique_ptr<TDataCurvePoints> FX;
  std::unique_ptr<TDataCurvePoints> FY;
  std::unique_ptr<TDataCurvePoints> FZ;
};

}  // namespace vlx
