// The export command in-process: where the filter comes from, and the banner.
#include "FileFixture.h"
#include "UVelorixConsole.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vlx::test {
namespace {

namespace fs = std::filesystem;

// Runs the test in another current folder and comes back.
class TCurrentDir {
public:
  // Changes the folder of the whole process; the destructor restores it, so relative paths in the
  // test refer to ADir only while this object lives.
  explicit TCurrentDir(const std::string& ADir) : FOld(fs::current_path()) { fs::current_path(ADir); }
  ~TCurrentDir() { fs::current_path(FOld); }

private:
  fs::path FOld;
};

// Only the file's existence matters to the lookup, so one byte is enough; missing parent folders
// are created first.
void Touch(const std::string& AFileName) {
  fs::create_directories(fs::path(AFileName).parent_path());
  std::ofstream(AFileName) << "x";
}

// A document name is appended so that the parser has a file to accept. Filter folders must be set
// before Prepare, which is where the lookup happens. The result is the path the parser chose,
// relative to the current folder.
std::string FilterFor(std::vector<std::string> AArgs, std::vector<std::string> ADirs) {
  AArgs.push_back("doc.vlx");
  TStringList Params;
  for (auto& A : AArgs) Params.Add(A);
  TVlxExportCmdLineParser Parser(Params);
  Parser.SetFilterDirectories(std::move(ADirs));
  Parser.Prepare();
  return Parser.ExportFilterFileName();
}

TEST(VlxExportParser, FilterLookUp) {
  TTempDir Dir;
  // "prog/a" has no extension, so "--vxf=a" must still find "prog/a.vxf". "d.vxf" exists both here
  // and in share, to show that the current folder is searched first.
  for (const char* F : {"prog/xml.vxf", "prog/a.vxf", "prog/a", "share/xml.vxf", "share/b.vxf", "c.vxf", "d.vxf", "share/d.vxf"})
    Touch(Dir.File(F));
  const std::string Prog = Dir.File("prog"), Share = Dir.File("share"), Empty = Dir.File("empty");
  // Declared after Dir, so it is destroyed first and the old folder is restored before the
  // temporary one is removed.
  const TCurrentDir Here(Dir.Path());
  const struct {
    std::vector<std::string> Args;
    std::vector<std::string> Dirs;
    std::string Expected;
  } Cases[] = {
      {{}, {Prog, Share}, "prog/xml.vxf"},
      {{}, {Empty, Share}, "share/xml.vxf"},   // the first folder that has it
      {{}, {Empty}, "empty/xml.vxf"},          // none has it: the program's, to fail loading
      {{"--vxf=a"}, {Prog, Share}, "prog/a.vxf"},  // ".vxf" added before looking
      {{"--vxf=b"}, {Prog, Share}, "share/b.vxf"},
      {{"--vxf", "c"}, {Prog, Share}, "c.vxf"},
      {{"--vxf=d"}, {Prog, Share}, "d.vxf"},   // the current folder first
      {{"--vxf=sub/a"}, {Prog, Share}, "sub/a.vxf"},  // a folder named: taken as it is
      {{"--vxf=nothere"}, {Prog, Share}, "nothere.vxf"},
      {{"--vxf=a.txt"}, {Prog, Share}, "a.txt"},
      {{"--vxf=" + Dir.File("prog/a.vxf")}, {}, "prog/a.vxf"},  // shown relative to the current folder
  };
  for (const auto& C : Cases) {
    // Each case is labelled by its last argument, or "(default)" when no option is given.
    SCOPED_TRACE(C.Args.empty() ? std::string("(default)") : C.Args.back());
    EXPECT_EQ(FilterFor(C.Args, C.Dirs), C.Expected);
  }
}

TEST(VlxExportParser, OptionsAndFiles) {
  TTempDir Dir;
  Touch(Dir.File("b.vlx"));
  Touch(Dir.File("a.vlx"));
  const TCurrentDir Here(Dir.Path());
  TStringList Params;
  // "--FORCE" shows that option names ignore case. "*.vlx" expands to the two touched files in
  // sorted order, and "missing.vlx" is kept although it does not exist.
  for (const char* A : {"--FORCE", "--outext", "csv", "*.vlx", "--recalc", "missing.vlx"}) Params.Add(A);
  TVlxExportCmdLineParser Parser(Params);
  Parser.Prepare();
  EXPECT_TRUE(Parser.Force());
  EXPECT_TRUE(Parser.Recalc());
  EXPECT_EQ(Parser.OutExt(), "csv");
  // The files are expected as absolute paths in the canonical form of the temporary folder.
  const std::string Base = fs::canonical(Dir.Path()).string();
  EXPECT_EQ(Parser.Files().Lines(), (std::vector<std::string>{Base + "/a.vlx", Base + "/b.vlx", Base + "/missing.vlx"}));
  // A second Prepare starts from scratch.
  Parser.ParamStrings().Clear();
  Parser.ParamStrings().Add("a.vlx");
  Parser.Files().Clear();
  Parser.Prepare();
  EXPECT_FALSE(Parser.Force());
  EXPECT_FALSE(Parser.Recalc());
}

TEST(VlxExportParser, Banner) {
  // The word size in the first banner line depends on the build: 64 for 8-byte pointers.
  const std::string First = "Velorix export v.1.2.3.4 " + std::to_string(sizeof(void*) * 8) + "-bit\n";
  const struct {
    TVersionMarks Marks;
    std::string Second;
  } Cases[] = {
      {{}, ""},
      {{true, false, false}, "Debug version. "},
      {{false, true, false}, "Prerelease version. Only for testing. "},
      {{false, false, true}, "Private build. Only for internal testing. "},
      {{true, true, true}, "Debug version. Prerelease version. Only for testing. Private build. Only for internal testing. "},
  };
  for (const auto& C : Cases) EXPECT_EQ(VlxExportBanner("Velorix export", "1.2.3.4", C.Marks), First + C.Second + "\n");
  // An empty name or an empty version gives no banner at all, not even a blank line.
  EXPECT_EQ(VlxExportBanner("", "1.2.3.4", {}), "");
  EXPECT_EQ(VlxExportBanner("Velorix export", "", {}), "");
}

}  // namespace
}  // namespace vlx::test
