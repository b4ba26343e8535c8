/*
 * Builds the start-up dialog and turns its state into a TStartupOutcome when OK is pressed. Three
 * radio buttons in two group boxes share one exclusive button group. The list holds the examples
 * item, then the "More files..." item, then the recent files. A click or a selection in the list
 * checks the open-file button, a new-file button clears the list's selection, and a double click
 * on a button or a list item presses OK. OKButtonClick reads the checked button and the selected
 * row, passes them to StartupFormOutcome and stores the answer for the caller before it accepts.
 */
#include "UStartupForm.h"

#include "UQtUtils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vlx {

// Example: with the open button checked, row 0 gives srOpenDialogExamples, row 1 or no selection
// (-1) gives srOpenDialog, and row 3 gives srOpenFile with that row's text as the file name.
// scNone follows the same list rules as scOpen.
TStartupOutcome StartupFormOutcome(TStartupChoice AChoice, int ASelectedItem, const QString& AItemText) {
  switch (AChoice) {
    case TStartupChoice::scEmpty: return {srEmpty, {}};
    case TStartupChoice::scWizard: return {srWizard, {}};
    default: break;
  }
  if (ASelectedItem == StartupExamplesItem) return {srOpenDialogExamples, {}};
  if (ASelectedItem >= StartupFirstRecentItem) return {srOpenFile, AItemText};
  return {srOpenDialog, {}};
}

TStartupForm::TStartupForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("StartupForm"));
  setWindowTitle(QString::fromUtf8(SStartupFormCaption));

  auto* NewGroup = new QGroupBox(QString::fromUtf8(SStartupNewFileGroup), this);
  NewGroup->setObjectName(QStringLiteral("NewFileGroupBox"));
  FEmptyFileRadio = new QRadioButton(QString::fromUtf8(SStartupEmptyFile), NewGroup);
  FEmptyFileRadio->setObjectName(QStringLiteral("EmptyFileRadioButton"));
  FWizardRadio = new QRadioButton(QString::fromUtf8(SStartupWizard), NewGroup);
  FWizardRadio->setObjectName(QStringLiteral("WizardRadioButton"));
  auto* NewLayout = new QVBoxLayout(NewGroup);
  NewLayout->addWidget(FEmptyFileRadio);
  NewLayout->addWidget(FWizardRadio);

  auto* OpenGroup = new QGroupBox(QString::fromUtf8(SStartupOpenFileGroup), this);
  OpenGroup->setObjectName(QStringLiteral("OpenFileGroupBox"));
  FOpenFileRadio = new QRadioButton(QString::fromUtf8(SStartupOpenFile), OpenGroup);
  FOpenFileRadio->setObjectName(QStringLiteral("OpenFileRadioButton"));
  FFilesList = new QListWidget(OpenGroup);
  FFilesList->setObjectName(QStringLiteral("FilesListBox"));
  FFilesList->setSelectionMode(QAbstractItemView::SingleSelection);
  // Long paths scroll sideways instead of being cut.
  FFilesList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FFilesList->setTextElideMode(Qt::ElideNone);
  auto* OpenLayout = new QVBoxLayout(OpenGroup);
  OpenLayout->addWidget(FOpenFileRadio);
  OpenLayout->addWidget(FFilesList);

  // The three buttons sit in two groups but exclude one another.
  FRadioGroup = new QButtonGroup(this);
  FRadioGroup->setExclusive(true);
  for (QRadioButton* Radio : {FEmptyFileRadio, FWizardRadio, FOpenFileRadio}) {
    FRadioGroup->addButton(Radio);
    // Filtered so that a double click on a button both chooses it and presses OK (see
    // eventFilter).
    Radio->installEventFilter(this);
    // Each slot runs under Guarded, so a failure shows a message box and does not leave the event
    // loop.
    connect(Radio, &QRadioButton::clicked, this, [this, Radio] { Guarded([&] { RadioButtonClick(Radio); }); });
  }
  // A click on an item, or a selection made with the keys.
  connect(FFilesList, &QListWidget::itemPressed, this, [this] { Guarded([&] { ListBoxClick(); }); });
  // Clearing the selection, as a new-file button does, also emits this signal. The empty check
  // keeps that from checking the open button again.
  connect(FFilesList, &QListWidget::itemSelectionChanged, this, [this] {
    if (!FFilesList->selectedItems().isEmpty()) Guarded([&] { ListBoxClick(); });
  });
  connect(FFilesList, &QListWidget::itemDoubleClicked, this, [this] { Guarded([&] { PressOK(); }); });

  FDontShowCheckBox = new QCheckBox(QString::fromUtf8(SStartupDontShow), this);
  FDontShowCheckBox->setObjectName(QStringLiteral("DontShowCheckBox"));
  FOKButton = new QPushButton(QString::fromUtf8(SStartupOK), this);
  FOKButton->setObjectName(QStringLiteral("OKButton"));
  // The default button, so Enter presses OK.
  FOKButton->setDefault(true);
  FCancelButton = new QPushButton(QString::fromUtf8(SStartupCancel), this);
  FCancelButton->setObjectName(QStringLiteral("CancelButton"));
  connect(FOKButton, &QPushButton::clicked, this, [this] { Guarded([&] { OKButtonClick(); }); });
  // Cancel closes without setting FResult, which stays srNone.
  connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(FDontShowCheckBox);
  Buttons->addStretch();
  Buttons->addWidget(FOKButton);
  Buttons->addWidget(FCancelButton);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(NewGroup);
  Layout->addWidget(OpenGroup, 1);
  Layout->addLayout(Buttons);
  resize(440, 400);

  SetMRUList({});
  FOpenFileRadio->setChecked(true);
  FOpenFileRadio->setFocus();
}

