/*
 * Runs the document session against a real temporary folder and a scripted prompter. The prompter
 * replays queued answers and records every question and file dialog. Each test starts from a fresh
 * untitled document with cleared settings and options. It then drives the session's new, open,
 * save, save-as, undo and redo paths. It checks the resulting data store, undo history,
 * recent-file list, backup files and prompts. The fixture's Change helper is how tests make the
 * document unsaved, so every save question in these tests follows from it.
 */
#include "UDocumentSession.h"

#include "DocFixture.h"
#include "FileFixture.h"
#include "ScriptedPrompter.h"
#include "UDataExps.h"
#include "UDataFiler.h"
#include "UDataStore.h"
#include "UFormat.h"
#include "UUndoManager.h"
#include "UVelorixOptions.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>

namespace vlx {
namespace {

using test::TPrompterScope;
using test::TTempDir;

class DocumentSessionTest : public ::testing::Test {
protected:
  // Options are released and settings cleared before the session is built, so the session starts
  // from defaults. NewFile must succeed here because every test assumes an untitled document with
  // a single undo state.
  void SetUp() override {
    TVelorixOptions::Release();
    QSettings().clear();
    Session = std::make_unique<TDocumentSession>();
    ASSERT_TRUE(Session->NewFile());
  }
  void TearDown() override {
    // The session is destroyed before the global store and undo manager are set to null, so its
    // destructor still finds them. Options and settings are reset again so flags set by one test
    // cannot reach the next.
    Session.reset();
    SetDataStore(nullptr);
    SetUndoManager(nullptr);
    TVelorixOptions::Release();
    QSettings().clear();
  }

  // A change the document reports (so it counts as unsaved) and one undo state for it.
  void Change(const std::string& AComment) {
    // Adding an experiment makes the store report unsaved data. Remember then records a new undo
    // state, so after one Change the active state index rises from 0 to 1.
    CurrentDataStore()->ExpSource()->AddNew();
    UndoManager()->Remember(AComment);
  }
  // State 0 is the one recorded by NewFile, an open or a save, so undo is possible only once the
  // active index is above it.
  static bool CanUndo() { return UndoManager()->ActiveState() > 0; }
  // Builds a path inside this test's temporary folder, as a QString for the session's API.
  QString Path(const char* AName) const { return QString::fromStdString(Dir.File(AName)); }
  // The default index 1 picks the first entry of the writers filter, and tests pass 2 for the
  // second. An empty name plays the part of a cancelled dialog.
  static TFileDialogResult Chosen(const QString& AName, int AFilterIndex = 1) { return {AName, AFilterIndex}; }

  // Dir and Prompter are declared before Session, so both outlive it even without TearDown's
  // reset.
  TTempDir Dir;
  // The test queues Answers and FileAnswers here, which the session consumes in order. It reads
  // back what was asked from Messages and FileRequests.
  TPrompterScope Prompter;
  std::unique_ptr<TDocumentSession> Session;
};

// A first save of an untitled document goes through the save dialog and collapses the undo history
// to one saved state. It also adds the file to the recent list, and reopening the file reads it
// back.
TEST_F(DocumentSessionTest, NewSaveAndUndoHistory) {
  EXPECT_EQ(Session->DataFileName(), "untitled");
  EXPECT_EQ(Session->Caption(), "Velorix - untitled");
  EXPECT_EQ(UndoManager()->GetComment(0), "Created new file: untitled");
  EXPECT_FALSE(CanUndo());
  Change("one experiment");
  EXPECT_TRUE(CanUndo());
  EXPECT_FALSE(CurrentDataStore()->DataSaved());

  // Save of an untitled document is Save as: the writers' filter, the current format preselected.
  const QString Name = Path("first.vlx");
  Prompter->FileAnswers.push_back(Chosen(Name));
  ASSERT_TRUE(Session->SaveDataFile(nullptr));
  ASSERT_EQ(Prompter->FileRequests.size(), 1u);
  EXPECT_TRUE(Prompter->FileRequests[0].Save);
  EXPECT_EQ(Prompter->FileRequests[0].Filter.toStdString(), CurrentDataStore()->WritersFilter());
  EXPECT_EQ(Prompter->FileRequests[0].FilterIndex, 1);
  EXPECT_EQ(Prompter->FileRequests[0].FileName, "untitled");
  EXPECT_EQ(Session->DataFileName(), Name);
  EXPECT_EQ(Session->Caption(), "Velorix - first.vlx");
  EXPECT_TRUE(CurrentDataStore()->DataSaved());
  // After the save only the saved state is left, so nothing can be undone.
  EXPECT_FALSE(CanUndo());
  EXPECT_EQ(UndoManager()->GetComment(0), Format(SSavedToFile, Name.toStdString()));
  EXPECT_EQ(Session->MRUList().Items(), QStringList{Name});

  // The saved file opens again with the same content.
  Session->OpenDataFile(Name);
  // Reopening replaces the store with the file's content: the single experiment added by Change.
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), 1);
  EXPECT_EQ(UndoManager()->GetComment(0), Format(SLoadedFromFile, Name.toStdString()));
  EXPECT_FALSE(CanUndo());
}

