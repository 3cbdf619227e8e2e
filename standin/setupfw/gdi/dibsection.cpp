// Memory DIB sections: a header, its masks and zeroed bits, as GDI objects.
#include <atomic>
#include <cstring>

#include "standin/setupfw/gdi/device.h"

namespace {
// How many coming CreateDIBSection calls must fail. Setting it replaces the count left over.
std::atomic<int> gFailures{0};
std::atomic<int> gLive{0};

bool validBitCount(WORD bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }
}  // namespace

namespace standin::setupfw::gdi {

// Runs from the destructor of GdiObject, so the count drops when the last owner lets go, which may
// be later than DeleteObject.
void dibSectionGone() { --gLive; }

int dibSectionObject(const DIBSECTION& dib, int size, LPVOID buffer) {
  if (!buffer) return sizeof(DIBSECTION);
  if (size >= static_cast<int>(sizeof(DIBSECTION))) {
    std::memcpy(buffer, &dib, sizeof(DIBSECTION));
    return sizeof(DIBSECTION);
  }
  // A buffer too small for a DIBSECTION but large enough for a BITMAP gets just the BITMAP part.
  // The result tells the caller which of the two was written.
  if (size >= static_cast<int>(sizeof(BITMAP))) {
    std::memcpy(buffer, &dib.dsBm, sizeof(BITMAP));
    return sizeof(BITMAP);
  }
  return 0;
}

}  // namespace standin::setupfw::gdi

namespace gdi = standin::setupfw::gdi;

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  if (bits) *bits = nullptr;
  // The forced failure comes before the header checks, so a call that would be refused anyway uses
  // one up too. The caller's pointer is already null by then.
  if (gFailures > 0) {
    --gFailures;
    return nullptr;
  }
  if (!info || usage != DIB_RGB_COLORS || section != nullptr) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || !validBitCount(h.biBitCount) || h.biWidth <= 0 ||
      h.biHeight == 0 || h.biHeight == INT32_MIN)
    return nullptr;
  const bool masks = h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32);
  if (h.biCompression != BI_RGB && !masks) return nullptr;
  // Lines are rounded up to whole 4-byte units. A width of 5 at 24 bits is 120 bits; 120 + 31 is
  // 151, which holds 4 units of 32, so the stride is 16 bytes.
  const int64_t stride = (static_cast<int64_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
  const int64_t lines = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  if (stride * lines > (int64_t{1} << 31)) return nullptr;

  auto o = std::make_shared<gdi::GdiObject>();
  o->type = OBJ_BITMAP;
  o->dibBits.assign(static_cast<size_t>(stride * lines), 0);
  o->dib = std::make_shared<DIBSECTION>();
  DIBSECTION& d = *o->dib;
  // The BITMAP points into dibBits, so that vector must be sized before this line and never
  // resized after it. The height here is positive; the copied header below keeps its sign.
  d.dsBm = BITMAP{0, h.biWidth, static_cast<LONG>(lines), static_cast<LONG>(stride), 1, h.biBitCount, o->dibBits.data()};
  d.dsBmih = h;
  d.dsBmih.biSizeImage = static_cast<DWORD>(stride * lines);
  // The three colour masks lie straight after the header.
  if (masks) std::memcpy(d.dsBitfields, reinterpret_cast<const uint8_t*>(info) + sizeof(BITMAPINFOHEADER), sizeof(d.dsBitfields));
  if (bits) *bits = o->dibBits.data();
  // Counted only once nothing can be refused any more, to match the one decrement when the object
  // is destroyed.
  ++gLive;
  return static_cast<HBITMAP>(gdi::addObject(o));
}

void standin::setupfw::test::failNextDibSections(int count) { gFailures = count; }
int standin::setupfw::test::liveDibSections() { return gLive.load(); }
