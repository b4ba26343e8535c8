// The declaration editor: a table of the parameter declarations of a document's experiment list,
// edited in a private working copy that OKBtnClick applies. While bound, a link keeps the copy in
// step with the document's list.
#pragma once

#include "UPropGrid.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>

#include <memory>

class QComboBox;
class QKeyEvent;

namespace vlx {

inline constexpr const char* SIdentificatorCaption = "Identificator";
inline constexpr const char* SDescriptionCaption = "Description";
inline constexpr const char* STypeCaption = "Type";
inline constexpr const char* SDimensionCaption = "Dimension";
inline constexpr const char* SDefaultValueCaption = "Default Value";
inline constexpr const char* SUpButtonCaption = "Up";
inline constexpr const char* SDownButtonCaption = "Down";
inline constexpr const char* SAddButtonCaption = "Add";
inline constexpr const char* SInsertButtonCaption = "Insert";
inline constexpr const char* SDeleteButtonCaption = "Delete";
inline constexpr const char* SMoveParamUpHint = "Move parametr up";
inline constexpr const char* SMoveParamDownHint = "Move parametr down";
inline constexpr const char* SAddParamHint = "Add parametr";
inline constexpr const char* SInsertParamHint = "Insert parametr";
inline constexpr const char* SDeleteParamHint = "Delete parametr";

// Columns of the declaration table.
inline constexpr int DeclColIdent = 0;
inline constexpr int DeclColName = 1;
inline constexpr int DeclColType = 2;
inline constexpr int DeclColDimension = 3;
inline constexpr int DeclColDefault = 4;
inline constexpr int DeclColCount = 5;

class TFrameExpProperties : public QFrame {
  Q_OBJECT

public:
  explicit TFrameExpProperties(QWidget* AParent = nullptr);
  ~TFrameExpProperties() override;

  TDataParamDeclList* DataParamDeclList() const { return FDataParamDeclList; }
  // Binds the frame to a list (the working copy becomes its copy) or to nothing (emptied).
  void SetDataParamDeclList(TDataParamDeclList* AValue);
  QPushButton* DefaultButton() const { return FDefaultButton; }
  // The host dialog's default button, which stops being the default while the type chooser is open.
  void SetDefaultButton(QPushButton* AValue) { FDefaultButton = AValue; }
  // The declarations as edited so far.
  const TDataParamDeclList& WorkCopy() const { return *WorkCopyParamDeclList; }

  // Applies the working copy to the bound list in one update.
  void OKBtnClick();

  // Grid, chooser and button handlers.
  bool PropertiesTableGetEditText(int ACol, int ARow);
  void PropertiesTableSetEditText(int ACol, int ARow, const QString& AValue);
  void PropertiesTableSelectCell(int ACol, int ARow);
  void PropertySelectComboBoxChange();
  // True when the key was handled here.
  bool PropertySelectComboBoxKeyDown(QKeyEvent* AEvent);
  void AddButtonClick();
  void InsertButtonClick();
  void DeleteButtonClick();
  void UpButtonClick();
  void DownButtonClick();

  TPropGrid* PropertiesTable;
  QComboBox* PropertySelectComboBox;
  QPushButton* UpButton;
  QPushButton* DownButton;
  QPushButton* AddButton;
  QPushButton* InsertButton;
  QPushButton* DeleteButton;
  // The next change of the chooser comes from an Up or Down key: the user browses.
  bool UpDownPress = false;
  // A text edit of a cell has begun and is not yet applied.
  bool Editing = false;

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
  void RebuildTable();
  void ShowDeclRow(int AIndex);
  void CloseChooser();
  // The working-copy declaration of the document's declaration at AIndex (by identity), or null.
  TDataParamDecl* WorkDeclOf(int AIndex) const;
  void MergeWorkCopy();

  std::unique_ptr<TDataParamDeclList> WorkCopyParamDeclList;
  std::unique_ptr<TDataLinkParamDeclList> DataLink;
  TDataParamDeclList* FDataParamDeclList = nullptr;
  QPointer<QPushButton> FDefaultButton;
  // The declaration row the chooser lies over; -1 while it is hidden.
  int FChooserRow = -1;
  // The document list's next identity at the last merge: copies below it came from the document.
  uint32_t FMergedNextID = 0;
};

}  // namespace vlx