// Choosing the second writer in the dialog switches the document's format, and the next Save as
// proposes it again.
TEST_F(DocumentSessionTest, SaveAsWritesTheChosenFormat) {
  Change("x");
  // The second writer entry: the document's format becomes that writer's, and the file reads back.
  const QString Name = Path("doc.vlxx");
  Prompter->FileAnswers.push_back(Chosen(Name, 2));
  ASSERT_TRUE(Session->SaveDataFileAs(nullptr));
  // The dialog's index 2 maps to type index 1 here, so the dialog counts from 1 and
  // WritersFilterIndexToType counts from 0.
  const TFileFormatType Type = CurrentDataStore()->WritersFilterIndexToType(1);
  EXPECT_EQ(CurrentDataStore()->FileInfo()->FormatType(), Type);
  // Reads the file straight from disk, independent of the session, to confirm the format and
  // content on disk.
  auto Read = TDataStore::ReadFromFile(Name.toStdString(), false);
  EXPECT_EQ(Read->FileInfo()->FormatType(), Type);
  EXPECT_EQ(Read->ExpSource()->Count(), 1);
  // The next Save as proposes that format and the name without its extension.
  Prompter->FileAnswers.push_back(Chosen(QString()));
  // The empty answer cancels, so SaveDataFileAs returns false. The request it made still shows
  // what was proposed.
  EXPECT_FALSE(Session->SaveDataFileAs(nullptr));
  EXPECT_EQ(Prompter->FileRequests.back().FilterIndex, 2);
  // "doc.vlxx" is proposed as "doc", with the extension left to the chosen filter.
  EXPECT_EQ(Prompter->FileRequests.back().FileName, "doc");
}

// The save question on an unsaved document: Cancel and a cancelled save refuse, No discards, and a
// saved document is not asked.
TEST_F(DocumentSessionTest, SaveChangesQuestion) {
  Change("x");
  TDataStore* Before = CurrentDataStore();
  const std::string Question = Format(SSaveChangesQuestion, "untitled");
  // Cancel refuses; Yes on an untitled document asks for a name, and cancelling that refuses too.
  Prompter->Answers = {mrCancel, mrYes};
  Prompter->FileAnswers.push_back(Chosen(QString()));
  EXPECT_FALSE(Session->NewFile());
  EXPECT_FALSE(Session->NewFile());
  EXPECT_EQ(CurrentDataStore(), Before);
  // One message per NewFile call. File dialogs go to FileRequests, not to Messages.
  ASSERT_EQ(Prompter->Messages.size(), 2u);
  EXPECT_EQ(Prompter->Messages[0].Text.toStdString(), Question);
  EXPECT_EQ(Prompter->Messages[0].Buttons, mbYes | mbNo | mbCancel);
  // No discards the changes.
  Prompter->Answers = {mrNo};
  // No drops the changes, so a new empty store replaces the old one.
  EXPECT_TRUE(Session->NewFile());
  EXPECT_NE(CurrentDataStore(), Before);
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), 0);
  // An unchanged document asks nothing.
  EXPECT_TRUE(Session->QuerySaveChanges(nullptr));
  // The third message came from the No call, and QuerySaveChanges on the fresh document added
  // none.
  EXPECT_EQ(Prompter->Messages.size(), 3u);
}

