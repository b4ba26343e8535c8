// The export wizard: its logic (TExporter), its pages and its window. The user picks a filter, the
// output file and, on the pages the filter asks for, what to export; the check boxes of those pages
// edit the export state of the document's objects directly.
#pragma once

#include "UDataExportFilter.h"
#include "UFormWizard.h"
#include "UNodeTreeView.h"
#include "UPorter.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;

namespace vlx {

class TDataStore;

class EExporter : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SExporterFiltersNotFound = "Export filter files not found (%s). Export aborted.";
inline constexpr const char* SExporterFilterCaption = "Export filter selection";
inline constexpr const char* SExporterDataCaption = "Select data to export";
inline constexpr const char* SExporterCurvesCaption = "Select curves to export";
inline constexpr const char* SExporterProcessCaption = "Exporting data...";
inline constexpr const char* SExporterPleaseWait = "Please wait...";
inline constexpr const char* SExporterSummary =
    "Filter name:\r\n    %s\r\n\r\nFilter description:\r\n    %s\r\n\r\nOutput file name:\r\n    %s";
inline constexpr const char* SExporterDefaultFileName = "VelorixExport";
inline constexpr const char* SExporterPrevCaption = "<< &Prev";
inline constexpr const char* SExporterNextCaption = "&Next >>";
inline constexpr const char* SExporterExportCaption = "&Export";
inline constexpr const char* SExporterSaveCaption = "Select file to export to";
inline constexpr const char* SExporterCollapseAll = "Collapse All";
inline constexpr const char* SExporterExpandAll = "Expand All";

// Every loadable definition file of the folders ("*.vxf", the extension in any case; folders named
// so are not files), one filter per name (the first folder that has a name wins), sorted by name.
void FindExportFilters(const std::vector<std::string>& ADirs, TDataExportFilterList& AList);

// -- pages ----------------------------------------------------------------------------------------

class TFrameFilterSelection : public QWidget, public TFrameWizard {
  Q_OBJECT

public:
  explicit TFrameFilterSelection(QWidget* AParent = nullptr);
  ~TFrameFilterSelection() override;
  std::string Caption() const override { return SExporterFilterCaption; }

  TDataExportFilterList* Filters() const { return FFilters.get(); }
  // Lists the filters' names in their order.
  void FillList();
  // -1 without filters; setting an index outside the list selects nothing new.
  int FilterIndex() const;
  void SetFilterIndex(int AValue);

  QListWidget* ListBoxFilters = nullptr;
  QPlainTextEdit* MemoDescription = nullptr;

private:
  void SelectionChanged();

  std::unique_ptr<TDataExportFilterList> FFilters;
  int FLastIndex = -1;
};

// A node bound to one object of the document: its box shows the object's export state and a click
// changes it.
class TExportTreeNode : public TCustomTreeNode {
public:
  TExportTreeNode();
  ~TExportTreeNode() override;

  void CheckBoxClick(int AIndex) override;
  virtual void ExportedChange();
  virtual TDataObject* GetDataSource() const;
  virtual void SetDataSource(TDataObject* AValue);

protected:
  TDataLink FDataLink;
};

class TExportZoneTreeNode : public TExportTreeNode {
public:
  void SetDataSource(TDataObject* AValue) override;
};
class TExportExpSrcTreeNode : public TExportTreeNode {
public:
  void SetDataSource(TDataObject* AValue) override;
};
class TExportExpZoneTreeNode : public TExportTreeNode {
public:
  void SetDataSource(TDataObject* AValue) override;
};
class TExportCurveSourceTreeNode : public TExportTreeNode {
public:
  void SetDataSource(TDataObject* AValue) override;
};
class TExportCurveZoneTreeNode : public TExportTreeNode {
public:
  void SetDataSource(TDataObject* AValue) override;
};

// The nodes of the curves page, which also hide what lies below them except the curves.
namespace ExportCurves {
class TExportExpSrcTreeNode : public vlx::TExportExpSrcTreeNode {
public:
  void SetDataSource(TDataObject* AValue) override;
};
class TExportZoneTreeNode : public vlx::TExportZoneTreeNode {
public:
  void SetDataSource(TDataObject* AValue) override;
};
class TExportExpZoneTreeNode : public vlx::TExportExpZoneTreeNode {
public:
  void SetDataSource(TDataObject* AValue) override;
};
}  // namespace ExportCurves

class TFrameExportDataSelection : public QWidget, public TFrameWizard {
  Q_OBJECT

public:
  // Offers the whole document.
  explicit TFrameExportDataSelection(TDataStore* ADocument, QWidget* AParent = nullptr);
  ~TFrameExportDataSelection() override;
  std::string Caption() const override { return SExporterDataCaption; }
  static std::string FrameName() { return "TFrameExportDataSelection"; }

