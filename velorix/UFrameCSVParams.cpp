/*
 * Builds the CSV import page: a form of parsing parameters above a preview table of the parsed
 * file. Each edit goes to the TFrameCSVParams page inside Guarded, and the widget then shows what
 * the page answers back, not what was typed. TCSVGridModel serves the page's grid to a QTableView,
 * with grid row 0 as the column headings and the rest as table rows; Reload must follow any change
 * of the grid. FLoading keeps the controls' change signals from writing back while Reinit fills
 * the controls from the store.
 */
#include "UFrameCSVParams.h"

#include "UFormat.h"
#include "UQtUtils.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace vlx {

// -- TCSVGridModel --------------------------------------------------------------------------------

TCSVGridModel::TCSVGridModel(const TCSVGrid& AGrid, QObject* AParent) : QAbstractTableModel(AParent), FGrid(AGrid) {
  // Grid row 0 is the heading row, so a grid of one row or none gives an empty table.
  FRows = std::max(FGrid.RowCount() - 1, 0);
  FCols = FGrid.ColCount();
}

void TCSVGridModel::Reload() {
  // The counts are cached, and the view learns of a changed grid only through this reset.
  beginResetModel();
  FRows = std::max(FGrid.RowCount() - 1, 0);
  FCols = FGrid.ColCount();
  endResetModel();
}

int TCSVGridModel::rowCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : FRows; }

int TCSVGridModel::columnCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : FCols; }

QVariant TCSVGridModel::data(const QModelIndex& AIndex, int ARole) const {
  if (!AIndex.isValid()) return {};
  // Table row R is grid row R + 1, past the heading row; Cells takes the column first.
  const int Col = AIndex.column(), Row = AIndex.row() + 1;
  // The grid may have changed since the last Reload, so cells outside it stay blank.
  if (Col >= FGrid.ColCount() || Row >= FGrid.RowCount()) return {};
  switch (ARole) {
    case Qt::DisplayRole: return ToQ(FGrid.Cells(Col, Row));
    // The row numbers stand apart from the file's cells, as a fixed column does.
    case Qt::BackgroundRole:
      if (Col == 0) return QGuiApplication::palette().button();
      return {};
    case Qt::TextAlignmentRole:
      if (Col == 0) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default: return {};
  }
}

QVariant TCSVGridModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  if (ARole != Qt::DisplayRole) return {};
  // Vertical headings count from 1; the view hides them in any case.
  if (AOrientation == Qt::Vertical) return ASection + 1;
  // Without a heading row there are no horizontal headings.
  if (ASection < 0 || ASection >= FGrid.ColCount() || FGrid.RowCount() < 1) return {};
  return ToQ(FGrid.Cells(ASection, 0));
}

// -- TFrameCSVFilePreView -------------------------------------------------------------------------

namespace {

// How much of the file sets the columns' widths, and the widest a column gets.
constexpr int PreviewMeasuredRows = 50;
constexpr int PreviewMeasuredCols = 200;
constexpr int PreviewMaxColumnWidth = 260;

}  // namespace

