// Point arrays: the growable array of doubles that holds every sampled curve of a document, and the
// X/Y (and X/Y/Z) pairs built from it. They persist and notify like every data object; the
// processing algorithms read and write their values directly through Points().
#pragma once

#include "UDataObject.h"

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
  // for the values, like SetCount followed by writing through Points() but without zero-filling first.
  void SetValues(std::span<const double> AValues);
  // Count and values of ASource, taken over without copying; ASource is left empty. Each array sends
  // -101 when its count changes.
  void MoveValuesFrom(TDataCurvePoints& ASource);
  // The values; writing through the span sends nothing.
  std::span<double> Points() { return FPoints; }
  std::span<const double> Points() const { return FPoints; }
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
  // Sizing leaves new values unwritten unless a value is given (SetCount gives 0): arrays that are
  // filled right after sizing are not written twice.
  template <typename T>
  struct TNoFillAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = TNoFillAllocator<U>;
    };
    using std::allocator<T>::allocator;
    T* allocate(size_t AN) { return static_cast<T*>(TakeBuffer(AN * sizeof(T))); }
    void deallocate(T* APlace, size_t AN) noexcept { GiveBuffer(APlace, AN * sizeof(T)); }
    template <typename U>
    void construct(U* APlace) noexcept {
      ::new (static_cast<void*>(APlace)) U;
    }
    template <typename U, typename... TArgs>
    void construct(U* APlace, TArgs&&... AArgs) {
      ::new (static_cast<void*>(APlace)) U(std::forward<TArgs>(AArgs)...);
    }
  };
  using TValues = std::vector<double, TNoFillAllocator<double>>;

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
