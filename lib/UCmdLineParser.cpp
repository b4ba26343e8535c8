/*
 * Turns a parameter list into matched options and file names. The constructors register the
 * informational options, bound to the parser's own show flags, before storing the parameters.
 * Prepare walks the parameters once, filling ResultOptions and Files and raising a command-line
 * error where it meets one; the informational exceptions come last. FileSearch expands entries
 * through SearchEntry, which matches a name's last component with MatchesFileMask.
 */
#include "UCmdLineParser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "UFormat.h"
#include "UTextUtils.h"

namespace vlx {

namespace fs = std::filesystem;

namespace {

// "--" and a name; a bare "--" or a single dash is a file name.
bool IsOption(const std::string& AParam) { return AParam.size() >= 3 && AParam.starts_with("--"); }

// Bytes of the UTF-8 character starting at AIndex; a stray byte counts as one character.
size_t CharLength(std::string_view AText, size_t AIndex) {
  unsigned char Lead = static_cast<unsigned char>(AText[AIndex]);
  // Example: the lead byte 0xC3 expects two bytes. A missing continuation byte ends the count
  // early, so a broken sequence still advances by at least one byte.
  size_t Expected = Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC0 ? 2 : 1;
  size_t Length = 1;
  while (Length < Expected && AIndex + Length < AText.size() &&
         (static_cast<unsigned char>(AText[AIndex + Length]) & 0xC0) == 0x80)
    ++Length;
  return Length;
}

bool HasWildcard(std::string_view AMask) { return AMask.find_first_of("*?") != std::string_view::npos; }

// A file of any kind but a directory; anything that cannot be examined (a dangling link) is no file.
bool IsSearchableFile(const fs::path& APath) {
  std::error_code Ec;
  fs::file_status Status = fs::status(APath, Ec);
  return !Ec && fs::exists(Status) && !fs::is_directory(Status);
}

void SearchEntry(const std::string& AEntry, std::vector<std::string>& AResult) {
  std::error_code Ec;
  fs::path Full = AEntry.empty() ? fs::path() : fs::absolute(fs::path(AEntry), Ec);
  if (AEntry.empty() || Ec) {  // names nothing that could be made absolute
    AResult.push_back(AEntry);
    return;
  }
  std::string FullText = Full.lexically_normal().generic_string();
  size_t Slash = FullText.rfind('/');  // an absolute name always has one
  std::string Dir = FullText.substr(0, Slash + 1);
  std::string Mask = FullText.substr(Slash + 1);

  std::vector<std::string> Names;
  if (!HasWildcard(Mask)) {
    if (!Mask.empty() && IsSearchableFile(FullText)) Names.push_back(Mask);
  } else {
    for (fs::directory_iterator It(Dir, Ec), End; !Ec && It != End; It.increment(Ec)) {
      std::string Name = It->path().filename().string();
      if (MatchesFileMask(Name, Mask) && IsSearchableFile(It->path())) Names.push_back(std::move(Name));
    }
    // Directory order differs between file systems; sorted names make runs reproducible.
    std::sort(Names.begin(), Names.end());
  }
  // A directory, a missing file or an unreadable folder all leave Names empty, so the absolute
  // name itself is kept and no entry disappears.
  if (Names.empty()) {
    AResult.push_back(FullText);
    return;
  }
  for (const std::string& Name : Names) AResult.push_back(Dir + Name);
}

}  // namespace

void TOptionList::AddOption(std::string AName, TArgType AHas_arg, bool* AFlag) {
  FItems.push_back(TOption{std::move(AName), AHas_arg, std::string(), AFlag});
}

// The scan runs in registration order, so of two options with the same name, ignoring case, the
// first wins.
int TOptionList::IndexOfOption(std::string_view AName) const {
  for (size_t I = 0; I < FItems.size(); ++I)
    if (SameText(FItems[I].Name, AName)) return static_cast<int>(I);
  return -1;
}

std::string TOptionList::GetArgValue(std::string_view AOptionName) const {
  int Index = IndexOfOption(AOptionName);
  // A missing option and an option given with an empty argument both yield an empty string.
  return Index < 0 ? std::string() : FItems[static_cast<size_t>(Index)].ArgValue;
}

// Matching runs left to right and remembers only the last "*". On a mismatch, that star takes one
// more character and matching resumes after it. Example: for "ab.txt" against "*.txt", the star
// takes "", then "a", then "ab", after which ".txt" matches byte by byte.
bool MatchesFileMask(std::string_view AName, std::string_view AMask) {
  constexpr size_t None = std::string_view::npos;
  size_t N = 0, M = 0;
  size_t StarMask = None, StarName = 0;  // where to resume after the last "*"
  while (N < AName.size()) {
    if (M < AMask.size() && AMask[M] == '*') {
      StarMask = ++M;
      StarName = N;
    } else if (M < AMask.size() && AMask[M] == '?') {
      N += CharLength(AName, N);
      ++M;
    } else if (M < AMask.size() && AMask[M] == AName[N]) {
      ++N;
      ++M;
    } else if (StarMask != None) {  // let the last "*" take one more character
      // The star grows by whole UTF-8 characters, so a retried literal never starts inside a
      // character.
      StarName += CharLength(AName, StarName);
      N = StarName;
      M = StarMask;
    } else {
      return false;
    }
  }
  while (M < AMask.size() && AMask[M] == '*') ++M;
  return M == AMask.size();
}

void TFileNameList::FileSearch() {
  std::vector<std::string> Result;
  // Results are gathered aside and the list is replaced afterwards, so it is not changed while
  // being read.
  for (const std::string& Entry : Lines()) SearchEntry(Entry, Result);
  Clear();
  for (std::string& Name : Result) Add(std::move(Name));
}

void TFileNameList::RemoveDuplicate() {
  std::vector<std::string> Kept;
  std::unordered_set<std::string> Seen;
  for (const std::string& Name : Lines())
    if (Seen.insert(Name).second) Kept.push_back(Name);
  Clear();
  for (std::string& Name : Kept) Add(std::move(Name));
}

TCmdLineParser::TCmdLineParser(const TStringList& AParamStrings) {
  RegisterStandardOptions();
  FParamStrings.Assign(AParamStrings);
}

TCmdLineParser::TCmdLineParser(const std::vector<std::string>& ACommandLine) {
  RegisterStandardOptions();
  ParamStrToStrings(ACommandLine, FParamStrings);
}

void TCmdLineParser::RegisterStandardOptions() {
  FOptionList.AddOption("man", atNo_Argument, &FShowManual);
  FOptionList.AddOption("help", atNo_Argument, &FShowHelp);
  FOptionList.AddOption("ver", atNo_Argument, &FShowVersion);
  FOptionList.AddOption("version", atNo_Argument, &FShowVersion);
}

void TCmdLineParser::ParamStrToStrings(int argc, const char* const* argv, TStringList& Strings) {
  VLX_ASSERT(argc <= 0 || argv != nullptr, "lib\\UCmdLineParser");
  for (int I = 1; I < argc; ++I) {
    VLX_ASSERT(argv[I] != nullptr, "lib\\UCmdLineParser");
    Strings.Add(argv[I]);
  }
}

void TCmdLineParser::ParamStrToStrings(const std::vector<std::string>& ACommandLine, TStringList& Strings) {
  for (size_t I = 1; I < ACommandLine.size(); ++I) Strings.Add(ACommandLine[I]);
}

void TCmdLineParser::Prepare() {
  // The flags are reset on each call so that one command line's informational options do not carry
  // over to the next.
  FShowHelp = false;
  FShowManual = false;
  FShowVersion = false;
  // The constructors register four options, so this fires only once the list has been emptied, for
  // example through OptionList().
  if (FOptionList.Count() == 0) throw ECmdLinePrepareError(SOptionListEmpty);
  // With no parameters, the ResultOptions and Files of an earlier call are left as they were.
  if (FParamStrings.Count() == 0) return;

  FResultOptions.Clear();
  FFiles.Clear();
  for (int I = 0; I < FParamStrings.Count(); ++I) {
    const std::string& Param = FParamStrings[I];
    if (!IsOption(Param)) {
      FFiles.Add(Param);
      continue;
    }
    size_t Equals = Param.find('=');
    // Example: "--out=a.txt" gives Name "out" and Arg "a.txt"; "--out" gives Name "out" and an
    // empty Arg.
    std::string Name = Param.substr(2, Equals == std::string::npos ? std::string::npos : Equals - 2);
    std::string Arg = Equals == std::string::npos ? std::string() : Param.substr(Equals + 1);

    int Index = FOptionList.IndexOfOption(Name);
    if (Index < 0) throw ECmdLinePrepareError(Format(SUnknownOption, Name));
    const TOption& Known = FOptionList[Index];
    // The flag is set before the argument is validated, so it stays set when this option then
    // raises an error.
    if (Known.Flag) *Known.Flag = true;
    if (Known.Has_arg == atNo_Argument) {
      if (!Arg.empty()) throw ECmdLinePrepareError(Format(SArgumentNotRequired, Name));
    } else if (Arg.empty() && I + 1 < FParamStrings.Count() && !IsOption(FParamStrings[I + 1])) {
      Arg = FParamStrings[++I];
    }
    if (Known.Has_arg == atRequired_Argument && Arg.empty())
      throw ECmdLinePrepareError(Format(SOptionRequiresArgument, Name));
    // The stored name keeps the spelling used on the command line, not the registered one.
    FResultOptions.Add(TOption{std::move(Name), Known.Has_arg, std::move(Arg), Known.Flag});
  }

  // Only after the whole line: a wrong option anywhere wins over the informational ones.
  if (FShowHelp && !FHelpMsg.empty()) throw EShowHelpException(FHelpMsg);
  if (FShowManual && !FHtmlHelpURL.empty()) throw EShowHelpException(SRunningManual, FHtmlHelpURL);
  if (FShowVersion && !FVersion.empty()) throw EShowHelpException(FVersion);
}

}  // namespace vlx
