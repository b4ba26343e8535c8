/*
 * Shows and applies the processing algorithms of the active part of a document, one row per step:
 * whole-curve smoothing, transformation, zone smoothing, base line and peak parameters. Each row
 * is a TFrameAlgInspector whose combo lists status entries with negative codes and the form's own
 * prototype algorithms by index. CurrentAlgorithm folds what the objects in scope use into one
 * state through TAlgAggregate; ResetRow copies that algorithm into the matching prototype, whose
 * editor frame the row then shows, and ApplyRow clones the prototype into every selected target
 * and reprocesses it. Data links only mark the window, and GlobalUpdate later rebuilds links,
 * rows, info line and problem list.
 */
#include "UAlgorithmsForm.h"

#include "UDataAlgorithmsPost.h"
#include "UDataAlgorithmsPre.h"
#include "UDataAlgorithmsTrans.h"
#include "UFormat.h"
#include "UPrompter.h"
#include "UQtUtils.h"
#include "UUndoManager.h"
#include "UVelorixOptions.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace vlx {

namespace {

using TCurrentAlgorithm = TAlgorithmInspectorForm::TCurrentAlgorithm;

// The header panel is 48 pixels square and the 32-pixel status image sits centred in it, leaving 8
// pixels around.
constexpr int CheckPanelSize = 48;
constexpr int CheckImageSize = 32;

// The status images, drawn once: a green disc with a tick (an algorithm is set), a grey ring with a
// dash (none, or nothing processed), an amber disc with three dots (the targets differ).
QPixmap CheckImage(const char* AName) {
  QPixmap Image(CheckImageSize, CheckImageSize);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  // Inset by 3 pixels on each side: the disc spans pixels 3 to 29, 26 across, so the ring's pen
  // still fits inside the image.
  const QRectF Disc(3, 3, CheckImageSize - 6, CheckImageSize - 6);
  const std::string_view Name(AName);
  // Names are compared by text, not by pointer; any name other than the normal and multi images
  // draws the grey ring.
  if (Name == SNormalCheckImage) {
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0x2e, 0x8b, 0x3e));
    P.drawEllipse(Disc);
    QPainterPath Tick;
    Tick.moveTo(9.5, 16.5);
    Tick.lineTo(14, 21);
    Tick.lineTo(22.5, 11);
    P.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.setBrush(Qt::NoBrush);
    P.drawPath(Tick);
  } else if (Name == SMultiCheckImage) {
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0xd9, 0x8c, 0x14));
    P.drawEllipse(Disc);
    P.setBrush(Qt::white);
    // Three dots 6 pixels apart on the disc's centre line, at x 10, 16 and 22, y 16.
    for (double X : {10.0, 16.0, 22.0}) P.drawEllipse(QPointF(X, 16), 2.2, 2.2);
  } else {
    P.setPen(QPen(QColor(0x90, 0x90, 0x90), 2.5));
    P.setBrush(Qt::NoBrush);
    P.drawEllipse(Disc.adjusted(1, 1, -1, -1));
    P.drawLine(QPointF(11, 16), QPointF(21, 16));
  }
  return Image;
}

// UpdateRow uses this only when there is no algorithm to show; any status not listed, a set one
// included, reads as not processed.
QString StatusText(int AStatus) {
  switch (AStatus) {
    case AlgStatusNone: return QString::fromUtf8(SAlgStatusNone);
    case AlgStatusDiffers: return QString::fromUtf8(SAlgStatusDiffers);
    case AlgStatusSmoothedSource: return QString::fromUtf8(SAlgStatusSmoothedSource);
    default: return QString::fromUtf8(SAlgStatusNotProcessed);
  }
}

// A zone taking its curves from the smoothed source gets the same green image as one with an
// algorithm set.
const char* StatusImage(int AStatus) {
  switch (AStatus) {
    case AlgStatusSet:
    case AlgStatusSmoothedSource: return SNormalCheckImage;
    case AlgStatusDiffers: return SMultiCheckImage;
    default: return SNoneCheckImage;
  }
}

// A row's state over several objects: the first sets it, every further one must agree (the same
// status and, with an algorithm, the same ParamString), else the targets differ.
class TAlgAggregate {
public:
  void Add(int AStatus, TDataAlgorithm* AAlgorithm) {
    // Once the targets differ the result stays so; further objects cannot change it.
    if (FResult.Status == AlgStatusDiffers) return;
    // Parameters are compared as their ParamString text; an object without an algorithm
    // contributes an empty string.
    std::string Param = AAlgorithm ? AAlgorithm->ParamString() : std::string();
    if (FEmpty) {
      FEmpty = false;
      FResult = {AAlgorithm, AStatus};
      FParam = std::move(Param);
    } else if (AStatus != FResult.Status || (AAlgorithm && Param != FParam)) {
      FResult = {nullptr, AlgStatusDiffers};
    }
  }
  void AddAlgorithm(TDataAlgorithm* AAlgorithm) {
    Add(AAlgorithm ? AlgStatusSet : AlgStatusNone, AAlgorithm);
  }
  // The zone smoothing: the zone's first own algorithm, or where its curves come from.
  void AddSmoothing(TDataZone& AZone) {
    TDataAlgorithmPreList& List = *AZone.AlgorithmsPreList();
    // Only the first algorithm of the zone's own list stands for the row; with none, the status
    // tells whether the zone uses the smoothed source.
    if (List.Count() > 0) Add(AlgStatusSet, List.Items(0));
    else Add(AZone.UseSmoothedSource() ? AlgStatusSmoothedSource : AlgStatusNone, nullptr);
  }
  // Not processed while nothing was added.
  TCurrentAlgorithm Result() const { return FResult; }

private:
  // FEmpty separates the first object added, which sets the result, from later ones, which can
  // only confirm or spoil it.
  bool FEmpty = true;
  TCurrentAlgorithm FResult;
  std::string FParam;
};

// Objects of the whole-curve side; the zone-side classes are in IsZoneScope. An active object of
// neither kind shows no row.
bool IsExpScope(TDataObject* AObject) {
  return dynamic_cast<TDataExpList*>(AObject) || dynamic_cast<TDataExp*>(AObject) ||
         dynamic_cast<TDataCurveSource*>(AObject);
}

bool IsZoneScope(TDataObject* AObject) {
  return dynamic_cast<TDataZoneList*>(AObject) || dynamic_cast<TDataZone*>(AObject) ||
         dynamic_cast<TDataExpZone*>(AObject) || dynamic_cast<TDataCurveZone*>(AObject);
}

// The experiment zone in view: the active one, or a curve zone's.
TDataExpZone* ExpZoneOf(TDataObject* AObject) {
  if (auto* EZ = dynamic_cast<TDataExpZone*>(AObject)) return EZ;
  if (auto* CZ = dynamic_cast<TDataCurveZone*>(AObject)) return CZ->OwnerExpZone();
  return nullptr;
}

