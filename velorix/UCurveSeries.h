// Document curves as chart series: a tree of small binding objects that mirrors the document's tree
// and keeps the series in step with it through the document's links.
//   whole-curve view: TDataExpListSeries -> TDataCurveSourceSeriesList (per experiment)
//                     -> TDataCurveSeries (per source curve)
//   zone view:        TDataExpZoneListSeries -> TDataCurveZoneSeriesList (per experiment zone)
//                     -> TDataCurveSeries (per curve zone, and one for the average)
// A data change refills only the series whose array changed, and only once somebody looks at it (a
// series that is not shown is marked stale and filled when it is shown). A structural change inside
// an update bracket of a list costs one rebuild, at the end of the bracket.
#pragma once

#include "UChartSeries.h"
#include "UDataCurves.h"
#include "UDataExps.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vlx {

// Where a curve is: the index of its experiment (or experiment zone) and of the curve in it;
// Curv = -1 for an average curve zone; both -2 when the curve is not found.
struct TCurveInd {
  int Exp = -2;
  int Curv = -2;
  friend bool operator==(const TCurveInd&, const TCurveInd&) = default;
};

inline constexpr int CurveNotFound = -2;
inline constexpr int CurveAverageIndex = -1;

// The line flags a view asks for.
struct TLineFlags {
  bool Origin = false, Smoothed = false, Base = false, Diff = false, ConjPoints = false;
  friend bool operator==(const TLineFlags&, const TLineFlags&) = default;
};

// The binding of one curve (source curve, curve zone or average curve zone) to up to five series.
class TDataCurveSeries {
public:
  enum TSeriesKind { skSource, skPre, skBase, skDiff, skConj };
  static constexpr int SeriesKindCount = 5;

  // Flags from the curve (a source curve's check states count as true unless unchecked);
  // Background false; every line flag false; no chart. The curve must exist.
  explicit TDataCurveSeries(TDataCurve& ACurve);
  ~TDataCurveSeries();
  TDataCurveSeries(const TDataCurveSeries&) = delete;
  TDataCurveSeries& operator=(const TDataCurveSeries&) = delete;

  // The bound curve; null once it was destroyed.
  TDataCurve* Curve() const;
  // The curve it was made for, as the series' identity (never read through).
  TDataCurve* SourceUniqueID() const { return FSourceUniqueID; }
  bool ZoneSeries() const { return FZoneSeries; }
  bool AverageSeries() const { return FAverageSeries; }

  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue);
  bool Processed() const { return FProcessed; }
  void SetProcessed(bool AValue);
  bool Selected() const { return FSelected; }
  void SetSelected(bool AValue);
  bool Background() const { return FBackground; }
  void SetBackground(bool AValue);
  bool OriginLinesVisible() const { return FOriginLinesVisible; }
  void SetOriginLinesVisible(bool AValue);
  bool SmoothedLinesVisible() const { return FSmoothedLinesVisible; }
  void SetSmoothedLinesVisible(bool AValue);
  bool BaseLinesVisible() const { return FBaseLinesVisible; }
  void SetBaseLinesVisible(bool AValue);
  bool DiffLinesVisible() const { return FDiffLinesVisible; }
  void SetDiffLinesVisible(bool AValue);
  bool ConjPointsVisible() const { return FConjPointsVisible; }
  void SetConjPointsVisible(bool AValue);
  // All five line flags at once (one display pass).
  void SetLineFlags(const TLineFlags& AValue);
  TChart* Chart() const { return FChart; }
  void SetChart(TChart* AValue);
  int ZOrder() const { return FZOrder; }
  void SetZOrder(int AValue);

  // The series of one kind; null for the kinds a source curve has not (base, diff, conj).
  TFastLineSeriesDL* Series(TSeriesKind AKind) const { return FSeries[AKind].get(); }
  TFastLineSeriesDL* CurveZoneSource() const { return Series(skSource); }
  TFastLineSeriesDL* CurveZonePre() const { return Series(skPre); }
  TFastLineSeriesDL* CurveZoneBase() const { return Series(skBase); }
  TFastLineSeriesDL* CurveZoneDiff() const { return Series(skDiff); }
  TFastLineSeriesDL* ConjPoints() const { return Series(skConj); }
  // Whether ASeries is one of this binding's.
  bool Owns(const TFastLineSeriesDL& ASeries) const;

  // Refill one series from the curve (now when it is shown on a chart, else when it next is).
  void UpdateCurveSource() { Update(skSource); }
  void UpdateCurvePre() { Update(skPre); }
  void UpdateCurveBase() { Update(skBase); }
  void UpdateCurveDiff() { Update(skDiff); }
  void UpdateConjPoints() { Update(skConj); }
  void UpdateAll();
  // Visible, Processed and Selected read again from the curve.
  void ReadFlags();

  void SetOnEnter(const TSeriesEnterEvent& AValue);
  void SetOnLeave(const TSeriesLeaveEvent& AValue);

