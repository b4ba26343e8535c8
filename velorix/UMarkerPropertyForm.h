// The marker dialog: a zone's marker name and bounds typed in, with the zone's curve zones listed for
// reference. Bounds are checked on leaving their edit and on OK; only what was edited is written back.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vlx {

class TDataZone;

inline constexpr const char* SMarkerPropertyCaption = "Marker Property";
inline constexpr const char* SMarkerZoneNameLabel = "Zone name:";
inline constexpr const char* SMarkerCurvesListLabel = "Curves list:";
inline constexpr const char* SMarkerNameLabel = "Name";
inline constexpr const char* SMarkerLeftBoundLabel = "Left bound";
inline constexpr const char* SMarkerRightBoundLabel = "Right bound";
inline constexpr const char* SMarkerMinLeftFormat = "> %0.4g";
inline constexpr const char* SMarkerMaxLeftFormat = "< %0.4g";
inline constexpr const char* SMarkerCurveItemFormat = "%s Curve %d";
inline constexpr const char* SMarkerValueOutOfRange = "Value out of range";
inline constexpr const char* SMarkerCannotSetProperties = "Cannot set marker properties";
inline constexpr const char* SMarkerNameChanged = "%s marker name changed from \"%s\" to \"%s\"";

class TMarkerPropertyForm : public QDialog {
  Q_OBJECT

public:
  // The result when writing the marker failed (after "Cannot set marker properties" was shown).
  static constexpr int mrAbort = 3;
  // The Tag of the two bound edits.
  static constexpr int LeftBoundTag = 1;
  static constexpr int RightBoundTag = 2;

  explicit TMarkerPropertyForm(QWidget* AOwner = nullptr);
  ~TMarkerPropertyForm() override;

  // Without a zone: mrCancel at once. Otherwise fills the dialog, runs it and, after OK, renames
  // the zone's marker and sets its bounds where their texts were edited, each with an undo state.
  // Answers mrOk, mrCancel, or mrAbort when writing failed.
  int ShowModal(TDataZone* AZone);

  // OK: both bound edits are checked (left first); the dialog closes with mrOk only when both hold.
  void OKBtnClick();
  // Checks the bound edit (MarkerLeftBoundEdit or MarkerRightBoundEdit) as leaving it does: an edited
  // text must be a number within the zone's bound and the other edit's value. A refused text shows
  // "Value out of range", is put back and the edit gets the focus. Answers whether it holds.
  bool BoundEditExit(QLineEdit* AEdit);

  QLabel* ZoneNameLabel;
  QLabel* MinLeftLabel;
  QLabel* MaxLeftLabel;
  QLineEdit* MarkerNameEdit;
  QLineEdit* MarkerLeftBoundEdit;
  QLineEdit* MarkerRightBoundEdit;
  QListWidget* CurvesCheckListBox;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
  void Fill();
  // The value a bound edit stands for: the marker's own while its text is the one first shown.
  bool BoundValue(QLineEdit* AEdit, double& AValue) const;
  void Apply();

  TDataZone* FZone = nullptr;
  QString FShownName, FShownLeft, FShownRight;
  // The last texts that passed the check: what a refused text is put back to.
  QString FAcceptedLeft, FAcceptedRight;
  bool FChecking = false;
};

}  // namespace vlx
