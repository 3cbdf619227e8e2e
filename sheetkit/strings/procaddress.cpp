/*
 * Loads the library first and then looks the function up in it; a step that fails leaves the rest
 * null, and the destructor frees only a loaded library.
 */
#include "sheetkit/strings/procaddress.h"

#include "sheetkit/strings/omstring.h"

ProcAddressGetter::ProcAddressGetter(const WCHAR* moduleName, const WCHAR* functionName) {
  if (moduleName == nullptr) return;
  mModule = LoadLibraryW(moduleName);
  if (mModule == nullptr || functionName == nullptr) return;
  OmString name(functionName);
  if (const char* ansiName = name.ansi()) mAddress = GetProcAddress(mModule, ansiName);
}

ProcAddressGetter::~ProcAddressGetter() {
  if (mModule != nullptr) FreeLibrary(mModule);
}
