// Import handlers: one per foreign file format. A handler recognises its files, reads a file into
// a list of offered curves and may offer a parameter page of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UDataCurves.h"
#include "UPorter.h"

namespace vlx {

class IImportHandler {
public:
  virtual ~IImportHandler() = default;
  // The offered curves.
  virtual int GetCount() const = 0;
  virtual IDataCurveImport* GetCurves(int AIndex) const = 0;
  // The format's name shown to the user, and the file masks of the open dialog (";"-separated).
  virtual std::string GetDescription() const = 0;
  virtual std::string GetFileMask() const = 0;
  // The handler's parameter page (owned by the handler), or null.
  virtual TFrameWizard* GetFrame() = 0;
  // True when the handler can read the file; never raises.
  virtual bool CanHandle(const std::string& AFileName) = 0;
  // Replaces the offered curves by the file's.
  virtual void LoadFromFile(const std::string& AFileName) = 0;
};

// Base of every handler: holds the offered curves and the page.
class TImportHandler : public IImportHandler {
public:
  int GetCount() const override { return static_cast<int>(FCurves.size()); }
  IDataCurveImport* GetCurves(int AIndex) const override { return Curves(AIndex); }
  std::string GetDescription() const override { return {}; }
  std::string GetFileMask() const override { return {}; }
  TFrameWizard* GetFrame() override { return FFrame.get(); }

  TDataCurveImport* Curves(int AIndex) const { return FCurves.at(static_cast<size_t>(AIndex)).get(); }
  // Appends ACurve; unless it is the first, it goes to the experiment after the last curve's, so
  // that by default every curve becomes an experiment of its own.
  void Add(std::unique_ptr<TDataCurveImport> ACurve);
  void Clear() { FCurves.clear(); }

protected:
  std::unique_ptr<TFrameWizard> FFrame;

private:
  std::vector<std::unique_ptr<TDataCurveImport>> FCurves;
};

}  // namespace vlx
