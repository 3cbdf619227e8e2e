// BSTR allocation: 8 bytes before the text (the last 4 hold the byte length),
// the text, and two NUL bytes after it.
//
// Freed blocks of short strings are kept per thread in size classes and
// handed out again, as the platform's own string cache does: names and
// values are made and freed by the million, and most are short.
#include "com/bstr.h"

#include <cstdint>
#include <cstring>

#include "standin/com/bstr_layout.h"
#include "standin/common/blockcache.h"
#include "standin/com/faults.h"

namespace {

constexpr size_t kPrefix = 8;
constexpr UINT kMaxBytes = 0x7FFFFFF0;

struct StringBlocks;
using Blocks = standin::BlockCache<StringBlocks>;

size_t blockBytes(UINT length) { return kPrefix + length + sizeof(OLECHAR); }

unsigned char* baseOf(BSTR text) { return reinterpret_cast<unsigned char*>(text) - kPrefix; }

UINT byteLengthOf(BSTR text) { return standin::com::bstrByteLength(text); }

BSTR allocate(const void* bytes, UINT length) {
  if (length > kMaxBytes || standin::com::allocationFails()) return nullptr;
  auto* base = static_cast<unsigned char*>(Blocks::take(blockBytes(length)));
  if (!base) return nullptr;
  uint32_t byteLength = length;
  std::memset(base, 0, 4);
  std::memcpy(base + 4, &byteLength, 4);
  unsigned char* data = base + kPrefix;
  if (bytes)
    std::memcpy(data, bytes, length);
  else
    std::memset(data, 0, length);
  data[length] = 0;
  data[length + 1] = 0;
  return reinterpret_cast<BSTR>(data);
}

}  // namespace

BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  size_t length = 0;
  while (psz[length]) ++length;
  if (length > kMaxBytes / sizeof(OLECHAR)) return nullptr;
  return allocate(psz, static_cast<UINT>(length * sizeof(OLECHAR)));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  if (ui > kMaxBytes / sizeof(OLECHAR)) return nullptr;
  return allocate(strIn, ui * static_cast<UINT>(sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) { return allocate(psz, len); }

void SysFreeString(BSTR bstrString) {
  if (bstrString) Blocks::give(baseOf(bstrString), blockBytes(byteLengthOf(bstrString)));
}

UINT SysStringByteLen(BSTR bstr) { return bstr ? byteLengthOf(bstr) : 0; }

UINT SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }
