/*
 * Reads a VALab archive and offers each of its curves that has points as a named import curve. A
 * stream whose header is type 0 is read directly; any other header is taken as a container, and
 * its entry is read. CanHandle accepts a file only if the whole read succeeds. LoadFromData walks
 * the cells, then the kinds in VAKindOrder, then the curves, giving each cell and kind pair one
 * experiment index.
 */
#include "UVAImportHandler.h"

#include "UFormat.h"
#include "UVAContainer.h"

#include <vector>

namespace vlx {

std::unique_ptr<TValab2000Data> ReadValabProStream(TStream& AStream) {
  const int64_t Start = AStream.Position();
  uint8_t Header[ValabHeaderSize];
  if (AStream.Read(Header, ValabHeaderSize) != static_cast<int64_t>(ValabHeaderSize))
    throw EValab2000DataError(SStreamReadError);
  // Rewinds so that either reader starts again at the header.
  AStream.SetPosition(Start);
  if (ValabArchiveType(Header) == 0) return ReadValab2000Stream(AStream);
  // Any other start is a container; its plain archive may carry any of the headers.
  TMemoryStream Plain(ReadContainerEntry(AStream, SVAContainerEntry));
  return ReadValab2000Stream(Plain);
}

std::unique_ptr<TValab2000Data> ReadValabProFile(const std::string& AFileName) {
  TFileStream S(AFileName, TFileStream::fmOpenRead);
  return ReadValabProStream(S);
}

void OfferVACurve(TImportHandler& AHandler, const IVACurve& ACurve, std::string AName, std::string AExpName,
                  int32_t AExpIndex) {
  const int32_t N = ACurve.GetCount();
  std::vector<double> X(static_cast<size_t>(N)), Y(static_cast<size_t>(N));
  for (int32_t I = 0; I < N; ++I) {
    X[static_cast<size_t>(I)] = ACurve.GetX(I);
    Y[static_cast<size_t>(I)] = ACurve.GetY(I);
  }
  auto Curve = std::make_unique<TDataCurveImport>();
  TDataCurveImport& C = *Curve;
  // The move passes on only the pointer, so C still refers to the curve the handler now holds.
  AHandler.Add(std::move(Curve));
  C.SetName(std::move(AName));
  C.SetExpName(std::move(AExpName));
  C.SetExpIndex(AExpIndex);
  C.GetCurveSource()->SetValues(X, Y);
}

bool TVAImportHandler::CanHandle(const std::string& AFileName) {
  try {
    return ReadValabProFile(AFileName) != nullptr;
  } catch (...) {
    return false;
  }
}

void TVAImportHandler::LoadFromFile(const std::string& AFileName) {
  Clear();
  // Clearing first leaves no curves offered if the read throws.
  LoadFromData(*ReadValabProFile(AFileName));
}

void TVAImportHandler::LoadFromData(const TValab2000Data& AData) {
  Clear();
  int32_t G = 0;
  for (int32_t J = 0; J < AData.GetCount(); ++J) {
    const TValab2000Cell& Cell = AData.GetCell(J);
    for (const int Kind : VAKindOrder) {
      const IVAExperiment& Exp = Cell.GetExperiment(Kind);
      for (int32_t K = 0; K < Exp.GetCount(); ++K) {
        const IVACurve& Curve = Exp.GetCurve(K);
        if (Curve.GetCount() < 1) continue;
        OfferVACurve(*this, Curve, Format(SVACurveName, J, SVAKindNames[Kind], K),
                     Format(SVAExperimentName, J, SVAKindNames[Kind]), G);
      }
      // Advances even for kinds with no curves, so cell 1, kind "addition" (third in VAKindOrder)
      // always gets 4·1+2 = 6.
      ++G;
    }
  }
}

std::unique_ptr<IImportHandler> CreateVAImportHandler() { return std::make_unique<TVAImportHandler>(); }

}  // namespace vlx
