// The document's properties: author, date, comments and file information on the first page, the
// parameter declarations on the second.
#pragma once

#include <QDialog>

#include <functional>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace vlx {

class TDataStore;
class TFrameExpProperties;

inline constexpr const char* SPropFormCaption = "Properties";
inline constexpr const char* SFilePropertiesPage = "&File Properties";
inline constexpr const char* SExpPropertiesPage = "&Experiment Properties";
inline constexpr const char* SDateLabel = "&Date";
inline constexpr const char* SAuthorLabel = "&Author";
inline constexpr const char* SDescriptionLabel = "De&scription";
inline constexpr const char* SFileFormatVersionLabel = "File Format &Version";
inline constexpr const char* SProgramVersionLabel = "&Program Version";
inline constexpr const char* SCreatedLabel = "&Created";
inline constexpr const char* SLastModifiedLabel = "&Last modified";
inline constexpr const char* SHelpButtonCaption = "Help";

class TPropForm : public QDialog {
  Q_OBJECT

public:
  explicit TPropForm(QWidget* AOwner = nullptr);
  ~TPropForm() override;

  // Without a document: 2 at once. Otherwise fills the dialog, runs it and, after OK, writes the
  // comments (always), the author and the date back; answers the modal result.
  int ShowModal(TDataStore* ADataStore);
  void OkBtnClick();

  // Opens the program's help; set by the main window. Nothing happens while it is unset.
  static inline std::function<void()> OnHelp;

  QTabWidget* PageControl;
  QWidget* FilePropertiesTabSheet;
  QWidget* ExpPropTabSheet;
  TFrameExpProperties* FrameExpProperties;
  QDateEdit* DateEdit;
  QLineEdit* AuthorEdit;
  QPlainTextEdit* DescriptionMemo;
  QLineEdit* FileFormatVersionEdit;
  QLineEdit* ProgramVersionEdit;
  QLineEdit* CreatedDateEdit;
  QLineEdit* LastModifiedDateEdit;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;

private:
  void FormCreate();
};

// The main window's Properties command on a document: 2 (Cancel) without one, else the result of
// TPropForm::ShowModal.
int ShowPropForm(QWidget* AOwner, TDataStore* ADataStore);

}  // namespace vlx
