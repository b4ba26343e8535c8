// The read-only model shared by the instrument archive readers: an archive holds cells, a cell holds
// one experiment per curve kind, an experiment holds the measured curves. Owners hold their parts;
// indexes count from 0.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vlx {

class IVACurve {
public:
  virtual ~IVACurve() = default;
  virtual int32_t GetCount() const = 0;
  virtual double GetX(int32_t AIndex) const = 0;
  virtual double GetY(int32_t AIndex) const = 0;
};

class IVAExperiment {
public:
  virtual ~IVAExperiment() = default;
  virtual int32_t GetCount() const = 0;
  virtual const IVACurve& GetCurve(int32_t AIndex) const = 0;
  // Takes the curve; answers its index.
  virtual int32_t AddCurve(std::unique_ptr<IVACurve> ACurve) = 0;
};

class IVACell {
public:
  virtual ~IVACell() = default;
  virtual int32_t GetCount() const = 0;
  virtual IVAExperiment& GetExperiment(int32_t AIndex) const = 0;
  virtual void SetExperiment(int32_t AIndex, std::unique_ptr<IVAExperiment> AValue) = 0;
};

// The curves of one kind, in the order they were added.
class TSimpleExperiment : public IVAExperiment {
public:
  int32_t GetCount() const override { return static_cast<int32_t>(FCurves.size()); }
  // Raises std::out_of_range outside 0 .. GetCount() - 1.
  const IVACurve& GetCurve(int32_t AIndex) const override { return *FCurves.at(static_cast<size_t>(AIndex)); }
  int32_t AddCurve(std::unique_ptr<IVACurve> ACurve) override {
    FCurves.push_back(std::move(ACurve));
    return GetCount() - 1;
  }

private:
  std::vector<std::unique_ptr<IVACurve>> FCurves;
};

// A cell with its four experiments, one per curve kind 0 to 3, created with it.
class TVACellBase : public IVACell {
public:
  static constexpr int32_t KindCount = 4;

  TVACellBase() {
    for (auto& E : FExperiments) E = std::make_unique<TSimpleExperiment>();
  }
  int32_t GetCount() const override { return KindCount; }
  // Raises std::out_of_range outside 0 .. 3.
  IVAExperiment& GetExperiment(int32_t AIndex) const override { return *FExperiments.at(static_cast<size_t>(AIndex)); }
  // A null value stands for an empty experiment.
  void SetExperiment(int32_t AIndex, std::unique_ptr<IVAExperiment> AValue) override {
    FExperiments.at(static_cast<size_t>(AIndex)) = AValue ? std::move(AValue) : std::make_unique<TSimpleExperiment>();
  }

private:
  std::vector<std::unique_ptr<IVAExperiment>> FExperiments = std::vector<std::unique_ptr<IVAExperiment>>(KindCount);
};

}  // namespace vlx
