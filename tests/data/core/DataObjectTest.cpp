#include "Recorders.h"
#include "TestClasses.h"
#include "UDataObject.h"
#include "UFormat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace vlx;
using namespace vlx::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

std::string ErrorOf(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (const EDataCommon& E) {
    return E.what();
  }
  return "(no EDataCommon)";
}

// Takes an object back if the list adopted it after all: a failing check must not free it twice.
void TakeBack(TDataObjectList& AList, TDataObject* AObj) {
  if (int I = AList.IndexOf(AObj); I >= 0) AList.Extract(I);
}

}  // namespace

TEST(CheckStateTest, AggregationRule) {
  struct Case {
    std::vector<TCheckState> Members;
    TCheckState Expected;
  } Cases[] = {
      {{}, csUnchecked},
      {{csChecked, csChecked}, csChecked},
      {{csUnchecked, csUnchecked}, csUnchecked},
      {{csChecked, csUnchecked}, csGrayed},
      {{csGrayed}, csGrayed},
      {{csUnchecked, csGrayed}, csGrayed},
  };
  for (const auto& C : Cases) {
    TCheckStateCounter Counter;
    for (auto S : C.Members) Counter.Add(S);
    EXPECT_EQ(Counter.Result(), C.Expected) << C.Members.size();
  }
  EXPECT_EQ(CheckStateOf(false), csUnchecked);
  EXPECT_EQ(CheckStateOf(true), csChecked);
}

TEST(DataObjectTest, UpdateBracketSuppressesEverythingBetween) {
  TTestChild Obj;
  TRecordingLink Link(&Obj);
  TOwnerRecorder Owner;
  Obj.SetOnDataChange(Owner.Callback());

  Obj.BeginUpdate();
  Obj.SetValue(5);
  Obj.EndUpdate();
  EXPECT_THAT(Link.Raw, ElementsAre("10000:-1:-1", "10000:-2:-1"));
  EXPECT_THAT(Link.Events, ElementsAre("begin", "end"));
  EXPECT_EQ(Link.DataChanges, 2);
  EXPECT_THAT(Owner.Messages, ElementsAre("10000:-1:-1", "10000:-2:-1"));

  // The flag is not a counter: the inner EndUpdate already re-enables delivery.
  Link.Raw.clear();
  Obj.BeginUpdate();
  Obj.BeginUpdate();
  Obj.EndUpdate();
  Obj.SetValue(6);
  Obj.EndUpdate();
  EXPECT_THAT(Link.Raw, ElementsAre("10000:-1:-1", "10000:-2:-1", "20001:1:-1", "10000:-2:-1"));
}

TEST(DataObjectTest, SilentUpdateAndDetachedCallback) {
  TTestChild Obj;
  TRecordingLink Link(&Obj);
  TOwnerRecorder Owner;
  Obj.SetOnDataChange(Owner.Callback());

  Obj.BeginSilentUpdate();
  Obj.SetValue(1);
  Obj.EndSilentUpdate();
  EXPECT_THAT(Link.Raw, IsEmpty());

  Obj.DetachDataChange();
  Obj.SetValue(2);
  Obj.RestoreDataChange();
  Obj.SetValue(3);
  EXPECT_THAT(Link.Raw, ElementsAre("20001:1:-1", "20001:1:-1"));
  EXPECT_THAT(Owner.Messages, ElementsAre("20001:1:-1"));
}

TEST(DataObjectTest, LockedLinkHearsNothing) {
  TTestChild Obj;
  TRecordingLink Locked(&Obj), Open(&Obj);
  EXPECT_EQ(Locked.Lock(), &Obj);
  Obj.BeginUpdate();
  Obj.EndUpdate();
  EXPECT_THAT(Locked.Events, IsEmpty());
  EXPECT_EQ(Locked.DataChanges, 0);
  EXPECT_EQ(Open.DataChanges, 2);
  Locked.Unlock();
  Obj.SetValue(9);
  EXPECT_EQ(Locked.DataChanges, 1);
}

TEST(DataObjectTest, DestroyedObjectDetachesEveryLinkOnce) {
  TRecordingLink A, B, C;
  {
    TTestChild Obj;
    for (auto* L : {&A, &B, &C}) L->TDataLink::SetDataSource(&Obj);
    EXPECT_EQ(Obj.DataLinkCount(), 3);
    A.TDataLink::SetDataSource(&Obj);  // already attached: nothing happens
    EXPECT_EQ(Obj.DataLinkCount(), 3);
  }
  for (auto* L : {&A, &B, &C}) {
    EXPECT_EQ(L->DataSource(), nullptr);
    EXPECT_EQ(L->SourceChanges, 2);  // attach, then the source's destruction
  }
}

