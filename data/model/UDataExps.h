// Experiments and experiment zones. An experiment is one measurement run: its curves on one X grid
// and its parameter values. An experiment zone is where one zone meets one experiment: it owns that
// experiment's curve zones in the zone, their average and the post-processing templates. Experiment
// zone i of every zone belongs to experiment i and carries its identity.
#pragma once

#include "UDataObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vlx {

class TDataAlgorithmPost;
class TDataAlgorithmPreList;
class TDataCurveSourceList;
class TDataCurveZoneList;
class TDataExpList;
class TDataExpZoneList;
class TDataParamDeclList;
class TDataParamValueList;
class TDataStore;
class TDataZone;
class TDataZoneList;
enum TAlgorithmPostType : uint8_t;

class EDataExp : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SDataExpNameNotUnique = "Name must be unique and non-empty";
inline constexpr const char* SDataExpDefaultName = "Experiment %u";

// Message codes of an experiment.
inline constexpr int32_t pcExpCurvesSource = 1;
inline constexpr int32_t pcExpName = 2;
inline constexpr int32_t pcExpParamValueList = 4;
inline constexpr int32_t pcExpVisible = -101;
inline constexpr int32_t pcExpProcessed = -102;
inline constexpr int32_t pcExpSelected = -103;
// Message codes of the experiment list; items' codes are forwarded as code + 205.
inline constexpr int32_t pcExpListOriginLinesVisible = 1;
inline constexpr int32_t pcExpListSmoothedLinesVisible = 2;
inline constexpr int32_t pcExpListCurvesShiftEnabled = 3;
inline constexpr int32_t pcExpListCurvesShift = 4;
inline constexpr int32_t pcExpListParamDeclList = 5;
inline constexpr int32_t pcExpListVisible = -101;
inline constexpr int32_t pcExpListProcessed = -102;
inline constexpr int32_t pcExpListSelected = -103;
inline constexpr int32_t pcExpListAlgorithmsPreList = -104;
inline constexpr int32_t ExpListItemOffset = 205;
// Message codes of an experiment zone.
inline constexpr int32_t pcExpZoneCurvesZone = 1;
inline constexpr int32_t pcExpZoneName = 2;
inline constexpr int32_t pcExpZoneVisible = -101;
inline constexpr int32_t pcExpZoneProcessed = -102;
inline constexpr int32_t pcExpZoneSelected = -103;
inline constexpr int32_t pcExpZoneAlgBaseLine = -104;
inline constexpr int32_t pcExpZoneAlgPeakParams = -105;
// The experiment zone list: code 1 is the background index; items' codes are forwarded as code + 201.
inline constexpr int32_t pcExpZoneListFoneExpIndex = 1;
inline constexpr int32_t ExpZoneListItemOffset = 201;

class TDataExp : public TDataObject {
public:
  explicit TDataExp(TDataObject* AOwner = nullptr);
  ~TDataExp() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  const std::string& Name() const { return FName; }
  // Raises EDataExp "Name must be unique and non-empty"; empty values are ignored while loading.
  void SetName(std::string AValue);
  TDataCurveSourceList* CurvesSource() const { return FCurvesSource.get(); }
  TDataParamValueList* ParamValueList() const { return FParamValueList.get(); }
  // For the class metadata: the persisted sub-objects are read in place.
  void SetCurvesSource(std::unique_ptr<TDataCurveSourceList> AValue);
  void SetParamValueList(std::unique_ptr<TDataParamValueList> AValue);

  // The document's zone list; null outside a document. Setting it sets the curve list's too.
  TDataZoneList* Zones() const { return FZones; }
  void SetZones(TDataZoneList* AValue);
  TDataExpList* OwnerList() const;
  TDataStore* DataStore() const;

  TCheckState Visible();
  TCheckState Processed();
  TCheckState Selected();
  void SetVisible(TCheckState AValue);
  void SetProcessed(TCheckState AValue);
  void SetSelected(TCheckState AValue);
  bool MultiZoneSelection() const;