// The curve zones of an experiment zone, then its average.
template <class F>
void ForEachCurveZone(TDataExpZone& AExpZone, F AWork) {
  // Source curves first in list order, the average last and only when the list has one.
  TDataCurveZoneList& Curves = *AExpZone.CurvesZone();
  for (int C = 0; C < Curves.Count(); ++C) AWork(Curves.Items(C));
  if (Curves.CurveAverage()) AWork(Curves.CurveAverage());
}

template <class T>
std::unique_ptr<T> CloneAs(const TDataAlgorithm& APrototype) {
  // A reference dynamic_cast throws std::bad_cast when the prototype is not a T.
  return CloneAlgorithmAs(dynamic_cast<const T&>(APrototype));
}

// Indexed by TAlgType, so the order must match the enumeration's; CreateRow names each row's frame
// from it.
const char* const RowObjectNames[AlgTypeCount] = {"FrameWholeSmoothing", "FrameTransformation", "FrameSmoothing",
                                                  "FrameBaseLine", "FramePeakParams"};

}  // namespace

// ---- TFrameAlgInspector ----

TFrameAlgInspector::TFrameAlgInspector(QWidget* AParent) : QFrame(AParent) {
  auto* Outer = new QVBoxLayout(this);
  Outer->setContentsMargins(0, 0, 0, 0);
  Outer->setSpacing(0);
  PanelAll = new QFrame(this);
  PanelAll->setObjectName(QStringLiteral("PanelAll"));
  static_cast<QFrame*>(PanelAll)->setFrameShape(QFrame::StyledPanel);
  Outer->addWidget(PanelAll);
  auto* AllLayout = new QVBoxLayout(PanelAll);
  AllLayout->setContentsMargins(2, 2, 2, 2);
  AllLayout->setSpacing(2);

  auto* Header = new QWidget(PanelAll);
  auto* HeaderLayout = new QHBoxLayout(Header);
  HeaderLayout->setContentsMargins(0, 0, 0, 0);
  PanelCheck = new QWidget(Header);
  PanelCheck->setObjectName(QStringLiteral("PanelCheck"));
  PanelCheck->setFixedSize(CheckPanelSize, CheckPanelSize);
  ImageCheck = new QLabel(PanelCheck);
  ImageCheck->setObjectName(QStringLiteral("ImageCheck"));
  // ImageCheck is placed by geometry over the whole fixed-size panel rather than by a layout, and
  // centres its pixmap there.
  ImageCheck->setGeometry(0, 0, CheckPanelSize, CheckPanelSize);
  ImageCheck->setAlignment(Qt::AlignCenter);
  ImageCheck->setAttribute(Qt::WA_TranslucentBackground);
  HeaderLayout->addWidget(PanelCheck);
  auto* Texts = new QVBoxLayout;
  Texts->setSpacing(0);
  PanelName = new QLabel(Header);
  PanelName->setObjectName(QStringLiteral("PanelName"));
  QFont Bold = PanelName->font();
  Bold.setBold(true);
  PanelName->setFont(Bold);
  PanelParams = new QLabel(Header);
  PanelParams->setObjectName(QStringLiteral("PanelParams"));
  Texts->addWidget(PanelName);
  Texts->addWidget(PanelParams);
  // Stretch factor 1 gives the caption and parameter texts all spare width, pushing the open
  // button to the right edge.
  HeaderLayout->addLayout(Texts, 1);
  SpeedButtonAlgOpen = new QToolButton(Header);
  SpeedButtonAlgOpen->setObjectName(QStringLiteral("SpeedButtonAlgOpen"));
  SpeedButtonAlgOpen->setAutoRaise(true);
  HeaderLayout->addWidget(SpeedButtonAlgOpen, 0, Qt::AlignVCenter);
  AllLayout->addWidget(Header);

  PanelAlgs = new QWidget(PanelAll);
  PanelAlgs->setObjectName(QStringLiteral("PanelAlgs"));
  auto* AlgsLayout = new QVBoxLayout(PanelAlgs);
  AlgsLayout->setContentsMargins(4, 0, 4, 4);
  ComboBoxAlgs = new QComboBox(PanelAlgs);
  ComboBoxAlgs->setObjectName(QStringLiteral("ComboBoxAlgs"));
  AlgsLayout->addWidget(ComboBoxAlgs);
  ScrollBoxFrame = new QScrollArea(PanelAlgs);
  ScrollBoxFrame->setObjectName(QStringLiteral("ScrollBoxFrame"));
  ScrollBoxFrame->setFrameShape(QFrame::NoFrame);
  ScrollBoxFrame->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBoxFrame->setWidgetResizable(true);
  // The editor area starts 1 pixel high; SetParamFrame sizes it to each editor and shrinks it back
  // when there is none. With the vertical bar off, the area grows instead of scrolling.
  ScrollBoxFrame->setFixedHeight(1);
  AlgsLayout->addWidget(ScrollBoxFrame);
  auto* Buttons = new QHBoxLayout;
  BitBtnApply = new QPushButton(QString::fromUtf8(SApplyCaption), PanelAlgs);
  BitBtnApply->setObjectName(QStringLiteral("BitBtnApply"));
  BitBtnApply->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  BitBtnReset = new QPushButton(QString::fromUtf8(SResetCaption), PanelAlgs);
  BitBtnReset->setObjectName(QStringLiteral("BitBtnReset"));
  BitBtnReset->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  Buttons->addStretch(1);
  Buttons->addWidget(BitBtnApply);
  Buttons->addSpacing(10);
  Buttons->addWidget(BitBtnReset);
  Buttons->addStretch(1);
  AlgsLayout->addLayout(Buttons);
  AllLayout->addWidget(PanelAlgs);

  // Only the user's choices are changes: the program selects entries silently.
  connect(ComboBoxAlgs, &QComboBox::currentIndexChanged, this, [this](int) { ParamChange(); });
  connect(SpeedButtonAlgOpen, &QToolButton::clicked, this, [this] { SpeedButtonAlgOpenClick(); });

  // Reset follows the unapplied changes; it starts as the Apply button is designed (enabled).
  FParamChanged = BitBtnApply->isEnabled();
  // SetParamChanged returns early when the value is unchanged, so the field and the Reset button
  // are set here directly to agree.
  BitBtnReset->setEnabled(FParamChanged);
  SetCheckImage(SNoneCheckImage);
  // The panel starts open, hence the up arrow and the hide hint; CreateRow then closes it through
  // SpeedButtonAlgOpenClick.
  SpeedButtonAlgOpen->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  SpeedButtonAlgOpen->setToolTip(QString::fromUtf8(SHideParamsHint));
}

// SetParamFrame(nullptr) unhooks the editor's OnParamChange from this frame and takes its widget
// back out of the scroll area, so destroying the frame neither deletes the editor nor leaves it
// calling into a destroyed object.
TFrameAlgInspector::~TFrameAlgInspector() {
  // The editor belongs to its algorithm, not to this frame.
  SetParamFrame(nullptr);
}

void TFrameAlgInspector::SetParamChanged(bool AValue) {
  if (AValue == FParamChanged) return;
  FParamChanged = AValue;
  BitBtnReset->setEnabled(AValue);
}