TFrameCSVFilePreView::TFrameCSVFilePreView(TFrameCSVParams& APage, QWidget* AParent) : QWidget(AParent), FPage(APage) {
  setObjectName(QStringLiteral("FrameCSVFilePreView"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  auto* Top = new QHBoxLayout;
  ButtonRefresh = new QPushButton(QString::fromUtf8(SCSVRefresh), this);
  ButtonRefresh->setObjectName(QStringLiteral("ButtonRefresh"));
  ButtonRefresh->setAutoDefault(false);
  LabelInfo = new QLabel(this);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  Top->addWidget(ButtonRefresh);
  Top->addWidget(LabelInfo, 1);
  Layout->addLayout(Top);
  GridPreview = new QTableView(this);
  GridPreview->setObjectName(QStringLiteral("GridPreview"));
  GridPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridPreview->verticalHeader()->hide();
  // Each row is the font height plus 4 pixels.
  GridPreview->verticalHeader()->setDefaultSectionSize(GridPreview->fontMetrics().height() + 4);
  GridPreview->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The model shows the page's grid; ShowGrid reloads it after each change.
  FModel = new TCSVGridModel(FPage.Grid(), this);
  GridPreview->setModel(FModel);
  Layout->addWidget(GridPreview, 1);
  connect(ButtonRefresh, &QPushButton::clicked, this, [this] { Refresh(); });
  ShowGrid();
}

void TFrameCSVFilePreView::Refresh() {
  // A failed refresh is shown, and the grid is still redrawn from whatever the page now holds.
  Guarded([this] { FPage.Refresh(); });
  ShowGrid();
}

void TFrameCSVFilePreView::ShowGrid() {
  FModel->Reload();
  LabelInfo->setText(ToQ(FPage.Info()));
  // With no columns there is nothing to size.
  if (FModel->columnCount() == 0) return;
  // The row numbers' column fits the widest number (the last) and its heading.
  const QFontMetrics Metrics = GridPreview->fontMetrics();
  // This leaves room for the focus frame plus one pixel on each side.
  const int Margin = 2 * (GridPreview->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, GridPreview) + 1);
  // For example, with 1234 rows this is the width of "1234" plus 5 plus the margin.
  const int Numbers = Metrics.horizontalAdvance(QString::number(FModel->rowCount())) + 5 + Margin;
  const int Heading = GridPreview->horizontalHeader()->sectionSizeHint(0);
  // The column is at least 20 pixels wide even with a tiny font.
  GridPreview->setColumnWidth(0, std::max({20, Numbers, Heading}));
  // The file's columns as wide as their texts in the first rows (numbers like 3.12408447265625E-05
  // must be readable), within reason; the rest of the file keeps these widths.
  const int Rows = std::min(FModel->rowCount(), PreviewMeasuredRows);
  const int Cols = std::min(FModel->columnCount(), PreviewMeasuredCols);
  // The loop starts at 1 because column 0 is sized above.
  for (int C = 1; C < Cols; ++C) {
    int Width = GridPreview->horizontalHeader()->sectionSizeHint(C);
    // Each cell's text width plus the margin and 6 pixels competes with the heading's hint; the
    // widest wins.
    for (int R = 0; R < Rows; ++R)
      Width = std::max(Width, Metrics.horizontalAdvance(FModel->index(R, C).data().toString()) + Margin + 6);
    // For example, a text needing 310 pixels gets 260, and a one-digit column gets 40.
    GridPreview->setColumnWidth(C, std::clamp(Width, 40, PreviewMaxColumnWidth));
  }
}

// -- TFrameCSVParamsWidget ------------------------------------------------------------------------

TFrameCSVParamsWidget::TFrameCSVParamsWidget(TFrameCSVParams& APage, QWidget* AParent) : QWidget(AParent), FPage(APage) {
  setObjectName(QStringLiteral("FrameCSVParams"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);

  auto* Params = new QGroupBox(QString::fromUtf8(SCSVParametersGroup), this);
  Params->setObjectName(QStringLiteral("GroupBoxParameters"));
  auto* Form = new QFormLayout(Params);
  // A one-character box across the whole page would hide how little it holds.
  Form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  ComboBoxColDelimiter = NewCharBox("ComboBoxColDelimiter", TFrameCSVParams::ColDelimiterItems(),
                                    &TFrameCSVParams::SetColDelimiterText, &TCSVDataStore::ColDelimiter);
  ComboBoxDecSeparator = NewCharBox("ComboBoxDecSeparator", TFrameCSVParams::DecSeparatorItems(),
                                    &TFrameCSVParams::SetDecSeparatorText, &TCSVDataStore::DecSeparator);
  ComboBoxStrDelimiter = NewCharBox("ComboBoxStrDelimiter", TFrameCSVParams::StrDelimiterItems(),
                                    &TFrameCSVParams::SetStrDelimiterText, &TCSVDataStore::StrDelimiter);
  ComboBoxDataOrder = new QComboBox(Params);
  ComboBoxDataOrder->setObjectName(QStringLiteral("ComboBoxDataOrder"));
  for (const std::string& Item : TFrameCSVParams::DataOrderItems()) ComboBoxDataOrder->addItem(ToQ(Item));
  SpinEditStartStrNum = new QSpinBox(Params);
  SpinEditStartStrNum->setObjectName(QStringLiteral("SpinEditStartStrNum"));
  // The range is wide at first; Reinit narrows it to the file's rows.
  SpinEditStartStrNum->setRange(1, CSVMaxRowNumber);
  SpinEditNamesStrNum = new QSpinBox(Params);
  SpinEditNamesStrNum->setObjectName(QStringLiteral("SpinEditNamesStrNum"));
  // The names row may be 0, while the start row may not.
  SpinEditNamesStrNum->setRange(0, CSVMaxRowNumber);
  EditSkipColumns = new QLineEdit(Params);
  EditSkipColumns->setObjectName(QStringLiteral("EditSkipColumns"));
  EditSkipColumns->setToolTip(QString::fromUtf8(SCSVSkipColumnsHint));
  EditSkipColumns->setMinimumWidth(160);
  Form->addRow(QString::fromUtf8(SCSVColDelimiterLabel), ComboBoxColDelimiter);
  Form->addRow(QString::fromUtf8(SCSVDecSeparatorLabel), ComboBoxDecSeparator);
  Form->addRow(QString::fromUtf8(SCSVStrDelimiterLabel), ComboBoxStrDelimiter);
  Form->addRow(QString::fromUtf8(SCSVDataOrderLabel), ComboBoxDataOrder);
  Form->addRow(QString::fromUtf8(SCSVStartStrNumLabel), SpinEditStartStrNum);
  Form->addRow(QString::fromUtf8(SCSVNamesStrNumLabel), SpinEditNamesStrNum);
  Form->addRow(QString::fromUtf8(SCSVSkipColumnsLabel), EditSkipColumns);
  Layout->addWidget(Params);

  auto* Preview = new QGroupBox(QString::fromUtf8(SCSVPreviewGroup), this);
  Preview->setObjectName(QStringLiteral("GroupBoxPreview"));
  auto* PreviewLayout = new QVBoxLayout(Preview);
  FramePreView = new TFrameCSVFilePreView(FPage, Preview);
  PreviewLayout->addWidget(FramePreView);
  Layout->addWidget(Preview, 1);
  setMinimumSize(480, 460);

  connect(ComboBoxDataOrder, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
    if (FLoading || AIndex < 0) return;
    // The list position is taken as the TDataOrder value, so DataOrderItems must follow the enum's
    // order.
    Guarded([&] { FPage.Store().SetDataOrder(static_cast<TDataOrder>(AIndex)); });
  });
  connect(SpinEditStartStrNum, &QSpinBox::valueChanged, this, [this](int AValue) {
    if (!FLoading) Guarded([&] { FPage.SetStartStrNum(AValue); });
  });
  connect(SpinEditNamesStrNum, &QSpinBox::valueChanged, this, [this](int AValue) {
    if (!FLoading) Guarded([&] { FPage.SetNamesStrNum(AValue); });
  });
  // The list is read when the user is done with it: a half-typed "1;" would already drop a column.
  connect(EditSkipColumns, &QLineEdit::editingFinished, this, [this] {
    if (FLoading) return;
    // The page answers the list as it understood it, and the edit shows that text.
    Guarded([this] { EditSkipColumns->setText(ToQ(FPage.SetSkipColumnsText(FromQ(EditSkipColumns->text())))); });
  });
  // The controls are filled from the store only after all signals are connected; FLoading keeps
  // these fills from writing back.
  Reinit();
}

QComboBox* TFrameCSVParamsWidget::NewCharBox(const char* AName, const std::vector<std::string>& AItems,
                                             TCharSetter ASetter, TCharGetter AGetter) {
  auto* Box = new QComboBox(this);
  Box->setObjectName(QLatin1String(AName));
  Box->setEditable(true);
  // The box holds one character: a typed text is never added to the list.
  Box->setInsertPolicy(QComboBox::NoInsert);
  Box->setMinimumContentsLength(6);
  // Completing "S" to "SPACE" would store the space for a typed "S".
  Box->setCompleter(nullptr);
  for (const std::string& Item : AItems) Box->addItem(ToQ(Item));
  // Typing and picking from the list both go through CharEdited; setEditText from code raises
  // neither signal.
  connect(Box->lineEdit(), &QLineEdit::textEdited, this,
          [=, this](const QString& AText) { CharEdited(Box, AText, ASetter, AGetter); });
  connect(Box, &QComboBox::textActivated, this,
          [=, this](const QString& AText) { CharEdited(Box, AText, ASetter, AGetter); });
  return Box;
}

void TFrameCSVParamsWidget::CharEdited(QComboBox* ABox, const QString& AText, TCharSetter ASetter,
                                       TCharGetter AGetter) {
  if (FLoading) return;
  const std::string Text = FromQ(AText);
  // ShowCharText is called without this, so the lambda needs only the page, the box and the member
  // pointers.
  TFrameCSVParams& Page = FPage;
  Guarded([ABox, &Text, &Page, ASetter, AGetter] {
    // Text that names no character puts the stored character back in the box.
    if (TFrameCSVParams::TextChar(Text) == 0) {
      ShowCharText(ABox, TFrameCSVParams::CharText((Page.Store().*AGetter)()));
      return;
    }
    // The setter answers the text of what it stored, which may differ from what was typed.
    ShowCharText(ABox, (Page.*ASetter)(Text));
  });
}

void TFrameCSVParamsWidget::ShowCharText(QComboBox* ABox, const std::string& AText) {
  // The box's own signals stay quiet while its text is set from code.
  const QSignalBlocker Block(ABox);
  ABox->setEditText(ToQ(AText));
  // The text is selected so that the next typed character replaces the one shown.
  ABox->lineEdit()->selectAll();
}

void TFrameCSVParamsWidget::Reinit() {
  // While this is set, the handlers above ignore the changes that filling the controls raises.
  FLoading = true;
  const TCSVDataStore& Store = FPage.Store();
  ShowCharText(ComboBoxColDelimiter, TFrameCSVParams::CharText(Store.ColDelimiter()));
  ShowCharText(ComboBoxDecSeparator, TFrameCSVParams::CharText(Store.DecSeparator()));
  ShowCharText(ComboBoxStrDelimiter, TFrameCSVParams::CharText(Store.StrDelimiter()));
  // The TDataOrder value is taken as the list position.
  ComboBoxDataOrder->setCurrentIndex(static_cast<int>(Store.DataOrder()));
  // The row numbers stay within the file.
  SpinEditStartStrNum->setRange(1, std::max(FPage.MaxRowNumber(), 1));
  SpinEditNamesStrNum->setRange(0, FPage.MaxRowNumber());
  // setValue clamps to the range set just before, which is how a shorter file's row numbers get
  // clamped.
  SpinEditStartStrNum->setValue(Store.StartStrNum());
  SpinEditNamesStrNum->setValue(Store.NamesStrNum());
  EditSkipColumns->setText(ToQ(FPage.SkipColumnsText()));
  FLoading = false;
  // A row number beyond a shorter file than before is shown clamped: store what is shown.
  if (SpinEditStartStrNum->value() != Store.StartStrNum()) Guarded([this] { FPage.SetStartStrNum(SpinEditStartStrNum->value()); });
  if (SpinEditNamesStrNum->value() != Store.NamesStrNum()) Guarded([this] { FPage.SetNamesStrNum(SpinEditNamesStrNum->value()); });
  // The parameters may have changed the grid, so the preview and its column widths are rebuilt.
  FramePreView->ShowGrid();
}

}  // namespace vlx
