// The curve structure tree: the current document as a tree of the experiment list with its
// experiments and source curves, and of the zone list with its zones, experiment zones and curve
// zones, every node with the boxes Visible, Processed and Selected. Nodes follow names and states
// through their own links; a structural change only marks the window, which rebuilds the whole tree
// once at the next idle run.
#pragma once

#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataStore.h"
#include "UDataZones.h"
#include "UNodeTreeView.h"
#include "UVelorixChildForm.h"

#include <QTreeWidgetItemIterator>

class QMenu;

namespace vlx {

class TCurveTreeForm;

inline constexpr const char* SCurveTreeFormName = "CurveTreeForm";
inline constexpr const char* SCurveTreeFormCaption = "Curves structure tree";
inline constexpr const char* SRootNodeText = "Whole curves";
inline constexpr const char* SZonesNodeText = "Zones";
inline constexpr const char* SHintVisible = "Visible";
inline constexpr const char* SHintProcessed = "Processed";
inline constexpr const char* SHintSelected = "Selected";
inline constexpr const char* SShowHint = "Show Hint";
inline constexpr const char* SHideHint = "Hide Hint";

inline constexpr const char* SRenameCaption = "Rename";
inline constexpr const char* SRenameHint = "Raname node|Rename selected node";
inline constexpr const char* SDeleteCaption = "Delete";
inline constexpr const char* SDeleteHint = "Delete node|Delete selected node";
inline constexpr const char* SPropertiesCaption = "Properties";
inline constexpr const char* SPropertiesHint = "Show item properties";
inline constexpr const char* SCollapseAllCaption = "Collapse All";
inline constexpr const char* SCollapseAllHint = "Collapse all nodes";
inline constexpr const char* SExpandAllCaption = "Expand All";
inline constexpr const char* SExpandAllHint = "Expand all nodes";

inline constexpr const char* SDeleteQuestion = "Are you sure want to delete %s?";
// Undo comments, after the window caption and ": ". A Processed click is remembered as the node's
// path, a blank and one of the two texts.
inline constexpr const char* SProcessedEnabled = "Processed enabled";
inline constexpr const char* SProcessedDisabled = "Processed disabled";
inline constexpr const char* SExperimentRenamed = "Experiment '%s' renamed to '%s'";
inline constexpr const char* SZoneRenamed = "Zone '%s' renamed to '%s'";
inline constexpr const char* SExperimentDeleted = "Experiment '%s' deleted";
inline constexpr const char* SZoneDeleted = "Zone '%s' deleted";
inline constexpr const char* SCurveDeleted = "Curve '%s' deleted";

// Box 0 Visible, 1 Processed, 2 Selected.
inline constexpr int CurveTreeCheckBoxCount = 3;
// The header's lines lead to x = 33 + 18 * i, the box columns of the top nodes.
inline constexpr int HintColumnLeft = 33;

// Base of the nodes of this window: a node bound to one document object.
class TSourceTreeNode : public TCustomTreeNode {
public:
  explicit TSourceTreeNode(TCurveTreeForm& AForm);

  // Box 2 (Selected) is enabled exactly when box 1 (Processed) is not unchecked.
  void SetCheckBoxState(int AIndex, TChkBoxState AState) override;
  // Changes the object (the tree's selection handler held off), remembers a Processed change for
  // undo, then selects the node. Does nothing while the node is unbound.
  void CheckBoxClick(int AIndex) override;

  TDataObject* DataSource() const { return GetDataSource(); }
  virtual TDataObject* GetDataSource() const = 0;
  // Binds the node to AValue (null unbinds); the text and the boxes follow it from then on. An
  // object of another class than the node's raises EVelorixError.
  virtual void SetDataSource(TDataObject* AValue) = 0;

