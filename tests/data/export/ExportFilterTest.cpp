// Export filter definitions: what a .vxf file fills in, the files that are refused, the filters of a
// folder, and the folders filters are looked up in.
#include "ExpectError.h"
#include "FileFixture.h"
#include "UClassDictionary.h"
#include "UDataExportFilter.h"
#include "UExportFilterDirs.h"
#include "UFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace vlx::test {
namespace {

// Binary mode writes the text byte for byte without newline translation. The temporary stream
// closes at the end of the statement, so the file is complete before it is loaded.
void WriteText(const std::string& AFileName, const std::string& AText) {
  std::ofstream(AFileName, std::ios::binary) << AText;
}

// Wraps a body in an XML declaration and the velorix-export document element. The refused-file
// cases write their texts raw instead, so they can use other roots.
std::string Vxf(const std::string& ABody) { return "<?xml version=\"1.0\"?>\n<velorix-export>" + ABody + "</velorix-export>"; }

// Copies the list's lines so they can be compared as a vector.
std::vector<std::string> Lines(const TStringList* AList) { return AList->Lines(); }

TEST(ExportFilter, DefaultsAfterCreation) {
  // A new filter has no file or name. The output extension defaults to xml with its own
  // description, and both sub-objects start empty and are owned by the filter.
  TDataExportFilter F;
  EXPECT_EQ(F.FileName(), "");
  EXPECT_EQ(F.Name(), "");
  EXPECT_EQ(F.OutExt(), "xml");
  EXPECT_EQ(F.OutExtInfo(), "File XML (*.xml)");
  EXPECT_EQ(F.XSLDirectory(), "");
  EXPECT_EQ(F.XSLTrans()->Files()->Count(), 0);
  EXPECT_EQ(F.Dialogs()->Frames()->Count(), 0);
  EXPECT_EQ(F.XSLTrans()->Owner(), &F);
  EXPECT_EQ(F.Dialogs()->Owner(), &F);
}

TEST(ExportFilter, SubObjectClassesAreRegistered) {
  auto& D = TClassDictionary::Instance();
  // The dialog and transform sub-object classes are looked up by their numeric IDs in the class
  // dictionary.
  EXPECT_EQ(D.GetClassReferenceByID(10043), &TDataDialogs::ClassInfo());
  EXPECT_EQ(D.GetClassReferenceByID(10044), &TDataXSLTransforms::ClassInfo());
}

// Types may be left out or be wrong; only the first of each single-valued element counts.
TEST(ExportFilter, LoadsEveryElement) {
  TTempDir Dir;
  const std::string File = Dir.File("table.vxf");
  // This single file covers several cases: a repeated name, a description with type attributes
  // that do not match its text, a dialogs element with its own type attributes, two frames, two
  // sheets with one relative subpath, and an unknown element.
  WriteText(File, Vxf("<name>Peak table</name><name>second</name>"
                      "<description type=\"integer\" typeid=\"4\">Peaks as CSV</description>"
                      "<output-extention>csv</output-extention>"
                      "<out-ext-description>CSV file (*.csv)</out-ext-description>"
                      "<dialogs type=\"TDataStore\" typeid=\"10001\"><frame>TFrameExportDataSelection</frame>"
                      "<frame>TFrameExportCurvesSelection</frame></dialogs>"
                      "<transform><xsl-transform>a.xsl</xsl-transform><xsl-transform>sub/b.xsl</xsl-transform>"
                      "</transform><unknown>x</unknown>"));
  TDataExportFilter F;
  F.LoadFilter(File);
  // A successful load records the path it was given.
  EXPECT_EQ(F.FileName(), File);
  // Only the first name counts, so "second" is dropped.
  EXPECT_EQ(F.Name(), "Peak table");
  EXPECT_EQ(F.Description(), "Peaks as CSV");
  EXPECT_EQ(F.OutExt(), "csv");
  EXPECT_EQ(F.OutExtInfo(), "CSV file (*.csv)");
  EXPECT_EQ(Lines(F.Dialogs()->Frames()),
            (std::vector<std::string>{"TFrameExportDataSelection", "TFrameExportCurvesSelection"}));
  // Sheets keep their file order and are stored exactly as written, subfolder included, without
  // being resolved.
  EXPECT_EQ(Lines(F.XSLTrans()->Files()), (std::vector<std::string>{"a.xsl", "sub/b.xsl"}));
}

TEST(ExportFilter, MinimalFileKeepsDefaults) {
  TTempDir Dir;
  const std::string File = Dir.File("min.vxf");
  // A transform with one sheet is the least a file needs. Every other field keeps its default
  // value.
  WriteText(File, Vxf("<transform><xsl-transform>only.xsl</xsl-transform></transform>"));
  TDataExportFilter F;
  F.LoadFilter(File);
  EXPECT_EQ(F.Name(), "");
  EXPECT_EQ(F.Description(), "");
  EXPECT_EQ(F.OutExt(), "xml");
  EXPECT_EQ(F.OutExtInfo(), "File XML (*.xml)");
  EXPECT_EQ(Lines(F.XSLTrans()->Files()), std::vector<std::string>{"only.xsl"});
}

TEST(ExportFilter, RefusedFiles) {
  // Each case's label also becomes its file name, so labels must be valid file names.
  struct TCase {
    const char* Label;
    const char* Text;  // null: no file at all
  } Cases[] = {
      {"not XML", "name=table\n"},
      {"not well formed", "<velorix-export><name>x</velorix-export>"},
      {"other document element", "<velorix><transform><xsl-transform>a.xsl</xsl-transform></transform></velorix>"},
      {"empty transform", "<velorix-export><name>x</name><transform/></velorix-export>"},
      {"no transform", "<velorix-export><name>x</name></velorix-export>"},
      {"sheet outside transform", "<velorix-export><xsl-transform>a.xsl</xsl-transform></velorix-export>"},
      {"missing file", nullptr},
  };
  // All refusals end the same way: the exception carries the path formatted into one message, and
  // the filter keeps an empty file name.
  TTempDir Dir;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Label);
    const std::string File = Dir.File(std::string(C.Label) + ".vxf");
    // A null text writes nothing, so the load sees a file that does not exist.
    if (C.Text) WriteText(File, C.Text);
    TDataExportFilter F;
    ExpectError<EDataExportFilter>([&] { F.LoadFilter(File); }, Format(SExportUnknownFileFormat, File));
    EXPECT_EQ(F.FileName(), "");
  }
}

