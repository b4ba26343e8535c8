/*
 * Holds one chart line's points and style, and tells the attached TChart about each change.
 * SetPoints rebuilds the shared point container and the extent of the finite points. Each style
 * setter stores a value only when it differs and reports it through StyleChanged. SetChart moves
 * the series between charts, detaching from the old one before attaching to the new one.
 */
#include "UChartSeries.h"

#include <algorithm>
#include <cmath>

namespace vlx {

TFastLineSeriesDL::TFastLineSeriesDL() : FData(QSharedPointer<TData>::create()) {}

TFastLineSeriesDL::~TFastLineSeriesDL() { SetChart(nullptr); }

void TFastLineSeriesDL::SetPoints(std::span<const double> AX, std::span<const double> AY) {
  // Extra values in the longer span are ignored: 5 X values and 3 Y values give 3 points.
  const size_t N = std::min(AX.size(), AY.size());
  QVector<QCPCurveData> Points(static_cast<qsizetype>(N));
  TSeriesExtent E;
  for (size_t I = 0; I < N; ++I) {
    const double X = AX[I], Y = AY[I];
    Points[static_cast<qsizetype>(I)] = QCPCurveData(static_cast<double>(I), X, Y);
    // A non-finite point stays in the data but not in the extent: X {1, NaN, 3} with Y {5, 6, 2}
    // gives X 1..3 and Y 2..5.
    if (!std::isfinite(X) || !std::isfinite(Y)) continue;
    if (!E.Valid) {
      E = {true, X, X, Y, Y};
      continue;
    }
    E.MinX = std::min(E.MinX, X);
    E.MaxX = std::max(E.MaxX, X);
    E.MinY = std::min(E.MinY, Y);
    E.MaxY = std::max(E.MaxY, Y);
  }
  // The index is the sort key, so the vector is in order already and is taken over as it is.
  FData->set(Points, true);
  FExtent = E;
  FStale = false;
  if (FChart) FChart->SeriesDataChanged(*this);
}

void TFastLineSeriesDL::StyleChanged() {
  if (FChart) FChart->SeriesStyleChanged(*this);
}

void TFastLineSeriesDL::SetColor(TSeriesColor AValue) {
  if (AValue == FColor) return;
  FColor = AValue;
  StyleChanged();
}

void TFastLineSeriesDL::SetPenWidth(int AValue) {
  if (AValue == FPenWidth) return;
  FPenWidth = AValue;
  StyleChanged();
}

void TFastLineSeriesDL::SetDashed(bool AValue) {
  if (AValue == FDashed) return;
  FDashed = AValue;
  StyleChanged();
}

void TFastLineSeriesDL::SetShown(bool AValue) {
  if (AValue == FShown) return;
  FShown = AValue;
  StyleChanged();
}

void TFastLineSeriesDL::SetMarksOnly(bool AValue) {
  if (AValue == FMarksOnly) return;
  FMarksOnly = AValue;
  StyleChanged();
}

void TFastLineSeriesDL::SetMarkSize(int AValue) {
  if (AValue == FMarkSize) return;
  FMarkSize = AValue;
  StyleChanged();
}

void TFastLineSeriesDL::SetZOrder(int AValue) {
  if (AValue == FZOrder) return;
  FZOrder = AValue;
  StyleChanged();
}

void TFastLineSeriesDL::SetChart(TChart* AValue) {
  if (AValue == FChart) return;
  if (FChart) {
    TChart* Old = FChart;
    // FChart is cleared before DetachSeries runs, so during the detach the series already reports
    // no chart.
    FChart = nullptr;
    Old->DetachSeries(*this);
  }
  FChart = AValue;
  if (FChart) FChart->AttachSeries(*this);
}

}  // namespace vlx
