// Undo and redo on whole-document snapshots: after every user-level change the code that made it
// asks the manager to remember the current document, which is serialised into memory in the binary
// encoding; undo and redo move through a bounded, linear history of such states, and the main window
// rebuilds the document of the active state.
#pragma once

#include "UDataFiler.h"
#include "UErrors.h"
#include "UStreams.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vlx {

class TDataStore;

inline constexpr const char* SUndoManagerActiveStateOutOfBounds = "Active state index (%d) is out of bounds";

class EUndoManager : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// A remembered document: the serialised store and what the store's file information and saved flag
// were when it was captured (the snapshot itself is always binary).
class TDataState {
public:
  TDataState() = default;
  virtual ~TDataState() = default;
  TDataState(const TDataState&) = delete;
  TDataState& operator=(const TDataState&) = delete;

  const std::string& Comment() const { return FComment; }
  void SetComment(std::string AValue) { FComment = std::move(AValue); }
  bool DataSaved() const { return FDataSaved; }
  void SetDataSaved(bool AValue) { FDataSaved = AValue; }
  TFileFormatType FormatType() const { return FFormatType; }
  void SetFormatType(TFileFormatType AValue) { FFormatType = AValue; }

  virtual TStream& Stream() = 0;

private:
  std::string FComment;
  bool FDataSaved = false;
  TFileFormatType FFormatType = TFileFormatType::fftUNKNOWN;
};

// A state held in a memory stream of its own.
class TMemDataState : public TDataState {
public:
  TStream& Stream() override { return FStream; }

private:
  TMemoryStream FStream;
};

class TUndoManager;
using TUndoManagerChangeEvent = std::function<void(TUndoManager* ASender)>;

// The history, oldest state first. Invariants: -1 <= ActiveState < Count <= MaxCount; ActiveState
// is -1 after Reset and Count - 1 after Remember. While disabled every operation does nothing.
class TUndoManager {
public:
  TUndoManager();
  ~TUndoManager();
  TUndoManager(const TUndoManager&) = delete;
  TUndoManager& operator=(const TUndoManager&) = delete;

  // Frees every state; ActiveState -1.
  void Reset();
  // Captures the current document as the newest state, after cutting off the states past the active
  // one and, with a full history, dropping the oldest. Nothing happens without a current document. A
  // capture that fails is shown through ShowErrorMessage and leaves the history as it was; it never
  // raises.
  void Remember(const std::string& ACommentary);
  // One state back, never below the first; one state forward, never past the newest.
  void Undo();
  void Redo();

  int ActiveState() const { return FActiveState; }
  // Raises EUndoManager for AValue < -1 or >= Count. Leaving the newest state first captures the
  // document again when it changed after its last capture (a failure raises before anything moves).
  void SetActiveState(int AValue);
  // A new document read from the active state (the caller owns it), with the saved flag and format
  // type of the captured one; null when disabled or without an active state. Raises what reading
  // raises, including a checksum error.
  std::unique_ptr<TDataStore> GetActiveDataStore();

  int MaxCount() const { return FMaxCount; }
  // Values <= 1 are ignored; a smaller limit drops the oldest states.
  void SetMaxCount(int AValue);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AValue);

  int Count() const { return static_cast<int>(FStateList.size()); }
  // Raise EUndoManager for an index outside 0 .. Count - 1. A state is valid until the history or
  // ActiveState next changes.
  const std::string& GetComment(int AIndex) const { return State(AIndex).Comment(); }
  TDataState& State(int AIndex) const;

  // After every change of the history or of ActiveState, only while enabled.
  TUndoManagerChangeEvent OnChange;

private:
  using TStateList = std::vector<std::unique_ptr<TDataState>>;

  void Change();
  // A snapshot of a large document costs more in the kernel's first touch of new memory than in the
  // writing: the largest state the history lets go keeps its memory for the next capture. The peak
  // stays what it is without this: the history plus the state being taken.
  std::unique_ptr<TDataState> NewState();
  void Release(std::unique_ptr<TDataState> AState);
  void Release(TStateList::iterator AFirst, TStateList::iterator ALast);

  TStateList FStateList;
  std::unique_ptr<TDataState> FSpare;
  int FActiveState = -1;
  int FMaxCount = 10;
  bool FEnabled = true;
};

// The program's one manager: installing another frees the one installed before; null frees it too.
void SetUndoManager(std::unique_ptr<TUndoManager> AManager);
// Null when none is installed.
TUndoManager* UndoManager();

}  // namespace vlx
