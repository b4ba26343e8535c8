/*
 * Shows and edits a document's properties in a two-page dialog. The first page holds the editable
 * date, author and description plus four read-only file-information fields, and the second embeds
 * a TFrameExpProperties frame. ShowModal fills the pages from a TDataStore, runs the dialog
 * through the prompter and, on OK, writes comments, author and date back into the store. Date-time
 * values count whole days from DateTimeEpoch with the time of day as the fraction, and the helpers
 * at the top convert between them and Qt dates.
 */
#include "UPropForm.h"

#include "UDataExps.h"
#include "UDataStore.h"
#include "UFrameExpProperties.h"
#include "UPrompter.h"
#include "UQtUtils.h"

#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace vlx {

namespace {

// Day 0 of the date-time values, so 1.5 is noon of the following day.
const QDate DateTimeEpoch(1899, 12, 30);

// The calendar date of a date-time value (its whole days; the fraction is the time of day).
QDate DateOfDateTime(double AValue) {
  // Non-finite values and those beyond 1e8 days answer an invalid date. Truncation runs toward
  // zero, so -1.25 gives the day before the epoch.
  if (!std::isfinite(AValue) || std::fabs(AValue) > 1e8) return {};
  return DateTimeEpoch.addDays(static_cast<qint64>(std::trunc(AValue)));
}

// ADate at the time of day AValue carries.
double WithDate(double AValue, const QDate& ADate) {
  const double Fraction = std::isfinite(AValue) ? std::fabs(AValue - std::trunc(AValue)) : 0.0;
  const auto Days = static_cast<double>(DateTimeEpoch.daysTo(ADate));
  // The fraction takes the sign of the day count, matching DateOfDateTime. With a time of 0.25, a
  // date two days after the epoch gives 2.25 and one day before it gives -1.25.
  return Days >= 0 ? Days + Fraction : Days - Fraction;
}

// The user's short date and time.
QString DateTimeText(double AValue) {
  const QDate Date = DateOfDateTime(AValue);
  if (!Date.isValid()) return {};
  // The fraction is rounded to milliseconds. The clamp keeps a fraction just under 1 from rounding
  // to 86400000, which is one past the last millisecond of a day.
  qint64 MSecs = std::llround(std::fabs(AValue - std::trunc(AValue)) * 86400000.0);
  MSecs = std::min<qint64>(MSecs, 86399999);
  const QDateTime Moment(Date, QTime::fromMSecsSinceStartOfDay(int(MSecs)));
  return QLocale().toString(Moment, QLocale::ShortFormat);
}

}  // namespace

TPropForm::TPropForm(QWidget* AOwner) : QDialog(AOwner) {
  setObjectName(QStringLiteral("PropForm"));
  setWindowTitle(QString::fromLatin1(SPropFormCaption));

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  FilePropertiesTabSheet = new QWidget;
  FilePropertiesTabSheet->setObjectName(QStringLiteral("FilePropertiesTabSheet"));
  ExpPropTabSheet = new QWidget;
  ExpPropTabSheet->setObjectName(QStringLiteral("ExpPropTabSheet"));
  PageControl->addTab(FilePropertiesTabSheet, QString::fromLatin1(SFilePropertiesPage));
  PageControl->addTab(ExpPropTabSheet, QString::fromLatin1(SExpPropertiesPage));

  // Sets an object name and hands back the same widget pointer, so creation, naming and assignment
  // fit on one line.
  auto Named = [](auto* AWidget, const char* AName) {
    AWidget->setObjectName(QString::fromLatin1(AName));
    return AWidget;
  };
  DateEdit = Named(new QDateEdit(FilePropertiesTabSheet), "DateEdit");
  DateEdit->setCalendarPopup(true);
  DateEdit->setMinimumDate(QDate(100, 1, 1));
  AuthorEdit = Named(new QLineEdit(FilePropertiesTabSheet), "AuthorEdit");
  DescriptionMemo = Named(new QPlainTextEdit(FilePropertiesTabSheet), "DescriptionMemo");
  DescriptionMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  DescriptionMemo->setTabChangesFocus(true);
  FileFormatVersionEdit = Named(new QLineEdit(FilePropertiesTabSheet), "FileFormatVersionEdit");
  ProgramVersionEdit = Named(new QLineEdit(FilePropertiesTabSheet), "ProgramVersionEdit");
  CreatedDateEdit = Named(new QLineEdit(FilePropertiesTabSheet), "CreatedDateEdit");
  LastModifiedDateEdit = Named(new QLineEdit(FilePropertiesTabSheet), "LastModifiedDateEdit");
  for (QLineEdit* E : {FileFormatVersionEdit, ProgramVersionEdit, CreatedDateEdit, LastModifiedDateEdit})
    E->setReadOnly(true);

  auto* Form = new QFormLayout(FilePropertiesTabSheet);
  auto AddRow = [&](const char* ALabel, QWidget* AField) {
    auto* Label = new QLabel(QString::fromLatin1(ALabel), FilePropertiesTabSheet);
    // The buddy lets a mnemonic in the label move focus to its field.
    Label->setBuddy(AField);
    Form->addRow(Label, AField);
  };
  AddRow(SDateLabel, DateEdit);
  AddRow(SAuthorLabel, AuthorEdit);
  AddRow(SDescriptionLabel, DescriptionMemo);
  AddRow(SFileFormatVersionLabel, FileFormatVersionEdit);
  AddRow(SProgramVersionLabel, ProgramVersionEdit);
  AddRow(SCreatedLabel, CreatedDateEdit);
  AddRow(SLastModifiedLabel, LastModifiedDateEdit);

  FrameExpProperties = new TFrameExpProperties(ExpPropTabSheet);
  auto* PageLayout = new QVBoxLayout(ExpPropTabSheet);
  PageLayout->addWidget(FrameExpProperties);

  OkBtn = Named(new QPushButton(QString::fromLatin1(SOkButtonCaption), this), "OkBtn");
  CancelBtn = Named(new QPushButton(QString::fromLatin1(SCancelButtonCaption), this), "CancelBtn");
  HelpBtn = Named(new QPushButton(QString::fromLatin1(SHelpButtonCaption), this), "HelpBtn");
  OkBtn->setDefault(true);
  CancelBtn->setAutoDefault(false);
  HelpBtn->setAutoDefault(false);
  // Through Guarded, an exception from the frame's OK handling is shown as an error and the dialog
  // stays open.
  connect(OkBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OkBtnClick(); }); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, [] {
    // OnHelp is optional, and with none set the button does nothing.
    if (OnHelp) Guarded(OnHelp);
  });
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(OkBtn);
  Buttons->addWidget(CancelBtn);
  Buttons->addWidget(HelpBtn);

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(PageControl, 1);
  Layout->addLayout(Buttons);
  resize(560, 420);

  FormCreate();
}