TEST(DataObjectTest, MovingALinkFiresSourceChangeOnce) {
  TTestChild First, Second;
  TRecordingLink Link(&First);
  Link.TDataLink::SetDataSource(&Second);
  EXPECT_EQ(Link.SourceChanges, 2);
  EXPECT_EQ(First.DataLinkCount(), 0);
  EXPECT_EQ(Second.DataLinkCount(), 1);
  First.SetValue(1);
  EXPECT_EQ(Link.DataChanges, 0);
}

TEST(DataObjectTest, DeliveryToLinksChangedByHandlers) {
  TTestChild Obj;
  auto Victim = std::make_unique<TRecordingLink>(&Obj);
  TRecordingLink Killer;
  std::unique_ptr<TRecordingLink> Late;
  // Killer is attached after Victim but destroys it before Victim's turn? Attach order decides:
  // put the killer first.
  Victim->TDataLink::SetDataSource(nullptr);
  Killer.TDataLink::SetDataSource(&Obj);
  Victim->TDataLink::SetDataSource(&Obj);
  Killer.OnDataChange = [&](TDataLink*) {
    Victim.reset();                                    // detached during delivery: skipped
    if (!Late) Late = std::make_unique<TRecordingLink>(&Obj);  // attached during delivery: not visited
  };
  Obj.SetValue(1);
  EXPECT_EQ(Victim, nullptr);
  ASSERT_NE(Late, nullptr);
  EXPECT_THAT(Late->Raw, IsEmpty());
  Obj.SetValue(2);
  EXPECT_THAT(Late->Raw, ElementsAre("20001:1:-1"));
  EXPECT_EQ(Obj.DataLinkCount(), 2);
}

TEST(DataObjectTest, UniqueIDWriteRules) {
  TTestItem Free;
  Free.SetUniqueID(7);
  EXPECT_EQ(Free.UniqueID(), 7u);

  TTestList List;
  auto* Item = List.AddItem("a");
  Item->SetUniqueID(Item->UniqueID());  // the same value is allowed
  EXPECT_EQ(ErrorOf([&] { Item->SetUniqueID(99); }), SDataUniqueIDWriteForbidden);
  EXPECT_EQ(Item->UniqueID(), 1u);
  // The fifth letter is the Cyrillic small letter ie, U+0435, in UTF-8 D0 B5.
  std::string Text = SDataUniqueIDWriteForbidden;
  EXPECT_EQ(Text.substr(9, 7), "Uniqu\xD0\xB5");
  EXPECT_EQ(Text.find("UniqueID"), std::string::npos);
}

TEST(DataObjectListTest, IdentitiesAreNeverReused) {
  TTestList List;
  for (auto N : {"1", "2", "3", "4", "5"}) List.AddItem(N);
  List.Delete(4);
  List.Delete(3);
  EXPECT_EQ(List.AddItem("new")->UniqueID(), 6u);
  List.Clear();
  EXPECT_EQ(List.AddItem("after clear")->UniqueID(), 7u);

  // A free object that brings its own identity keeps it and raises the counter past it.
  TTestList Other;
  Other.AddItem("x");
  EXPECT_EQ(Other.AddItem("seven", 7)->UniqueID(), 7u);
  EXPECT_EQ(Other.PeekItemUniqueID(), 8u);
  auto Dup = std::make_unique<TTestItem>();
  Dup->SetUniqueID(7);
  TRecordingLink Link(&Other);
  EXPECT_EQ(ErrorOf([&] { Other.Add(Dup.get()); }), SDataUniqueIDCollision);
  EXPECT_EQ(ErrorOf([&] { Other.Insert(0, Dup.get()); }), SDataUniqueIDCollision);
  EXPECT_EQ(Dup->Owner(), nullptr);
  EXPECT_EQ(Other.Count(), 2);
  EXPECT_THAT(Link.Raw, IsEmpty());
}

