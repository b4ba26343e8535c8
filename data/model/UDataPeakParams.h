// Peak parameter records: the statistical moments, contour parameters and frame parameters of a curve
// zone as document objects, and the document's visibility switch for each of the 51 parameters.
//
// Each group is described once, in one table per group below: parameter type (its ordinal is the
// property identifier), property and XML element name, caption, and the field of the numerics'
// result record. The classes' metadata, the visibility switches and the tables view are all built
// from these tables; compile-time checks tie each row to its ordinal and to the record's field order.
#pragma once

#include "UDataObject.h"
#include "UErrors.h"
#include "UPeakParam.h"

#include <array>
#include <cstdint>
#include <span>

namespace vlx {

class EUnknownParam : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SUnknownPeakParam = "Tried to access unknown peak parameter";

// Ordinal 0 is no parameter and never a valid index.
enum TStatMomentsParamType : uint8_t { smNone, smM0, smM1, smM2, smM3, smM4, smSkew, smExcess };

enum TPeakContourParamType : uint8_t {
  pcNone, pcXmax, pcYmax, pcWvm, pcWvp, pcW05m, pcW05p, pcWtm, pcWtp, pcW, pcS, pcS_prime,
  pcE_m, pcE_p, pcS_v, pcS_t, pcV_m, pcV_p, pcV, pcT_m, pcT_p, pcT
};

enum TPeakFrameParamType : uint8_t {
  pfNone, pfXp_m, pfYp_m, pfXp_p, pfYp_p, pfB_m, pfA_m, pfB_p, pfA_p, pfX_f, pfA_f, pfQ_m, pfQ_p,
  pfW_m, pfW_p, pfW, pfS_prime, pfS, pfV, pfS_v, pfT, pfT_m, pfT_p, pfS_t
};

// One parameter of a group.
template <typename TType, typename TRecord>
struct TPeakParamInfo {
  TType Type;
  const char* Name;     // property and XML element name
  const char* Caption;  // column caption of the tables view and label of its options dialog
  double TRecord::*Field;
};

inline constexpr TPeakParamInfo<TStatMomentsParamType, TStatMoments> StatMomentsParams[] = {
    {smM0, "m0", "M0", &TStatMoments::M0},
    {smM1, "m1", "M1", &TStatMoments::M1},
    {smM2, "m2", "M2", &TStatMoments::M2},
    {smM3, "m3", "M3", &TStatMoments::M3},
    {smM4, "m4", "M4", &TStatMoments::M4},
    {smSkew, "skew", "Skew", &TStatMoments::skew},
    {smExcess, "excess", "Excess", &TStatMoments::excess},
};

inline constexpr TPeakParamInfo<TPeakContourParamType, TPeakContourParam> PeakContourParams[] = {
    {pcXmax, "pc_xmax", "Xmax", &TPeakContourParam::Xmax},
    {pcYmax, "pc_ymax", "Ymax", &TPeakContourParam::Ymax},
    {pcWvm, "pc_wv_m", "Wv-", &TPeakContourParam::Wvm},
    {pcWvp, "pc_wv_p", "Wv+", &TPeakContourParam::Wvp},
    {pcW05m, "pc_w05_m", "W05-", &TPeakContourParam::W05m},
    {pcW05p, "pc_w05_p", "W05+", &TPeakContourParam::W05p},
    {pcWtm, "pc_wt_m", "Wt-", &TPeakContourParam::Wtm},
    {pcWtp, "pc_wt_p", "Wt+", &TPeakContourParam::Wtp},
    {pcW, "pc_w", "W", &TPeakContourParam::W},
    {pcS, "pc_s", "s", &TPeakContourParam::s},
    {pcS_prime, "pc_s_prime", "s'", &TPeakContourParam::s_prime},
    {pcE_m, "pc_e_m", "e-", &TPeakContourParam::e_m},
    {pcE_p, "pc_e_p", "e+", &TPeakContourParam::e_p},
    {pcS_v, "pc_s_v", "s_v", &TPeakContourParam::s_v},
    {pcS_t, "pc_s_t", "s_t", &TPeakContourParam::s_t},
    {pcV_m, "pc_v_m", "v-", &TPeakContourParam::v_m},
    {pcV_p, "pc_v_p", "v+", &TPeakContourParam::v_p},
    {pcV, "pc_v", "v", &TPeakContourParam::v},
    {pcT_m, "pc_t_m", "t-", &TPeakContourParam::t_m},
    {pcT_p, "pc_t_p", "t+", &TPeakContourParam::t_p},
    {pcT, "pc_t", "t", &TPeakContourParam::t},
};

inline constexpr TPeakParamInfo<TPeakFrameParamType, TPeakFrameParam> PeakFrameParams[] = {
    {pfXp_m, "pf_xp_m", "Xp_m", &TPeakFrameParam::Xp_m},
    {pfYp_m, "pf_yp_m", "Yp_m", &TPeakFrameParam::Yp_m},
    {pfXp_p, "pf_xp_p", "Xp_p", &TPeakFrameParam::Xp_p},
    {pfYp_p, "pf_yp_p", "Yp_p", &TPeakFrameParam::Yp_p},
    {pfB_m, "pf_b_m", "B_m", &TPeakFrameParam::B_m},
    {pfA_m, "pf_a_m", "A_m", &TPeakFrameParam::A_m},
    {pfB_p, "pf_b_p", "B_p", &TPeakFrameParam::B_p},
    {pfA_p, "pf_a_p", "A_p", &TPeakFrameParam::A_p},
    {pfX_f, "pf_x_f", "X_f", &TPeakFrameParam::X_f},
    {pfA_f, "pf_a_f", "A_f", &TPeakFrameParam::A_f},
    {pfQ_m, "pf_q_m", "Q_m", &TPeakFrameParam::Q_m},
    {pfQ_p, "pf_q_p", "Q_p", &TPeakFrameParam::Q_p},
    {pfW_m, "pf_w_m", "W_m", &TPeakFrameParam::W_m},
    {pfW_p, "pf_w_p", "W_p", &TPeakFrameParam::W_p},
    {pfW, "pf_w", "W", &TPeakFrameParam::W},
    {pfS_prime, "pf_s_prime", "s'", &TPeakFrameParam::s_prime},
    {pfS, "pf_s", "s", &TPeakFrameParam::s},
    {pfV, "pf_v", "v", &TPeakFrameParam::v},
    {pfS_v, "pf_s_v", "s_v", &TPeakFrameParam::s_v},
    {pfT, "pf_t", "t", &TPeakFrameParam::t},
    {pfT_m, "pf_t_m", "t_m", &TPeakFrameParam::t_m},
    {pfT_p, "pf_t_p", "t_p", &TPeakFrameParam::t_p},
    {pfS_t, "pf_s_t", "s_t", &TPeakFrameParam::s_t},
};

// A group: its parameter type, result record, table, document class, and the offset of its switches
// among the 51 visibility properties (switch identifier = offset + parameter ordinal).
struct TStatMomentsGroup {
  using TParamType = TStatMomentsParamType;
  using TRecord = TStatMoments;
  static constexpr std::span<const TPeakParamInfo<TParamType, TRecord>> Params{StatMomentsParams};
  static constexpr const char* ClassName = "TDataStatMoments";
  static constexpr uint16_t ClassID = 10026;
  static constexpr const char* Caption = "Statistical moments";
  static constexpr int VisibilityOffset = 0;
};

struct TPeakContourGroup {
  using TParamType = TPeakContourParamType;
  using TRecord = TPeakContourParam;
  static constexpr std::span<const TPeakParamInfo<TParamType, TRecord>> Params{PeakContourParams};
  static constexpr const char* ClassName = "TDataPeakContourParams";
  static constexpr uint16_t ClassID = 10027;
  static constexpr const char* Caption = "Peak Contour Parameters";
  static constexpr int VisibilityOffset = TStatMomentsGroup::VisibilityOffset + int(TStatMomentsGroup::Params.size());
};

struct TPeakFrameGroup {
  using TParamType = TPeakFrameParamType;
  using TRecord = TPeakFrameParam;
  static constexpr std::span<const TPeakParamInfo<TParamType, TRecord>> Params{PeakFrameParams};
  static constexpr const char* ClassName = "TDataPeakFrameParams";
  static constexpr uint16_t ClassID = 10028;
  static constexpr const char* Caption = "Peak Frame Parameters";
  static constexpr int VisibilityOffset = TPeakContourGroup::VisibilityOffset + int(TPeakContourGroup::Params.size());
};

inline constexpr int PeakParamsVisibilityCount = TPeakFrameGroup::VisibilityOffset + int(TPeakFrameGroup::Params.size());

namespace detail {

// Row k is parameter k + 1 and record field k, and the table covers the whole record.
template <typename G>
constexpr bool PeakParamTableInOrder() {
  if (G::Params.size() != G::TRecord::Fields.size()) return false;
  for (size_t K = 0; K < G::Params.size(); ++K)
    if (G::Params[K].Type != K + 1 || G::Params[K].Field != G::TRecord::Fields[K]) return false;
  return true;
}

}  // namespace detail

static_assert(detail::PeakParamTableInOrder<TStatMomentsGroup>());
static_assert(detail::PeakParamTableInOrder<TPeakContourGroup>());
static_assert(detail::PeakParamTableInOrder<TPeakFrameGroup>());
static_assert(PeakParamsVisibilityCount == 51);

// The common shape of the three record objects: one double per parameter of the group, each a
// published property (identifier = ordinal) read and written through GetParam/SetParam.
template <typename G>
class TDataPeakParamRecord : public TDataObject {
public:
  using TParamType = typename G::TParamType;
  using TRecord = typename G::TRecord;
  using Group = G;
  static constexpr int ParamCount = int(G::Params.size());

