#include "UUndoManager.h"

#include "UDataLoader.h"
#include "UDataObject.h"
#include "UDataStore.h"
#include "UErrorReport.h"
#include "UFormat.h"

#include <algorithm>
#include <exception>

namespace vlx {

namespace {

// Writes AStore into AState's stream in the binary encoding, whatever kind of file the document
// has. The document's format type and saved flag are the same afterwards, also when the write fails.
void CaptureDocument(TDataStore& AStore, TDataState& AState) {
  TDataFileInfo& Info = *AStore.FileInfo();
  AState.SetFormatType(Info.FormatType());
  AState.SetDataSaved(AStore.DataSaved());
  struct TRestore {
    TDataStore& Store;
    TDataState& State;
    ~TRestore() {
      Store.FileInfo()->SetFormatType(State.FormatType());
      Store.SetDataSaved(State.DataSaved());
    }
  } Restore{AStore, AState};
  Info.SetFormatType(TFileFormatType::fftBIN);
  AStore.WriteToStream(AState.Stream());
  AStore.SetRemembered(true);
}

}  // namespace

TUndoManager::TUndoManager() = default;

TUndoManager::~TUndoManager() = default;

void TUndoManager::Change() {
  if (FEnabled && OnChange) OnChange(this);
}

void TUndoManager::Reset() {
  if (!FEnabled) return;
  FStateList.clear();
  // A new history is usually of another document: its memory goes back too.
  FSpare.reset();
  FActiveState = -1;
  Change();
}

std::unique_ptr<TDataState> TUndoManager::NewState() {
  if (!FSpare) return std::make_unique<TMemDataState>();
  std::unique_ptr<TDataState> State = std::move(FSpare);
  State->Stream().SetSize(0);
  return State;
}

void TUndoManager::Release(std::unique_ptr<TDataState> AState) {
  if (!FSpare || AState->Stream().Size() > FSpare->Stream().Size()) FSpare = std::move(AState);
}

void TUndoManager::Release(TStateList::iterator AFirst, TStateList::iterator ALast) {
  for (auto It = AFirst; It != ALast; ++It) Release(std::move(*It));
  FStateList.erase(AFirst, ALast);
}

void TUndoManager::Remember(const std::string& ACommentary) {
  if (!FEnabled) return;
  TDataStore* Store = CurrentDataStore();
  if (!Store) return;
  std::unique_ptr<TDataState> State;
  try {
    State = NewState();
    State->SetComment(ACommentary);
    CaptureDocument(*Store, *State);
  } catch (const std::exception& E) {
    // The change itself stands; only its undo step is missing.
    ShowErrorMessage(E.what());
    return;
  }
  // A new change discards the redo branch.
  Release(FStateList.begin() + (FActiveState + 1), FStateList.end());
  if (Count() < FMaxCount)
    ++FActiveState;
  else
    Release(FStateList.begin(), FStateList.begin() + 1);
  FStateList.push_back(std::move(State));
  Change();
}

void TUndoManager::Undo() {
  if (FEnabled && FActiveState > 0) SetActiveState(FActiveState - 1);
}

void TUndoManager::Redo() {
  if (FEnabled && FActiveState < Count() - 1) SetActiveState(FActiveState + 1);
}

void TUndoManager::SetActiveState(int AValue) {
  if (!FEnabled) return;
  if (AValue >= Count() || AValue < -1) throw EUndoManager(Format(SUndoManagerActiveStateOutOfBounds, AValue));
  if (AValue == FActiveState) return;
  TDataStore* Store = CurrentDataStore();
  if (FActiveState >= 0 && FActiveState == Count() - 1 && Store && !Store->Remembered()) {
    // The document changed after the newest capture without a new one: capture it again so that a
    // later redo comes back to it. Into a new state, so that a failure keeps the old capture.
    std::unique_ptr<TDataState> Again = NewState();
    Again->SetComment(FStateList.back()->Comment());
    CaptureDocument(*Store, *Again);
    std::swap(FStateList.back(), Again);
    Release(std::move(Again));
  }
  FActiveState = AValue;
  Change();
}

std::unique_ptr<TDataStore> TUndoManager::GetActiveDataStore() {
  if (!FEnabled || FActiveState < 0) return nullptr;
  TDataState& State = *FStateList[static_cast<size_t>(FActiveState)];
  State.Stream().SetPosition(0);
  std::unique_ptr<TDataStore> Store = TDataStore::ReadFromStream(State.Stream(), false);
  Store->SetDataSaved(State.DataSaved());
  Store->FileInfo()->SetFormatType(State.FormatType());
  return Store;
}

void TUndoManager::SetMaxCount(int AValue) {
  if (!FEnabled || AValue <= 1 || AValue == FMaxCount) return;
  FMaxCount = AValue;
  if (Count() > AValue) {
    const int Dropped = Count() - AValue;
    Release(FStateList.begin(), FStateList.begin() + Dropped);
    FActiveState = std::max(FActiveState - Dropped, 0);
  }
  Change();
}

void TUndoManager::SetEnabled(bool AValue) {
  if (AValue == FEnabled) return;
  FEnabled = AValue;
  Change();
}

TDataState& TUndoManager::State(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EUndoManager(Format(SDataListIndexOutOfBounds, AIndex));
  return *FStateList[static_cast<size_t>(AIndex)];
}

namespace {

std::unique_ptr<TUndoManager>& Installed() {
  static std::unique_ptr<TUndoManager> Manager;
  return Manager;
}

}  // namespace

void SetUndoManager(std::unique_ptr<TUndoManager> AManager) {
  std::unique_ptr<TUndoManager>& Current = Installed();
  if (AManager && AManager.get() == Current.get()) {
    // Already installed: the pointer was handed in twice, not a second manager.
    AManager.release();
    return;
  }
  Current.reset();
  Current = std::move(AManager);
}

TUndoManager* UndoManager() { return Installed().get(); }

}  // namespace vlx
