/*
 * Edits the parameter values of every experiment of a list in one table. Row 0 holds the parameter
 * identifiers, column 0 holds the experiment names, and every other cell holds one experiment's
 * value of one parameter. Edits go into a working copy of the list, with its own declaration list,
 * which MergeWorkCopy builds from the document's list. OK merges the copy back into the document,
 * and Cancel drops it. Two data links follow changes made to the document while the dialog is
 * open: one watches the experiment list and the other its declarations, and both refresh the copy
 * and the table.
 */
#include "UExperimentsPropertiesForm.h"

#include "UDataExps.h"
#include "UPrompter.h"
#include "UQtUtils.h"

#include <QHeaderView>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vlx {

TExperimentsPropertiesForm::TExperimentsPropertiesForm(QWidget* AOwner)
    : QDialog(AOwner),
      DataLinkExpList(std::make_unique<TDataLinkExpList>()),
      DataLinkParamDeclList(std::make_unique<TDataLinkParamDeclList>()),
      WorkCopyExpList(std::make_unique<TDataExpList>()) {
  setObjectName(QStringLiteral("ExperimentsPropertiesForm"));
  setWindowTitle(QString::fromLatin1(SExperimentsPropertiesCaption));

  PropTable = new TPropGrid(true, true, this);
  PropTable->setObjectName(QStringLiteral("PropTable"));
  PropTable->OnGetEditText = [this](int ACol, int ARow) { return PropTableGetEditText(ACol, ARow); };
  PropTable->OnSetEditText = [this](int ACol, int ARow, const QString& AText) {
    Guarded([&] { PropTableSetEditText(ACol, ARow, AText); });
  };
  connect(PropTable, &QTableWidget::currentCellChanged, this,
          [this](int ARow, int ACol, int, int) { PropTableSelectCell(ACol, ARow + PropTable->FixedRows()); });

  OkBitBtn = new QPushButton(QString::fromLatin1(SOkButtonCaption), this);
  OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
  OkBitBtn->setDefault(true);
  CancelBitBtn = new QPushButton(QString::fromLatin1(SCancelButtonCaption), this);
  CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
  CancelBitBtn->setAutoDefault(false);
  connect(OkBitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OkBitBtnClick(); }); });
  connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(OkBitBtn);
  Buttons->addWidget(CancelBitBtn);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(PropTable, 1);
  Layout->addLayout(Buttons);
  resize(520, 360);

  // Experiment-list events address the working copy by index.
  auto Valid = [this](int AIndex) {
    // An index is used only when it falls within both the document's list and the working copy.
    return FExpList && AIndex >= 0 && AIndex < FExpList->Count() && AIndex < WorkCopyExpList->Count();
  };
  DataLinkExpList->OnItemNameChange = [this, Valid](TDataLinkList*, int AIndex) {
    // A rename rewrites only the name cell, at row AIndex + 1 below the heading row; the working
    // copy is not touched.
    if (Valid(AIndex) && PropTable->isEnabled() && AIndex + 1 < PropTable->RowCount())
      PropTable->SetCells(0, AIndex + 1, ToQ(FExpList->Items(AIndex)->Name()));
  };
  DataLinkExpList->OnItemParamValueListChange = [this, Valid](TDataLinkList*, int AIndex) {
    Guarded([&] {
      if (!Valid(AIndex)) return;
      // The document's experiment overwrites its copy, so any edit not yet applied to that row is
      // lost.
      WorkCopyExpList->Items(AIndex)->CopyPropsFrom(*FExpList->Items(AIndex));
      FillRow(AIndex);
    });
  };
  DataLinkExpList->OnItemEndUpdate = [this, Valid](TDataLinkList*, int AIndex) {
    Guarded([&] {
      if (!Valid(AIndex)) return;
      WorkCopyExpList->Items(AIndex)->CopyPropsFrom(*FExpList->Items(AIndex));
      RebuildTable();
    });
  };
  DataLinkExpList->OnItemDelete = [this](TDataLinkList*, int AIndex) {
    Guarded([&] {
      if (AIndex < 0 || AIndex >= WorkCopyExpList->Count()) return;
      // The same index is deleted from the copy, so the copy's rows stay aligned with the
      // document's experiments.
      WorkCopyExpList->Delete(AIndex);
      RebuildTable();
    });
  };
  DataLinkExpList->OnEndUpdate = [this](TDataLink*) {
    Guarded([this] {
      if (!FExpList) return;
      MergeWorkCopy();
      RebuildTable();
    });
  };
  auto Header = [this](TDataLinkList*, int AIndex) {
    TDataParamDeclList* D = Decls();
    if (!D || AIndex < 0 || AIndex >= D->Count() || !PropTable->isEnabled() || AIndex + 1 >= PropTable->ColCount())
      return;
    // A changed declaration rewrites its heading cell and refreshes the hint of every row in its
    // column.
    PropTable->SetCells(AIndex + 1, 0, ToQ(D->Items(AIndex)->Identificator()));
    const QString Hint = PropTableHint(AIndex + 1);
    for (int R = 0; R < PropTable->RowCount(); ++R) PropTable->SetCellHint(AIndex + 1, R, Hint);
  };
  DataLinkParamDeclList->OnItemChange = Header;
  DataLinkParamDeclList->OnItemEndUpdate = Header;
  // The parameter pack lets one lambda serve events whose signatures differ.
  auto Rebuild = [this](auto&&...) { Guarded([this] { RebuildTable(); }); };
  DataLinkParamDeclList->OnItemAdd = Rebuild;
  DataLinkParamDeclList->OnItemDelete = Rebuild;
  DataLinkParamDeclList->OnEndUpdate = Rebuild;

  RebuildTable();
}

