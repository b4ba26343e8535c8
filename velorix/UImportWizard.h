// The import wizard's window: the importer with the standard handlers, the open dialog it asks for
// the file with, and the widgets of its pages. The pages' state lives in the importer's logic pages;
// a widget is made for a page each time it is shown and forwards the user's clicks to it.
#pragma once

#include "UFormWizard.h"
#include "UImporter.h"

#include <QWidget>

#include <memory>
#include <string>

class QButtonGroup;
class QCheckBox;
class QCustomPlot;
class QListWidget;
class QRadioButton;

namespace vlx {

inline constexpr const char* SImportPreviewSelected = "Selected";
inline constexpr const char* SImportPreviewActive = "Active";
inline constexpr const char* SImportPreviewAll = "All";

// The handler choice: the list box's selection is the page's ItemIndex.
class TFrameHandlerSelectionWidget : public QWidget {
  Q_OBJECT

public:
  explicit TFrameHandlerSelectionWidget(TFrameHandlerSelection& APage, QWidget* AParent = nullptr);

  QListWidget* ListBoxHandlers = nullptr;

private:
  TFrameHandlerSelection& FPage;
};

// The curve selection: the check list and the "&All Data" box edit the curves' selection through the
// page; the chart previews the curves the page names.
class TFrameDataSelectionWidget : public QWidget {
  Q_OBJECT

public:
  TFrameDataSelectionWidget(TFrameDataSelection& APage, IImportHandler& AHandler, QWidget* AParent = nullptr);

  // Draws the curves of the page's preview mode.
  void Redraw();

  QListWidget* CheckListBoxData = nullptr;
  QCheckBox* CheckBoxData = nullptr;
  QCustomPlot* ChartPreview = nullptr;
  QRadioButton* RadioButtonSelected = nullptr;
  QRadioButton* RadioButtonActive = nullptr;
  QRadioButton* RadioButtonAll = nullptr;

private:
  // The list's boxes and the "&All Data" box as the page has them.
  void ShowChecks();
  void CreateGraphs();

  TFrameDataSelection& FPage;
  IImportHandler& FHandler;
  QButtonGroup* FModeGroup = nullptr;
  bool FUpdating = false;
};

class TFormImportWizard : public TFormWizard {
  Q_OBJECT

public:
  explicit TFormImportWizard(QWidget* AParent = nullptr);

  TImporter* Importer() const { return static_cast<TImporter*>(Porter()); }

  // The open dialog: AFilters in the importer's "Text|masks|..." form, AFilterIndex (1-based) the
  // entry shown first and, on return, the entry the user ended on. Answers the file, empty when
  // cancelled.
  std::string GetFileName(const std::string& AFilters, int& AFilterIndex);
  // The widget of a page of the importer; null for a page it does not know.
  QWidget* CreatePageWidget(TFrameWizard& AFrame);

protected:
  // The importer with the handlers of STA archives, ValabPro archives and delimited text, in this
  // order (the catch-all text format last).
  std::unique_ptr<TPorter> CreatePorter() override;
};

}  // namespace vlx