  // The texts from the top node down to this one, joined by ".".
  QString Path() const;
  // The boxes from the object's current states; nothing while unbound.
  virtual void RefreshCheckBoxes() = 0;

protected:
  // Applies a click on box AIndex to the object; answers the state asked for.
  virtual TChkBoxState ToggleObjectState(int AIndex) = 0;
  TCurveTreeForm& Form() const { return FForm; }

private:
  TCurveTreeForm& FForm;
};

// A node of an object with three-state flags. A click asks for the next state in the order
// unchecked, grayed, checked; the document stores grayed as checked and hands it down.
class TTriStateTreeNode : public TSourceTreeNode {
public:
  using TSourceTreeNode::TSourceTreeNode;
  void RefreshCheckBoxes() override;

protected:
  virtual TCheckState ObjectState(int AIndex) const = 0;
  virtual void SetObjectState(int AIndex, TCheckState AValue) const = 0;
  TChkBoxState ToggleObjectState(int AIndex) override;
};

// The experiment list, "Whole curves".
class TTreeNodeRoot : public TTriStateTreeNode {
public:
  explicit TTreeNodeRoot(TCurveTreeForm& AForm);
  TDataObject* GetDataSource() const override { return FLink.DataSource(); }
  void SetDataSource(TDataObject* AValue) override;
  TDataExpList* ExpList() const { return FLink.DataSourceExpList(); }

protected:
  TCheckState ObjectState(int AIndex) const override;
  void SetObjectState(int AIndex, TCheckState AValue) const override;

private:
  TDataLinkExpList FLink;
};

// An experiment: its name, its states, and its curve list for curves added or deleted.
class TTreeNodeExp : public TTriStateTreeNode {
public:
  explicit TTreeNodeExp(TCurveTreeForm& AForm);
  TDataObject* GetDataSource() const override { return FLink.DataSource(); }
  void SetDataSource(TDataObject* AValue) override;
  TDataExp* Exp() const { return FLink.DataSourceExp(); }

protected:
  TCheckState ObjectState(int AIndex) const override;
  void SetObjectState(int AIndex, TCheckState AValue) const override;

private:
  TDataLinkExp FLink;
  TDataLinkCurveSourceList FCurvesLink;
};

class TTreeNodeCurveSource : public TTriStateTreeNode {
public:
  explicit TTreeNodeCurveSource(TCurveTreeForm& AForm);
  TDataObject* GetDataSource() const override { return FLink.DataSource(); }
  void SetDataSource(TDataObject* AValue) override;
  TDataCurveSource* Curve() const { return FLink.DataSourceCurve(); }

protected:
  TCheckState ObjectState(int AIndex) const override;
  void SetObjectState(int AIndex, TCheckState AValue) const override;

private:
  TDataLinkCurveSource FLink;
};

// The zone list, "Zones".
class TTreeNodeZones : public TTriStateTreeNode {
public:
  explicit TTreeNodeZones(TCurveTreeForm& AForm);
  TDataObject* GetDataSource() const override { return FLink.DataSource(); }
  void SetDataSource(TDataObject* AValue) override;
  TDataZoneList* ZoneList() const { return FLink.DataSourceZoneList(); }

protected:
  TCheckState ObjectState(int AIndex) const override;
  void SetObjectState(int AIndex, TCheckState AValue) const override;

private:
  TDataLinkZoneList FLink;
};

// A zone. A visibility change that did not come from a click in the tree runs the window's
// selection reaction for this node, so a zone that becomes visible becomes the active zone.
class TTreeNodeZone : public TTriStateTreeNode {
public:
  explicit TTreeNodeZone(TCurveTreeForm& AForm);
  TDataObject* GetDataSource() const override { return FLink.DataSource(); }
  void SetDataSource(TDataObject* AValue) override;
  TDataZone* Zone() const { return FLink.DataSourceZone(); }

protected:
  TCheckState ObjectState(int AIndex) const override;
  void SetObjectState(int AIndex, TCheckState AValue) const override;

private:
  TDataLinkZone FLink;
};

class TTreeNodeExpZone : public TTriStateTreeNode {
public:
  explicit TTreeNodeExpZone(TCurveTreeForm& AForm);
  TDataObject* GetDataSource() const override { return FLink.DataSource(); }
  void SetDataSource(TDataObject* AValue) override;
  TDataExpZone* ExpZone() const { return FLink.DataSourceExpZone(); }

protected:
  TCheckState ObjectState(int AIndex) const override;
  void SetObjectState(int AIndex, TCheckState AValue) const override;

private:
  TDataLinkExpZone FLink;
};

// A curve zone or an experiment zone's average: three Boolean flags, a click inverts one.
class TTreeNodeCurveZone : public TSourceTreeNode {
public:
  explicit TTreeNodeCurveZone(TCurveTreeForm& AForm);
  TDataObject* GetDataSource() const override { return FLink.DataSource(); }
  void SetDataSource(TDataObject* AValue) override;
  TDataCurveZone* CurveZone() const { return FLink.DataSourceCurveZone(); }
  void RefreshCheckBoxes() override;

protected:
  TChkBoxState ToggleObjectState(int AIndex) override;

private:
  TDataLinkCurveZone FLink;
};

class TCurveTreeForm : public TVelorixChildForm {
  Q_OBJECT

public:
  explicit TCurveTreeForm(QWidget* AParent = nullptr);
  ~TCurveTreeForm() override;

