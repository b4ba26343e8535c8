// Processing algorithms as document objects: the abstract base, its three kinds (pre-processing of a
// curve, transformation of a point array in place, post-processing of a curve zone), the two owned
// lists and cloning through the class dictionary. The concrete algorithms derive from these.
#pragma once

#include "UDataObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vlx {

class TDataAlgorithm;

class EDataAlgorithms : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// Raised by the parameter accessors for a control the editor does not have (or not of that kind).
inline constexpr const char* SAlgParamNoControl = "Parameter editor %s has no %s %s";

// ---- parameter editors ----
//
// An algorithm with parameters names the editor it is edited in: a frame with a group box and a few
// named controls. The desktop program builds the frames from these descriptions (captions and
// limits bind, the layout does not); without a user interface a plain value map stands in for them
// (UAlgParamMap). Apply reads the editor's controls, Reset writes them.

enum class TAlgParamControlKind : uint8_t { ckSpinEdit, ckCheckBox, ckEdit };

// "spin edit", "check box", "edit box".
const char* AlgParamControlKindName(TAlgParamControlKind AKind);

// One control: its name, kind and caption (the label before a spin edit or an edit box, the text of
// a check box); a spin edit's limits, step and initial value.
struct TAlgParamControl {
  const char* Name;
  TAlgParamControlKind Kind;
  const char* Caption;
  int32_t MinValue = 0;
  int32_t MaxValue = 0;
  int32_t Increment = 0;
  int32_t InitialValue = 0;
};

// An editor frame: its class name, the caption of its group box and its controls in tab order.
struct TAlgParamEditor {
  const char* Name;
  const char* GroupCaption;
  std::span<const TAlgParamControl> Controls;

  // The control of that name, or null.
  const TAlgParamControl* Find(std::string_view AName) const;
};

// Fired for every change of a control's value, with the control that changed.
using TOnParamChangeEvent = std::function<void(const TAlgParamControl&)>;

// The parameter editor of an algorithm object: the controls of its description, read and written by
// name. A spin edit's value always lies within its limits; a value written outside them is clamped,
// as the control itself does. Accessing a control the editor lacks raises EDataAlgorithms.
class TFrameAlgParams {
public:
  explicit TFrameAlgParams(const TAlgParamEditor& AEditor) : FEditor(AEditor) {}
  virtual ~TFrameAlgParams() = default;
  TFrameAlgParams(const TFrameAlgParams&) = delete;
  TFrameAlgParams& operator=(const TFrameAlgParams&) = delete;

  const TAlgParamEditor& Editor() const { return FEditor; }

  int32_t Integer(std::string_view AControl) const;
  void SetInteger(std::string_view AControl, int32_t AValue);
  bool Checked(std::string_view AControl) const;
  void SetChecked(std::string_view AControl, bool AValue);
  std::string Text(std::string_view AControl) const;
  void SetText(std::string_view AControl, std::string AValue);

  TOnParamChangeEvent OnParamChange;

protected:
  // The concrete editor's storage; AControl is one of Editor()'s controls, of the matching kind.
  virtual int32_t GetIntegerValue(const TAlgParamControl& AControl) const = 0;
  virtual void SetIntegerValue(const TAlgParamControl& AControl, int32_t AValue) = 0;
  virtual bool GetCheckedValue(const TAlgParamControl& AControl) const = 0;
  virtual void SetCheckedValue(const TAlgParamControl& AControl, bool AValue) = 0;
  virtual std::string GetTextValue(const TAlgParamControl& AControl) const = 0;
  virtual void SetTextValue(const TAlgParamControl& AControl, std::string AValue) = 0;
  // Concrete editors call this whenever a control's value changes.
  void DoParamChange(const TAlgParamControl& AControl) const {
    if (OnParamChange) OnParamChange(AControl);
  }

private:
  const TAlgParamControl& Control(std::string_view AName, TAlgParamControlKind AKind) const;

  const TAlgParamEditor& FEditor;
};