TExperimentsPropertiesForm::~TExperimentsPropertiesForm() {
  DataLinkExpList->SetDataSource(nullptr);
  DataLinkParamDeclList->SetDataSource(nullptr);
}

TDataParamDeclList* TExperimentsPropertiesForm::Decls() const { return FExpList ? FExpList->ParamDeclList() : nullptr; }

void TExperimentsPropertiesForm::MergeWorkCopy() {
  // Merging the experiments connects their values to the copy's own declarations: these must be
  // the document's first, or the values would be dropped with declarations the copy lacks.
  WorkCopyExpList->ParamDeclList()->MergeListFrom(*FExpList->ParamDeclList());
  WorkCopyExpList->MergeListFrom(*FExpList);
  // Then the values belong to the document's declarations, as those of the document's experiments.
  for (int I = 0; I < WorkCopyExpList->Count(); ++I)
    WorkCopyExpList->Items(I)->ParamValueList()->SetDataSource(FExpList->ParamDeclList());
}

void TExperimentsPropertiesForm::SetExpList(TDataExpList* AValue) {
  FExpList = AValue;
  // Without a list, the experiments are cleared before the declarations their values refer to.
  if (AValue) {
    MergeWorkCopy();
  } else {
    WorkCopyExpList->Clear();
    WorkCopyExpList->ParamDeclList()->Clear();
  }
  // The declaration link is attached before the experiment link.
  DataLinkParamDeclList->SetDataSource(AValue ? AValue->ParamDeclList() : nullptr);
  DataLinkExpList->SetDataSource(AValue);
  RebuildTable();
}

void TExperimentsPropertiesForm::FillRow(int AExpIndex) {
  TDataParamDeclList* D = Decls();
  const int Row = AExpIndex + 1;
  if (!D || !PropTable->isEnabled() || Row >= PropTable->RowCount()) return;
  // Names come from the document's list, while values come from the working copy; a parameter with
  // no value in the copy gets an empty cell.
  PropTable->SetCells(0, Row, ToQ(FExpList->Items(AExpIndex)->Name()));
  const TDataParamValueList* Values = WorkCopyExpList->Items(AExpIndex)->ParamValueList();
  for (int J = 0; J < D->Count() && J + 1 < PropTable->ColCount(); ++J)
    PropTable->SetCells(J + 1, Row, J < Values->Count() ? ToQ(Values->Items(J)->Value()->AsString()) : QString());
}

