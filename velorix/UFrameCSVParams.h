// The window side of the delimited-text parameter page: the boxes that show and set the store's
// dialect and layout, and the raw preview of the file under them. Everything is stored through the
// logic page (TFrameCSVParams), which outlives these widgets: a widget is made each time the page is
// shown and reads the page's current values.
#pragma once

#include "UCSVImportHandler.h"

#include <QAbstractTableModel>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace vlx {

inline constexpr const char* SCSVParametersGroup = " Parameters ";
inline constexpr const char* SCSVPreviewGroup = " Preview ";
inline constexpr const char* SCSVColDelimiterLabel = "Column delimiter:";
inline constexpr const char* SCSVDecSeparatorLabel = "Decimal separator:";
inline constexpr const char* SCSVStrDelimiterLabel = "String quote:";
inline constexpr const char* SCSVDataOrderLabel = "Data order:";
inline constexpr const char* SCSVStartStrNumLabel = "Row number to start import from:";
inline constexpr const char* SCSVNamesStrNumLabel = "Row number with column names:";
inline constexpr const char* SCSVSkipColumnsLabel = "Columns to skip:";
inline constexpr const char* SCSVSkipColumnsHint = "Columns left out before the data order applies, counted from 1 and separated by \";\"";
inline constexpr const char* SCSVRefresh = "Refresh";

// The preview grid as a table model: row 0 of the grid gives the headings, the other rows the cells.
// Only the rows in view are asked for, so a long file costs nothing until it is scrolled.
class TCSVGridModel : public QAbstractTableModel {
  Q_OBJECT

public:
  explicit TCSVGridModel(const TCSVGrid& AGrid, QObject* AParent = nullptr);
  // The grid changed: the view reads it again.
  void Reload();

  int rowCount(const QModelIndex& AParent = {}) const override;
  int columnCount(const QModelIndex& AParent = {}) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

private:
  const TCSVGrid& FGrid;
  // The size the view was told of; the grid may change under it until the next Reload.
  int FRows = 0;
  int FCols = 0;
};

// The raw preview: a "Refresh" button, the size of the file's table and the table itself.
class TFrameCSVFilePreView : public QWidget {
  Q_OBJECT

public:
  explicit TFrameCSVFilePreView(TFrameCSVParams& APage, QWidget* AParent = nullptr);

  // Reads the file again with the parameters as they stand; a failure is shown.
  void Refresh();
  // Shows the page's grid as it is.
  void ShowGrid();

  QPushButton* ButtonRefresh = nullptr;
  QLabel* LabelInfo = nullptr;
  QTableView* GridPreview = nullptr;
  TCSVGridModel* Model() const { return FModel; }

private:
  TFrameCSVParams& FPage;
  TCSVGridModel* FModel = nullptr;
};

class TFrameCSVParamsWidget : public QWidget {
  Q_OBJECT

public:
  explicit TFrameCSVParamsWidget(TFrameCSVParams& APage, QWidget* AParent = nullptr);

  // Shows the store's values and the page's preview.
  void Reinit();

  QComboBox* ComboBoxColDelimiter = nullptr;
  QComboBox* ComboBoxDecSeparator = nullptr;
  QComboBox* ComboBoxStrDelimiter = nullptr;
  QComboBox* ComboBoxDataOrder = nullptr;
  QSpinBox* SpinEditStartStrNum = nullptr;
  QSpinBox* SpinEditNamesStrNum = nullptr;
  QLineEdit* EditSkipColumns = nullptr;
  TFrameCSVFilePreView* FramePreView = nullptr;

private:
  using TCharSetter = std::string (TFrameCSVParams::*)(const std::string&);
  using TCharGetter = char (TCSVDataStore::*)() const;
  QComboBox* NewCharBox(const char* AName, const std::vector<std::string>& AItems, TCharSetter ASetter,
                        TCharGetter AGetter);
  // A typed or chosen text: stored as its character and shown normalised, all selected. A text
  // without a character keeps the previous one.
  void CharEdited(QComboBox* ABox, const QString& AText, TCharSetter ASetter, TCharGetter AGetter);
  static void ShowCharText(QComboBox* ABox, const std::string& AText);

  TFrameCSVParams& FPage;
  bool FLoading = false;
};

}  // namespace vlx
