// Export filters: a definition file (.vxf) names the style sheets that turn the export XML of a
// document into the export file, the file's extension and the wizard's selection frames.
#pragma once

#include "UDataObject.h"
#include "UStringList.h"
#include "UXmlUtils.h"

#include <memory>
#include <string>
#include <vector>

namespace vlx {

class EDataExportFilter : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SExportUnknownFileFormat = "Unknown file format: %s";
inline constexpr const char* SExportFilterExtension = "vxf";
inline constexpr const char* SExportDefaultOutExt = "xml";
inline constexpr const char* SExportDefaultOutExtInfo = "File XML (*.xml)";

// The selection frames the export wizard shows, in order.
class TDataDialogs : public TDataObject {
public:
  explicit TDataDialogs(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  TStringList* Frames() const { return FFrames.get(); }

private:
  std::unique_ptr<TStringList> FFrames;
};

// The style-sheet file names, in the order they are applied.
class TDataXSLTransforms : public TDataObject {
public:
  explicit TDataXSLTransforms(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  TStringList* Files() const { return FFiles.get(); }

private:
  std::unique_ptr<TStringList> FFiles;
};

class TDataExportFilter : public TDataObject {
public:
  explicit TDataExportFilter(TDataObject* AOwner = nullptr);
  ~TDataExportFilter() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  // The definition file the filter came from; empty until a load succeeded.
  const std::string& FileName() const { return FFileName; }
  const std::string& Name() const { return FName; }
  void SetName(std::string AValue) { FName = std::move(AValue); }
  const std::string& Description() const { return FDescription; }
  void SetDescription(std::string AValue) { FDescription = std::move(AValue); }
  const std::string& OutExt() const { return FOutExt; }
  void SetOutExt(std::string AValue) { FOutExt = std::move(AValue); }
  const std::string& OutExtInfo() const { return FOutExtInfo; }
  void SetOutExtInfo(std::string AValue) { FOutExtInfo = std::move(AValue); }
  TDataXSLTransforms* XSLTrans() const { return FXSLTrans.get(); }
  TDataDialogs* Dialogs() const { return FDialogs.get(); }
  // Where relative style-sheet names are looked up.
  const std::string& XSLDirectory() const { return FXSLDirectory; }
  void SetXSLDirectory(const std::string& AValue);

  // Fills the filter from a definition file; EDataExportFilter "Unknown file format: %s" when the
  // file is not one or names no style sheet.
  void LoadFilter(const std::string& AFileName);
  // Runs the style-sheet chain over AXMLDoc (which is released in every case) and appends the last
  // output to AStream; nothing reaches the stream unless the whole chain succeeded. Does nothing
  // without a stream or a document.
  void TransformToStream(TStream* AStream, TXmlDocument& AXMLDoc);

private:
  std::string FFileName;
  std::string FName;
  std::string FDescription;
  std::string FOutExt = SExportDefaultOutExt;
  std::string FOutExtInfo = SExportDefaultOutExtInfo;
  std::unique_ptr<TDataXSLTransforms> FXSLTrans;
  std::string FXSLDirectory;
  std::unique_ptr<TDataDialogs> FDialogs;
};

class TDataExportFilterList : public TDataObjectList {
public:
  explicit TDataExportFilterList(TDataObject* AOwner = nullptr) : TDataObjectList(AOwner) {}
  const TClassInfo& ItemClass() const override { return TDataExportFilter::ClassInfo(); }

  TDataExportFilter* Items(int AIndex) const { return static_cast<TDataExportFilter*>(GetItem(AIndex)); }
  // Adds every definition file "*.vxf" of ABaseDir that loads, in the order the folder lists them;
  // the others are skipped silently. The list is not cleared first.
  void FindFilters(const std::string& ABaseDir);
  // The same for each folder in turn.
  void FindFilters(const std::vector<std::string>& ABaseDirs);
  // The index of the first filter loaded from the same file; -1 for null or none.
  int IndexOfFilter(const TDataExportFilter* AFilter) const;
  TDataExportFilter* AddNew();
  TDataExportFilter* InsertNew(int AIndex);
};

}  // namespace vlx
