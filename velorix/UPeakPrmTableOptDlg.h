// The peak parameters options: which of the 51 parameters the tables window shows. One group box per
// record (statistical moments, contour, frame), each headed by a master box that checks or clears
// the whole group and shows grayed while the group is mixed. The document's switches are written on
// OK only, all of them.
#pragma once

#include "UDataPeakParams.h"

#include <QCheckBox>
#include <QDialog>

#include <array>
#include <vector>

class QGroupBox;
class QPushButton;

namespace vlx {

inline constexpr const char* SPeakPrmTableOptCaption = "Peak Parameters Options";
inline constexpr const char* SPeakPrmTableOptOK = "OK";
inline constexpr const char* SPeakPrmTableOptCancel = "Cancel";

// A master box: a click turns an unchecked or grayed box checked and a checked one unchecked. The
// grayed state is the program's to set, never a step of the user's clicks.
class TMasterCheckBox : public QCheckBox {
  Q_OBJECT

public:
  using QCheckBox::QCheckBox;

protected:
  void nextCheckState() override;
};

class TPeakPrmTableOptDlg : public QDialog {
  Q_OBJECT

public:
  // Group boxes by Tag: 1 statistical moments, 2 contour, 3 frame.
  static constexpr int GroupCount = 3;

  explicit TPeakPrmTableOptDlg(QWidget* AParent = nullptr);

  // Without a record: mrCancel at once. Otherwise every box from the record, the dialog run through
  // the prompter, and on OK every box written back into the record (each write notifies the
  // document). Answers the modal result.
  int ShowModal(TDataPeakParamsVisibility* AVisibility);

  // The box of a parameter type; type 0 (none) reads false and writes nothing.
  bool GetStatMomentsCheck(TStatMomentsParamType AType) const;
  void SetStatMomentsCheck(TStatMomentsParamType AType, bool AValue);
  bool GetPeakContourParamCheck(TPeakContourParamType AType) const;
  void SetPeakContourParamCheck(TPeakContourParamType AType, bool AValue);
  bool GetPeakFrameParamCheck(TPeakFrameParamType AType) const;
  void SetPeakFrameParamCheck(TPeakFrameParamType AType, bool AValue);

  // True while the program sets boxes: their handlers stand still.
  bool Updating() const { return FUpdating; }

  // Group AGroup (0..2): its box, its master box and its parameter boxes in type order.
  QGroupBox* GroupBox(int AGroup) const { return FGroups[size_t(AGroup)].Box; }
  TMasterCheckBox* MasterCheck(int AGroup) const { return FGroups[size_t(AGroup)].Master; }
  const std::vector<QCheckBox*>& ParamChecks(int AGroup) const { return FGroups[size_t(AGroup)].Checks; }
  QPushButton* OKButton() const { return FOKButton; }
  QPushButton* CancelButton() const { return FCancelButton; }

private:
  struct TGroup {
    QGroupBox* Box = nullptr;
    TMasterCheckBox* Master = nullptr;
    std::vector<QCheckBox*> Checks;
  };

  template <typename G>
  QGroupBox* CreateGroup(int AGroup, int AColumns);
  // Every box of the group to the master's state.
  void MasterClicked(int AGroup);
  // The master from its group: none checked unchecked, all checked checked, otherwise grayed.
  void UpdateMaster(int AGroup);
  bool GetCheck(int AGroup, int AType) const;
  void SetCheck(int AGroup, int AType, bool AValue);
  void LoadFrom(const TDataPeakParamsVisibility& AVisibility);
  void SaveTo(TDataPeakParamsVisibility& AVisibility) const;

  std::array<TGroup, GroupCount> FGroups;
  QPushButton* FOKButton = nullptr;
  QPushButton* FCancelButton = nullptr;
  bool FUpdating = false;
};

}  // namespace vlx
