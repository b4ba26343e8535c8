// Markers: a named X range with two further X positions. Every curve zone carries one; base line
// algorithms use it to find where the peak lies, and the chart draws and drags it.
#pragma once

#include "UDataObject.h"

#include <cstdint>
#include <string>

namespace vlx {

// Message codes of TDataMarker: the property identifier of what changed.
inline constexpr int32_t pcMarkerName = 1;
inline constexpr int32_t pcMarkerBoundLeft = 2;
inline constexpr int32_t pcMarkerBoundRight = 3;
inline constexpr int32_t pcMarkerPointLeft = 4;
inline constexpr int32_t pcMarkerPointRight = 5;

class TDataMarker : public TDataObject {
public:
  explicit TDataMarker(TDataObject* AOwner = nullptr);

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  // Each setter stores and sends its code only when the value differs.
  const std::string& Name() const { return FName; }
  void SetName(std::string AValue);
  double BoundLeft() const { return FBoundLeft; }
  void SetBoundLeft(double AValue);
  double BoundRight() const { return FBoundRight; }
  void SetBoundRight(double AValue);
  double PointLeft() const { return FPointLeft; }
  void SetPointLeft(double AValue);
  double PointRight() const { return FPointRight; }
  void SetPointRight(double AValue);

  // BoundRight - BoundLeft; writing it moves BoundRight (code 3).
  double BoundSize() const { return FBoundRight - FBoundLeft; }
  void SetBoundSize(double AValue) { SetBoundRight(FBoundLeft + AValue); }

  // Both bounds in one -1/-2 pair, nothing when neither differs.
  void SetBounds(double ABoundLeft, double ABoundRight);
  // All five values in one -1/-2 pair, nothing when they are all equal already.
  void Assign(const TDataMarker& ASource);
  // As Assign: merging a marker list keeps the values of the source.
  void CopyPropsFrom(TDataObject& ASource) override;

private:
  void SetPosition(double& AField, double AValue, int32_t ACode);

  uint16_t FStaticID;
  std::string FName;
  double FBoundLeft = 0;
  double FBoundRight = 0;
  double FPointLeft = 0;
  double FPointRight = 0;
};

// A plain list of markers.
class TDataMarkerList : public TDataObjectList {
public:
  explicit TDataMarkerList(TDataObject* AOwner = nullptr) : TDataObjectList(AOwner) {}

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  const TClassInfo& ItemClass() const override { return TDataMarker::ClassInfo(); }

  TDataMarker* Item(int AIndex) const { return static_cast<TDataMarker*>(GetItem(AIndex)); }
  // A new marker added (inserted) with the base operation.
  TDataMarker* AddNew();
  TDataMarker* InsertNew(int AIndex);
};

// Decodes a marker's codes into named events, then does what every link does.
class TDataLinkMarker : public TDataLink {
public:
  TDataLinkMarker();

  TDataMarker* DataSourceMarker() const { return static_cast<TDataMarker*>(DataSource()); }
  void SetDataSource(TDataMarker* AValue) { TDataLink::SetDataSource(AValue); }

  TDataChangeEvent OnNameChange;
  TDataChangeEvent OnBoundLeftChange;
  TDataChangeEvent OnBoundRightChange;
  TDataChangeEvent OnPointLeftChange;
  TDataChangeEvent OnPointRightChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FStaticID;
};

}  // namespace vlx
