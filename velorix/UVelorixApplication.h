// The program's start: the application object (the last net for errors that escape a handler), the
// options, the main window, the event loop.
#pragma once

namespace vlx {

int RunVelorix(int argc, char** argv);

}  // namespace vlx
