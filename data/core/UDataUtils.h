// Small helpers shared by the data units: the message an owner forwards for a child's, scoped flags,
// silent sections and the comparisons of cached states and positions.
#pragma once

#include "UDataObject.h"

namespace vlx {

// The message an owner sends for a message of its sub-object or item.
inline TDataMessage ForwardedMessage(uint16_t AStaticID, int32_t ApcID, const TDataMessage& AChild, TDataObject* ASender,
                                     int32_t AIndex) {
  TDataMessage M;
  M.StaticID = AStaticID;
  M.pcID = ApcID;
  M.ChildMessage = &AChild;
  M.Sender = ASender;
  M.ListIndex = AIndex;
  return M;
}

// How an aggregate caches a written value: grayed is stored as checked.
inline TCheckState NormalisedCheckState(TCheckState AValue) { return AValue == csGrayed ? csChecked : AValue; }

// Equal for a position: the same number, or NaN over NaN.
inline bool SamePosition(double A, double B) { return A == B || (A != A && B != B); }

// Sets a flag for the scope, restoring the previous value also on failure.
class TFlagScope {
public:
  TFlagScope(bool& AFlag, bool AValue) : FFlag(AFlag), FSaved(AFlag) { FFlag = AValue; }
  ~TFlagScope() { FFlag = FSaved; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& FFlag;
  bool FSaved;
};

// Runs AAction with the object's deliveries suppressed, restoring them also on failure.
template <typename F>
void Silently(TDataObject& AObject, F AAction) {
  AObject.BeginSilentUpdate();
  try {
    AAction();
  } catch (...) {
    AObject.EndSilentUpdate();
    throw;
  }
  AObject.EndSilentUpdate();
}

}  // namespace vlx