// The desktop program registers the factory of its frames; without one (console, tests that do not
// install the value map) algorithms have no editor and Apply and Reset do nothing.
using TAlgParamFrameFactory = std::function<std::unique_ptr<TFrameAlgParams>(TDataAlgorithm&)>;
void SetAlgParamFrameFactory(TAlgParamFrameFactory AFactory);
const TAlgParamFrameFactory& AlgParamFrameFactory();

class TDataAlgorithm : public TDataObject {
public:
  explicit TDataAlgorithm(TDataObject* AOwner = nullptr);
  ~TDataAlgorithm() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  // The class's algorithm name, else the class name.
  std::string Name() const;
  // One line: short name, then "ShortNameValue" of every annotated parameter ("MAS: W3, P1").
  std::string ParamString() const;
  TFrameAlgParams* ParamFrame() { return GetParamFrame(); }

  // The description of this class's editor; null for parameterless classes.
  virtual const TAlgParamEditor* ParamEditor() const { return nullptr; }
  // The editor, created on first request by the registered factory; none for parameterless classes.
  virtual TFrameAlgParams* GetParamFrame();
  // Copies the parameters of an algorithm of the declaring class or a descendant; others are ignored.
  virtual void Assign(const TDataAlgorithm& ASource);
  // Reads the editor into the parameters (validating); writes the parameters into the editor.
  virtual void Apply();
  virtual void Reset();
  // Whether the class has parameters an editor could show.
  bool HasParams() const { return ParamEditor() != nullptr; }

  // Merging an algorithm list keeps the item and takes the source's parameters.
  void CopyPropsFrom(TDataObject& ASource) override;

private:
  std::unique_ptr<TFrameAlgParams> FParamFrame;
};

// Works on a curve (a source curve or a curve zone): replaces its CurvePre with the processed copy.
class TDataAlgorithmPre : public TDataAlgorithm {
public:
  using TDataAlgorithm::TDataAlgorithm;
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  // Any object that is not a curve, or none, is ignored.
  virtual void ProcessData(TDataObject* AData) = 0;
};

// Changes a point array (TDataCurvePointsXY) in place.
class TDataAlgorithmTrans : public TDataAlgorithm {
public:
  using TDataAlgorithm::TDataAlgorithm;
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  virtual void ProcessData(TDataObject* AData) = 0;
};

// Writes result properties of a curve zone (AOutput); AInput is the current document, unused.
class TDataAlgorithmPost : public TDataAlgorithm {
public:
  using TDataAlgorithm::TDataAlgorithm;
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  virtual void ProcessData(TDataObject* AInput, TDataObject* AOutput) = 0;
};

// The order of a pre-processing list is the order of application.
class TDataAlgorithmPreList : public TDataObjectList {
public:
  explicit TDataAlgorithmPreList(TDataObject* AOwner = nullptr) : TDataObjectList(AOwner) {}
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  const TClassInfo& ItemClass() const override { return TDataAlgorithmPre::ClassInfo(); }
  TDataAlgorithmPre* Items(int AIndex) const { return static_cast<TDataAlgorithmPre*>(GetItem(AIndex)); }
};

class TDataAlgorithmPostList : public TDataObjectList {
public:
  explicit TDataAlgorithmPostList(TDataObject* AOwner = nullptr) : TDataObjectList(AOwner) {}
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  const TClassInfo& ItemClass() const override { return TDataAlgorithmPost::ClassInfo(); }
  TDataAlgorithmPost* Items(int AIndex) const { return static_cast<TDataAlgorithmPost*>(GetItem(AIndex)); }
};

// A new instance of AAlgorithm's class (found in the class dictionary by its identifier), without an
// owner, with AAlgorithm's parameters assigned. Raises EClassDictionary for an unregistered class.
std::unique_ptr<TDataAlgorithm> CloneAlgorithm(const TDataAlgorithm& AAlgorithm);

template <typename T>
std::unique_ptr<T> CloneAlgorithmAs(const T& AAlgorithm) {
  return std::unique_ptr<T>(static_cast<T*>(CloneAlgorithm(AAlgorithm).release()));
}

}  // namespace vlx