private:
  void Update(TSeriesKind AKind);
  void Fill(TSeriesKind AKind);
  void ApplyDisplay();
  void ApplyStyle();
  bool ShownRule(TSeriesKind AKind) const;

  TDataCurve* FSourceUniqueID;
  // Follows the curve's lifetime: its source becomes null when the curve is destroyed.
  TDataLink FCurveLink;
  bool FZoneSeries = false;
  bool FAverageSeries = false;
  bool FVisible = false, FProcessed = false, FSelected = false, FBackground = false;
  bool FOriginLinesVisible = false, FSmoothedLinesVisible = false, FBaseLinesVisible = false;
  bool FDiffLinesVisible = false, FConjPointsVisible = false;
  TChart* FChart = nullptr;
  int FZOrder = 0;
  std::array<std::unique_ptr<TFastLineSeriesDL>, SeriesKindCount> FSeries;
};

// The bindings of the source curves of one experiment.
class TDataCurveSourceSeriesList {
public:
  TDataCurveSourceSeriesList();
  ~TDataCurveSourceSeriesList();
  TDataCurveSourceSeriesList(const TDataCurveSourceSeriesList&) = delete;
  TDataCurveSourceSeriesList& operator=(const TDataCurveSourceSeriesList&) = delete;

  // Rebuilds the bindings for the list (null: detached, no bindings).
  void SetDataSource(TDataCurveSourceList* AValue);
  TDataCurveSourceList* DataSource() const { return DataLink.DataSourceCurveList(); }

  int Count() const { return static_cast<int>(FCurves.size()); }
  // Null out of range.
  TDataCurveSeries* GetCurve(int AIndex) const;
  // The index of the binding of ACurve when the list still holds the curve there, else -2.
  int GetDataCurveSource(const TDataCurve* ACurve) const;

  bool OriginLinesVisible() const { return FOriginLinesVisible; }
  void SetOriginLinesVisible(bool AValue);
  bool SmoothedLinesVisible() const { return FSmoothedLinesVisible; }
  void SetSmoothedLinesVisible(bool AValue);
  TChart* Chart() const { return FChart; }
  void SetChart(TChart* AValue);
  // Depth of every binding; -1 at creation.
  int ZOrder() const { return FZOrder; }
  void SetZOrder(int AValue);
  void SetOnHint(const TSeriesLeaveEvent& ALeave, const TSeriesEnterEvent& AEnter);

  TDataLinkCurveSourceList DataLink;

private:
  std::unique_ptr<TDataCurveSeries> NewBinding(int AIndex) const;
  void Rebuild();
  void Insert(int AIndex);
  void Recreate(int AIndex);
  void Remove(int AIndex);
  TDataCurveSourceList* LiveList() const;
  TDataCurveSource* LiveCurve(int AIndex) const;
  TDataCurveSeries* LiveBinding(int AIndex) const;

  std::vector<std::unique_ptr<TDataCurveSeries>> FCurves;
  bool FOriginLinesVisible = false, FSmoothedLinesVisible = false;
  TSeriesEnterEvent FOnEnter;
  TSeriesLeaveEvent FOnLeave;
  int FZOrder = -1;
  TChart* FChart = nullptr;
  bool FRebuilding = false;
};

// The whole-curve view: one TDataCurveSourceSeriesList per experiment of the document.
class TDataExpListSeries {
public:
  TDataExpListSeries();
  ~TDataExpListSeries();
  TDataExpListSeries(const TDataExpListSeries&) = delete;
  TDataExpListSeries& operator=(const TDataExpListSeries&) = delete;