TPropForm::~TPropForm() = default;

// Runs once at the end of construction, when OkBtn already exists.
void TPropForm::FormCreate() { FrameExpProperties->SetDefaultButton(OkBtn); }

void TPropForm::OkBtnClick() {
  // The frame takes its edits first. done(mrOk) is reached only if that returns normally, and
  // since mrOk equals QDialog::Accepted the prompter answers mrOk.
  FrameExpProperties->OKBtnClick();
  done(mrOk);
}

int TPropForm::ShowModal(TDataStore* ADataStore) {
  // Without a store, nothing is shown.
  if (!ADataStore) return mrCancel;
  // The frame gets no parameter declarations when the store has no experiment source.
  FrameExpProperties->SetDataParamDeclList(ADataStore->ExpSource() ? ADataStore->ExpSource()->ParamDeclList() : nullptr);
  QStringList Lines;
  for (const std::string& Line : ADataStore->DataComments().Lines()) Lines << ToQ(Line);
  DescriptionMemo->setPlainText(Lines.join(QLatin1Char('\n')));
  AuthorEdit->setText(ToQ(ADataStore->DataAuthor()));
  const double Moment = ADataStore->DateTime();
  const QDate Shown = DateOfDateTime(Moment);
  // An invalid date leaves the picker on its own date while Shown stays invalid. An accepted
  // dialog then always writes the picked date, with time of day 0 if the stored value was not
  // finite.
  if (Shown.isValid()) DateEdit->setDate(Shown);
  // Without file information, the four read-only fields stay empty.
  if (const TDataFileInfo* Info = ADataStore->FileInfo()) {
    FileFormatVersionEdit->setText(QString::number(Info->FormatVersion()));
    ProgramVersionEdit->setText(ToQ(Info->ProgramVersion()));
    CreatedDateEdit->setText(DateTimeText(Info->CreationDate()));
    LastModifiedDateEdit->setText(DateTimeText(Info->LastModificationDate()));
  }
  PageControl->setCurrentIndex(0);
  DateEdit->setFocus();

  const int Result = Prompter().ExecDialog(*this);
  // Cancel leaves the store untouched.
  if (Result != mrOk) return Result;
  // The comment lines are replaced even when unchanged: the document counts as changed.
  TStringList Comments;
  Comments.SetText(FromQ(DescriptionMemo->toPlainText()));
  if (Comments == ADataStore->DataComments())
    ADataStore->SendDataChangeNotifyMessageID(TDataStore::ClassInfo().ClassID, pcStoreDataComments);
  else
    ADataStore->SetDataComments(Comments);
  // The author is written on every OK, changed or not.
  ADataStore->SetDataAuthor(FromQ(AuthorEdit->text()));
  // The picker edits the calendar date only: the time of day stays.
  if (DateEdit->date() != Shown) ADataStore->SetDateTime(WithDate(Moment, DateEdit->date()));
  return Result;
}

int ShowPropForm(QWidget* AOwner, TDataStore* ADataStore) {
  // A new form is built for each call and destroyed when the call returns.
  if (!ADataStore) return mrCancel;
  TPropForm Form(AOwner);
  return Form.ShowModal(ADataStore);
}

}  // namespace vlx
