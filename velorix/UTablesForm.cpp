/*
 * Shows the peak parameters of a document's curve zones as a read-only table and keeps it up to
 * date. TPeakParamsTable is the model. Build lists rows in zone or curve order, and each row holds
 * data links to its heading object and, when it shows values, to its curve zone. Those links
 * refresh the row in place, and a link that loses its object emits structureLost. TTablesForm owns
 * the view and the actions and watches the store, zone, experiment and curve lists. It answers a
 * structural change by marking itself for a rebuild, which GlobalUpdate carries out.
 * PeakParamValueText and the column helpers turn values into cell texts.
 */
#include "UTablesForm.h"

#include "UPeakPrmTableOptDlg.h"
#include "UPrompter.h"
#include "UQtUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vlx {

// ---- value texts ----

namespace {

// Eight significant digits; three decimals in fixed notation.
inline constexpr int ValuePrecision = 8;
inline constexpr int ValueDecimals = 3;

// The Tag of the actions that stay enabled on an empty grid.
inline constexpr const char* STagProperty = "Tag";

}  // namespace

QString PeakParamValueText(double AValue) {
  if (std::isnan(AValue)) return QStringLiteral("NAN");
  if (std::isinf(AValue)) return AValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  char Buf[64];
  // The 8 significant digits decide how long the integer part is.
  const auto Sci = std::to_chars(Buf, Buf + sizeof(Buf), AValue, std::chars_format::scientific, ValuePrecision - 1);
  const char* E = std::find(Buf, Sci.ptr, 'e');
  int Exponent = 0;
  const char* ExpStart = E + 1;
  // from_chars takes a '-' but not a '+', so the '+' is skipped.
  if (ExpStart < Sci.ptr && *ExpStart == '+') ++ExpStart;
  std::from_chars(ExpStart, Sci.ptr, Exponent);
  // Mantissa without trailing zeros, then the exponent without "+" or leading zeros.
  auto Scientific = [&] {
    const char* MantissaEnd = E;
    // Only a mantissa with a point is trimmed, so the zeros of an integer mantissa stay.
    if (std::find(static_cast<const char*>(Buf), E, '.') != E) {
      while (MantissaEnd[-1] == '0') --MantissaEnd;
      if (MantissaEnd[-1] == '.') --MantissaEnd;
    }
    QString Text = QString::fromLatin1(Buf, MantissaEnd - Buf);
    Text += QLatin1Char('E');
    Text += QString::number(Exponent);
    return Text;
  };
  // Eight or more integer digits cannot keep eight significant digits in fixed form.
  if (Exponent >= ValuePrecision) return Scientific();
  char FixedBuf[64];
  // Example: exponent 5 (123456.7) allows 2 decimals, giving "123456.70"; the padding below makes
  // it "123456.700". Exponent 7 allows none, giving "12345679" and then "12345679.000".
  const int Decimals = std::min(ValueDecimals, ValuePrecision - 1 - Exponent);
  auto Fixed =
      std::to_chars(FixedBuf, FixedBuf + sizeof(FixedBuf) - ValueDecimals - 2, AValue, std::chars_format::fixed, Decimals);
  char* End = Fixed.ptr;
  if (Decimals == 0) *End++ = '.';
  for (int I = Decimals; I < ValueDecimals; ++I) *End++ = '0';
  const char* Text = FixedBuf;
  // Three decimals leave a small value one significant digit or none: a current in amperes would read
  // as zero, and a column of variances in volts squared as one and the same 0.001. Such values are shown
  // with their exponent instead. Zero itself, and "-0.000", read "0.000".
  const char* FirstDigit =
      std::find_if(Text, static_cast<const char*>(End), [](char C) { return C >= '1' && C <= '9'; });
  const auto Significant = std::count_if(FirstDigit, static_cast<const char*>(End), [](char C) { return C != '.'; });
  // Counts digits from the first nonzero one, leaving out the point: "0.012" has 2 and stays
  // fixed, while "0.001" has 1.
  if (Significant < 2) {
    if (AValue != 0) return Scientific();
    if (*Text == '-') ++Text;
  }
  return QString::fromLatin1(Text, End - Text);
}

