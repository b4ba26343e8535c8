/*
 * Builds and runs the preferences dialog. The constructor lays out two visible pages: one holds
 * the recent-file count, five option check boxes and a file association button, and the other
 * holds two read-only folder fields that only the folder browser fills. Three hidden pages follow.
 * ExecutePreferences drives the whole path: LoadOptions fills the controls from the options
 * singleton, the prompter runs the dialog, and on OK SaveOptions writes the options before the
 * average-only switch and the multi-zone selection reach the current document. Clicks on the
 * association and folder buttons run inside Guarded, so an exception from them becomes an error
 * message.
 */
#include "UPreferencesDlg.h"

#include "UDataStore.h"
#include "UFileAssociation.h"
#include "UPrompter.h"
#include "UQtUtils.h"
#include "UVelorixOptions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlx {

namespace {

// Captions are read as UTF-8, while the object names below are read as Latin-1.
QString Text(const char* AText) { return QString::fromUtf8(AText); }

// Creates a check box owned by AParent with a fixed object name and appends it to ALayout, so the
// boxes stack top to bottom in call order.
QCheckBox* AddCheckBox(QWidget* AParent, QVBoxLayout* ALayout, const char* ACaption, const char* AName) {
  auto* Box = new QCheckBox(Text(ACaption), AParent);
  Box->setObjectName(QString::fromLatin1(AName));
  ALayout->addWidget(Box);
  return Box;
}

}  // namespace

// Only '/' counts as a delimiter: "C:/data" becomes "C:/data/", "C:/data/" comes back as is, and
// an empty text stays empty instead of becoming "/".
QString IncludeTrailingPathDelimiter(const QString& APath) {
  if (APath.isEmpty() || APath.endsWith(QLatin1Char('/'))) return APath;
  return APath + QLatin1Char('/');
}