  // Rebuilds for the experiment list (null: detached, no children, both line flags false); the
  // line flags are taken from the experiment list first; the child of experiment i has depth i.
  void SetDataSource(TDataExpList* AValue);
  TDataExpList* DataSource() const { return DataLink.DataSourceExpList(); }

  int Count() const { return static_cast<int>(FExps.size()); }
  // Null out of range.
  TDataCurveSourceSeriesList* GetExpCurves(int AIndex) const;
  // Where the source curve is (checked against the document); -2/-2 when not found.
  TCurveInd GetDataCurveSource(const TDataCurve* ACurve) const;

  // Forward to the document's experiment list (false and 0 without one); a change comes back through
  // its link and is applied to every child.
  bool OriginLinesVisible() const;
  void SetOriginLinesVisible(bool AValue);
  bool SmoothedLinesVisible() const;
  void SetSmoothedLinesVisible(bool AValue);
  bool CurvesShiftEnabled() const;
  void SetCurvesShiftEnabled(bool AValue);
  int CurvesShift() const;
  void SetCurvesShift(int AValue);
  // The experiment-list link's own events.
  void SetOnCurvesShiftEnabledChange(TListChangeEvent AValue) { DataLink.OnCurvesShiftEnabledChange = std::move(AValue); }
  void SetOnCurvesShiftChange(TListChangeEvent AValue) { DataLink.OnCurvesShiftChange = std::move(AValue); }

  TChart* Chart() const { return FChart; }
  void SetChart(TChart* AValue);
  // A curve is under the mouse (its hint is shown).
  bool Entered() const { return FEntered; }

  // The hint handlers every series gets: the chart hint and annotation name the curve.
  void CurveEnter(TFastLineSeriesDL& ASeries, int AX, int AY);
  void CurveLeave(TFastLineSeriesDL& ASeries);

  TDataLinkExpList DataLink;

private:
  std::unique_ptr<TDataCurveSourceSeriesList> NewChild(int AIndex);
  void Rebuild();
  void ApplyFlags(bool AOrigin, bool ASmoothed);
  void RenumberDepths();
  TDataExp* LiveExp(int AIndex) const;

  std::vector<std::unique_ptr<TDataCurveSourceSeriesList>> FExps;
  TChart* FChart = nullptr;
  bool FOriginLinesVisible = false, FSmoothedLinesVisible = false;
  std::string ChartHint;
  bool FEntered = false;
  bool FRebuilding = false;
};

// The bindings of the curve zones of one experiment zone, and of their average.
class TDataCurveZoneSeriesList {
public:
  TDataCurveZoneSeriesList();
  ~TDataCurveZoneSeriesList();
  TDataCurveZoneSeriesList(const TDataCurveZoneSeriesList&) = delete;
  TDataCurveZoneSeriesList& operator=(const TDataCurveZoneSeriesList&) = delete;

  // Rebuilds: first the average's binding, then one per curve zone (null: detached).
  void SetDataSource(TDataCurveZoneList* AValue);
  TDataCurveZoneList* DataSource() const { return DataLink.DataSourceCurveZoneList(); }

  int Count() const { return static_cast<int>(FCurves.size()); }
  // Null out of range.
  TDataCurveSeries* GetCurve(int AIndex) const;
  TDataCurveSeries* Curves(int AIndex) const { return GetCurve(AIndex); }
  TDataCurveSeries* CurveAverage() const { return FCurveAverage.get(); }
  // -1 for the average, the index of the curve zone, or -2 (checked against the document).
  int GetDataCurveZone(const TDataCurve* ACurve) const;

  // True: only the average stays on the chart; false: every binding is on it again.
  bool AverageOnly() const { return FAverageOnly; }
  void SetAverageOnly(bool AValue);
  const TLineFlags& LineFlags() const { return FFlags; }
  void SetLineFlags(const TLineFlags& AValue);
  void SetOriginLinesVisible(bool AValue);
  void SetSmoothedLinesVisible(bool AValue);
  void SetBaseLinesVisible(bool AValue);
  void SetDiffLinesVisible(bool AValue);
  void SetConjPointsVisible(bool AValue);
  // Every curve zone's binding (not the average's) drawn as background.
  bool Fone() const { return FFone; }
  void SetFone(bool AValue);
  int ZOrder() const { return FZOrder; }
  void SetZOrder(int AValue);
  TChart* Chart() const { return FChart; }
  void SetChart(TChart* AValue);
  void SetOnHint(const TSeriesLeaveEvent& ALeave, const TSeriesEnterEvent& AEnter);