namespace {

// G supplies a static Params list whose entries carry Type and Caption. Columns follow that list's
// order, and each is kept only when the visibility getter answers true for its type.
template <typename G>
void AddVisibleColumns(std::vector<TPeakParamColumn>& AColumns, TPeakParamGroup AGroup,
                       bool (TDataPeakParamsVisibility::*AGetter)(typename G::TParamType) const,
                       const TDataPeakParamsVisibility& AVisibility) {
  for (const auto& P : G::Params)
    if ((AVisibility.*AGetter)(P.Type)) AColumns.push_back({AGroup, int(P.Type), P.Caption});
}

template <typename TRecordObject>
QString RecordValueText(const TRecordObject* ARecord, int AType) {
  // A null record shows SPeakParamMissing in every column of its group.
  if (!ARecord) return QString::fromLatin1(SPeakParamMissing);
  return PeakParamValueText(ARecord->GetParam(static_cast<typename TRecordObject::TParamType>(AType)));
}

}  // namespace

// Columns come group by group: TStatMomentsGroup, then TPeakContourGroup, then TPeakFrameGroup. A
// null visibility gives no columns.
std::vector<TPeakParamColumn> VisiblePeakParamColumns(const TDataPeakParamsVisibility* AVisibility) {
  std::vector<TPeakParamColumn> Columns;
  if (!AVisibility) return Columns;
  AddVisibleColumns<TStatMomentsGroup>(Columns, TPeakParamGroup::pgStatMoments,
                                       &TDataPeakParamsVisibility::GetStatMomentParamVisible, *AVisibility);
  AddVisibleColumns<TPeakContourGroup>(Columns, TPeakParamGroup::pgPeakContour,
                                       &TDataPeakParamsVisibility::GetPeakContourParamVisible, *AVisibility);
  AddVisibleColumns<TPeakFrameGroup>(Columns, TPeakParamGroup::pgPeakFrame,
                                     &TDataPeakParamsVisibility::GetPeakFrameParamVisible, *AVisibility);
  return Columns;
}

QString PeakParamCellText(const TDataCurveZone& ACurveZone, const TPeakParamColumn& AColumn) {
  switch (AColumn.Group) {
    case TPeakParamGroup::pgStatMoments: return RecordValueText(ACurveZone.StatMoments(), AColumn.Type);
    case TPeakParamGroup::pgPeakContour: return RecordValueText(ACurveZone.PeakContourParams(), AColumn.Type);
    case TPeakParamGroup::pgPeakFrame: return RecordValueText(ACurveZone.PeakFrameParams(), AColumn.Type);
  }
  // Reached only for a group value the switch does not name.
  return QString::fromLatin1(SPeakParamMissing);
}

// ---- TPeakParamsTable ----

namespace {

// The name a heading object shows.
QString HeadingName(const TDataObject* AObject) {
  // Checked in this order. Any other object, or null, gives an empty heading.
  if (auto* Exp = dynamic_cast<const TDataExp*>(AObject)) return ToQ(Exp->Name());
  if (auto* Zone = dynamic_cast<const TDataZone*>(AObject)) return ToQ(Zone->Name());
  if (auto* CurveZone = dynamic_cast<const TDataCurveZone*>(AObject)) return ToQ(CurveZone->Name());
  return {};
}

}  // namespace

// HeadingLink follows the object named in the first column. ParamsLink exists only on rows that
// show values and follows their curve zone. Cells hold the finished texts, with the decimal
// separator already replaced.
struct TPeakParamsTable::TRow {
  QString Heading;
  std::unique_ptr<TDataLink> HeadingLink;
  std::unique_ptr<TDataLinkCurveZone> ParamsLink;
  bool ShowsCurveZone = false;
  std::vector<QString> Cells;
};

// FMetrics measures with the default font until SetHeadingFont passes the header's font.
TPeakParamsTable::TPeakParamsTable(QObject* AParent) : QAbstractTableModel(AParent), FMetrics(QFont()) {}

TPeakParamsTable::~TPeakParamsTable() = default;

// Every heading is measured again. RemoveHeadingWidth must find a heading under the width it was
// counted with, and that width depends on the current font.
void TPeakParamsTable::SetHeadingFont(const QFont& AFont) {
  const int Old = HeadingWidth();
  FMetrics = QFontMetrics(AFont);
  FHeadingWidths.clear();
  for (const auto& Row : FRows) AddHeadingWidth(Row->Heading);
  ReportHeadingWidth(Old);
}

void TPeakParamsTable::AddHeadingWidth(const QString& AHeading) {
  // FHeadingWidths counts headings per pixel width. A width shared by two headings stays counted
  // until both have been removed or changed.
  ++FHeadingWidths[FMetrics.horizontalAdvance(AHeading)];
}

void TPeakParamsTable::RemoveHeadingWidth(const QString& AHeading) {
  const auto It = FHeadingWidths.find(FMetrics.horizontalAdvance(AHeading));
  if (It != FHeadingWidths.end() && --It->second == 0) FHeadingWidths.erase(It);
}