void TExperimentsPropertiesForm::RebuildTable() {
  TDataParamDeclList* D = Decls();
  const int DeclCount = D ? D->Count() : 0;
  // Only experiments present in both lists are shown. For example, 3 declarations and 4
  // experiments give 4 columns and 5 rows, with at least 2 of each.
  const int ExpCount = FExpList ? std::min(WorkCopyExpList->Count(), FExpList->Count()) : 0;
  PropTable->SetSize(std::max(DeclCount + 1, 2), std::max(ExpCount + 1, 2));
  // If there is no declaration or no experiment, the disabled table shows the 2 by 2 placeholder.
  const bool Enabled = DeclCount * ExpCount > 0;
  PropTable->setEnabled(Enabled);
  if (!Enabled) {
    for (int R = 0; R < 2; ++R)
      for (int C = 0; C < 2; ++C) PropTable->SetCells(C, R, QString::fromLatin1(SEmptyCell));
    return;
  }
  PropTable->SetCells(0, 0, QString());
  for (int J = 0; J < DeclCount; ++J) {
    PropTable->SetCells(J + 1, 0, ToQ(D->Items(J)->Identificator()));
    const QString Hint = PropTableHint(J + 1);
    for (int R = 0; R <= ExpCount; ++R) PropTable->SetCellHint(J + 1, R, Hint);
  }
  for (int I = 0; I < ExpCount; ++I) FillRow(I);
  // Experiment names are read whole, up to a width that leaves room for the parameters.
  const int Default = PropTable->horizontalHeader()->defaultSectionSize();
  PropTable->resizeColumnToContents(0);
  // The name column is never narrower than the default section and never wider than 300 pixels.
  PropTable->setColumnWidth(0, std::clamp(PropTable->columnWidth(0), Default, 300));
}

QString TExperimentsPropertiesForm::PropTableHint(int ACol) const {
  TDataParamDeclList* D = Decls();
  // ACol counts from 1 over the declarations, because column 0 holds the names.
  if (!D || ACol < 1 || ACol > D->Count() || !PropTable->isEnabled()) return {};
  return ParamHintText(*D->Items(ACol - 1));
}

bool TExperimentsPropertiesForm::PropTableGetEditText(int ACol, int ARow) {
  // Only data cells open an editor; the heading row and the name column do not. The bounds are
  // checked when the text comes back.
  if (ACol < 1 || ARow < 1) return false;
  Editing = true;
  return true;
}

void TExperimentsPropertiesForm::PropTableSetEditText(int ACol, int ARow, const QString& AValue) {
  Editing = false;
  if (ACol < 1 || ARow < 1 || ARow > WorkCopyExpList->Count()) return;
  // Row ARow maps to experiment ARow - 1, and column ACol maps to value ACol - 1.
  TDataParamValueList* Values = WorkCopyExpList->Items(ARow - 1)->ParamValueList();
  if (ACol > Values->Count()) return;
  TDataValue* Value = Values->Items(ACol - 1)->Value();
  try {
    Value->SetAsString(FromQ(AValue));
  } catch (const std::exception& E) {
    ShowErrorMessage(E);
  }
  // The cell is rewritten from the value, so a rejected text is replaced by the value's current
  // text.
  PropTable->SetCells(ACol, ARow, ToQ(Value->AsString()));
}

void TExperimentsPropertiesForm::PropTableSelectCell(int, int) {
  // Qt's view commits an open cell editor itself when the current cell changes.
}

void TExperimentsPropertiesForm::OkBitBtnClick() {
  // The working copy reaches the document only through this merge.
  if (FExpList) FExpList->MergeListFrom(*WorkCopyExpList);
  done(mrOk);
}

int ShowExperimentsProperties(QWidget* AOwner, TDataExpList* AList) {
  TExperimentsPropertiesForm Form(AOwner);
  // A null list is accepted and shows the disabled, empty table.
  Form.SetExpList(AList);
  return Prompter().ExecDialog(Form);
}

}  // namespace vlx
