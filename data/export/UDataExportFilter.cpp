/*
 * Registers the export-filter classes with the filers, loads a definition file, runs its
 * style-sheet chain and scans folders for filters. A TDataExportFilter owns one TDataXSLTransforms
 * and one TDataDialogs, whose string lists a reader fills through the published properties.
 * LoadFilter reads a .vxf file into them through TVxfXMLReader, and TransformToStream then applies
 * the sheets in list order. TDataExportFilterList collects the filters that load and tells them
 * apart by the file each came from.
 */
#include "UDataExportFilter.h"

#include "UFormat.h"
#include "UVlxExportReadWrite.h"
#include "UXslTransform.h"

#include <filesystem>

namespace vlx {

// ---- TDataDialogs, TDataXSLTransforms ----

const TClassInfo& TDataDialogs::ClassInfo() {
  using T = TDataDialogs;
  // Built once on first use: Frames is property 1, filed under the XML name "frame", and the class
  // has the filer ID 10043.
  static const TClassInfo Info(TClassBuilder<T>("TDataDialogs", &TDataObject::ClassInfo())
                                   .ClassID(10043)
                                   .Published<&T::Frames>("Frames", 1)
                                   .XmlName("frame")
                                   .Take());
  return Info;
}

TDataDialogs::TDataDialogs(TDataObject* AOwner) : TDataObject(AOwner), FFrames(std::make_unique<TStringList>()) {}

const TClassInfo& TDataXSLTransforms::ClassInfo() {
  using T = TDataXSLTransforms;
  static const TClassInfo Info(TClassBuilder<T>("TDataXSLTransforms", &TDataObject::ClassInfo())
                                   .ClassID(10044)
                                   .Published<&T::Files>("Files", 1)
                                   .XmlName("xsl-transform")
                                   .Take());
  return Info;
}

TDataXSLTransforms::TDataXSLTransforms(TDataObject* AOwner)
    : TDataObject(AOwner), FFiles(std::make_unique<TStringList>()) {}

// ---- TDataExportFilter ----

const TClassInfo& TDataExportFilter::ClassInfo() {
  using T = TDataExportFilter;
  // Properties 1 to 6 in filing order. Dialogs and XSLTrans have no setter, so a reader can only
  // fill the objects the constructor made.
  static const TClassInfo Info(TClassBuilder<T>("TDataExportFilter", &TDataObject::ClassInfo())
                                   .Published<&T::Name, &T::SetName>("Name", 1)
                                   .XmlName("name")
                                   .Published<&T::Description, &T::SetDescription>("Description", 2)
                                   .XmlName("description")
                                   .Published<&T::OutExt, &T::SetOutExt>("OutExt", 3)
                                   .XmlName("output-extention")
                                   .Published<&T::OutExtInfo, &T::SetOutExtInfo>("OutExtInfo", 4)
                                   .XmlName("out-ext-description")
                                   .Published<&T::Dialogs>("Dialogs", 5)
                                   .XmlName("dialogs")
                                   .Published<&T::XSLTrans>("XSLTrans", 6)
                                   .XmlName("transform")
                                   .Take());
  return Info;
}

// Both sub-objects exist before any load, with this filter as owner, so XSLTrans() and Dialogs()
// have something to return from construction on.
TDataExportFilter::TDataExportFilter(TDataObject* AOwner)
    : TDataObject(AOwner),
      FXSLTrans(std::make_unique<TDataXSLTransforms>(this)),
      FDialogs(std::make_unique<TDataDialogs>(this)) {}

TDataExportFilter::~TDataExportFilter() = default;

void TDataExportFilter::SetXSLDirectory(const std::string& AValue) {
  if (AValue != FXSLDirectory) FXSLDirectory = AValue;
}

// Any std::exception while opening or parsing becomes the same EDataExportFilter naming the file.
void TDataExportFilter::LoadFilter(const std::string& AFileName) {
  try {
    TFileStream File(AFileName, TFileStream::fmOpenRead);
    TVxfXMLReader Reader(&File);
    Reader.ReadRoot(this, false);
  } catch (const std::exception&) {
    throw EDataExportFilter(Format(SExportUnknownFileFormat, AFileName));
  }
  // A definition that parsed but names no style sheet is refused too; FFileName is set only after
  // both checks pass.
  if (FXSLTrans->Files()->Count() == 0) throw EDataExportFilter(Format(SExportUnknownFileFormat, AFileName));
  FFileName = AFileName;
}

void TDataExportFilter::TransformToStream(TStream* AStream, TXmlDocument& AXMLDoc) {
  if (!AStream || !AXMLDoc) return;
  // From here this call owns the tree, and it is freed on every exit, including an exception from
  // a sheet.
  TXmlDocument Doc = std::move(AXMLDoc);
  std::string Dir = FXSLDirectory;
  // Relative sheet names join the folder: "filters" and "csv.xsl" give "filters/csv.xsl"; absolute
  // names are used as given.
  if (!Dir.empty() && Dir.back() != '/') Dir += '/';
  TMemoryStream Buffer;
  const std::vector<std::string>& Files = FXSLTrans->Files()->Lines();
  // Each sheet writes into Buffer; between sheets that output is parsed back into Doc and cleared,
  // so after the loop Buffer holds only the last output.
  for (size_t K = 0; K < Files.size(); ++K) {
    const std::string Sheet = std::filesystem::path(Files[K]).is_absolute() ? Files[K] : Dir + Files[K];
    TransformWithStyleSheetFile(Sheet, Doc.get(), Buffer);
    if (K + 1 < Files.size()) {
      // What one sheet hands the next must be XML; only the last output may be any text.
      Doc = LoadDOMDocument(Buffer.Memory(), static_cast<size_t>(Buffer.Size()), Sheet);
      Buffer.Clear();
    }
  }
  // An exception leaves the loop before this point, so the stream receives bytes only when every
  // sheet succeeded.
  Doc.reset();
  AStream->WriteBuffer(Buffer.Memory(), Buffer.Size());
}

// ---- TDataExportFilterList ----

void TDataExportFilterList::FindFilters(const std::string& ABaseDir) {
  // An empty ABaseDir scans the current folder, and the joined names stay relative to it.
  std::string Dir = ABaseDir;
  if (!Dir.empty() && Dir.back() != '/') Dir += '/';
  const std::string Suffix = std::string(".") + SExportFilterExtension;
  std::error_code Ec;
  // A folder that cannot be opened, or an error while advancing, ends the scan quietly and keeps
  // the filters added so far.
  std::filesystem::directory_iterator It(Dir.empty() ? std::filesystem::path(".") : std::filesystem::path(Dir), Ec);
  if (Ec) return;
  for (; It != std::filesystem::directory_iterator(); It.increment(Ec)) {
    if (Ec) return;
    const std::string Name = It->path().filename().string();
    // The name must be longer than ".vxf", so "a.vxf" qualifies and ".vxf" alone does not.
    if (Name.size() <= Suffix.size() || !Name.ends_with(Suffix)) continue;
    std::error_code TypeEc;
    if (It->is_directory(TypeEc)) continue;
    // Each candidate gets its own filter, which is dropped if loading fails and handed to the list
    // only after it loads.
    auto Filter = std::make_unique<TDataExportFilter>();
    try {
      Filter->LoadFilter(Dir + Name);
    } catch (const std::exception&) {
      continue;
    }
    AddOwned(std::move(Filter));
  }
}

void TDataExportFilterList::FindFilters(const std::vector<std::string>& ABaseDirs) {
  for (const std::string& Dir : ABaseDirs) FindFilters(Dir);
}

// Matches by FileName, not by address. Filters that were never loaded all have an empty FileName,
// so they match each other.
int TDataExportFilterList::IndexOfFilter(const TDataExportFilter* AFilter) const {
  if (!AFilter) return -1;
  for (int K = 0; K < Count(); ++K)
    if (Items(K)->FileName() == AFilter->FileName()) return K;
  return -1;
}

TDataExportFilter* TDataExportFilterList::AddNew() {
  return static_cast<TDataExportFilter*>(TDataObjectList::AddNew(TDataExportFilter::ClassInfo()));
}

TDataExportFilter* TDataExportFilterList::InsertNew(int AIndex) {
  return static_cast<TDataExportFilter*>(TDataObjectList::InsertNew(AIndex, TDataExportFilter::ClassInfo()));
}

}  // namespace vlx