void TPeakParamsTable::ReportHeadingWidth(int AOldWidth) {
  // The signal is emitted only when the width has changed.
  if (HeadingWidth() != AOldWidth) emit headingWidthChanged(HeadingWidth());
}

void TPeakParamsTable::Clear() {
  const int Old = HeadingWidth();
  beginResetModel();
  // A row's links go with it, and a link being freed hears nothing more.
  FRows.clear();
  FHeadingWidths.clear();
  FColumns.clear();
  endResetModel();
  ReportHeadingWidth(Old);
}

void TPeakParamsTable::Build(TDataStore* AStore, TPeakParamsOrder AOrder) {
  const int Old = HeadingWidth();
  beginResetModel();
  try {
    FRows.clear();
    FHeadingWidths.clear();
    FColumns = VisiblePeakParamColumns(AStore ? AStore->PeakParamsVisibility() : nullptr);
    const QString Sample = WithUserDecimalSeparator(QStringLiteral("0.0"));
    // Example: a locale with a comma turns the sample into "0,0", and the middle part gives ",". A
    // separator of several characters is taken whole.
    FDecimalSeparator = Sample.mid(1, Sample.size() - 2);
    if (AStore) {
      if (AOrder == TPeakParamsOrder::poByCurve) ByCurve(*AStore);
      else ByZone(*AStore);
    }
  } catch (...) {
    // The reset is still ended, with no rows, before the error is rethrown, so the view is never
    // left inside an open reset.
    FRows.clear();
    FHeadingWidths.clear();
    endResetModel();
    ReportHeadingWidth(Old);
    throw;
  }
  endResetModel();
  ReportHeadingWidth(Old);
}

// Without AverageOnly, each zone gets a zone row, then for each experiment an experiment row, the
// row of its average and one row per curve. The J-th entry of a zone's list is paired with the
// J-th experiment, or with none when the experiment list is shorter. With AverageOnly, each
// experiment's row shows its average directly.
void TPeakParamsTable::ByZone(TDataStore& AStore) {
  const bool AverageOnly = AStore.AverageOnly();
  TDataExpList& Exps = *AStore.ExpSource();
  TDataZoneList& Zones = *AStore.Zones();
  for (int Z = 0; Z < Zones.Count(); ++Z) {
    TDataZone* Zone = Zones.Items(Z);
    AddRow(Zone, nullptr, false);
    TDataExpZoneList& ExpZones = *Zone->ExpZoneList();
    for (int J = 0; J < ExpZones.Count(); ++J) {
      TDataExpZone* ExpZone = ExpZones.Items(J);
      TDataCurveZoneList& CurveZones = *ExpZone->CurvesZone();
      TDataObject* Exp = J < Exps.Count() ? Exps.Items(J) : nullptr;
      if (AverageOnly) {
        AddRow(Exp, CurveZones.CurveAverage(), true);
        continue;
      }
      // The experiment row only heads the curves below it and shows no values.
      AddRow(Exp, nullptr, false);
      AddRow(CurveZones.CurveAverage(), CurveZones.CurveAverage(), true);
      for (int C = 0; C < CurveZones.Count(); ++C) AddRow(CurveZones.Items(C), CurveZones.Items(C), true);
    }
  }
}

