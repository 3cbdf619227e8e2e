/*
 * Turns class ids into the texts data files hold and back, and derives type and element names from
 * registered ProgIDs. An element's class comes from its clsid attribute first and from its name
 * second. The compatibility map is two tables filled by one pass over the registry, one per
 * direction, and flattened afterwards so that a lookup is a single find. The process's map is
 * filled on first use and then kept.
 */
#include "sheetkit/persistence/classid_text.h"

#include <string>
#include <string_view>

#include "com/objbase.h"
#include "com/taskmem.h"
#include "host/appservices.h"
#include "sheetkit/strings/omstring.h"
#include "win/errors.h"
#include "win/registry.h"

namespace ovsm {
namespace {

// One letter, 32 hexadecimal digits and 4 hyphens: 1 + 32 + 4 = 37, without a terminating NUL.
constexpr size_t kGTextLength = 37;

bool processMapLoaded = false;

CompatibilityClassMap& processMap() {
  static CompatibilityClassMap map;
  return map;
}

std::u16string replaced(std::u16string text, char16_t from, char16_t to) {
  for (char16_t& c : text)
    if (c == from) c = to;
  return text;
}

// A wide text from registry data of `bytes` bytes, without trailing NULs.
std::u16string registryText(const BYTE* data, DWORD bytes) {
  std::u16string text(reinterpret_cast<const char16_t*>(data), bytes / sizeof(char16_t));
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

}  // namespace

BSTR guidToGText(const GUID& guid) {
  // "{" + 36 characters + "}", written in place: the "g" takes the brace.
  OLECHAR braced[kGTextLength + 2];
  // The braced text takes 38 characters and a NUL, exactly the 39 units of the buffer. Only 37 are
  // copied out, which drops the closing brace.
  if (StringFromGUID2(guid, braced, kGTextLength + 2) == 0) return nullptr;
  braced[0] = u'g';
  return SysAllocStringLen(braced, kGTextLength);
}

HRESULT gTextToGuid(const OLECHAR* text, GUID* guid) {
  if (!guid) return E_POINTER;
  *guid = GUID_NULL;
  if (!text) return E_POINTER;
  // Counting stops at 38, enough to tell that a text is too long, so the copy below stays inside
  // its buffer: 37 characters give 36 between the braces, "}" at index 37 and the NUL at 38.
  size_t length = 0;
  while (text[length] && length <= kGTextLength) ++length;
  if (length > kGTextLength) return CO_E_CLASSSTRING;
  OLECHAR braced[39] = {u'{'};
  // An empty text has no first character to skip and becomes "{}", which does not parse.
  size_t inner = length > 0 ? length - 1 : 0;
  std::memcpy(braced + 1, text + (length > 0 ? 1 : 0), inner * sizeof(OLECHAR));
  braced[inner + 1] = u'}';
  braced[inner + 2] = 0;
  HRESULT hr = CLSIDFromString(braced, guid);
  if (FAILED(hr)) *guid = GUID_NULL;
  return hr;
}

BSTR progIdOfClassId(const CLSID& clsid) {
  LPOLESTR progId = nullptr;
  if (FAILED(ProgIDFromCLSID(clsid, &progId)) || !progId) return nullptr;
  BSTR result = SysAllocString(progId);
  CoTaskMemFree(progId);
  return result;
}

HRESULT typeNameFromProgId(CComBSTR& cached, const CLSID& clsid) {
  if (cached.Length() > 0) return S_OK;
  cached.Empty();
  LPOLESTR progId = nullptr;
  if (FAILED(ProgIDFromCLSID(clsid, &progId)) || !progId) return E_FAIL;
  // The text after the first "." up to the next one, read in place.
  std::u16string_view text(progId);
  // "Sheetkit.OvSmSheet.1" has its first dot at 8; the rest, "OvSmSheet.1", is cut at its dot. In
  // "Sheetkit.Plain" no second dot is found and the whole rest stays.
  size_t first = text.find(u'.');
  std::u16string_view name;
  if (first != std::u16string_view::npos) {
    name = text.substr(first + 1);
    name = name.substr(0, name.find(u'.'));
  }
  // The view points into progId, so its text is copied before that memory is freed; afterwards
  // only its length is used.
  if (!name.empty()) cached.Attach(SysAllocStringLen(name.data(), static_cast<UINT>(name.size())));
  CoTaskMemFree(progId);
  if (!name.empty() && !cached) return E_OUTOFMEMORY;
  return name.empty() ? E_FAIL : S_OK;
}

BSTR elementNameFromClassId(const CLSID& clsid) {
  CComBSTR progId;
  progId.Attach(progIdOfClassId(clsid));
  if (!progId) return nullptr;
  OmString name(progId.m_str);
  name.replace(u".", u"_", false, 0);
  return SysAllocString(name.c_str());
}

CLSID resolveElementClassId(const OLECHAR* clsidAttribute, const OLECHAR* elementName) {
  CLSID result = GUID_NULL;
  if (clsidAttribute && *clsidAttribute) {
    std::u16string braced = u"{" + std::u16string(clsidAttribute + 1) + u"}";
    if (FAILED(CLSIDFromString(braced.c_str(), &result))) result = GUID_NULL;
  }
  if (IsEqualGUID(result, GUID_NULL) && elementName) {
    std::u16string progId = replaced(elementName, u'_', u'.');
    if (FAILED(CLSIDFromProgID(progId.c_str(), &result))) result = GUID_NULL;
  }
  return result;
}

void CompatibilityClassMap::read() {
  reading_.clear();
  writing_.clear();
  const WCHAR* root = ovrxNucleodbRegistryKey();
  if (!root) return;
  std::u16string keyPath = std::u16string(root) + u"\\OvSm\\OvSmCompatibilityClassMap";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  WCHAR name[256] = {};
  BYTE data[512] = {};
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = 256;
    DWORD dataSize = 512;
    DWORD type = 0;
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
    if (type != REG_SZ || nameLength == 0 || dataSize == 0) continue;
    CLSID oldClass, newClass;
    std::u16string newText = registryText(data, dataSize);
    if (FAILED(CLSIDFromString(name, &oldClass)) || FAILED(CLSIDFromString(newText.c_str(), &newClass))) continue;
    reading_[oldClass] = newClass;
    // When two old classes share a new one, the value enumerated last decides what is written.
    writing_[newClass] = oldClass;
  }
  RegCloseKey(key);
  resolveChains(reading_);
  resolveChains(writing_);
}

void CompatibilityClassMap::resolveChains(Map& map) {
  for (auto& [key, value] : map) {
    GUID current = key;
    size_t steps = 0;
    // The step limit ends a walk round a cycle. With A to B and B to C, A goes through B and is
    // stored as C; values already replaced only shorten later walks.
    for (auto next = map.find(current); next != map.end() && steps <= map.size(); next = map.find(current)) {
      current = next->second;
      ++steps;
    }
    value = current;
  }
}

CLSID CompatibilityClassMap::lookup(const Map& map, const CLSID& clsid) {
  auto found = map.find(clsid);
  return found == map.end() ? clsid : found->second;
}

void loadCompatibilityClassMap() {
  if (processMapLoaded) return;
  // Set before the reading, so a missing key is not looked for again either.
  processMapLoaded = true;
  processMap().read();
}

const CompatibilityClassMap& compatibilityClassMap() {
  loadCompatibilityClassMap();
  return processMap();
}

}  // namespace ovsm
