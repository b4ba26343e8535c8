/*
 * Lets the user edit a zone's marker in a modal dialog. ShowModal fills the widgets from the zone,
 * runs the dialog and, after OK, writes back only the name or bounds whose text differs from what
 * Fill showed, recording each change with the undo manager. The bound edits are checked by
 * BoundEditExit whenever they lose the focus and again on OK. A refused text is put back to the
 * last accepted one. The Shown texts are what Fill wrote; the Accepted texts are the last that
 * passed a check. Comparing a text with these decides whether it counts as edited at all.
 */
#include "UMarkerPropertyForm.h"

#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataMarkers.h"
#include "UDataZones.h"
#include "UFormat.h"
#include "UMarkerTool.h"
#include "UNumberFormat.h"
#include "UPrompter.h"
#include "UPropGrid.h"
#include "UQtUtils.h"
#include "UUndoManager.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace vlx {

namespace {

// General format with 4 significant digits, with the user's decimal separator.
QString BoundText(double AValue) { return WithUserDecimalSeparator(QString::number(AValue, 'g', 4)); }

QString LimitText(const char* AFormat, double AValue) {
  return QString::fromLatin1(AFormat).replace(QStringLiteral("%0.4g"), BoundText(AValue));
}

// A typed number, with the user's decimal separator or a point.
bool ParseBound(const QString& AText, double& AValue) {
  // Only the locale's separator is turned into a point, so a point typed directly still parses: in
  // a comma locale both "3,5" and "3.5" become 3.5.
  QString Text = AText;
  const QString Sep = QLocale().decimalPoint();
  if (Sep != QLatin1String(".")) Text.replace(Sep, QStringLiteral("."));
  return TNumberFormat('.').TryStrToFloat(FromQ(Text), AValue);
}

}  // namespace

TMarkerPropertyForm::TMarkerPropertyForm(QWidget* AOwner) : QDialog(AOwner) {
  setObjectName(QStringLiteral("MarkerPropertyForm"));
  setWindowTitle(QString::fromLatin1(SMarkerPropertyCaption));

  auto Named = [](auto* AWidget, const char* AName) {
    AWidget->setObjectName(QString::fromLatin1(AName));
    return AWidget;
  };
  auto Label = [this](const char* AText) { return new QLabel(QString::fromLatin1(AText), this); };

  ZoneNameLabel = Named(new QLabel(this), "ZoneNameLabel");
  QFont Bold = ZoneNameLabel->font();
  Bold.setBold(true);
  ZoneNameLabel->setFont(Bold);
  MinLeftLabel = Named(new QLabel(this), "MinLeftLabel");
  MaxLeftLabel = Named(new QLabel(this), "MaxLeftLabel");
  MarkerNameEdit = Named(new QLineEdit(this), "MarkerNameEdit");
  MarkerLeftBoundEdit = Named(new QLineEdit(this), "MarkerLeftBoundEdit");
  MarkerLeftBoundEdit->setProperty("Tag", LeftBoundTag);
  MarkerRightBoundEdit = Named(new QLineEdit(this), "MarkerRightBoundEdit");
  MarkerRightBoundEdit->setProperty("Tag", RightBoundTag);
  // The dialog filters both bound edits so that their focus-out reaches eventFilter, which starts
  // the range check.
  for (QLineEdit* E : {MarkerLeftBoundEdit, MarkerRightBoundEdit}) E->installEventFilter(this);
  CurvesCheckListBox = Named(new QListWidget(this), "CurvesCheckListBox");
  CurvesCheckListBox->setSelectionMode(QAbstractItemView::NoSelection);

  auto* Grid = new QGridLayout;
  Grid->addWidget(Label(SMarkerZoneNameLabel), 0, 0);
  Grid->addWidget(ZoneNameLabel, 0, 1, 1, 2);
  Grid->addWidget(Label(SMarkerNameLabel), 1, 0);
  Grid->addWidget(MarkerNameEdit, 1, 1, 1, 2);
  Grid->addWidget(Label(SMarkerLeftBoundLabel), 2, 0);
  Grid->addWidget(MarkerLeftBoundEdit, 2, 1);
  Grid->addWidget(MinLeftLabel, 2, 2);
  Grid->addWidget(Label(SMarkerRightBoundLabel), 3, 0);
  Grid->addWidget(MarkerRightBoundEdit, 3, 1);
  Grid->addWidget(MaxLeftLabel, 3, 2);
  Grid->addWidget(Label(SMarkerCurvesListLabel), 4, 0, 1, 3);
  Grid->addWidget(CurvesCheckListBox, 5, 0, 1, 3);
  Grid->setColumnStretch(1, 1);

  OKBtn = Named(new QPushButton(QString::fromLatin1(SOkButtonCaption), this), "OKBtn");
  CancelBtn = Named(new QPushButton(QString::fromLatin1(SCancelButtonCaption), this), "CancelBtn");
  OKBtn->setDefault(true);
  CancelBtn->setAutoDefault(false);
  // A click on a button leaves the focus in the edit: OK checks the bounds itself, and Cancel needs no
  // check (a bound edit that lost the focus to a click would report its error before either ran).
  for (QPushButton* B : {OKBtn, CancelBtn}) B->setFocusPolicy(Qt::TabFocus);
  // OK runs the checks itself before closing. Cancel rejects at once, with no check.
  connect(OKBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(OKBtn);
  Buttons->addWidget(CancelBtn);

  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Grid);
  Layout->addLayout(Buttons);
  resize(340, 320);
}