// Pass K = -1 lists the averages, and passes 0, 1, ... list the K-th curves. Each pass reserves a
// header row, then lists each experiment with more than K curves, with one row per zone under it.
// Example: two experiments with 3 and 1 curves, and two zones. Passes -1 and 0 list both
// experiments, passes 1 and 2 list only the first, and pass 3 finds none, removes its reserved row
// and stops.
void TPeakParamsTable::ByCurve(TDataStore& AStore) {
  const bool AverageOnly = AStore.AverageOnly();
  TDataExpList& Exps = *AStore.ExpSource();
  TDataZoneList& Zones = *AStore.Zones();
  for (int K = -1;; ++K) {
    // With AverageOnly, only the -1 pass runs and no header row is reserved.
    const int Reserved = AverageOnly ? -1 : DataRowCount();
    if (!AverageOnly) AddRow(nullptr, nullptr, false);
    bool Contributed = false;
    TDataCurveZone* LastPlaced = nullptr;
    for (int I = 0; I < Exps.Count(); ++I) {
      TDataExp* Exp = Exps.Items(I);
      // No count is below -1, so in the averages' pass every experiment takes part.
      if (Exp->CurvesSource()->Count() <= K) continue;
      Contributed = true;
      AddRow(Exp, nullptr, false);
      for (int Z = 0; Z < Zones.Count(); ++Z) {
        TDataZone* Zone = Zones.Items(Z);
        TDataCurveZone* CurveZone = nullptr;
        TDataExpZoneList& ExpZones = *Zone->ExpZoneList();
        if (I < ExpZones.Count()) {
          TDataCurveZoneList& CurveZones = *ExpZones.Items(I)->CurvesZone();
          // A zone list shorter than the experiment list, or a curve list with no K-th item,
          // leaves the zone row without values.
          CurveZone = K < 0 ? CurveZones.CurveAverage() : K < CurveZones.Count() ? CurveZones.Items(K) : nullptr;
        }
        AddRow(Zone, CurveZone, CurveZone != nullptr);
        if (CurveZone) LastPlaced = CurveZone;
      }
    }
    if (!Contributed) {
      // Nothing was added after the reserved row, so it is the last row. Erasing it moves no row
      // whose handlers captured their index.
      if (Reserved >= 0) {
        RemoveHeadingWidth(FRows[size_t(Reserved)]->Heading);
        FRows.erase(FRows.begin() + Reserved);
      }
      break;
    }
    if (Reserved >= 0) {
      // The header row takes the name of the curve placed last (the average's for the first pass).
      TRow& Header = *FRows[size_t(Reserved)];
      if (LastPlaced) {
        auto Link = std::make_unique<TDataLinkCurveZone>();
        // The header's handlers use the reserved index. It stays valid because only the final,
        // empty pass removes a row.
        Link->OnNameChange = [this, Reserved](TDataLink*) { RefreshRow(Reserved, true); };
        Link->OnEndUpdate = [this, Reserved](TDataLink*) { RefreshRow(Reserved, true); };
        Link->OnDataSourceChange = [this, Reserved](TDataLink* ALink) {
          if (!ALink->DataSource()) RowLinkLost();
        };
        Link->SetDataSource(LastPlaced);
        Header.HeadingLink = std::move(Link);
        RefreshRow(Reserved, false);
      }
    }
    if (AverageOnly) break;
  }
}

void TPeakParamsTable::AddRow(TDataObject* AHeading, TDataCurveZone* ACurveZone, bool AShowsCurveZone) {
  // Rows are only ever appended, so Index is the row's final position. The links' handlers capture
  // it by value.
  const int Index = DataRowCount();
  auto Row = std::make_unique<TRow>();
  // A row asked to show values without a curve zone shows none.
  Row->ShowsCurveZone = AShowsCurveZone && ACurveZone;
  auto Refresh = [this, Index](TDataLink*) { RefreshRow(Index, true); };
  // A link whose data source becomes null asks for a rebuild through structureLost.
  auto Lost = [this, Index](TDataLink* ALink) {
    if (!ALink->DataSource()) RowLinkLost();
  };
  // A row headed by the curve zone it shows hears the bracket once, through the parameters' link.
  const bool SameObject = AHeading && AHeading == ACurveZone;
  if (auto* Exp = dynamic_cast<TDataExp*>(AHeading)) {
    auto Link = std::make_unique<TDataLinkExp>();
    Link->OnNameChange = Refresh;
    Link->OnEndUpdate = Refresh;
    Link->OnDataSourceChange = Lost;
    Link->SetDataSource(Exp);
    Row->HeadingLink = std::move(Link);
  } else if (auto* Zone = dynamic_cast<TDataZone*>(AHeading)) {
    auto Link = std::make_unique<TDataLinkZone>();
    Link->OnNameChange = Refresh;
    Link->OnEndUpdate = Refresh;
    Link->OnDataSourceChange = Lost;
    Link->SetDataSource(Zone);
    Row->HeadingLink = std::move(Link);
  } else if (auto* CurveZone = dynamic_cast<TDataCurveZone*>(AHeading)) {
    auto Link = std::make_unique<TDataLinkCurveZone>();
    Link->OnNameChange = Refresh;
    if (!SameObject) Link->OnEndUpdate = Refresh;
    Link->OnDataSourceChange = Lost;
    Link->SetDataSource(CurveZone);
    Row->HeadingLink = std::move(Link);
  }
  if (Row->ShowsCurveZone) {
    auto Link = std::make_unique<TDataLinkCurveZone>();
    Link->OnStatMomentsChange = Refresh;
    Link->OnPeakContourParamsChange = Refresh;
    Link->OnPeakFrameParamsChange = Refresh;
    Link->OnEndUpdate = Refresh;
    Link->OnDataSourceChange = Lost;
    Link->SetDataSource(ACurveZone);
    Row->ParamsLink = std::move(Link);
  }
  FRows.push_back(std::move(Row));
  // An empty heading is counted first, so that SetRowHeading in RefreshRow can remove it when it
  // sets the real name.
  AddHeadingWidth(QString());
  // No signals here: during Build the model is inside a reset.
  RefreshRow(Index, false);
}