TPreferencesDlg::TPreferencesDlg(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("PreferencesDlg"));
  setWindowTitle(Text(SPreferencesCaption));
  FPageControl = new QTabWidget(this);
  FPageControl->setObjectName(QStringLiteral("PageControl"));

  // Miscellaneous options.
  auto* Misc = new QWidget;
  Misc->setObjectName(QStringLiteral("MiscTabSheet"));
  auto* MiscLayout = new QVBoxLayout(Misc);
  auto* MRURow = new QHBoxLayout;
  auto* MRULabel = new QLabel(Text(SPrefMRUList), Misc);
  FMRUListCapacityEdit = new QSpinBox(Misc);
  FMRUListCapacityEdit->setObjectName(QStringLiteral("MRUListCapacityEdit"));
  // The spin box clamps whatever LoadOptions sets into 0..MaxMRUListCapacity.
  FMRUListCapacityEdit->setRange(0, MaxMRUListCapacity);
  MRULabel->setBuddy(FMRUListCapacityEdit);
  MRURow->addWidget(MRULabel);
  MRURow->addWidget(FMRUListCapacityEdit);
  MRURow->addWidget(new QLabel(Text(SPrefMRUListEntries), Misc));
  MRURow->addStretch();
  MiscLayout->addLayout(MRURow);
  FShowStartupFormCheckBox = AddCheckBox(Misc, MiscLayout, SPrefShowStartupForm, "ShowStartupFormCheckBox");
  FCreateBackupFileCheckBox = AddCheckBox(Misc, MiscLayout, SPrefCreateBackupFile, "CreateBackupFileCheckBox");
  FAutoClearSelectionCheckBox = AddCheckBox(Misc, MiscLayout, SPrefAutoClearSelection, "AutoClearSelectionCheckBox");
  FMultiZoneSelectionCheckBox = AddCheckBox(Misc, MiscLayout, SPrefMultiZoneSelection, "MultiZoneSelectionCheckBox");
  FAverageOnlyCheckBox = AddCheckBox(Misc, MiscLayout, SPrefAverageOnly, "AverageOnlyCheckBox");
  auto* Association = new QGroupBox(Text(SPrefFileAssociationGroup), Misc);
  Association->setObjectName(QStringLiteral("FileAssociationGroupBox"));
  auto* AssociateButton = new QPushButton(Text(SPrefAssociate), Association);
  AssociateButton->setObjectName(QStringLiteral("AssociateButton"));
  // Guarded turns an exception from registering the association into an error message instead of
  // letting it leave the click handler.
  connect(AssociateButton, &QPushButton::clicked, this, [this] { Guarded([&] { AssociateButtonClick(); }); });
  (new QVBoxLayout(Association))->addWidget(AssociateButton);
  MiscLayout->addWidget(Association);
  MiscLayout->addStretch();
  FPageControl->addTab(Misc, Text(SPrefMiscPage));

  // File locations: the folders are only chosen with the folder browser, never typed.
  auto* Location = new QWidget;
  Location->setObjectName(QStringLiteral("FileLocationTabSheet"));
  auto* LocationLayout = new QGridLayout(Location);
  // Each folder takes two grid rows: row 2*ARow holds the label across both columns, and row
  // 2*ARow+1 holds the edit and its browse button. The hint serves as the tooltip and, through
  // SelectDirectory, as the browser's caption.
  const auto AddDirectory = [&](int ARow, const char* ACaption, const char* AHint, const char* AName) {
    auto* Label = new QLabel(Text(ACaption), Location);
    auto* Edit = new QLineEdit(Location);
    Edit->setObjectName(QString::fromLatin1(AName) + QStringLiteral("Edit"));
    Edit->setReadOnly(true);
    Edit->setToolTip(Text(AHint));
    Label->setBuddy(Edit);
    auto* Button = new QToolButton(Location);
    Button->setObjectName(QString::fromLatin1(AName) + QStringLiteral("Button"));
    Button->setText(QStringLiteral("..."));
    Button->setToolTip(Text(AHint));
    connect(Button, &QToolButton::clicked, this, [this, Edit] { Guarded([&] { SelectDirectory(Edit); }); });
    LocationLayout->addWidget(Label, ARow * 2, 0, 1, 2);
    LocationLayout->addWidget(Edit, ARow * 2 + 1, 0);
    LocationLayout->addWidget(Button, ARow * 2 + 1, 1);
    return Edit;
  };
  FUserDataDirectoryEdit = AddDirectory(0, SPrefUserDataDirectory, SPrefUserDataDirectoryHint, "UserDataDirectory");
  FWorkspaceDirectoryEdit =
      AddDirectory(1, SPrefWorkspaceDirectory, SPrefWorkspaceDirectoryHint, "WorkspaceDirectory");
  // The folders use rows 0 to 3, and stretching row 4 keeps them at the top of the page.
  LocationLayout->setRowStretch(4, 1);
  FPageControl->addTab(Location, Text(SPrefFileLocationPage));

  // Pages kept for later options; nothing reads or writes them, so they stay hidden.
  auto* Table = new QWidget;
  Table->setObjectName(QStringLiteral("TableTabSheet"));
  // addTab answers the new tab's index, which is used at once to hide the tab.
  FPageControl->setTabVisible(FPageControl->addTab(Table, Text(SPrefTablePage)), false);
  auto* Charter = new QWidget;
  Charter->setObjectName(QStringLiteral("CharterTabSheet"));
  FPageControl->setTabVisible(FPageControl->addTab(Charter, Text(SPrefCharterPage)), false);
  auto* UserInfo = new QWidget;
  UserInfo->setObjectName(QStringLiteral("UserInfoTabSheet"));
  auto* UserLayout = new QFormLayout(UserInfo);
  auto* UserName = new QLineEdit(UserInfo);
  UserName->setObjectName(QStringLiteral("UserNameEdit"));
  UserLayout->addRow(Text(SPrefUserName), UserName);
  FPageControl->setTabVisible(FPageControl->addTab(UserInfo, Text(SPrefUserInfoPage)), false);

  auto* Buttons = new QDialogButtonBox(this);
  auto* OK = Buttons->addButton(Text(SPrefOK), QDialogButtonBox::AcceptRole);
  OK->setObjectName(QStringLiteral("OKButton"));
  // As the default button, OK accepts the dialog on Enter.
  OK->setDefault(true);
  Buttons->addButton(Text(SPrefCancel), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelButton"));
  // Help has no page to show.
  Buttons->addButton(Text(SPrefHelp), QDialogButtonBox::HelpRole)->setObjectName(QStringLiteral("HelpButton"));
  // Only the accept and reject roles close the dialog, because a help-role button emits neither of
  // these signals.
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FPageControl);
  Layout->addWidget(Buttons);
  // The dialog opens on the miscellaneous page.
  FPageControl->setCurrentIndex(0);
}

