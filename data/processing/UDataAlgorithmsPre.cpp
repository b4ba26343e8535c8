/*
 * Implements the pre-processing algorithms. Each ProcessData ignores data that is not a curve and
 * hands ReplaceCurvePre a routine that writes the new Y values; the helper builds a fresh point
 * set with the curve's X and installs it only after that routine returns. Simple copying copies Y
 * as it is. The window smoothers first check width and pass count, then run the routine their
 * subclass returns from Filter(). Apply moves the values from the editor into the object and Reset
 * moves them back; the setters and Assign report changes through data-change messages.
 */
#include "UDataAlgorithmsPre.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "UDataCurvePoints.h"
#include "UDataCurves.h"
#include "UFormat.h"
#include "USmooth.h"

namespace vlx {

namespace {

// Installs a processed copy of the curve's points: the same X, Y written by AFillY from the current Y.
// The curve's points stay as they were when AFillY fails.
template <typename F>
void ReplaceCurvePre(TDataCurve& ACurve, F AFillY) {
  // A missing point set and an empty one both give N = 0, so both raise before anything is
  // allocated or any filter runs.
  TDataCurvePointsXY* Pre = ACurve.CurvePre();
  const int32_t N = Pre ? Pre->Count() : 0;
  if (N <= 0) throw EDataAlgorithmsPre(SAlgPreSourceNotFound);
  // Both spans are cut to exactly N elements, so the fill routine always gets a source and an
  // output of equal length.
  const auto Count = static_cast<size_t>(N);
  auto Result = std::make_unique<TDataCurvePointsXY>();
  // Y is sized before PointsForWriting is taken, so the output span has N writable slots.
  Result->Y()->SetCountForWriting(N);
  // std::as_const makes the call pick the read-only Points() overload of the source Y.
  AFillY(std::as_const(*Pre->Y()).Points().first(Count), Result->Y()->PointsForWriting().first(Count));
  // The same X, in the same memory until either array is written.
  Result->X()->ShareValuesFrom(*Pre->X(), 0, N);
  // This is reached only if AFillY returned normally; on an exception the unique_ptr frees Result
  // and the old set stays installed.
  ACurve.SetCurvePre(std::move(Result));
}

}  // namespace

// ---- TAlgPreSimpleCopy ----

const TClassInfo& TAlgPreSimpleCopy::ClassInfo() {
  // The function-local static builds the class info once, on first call, and returns the same
  // object afterwards.
  static const TClassInfo Info(TClassBuilder<TAlgPreSimpleCopy>("TAlgPreSimpleCopy", &TDataAlgorithmPre::ClassInfo())
                                   .ClassID(10018)
                                   .AlgorithmName("Simple data copying")
                                   .AlgorithmShortName("SC")
                                   .Take());
  return Info;
}

TAlgPreSimpleCopy::TAlgPreSimpleCopy(TDataObject* AOwner)
    : TDataAlgorithmPre(AOwner), FStaticID(StaticIDOf("TAlgPreSimpleCopy")) {}

void TAlgPreSimpleCopy::ProcessData(TDataObject* AData) {
  auto* Curve = dynamic_cast<TDataCurve*>(AData);
  // Other data is skipped without an exception.
  if (!Curve) return;
  ReplaceCurvePre(*Curve, [](std::span<const double> ASource, std::span<double> AOutput) {
    // The output span already has the source's length, so the copy writes exactly N values.
    std::ranges::copy(ASource, AOutput.begin());
  });
}

// ---- TAlgPreWindowSmooth ----

const TClassInfo& TAlgPreWindowSmooth::ClassInfo() {
  using T = TAlgPreWindowSmooth;
  static const TClassInfo Info(TClassBuilder<T>("TAlgPreWindowSmooth", &TDataAlgorithmPre::ClassInfo())
                                   .ClassID(10032)
                                   .Published<&T::WindowWidth, &T::SetWindowWidth>("WindowWidth", 1)
                                   .ShortName("W")
                                   .Published<&T::PassCount, &T::SetPassCount>("PassCount", 2)
                                   .ShortName("P")
                                   .Take());
  return Info;
}

TAlgPreWindowSmooth::TAlgPreWindowSmooth(TDataObject* AOwner)
    : TDataAlgorithmPre(AOwner), FStaticID(StaticIDOf("TAlgPreWindowSmooth")) {}

void TAlgPreWindowSmooth::SetWindowWidth(int32_t AValue) {
  // Setting the same value sends no message.
  if (AValue == FWindowWidth) return;
  FWindowWidth = AValue;
  SendDataChangeNotifyMessageID(FStaticID, 1);
}

void TAlgPreWindowSmooth::SetPassCount(int32_t AValue) {
  if (AValue == FPassCount) return;
  FPassCount = AValue;
  SendDataChangeNotifyMessageID(FStaticID, 2);
}

void TAlgPreWindowSmooth::Assign(const TDataAlgorithm& ASource) {
  auto* Source = dynamic_cast<const TAlgPreWindowSmooth*>(&ASource);
  // Any window smoother is accepted as a source because the cast targets the base class; assigning
  // an object to itself does nothing.
  if (!Source || Source == this) return;
  if (Source->FWindowWidth == FWindowWidth && Source->FPassCount == FPassCount) return;
  // Both fields change inside one begin/end pair, so listeners get one update instead of the
  // separate messages 1 and 2.
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  FWindowWidth = Source->FWindowWidth;
  FPassCount = Source->FPassCount;
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

void TAlgPreWindowSmooth::Apply() {
  TFrameAlgParams* Frame = GetParamFrame();
  if (!Frame) return;
  const int32_t Width = Frame->Integer(SpinEditWindowWidth.Name);
  const int32_t Passes = Frame->Integer(SpinEditPassCount.Name);
  // Both values are read before this check, so a rejected width leaves the fields unchanged and
  // sends nothing. A width of 4 gives 4 % 2 == 0 and raises; a width of -3 gives -1 and passes
  // here, then fails the positivity check in ProcessData.
  if (Width % 2 == 0) throw EDataAlgorithmsPre(SAlgPreWindowWidthOdd);
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  FWindowWidth = Width;
  FPassCount = Passes;
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

void TAlgPreWindowSmooth::Reset() {
  // This is the reverse of Apply: it writes the fields into the editor and sends no message.
  TFrameAlgParams* Frame = GetParamFrame();
  if (!Frame) return;
  Frame->SetInteger(SpinEditWindowWidth.Name, FWindowWidth);
  Frame->SetInteger(SpinEditPassCount.Name, FPassCount);
}

void TAlgPreWindowSmooth::ProcessData(TDataObject* AData) {
  auto* Curve = dynamic_cast<TDataCurve*>(AData);
  if (!Curve) return;
  const TFilter Run = Filter();
  // Filter() is virtual, and the base class returns nullptr, so a plain TAlgPreWindowSmooth stops
  // here.
  if (!Run) throw EDataAlgorithmsPre(SAlgPreNoFilter);
  if (FWindowWidth < 1) throw EDataAlgorithmsPre(SAlgPreWindowWidthNotPositive);
  // The editor's limits bound the work a document can ask for.
  if (FPassCount < SpinEditPassCount.MinValue || FPassCount > SpinEditPassCount.MaxValue)
    throw EDataAlgorithmsPre(Format(SAlgPrePassCountRange, SpinEditPassCount.MinValue, SpinEditPassCount.MaxValue));
  // The lambda captures by reference and reads FWindowWidth and FPassCount when the helper calls
  // it, after the checks above.
  ReplaceCurvePre(*Curve, [&](std::span<const double> ASource, std::span<double> AOutput) {
    // A new array, dropped when the filter fails.
    Run(FWindowWidth, FPassCount, ASource, AOutput, TFilterOutput::AnyOnFailure);
  });
}

// ---- the four smoothers ----

const TClassInfo& TAlgPreRectangleSmooth::ClassInfo() {
  // Each smoother is registered with the window smoother's class info as its parent; it adds only
  // its ID and its names.
  static const TClassInfo Info(
      TClassBuilder<TAlgPreRectangleSmooth>("TAlgPreRectangleSmooth", &TAlgPreWindowSmooth::ClassInfo())
          .ClassID(10019)
          .AlgorithmName("Moving average smoothing")
          .AlgorithmShortName("MAS")
          .Take());
  return Info;
}

// The routine returned here is the one that ProcessData calls through Run.
TAlgPreWindowSmooth::TFilter TAlgPreRectangleSmooth::Filter() const { return &MovingAverageFilter; }

const TClassInfo& TAlgPreTriangleSmooth::ClassInfo() {
  static const TClassInfo Info(
      TClassBuilder<TAlgPreTriangleSmooth>("TAlgPreTriangleSmooth", &TAlgPreWindowSmooth::ClassInfo())
          .ClassID(10020)
          .AlgorithmName("Weighted average smoothing")
          .AlgorithmShortName("WAS")
          .Take());
  return Info;
}

TAlgPreWindowSmooth::TFilter TAlgPreTriangleSmooth::Filter() const { return &WeightedAverageFilter; }

const TClassInfo& TAlgPreSquareSmooth::ClassInfo() {
  static const TClassInfo Info(
      TClassBuilder<TAlgPreSquareSmooth>("TAlgPreSquareSmooth", &TAlgPreWindowSmooth::ClassInfo())
          .ClassID(10021)
          .AlgorithmName("Square filter")
          .AlgorithmShortName("SF")
          .Take());
  return Info;
}

TAlgPreWindowSmooth::TFilter TAlgPreSquareSmooth::Filter() const { return &SquareFilter; }

const TClassInfo& TAlgPreSavitzkyGolaySmooth::ClassInfo() {
  static const TClassInfo Info(
      TClassBuilder<TAlgPreSavitzkyGolaySmooth>("TAlgPreSavitzkyGolaySmooth", &TAlgPreWindowSmooth::ClassInfo())
          .ClassID(10034)
          .AlgorithmName("Savitzky-Golay filter")
          .AlgorithmShortName("SGF")
          .Take());
  return Info;
}

TAlgPreWindowSmooth::TFilter TAlgPreSavitzkyGolaySmooth::Filter() const { return &SavitzkyGolayFilter; }

}  // namespace vlx