void TPeakParamsTable::SetRowHeading(TRow& ARow, const QString& AHeading) {
  if (AHeading == ARow.Heading) return;
  RemoveHeadingWidth(ARow.Heading);
  ARow.Heading = AHeading;
  AddHeadingWidth(ARow.Heading);
}

void TPeakParamsTable::RefreshRow(int ARow, bool AReport) {
  if (ARow < 0 || ARow >= DataRowCount()) return;
  TRow& Row = *FRows[size_t(ARow)];
  const int OldWidth = HeadingWidth();
  // An object that is gone leaves its last text: nothing is read from it.
  bool HeadingChanged = false;
  if (Row.HeadingLink && Row.HeadingLink->DataSource()) {
    const QString Heading = HeadingName(Row.HeadingLink->DataSource());
    HeadingChanged = Heading != Row.Heading;
    SetRowHeading(Row, Heading);
  }
  TDataCurveZone* CurveZone = Row.ParamsLink ? Row.ParamsLink->DataSourceCurveZone() : nullptr;
  if (Row.ShowsCurveZone) {
    if (CurveZone) {
      Row.Cells.resize(FColumns.size());
      for (size_t C = 0; C < FColumns.size(); ++C) {
        QString Text = PeakParamCellText(*CurveZone, FColumns[C]);
        // Only the point is replaced; the exponent letter E is kept. For example, "1234.500"
        // becomes "1234,500".
        if (FDecimalSeparator != QLatin1String(".")) Text.replace(QLatin1Char('.'), FDecimalSeparator);
        Row.Cells[C] = std::move(Text);
      }
    }
  } else if (Row.Cells.size() != FColumns.size()) {
    Row.Cells.assign(FColumns.size(), QString::fromLatin1(SPeakParamNoCurveZone));
  }
  if (!AReport) return;
  if (HeadingChanged) emit headerDataChanged(Qt::Vertical, ARow, ARow);
  // With no columns, no range exists to report.
  if (!FColumns.empty()) emit dataChanged(index(ARow, 0), index(ARow, int(FColumns.size()) - 1));
  ReportHeadingWidth(OldWidth);
}

void TPeakParamsTable::RowLinkLost() {
  // The row keeps what it shows until the rebuild; its other link may still be bound, and may still
  // redraw it from an object that lives.
  emit structureLost();
}

// There is at least one data row and one value column even when the table is empty. With no rows,
// RowCount is 2 and the model's rowCount is 1, a blank line.
int TPeakParamsTable::RowCount() const { return 1 + std::max(1, DataRowCount()); }

int TPeakParamsTable::ColCount() const { return 1 + std::max<int>(1, int(FColumns.size())); }

// Grid coordinates: row 0 holds the captions, and column 0 holds the row headings.
QString TPeakParamsTable::Cells(int ACol, int ARow) const {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return {};
  if (ARow == 0) {
    if (ACol == 0) return QString::fromLatin1(SPeakParamsCornerCaption);
    return size_t(ACol - 1) < FColumns.size() ? QString::fromLatin1(FColumns[size_t(ACol - 1)].Caption) : QString();
  }
  if (ARow - 1 >= DataRowCount()) return {};
  const TRow& Row = *FRows[size_t(ARow - 1)];
  if (ACol == 0) return Row.Heading;
  return size_t(ACol - 1) < Row.Cells.size() ? Row.Cells[size_t(ACol - 1)] : QString();
}

TDataObject* TPeakParamsTable::HeadingObject(int ARow) const {
  if (ARow < 0 || ARow >= DataRowCount()) return nullptr;
  const TRow& Row = *FRows[size_t(ARow)];
  return Row.HeadingLink ? Row.HeadingLink->DataSource() : nullptr;
}

TDataCurveZone* TPeakParamsTable::RowCurveZone(int ARow) const {
  if (ARow < 0 || ARow >= DataRowCount()) return nullptr;
  const TRow& Row = *FRows[size_t(ARow)];
  return Row.ParamsLink ? Row.ParamsLink->DataSourceCurveZone() : nullptr;
}

