// velorix: the desktop program.
#include "UVelorixApplication.h"

int main(int argc, char** argv) { return vlx::RunVelorix(argc, argv); }
