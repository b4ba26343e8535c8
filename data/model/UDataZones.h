// Zones: X ranges of interest. Every curve of every experiment is cut out and processed in every
// zone; a zone owns one experiment zone per experiment, its own pre-processing, an optional
// transformation, its display settings, a default marker that new curve zones copy and a current
// marker that mirrors the markers of the selected curve zones.
#pragma once

#include "UDataObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vlx {

class TDataAlgorithmPreList;
class TDataAlgorithmTrans;
class TDataCurvePointsXY;
class TDataCurveSource;
class TDataExpList;
class TDataExpZoneList;
class TDataMarker;
class TDataStore;

class EDataZone : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SDataZoneNameNotUnique = "Name must be unique and non-empty";
inline constexpr const char* SDataZoneDefaultName = "Zone %u";
// The default marker's name, with a space on either side.
inline constexpr const char* SDataZoneMarkerName = " Marker ";

// Message codes of a zone: the property identifier of what changed, and the aggregates.
inline constexpr int32_t pcZoneName = 1;
inline constexpr int32_t pcZoneBoundLeft = 2;
inline constexpr int32_t pcZoneBoundRight = 3;
inline constexpr int32_t pcZoneDefaultMarker = 4;
inline constexpr int32_t pcZoneExpZoneList = 5;
inline constexpr int32_t pcZoneAlgorithmsPreList = 6;
inline constexpr int32_t pcZoneVerticalPosition = 7;
inline constexpr int32_t pcZoneOriginLinesVisible = 8;
inline constexpr int32_t pcZoneSmoothedLinesVisible = 9;
inline constexpr int32_t pcZoneBaseLinesVisible = 10;
inline constexpr int32_t pcZoneDiffLinesVisible = 11;
inline constexpr int32_t pcZoneZoneColor = 12;
inline constexpr int32_t pcZoneMarkerVisible = 13;
inline constexpr int32_t pcZoneUseSmoothedSource = 14;
inline constexpr int32_t pcZoneUniqueID = 15;
inline constexpr int32_t pcZoneCurvesShiftEnabled = 16;
inline constexpr int32_t pcZoneCurvesShift = 17;
inline constexpr int32_t pcZoneConjPointsVisible = 18;
inline constexpr int32_t pcZoneAlgTrans = 19;
inline constexpr int32_t pcZoneVisible = -101;
inline constexpr int32_t pcZoneProcessed = -102;
inline constexpr int32_t pcZoneSelected = -103;
inline constexpr int32_t pcZoneMarker = -104;
inline constexpr int32_t pcZoneMultiMarkerFlag = -105;
// Message codes of the zone list; items' codes are forwarded as code + 201.
inline constexpr int32_t pcZoneListActiveZoneIndex = 1;
inline constexpr int32_t pcZoneListVisible = -101;
inline constexpr int32_t pcZoneListProcessed = -102;
inline constexpr int32_t pcZoneListSelected = -103;
inline constexpr int32_t ZoneListItemOffset = 201;

class TDataZone : public TDataObject {
public:
  explicit TDataZone(TDataObject* AOwner = nullptr);
  ~TDataZone() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  const std::string& Name() const { return FName; }
  // Raises EDataZone "Name must be unique and non-empty"; empty values are ignored while loading.
  void SetName(std::string AValue);
  double BoundLeft() const { return FBoundLeft; }
  double BoundRight() const { return FBoundRight; }
  // A changed bound moves the default marker to the middle 60 % and rebuilds the zone.
  void SetBoundLeft(double AValue);
  void SetBoundRight(double AValue);
  void SetBounds(double ABoundLeft, double ABoundRight);
  double BoundSize() const { return FBoundRight - FBoundLeft; }
  void SetBoundSize(double AValue) { SetBoundRight(FBoundLeft + AValue); }
  double VerticalPosition() const { return FVerticalPosition; }
  void SetVerticalPosition(double AValue);

  TDataMarker* DefaultMarker() const { return FDefaultMarker.get(); }
  void SetDefaultMarker(std::unique_ptr<TDataMarker> AValue);
  // The current marker, mirroring the selected curve zones; not persisted.
  TDataMarker* Marker() const { return FMarker.get(); }
  bool MultiMarkerFlag() const { return FMultiMarkerFlag; }
  TDataExpZoneList* ExpZoneList() const { return FExpZoneList.get(); }
  void SetExpZoneList(std::unique_ptr<TDataExpZoneList> AValue);
  TDataAlgorithmPreList* AlgorithmsPreList() const { return FAlgorithmsPreList.get(); }
  void SetAlgorithmsPreList(std::unique_ptr<TDataAlgorithmPreList> AValue);
  TDataAlgorithmTrans* AlgTrans() const { return FAlgTrans.get(); }
  void SetAlgTrans(std::unique_ptr<TDataAlgorithmTrans> AValue);

