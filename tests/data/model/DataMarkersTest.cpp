// Markers: setters, bracketed changes, the marker link's events, the list, and the filed form.
#include "BinaryFixture.h"
#include "Recorders.h"
#include "UDataMarkers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace vlx;
using namespace vlx::test;
using ::testing::ElementsAre;

namespace {

// Wraps the five setters in BeginSilentUpdate/EndSilentUpdate. Every test calls it before it
// attaches a link or an owner callback, so nothing the setup sends reaches the recorded lists.
void SetMarker(TDataMarker& AMarker, const std::string& AName, double ABL, double ABR, double APL, double APR) {
  AMarker.BeginSilentUpdate();
  AMarker.SetName(AName);
  AMarker.SetBoundLeft(ABL);
  AMarker.SetBoundRight(ABR);
  AMarker.SetPointLeft(APL);
  AMarker.SetPointRight(APR);
  AMarker.EndSilentUpdate();
}

// std::to_string prints six decimals, so 1.2 becomes "1.200000". The expected strings therefore
// read like "m 1.000000 2.000000 1.200000 1.800000".
std::string Describe(const TDataMarker& M) {
  return M.Name() + " " + std::to_string(M.BoundLeft()) + " " + std::to_string(M.BoundRight()) + " " +
         std::to_string(M.PointLeft()) + " " + std::to_string(M.PointRight());
}

// Every named event of the marker link, as the link reports them.
struct TMarkerEvents {
  TDataLinkMarker Link;
  // Named events in the order the link fired them.
  std::vector<std::string> Events;
  explicit TMarkerEvents(TDataMarker* AMarker) {
    Link.OnNameChange = [this](TDataLink*) { Events.push_back("name"); };
    Link.OnBoundLeftChange = [this](TDataLink*) { Events.push_back("boundleft"); };
    Link.OnBoundRightChange = [this](TDataLink*) { Events.push_back("boundright"); };
    Link.OnPointLeftChange = [this](TDataLink*) { Events.push_back("pointleft"); };
    Link.OnPointRightChange = [this](TDataLink*) { Events.push_back("pointright"); };
    Link.OnBeginUpdate = [this](TDataLink*) { Events.push_back("begin"); };
    Link.OnEndUpdate = [this](TDataLink*) { Events.push_back("end"); };
    Link.OnDataChange = [this](TDataLink*) { Events.push_back("change"); };
    // Attaching records nothing: the second test compares Events without clearing it first.
    Link.SetDataSource(AMarker);
  }
};

}  // namespace

