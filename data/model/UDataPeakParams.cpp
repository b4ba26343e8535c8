/*
 * Implements the three peak parameter record objects and the visibility switches, with class
 * metadata generated from the group tables at compile time. DescribeRecord expands a group's table
 * into one published double per row, using Param<I>/SetParamAt<I> and identifier I + 1.
 * DescribeVisibility does the same for the switches, naming switch K after the parameter at that
 * position across the three groups. Each ordinal-based accessor checks the ordinal first, and each
 * change is wrapped in a begin/end notification under the object's static ID.
 */
#include "UDataPeakParams.h"

#include <utility>

namespace vlx {

namespace {

// The parameter at ordinal AOrdinal of a group of ACount, or EUnknownParam.
void CheckOrdinal(int AOrdinal, int ACount) {
  // Ordinals are 1-based because 0 is each enum's None value. Example: stat moments has 7
  // parameters, so 0 and 8 throw and 1–7 pass.
  if (AOrdinal < 1 || AOrdinal > ACount) throw EUnknownParam(SUnknownPeakParam);
}

// The fold expression registers rows in table order, so property identifier I + 1 equals the
// parameter ordinal used by GetParam.
template <typename C, size_t... I>
TClassDescription DescribeRecord(std::index_sequence<I...>) {
  using G = typename C::Group;
  TClassBuilder<C> B(G::ClassName, &TDataObject::ClassInfo());
  B.ClassID(G::ClassID);
  (B.template Published<&C::template Param<int(I)>, &C::template SetParamAt<int(I)>>(G::Params[I].Name,
                                                                                    uint16_t(I + 1)),
   ...);
  return B.Take();
}

// The name of switch K: the parameter of the same position in the three groups, in order.
constexpr const char* VisibilityName(size_t K) {
  // The offsets are 0, 7 and 28. Example: K = 7 is contour row 0, "pc_xmax", and K = 28 is frame
  // row 0, "pf_xp_m".
  if (K < size_t(TPeakContourGroup::VisibilityOffset)) return StatMomentsParams[K].Name;
  if (K < size_t(TPeakFrameGroup::VisibilityOffset))
    return PeakContourParams[K - TPeakContourGroup::VisibilityOffset].Name;
  return PeakFrameParams[K - TPeakFrameGroup::VisibilityOffset].Name;
}

template <size_t... K>
TClassDescription DescribeVisibility(std::index_sequence<K...>) {
  using T = TDataPeakParamsVisibility;
  TClassBuilder<T> B("TDataPeakParamsVisibility", &TDataObject::ClassInfo());
  B.ClassID(10030);
  (B.template Published<&T::template Visible<int(K)>, &T::template SetVisible<int(K)>>(VisibilityName(K),
                                                                                      uint16_t(K + 1)),
   ...);
  return B.Take();
}

}  // namespace

// ---- the three record objects ----

template <typename G>
double TDataPeakParamRecord<G>::GetParam(TParamType AParamType) const {
  CheckOrdinal(AParamType, ParamCount);
  // Ordinal k maps to array slot k - 1.
  return FParam[AParamType - 1];
}

template <typename G>
void TDataPeakParamRecord<G>::SetParam(TParamType AParamType, double AParam) {
  CheckOrdinal(AParamType, ParamCount);
  double& Slot = FParam[AParamType - 1];
  // Exact comparison; the notification is the begin/end pair, not a per-parameter code.
  if (Slot == AParam) return;
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  Slot = AParam;
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

template <typename G>
void TDataPeakParamRecord<G>::CopyFromRecord(const TRecord& ASource) {
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  // Slot K takes the record field named by table row K, the order the header's static_asserts
  // enforce. There is no equality check, so the pair is always sent.
  for (int K = 0; K < ParamCount; ++K) FParam[K] = ASource.*(G::Params[K].Field);
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

template <typename G>
auto TDataPeakParamRecord<G>::CopyToRecord() const -> TRecord {
  // Result is value-initialized, then each field is filled through its member pointer.
  TRecord Result{};
  for (int K = 0; K < ParamCount; ++K) Result.*(G::Params[K].Field) = FParam[K];
  return Result;
}

template <typename G>
void TDataPeakParamRecord<G>::BeginUpdate() {
  // Tags the base update bracketing with this object's static ID.
  BeginUpdateAs(FStaticID);
}

template <typename G>
void TDataPeakParamRecord<G>::EndUpdate() {
  EndUpdateAs(FStaticID);
}

template <typename G>
template <typename C>
TClassDescription TDataPeakParamRecord<G>::Describe() {
  // One index per table row, so exactly ParamCount properties are generated.
  return DescribeRecord<C>(std::make_index_sequence<G::Params.size()>());
}

// The member definitions live only in this file, so these three groups are the ones that link.
template class TDataPeakParamRecord<TStatMomentsGroup>;
template class TDataPeakParamRecord<TPeakContourGroup>;
template class TDataPeakParamRecord<TPeakFrameGroup>;

TDataStatMoments::TDataStatMoments(TDataObject* AOwner)
    : TDataPeakParamRecord(AOwner, StaticIDOf(Group::ClassName)) {}

const TClassInfo& TDataStatMoments::ClassInfo() {
  // Built once, on the first call; the derived class is passed so the builder binds its accessors.
  static const TClassInfo Info(Describe<TDataStatMoments>());
  return Info;
}

TDataPeakContourParams::TDataPeakContourParams(TDataObject* AOwner)
    : TDataPeakParamRecord(AOwner, StaticIDOf(Group::ClassName)) {}

const TClassInfo& TDataPeakContourParams::ClassInfo() {
  static const TClassInfo Info(Describe<TDataPeakContourParams>());
  return Info;
}

TDataPeakFrameParams::TDataPeakFrameParams(TDataObject* AOwner)
    : TDataPeakParamRecord(AOwner, StaticIDOf(Group::ClassName)) {}

const TClassInfo& TDataPeakFrameParams::ClassInfo() {
  static const TClassInfo Info(Describe<TDataPeakFrameParams>());
  return Info;
}

// ---- TDataPeakParamsVisibility ----

const TClassInfo& TDataPeakParamsVisibility::ClassInfo() {
  static const TClassInfo Info(DescribeVisibility(std::make_index_sequence<PeakParamsVisibilityCount>()));
  return Info;
}

TDataPeakParamsVisibility::TDataPeakParamsVisibility(TDataObject* AOwner)
    : TDataObject(AOwner), FStaticID(StaticIDOf("TDataPeakParamsVisibility")) {
  // Every switch starts on.
  FStatMomentParamVisible.fill(true);
  FPeakContourParamVisible.fill(true);
  FPeakFrameParamVisible.fill(true);
}

template <size_t N>
void TDataPeakParamsVisibility::SetFlag(std::array<bool, N>& AFlags, int AOrdinal, bool AValue) {
  // The same 1-based check as the records; AOrdinal - 1 indexes the group's array.
  CheckOrdinal(AOrdinal, int(N));
  bool& Slot = AFlags[size_t(AOrdinal - 1)];
  // An unchanged flag sends nothing.
  if (Slot == AValue) return;
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  Slot = AValue;
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

bool TDataPeakParamsVisibility::GetStatMomentParamVisible(TStatMomentsParamType AParamType) const {
  // Checked against this group's array size before indexing.
  CheckOrdinal(AParamType, int(FStatMomentParamVisible.size()));
  return FStatMomentParamVisible[AParamType - 1];
}

void TDataPeakParamsVisibility::SetStatMomentParamVisible(TStatMomentsParamType AParamType,
                                                          bool AStatMomentParamVisible) {
  SetFlag(FStatMomentParamVisible, AParamType, AStatMomentParamVisible);
}

bool TDataPeakParamsVisibility::GetPeakContourParamVisible(TPeakContourParamType AParamType) const {
  CheckOrdinal(AParamType, int(FPeakContourParamVisible.size()));
  return FPeakContourParamVisible[AParamType - 1];
}

void TDataPeakParamsVisibility::SetPeakContourParamVisible(TPeakContourParamType AParamType,
                                                           bool APeakContourParamVisible) {
  SetFlag(FPeakContourParamVisible, AParamType, APeakContourParamVisible);
}

bool TDataPeakParamsVisibility::GetPeakFrameParamVisible(TPeakFrameParamType AParamType) const {
  CheckOrdinal(AParamType, int(FPeakFrameParamVisible.size()));
  return FPeakFrameParamVisible[AParamType - 1];
}

void TDataPeakParamsVisibility::SetPeakFrameParamVisible(TPeakFrameParamType AParamType,
                                                         bool APeakFrameParamVisible) {
  SetFlag(FPeakFrameParamVisible, AParamType, APeakFrameParamVisible);
}

void TDataPeakParamsVisibility::BeginUpdate() { BeginUpdateAs(FStaticID); }
void TDataPeakParamsVisibility::EndUpdate() { EndUpdateAs(FStaticID); }

}  // namespace vlx