  // Merges the parameter values and copies the name.
  void CopyPropsFrom(TDataObject& ASource) override;

private:
  friend class TDataExpList;
  enum class TKind { Visible, Processed, Selected };
  TCheckState Compute(TKind AKind);
  TCheckState& Cache(TKind AKind);
  // Recomputes one aggregate and reports it when it changed (or was grayed).
  void Refresh(TKind AKind);
  void SetFlag(TKind AKind, TCheckState AValue);
  void ChildDataChange(const TDataMessage& AMessage);

  uint16_t FStaticID;
  std::string FName;
  std::unique_ptr<TDataCurveSourceList> FCurvesSource;
  TDataZoneList* FZones = nullptr;
  TCheckState FVisible = csUnchecked;
  TCheckState FProcessed = csUnchecked;
  TCheckState FSelected = csUnchecked;
  std::unique_ptr<TDataParamValueList> FParamValueList;
};

class TDataExpList : public TDataObjectList {
public:
  explicit TDataExpList(TDataObject* AOwner = nullptr);
  ~TDataExpList() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  const TClassInfo& ItemClass() const override { return TDataExp::ClassInfo(); }

  TDataExp* Items(int AIndex) const { return static_cast<TDataExp*>(GetItem(AIndex)); }
  TDataZoneList* Zones() const { return FZones; }
  void SetZones(TDataZoneList* AValue) { FZones = AValue; }
  TDataStore* DataStore() const;

  // Experiments come with an experiment zone in every zone; they are named "Experiment N".
  // On success the list owns AExp; if it is refused the caller still does.
  int Add(TDataExp* AExp);
  void Insert(int AIndex, TDataExp* AExp);
  TDataExp* AddNew();
  TDataExp* InsertNew(int AIndex);
  // The experiment zones at AIndex go first.
  void Delete(int AIndex);
  bool IsUniqueName(const std::string& AName, int AToIndex) const;

  TCheckState Visible();
  TCheckState Processed();
  TCheckState Selected();
  void SetVisible(TCheckState AValue);
  void SetProcessed(TCheckState AValue);
  void SetSelected(TCheckState AValue);
  bool IgnoreMZS() const { return FIgnoreMZS; }
  void SetIgnoreMZS(bool AValue) { FIgnoreMZS = AValue; }
  bool MultiZoneSelection() const;

  bool OriginLinesVisible() const { return FOriginLinesVisible; }
  void SetOriginLinesVisible(bool AValue);
  bool SmoothedLinesVisible() const { return FSmoothedLinesVisible; }
  void SetSmoothedLinesVisible(bool AValue);
  bool CurvesShiftEnabled() const { return FCurvesShiftEnabled; }
  void SetCurvesShiftEnabled(bool AValue);
  int32_t CurvesShift() const { return FCurvesShift; }
  void SetCurvesShift(int32_t AValue);
  TDataParamDeclList* ParamDeclList() const { return FParamDeclList.get(); }
  void SetParamDeclList(std::unique_ptr<TDataParamDeclList> AValue);
  // The whole-curve pre-processing template every curve copies; not persisted.
  TDataAlgorithmPreList* AlgorithmsPreList() const { return FAlgorithmsPreList.get(); }

  // Every curve takes the template and runs its whole-curve pre-processing.
  void ProcessDataPre();

  void ReadData(TDataReader& AReader) override;
  void MergeListFrom(TDataObjectList& ASourceList) override;
  void ItemDataChange(const TDataMessage& AMessage) override;
  // Recomputes the list aggregates after an experiment reported one of its own.
  void RefreshAggregates(int32_t AItemCode);

private:
  void ChildDataChange(const TDataMessage& AMessage);
  void Connect(TDataExp* AExp);
  void ExpAdded(int AIndex, TDataExp* AExp, bool AInserted);
  void RepairNames();

  uint16_t FOwnStaticID;
  TDataZoneList* FZones = nullptr;
  TCheckState FVisible = csUnchecked;
  TCheckState FProcessed = csUnchecked;
  TCheckState FSelected = csUnchecked;
  std::unique_ptr<TDataAlgorithmPreList> FAlgorithmsPreList;
  bool FOriginLinesVisible = true;
  bool FSmoothedLinesVisible = false;
  bool FCurvesShiftEnabled = false;
  int32_t FCurvesShift = 0;
  std::unique_ptr<TDataParamDeclList> FParamDeclList;
  bool FIgnoreMZS = false;
};