  bool OriginLinesVisible() const { return FOriginLinesVisible; }
  void SetOriginLinesVisible(bool AValue);
  bool SmoothedLinesVisible() const { return FSmoothedLinesVisible; }
  void SetSmoothedLinesVisible(bool AValue);
  bool BaseLinesVisible() const { return FBaseLinesVisible; }
  void SetBaseLinesVisible(bool AValue);
  bool DiffLinesVisible() const { return FDiffLinesVisible; }
  void SetDiffLinesVisible(bool AValue);
  int32_t ZoneColor() const { return FZoneColor; }
  void SetZoneColor(int32_t AValue);
  bool MarkerVisible() const { return FMarkerVisible; }
  void SetMarkerVisible(bool AValue);
  bool UseSmoothedSource() const { return FUseSmoothedSource; }
  void SetUseSmoothedSource(bool AValue);
  bool CurvesShiftEnabled() const { return FCurvesShiftEnabled; }
  void SetCurvesShiftEnabled(bool AValue);
  int32_t CurvesShift() const { return FCurvesShift; }
  void SetCurvesShift(int32_t AValue);
  bool ConjPointsVisible() const { return FConjPointsVisible; }
  void SetConjPointsVisible(bool AValue);

  // The document's experiment list; null until the zone is put into a zone list.
  TDataExpList* ExpSource() const { return FExpSource; }
  void SetExpSource(TDataExpList* AValue) { FExpSource = AValue; }
  TDataStore* DataStore() const;
  // Whether the zone step may recompute under the document's switches.
  bool AutoRecalc() const;

  // Aggregates over the experiment zones (Selected over the processed ones).
  TCheckState Visible();
  TCheckState Processed();
  TCheckState Selected();
  void SetVisible(TCheckState AValue);
  void SetProcessed(TCheckState AValue);
  void SetSelected(TCheckState AValue);

  // The default marker becomes the middle 60 % of the zone.
  void SetDefaultMarkerFromBounds();
  // Rebuilds every experiment zone and curve zone from the experiments (only with an ExpSource).
  void FormZoneFromExpSource();
  void AddCurve(int AExpIndex);
  void InsertCurve(int AExpIndex, int ACurveIndex);
  void DeleteCurve(int AExpIndex, int ACurveIndex);
  void AddExp();
  void InsertExp(int AExpIndex);
  void DeleteExp(int AExpIndex);
  TDataCurveSource* SourceCurveAt(int AExpIndex, int ACurveIndex) const;
  TDataCurvePointsXY* GetCurveSource(int AExpIndex, int ACurveIndex) const;
  TDataCurvePointsXY* GetCurveSourcePre(int AExpIndex, int ACurveIndex) const;
  // The index range [AFirst, AFirst + ACount) of the points of a curve that lie in the zone; ACount 0
  // when the zone cuts nothing (the arrays differ in length, or the zone lies right of the last point).
  void ZoneCut(const TDataCurvePointsXY& ASource, int32_t& AFirst, int32_t& ACount) const;

  // The zone's share of the processing: zone source and zone smoothing of one curve zone or of all,
  // and the post-processing of every experiment zone.
  void ProcessDataPreCurve(int AExpIndex, int ACurveIndex);
  void ProcessDataPre();
  void ProcessDataPost();
  // ProcessDataPre then ProcessDataPost with the same results, done curve zone by curve zone: each one
  // runs its zone step and at once its post steps, while its arrays are still in cache; each experiment
  // zone's average follows its members, all of it in one update bracket of the experiment zone's list.
  void ProcessData();

  // The current marker from the selected curve zones (or the default marker when none is).
  void SynchronizeMarkerFromSelection();