// With backups on, each save first copies the file it is about to overwrite to name.bak.
TEST_F(DocumentSessionTest, BackupKeepsTheContentBeforeTheLastSave) {
  TVelorixOptions::Instance().SetCreateBackupFile(true);
  const QString Name = Path("x.vlx");
  Change("first");
  Prompter->FileAnswers.push_back(Chosen(Name));
  ASSERT_TRUE(Session->SaveDataFile(nullptr));
  const std::vector<uint8_t> FirstBytes = test::FileBytes(Name.toStdString());
  // No backup on the first save, because no earlier file existed.
  EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"x.vlx"}));
  Change("second");
  ASSERT_TRUE(Session->SaveDataFile(nullptr));
  EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"x.vlx", "x.vlx.bak"}));
  // The backup is byte-identical to the file written by the first save.
  EXPECT_EQ(test::FileBytes(Dir.File("x.vlx.bak")), FirstBytes);
  EXPECT_EQ(TDataStore::ReadFromFile(Name.toStdString(), false)->ExpSource()->Count(), 2);
  Change("third");
  ASSERT_TRUE(Session->SaveDataFile(nullptr));
  // The third save replaces the backup rather than adding another. It now holds the second save's
  // two experiments.
  EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"x.vlx", "x.vlx.bak"}));
  EXPECT_EQ(TDataStore::ReadFromFile(Dir.File("x.vlx.bak"), false)->ExpSource()->Count(), 2);
}

// If the backup cannot be made, the save throws, and the file, the undo history and the unsaved
// state all stay as they were.
TEST_F(DocumentSessionTest, BackupThatCannotBeMadeStopsTheSave) {
  TVelorixOptions::Instance().SetCreateBackupFile(true);
  const QString Name = Path("x.vlx");
  Change("first");
  Prompter->FileAnswers.push_back(Chosen(Name));
  ASSERT_TRUE(Session->SaveDataFile(nullptr));
  const std::vector<uint8_t> Saved = test::FileBytes(Name.toStdString());
  // A folder in the backup's place can be neither removed nor replaced.
  std::filesystem::create_directories(Dir.File("x.vlx.bak") + "/keep");
  Change("second");
  // The number of undo states is recorded so the test can show that the failed save added none.
  const int States = UndoManager()->Count();
  try {
    Session->SaveDataFile(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& E) {
    // The thrown message must be exactly the backup error text.
    EXPECT_STREQ(E.what(), SUnableCreateBackup);
  }
  EXPECT_EQ(test::FileBytes(Name.toStdString()), Saved);
  EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"x.vlx", "x.vlx.bak"}));
  EXPECT_EQ(UndoManager()->Count(), States);
  // The document still counts as unsaved, so a later save question would still be asked.
  EXPECT_FALSE(CurrentDataStore()->DataSaved());
}

// A save into a folder that does not exist throws, and the name, format, recent list, undo history
// and folder all stay unchanged.
TEST_F(DocumentSessionTest, FailedWriteChangesNothing) {
  Change("x");
  const TFileFormatType Type = CurrentDataStore()->FileInfo()->FormatType();
  // Asks for the second writer as well, so the test can check that the format is not switched when
  // the write fails.
  Prompter->FileAnswers.push_back(Chosen(Path("missing-folder/x.vlxx"), 2));
  EXPECT_ANY_THROW(Session->SaveDataFileAs(nullptr));
  EXPECT_EQ(Session->DataFileName(), "untitled");
  EXPECT_EQ(CurrentDataStore()->FileInfo()->FormatType(), Type);
  EXPECT_TRUE(Session->MRUList().Items().isEmpty());
  EXPECT_TRUE(CanUndo());
  EXPECT_TRUE(Dir.Names().empty());
}