// Names are sorted because the order of the folder listing is not fixed. Duplicates are kept so
// repeated searches show up.
std::vector<std::string> SortedNames(const TDataExportFilterList& AList) {
  std::vector<std::string> Names;
  for (int K = 0; K < AList.Count(); ++K) Names.push_back(AList.Items(K)->Name());
  std::sort(Names.begin(), Names.end());
  return Names;
}

TEST(ExportFilterList, FindFiltersTakesOnlyLoadableVxfFiles) {
  // Only a.vxf and b.vxf are loadable filters in the top folder. broken.vxf has no transform.
  // other.xml and a.vxf.bak have other extensions. folder.vxf is a directory. c.vxf lies in a
  // subfolder, which is not searched.
  TTempDir Dir;
  const std::string Good = "<transform><xsl-transform>a.xsl</xsl-transform></transform>";
  WriteText(Dir.File("a.vxf"), Vxf("<name>A</name>" + Good));
  WriteText(Dir.File("b.vxf"), Vxf("<name>B</name>" + Good));
  WriteText(Dir.File("broken.vxf"), Vxf("<name>broken</name>"));
  WriteText(Dir.File("other.xml"), Vxf("<name>other extension</name>" + Good));
  WriteText(Dir.File("a.vxf.bak"), Vxf("<name>backup</name>" + Good));
  std::filesystem::create_directories(Dir.File("folder.vxf"));
  std::filesystem::create_directories(Dir.File("sub"));
  WriteText(Dir.File("sub/c.vxf"), Vxf("<name>in a subfolder</name>" + Good));

  TDataExportFilterList List;
  List.FindFilters(Dir.Path());
  EXPECT_EQ(SortedNames(List), (std::vector<std::string>{"A", "B"}));
  // Each loaded filter records the full path of the file it came from.
  for (int K = 0; K < List.Count(); ++K)
    EXPECT_EQ(List.Items(K)->FileName(), Dir.File(List.Items(K)->Name() == "A" ? "a.vxf" : "b.vxf"));
  // A trailing delimiter changes nothing, and the list is not cleared first.
  List.FindFilters(Dir.Path() + "/");
  // The second search appends the same two filters again, giving four entries.
  EXPECT_EQ(SortedNames(List), (std::vector<std::string>{"A", "A", "B", "B"}));

  TDataExportFilterList Empty;
  // A missing folder and a path that is itself an empty folder named like a filter both add
  // nothing and raise no error.
  Empty.FindFilters(Dir.File("sub/none"));
  Empty.FindFilters(Dir.File("folder.vxf"));
  EXPECT_EQ(Empty.Count(), 0);

  TDataExportFilterList Several;
  // The folders are searched in the order given and the missing one is skipped. The result is 1 +
  // 0 + 2 = 3 filters, with the subfolder's filter first.
  Several.FindFilters(std::vector<std::string>{Dir.File("sub"), Dir.File("missing"), Dir.Path()});
  ASSERT_EQ(Several.Count(), 3);
  EXPECT_EQ(Several.Items(0)->Name(), "in a subfolder");
}