  TDataLinkCurveZoneList DataLink;
  TDataLinkCurveZone CurvAverDataLink;

private:
  std::unique_ptr<TDataCurveSeries> NewBinding(TDataCurveZone& ACurve, bool AAverage) const;
  void Rebuild();
  void RebuildAverage();
  void Insert(int AIndex);
  void Recreate(int AIndex);
  void Remove(int AIndex);
  void ApplyToAll(const std::function<void(TDataCurveSeries&)>& AAction);
  TDataCurveZoneList* LiveList() const;
  TDataCurveZone* LiveCurve(int AIndex) const;
  TDataCurveSeries* LiveBinding(int AIndex) const;
  TDataCurveSeries* LiveAverage() const;
  void RequestRelayout() const;

  std::vector<std::unique_ptr<TDataCurveSeries>> FCurves;
  std::unique_ptr<TDataCurveSeries> FCurveAverage;
  bool FAverageOnly = false;
  TLineFlags FFlags;
  bool FFone = false;
  int FZOrder = -1;
  TChart* FChart = nullptr;
  TSeriesEnterEvent FOnEnter;
  TSeriesLeaveEvent FOnLeave;
  bool FRebuilding = false;
};

// The zone view: one TDataCurveZoneSeriesList per experiment zone of the shown zone.
class TDataExpZoneListSeries {
public:
  TDataExpZoneListSeries();
  ~TDataExpZoneListSeries();
  TDataExpZoneListSeries(const TDataExpZoneListSeries&) = delete;
  TDataExpZoneListSeries& operator=(const TDataExpZoneListSeries&) = delete;

  // Rebuilds for the experiment zone list (null: detached); child i has depth i; then the
  // background experiment of the list is applied.
  void SetDataSource(TDataExpZoneList* AValue);
  TDataExpZoneList* DataSource() const { return DataLink.DataSourceExpZoneList(); }

  int Count() const { return static_cast<int>(FExps.size()); }
  // Null out of range.
  TDataCurveZoneSeriesList* GetExpCurves(int AIndex) const;
  // Where the curve zone (or average) is (checked against the document); -2/-2 when not found.
  TCurveInd GetDataCurveZone(const TDataCurve* ACurve) const;

  bool AverageOnly() const { return FAverageOnly; }
  void SetAverageOnly(bool AValue);
  const TLineFlags& LineFlags() const { return FFlags; }
  bool OriginLinesVisible() const { return FFlags.Origin; }
  void SetOriginLinesVisible(bool AValue);
  bool SmoothedLinesVisible() const { return FFlags.Smoothed; }
  void SetSmoothedLinesVisible(bool AValue);
  bool BaseLinesVisible() const { return FFlags.Base; }
  void SetBaseLinesVisible(bool AValue);
  bool DiffLinesVisible() const { return FFlags.Diff; }
  void SetDiffLinesVisible(bool AValue);
  bool ConjPointsVisible() const { return FFlags.ConjPoints; }
  void SetConjPointsVisible(bool AValue);

  // The list drawn as background; -1 for none. An index past the list is remembered and draws
  // nothing dashed.
  int FoneExpIndex() const { return FFoneExpIndex; }
  void SetFoneExpIndex(int AValue);

  TChart* Chart() const { return FChart; }
  void SetChart(TChart* AValue);
  bool Entered() const { return FEntered; }
  void CurveEnter(TFastLineSeriesDL& ASeries, int AX, int AY);
  void CurveLeave(TFastLineSeriesDL& ASeries);

  TDataLinkExpZoneList DataLink;

private:
  std::unique_ptr<TDataCurveZoneSeriesList> NewChild(int AIndex);
  void Rebuild();
  void SetFlag(bool TLineFlags::*AFlag, bool AValue);
  // Depths and background follow the positions after an insertion or deletion.
  void Renumber();
  TDataExpZone* LiveExpZone(int AIndex) const;

  std::vector<std::unique_ptr<TDataCurveZoneSeriesList>> FExps;
  TChart* FChart = nullptr;
  int FFoneExpIndex = -1;
  bool FAverageOnly = false;
  TLineFlags FFlags;
  std::string ChartHint;
  bool FEntered = false;
  bool FRebuilding = false;
};

}  // namespace vlx