// A file with a broken checksum asks Yes/No before loading. Files that are not documents, or do
// not exist, throw to the caller.
TEST_F(DocumentSessionTest, ChecksumQuestionAndUnreadableFiles) {
  auto Doc = test::MakeDocument({2, 1}, 20, {{2, 8}});
  // Binary format is chosen; the test depends on the author name appearing as plain bytes in the
  // file, which the ASSERT below checks.
  Doc->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  Doc->SetDataAuthor("Analyst");
  const std::string Name = Dir.File("bad.vlx");
  Doc->WriteToFile(Name);
  // One letter of the author changed: the structure holds, the checksum does not.
  std::vector<uint8_t> Bytes = test::FileBytes(Name);
  const std::string Text(Bytes.begin(), Bytes.end());
  const size_t At = Text.find("Analyst");
  ASSERT_NE(At, std::string::npos);
  // 'A' of "Analyst" becomes 'E', so the length and structure stay the same.
  Bytes[At] = 'E';
  test::SetFileBytes(Name, Bytes);

  TDataStore* Before = CurrentDataStore();
  // No to the checksum question leaves the current store in place.
  Prompter->Answers = {mrNo};
  Session->OpenDataFile(QString::fromStdString(Name));
  EXPECT_EQ(CurrentDataStore(), Before);
  ASSERT_EQ(Prompter->Messages.size(), 1u);
  EXPECT_EQ(Prompter->Messages[0].Text, SCRC32Question);
  EXPECT_EQ(Prompter->Messages[0].Buttons, mbYes | mbNo);

  // Yes loads the file despite the checksum, and the session takes its name.
  Prompter->Answers = {mrYes};
  Session->OpenDataFile(QString::fromStdString(Name));
  EXPECT_NE(CurrentDataStore(), Before);
  EXPECT_EQ(Session->DataFileName(), QString::fromStdString(Name));

  // Not a document, or no file at all: the error goes to the caller, the document stays.
  Before = CurrentDataStore();
  // Five bytes of text, which cannot be read as a document.
  test::SetFileBytes(Dir.File("text.vlx"), {'h', 'e', 'l', 'l', 'o'});
  // Both opens throw, and the store and name stay those of bad.vlx.
  for (const std::string& File : {Dir.File("text.vlx"), Dir.File("none.vlx")}) {
    EXPECT_ANY_THROW(Session->OpenDataFile(QString::fromStdString(File)));
    EXPECT_EQ(CurrentDataStore(), Before);
    EXPECT_EQ(Session->DataFileName(), QString::fromStdString(Name));
  }
  // Only the one successful open reached the recent list.
  EXPECT_EQ(Session->MRUList().Items(), QStringList{QString::fromStdString(Name)});
}

// A file claiming a format version above DataFormatVersion still loads, after an OK-only warning.
TEST_F(DocumentSessionTest, NewerFormatIsLoadedWithAWarning) {
  auto Doc = test::MakeDocument({1}, 10, {});
  // Writer index 1 is the second writer; the test expects its output to contain a formatversion
  // element.
  Doc->FileInfo()->SetFormatType(CurrentDataStore()->WritersFilterIndexToType(1));
  const std::string Name = Dir.File("new.vlxx");
  Doc->WriteToFile(Name);
  std::vector<uint8_t> Bytes = test::FileBytes(Name);
  std::string Text(Bytes.begin(), Bytes.end());
  // The closing tag is part of the pattern, so only the version element's value matches.
  const std::string From = ">" + std::to_string(DataFormatVersion) + "</formatversion>";
  const size_t At = Text.find(From);
  ASSERT_NE(At, std::string::npos) << Text.substr(0, 600);
  // The version goes up by one: with DataFormatVersion N, the file now claims N+1.
  Text.replace(At, From.size(), ">" + std::to_string(DataFormatVersion + 1) + "</formatversion>");
  test::SetFileBytes(Name, std::vector<uint8_t>(Text.begin(), Text.end()));
  // The edit may break the checksum as well: that question is answered Yes.
  Prompter->Answers = {mrYes};
  Session->OpenDataFile(QString::fromStdString(Name));
  const std::string Warning =
      Format(SVersionGreater, "new.vlxx", DataFormatVersion + 1, DataFormatVersion);
  ASSERT_FALSE(Prompter->Messages.empty());
  // The warning is the last message, after any checksum question, and the file is loaded anyway.
  EXPECT_EQ(Prompter->Messages.back().Text.toStdString(), Warning);
  EXPECT_EQ(Prompter->Messages.back().Buttons, mbOK);
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), 1);
}

