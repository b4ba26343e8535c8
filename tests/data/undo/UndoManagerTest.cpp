// The undo history: its moves and limits as the main window drives them (undo, then the document of
// the active state made current), what a snapshot keeps of the document, and captures that fail.
#include "DocFixture.h"
#include "ExpectError.h"
#include "FileFixture.h"
#include "UDataLoader.h"
#include "UErrorReport.h"
#include "UFormat.h"
#include "UUndoManager.h"
#include "UVlxReadWrite.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vlx::test {
namespace {

// A change of the document followed by its snapshot, as every editing caller does; the author names
// the change, so the document rebuilt from a state tells which state it was.
void Edit(TUndoManager& U, const std::string& AName) {
  // The author is set before the snapshot, so the snapshot carries the state's name.
  CurrentDataStore()->SetDataAuthor(AName);
  U.Remember(AName);
}

// Undo or redo as the main window does it: when the active state moved, its document becomes current.
void Move(TUndoManager& U, void (TUndoManager::*AMove)()) {
  // The document is replaced only when the active state actually moved, so a failed undo leaves
  // the current document and its unremembered changes alone.
  const int Was = U.ActiveState();
  (U.*AMove)();
  if (U.ActiveState() != Was) SetDataStore(U.GetActiveDataStore());
}

// Both ends are included: Edits(U, 1, 3) makes s1, s2 and s3.
void Edits(TUndoManager& U, int AFirst, int ALast) {
  for (int I = AFirst; I <= ALast; ++I) Edit(U, "s" + std::to_string(I));
}

std::string Comments(const TUndoManager& U) {
  std::string Text;
  // Comments are joined by single spaces. An empty history gives "".
  for (int I = 0; I < U.Count(); ++I) Text += (I ? " " : "") + U.GetComment(I);
  return Text;
}

// "(none)" means there is no active state to rebuild.
std::string AuthorOfActiveState(TUndoManager& U) {
  std::unique_ptr<TDataStore> S = U.GetActiveDataStore();
  return S ? S->DataAuthor() : "(none)";
}

// A binary writer that can be made to give up halfway through, as a stream that runs out of memory.
class TSwitchedWriter : public TVlxBINWriter {
public:
  using TVlxBINWriter::TVlxBINWriter;
  // Shared by every instance. TearDown turns it off again.
  static inline bool Fail = false;
  int32_t WriteRoot(TDataObject* ARoot) override {
    if (!Fail) return TVlxBINWriter::WriteRoot(ARoot);
    // A few bytes go out before the throw, so the capture stream is left holding a partial
    // document.
    Stream().WriteBuffer("VEL", 3);
    throw EStreamError(SStreamWriteError);
  }
};

class TSwitchedStore : public TDataStore {
public:
  // The binary slot keeps the binary filer info but builds the switchable writer. The other
  // formats keep their usual writers.
  std::vector<const TDataWriterClass*> Writers() const override {
    static const TDataWriterClass Switched{&TVlxBINWriter::ClassFilerInfo,
                                           [](TStream* AStream) -> std::unique_ptr<TDataWriter> {
                                             return std::make_unique<TSwitchedWriter>(AStream);
                                           }};
    return {&Switched, &TVlxXMLWriter::Class(), &TVlxBINGZWriter::Class(), &TVlxXMLGZWriter::Class()};
  }
};

// A small document is current; the manager records every OnChange as "Count/ActiveState" and the
// error channel records what it is asked to show.
class UndoManagerTest : public testing::Test {
protected:
  void SetUp() override {
    SetDataStore(MakeDocument({2}, 5, {{0, 2}}));
    // Each notification appends "Count/ActiveState", e.g. "2/1" after two Remembers.
    U.OnChange = [this](TUndoManager* ASender) {
      EXPECT_EQ(ASender, &U);
      Changes += (Changes.empty() ? "" : " ") + std::to_string(U.Count()) + "/" + std::to_string(U.ActiveState());
    };
    // The error channel that was installed before is kept so that TearDown can restore it.
    Previous = SetErrorReportProc([this](const std::string& AText) { Errors.push_back(AText); });
  }
  void TearDown() override {
    SetErrorReportProc(Previous);
    SetDataStore(nullptr);
    // Clearing the document and the failure switch keeps one test's state out of the next.
    TSwitchedWriter::Fail = false;
  }

