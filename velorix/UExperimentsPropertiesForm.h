// The parameter values of all experiments of a list in one table (experiments by parameters),
// edited in a working copy of the list that OK applies.
#pragma once

#include "UPropGrid.h"

#include <QDialog>

#include <memory>

class QPushButton;

namespace vlx {

class TDataExpList;
class TDataLinkExpList;

inline constexpr const char* SExperimentsPropertiesCaption = "Experiments Properties";

class TExperimentsPropertiesForm : public QDialog {
  Q_OBJECT

public:
  explicit TExperimentsPropertiesForm(QWidget* AOwner = nullptr);
  ~TExperimentsPropertiesForm() override;

  TDataExpList* ExpList() const { return FExpList; }
  // Binds the dialog to a list (the working copy becomes its copy) or to nothing (emptied).
  void SetExpList(TDataExpList* AValue);
  // The experiments as edited so far.
  const TDataExpList& WorkCopy() const { return *WorkCopyExpList; }

  bool PropTableGetEditText(int ACol, int ARow);
  void PropTableSetEditText(int ACol, int ARow, const QString& AValue);
  void PropTableSelectCell(int ACol, int ARow);
  // The hint over column ACol (any row): the declaration's for a parameter column, else empty.
  QString PropTableHint(int ACol) const;
  void OkBitBtnClick();

  TPropGrid* PropTable;
  QPushButton* OkBitBtn;
  QPushButton* CancelBitBtn;
  bool Editing = false;

private:
  void RebuildTable();
  void FillRow(int AExpIndex);
  // The working copy brought to the document list's content, declarations included.
  void MergeWorkCopy();
  TDataParamDeclList* Decls() const;

  std::unique_ptr<TDataLinkExpList> DataLinkExpList;
  std::unique_ptr<TDataLinkParamDeclList> DataLinkParamDeclList;
  std::unique_ptr<TDataExpList> WorkCopyExpList;
  TDataExpList* FExpList = nullptr;
};

// The Properties command on the experiment list: the dialog bound to AList (or, without one, showing
// its empty table), run modally; answers its result.
int ShowExperimentsProperties(QWidget* AOwner, TDataExpList* AList);

}  // namespace vlx