int TPeakParamsTable::rowCount(const QModelIndex& AParent) const {
  // The model leaves out the caption row and the heading column, which the view's headers show.
  // data and headerData add the 1 back.
  return AParent.isValid() ? 0 : RowCount() - 1;
}

int TPeakParamsTable::columnCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : ColCount() - 1;
}

QVariant TPeakParamsTable::data(const QModelIndex& AIndex, int ARole) const {
  if (!AIndex.isValid() || ARole != Qt::DisplayRole) return {};
  return Cells(AIndex.column() + 1, AIndex.row() + 1);
}

QVariant TPeakParamsTable::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  // Roles other than display go to the base class.
  if (ARole != Qt::DisplayRole) return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
  return AOrientation == Qt::Horizontal ? Cells(ASection + 1, 0) : Cells(0, ASection + 1);
}

// ---- TTablesForm ----

TTablesForm::TTablesForm(QWidget* AParent) : TVelorixChildForm(QString::fromLatin1(STablesFormName), AParent) {
  setWindowTitle(QString::fromUtf8(STablesFormCaption));
  FTable = new TPeakParamsTable(this);
  CreateActions();
  CreateLayout();

  // A row that lost its object cannot be patched in place, so the whole table is rebuilt at the
  // next idle run.
  connect(FTable, &TPeakParamsTable::structureLost, this, [this] { SetNeedUpdate(true); });
  connect(FTable, &TPeakParamsTable::headingWidthChanged, this, [this] { UpdateHeadingColumnWidth(); });

  // Structural changes and a new choice of columns only mark the window: the grid is rebuilt once
  // at the next idle run.
  auto Mark = [this](auto&&...) { SetNeedUpdate(true); };
  // Mark ignores its arguments, so the same lambda fits each handler's signature.
  FDataLinkStore.OnPeakParamsVisibilityChange = Mark;
  FDataLinkStore.OnEndUpdate = Mark;
  // The rows of the curves come or go with it.
  FDataLinkStore.OnAverageOnlyChange = Mark;
  FDataLinkZonesList.OnEndUpdate = Mark;
  FDataLinkZonesList.OnItemAdd = Mark;
  FDataLinkZonesList.OnItemDelete = Mark;
  FDataLinkExpList.OnEndUpdate = Mark;
  FDataLinkExpList.OnItemAdd = Mark;
  FDataLinkExpList.OnItemDelete = Mark;

  // Must come after CreateLayout, which creates the grid whose header font measures the headings.
  FTable->SetHeadingFont(PeakParamsGrid->verticalHeader()->font());
  // An empty build gives the grid its one blank row and column before any document is attached.
  FTable->Build(nullptr, Order());
  UpdateHeadingColumnWidth();
  UpdateActions();
}

TTablesForm::~TTablesForm() {
  // The rows' links go before the links of the window and before the view.
  FTable->Clear();
}

void TTablesForm::CreateActions() {
  auto Make = [this](const char* AName, const char* ACaption, const char* AHint, int ATag, QStyle::StandardPixmap AIcon) {
    auto* A = new QAction(QString::fromUtf8(ACaption), this);
    A->setObjectName(QString::fromLatin1(AName));
    A->setToolTip(QString::fromUtf8(AHint));
    A->setStatusTip(QString::fromUtf8(AHint));
    // Tag 1 keeps an action enabled while the table has no rows (see UpdateActions).
    A->setProperty(STagProperty, ATag);
    A->setIcon(style()->standardIcon(AIcon));
    addAction(A);
    return A;
  };
  CopyAction = Make("CopyAction", SCopyPeakParamsCaption, SCopyPeakParamsHint, 0, QStyle::SP_FileDialogNewFolder);
  // The theme's copy icon if there is one, with a standard icon as the fallback.
  CopyAction->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy"), style()->standardIcon(QStyle::SP_FileLinkIcon)));
  SaveAsTextAction = Make("SaveAsTextAction", SSavePeakParamsCaption, SSavePeakParamsHint, 0, QStyle::SP_DialogSaveButton);
  SortByZoneAction = Make("SortByZoneAction", SSortByZoneCaption, SSortByZoneHint, 0, QStyle::SP_FileDialogListView);
  SortByCurveAction = Make("SortByCurveAction", SSortByCurveCaption, SSortByCurveHint, 0, QStyle::SP_FileDialogDetailedView);
  TableOptionsAction = Make("TableOptionsAction", STableOptionsCaption, STableOptionsHint, 1, QStyle::SP_FileDialogInfoView);

  auto* SortGroup = new QActionGroup(this);
  SortGroup->setExclusive(true);
  for (QAction* A : {SortByZoneAction, SortByCurveAction}) {
    A->setCheckable(true);
    SortGroup->addAction(A);
  }
  // Zone order is the default.
  SortByZoneAction->setChecked(true);

  connect(CopyAction, &QAction::triggered, this, [this] { Guarded([this] { CopyExecute(); }); });
  connect(SaveAsTextAction, &QAction::triggered, this, [this] { Guarded([this] { SaveAsTextExecute(); }); });
  connect(TableOptionsAction, &QAction::triggered, this, [this] { Guarded([this] { TableOptionsExecute(); }); });
  // A new order is listed at the next idle run, like any other change of the rows.
  connect(SortByZoneAction, &QAction::triggered, this, [this] { SetNeedUpdate(true); });
  connect(SortByCurveAction, &QAction::triggered, this, [this] { SetNeedUpdate(true); });

  EditMenu()->addSeparator();
  EditMenu()->addAction(CopyAction);
  EditMenu()->addAction(SaveAsTextAction);
  ViewMenu()->addAction(SortByZoneAction);
  ViewMenu()->addAction(SortByCurveAction);
  ViewMenu()->addSeparator();
  ViewMenu()->addAction(TableOptionsAction);
}