TMarkerPropertyForm::~TMarkerPropertyForm() = default;

int TMarkerPropertyForm::ShowModal(TDataZone* AZone) {
  // A zone without a marker is not shown at all; the caller gets mrCancel.
  if (!AZone || !AZone->Marker()) return mrCancel;
  FZone = AZone;
  Fill();
  const int Result = Prompter().ExecDialog(*this);
  if (Result != mrOk) return Result;
  // Apply writes the name before parsing the bounds, so a failure on a bound still leaves the new
  // name in place.
  try {
    Apply();
  } catch (const std::exception&) {
    Prompter().MessageDlg(QString::fromLatin1(SMarkerCannotSetProperties), TMsgDlgType::mtError, mbOK);
    return mrAbort;
  }
  return Result;
}

// The Shown and Accepted texts start equal. The limit labels show the zone's own bounds, which are
// the outer range a marker bound may take.
void TMarkerPropertyForm::Fill() {
  const TDataMarker& Marker = *FZone->Marker();
  ZoneNameLabel->setText(ToQ(FZone->Name()));
  FShownName = ToQ(Marker.Name());
  FShownLeft = FAcceptedLeft = BoundText(Marker.BoundLeft());
  FShownRight = FAcceptedRight = BoundText(Marker.BoundRight());
  MarkerNameEdit->setText(FShownName);
  MarkerLeftBoundEdit->setText(FShownLeft);
  MarkerRightBoundEdit->setText(FShownRight);
  MinLeftLabel->setText(LimitText(SMarkerMinLeftFormat, FZone->BoundLeft()));
  MaxLeftLabel->setText(LimitText(SMarkerMaxLeftFormat, FZone->BoundRight()));

  // The list is rebuilt on every fill, with one item per curve zone of each experiment zone,
  // numbered from 0 within that experiment zone.
  CurvesCheckListBox->clear();
  if (TDataExpZoneList* ExpZones = FZone->ExpZoneList()) {
    for (int E = 0; E < ExpZones->Count(); ++E) {
      TDataExpZone* ExpZone = ExpZones->Items(E);
      TDataCurveZoneList* Curves = ExpZone->CurvesZone();
      if (!Curves) continue;
      for (int C = 0; C < Curves->Count(); ++C) {
        auto* Item = new QListWidgetItem(ToQ(Format(SMarkerCurveItemFormat, ExpZone->Name(), C)), CurvesCheckListBox);
        // Shown for reference only: not to be checked here.
        Item->setFlags(Qt::ItemIsUserCheckable);
        Item->setCheckState(Curves->Items(C)->Selected() ? Qt::Checked : Qt::Unchecked);
      }
    }
  }
  MarkerNameEdit->setFocus();
}

bool TMarkerPropertyForm::BoundValue(QLineEdit* AEdit, double& AValue) const {
  const bool Left = AEdit == MarkerLeftBoundEdit;
  // An untouched text gives the marker's exact value rather than its 4-digit rounding. For
  // example, a bound of 1.23456 shown as "1.235" still counts as 1.23456.
  if (AEdit->text() == (Left ? FShownLeft : FShownRight)) {
    AValue = Left ? FZone->Marker()->BoundLeft() : FZone->Marker()->BoundRight();
    return true;
  }
  return ParseBound(AEdit->text(), AValue);
}