TEST(ExportFilterList, IndexOfFilterComparesFileNames) {
  TTempDir Dir;
  const std::string Good = "<transform><xsl-transform>a.xsl</xsl-transform></transform>";
  WriteText(Dir.File("a.vxf"), Vxf("<name>A</name>" + Good));
  WriteText(Dir.File("b.vxf"), Vxf("<name>B</name>" + Good));
  TDataExportFilterList List;
  // AddNew appends. InsertNew(0) puts a new, unloaded filter at the front with the list as its
  // owner. The list is then [unloaded, A, B].
  List.AddNew()->LoadFilter(Dir.File("a.vxf"));
  List.AddNew()->LoadFilter(Dir.File("b.vxf"));
  TDataExportFilter* First = List.InsertNew(0);
  EXPECT_EQ(List.Items(0), First);
  EXPECT_EQ(First->Owner(), &List);

  TDataExportFilter B;
  B.LoadFilter(Dir.File("b.vxf"));
  TDataExportFilter NotLoaded;
  // The match is by file name, not by pointer: a separately loaded copy of b.vxf is found at index
  // 2.
  EXPECT_EQ(List.IndexOfFilter(&B), 2);
  EXPECT_EQ(List.IndexOfFilter(List.Items(1)), 1);
  EXPECT_EQ(List.IndexOfFilter(nullptr), -1);
  // The unloaded filter at 0 shares the empty file name with another unloaded one.
  EXPECT_EQ(List.IndexOfFilter(&NotLoaded), 0);
  // Once the only unloaded entry is deleted, no entry has an empty file name, so the search fails.
  List.Delete(0);
  EXPECT_EQ(List.IndexOfFilter(&NotLoaded), -1);
}

// The four source values are used by position. The first gives <first>/xsl/export. The second
// gives <second>/share/velorix/xsl/export. The third, when absolute, gives
// <third>/velorix/xsl/export. Otherwise the fourth gives <fourth>/.local/share/velorix/xsl/export.
// Empty values are dropped.
TEST(ExportFilterDirs, LookUpOrder) {
  struct TCase {
    const char* Label;
    TExportFilterDirsSource Source;
    std::vector<std::string> Expected;
  } Cases[] = {
      {"all four",
       {"/opt/vx/bin", "/usr", "/home/u/data", "/home/u"},
       {"/opt/vx/bin/xsl/export", "/usr/share/velorix/xsl/export", "/home/u/data/velorix/xsl/export"}},
      {"XDG unset", {"/opt/vx/bin", "/usr", "", "/home/u"},
       {"/opt/vx/bin/xsl/export", "/usr/share/velorix/xsl/export", "/home/u/.local/share/velorix/xsl/export"}},
      {"relative XDG ignored", {"/opt/vx/bin", "/usr", "data", "/home/u"},
       {"/opt/vx/bin/xsl/export", "/usr/share/velorix/xsl/export", "/home/u/.local/share/velorix/xsl/export"}},
      {"no home", {"/opt/vx/bin", "/usr", "", ""}, {"/opt/vx/bin/xsl/export", "/usr/share/velorix/xsl/export"}},
      {"same folder once", {"/a/share/velorix/", "/a", "/a/share", ""},
       {"/a/share/velorix/xsl/export"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Label);
    EXPECT_EQ(ExportFilterDirectories(C.Source), C.Expected);
  }
  // Without a source, the first folder is taken from the running executable's own folder, read
  // here through /proc/self/exe.
  const std::vector<std::string> Own = ExportFilterDirectories();
  ASSERT_FALSE(Own.empty());
  const std::string ExeDir = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(Own.front(), ExeDir + "/xsl/export");
}

TEST(ExportFilterDirs, ResolveFilterByName) {
  TTempDir First, Second;
  // The files hold only "x". Resolving a name checks where a file exists and never loads it.
  WriteText(First.File("csv.vxf"), "x");
  WriteText(Second.File("csv.vxf"), "x");
  WriteText(Second.File("report.vxf"), "x");
  WriteText(Second.File("plain"), "x");
  const std::vector<std::string> Dirs{First.File("missing"), First.Path(), Second.Path()};
  struct TCase {
    std::string Name, Expected;
  } Cases[] = {
      {"csv", First.File("csv.vxf")},
      {"csv.vxf", First.File("csv.vxf")},
      {"report", Second.File("report.vxf")},
      {"plain", ""},  // has no extension: looked up as plain.vxf
      {"none", ""},
      {"", ""},
      {Second.File("report.vxf"), Second.File("report.vxf")},
      {"some/where.vxf", "some/where.vxf"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(ResolveExportFilter(C.Name, Dirs), C.Expected) << C.Name;
}

}  // namespace
}  // namespace vlx::test