void TFrameAlgInspector::SetParamFrame(TFrameAlgParams* AValue) {
  if (AValue == FParamFrame) return;
  if (FParamFrame) {
    FParamFrame->OnParamChange = nullptr;
    // takeWidget hands the old editor back first: QScrollArea deletes a widget it holds when a new
    // one replaces it or when the area itself is destroyed.
    if (ScrollBoxFrame->widget()) ScrollBoxFrame->takeWidget();
  }
  FParamFrame = AValue;
  if (AValue) {
    if (auto* W = dynamic_cast<QWidget*>(AValue)) {
      // The area is as tall as the editor asks plus 8 pixels, for example 128 for a size hint of
      // 120.
      ScrollBoxFrame->setFixedHeight(W->sizeHint().height() + 8);
      ScrollBoxFrame->setWidget(W);
      W->show();
    } else {
      // An editor that is not a widget keeps the area collapsed but still reports its changes.
      ScrollBoxFrame->setFixedHeight(1);
    }
    // Every control change, whichever control it is, goes on as one change of the row.
    AValue->OnParamChange = [this](const TAlgParamControl&) { ParamChange(); };
  } else {
    ScrollBoxFrame->setFixedHeight(1);
  }
  // updateGeometry lets the enclosing layouts take up the new height.
  updateGeometry();
}

void TFrameAlgInspector::ParamChange() {
  // The row's owner is told first; updateGeometry then lets a changed editor height take effect.
  if (OnParamChange) OnParamChange(this);
  updateGeometry();
}