// Undo and redo each swap in a whole stored document while the file name stays.
TEST_F(DocumentSessionTest, UndoRedoReplaceTheDocumentAndKeepTheName) {
  QSignalSpy Replacing(Session.get(), &TDocumentSession::aboutToReplace);
  QSignalSpy Undo(Session.get(), &TDocumentSession::undoStateChanged);
  Change("first");
  Change("second");
  ASSERT_FALSE(Undo.isEmpty());
  // After two changes the first argument is true and the second false. After an undo the second
  // becomes true.
  EXPECT_EQ(Undo.last().at(0).toBool(), true);
  EXPECT_EQ(Undo.last().at(1).toBool(), false);
  Replacing.clear();
  Session->Undo();
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), 1);
  // Each undo replaces the store, so aboutToReplace fires once.
  EXPECT_EQ(Replacing.count(), 1);
  EXPECT_EQ(Undo.last().at(1).toBool(), true);
  Session->Undo();
  // The third undo comes when only the first state is left, and the count stays 0.
  Session->Undo();
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), 0);
  Session->Redo();
  Session->Redo();
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), 2);
  EXPECT_EQ(Session->DataFileName(), "untitled");
  // Undo and redo never prompt.
  EXPECT_TRUE(Prompter->Messages.empty());
}

// A window with unaccepted edits is asked before anything replaces the document; its refusal stops
// the action, and the guard goes away with its owner.
TEST_F(DocumentSessionTest, EditGuardIsAskedBeforeTheDocumentIsReplaced) {
  Change("first");
  const TDataStore* Before = CurrentDataStore();
  int Asked = 0;
  bool Answer = false;
  auto Owner = std::make_unique<QObject>();
  // The guard counts its calls and returns whatever Answer holds at that moment.
  Session->SetEditGuard(Owner.get(), [&] {
    ++Asked;
    return Answer;
  });
  Session->Undo();
  Session->Redo();
  EXPECT_FALSE(Session->NewFile());
  EXPECT_FALSE(Session->OpenFileWithDialog(nullptr));
  // Four actions asked once each, all refused: the store and its one experiment are untouched.
  EXPECT_EQ(Asked, 4);
  EXPECT_EQ(CurrentDataStore(), Before);
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), 1);

  Answer = true;
  Session->Undo();
  // Allowed this time, so the undo goes through and the count drops to 0.
  EXPECT_EQ(Asked, 5);
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), 0);

  Owner.reset();
  Session->Redo();
  // Once its owner is destroyed, the guard is not called again and redo proceeds.
  EXPECT_EQ(Asked, 5);
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), 1);
  // With no guard left, ending editing is allowed.
  EXPECT_TRUE(Session->QueryEndEditing());
}

// Option flags are applied to a document on install and to each new document, whenever the flag
// was set.
TEST_F(DocumentSessionTest, OptionsFlagsReachEveryInstalledDocument) {
  TVelorixOptions::Instance().SetMultiZoneSelection(true);
  TVelorixOptions::Instance().SetAverageOnly(false);
  // Installs a built document under the name "x", which takes the current flags.
  Session->InstallDataStore(test::MakeDocument({1}, 5, {}), "x");
  EXPECT_TRUE(CurrentDataStore()->MultiZoneSelection());
  EXPECT_FALSE(CurrentDataStore()->AverageOnly());
  // Changed after the install, so only the next document can show it.
  TVelorixOptions::Instance().SetAverageOnly(true);
  Prompter->Answers = {mrNo};
  ASSERT_TRUE(Session->NewFile());
  EXPECT_TRUE(CurrentDataStore()->AverageOnly());
  // A fresh document counts as saved even after the options were applied.
  EXPECT_TRUE(CurrentDataStore()->DataSaved());
}

// With capacity 0, even a successful save adds nothing to the recent list.
TEST_F(DocumentSessionTest, RecentFileCapacityZeroKeepsTheListEmpty) {
  TVelorixOptions::Instance().SetMRUListCapacity(0);
  Change("x");
  Prompter->FileAnswers.push_back(Chosen(Path("y.vlx")));
  ASSERT_TRUE(Session->SaveDataFileAs(nullptr));
  EXPECT_TRUE(Session->MRUList().Items().isEmpty());
}

}  // namespace
}  // namespace vlx