TEST(DataObjectListTest, AdoptedIdentitiesRaiseTheCounter) {
  // However an item with an identity comes in, what the counter hands out afterwards is new.
  struct Case {
    const char* What;
    std::function<void(TTestList&, TTestItem*)> Adopt;
  } Cases[] = {
      {"Add", [](TTestList& L, TTestItem* I) { L.Add(I); }},
      {"Insert", [](TTestList& L, TTestItem* I) { L.Insert(0, I); }},
      {"SetItem", [](TTestList& L, TTestItem* I) {
         L.AddItem("placeholder");
         L.SetItem(0, I);
       }},
  };
  for (const auto& C : Cases) {
    TTestList List;
    auto* Two = new TTestItem();
    Two->SetUniqueID(2);
    C.Adopt(List, Two);
    uint32_t First = List.AddNew(TTestItem::ClassInfo())->UniqueID();
    uint32_t Second = List.AddNew(TTestItem::ClassInfo())->UniqueID();
    EXPECT_EQ(Two->UniqueID(), 2u) << C.What;
    EXPECT_EQ(First, 3u) << C.What;
    EXPECT_EQ(Second, 4u) << C.What;
  }
  // An identity below the counter leaves it where it is.
  TTestList List;
  List.AddItem("a");
  List.AddItem("b");
  List.Delete(1);
  EXPECT_EQ(List.AddItem("b again", 2)->UniqueID(), 2u);
  EXPECT_EQ(List.PeekItemUniqueID(), 3u);
}

TEST(DataObjectListTest, TheLastIdentityIsNeverGiven) {
  // 4294967295 is refused when it is adopted, as the reader refuses it; the list stays unchanged.
  const std::string OutOfRange = Format(SDataUniqueIDOutOfRange, UniqueIDLimit);
  EXPECT_EQ(OutOfRange, "Stored UniqueID 4294967295 is out of range");
  TTestList List;
  List.AddItem("a");
  TRecordingLink Link(&List);
  auto Top = std::make_unique<TTestItem>();
  Top->SetUniqueID(UniqueIDLimit);
  for (const auto& Adopt : std::initializer_list<std::function<void()>>{
           [&] { List.Add(Top.get()); }, [&] { List.Insert(0, Top.get()); }, [&] { List.SetItem(0, Top.get()); }}) {
    EXPECT_EQ(ErrorOf(Adopt), OutOfRange);
    TakeBack(List, Top.get());
  }
  EXPECT_EQ(Top->Owner(), nullptr);
  EXPECT_EQ(List.Count(), 1);
  EXPECT_EQ(List.PeekItemUniqueID(), 2u);
  EXPECT_THAT(Link.Raw, IsEmpty());

  // Merging brings the source's identities in: the same refusal, and the list keeps its items.
  TTestItem Copy;
  TDataObjectList Source;
  Source.SetOwnsObjects(false);
  Copy.SetUniqueID(UniqueIDLimit - 1);
  Source.Add(&Copy);
  Copy.SetOwner(nullptr);  // behind the list's back, as a stand-in for a source built some other way
  Copy.SetUniqueID(UniqueIDLimit);
  EXPECT_EQ(ErrorOf([&] { List.MergeListFrom(Source); }), OutOfRange);
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List.Item(0)->Name(), "a");

  // The identity just below is valid, and the counter then has nothing left to hand out.
  EXPECT_EQ(List.AddItem("last", UniqueIDLimit - 1)->UniqueID(), UniqueIDLimit - 1);
  EXPECT_EQ(ErrorOf([&] { List.AddNew(TTestItem::ClassInfo()); }), OutOfRange);
  EXPECT_EQ(ErrorOf([&] { List.ItemUniqueID(); }), OutOfRange);
  EXPECT_EQ(List.Count(), 2);
}

TEST(DataObjectListTest, ItemsMustBeOfTheListsItemClass) {
  // An item of another class would be written and then left out by the reader: refused at once.
  TTestList List;
  List.AddItem("a");
  TRecordingLink Link(&List);
  const std::string Refused = "Object of class TTestChild is not allowed in TTestList: items must be of class TTestItem";
  EXPECT_EQ(Format(SDataItemClassMismatch, "TTestChild", "TTestList", "TTestItem"), Refused);
  auto Stranger = std::make_unique<TTestChild>();
  struct Case {
    const char* What;
    std::function<void()> Action;
  } Cases[] = {
      {"Add", [&] { List.Add(Stranger.get()); }},
      {"Insert", [&] { List.Insert(1, Stranger.get()); }},
      {"SetItem", [&] { List.SetItem(0, Stranger.get()); }},
      {"AddNew", [&] { List.AddNew(TTestChild::ClassInfo()); }},
      {"InsertNew", [&] { List.InsertNew(0, TTestChild::ClassInfo()); }},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(ErrorOf(C.Action), Refused) << C.What;
    TakeBack(List, Stranger.get());
  }
  EXPECT_EQ(Stranger->Owner(), nullptr);
  EXPECT_EQ(Stranger->UniqueID(), 0u);
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List.PeekItemUniqueID(), 2u);
  EXPECT_THAT(Link.Raw, IsEmpty());

  // A working copy held in a generic list cannot bring one in either.
  TDataObjectList Source;
  Source.AddNew(TTestItem::ClassInfo());
  Source.AddNew(TTestChild::ClassInfo());
  EXPECT_EQ(ErrorOf([&] { List.MergeListFrom(Source); }), Refused);
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List.Item(0)->Name(), "a");

  // Derived classes are items of the class; a generic list takes any class.
  List.Add(new TTestItemNoID());
  EXPECT_EQ(List.Count(), 2);
  EXPECT_EQ(Source.Count(), 2);
}

