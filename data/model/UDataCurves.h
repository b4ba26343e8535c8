// Curves and curve zones. A measured curve lives once as a source curve of its experiment and once
// per zone as a curve zone: the part inside the zone with its processing results, its error state
// and its own marker. The curve zones of one experiment in one zone form a list that also owns
// their average.
#pragma once

#include "UDataCurvePoints.h"
#include "UDataMarkers.h"
#include "UDataObject.h"
#include "UDataPeakParams.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

namespace vlx {

class TDataAlgorithmPreList;
class TDataAlgorithmPost;
class TDataCurveSourceList;
class TDataCurveZoneList;
class TDataExp;
class TDataExpList;
class TDataExpZone;
class TDataStore;
class TDataZone;
class TDataZoneList;

class EDataCurves : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SDataCurvesNameNotUnique = "Name must be unique and non-empty";
inline constexpr const char* SDataCurvesBadDuplicate = "Bad curve duplicate: X coordinates do not match";
inline constexpr const char* SDataCurvesSourceNotFound = "Source data not found";
inline constexpr const char* SDataCurvesAlgNotSpecified = "Algorithm was not specified";
inline constexpr const char* SDataCurvesDefaultName = "Curve %u";
inline constexpr const char* SDataCurvesAverageName = "Average";

enum TSignalType : uint8_t { stPeak };
enum TDataCurveZoneErrorType : uint8_t { etNoError, etAlgPre, etAlgBaseLine, etAlgPeakParams, etAlgTrans, etAlgCopy };
enum TAlgorithmPostType : uint8_t { aptDefault, aptBaseLine, aptPeakParams };
template <>
const TEnumInfo& EnumInfoOf<TSignalType>();
template <>
const TEnumInfo& EnumInfoOf<TDataCurveZoneErrorType>();

// "NoError", "Smoothing", "BaseLine", "PeakParams", "Transformation", "Copying".
const char* ErrorStateText(TDataCurveZoneErrorType AState);

// Which aggregate a curve zone asks its source curve to refresh.
enum class TCurveStateKind : uint8_t { Visible, Processed, Selected };

// A message from a sender the receiver does not know: no event decodes it.
inline constexpr int32_t pcUnknownSender = INT32_MIN;

// Message codes of a source curve.
inline constexpr int32_t pcCurveSourceCurveSource = 1;
inline constexpr int32_t pcCurveSourceName = 2;
inline constexpr int32_t pcCurveSourceCurvePre = 6;
inline constexpr int32_t pcCurveSourceAlgorithmsPreList = 7;
inline constexpr int32_t pcCurveSourceVisible = -101;
inline constexpr int32_t pcCurveSourceProcessed = -102;
inline constexpr int32_t pcCurveSourceSelected = -103;
// The source curve list forwards its items' codes as code + this.
inline constexpr int32_t CurveSourceListItemOffset = 200;

// Message codes of a curve zone (the average sends them under the curve zone's identifier too).
inline constexpr int32_t pcCurveZoneCurvePre = 1;
inline constexpr int32_t pcCurveZoneVisible = 2;
inline constexpr int32_t pcCurveZoneProcessed = 3;
inline constexpr int32_t pcCurveZoneSelected = 4;
inline constexpr int32_t pcCurveZoneCurveZoneBase = 5;
inline constexpr int32_t pcCurveZoneName = 6;
inline constexpr int32_t pcCurveZoneCurveZoneDiff = 7;
inline constexpr int32_t pcCurveZoneMarker = 8;
inline constexpr int32_t pcCurveZoneErrorMessage = 9;
inline constexpr int32_t pcCurveZoneErrorState = 10;
inline constexpr int32_t pcCurveZoneSignalType = 11;
inline constexpr int32_t pcCurveZoneAlgBaseLine = 12;
inline constexpr int32_t pcCurveZoneAlgPeakParams = 13;
inline constexpr int32_t pcCurveZoneStatMoments = 14;
inline constexpr int32_t pcCurveZonePeakContourParams = 15;
inline constexpr int32_t pcCurveZonePeakFrameParams = 16;
inline constexpr int32_t pcCurveZoneConjPoints = 17;
inline constexpr int32_t pcCurveZoneSourceChange = -101;
// The curve zone list: code 1 is its average; items' codes are forwarded as code + this.
inline constexpr int32_t pcCurveZoneListAverage = 1;
inline constexpr int32_t CurveZoneListItemOffset = 200;

// What a source curve offers to views and importers; holding it does not own the curve.
class IDataCurveSource {
public:
  virtual void SetCurvePre(std::unique_ptr<TDataCurvePointsXY> AValue) = 0;
  virtual TDataCurvePointsXY* GetCurveSource() const = 0;
  virtual TDataAlgorithmPreList* GetAlgorithmsPreList() const = 0;
  virtual void SetVisible(TCheckState AValue) = 0;
  virtual TCheckState GetVisible() = 0;
  virtual void SetProcessed(TCheckState AValue) = 0;
  virtual TCheckState GetProcessed() = 0;
  virtual void SetSelected(TCheckState AValue) = 0;
  virtual TCheckState GetSelected() = 0;
  virtual std::string GetName() const = 0;
  virtual void SetName(std::string AValue) = 0;
  virtual void ProcessDataPre() = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;

protected:
  ~IDataCurveSource() = default;
};

// A curve as an import handler offers it: the user's choice and where it goes.
class IDataCurveImport : public IDataCurveSource {
public:
  virtual int32_t GetExpIndex() const = 0;
  virtual void SetExpIndex(int32_t AValue) = 0;
  virtual std::string GetExpName() const = 0;
  virtual void SetExpName(std::string AValue) = 0;

protected:
  ~IDataCurveImport() = default;
};

// Base of both kinds of curve: owns the pre-processed points.
class TDataCurve : public TDataObject {
public:
  explicit TDataCurve(TDataObject* AOwner = nullptr);
  ~TDataCurve() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  TDataCurvePointsXY* CurvePre() const { return FCurvePre.get(); }
  // Replaces (and destroys) the pre-processed points, adopting the new ones.
  virtual void SetCurvePre(std::unique_ptr<TDataCurvePointsXY> AValue) = 0;

protected:
  // Adopts AValue as the new CurvePre (owner, child callback); a null value becomes an empty pair.
  void ReplaceCurvePre(std::unique_ptr<TDataCurvePointsXY> AValue);
  virtual void ChildDataChange(const TDataMessage& AMessage) = 0;
  TDataChangeNotifyEvent ChildHandler() {
    return [this](const TDataMessage& AMessage) { ChildDataChange(AMessage); };
  }

