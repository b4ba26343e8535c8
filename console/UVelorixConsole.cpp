/*
 * Runs the vlxexport console command, which exports each listed document next to itself through
 * one export filter and reports every step through a message callback. RunVlxExport sets up the
 * order: the constructor registers the options, then the callback is set, then Prepare parses the
 * command line and expands the file list, then ProcessingFiles loads the filter once and calls
 * ExportFile for each file. A failure in one file is reported and sets the exit code, and the loop
 * goes on to the next file. A shared termination flag, checked after each file, stops the run by
 * throwing.
 */
#include "UVelorixConsole.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "UDataStore.h"
#include "UExportFilterDirs.h"
#include "UFormat.h"
#include "UVlxExportReadWrite.h"

namespace vlx {

namespace fs = std::filesystem;

namespace {

// The name as seen from the current folder; unchanged when that cannot be told.
std::string RelativeToCurrentDir(const std::string& AName) {
  // If the current folder cannot be read, or the name is empty, the name is returned as given.
  // lexically_relative returns an empty path when no relative form exists, and the name is then
  // returned as given too. With the current folder /home/a, "/home/a/d/../x.vlx" becomes "x.vlx".
  std::error_code Ec;
  const fs::path Current = fs::current_path(Ec);
  if (Ec || AName.empty()) return AName;
  const fs::path Relative = fs::absolute(AName, Ec).lexically_normal().lexically_relative(Current);
  return Ec || Relative.empty() ? AName : Relative.generic_string();
}

std::string SecondsText(std::chrono::steady_clock::duration AElapsed) {
  // The time is cut to whole milliseconds and printed with two decimals, so 1234 ms becomes
  // "1.23".
  const double Seconds = std::chrono::duration_cast<std::chrono::milliseconds>(AElapsed).count() / 1000.0;
  char Buffer[32];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Seconds, std::chars_format::fixed, 2);
  return std::string(Buffer, Result.ptr);
}

}  // namespace

const char* VelorixMessagePrefix(TVelorixMessage ACode) {
  switch (ACode) {
    case evmWarning: return "[Warning] ";
    case evmError: return "[Fatal error] ";
    // Hints get no prefix.
    case evmHint: break;
  }
  return "";
}

std::atomic<bool>& VlxExportTerminationFlag() {
  // A function-local static, so every caller shares one flag. ProcessingFiles polls it after each
  // file.
  static std::atomic<bool> Flag{false};
  return Flag;
}

std::string VlxExportVersionText() {
  return "vlxexport v." + ProductVersion() + ": exports Velorix documents through export filters";
}

TVlxExportCmdLineParser::TVlxExportCmdLineParser(const TStringList& AParamStrings) : TCmdLineParser(AParamStrings) {
  Setup();
}

TVlxExportCmdLineParser::TVlxExportCmdLineParser(const std::vector<std::string>& ACommandLine)
    : TCmdLineParser(ACommandLine) {
  Setup();
}

TVlxExportCmdLineParser::~TVlxExportCmdLineParser() = default;

void TVlxExportCmdLineParser::Setup() {
  FCallbackProc = ConsoleWriteMessage;
  SetHelpMsg(SVlxExportUsage);
  SetVersion(VlxExportVersionText());
  // "force" and "recalc" write straight into FForce and FRecalc. "vxf" and "outext" are read later
  // from FResultOptions.
  FOptionList.AddOption("vxf", atRequired_Argument);
  FOptionList.AddOption("force", atNo_Argument, &FForce);
  FOptionList.AddOption("outext", atRequired_Argument);
  FOptionList.AddOption("recalc", atNo_Argument, &FRecalc);
  FFilterDirectories = ExportFilterDirectories();
}

void TVlxExportCmdLineParser::Report(const std::string& AMessage, TVelorixMessage ACode) const {
  if (FCallbackProc) FCallbackProc(AMessage, ACode);
}

void TVlxExportCmdLineParser::Prepare() {
  // The flags are cleared before parsing, so a switch that was set by an earlier Prepare call does
  // not carry over.
  FForce = false;
  FRecalc = false;
  TCmdLineParser::Prepare();
  FFiles.FileSearch();
  if (FFiles.Count() == 0) throw EShowHelpException(SVlxExportUsage);
}

std::string TVlxExportCmdLineParser::ExportFilterFileName() const {
  std::string Name = FResultOptions.GetArgValue("vxf");
  // An argument that is empty or holds only spaces and tabs counts as not given.
  const bool Blank = Name.find_first_not_of(" \t") == std::string::npos;
  std::string Result;
  if (Blank) {
    // The default filter is the program's own, never a file of that name in the current folder.
    for (const std::string& Dir : FFilterDirectories) {
      const fs::path Candidate = fs::path(Dir) / SVlxExportDefaultFilter;
      std::error_code Ec;
      if (fs::is_regular_file(Candidate, Ec)) {
        Result = Candidate.string();
        break;
      }
    }
    // If no filter folder holds the default filter, the path it would have in the first folder is
    // still returned. With no folders at all, the bare name is returned.
    if (Result.empty())
      Result = (FFilterDirectories.empty() ? fs::path(SVlxExportDefaultFilter)
                                           : fs::path(FFilterDirectories.front()) / SVlxExportDefaultFilter)
                   .string();
  } else {
    // A name without an extension gets the filter extension. A name with any extension is kept as
    // it is.
    if (!fs::path(Name).has_extension()) Name += SVxfExtension;
    Result = ResolveExportFilter(Name, FFilterDirectories);
    // A name that cannot be resolved is passed on unchanged.
    if (Result.empty()) Result = Name;
  }
  return RelativeToCurrentDir(Result);
}

