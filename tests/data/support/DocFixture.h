// Algorithms of the tests' own (registered under 20010+) and a builder of small documents, for the
// tests of zones, experiments, curves and the document root.
#pragma once

#include "UDataAlgorithms.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataStore.h"
#include "UDataZones.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace vlx::test {

// Pre-processing: adds Offset to every Y of a curve's CurvePre.
class TTestPreShift : public TDataAlgorithmPre {
public:
  explicit TTestPreShift(TDataObject* AOwner = nullptr) : TDataAlgorithmPre(AOwner) {}
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  double Offset() const { return FOffset; }
  void SetOffset(double AValue);
  void Assign(const TDataAlgorithm& ASource) override;
  void ProcessData(TDataObject* AData) override;
  static inline int Runs = 0;

private:
  double FOffset = 1;
};

// Transformation: Y := -Y.
class TTestTransNegate : public TDataAlgorithmTrans {
public:
  explicit TTestTransNegate(TDataObject* AOwner = nullptr) : TDataAlgorithmTrans(AOwner) {}
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void ProcessData(TDataObject* AData) override;
};

// Base line: flat at Level over CurvePre's X; two conjunction points at its ends. Fails when
// CurvePre is empty.
class TTestBaseLine : public TDataAlgorithmPost {
public:
  explicit TTestBaseLine(TDataObject* AOwner = nullptr) : TDataAlgorithmPost(AOwner) {}
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  double Level() const { return FLevel; }
  void SetLevel(double AValue);
  void Assign(const TDataAlgorithm& ASource) override;
  void ProcessData(TDataObject* AInput, TDataObject* AOutput) override;
  static inline int Runs = 0;

private:
  double FLevel = 0;
};

// Peak parameters: the first statistical moment := the largest value of the difference curve.
class TTestPeakParams : public TDataAlgorithmPost {
public:
  explicit TTestPeakParams(TDataObject* AOwner = nullptr) : TDataAlgorithmPost(AOwner) {}
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void ProcessData(TDataObject* AInput, TDataObject* AOutput) override;
};

void RegisterDocTestClasses();

// X = 0, 1, ..., N-1 and the given Y values (or X * Scale + Offset when Y is not given).
void FillCurve(TDataCurvePointsXY& APoints, const std::vector<double>& AY);
void FillLine(TDataCurvePointsXY& APoints, int AN, double AScale, double AOffset);
std::vector<double> YOf(const TDataCurvePointsXY& APoints);
std::vector<double> XOf(const TDataCurvePointsXY& APoints);

// A document with experiments of the given curve counts, every curve on the grid 0..N-1 with
// Y = X + 10 * experiment + curve, and zones with the given bounds.
std::unique_ptr<TDataStore> MakeDocument(std::initializer_list<int> ACurvesPerExp, int APoints,
                                         std::initializer_list<std::pair<double, double>> AZones);
// Adds a curve on the grid 0..N-1 with Y = X + AOffset to experiment AExp.
TDataCurveSource* AddCurve(TDataStore& AStore, int AExp, int APoints, double AOffset);

// Checks the positional structure: one experiment zone per experiment (same identity) and one curve
// zone per curve in every zone. Returns an empty text when it holds, else what is wrong.
std::string StructureProblem(TDataStore& AStore);

}  // namespace vlx::test
