// Peak parameter records and the visibility switches: values, range checks, messages, and the filed form.
#include "BinaryFixture.h"
#include "ExpectError.h"
#include "Recorders.h"
#include "UDataPeakParams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace vlx;
using namespace vlx::test;
using ::testing::ElementsAre;

namespace {

// A record whose field k holds AFirst + k.
template <typename R>
R Numbered(double AFirst) {
  R Record{};
  for (size_t K = 0; K < R::Fields.size(); ++K) Record.*(R::Fields[K]) = AFirst + static_cast<double>(K);
  return Record;
}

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
  const std::string Begin = std::to_string(AClassID) + ":-1:-1", End = std::to_string(AClassID) + ":-2:-1";
  {
    C New;
    for (int K = 1; K <= C::ParamCount; ++K) EXPECT_EQ(New.GetParam(static_cast<T>(K)), 0.0) << K;
  }
  struct Case {
    const char* Name;
    std::function<void(C&)> Action;
    std::vector<std::string> Messages;
  };
  const Case Cases[] = {
      {"set to its current value", [&](C& O) { O.SetParam(ASome, 0); }, {}},
      {"set to another value", [&](C& O) { O.SetParam(ASome, 2.5); }, {Begin, End}},
      {"five sets inside a bracket",
       [&](C& O) {
         O.BeginUpdate();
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
  for (int K = 1; K <= C::ParamCount; ++K) EXPECT_EQ(O.GetParam(static_cast<T>(K)), K == ASome ? 2.5 : 0.0) << K;

  const R Record = Numbered<R>(1);
  O.CopyFromRecord(Record);
  EXPECT_TRUE(SameRecord(O.CopyToRecord(), Record));
  for (int K = 1; K <= C::ParamCount; ++K) EXPECT_EQ(O.GetParam(static_cast<T>(K)), 1.0 + (K - 1)) << K;

  for (int Bad : {0, C::ParamCount + 1, 255})
    ExpectError<EUnknownParam>([&] { O.GetParam(static_cast<T>(Bad)); }, SUnknownPeakParam);
  ExpectError<EUnknownParam>([&] { O.SetParam(static_cast<T>(C::ParamCount + 1), 9); }, SUnknownPeakParam);
  EXPECT_TRUE(SameRecord(O.CopyToRecord(), Record));
}

}  // namespace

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
  TPeakContourParam C = Numbered<TPeakContourParam>(10);
  C.W = 0.125;
  Contour.CopyFromRecord(C);
  EXPECT_EQ(Contour.GetParam(pcW), 0.125);
  EXPECT_EQ(Contour.GetParam(pcXmax), C.Xmax);
  EXPECT_EQ(Contour.GetParam(pcT), C.t);

  TDataStatMoments Moments;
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
  for (int K = 1; K <= 7; ++K) EXPECT_TRUE(New.GetStatMomentParamVisible(static_cast<TStatMomentsParamType>(K)));
  for (int K = 1; K <= 21; ++K) EXPECT_TRUE(New.GetPeakContourParamVisible(static_cast<TPeakContourParamType>(K)));
  for (int K = 1; K <= 23; ++K) EXPECT_TRUE(New.GetPeakFrameParamVisible(static_cast<TPeakFrameParamType>(K)));

  struct Case {
    const char* Name;
    std::function<void(TDataPeakParamsVisibility&)> Action;
    std::vector<std::string> Messages;
  };
  const std::string Begin = "10030:-1:-1", End = "10030:-2:-1";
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
  ExpectError<EUnknownParam>([&] { V.SetPeakFrameParamVisible(pfNone, false); }, SUnknownPeakParam);
  ExpectError<EUnknownParam>([&] { V.GetStatMomentParamVisible(smNone); }, SUnknownPeakParam);
  ExpectError<EUnknownParam>([&] { V.GetPeakContourParamVisible(static_cast<TPeakContourParamType>(22)); },
                             SUnknownPeakParam);
  ExpectError<EUnknownParam>([&] { V.SetStatMomentParamVisible(static_cast<TStatMomentsParamType>(8), false); },
                             SUnknownPeakParam);
  for (int K = 1; K <= 23; ++K) EXPECT_TRUE(V.GetPeakFrameParamVisible(static_cast<TPeakFrameParamType>(K)));
}

TEST(DataPeakParamsFilingTest, HiddenSwitchRoundTripsUnderItsIdentifier) {
  TDataPeakParamsVisibility V;
  V.SetPeakContourParamVisible(pcW, false);
  auto Stream = WriteBinary(V);
  // 51 Boolean records (type 1) in identifier order; pc_w is identifier 16.
  TLEBytes Expected;
  Expected.I32(51 * 7);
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
  EXPECT_EQ(Visible, 50);
  // Only the stored value that differs from the initial one is announced.
  EXPECT_THAT(Link.Raw, ElementsAre("10030:-1:-1", "10030:-2:-1"));
}

TEST(DataPeakParamsFilingTest, RecordObjectsRoundTripAndAnnounceWhatTheyLoad) {
  TDataStatMoments Moments;
  Moments.CopyFromRecord(Numbered<TStatMoments>(1));
  auto Stream = WriteBinary(Moments);
  TLEBytes Expected;
  Expected.I32(7 * 14);
  for (uint16_t Id = 1; Id <= 7; ++Id) Expected.Header(10026, Id, 8).F64(Id);
  EXPECT_EQ(RootRecords(Stream), Expected.Bytes);

  TDataStatMoments BackMoments;
  TRecordingLink Link(&BackMoments);
  ReadBinary(Stream, BackMoments);
  EXPECT_TRUE(SameRecord(BackMoments.CopyToRecord(), Moments.CopyToRecord()));
  EXPECT_EQ(Link.Raw.size(), 2u * 7);

  TDataPeakContourParams Contour;
  TPeakContourParam C = Numbered<TPeakContourParam>(-3);  // field 3 is 0: stored but not announced
  Contour.CopyFromRecord(C);
  TDataPeakContourParams BackContour;
  TRecordingLink ContourLink(&BackContour);
  ReadBinary(WriteBinary(Contour), BackContour);
  EXPECT_TRUE(SameRecord(BackContour.CopyToRecord(), C));
  EXPECT_EQ(ContourLink.Raw.size(), 2u * 20);

  TDataPeakFrameParams Frame;
  Frame.CopyFromRecord(Numbered<TPeakFrameParam>(0.5));
  TDataPeakFrameParams BackFrame;
  ReadBinary(WriteBinary(Frame), BackFrame);
  EXPECT_TRUE(SameRecord(BackFrame.CopyToRecord(), Frame.CopyToRecord()));

  // A property missing from the file keeps its initial value.
  TDataStatMoments Partial;
  auto Cut = WriteBinary(Moments);
  Cut.resize(27 + 14);  // only m0 remains
  std::fill(Cut.begin() + 19, Cut.begin() + 23, 0);
  Cut[23] = 14;
  ReadBinary(Cut, Partial);
  EXPECT_EQ(Partial.GetParam(smM0), 1.0);
  EXPECT_EQ(Partial.GetParam(smM1), 0.0);
}

TEST(DataPeakParamsTest, TablesMatchTheDocumentSchema) {
  // Spot checks of the one list everything is built from; the full rows are compared by reading.
  EXPECT_STREQ(StatMomentsParams[smExcess - 1].Name, "excess");
  EXPECT_STREQ(PeakContourParams[pcS_prime - 1].Name, "pc_s_prime");
  EXPECT_STREQ(PeakContourParams[pcS_prime - 1].Caption, "s'");
  EXPECT_STREQ(PeakContourParams[pcWvm - 1].Caption, "Wv-");
  EXPECT_STREQ(PeakFrameParams[pfS_t - 1].Name, "pf_s_t");
  EXPECT_EQ(TPeakContourGroup::VisibilityOffset + pcXmax, 8);
  EXPECT_EQ(TPeakContourGroup::VisibilityOffset + pcW, 16);
  EXPECT_EQ(TPeakFrameGroup::VisibilityOffset + pfXp_m, 29);
  EXPECT_EQ(TPeakFrameGroup::VisibilityOffset + pfS_t, 51);

  const TClassInfo& Info = TDataPeakParamsVisibility::ClassInfo();
  ASSERT_EQ(Info.OwnProps.size(), 51u);
  EXPECT_EQ(Info.OwnProps[0].Name, "m0");
  EXPECT_EQ(Info.OwnProps[15].Name, "pc_w");
  EXPECT_EQ(Info.OwnProps[15].PropertyID, 16);
  EXPECT_EQ(Info.OwnProps[28].Name, "pf_xp_m");
  EXPECT_EQ(TDataPeakFrameParams::ClassInfo().OwnProps[22].Name, "pf_s_t");
  EXPECT_EQ(TDataPeakFrameParams::ClassInfo().OwnProps[22].PropertyID, 23);
}