std::string TVlxExportCmdLineParser::OutExt() const {
  std::string Ext = FResultOptions.GetArgValue("outext");
  // The "outext" option wins. Otherwise the loaded filter's extension is used, and without a
  // filter the result stays blank.
  if (Ext.find_first_not_of(" \t") == std::string::npos && FFilter) Ext = FFilter->OutExt();
  return Ext;
}

void TVlxExportCmdLineParser::ProcessingFiles() {
  // The guard resets FFilter on every way out of this method, including an exception from
  // LoadFilter or from the termination check.
  struct TFilterRelease {
    std::unique_ptr<TDataExportFilter>& Filter;
    ~TFilterRelease() { Filter.reset(); }
  } Release{FFilter};
  FFilter = std::make_unique<TDataExportFilter>();
  FFilter->LoadFilter(ExportFilterFileName());
  Report(Format(SVlxExportFilterInfo, FFilter->FileName(), FFilter->Description(), FFilter->OutExt(),
                FFilter->OutExtInfo()),
         evmHint);

  for (int K = 0; K < FFiles.Count(); ++K) {
    FFiles[K] = RelativeToCurrentDir(FFiles[K]);
    std::error_code Ec;
    if (fs::exists(FFiles[K], Ec)) {
      Report(Format(SVlxExportProcessing, FFiles[K]), evmHint);
      try {
        ExportFile(K);
      } catch (const std::exception& E) {
        Report(E.what(), evmError);
        // Each failure overwrites the exit code: 1 for a failed export, 2 for a missing file. The
        // last failure decides the final code.
        FExitCode = 1;
      }
    } else {
      Report(Format(SVlxExportFileNotFound, FFiles[K]), evmWarning);
      FExitCode = 2;
    }
    // The flag is checked only between files, so an export already under way always finishes
    // first.
    if (VlxExportTerminationFlag().load())
      throw EVlxExportTerminated(std::string(VelorixMessagePrefix(evmError)) + SVlxExportTerminated);
  }
}

void TVlxExportCmdLineParser::ExportFile(int AFileIndex) {
  const auto Start = std::chrono::steady_clock::now();
  const std::string Source = FFiles[AFileIndex];
  // The destination is the source with its extension replaced, so "d/doc.vlx" with "csv" becomes
  // "d/doc.csv".
  const std::string Destination = fs::path(Source).replace_extension("." + OutExt()).string();

  std::error_code Ec;
  if (fs::exists(Destination, Ec)) {
    // With "force" the document itself would be replaced by its own export.
    if (fs::equivalent(Destination, Source, Ec))
      throw EVlxExportError(Format(SVlxExportDestinationIsSource, Destination));
    if (!FForce) throw EVlxExportError(Format(SVlxExportDestinationExists, Destination));
    Report(Format(SVlxExportDestinationOverwrite, Destination), evmWarning);
  }

  // The document is read whole before the destination is touched, and the destination replaced
  // only by a complete export: a failure leaves whatever was there before.
  const std::unique_ptr<TDataStore> Document = TDataStore::ReadFromFile(Source, false);
  if (FRecalc) Document->RecalculateDocument();
  // The filter's XSL files are looked for in the folder the filter was loaded from.
  FFilter->SetXSLDirectory(fs::path(FFilter->FileName()).parent_path().string());
  ExportToFile(Document.get(), FFilter.get(), Destination);

  Report(Format(SVlxExportExported, Destination, SecondsText(std::chrono::steady_clock::now() - Start)), evmHint);
}

void ConsoleWriteMessage(const std::string& AMessage, TVelorixMessage ACode) {
  // The whole line is built first and written with a single fwrite. The flush makes progress
  // visible at once.
  std::string Line = VelorixMessagePrefix(ACode);
  Line += AMessage;
  Line += '\n';
  std::fwrite(Line.data(), 1, Line.size(), stdout);
  std::fflush(stdout);
}

std::string VlxExportBanner(const std::string& ADescription, const std::string& AVersion, const TVersionMarks& AMarks) {
  // Either value missing gives an empty banner. The bit count comes from the pointer size, for
  // example 8 bytes gives "64-bit".
  if (ADescription.empty() || AVersion.empty()) return {};
  std::string Text = Format("%s v.%s %s", ADescription, AVersion, std::to_string(sizeof(void*) * 8) + "-bit");
  Text += '\n';
  std::string Marks;
  if (AMarks.Debug) Marks += "Debug version. ";
  if (AMarks.PreRelease) Marks += "Prerelease version. Only for testing. ";
  if (AMarks.PrivateBuild) Marks += "Private build. Only for internal testing. ";
  Text += Marks;
  Text += '\n';
  return Text;
}

int RunVlxExport(const std::vector<std::string>& ACommandLine, const TVelorixCallbackProc& AOut) {
  // A command line holding only the program name shows the usage text and returns 1.
  if (ACommandLine.size() <= 1) {
    AOut(SVlxExportUsage, evmHint);
    return 1;
  }
  try {
    TVlxExportCmdLineParser Parser(ACommandLine);
    Parser.SetCallbackProc(AOut);
    Parser.Prepare();
    Parser.ProcessingFiles();
    const int Code = Parser.ExitCode();
    AOut(std::string("\n") + (Code != 0 ? SVlxExportSomeErrors : SVlxExportNoErrors), evmHint);
    return Code;
  } catch (const std::exception& E) {
    // Exceptions are reported as hints with no prefix added. The termination message already
    // carries its own prefix.
    AOut(E.what(), evmHint);
    return 1;
  }
}

}  // namespace vlx