  // Rebuilds the tree from the current document (an empty tree without one). An error leaves an
  // empty tree and is passed on.
  void GlobalUpdate() override;
  // Empties the tree and unbinds every link: the document is about to be freed.
  void DetachDocument() override;

  // The selection reaction: the active zone (when the node's zone is not hidden) and the
  // document's ActiveObject follow node ANode; then the actions' state.
  void CurveTreeViewChange(TSourceTreeNode* ANode);
  // Selects the node of the zone list's active zone (the root without one).
  void SelectActiveZoneNode();
  // Enables Rename, Delete and shows Properties as the selected node allows.
  void UpdateActions();
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool AValue);

  // The node bound to AObject, of class T; null when there is none.
  template <class T>
  T* FindNode(const TDataObject* AObject) const {
    for (QTreeWidgetItemIterator It(CurveTreeView); *It; ++It)
      if (auto* Node = dynamic_cast<T*>(*It); Node && Node->DataSource() == AObject) return Node;
    return nullptr;
  }

  // Actions of the window.
  void RenameExecute();
  void DeleteExecute();
  void PropertiesExecute();

  TNodeTreeView* CurveTreeView;
  QWidget* PanelHint;
  QAction* ARename;
  QAction* ADelete;
  QAction* AProperties;
  QAction* ACollapseAll;
  QAction* AExpandAll;
  QAction* AShowHint;
  QMenu* PopupMenu;

private:
  friend class TSourceTreeNode;
  friend class TTreeNodeZone;

  // Held off while the tree is rebuilt or a box click changes the document.
  bool ChangeHandlerAttached() const { return FDetachCount == 0; }
  struct TDetachScope {
    explicit TDetachScope(TCurveTreeForm& AForm) : Form(AForm) { ++Form.FDetachCount; }
    ~TDetachScope() { --Form.FDetachCount; }
    TCurveTreeForm& Form;
  };

  void CreateActions();
  void ClearTree();
  void BuildTree(TDataStore& AStore);
  void CurrentItemChanged(QTreeWidgetItem* ACurrent);
  void ZoneVisibleChanged(TTreeNodeZone* ANode);
  // UndoManager()->Remember(caption + ": " + AText) when a manager is installed.
  void RememberUndo(const std::string& AText);
  bool CurveTreeViewEditing(TCustomTreeNode* ANode) const;
  void CurveTreeViewEdited(TCustomTreeNode* ANode, QString& AText);
  // Delete loses its Del shortcut while an edit box is open.
  void SetEditingShortcuts(bool AEditing);
  void ShowPopupMenu(const QPoint& APos);
  TSourceTreeNode* SelectedNode() const;

  TDataLinkStore FDataLinkStore;
  TDataLinkExpList FDataLinkExpSource;
  TDataLinkZoneList FDataLinkZones;
  bool FShowHint = false;
  int FDetachCount = 0;
};

}  // namespace vlx
