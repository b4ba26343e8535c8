// The document lifecycle of the desktop program: new, open (with the checksum question and the
// version warning), save, save as, backup, the question whether to save changes, undo and redo, the
// recent-file list. No window of its own: the questions and file dialogs go through the prompter,
// and the main window listens to its signals.
#pragma once

#include "UMRUList.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace vlx {

class TDataStore;

inline constexpr const char* SProductTitle = "Velorix";
inline constexpr const char* SApplicationTitle = "VELORIX";
inline constexpr const char* SUntitled = "untitled";
inline constexpr const char* SCreatedNewFile = "Created new file: %s";
inline constexpr const char* SLoadedFromFile = "Loaded from file: %s";
inline constexpr const char* SSavedToFile = "Saved to file: %s";
inline constexpr const char* SCRC32Question = "CRC32 file error. Continue loading anyway?";
inline constexpr const char* SVersionGreater =
    "The version of file '%s' is greater than version program knows about: %u > %u\rSome data could be lost.";
inline constexpr const char* SUnableCreateBackup = "Unable to create backup file";
inline constexpr const char* SSaveChangesQuestion = "Save changes to %s?";
inline constexpr const char* SBackupExtension = ".bak";
inline constexpr const char* SBackupPreparedSuffix = ".new";
inline constexpr const char* SOpenDialogCaption = "Open";
inline constexpr const char* SSaveAsDialogCaption = "Save as";

class TDocumentSession : public QObject {
  Q_OBJECT

public:
  explicit TDocumentSession(QObject* AParent = nullptr);
  ~TDocumentSession() override;

  // Full path of the current document's file, or "untitled".
  const QString& DataFileName() const { return FDataFileName; }
  void SetDataFileName(const QString& AValue);
  // "Velorix - <name without folder>".
  QString Caption() const;

  // Makes ADataStore current: the windows first drop what they show of the old document
  // (aboutToReplace), the old document is freed, the options' flags are applied, the windows rebuild
  // (installed), and the file name is set.
  void InstallDataStore(std::unique_ptr<TDataStore> ADataStore, const QString& AFileName);

  // Each answers false when the user refused (a question or a dialog cancelled).
  bool NewFile();
  bool OpenFileWithDialog(QWidget* AParent);
  // Raises the reader's error for unreadable files; the old document then stays current.
  void OpenDataFile(const QString& AFileName);
  bool SaveDataFile(QWidget* AParent);
  bool SaveDataFileAs(QWidget* AParent);
  bool QuerySaveChanges(QWidget* AParent);
  // A window with unaccepted edits of the document (the chart's zones) registers a guard that asks
  // the user to accept or drop them; it answers false when the user cancelled. Every action that
  // replaces the document or its state (new, open, import, undo, redo, quit) asks the guards first,
  // so no edit is dropped silently. The guard goes away with its owner.
  void SetEditGuard(QObject* AOwner, std::function<bool()> AGuard);
  bool QueryEndEditing();
  // With the backup option on and AFileName there: keeps its content under the backup name plus
  // SBackupPreparedSuffix and answers that name (renamed over the backup once the new file is in
  // place). Raises SUnableCreateBackup when that cannot be done.
  QString CreateBackup(const QString& AFileName);

  // Undo and redo through the undo manager; an error is shown, the program goes on.
  void Undo();
  void Redo();
  void RestoreUndoState();

  TMRUList& MRUList() { return FMRUList; }
  // Raises when the settings cannot be written; mruListChanged is emitted in any case.
  void AddToMRUList(const QString& AFileName);
  void LoadMRUList();

signals:
  void dataFileNameChanged(const QString& ACaption);
  void aboutToReplace();
  void installed();
  void mruListChanged();
  // The undo manager's state changed: the main window enables its undo and redo actions.
  void undoStateChanged(bool ACanUndo, bool ACanRedo);

private:
  void WriteDataFile(const QString& AFileName);
  // The guards' question before an undo or redo; false also when it kept edits as a new state.
  bool QueryEndEditingBeforeHistory();
  void ResetUndo(const char* AFormat, const QString& AFileName);

  QString FDataFileName;
  TMRUList FMRUList;
  struct TEditGuard {
    QObject* Owner;
    std::function<bool()> Guard;
  };
  std::vector<TEditGuard> FEditGuards;
};

// The backup name of a document file: "a.vlx" -> "a.vlx.bak".
QString BackupFileName(const QString& AFileName);

}  // namespace vlx
