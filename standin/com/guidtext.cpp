// GUID text: StringFromGUID2, StringFromCLSID and CLSIDFromString.
#include <cstring>

#include "com/objbase.h"
#include "com/taskmem.h"

namespace {

constexpr int kGuidTextLength = 38;

// Fills the digits from the right, so unused places on the left become zeros: 0x3C with four
// digits gives 003C.
void writeHex(WCHAR* out, unsigned long long value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = static_cast<WCHAR>(kDigits[value & 0xF]);
    value >>= 4;
  }
}

void formatGuid(const GUID& g, WCHAR* out) {
  out[0] = u'{';
  writeHex(out + 1, g.Data1, 8);
  out[9] = u'-';
  writeHex(out + 10, g.Data2, 4);
  out[14] = u'-';
  writeHex(out + 15, g.Data3, 4);
  out[19] = u'-';
  writeHex(out + 20, g.Data4[0], 2);
  writeHex(out + 22, g.Data4[1], 2);
  out[24] = u'-';
  // The last six bytes take two characters each from offset 25, the final one at 35 and 36, just
  // before the brace.
  for (int i = 0; i < 6; ++i) writeHex(out + 25 + 2 * i, g.Data4[2 + i], 2);
  out[37] = u'}';
  out[38] = 0;
}

// Accepts both letter cases. Callers ask for at most eight digits, so the value cannot overflow.
bool readHex(const WCHAR* text, int digits, unsigned long long& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    WCHAR c = text[i];
    int d = c >= u'0' && c <= u'9'   ? c - u'0'
            : c >= u'a' && c <= u'f' ? c - u'a' + 10
            : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                     : -1;
    if (d < 0) return false;
    value = value * 16 + static_cast<unsigned>(d);
  }
  return true;
}

// Exactly "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
bool parseGuid(const WCHAR* text, GUID& g) {
  // Counting stops at 39, enough to tell that a text is too long without walking the rest of it.
  size_t length = 0;
  while (text[length] && length <= kGuidTextLength) ++length;
  // With the length settled first, the fixed offsets here and below stay inside the text.
  if (length != kGuidTextLength || text[0] != u'{' || text[37] != u'}') return false;
  if (text[9] != u'-' || text[14] != u'-' || text[19] != u'-' || text[24] != u'-') return false;
  unsigned long long v;
  if (!readHex(text + 1, 8, v)) return false;
  g.Data1 = static_cast<DWORD>(v);
  if (!readHex(text + 10, 4, v)) return false;
  g.Data2 = static_cast<WORD>(v);
  if (!readHex(text + 15, 4, v)) return false;
  g.Data3 = static_cast<WORD>(v);
  for (int i = 0; i < 8; ++i) {
    // The hyphen at 24 shifts later bytes by one: i = 1 reads at 22, i = 2 at 25.
    if (!readHex(text + (i < 2 ? 20 + 2 * i : 21 + 2 * i), 2, v)) return false;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  return true;
}

// The caller owns the returned text and releases it with CoTaskMemFree.
HRESULT allocGuidText(REFGUID guid, LPOLESTR* out) {
  if (!out) return E_INVALIDARG;
  *out = static_cast<LPOLESTR>(CoTaskMemAlloc((kGuidTextLength + 1) * sizeof(WCHAR)));
  if (!*out) return E_OUTOFMEMORY;
  formatGuid(guid, *out);
  return S_OK;
}

}  // namespace

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  if (!lpsz || cchMax < kGuidTextLength + 1) return 0;
  formatGuid(rguid, lpsz);
  return kGuidTextLength + 1;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) { return allocGuidText(rclsid, lplpsz); }

HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) { return allocGuidText(rclsid, lplpsz); }

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (!pclsid) return E_INVALIDARG;
  // Clearing the output first means that a failure, or an empty text, leaves CLSID_NULL behind.
  std::memset(pclsid, 0, sizeof(CLSID));
  if (!lpsz || !*lpsz) return S_OK;
  // parseGuid may fill some fields before it fails, so it works on a local and the output stays
  // zero.
  GUID parsed;
  if (parseGuid(lpsz, parsed)) {
    *pclsid = parsed;
    return S_OK;
  }
  // Not a GUID: a ProgID may stand in its place.
  CLSID byName;
  if (SUCCEEDED(CLSIDFromProgID(lpsz, &byName))) {
    *pclsid = byName;
    return S_OK;
  }
  return CO_E_CLASSSTRING;
}
