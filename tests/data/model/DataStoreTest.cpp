// The document root: whether it is saved, its switches, its file information, whole documents
// through the binary filer (also hostile ones), and the message chain seen by observers.
#include "BinaryFixture.h"
#include "DocFixture.h"
#include "Recorders.h"
#include "UDataMarkers.h"
#include "UDataPeakParams.h"
#include "UDataTables.h"
#include "UVlxReadWrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace vlx::test {
namespace {

std::vector<uint8_t> SaveDocument(TDataStore& S) {
  TMemoryStream M;
  TVlxBINWriter W(&M);
  S.WriteDocument(W);
  return M.Bytes();
}

std::unique_ptr<TDataStore> LoadDocument(const std::vector<uint8_t>& ABytes, bool AIgnoreCRC = false) {
  auto S = std::make_unique<TDataStore>();
  TMemoryStream M(ABytes);
  TVlxBINReader R(&M);
  R.ReadRoot(S.get(), AIgnoreCRC);
  return S;
}

// A fixed clock for the file information's dates.
struct TFixedClock {
  explicit TFixedClock(double AValue) { SetDataClock([this] { return Now; }); Now = AValue; }
  ~TFixedClock() { SetDataClock(nullptr); }
  double Now;
};

// 3 experiments x 4 curves x 2 zones, parameters and values, markers, processed.
std::unique_ptr<TDataStore> WholeDocument() {
  auto S = MakeDocument({4, 4, 4}, 40, {{5, 20}, {18, 35}});
  TDataParamDeclList& Decls = *S->ExpSource()->ParamDeclList();
  TDataParamDecl* Temp = Decls.AddNew();
  Temp->SetName("Temperature");
  Temp->SetIdentificator("Temp");
  Temp->SetValueType(vtFloat);
  TDataParamDecl* Note = Decls.AddNew();
  Note->SetName("Note");
  Note->SetIdentificator("Note");
  for (int E = 0; E < 3; ++E) {
    S->ExpSource()->Items(E)->ParamValueList()->Params("Temp")->Value()->SetAsFloat(20.5 + E);
    S->ExpSource()->Items(E)->ParamValueList()->Params("Note")->Value()->SetAsString("run " + std::to_string(E));
  }
  S->SetDataAuthor("Analyst");
  S->SetDataCommentsAsText("first\r\nsecond\r\n");
  for (int Z = 0; Z < 2; ++Z) {
    TDataZone& Zone = *S->Zones()->Items(Z);
    Zone.AlgorithmsPreList()->Add(new TTestPreShift());
    Zone.ProcessDataPre();
    for (int E = 0; E < 3; ++E) {
      Zone.ExpZoneList()->Items(E)->SetAlgBaseLine(std::make_unique<TTestBaseLine>());
      Zone.ExpZoneList()->Items(E)->SetAlgPeakParams(std::make_unique<TTestPeakParams>());
    }
    Zone.ProcessDataPost();
    Zone.ExpZoneList()->Items(0)->CurvesZone()->Items(1)->Marker()->SetBounds(7, 9);
  }
  S->Zones()->Items(1)->ExpZoneList()->SetFoneExpIndex(1);
  S->Zones()->SetActiveZoneIndex(1);
  return S;
}

TEST(DataStoreTest, WholeDocumentRoundTripsWithoutSideEffects) {
  TFixedClock Clock(46000.25);
  auto S = WholeDocument();
  auto Bytes = SaveDocument(*S);
  int BaseLineRuns = TTestBaseLine::Runs, ShiftRuns = TTestPreShift::Runs;
  auto L = LoadDocument(Bytes);
  EXPECT_EQ(TTestBaseLine::Runs, BaseLineRuns) << "loading computes nothing";
  EXPECT_EQ(TTestPreShift::Runs, ShiftRuns);
  EXPECT_EQ(StructureProblem(*L), "");
  EXPECT_TRUE(L->DataSaved());
  EXPECT_TRUE(L->Remembered());
  EXPECT_EQ(L->DataAuthor(), "Analyst");
  EXPECT_EQ(L->DataComments().Lines(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(L->Zones()->ActiveZoneIndex(), 1);
  EXPECT_EQ(L->Zones()->Items(1)->ExpZoneList()->FoneExpIndex(), 1);
  for (int E = 0; E < 3; ++E) {
    EXPECT_EQ(L->ExpSource()->Items(E)->UniqueID(), S->ExpSource()->Items(E)->UniqueID());
    EXPECT_EQ(L->ExpSource()->Items(E)->Name(), S->ExpSource()->Items(E)->Name());
    EXPECT_EQ(L->ExpSource()->Items(E)->ParamValueList()->Params("Temp")->Value()->AsFloat(), 20.5 + E);
  }
  for (int Z = 0; Z < 2; ++Z)
    for (int E = 0; E < 3; ++E)
      for (int C = 0; C < 4; ++C) {
        TDataCurveZone& A = *S->Zones()->Items(Z)->ExpZoneList()->Items(E)->CurvesZone()->Items(C);
        TDataCurveZone& B = *L->Zones()->Items(Z)->ExpZoneList()->Items(E)->CurvesZone()->Items(C);
        ASSERT_NE(B.StatMoments(), nullptr);
        EXPECT_EQ(B.StatMoments()->GetParam(static_cast<TDataStatMoments::TParamType>(1)),
                  A.StatMoments()->GetParam(static_cast<TDataStatMoments::TParamType>(1)));
        EXPECT_EQ(YOf(*B.CurveZoneDiff()), YOf(*A.CurveZoneDiff()));
        EXPECT_EQ(B.Marker()->BoundLeft(), A.Marker()->BoundLeft());
        EXPECT_EQ(B.Name(), A.Name());
      }
  EXPECT_NE(L->Zones()->Items(0)->ExpZoneList()->Items(2)->AlgBaseLine(), nullptr) << "templates rebuilt";
  // Saved again: the same bytes (the clock is fixed, so even the dates agree).
  EXPECT_EQ(SaveDocument(*L), Bytes);
}

TEST(DataStoreTest, DataSavedFollowsEditsAndSaves) {
  TFixedClock Clock(45000.5);
  auto S = MakeDocument({1}, 10, {{0, 5}});
  S->SetDataSaved(true);
  S->SetDataAuthor("A");
  EXPECT_FALSE(S->DataSaved());
  EXPECT_FALSE(S->Remembered());

  // A snapshot (what the undo history writes) is not a save and stamps nothing.
  double Created = S->FileInfo()->CreationDate();
  Clock.Now = 45001;
  WriteBinary(*S);
  EXPECT_FALSE(S->DataSaved());
  EXPECT_EQ(S->FileInfo()->LastModificationDate(), 45000.5);
  EXPECT_TRUE(S->FileInfo()->FirstSave());

  SaveDocument(*S);
  EXPECT_TRUE(S->DataSaved());
  EXPECT_FALSE(S->FileInfo()->FirstSave());
  EXPECT_EQ(S->FileInfo()->CreationDate(), 45001);
  EXPECT_NE(S->FileInfo()->CreationDate(), Created);
  Clock.Now = 45002;
  SaveDocument(*S);
  EXPECT_EQ(S->FileInfo()->CreationDate(), 45001) << "the creation date stays after the first save";
  EXPECT_EQ(S->FileInfo()->LastModificationDate(), 45002);

  // Export selection, the active object and the view switches do not count as changes.
  S->Zones()->Items(0)->SetExported(etNone);
  S->SetActiveObject(S->Zones()->Items(0));
  S->SetAutoRecalc(psBaseLine, false);
  S->SetMultiZoneSelection(true);
  S->SetMultiZoneSelection(false);
  EXPECT_TRUE(S->DataSaved());
  // Switching to all curves clears a selection, which is a change.
  S->Zones()->Items(0)->ExpZoneList()->Items(0)->CurvesZone()->CurveAverage()->SetSelected(true);
  SaveDocument(*S);
  S->SetAverageOnly(false);
  EXPECT_FALSE(S->DataSaved());
}

TEST(DataStoreTest, CommentsAsText) {
  TDataStore S;
  S.SetDataCommentsAsText("a\r\n\r\nb\r\n");
  EXPECT_EQ(S.DataComments().Lines(), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(S.DataCommentsAsText(), "a\r\n\r\nb\r\n");
  S.SetDataCommentsAsText("x\ny");
  EXPECT_EQ(S.DataCommentsAsText(), "x\r\ny\r\n");
}

TEST(DataStoreTest, NewDocumentDefaults) {
  TDataStore S;
  EXPECT_TRUE(S.DataSaved());
  EXPECT_TRUE(S.Remembered());
  EXPECT_TRUE(S.AverageOnly());
  EXPECT_FALSE(S.MultiZoneSelection());
  for (TProcessingStage P : {psWholeSmoothing, psZoneSmoothing, psBaseLine, psPeakParams}) EXPECT_TRUE(S.AutoRecalc(P));
  EXPECT_EQ(S.FileInfo()->FormatVersion(), 11u);
  EXPECT_EQ(S.FileInfo()->FormatType(), TFileFormatType::fftUNKNOWN);
  EXPECT_EQ(S.FileInfo()->ProgramVersion(), CurrentProgramVersion());
  EXPECT_EQ(CurrentProgramVersion().substr(CurrentProgramVersion().size() - 6), " Win32");
  EXPECT_EQ(S.ReadersFilter().find("VELORIX binary data file (*.vlx)") != std::string::npos, true);
}

// Recording links at three levels see a bound change and an item bracket under the right codes.
TEST(DataStoreTest, MessageTrace) {
  auto S = MakeDocument({2, 1}, 20, {{0, 9}, {10, 19}});
  TRecordingLink StoreLink(S.get()), ZonesLink(S->Zones()), ExpsLink(S->ExpSource());
  TRecordingLink CurvesLink(S->ExpSource()->Items(0)->CurvesSource());
  TRecordingLink ExpZonesLink(S->Zones()->Items(1)->ExpZoneList());
  TDataLinkZoneList Decoder;
  std::vector<std::string> Decoded;
  Decoder.OnItemBoundLeftChange = [&](TDataLinkList*, int I) { Decoded.push_back("boundleft " + std::to_string(I)); };
  Decoder.OnItemBeginUpdate = [&](TDataLinkList*, int I) { Decoded.push_back("ibegin " + std::to_string(I)); };
  Decoder.OnItemEndUpdate = [&](TDataLinkList*, int I) { Decoded.push_back("iend " + std::to_string(I)); };
  Decoder.SetDataSource(S->Zones());

  S->Zones()->Items(1)->SetBoundLeft(11);
  auto Has = [](const std::vector<std::string>& Raw, const std::string& M) {
    return std::count(Raw.begin(), Raw.end(), M);
  };
  EXPECT_EQ(Has(ZonesLink.Raw, "10005:203:1"), 1) << "zone code 2 + 201";
  EXPECT_EQ(Has(ZonesLink.Raw, "10005:200:1"), 1) << "the zone's bracket, -1 + 201";
  EXPECT_EQ(Has(ZonesLink.Raw, "10005:199:1"), 1);
  EXPECT_GE(Has(StoreLink.Raw, "10001:5:0"), 1);
  // The decoded events; the base list decodes the bracket once more under its own code.
  EXPECT_EQ(std::count(Decoded.begin(), Decoded.end(), "boundleft 1"), 1);
  EXPECT_EQ(std::count(Decoded.begin(), Decoded.end(), "ibegin 1"), 2);
  EXPECT_EQ(std::count(Decoded.begin(), Decoded.end(), "iend 1"), 2);

  // An item bracket of an experiment, a source curve, an experiment zone and a curve zone.
  S->ExpSource()->Items(1)->BeginUpdate();
  S->ExpSource()->Items(1)->EndUpdate();
  EXPECT_EQ(Has(ExpsLink.Raw, "10012:204:1"), 1) << "-1 + 205";
  EXPECT_EQ(Has(ExpsLink.Raw, "10012:203:1"), 1) << "-2 + 205";
  S->ExpSource()->Items(0)->CurvesSource()->Items(1)->ProcessDataPre();
  EXPECT_EQ(Has(CurvesLink.Raw, "10010:199:1"), 1) << "-1 + 200";
  EXPECT_EQ(Has(CurvesLink.Raw, "10010:198:1"), 1);
  S->Zones()->Items(1)->ExpZoneList()->Items(0)->BeginUpdate();
  S->Zones()->Items(1)->ExpZoneList()->Items(0)->EndUpdate();
  EXPECT_EQ(Has(ExpZonesLink.Raw, "10017:200:0"), 1) << "-1 + 201";
  EXPECT_EQ(Has(ExpZonesLink.Raw, "10017:199:0"), 1);
  // The bound change rebuilt the zone's curve zone lists: observe the new one.
  TRecordingLink CurveZonesLink(S->Zones()->Items(1)->ExpZoneList()->Items(0)->CurvesZone());
  S->Zones()->Items(1)->ProcessDataPreCurve(0, 1);
  EXPECT_EQ(Has(CurveZonesLink.Raw, "10008:199:1"), 1) << "-1 + 200";
  EXPECT_EQ(Has(CurveZonesLink.Raw, "10008:198:1"), 1);
  EXPECT_EQ(Has(CurveZonesLink.Raw, "10033:200:1"), 1) << "and the base list's own";
}

// ---- hostile documents: patched records of a saved document ----

// The offset of the first record (StatID, PropertyID, Type) at or after AFrom.
size_t FindRecord(const std::vector<uint8_t>& B, uint16_t AStat, uint16_t AProp, uint16_t AType, size_t AFrom = 0) {
  uint8_t Pattern[6] = {uint8_t(AStat), uint8_t(AStat >> 8), uint8_t(AProp), uint8_t(AProp >> 8), uint8_t(AType),
                        uint8_t(AType >> 8)};
  auto It = std::search(B.begin() + static_cast<ptrdiff_t>(AFrom), B.end(), Pattern, Pattern + 6);
  if (It == B.end()) throw std::runtime_error("record not found");
  return static_cast<size_t>(It - B.begin());
}

void PatchI32(std::vector<uint8_t>& B, size_t AAt, int32_t AValue) { std::memcpy(&B[AAt + 6], &AValue, 4); }

void PatchText(std::vector<uint8_t>& B, const std::string& AFrom, const std::string& ATo) {
  ASSERT_EQ(AFrom.size(), ATo.size());
  auto It = std::search(B.begin(), B.end(), AFrom.begin(), AFrom.end());
  ASSERT_NE(It, B.end());
  std::copy(ATo.begin(), ATo.end(), It);
}

TEST(DataStoreTest, HostileDocumentsLoadRepairedOrFail) {
  auto S = MakeDocument({2, 2, 1}, 20, {{0, 9}, {10, 19}});
  S->Zones()->SetActiveZoneIndex(1);
  S->Zones()->Items(0)->ExpZoneList()->SetFoneExpIndex(2);
  const auto Good = SaveDocument(*S);

  auto ActiveOut = Good;
  PatchI32(ActiveOut, FindRecord(ActiveOut, 10005, 1, 4), 99);
  EXPECT_EQ(LoadDocument(ActiveOut, true)->Zones()->ActiveZoneIndex(), -1);

  auto FoneOut = Good;
  PatchI32(FoneOut, FindRecord(FoneOut, 10017, 1, 4), 99);
  EXPECT_EQ(LoadDocument(FoneOut, true)->Zones()->Items(0)->ExpZoneList()->FoneExpIndex(), -1);

  auto SameNames = Good;
  PatchText(SameNames, "Experiment 2", "Experiment 1");
  PatchText(SameNames, "Zone 2", "Zone 1");
  auto L = LoadDocument(SameNames, true);
  EXPECT_EQ(L->ExpSource()->Items(1)->Name(), "Experiment 1_1");
  EXPECT_EQ(L->Zones()->Items(1)->Name(), "Zone 1_1");
  EXPECT_EQ(L->Zones()->Items(1)->ExpZoneList()->Items(1)->Name(), "Experiment 1_1");

  // Experiment 1 (identity 2) claims identity 1 too: the list refuses it.
  auto SameIdentity = Good;
  size_t First = FindRecord(SameIdentity, 10011, 3, 4);
  PatchI32(SameIdentity, FindRecord(SameIdentity, 10011, 3, 4, First + 1), 1);
  try {
    LoadDocument(SameIdentity, true);
    ADD_FAILURE() << "loaded";
  } catch (const EDataCommon& E) {
    EXPECT_STREQ(E.what(), "UniqueID collision detected when adding object to list");
  }

  // Another identity: the experiment zones follow it.
  auto OtherIdentity = Good;
  PatchI32(OtherIdentity, FindRecord(OtherIdentity, 10011, 3, 4, First + 1), 77);
  auto O = LoadDocument(OtherIdentity, true);
  EXPECT_EQ(StructureProblem(*O), "");
  EXPECT_EQ(O->Zones()->Items(1)->ExpZoneList()->Items(1)->UniqueID(), 77u);
  EXPECT_EQ(O->ExpSource()->AddNew()->UniqueID(), 78u);
  EXPECT_EQ(StructureProblem(*O), "");
}

TEST(DataStoreTest, StoredZonesThatDoNotMatchTheExperimentsAreRebuilt) {
  auto S = MakeDocument({2, 1}, 20, {{0, 9}});
  // A document whose zone holds curve zones for one curve less than experiment 0 has.
  TDataStore Skewed;
  ReadBinary(WriteBinary(*S), Skewed);
  Skewed.Zones()->Items(0)->ExpZoneList()->Items(0)->CurvesZone()->TDataObjectList::Delete(1);
  auto L = LoadDocument(SaveDocument(Skewed));
  EXPECT_EQ(StructureProblem(*L), "");
  // Curves on different X grids in one experiment load as stored, and processing copes.
  // Curve 2's grid shifted by half a step: its cut of the zone [0, 9] has 9 points, not 10.
  auto Grid = WriteBinary(*S);
  size_t Arr = FindRecord(Grid, 10006, 1, 24, FindRecord(Grid, 10009, 1, 10013, FindRecord(Grid, 10009, 1, 10013) + 1));
  for (int I = 0; I < 20; ++I) {
    double X = I + 0.5;
    std::memcpy(&Grid[Arr + 10 + 8 * I], &X, 8);
  }
  TDataStore G;
  ReadBinary(Grid, G, true);
  EXPECT_EQ(StructureProblem(G), "");
  G.Zones()->Items(0)->ProcessDataPre();
  TDataCurveZoneList& CZL = *G.Zones()->Items(0)->ExpZoneList()->Items(0)->CurvesZone();
  EXPECT_EQ(CZL.Items(1)->CurvePre()->Count(), 9);
  // The averaged zone source takes only the members of the first member's length, and divides by their number.
  CZL.CountAverageSrc();
  EXPECT_EQ(YOf(*CZL.CurveAverage()->CurveZoneSrc()), YOf(*CZL.Items(0)->CurvePre()));
  // The smoothed average cannot be formed from curves of different lengths.
  EXPECT_EQ(CZL.CurveAverage()->ErrorMessage(), "Size arrays mismatch");
}

TEST(DataStoreTest, ListWithoutAverageTakesTheFirstMember) {
  auto S = MakeDocument({2}, 20, {{0, 9}});
  TDataExpZone& EZ = *S->Zones()->Items(0)->ExpZoneList()->Items(0);
  EZ.SetAlgBaseLine(std::make_unique<TTestBaseLine>());
  S->Zones()->Items(0)->ProcessDataPost();
  auto Bytes = WriteBinary(*S);
  // Remove the average's record: its header says it is a TDataCurveZoneAverage (10042) under (10008, 1).
  size_t At = FindRecord(Bytes, 10008, 1, 10042);
  int32_t Size;
  std::memcpy(&Size, &Bytes[At + 6], 4);
  // Relabel it as a record nobody reads instead of cutting it (sizes of the enclosing records stay valid).
  Bytes[At + 2] = 99;
  TDataStore L;
  ReadBinary(Bytes, L, true);
  TDataCurveZoneList& CZL = *L.Zones()->Items(0)->ExpZoneList()->Items(0)->CurvesZone();
  TDataCurveZone& First = *CZL.Items(0);
  TDataCurveZoneAverage& Avg = *CZL.CurveAverage();
  EXPECT_EQ(YOf(*Avg.CurvePre()), YOf(*First.CurvePre()));
  EXPECT_EQ(YOf(*Avg.CurveZoneBase()), YOf(*First.CurveZoneBase()));
  ASSERT_NE(Avg.AlgBaseLine(), nullptr);
  EXPECT_NE(Avg.AlgBaseLine(), First.AlgBaseLine());
  auto Src = First.CurveZoneSource();
  EXPECT_EQ(YOf(*Avg.CurveZoneSrc()), YOf(*Src));
  (void)Size;
}

TEST(DataStoreTest, FileInfoAloneAndTheCurrentDocument) {
  TFixedClock Clock(44000.75);
  auto S = MakeDocument({1}, 5, {{0, 2}});
  auto Bytes = SaveDocument(*S);
  TDataFileInfo Info;
  TDataInfo Root(&Info);
  TMemoryStream M(Bytes);
  TVlxBINReader R(&M);
  R.ReadRoot(&Root, false);
  EXPECT_EQ(Info.CreationDate(), 44000.75);
  EXPECT_EQ(Info.ProgramVersion(), CurrentProgramVersion());
  EXPECT_FALSE(Info.FirstSave());

  // Installing another document destroys the current one.
  SetDataStore(std::move(S));
  TDataLinkStore Link;
  int Gone = 0;
  Link.OnDataSourceChange = [&](TDataLink* L) { Gone += L->DataSource() == nullptr; };
  Link.SetDataSource(CurrentDataStore());
  std::vector<std::string> Events;
  Link.OnDataAuthorChange = [&](TDataLink*) { Events.push_back("author"); };
  Link.OnZonesChange = [&](TDataLink*) { Events.push_back("zones"); };
  Link.OnActiveObjectChange = [&](TDataLink*) { Events.push_back("active"); };
  CurrentDataStore()->SetDataAuthor("B");
  CurrentDataStore()->Zones()->Items(0)->SetVerticalPosition(3);
  CurrentDataStore()->SetActiveObject(CurrentDataStore()->Zones());
  // The zone list reports an item's change twice: under its own code and as the base list.
  EXPECT_EQ(Events, (std::vector<std::string>{"author", "zones", "zones", "active"}));
  SetDataStore(std::make_unique<TDataStore>());
  EXPECT_EQ(Gone, 1);
  SetDataStore(nullptr);
  EXPECT_EQ(CurrentDataStore(), nullptr);
}

// A save that fails keeps the document unsaved and its file information as it was.
TEST(DataStoreTest, FailedSaveChangesNothing) {
  TFixedClock Clock(45000);
  auto S = MakeDocument({1}, 5, {{0, 2}});
  S->SetDataAuthor("x");
  struct TFailingWriter : TVlxBINWriter {
    using TVlxBINWriter::TVlxBINWriter;
    int32_t WriteRoot(TDataObject*) override { throw EDataReadWrite("disk full"); }
  };
  TMemoryStream M;
  TFailingWriter W(&M);
  Clock.Now = 45003;
  EXPECT_THROW(S->WriteDocument(W), EDataReadWrite);
  EXPECT_FALSE(S->DataSaved());
  EXPECT_TRUE(S->FileInfo()->FirstSave());
  EXPECT_EQ(S->FileInfo()->CreationDate(), 45000);
  EXPECT_EQ(S->FileInfo()->LastModificationDate(), 45000);
}

}  // namespace
}  // namespace vlx::test
