/*
 * Runs the import wizard over step numbers 1 to 6 and 254: a file dialog, handler detection or
 * choice, the handler's own page, loading, curve selection, a summary and the import itself.
 * StepShow enters each step and StepDone leaves it. Steps with nothing to show call SkipStep.
 * Choosing a handler may add or drop the handler's page step before the move picks its target. The
 * chosen handler holds the offered curves and their selection, which the selection page writes
 * back on each click. The import adds the selected curves to the linked experiment list inside one
 * update bracket and removes its experiments again on failure.
 */
#include "UImporter.h"

#include "UDataCurvePoints.h"
#include "UDataCurves.h"
#include "UDataStore.h"
#include "UFormat.h"
#include "UUndoManager.h"

#include <algorithm>
#include <exception>

namespace vlx {

namespace {

// The first ALimit characters (UTF-8 code points) of AText.
std::string CutText(const std::string& AText, size_t ALimit) {
  // Counts lead bytes only, skipping continuation bytes (10xxxxxx), and cuts just before lead byte
  // number ALimit + 1. For ALimit 2 and "aé" followed by "b" (bytes 61 C3 A9 62), the cut falls
  // before 62.
  size_t Chars = 0;
  for (size_t I = 0; I < AText.size(); ++I) {
    if ((static_cast<unsigned char>(AText[I]) & 0xC0) == 0x80) continue;
    if (Chars++ == ALimit) return AText.substr(0, I);
  }
  return AText;
}

// The store's update bracket, closed on every way out.
class TUpdateBracket {
public:
  // A null object makes the bracket do nothing; otherwise the destructor ends the update even when
  // an exception leaves the scope.
  explicit TUpdateBracket(TDataObject* AObject) : FObject(AObject) {
    if (FObject) FObject->BeginUpdate();
  }
  ~TUpdateBracket() {
    if (FObject) FObject->EndUpdate();
  }
  TUpdateBracket(const TUpdateBracket&) = delete;
  TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
  TDataObject* FObject;
};

}  // namespace

// ---- TFrameDataSelection -------------------------------------------------------------------------

TFrameDataSelection::TFrameDataSelection(IImportHandler& AHandler) : FHandler(AHandler) {
  // Names and checked states are copied once; later clicks write them back by index, so the
  // handler has to keep the same curves while the page lives.
  for (int I = 0; I < FHandler.GetCount(); ++I) {
    IDataCurveImport* C = FHandler.GetCurves(I);
    FNames.push_back(CutText(C->GetName(), ImporterListNameLimit));
    FChecked.push_back(C->GetSelected() == csChecked);
  }
}

TCheckState TFrameDataSelection::AllData() const {
  // An empty list or none checked gives unchecked, all checked gives checked, any mix gives
  // grayed; with two of three entries checked the box shows grayed.
  const auto Checked = std::count(FChecked.begin(), FChecked.end(), true);
  if (Checked == 0) return csUnchecked;
  return Checked == static_cast<ptrdiff_t>(FChecked.size()) ? csChecked : csGrayed;
}

void TFrameDataSelection::SetChecked(int AIndex, bool AValue) {
  FChecked.at(static_cast<size_t>(AIndex)) = AValue;
  CheckedChanged();
}

void TFrameDataSelection::ClickAllData() {
  // Every entry is checked unless all already are, in which case every entry is unchecked.
  const bool Value = AllData() != csChecked;
  std::fill(FChecked.begin(), FChecked.end(), Value);
  CheckedChanged();
}

void TFrameDataSelection::CheckedChanged() {
  // Every entry's state, not only the changed one, goes to the handler's curve at the same index;
  // only the selected-curves preview depends on the checks, so only it redraws.
  for (size_t I = 0; I < FChecked.size(); ++I)
    FHandler.GetCurves(static_cast<int>(I))->SetSelected(FChecked[I] ? csChecked : csUnchecked);
  if (FPreviewMode == pmSelected) Redraw();
}

void TFrameDataSelection::SetPreviewMode(TPreviewMode AValue) {
  FPreviewMode = AValue;
  Redraw();
}

void TFrameDataSelection::SetActive(std::vector<int> AIndexes) {
  FActive = std::move(AIndexes);
  if (FPreviewMode == pmActive) Redraw();
}

std::vector<int> TFrameDataSelection::PreviewCurves() const {
  std::vector<int> Out;
  for (int I = 0; I < Count(); ++I) {
    // FActive is searched linearly for each entry, so repeated or out-of-range indexes in it never
    // add curves.
    const bool Shown = FPreviewMode == pmAll ||
                       (FPreviewMode == pmSelected && FChecked[static_cast<size_t>(I)]) ||
                       (FPreviewMode == pmActive && std::find(FActive.begin(), FActive.end(), I) != FActive.end());
    if (Shown) Out.push_back(I);
  }
  return Out;
}

// ---- TImporter -----------------------------------------------------------------------------------

TImporter::TImporter() {
  // Forward moves visit the file dialog, detection, loading, selection, summary and import; step
  // 3, the handler's page, joins both sets only when ChooseHandler finds a page.
  FNextSteps.set(1).set(2).set(4).set(5).set(6).set(254);
  FPrevSteps = FNextSteps;
  // Backward moves skip step 4, so going back from the selection page never reloads the file; it
  // lands on the handler's page or on detection.
  FPrevSteps.reset(4);
  if (TDataStore* Store = CurrentDataStore()) FDataLinkExpList.SetDataSource(Store->ExpSource());
}

TImporter::~TImporter() {
  // The page may belong to a handler that goes first.
  ReleaseFrame();
}

void TImporter::AddHandler(std::unique_ptr<IImportHandler> AHandler) {
  if (AHandler) FImportHandlers.push_back(std::move(AHandler));
}

std::string TImporter::Filters() const {
  std::string Filter;
  std::string AllMasks;
  int Masked = 0;
  for (const auto& H : FImportHandlers) {
    const std::string Mask = H->GetFileMask();
    if (Mask.empty()) continue;
    // %2:s repeats the mask, once inside the label and once as the pattern; entries join with "|",
    // and handlers without a mask get no entry.
    Filter = Format("%s%s (%s)|%2:s", Filter.empty() ? std::string() : Filter + "|", H->GetDescription(), Mask);
    AllMasks += (AllMasks.empty() ? "" : ";") + Mask;
    ++Masked;
  }
  // The combined entry appears only when at least two handlers have masks. With masks *.a and *.b
  // the text is "Any file (*.*)|*.*|All supported files (*.a;*.b)|*.a;*.b|A (*.a)|*.a|B
  // (*.b)|*.b", so filter 1 is any file, 2 all supported, 3 onward the handlers.
  if (Masked > 1) Filter = Format("%s (%s)|%1:s|%s", SImporterAllSupportedFiles, AllMasks, Filter);
  return Format("%s (*.*)|*.*|%s", SImporterAnyFile, Filter);
}

std::string TImporter::OpenError() const { return Format(SImporterOpenError, FImportFileName); }

std::string TImporter::SummaryText() const {
  std::string Text;
  int Selected = 0;
  std::string Lines;
  if (FImportHandler) {
    for (int I = 0; I < FImportHandler->GetCount(); ++I) {
      IDataCurveImport* C = FImportHandler->GetCurves(I);
      if (C->GetSelected() != csChecked) continue;
      ++Selected;
      // Selected names follow handler order, one per line, indented by four spaces; with none
      // selected the none text replaces the list.
      Lines += "    " + C->GetName() + "\r\n";
    }
  }
  Text = Format(SImporterSummary, FImportHandler ? FImportHandler->GetDescription() : std::string(),
                FImportFileName, Selected);
  return Text + (Selected ? Lines : std::string(SImporterSummaryNone));
}

void TImporter::StepDone() {
  // Only a forward move out of the selection page takes the user's choice; an index outside the
  // candidates raises the open error.
  if (Step() == 2 && FStepDirection == sdForward && !FCandidates.empty()) {
    auto* Page = dynamic_cast<TFrameHandlerSelection*>(FrameDialog());
    if (Page) {
      const int Index = Page->ItemIndex();
      if (Index < 0 || Index >= static_cast<int>(FCandidates.size())) throw EImporter(OpenError());
      ChooseHandler(FCandidates[static_cast<size_t>(Index)]);
    }
  }
  // The candidates belong only to the selection page, so every move away from step 2 forgets them.
  if (Step() == 2) FCandidates.clear();
  // The window hides while the file dialog or the import runs.
  if (NextShowStep() == 1 || NextShowStep() == 254) MakeVisible(false);
  // A handler's page (step 3) is only forgotten; the importer's own pages are destroyed.
  ReleaseFrame();
}

void TImporter::StepShow() {
  switch (Step()) {
    case 1: ShowFileDialog(); break;
    case 2: FindHandler(); break;
    case 3:
      // The handler keeps owning its page, so the non-owning SetFrame is used and later steps only
      // forget it.
      SetFrame(FImportHandler->GetFrame());
      SetPrevButton(true, false, SWizardPrev);
      SetNextButton(true, true, SWizardNext);
      MakeVisible(true);
      break;
    case 4:
      // Loading shows no page; SkipStep continues forward to selection, the only direction that
      // reaches step 4.
      LoadFile();
      SkipStep();
      break;
    case 5:
      SetFrame(std::make_unique<TFrameDataSelection>(*FImportHandler));
      SetPrevButton(true, false, SWizardPrev);
      SetNextButton(true, true, SWizardNext);
      MakeVisible(true);
      break;
    case 6: {
      int Selected = 0;
      for (int I = 0; I < FImportHandler->GetCount(); ++I)
        if (FImportHandler->GetCurves(I)->GetSelected() == csChecked) ++Selected;
      SetFrame(std::make_unique<TFrameSummary>(SummaryText()));
      SetPrevButton(true, false, SWizardPrev);
      // Import is enabled and focused only when at least one curve is selected.
      SetNextButton(Selected > 0, Selected > 0, SWizardImport);
      MakeVisible(true);
      break;
    }
    case 254: {
      // ImportCurves raises on failure, so neither the undo state nor Finish(true) happens then.
      const int Imported = ImportCurves();
      // One state for the whole import, taken only once it succeeded.
      if (FImportHandler && FDataLinkExpList.DataSourceExpList())
        if (TUndoManager* U = UndoManager()) U->Remember(Format(SImporterUndoComment, Imported, FImportFileName));
      Finish(true);
      break;
    }
    default: break;
  }
}

void TImporter::ShowFileDialog() {
  if (FImportHandlers.empty()) throw EImporter(SImporterNoHandlers);
  if (!OnGetFileName) {
    Finish(false);
    return;
  }
  // The dialog opens on filter 2, which is "All supported files" with several masked handlers or
  // the single handler's entry; the callback may change the index.
  int Index = 2;
  std::string Name = OnGetFileName(Filters(), Index);
  FFilterIndex = Index;
  FImportFileName = Name;
  // An empty name counts as cancel and ends the wizard without completing.
  if (Name.empty()) {
    Finish(false);
    return;
  }
  Next();
}

void TImporter::FindHandler() {
  const int Count = HandlersCount();
  const int F = FFilterIndex;
  // Indexes outside 1..Count+2 end the wizard without completing.
  if (F < 1 || F > Count + 2) {
    Finish(false);
    return;
  }
  // Filter 3 and above names handler F - 3 directly, as does filter 2 when only one handler
  // exists; with three handlers, filter 4 picks handler 1. Filter 1, and filter 2 with several
  // handlers, fall through to detection.
  if (F >= 3 || (F == 2 && Count == 1)) {
    ChooseHandler(FImportHandlers[static_cast<size_t>(F >= 3 ? F - 3 : 0)].get());
    SkipStep();
    return;
  }
  FCandidates.clear();
  for (const auto& H : FImportHandlers)
    if (H->CanHandle(FImportFileName)) FCandidates.push_back(H.get());
  if (FCandidates.empty()) throw EImporter(Format(SImporterNoHandlerForFile, FImportFileName));
  // A single match needs no choice, so the selection page is skipped in the current direction.
  if (FCandidates.size() == 1) {
    IImportHandler* H = FCandidates.front();
    FCandidates.clear();
    ChooseHandler(H);
    SkipStep();
    return;
  }
  std::vector<std::string> Descriptions;
  for (IImportHandler* H : FCandidates) Descriptions.push_back(H->GetDescription());
  // Several matches show the selection page; StepDone reads its index on the forward move.
  SetFrame(std::make_unique<TFrameHandlerSelection>(std::move(Descriptions)));
  SetPrevButton(true, false, SWizardPrev);
  SetNextButton(true, true, SWizardNext);
  MakeVisible(true);
}

void TImporter::ChooseHandler(IImportHandler* AHandler) {
  FImportHandler = AHandler;
  // A handler picked by filter index or by the user must still accept the file, otherwise the open
  // error is raised.
  if (!AHandler->CanHandle(FImportFileName)) throw EImporter(OpenError());
  const bool HasPage = AHandler->GetFrame() != nullptr;
  // Both sets change before the move computes its target, so a handler with a page brings in step
  // 3 and one without drops a step 3 left by an earlier choice.
  FNextSteps.set(3, HasPage);
  FPrevSteps.set(3, HasPage);
}

void TImporter::LoadFile() {
  try {
    FImportHandler->LoadFromFile(FImportFileName);
    // Every loaded curve starts selected, whatever the handler set.
    for (int I = 0; I < FImportHandler->GetCount(); ++I) FImportHandler->GetCurves(I)->SetSelected(csChecked);
  } catch (const std::exception&) {
    // The handler is forgotten and any std::exception becomes the open error naming the file.
    FImportHandler = nullptr;
    throw EImporter(OpenError());
  }
}

int TImporter::ImportCurves() {
  TDataExpList* Exps = FDataLinkExpList.DataSourceExpList();
  // Without a handler or a linked experiment list nothing is imported and 0 is returned.
  if (!FImportHandler || !Exps) return 0;
  std::vector<IDataCurveImport*> Selected;
  int MaxExp = 0;
  for (int I = 0; I < FImportHandler->GetCount(); ++I) {
    IDataCurveImport* C = FImportHandler->GetCurves(I);
    if (C->GetSelected() != csChecked) continue;
    Selected.push_back(C);
    // MaxExp bounds the grouping loop below.
    MaxExp = std::max(MaxExp, static_cast<int>(C->GetExpIndex()));
  }
  const int OldCount = Exps->Count();
  int Imported = 0;
  try {
    // The bracket lives inside the try block, so it closes before the catch deletes the added
    // experiments.
    TUpdateBracket Bracket(Exps->DataStore());
    // Each index from 0 to MaxExp with at least one selected curve gets one new experiment,
    // created on its first curve, so unused indexes leave no gap; selected indexes 0, 2, 2 give
    // two experiments, the second with two curves.
    for (int E = 0; E <= MaxExp; ++E) {
      TDataExp* Exp = nullptr;
      for (IDataCurveImport* C : Selected) {
        if (C->GetExpIndex() != E) continue;
        auto Curve = std::make_unique<TDataCurveSource>();
        // The offered curve's source is assigned to a new curve, which is sorted by X when its X
        // values are out of order; the handler's curve stays as it is.
        Curve->CurveSource()->Assign(*C->GetCurveSource());
        if (!Curve->CurveSource()->X()->IsSorted()) Curve->CurveSource()->SortPointsByX();
        if (!Exp) {
          Exp = Exps->AddNew();
          const std::string Name = C->GetExpName();
          const int Index = Exps->IndexOf(Exp);
          // The experiment takes the first curve's experiment name when no other experiment has
          // it, else the first free of Name_1 to Name_99999; with "Run" and "Run_1" taken it
          // becomes "Run_2". If all are taken, the name AddNew gave stays.
          if (Exps->IsUniqueName(Name, Index)) {
            Exp->SetName(Name);
          } else {
            for (int N = 1; N <= 99999; ++N) {
              const std::string Candidate = Name + "_" + std::to_string(N);
              if (Exps->IsUniqueName(Candidate, Index)) {
                Exp->SetName(Candidate);
                break;
              }
            }
          }
        }
        Exp->CurvesSource()->Add(std::move(Curve));
        ++Imported;
      }
    }
  } catch (const std::exception& Error) {
    // Nothing of a failed import stays in the document.
    while (Exps->Count() > OldCount) Exps->Delete(Exps->Count() - 1);
    // The rollback deletes from the end every experiment beyond the count before the import, then
    // the error's text becomes the importer error's message.
    throw EImporter(Error.what());
  }
  return Imported;
}

}  // namespace vlx