// Every case starts from the marker ("m", 1, 2, 1.2, 1.8) and checks the values it ends with, the
// raw link messages, the owner callback's messages and the named link events.
TEST(DataMarkerTest, OperationsValuesMessagesAndEvents) {
  struct Case {
    const char* Name;
    std::function<void(TDataMarker&)> Action;
    std::string After;
    std::vector<std::string> Messages;
    std::vector<std::string> Events;
  };
  // The bracket messages of class 10002, with code -1 for begin and -2 for end.
  const std::string Begin = "10002:-1:-1", End = "10002:-2:-1";
  // Equal matches the base marker. Each Other marker differs from the base in its named value
  // alone.
  TDataMarker Equal, OtherName, OtherBoundLeft, OtherBoundRight, OtherPointLeft, OtherPointRight;
  SetMarker(Equal, "m", 1, 2, 1.2, 1.8);
  SetMarker(OtherName, "n", 1, 2, 1.2, 1.8);
  SetMarker(OtherBoundLeft, "m", 0.5, 2, 1.2, 1.8);
  SetMarker(OtherBoundRight, "m", 1, 3, 1.2, 1.8);
  SetMarker(OtherPointLeft, "m", 1, 2, 1.1, 1.8);
  SetMarker(OtherPointRight, "m", 1, 2, 1.2, 1.9);
  // An Assign that changes anything is reported as one bracket. The link turns it into begin and
  // end, each followed by a general change, and it raises no per-property event.
  const std::vector<std::string> Pair = {Begin, End}, PairEvents = {"begin", "change", "end", "change"};
  // A setter given the current value sends nothing. A new value sends its property code (Name 1,
  // BoundLeft 2, BoundRight 3, PointLeft 4, PointRight 5), which the link reports as that
  // property's event and then "change". SetBoundSize(4) on [1, 2] moves only the right bound, to 1
  // + 4 = 5, so it sends code 3.
  const Case Cases[] = {
      {"Name unchanged", [](auto& M) { M.SetName("m"); }, "m 1.000000 2.000000 1.200000 1.800000", {}, {}},
      {"Name", [](auto& M) { M.SetName("peak"); }, "peak 1.000000 2.000000 1.200000 1.800000", {"10002:1:-1"},
       {"name", "change"}},
      {"BoundLeft", [](auto& M) { M.SetBoundLeft(0.5); }, "m 0.500000 2.000000 1.200000 1.800000", {"10002:2:-1"},
       {"boundleft", "change"}},
      {"BoundRight", [](auto& M) { M.SetBoundRight(3); }, "m 1.000000 3.000000 1.200000 1.800000", {"10002:3:-1"},
       {"boundright", "change"}},
      {"PointLeft", [](auto& M) { M.SetPointLeft(1.1); }, "m 1.000000 2.000000 1.100000 1.800000", {"10002:4:-1"},
       {"pointleft", "change"}},
      {"PointRight", [](auto& M) { M.SetPointRight(1.9); }, "m 1.000000 2.000000 1.200000 1.900000",
       {"10002:5:-1"}, {"pointright", "change"}},
      {"PointRight unchanged", [](auto& M) { M.SetPointRight(1.8); }, "m 1.000000 2.000000 1.200000 1.800000", {},
       {}},
      {"SetBounds with the current bounds", [](auto& M) { M.SetBounds(1, 2); },
       "m 1.000000 2.000000 1.200000 1.800000", {}, {}},
      {"SetBounds: one pair, no per-bound code", [](auto& M) { M.SetBounds(1, 4); },
       "m 1.000000 4.000000 1.200000 1.800000", {Begin, End}, {"begin", "change", "end", "change"}},
      {"BoundSize := 4 on [1, 2]", [](auto& M) { M.SetBoundSize(4); }, "m 1.000000 5.000000 1.200000 1.800000",
       {"10002:3:-1"}, {"boundright", "change"}},
      {"Assign from an equal marker", [&](auto& M) { M.Assign(Equal); }, "m 1.000000 2.000000 1.200000 1.800000",
       {}, {}},
      // Each value on its own is a difference.
      {"Assign differing only in Name", [&](auto& M) { M.Assign(OtherName); },
       "n 1.000000 2.000000 1.200000 1.800000", Pair, PairEvents},
      {"Assign differing only in BoundLeft", [&](auto& M) { M.Assign(OtherBoundLeft); },
       "m 0.500000 2.000000 1.200000 1.800000", Pair, PairEvents},
      {"Assign differing only in BoundRight", [&](auto& M) { M.Assign(OtherBoundRight); },
       "m 1.000000 3.000000 1.200000 1.800000", Pair, PairEvents},
      {"Assign differing only in PointLeft", [&](auto& M) { M.Assign(OtherPointLeft); },
       "m 1.000000 2.000000 1.100000 1.800000", Pair, PairEvents},
      {"Assign differing only in PointRight", [&](auto& M) { M.Assign(OtherPointRight); },
       "m 1.000000 2.000000 1.200000 1.900000", Pair, PairEvents},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDataMarker M;
    SetMarker(M, "m", 1, 2, 1.2, 1.8);
    // Records the raw messages the marker sends to its links.
    TRecordingLink Raw(&M);
    TMarkerEvents Events(&M);
    TOwnerRecorder Owner;
    M.SetOnDataChange(Owner.Callback());
    C.Action(M);
    EXPECT_EQ(Describe(M), C.After);
    EXPECT_EQ(Raw.Raw, C.Messages);
    EXPECT_EQ(Owner.Messages, C.Messages);
    EXPECT_EQ(Events.Events, C.Events);
  }
}

