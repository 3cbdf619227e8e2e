// Result buffers handed between the database and its callers: made,
// copied and released on the database library's heap.
#include <cstring>
#include <string>

#include "host/dballoc.h"
#include "host/ovdbresbuf.h"
#include "host/ovcore.h"
#include "host/ovut.h"
#include "standin/host/db/dbresbuf.h"

namespace {

// Handles are kept as text in rstring, just as strings are, so both kinds need the same
// allocation, copy and release.
bool holdsString(int restype) {
  const OvDb::DxfValueKind kind = ovdbDxfValueKind(restype);
  return kind == OvDb::kDxfKindString || kind == OvDb::kDxfKindHandle;
}

// A null text is copied as an empty string, so a null result can only mean that memory is out. The
// closing zero is copied too: "AB" takes three characters.
WCHAR* copyText(const WCHAR* text) {
  if (text == nullptr) text = u"";
  const size_t length = std::char_traits<WCHAR>::length(text);
  auto* copy = static_cast<WCHAR*>(ovdbAlloc((length + 1) * sizeof(WCHAR)));
  if (copy != nullptr) std::memcpy(copy, text, (length + 1) * sizeof(WCHAR));
  return copy;
}

}  // namespace

ovresbuf* ovutNewRb(int restype) {
  auto* item = static_cast<ovresbuf*>(ovdbAlloc(sizeof(ovresbuf)));
  if (item == nullptr) return nullptr;
  // Leaves rbnext null, which makes the item a chain of one, and gives a binary item no buffer to
  // begin with.
  std::memset(item, 0, sizeof *item);
  item->restype = static_cast<int16_t>(restype);
  if (holdsString(restype)) item->resval.rstring = copyText(u"");
  return item;
}

ovresbuf* ovutNewRb(int restype, const WCHAR* text) {
  ovresbuf* item = ovutNewRb(restype);
  if (item == nullptr || !holdsString(restype)) return item;
  // The empty string from ovutNewRb(restype) is freed before its pointer is replaced; otherwise it
  // would leak.
  ovdbFree(item->resval.rstring);
  item->resval.rstring = copyText(text);
  return item;
}

int ovutRelRb(ovresbuf* chain) {
  while (chain != nullptr) {
    // The link is read before the item that holds it is freed.
    ovresbuf* next = chain->rbnext;
    const OvDb::DxfValueKind kind = ovdbDxfValueKind(chain->restype);
    if (holdsString(chain->restype)) ovdbFree(chain->resval.rstring);
    if (kind == OvDb::kDxfKindBinary) ovdbFree(chain->resval.rbinary.buf);
    ovdbFree(chain);
    chain = next;
  }
  return kOvRtNorm;
}

namespace standin::host::db {

bool validResBufType(int restype) { return restype > 0 && ovdbDxfValueKind(restype) != OvDb::kDxfKindUnknown; }

ovresbuf* copyResBuf(const ovresbuf& item) {
  ovresbuf* copy = ovutNewRb(item.restype);
  if (copy == nullptr) return nullptr;
  const OvDb::DxfValueKind kind = ovdbDxfValueKind(item.restype);
  if (holdsString(item.restype)) {
    ovdbFree(copy->resval.rstring);
    copy->resval.rstring = copyText(item.resval.rstring);
    if (copy->resval.rstring == nullptr) {
      ovutRelRb(copy);
      return nullptr;
    }
  } else if (kind == OvDb::kDxfKindBinary) {
    // A negative length is taken as zero, and a length of zero gives a null buffer.
    const int32_t size = item.resval.rbinary.clen > 0 ? item.resval.rbinary.clen : 0;
    copy->resval.rbinary.clen = size;
    copy->resval.rbinary.buf = size > 0 ? static_cast<char*>(ovdbAlloc(static_cast<size_t>(size))) : nullptr;
    if (size > 0 && copy->resval.rbinary.buf == nullptr) {
      ovutRelRb(copy);
      return nullptr;
    }
    if (size > 0) std::memcpy(copy->resval.rbinary.buf, item.resval.rbinary.buf, static_cast<size_t>(size));
  } else {
    // The other kinds take the union as it stands. For a string or binary item this would leave
    // two items freeing one buffer.
    copy->resval = item.resval;
  }
  return copy;
}

ovresbuf* copyChain(const ovresbuf* head, bool& ok) {
  ok = true;
  ovresbuf* first = nullptr;
  // Points at the link to fill next: first itself, then the rbnext of the latest copy. The order
  // is kept and the first item needs no special case.
  ovresbuf** tail = &first;
  for (const ovresbuf* item = head; item != nullptr; item = item->rbnext) {
    // A binary item that gives a length but no buffer is refused here, because the memcpy in
    // copyResBuf() would read through null.
    if (!validResBufType(item->restype) ||
        (ovdbDxfValueKind(item->restype) == OvDb::kDxfKindBinary && item->resval.rbinary.clen > 0 &&
         item->resval.rbinary.buf == nullptr)) {
      ok = false;
      break;
    }
    ovresbuf* copy = copyResBuf(*item);
    if (copy == nullptr) {
      ok = false;
      break;
    }
    *tail = copy;
    tail = &copy->rbnext;
  }
  if (!ok) {
    // The copies made so far are a chain that ends in null, so one call releases them.
    ovutRelRb(first);
    return nullptr;
  }
  return first;
}

}  // namespace standin::host::db
