/*
 * Tests a command-line parser and the file-name list it produces. A TTestParser adds three options
 * of its own to the four informational ones that the base constructor registers. Prepare then
 * splits the parameter strings into ResultOptions and Files. It throws ECmdLinePrepareError on a
 * bad line, and EShowHelpException when an informational option has a text set. The order is:
 * construct the parser, register options, set texts, then call Prepare. TFileNameList expands
 * wildcard entries against the current directory, which the FileSearchTest fixture points at a
 * temporary folder.
 */
#include "ExpectError.h"
#include "UCmdLineParser.h"
#include "UFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace vlx;

namespace {

namespace fs = std::filesystem;
using TStrings = std::vector<std::string>;
using TResult = std::vector<std::pair<std::string, std::string>>;  // name as typed, argument

// Lines are added in the given order, so each case can be written as a plain initializer list.
TStringList ListOf(const TStrings& ALines) {
  TStringList List;
  for (const std::string& Line : ALines) List.Add(Line);
  return List;
}

// Flattens the parsed options into (name as typed, argument) pairs in list order, so a whole
// result compares in one EXPECT_EQ.
TResult ResultOf(const TOptionList& AList) {
  TResult Result;
  for (int I = 0; I < AList.Count(); ++I) Result.emplace_back(AList[I].Name, AList[I].ArgValue);
  return Result;
}

// The standard options plus one option of each argument kind, as a program registers them.
class TTestParser : public TCmdLineParser {
public:
  // These options are appended after "man", "help", "ver" and "version", so they take indices 4 to
  // 6. Only "force" gets a flag pointer, which points at the Force member below.
  explicit TTestParser(const TStrings& AParams) : TCmdLineParser(ListOf(AParams)) {
    OptionList().AddOption("vxf", atRequired_Argument);
    OptionList().AddOption("force", atNo_Argument, &Force);
    OptionList().AddOption("outext", atOptional_Argument);
  }
  // Prepare sets this to true through the pointer registered in the constructor when "--force"
  // appears.
  bool Force = false;
};

// An empty parameter list shows the four informational options coming from the base constructor
// alone, before any subclass adds more.
TEST(CmdLineParserTest, RegistersTheInformationalOptions) {
  TCmdLineParser Parser(TStringList{});
  const TOptionList& Options = Parser.OptionList();
  ASSERT_EQ(Options.Count(), 4);
  const char* Names[] = {"man", "help", "ver", "version"};
  for (int I = 0; I < 4; ++I) {
    EXPECT_EQ(Options[I].Name, Names[I]);
    EXPECT_EQ(Options[I].Has_arg, atNo_Argument);
    EXPECT_NE(Options[I].Flag, nullptr);
  }
  EXPECT_EQ(Options[2].Flag, Options[3].Flag);  // "ver" and "version" are one switch

  struct TCase {
    TStrings Params;
    bool Help, Manual, Version;
  } Cases[] = {
      {{"--help"}, true, false, false},   {{"--MAN"}, false, true, false},   {{"--ver"}, false, false, true},
      {{"--Version"}, false, false, true}, {{"f", "--help", "--ver"}, true, false, true},
      {{"f"}, false, false, false},
  };
  // The cases show that option names match regardless of case, and that several informational
  // options on one line each set their own switch.
  for (const TCase& C : Cases) {
    TTestParser P(C.Params);
    P.Prepare();  // no texts set: the options have no further effect
    EXPECT_EQ(P.ShowHelp(), C.Help) << C.Params[0];
    EXPECT_EQ(P.ShowManual(), C.Manual) << C.Params[0];
    EXPECT_EQ(P.ShowVersion(), C.Version) << C.Params[0];
  }
}

TEST(CmdLineParserTest, SplitsOptionsAndFiles) {
  struct TCase {
    TStrings Params;
    TResult Options;
    TStrings Files;
  } Cases[] = {
      {{"--vxf=a.vxf"}, {{"vxf", "a.vxf"}}, {}},
      {{"--vxf", "a.vxf"}, {{"vxf", "a.vxf"}}, {}},
      {{"--VxF=a"}, {{"VxF", "a"}}, {}},
      {{"--vxf=a=b"}, {{"vxf", "a=b"}}, {}},
      {{"--vxf=--x.vxf"}, {{"vxf", "--x.vxf"}}, {}},
      {{"--vxf=", "a"}, {{"vxf", "a"}}, {}},  // an empty argument takes the next parameter
      {{"--vxf", "--"}, {{"vxf", "--"}}, {}},  // a bare "--" is no option
      {{"-x", "--", "-", "f.vlx"}, {}, {"-x", "--", "-", "f.vlx"}},
      {{"--outext"}, {{"outext", ""}}, {}},
      {{"--outext", "--force"}, {{"outext", ""}, {"force", ""}}, {}},
      {{"--outext", "csv", "f"}, {{"outext", "csv"}}, {"f"}},
      {{"--force", "f"}, {{"force", ""}}, {"f"}},  // no argument: the next parameter is a file
      {{"--force="}, {{"force", ""}}, {}},
      {{"a", "--vxf", "1", "b", "--VXF=2", "c"}, {{"vxf", "1"}, {"VXF", "2"}}, {"a", "b", "c"}},
  };
  // A required argument comes after "=" or from the next parameter, even one starting with "--".
  // An optional argument takes the next parameter only when it is not an option. Parameters that
  // are not options go to Files in their order, including "-x", "-" and a bare "--".
  for (const TCase& C : Cases) {
    TTestParser P(C.Params);
    P.Prepare();
    EXPECT_EQ(ResultOf(P.ResultOptions()), C.Options) << C.Params[0];
    EXPECT_EQ(P.Files().Lines(), C.Files) << C.Params[0];
  }
  TTestParser P({"--force", "--vxf", "1", "--Vxf=2"});
  P.Prepare();
  EXPECT_TRUE(P.Force);
  // The lookup ignores case and returns the first match. "outext" does not appear in the result,
  // so the lookup gives an empty string.
  EXPECT_EQ(P.ResultOptions().GetArgValue("VXF"), "1");  // the first occurrence
  EXPECT_EQ(P.ResultOptions().GetArgValue("outext"), "");
}

TEST(CmdLineParserTest, WrongCommandLines) {
  struct TCase {
    TStrings Params;
    std::string Message;
  } Cases[] = {
      {{"--vxf"}, Format(SOptionRequiresArgument, "vxf")},
      {{"--Vxf", "--force"}, Format(SOptionRequiresArgument, "Vxf")},
      {{"--vxf="}, Format(SOptionRequiresArgument, "vxf")},
      {{"--bogus"}, Format(SUnknownOption, "bogus")},
      {{"f", "--Bogus=1"}, Format(SUnknownOption, "Bogus")},
      {{"--=x"}, Format(SUnknownOption, "")},
      {{"--FORCE=1"}, Format(SArgumentNotRequired, "FORCE")},
      {{"--help=yes"}, Format(SArgumentNotRequired, "help")},
      {{"--help", "--bogus"}, Format(SUnknownOption, "bogus")},  // fails before the help text
      {{"--bogus", "--vxf"}, Format(SUnknownOption, "bogus")},   // stops at the first error
  };
  // A help text is set so that a line that parsed cleanly would raise EShowHelpException instead.
  // The "--help --bogus" case shows that parse errors come first.
  for (const TCase& C : Cases) {
    TTestParser P(C.Params);
    P.SetHelpMsg("usage");
    ExpectError<ECmdLinePrepareError>([&] { P.Prepare(); }, C.Message);
  }
}

TEST(CmdLineParserTest, InformationalOptionsCarryTheirText) {
  struct TCase {
    TStrings Params;
    std::string Help, Url, Version;
    std::string Message, ManualURL;
  } Cases[] = {
      {{"--help"}, "usage", "man.html", "1.0", "usage", ""},
      {{"--man"}, "usage", "man.html", "1.0", SRunningManual, "man.html"},
      {{"--ver"}, "usage", "man.html", "1.0", "1.0", ""},
      {{"--VERSION"}, "usage", "man.html", "1.0", "1.0", ""},
      {{"--ver", "--man", "--help"}, "usage", "man.html", "1.0", "usage", ""},
      {{"--version", "--man"}, "usage", "man.html", "1.0", SRunningManual, "man.html"},
      {{"--help", "--man", "--ver"}, "", "", "1.0", "1.0", ""},  // an empty text has no effect
  };
  // Help wins over manual, and manual wins over version. An option whose text is empty is passed
  // over, so the next one in that order applies: in the last case the version text "1.0" is used.
  for (const TCase& C : Cases) {
    TTestParser P(C.Params);
    P.SetHelpMsg(C.Help);
    P.SetHtmlHelpURL(C.Url);
    P.SetVersion(C.Version);
    try {
      // The exception is raised only after the whole line is parsed, which the size check on the
      // result options confirms.
      P.Prepare();
      ADD_FAILURE() << "no exception for " << C.Params[0];
    } catch (const EShowHelpException& E) {
      EXPECT_EQ(std::string(E.what()), C.Message) << C.Params[0];
      EXPECT_EQ(E.ManualURL(), C.ManualURL) << C.Params[0];
      EXPECT_EQ(ResultOf(P.ResultOptions()).size(), C.Params.size()) << C.Params[0];  // parsed whole
    }
  }
  static_assert(std::is_base_of_v<EVelorixError, EShowHelpException>);
  static_assert(std::is_base_of_v<EVelorixError, ECmdLinePrepareError>);
}

TEST(CmdLineParserTest, EmptyOptionListAndEmptyCommandLine) {
  TTestParser P({"--force", "--help", "f"});
  P.Prepare();
  ASSERT_TRUE(P.ShowHelp());
  // Without parameters the flags are cleared and the previous results stay.
  P.ParamStrings().Clear();
  // With no parameters, Prepare clears the three show flags but leaves ResultOptions and Files as
  // the previous call left them.
  P.Prepare();
  EXPECT_FALSE(P.ShowHelp());
  EXPECT_EQ(ResultOf(P.ResultOptions()), (TResult{{"force", ""}, {"help", ""}}));
  EXPECT_EQ(P.Files().Lines(), TStrings{"f"});

  P.OptionList().Clear();
  // An empty option list is rejected whether or not there are parameters, as Q shows with
  // "--help".
  ExpectError<ECmdLinePrepareError>([&] { P.Prepare(); }, SOptionListEmpty);
  TTestParser Q({"--help"});
  Q.OptionList().Clear();
  ExpectError<ECmdLinePrepareError>([&] { Q.Prepare(); }, SOptionListEmpty);
}

TEST(CmdLineParserTest, ParametersOfTheCommandLine) {
  const char* Argv[] = {"vlxexport", "a b.vlx", "--vxf=x y", "", nullptr};
  TStringList Strings = ListOf({"kept"});
  // Argv[0] is skipped and the next count minus one entries are appended after what the list
  // already holds; empty strings are kept. With a count of 1 nothing is added.
  TCmdLineParser::ParamStrToStrings(4, Argv, Strings);
  EXPECT_EQ(Strings.Lines(), (TStrings{"kept", "a b.vlx", "--vxf=x y", ""}));
  TStringList None;
  TCmdLineParser::ParamStrToStrings(1, Argv, None);
  EXPECT_EQ(None.Count(), 0);

  // Built from a vector, the first element is dropped as the program name, while a TStringList is
  // taken whole.
  TCmdLineParser FromProcess(TStrings{"vlxexport", "--help", "f"});
  EXPECT_EQ(FromProcess.ParamStrings().Lines(), (TStrings{"--help", "f"}));
  TCmdLineParser FromList(ListOf({"--help", "f"}));
  EXPECT_EQ(FromList.ParamStrings().Lines(), (TStrings{"--help", "f"}));
}

TEST(CmdLineParserTest, OptionListLookUp) {
  TOptionList List;
  List.Add({"Vxf", atRequired_Argument, "first", nullptr});
  List.Add({"vXF", atRequired_Argument, "second", nullptr});
  List.Add({"force", atNo_Argument, "", nullptr});
  // The lookup matches whole names regardless of case and returns the first index. A prefix such
  // as "forc", or an empty name, gives -1.
  EXPECT_EQ(List.IndexOfOption("VXF"), 0);
  EXPECT_EQ(List.IndexOfOption("Force"), 2);
  EXPECT_EQ(List.IndexOfOption("forc"), -1);
  EXPECT_EQ(List.IndexOfOption(""), -1);
  EXPECT_EQ(List.GetArgValue("vxf"), "first");
  EXPECT_EQ(List.GetArgValue("outext"), "");
  // AddOption appends the option with no flag pointer, as the checks on entry 3 show.
  List.AddOption("outext", atOptional_Argument);
  EXPECT_EQ(List.IndexOfOption("OUTEXT"), 3);
  EXPECT_EQ(List[3].Has_arg, atOptional_Argument);
  EXPECT_EQ(List[3].Flag, nullptr);
}

TEST(CmdLineParserTest, FileMasks) {
  struct TCase {
    const char* Name;
    const char* Mask;
    bool Matches;
  } Cases[] = {
      {"a.vlx", "*.vlx", true},      {"a.vlx", "*", true},          {"", "*", true},
      {"", "?", false},              {".vlx", "*.vlx", true},       {"a.vlx.bak", "*.vlx", false},
      {"a.vlxx", "*.vlx", false},    {"A.VLX", "*.vlx", false},     {"ab.vlx", "?.vlx", false},
      {"b.vlx", "?.vlx", true},      {"\xC3\xA9.vlx", "?.vlx", true},  // one character, two bytes
      {"a", "*.*", false},           {"a.b.c", "*.c", true},        {"abcabd", "*abd", true},
      {"abcab", "a*b*b", true},      {"abcab", "a*c*c", false},     {"[a].vlx", "[a].vlx", true},
      {"a.vlx", "[a].vlx", false},   {"a\\b", "a\\b", true},        {"ab", "a\\b", false},
      {"x", "**?**", true},          {"\xC3\xA9", "\xC3\xA9", true},  {"\xC3\xA9", "??", false},
  };
  for (const TCase& C : Cases) EXPECT_EQ(MatchesFileMask(C.Name, C.Mask), C.Matches) << C.Name << " " << C.Mask;
}

// A private folder, made the current directory while the fixture lives.
class FileSearchTest : public testing::Test {
protected:
  // mkdtemp fills in the XXXXXX in place, hence Pattern.data(). canonical resolves links in the
  // temp path, so names built by In start the same way as the current directory set at the end.
  // The nested "sub.vlx" folder, the "link.vlx" directory link and the dangling "dead.vlx" link
  // all match "*.vlx" by name.
  void SetUp() override {
    std::string Pattern = (fs::temp_directory_path() / "vlx-cmdline-XXXXXX").string();
    if (!mkdtemp(Pattern.data())) throw std::runtime_error("mkdtemp");
    FRoot = fs::canonical(Pattern);
    FSaved = fs::current_path();
    for (const char* Name : {"b.vlx", "a.vlx", "A.VLX", ".h.vlx", "c.txt", "\xC3\xA9.vlx", "sub.vlx/x.vlx"}) {
      fs::create_directories((FRoot / Name).parent_path());
      std::ofstream(FRoot / Name) << "x";
    }
    fs::create_directory_symlink(FRoot / "sub.vlx", FRoot / "link.vlx");
    fs::create_symlink(FRoot / "nowhere", FRoot / "dead.vlx");
    fs::current_path(FRoot);
  }
  // The saved directory is restored before the folder is removed. The error_code overload keeps a
  // failed removal from throwing out of TearDown.
  void TearDown() override {
    fs::current_path(FSaved);
    std::error_code Ec;
    fs::remove_all(FRoot, Ec);
  }
  // The parts are joined with "/" into a plain string, to match the exact form the search
  // produces.
  std::string In(const std::string& AName) const { return FRoot.string() + "/" + AName; }