  TUndoManager U;
  std::string Changes;
  std::vector<std::string> Errors;
  TErrorReportProc Previous;
};

struct THistoryCase {
  const char* Name;
  std::function<void(TUndoManager&)> Steps;
  int Count;
  int ActiveState;
  const char* Comments;  // of the states kept, oldest first
  const char* Changes;   // "Count/ActiveState" at every OnChange
};

TEST_F(UndoManagerTest, HistoryMovesAndLimits) {
  // The first case traces as follows. Two edits give "1/0 2/1", Reset gives "0/-1" and edit c
  // gives "1/0". With one state, undo and redo cannot move, so they notify nothing.
  const THistoryCase Cases[] = {
      {"Reset then Remember: undo and redo impossible",
       [](TUndoManager& U) {
         Edits(U, 1, 2);
         U.Reset();
         Edit(U, "c");
         Move(U, &TUndoManager::Undo);
         Move(U, &TUndoManager::Redo);
       },
       1, 0, "c", "1/0 2/1 0/-1 1/0"},
      {"the eleventh Remember drops the oldest", [](TUndoManager& U) { Edits(U, 1, 11); }, 10, 9,
       "s2 s3 s4 s5 s6 s7 s8 s9 s10 s11", "1/0 2/1 3/2 4/3 5/4 6/5 7/6 8/7 9/8 10/9 10/9"},
      {"Remember after two undos cuts the redo branch",
       [](TUndoManager& U) {
         Edits(U, 1, 5);
         Move(U, &TUndoManager::Undo);
         Move(U, &TUndoManager::Undo);
         Edit(U, "x");
       },
       4, 3, "s1 s2 s3 x", "1/0 2/1 3/2 4/3 5/4 5/3 5/2 4/3"},
      {"Remember after an undo in a full history cuts and drops nothing",
       [](TUndoManager& U) {
         Edits(U, 1, 10);
         Move(U, &TUndoManager::Undo);
         Edit(U, "x");
       },
       10, 9, "s1 s2 s3 s4 s5 s6 s7 s8 s9 x", "1/0 2/1 3/2 4/3 5/4 6/5 7/6 8/7 9/8 10/9 10/8 10/9"},
      {"MaxCount of 1 or the same is ignored, a smaller one drops the oldest",
       [](TUndoManager& U) {
         Edits(U, 1, 5);
         // A limit of 1 and the unchanged 10 leave five states. Dropping to 3 removes s1 and s2,
         // which notifies "3/2". Then x drops s3 and notifies "3/2" again.
         U.SetMaxCount(1);
         U.SetMaxCount(10);
         U.SetMaxCount(3);
         Edit(U, "x");
       },
       3, 2, "s4 s5 x", "1/0 2/1 3/2 4/3 5/4 3/2 3/2"},
      {"a smaller MaxCount keeps the active state on the oldest remaining",
       [](TUndoManager& U) {
         Edits(U, 1, 5);
         for (int I = 0; I < 4; ++I) Move(U, &TUndoManager::Undo);
         // The active state was s1. After s1 to s3 are dropped, it stays at index 0, which is now
         // s4.
         U.SetMaxCount(2);
       },
       2, 0, "s4 s5", "1/0 2/1 3/2 4/3 5/4 5/3 5/2 5/1 5/0 2/0"},
      {"a larger MaxCount keeps more",
       [](TUndoManager& U) {
         // Changing the limit on an empty history still notifies "0/-1".
         U.SetMaxCount(12);
         Edits(U, 1, 12);
       },
       12, 11, "s1 s2 s3 s4 s5 s6 s7 s8 s9 s10 s11 s12", "0/-1 1/0 2/1 3/2 4/3 5/4 6/5 7/6 8/7 9/8 10/9 11/10 12/11"},
      {"disabled, every operation does nothing and OnChange is silent",
       [](TUndoManager& U) {
         Edits(U, 1, 2);
         U.SetEnabled(false);
         Edit(U, "x");
         Move(U, &TUndoManager::Undo);
         U.Reset();
         U.SetMaxCount(5);
         // While disabled, even -2 is ignored rather than raising.
         U.SetActiveState(-2);
         U.SetActiveState(0);
         EXPECT_EQ(U.GetActiveDataStore(), nullptr);
         U.SetEnabled(true);
       },
       2, 1, "s1 s2", "1/0 2/1 2/1"},
      {"ActiveState -1 is accepted; a Remember then starts over",
       [](TUndoManager& U) {
         Edits(U, 1, 2);
         U.SetActiveState(-1);
         EXPECT_EQ(U.GetActiveDataStore(), nullptr);
         Edit(U, "x");
       },
       1, 0, "x", "1/0 2/1 2/-1 1/0"},
      {"without a current document Remember does nothing",
       [](TUndoManager& U) {
         // With no document there is nothing to capture, so nothing is notified either.
         SetDataStore(nullptr);
         U.Remember("x");
       },
       0, -1, "", ""},
  };
  for (const THistoryCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case starts from a fresh document, an empty history and a limit of 10. Changes is
    // cleared after that, so the setup's own notifications are not counted.
    SetDataStore(MakeDocument({2}, 5, {{0, 2}}));
    U.Reset();
    U.SetMaxCount(10);
    Changes.clear();
    C.Steps(U);
    EXPECT_EQ(U.Count(), C.Count);
    EXPECT_EQ(U.ActiveState(), C.ActiveState);
    EXPECT_EQ(Comments(U), C.Comments);
    EXPECT_EQ(Changes, C.Changes);
    // Each state holds the document as it was when it was remembered.
    if (U.ActiveState() >= 0) {
      // Edit sets the author to the comment, so the rebuilt document names its state.
      EXPECT_EQ(AuthorOfActiveState(U), U.GetComment(U.ActiveState()));
    }
  }
  EXPECT_EQ(Errors, std::vector<std::string>{});
}

TEST_F(UndoManagerTest, LeavingTheNewestStateKeepsUnrememberedChanges) {
  Edit(U, "a");
  CurrentDataStore()->SetDataAuthor("changed later");
  Move(U, &TUndoManager::Undo);  // one state back is impossible: the change stays unremembered
  EXPECT_EQ(CurrentDataStore()->DataAuthor(), "changed later");
  Edit(U, "b");
  CurrentDataStore()->SetDataAuthor("after b");
  // Leaving the newest state recaptures it first, so "after b" survives and comes back on redo.
  Move(U, &TUndoManager::Undo);
  EXPECT_EQ(CurrentDataStore()->DataAuthor(), "a");
  Move(U, &TUndoManager::Redo);
  EXPECT_EQ(CurrentDataStore()->DataAuthor(), "after b");
  EXPECT_EQ(Comments(U), "a b");
  // The first undo had nowhere to go and notified nothing.
  EXPECT_EQ(Changes, "1/0 2/1 2/0 2/1");
}

TEST_F(UndoManagerTest, UndoToTheStateAfterASaveCountsAsSaved) {
  // Saved, then the history starts again with the saved document, as the main window does.
  TMemoryStream File;
  TVlxBINWriter Writer(&File);
  // Writing the document marks it saved.
  CurrentDataStore()->WriteDocument(Writer);
  ASSERT_TRUE(CurrentDataStore()->DataSaved());
  U.Reset();
  U.Remember("Saved to file: doc.vlx");
  EXPECT_TRUE(CurrentDataStore()->DataSaved());
  Edit(U, "b");
  EXPECT_FALSE(CurrentDataStore()->DataSaved()) << "a snapshot is not a save";
  Move(U, &TUndoManager::Undo);
  // The saved flag comes back with the snapshot of state 0.
  EXPECT_TRUE(CurrentDataStore()->DataSaved());
  EXPECT_TRUE(U.State(0).DataSaved());
  Move(U, &TUndoManager::Redo);
  EXPECT_FALSE(CurrentDataStore()->DataSaved());
  EXPECT_EQ(CurrentDataStore()->DataAuthor(), "b");
}

TEST_F(UndoManagerTest, FailedCaptureLeavesHistoryAndDocumentAsTheyWere) {
  struct TDocumentCase {
    TFileFormatType Format;
    bool Saved;
  };
  // One XML document that is not saved and one BINGZ document that is saved, to show that a failed
  // capture restores both the format and the flag.
  for (const TDocumentCase& C : {TDocumentCase{TFileFormatType::fftXML, false}, TDocumentCase{TFileFormatType::fftBINGZ, true}}) {
    SCOPED_TRACE(static_cast<int>(C.Format));
    SetDataStore(std::make_unique<TSwitchedStore>());
    TDataStore& S = *CurrentDataStore();
    U.Reset();
    Edits(U, 1, 3);
    U.Undo();
    Changes.clear();
    Errors.clear();
    S.SetDataAuthor("unremembered");
    S.FileInfo()->SetFormatType(C.Format);
    S.SetDataSaved(C.Saved);
    TSwitchedWriter::Fail = true;

    // Remember reports the error through the error channel instead of raising it.
    U.Remember("lost");
    EXPECT_EQ(Errors, std::vector<std::string>{SStreamWriteError});
    EXPECT_EQ(Comments(U), "s1 s2 s3");
    EXPECT_EQ(U.ActiveState(), 1);
    EXPECT_EQ(Changes, "");
    EXPECT_EQ(S.FileInfo()->FormatType(), C.Format);
    EXPECT_EQ(S.DataSaved(), C.Saved);
    EXPECT_FALSE(S.Remembered());

    // Leaving the newest state when its recapture fails: the error reaches the caller before
    // anything moves, and the newest state keeps its old capture.
    U.Redo();
    Changes.clear();
    // Here the error is raised instead, and the active state stays on the newest state.
    ExpectError<EStreamError>([&] { U.Undo(); }, SStreamWriteError);
    EXPECT_EQ(U.ActiveState(), 2);
    EXPECT_EQ(Changes, "");
    EXPECT_EQ(S.FileInfo()->FormatType(), C.Format);
    EXPECT_EQ(S.DataSaved(), C.Saved);
    EXPECT_EQ(AuthorOfActiveState(U), "s3");
    EXPECT_EQ(Errors, std::vector<std::string>{SStreamWriteError}) << "raised, not shown";

    // Once captures work again, leaving the newest state keeps the change.
    TSwitchedWriter::Fail = false;
    // This undo recaptures the newest state with the "unremembered" author.
    U.Undo();
    EXPECT_EQ(Comments(U), "s1 s2 s3");
    U.Redo();
    EXPECT_EQ(AuthorOfActiveState(U), "unremembered");
  }
}

TEST_F(UndoManagerTest, ActiveStateOutOfBounds) {
  Edits(U, 1, 2);
  Changes.clear();
  // With two states, valid indices are 0 and 1, and -1 is accepted further down.
  for (int Index : {-2, 2, 100}) {
    ExpectError<EUndoManager>([&] { U.SetActiveState(Index); }, Format(SUndoManagerActiveStateOutOfBounds, Index));
    // GetComment checks its index as a list does, so its message is the list's.
    ExpectError<EUndoManager>([&] { U.GetComment(Index); }, Format(SDataListIndexOutOfBounds, Index));
  }
  EXPECT_STREQ(SUndoManagerActiveStateOutOfBounds, "Active state index (%d) is out of bounds");
  EXPECT_EQ(U.ActiveState(), 1);
  EXPECT_EQ(Changes, "");
  U.SetActiveState(-1);
  EXPECT_EQ(U.ActiveState(), -1);
  EXPECT_EQ(Changes, "2/-1");
}

TEST_F(UndoManagerTest, EveryFormatIsCapturedInBinaryAndKeepsItsType) {
  for (TFileFormatType Type : {TFileFormatType::fftXML, TFileFormatType::fftXMLGZ, TFileFormatType::fftBINGZ,
                               TFileFormatType::fftBIN, TFileFormatType::fftUNKNOWN}) {
    SCOPED_TRACE(static_cast<int>(Type));
    U.Reset();
    CurrentDataStore()->FileInfo()->SetFormatType(Type);
    U.Remember("a");
    ASSERT_EQ(U.Count(), 1) << (Errors.empty() ? "" : Errors.back());
    EXPECT_EQ(CurrentDataStore()->FileInfo()->FormatType(), Type);
    // The snapshot is read from its start to find which reader claims it.
    TStream& Snapshot = U.State(0).Stream();
    Snapshot.SetPosition(0);
    const TDataReaderClass* Reader = CurrentDataStore()->GetReaderCanHandle(Snapshot);
    ASSERT_NE(Reader, nullptr);
    EXPECT_EQ(Reader->FilerInfo().FormatType, TFileFormatType::fftBIN);
    // Although the bytes are binary, the state remembers the document's own format type and passes
    // it to the rebuilt document.
    EXPECT_EQ(U.State(0).FormatType(), Type);
    EXPECT_EQ(U.GetActiveDataStore()->FileInfo()->FormatType(), Type);
  }
}

TEST_F(UndoManagerTest, ActiveDocumentIsAnEqualNewDocument) {
  SetDataStore(MakeRichDocument());
  // Equal bytes mean equal object trees, so this catches any change the capture makes.
  const std::vector<uint8_t> Before = StoreBytes(*CurrentDataStore());
  U.Remember("rich");
  EXPECT_EQ(StoreBytes(*CurrentDataStore()), Before) << "the capture leaves the document as it was";
  std::unique_ptr<TDataStore> Rebuilt = U.GetActiveDataStore();
  ASSERT_NE(Rebuilt, nullptr);
  EXPECT_NE(Rebuilt.get(), CurrentDataStore());
  EXPECT_EQ(StoreBytes(*Rebuilt), Before);
  EXPECT_TRUE(Rebuilt->Remembered());
}

TEST_F(UndoManagerTest, CorruptedStateRaisesAfterActiveStateMoved) {
  Edits(U, 1, 2);
  TStream& First = U.State(0).Stream();
  // A byte near the end, inside the stored values: only the checksum tells.
  uint8_t Byte = 0;
  // Flips the low bit of the third-last byte.
  First.SetPosition(First.Size() - 3);
  First.ReadBuffer(&Byte, 1);
  Byte ^= 0x01;
  First.SetPosition(First.Size() - 3);
  First.WriteBuffer(&Byte, 1);
  // A bare Undo is used so that the current document is not replaced. The failure then shows up
  // only on the rebuild.
  U.Undo();
  EXPECT_EQ(U.ActiveState(), 0);
  // The active state has already moved, and the rebuild then raises the checksum error.
  ExpectError<EDataLoaderCRC>([&] { U.GetActiveDataStore(); }, SDataLoaderWrongCRC);
  EXPECT_EQ(U.ActiveState(), 0);
  EXPECT_EQ(CurrentDataStore()->DataAuthor(), "s2") << "the document shown stays";
}

TEST(UndoManagerGlobalTest, InstallingAnotherManagerFreesThePreviousOne) {
  // Each manager holds a token through its OnChange: the token expires when the manager is freed.
  auto Make = [](std::weak_ptr<int>& AAlive) {
    auto Token = std::make_shared<int>(0);
    AAlive = Token;
    auto M = std::make_unique<TUndoManager>();
    // The handler's copy of Token lives exactly as long as the manager's OnChange.
    M->OnChange = [Token](TUndoManager*) {};
    return M;
  };
  std::weak_ptr<int> FirstAlive, SecondAlive;
  std::unique_ptr<TUndoManager> First = Make(FirstAlive);
  TUndoManager* FirstRaw = First.get();
  SetUndoManager(std::move(First));
  EXPECT_EQ(UndoManager(), FirstRaw);
  // Installing the manager that is already installed keeps it, and its token stays alive.
  SetUndoManager(std::unique_ptr<TUndoManager>(FirstRaw));  // the same one again
  EXPECT_EQ(UndoManager(), FirstRaw);
  EXPECT_FALSE(FirstAlive.expired());
  std::unique_ptr<TUndoManager> Second = Make(SecondAlive);
  TUndoManager* SecondRaw = Second.get();
  SetUndoManager(std::move(Second));
  // Installing the second manager freed the first.
  EXPECT_TRUE(FirstAlive.expired());
  EXPECT_EQ(UndoManager(), SecondRaw);
  SetUndoManager(nullptr);
  EXPECT_TRUE(SecondAlive.expired());
  EXPECT_EQ(UndoManager(), nullptr);
}

TEST(ErrorReportTest, DefaultChannelIsStandardErrorAndCanBeRestored) {
  std::vector<std::string> Shown;
  const TErrorReportProc Before = SetErrorReportProc([&](const std::string& AText) { Shown.push_back(AText); });
  ShowErrorMessage("first");
  EXPECT_EQ(Shown, std::vector<std::string>{"first"});
  // An empty procedure returns the one installed before and falls back to standard error. Standard
  // error writes the text followed by a newline.
  const TErrorReportProc Mine = SetErrorReportProc({});
  ASSERT_TRUE(Mine);
  testing::internal::CaptureStderr();
  ShowErrorMessage("Stream write error");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Stream write error\n");
  EXPECT_EQ(Shown, std::vector<std::string>{"first"});
  SetErrorReportProc(Before);
}

}  // namespace
}  // namespace vlx::test