TEST(DataObjectListTest, ItemMessagesAndEvents) {
  TTestList List;
  TRecordingLink Link(&List);
  List.AddItem("a");
  List.AddItem("b");
  auto* C = std::make_unique<TTestItem>().release();
  List.Insert(1, C);                   // a c b
  List.Exchange(0, 2);                 // b c a
  C->SetName("c2");                    // forwarded as item change
  C->BeginUpdate();                    // forwarded as item begin + change
  C->EndUpdate();                      // forwarded as item end + change
  std::unique_ptr<TDataObject> X(List.Extract(2));  // b c
  List.Delete(0);                      // c
  EXPECT_THAT(Link.Events, ElementsAre("add 0", "add 1", "add 1", "add 0", "add 2", "change 1", "ibegin 1",
                                       "change 1", "iend 1", "change 1", "delete 2", "delete 0"));
  EXPECT_THAT(Link.Raw.front(), "10033:-101:0");
  EXPECT_EQ(X->Owner(), nullptr);
  X.reset();
  List.Clear();
  EXPECT_EQ(Link.Events.back(), "end");
  EXPECT_EQ(Link.Raw.back(), "10033:-2:-1");
  Link.Events.clear();
  List.Clear();  // empty: nothing at all
  EXPECT_THAT(Link.Events, IsEmpty());
}

TEST(DataObjectListTest, SetItemAdoptsTheNewItem) {
  TTestList List;
  List.AddItem("a");
  List.AddItem("b");
  TRecordingLink Link(&List);
  auto* Fresh = new TTestItem();
  List.SetItem(0, Fresh);
  EXPECT_EQ(Fresh->Owner(), &List);
  EXPECT_EQ(Fresh->UniqueID(), 3u);
  EXPECT_THAT(Link.Raw, ElementsAre("10033:1:0"));
  Fresh->SetName("renamed");  // its callback is the list's
  EXPECT_EQ(Link.Events.back(), "change 0");

  auto Clash = std::make_unique<TTestItem>();
  Clash->SetUniqueID(2);  // item b's identity
  EXPECT_EQ(ErrorOf([&] { List.SetItem(0, Clash.get()); }), SDataUniqueIDCollision);
  EXPECT_EQ(List.Item(0), Fresh);
}