class TDataExpZone : public TDataObject {
public:
  explicit TDataExpZone(TDataObject* AOwner = nullptr);
  ~TDataExpZone() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  // The name of the experiment at the same position, or "Experiment <UniqueID>" outside a document.
  std::string Name() const;
  // Stores nothing: announces the name (code 2).
  void SetName(std::string AValue);
  TDataCurveZoneList* CurvesZone() const { return FCurvesZone.get(); }
  void SetCurvesZone(std::unique_ptr<TDataCurveZoneList> AValue);
  // The zone (a TDataZone); setting it sets the curve zone list's (and so every curve zone's).
  TDataObject* Zone() const { return FZone; }
  void SetZone(TDataObject* AValue);
  TDataZone* OwnerZone() const;
  TDataExpZoneList* OwnerList() const;
  TDataStore* DataStore() const;
  bool AverageOnly() const;

  TCheckState Visible();
  TCheckState Processed();
  TCheckState Selected();
  void SetVisible(TCheckState AValue);
  void SetProcessed(TCheckState AValue);
  void SetSelected(TCheckState AValue);

  // Templates: setting one gives every curve zone and the average a clone (none removes them).
  TDataAlgorithmPost* AlgBaseLine() const { return FAlgBaseLine.get(); }
  void SetAlgBaseLine(std::unique_ptr<TDataAlgorithmPost> AValue);
  TDataAlgorithmPost* AlgPeakParams() const { return FAlgPeakParams.get(); }
  void SetAlgPeakParams(std::unique_ptr<TDataAlgorithmPost> AValue);
  // Rebuilds the templates from the first curve zone without touching the curve zones.
  void FormTemplatesFromCurveZones();

  void ProcessDataFromCurve(int ACurveIndex, TAlgorithmPostType AFrom);
  void ProcessDataAllCurve(int ACurveIndex);
  void ProcessDataFrom(TAlgorithmPostType AFrom);
  void ProcessDataAll();

  void ReadData(TDataReader& AReader) override;

private:
  enum class TKind { Visible, Processed, Selected };
  TCheckState Compute(TKind AKind) const;
  TCheckState& Cache(TKind AKind);
  void SetTemplate(std::unique_ptr<TDataAlgorithmPost>& AField, std::unique_ptr<TDataAlgorithmPost> AValue,
                   bool ABaseLine);
  // Every curve zone and the average get a clone of the template (or lose theirs).
  void PropagateTemplate(bool ABaseLine);
  void ChildDataChange(const TDataMessage& AMessage);

  uint16_t FStaticID;
  TDataObject* FZone = nullptr;
  std::unique_ptr<TDataCurveZoneList> FCurvesZone;
  TCheckState FVisible = csUnchecked;
  TCheckState FProcessed = csUnchecked;
  TCheckState FSelected = csUnchecked;
  std::unique_ptr<TDataAlgorithmPost> FAlgBaseLine;
  std::unique_ptr<TDataAlgorithmPost> FAlgPeakParams;
  bool FFormAlgPostFlag = false;
};

class TDataExpZoneList : public TDataObjectList {
public:
  explicit TDataExpZoneList(TDataObject* AOwner = nullptr);

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  const TClassInfo& ItemClass() const override { return TDataExpZone::ClassInfo(); }

  TDataExpZone* Items(int AIndex) const { return static_cast<TDataExpZone*>(GetItem(AIndex)); }
  TDataObject* Zone() const { return FZone; }
  void SetZone(TDataObject* AValue) { FZone = AValue; }
  TDataZone* OwnerZone() const;

  int Add(TDataExpZone* AExpZone);
  void Insert(int AIndex, TDataExpZone* AExpZone);
  TDataExpZone* AddNew();
  TDataExpZone* InsertNew(int AIndex);
  void Delete(int AIndex);

  // The background experiment zone: -1 for none; outside loading, values outside -1..Count-1 are
  // ignored. It is tracked by identity across inserts and deletes.
  int32_t FoneExpIndex() const { return FFoneExpIndex; }
  void SetFoneExpIndex(int32_t AValue);
  TDataExpZone* FoneExp() const;
  void SetFoneExp(TDataExpZone* AValue);
  uint32_t FoneUniqueID() const { return FFoneUniqueID; }

