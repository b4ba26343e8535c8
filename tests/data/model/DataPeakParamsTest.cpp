// Peak parameter records and the visibility switches: values, range checks, messages, and the filed form.
#include "BinaryFixture.h"
#include "ExpectError.h"
#include "Recorders.h"
#include "UDataPeakParams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <variant>

using namespace vlx;
using namespace vlx::test;
using ::testing::ElementsAre;

namespace {

// A record whose field k holds AFirst + k.
template <typename R>
R Numbered(double AFirst) {
  // Starts value-initialized, so any field missing from R::Fields stays zero. For example,
  // Numbered<TStatMoments>(1) fills its seven listed fields with 1 through 7.
  R Record{};
  for (size_t K = 0; K < R::Fields.size(); ++K) Record.*(R::Fields[K]) = AFirst + static_cast<double>(K);
  return Record;
}

// Compares only the fields listed in R::Fields, each with ==.
template <typename R>
bool SameRecord(const R& A, const R& B) {
  for (auto Field : R::Fields)
    if (!(A.*Field == B.*Field)) return false;
  return true;
}

// The edge cases every record object shares, run for one class.
template <typename C>
void CheckRecordObject(uint16_t AClassID, typename C::TParamType ASome) {
  using T = typename C::TParamType;
  using R = typename C::TRecord;
  // The bracket messages for the class under test, with code -1 for begin and -2 for end.
  const std::string Begin = std::to_string(AClassID) + ":-1:-1", End = std::to_string(AClassID) + ":-2:-1";
  {
    C New;
    // A new object reads 0 for every parameter from 1 to ParamCount.
    for (int K = 1; K <= C::ParamCount; ++K) EXPECT_EQ(New.GetParam(static_cast<T>(K)), 0.0) << K;
  }
  struct Case {
    const char* Name;
    std::function<void(C&)> Action;
    std::vector<std::string> Messages;
  };
  // Setting a parameter to its current value (0 on a new object) sends nothing. Any change, or any
  // bracket of changes, sends one Begin/End pair. CopyFromRecord sends a pair even when no field
  // differs. A set that throws sends nothing.
  const Case Cases[] = {
      {"set to its current value", [&](C& O) { O.SetParam(ASome, 0); }, {}},
      {"set to another value", [&](C& O) { O.SetParam(ASome, 2.5); }, {Begin, End}},
      {"five sets inside a bracket",
       [&](C& O) {
         O.BeginUpdate();
         // Sets parameter K to K. All five differ from 0, yet the bracket merges them into one
         // pair.
         for (int K = 1; K <= 5; ++K) O.SetParam(static_cast<T>(K), K);
         O.EndUpdate();
       },
       {Begin, End}},
      {"CopyFromRecord with nothing different", [](C& O) { O.CopyFromRecord(R{}); }, {Begin, End}},
      {"out-of-range set", [](C& O) { EXPECT_THROW(O.SetParam(static_cast<T>(0), 1), EUnknownParam); }, {}},
  };
  for (const Case& Cs : Cases) {
    SCOPED_TRACE(Cs.Name);
    C O;
    TRecordingLink Link(&O);
    TOwnerRecorder Owner;
    O.SetOnDataChange(Owner.Callback());
    Cs.Action(O);
    EXPECT_EQ(Link.Raw, Cs.Messages);
    EXPECT_EQ(Owner.Messages, Cs.Messages);
  }
  // Only the parameter set changes.
  C O;
  O.SetParam(ASome, 2.5);
  // Only ASome reads 2.5; every other parameter keeps its 0.
  for (int K = 1; K <= C::ParamCount; ++K) EXPECT_EQ(O.GetParam(static_cast<T>(K)), K == ASome ? 2.5 : 0.0) << K;

  const R Record = Numbered<R>(1);
  O.CopyFromRecord(Record);
  EXPECT_TRUE(SameRecord(O.CopyToRecord(), Record));
  // Field index K - 1 of the record holds 1 + (K - 1), so parameter K reads the K-th field of
  // Fields. For example, parameter 3 reads 3.
  for (int K = 1; K <= C::ParamCount; ++K) EXPECT_EQ(O.GetParam(static_cast<T>(K)), 1.0 + (K - 1)) << K;

  // 0, one past the last parameter and 255 each throw EUnknownParam with the SUnknownPeakParam
  // message.
  for (int Bad : {0, C::ParamCount + 1, 255})
    ExpectError<EUnknownParam>([&] { O.GetParam(static_cast<T>(Bad)); }, SUnknownPeakParam);
  ExpectError<EUnknownParam>([&] { O.SetParam(static_cast<T>(C::ParamCount + 1), 9); }, SUnknownPeakParam);
  EXPECT_TRUE(SameRecord(O.CopyToRecord(), Record));
}

}  // namespace