  // Name, vertical position and bounds of a like zone.
  void CopyPropsFrom(TDataObject& ASource) override;
  void BeginUpdate() override;
  void EndUpdate() override;
  void ReadData(TDataReader& AReader) override;

private:
  // The zone step of one curve zone; with APostToo its post steps right after it.
  void RunCurveZone(int AExpIndex, int ACurveIndex, bool APostToo);
  // Starts loading the values of the source that curve zone ANext will cut, guessed as the same index
  // range as the curve zone ACurrent's, so that they arrive from memory while ACurrent is processed.
  void PrefetchZoneSource(int AExpIndex, int ACurrent, int ANext) const;
  friend class TDataZoneList;
  enum class TKind { Visible, Processed, Selected };
  TCheckState Compute(TKind AKind);
  TCheckState& Cache(TKind AKind);
  void SetMultiMarkerFlag(bool AValue);
  void ClampMarker(TDataMarker& AMarker) const;
  void PushMarkerToSelection();
  void ChildDataChange(const TDataMessage& AMessage);
  void ExpZoneListChange(const TDataMessage& AMessage);
  template <typename T>
  void SetField(T& AField, T AValue, int32_t ACode);
  TDataChangeNotifyEvent ChildHandler() {
    return [this](const TDataMessage& AMessage) { ChildDataChange(AMessage); };
  }

  uint16_t FStaticID;
  std::string FName;
  double FBoundLeft = 0;
  double FBoundRight = 0;
  double FVerticalPosition = 0;
  std::unique_ptr<TDataMarker> FDefaultMarker;
  std::unique_ptr<TDataMarker> FMarker;
  bool FMarkerUpdating = false;
  std::unique_ptr<TDataExpZoneList> FExpZoneList;
  std::unique_ptr<TDataAlgorithmPreList> FAlgorithmsPreList;
  TDataExpList* FExpSource = nullptr;
  bool FOriginLinesVisible = true;
  bool FSmoothedLinesVisible = false;
  bool FBaseLinesVisible = false;
  bool FDiffLinesVisible = false;
  int32_t FZoneColor = -1;
  bool FMarkerVisible = true;
  bool FUseSmoothedSource = false;
  TCheckState FVisible = csUnchecked;
  TCheckState FProcessed = csUnchecked;
  TCheckState FSelected = csUnchecked;
  bool FCurvesShiftEnabled = false;
  int32_t FCurvesShift = 0;
  bool FConjPointsVisible = false;
  bool FMultiMarkerFlag = false;
  std::unique_ptr<TDataAlgorithmTrans> FAlgTrans;
};

class TDataZoneList : public TDataObjectList {
public:
  explicit TDataZoneList(TDataObject* AOwner = nullptr);

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  const TClassInfo& ItemClass() const override { return TDataZone::ClassInfo(); }

  TDataZone* Items(int AIndex) const { return static_cast<TDataZone*>(GetItem(AIndex)); }
  TDataExpList* ExpSource() const { return FExpSource; }
  void SetExpSource(TDataExpList* AValue) { FExpSource = AValue; }
  TDataStore* DataStore() const;

  // A zone put into the list is built from the experiments and named "Zone N"; the list owns it.
  int Add(TDataZone* AZone);
  void Insert(int AIndex, TDataZone* AZone);
  TDataZone* AddNew();
  TDataZone* InsertNew(int AIndex);
  void Delete(int AIndex);

  int32_t ActiveZoneIndex() const { return FActiveZoneIndex; }
  // Outside loading, values outside -1..Count-1 are ignored.
  void SetActiveZoneIndex(int32_t AValue);
  TDataZone* ActiveZone() const;

  // The zone operations of the same name, on every zone in list order.
  void AddCurves(int AExpIndex);
  void InsertCurves(int AExpIndex, int ACurveIndex);
  void DeleteCurves(int AExpIndex, int ACurveIndex);
  void AddExp();
  void InsertExp(int AExpIndex);
  void DeleteExp(int AExpIndex);

  TCheckState Visible();
  TCheckState Processed();
  TCheckState Selected();
  void SetVisible(TCheckState AValue);
  void SetProcessed(TCheckState AValue);
  void SetSelected(TCheckState AValue);
  bool IgnoreMZS() const { return FIgnoreMZS; }
  void SetIgnoreMZS(bool AValue) { FIgnoreMZS = AValue; }
  bool MultiZoneSelection() const;
  // Deselects every zone but the one at AIndex.
  void RemoveSelection(int AIndex);

  bool IsUniqueName(const std::string& AName, int AToIndex) const;