  std::unique_ptr<TDataCurvePointsXY> FCurvePre;
};

class TDataCurveSource : public TDataCurve, public IDataCurveSource {
public:
  explicit TDataCurveSource(TDataObject* AOwner = nullptr);
  ~TDataCurveSource() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  const std::string& Name() const { return FName; }
  // Raises EDataCurves "Name must be unique and non-empty"; empty values are ignored while loading.
  void SetName(std::string AValue) override;
  std::string GetName() const override { return FName; }
  TDataCurvePointsXY* CurveSource() const { return FCurveSource.get(); }
  TDataCurvePointsXY* GetCurveSource() const override { return FCurveSource.get(); }
  TDataAlgorithmPreList* AlgorithmsPreList() const { return FAlgorithmsPreList.get(); }
  TDataAlgorithmPreList* GetAlgorithmsPreList() const override { return FAlgorithmsPreList.get(); }
  // For the class metadata: the persisted sub-objects are read in place.
  void SetCurveSource(std::unique_ptr<TDataCurvePointsXY> AValue);
  void SetAlgorithmsPreList(std::unique_ptr<TDataAlgorithmPreList> AValue);

  void SetCurvePre(std::unique_ptr<TDataCurvePointsXY> AValue) override;

  // Aggregates over this curve's curve zones in every zone of the document.
  TCheckState Visible() { return GetVisible(); }
  TCheckState Processed() { return GetProcessed(); }
  TCheckState Selected() { return GetSelected(); }
  TCheckState GetVisible() override;
  TCheckState GetProcessed() override;
  TCheckState GetSelected() override;
  void SetVisible(TCheckState AValue) override;
  void SetProcessed(TCheckState AValue) override;
  void SetSelected(TCheckState AValue) override;
  // Recomputes one aggregate at a curve zone's request and reports a change.
  void RefreshState(TCurveStateKind AKind);
  // The aggregate for a caller that knows the curve's positions (no search); refreshes the cache.
  TCheckState StateAt(TCurveStateKind AKind, int AExpIndex, int ACurveIndex);

