#include "UDocumentSession.h"

#include "UDataLoader.h"
#include "UDataStore.h"
#include "UFormat.h"
#include "UPrompter.h"
#include "UQtUtils.h"
#include "UUndoManager.h"
#include "UVelorixOptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace vlx {

namespace {

// The hourglass cursor for the life of a scope (only when a window system is there to show it).
class TWaitCursor {
public:
  TWaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      FSet = true;
    }
  }
  ~TWaitCursor() {
    if (FSet) QGuiApplication::restoreOverrideCursor();
  }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
  bool FSet = false;
};

QString BareName(const QString& AFileName) { return QFileInfo(AFileName).fileName(); }

QString FormatQ(const char* AFormat, const QString& AText) { return ToQ(Format(AFormat, FromQ(AText))); }

}  // namespace

QString BackupFileName(const QString& AFileName) { return AFileName + QLatin1String(SBackupExtension); }

TDocumentSession::TDocumentSession(QObject* AParent) : QObject(AParent) {
  SetUndoManager(std::make_unique<TUndoManager>());
  UndoManager()->OnChange = [this](TUndoManager* AManager) {
    emit undoStateChanged(AManager->Enabled() && AManager->ActiveState() > 0,
                          AManager->Enabled() && AManager->ActiveState() < AManager->Count() - 1);
  };
}

TDocumentSession::~TDocumentSession() {
  if (UndoManager()) UndoManager()->OnChange = nullptr;
}

void TDocumentSession::SetDataFileName(const QString& AValue) {
  if (AValue == FDataFileName) return;
  FDataFileName = AValue;
  emit dataFileNameChanged(Caption());
}

QString TDocumentSession::Caption() const {
  return QLatin1String(SProductTitle) + QStringLiteral(" - ") + BareName(FDataFileName);
}

void TDocumentSession::InstallDataStore(std::unique_ptr<TDataStore> ADataStore, const QString& AFileName) {
  // Nothing may still look at the old document when it is freed.
  emit aboutToReplace();
  SetDataStore(std::move(ADataStore));
  TVelorixOptions& Options = TVelorixOptions::Instance();
  if (TDataStore* Store = CurrentDataStore()) {
    // Fitting a document to the options is no change of its content: a file just read still counts
    // as saved.
    const bool Saved = Store->DataSaved();
    Store->SetMultiZoneSelection(Options.MultiZoneSelection());
    Store->SetAverageOnly(Options.AverageOnly());
    Store->SetDataSaved(Saved);
  }
  emit installed();
  SetDataFileName(AFileName);
}

void TDocumentSession::ResetUndo(const char* AFormat, const QString& AFileName) {
  if (TUndoManager* Manager = UndoManager()) {
    Manager->Reset();
    Manager->Remember(Format(AFormat, FromQ(AFileName)));
  }
}

bool TDocumentSession::NewFile() {
  if (!QueryEndEditing()) return false;
  if (CurrentDataStore() && !QuerySaveChanges(nullptr)) return false;
  InstallDataStore(std::make_unique<TDataStore>(), QLatin1String(SUntitled));
  ResetUndo(SCreatedNewFile, QLatin1String(SUntitled));
  return true;
}

bool TDocumentSession::OpenFileWithDialog(QWidget* AParent) {
  if (!QueryEndEditing() || !QuerySaveChanges(AParent)) return false;
  TFileDialogRequest Request;
  Request.Caption = QLatin1String(SOpenDialogCaption);
  Request.Filter = ToQ(TDataStore().ReadersFilter());
  Request.InitialDir = QDir::currentPath();
  const TFileDialogResult Answer = Prompter().FileDialog(AParent, Request);
  if (Answer.FileName.isEmpty()) return false;
  OpenDataFile(Answer.FileName);
  return true;
}