// Setting the current row selects the examples item and emits itemSelectionChanged, which checks
// the open button. A call made after the user picked a new-file button switches the choice back to
// opening a file.
void TStartupForm::SetMRUList(const QStringList& AFiles) {
  FFilesList->clear();
  FFilesList->addItem(QString::fromUtf8(SStartupExampleFiles));
  FFilesList->addItem(QString::fromUtf8(SStartupMoreFiles));
  FFilesList->addItems(AFiles);
  FFilesList->setCurrentRow(StartupExamplesItem);
}

bool TStartupForm::DontShowAgain() const { return FDontShowCheckBox->isChecked(); }

TStartupChoice TStartupForm::Choice() const {
  if (FEmptyFileRadio->isChecked()) return TStartupChoice::scEmpty;
  if (FWizardRadio->isChecked()) return TStartupChoice::scWizard;
  if (FOpenFileRadio->isChecked()) return TStartupChoice::scOpen;
  // Reached only when no button is checked.
  return TStartupChoice::scNone;
}

void TStartupForm::RadioButtonClick(QRadioButton* AButton) {
  // Checked here as well, because the double-click path swallows the event and calls this without
  // a click.
  AButton->setChecked(true);
  if (AButton == FOpenFileRadio) {
    // With the open button checked, OK always finds a selected row. A row the user already picked
    // is kept.
    if (FFilesList->selectedItems().isEmpty()) FFilesList->setCurrentRow(StartupExamplesItem);
  } else {
    // A new-file choice shows no selected file; StartupFormOutcome ignores the list for it in any
    // case.
    FFilesList->clearSelection();
  }
}

void TStartupForm::ListBoxClick() { FOpenFileRadio->setChecked(true); }

void TStartupForm::PressOK() {
  // click() emits clicked, so the result comes through the same OKButtonClick path as a mouse
  // press. A disabled button leaves the dialog open.
  if (FOKButton->isEnabled()) FOKButton->click();
}

void TStartupForm::OKButtonClick() {
  const QList<QListWidgetItem*> Selected = FFilesList->selectedItems();
  // Single selection, so at most one item is selected; its row, or -1.
  const int Item = Selected.isEmpty() ? -1 : FFilesList->row(Selected.first());
  const TStartupOutcome Outcome = StartupFormOutcome(Choice(), Item, Selected.isEmpty() ? QString() : Selected.first()->text());
  FResult = Outcome.Result;
  FResultFileName = Outcome.FileName;
  accept();
}

void TStartupForm::showEvent(QShowEvent* AEvent) {
  // Moved after the base class has shown the dialog, so frameGeometry includes the window frame.
  // Without a screen, the dialog stays where Qt placed it.
  QDialog::showEvent(AEvent);
  if (const QScreen* Screen = screen()) {
    QRect Frame = frameGeometry();
    Frame.moveCenter(Screen->availableGeometry().center());
    move(Frame.topLeft());
  }
}

// A double click on any of the three buttons is consumed here and not passed on to the button.
bool TStartupForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AEvent->type() == QEvent::MouseButtonDblClick &&
      (AWatched == FEmptyFileRadio || AWatched == FWizardRadio || AWatched == FOpenFileRadio)) {
    auto* Radio = static_cast<QRadioButton*>(AWatched);
    Guarded([&] {
      RadioButtonClick(Radio);
      PressOK();
    });
    return true;
  }
  return QDialog::eventFilter(AWatched, AEvent);
}

}  // namespace vlx