  // Every experiment zone takes the identity of the experiment at its position.
  void SynchronizeUniqueID();
  // The background index follows its identity (after the list was rebuilt).
  void RefindFone();
  // Keeps the experiment zones of the experiments by identity, makes empty ones for new
  // experiments and drops those of experiments that are gone.
  void AlignWithExps();

  void ReadData(TDataReader& AReader) override;
  void ItemDataChange(const TDataMessage& AMessage) override;

private:
  void Attach(TDataExpZone* AExpZone);

  uint16_t FOwnStaticID;
  TDataObject* FZone = nullptr;
  int32_t FFoneExpIndex = -1;
  uint32_t FFoneUniqueID = 0;
};

// ---- observers ----

class TDataLinkExp : public TDataLink {
public:
  TDataLinkExp();
  TDataExp* DataSourceExp() const { return static_cast<TDataExp*>(DataSource()); }
  void SetDataSource(TDataExp* AValue) { TDataLink::SetDataSource(AValue); }

  TDataChangeEvent OnNameChange;
  TDataChangeEvent OnCurvesSourceChange;
  TDataChangeEvent OnParamValueListChange;
  TDataChangeEvent OnVisibleChange;
  TDataChangeEvent OnProcessedChange;
  TDataChangeEvent OnSelectedChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FStaticID;
};

class TDataLinkExpList : public TDataLinkList {
public:
  TDataLinkExpList();
  TDataExpList* DataSourceExpList() const { return static_cast<TDataExpList*>(DataSource()); }
  void SetDataSource(TDataExpList* AValue) { TDataLink::SetDataSource(AValue); }

  TItemChangeEvent OnItemCurvesSourceChange;
  TItemChangeEvent OnItemNameChange;
  TItemChangeEvent OnItemParamValueListChange;
  TItemChangeEvent OnItemVisibleChange;
  TItemChangeEvent OnItemProcessedChange;
  TItemChangeEvent OnItemSelectedChange;
  TListChangeEvent OnVisibleChange;
  TListChangeEvent OnProcessedChange;
  TListChangeEvent OnSelectedChange;
  TListChangeEvent OnOriginLinesVisibleChange;
  TListChangeEvent OnSmoothedLinesVisibleChange;
  TListChangeEvent OnCurvesShiftEnabledChange;
  TListChangeEvent OnCurvesShiftChange;
  TListChangeEvent OnAlgorithmsPreListChange;
  TListChangeEvent OnParamDeclListChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FOwnStaticID;
};

class TDataLinkExpZone : public TDataLink {
public:
  TDataLinkExpZone();
  TDataExpZone* DataSourceExpZone() const { return static_cast<TDataExpZone*>(DataSource()); }
  void SetDataSource(TDataExpZone* AValue) { TDataLink::SetDataSource(AValue); }

  TDataChangeEvent OnCurvesZoneChange;
  TDataChangeEvent OnVisibleChange;
  TDataChangeEvent OnProcessedChange;
  TDataChangeEvent OnSelectedChange;
  TDataChangeEvent OnNameChange;
  TDataChangeEvent OnAlgBaseLineChange;
  TDataChangeEvent OnAlgPeakParamsChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FStaticID;
};

class TDataLinkExpZoneList : public TDataLinkList {
public:
  TDataLinkExpZoneList();
  TDataExpZoneList* DataSourceExpZoneList() const { return static_cast<TDataExpZoneList*>(DataSource()); }
  void SetDataSource(TDataExpZoneList* AValue) { TDataLink::SetDataSource(AValue); }

  TItemChangeEvent OnItemCurvesZoneChange;
  TItemChangeEvent OnItemNameChange;
  TItemChangeEvent OnItemVisibleChange;
  TItemChangeEvent OnItemProcessedChange;
  TItemChangeEvent OnItemSelectedChange;
  TDataChangeEvent OnFoneExpIndexChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FOwnStaticID;
};

}  // namespace vlx
