// The tables window: the peak parameters of every curve zone in one text grid on the tab "Peak
// Parameters", rows grouped by zone or by curve, columns the parameters the document marks visible.
// Each row follows its heading object and its curve zone through links of its own and is redrawn
// alone when they change; a structural change only marks the window, which rebuilds the grid once
// at the next idle run.
#pragma once

#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataPeakParams.h"
#include "UDataStore.h"
#include "UDataZones.h"
#include "UGridUtils.h"
#include "UVelorixChildForm.h"

#include <QAbstractTableModel>
#include <QFontMetrics>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QTabWidget;
class QTableView;
class QToolBar;

namespace vlx {

inline constexpr const char* STablesFormName = "TablesForm";
inline constexpr const char* STablesFormCaption = "Tables";
inline constexpr const char* SPeakParamsTabCaption = "Peak Parameters";
inline constexpr const char* SPeakParamsCornerCaption = "Curve";
// A parameter whose record the curve zone does not have, and every parameter of a row that shows no
// curve zone.
inline constexpr const char* SPeakParamMissing = "--";
inline constexpr const char* SPeakParamNoCurveZone = "-----";

inline constexpr const char* SCopyPeakParamsCaption = "Copy peak parameters";
inline constexpr const char* SCopyPeakParamsHint = "Copy peak parameters to clipboard";
inline constexpr const char* SSavePeakParamsCaption = "Save peak parameters...";
inline constexpr const char* SSavePeakParamsHint = "Save peak parameters as text file";
inline constexpr const char* SSortByZoneCaption = "Sort results by zone";
inline constexpr const char* SSortByZoneHint = "Sort curves by zones";
inline constexpr const char* SSortByCurveCaption = "Sort results by curve";
inline constexpr const char* SSortByCurveHint = "Sort zones by curves";
inline constexpr const char* STableOptionsCaption = "Peak parameters options";
inline constexpr const char* STableOptionsHint = "Peak parameters options";
inline constexpr const char* SSavePeakParamsDialogCaption = "Save As";
inline constexpr const char* SPeakParamsTextFilter = "Text data file (*.txt)|*.txt|Any file (*.*)|*.*";

inline constexpr int PeakParamsRowHeight = 20;
// Room after the widest row heading.
inline constexpr int PeakParamsHeadingMargin = 5;

// A parameter value as the grid shows it, with "." as decimal separator: 8 significant digits,
// rounded to at most 3 decimals and padded to 3 ("1.235", "123456.790", "12345679.000"); a value
// with more than 8 integer digits in exponent form ("1.2345679E10"). A value that rounds to zero
// has no sign.
QString PeakParamValueText(double AValue);

enum class TPeakParamGroup : uint8_t { pgStatMoments = 1, pgPeakContour = 2, pgPeakFrame = 3 };

// A parameter column: the record and the parameter type's ordinal in it.
struct TPeakParamColumn {
  TPeakParamGroup Group;
  int Type;
  const char* Caption;
  bool operator==(const TPeakParamColumn& AOther) const { return Group == AOther.Group && Type == AOther.Type; }
};

// The visible parameters in column order: moments, contour, frame, each in type order. None
// without a record.
std::vector<TPeakParamColumn> VisiblePeakParamColumns(const TDataPeakParamsVisibility* AVisibility);

// The value text of column AColumn for curve zone ACurveZone: "--" when the curve zone does not
// have that record.
QString PeakParamCellText(const TDataCurveZone& ACurveZone, const TPeakParamColumn& AColumn);

enum class TPeakParamsOrder : uint8_t { poByZone, poByCurve };

// The grid of the "Peak Parameters" tab: one fixed row (the captions, "Curve" in the corner), one
// fixed column (the row headings) and the parameter cells, as text. Each data row holds up to two
// links: to its heading object (an experiment, a zone or a curve zone) and to the curve zone whose
// parameters it shows; through them the row is redrawn on its own. A row whose object is freed
// keeps its last text, reads nothing more and reports structureLost.
//
// As a Qt model the grid is the parameter cells only: the captions are its horizontal header, the
// headings its vertical header.
class TPeakParamsTable : public QAbstractTableModel, public TTextGrid {
  Q_OBJECT

public:
  explicit TPeakParamsTable(QObject* AParent = nullptr);
  ~TPeakParamsTable() override;