  void ReadData(TDataReader& AReader) override;
  void MergeListFrom(TDataObjectList& ASourceList) override;
  void ItemDataChange(const TDataMessage& AMessage) override;

private:
  void Attach(TDataZone* AZone);
  void ZoneAdded(int AIndex, TDataZone* AZone);
  void RepairNames();
  void ClampActiveZoneIndex();

  uint16_t FOwnStaticID;
  TDataExpList* FExpSource = nullptr;
  int32_t FActiveZoneIndex = -1;
  bool FRemovingSelection = false;
  bool FIgnoreMZS = false;
  TCheckState FVisible = csUnchecked;
  TCheckState FProcessed = csUnchecked;
  TCheckState FSelected = csUnchecked;
};

// ---- observers ----

class TDataLinkZone : public TDataLink {
public:
  TDataLinkZone();
  TDataZone* DataSourceZone() const { return static_cast<TDataZone*>(DataSource()); }
  void SetDataSource(TDataZone* AValue) { TDataLink::SetDataSource(AValue); }

  TDataChangeEvent OnNameChange;
  TDataChangeEvent OnBoundLeftChange;
  TDataChangeEvent OnBoundRightChange;
  TDataChangeEvent OnDefaultMarkerChange;
  TDataChangeEvent OnExpZoneListChange;
  TDataChangeEvent OnAlgorithmsPreListChange;
  TDataChangeEvent OnVerticalPositionChange;
  TDataChangeEvent OnOriginLinesVisibleChange;
  TDataChangeEvent OnSmoothedLinesVisibleChange;
  TDataChangeEvent OnBaseLinesVisibleChange;
  TDataChangeEvent OnDiffLinesVisibleChange;
  TDataChangeEvent OnZoneColorChange;
  TDataChangeEvent OnMarkerVisibleChange;
  TDataChangeEvent OnUseSmoothedSourceChange;
  TDataChangeEvent OnVisibleChange;
  TDataChangeEvent OnProcessedChange;
  TDataChangeEvent OnSelectedChange;
  TDataChangeEvent OnMarkerChange;
  TDataChangeEvent OnMultiMarkerFlagChange;
  TDataChangeEvent OnCurvesShiftEnabledChange;
  TDataChangeEvent OnCurvesShiftChange;
  TDataChangeEvent OnConjPointsVisibleChange;
  TDataChangeEvent OnAlgTransChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FStaticID;
};

class TDataLinkZoneList : public TDataLinkList {
public:
  TDataLinkZoneList();
  TDataZoneList* DataSourceZoneList() const { return static_cast<TDataZoneList*>(DataSource()); }
  void SetDataSource(TDataZoneList* AValue) { TDataLink::SetDataSource(AValue); }

  TItemChangeEvent OnItemNameChange;
  TItemChangeEvent OnItemBoundLeftChange;
  TItemChangeEvent OnItemBoundRightChange;
  TItemChangeEvent OnItemDefaultMarkerChange;
  TItemChangeEvent OnItemExpZoneListChange;
  TItemChangeEvent OnItemAlgorithmsPreListChange;
  TItemChangeEvent OnItemVerticalPositionChange;
  TItemChangeEvent OnItemOriginLinesVisibleChange;
  TItemChangeEvent OnItemSmoothedLinesVisibleChange;
  TItemChangeEvent OnItemBaseLinesVisibleChange;
  TItemChangeEvent OnItemDiffLinesVisibleChange;
  TItemChangeEvent OnItemZoneColorChange;
  TItemChangeEvent OnItemMarkerVisibleChange;
  TItemChangeEvent OnItemUseSmoothedSourceChange;
  TItemChangeEvent OnItemVisibleChange;
  TItemChangeEvent OnItemProcessedChange;
  TItemChangeEvent OnItemSelectedChange;
  TItemChangeEvent OnItemMarkerChange;
  TItemChangeEvent OnItemMultiMarkerFlagChange;
  TItemChangeEvent OnItemCurvesShiftEnabledChange;
  TItemChangeEvent OnItemCurvesShiftChange;
  TItemChangeEvent OnItemConjPointsVisibleChange;
  TItemChangeEvent OnItemAlgTransChange;
  TListChangeEvent OnActiveZoneIndexChange;
  TListChangeEvent OnVisibleChange;
  TListChangeEvent OnProcessedChange;
  TListChangeEvent OnSelectedChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FOwnStaticID;
};

}  // namespace vlx
