/*
 * Implements the inversion transform. When IsInvertY is set, ProcessData negates every Y of a
 * point set in place and leaves X untouched; otherwise it does nothing. The flag moves from the
 * editor check box to the object in Apply and back in Reset; the setter sends message 1, while
 * Assign and Apply wrap the change in a begin/end pair.
 */
#include "UDataAlgorithmsTrans.h"

#include "UDataCurvePoints.h"

namespace vlx {

const TClassInfo& TAlgTransInversion::ClassInfo() {
  using T = TAlgTransInversion;
  static const TClassInfo Info(TClassBuilder<T>("TAlgTransInversion", &TDataAlgorithmTrans::ClassInfo())
                                   .ClassID(10041)
                                   .AlgorithmName("Data inversion")
                                   .AlgorithmShortName("INV")
                                   .Published<&T::IsInvertY, &T::SetIsInvertY>("IsInvertY", 1)
                                   .ShortName("InvY")
                                   .Take());
  return Info;
}

TAlgTransInversion::TAlgTransInversion(TDataObject* AOwner)
    : TDataAlgorithmTrans(AOwner), FStaticID(StaticIDOf("TAlgTransInversion")) {}

void TAlgTransInversion::SetIsInvertY(bool AValue) {
  if (AValue == FIsInvertY) return;
  FIsInvertY = AValue;
  SendDataChangeNotifyMessageID(FStaticID, 1);
}

void TAlgTransInversion::Assign(const TDataAlgorithm& ASource) {
  auto* Source = dynamic_cast<const TAlgTransInversion*>(&ASource);
  // An object assigned to itself always has an equal flag, so it returns here without sending
  // anything.
  if (!Source || Source->FIsInvertY == FIsInvertY) return;
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  FIsInvertY = Source->FIsInvertY;
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

void TAlgTransInversion::Apply() {
  TFrameAlgParams* Frame = GetParamFrame();
  if (!Frame) return;
  // Apply sends the begin/end pair even when the check box matches the current flag.
  const bool Invert = Frame->Checked(CheckBoxYInversion.Name);
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  FIsInvertY = Invert;
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

void TAlgTransInversion::Reset() {
  if (TFrameAlgParams* Frame = GetParamFrame()) Frame->SetChecked(CheckBoxYInversion.Name, FIsInvertY);
}

void TAlgTransInversion::ProcessData(TDataObject* AData) {
  auto* Points = dynamic_cast<TDataCurvePointsXY*>(AData);
  // Data that is not a point set, or a cleared flag, leaves the data untouched; otherwise the Y
  // values are overwritten in place rather than copied.
  if (!Points || !FIsInvertY) return;
  // Negation cannot fail: a finite value stays finite.
  for (double& Y : Points->Y()->PointsForWriting()) Y = -Y;
}

}  // namespace vlx
