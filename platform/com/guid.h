// GUIDs: the 128-bit ids of COM classes and interfaces.
//
// Constants are written from their text at compile time (hf::guid), and every
// interface type names its own id inside its declaration with
// HF_COM_INTERFACE, which iid_of<I>() reads (our form of __uuidof):
//
//   constexpr CLSID CLSID_Foo = hf::guid("12345678-1234-1234-1234-123456789ABD");
//
// Constants are plain (not inline) constexpr variables: an inline variable
// becomes a unique symbol, and a module holding one can never be unloaded.
//
//
//   struct IFoo : IUnknown {
//     HF_COM_INTERFACE(IFoo, "12345678-1234-1234-1234-123456789ABC")
//     virtual HRESULT Bar() = 0;
//   };
//   p->QueryInterface(iid_of<IFoo>(), ...);
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "win/types.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }

namespace hf {
namespace detail {
consteval int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw "a GUID holds hexadecimal digits only";
}
consteval unsigned long long hexValue(const char* text, int digits) {
  unsigned long long value = 0;
  for (int i = 0; i < digits; ++i) value = value * 16 + hexDigit(text[i]);
  return value;
}
}  // namespace detail

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", with or without braces. A text of
// another form does not compile.
template <size_t N>
consteval GUID guid(const char (&text)[N]) {
  static_assert(N == 37 || N == 39, "a GUID text has 36 characters, or 38 with braces");
  const char* s = text + (N == 39 ? 1 : 0);
  if (N == 39 && (text[0] != '{' || text[37] != '}')) throw "braces enclose a GUID";
  if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') throw "a GUID has hyphens in fixed places";
  GUID g{};
  g.Data1 = static_cast<DWORD>(detail::hexValue(s, 8));
  g.Data2 = static_cast<WORD>(detail::hexValue(s + 9, 4));
  g.Data3 = static_cast<WORD>(detail::hexValue(s + 14, 4));
  g.Data4[0] = static_cast<BYTE>(detail::hexValue(s + 19, 2));
  g.Data4[1] = static_cast<BYTE>(detail::hexValue(s + 21, 2));
  for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<BYTE>(detail::hexValue(s + 24 + 2 * i, 2));
  return g;
}
}  // namespace hf

// Inside an interface's declaration: its id, and the mark that the id belongs
// to this interface and not to a base.
#define HF_COM_INTERFACE(Interface, text)                          \
  static constexpr IID iid() noexcept { return ::hf::guid(text); } \
  using iid_owner = Interface;

template <class I>
constexpr IID iid_of() noexcept {
  static_assert(std::is_same_v<typename I::iid_owner, I>, "the interface declares no id of its own");
  return I::iid();
}

constexpr GUID GUID_NULL = {};
constexpr CLSID CLSID_NULL = {};
constexpr IID IID_NULL = {};