  // The whole-curve pre-processing: CurvePre from CurveSource through AlgorithmsPreList.
  void ProcessDataPre() override;

  void BeginUpdate() override;
  void EndUpdate() override;
  void ReadData(TDataReader& AReader) override;

  // The list that holds it, the experiment of that list, and their positions; null / -1 outside.
  TDataCurveSourceList* OwnerList() const;
  TDataExp* OwnerExp() const;
  TDataZoneList* Zones() const;

protected:
  void ChildDataChange(const TDataMessage& AMessage) override;

private:
  TCheckState ComputeState(TCurveStateKind AKind) const;
  TCheckState ComputeStateAt(TCurveStateKind AKind, int AExpIndex, int ACurveIndex) const;

  uint16_t FStaticID;
  std::string FName;
  std::unique_ptr<TDataCurvePointsXY> FCurveSource;
  std::unique_ptr<TDataAlgorithmPreList> FAlgorithmsPreList;
  TCheckState FVisible = csUnchecked;
  TCheckState FProcessed = csUnchecked;
  TCheckState FSelected = csUnchecked;
  bool FNeedProcessPre = false;  // the measured points changed inside the curve's own bracket
};

// A source curve offered by an import handler; never persisted.
class TDataCurveImport : public TDataCurveSource, public IDataCurveImport {
public:
  explicit TDataCurveImport(TDataObject* AOwner = nullptr) : TDataCurveSource(AOwner) {}

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  // The user's choice, a plain stored value.
  TCheckState GetSelected() override { return FImportSelected; }
  void SetSelected(TCheckState AValue) override { FImportSelected = AValue; }
  int32_t GetExpIndex() const override { return FExpIndex; }
  void SetExpIndex(int32_t AValue) override { FExpIndex = AValue; }
  // The curve's name while no experiment name was given.
  std::string GetExpName() const override { return FExpName.empty() ? Name() : FExpName; }
  void SetExpName(std::string AValue) override { FExpName = std::move(AValue); }

  // The rest of IDataCurveSource as the source curve has it.
  void SetCurvePre(std::unique_ptr<TDataCurvePointsXY> AValue) override { TDataCurveSource::SetCurvePre(std::move(AValue)); }
  TDataCurvePointsXY* GetCurveSource() const override { return TDataCurveSource::GetCurveSource(); }
  TDataAlgorithmPreList* GetAlgorithmsPreList() const override { return TDataCurveSource::GetAlgorithmsPreList(); }
  void SetVisible(TCheckState AValue) override { TDataCurveSource::SetVisible(AValue); }
  TCheckState GetVisible() override { return TDataCurveSource::GetVisible(); }
  void SetProcessed(TCheckState AValue) override { TDataCurveSource::SetProcessed(AValue); }
  TCheckState GetProcessed() override { return TDataCurveSource::GetProcessed(); }
  std::string GetName() const override { return TDataCurveSource::GetName(); }
  void SetName(std::string AValue) override { TDataCurveSource::SetName(std::move(AValue)); }
  void ProcessDataPre() override { TDataCurveSource::ProcessDataPre(); }
  void BeginUpdate() override { TDataCurveSource::BeginUpdate(); }
  void EndUpdate() override { TDataCurveSource::EndUpdate(); }

private:
  TCheckState FImportSelected = csUnchecked;
  int32_t FExpIndex = 0;
  std::string FExpName;
};

// The curves of one experiment. Add, Insert, AddNew, InsertNew and Delete keep the zones in step;
// the filers and merging use the base operations and get none of that.
class TDataCurveSourceList : public TDataObjectList {
public:
  explicit TDataCurveSourceList(TDataObject* AOwner = nullptr);

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  const TClassInfo& ItemClass() const override { return TDataCurveSource::ClassInfo(); }

  TDataCurveSource* Items(int AIndex) const { return static_cast<TDataCurveSource*>(GetItem(AIndex)); }
  // The document's zone list while the experiment is in a document, else null.
  TDataZoneList* Zones() const { return FZones; }
  void SetZones(TDataZoneList* AValue) { FZones = AValue; }