void TDocumentSession::OpenDataFile(const QString& AFileName) {
  const std::string Name = FromQ(AFileName);
  bool IgnoreCRC = false;
  std::unique_ptr<TDataFileInfo> Info;
  {
    TWaitCursor Wait;
    try {
      Info = ReadFileInfo(Name, false);
    } catch (const EDataLoaderCRC&) {
    }
  }
  if (!Info) {
    if (Prompter().MessageDlg(QLatin1String(SCRC32Question), TMsgDlgType::mtWarning, mbYes | mbNo) != mrYes) return;
    IgnoreCRC = true;
    TWaitCursor Wait;
    Info = ReadFileInfo(Name, true);
  }
  if (Info->FormatVersion() > DataFormatVersion)
    Prompter().MessageDlg(ToQ(Format(SVersionGreater, FromQ(BareName(AFileName)), Info->FormatVersion(), DataFormatVersion)),
                          TMsgDlgType::mtWarning, mbOK);
  std::unique_ptr<TDataStore> Store;
  {
    TWaitCursor Wait;
    Store = TDataStore::ReadFromFile(Name, IgnoreCRC);
  }
  const QString FullName = QFileInfo(AFileName).absoluteFilePath();
  InstallDataStore(std::move(Store), FullName);
  ResetUndo(SLoadedFromFile, FullName);
  AddToMRUList(FullName);
}

QString TDocumentSession::CreateBackup(const QString& AFileName) {
  if (!TVelorixOptions::Instance().CreateBackupFile() || !QFileInfo::exists(AFileName)) return {};
  const QString Backup = BackupFileName(AFileName);
  // Nothing may replace a folder in the backup's place: the save stops here, before anything moved.
  if (QFileInfo(Backup).isDir()) throw EVelorixError(SUnableCreateBackup);
  // The old content under a second name, beside the backup: a hard link of the file a symbolic link
  // points to (it keeps the old content when the new file takes the name), a copy where links are not
  // possible.
  const QString Prepared = Backup + QLatin1String(SBackupPreparedSuffix);
  QFile::remove(Prepared);
  const QString Source = QFileInfo(AFileName).canonicalFilePath();
  if (::link(QFile::encodeName(Source).constData(), QFile::encodeName(Prepared).constData()) != 0 &&
      !QFile::copy(Source, Prepared))
    throw EVelorixError(SUnableCreateBackup);
  return Prepared;
}

void TDocumentSession::WriteDataFile(const QString& AFileName) {
  TDataStore* Store = CurrentDataStore();
  if (!Store) return;
  TWaitCursor Wait;
  QString Prepared;
  try {
    // The backup is prepared only once the new content is complete, just before it takes the old
    // file's place.
    Store->WriteToFile(FromQ(AFileName), [&] { Prepared = CreateBackup(AFileName); });
  } catch (...) {
    // The old file and the earlier backup are as they were.
    if (!Prepared.isEmpty()) QFile::remove(Prepared);
    throw;
  }
  // One step replaces the earlier backup.
  if (!Prepared.isEmpty() && std::rename(QFile::encodeName(Prepared).constData(),
                                         QFile::encodeName(BackupFileName(AFileName)).constData()) != 0) {
    QFile::remove(Prepared);
    throw EVelorixError(SUnableCreateBackup);
  }
}

bool TDocumentSession::SaveDataFile(QWidget* AParent) {
  if (FDataFileName == QLatin1String(SUntitled)) return SaveDataFileAs(AParent);
  WriteDataFile(FDataFileName);
  ResetUndo(SSavedToFile, FDataFileName);
  AddToMRUList(FDataFileName);
  return true;
}

