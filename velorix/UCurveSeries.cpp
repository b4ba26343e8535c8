/*
 * Binds data curves to chart line series and keeps those series in step with the notices the data
 * model raises through its links. TDataCurveSeries owns up to five series for one curve: source,
 * pre, base, diff and conjugate points. It derives each series' style and visibility from its
 * flags, and fills a series only once it is shown on a chart. The two curve-list classes keep one
 * binding per item of a source or zone curve list, plus one for the zone average. They insert,
 * remove or recreate a single binding, and rebuild everything when an index does not fit. The two
 * experiment-level classes own one child list per experiment, give each child its position as
 * z-order, and pass down chart, line flags and background choice. They also show the experiment
 * and curve name as a hint while the pointer is over a series. Every rebuild runs through
 * SetDataSource under TRebuildScope, whose rebuilding mark makes the OnDataSourceChange handlers
 * skip their own clearing.
 */
#include "UCurveSeries.h"

#include "UDataCurvePoints.h"
#include "UDataZones.h"

namespace vlx {

namespace {

// Keeps a link locked and a list's rebuilding mark set for the length of a rebuild, also when it
// fails half way.
class TRebuildScope {
public:
  // The mark is set before the lock, so it is already true for anything raised while the link
  // locks; the destructor undoes the two steps in reverse order.
  TRebuildScope(TDataLink& ALink, bool& ARebuilding) : FLink(ALink), FRebuilding(ARebuilding) {
    FRebuilding = true;
    FLink.Lock();
  }
  ~TRebuildScope() {
    FLink.Unlock();
    FRebuilding = false;
  }
  // Copying is forbidden because a copy would unlock the link and reset the mark a second time.
  TRebuildScope(const TRebuildScope&) = delete;
  TRebuildScope& operator=(const TRebuildScope&) = delete;

private:
  // Both are references into the owning list, so a scope must not outlive that list's link or
  // flag.
  TDataLink& FLink;
  bool& FRebuilding;
};

// The sign is checked before the cast, because -1 cast to size_t becomes a huge value. For
// example, InRange(-1, 3) and InRange(3, 3) are false, while InRange(2, 3) is true.
bool InRange(int AIndex, size_t ACount) { return AIndex >= 0 && static_cast<size_t>(AIndex) < ACount; }

// A null point set empties the series. A non-null one must have both X() and Y(), since both are
// dereferenced without a check.
void SetPointsFrom(TFastLineSeriesDL& ASeries, const TDataCurvePointsXY* APoints) {
  if (!APoints) {
    ASeries.Clear();
    return;
  }
  const TDataCurvePoints& X = *APoints->X();
  const TDataCurvePoints& Y = *APoints->Y();
  ASeries.SetPoints(X.Points(), Y.Points());
}

}  // namespace

// ---- TDataCurveSeries ----

TDataCurveSeries::TDataCurveSeries(TDataCurve& ACurve) : FSourceUniqueID(&ACurve) {
  // FSourceUniqueID keeps the curve's address apart from the link, so the lookups by address can
  // still find a binding whose link no longer yields the curve; they then confirm it with
  // LiveBinding.
  FCurveLink.SetDataSource(&ACurve);
  // An average is a kind of zone, so it is tested only inside the zone branch. Every curve that is
  // not a zone is later read as a TDataCurveSource.
  if (dynamic_cast<TDataCurveZone*>(&ACurve)) {
    FZoneSeries = true;
    FAverageSeries = dynamic_cast<TDataCurveZoneAverage*>(&ACurve) != nullptr;
  }
  // No series exists yet, and ApplyStyle and ApplyDisplay skip null slots, so this call only loads
  // the three flags from the curve.
  ReadFlags();
  // A source curve gets only the kinds up to skPre; a zone curve gets all of them. For a source
  // curve the base, diff and conj slots stay null, and every loop below skips them.
  const int Kinds = FZoneSeries ? SeriesKindCount : skPre + 1;
  for (int K = 0; K < Kinds; ++K) {
    FSeries[K] = std::make_unique<TFastLineSeriesDL>();
    FSeries[K]->SetSourceUniqueID(&ACurve);
    // Filled when first shown on a chart.
    FSeries[K]->SetStale(true);
  }
  // The conj slot is null for source curves, so only zone bindings reach this block. ApplyStyle
  // stops at skDiff, so this mark colour is never overwritten.
  if (TFastLineSeriesDL* Conj = FSeries[skConj].get()) {
    Conj->SetMarksOnly(true);
    Conj->SetMarkSize(2);
    Conj->SetColor(SeriesColorMarks);
  }
  // Both are applied now that the series exist. ApplyDisplay still fills nothing unless a chart is
  // set, so the series remain stale until they are shown on one.
  ApplyStyle();
  ApplyDisplay();
}

TDataCurveSeries::~TDataCurveSeries() {
  // The series leave the chart before the link goes, while the binding is still whole.
  for (auto& S : FSeries) S.reset();
}

// This reads through the link rather than FSourceUniqueID, so it returns null once the link holds
// no data source.
TDataCurve* TDataCurveSeries::Curve() const { return static_cast<TDataCurve*>(FCurveLink.DataSource()); }

// A null curve leaves the cached flags as they were. Source curves report check states, and any
// state other than csUnchecked counts as on; zone curves report plain booleans.
void TDataCurveSeries::ReadFlags() {
  TDataCurve* C = Curve();
  if (!C) return;
  bool Visible, Processed, Selected;
  if (FZoneSeries) {
    auto* Zone = static_cast<TDataCurveZone*>(C);
    Visible = Zone->Visible();
    Processed = Zone->Processed();
    Selected = Zone->Selected();
  } else {
    auto* Source = static_cast<TDataCurveSource*>(C);
    Visible = Source->Visible() != csUnchecked;
    Processed = Source->Processed() != csUnchecked;
    Selected = Source->Selected() != csUnchecked;
  }
  // All three flags are stored before either apply runs. Selection affects both pen width and conj
  // visibility, so style and display are both redone.
  FVisible = Visible;
  FProcessed = Processed;
  FSelected = Selected;
  ApplyStyle();
  ApplyDisplay();
}

// This compares addresses only; the null slots of a source binding can never match a real series.
bool TDataCurveSeries::Owns(const TFastLineSeriesDL& ASeries) const {
  for (const auto& S : FSeries)
    if (S.get() == &ASeries) return true;
  return false;
}

// FVisible gates every kind. Conj points need their own flag and selection, and they give way to
// diff lines: with conj on, the curve selected and diff lines visible, the result is false.
bool TDataCurveSeries::ShownRule(TSeriesKind AKind) const {
  if (!FVisible) return false;
  switch (AKind) {
    case skSource: return FOriginLinesVisible;
    case skPre: return FSmoothedLinesVisible;
    case skBase: return FBaseLinesVisible;
    case skDiff: return FDiffLinesVisible;
    case skConj: return FConjPointsVisible && FSelected && !FDiffLinesVisible;
  }
  return false;
}

// Hiding a series leaves its points and its stale mark untouched. A series shown while no chart is
// set stays stale until SetChart, or a later ApplyDisplay with a chart, fills it.
void TDataCurveSeries::ApplyDisplay() {
  for (int K = 0; K < SeriesKindCount; ++K) {
    TFastLineSeriesDL* S = FSeries[K].get();
    if (!S) continue;
    const bool Shown = ShownRule(static_cast<TSeriesKind>(K));
    // Filled before it shows, so that the chart draws it once with its points.
    if (Shown && FChart && S->Stale()) Fill(static_cast<TSeriesKind>(K));
    S->SetShown(Shown);
  }
}

// Only the line kinds skSource to skDiff are styled; conj points keep the mark style set in the
// constructor. Colour follows processed, pen width is 2 when selected and 1 otherwise, and dashes
// follow background.
void TDataCurveSeries::ApplyStyle() {
  for (int K = skSource; K <= skDiff; ++K) {
    TFastLineSeriesDL* S = FSeries[K].get();
    if (!S) continue;
    S->SetColor(FProcessed ? SeriesColorProcessed : SeriesColorUnprocessed);
    S->SetPenWidth(FSelected ? 2 : 1);
    S->SetDashed(FBackground);
  }
}

// A series on a chart that is shown is refilled at once. Any other series is only marked stale,
// and is filled when it is next shown with a chart.
void TDataCurveSeries::Update(TSeriesKind AKind) {
  TFastLineSeriesDL* S = FSeries[AKind].get();
  if (!S) return;
  if (FChart && S->Shown()) Fill(AKind);
  else S->SetStale(true);
}

// Kinds without a series return at once inside Update.
void TDataCurveSeries::UpdateAll() {
  for (int K = 0; K < SeriesKindCount; ++K) Update(static_cast<TSeriesKind>(K));
}

// The slot for AKind must exist, since it is dereferenced; every caller checks this first.
void TDataCurveSeries::Fill(TSeriesKind AKind) {
  TFastLineSeriesDL& S = *FSeries[AKind];
  TDataCurve* C = Curve();
  if (!C) {
    // The curve is gone: nothing of it may be drawn or read any more.
    S.Clear();
    return;
  }
  if (!FZoneSeries) {
    // A source binding has only the source and pre series, so every kind other than skSource reads
    // CurvePre.
    auto* Source = static_cast<TDataCurveSource*>(C);
    SetPointsFrom(S, AKind == skSource ? Source->CurveSource() : Source->CurvePre());
    return;
  }
  auto* Zone = static_cast<TDataCurveZone*>(C);
  switch (AKind) {
    case skSource: {
      // An average zone takes its own source points rather than a cut of a source curve.
      if (FAverageSeries) {
        SetPointsFrom(S, static_cast<TDataCurveZoneAverage*>(Zone)->CurveZoneSrc());
        return;
      }
      // A plain cut is read in place from the source curve; only a transformed one is built.
      TDataExpZone* EZ = Zone->OwnerExpZone();
      TDataCurveZoneList* L = Zone->OwnerList();
      std::span<const double> X, Y;
      // The view needs the experiment zone's position in its owner list and this zone's position
      // in its own list. If an owner is missing or ZoneSourceView returns false, the points are
      // built instead.
      if (EZ && EZ->OwnerList() && L &&
          Zone->ZoneSourceView(EZ->OwnerList()->IndexOf(EZ), L->IndexOf(Zone), X, Y)) {
        S.SetPoints(X, Y);
        return;
      }
      // Built is owned here and is destroyed when this case returns.
      std::unique_ptr<TDataCurvePointsXY> Built = Zone->GetCurveZoneSource();
      // Building may record an error on the curve zone, whose observers may have let it go.
      if (Curve()) SetPointsFrom(S, Built.get());
      else S.Clear();
      return;
    }
    case skPre: SetPointsFrom(S, Zone->CurvePre()); return;
    case skBase: SetPointsFrom(S, Zone->CurveZoneBase()); return;
    case skDiff: SetPointsFrom(S, Zone->CurveZoneDiff()); return;
    case skConj: SetPointsFrom(S, Zone->ConjPoints()); return;
  }
}

// Each setter returns early when nothing changes, so an unchanged value never restyles or refills.
// Visibility affects only display.
void TDataCurveSeries::SetVisible(bool AValue) {
  if (AValue == FVisible) return;
  FVisible = AValue;
  ApplyDisplay();
}

// Processed only changes the colour, so only the style is redone.
void TDataCurveSeries::SetProcessed(bool AValue) {
  if (AValue == FProcessed) return;
  FProcessed = AValue;
  ApplyStyle();
}

// Selection changes the pen width and whether conj points show, so both style and display are
// redone.
void TDataCurveSeries::SetSelected(bool AValue) {
  if (AValue == FSelected) return;
  FSelected = AValue;
  ApplyStyle();
  ApplyDisplay();
}

// Background only switches dashes on the line series.
void TDataCurveSeries::SetBackground(bool AValue) {
  if (AValue == FBackground) return;
  FBackground = AValue;
  ApplyStyle();
}

// The line-visibility setters change only what is shown; ApplyDisplay fills any newly shown stale
// series when a chart is set.
void TDataCurveSeries::SetOriginLinesVisible(bool AValue) {
  if (AValue == FOriginLinesVisible) return;
  FOriginLinesVisible = AValue;
  ApplyDisplay();
}

void TDataCurveSeries::SetSmoothedLinesVisible(bool AValue) {
  if (AValue == FSmoothedLinesVisible) return;
  FSmoothedLinesVisible = AValue;
  ApplyDisplay();
}

void TDataCurveSeries::SetBaseLinesVisible(bool AValue) {
  if (AValue == FBaseLinesVisible) return;
  FBaseLinesVisible = AValue;
  ApplyDisplay();
}

void TDataCurveSeries::SetDiffLinesVisible(bool AValue) {
  if (AValue == FDiffLinesVisible) return;
  FDiffLinesVisible = AValue;
  ApplyDisplay();
}

void TDataCurveSeries::SetConjPointsVisible(bool AValue) {
  if (AValue == FConjPointsVisible) return;
  FConjPointsVisible = AValue;
  ApplyDisplay();
}

// There is no early return: all five flags are written first and display is applied once, rather
// than once per flag.
void TDataCurveSeries::SetLineFlags(const TLineFlags& AValue) {
  FOriginLinesVisible = AValue.Origin;
  FSmoothedLinesVisible = AValue.Smoothed;
  FBaseLinesVisible = AValue.Base;
  FDiffLinesVisible = AValue.Diff;
  FConjPointsVisible = AValue.ConjPoints;
  ApplyDisplay();
}

// Stale series that are shown are filled before they are attached, so the new chart receives them
// with points. Hidden series stay stale.
void TDataCurveSeries::SetChart(TChart* AValue) {
  if (AValue == FChart) return;
  FChart = AValue;
  for (int K = 0; K < SeriesKindCount; ++K) {
    TFastLineSeriesDL* S = FSeries[K].get();
    if (!S) continue;
    if (FChart && S->Shown() && S->Stale()) Fill(static_cast<TSeriesKind>(K));
    S->SetChart(FChart);
  }
}

// There is no change check; the value is stored and pushed to every existing series.
void TDataCurveSeries::SetZOrder(int AValue) {
  FZOrder = AValue;
  for (auto& S : FSeries)
    if (S) S->SetZOrder(AValue);
}

void TDataCurveSeries::SetOnEnter(const TSeriesEnterEvent& AValue) {
  for (auto& S : FSeries)
    if (S) S->SetOnEnter(AValue);
}

void TDataCurveSeries::SetOnLeave(const TSeriesLeaveEvent& AValue) {
  for (auto& S : FSeries)
    if (S) S->SetOnLeave(AValue);
}

// ---- TDataCurveSourceSeriesList ----

TDataCurveSourceSeriesList::TDataCurveSourceSeriesList() {
  // Each handler receives an item index. LiveBinding returns null unless the binding at that index
  // still belongs to the curve now at that index, and a mismatch is ignored.
  DataLink.OnItemCurveSourceChange = [this](TDataLinkList*, int I) {
    if (TDataCurveSeries* B = LiveBinding(I)) B->UpdateCurveSource();
  };
  DataLink.OnItemCurvePreChange = [this](TDataLinkList*, int I) {
    if (TDataCurveSeries* B = LiveBinding(I)) B->UpdateCurvePre();
  };
  // Visibility is compared first, so a relayout is requested only for a real change and before the
  // series is shown or hidden.
  DataLink.OnItemVisibleChange = [this](TDataLinkList*, int I) {
    TDataCurveSeries* B = LiveBinding(I);
    if (!B) return;
    const bool Visible = LiveCurve(I)->Visible() != csUnchecked;
    if (Visible == B->Visible()) return;
    if (FChart) FChart->RequestRelayout();
    B->SetVisible(Visible);
  };
  DataLink.OnItemProcessedChange = [this](TDataLinkList*, int I) {
    if (TDataCurveSeries* B = LiveBinding(I)) B->SetProcessed(LiveCurve(I)->Processed() != csUnchecked);
  };
  DataLink.OnItemSelectedChange = [this](TDataLinkList*, int I) {
    if (TDataCurveSeries* B = LiveBinding(I)) B->SetSelected(LiveCurve(I)->Selected() != csUnchecked);
  };
  // A curve added outside a bracket is announced before the zones give it its curve zones, so its
  // states read unchecked then; its name is set last, and the states are read again at that point.
  DataLink.OnItemNameChange = [this](TDataLinkList*, int I) {
    if (TDataCurveSeries* B = LiveBinding(I)) B->ReadFlags();
  };
  // Add, delete and item end-update each touch a single binding, and fall back to a full rebuild
  // when the index does not fit. A list-wide end update always rebuilds.
  DataLink.OnItemAdd = [this](TDataLinkList*, int I) { Insert(I); };
  DataLink.OnItemDelete = [this](TDataLinkList*, int I) { Remove(I); };
  DataLink.OnItemEndUpdate = [this](TDataLinkList*, int I) { Recreate(I); };
  DataLink.OnEndUpdate = [this](TDataLink*) { Rebuild(); };
  DataLink.OnDataSourceChange = [this](TDataLink*) {
    // The list is being destroyed: its curves are gone already.
    if (!FRebuilding && !DataLink.DataSource()) FCurves.clear();
  };
}

// The mark is set first so that the OnDataSourceChange handler skips its own clear while FCurves
// is cleared here.
TDataCurveSourceSeriesList::~TDataCurveSourceSeriesList() {
  FRebuilding = true;
  FCurves.clear();
}

// Old bindings go before the link switches, then one binding is made for each item in order. With
// a null source the list stays empty.
void TDataCurveSourceSeriesList::SetDataSource(TDataCurveSourceList* AValue) {
  TRebuildScope Scope(DataLink, FRebuilding);
  FCurves.clear();
  DataLink.SetDataSource(AValue);
  if (!AValue) return;
  FCurves.reserve(static_cast<size_t>(AValue->Count()));
  for (int I = 0; I < AValue->Count(); ++I) FCurves.push_back(NewBinding(I));
}

// This discards every binding and makes new ones from the same source, so all of their series
// start stale again.
void TDataCurveSourceSeriesList::Rebuild() { SetDataSource(DataSource()); }

// DataSource() must be set and AIndex valid. The chart is set last, so the shown series are filled
// once, with their final flags, inside SetChart rather than by each flag setter. Base, diff and
// conj flags are not passed, because source bindings have no such series.
std::unique_ptr<TDataCurveSeries> TDataCurveSourceSeriesList::NewBinding(int AIndex) const {
  auto B = std::make_unique<TDataCurveSeries>(*DataSource()->Items(AIndex));
  B->SetZOrder(FZOrder);
  B->SetOriginLinesVisible(FOriginLinesVisible);
  B->SetSmoothedLinesVisible(FSmoothedLinesVisible);
  B->SetOnEnter(FOnEnter);
  B->SetOnLeave(FOnLeave);
  B->SetChart(FChart);
  return B;
}

TDataCurveSourceList* TDataCurveSourceSeriesList::LiveList() const { return DataSource(); }

// An index out of range, or a missing list, gives null instead of an item.
TDataCurveSource* TDataCurveSourceSeriesList::LiveCurve(int AIndex) const {
  TDataCurveSourceList* L = LiveList();
  return L && AIndex >= 0 && AIndex < L->Count() ? L->Items(AIndex) : nullptr;
}

// For example, if the data list lost item 1 without notice, the binding at 2 holds a curve that is
// no longer the one at 2, so null is returned.
TDataCurveSeries* TDataCurveSourceSeriesList::LiveBinding(int AIndex) const {
  if (!InRange(AIndex, FCurves.size())) return nullptr;
  TDataCurveSeries* B = FCurves[static_cast<size_t>(AIndex)].get();
  TDataCurve* C = B->Curve();
  return C && C == LiveCurve(AIndex) ? B : nullptr;
}

// An index equal to the binding count is allowed as an append. With 3 bindings, index 3 inserts
// and index 4 rebuilds; the data list must also hold a curve at that index.
void TDataCurveSourceSeriesList::Insert(int AIndex) {
  if (AIndex < 0 || static_cast<size_t>(AIndex) > FCurves.size() || !LiveCurve(AIndex)) {
    Rebuild();
    return;
  }
  FCurves.insert(FCurves.begin() + AIndex, NewBinding(AIndex));
}

// The data list is not consulted, since its item is already gone by the time this runs.
void TDataCurveSourceSeriesList::Remove(int AIndex) {
  if (!InRange(AIndex, FCurves.size())) {
    Rebuild();
    return;
  }
  FCurves.erase(FCurves.begin() + AIndex);
}

// A fresh binding replaces the old one, so flags and points are read anew from the curve.
void TDataCurveSourceSeriesList::Recreate(int AIndex) {
  if (!InRange(AIndex, FCurves.size()) || !LiveCurve(AIndex)) {
    Rebuild();
    return;
  }
  FCurves[static_cast<size_t>(AIndex)] = NewBinding(AIndex);
}

// Unlike LiveBinding, this does not check that the binding still matches the data list.
TDataCurveSeries* TDataCurveSourceSeriesList::GetCurve(int AIndex) const {
  return InRange(AIndex, FCurves.size()) ? FCurves[static_cast<size_t>(AIndex)].get() : nullptr;
}

// The first binding with that address decides the result: if it is not live, CurveNotFound is
// returned even if a later binding has the same address.
int TDataCurveSourceSeriesList::GetDataCurveSource(const TDataCurve* ACurve) const {
  if (!ACurve) return CurveNotFound;
  for (size_t I = 0; I < FCurves.size(); ++I)
    if (FCurves[I]->SourceUniqueID() == ACurve) return LiveBinding(static_cast<int>(I)) ? static_cast<int>(I) : CurveNotFound;
  return CurveNotFound;
}

// List-level settings are stored for bindings made later and pushed to the current ones.
void TDataCurveSourceSeriesList::SetOriginLinesVisible(bool AValue) {
  FOriginLinesVisible = AValue;
  for (auto& B : FCurves) B->SetOriginLinesVisible(AValue);
}

void TDataCurveSourceSeriesList::SetSmoothedLinesVisible(bool AValue) {
  FSmoothedLinesVisible = AValue;
  for (auto& B : FCurves) B->SetSmoothedLinesVisible(AValue);
}

// There is no early return; each binding's SetChart skips an unchanged chart itself.
void TDataCurveSourceSeriesList::SetChart(TChart* AValue) {
  FChart = AValue;
  for (auto& B : FCurves) B->SetChart(AValue);
}

void TDataCurveSourceSeriesList::SetZOrder(int AValue) {
  FZOrder = AValue;
  for (auto& B : FCurves) B->SetZOrder(AValue);
}

// The handlers are stored for bindings made later and copied into each current binding.
void TDataCurveSourceSeriesList::SetOnHint(const TSeriesLeaveEvent& ALeave, const TSeriesEnterEvent& AEnter) {
  FOnLeave = ALeave;
  FOnEnter = AEnter;
  for (auto& B : FCurves) {
    B->SetOnLeave(ALeave);
    B->SetOnEnter(AEnter);
  }
}

// ---- TDataExpListSeries ----

TDataExpListSeries::TDataExpListSeries() {
  // Insertion follows the same index rule as the curve lists. Z-order equals position, so all
  // children are renumbered afterwards.
  DataLink.OnItemAdd = [this](TDataLinkList*, int I) {
    if (I < 0 || static_cast<size_t>(I) > FExps.size() || !LiveExp(I)) {
      Rebuild();
      return;
    }
    FExps.insert(FExps.begin() + I, NewChild(I));
    RenumberDepths();
  };
  DataLink.OnItemDelete = [this](TDataLinkList*, int I) {
    if (!InRange(I, FExps.size())) {
      Rebuild();
      return;
    }
    FExps.erase(FExps.begin() + I);
    RenumberDepths();
  };
  // Told of every change inside the experiment's curve list too; only another list is followed.
  DataLink.OnItemCurvesSourceChange = [this](TDataLinkList*, int I) {
    // An index out of range, or a missing experiment, is ignored here rather than rebuilt.
    if (!InRange(I, FExps.size()) || !LiveExp(I)) return;
    TDataCurveSourceSeriesList& Child = *FExps[static_cast<size_t>(I)];
    if (Child.DataSource() != LiveExp(I)->CurvesSource()) Child.SetDataSource(LiveExp(I)->CurvesSource());
  };
  DataLink.OnEndUpdate = [this](TDataLink*) { Rebuild(); };
  // The data list owns both flags. Each handler takes the changed flag from the list and the other
  // one from the cache.
  DataLink.OnOriginLinesVisibleChange = [this](TDataLinkList*) {
    if (TDataExpList* L = DataSource()) ApplyFlags(L->OriginLinesVisible(), FSmoothedLinesVisible);
  };
  DataLink.OnSmoothedLinesVisibleChange = [this](TDataLinkList*) {
    if (TDataExpList* L = DataSource()) ApplyFlags(FOriginLinesVisible, L->SmoothedLinesVisible());
  };
  DataLink.OnDataSourceChange = [this](TDataLink*) {
    // This is skipped during SetDataSource, which clears the children itself.
    if (!FRebuilding && !DataLink.DataSource()) FExps.clear();
  };
}

TDataExpListSeries::~TDataExpListSeries() {
  // Children first, while the hint state their leave handlers use is still here.
  FRebuilding = true;
  FExps.clear();
}

// The cached flags are copied from the new source, or cleared to false without one, before the
// children are made with them.
void TDataExpListSeries::SetDataSource(TDataExpList* AValue) {
  TRebuildScope Scope(DataLink, FRebuilding);
  FExps.clear();
  DataLink.SetDataSource(AValue);
  if (!AValue) {
    FOriginLinesVisible = FSmoothedLinesVisible = false;
    return;
  }
  FOriginLinesVisible = AValue->OriginLinesVisible();
  FSmoothedLinesVisible = AValue->SmoothedLinesVisible();
  FExps.reserve(static_cast<size_t>(AValue->Count()));
  for (int I = 0; I < AValue->Count(); ++I) FExps.push_back(NewChild(I));
}

void TDataExpListSeries::Rebuild() { SetDataSource(DataSource()); }

// DataSource() must be set. Every setting is given before SetDataSource, so the bindings built
// there take it. The hint handlers capture this; the children live in FExps, which the destructor
// clears first.
std::unique_ptr<TDataCurveSourceSeriesList> TDataExpListSeries::NewChild(int AIndex) {
  auto Child = std::make_unique<TDataCurveSourceSeriesList>();
  Child->SetChart(FChart);
  Child->SetOriginLinesVisible(FOriginLinesVisible);
  Child->SetSmoothedLinesVisible(FSmoothedLinesVisible);
  Child->SetOnHint([this](TFastLineSeriesDL& S) { CurveLeave(S); },
                   [this](TFastLineSeriesDL& S, int X, int Y) { CurveEnter(S, X, Y); });
  Child->SetZOrder(AIndex);
  Child->SetDataSource(DataSource()->Items(AIndex)->CurvesSource());
  return Child;
}

TDataExp* TDataExpListSeries::LiveExp(int AIndex) const {
  TDataExpList* L = DataSource();
  return L && AIndex >= 0 && AIndex < L->Count() ? L->Items(AIndex) : nullptr;
}

// For example, inserting at 1 into [A, B] gives A the z-order 0, the new child 1, and B 2.
void TDataExpListSeries::RenumberDepths() {
  for (size_t I = 0; I < FExps.size(); ++I) FExps[I]->SetZOrder(static_cast<int>(I));
}

// Nothing happens when both values match the cache. Otherwise a relayout is requested before any
// series changes.
void TDataExpListSeries::ApplyFlags(bool AOrigin, bool ASmoothed) {
  if (AOrigin == FOriginLinesVisible && ASmoothed == FSmoothedLinesVisible) return;
  if (FChart) FChart->RequestRelayout();
  FOriginLinesVisible = AOrigin;
  FSmoothedLinesVisible = ASmoothed;
  for (auto& E : FExps) {
    E->SetOriginLinesVisible(AOrigin);
    E->SetSmoothedLinesVisible(ASmoothed);
  }
}

TDataCurveSourceSeriesList* TDataExpListSeries::GetExpCurves(int AIndex) const {
  return InRange(AIndex, FExps.size()) ? FExps[static_cast<size_t>(AIndex)].get() : nullptr;
}

// A default TCurveInd means the curve was found in no live child.
TCurveInd TDataExpListSeries::GetDataCurveSource(const TDataCurve* ACurve) const {
  for (size_t I = 0; I < FExps.size(); ++I) {
    const int C = FExps[I]->GetDataCurveSource(ACurve);
    // The child must still stand for the experiment at its position.
    if (C != CurveNotFound && LiveExp(static_cast<int>(I)) &&
        LiveExp(static_cast<int>(I))->CurvesSource() == FExps[I]->DataSource())
      return {static_cast<int>(I), C};
  }
  return {};
}

// These forward to the data list: without a source, getters give false or 0 and setters do
// nothing. The setters leave the cache and the children alone; those follow only when the link
// reports the change to its handlers.
bool TDataExpListSeries::OriginLinesVisible() const { return DataSource() && DataSource()->OriginLinesVisible(); }

void TDataExpListSeries::SetOriginLinesVisible(bool AValue) {
  if (TDataExpList* L = DataSource()) L->SetOriginLinesVisible(AValue);
}

bool TDataExpListSeries::SmoothedLinesVisible() const { return DataSource() && DataSource()->SmoothedLinesVisible(); }

void TDataExpListSeries::SetSmoothedLinesVisible(bool AValue) {
  if (TDataExpList* L = DataSource()) L->SetSmoothedLinesVisible(AValue);
}

bool TDataExpListSeries::CurvesShiftEnabled() const { return DataSource() && DataSource()->CurvesShiftEnabled(); }

void TDataExpListSeries::SetCurvesShiftEnabled(bool AValue) {
  if (TDataExpList* L = DataSource()) L->SetCurvesShiftEnabled(AValue);
}

int TDataExpListSeries::CurvesShift() const { return DataSource() ? DataSource()->CurvesShift() : 0; }

void TDataExpListSeries::SetCurvesShift(int AValue) {
  if (TDataExpList* L = DataSource()) L->SetCurvesShift(AValue);
}

void TDataExpListSeries::SetChart(TChart* AValue) {
  // The children leave the old chart first; a hint shown there is put back by their leave handler.
  for (auto& E : FExps) E->SetChart(AValue);
  // The chart is stored only after the children have moved to it.
  FChart = AValue;
}

// The chart's own hint is saved on the first entry only, so moving from one curve to another does
// not save a curve hint over it. An unknown series shows nothing. The annotation sits 10 px right
// and 20 px up: a pointer at (100, 50) places it at (110, 30).
void TDataExpListSeries::CurveEnter(TFastLineSeriesDL& ASeries, int AX, int AY) {
  if (!FChart) return;
  if (!FEntered) {
    ChartHint = FChart->Hint();
    FEntered = true;
  }
  const TCurveInd Ind = GetDataCurveSource(ASeries.SourceUniqueID());
  if (Ind.Exp < 0) return;
  TDataExp* Exp = DataSource()->Items(Ind.Exp);
  const std::string Text = Exp->Name() + " " + Exp->CurvesSource()->Items(Ind.Curv)->Name();
  FChart->SetHint(Text);
  FChart->ShowAnnotation(Text, AX + 10, AY - 20);
}

// FEntered is cleared even without a chart, so the next entry saves the chart hint again.
void TDataExpListSeries::CurveLeave(TFastLineSeriesDL&) {
  if (!FEntered) return;
  FEntered = false;
  if (!FChart) return;
  FChart->SetHint(ChartHint);
  FChart->HideAnnotation();
}

// ---- TDataCurveZoneSeriesList ----

TDataCurveZoneSeriesList::TDataCurveZoneSeriesList() {
  // This builds a handler that runs the given update on the binding at I, but only while that
  // binding is live.
  auto OnItem = [this](void (TDataCurveSeries::*AUpdate)()) {
    return [this, AUpdate](TDataLinkList*, int I) {
      if (TDataCurveSeries* B = LiveBinding(I)) (B->*AUpdate)();
    };
  };
  DataLink.OnItemCurveZoneSourceChange = OnItem(&TDataCurveSeries::UpdateCurveSource);
  DataLink.OnItemCurvePreChange = OnItem(&TDataCurveSeries::UpdateCurvePre);
  DataLink.OnItemCurveZoneBaseChange = OnItem(&TDataCurveSeries::UpdateCurveBase);
  DataLink.OnItemCurveZoneDiffChange = OnItem(&TDataCurveSeries::UpdateCurveDiff);
  DataLink.OnItemConjPointsChange = OnItem(&TDataCurveSeries::UpdateConjPoints);
  DataLink.OnItemVisibleChange = [this](TDataLinkList*, int I) {
    TDataCurveSeries* B = LiveBinding(I);
    if (!B) return;
    // Zone curves report a plain boolean, so no check-state comparison is needed here.
    const bool Visible = LiveCurve(I)->Visible();
    if (Visible == B->Visible()) return;
    RequestRelayout();
    B->SetVisible(Visible);
  };
  DataLink.OnItemProcessedChange = [this](TDataLinkList*, int I) {
    if (TDataCurveSeries* B = LiveBinding(I)) B->SetProcessed(LiveCurve(I)->Processed());
  };
  DataLink.OnItemSelectedChange = [this](TDataLinkList*, int I) {
    if (TDataCurveSeries* B = LiveBinding(I)) B->SetSelected(LiveCurve(I)->Selected());
  };
  // Unlike the source list, every structural change here requests a relayout, after the bindings
  // have changed.
  DataLink.OnItemAdd = [this](TDataLinkList*, int I) {
    Insert(I);
    RequestRelayout();
  };
  DataLink.OnItemDelete = [this](TDataLinkList*, int I) {
    Remove(I);
    RequestRelayout();
  };
  DataLink.OnItemEndUpdate = [this](TDataLinkList*, int I) {
    Recreate(I);
    RequestRelayout();
  };
  DataLink.OnEndUpdate = [this](TDataLink*) { Rebuild(); };
  // Losing the source also drops the average binding and detaches the average link.
  DataLink.OnDataSourceChange = [this](TDataLink*) {
    if (FRebuilding || DataLink.DataSource()) return;
    FCurves.clear();
    FCurveAverage.reset();
    CurvAverDataLink.SetDataSource(nullptr);
  };

  // LiveAverage returns null unless the average binding's curve is still the list's current
  // average.
  auto OnAverage = [this](void (TDataCurveSeries::*AUpdate)()) {
    return [this, AUpdate](TDataLink*) {
      if (TDataCurveSeries* B = LiveAverage()) (B->*AUpdate)();
    };
  };
  CurvAverDataLink.OnCurveZoneSourceChange = OnAverage(&TDataCurveSeries::UpdateCurveSource);
  CurvAverDataLink.OnCurvePreChange = OnAverage(&TDataCurveSeries::UpdateCurvePre);
  CurvAverDataLink.OnCurveZoneBaseChange = OnAverage(&TDataCurveSeries::UpdateCurveBase);
  CurvAverDataLink.OnCurveZoneDiffChange = OnAverage(&TDataCurveSeries::UpdateCurveDiff);
  CurvAverDataLink.OnConjPointsChange = OnAverage(&TDataCurveSeries::UpdateConjPoints);
  CurvAverDataLink.OnVisibleChange = [this](TDataLink*) {
    TDataCurveSeries* B = LiveAverage();
    if (!B) return;
    // LiveAverage confirmed the curve is the list's CurveAverage, so it is read as a zone.
    const bool Visible = static_cast<TDataCurveZone*>(B->Curve())->Visible();
    if (Visible == B->Visible()) return;
    RequestRelayout();
    B->SetVisible(Visible);
  };
  CurvAverDataLink.OnProcessedChange = [this](TDataLink*) {
    if (TDataCurveSeries* B = LiveAverage()) B->SetProcessed(static_cast<TDataCurveZone*>(B->Curve())->Processed());
  };
  CurvAverDataLink.OnSelectedChange = [this](TDataLink*) {
    if (TDataCurveSeries* B = LiveAverage()) B->SetSelected(static_cast<TDataCurveZone*>(B->Curve())->Selected());
  };
  // After a bracketed change to the average, flags are read again and every series is refilled or
  // marked stale.
  CurvAverDataLink.OnEndUpdate = [this](TDataLink*) {
    if (TDataCurveSeries* B = LiveAverage()) {
      B->ReadFlags();
      B->UpdateAll();
    }
  };
  CurvAverDataLink.OnDataSourceChange = [this](TDataLink*) {
    if (!FRebuilding && !CurvAverDataLink.DataSource()) FCurveAverage.reset();
  };
}

// The mark is set first, so neither OnDataSourceChange handler clears anything while the bindings
// are destroyed here.
TDataCurveZoneSeriesList::~TDataCurveZoneSeriesList() {
  FRebuilding = true;
  FCurves.clear();
  FCurveAverage.reset();
}

// The average link follows the list's current average, or none. The average binding is made before
// the item bindings.
void TDataCurveZoneSeriesList::SetDataSource(TDataCurveZoneList* AValue) {
  TRebuildScope Scope(DataLink, FRebuilding);
  FCurves.clear();
  FCurveAverage.reset();
  DataLink.SetDataSource(AValue);
  CurvAverDataLink.SetDataSource(AValue ? AValue->CurveAverage() : nullptr);
  if (!AValue) return;
  if (AValue->CurveAverage()) FCurveAverage = NewBinding(*AValue->CurveAverage(), true);
  FCurves.reserve(static_cast<size_t>(AValue->Count()));
  for (int I = 0; I < AValue->Count(); ++I) FCurves.push_back(NewBinding(*AValue->Items(I), false));
}

void TDataCurveZoneSeriesList::Rebuild() { SetDataSource(DataSource()); }

// An average is never drawn as background. With average-only set, item bindings get no chart, so
// none of their series are filled or drawn. Flags come before the chart so that filling happens
// once.
std::unique_ptr<TDataCurveSeries> TDataCurveZoneSeriesList::NewBinding(TDataCurveZone& ACurve, bool AAverage) const {
  auto B = std::make_unique<TDataCurveSeries>(ACurve);
  B->SetZOrder(FZOrder);
  B->SetLineFlags(FFlags);
  B->SetBackground(!AAverage && FFone);
  B->SetOnEnter(FOnEnter);
  B->SetOnLeave(FOnLeave);
  B->SetChart(AAverage || !FAverageOnly ? FChart : nullptr);
  return B;
}

TDataCurveZoneList* TDataCurveZoneSeriesList::LiveList() const { return DataSource(); }

TDataCurveZone* TDataCurveZoneSeriesList::LiveCurve(int AIndex) const {
  TDataCurveZoneList* L = LiveList();
  return L && AIndex >= 0 && AIndex < L->Count() ? L->Items(AIndex) : nullptr;
}

TDataCurveSeries* TDataCurveZoneSeriesList::LiveBinding(int AIndex) const {
  if (!InRange(AIndex, FCurves.size())) return nullptr;
  TDataCurveSeries* B = FCurves[static_cast<size_t>(AIndex)].get();
  TDataCurve* C = B->Curve();
  return C && C == LiveCurve(AIndex) ? B : nullptr;
}

TDataCurveSeries* TDataCurveZoneSeriesList::LiveAverage() const {
  TDataCurveZoneList* L = LiveList();
  if (!FCurveAverage || !L) return nullptr;
  TDataCurve* C = FCurveAverage->Curve();
  return C && C == L->CurveAverage() ? FCurveAverage.get() : nullptr;
}

// Without a chart there is nothing to lay out, so the request is dropped.
void TDataCurveZoneSeriesList::RequestRelayout() const {
  if (FChart) FChart->RequestRelayout();
}

// This has the same append rule as the source list, and the zone must exist at AIndex.
void TDataCurveZoneSeriesList::Insert(int AIndex) {
  if (AIndex < 0 || static_cast<size_t>(AIndex) > FCurves.size() || !LiveCurve(AIndex)) {
    Rebuild();
    return;
  }
  FCurves.insert(FCurves.begin() + AIndex, NewBinding(*LiveCurve(AIndex), false));
}

void TDataCurveZoneSeriesList::Remove(int AIndex) {
  if (!InRange(AIndex, FCurves.size())) {
    Rebuild();
    return;
  }
  FCurves.erase(FCurves.begin() + AIndex);
}

void TDataCurveZoneSeriesList::Recreate(int AIndex) {
  if (!InRange(AIndex, FCurves.size()) || !LiveCurve(AIndex)) {
    Rebuild();
    return;
  }
  FCurves[static_cast<size_t>(AIndex)] = NewBinding(*LiveCurve(AIndex), false);
}

TDataCurveSeries* TDataCurveZoneSeriesList::GetCurve(int AIndex) const {
  return InRange(AIndex, FCurves.size()) ? FCurves[static_cast<size_t>(AIndex)].get() : nullptr;
}

// The average is checked first and reported as CurveAverageIndex; items report their position.
int TDataCurveZoneSeriesList::GetDataCurveZone(const TDataCurve* ACurve) const {
  if (!ACurve) return CurveNotFound;
  if (FCurveAverage && FCurveAverage->SourceUniqueID() == ACurve)
    return LiveAverage() ? CurveAverageIndex : CurveNotFound;
  for (size_t I = 0; I < FCurves.size(); ++I)
    if (FCurves[I]->SourceUniqueID() == ACurve) return LiveBinding(static_cast<int>(I)) ? static_cast<int>(I) : CurveNotFound;
  return CurveNotFound;
}

// The average binding, if any, is visited before the items.
void TDataCurveZoneSeriesList::ApplyToAll(const std::function<void(TDataCurveSeries&)>& AAction) {
  if (FCurveAverage) AAction(*FCurveAverage);
  for (auto& B : FCurves) AAction(*B);
}

// Item bindings leave the chart or rejoin it, while the average always stays on FChart.
void TDataCurveZoneSeriesList::SetAverageOnly(bool AValue) {
  if (AValue == FAverageOnly) return;
  FAverageOnly = AValue;
  for (auto& B : FCurves) B->SetChart(AValue ? nullptr : FChart);
  if (FCurveAverage) FCurveAverage->SetChart(FChart);
}

// The flags are stored for bindings made later and applied to the average and to every item.
void TDataCurveZoneSeriesList::SetLineFlags(const TLineFlags& AValue) {
  FFlags = AValue;
  ApplyToAll([&AValue](TDataCurveSeries& B) { B.SetLineFlags(AValue); });
}

void TDataCurveZoneSeriesList::SetOriginLinesVisible(bool AValue) {
  FFlags.Origin = AValue;
  ApplyToAll([AValue](TDataCurveSeries& B) { B.SetOriginLinesVisible(AValue); });
}

void TDataCurveZoneSeriesList::SetSmoothedLinesVisible(bool AValue) {
  FFlags.Smoothed = AValue;
  ApplyToAll([AValue](TDataCurveSeries& B) { B.SetSmoothedLinesVisible(AValue); });
}

void TDataCurveZoneSeriesList::SetBaseLinesVisible(bool AValue) {
  FFlags.Base = AValue;
  ApplyToAll([AValue](TDataCurveSeries& B) { B.SetBaseLinesVisible(AValue); });
}

void TDataCurveZoneSeriesList::SetDiffLinesVisible(bool AValue) {
  FFlags.Diff = AValue;
  ApplyToAll([AValue](TDataCurveSeries& B) { B.SetDiffLinesVisible(AValue); });
}

void TDataCurveZoneSeriesList::SetConjPointsVisible(bool AValue) {
  FFlags.ConjPoints = AValue;
  ApplyToAll([AValue](TDataCurveSeries& B) { B.SetConjPointsVisible(AValue); });
}

// There is no early return, and the average binding is never marked as background.
void TDataCurveZoneSeriesList::SetFone(bool AValue) {
  FFone = AValue;
  for (auto& B : FCurves) B->SetBackground(AValue);
}

void TDataCurveZoneSeriesList::SetZOrder(int AValue) {
  FZOrder = AValue;
  ApplyToAll([AValue](TDataCurveSeries& B) { B.SetZOrder(AValue); });
}

// Item bindings stay off the chart while average-only is set; the average always follows the new
// chart.
void TDataCurveZoneSeriesList::SetChart(TChart* AValue) {
  FChart = AValue;
  for (auto& B : FCurves) B->SetChart(FAverageOnly ? nullptr : AValue);
  if (FCurveAverage) FCurveAverage->SetChart(AValue);
}

void TDataCurveZoneSeriesList::SetOnHint(const TSeriesLeaveEvent& ALeave, const TSeriesEnterEvent& AEnter) {
  FOnLeave = ALeave;
  FOnEnter = AEnter;
  ApplyToAll([&](TDataCurveSeries& B) {
    B.SetOnLeave(ALeave);
    B.SetOnEnter(AEnter);
  });
}

// ---- TDataExpZoneListSeries ----

TDataExpZoneListSeries::TDataExpZoneListSeries() {
  // Insertion uses the same index rule. Renumber then resets z-order and the background child.
  DataLink.OnItemAdd = [this](TDataLinkList*, int I) {
    if (I < 0 || static_cast<size_t>(I) > FExps.size() || !LiveExpZone(I)) {
      Rebuild();
      return;
    }
    FExps.insert(FExps.begin() + I, NewChild(I));
    Renumber();
  };
  DataLink.OnItemDelete = [this](TDataLinkList*, int I) {
    if (!InRange(I, FExps.size())) {
      Rebuild();
      return;
    }
    FExps.erase(FExps.begin() + I);
    Renumber();
  };
  // Told of every change inside the curve zone list too; only another list is followed.
  DataLink.OnItemCurvesZoneChange = [this](TDataLinkList*, int I) {
    // An index out of range, or a missing experiment zone, is ignored; only a different curve zone
    // list replaces the child's source.
    if (!InRange(I, FExps.size()) || !LiveExpZone(I)) return;
    TDataCurveZoneSeriesList& Child = *FExps[static_cast<size_t>(I)];
    if (Child.DataSource() != LiveExpZone(I)->CurvesZone()) Child.SetDataSource(LiveExpZone(I)->CurvesZone());
  };
  DataLink.OnEndUpdate = [this](TDataLink*) { Rebuild(); };
  DataLink.OnFoneExpIndexChange = [this](TDataLink*) {
    // Only the previous and the new background child are switched; see SetFoneExpIndex.
    if (TDataExpZoneList* L = DataSource()) SetFoneExpIndex(L->FoneExpIndex());
  };
  DataLink.OnDataSourceChange = [this](TDataLink*) {
    if (!FRebuilding && !DataLink.DataSource()) FExps.clear();
  };
}

TDataExpZoneListSeries::~TDataExpZoneListSeries() {
  // The mark is set first, so the OnDataSourceChange handler skips its clear while the children
  // are destroyed.
  FRebuilding = true;
  FExps.clear();
}

void TDataExpZoneListSeries::SetDataSource(TDataExpZoneList* AValue) {
  TRebuildScope Scope(DataLink, FRebuilding);
  FExps.clear();
  // The children are new: none of them is drawn as background yet.
  FFoneExpIndex = -1;
  DataLink.SetDataSource(AValue);
  if (!AValue) return;
  FExps.reserve(static_cast<size_t>(AValue->Count()));
  for (int I = 0; I < AValue->Count(); ++I) FExps.push_back(NewChild(I));
  // FFoneExpIndex is -1 here, so any valid index from the list is applied to the new children.
  SetFoneExpIndex(AValue->FoneExpIndex());
}

void TDataExpZoneListSeries::Rebuild() { SetDataSource(DataSource()); }

// DataSource() must be set. Average-only, chart, flags, hint handlers and z-order are given before
// SetDataSource, so the bindings built there take them. The background choice is left to the
// caller.
std::unique_ptr<TDataCurveZoneSeriesList> TDataExpZoneListSeries::NewChild(int AIndex) {
  auto Child = std::make_unique<TDataCurveZoneSeriesList>();
  Child->SetAverageOnly(FAverageOnly);
  Child->SetChart(FChart);
  Child->SetLineFlags(FFlags);
  Child->SetOnHint([this](TFastLineSeriesDL& S) { CurveLeave(S); },
                   [this](TFastLineSeriesDL& S, int X, int Y) { CurveEnter(S, X, Y); });
  Child->SetZOrder(AIndex);
  Child->SetDataSource(DataSource()->Items(AIndex)->CurvesZone());
  return Child;
}

TDataExpZone* TDataExpZoneListSeries::LiveExpZone(int AIndex) const {
  TDataExpZoneList* L = DataSource();
  return L && AIndex >= 0 && AIndex < L->Count() ? L->Items(AIndex) : nullptr;
}

// Positions shift after an insert or a delete, so z-order and background are both recomputed from
// the list's current background index. Without a source, no child is background.
void TDataExpZoneListSeries::Renumber() {
  const int Fone = DataSource() ? DataSource()->FoneExpIndex() : -1;
  for (size_t I = 0; I < FExps.size(); ++I) {
    FExps[I]->SetZOrder(static_cast<int>(I));
    FExps[I]->SetFone(static_cast<int>(I) == Fone);
  }
  FFoneExpIndex = Fone;
}

TDataCurveZoneSeriesList* TDataExpZoneListSeries::GetExpCurves(int AIndex) const {
  return InRange(AIndex, FExps.size()) ? FExps[static_cast<size_t>(AIndex)].get() : nullptr;
}

// A hit counts only while the child still shows the curve zone list of the experiment zone at its
// position.
TCurveInd TDataExpZoneListSeries::GetDataCurveZone(const TDataCurve* ACurve) const {
  for (size_t I = 0; I < FExps.size(); ++I) {
    const int C = FExps[I]->GetDataCurveZone(ACurve);
    if (C != CurveNotFound && LiveExpZone(static_cast<int>(I)) &&
        LiveExpZone(static_cast<int>(I))->CurvesZone() == FExps[I]->DataSource())
      return {static_cast<int>(I), C};
  }
  return {};
}

// There is no early return; each child skips an unchanged value itself.
void TDataExpZoneListSeries::SetAverageOnly(bool AValue) {
  FAverageOnly = AValue;
  for (auto& E : FExps) E->SetAverageOnly(AValue);
}

// AFlag selects one member of TLineFlags. A relayout is requested only when the value changes, and
// then the whole flag set is pushed to each child.
void TDataExpZoneListSeries::SetFlag(bool TLineFlags::*AFlag, bool AValue) {
  if (FFlags.*AFlag == AValue) return;
  if (FChart) FChart->RequestRelayout();
  FFlags.*AFlag = AValue;
  for (auto& E : FExps) E->SetLineFlags(FFlags);
}

void TDataExpZoneListSeries::SetOriginLinesVisible(bool AValue) { SetFlag(&TLineFlags::Origin, AValue); }
void TDataExpZoneListSeries::SetSmoothedLinesVisible(bool AValue) { SetFlag(&TLineFlags::Smoothed, AValue); }
void TDataExpZoneListSeries::SetBaseLinesVisible(bool AValue) { SetFlag(&TLineFlags::Base, AValue); }
void TDataExpZoneListSeries::SetDiffLinesVisible(bool AValue) { SetFlag(&TLineFlags::Diff, AValue); }
void TDataExpZoneListSeries::SetConjPointsVisible(bool AValue) { SetFlag(&TLineFlags::ConjPoints, AValue); }

// Only the old and the new child change. Going from 1 to 3 turns child 1 off and child 3 on; an
// index out of range, such as -1, is just stored.
void TDataExpZoneListSeries::SetFoneExpIndex(int AValue) {
  if (AValue == FFoneExpIndex) return;
  if (InRange(FFoneExpIndex, FExps.size())) FExps[static_cast<size_t>(FFoneExpIndex)]->SetFone(false);
  FFoneExpIndex = AValue;
  if (InRange(AValue, FExps.size())) FExps[static_cast<size_t>(AValue)]->SetFone(true);
}

// The children move first, so their leave handlers still see the old chart while a hint is put
// back.
void TDataExpZoneListSeries::SetChart(TChart* AValue) {
  for (auto& E : FExps) E->SetChart(AValue);
  FChart = AValue;
}

// The name comes from the average when the lookup reports CurveAverageIndex, and from the item at
// that position otherwise.
void TDataExpZoneListSeries::CurveEnter(TFastLineSeriesDL& ASeries, int AX, int AY) {
  if (!FChart) return;
  if (!FEntered) {
    ChartHint = FChart->Hint();
    FEntered = true;
  }
  const TCurveInd Ind = GetDataCurveZone(ASeries.SourceUniqueID());
  if (Ind.Exp < 0) return;
  TDataExpZone* EZ = DataSource()->Items(Ind.Exp);
  TDataCurveZoneList* L = EZ->CurvesZone();
  const std::string Name = Ind.Curv == CurveAverageIndex ? L->CurveAverage()->Name() : L->Items(Ind.Curv)->Name();
  const std::string Text = EZ->Name() + " " + Name;
  FChart->SetHint(Text);
  FChart->ShowAnnotation(Text, AX + 10, AY - 20);
}

// This matches the source-list CurveLeave: the saved chart hint is put back and the annotation is
// hidden, and only once per entry.
void TDataExpZoneListSeries::CurveLeave(TFastLineSeriesDL&) {
  if (!FEntered) return;
  FEntered = false;
  if (!FChart) return;
  FChart->SetHint(ChartHint);
  FChart->HideAnnotation();
}

}  // namespace vlx