  // Both raise EUnknownParam for ordinal 0 or beyond the group.
  double GetParam(TParamType AParamType) const;
  // Nothing when AParam compares equal to the stored value; else one -1/-2 pair.
  void SetParam(TParamType AParamType, double AParam);
  // All parameters in one -1/-2 pair, even when nothing differs.
  void CopyFromRecord(const TRecord& ASource);
  TRecord CopyToRecord() const;

  void BeginUpdate() override;
  void EndUpdate() override;

  // The accessors of property I (parameter I + 1), for the class metadata.
  template <int I>
  double Param() const {
    return FParam[I];
  }
  template <int I>
  void SetParamAt(double AParam) {
    SetParam(static_cast<TParamType>(I + 1), AParam);
  }

protected:
  TDataPeakParamRecord(TDataObject* AOwner, uint16_t AStaticID) : TDataObject(AOwner), FStaticID(AStaticID) {}
  // The metadata of a group's class: its parameters as published doubles, in table order.
  template <typename C>
  static TClassDescription Describe();

private:
  uint16_t FStaticID;
  std::array<double, ParamCount> FParam{};
};

class TDataStatMoments : public TDataPeakParamRecord<TStatMomentsGroup> {
public:
  explicit TDataStatMoments(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
};

class TDataPeakContourParams : public TDataPeakParamRecord<TPeakContourGroup> {
public:
  explicit TDataPeakContourParams(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
};

class TDataPeakFrameParams : public TDataPeakParamRecord<TPeakFrameGroup> {
public:
  explicit TDataPeakFrameParams(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
};

// One switch per parameter of the three groups (the columns of the tables view); all on at creation.
class TDataPeakParamsVisibility : public TDataObject {
public:
  explicit TDataPeakParamsVisibility(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  // Getters and setters raise EUnknownParam for ordinal 0 or beyond the group; a setter sends one
  // -1/-2 pair when the flag changes, nothing otherwise.
  bool GetStatMomentParamVisible(TStatMomentsParamType AParamType) const;
  void SetStatMomentParamVisible(TStatMomentsParamType AParamType, bool AStatMomentParamVisible);
  bool GetPeakContourParamVisible(TPeakContourParamType AParamType) const;
  void SetPeakContourParamVisible(TPeakContourParamType AParamType, bool APeakContourParamVisible);
  bool GetPeakFrameParamVisible(TPeakFrameParamType AParamType) const;
  void SetPeakFrameParamVisible(TPeakFrameParamType AParamType, bool APeakFrameParamVisible);

  void BeginUpdate() override;
  void EndUpdate() override;

  // The accessors of switch K (0..50, property identifier K + 1), for the class metadata.
  template <int K>
  bool Visible() const {
    if constexpr (K < TPeakContourGroup::VisibilityOffset)
      return FStatMomentParamVisible[K];
    else if constexpr (K < TPeakFrameGroup::VisibilityOffset)
      return FPeakContourParamVisible[K - TPeakContourGroup::VisibilityOffset];
    else
      return FPeakFrameParamVisible[K - TPeakFrameGroup::VisibilityOffset];
  }
  template <int K>
  void SetVisible(bool AValue) {
    if constexpr (K < TPeakContourGroup::VisibilityOffset)
      SetStatMomentParamVisible(static_cast<TStatMomentsParamType>(K + 1), AValue);
    else if constexpr (K < TPeakFrameGroup::VisibilityOffset)
      SetPeakContourParamVisible(static_cast<TPeakContourParamType>(K - TPeakContourGroup::VisibilityOffset + 1),
                                 AValue);
    else
      SetPeakFrameParamVisible(static_cast<TPeakFrameParamType>(K - TPeakFrameGroup::VisibilityOffset + 1), AValue);
  }

private:
  template <size_t N>
  void SetFlag(std::array<bool, N>& AFlags, int AOrdinal, bool AValue);

  uint16_t FStaticID;
  std::array<bool, TStatMomentsGroup::Params.size()> FStatMomentParamVisible;
  std::array<bool, TPeakContourGroup::Params.size()> FPeakContourParamVisible;
  std::array<bool, TPeakFrameGroup::Params.size()> FPeakFrameParamVisible;
};

}  // namespace vlx