namespace vlx {
namespace {

// The backup is made only once the new content is complete: a write that fails half way leaves
// the file and the earlier backup exactly as they were.
TEST_F(DocumentSessionTest, WriteFailingHalfWayLeavesFileAndBackup) {
  // With backups on, a write that fails partway leaves the file, the earlier backup and the
  // unsaved state as they were.
  TVelorixOptions::Instance().SetCreateBackupFile(true);
  const QString Name = Path("x.vlxx");
  Change("first");
  Prompter->FileAnswers.push_back(Chosen(Name, 2));
  ASSERT_TRUE(Session->SaveDataFileAs(nullptr));
  Change("second");
  // This second save makes the backup from the first save.
  ASSERT_TRUE(Session->SaveDataFile(nullptr));
  const std::vector<uint8_t> File = test::FileBytes(Name.toStdString());
  const std::vector<uint8_t> Backup = test::FileBytes(Dir.File("x.vlxx.bak"));
  // A control character cannot be stored in XML: the writer stops inside the document.
  CurrentDataStore()->SetDataAuthor(std::string("bad\x01text"));
  EXPECT_ANY_THROW(Session->SaveDataFile(nullptr));
  EXPECT_EQ(test::FileBytes(Name.toStdString()), File);
  EXPECT_EQ(test::FileBytes(Dir.File("x.vlxx.bak")), Backup);
  // No temporary or extra file is left in the folder.
  EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"x.vlxx", "x.vlxx.bak"}));
  EXPECT_FALSE(CurrentDataStore()->DataSaved());
}

}  // namespace
}  // namespace vlx

namespace vlx {
namespace {

// A document reached through a symbolic link stays a link; the backup beside the link holds the
// content before the save.
TEST_F(DocumentSessionTest, BackupOfADocumentBehindASymbolicLink) {
  // Saving through a symbolic link keeps the link, writes through it, and puts a plain-file backup
  // beside the link.
  TVelorixOptions::Instance().SetCreateBackupFile(true);
  auto Doc = test::MakeDocument({1}, 5, {});
  Doc->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  Doc->WriteToFile(Dir.File("real.vlx"));
  const std::vector<uint8_t> Before = test::FileBytes(Dir.File("real.vlx"));
  // The link's target is relative and in the same folder.
  std::filesystem::create_symlink("real.vlx", Dir.File("x.vlx"));
  Session->OpenDataFile(Path("x.vlx"));
  Change("second");
  ASSERT_TRUE(Session->SaveDataFile(nullptr));
  EXPECT_TRUE(std::filesystem::is_symlink(Dir.File("x.vlx")));
  // The backup is a regular file holding real.vlx's bytes from before the save.
  EXPECT_FALSE(std::filesystem::is_symlink(Dir.File("x.vlx.bak")));
  EXPECT_EQ(test::FileBytes(Dir.File("x.vlx.bak")), Before);
  // The new two-experiment content reached the link's target.
  EXPECT_EQ(TDataStore::ReadFromFile(Dir.File("real.vlx"), false)->ExpSource()->Count(), 2);
  EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"real.vlx", "x.vlx", "x.vlx.bak"}));
}

// Fitting a document to the options (which clears a selection) is no change of it.
TEST_F(DocumentSessionTest, ReadOrHeldDocumentCountsAsSavedWhateverTheOptionsDo) {
  // The options differ from the document's stored flags, so applying them on load changes it.
  TVelorixOptions::Instance().SetAverageOnly(true);
  TVelorixOptions::Instance().SetMultiZoneSelection(false);
  auto Doc = test::MakeDocument({2, 2}, 5, {{1, 3}});
  Doc->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  Doc->SetAverageOnly(false);
  Doc->SetMultiZoneSelection(true);
  // A checked selection, which the comment above says fitting to the options clears.
  Doc->ExpSource()->SetSelected(csChecked);
  Doc->WriteToFile(Dir.File("sel.vlx"));
  Session->OpenDataFile(Path("sel.vlx"));
  // The loaded document took AverageOnly from the options yet still counts as saved.
  EXPECT_TRUE(CurrentDataStore()->AverageOnly());
  EXPECT_TRUE(CurrentDataStore()->DataSaved());
  // The same for a document held in memory (an undo state) with its selection.
  auto Held = test::MakeDocument({2, 2}, 5, {{1, 3}});
  Held->SetAverageOnly(false);
  Held->SetMultiZoneSelection(true);
  Held->ExpSource()->SetSelected(csChecked);
  // Marked saved before install, as an undo state would be.
  Held->SetDataSaved(true);
  Session->InstallDataStore(std::move(Held), Path("sel.vlx"));
  EXPECT_TRUE(CurrentDataStore()->DataSaved());
  // The install keeps it saved, so QuerySaveChanges asks nothing.
  EXPECT_TRUE(Session->QuerySaveChanges(nullptr));
  EXPECT_TRUE(Prompter->Messages.empty());
}

}  // namespace
}  // namespace vlx