  // Raises EDataCurves "Bad curve duplicate..." (nothing added) when the X grid differs from the
  // first curve's; the error of its whole-curve smoothing takes the curve out again. On success the
  // list owns ACurve; on failure the caller still does (the unique_ptr forms destroy it).
  int Add(TDataCurveSource* ACurve);
  void Insert(int AIndex, TDataCurveSource* ACurve);
  int Add(std::unique_ptr<TDataCurveSource> ACurve);
  void Insert(int AIndex, std::unique_ptr<TDataCurveSource> ACurve);
  // A new curve on the first curve's X grid (Y zero).
  TDataCurveSource* AddNew();
  TDataCurveSource* InsertNew(int AIndex);
  void Delete(int AIndex);

  bool IsUniqueName(const std::string& AName, int AToIndex) const;
  TDataExp* OwnerExp() const;
  TDataExpList* OwnerExpList() const;

  // A bracket of the list also holds back the averages of this experiment's curve zones in every
  // zone: adding n curves recounts each average once.
  void BeginUpdate() override;
  void EndUpdate() override;

  void ReadData(TDataReader& AReader) override;
  void ItemDataChange(const TDataMessage& AMessage) override;

private:
  void CheckGrid(const TDataCurveSource& ACurve) const;
  // The document side of an add: curve zones in every zone, the template, processing, the name.
  void CurveAdded(int AIndex, TDataCurveSource* ACurve, bool AInserted);
  std::unique_ptr<TDataCurveSource> NewOnGrid() const;
  // AAction on the curve zone list of this experiment in every zone.
  template <typename F>
  void ForEachCurveZoneList(F AAction) const;

  uint16_t FOwnStaticID;
  TDataZoneList* FZones = nullptr;
};

class TDataCurveZone : public TDataCurve {
public:
  explicit TDataCurveZone(TDataObject* AOwner = nullptr);
  ~TDataCurveZone() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  // The name of the source curve at the same position, or "Curve <UniqueID>" outside a document.
  virtual std::string GetName() const;
  std::string Name() const { return GetName(); }
  // Stores nothing: announces the name (code 6).
  virtual void SetName(std::string AValue);

  void SetCurvePre(std::unique_ptr<TDataCurvePointsXY> AValue) override;
  TDataCurvePointsXY* CurveZoneBase() const { return FCurveZoneBase.get(); }
  void SetCurveZoneBase(std::unique_ptr<TDataCurvePointsXY> AValue);
  TDataCurvePointsXY* CurveZoneDiff() const { return FCurveZoneDiff.get(); }
  void SetCurveZoneDiff(std::unique_ptr<TDataCurvePointsXY> AValue);
  TDataMarker* Marker() const { return FMarker.get(); }
  void SetMarker(std::unique_ptr<TDataMarker> AValue);
  TDataCurvePointsXY* ConjPoints() const { return FConjPoints.get(); }
  void SetConjPoints(std::unique_ptr<TDataCurvePointsXY> AValue);

  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue);
  bool Processed() const { return FProcessed; }
  void SetProcessed(bool AValue);
  // Only while processed.
  bool Selected() const { return FSelected; }
  void SetSelected(bool AValue);
  const std::string& ErrorMessage() const { return FErrorMessage; }
  void SetErrorMessage(std::string AValue);
  TDataCurveZoneErrorType ErrorState() const { return FErrorState; }
  void SetErrorState(TDataCurveZoneErrorType AValue);
  std::string ErrorStateString() const { return ErrorStateText(FErrorState); }
  TSignalType SignalType() const { return FSignalType; }
  void SetSignalType(TSignalType AValue);

  TDataAlgorithmPost* AlgBaseLine() const { return FAlgBaseLine.get(); }
  void SetAlgBaseLine(std::unique_ptr<TDataAlgorithmPost> AValue);
  TDataAlgorithmPost* AlgPeakParams() const { return FAlgPeakParams.get(); }
  void SetAlgPeakParams(std::unique_ptr<TDataAlgorithmPost> AValue);
  TDataStatMoments* StatMoments() const { return FStatMoments.get(); }
  void SetStatMoments(std::unique_ptr<TDataStatMoments> AValue);
  TDataPeakContourParams* PeakContourParams() const { return FPeakContourParams.get(); }
  void SetPeakContourParams(std::unique_ptr<TDataPeakContourParams> AValue);
  TDataPeakFrameParams* PeakFrameParams() const { return FPeakFrameParams.get(); }
  void SetPeakFrameParams(std::unique_ptr<TDataPeakFrameParams> AValue);