bool TMarkerPropertyForm::BoundEditExit(QLineEdit* AEdit) {
  // FChecking stops a nested check while the error message is up and the text is being put back.
  // Without a zone, or for any other widget, the answer is true.
  if (!FZone || !FZone->Marker() || FChecking) return true;
  const bool Left = AEdit == MarkerLeftBoundEdit;
  if (!Left && AEdit != MarkerRightBoundEdit) return true;
  QString& Accepted = Left ? FAcceptedLeft : FAcceptedRight;
  // A text left as it was shown stands for the marker's own value, whatever the rounding.
  if (AEdit->text() == (Left ? FShownLeft : FShownRight)) {
    Accepted = AEdit->text();
    return true;
  }
  // The other end comes from the other edit if its text parses, otherwise from the marker. With
  // zone 0..10, the right edit at "8" and "9" typed on the left, 9 > 8 is refused and the left
  // text goes back to FAcceptedLeft.
  double Value = 0, Other = 0;
  bool Valid = ParseBound(AEdit->text(), Value);
  if (Valid) {
    if (!BoundValue(Left ? MarkerRightBoundEdit : MarkerLeftBoundEdit, Other))
      Other = Left ? FZone->Marker()->BoundRight() : FZone->Marker()->BoundLeft();
    Valid = Left ? FZone->BoundLeft() <= Value && Value <= Other : Other <= Value && Value <= FZone->BoundRight();
  }
  if (Valid) {
    Accepted = AEdit->text();
    return true;
  }
  FChecking = true;
  Prompter().MessageDlg(QString::fromLatin1(SMarkerValueOutOfRange), TMsgDlgType::mtError, mbOK);
  AEdit->setText(Accepted);
  AEdit->setFocus();
  AEdit->selectAll();
  FChecking = false;
  return false;
}

void TMarkerPropertyForm::OKBtnClick() {
  // The left edit is checked first. If it fails, the right edit is not checked and the dialog
  // stays open with the focus on the left edit.
  if (!BoundEditExit(MarkerLeftBoundEdit) || !BoundEditExit(MarkerRightBoundEdit)) return;
  done(mrOk);
}

void TMarkerPropertyForm::Apply() {
  TDataMarker& Marker = *FZone->Marker();
  const std::string ZoneName = FZone->Name();
  const QString NewName = MarkerNameEdit->text();
  if (NewName != FShownName) {
    Marker.SetName(FromQ(NewName));
    if (TUndoManager* Undo = UndoManager())
      Undo->Remember(Format(SMarkerNameChanged, ZoneName, FromQ(FShownName), FromQ(NewName)));
  }
  // An edit whose text was not changed keeps the marker's exact bound, so an unchanged side is
  // never rounded by a round trip through its text.
  const bool LeftEdited = MarkerLeftBoundEdit->text() != FShownLeft;
  const bool RightEdited = MarkerRightBoundEdit->text() != FShownRight;
  if (!LeftEdited && !RightEdited) return;
  double Left = Marker.BoundLeft(), Right = Marker.BoundRight();
  if (LeftEdited && !ParseBound(MarkerLeftBoundEdit->text(), Left)) throw EConvertError(Format(SConvertInvalidFloat, FromQ(MarkerLeftBoundEdit->text())));
  if (RightEdited && !ParseBound(MarkerRightBoundEdit->text(), Right))
    throw EConvertError(Format(SConvertInvalidFloat, FromQ(MarkerRightBoundEdit->text())));
  // Both bounds are set in one call, followed by a single undo entry for the pair.
  Marker.SetBounds(Left, Right);
  if (TUndoManager* Undo = UndoManager()) Undo->Remember(Format(SMarkerBoundsChanged, ZoneName));
}

bool TMarkerPropertyForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AEvent->type() == QEvent::FocusOut && (AWatched == MarkerLeftBoundEdit || AWatched == MarkerRightBoundEdit)) {
    // Another window or a pop-up menu taking the focus is no leaving of the edit.
    const Qt::FocusReason Reason = static_cast<QFocusEvent*>(AEvent)->reason();
    // The event goes on to the base handler in every case, so the edit still handles its own
    // focus-out.
    if (Reason != Qt::ActiveWindowFocusReason && Reason != Qt::PopupFocusReason)
      Guarded([&] { BoundEditExit(static_cast<QLineEdit*>(AWatched)); });
  }
  return QDialog::eventFilter(AWatched, AEvent);
}

}  // namespace vlx