void TTablesForm::CreateLayout() {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);

  ToolBar = new QToolBar(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setIconSize(QSize(16, 16));
  ToolBar->addAction(CopyAction);
  ToolBar->addAction(SaveAsTextAction);
  ToolBar->addSeparator();
  ToolBar->addAction(SortByZoneAction);
  ToolBar->addAction(SortByCurveAction);
  ToolBar->addSeparator();
  ToolBar->addAction(TableOptionsAction);
  Layout->addWidget(ToolBar);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setDocumentMode(true);
  PeakParamsGrid = new QTableView(PageControl);
  PeakParamsGrid->setObjectName(QStringLiteral("PeakParamsGrid"));
  PeakParamsGrid->setModel(FTable);
  PeakParamsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PeakParamsGrid->setWordWrap(false);
  PeakParamsGrid->setCornerButtonEnabled(false);
  QHeaderView* Headings = PeakParamsGrid->verticalHeader();
  Headings->setSectionResizeMode(QHeaderView::Fixed);
  Headings->setDefaultSectionSize(PeakParamsRowHeight);
  Headings->setMinimumSectionSize(PeakParamsRowHeight);
  Headings->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Headings->setHighlightSections(false);
  QHeaderView* Captions = PeakParamsGrid->horizontalHeader();
  Captions->setSectionResizeMode(QHeaderView::Interactive);
  // Wide enough for the longest value text, a negative number of eight digits with its exponent.
  const int ValueWidth = PeakParamsGrid->fontMetrics().horizontalAdvance(QStringLiteral("-8.8888888E-888")) + 12;
  // At least 80 pixels wide.
  Captions->setDefaultSectionSize(std::max(80, ValueWidth));
  Captions->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Captions->setHighlightSections(false);
  Captions->setFixedHeight(PeakParamsRowHeight + 2);
  PageControl->addTab(PeakParamsGrid, QString::fromUtf8(SPeakParamsTabCaption));
  Layout->addWidget(PageControl);

  // The corner cell carries the caption of the headings' column.
  if (auto* Corner = PeakParamsGrid->findChild<QAbstractButton*>()) {
    // Takes the first QAbstractButton found under the view. Without one, the corner keeps its
    // default painting.
    FCorner = Corner;
    Corner->installEventFilter(this);
  }
}

bool TTablesForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // The corner is drawn here and the event is consumed, so the button's own painting does not
  // cover the caption.
  if (AWatched == FCorner && AEvent->type() == QEvent::Paint) {
    PaintCorner(FCorner);
    return true;
  }
  return TVelorixChildForm::eventFilter(AWatched, AEvent);
}

void TTablesForm::PaintCorner(QWidget* ACorner) {
  QPainter Painter(ACorner);
  QStyleOptionHeader Option;
  Option.initFrom(ACorner);
  // The corner takes no clicks, but its caption reads like the other captions.
  Option.state |= QStyle::State_Enabled;
  // The active colour group as well, so the caption of the disabled corner is not drawn in muted
  // colours.
  Option.palette.setCurrentColorGroup(QPalette::Active);
  Option.rect = ACorner->rect();
  Option.position = QStyleOptionHeader::OnlyOneSection;
  Option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  // The caption comes from the model's corner cell.
  Option.text = FTable->Cells(0, 0);
  ACorner->style()->drawControl(QStyle::CE_Header, &Option, &Painter, ACorner);
}

