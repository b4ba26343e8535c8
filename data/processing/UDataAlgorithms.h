// Processing algorithms as document objects: the abstract base, its three kinds (pre-processing of a
// curve, transformation of a point array in place, post-processing of a curve zone), the two owned
// lists and cloning through the class dictionary. The concrete algorithms derive from these.
#pragma once

#include "UDataObject.h"

#include <functional>
#include <memory>
#include <string>

namespace vlx {

class TDataAlgorithm;

// The parameter editor of an algorithm object. The desktop program supplies the widgets through
// SetAlgParamFrameFactory; without a factory (console, tests) algorithms have no editor.
class TFrameAlgParams {
public:
  virtual ~TFrameAlgParams() = default;
};

using TAlgParamFrameFactory = std::function<std::unique_ptr<TFrameAlgParams>(TDataAlgorithm&)>;
void SetAlgParamFrameFactory(TAlgParamFrameFactory AFactory);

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

  // The editor, created on first request by the registered factory; none for parameterless classes.
  virtual TFrameAlgParams* GetParamFrame();
  // Copies the parameters of an algorithm of the declaring class or a descendant; others are ignored.
  virtual void Assign(const TDataAlgorithm& ASource);
  // Reads the editor into the parameters (validating); writes the parameters into the editor.
  virtual void Apply();
  virtual void Reset();
  // Whether the class has parameters an editor could show.
  virtual bool HasParams() const { return false; }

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