// AverageOnly is loaded here too, but SaveOptions leaves it out so that ExecutePreferences can
// compare it.
void TPreferencesDlg::LoadOptions(const TVelorixOptions& AOptions) {
  FMRUListCapacityEdit->setValue(AOptions.MRUListCapacity());
  FUserDataDirectoryEdit->setText(AOptions.UserDataDirectory());
  FWorkspaceDirectoryEdit->setText(AOptions.WorkspaceDirectory());
  FShowStartupFormCheckBox->setChecked(AOptions.ShowStartupForm());
  FCreateBackupFileCheckBox->setChecked(AOptions.CreateBackupFile());
  FAutoClearSelectionCheckBox->setChecked(AOptions.AutoClearSelection());
  FMultiZoneSelectionCheckBox->setChecked(AOptions.MultiZoneSelection());
  FAverageOnlyCheckBox->setChecked(AOptions.AverageOnly());
}

void TPreferencesDlg::SaveOptions(TVelorixOptions& AOptions) const {
  AOptions.SetMRUListCapacity(FMRUListCapacityEdit->value());
  // Folders loaded from the options may lack the trailing '/', so both are normalized again on the
  // way out.
  AOptions.SetWorkspaceDirectory(IncludeTrailingPathDelimiter(FWorkspaceDirectoryEdit->text()));
  AOptions.SetUserDataDirectory(IncludeTrailingPathDelimiter(FUserDataDirectoryEdit->text()));
  AOptions.SetShowStartupForm(FShowStartupFormCheckBox->isChecked());
  AOptions.SetCreateBackupFile(FCreateBackupFileCheckBox->isChecked());
  AOptions.SetAutoClearSelection(FAutoClearSelectionCheckBox->isChecked());
  AOptions.SetMultiZoneSelection(FMultiZoneSelectionCheckBox->isChecked());
}

// Read after OK and before the options are touched, so the caller can tell a changed value from an
// unchanged one.
bool TPreferencesDlg::AverageOnly() const { return FAverageOnlyCheckBox->isChecked(); }

void TPreferencesDlg::SelectDirectory(QLineEdit* AEdit) {
  // The edit's tooltip becomes the browser caption and its text the start folder. Cancelling
  // answers an empty string, which leaves the edit as it was.
  const QString Folder = Prompter().SelectDirectory(this, AEdit->toolTip(), AEdit->text());
  if (!Folder.isEmpty()) AEdit->setText(IncludeTrailingPathDelimiter(Folder));
}

void TPreferencesDlg::AssociateButtonClick() {
  // Registers the running program's own file path for every document extension, then confirms with
  // an information box through the prompter.
  const QString Program = QCoreApplication::applicationFilePath();
  const QStringList Extensions = DocumentExtensions();
  RegisterVLXFileAssociation(Program, Extensions);
  Prompter().MessageDlg(FileAssociationDoneText(Program, Extensions), TMsgDlgType::mtInformation, mbOK);
}

bool ExecutePreferences(QWidget* AParent, const std::function<void()>& AUpdateChildWindows) {
  TVelorixOptions& Options = TVelorixOptions::Instance();
  // A fresh dialog is built on the stack for each run, and Cancel returns false before anything is
  // written.
  TPreferencesDlg Dialog(AParent);
  Dialog.LoadOptions(Options);
  if (Prompter().ExecDialog(Dialog) != mrOk) return false;
  Dialog.SaveOptions(Options);
  // Compared before SetAverageOnly, since SaveOptions never wrote it. Only a real change reaches
  // the document and triggers the child-window refresh, and the refresh callback may be empty.
  if (Dialog.AverageOnly() != Options.AverageOnly()) {
    Options.SetAverageOnly(Dialog.AverageOnly());
    if (TDataStore* Store = CurrentDataStore()) Store->SetAverageOnly(Options.AverageOnly());
    if (AUpdateChildWindows) AUpdateChildWindows();
  }
  // Applied on every OK, changed or not. With no current document, only the options change.
  if (TDataStore* Store = CurrentDataStore()) Store->SetMultiZoneSelection(Options.MultiZoneSelection());
  return true;
}

}  // namespace vlx
