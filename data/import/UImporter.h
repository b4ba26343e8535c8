// The import wizard's logic: choose a file, find or choose the handler, show its page, load, let the
// user select curves, summarise, and add the selected curves to the current document as new
// experiments.
#pragma once

#include "UDataExps.h"
#include "UErrors.h"
#include "UImportHandler.h"
#include "UPorter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vlx {

class EImporter : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SImporterNoHandlers = "No import handlers registered.";
inline constexpr const char* SImporterNoHandlerForFile = "No import handlers support this file (%s)";
inline constexpr const char* SImporterOpenError = "Error while trying to open file (%s)";
inline constexpr const char* SImporterUndoComment = "Importer: imported %d curve(s) from %s";
inline constexpr const char* SImporterSummary =
    "Import handler description:\r\n    %s\r\n\r\nInput file name:\r\n    %s\r\n\r\nSelected curves (%d):\r\n";
inline constexpr const char* SImporterSummaryNone = "    None";
inline constexpr const char* SImporterAllSupportedFiles = "All supported files";
inline constexpr const char* SImporterAnyFile = "Any file";
inline constexpr const char* SImporterFileDialogTitle = "Please select file to import from";
inline constexpr const char* SImporterHandlerSelectionCaption = "Select handler to use for import";
inline constexpr const char* SImporterDataSelectionCaption = "Select data to import";
inline constexpr const char* SImporterSummaryCaption = "Summary";
inline constexpr const char* SImporterAllData = "&All Data";
inline constexpr const char* SWizardPrev = "<< &Prev";
inline constexpr const char* SWizardNext = "&Next >>";
inline constexpr const char* SWizardImport = "&Import";
// A curve name in the selection list is cut to this many characters.
inline constexpr size_t ImporterListNameLimit = 4095;

// Asks the user for the file to import: the dialog's filters and, in and out, the 1-based index of
// the filter shown; answers the file name, empty when cancelled.
using TGetFileNameEvent = std::function<std::string(const std::string& AFilters, int& AFilterIndex)>;

// The handler choice when several handlers accept the file.
class TFrameHandlerSelection : public TFrameWizard {
public:
  explicit TFrameHandlerSelection(std::vector<std::string> ADescriptions) : FItems(std::move(ADescriptions)) {}
  std::string Caption() const override { return SImporterHandlerSelectionCaption; }
  const std::vector<std::string>& Items() const { return FItems; }
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int AValue) { FItemIndex = AValue; }

private:
  std::vector<std::string> FItems;
  int FItemIndex = 0;
};

// The curve selection: one entry per offered curve, checked when the curve is selected, and the
// "&All Data" box that is checked, unchecked or grayed with them.
class TFrameDataSelection : public TFrameWizard {
public:
  enum TPreviewMode : uint8_t { pmSelected, pmActive, pmAll };

  explicit TFrameDataSelection(IImportHandler& AHandler);
  std::string Caption() const override { return SImporterDataSelectionCaption; }

  int Count() const { return static_cast<int>(FNames.size()); }
  // The entry's text: the curve's name cut to ImporterListNameLimit characters.
  const std::string& Names(int AIndex) const { return FNames.at(static_cast<size_t>(AIndex)); }
  bool Checked(int AIndex) const { return FChecked.at(static_cast<size_t>(AIndex)); }
  // The "&All Data" box as it shows.
  TCheckState AllData() const;
  // A click on an entry's box / on "&All Data" (checks every entry unless all are checked).
  void SetChecked(int AIndex, bool AValue);
  void ClickAllData();

  TPreviewMode PreviewMode() const { return FPreviewMode; }
  void SetPreviewMode(TPreviewMode AValue);
  // The entries highlighted in the list (the "Active" preview shows these).
  void SetActive(std::vector<int> AIndexes);
  // The curves the preview shows, in list order.
  std::vector<int> PreviewCurves() const;
  // Tells the window to redraw the preview.
  std::function<void()> OnPreviewChange;

private:
  void CheckedChanged();
  void Redraw() {
    if (OnPreviewChange) OnPreviewChange();
  }

  IImportHandler& FHandler;
  std::vector<std::string> FNames;
  std::vector<bool> FChecked;
  std::vector<int> FActive;
  TPreviewMode FPreviewMode = pmSelected;
};

class TFrameSummary : public TFrameWizard {
public:
  explicit TFrameSummary(std::string AText) : FText(std::move(AText)) {}
  std::string Caption() const override { return SImporterSummaryCaption; }
  const std::string& MemoSummary() const { return FText; }

private:
  std::string FText;
};

class TImporter : public TPorter {
public:
  // Links to the current document's experiment list when there is a document.
  TImporter();
  ~TImporter() override;

  // A null handler is ignored. Handlers are offered in the order they were added.
  void AddHandler(std::unique_ptr<IImportHandler> AHandler);
  int HandlersCount() const { return static_cast<int>(FImportHandlers.size()); }
  IImportHandler* Handlers(int AIndex) const { return FImportHandlers.at(static_cast<size_t>(AIndex)).get(); }
  TGetFileNameEvent OnGetFileName;

  // The open dialog's filter text: "Any file (*.*)|*.*|All supported files (...)|...|" then one
  // entry per handler with a file mask.
  std::string Filters() const;
  const std::string& ImportFileName() const { return FImportFileName; }
  int FilterIndex() const { return FFilterIndex; }
  IImportHandler* ImportHandler() const { return FImportHandler; }

  // The summary page's text for the chosen handler and file.
  std::string SummaryText() const;

protected:
  void StepDone() override;
  void StepShow() override;

private:
  void ShowFileDialog();
  void FindHandler();
  void ChooseHandler(IImportHandler* AHandler);
  void LoadFile();
  // Adds the selected curves to the document; answers how many were added. A failure takes out
  // every experiment this import added and raises EImporter with the error.
  int ImportCurves();
  std::string OpenError() const;

  TDataLinkExpList FDataLinkExpList;
  std::vector<std::unique_ptr<IImportHandler>> FImportHandlers;
  std::vector<IImportHandler*> FCandidates;  // the handlers of the selection page
  std::string FImportFileName;
  int FFilterIndex = 0;
  IImportHandler* FImportHandler = nullptr;
};

}  // namespace vlx