  // The zone (a TDataZone) this curve zone belongs to; a reference.
  TDataObject* Zone() const { return FZone; }
  void SetZone(TDataObject* AValue) { FZone = AValue; }
  TDataZone* OwnerZone() const;
  TDataCurveZoneList* OwnerList() const;
  TDataExpZone* OwnerExpZone() const;
  // The source curve at the same experiment and curve position, or null.
  TDataCurveSource* SourceCurve() const;
  TDataStore* DataStore() const;

  // A new pair: the zone source built from the raw source curve (the average: its CurveZoneSrc).
  virtual std::unique_ptr<TDataCurvePointsXY> GetCurveZoneSource();
  std::unique_ptr<TDataCurvePointsXY> CurveZoneSource() { return GetCurveZoneSource(); }
  // The source (raw, or the whole-curve smoothed one when the zone asks for it) cut to the zone and
  // transformed; errors are recorded on this curve zone and an empty or partial result returned.
  std::unique_ptr<TDataCurvePointsXY> BuildCurveZoneSource(bool AUsePreSource);
  // The zone source as views into the raw source curve (at AExpIndex, ACurveIndex) when it is a plain
  // cut (no transformation, a source present); false otherwise, and the caller builds it.
  bool ZoneSourceView(int AExpIndex, int ACurveIndex, std::span<const double>& AX, std::span<const double>& AY) const;
  // CurvePre := BuildCurveZoneSource (true), inside a bracket of CurvePre (written in place).
  void SetCurveZonePreFromSource();

  // Base line and peak parameters, starting at AFrom; errors are recorded, never raised.
  void ProcessDataFrom(TAlgorithmPostType AFrom);
  void ProcessDataAll() { ProcessDataFrom(aptDefault); }
  void ClearPostStage(TAlgorithmPostType AStage);
  void ClearPostResults();
  bool CanRecalcBaseLine() const;
  bool CanRecalcPeakParams() const;
  // CurveZoneDiff := CurvePre - CurveZoneBase when both have the same number of points.
  void CountDiff();
  bool NeedCountDiff() const { return FNeedCountDiff; }
  // True while the bracket of a base line and peak parameter run closes: such a run changes neither
  // the zone source nor CurvePre, so the averages of the list need no recount for it.
  bool PostOnlyBracket() const { return FPostOnlyBracket; }

  void ClearError() { SetError(etNoError, std::string()); }
  void SetError(TDataCurveZoneErrorType AErrorType, std::string AErrorMes);

  void BeginUpdate() override;
  void EndUpdate() override;

  // Every persisted property of a like curve zone (algorithms cloned, results copied).
  void CopyPropsFrom(TDataObject& ASource) override;
  // The difference curve is read as stored.
  void ReadData(TDataReader& AReader) override;

protected:
  void ChildDataChange(const TDataMessage& AMessage) override;
  // Stores the difference curve's need and recomputes it unless updating.
  void DiffSourceChanged();
  uint16_t StaticID() const { return FStaticID; }

private:
  template <typename T>
  void ReplaceOwned(std::unique_ptr<T>& AField, std::unique_ptr<T> AValue, int32_t ACode);
  void AskSourceRefresh(TCurveStateKind AKind);
  // ATarget := the zone source (see BuildCurveZoneSource); empty when there is none.
  void FillCurveZoneSource(TDataCurvePointsXY& ATarget, bool AUsePreSource);

  uint16_t FStaticID;
  std::unique_ptr<TDataMarker> FMarker;
  std::unique_ptr<TDataCurvePointsXY> FCurveZoneBase;
  std::unique_ptr<TDataCurvePointsXY> FCurveZoneDiff;
  TDataObject* FZone = nullptr;
  bool FVisible = true;
  bool FProcessed = true;
  bool FSelected = false;
  TSignalType FSignalType = stPeak;
  TDataCurveZoneErrorType FErrorState = etNoError;
  std::string FErrorMessage;
  std::unique_ptr<TDataAlgorithmPost> FAlgBaseLine;
  std::unique_ptr<TDataAlgorithmPost> FAlgPeakParams;
  std::unique_ptr<TDataStatMoments> FStatMoments;
  std::unique_ptr<TDataPeakContourParams> FPeakContourParams;
  std::unique_ptr<TDataPeakFrameParams> FPeakFrameParams;
  std::unique_ptr<TDataCurvePointsXY> FConjPoints;
  bool FNeedCountDiff = false;
  bool FPostOnlyBracket = false;
};