TPeakParamsOrder TTablesForm::Order() const {
  return SortByCurveAction->isChecked() ? TPeakParamsOrder::poByCurve : TPeakParamsOrder::poByZone;
}

// One link per experiment's curve list, rebuilt from scratch on each call. Only the experiments
// present at that call are watched.
void TTablesForm::LinkCurveLists(TDataExpList* AExps) {
  FCurveListLinks.clear();
  if (!AExps) return;
  for (int E = 0; E < AExps->Count(); ++E) {
    auto Link = std::make_unique<TDataLinkCurveSourceList>();
    auto Mark = [this](auto&&...) { SetNeedUpdate(true); };
    Link->OnItemAdd = Mark;
    Link->OnItemDelete = Mark;
    // A bracket of the list holds back its item messages: its end is all that is heard of them.
    Link->OnEndUpdate = Mark;
    Link->SetDataSource(AExps->Items(E)->CurvesSource());
    FCurveListLinks.push_back(std::move(Link));
  }
}

// The rows' links are released first, then the curve lists' links, then the window's own. The
// actions are then updated for the empty table, where only those tagged 1 stay enabled.
void TTablesForm::DetachDocument() {
  FTable->Clear();
  FCurveListLinks.clear();
  FDataLinkStore.SetDataSource(nullptr);
  FDataLinkZonesList.SetDataSource(nullptr);
  FDataLinkExpList.SetDataSource(nullptr);
  UpdateActions();
}

// Reattaches every link to the current store, or to nothing, and rebuilds the table. On failure
// the table is left empty and the actions are updated before the error is rethrown.
void TTablesForm::GlobalUpdate() {
  TDataStore* Store = CurrentDataStore();
  try {
    FDataLinkStore.SetDataSource(Store);
    FDataLinkZonesList.SetDataSource(Store ? Store->Zones() : nullptr);
    FDataLinkExpList.SetDataSource(Store ? Store->ExpSource() : nullptr);
    LinkCurveLists(Store ? Store->ExpSource() : nullptr);
    FTable->Build(Store, Order());
  } catch (...) {
    FTable->Clear();
    UpdateActions();
    throw;
  }
  UpdateActions();
  UpdateHeadingColumnWidth();
}

void TTablesForm::UpdateActions() {
  // Example: with no rows, only TableOptionsAction, tagged 1, stays enabled.
  const bool HasData = FTable->DataRowCount() > 0;
  for (QAction* A : {CopyAction, SaveAsTextAction, SortByZoneAction, SortByCurveAction, TableOptionsAction})
    A->setEnabled(HasData || A->property(STagProperty).toInt() != 0);
}

void TTablesForm::UpdateHeadingColumnWidth() {
  // The header draws its text inside the style's margins: the room after the widest heading comes
  // on top of them.
  QHeaderView* Headings = PeakParamsGrid->verticalHeader();
  // Example: a widest heading of 100 pixels and a margin metric of 4 give a width of 100 +
  // PeakParamsHeadingMargin + 8.
  const int Margins = 2 * Headings->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Headings);
  Headings->setFixedWidth(FTable->HeadingWidth() + PeakParamsHeadingMargin + Margins);
}

void TTablesForm::CopyExecute() { CopyGridToClipboard(*FTable); }

void TTablesForm::SaveAsTextExecute() {
  TFileDialogRequest Request;
  Request.Caption = QString::fromLatin1(SSavePeakParamsDialogCaption);
  Request.Filter = QString::fromLatin1(SPeakParamsTextFilter);
  Request.Save = true;
  const TFileDialogResult Answer = Prompter().FileDialog(this, Request);
  // An empty file name means the dialog was cancelled.
  if (Answer.FileName.isEmpty()) return;
  QString FileName = Answer.FileName;
  // A name without an extension gets the default extension of the filter the user chose.
  if (QFileInfo(FileName).suffix().isEmpty()) FileName += FilterDefaultExt(Request.Filter, Answer.FilterIndex);
  SaveGridToFile(*FTable, FileName);
}

void TTablesForm::TableOptionsExecute() {
  // The store comes from the window's link, so without a document the dialog gets a null
  // visibility. Changes it makes reach the table through OnPeakParamsVisibilityChange, which marks
  // the window for a rebuild.
  TDataStore* Store = FDataLinkStore.DataSourceStore();
  TPeakPrmTableOptDlg Dialog(this);
  Dialog.ShowModal(Store ? Store->PeakParamsVisibility() : nullptr);
}

}  // namespace vlx