bool TDocumentSession::SaveDataFileAs(QWidget* AParent) {
  TDataStore* Store = CurrentDataStore();
  if (!Store) return false;
  TFileDialogRequest Request;
  Request.Caption = QLatin1String(SSaveAsDialogCaption);
  Request.Filter = ToQ(Store->WritersFilter());
  // The dialog counts its entries from 1, the writers from 0.
  Request.FilterIndex = std::max(Store->WritersFilterTypeToIndex(Store->FileInfo()->FormatType()), 0) + 1;
  const QFileInfo Current(FDataFileName);
  Request.InitialDir = FDataFileName == QLatin1String(SUntitled) ? QDir::currentPath() : Current.absolutePath();
  Request.FileName = Current.completeBaseName();
  Request.Save = true;
  const TFileDialogResult Answer = Prompter().FileDialog(AParent, Request);
  if (Answer.FileName.isEmpty()) return false;
  const QString FileName = QFileInfo(Answer.FileName).absoluteFilePath();
  const TFileFormatType OldType = Store->FileInfo()->FormatType();
  Store->FileInfo()->SetFormatType(Store->WritersFilterIndexToType(Answer.FilterIndex - 1));
  try {
    WriteDataFile(FileName);
  } catch (...) {
    // A failed save leaves the document as it was, its format included.
    Store->FileInfo()->SetFormatType(OldType);
    throw;
  }
  SetDataFileName(FileName);
  ResetUndo(SSavedToFile, FileName);
  AddToMRUList(FileName);
  return true;
}

bool TDocumentSession::QuerySaveChanges(QWidget* AParent) {
  TDataStore* Store = CurrentDataStore();
  if (!Store || Store->DataSaved()) return true;
  switch (Prompter().MessageDlg(FormatQ(SSaveChangesQuestion, BareName(FDataFileName)), TMsgDlgType::mtWarning,
                                mbYes | mbNo | mbCancel)) {
    case mrYes: return SaveDataFile(AParent);
    case mrNo: return true;
    default: return false;
  }
}

void TDocumentSession::SetEditGuard(QObject* AOwner, std::function<bool()> AGuard) {
  const auto Same = [AOwner](const TEditGuard& G) { return G.Owner == AOwner; };
  const bool Known = std::erase_if(FEditGuards, Same) > 0;
  if (!AGuard) {
    if (Known) disconnect(AOwner, &QObject::destroyed, this, nullptr);
    return;
  }
  FEditGuards.push_back({AOwner, std::move(AGuard)});
  if (!Known) connect(AOwner, &QObject::destroyed, this, [this, Same] { std::erase_if(FEditGuards, Same); });
}

bool TDocumentSession::QueryEndEditing() {
  // A guard may accept edits, which changes the document and may re-register guards: walk a copy.
  const std::vector<TEditGuard> Guards = FEditGuards;
  for (const TEditGuard& G : Guards)
    if (!G.Guard()) return false;
  return true;
}

bool TDocumentSession::QueryEndEditingBeforeHistory() {
  TUndoManager* Manager = UndoManager();
  const int Count = Manager ? Manager->Count() : 0;
  const int Active = Manager ? Manager->ActiveState() : -1;
  if (!QueryEndEditing()) return false;
  // Edits the user chose to keep became the newest state: undoing it at once would throw them away
  // again, and a redo has nothing left to redo. The kept edits are the step the user sees.
  return !Manager || (Manager->Count() == Count && Manager->ActiveState() == Active);
}

void TDocumentSession::Undo() {
  Guarded([this] {
    if (!QueryEndEditingBeforeHistory()) return;
    if (UndoManager()) UndoManager()->Undo();
    RestoreUndoState();
  });
}

void TDocumentSession::Redo() {
  Guarded([this] {
    if (!QueryEndEditingBeforeHistory()) return;
    if (UndoManager()) UndoManager()->Redo();
    RestoreUndoState();
  });
}

void TDocumentSession::RestoreUndoState() {
  TUndoManager* Manager = UndoManager();
  if (!Manager) return;
  std::unique_ptr<TDataStore> Store = Manager->GetActiveDataStore();
  if (Store) InstallDataStore(std::move(Store), FDataFileName);
}

void TDocumentSession::LoadMRUList() {
  FMRUList.Load();
  emit mruListChanged();
}

void TDocumentSession::AddToMRUList(const QString& AFileName) {
  struct TNotify {
    TDocumentSession* Self;
    ~TNotify() { emit Self->mruListChanged(); }
  } Notify{this};
  FMRUList.Add(AFileName, TVelorixOptions::Instance().MRUListCapacity());
}

}  // namespace vlx
