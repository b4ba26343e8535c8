// One experiment's properties: its parameter values (edited in a working copy that OK applies) and
// the points of its source curves, which the user can copy.
#pragma once

#include "UPropGrid.h"

#include <QDialog>

#include <memory>

class QAction;
class QMenu;
class QPushButton;

namespace vlx {

class TDataExp;
class TDataLinkExp;

inline constexpr const char* SExpPropCaptionSuffix = " properties";
// Curve N's columns are headed "Curve N.x" and "Curve N.y".
inline constexpr const char* SCurveColumnPrefix = "Curve ";
inline constexpr const char* SCurveColumnX = ".x";
inline constexpr const char* SCurveColumnY = ".y";
inline constexpr const char* SCopyActionCaption = "Copy";
inline constexpr const char* SSelectAllActionCaption = "Select all";

class TExpPropForm : public QDialog {
  Q_OBJECT

public:
  explicit TExpPropForm(QWidget* AOwner = nullptr);
  ~TExpPropForm() override;

  TDataExp* Exp() const { return FExp; }
  // Binds the dialog to an experiment: working copy, links, caption and both grids.
  void SetExp(TDataExp* AValue);
  // The values as edited so far.
  const TDataParamValueList& WorkCopy() const { return *WorkCopyParamValueList; }

  bool PropGridGetEditText(int ACol, int ARow);
  void PropGridSetEditText(int ACol, int ARow, const QString& AValue);
  void PropGridSelectCell(int ACol, int ARow);
  // The hint over row ARow of the value grid; empty outside the rows.
  QString PropGridHint(int ARow) const;
  void OKBitBtnClick();
  // The selected rectangle of the curve grid with its header line: tabs between cells, "\r"
  // between lines.
  QString SelectionText() const;
  void CopyActionExecute();
  void SelectAllActionExecute();

  TPropGrid* PropGrid;
  TPropGrid* SourseGrid;
  QPushButton* OKBitBtn;
  QPushButton* CancelBitBtn;
  QMenu* TablePopupMenu;
  QAction* CopyAction;
  QAction* SelectAllAction;
  bool Editing = false;

private:
  void RebuildValueGrid();
  void RebuildCurveGrid();

  std::unique_ptr<TDataParamValueList> WorkCopyParamValueList;
  TDataExp* FExp = nullptr;
  std::unique_ptr<TDataLinkParamValueList> DataLinkValueList;
  std::unique_ptr<TDataLinkExp> DataLinkExp;
};

// The Properties command on an experiment: the dialog bound to AExp, run modally; answers its result.
int ShowExpProperties(QWidget* AOwner, TDataExp& AExp);

}  // namespace vlx
