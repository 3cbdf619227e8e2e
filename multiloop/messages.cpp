/*
 * Fetches message texts by id from the module's resource library, with an empty text for failure.
 */
#include "multiloop/messages.h"

#include "multiloop/module.h"
#include "win/libloader.h"

bool multiloop::haveResources() { return moduleGlobals().resources != nullptr; }

std::u16string multiloop::message(int id) {
  HINSTANCE resources = moduleGlobals().resources;
  if (resources == nullptr) return {};
  WCHAR text[512] = {};
  // At most 511 characters fit beside the terminator; longer texts are cut.
  const int length = LoadStringW(resources, static_cast<UINT>(id), text, 512);
  return length > 0 ? std::u16string(text, static_cast<size_t>(length)) : std::u16string();
}
