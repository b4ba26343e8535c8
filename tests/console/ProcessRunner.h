// Runs a program as a user would from a shell: in a folder, with arguments, its standard output and
// error captured, optionally interrupted once a given text has appeared on its output.
#pragma once

#include <csignal>
#include <string>
#include <vector>

namespace vlx::test {

struct TProcessResult {
  int ExitCode = -1;     // -1 when the process did not exit normally
  int TermSignal = 0;    // the signal that ended it, if one did
  std::string Out;       // standard output
  std::string Err;       // standard error
};

struct TProcessRun {
  std::string Program;
  std::vector<std::string> Args;  // without the program name
  std::string WorkDir;
  std::vector<std::string> Env;   // "NAME=value" set in addition to (or instead of) the inherited ones
  std::string SignalWhen;         // sends Signal once the output holds this text (empty: never)
  int Signal = SIGINT;
};

TProcessResult RunProcess(const TProcessRun& ARun);

}  // namespace vlx::test