// Runs the shared checks for each record class, with its own class ID and one of its parameters.
TEST(DataPeakParamsTest, RecordObjectsShareTheirEdgeCases) {
  {
    SCOPED_TRACE("TDataStatMoments");
    CheckRecordObject<TDataStatMoments>(10026, smM2);
  }
  {
    SCOPED_TRACE("TDataPeakContourParams");
    CheckRecordObject<TDataPeakContourParams>(10027, pcW);
  }
  {
    SCOPED_TRACE("TDataPeakFrameParams");
    CheckRecordObject<TDataPeakFrameParams>(10028, pfS_t);
  }
}

TEST(DataPeakParamsTest, NamedParametersMeetTheirRecordFields) {
  TDataPeakContourParams Contour;
  // Numbered fills the record with distinct values, so a parameter that reads the wrong field
  // would show a different number.
  TPeakContourParam C = Numbered<TPeakContourParam>(10);
  C.W = 0.125;
  Contour.CopyFromRecord(C);
  EXPECT_EQ(Contour.GetParam(pcW), 0.125);
  EXPECT_EQ(Contour.GetParam(pcXmax), C.Xmax);
  EXPECT_EQ(Contour.GetParam(pcT), C.t);

  TDataStatMoments Moments;
  // Zero-initialized; only skew is set, so reading -1.5 ties smSkew to that field.
  TStatMoments M{};
  M.skew = -1.5;
  Moments.CopyFromRecord(M);
  EXPECT_EQ(Moments.GetParam(smSkew), -1.5);

  TDataPeakFrameParams Frame;
  TPeakFrameParam F{};
  F.s_prime = 0.75;
  Frame.CopyFromRecord(F);
  EXPECT_EQ(Frame.GetParam(pfS_prime), 0.75);
}