  virtual std::unique_ptr<TExportTreeNode> CreateNode(TDataObject* AData);
  // The document under a node labelled ARootNodeName, the first node expanded one level.
  void CreateTree(const std::string& ARootNodeName);

  TNodeTreeView* ExportTreeView = nullptr;

protected:
  TDataStore* FDocument;

private:
  // Answers the node the object's children go under: its own, or AParentNode when it has none.
  TCustomTreeNode* AddObjectNode(TDataObject* AObject, TCustomTreeNode* AParentNode, const std::string& ALabel);
  void AddListNodes(TDataObjectList* AList, TCustomTreeNode* AParentNode, const std::string& ALabel);
  void ContextMenu(const QPoint& APos);
};

class TFrameExportCurvesSelection : public TFrameExportDataSelection {
  Q_OBJECT

public:
  // Offers the zones and the experiments, reduced to their curves.
  explicit TFrameExportCurvesSelection(TDataStore* ADocument, QWidget* AParent = nullptr);
  std::string Caption() const override { return SExporterCurvesCaption; }
  static std::string FrameName() { return "TFrameExportCurvesSelection"; }

  std::unique_ptr<TExportTreeNode> CreateNode(TDataObject* AData) override;
};

class TFrameExportProcess : public QWidget, public TFrameWizard {
  Q_OBJECT

public:
  explicit TFrameExportProcess(QWidget* AParent = nullptr);
  std::string Caption() const override { return SExporterProcessCaption; }
  QString ProcessInfo() const;
  void SetProcessInfo(const QString& AValue);

  QPlainTextEdit* MemoProcessInfo = nullptr;
};

// -- logic ------------------------------------------------------------------------------------------

// Asks for the output file given the filter's extension and file-type text; empty = cancelled.
using TExportFileNameEvent = std::function<std::string(const std::string& AOutExt, const std::string& AOutExtInfo)>;

class TExporter : public TPorter {
public:
  TExporter();
  ~TExporter() override;

  void Next() override;
  void Prev() override;

  // The folders searched for filters, in look-up order; each gets a trailing delimiter.
  const std::vector<std::string>& FilterDirs() const { return FFilterDirs; }
  void SetFilterDirs(const std::vector<std::string>& AValue);
  void SetFilterDir(const std::string& AValue) { SetFilterDirs({AValue}); }
  const std::string& OutFileName() const { return FOutFileName; }
  void SetOutFileName(std::string AValue) { FOutFileName = std::move(AValue); }
  TDataExportFilter* Filter() const { return FFilter.get(); }
  // Destroys the previous filter.
  void SetFilter(std::unique_ptr<TDataExportFilter> AValue);
  // The document exported; null: nothing is exported.
  TDataStore* Document() const { return FDocument; }
  void SetDocument(TDataStore* AValue) { FDocument = AValue; }
  int FrameIndex() const { return FFrameIndex; }

  TExportFileNameEvent OnGetFileName;

protected:
  void StepDone() override;
  void StepShow() override;

private:
  int FrameCount() const;
  void ShowFilterSelection();
  void ShowSelectionFrame();
  void Export();

  std::vector<std::string> FFilterDirs;
  std::string FOutFileName;
  std::unique_ptr<TDataExportFilter> FFilter;
  TDataStore* FDocument = nullptr;
  int FFrameIndex = 0;
  TFrameFilterSelection* FFilterPage = nullptr;
};

// -- window -----------------------------------------------------------------------------------------

class TFormExportWizard : public TFormWizard {
  Q_OBJECT

public:
  explicit TFormExportWizard(QWidget* AParent = nullptr);

  // The current document's file name: the save dialog proposes it with the filter's extension.
  const QString& DataFileName() const { return FDataFileName; }
  void SetDataFileName(const QString& AValue) { FDataFileName = AValue; }
  // The document to export; unset: the current document.
  void SetDocument(TDataStore* AValue) { FDocument = AValue; FDocumentSet = true; }
  // Where filters are looked up; unset: the program's, the installation's and the user's folders.
  void SetFilterDirs(const std::vector<std::string>& AValue) { FFilterDirs = AValue; FFilterDirsSet = true; }

  TExporter* Exporter() const { return static_cast<TExporter*>(Porter()); }

  // The save dialog: the chosen file, empty when cancelled.
  std::string GetFileName(const std::string& AOutExt, const std::string& AOutExtInfo);

protected:
  std::unique_ptr<TPorter> CreatePorter() override;

private:
  QString FDataFileName;
  TDataStore* FDocument = nullptr;
  bool FDocumentSet = false;
  std::vector<std::string> FFilterDirs;
  bool FFilterDirsSet = false;
};

}  // namespace vlx
