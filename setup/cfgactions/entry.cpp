// The library's entry point: nothing to set up or tear down.
#include "win/libloader.h"

extern "C" BOOL DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
