// Command-line parser of the console programs: long options ("--name", "--name=arg" or
// "--name arg"), file names with the wildcards "*" and "?", and the informational options "help",
// "man", "ver" and "version".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "UErrors.h"
#include "UStringList.h"

namespace vlx {

inline constexpr char SOptionListEmpty[] = "Option list is empty";
inline constexpr char SUnknownOption[] = "Unknown option --%s";
inline constexpr char SArgumentNotRequired[] = "Argument not required for option --%s";
inline constexpr char SOptionRequiresArgument[] = "Option --%s requires an argument";
inline constexpr char SRunningManual[] = "Running HtmlHelp Manual";

// The command line is wrong; the message says why.
class ECmdLinePrepareError : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// An informational option was given; the message is the text to show. ManualURL is the manual
// the program opens for the option "man" (empty otherwise): this library starts no viewer.
class EShowHelpException : public EVelorixError {
public:
  explicit EShowHelpException(std::string AMessage, std::string AManualURL = {})
      : EVelorixError(std::move(AMessage)), FManualURL(std::move(AManualURL)) {}
  const std::string& ManualURL() const noexcept { return FManualURL; }

private:
  std::string FManualURL;
};

enum TArgType : uint8_t { atNo_Argument, atRequired_Argument, atOptional_Argument };

struct TOption {
  std::string Name;      // without the leading "--"; compared without regard to case
  TArgType Has_arg = atNo_Argument;
  std::string ArgValue;  // the argument found on the command line (result lists only)
  bool* Flag = nullptr;  // an owner's Boolean set to true when the option occurs
};

class TOptionList {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  const TOption& operator[](int Index) const { return FItems.at(static_cast<size_t>(Index)); }
  void Add(TOption AOption) { FItems.push_back(std::move(AOption)); }
  void Clear() { FItems.clear(); }

  void AddOption(std::string AName, TArgType AHas_arg, bool* AFlag = nullptr);
  // Index of the first option whose name equals AName without regard to case; -1 if none.
  int IndexOfOption(std::string_view AName) const;
  // ArgValue of the first option of that name (case ignored); empty when there is none.
  std::string GetArgValue(std::string_view AOptionName) const;

private:
  std::vector<TOption> FItems;
};

// Wildcard match of a whole file name: "*" any run of characters, "?" exactly one UTF-8
// character, every other byte itself (case counts, a leading "." is not special).
bool MatchesFileMask(std::string_view AName, std::string_view AMask);

class TFileNameList : public TStringList {
public:
  // Replaces every entry by the absolute names of the files it names (directories excluded),
  // sorted by byte order; an entry that matches nothing stays, made absolute.
  void FileSearch();
  // Keeps only the first of equal entries, in order. Names compare exactly: file names differing
  // only in case are distinct files here.
  void RemoveDuplicate();
};

class TCmdLineParser {
public:
  // The parameters as given, without a program name.
  explicit TCmdLineParser(const TStringList& AParamStrings);
  // The process command line as main received it: the program name first, then the parameters.
  explicit TCmdLineParser(const std::vector<std::string>& ACommandLine);
  virtual ~TCmdLineParser() = default;
  // The registered flags point into the object itself.
  TCmdLineParser(const TCmdLineParser&) = delete;
  TCmdLineParser& operator=(const TCmdLineParser&) = delete;

  // Appends parameters 1 .. n of a command line (the program name excluded).
  static void ParamStrToStrings(int argc, const char* const* argv, TStringList& Strings);
  static void ParamStrToStrings(const std::vector<std::string>& ACommandLine, TStringList& Strings);

  // Parses ParamStrings into ResultOptions and Files. Raises ECmdLinePrepareError for a wrong
  // command line and, once the whole line is parsed, EShowHelpException for "help", "man" or
  // "ver"/"version" when their text is set (in that order of precedence).
  virtual void Prepare();

  TOptionList& OptionList() { return FOptionList; }
  TStringList& ParamStrings() { return FParamStrings; }
  const TOptionList& ResultOptions() const { return FResultOptions; }
  TFileNameList& Files() { return FFiles; }

  bool ShowHelp() const { return FShowHelp; }
  bool ShowManual() const { return FShowManual; }
  bool ShowVersion() const { return FShowVersion; }

  const std::string& HelpMsg() const { return FHelpMsg; }
  void SetHelpMsg(std::string AValue) { FHelpMsg = std::move(AValue); }
  const std::string& HtmlHelpURL() const { return FHtmlHelpURL; }
  void SetHtmlHelpURL(std::string AValue) { FHtmlHelpURL = std::move(AValue); }
  const std::string& Version() const { return FVersion; }
  void SetVersion(std::string AValue) { FVersion = std::move(AValue); }

protected:
  TOptionList FOptionList;
  TStringList FParamStrings;
  TOptionList FResultOptions;
  TFileNameList FFiles;
  bool FShowHelp = false;
  bool FShowManual = false;
  bool FShowVersion = false;
  std::string FHelpMsg;
  std::string FHtmlHelpURL;
  std::string FVersion;

private:
  void RegisterStandardOptions();
};

}  // namespace vlx