TEST(DataPeakParamsVisibilityTest, SwitchesValuesAndMessages) {
  TDataPeakParamsVisibility New;
  // A new switch object shows all 7 + 21 + 23 = 51 parameters.
  for (int K = 1; K <= 7; ++K) EXPECT_TRUE(New.GetStatMomentParamVisible(static_cast<TStatMomentsParamType>(K)));
  for (int K = 1; K <= 21; ++K) EXPECT_TRUE(New.GetPeakContourParamVisible(static_cast<TPeakContourParamType>(K)));
  for (int K = 1; K <= 23; ++K) EXPECT_TRUE(New.GetPeakFrameParamVisible(static_cast<TPeakFrameParamType>(K)));

  struct Case {
    const char* Name;
    std::function<void(TDataPeakParamsVisibility&)> Action;
    std::vector<std::string> Messages;
  };
  const std::string Begin = "10030:-1:-1", End = "10030:-2:-1";
  // Showing an already visible parameter sends nothing, and each hide sends one pair. Three hides
  // across two groups inside one bracket still give a single pair, because one object holds every
  // group's switches.
  const Case Cases[] = {
      {"shown again", [](auto& V) { V.SetPeakContourParamVisible(pcW, true); }, {}},
      {"hidden", [](auto& V) { V.SetPeakContourParamVisible(pcW, false); }, {Begin, End}},
      {"moment hidden", [](auto& V) { V.SetStatMomentParamVisible(smExcess, false); }, {Begin, End}},
      {"three hidden in a bracket",
       [](auto& V) {
         V.BeginUpdate();
         V.SetPeakFrameParamVisible(pfXp_m, false);
         V.SetPeakFrameParamVisible(pfS_t, false);
         V.SetStatMomentParamVisible(smM0, false);
         V.EndUpdate();
       },
       {Begin, End}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDataPeakParamsVisibility V;
    TRecordingLink Link(&V);
    C.Action(V);
    EXPECT_EQ(Link.Raw, C.Messages);
  }

  TDataPeakParamsVisibility V;
  // pfNone, smNone, contour type 22 (one past 21) and moment type 8 (one past 7) are all rejected.
  ExpectError<EUnknownParam>([&] { V.SetPeakFrameParamVisible(pfNone, false); }, SUnknownPeakParam);
  ExpectError<EUnknownParam>([&] { V.GetStatMomentParamVisible(smNone); }, SUnknownPeakParam);
  ExpectError<EUnknownParam>([&] { V.GetPeakContourParamVisible(static_cast<TPeakContourParamType>(22)); },
                             SUnknownPeakParam);
  ExpectError<EUnknownParam>([&] { V.SetStatMomentParamVisible(static_cast<TStatMomentsParamType>(8), false); },
                             SUnknownPeakParam);
  // The failed set left every frame switch visible.
  for (int K = 1; K <= 23; ++K) EXPECT_TRUE(V.GetPeakFrameParamVisible(static_cast<TPeakFrameParamType>(K)));
}

TEST(DataPeakParamsFilingTest, HiddenSwitchRoundTripsUnderItsIdentifier) {
  TDataPeakParamsVisibility V;
  V.SetPeakContourParamVisible(pcW, false);
  auto Stream = WriteBinary(V);
  // 51 Boolean records (type 1) in identifier order; pc_w is identifier 16.
  TLEBytes Expected;
  // Each Boolean record is a 6-byte header plus one value byte, so the count is 51 * 7 = 357.
  Expected.I32(51 * 7);
  // Every switch is written as 1 except identifier 16, pcW, which is written as 0.
  for (uint16_t Id = 1; Id <= 51; ++Id) Expected.Header(10030, Id, 1).U(Id == 16 ? 0 : 1, 1);
  EXPECT_EQ(RootRecords(Stream), Expected.Bytes);

  TDataPeakParamsVisibility Back;
  TRecordingLink Link(&Back);
  ReadBinary(Stream, Back);
  EXPECT_FALSE(Back.GetPeakContourParamVisible(pcW));
  int Visible = 0;
  for (int K = 1; K <= 7; ++K) Visible += Back.GetStatMomentParamVisible(static_cast<TStatMomentsParamType>(K));
  for (int K = 1; K <= 21; ++K) Visible += Back.GetPeakContourParamVisible(static_cast<TPeakContourParamType>(K));
  for (int K = 1; K <= 23; ++K) Visible += Back.GetPeakFrameParamVisible(static_cast<TPeakFrameParamType>(K));
  // 51 switches with one hidden leaves 50 visible.
  EXPECT_EQ(Visible, 50);
  // Only the stored value that differs from the initial one is announced.
  EXPECT_THAT(Link.Raw, ElementsAre("10030:-1:-1", "10030:-2:-1"));
}

TEST(DataPeakParamsFilingTest, RecordObjectsRoundTripAndAnnounceWhatTheyLoad) {
  TDataStatMoments Moments;
  Moments.CopyFromRecord(Numbered<TStatMoments>(1));
  auto Stream = WriteBinary(Moments);
  TLEBytes Expected;
  // Seven 14-byte double records give a count of 98.
  Expected.I32(7 * 14);
  // Numbered<TStatMoments>(1) stores the value Id under identifier Id, from 1 to 7.
  for (uint16_t Id = 1; Id <= 7; ++Id) Expected.Header(10026, Id, 8).F64(Id);
  EXPECT_EQ(RootRecords(Stream), Expected.Bytes);

  TDataStatMoments BackMoments;
  TRecordingLink Link(&BackMoments);
  ReadBinary(Stream, BackMoments);
  EXPECT_TRUE(SameRecord(BackMoments.CopyToRecord(), Moments.CopyToRecord()));
  // All seven loaded values differ from 0, and each is announced as its own pair: 14 messages.
  EXPECT_EQ(Link.Raw.size(), 2u * 7);

  TDataPeakContourParams Contour;
  // Numbered(-3) gives -3, -2, -1, 0, 1 and so on, so exactly one of the 21 fields equals its
  // initial 0.
  TPeakContourParam C = Numbered<TPeakContourParam>(-3);  // field 3 is 0: stored but not announced
  Contour.CopyFromRecord(C);
  TDataPeakContourParams BackContour;
  TRecordingLink ContourLink(&BackContour);
  ReadBinary(WriteBinary(Contour), BackContour);
  EXPECT_TRUE(SameRecord(BackContour.CopyToRecord(), C));
  // 20 differing values, each announced as one pair, give 40 messages.
  EXPECT_EQ(ContourLink.Raw.size(), 2u * 20);

  TDataPeakFrameParams Frame;
  Frame.CopyFromRecord(Numbered<TPeakFrameParam>(0.5));
  TDataPeakFrameParams BackFrame;
  ReadBinary(WriteBinary(Frame), BackFrame);
  EXPECT_TRUE(SameRecord(BackFrame.CopyToRecord(), Frame.CopyToRecord()));

  // A property missing from the file keeps its initial value.
  TDataStatMoments Partial;
  auto Cut = WriteBinary(Moments);
  // Keeps the first 27 bytes and one 14-byte record (m0), then patches the header bytes so that
  // the reader sees only that record.
  Cut.resize(27 + 14);  // only m0 remains
  std::fill(Cut.begin() + 19, Cut.begin() + 23, 0);
  Cut[23] = 14;
  ReadBinary(Cut, Partial);
  EXPECT_EQ(Partial.GetParam(smM0), 1.0);
  // m1 was never read, so it keeps its initial 0.
  EXPECT_EQ(Partial.GetParam(smM1), 0.0);
}

namespace {

// One parameter as the document schema defines it: type, ordinal (= property identifier of its
// record class), property and XML element name, caption (tables view and options dialog), field of
// the result record, and identifier of its visibility switch. Written from the schema, not from the
// tables the classes are built from.
struct TSchemaRow {
  std::variant<TStatMomentsParamType, TPeakContourParamType, TPeakFrameParamType> Type;
  int Ordinal;
  const char* Name;
  const char* Caption;
  std::variant<double TStatMoments::*, double TPeakContourParam::*, double TPeakFrameParam::*> Field;
  // Identifiers run across the groups: moments 1–7, contour 8–28 and frame 29–51. A group's offset
  // plus the ordinal gives the identifier. For pcW, 7 + 9 = 16, matching the filing test.
  int VisibilityID;
};

using SM = TStatMoments;
using PC = TPeakContourParam;
using PF = TPeakFrameParam;

const TSchemaRow SchemaRows[] = {
    {smM0, 1, "m0", "M0", &SM::M0, 1},
    {smM1, 2, "m1", "M1", &SM::M1, 2},
    {smM2, 3, "m2", "M2", &SM::M2, 3},
    {smM3, 4, "m3", "M3", &SM::M3, 4},
    {smM4, 5, "m4", "M4", &SM::M4, 5},
    {smSkew, 6, "skew", "Skew", &SM::skew, 6},
    {smExcess, 7, "excess", "Excess", &SM::excess, 7},

    {pcXmax, 1, "pc_xmax", "Xmax", &PC::Xmax, 8},
    {pcYmax, 2, "pc_ymax", "Ymax", &PC::Ymax, 9},
    {pcWvm, 3, "pc_wv_m", "Wv-", &PC::Wvm, 10},
    {pcWvp, 4, "pc_wv_p", "Wv+", &PC::Wvp, 11},
    {pcW05m, 5, "pc_w05_m", "W05-", &PC::W05m, 12},
    {pcW05p, 6, "pc_w05_p", "W05+", &PC::W05p, 13},
    {pcWtm, 7, "pc_wt_m", "Wt-", &PC::Wtm, 14},
    {pcWtp, 8, "pc_wt_p", "Wt+", &PC::Wtp, 15},
    {pcW, 9, "pc_w", "W", &PC::W, 16},
    {pcS, 10, "pc_s", "s", &PC::s, 17},
    {pcS_prime, 11, "pc_s_prime", "s'", &PC::s_prime, 18},
    {pcE_m, 12, "pc_e_m", "e-", &PC::e_m, 19},
    {pcE_p, 13, "pc_e_p", "e+", &PC::e_p, 20},
    {pcS_v, 14, "pc_s_v", "s_v", &PC::s_v, 21},
    {pcS_t, 15, "pc_s_t", "s_t", &PC::s_t, 22},
    {pcV_m, 16, "pc_v_m", "v-", &PC::v_m, 23},
    {pcV_p, 17, "pc_v_p", "v+", &PC::v_p, 24},
    {pcV, 18, "pc_v", "v", &PC::v, 25},
    {pcT_m, 19, "pc_t_m", "t-", &PC::t_m, 26},
    {pcT_p, 20, "pc_t_p", "t+", &PC::t_p, 27},
    {pcT, 21, "pc_t", "t", &PC::t, 28},

    {pfXp_m, 1, "pf_xp_m", "Xp_m", &PF::Xp_m, 29},
    {pfYp_m, 2, "pf_yp_m", "Yp_m", &PF::Yp_m, 30},
    {pfXp_p, 3, "pf_xp_p", "Xp_p", &PF::Xp_p, 31},
    {pfYp_p, 4, "pf_yp_p", "Yp_p", &PF::Yp_p, 32},
    {pfB_m, 5, "pf_b_m", "B_m", &PF::B_m, 33},
    {pfA_m, 6, "pf_a_m", "A_m", &PF::A_m, 34},
    {pfB_p, 7, "pf_b_p", "B_p", &PF::B_p, 35},
    {pfA_p, 8, "pf_a_p", "A_p", &PF::A_p, 36},
    {pfX_f, 9, "pf_x_f", "X_f", &PF::X_f, 37},
    {pfA_f, 10, "pf_a_f", "A_f", &PF::A_f, 38},
    {pfQ_m, 11, "pf_q_m", "Q_m", &PF::Q_m, 39},
    {pfQ_p, 12, "pf_q_p", "Q_p", &PF::Q_p, 40},
    {pfW_m, 13, "pf_w_m", "W_m", &PF::W_m, 41},
    {pfW_p, 14, "pf_w_p", "W_p", &PF::W_p, 42},
    {pfW, 15, "pf_w", "W", &PF::W, 43},
    {pfS_prime, 16, "pf_s_prime", "s'", &PF::s_prime, 44},
    {pfS, 17, "pf_s", "s", &PF::s, 45},
    {pfV, 18, "pf_v", "v", &PF::v, 46},
    {pfS_v, 19, "pf_s_v", "s_v", &PF::s_v, 47},
    {pfT, 20, "pf_t", "t", &PF::t, 48},
    {pfT_m, 21, "pf_t_m", "t_m", &PF::t_m, 49},
    {pfT_p, 22, "pf_t_p", "t_p", &PF::t_p, 50},
    {pfS_t, 23, "pf_s_t", "s_t", &PF::s_t, 51},
};

// These overloads pick the getter from the enum type, so CheckSchemaRow can call Visible(V, AType)
// for any group.
bool Visible(const TDataPeakParamsVisibility& V, TStatMomentsParamType T) { return V.GetStatMomentParamVisible(T); }
bool Visible(const TDataPeakParamsVisibility& V, TPeakContourParamType T) { return V.GetPeakContourParamVisible(T); }
bool Visible(const TDataPeakParamsVisibility& V, TPeakFrameParamType T) { return V.GetPeakFrameParamVisible(T); }

// Counts hidden switches over all 51 parameters.
int HiddenCount(const TDataPeakParamsVisibility& V) {
  int Hidden = 0;
  for (int K = 1; K <= 7; ++K) Hidden += !Visible(V, static_cast<TStatMomentsParamType>(K));
  for (int K = 1; K <= 21; ++K) Hidden += !Visible(V, static_cast<TPeakContourParamType>(K));
  for (int K = 1; K <= 23; ++K) Hidden += !Visible(V, static_cast<TPeakFrameParamType>(K));
  return Hidden;
}

// Everything built from one row of a group's table, checked against the schema's row.
template <typename C>
void CheckSchemaRow(const TSchemaRow& ARow, typename C::TParamType AType, double C::TRecord::*AField) {
  using G = typename C::Group;
  // The enum value must equal the ordinal, because the ordinal indexes both Params and OwnProps.
  EXPECT_EQ(int(AType), ARow.Ordinal);
  ASSERT_GE(ARow.Ordinal, 1);
  ASSERT_LE(ARow.Ordinal, int(G::Params.size()));
  const auto& Info = G::Params[static_cast<size_t>(ARow.Ordinal - 1)];
  EXPECT_EQ(Info.Type, AType);
  EXPECT_STREQ(Info.Name, ARow.Name);
  EXPECT_STREQ(Info.Caption, ARow.Caption);
  EXPECT_TRUE(Info.Field == AField);
  // Ties the group's table to the identifier its switch files under.
  EXPECT_EQ(G::VisibilityOffset + ARow.Ordinal, ARow.VisibilityID);

  // The record class's property: a published double under the ordinal, filed under its own name,
  // reading the parameter that the record's field fills.
  const TPropInfo& Prop = C::ClassInfo().OwnProps[static_cast<size_t>(ARow.Ordinal - 1)];
  EXPECT_EQ(Prop.Name, ARow.Name);
  EXPECT_EQ(Prop.XmlName, ARow.Name);
  EXPECT_EQ(Prop.PropertyID, ARow.Ordinal);
  EXPECT_EQ(Prop.Kind, TPropKind::pkDouble);
  EXPECT_TRUE(Prop.Published);
  // Only this field is 7.5, so GetParam and the property getter can reach 7.5 only through this
  // field.
  typename C::TRecord Record{};
  Record.*AField = 7.5;
  C Object;
  Object.CopyFromRecord(Record);
  EXPECT_EQ(Object.GetParam(AType), 7.5);
  EXPECT_EQ(std::get<double>(Prop.Getter(Object)), 7.5);

  // Its switch: the same name under the visibility identifier, switching this parameter only.
  const TPropInfo& Switch = TDataPeakParamsVisibility::ClassInfo().OwnProps[static_cast<size_t>(ARow.VisibilityID - 1)];
  EXPECT_EQ(Switch.Name, ARow.Name);
  EXPECT_EQ(Switch.XmlName, ARow.Name);
  EXPECT_EQ(Switch.PropertyID, ARow.VisibilityID);
  EXPECT_EQ(Switch.Kind, TPropKind::pkBoolean);
  TDataPeakParamsVisibility V;
  // Sets the switch through its property setter, as loading does, rather than through the named
  // method.
  Switch.Setter(V, TPropValue(false));
  EXPECT_FALSE(Visible(V, AType));
  // Exactly one switch flips, so the property controls this parameter and no other.
  EXPECT_EQ(HiddenCount(V), 1);
}

}  // namespace

TEST(DataPeakParamsTest, EveryParameterMatchesItsSchemaRow) {
  // Every row of the groups' tables and every property of the four classes is one of these rows.
  EXPECT_EQ(std::size(SchemaRows), 51u);
  EXPECT_EQ(TDataStatMoments::ClassInfo().OwnProps.size(), std::size(StatMomentsParams));
  EXPECT_EQ(TDataPeakContourParams::ClassInfo().OwnProps.size(), std::size(PeakContourParams));
  EXPECT_EQ(TDataPeakFrameParams::ClassInfo().OwnProps.size(), std::size(PeakFrameParams));
  EXPECT_EQ(std::size(StatMomentsParams) + std::size(PeakContourParams) + std::size(PeakFrameParams), 51u);
  EXPECT_EQ(TDataPeakParamsVisibility::ClassInfo().OwnProps.size(), 51u);
  for (const TSchemaRow& Row : SchemaRows) {
    SCOPED_TRACE(Row.Name);
    ASSERT_EQ(Row.Type.index(), Row.Field.index());
    // The variant index selects the record class, its enum and its field type.
    switch (Row.Type.index()) {
      case 0: CheckSchemaRow<TDataStatMoments>(Row, std::get<0>(Row.Type), std::get<0>(Row.Field)); break;
      case 1: CheckSchemaRow<TDataPeakContourParams>(Row, std::get<1>(Row.Type), std::get<1>(Row.Field)); break;
      default: CheckSchemaRow<TDataPeakFrameParams>(Row, std::get<2>(Row.Type), std::get<2>(Row.Field)); break;
    }
  }
}
