/*
 * A dialog that shows three groups of check boxes, each built from its group type's static Caption
 * and Params list, with a master box above each group. Clicking a master sets every box of its
 * group; clicking a box sets the master to checked, unchecked or partly checked by how many boxes
 * are checked. FUpdating and signal blocking keep changes made by code from starting those
 * handlers again. Parameter types map to boxes counting from 1, and ShowModal loads the boxes from
 * a visibility object, runs the dialog and writes the boxes back only on OK.
 */
#include "UPeakPrmTableOptDlg.h"

#include "UPrompter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace vlx {

void TMasterCheckBox::nextCheckState() {
  // A click goes only between checked and unchecked; a partly checked master becomes checked, so
  // the partial state is set only by UpdateMaster.
  setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

namespace {

// Index of each group in the dialog; its Tag is one more.
inline constexpr int StatMomentsGroup = 0;
inline constexpr int PeakContourGroup = 1;
inline constexpr int PeakFrameGroup = 2;

// Sets a box without any of its handlers running.
void SetBoxState(QCheckBox* ABox, Qt::CheckState AState) {
  // Blocks the box's signals until the end of this function.
  const QSignalBlocker Blocker(ABox);
  ABox->setCheckState(AState);
}

}  // namespace

TPeakPrmTableOptDlg::TPeakPrmTableOptDlg(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("PeakPrmTableOptDlg"));
  setWindowTitle(QString::fromLatin1(SPeakPrmTableOptCaption));

  auto* Layout = new QVBoxLayout(this);
  auto* Groups = new QHBoxLayout;
  // Statistical moments get one column; the other two groups get two.
  Groups->addWidget(CreateGroup<TStatMomentsGroup>(StatMomentsGroup, 1));
  Groups->addWidget(CreateGroup<TPeakContourGroup>(PeakContourGroup, 2));
  Groups->addWidget(CreateGroup<TPeakFrameGroup>(PeakFrameGroup, 2));
  Layout->addLayout(Groups);

  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  FOKButton = new QPushButton(QString::fromLatin1(SPeakPrmTableOptOK), this);
  FOKButton->setObjectName(QStringLiteral("OKButton"));
  FOKButton->setDefault(true);
  FCancelButton = new QPushButton(QString::fromLatin1(SPeakPrmTableOptCancel), this);
  FCancelButton->setObjectName(QStringLiteral("CancelButton"));
  Buttons->addWidget(FOKButton);
  Buttons->addWidget(FCancelButton);
  Layout->addLayout(Buttons);
  connect(FOKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

template <typename G>
QGroupBox* TPeakPrmTableOptDlg::CreateGroup(int AGroup, int AColumns) {
  // AGroup indexes both FGroups and Names, so it must lie in 0..GroupCount-1.
  TGroup& Group = FGroups[size_t(AGroup)];
  Group.Box = new QGroupBox(this);
  static constexpr const char* Names[GroupCount] = {"StatMomentsGroupBox", "PeakContourGroupBox", "PeakFrameGroupBox"};
  Group.Box->setObjectName(QString::fromLatin1(Names[AGroup]));
  Group.Box->setProperty("Tag", AGroup + 1);
  auto* Layout = new QVBoxLayout(Group.Box);
  Group.Master = new TMasterCheckBox(QString::fromLatin1(G::Caption), Group.Box);
  Group.Master->setObjectName(QStringLiteral("MasterCheck%1").arg(AGroup + 1));
  Layout->addWidget(Group.Master);
  auto* Grid = new QGridLayout;
  // Indented 16 pixels so the boxes sit under their master.
  Grid->setContentsMargins(16, 0, 0, 0);
  const int Count = int(G::Params.size());
  // Filled column by column.
  const int Rows = (Count + AColumns - 1) / AColumns;
  for (int K = 0; K < Count; ++K) {
    auto* Box = new QCheckBox(QString::fromLatin1(G::Params[size_t(K)].Caption), Group.Box);
    Box->setObjectName(QString::fromLatin1(G::Params[size_t(K)].Name));
    // With 5 params in 2 columns Rows is 3: boxes 0 to 2 fill column 0, boxes 3 and 4 rows 0 and 1
    // of column 1.
    Grid->addWidget(Box, K % Rows, K / Rows);
    Group.Checks.push_back(Box);
    // clicked fires for a user's click, not for setCheckState, so only real clicks update the
    // master here.
    connect(Box, &QCheckBox::clicked, this, [this, AGroup] {
      if (!FUpdating) UpdateMaster(AGroup);
    });
  }
  Layout->addLayout(Grid);
  Layout->addStretch();
  connect(Group.Master, &QCheckBox::clicked, this, [this, AGroup] { MasterClicked(AGroup); });
  return Group.Box;
}

void TPeakPrmTableOptDlg::MasterClicked(int AGroup) {
  if (FUpdating) return;
  TGroup& Group = FGroups[size_t(AGroup)];
  // After nextCheckState the master is checked or unchecked; this maps any other state to
  // unchecked.
  const Qt::CheckState State = Group.Master->checkState() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
  // Marks the group as being set by code so the boxes' handlers leave the master alone.
  FUpdating = true;
  for (QCheckBox* Box : Group.Checks) SetBoxState(Box, State);
  FUpdating = false;
}

void TPeakPrmTableOptDlg::UpdateMaster(int AGroup) {
  TGroup& Group = FGroups[size_t(AGroup)];
  // 3 of 5 boxes checked gives partly checked; 5 of 5 checked, 0 unchecked, which includes a group
  // with no boxes.
  const auto Checked = std::count_if(Group.Checks.begin(), Group.Checks.end(), [](QCheckBox* B) { return B->isChecked(); });
  Qt::CheckState State = Qt::PartiallyChecked;
  if (Checked == 0) State = Qt::Unchecked;
  else if (Checked == qsizetype(Group.Checks.size())) State = Qt::Checked;
  SetBoxState(Group.Master, State);
}

bool TPeakPrmTableOptDlg::GetCheck(int AGroup, int AType) const {
  const TGroup& Group = FGroups[size_t(AGroup)];
  // AType counts from 1; any type outside the group's boxes reads as unchecked.
  if (AType < 1 || AType > int(Group.Checks.size())) return false;
  return Group.Checks[size_t(AType - 1)]->isChecked();
}

void TPeakPrmTableOptDlg::SetCheck(int AGroup, int AType, bool AValue) {
  TGroup& Group = FGroups[size_t(AGroup)];
  // A type outside the group is ignored, and the master is left as it was.
  if (AType < 1 || AType > int(Group.Checks.size())) return;
  FUpdating = true;
  SetBoxState(Group.Checks[size_t(AType - 1)], AValue ? Qt::Checked : Qt::Unchecked);
  FUpdating = false;
  // The master is recomputed after each single box, so LoadFrom recomputes it once per box.
  UpdateMaster(AGroup);
}

bool TPeakPrmTableOptDlg::GetStatMomentsCheck(TStatMomentsParamType AType) const {
  return GetCheck(StatMomentsGroup, AType);
}
void TPeakPrmTableOptDlg::SetStatMomentsCheck(TStatMomentsParamType AType, bool AValue) {
  SetCheck(StatMomentsGroup, AType, AValue);
}
bool TPeakPrmTableOptDlg::GetPeakContourParamCheck(TPeakContourParamType AType) const {
  return GetCheck(PeakContourGroup, AType);
}
void TPeakPrmTableOptDlg::SetPeakContourParamCheck(TPeakContourParamType AType, bool AValue) {
  SetCheck(PeakContourGroup, AType, AValue);
}
bool TPeakPrmTableOptDlg::GetPeakFrameParamCheck(TPeakFrameParamType AType) const {
  return GetCheck(PeakFrameGroup, AType);
}
void TPeakPrmTableOptDlg::SetPeakFrameParamCheck(TPeakFrameParamType AType, bool AValue) {
  SetCheck(PeakFrameGroup, AType, AValue);
}

void TPeakPrmTableOptDlg::LoadFrom(const TDataPeakParamsVisibility& AVisibility) {
  // Each group's Params list gives the types to read, in the same order as its boxes.
  for (const auto& P : TStatMomentsGroup::Params) SetStatMomentsCheck(P.Type, AVisibility.GetStatMomentParamVisible(P.Type));
  for (const auto& P : TPeakContourGroup::Params)
    SetPeakContourParamCheck(P.Type, AVisibility.GetPeakContourParamVisible(P.Type));
  for (const auto& P : TPeakFrameGroup::Params) SetPeakFrameParamCheck(P.Type, AVisibility.GetPeakFrameParamVisible(P.Type));
}

void TPeakPrmTableOptDlg::SaveTo(TDataPeakParamsVisibility& AVisibility) const {
  for (const auto& P : TStatMomentsGroup::Params) AVisibility.SetStatMomentParamVisible(P.Type, GetStatMomentsCheck(P.Type));
  for (const auto& P : TPeakContourGroup::Params)
    AVisibility.SetPeakContourParamVisible(P.Type, GetPeakContourParamCheck(P.Type));
  for (const auto& P : TPeakFrameGroup::Params)
    AVisibility.SetPeakFrameParamVisible(P.Type, GetPeakFrameParamCheck(P.Type));
}

int TPeakPrmTableOptDlg::ShowModal(TDataPeakParamsVisibility* AVisibility) {
  // Without a visibility object the dialog is not shown.
  if (!AVisibility) return mrCancel;
  LoadFrom(*AVisibility);
  const int Result = Prompter().ExecDialog(*this);
  // Only OK writes back; any other result leaves the visibility object as it was.
  if (Result == mrOk) SaveTo(*AVisibility);
  return Result;
}

}  // namespace vlx