// The link turns a code into a property event only when the class level is 10002. Every message
// also yields "change".
TEST(DataMarkerTest, LinkDecodesOnlyMarkerCodes) {
  TDataMarker M;
  TMarkerEvents E(&M);
  // Code 1 of another class level is not a name change.
  M.SendDataChangeNotifyMessageID(10000, 1);
  // This call yields "name" then "change"; the 10000 message before it yielded only "change".
  M.SendDataChangeNotifyMessageID(10002, 1);
  EXPECT_THAT(E.Events, ElementsAre("change", "name", "change"));
  EXPECT_EQ(E.Link.DataSourceMarker(), &M);

  E.Events.clear();
  // While the link is locked, the name change raises no event, and unlocking does not replay it.
  E.Link.Lock();
  M.SetName("x");
  E.Link.Unlock();
  EXPECT_TRUE(E.Events.empty());
}

TEST(DataMarkerTest, RoundTripThroughTheBinaryFiler) {
  TDataMarker M;
  // The name has three non-ASCII letters, which take six bytes in UTF-8.
  SetMarker(M, "Пик", -0.5, 0.25, 0, 1e-3);
  auto Stream = WriteBinary(M);
  // Name as UTF-8 text (type 23), then the four doubles (type 8), in property order.
  TLEBytes Expected;
  // A double record is 14 bytes, so its header takes 6. The name record's header with its length
  // takes 10 bytes, plus 6 text bytes. The leading count is therefore 16 + 4 * 14 = 72.
  Expected.I32(10 + 6 + 4 * 14).Header(10002, 1, 23, 6);
  for (char C : std::string("Пик")) Expected.Bytes.push_back(static_cast<uint8_t>(C));
  Expected.Header(10002, 2, 8).F64(-0.5).Header(10002, 3, 8).F64(0.25).Header(10002, 4, 8).F64(0);
  Expected.Header(10002, 5, 8).F64(1e-3);
  EXPECT_EQ(RootRecords(Stream), Expected.Bytes);

  TDataMarker Back;
  TMarkerEvents E(&Back);
  // The link is attached before loading, so every setter call made while reading is observed.
  ReadBinary(Stream, Back);
  EXPECT_EQ(Describe(Back), Describe(M));
  // Loading goes through the setters: every stored value that differs is announced (PointLeft was 0 already).
  EXPECT_THAT(E.Events, ElementsAre("name", "change", "boundleft", "change", "boundright", "change", "pointright",
                                    "change"));
}

TEST(DataMarkerListTest, NewMarkersFilingAndMerging) {
  TDataMarkerList List;
  TRecordingLink Link(&List);
  TDataMarker* A = List.AddNew();
  // InsertNew(0) puts B ahead of A. Unique IDs follow creation order (A gets 1, B gets 2), and
  // each insertion is reported at index 0.
  TDataMarker* B = List.InsertNew(0);
  SetMarker(*A, "a", 1, 2, 0, 0);
  SetMarker(*B, "b", 3, 4, 0, 0);
  EXPECT_EQ(List.Item(0), B);
  EXPECT_EQ(A->UniqueID(), 1u);
  EXPECT_EQ(B->UniqueID(), 2u);
  EXPECT_THAT(Link.Events, ElementsAre("add 0", "add 0"));

  TDataMarkerList Back;
  // Back holds one item before reading. Afterwards it holds exactly the two filed markers in filed
  // order, B then A, and the link sees the load as one bracket around two adds.
  Back.AddNew();
  TRecordingLink BackLink(&Back);
  ReadBinary(WriteBinary(List), Back);
  ASSERT_EQ(Back.Count(), 2);
  EXPECT_EQ(Describe(*Back.Item(0)), Describe(*B));
  EXPECT_EQ(Describe(*Back.Item(1)), Describe(*A));
  EXPECT_THAT(BackLink.Events, ElementsAre("begin", "add 0", "add 1", "end"));

  // Merging keeps the item both lists hold and copies the source's values into it.
  TDataMarker* Kept = Back.Item(1);
  TDataMarkerList Source;
  // Edited carries Kept's unique ID, so the merge pairs the two.
  auto* Edited = new TDataMarker();
  Edited->SetUniqueID(Kept->UniqueID());
  SetMarker(*Edited, "edited", 5, 6, 0, 0);
  Source.Add(Edited);
  // After the merge only Kept remains. The other item's ID is not in Source, so it is dropped, and
  // Kept is still the same object, now holding Edited's values.
  Back.MergeListFrom(Source);
  ASSERT_EQ(Back.Count(), 1);
  EXPECT_EQ(Back.Item(0), Kept);
  EXPECT_EQ(Describe(*Kept), Describe(*Edited));
}