TEST(DataObjectListTest, IndexOutsideTheList) {
  TTestList List;
  List.AddItem("a");
  struct Case {
    const char* What;
    std::function<void()> Action;
    int Index;
  } Cases[] = {
      {"GetItem", [&] { List.GetItem(1); }, 1},
      {"SetItem", [&] { List.SetItem(-1, nullptr); }, -1},
      {"Delete", [&] { List.Delete(5); }, 5},
      {"Extract", [&] { List.Extract(1); }, 1},
      {"Exchange", [&] { List.Exchange(0, 3); }, 3},
      {"Insert", [&] { List.Insert(2, nullptr); }, 2},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(ErrorOf(C.Action), "List index out of bounds (" + std::to_string(C.Index) + ")") << C.What;
  EXPECT_EQ(List.Count(), 1);
}

TEST(DataObjectListTest, MergeKeepsIdentityOfMatchedItems) {
  TTestList List;
  TTestItem* A = List.AddItem("A", 2);
  List.AddItem("B", 3);
  TRecordingLink BLink(List.Item(1));

  TTestList Source;
  Source.AddItem("A'", 2);
  Source.AddItem("C", 5);
  Source.AddItem("spare");  // counter of the source becomes 7

  TRecordingLink Link(&List);
  List.MergeListFrom(Source);
  ASSERT_EQ(List.Count(), 3);
  EXPECT_EQ(List.Item(0), A);
  EXPECT_EQ(A->Name(), "A'");
  EXPECT_EQ(List.Item(1)->Name(), "C");
  EXPECT_EQ(List.Item(1)->UniqueID(), 5u);
  EXPECT_EQ(List.Item(1)->Owner(), &List);
  EXPECT_EQ(BLink.DataSource(), nullptr);  // B was destroyed
  EXPECT_EQ(List.PeekItemUniqueID(), Source.PeekItemUniqueID());
  EXPECT_EQ(Link.Raw.front(), "10033:-1:-1");
  EXPECT_EQ(Link.Raw.back(), "10033:-2:-1");
  EXPECT_EQ(std::count(Link.Events.begin(), Link.Events.end(), "begin"), 1);
  EXPECT_EQ(std::count(Link.Events.begin(), Link.Events.end(), "end"), 1);
  List.Item(1)->SetName("C2");  // new items forward their changes
  EXPECT_EQ(Link.Events.back(), "change 1");
}

TEST(DataObjectListTest, ListIsSealedWhileMerging) {
  TTestList List;
  List.AddItem("A", 1);
  TTestList Source;
  Source.AddItem("A2", 1);
  std::string Seen;
  int CountSeen = -1;
  TRecordingLink Link(List.Item(0));
  Link.OnDataChange = [&](TDataLink*) {
    CountSeen = List.Count();
    Seen = ErrorOf([&] { List.GetItem(0); });
  };
  List.MergeListFrom(Source);
  EXPECT_EQ(CountSeen, 0);
  EXPECT_EQ(Seen, SDataMergingForbidden);
  EXPECT_EQ(List.Count(), 1);
}

TEST(DataObjectListTest, FailedMergeLeavesTheListAsItWas) {
  TTestList List;
  TTestItem* A = List.AddItem("A", 1);
  TTestItem* B = List.AddItem("B", 2);
  const uint32_t Counter = List.PeekItemUniqueID();
  TRecordingLink Link(&List);

  struct Case {
    const char* What;
    std::function<void(TTestList&)> Fill;
  } Cases[] = {
      {"failing CopyPropsFrom", [](TTestList& S) {
         S.AddItem("B", 2);
         S.AddItem("new", 9);
         S.AddItem("boom", 1);
       }},
      {"class without identifier", [](TTestList& S) {
         S.AddItem("B", 2);
         auto* Orphan = new TTestItemNoID();
         Orphan->SetUniqueID(7);
         S.Add(Orphan);
       }},
  };
  TTestItem::FailCopyFrom = "boom";
  for (const auto& C : Cases) {
    TTestList Source;
    C.Fill(Source);
    Link.Raw.clear();
    EXPECT_ANY_THROW(List.MergeListFrom(Source)) << C.What;
    ASSERT_EQ(List.Count(), 2) << C.What;
    EXPECT_EQ(List.Item(0), A);
    EXPECT_EQ(List.Item(1), B);
    EXPECT_EQ(List.PeekItemUniqueID(), Counter);
    EXPECT_EQ(Link.Raw.back(), "10033:-2:-1") << C.What;
  }
  TTestItem::FailCopyFrom.clear();
  TTestList Source;
  auto* Orphan = new TTestItemNoID();
  Orphan->SetUniqueID(7);
  Source.Add(Orphan);
  EXPECT_EQ(ErrorOf([&] { List.MergeListFrom(Source); }),
            "Cannot merge an item of class TTestItemNoID: the class has no identifier");
}

TEST(ExportStateTest, SetExportedRespectsVisibility) {
  TTestObject Obj;
  Obj.SetExportedVisible(etvNotSelf);
  TRecordingLink Link(&Obj);
  Obj.SetExported(etSelf);
  EXPECT_EQ(Obj.Exported(), etNone);
  EXPECT_EQ(Obj.Child()->Exported(), etNone);  // etSelf is pushed down as etNone
  EXPECT_EQ(Obj.List()->Exported(), etNone);
  EXPECT_EQ(Link.Events.back(), "exported");

  TTestObject Plain;
  Plain.SetExported(etPartial);  // taken as etAll: the default, so nothing changes
  EXPECT_EQ(Plain.Exported(), etAll);
  Plain.SetExported(etNone);
  EXPECT_EQ(Plain.Child()->Exported(), etNone);
  EXPECT_EQ(Plain.List()->Exported(), etNone);
}

TEST(ExportStateTest, OwnerAggregatesItsChildren) {
  struct Case {
    TExportedType First, Second, Expected;
  } Cases[] = {
      {etSelf, etAll, etAll},
      {etAll, etNone, etPartial},
      {etAll, etAll, etAll},
      {etSelf, etSelf, etSelf},
      {etNone, etNone, etNone},
  };
  for (const auto& C : Cases) {
    TTestList List;
    List.AddItem("a");
    List.AddItem("b");
    List.Item(0)->SetExported(C.First);
    List.Item(1)->SetExported(C.Second);
    EXPECT_EQ(List.Exported(), C.Expected) << int(C.First) << "," << int(C.Second);
    int Count = 0;
    EXPECT_EQ(List.GetChildrenExported(Count), C.Expected);
    EXPECT_EQ(Count, 2);
  }
  // The change climbs the owner chain: item -> list -> object.
  TTestObject Obj;
  Obj.List()->AddItem("a");
  Obj.List()->AddItem("b");
  TRecordingLink Link(&Obj);
  Obj.List()->Item(0)->SetExported(etNone);
  EXPECT_EQ(Obj.List()->Exported(), etPartial);
  EXPECT_EQ(Obj.Exported(), etPartial);
  EXPECT_THAT(Link.Events, ElementsAre("exported"));
}

TEST(ExportStateTest, VisibilityIsPushedDown) {
  TTestObject Obj;
  Obj.List()->AddItem("a");
  Obj.SetExportedVisible(etvNotSelf);
  EXPECT_EQ(Obj.Child()->ExportedVisible(), etvAll);
  EXPECT_EQ(Obj.List()->Item(0)->ExportedVisible(), etvAll);
  Obj.SetExportedVisible(etvSelf);
  EXPECT_EQ(Obj.Child()->ExportedVisible(), etvNone);
  EXPECT_EQ(Obj.List()->Item(0)->ExportedVisible(), etvNone);
  // Between etvSelf and etvNone the children are left alone.
  Obj.Child()->SetExportedVisible(etvAll);
  Obj.SetExportedVisible(etvNone);
  EXPECT_EQ(Obj.Child()->ExportedVisible(), etvAll);
}

TEST(ExportStateTest, OwnerCallbackSurvivesNestedRecomputation) {
  // Setting the export state of an object whose own part is hidden makes its children ask it to
  // recompute while it is still changing; its owner must still hear later changes.
  TTestObject Obj;
  TOwnerRecorder Owner;
  Obj.SetOnDataChange(Owner.Callback());
  Obj.SetExportedVisible(etvNotSelf);
  Obj.SetExported(etNone);
  Obj.SetExported(etAll);
  Owner.Messages.clear();
  Obj.SetIntValue(1);
  Obj.Child()->SetValue(3);
  EXPECT_THAT(Owner.Messages, ElementsAre("20003:50:-1"));
}

TEST(DataObjectListTest, ObserverFailureAfterAddKeepsTheItemOwned) {
  // The change is stored before observers hear of it: when one fails, the list still owns a live item.
  TTestList List;
  TRecordingLink Link(&List);
  Link.OnItemAdd = [](TDataLinkList*, int) { throw std::runtime_error("view failed"); };
  EXPECT_THROW(List.AddNew(TTestItem::ClassInfo()), std::runtime_error);
  EXPECT_THROW(List.InsertNew(0, TTestItem::ClassInfo()), std::runtime_error);
  EXPECT_THROW(List.AddItem("held"), std::runtime_error);
  ASSERT_EQ(List.Count(), 3);
  EXPECT_EQ(List.Item(2)->Name(), "held");  // the sanitizer build catches a freed item here
  EXPECT_EQ(List.Item(0)->Owner(), &List);
}

TEST(DataObjectListTest, NonOwningListLetsRemovedItemsGo) {
  TTestItem Kept;
  {
    TTestList List;
    List.SetOwnsObjects(false);
    List.Add(&Kept);
    List.Delete(0);
    EXPECT_EQ(Kept.Owner(), nullptr);
    Kept.SetUniqueID(42);  // a free object again
    List.Add(&Kept);
  }  // the list goes first; its item must not call back into it
  Kept.SetName("after the list");
  EXPECT_EQ(Kept.Owner(), nullptr);
  EXPECT_EQ(Kept.UniqueID(), 42u);
}
