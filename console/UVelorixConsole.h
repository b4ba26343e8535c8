// The export command of the console utility: its options, the filter look-up and the export loop
// over the files named on the command line.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UCmdLineParser.h"
#include "UDataExportFilter.h"
#include "UVersion.h"

namespace vlx {

// The kind of a progress message; printed with the prefix VelorixMessagePrefix gives it.
enum TVelorixMessage { evmHint, evmWarning, evmError };

const char* VelorixMessagePrefix(TVelorixMessage ACode);

using TVelorixCallbackProc = std::function<void(const std::string& AMessage, TVelorixMessage ACode)>;

inline constexpr char SVlxExportUsage[] =
    "Usage: vlxexport [options] filename1.vlx [filename2.vlx] ...\n"
    "Options:\n"
    "  --vxf=FileName[.vxf]        Use FileName.vxf as Velorix Export Filter (default xml.vxf)\n"
    "  --help                      Display this help and exit\n"
    "  --ver[sion]                 Show version and exit\n"
    "  --force                     Remove existing destinations, never prompt\n"
    "  --outext=EXT                File extention for result file(s)\n"
    "  --recalc                    Recalculate every zone before exporting\n"
    "\n"
    "Examples:\n"
    "vlxexport --vxf xml2csv test.vlx test1.csv\n"
    "  export from test.vlx to test1.csv\n"
    "\n"
    "vlxexport --vxf xml2ext.vxf test.vlx test1\n"
    "  export from test.vlx to test1.ext\n"
    "\n"
    "vlxexport --vxf xml2ext *.vlx\n"
    "  all data from files with extention .vlx in current directory will be exported to files with "
    "extention .ext, where ext - extention that was set in xml2ext";
inline constexpr char SVlxExportDefaultFilter[] = "xml.vxf";
inline constexpr char SVlxExportFilterInfo[] =
    "Filter file name: %s\nFilter description: %s\nOutput extention: %s\nOutput file description: %s\n";
inline constexpr char SVlxExportProcessing[] = "Processing %s";
inline constexpr char SVlxExportFileNotFound[] = "File %s not found. SKIPPED";
inline constexpr char SVlxExportTerminated[] = "Terminated by user";
inline constexpr char SVlxExportDestinationExists[] = "Destination file %s already exists";
inline constexpr char SVlxExportDestinationOverwrite[] = "Destination file %s already exists, overwrite";
inline constexpr char SVlxExportDestinationIsSource[] = "Destination file %s is the document itself";
inline constexpr char SVlxExportExported[] = "Exported to %s, time: %s sec";
inline constexpr char SVlxExportSomeErrors[] = "Some errors found";
inline constexpr char SVlxExportNoErrors[] = "OK: No errors found";

// Raised when the termination flag stops the loop.
class EVlxExportTerminated : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// An export of one file failed; the message says why.
class EVlxExportError : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// Set from a signal handler; the loop reads it after each file.
std::atomic<bool>& VlxExportTerminationFlag();

// The credit line shown for "ver"/"version".
std::string VlxExportVersionText();

class TVlxExportCmdLineParser : public TCmdLineParser {
public:
  // The parameters as given, without a program name.
  explicit TVlxExportCmdLineParser(const TStringList& AParamStrings);
  // The process command line as main received it, the program name first.
  explicit TVlxExportCmdLineParser(const std::vector<std::string>& ACommandLine);
  ~TVlxExportCmdLineParser() override;

  // Parses the line and expands the file names; EShowHelpException with the usage text when no
  // file is named.
  void Prepare() override;
  // Loads the filter and exports every file in order. Raises EDataExportFilter when the filter
  // does not load and EVlxExportTerminated when the termination flag stops the loop.
  void ProcessingFiles();
  // Exports entry AFileIndex of Files(); raises what the export raised.
  void ExportFile(int AFileIndex);

  // The filter definition to use, relative to the current folder.
  std::string ExportFilterFileName() const;
  // The extension of the destinations, without the dot.
  std::string OutExt() const;

  const TVelorixCallbackProc& CallbackProc() const { return FCallbackProc; }
  void SetCallbackProc(TVelorixCallbackProc AValue) { FCallbackProc = std::move(AValue); }
  int ExitCode() const { return FExitCode; }
  bool Force() const { return FForce; }
  bool Recalc() const { return FRecalc; }
  // Where a filter given by bare name, and the default filter, are looked up (the program's, the
  // installation's and the user's filter folders unless set).
  const std::vector<std::string>& FilterDirectories() const { return FFilterDirectories; }
  void SetFilterDirectories(std::vector<std::string> AValue) { FFilterDirectories = std::move(AValue); }

private:
  void Setup();
  void Report(const std::string& AMessage, TVelorixMessage ACode) const;

  TVelorixCallbackProc FCallbackProc;
  int FExitCode = 0;
  std::unique_ptr<TDataExportFilter> FFilter;
  bool FForce = false;
  bool FRecalc = false;
  std::vector<std::string> FFilterDirectories;
};

// The console writer: the prefix of ACode, the message and a line end on standard output, flushed
// so that a reader of a pipe sees progress as it happens.
void ConsoleWriteMessage(const std::string& AMessage, TVelorixMessage ACode);

// The banner's lines: "<description> v.<version> <word size>", then the marks of the version on one
// line; each line ends with "\n". Empty without a description or a version.
std::string VlxExportBanner(const std::string& ADescription, const std::string& AVersion, const TVersionMarks& AMarks);

// The whole program after the banner: returns the process exit code. Messages go to AOut.
int RunVlxExport(const std::vector<std::string>& ACommandLine, const TVelorixCallbackProc& AOut);

}  // namespace vlx