void TFrameAlgInspector::SpeedButtonAlgOpenClick() {
  // isHidden reads the panel's own flag, so the toggle works even before the window is shown, when
  // isVisible would be false.
  const bool Open = PanelAlgs->isHidden();
  PanelAlgs->setVisible(Open);
  // FGlyphName records which arrow the button now shows.
  FGlyphName = Open ? SAlgUpGlyph : SAlgDownGlyph;
  SpeedButtonAlgOpen->setIcon(style()->standardIcon(Open ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
  SpeedButtonAlgOpen->setToolTip(QString::fromUtf8(Open ? SHideParamsHint : SOpenParamsHint));
  updateGeometry();
}

bool TFrameAlgInspector::AlgsOpen() const { return !PanelAlgs->isHidden(); }

void TFrameAlgInspector::AddEntry(const QString& AText, int ACode) {
  // The blocker keeps both the combo's automatic selection of a first item and the restore below
  // from reaching ParamChange.
  const QSignalBlocker Silent(ComboBoxAlgs);
  const int Selected = ComboBoxAlgs->currentIndex();
  ComboBoxAlgs->addItem(AText, ACode);
  // A list starts without a selection, as it was.
  ComboBoxAlgs->setCurrentIndex(Selected);
}

int TFrameAlgInspector::SelectedCode() const {
  const int I = ComboBoxAlgs->currentIndex();
  // Entries carry their codes as item data; with no entry selected the code is AlgStatusDiffers,
  // which keeps Apply disabled.
  return I < 0 ? AlgStatusDiffers : ComboBoxAlgs->itemData(I).toInt();
}

void TFrameAlgInspector::SelectCode(int ACode) {
  const QSignalBlocker Silent(ComboBoxAlgs);
  // findData gives -1 for a code with no entry, such as AlgStatusDiffers or a prototype index of
  // -1, which clears the selection; SelectedCode then reads it back as AlgStatusDiffers.
  ComboBoxAlgs->setCurrentIndex(ComboBoxAlgs->findData(ACode));
}

void TFrameAlgInspector::SetCheckImage(const char* AName) {
  // The image is redrawn on each call and its name kept in FCheckImageName.
  FCheckImageName = AName;
  ImageCheck->setPixmap(CheckImage(AName));
}

void TFrameAlgInspector::keyPressEvent(QKeyEvent* AEvent) {
  // Return or Enter applies and Escape resets, only while the editing panel is open and the button
  // is enabled; every other key goes on to QFrame.
  if (AlgsOpen()) {
    QPushButton* Button = nullptr;
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) Button = BitBtnApply;
    else if (AEvent->key() == Qt::Key_Escape) Button = BitBtnReset;
    if (Button && Button->isEnabled()) {
      Button->click();
      return;
    }
  }
  QFrame::keyPressEvent(AEvent);
}

// ---- TAlgorithmInspectorForm ----

TAlgorithmInspectorForm::TAlgorithmInspectorForm(QWidget* AParent)
    : TVelorixChildForm(QString::fromLatin1(SAlgorithmInspectorFormName), AParent) {
  setWindowTitle(QString::fromUtf8(SAlgorithmInspectorCaption));
  ViewMenu()->menuAction()->setVisible(false);

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  auto* Info = new QFrame(this);
  Info->setObjectName(QStringLiteral("PanelInfo"));
  Info->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Info->setFixedHeight(25);
  PanelInfo = Info;
  auto* InfoLayout = new QHBoxLayout(PanelInfo);
  InfoLayout->setContentsMargins(1, 1, 1, 1);
  LabelInfo = new QLabel(PanelInfo);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  LabelInfo->setAlignment(Qt::AlignCenter);
  // A minimum width of 1 lets the label shrink below its text; ShowInfoText cuts the text to fit
  // instead.
  LabelInfo->setMinimumWidth(1);
  InfoLayout->addWidget(LabelInfo);
  Layout->addWidget(PanelInfo);

  // The window scrolls up and down, never sideways.
  auto* Scroll = new QScrollArea(this);
  Scroll->setObjectName(QStringLiteral("ScrollBoxMain"));
  Scroll->setFrameShape(QFrame::NoFrame);
  Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Scroll->setWidgetResizable(true);
  auto* Content = new QWidget;
  auto* ContentLayout = new QVBoxLayout(Content);
  ContentLayout->setContentsMargins(0, 0, 0, 0);
  ContentLayout->setSpacing(0);

  PanelRecalc = new QWidget(Content);
  PanelRecalc->setObjectName(QStringLiteral("PanelRecalc"));
  auto* RecalcLayout = new QHBoxLayout(PanelRecalc);
  RecalcLayout->setContentsMargins(0, 0, 0, 0);
  ButtonProblems = new QToolButton(PanelRecalc);
  ButtonProblems->setObjectName(QStringLiteral("ButtonProblems"));
  ButtonProblems->setText(QString::fromUtf8(SProblemsCaption));
  ButtonProblems->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
  ButtonProblems->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ButtonProblems->setAutoRaise(true);
  ButtonProblems->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  RecalcLayout->addWidget(ButtonProblems);
  ContentLayout->addWidget(PanelRecalc);
  ButtonProblems->hide();
  // The problems button and its panel stay hidden until UpdateProblems finds a curve zone in
  // error.
  PanelRecalc->hide();

  PanelMain = new QWidget(Content);
  PanelMain->setObjectName(QStringLiteral("PanelMain"));
  auto* MainLayout = new QVBoxLayout(PanelMain);
  MainLayout->setContentsMargins(0, 0, 0, 0);
  MainLayout->setSpacing(0);
  ContentLayout->addWidget(PanelMain);
  // Rows are created in TAlgType order, so the panel shows them top to bottom in that order.
  for (int R = 0; R < AlgTypeCount; ++R) CreateRow(TAlgType(R));

  PanelMultiApply = new QWidget(Content);
  PanelMultiApply->setObjectName(QStringLiteral("PanelMultiApply"));
  auto* MultiLayout = new QHBoxLayout(PanelMultiApply);
  MultiLayout->setContentsMargins(4, 4, 4, 4);
  BitBtnApplyAll = new QPushButton(QString::fromUtf8(SApplyAllCaption), PanelMultiApply);
  BitBtnApplyAll->setObjectName(QStringLiteral("BitBtnApplyAll"));
  BitBtnApplyAll->setIcon(style()->standardIcon(QStyle::SP_DialogYesToAllButton));
  BitBtnApplyAll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  MultiLayout->addWidget(BitBtnApplyAll);
  ContentLayout->addWidget(PanelMultiApply);
  BitBtnApplyAll->hide();
  // The Apply all panel appears only when UpdateApplyAll finds a visible row whose Apply button is
  // enabled.
  PanelMultiApply->hide();
  ContentLayout->addStretch(1);
  Scroll->setWidget(Content);
  Layout->addWidget(Scroll, 1);

  connect(ButtonProblems, &QToolButton::clicked, this, [this] { Guarded([this] { ButtonProblemsClick(); }); });
  connect(BitBtnApplyAll, &QPushButton::clicked, this, [this] { BitBtnApplyAllClick(); });

  // Changes only mark the window: it is rebuilt once at the next idle run.
  auto Mark = [this](auto&&...) { SetNeedUpdate(true); };
  // The generic lambda takes whatever arguments each event passes and ignores them.
  FDataLinkStore.OnEndUpdate = Mark;
  FDataLinkStore.OnActiveObjectChange = Mark;
  FDataLinkExpSource.OnItemAdd = Mark;
  FDataLinkExpSource.OnItemDelete = Mark;
  FDataLinkExpSource.OnAlgorithmsPreListChange = Mark;
  // The whole-curve row's state and targets; without zones nothing else would tell.
  FDataLinkExpSource.OnProcessedChange = Mark;
  FDataLinkExpSource.OnSelectedChange = Mark;
  FDataLinkZones.OnItemAdd = Mark;
  FDataLinkZones.OnItemDelete = Mark;
  FDataLinkZones.OnEndUpdate = Mark;
  FDataLinkZones.OnActiveZoneIndexChange = Mark;
  FDataLinkZones.OnItemSelectedChange = Mark;
  FDataLinkZones.OnItemAlgorithmsPreListChange = Mark;
  FDataLinkZones.OnItemUseSmoothedSourceChange = Mark;
  // A renamed zone only changes the info line, so that is redrawn at once instead of marking the
  // whole window.
  FDataLinkZones.OnItemNameChange = [this](TDataLinkList*, int) { UpdateInfo(); };

  SetMinTrackSize(280, 230);
  SetMaxTrackSize(300, 0);
}

TAlgorithmInspectorForm::~TAlgorithmInspectorForm() {
  // The per-object links are destroyed first, then each row's editor is detached before the row's
  // prototypes are destroyed.
  ClearLinkLists();
  // The editors belong to the prototypes: they leave their rows before either goes.
  for (TFrameRec& Rec : FFrames) {
    if (Rec.Frame) Rec.Frame->SetParamFrame(nullptr);
    Rec.Algs.clear();
  }
}

const char* TAlgorithmInspectorForm::RowCaption(TAlgType ARow) {
  switch (ARow) {
    case atWholeSmoothing: return SRowWholeSmoothing;
    case atTransformation: return SRowTransformation;
    case atSmoothing: return SRowSmoothing;
    case atBaseLine: return SRowBaseLine;
    case atPeakParams: return SRowPeakParams;
  }
  // Reached only for a value outside the enumeration.
  return "";
}

void TAlgorithmInspectorForm::CreateRow(TAlgType ARow) {
  auto* F = new TFrameAlgInspector(PanelMain);
  F->setObjectName(QString::fromLatin1(RowObjectNames[ARow]));
  PanelMain->layout()->addWidget(F);
  FFrames[ARow].Frame = F;
  // Hidden until GlobalUpdate decides the row applies to the active object.
  F->PanelAll->hide();
  F->PanelName->setText(QString::fromUtf8(RowCaption(ARow)));
  // Disables Reset, which the frame's constructor left enabled.
  F->SetParamChanged(false);
  F->OnParamChange = [this, ARow](TFrameAlgInspector*) { Guarded([this, ARow] { RowParamChange(ARow); }); };
  connect(F->BitBtnReset, &QPushButton::clicked, this, [this, ARow] { Guarded([this, ARow] { ResetRow(ARow); }); });
  connect(F->BitBtnApply, &QPushButton::clicked, this, [this, ARow] { ApplyButtonClick(ARow); });
  // Every row starts with its editing panel closed.
  F->SpeedButtonAlgOpenClick();
  // The None entry comes first; its code is AlgStatusNone, not an index.
  F->AddEntry(QString::fromUtf8(SAlgStatusNone), AlgStatusNone);
  switch (ARow) {
    case atWholeSmoothing:
    case atSmoothing:
      AddPrototype(ARow, std::make_unique<TAlgPreRectangleSmooth>());
      AddPrototype(ARow, std::make_unique<TAlgPreTriangleSmooth>());
      AddPrototype(ARow, std::make_unique<TAlgPreSquareSmooth>());
      AddPrototype(ARow, std::make_unique<TAlgPreSavitzkyGolaySmooth>());
      break;
    case atTransformation: AddPrototype(ARow, std::make_unique<TAlgTransInversion>()); break;
    case atBaseLine:
      AddPrototype(ARow, std::make_unique<TAlgPostZeroBaseLine>());
      AddPrototype(ARow, std::make_unique<TAlgPostLinearBaseLine>());
      AddPrototype(ARow, std::make_unique<TAlgPostSplineBaseLine>());
      break;
    case atPeakParams: AddPrototype(ARow, std::make_unique<TAlgPostPeakParams>()); break;
  }
  // Only the zone smoothing row can take its curves from the whole-curve smoothing; its entries
  // then read None, smoothed source, and the four smoothers with codes 0 to 3.
  if (ARow == atSmoothing) F->AddEntry(QString::fromUtf8(SAlgStatusSmoothedSource), AlgStatusSmoothedSource);
  const auto& Algs = FFrames[ARow].Algs;
  // Prototype entries carry their index in Algs as code, so a code of 0 or more names a prototype
  // of this row.
  for (size_t I = 0; I < Algs.size(); ++I) F->AddEntry(ToQ(Algs[I]->Name()), int(I));
}

void TAlgorithmInspectorForm::AddPrototype(TAlgType ARow, std::unique_ptr<TDataAlgorithm> AAlgorithm) {
  AAlgorithm->Reset();
  FFrames[ARow].Algs.push_back(std::move(AAlgorithm));
}

void TAlgorithmInspectorForm::ClearLinkLists() {
  FDataLinkZoneCurves.clear();
  FDataLinkZoneExps.clear();
}

void TAlgorithmInspectorForm::WatchDataSource(TDataLink& ALink) {
  ALink.OnDataSourceChange = [this](TDataLink* ALinkChanged) {
    // Only a link left without a source marks the window; switching to another object does not.
    if (!ALinkChanged->DataSource()) SetNeedUpdate(true);
  };
}

TDataObject* TAlgorithmInspectorForm::ActiveObject() const {
  TDataStore* S = Store();
  return S ? S->ActiveObject() : nullptr;
}

bool TAlgorithmInspectorForm::RowVisible(TAlgType ARow) const { return !FFrames[ARow].Frame->PanelAll->isHidden(); }

void TAlgorithmInspectorForm::DetachDocument() {
  ClearLinkLists();
  FDataLinkStore.SetDataSource(nullptr);
  FDataLinkExpSource.SetDataSource(nullptr);
  FDataLinkZones.SetDataSource(nullptr);
  // Rows are only hidden; their prototypes and any edits stay in place.
  for (TFrameRec& Rec : FFrames) Rec.Frame->PanelAll->hide();
  FErrorsList.clear();
  ButtonProblems->hide();
  PanelRecalc->hide();
  UpdateInfo();
  UpdateApplyAll();
}

void TAlgorithmInspectorForm::GlobalUpdate() {
  // The links of the previous document's zones are dropped before new ones are made for the
  // current one.
  ClearLinkLists();
  std::array<bool, AlgTypeCount> Visible{};
  TDataStore* S = CurrentDataStore();
  FDataLinkStore.SetDataSource(S);
  FDataLinkExpSource.SetDataSource(S ? S->ExpSource() : nullptr);
  FDataLinkZones.SetDataSource(S ? S->Zones() : nullptr);
  if (S) {
    // FNeedReset makes UpdateRow reset every visible row, even one with unapplied edits, so edits
    // made against the earlier state do not survive.
    FNeedReset = true;
    auto Mark = [this](auto&&...) { SetNeedUpdate(true); };
    TDataZoneList& Zones = *S->Zones();
    for (int Z = 0; Z < Zones.Count(); ++Z) {
      TDataExpZoneList& ExpZones = *Zones.Items(Z)->ExpZoneList();
      for (int E = 0; E < ExpZones.Count(); ++E) {
        TDataExpZone* EZ = ExpZones.Items(E);
        // One link per experiment zone and one per curve zone including the average: 2 zones with
        // 2 experiments each and 4 curves each give 4 experiment-zone links and 4 × 5 = 20 curve
        // links.
        auto& L = *FDataLinkZoneExps.emplace_back(std::make_unique<TDataLinkExpZone>());
        L.OnSelectedChange = Mark;
        L.OnProcessedChange = Mark;
        L.OnAlgBaseLineChange = Mark;
        L.OnAlgPeakParamsChange = Mark;
        L.OnEndUpdate = Mark;
        // WatchDataSource is hooked before SetDataSource, so the link reports losing its source
        // from the start.
        WatchDataSource(L);
        L.SetDataSource(EZ);
        ForEachCurveZone(*EZ, [&](TDataCurveZone* CZ) {
          auto& CL = *FDataLinkZoneCurves.emplace_back(std::make_unique<TDataLinkCurveZone>());
          CL.OnSelectedChange = Mark;
          CL.OnProcessedChange = Mark;
          CL.OnEndUpdate = Mark;
          WatchDataSource(CL);
          CL.SetDataSource(CZ);
        });
      }
    }
    TDataObject* Active = S->ActiveObject();
    if (IsZoneScope(Active) && Zones.Count() > 0) {
      // A zone-side object shows the four zone rows and a whole-curve object only the whole-curve
      // row; either needs at least one zone or experiment to exist.
      for (int R = atTransformation; R < AlgTypeCount; ++R) Visible[size_t(R)] = true;
    } else if (IsExpScope(Active) && S->ExpSource()->Count() > 0) {
      Visible[atWholeSmoothing] = true;
    }
  }
  // Info and problems are refreshed before the rows, whose resets also update the Apply all panel.
  UpdateInfo();
  UpdateProblems();
  for (int R = 0; R < AlgTypeCount; ++R) {
    // Hidden rows are not updated, so their prototypes keep whatever state they had.
    FFrames[size_t(R)].Frame->PanelAll->setVisible(Visible[size_t(R)]);
    if (Visible[size_t(R)]) UpdateRow(TAlgType(R));
  }
  UpdateApplyAll();
}

TAlgorithmInspectorForm::TCurrentAlgorithm TAlgorithmInspectorForm::CurrentAlgorithm(TAlgType ARow) const {
  TAlgAggregate Agg;
  TDataObject* Active = ActiveObject();
  // With no active object the aggregate stays empty, which reads as not processed.
  if (!Active) return Agg.Result();
  if (IsExpScope(Active)) {
    TDataExpList* Exps = ExpList();
    // On the whole-curve side only the whole-curve row has a state, and only once the experiment
    // list has been processed at all.
    if (ARow == atWholeSmoothing && Exps && Exps->Processed() != csUnchecked) {
      TDataAlgorithmPreList& List = *Exps->AlgorithmsPreList();
      Agg.AddAlgorithm(List.Count() > 0 ? List.Items(0) : nullptr);
    }
    return Agg.Result();
  }
  if (ARow == atWholeSmoothing) return Agg.Result();
  const bool ZoneStep = ARow == atTransformation || ARow == atSmoothing;
  auto AddZone = [&](TDataZone& AZone) {
    // Objects never processed are left out: they neither set the state nor make it differ. With
    // zone A processed using a smoother and zone B unchecked, the row shows A's smoother.
    if (AZone.Processed() == csUnchecked) return;
    if (ARow == atTransformation) Agg.AddAlgorithm(AZone.AlgTrans());
    else Agg.AddSmoothing(AZone);
  };
  auto AddExpZone = [&](TDataExpZone& AExpZone) {
    if (AExpZone.Processed() == csUnchecked) return;
    // Base line and peak parameters are read from each experiment zone, not from the zone.
    Agg.AddAlgorithm(ARow == atBaseLine ? AExpZone.AlgBaseLine() : AExpZone.AlgPeakParams());
  };
  auto AddExpZonesOf = [&](TDataZone& AZone) {
    TDataExpZoneList& ExpZones = *AZone.ExpZoneList();
    for (int E = 0; E < ExpZones.Count(); ++E) AddExpZone(*ExpZones.Items(E));
  };
  if (auto* Zones = dynamic_cast<TDataZoneList*>(Active)) {
    for (int Z = 0; Z < Zones->Count(); ++Z) {
      if (ZoneStep) AddZone(*Zones->Items(Z));
      else AddExpZonesOf(*Zones->Items(Z));
    }
  } else if (auto* Zone = dynamic_cast<TDataZone*>(Active)) {
    if (ZoneStep) AddZone(*Zone);
    else AddExpZonesOf(*Zone);
  } else if (TDataExpZone* EZ = ExpZoneOf(Active)) {
    // From an experiment zone or a curve zone, the transformation and smoothing rows look at the
    // owning zone.
    if (!ZoneStep) AddExpZone(*EZ);
    else if (TDataZone* Z = EZ->OwnerZone()) AddZone(*Z);
  }
  return Agg.Result();
}

bool TAlgorithmInspectorForm::HasTargets(TAlgType ARow) const {
  TDataExpList* Exps = ExpList();
  TDataZoneList* Zones = ZoneList();
  switch (ARow) {
    case atWholeSmoothing: return Exps && Exps->Selected() == csChecked;
    case atTransformation:
    case atSmoothing:
      // With the zone list active, the transformation and smoothing rows have targets when the
      // whole experiment list is checked; otherwise any checked zone will do.
      if (dynamic_cast<TDataZoneList*>(ActiveObject())) return Exps && Exps->Selected() == csChecked;
      if (!Zones) return false;
      for (int Z = 0; Z < Zones->Count(); ++Z)
        if (Zones->Items(Z)->Selected() == csChecked) return true;
      return false;
    case atBaseLine:
    case atPeakParams:
      // Base line and peak parameters target experiment zones, so one checked experiment zone in
      // any zone is enough.
      if (!Zones) return false;
      for (int Z = 0; Z < Zones->Count(); ++Z) {
        TDataExpZoneList& ExpZones = *Zones->Items(Z)->ExpZoneList();
        for (int E = 0; E < ExpZones.Count(); ++E)
          if (ExpZones.Items(E)->Selected() == csChecked) return true;
      }
      return false;
  }
  return false;
}

int TAlgorithmInspectorForm::PrototypeIndex(TAlgType ARow, const TDataAlgorithm& AAlgorithm) const {
  const auto& Algs = FFrames[ARow].Algs;
  // By the class itself: a Savitzky-Golay filter is not just any window smoother.
  for (size_t I = 0; I < Algs.size(); ++I)
    if (&Algs[I]->GetClassInfo() == &AAlgorithm.GetClassInfo()) return int(I);
  // No prototype of that class gives -1, and ResetRow then selects no entry.
  return -1;
}

int TAlgorithmInspectorForm::SelectedCurvesCount() const {
  int Count = 0;
  // While curve-zone links exist the count is of selected curve zones, averages included;
  // otherwise it is of experiments whose selection is fully checked.
  if (!FDataLinkZoneCurves.empty()) {
    for (const auto& L : FDataLinkZoneCurves)
      if (TDataCurveZone* CZ = L->DataSourceCurveZone(); CZ && CZ->Selected()) ++Count;
    return Count;
  }
  if (TDataExpList* Exps = ExpList())
    for (int E = 0; E < Exps->Count(); ++E)
      if (Exps->Items(E)->Selected() == csChecked) ++Count;
  return Count;
}

void TAlgorithmInspectorForm::UpdateRow(TAlgType ARow) {
  const TCurrentAlgorithm Current = CurrentAlgorithm(ARow);
  TFrameAlgInspector& F = *FFrames[ARow].Frame;
  // A negative status or no algorithm shows the status text; otherwise the algorithm's parameters,
  // with its name as tooltip.
  if (Current.Status < 0 || !Current.Algorithm) {
    F.PanelParams->setText(StatusText(Current.Status));
    F.PanelParams->setToolTip(QString());
  } else {
    F.PanelParams->setText(ToQ(Current.Algorithm->ParamString()));
    F.PanelParams->setToolTip(ToQ(Current.Algorithm->Name()));
  }
  F.SetCheckImage(StatusImage(Current.Status));
  // A row with unapplied edits keeps them through updates, unless a rebuild set FNeedReset.
  if (!F.ParamChanged() || FNeedReset) ResetRow(ARow);
}

void TAlgorithmInspectorForm::ResetRow(TAlgType ARow) {
  TFrameRec& Rec = FFrames[ARow];
  const TCurrentAlgorithm Current = CurrentAlgorithm(ARow);
  // The status code is the entry to select when no algorithm is set: None selects the None entry,
  // smoothed source its own entry, and differs selects nothing.
  Rec.ResetIndex = Current.Status;
  // AIndex is cleared so that, for a selected code other than it, RowParamChange below resets the
  // chosen prototype before the editor shows it.
  Rec.AIndex = AlgStatusNotProcessed;
  if (Current.Status == AlgStatusSet && Current.Algorithm) {
    Rec.ResetIndex = PrototypeIndex(ARow, *Current.Algorithm);
    if (Rec.ResetIndex >= 0) {
      TDataAlgorithm& Proto = *Rec.Algs[size_t(Rec.ResetIndex)];
      // Assign copies the target's parameters into the prototype, so the editor opens on what the
      // targets use; edits change only the prototype until Apply.
      Proto.Assign(*Current.Algorithm);
      Proto.Reset();
    }
  }
  Rec.Frame->SelectCode(Rec.ResetIndex);
  RowParamChange(ARow);
  // RowParamChange may have marked the row changed; a freshly reset row has nothing unapplied, so
  // the mark is cleared last.
  Rec.Frame->SetParamChanged(false);
  // Only a chosen entry can be applied: without one ("Differs", "Not processed") there is nothing to
  // apply, and applying "no algorithm" would wipe what the targets use.
  Rec.Frame->BitBtnApply->setEnabled(HasTargets(ARow) && Rec.Frame->SelectedCode() != AlgStatusDiffers);
  // Apply all may need to appear or vanish whenever a row's Apply button changes.
  UpdateApplyAll();
}

void TAlgorithmInspectorForm::RowParamChange(TAlgType ARow) {
  TFrameRec& Rec = FFrames[ARow];
  const int A = Rec.Frame->SelectedCode();
  bool Changed = true;
  // The same code again means the user edited parameters, so Changed stays true.
  if (A != Rec.AIndex) {
    // Another choice: the edits of the one left are dropped, and the one chosen shows its own
    // values (its editor may only now have been created).
    if (Rec.AIndex >= 0) Rec.Algs[size_t(Rec.AIndex)]->Reset();
    if (A >= 0) Rec.Algs[size_t(A)]->Reset();
    // Choosing back the entry the row was reset to counts as unchanged: with ResetIndex 3,
    // choosing 1 marks the row changed and choosing 3 again clears the mark.
    Changed = A != Rec.ResetIndex;
  }
  Rec.Frame->SetParamChanged(Changed);
  // Status entries have negative codes and show no editor; a prototype's frame comes from its
  // GetParamFrame.
  Rec.Frame->SetParamFrame(A >= 0 ? Rec.Algs[size_t(A)]->GetParamFrame() : nullptr);
  Rec.AIndex = A;
  // Apply needs a target and a chosen entry; None counts as chosen and clears the targets'
  // algorithm.
  Rec.Frame->BitBtnApply->setEnabled(HasTargets(ARow) && A != AlgStatusDiffers);
  UpdateApplyAll();
}

void TAlgorithmInspectorForm::UpdateApplyAll() {
  bool Any = false;
  for (const TFrameRec& Rec : FFrames)
    if (!Rec.Frame->PanelAll->isHidden() && Rec.Frame->BitBtnApply->isEnabledTo(Rec.Frame)) Any = true;
  PanelMultiApply->setVisible(Any);
  BitBtnApplyAll->setVisible(Any);
}

bool TAlgorithmInspectorForm::ApplyRow(TAlgType ARow) {
  TFrameRec& Rec = FFrames[ARow];
  const int A = Rec.Frame->SelectedCode();
  // With nothing selected nothing is applied, and the false result keeps the caller from recording
  // an undo step.
  if (A == AlgStatusDiffers) return false;
  const TDataAlgorithm* Proto = nullptr;
  if (A >= 0) {
    TDataAlgorithm& P = *Rec.Algs.at(size_t(A));
    try {
      // The prototype's Apply runs before any target is touched; if it throws, the message is
      // shown and the targets keep their algorithms.
      P.Apply();
    } catch (const std::exception& E) {
      ShowErrorMessage(E);
      return false;
    }
    // With the None or smoothed-source entry Proto stays null, and ApplyToTargets removes the
    // targets' algorithm.
    Proto = &P;
  }
  // What was applied before a failure stays applied: the caller records it.
  try {
    ApplyToTargets(ARow, A, Proto);
  } catch (const std::exception& E) {
    ShowErrorMessage(E);
  }
  // The row is read back from the targets, so it shows what was actually applied.
  ResetRow(ARow);
  // True even when a target failed, because some targets may already have changed.
  return true;
}

void TAlgorithmInspectorForm::ApplyToTargets(TAlgType ARow, int ACode, const TDataAlgorithm* APrototype) {
  TDataExpList* Exps = ExpList();
  TDataZoneList* Zones = ZoneList();
  const int ZoneCount = Zones ? Zones->Count() : 0;
  switch (ARow) {
    case atWholeSmoothing: {
      if (!Exps) return;
      TDataAlgorithmPreList& List = *Exps->AlgorithmsPreList();
      // The experiment list's pre-processing list is replaced by a single clone, or left empty for
      // None.
      List.Clear();
      if (APrototype) List.AddOwned(CloneAlgorithm(*APrototype));
      // A failure is held back until the dependent zones below have been reprocessed, then
      // rethrown.
      std::exception_ptr Failure;
      try {
        Exps->ProcessDataPre();
      } catch (...) {
        Failure = std::current_exception();
      }
      // The zones that take their curves from the whole-curve smoothing follow it, also when a
      // curve could not be smoothed: their curve zones then record why.
      for (int Z = 0; Z < ZoneCount; ++Z) {
        TDataZone& Zone = *Zones->Items(Z);
        if (Zone.UseSmoothedSource() && Zone.AlgorithmsPreList()->Count() == 0) {
          Zone.ProcessData();
        }
      }
      if (Failure) std::rethrow_exception(Failure);
      break;
    }
    case atTransformation:
      for (int Z = 0; Z < ZoneCount; ++Z) {
        TDataZone& Zone = *Zones->Items(Z);
        // Only checked zones change; each first loses its transformation, then gets its own clone,
        // then is reprocessed.
        if (Zone.Selected() != csChecked) continue;
        Zone.SetAlgTrans(nullptr);
        if (APrototype) Zone.SetAlgTrans(CloneAs<TDataAlgorithmTrans>(*APrototype));
        Zone.ProcessData();
      }
      break;
    case atSmoothing:
      for (int Z = 0; Z < ZoneCount; ++Z) {
        TDataZone& Zone = *Zones->Items(Z);
        if (Zone.Selected() != csChecked) continue;
        Zone.AlgorithmsPreList()->Clear();
        Zone.SetUseSmoothedSource(false);
        // With no prototype the entry code decides: the smoothed-source entry sets
        // UseSmoothedSource and None leaves it false; a prototype gives the zone its own clone
        // with UseSmoothedSource false.
        if (!APrototype) Zone.SetUseSmoothedSource(ACode == AlgStatusSmoothedSource);
        else Zone.AlgorithmsPreList()->AddOwned(CloneAlgorithm(*APrototype));
        Zone.ProcessData();
      }
      break;
    case atBaseLine:
    case atPeakParams:
      for (int Z = 0; Z < ZoneCount; ++Z) {
        TDataExpZoneList& ExpZones = *Zones->Items(Z)->ExpZoneList();
        for (int E = 0; E < ExpZones.Count(); ++E) {
          TDataExpZone& EZ = *ExpZones.Items(E);
          if (EZ.Selected() != csChecked) continue;
          std::unique_ptr<TDataAlgorithmPost> Clone;
          // A null clone, for None, removes the algorithm from the experiment zone.
          if (APrototype) Clone = CloneAs<TDataAlgorithmPost>(*APrototype);
          if (ARow == atBaseLine) {
            EZ.SetAlgBaseLine(std::move(Clone));
            // Processing restarts at the step that changed: from the base line, or from the peak
            // parameters only.
            EZ.ProcessDataFrom(aptBaseLine);
          } else {
            EZ.SetAlgPeakParams(std::move(Clone));
            EZ.ProcessDataFrom(aptPeakParams);
          }
        }
      }
      break;
  }
}

void TAlgorithmInspectorForm::ApplyAutoClearSelection() {
  if (!TVelorixOptions::Instance().AutoClearSelection()) return;
  // Clears the selection of the whole experiment list, not only of the targets just applied.
  if (TDataExpList* Exps = ExpList()) Exps->SetSelected(csUnchecked);
}

void TAlgorithmInspectorForm::RememberUndo(const std::string& AText) {
  // Undo texts read as the window caption, a colon and the action.
  if (TUndoManager* Manager = UndoManager()) Manager->Remember(FromQ(Caption()) + ": " + AText);
}

void TAlgorithmInspectorForm::ApplyButtonClick(TAlgType ARow) {
  Guarded([this, ARow] {
    if (!ApplyRow(ARow)) return;
    ApplyAutoClearSelection();
    // The action is the row's caption and SApplyPressed joined by a dot.
    RememberUndo(std::string(RowCaption(ARow)) + "." + SApplyPressed);
  });
}

void TAlgorithmInspectorForm::BitBtnApplyAllClick() {
  bool Applied = false;
  for (int R = 0; R < AlgTypeCount; ++R) {
    TFrameAlgInspector& F = *FFrames[size_t(R)].Frame;
    // The same condition as UpdateApplyAll: visible rows whose Apply button is enabled.
    if (F.PanelAll->isHidden() || !F.BitBtnApply->isEnabledTo(&F)) continue;
    // A row that fails has said why; the others still apply.
    Guarded([&] { Applied = ApplyRow(TAlgType(R)) || Applied; });
  }
  // Undo and selection clearing happen once for all rows, and only if at least one row applied.
  if (!Applied) return;
  Guarded([this] {
    ApplyAutoClearSelection();
    RememberUndo(SApplyAllPressed);
  });
}

// ---- info line and problems ----

void TAlgorithmInspectorForm::UpdateInfo() {
  TDataObject* Active = ActiveObject();
  if (!Active) {
    FInfoText.clear();
    ShowInfoText();
    return;
  }
  std::string ZoneName, ExpName, CurveName;
  if (dynamic_cast<TDataExpList*>(Active)) {
    ZoneName = SInfoWholeCurves;
  } else if (auto* Exp = dynamic_cast<TDataExp*>(Active)) {
    ZoneName = SInfoWholeCurves;
    ExpName = Exp->Name();
  } else if (auto* Curve = dynamic_cast<TDataCurveSource*>(Active)) {
    ZoneName = SInfoWholeCurves;
    if (TDataExp* Owner = Curve->OwnerExp()) ExpName = Owner->Name();
    CurveName = Curve->Name();
  } else if (dynamic_cast<TDataZoneList*>(Active)) {
    ZoneName = SInfoZones;
  } else if (auto* Zone = dynamic_cast<TDataZone*>(Active)) {
    ZoneName = Zone->Name();
  } else if (auto* EZ = dynamic_cast<TDataExpZone*>(Active)) {
    if (TDataZone* Owner = EZ->OwnerZone()) ZoneName = Owner->Name();
    ExpName = EZ->Name();
  } else if (auto* CZ = dynamic_cast<TDataCurveZone*>(Active)) {
    if (TDataZone* Owner = CZ->OwnerZone()) ZoneName = Owner->Name();
    if (TDataExpZone* Owner = CZ->OwnerExpZone()) ExpName = Owner->Name();
    CurveName = CZ->Name();
  }
  // Names are put in front in the order curve, experiment, zone, so a curve zone of zone Cd,
  // experiment Sample and curve Scan 1 reads "Cd, Sample, Scan 1, " then the count text; empty
  // names are skipped.
  std::string Text = Format(SInfoSelectedCurves, SelectedCurvesCount());
  for (const std::string* Name : {&CurveName, &ExpName, &ZoneName})
    if (!Name->empty()) Text = *Name + ", " + Text;
  FInfoText = ToQ(Text);
  ShowInfoText();
}

// Called on every rebuild and resize, because the room depends on the label's current width.
void TAlgorithmInspectorForm::ShowInfoText() {
  const QFontMetrics Metrics(LabelInfo->font());
  // 20 pixels of the label's width are kept free.
  const int Room = LabelInfo->width() - 20;
  if (Metrics.horizontalAdvance(FInfoText) <= Room) {
    LabelInfo->setText(FInfoText);
    LabelInfo->setToolTip(QString());
    return;
  }
  // The end of the text tells most: the beginning goes.
  QString Shown = FInfoText;
  while (!Shown.isEmpty() && Metrics.horizontalAdvance(Shown) > Room) Shown.remove(0, 1);
  // The cut text gets a leading ellipsis and the full text moves to the tooltip.
  LabelInfo->setText(QString::fromLatin1(SInfoEllipsis) + Shown);
  LabelInfo->setToolTip(FInfoText);
}

// Rebuilt from scratch each time, so errors that have cleared vanish from the list.
void TAlgorithmInspectorForm::UpdateProblems() {
  FErrorsList.clear();
  // Each line reads zone, experiment zone, curve: error state->message.
  auto Add = [this](TDataCurveZone* CZ) {
    if (!CZ || CZ->ErrorState() == etNoError) return;
    const TDataZone* Zone = CZ->OwnerZone();
    const TDataExpZone* EZ = CZ->OwnerExpZone();
    FErrorsList << ToQ((Zone ? Zone->Name() : std::string()) + ", " + (EZ ? EZ->Name() : std::string()) + ", " +
                       CZ->Name() + ": " + CZ->ErrorStateString() + "->" + CZ->ErrorMessage());
  };
  TDataObject* Active = ActiveObject();
  // With the zone list active every curve zone with a link is checked; a zone checks its own
  // experiment zones, and an experiment or curve zone only its experiment zone's curves.
  if (dynamic_cast<TDataZoneList*>(Active)) {
    for (const auto& L : FDataLinkZoneCurves) Add(L->DataSourceCurveZone());
  } else if (auto* Zone = dynamic_cast<TDataZone*>(Active)) {
    TDataExpZoneList& ExpZones = *Zone->ExpZoneList();
    for (int E = 0; E < ExpZones.Count(); ++E) ForEachCurveZone(*ExpZones.Items(E), Add);
  } else if (TDataExpZone* EZ = ExpZoneOf(Active)) {
    ForEachCurveZone(*EZ, Add);
  }
  const bool Any = !FErrorsList.isEmpty();
  ButtonProblems->setVisible(Any);
  PanelRecalc->setVisible(Any);
}

void TAlgorithmInspectorForm::ButtonProblemsClick() {
  constexpr int Width = 500;
  constexpr int Height = 350;
  // The dialog lives on the stack and owns its child widgets, so all of them go when this method
  // returns.
  QDialog Box(this);
  Box.setObjectName(QStringLiteral("ProblemsDialog"));
  Box.setWindowTitle(QString::fromUtf8(SProblemsTitle));
  // A fixed 500 by 350 box laid out by hand: the memo is 480 by 250 at (10, 60), and the 75 by 25
  // OK button sits at x (500 - 75) / 2 = 212, y 350 - 25 - 8 = 317.
  Box.setFixedSize(Width, Height);
  auto* Icon = new QLabel(&Box);
  Icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  Icon->setGeometry(10, 10, 32, 32);
  auto* Message = new QLabel(QString::fromUtf8(SProblemsDetected), &Box);
  Message->setObjectName(QStringLiteral("Message"));
  Message->setGeometry(52, 10, Width - 62, 32);
  auto* Memo = new QPlainTextEdit(&Box);
  Memo->setObjectName(QStringLiteral("ProblemsMemo"));
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setGeometry(10, 60, Width - 20, Height - 100);
  Memo->setPlainText(FErrorsList.join(QLatin1Char('\n')));
  auto* OK = new QPushButton(QString::fromUtf8(SProblemsOKCaption), &Box);
  OK->setObjectName(QStringLiteral("OKButton"));
  OK->setDefault(true);
  OK->resize(75, 25);
  OK->move((Width - OK->width()) / 2, Height - OK->height() - 8);
  connect(OK, &QPushButton::clicked, &Box, &QDialog::accept);
  const QWidget* Owner = window();
  // The box's centre is put over the centre of the enclosing window.
  Box.move(Owner->mapToGlobal(Owner->rect().center()) - QPoint(Width / 2, Height / 2));
  Prompter().ExecDialog(Box);
}

// ---- window ----

bool TAlgorithmInspectorForm::event(QEvent* AEvent) {
  // The frame around the window offers only its system menu: no minimising or maximising.
  if (AEvent->type() == QEvent::ParentChange)
    if (auto* Sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
      Sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  return TVelorixChildForm::event(AEvent);
}

void TAlgorithmInspectorForm::resizeEvent(QResizeEvent* AEvent) {
  TVelorixChildForm::resizeEvent(AEvent);
  // The info text is cut again to the new width.
  ShowInfoText();
}

}  // namespace vlx