  // Frees the old rows and their links, then lists AStore (nothing without one) in AOrder.
  void Build(TDataStore* AStore, TPeakParamsOrder AOrder);
  // Frees every row and its links; the grid shows the caption row and one empty row.
  void Clear();

  // The whole grid, fixed row and column included; an empty grid has one empty data row and, with
  // no parameter visible, one empty parameter column.
  int RowCount() const override;
  int ColCount() const override;
  QString Cells(int ACol, int ARow) const override;
  // Rows listed from the document (0 for an empty grid).
  int DataRowCount() const { return int(FRows.size()); }
  const std::vector<TPeakParamColumn>& Columns() const { return FColumns; }
  // What data row ARow (0-based) is bound to; null when it has no such object or the object is gone.
  TDataObject* HeadingObject(int ARow) const;
  TDataCurveZone* RowCurveZone(int ARow) const;

  // Headings are measured with this font's metrics.
  void SetHeadingFont(const QFont& AFont);
  // The widest heading's width in pixels.
  int HeadingWidth() const { return FHeadingWidths.empty() ? 0 : FHeadingWidths.rbegin()->first; }

  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

signals:
  // An object a row is bound to was freed: the grid must be rebuilt.
  void structureLost();
  void headingWidthChanged(int AWidth);

private:
  struct TRow;

  void ByZone(TDataStore& AStore);
  void ByCurve(TDataStore& AStore);
  // Appends a row headed by AHeading (may be null) showing ACurveZone, or no curve zone when
  // AShowsCurveZone is false.
  void AddRow(TDataObject* AHeading, TDataCurveZone* ACurveZone, bool AShowsCurveZone);
  // Reads the row's heading and cells from its objects; with AReport, tells the views.
  void RefreshRow(int ARow, bool AReport);
  void RowLinkLost();
  void SetRowHeading(TRow& ARow, const QString& AHeading);
  void AddHeadingWidth(const QString& AHeading);
  void RemoveHeadingWidth(const QString& AHeading);
  void ReportHeadingWidth(int AOldWidth);

  std::vector<TPeakParamColumn> FColumns;
  std::vector<std::unique_ptr<TRow>> FRows;
  QFontMetrics FMetrics;
  // Widths of the headings shown and how many rows have each: the widest is found without a walk
  // over all rows when one row changes.
  std::map<int, int> FHeadingWidths;
  // The user's decimal separator, taken once per build.
  QString FDecimalSeparator;
};

class TTablesForm : public TVelorixChildForm {
  Q_OBJECT

public:
  explicit TTablesForm(QWidget* AParent = nullptr);
  ~TTablesForm() override;

  // Rebuilds the grid from the current document. An error leaves an empty grid and is passed on.
  void GlobalUpdate() override;
  // Frees the rows and unbinds every link: the document is about to be freed.
  void DetachDocument() override;

  TPeakParamsOrder Order() const;
  TPeakParamsTable& Table() const { return *FTable; }

  // Actions of the window.
  void CopyExecute();
  void SaveAsTextExecute();
  void TableOptionsExecute();
  // Every action enabled when the grid has data rows or its Tag is not 0.
  void UpdateActions();

  QToolBar* ToolBar;
  QTabWidget* PageControl;
  QTableView* PeakParamsGrid;
  QAction* CopyAction;
  QAction* SaveAsTextAction;
  QAction* SortByZoneAction;
  QAction* SortByCurveAction;
  QAction* TableOptionsAction;

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
  void CreateActions();
  void CreateLayout();
  // Follows the curve lists of the experiments: curves added or deleted change the rows.
  void LinkCurveLists(TDataExpList* AExps);
  void UpdateHeadingColumnWidth();
  void PaintCorner(QWidget* ACorner);

  TDataLinkStore FDataLinkStore;
  TDataLinkZoneList FDataLinkZonesList;
  TDataLinkExpList FDataLinkExpList;
  std::vector<std::unique_ptr<TDataLinkCurveSourceList>> FCurveListLinks;
  TPeakParamsTable* FTable;
  QWidget* FCorner = nullptr;
};

}  // namespace vlx
