// The algorithm inspector: for the object active in the document it shows which algorithm each step
// of the processing uses (whole-curve smoothing; transformation, zone smoothing, base line and peak
// parameters of the zones), lets the user choose another from a list, edit its parameters in its
// editor frame and apply it to every selected target, which recomputes them. It also lists the
// processing problems of the curve zones in view. Document changes only mark the window; it is
// rebuilt once at the next idle run.
#pragma once

#include "UDataAlgorithms.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataStore.h"
#include "UDataZones.h"
#include "UVelorixChildForm.h"

#include <QFrame>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace vlx {

inline constexpr const char* SAlgorithmInspectorFormName = "AlgorithmInspectorForm";
inline constexpr const char* SAlgorithmInspectorCaption = "Algorithm Inspector";

// Row captions, in row order.
inline constexpr const char* SRowWholeSmoothing = "Whole curves smoothing";
inline constexpr const char* SRowTransformation = "Transformation";
inline constexpr const char* SRowSmoothing = "Smoothing";
inline constexpr const char* SRowBaseLine = "Baseline";
inline constexpr const char* SRowPeakParams = "Peak Parameters";

// Texts of the status codes (and the combo entries "None" and "Smoothed source").
inline constexpr const char* SAlgStatusNone = "None";
inline constexpr const char* SAlgStatusDiffers = "Differs";
inline constexpr const char* SAlgStatusSmoothedSource = "Smoothed source";
inline constexpr const char* SAlgStatusNotProcessed = "Not processed";

// Names of the status images and of the open button's glyphs.
inline constexpr const char* SNormalCheckImage = "NORMALCBTN";
inline constexpr const char* SNoneCheckImage = "NONECBTN";
inline constexpr const char* SMultiCheckImage = "MULTICBTN";
inline constexpr const char* SAlgDownGlyph = "ALGDOWNBTN";
inline constexpr const char* SAlgUpGlyph = "ALGUPBTN";

inline constexpr const char* SOpenParamsHint = "Open parameters";
inline constexpr const char* SHideParamsHint = "Hide parameters";
inline constexpr const char* SApplyCaption = "&Apply";
inline constexpr const char* SResetCaption = "&Reset";
inline constexpr const char* SApplyAllCaption = "&Apply All";
inline constexpr const char* SProblemsCaption = "Problems";
inline constexpr const char* SProblemsDetected = "The following problem(s) detected: ";
inline constexpr const char* SProblemsTitle = "Error";
inline constexpr const char* SProblemsOKCaption = "OK";

// The info line: the names of what the window applies to, then the count of selected curves.
inline constexpr const char* SInfoWholeCurves = "Whole curves";
inline constexpr const char* SInfoZones = "Zones";
inline constexpr const char* SInfoSelectedCurves = "selected %d curves";
inline constexpr const char* SInfoEllipsis = "...";

// Undo comments, after the window caption and ": " (a row's after its caption and ".").
inline constexpr const char* SApplyPressed = "Apply pressed";
inline constexpr const char* SApplyAllPressed = "Apply all pressed";

enum TAlgType : uint8_t { atWholeSmoothing, atTransformation, atSmoothing, atBaseLine, atPeakParams };
inline constexpr int AlgTypeCount = 5;

// A row's state for the active object. In a row's AIndex and ResetIndex a prototype index (0 or
// more) stands in place of AlgStatusSet.
inline constexpr int AlgStatusSet = 0;
inline constexpr int AlgStatusNone = -1;
inline constexpr int AlgStatusDiffers = -2;
inline constexpr int AlgStatusSmoothedSource = -3;
inline constexpr int AlgStatusNotProcessed = -4;

// One row of the inspector: the status image, the caption, the status text or the algorithm's
// ParamString, and the editing panel (opened with the arrow button) with the list of algorithms,
// the chosen prototype's editor and the Apply and Reset buttons. Return in the editing panel
// presses Apply, Escape presses Reset.
class TFrameAlgInspector : public QFrame {
public:
  explicit TFrameAlgInspector(QWidget* AParent = nullptr);
  ~TFrameAlgInspector() override;

  bool ParamChanged() const { return FParamChanged; }
  // Reset is enabled exactly while there are unapplied changes.
  void SetParamChanged(bool AValue);
  // The hosted editor (not owned): its widget is shown in ScrollBoxFrame and its changes reach
  // ParamChange; the one it replaces is let go of (no parent, no handler). Null hosts nothing.
  TFrameAlgParams* ParamFrame() const { return FParamFrame; }
  void SetParamFrame(TFrameAlgParams* AValue);
  // A new choice in the list or a change in the editor: fires OnParamChange.
  void ParamChange();
  // Opens or closes the editing panel.
  void SpeedButtonAlgOpenClick();
  bool AlgsOpen() const;
  const char* GlyphName() const { return FGlyphName; }

  // The list entries carry codes: AlgStatusNone, AlgStatusSmoothedSource or a prototype index.
  void AddEntry(const QString& AText, int ACode);
  // The code of the selected entry; AlgStatusDiffers when none is selected.
  int SelectedCode() const;
  // Selects the entry carrying ACode (none when no entry carries it) without reporting a change.
  void SelectCode(int ACode);

  void SetCheckImage(const char* AName);
  const char* CheckImageName() const { return FCheckImageName; }

  std::function<void(TFrameAlgInspector*)> OnParamChange;

