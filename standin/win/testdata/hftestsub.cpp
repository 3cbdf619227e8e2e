// A module kept in a subfolder: loads a library by name on behalf of the
// tests, so that the name resolves against this module's folder.
#include "win/libloader.h"

extern "C" HMODULE hftestsub_load(LPCWSTR name) { return LoadLibraryW(name); }
