// vlxexport: exports document files through an export filter, without user interaction.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "UClassDictionary.h"
#include "UVelorixConsole.h"
#include "UVersion.h"

namespace {

constexpr char SFileDescription[] = "Velorix console export utility";

// An interrupt only asks the loop to stop after the current file, so that no export is cut off.
extern "C" void RequestTermination(int) { vlx::VlxExportTerminationFlag().store(true); }

void InstallSignalHandlers() {
  struct sigaction Action {};
  Action.sa_handler = RequestTermination;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &Action, nullptr);
  sigaction(SIGTERM, &Action, nullptr);
  // A reader that goes away (| head) makes writes to the console fail instead of ending the
  // process in the middle of an export.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  static_assert(std::atomic<bool>::is_always_lock_free, "the termination flag is set from a signal handler");
  InstallSignalHandlers();
  vlx::RegisterDataClasses();

  std::string Banner = vlx::VlxExportBanner(SFileDescription, vlx::ProductVersion(), vlx::ProductVersionMarks());
  Banner += '\n';
  std::fwrite(Banner.data(), 1, Banner.size(), stdout);

  return vlx::RunVlxExport(std::vector<std::string>(argv, argv + argc), vlx::ConsoleWriteMessage);
}