// The average of a curve zone list's members; sends its messages as a curve zone.
class TDataCurveZoneAverage : public TDataCurveZone {
public:
  explicit TDataCurveZoneAverage(TDataObject* AOwner = nullptr);
  ~TDataCurveZoneAverage() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  std::string GetName() const override { return SDataCurvesAverageName; }
  std::unique_ptr<TDataCurvePointsXY> GetCurveZoneSource() override;

  // The averaged zone source; a change is reported as the zone source's (-101).
  TDataCurvePointsXY* CurveZoneSrc() const { return FCurveZoneSrc.get(); }
  void SetCurveZoneSrc(std::unique_ptr<TDataCurvePointsXY> AValue);
  bool Loaded() const { return FLoaded; }
  void SetLoaded(bool AValue) { FLoaded = AValue; }

  void ReadData(TDataReader& AReader) override;

protected:
  void ChildDataChange(const TDataMessage& AMessage) override;

private:
  uint16_t FAncestorStaticID;
  std::unique_ptr<TDataCurvePointsXY> FCurveZoneSrc;
  bool FLoaded = false;
};

class TDataCurveZoneList : public TDataObjectList {
public:
  explicit TDataCurveZoneList(TDataObject* AOwner = nullptr);
  ~TDataCurveZoneList() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  const TClassInfo& ItemClass() const override { return TDataCurveZone::ClassInfo(); }

  TDataCurveZone* Items(int AIndex) const { return static_cast<TDataCurveZone*>(GetItem(AIndex)); }
  TDataCurveZoneAverage* CurveAverage() const { return FCurveAverage.get(); }
  // For the class metadata: the average is read in place.
  void SetCurveAverage(std::unique_ptr<TDataCurveZoneAverage> AValue);

  // Setting the zone also sets the average's and every member's.
  TDataObject* Zone() const { return FZone; }
  void SetZone(TDataObject* AValue);

  int Add(TDataCurveZone* ACurveZone);
  void Insert(int AIndex, TDataCurveZone* ACurveZone);
  TDataCurveZone* AddNew();
  TDataCurveZone* InsertNew(int AIndex);
  void Delete(int AIndex);

  // Nested: the average is recounted once, when the outermost lock goes.
  void LockAverage() { ++FLockCount; }
  void UnlockAverage();
  bool AverageLocked() const { return FLockCount > 0; }
  void UpdateAverage();
  // The averaged zone source and smoothed curve (then the average's post-processing).
  void CountAverageSrc();
  void CountAveragePre();
  bool NeedCountAverageSrc() const { return FNeedCountAverageSrc; }
  bool NeedCountAveragePre() const { return FNeedCountAveragePre; }
  // Counts of the recounts made, for tests and benchmarks of the batching.
  int AverageSrcCounts() const { return FAverageSrcCounts; }
  int AveragePreCounts() const { return FAveragePreCounts; }

  void BeginUpdate() override;
  void EndUpdate() override;
  // A bracket like BeginUpdate/EndUpdate that does not hold the average back: for processing the
  // members and then the average inside one bracket, the recount falling within it.
  void BeginProcessing() { BeginUpdateAs(FOwnStaticID); }
  void EndProcessing() { EndUpdateAs(FOwnStaticID); }
  void ReadData(TDataReader& AReader) override;
  // After a document load: an average missing from the file takes the first member's zone source.
  void CompleteLoad();
  void ItemDataChange(const TDataMessage& AMessage) override;

private:
  void AverageDataChange(const TDataMessage& AMessage);
  void MembersChanged();

  uint16_t FOwnStaticID;
  TDataObject* FZone = nullptr;
  std::unique_ptr<TDataCurveZoneAverage> FCurveAverage;
  uint32_t FLockCount = 0;
  bool FNeedCountAverageSrc = false;
  bool FNeedCountAveragePre = false;
  bool FAverageFromFirstPending = false;
  int FAverageSrcCounts = 0;
  int FAveragePreCounts = 0;
};

// ---- observers ----