  QWidget* PanelAll;
  QWidget* PanelCheck;
  QLabel* ImageCheck;
  QLabel* PanelName;
  QLabel* PanelParams;
  QToolButton* SpeedButtonAlgOpen;
  QWidget* PanelAlgs;
  QComboBox* ComboBoxAlgs;
  QPushButton* BitBtnApply;
  QPushButton* BitBtnReset;
  QScrollArea* ScrollBoxFrame;

protected:
  void keyPressEvent(QKeyEvent* AEvent) override;

private:
  bool FParamChanged;
  TFrameAlgParams* FParamFrame = nullptr;
  const char* FCheckImageName = SNoneCheckImage;
  const char* FGlyphName = SAlgUpGlyph;
};

class TAlgorithmInspectorForm : public TVelorixChildForm {
  Q_OBJECT

public:
  explicit TAlgorithmInspectorForm(QWidget* AParent = nullptr);
  ~TAlgorithmInspectorForm() override;

  // Rebuilds the links, the visible rows, the info line and the problems from the current document.
  void GlobalUpdate() override;
  // Lets go of the document: no links, no rows shown.
  void DetachDocument() override;

  struct TCurrentAlgorithm {
    TDataAlgorithm* Algorithm = nullptr;  // the document's, when Status is AlgStatusSet
    int Status = AlgStatusNotProcessed;
  };
  // What the row's targets in the scope of the active object use.
  TCurrentAlgorithm CurrentAlgorithm(TAlgType ARow) const;
  // Whether the row has anything selected to apply to.
  bool HasTargets(TAlgType ARow) const;
  // The index of the row's prototype of the algorithm's own class; -1 when there is none.
  int PrototypeIndex(TAlgType ARow, const TDataAlgorithm& AAlgorithm) const;
  // The selected curve zones (averages included) of the document; without curve zones, the
  // selected experiments.
  int SelectedCurvesCount() const;

  void UpdateRow(TAlgType ARow);
  void UpdateInfo();
  void UpdateApplyAll();
  void UpdateProblems();
  // The row shows the document's current choice again; the prototype's edits are dropped.
  void ResetRow(TAlgType ARow);
  // A new choice in the row's list or an edit in its editor.
  void RowParamChange(TAlgType ARow);
  // Applies the row's choice to its selected targets and recomputes them. False when nothing was
  // applied: no entry chosen, or the editor's values are invalid (the message is shown). A failure
  // while recomputing is shown too, but what was applied stays: true.
  bool ApplyRow(TAlgType ARow);
  // With the option on, every experiment is deselected.
  void ApplyAutoClearSelection();

  // The buttons: a row's Apply (one undo state), Apply All (every applicable row, one undo state),
  // Problems (the list in a dialog).
  void ApplyButtonClick(TAlgType ARow);
  void BitBtnApplyAllClick();
  void ButtonProblemsClick();

  TFrameAlgInspector* Frame(TAlgType ARow) const { return FFrames[ARow].Frame; }
  bool RowVisible(TAlgType ARow) const;
  int PrototypeCount(TAlgType ARow) const { return int(FFrames[ARow].Algs.size()); }
  TDataAlgorithm* Prototype(TAlgType ARow, int AIndex) const { return FFrames[ARow].Algs.at(size_t(AIndex)).get(); }
  int AIndex(TAlgType ARow) const { return FFrames[ARow].AIndex; }
  int ResetIndex(TAlgType ARow) const { return FFrames[ARow].ResetIndex; }
  const QStringList& ErrorsList() const { return FErrorsList; }
  // The info line in full (the label may show it shortened).
  const QString& InfoText() const { return FInfoText; }

  static const char* RowCaption(TAlgType ARow);

  QWidget* PanelInfo;
  QLabel* LabelInfo;
  QWidget* PanelRecalc;
  QToolButton* ButtonProblems;
  QWidget* PanelMain;
  QWidget* PanelMultiApply;
  QPushButton* BitBtnApplyAll;

protected:
  bool event(QEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;

private:
  struct TFrameRec {
    TFrameAlgInspector* Frame = nullptr;
    std::vector<std::unique_ptr<TDataAlgorithm>> Algs;
    int AIndex = AlgStatusNotProcessed;
    int ResetIndex = AlgStatusNotProcessed;
  };

  void CreateRow(TAlgType ARow);
  void AddPrototype(TAlgType ARow, std::unique_ptr<TDataAlgorithm> AAlgorithm);
  void ClearLinkLists();
  // Links whose object goes away mark the window: what they pointed to is gone.
  void WatchDataSource(TDataLink& ALink);
  void ApplyToTargets(TAlgType ARow, int ACode, const TDataAlgorithm* APrototype);
  void RememberUndo(const std::string& AText);
  void ShowInfoText();
  TDataStore* Store() const { return FDataLinkStore.DataSourceStore(); }
  TDataExpList* ExpList() const { return FDataLinkExpSource.DataSourceExpList(); }
  TDataZoneList* ZoneList() const { return FDataLinkZones.DataSourceZoneList(); }
  TDataObject* ActiveObject() const;

  std::array<TFrameRec, AlgTypeCount> FFrames;
  bool FNeedReset = false;
  TDataLinkStore FDataLinkStore;
  TDataLinkExpList FDataLinkExpSource;
  TDataLinkZoneList FDataLinkZones;
  std::vector<std::unique_ptr<TDataLinkCurveZone>> FDataLinkZoneCurves;
  std::vector<std::unique_ptr<TDataLinkExpZone>> FDataLinkZoneExps;
  QStringList FErrorsList;
  QString FInfoText;
};

}  // namespace vlx