  fs::path FRoot, FSaved;
};

TEST_F(FileSearchTest, ExpandsEachEntryInPlace) {
  struct TCase {
    TStrings Entries;
    TStrings Files;
  } Cases[] = {
      {{"*.vlx"}, {In(".h.vlx"), In("a.vlx"), In("b.vlx"), In("\xC3\xA9.vlx")}},  // no folders, no dead links
      {{"?.vlx"}, {In("a.vlx"), In("b.vlx"), In("\xC3\xA9.vlx")}},
      {{"A.*"}, {In("A.VLX")}},
      {{"b.vlx", "*.txt", "a.vlx"}, {In("b.vlx"), In("c.txt"), In("a.vlx")}},
      {{"none*.vlx", "missing.vlx"}, {In("none*.vlx"), In("missing.vlx")}},  // kept, made absolute
      {{"./sub.vlx/../c.txt"}, {In("c.txt")}},
      {{"sub.vlx/*"}, {In("sub.vlx/x.vlx")}},
      {{"link.vlx/?.vlx"}, {In("link.vlx/x.vlx")}},
      {{"*/x.vlx"}, {In("*/x.vlx")}},  // wildcards only in the last part
      {{In("*.txt")}, {In("c.txt")}},
      {{""}, {""}},
  };
  // Matches for an entry replace it at its own position, sorted by byte order: ".h.vlx" first, and
  // é after ASCII. An entry with no match is kept but made absolute. Relative paths are
  // normalized, and wildcards only take effect in the last path part.
  for (const TCase& C : Cases) {
    TFileNameList List;
    for (const std::string& Entry : C.Entries) List.Add(Entry);
    List.FileSearch();
    EXPECT_EQ(List.Lines(), C.Files) << C.Entries[0];
  }
}

TEST(CmdLineParserTest, RemoveDuplicateKeepsTheFirstInOrder) {
  TFileNameList List;
  for (const char* Name : {"/d/b", "/d/a", "/d/A", "/d/b", "/d/a", "/d/c"}) List.Add(Name);
  // The first occurrence of each name is kept in place. Comparison is exact, so "/d/a" and "/d/A"
  // both stay.
  List.RemoveDuplicate();
  // Names differing in case are different files here.
  EXPECT_EQ(List.Lines(), (TStrings{"/d/b", "/d/a", "/d/A", "/d/c"}));
}

}  // namespace