class TDataLinkCurveSource : public TDataLink {
public:
  TDataLinkCurveSource();
  TDataCurveSource* DataSourceCurve() const { return static_cast<TDataCurveSource*>(DataSource()); }
  void SetDataSource(TDataCurveSource* AValue) { TDataLink::SetDataSource(AValue); }

  TDataChangeEvent OnNameChange;
  TDataChangeEvent OnVisibleChange;
  TDataChangeEvent OnProcessedChange;
  TDataChangeEvent OnSelectedChange;
  TDataChangeEvent OnCurveSourceChange;
  TDataChangeEvent OnCurvePreChange;
  TDataChangeEvent OnAlgorithmsPreListChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FStaticID;
};

class TDataLinkCurveSourceList : public TDataLinkList {
public:
  TDataLinkCurveSourceList();
  TDataCurveSourceList* DataSourceCurveList() const { return static_cast<TDataCurveSourceList*>(DataSource()); }
  void SetDataSource(TDataCurveSourceList* AValue) { TDataLink::SetDataSource(AValue); }

  TItemChangeEvent OnItemNameChange;
  TItemChangeEvent OnItemVisibleChange;
  TItemChangeEvent OnItemProcessedChange;
  TItemChangeEvent OnItemSelectedChange;
  TItemChangeEvent OnItemCurveSourceChange;
  TItemChangeEvent OnItemCurvePreChange;
  TItemChangeEvent OnItemAlgorithmsPreListChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FOwnStaticID;
};

class TDataLinkCurveZone : public TDataLink {
public:
  TDataLinkCurveZone();
  TDataCurveZone* DataSourceCurveZone() const { return static_cast<TDataCurveZone*>(DataSource()); }
  void SetDataSource(TDataCurveZone* AValue) { TDataLink::SetDataSource(AValue); }

  TDataChangeEvent OnNameChange;
  TDataChangeEvent OnCurveZoneSourceChange;
  TDataChangeEvent OnCurvePreChange;
  TDataChangeEvent OnVisibleChange;
  TDataChangeEvent OnProcessedChange;
  TDataChangeEvent OnSelectedChange;
  TDataChangeEvent OnCurveZoneBaseChange;
  TDataChangeEvent OnCurveZoneDiffChange;
  TDataChangeEvent OnMarkerChange;
  TDataChangeEvent OnErrorMessageChange;
  TDataChangeEvent OnErrorStateChange;
  TDataChangeEvent OnSignalTypeChange;
  TDataChangeEvent OnAlgBaseLineChange;
  TDataChangeEvent OnAlgPeakParamsChange;
  TDataChangeEvent OnStatMomentsChange;
  TDataChangeEvent OnPeakContourParamsChange;
  TDataChangeEvent OnPeakFrameParamsChange;
  TDataChangeEvent OnConjPointsChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FStaticID;
};

class TDataLinkCurveZoneList : public TDataLinkList {
public:
  TDataLinkCurveZoneList();
  TDataCurveZoneList* DataSourceCurveZoneList() const { return static_cast<TDataCurveZoneList*>(DataSource()); }
  void SetDataSource(TDataCurveZoneList* AValue) { TDataLink::SetDataSource(AValue); }

  TItemChangeEvent OnItemCurveZoneSourceChange;
  TItemChangeEvent OnItemCurvePreChange;
  TItemChangeEvent OnItemVisibleChange;
  TItemChangeEvent OnItemProcessedChange;
  TItemChangeEvent OnItemSelectedChange;
  TItemChangeEvent OnItemCurveZoneBaseChange;
  TItemChangeEvent OnItemCurveZoneDiffChange;
  TItemChangeEvent OnItemMarkerChange;
  TItemChangeEvent OnItemErrorMessageChange;
  TItemChangeEvent OnItemErrorStateChange;
  TItemChangeEvent OnItemSignalTypeChange;
  TItemChangeEvent OnItemAlgBaseLineChange;
  TItemChangeEvent OnItemAlgPeakParamsChange;
  TItemChangeEvent OnItemStatMomentsChange;
  TItemChangeEvent OnItemPeakContourParamsChange;
  TItemChangeEvent OnItemPeakFrameParamsChange;
  TItemChangeEvent OnItemConjPointsChange;
  TDataChangeEvent OnCurveAverageChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FOwnStaticID;
};

}  // namespace vlx
