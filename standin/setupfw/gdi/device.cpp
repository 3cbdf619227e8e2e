// The GDI object table, device contexts, window images and the record of
// drawing calls.
#include "standin/setupfw/gdi/device.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "win/errors.h"

namespace standin::setupfw::gdi {
namespace {

// Handles are plain counters that step by 4, so objects run 0x40000, 0x40004 and so on, and
// contexts start at 0x60000. The images are raw Cairo surfaces owned by this table and must be
// destroyed before their entries are dropped.
struct GdiState {
  std::map<HGDIOBJ, std::shared_ptr<GdiObject>> objects;
  std::map<HDC, DeviceContext> contexts;
  std::map<HWND, cairo_surface_t*> images;
  std::vector<test::DrawCall> calls;
  uintptr_t nextObject = 0x40000;
  uintptr_t nextContext = 0x60000;
};

// The lock is recursive because holders call functions that take it again: createContext holds it
// while GetStockObject may reach addObject. The mutex is never freed, so it can still be used
// while static objects are being destroyed.
std::recursive_mutex& gdiLock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

GdiState& gdiState() {
  static auto* s = new GdiState;
  return *s;
}

}  // namespace

// Hands out shared ownership, so a caller can go on using the object even if DeleteObject removes
// the handle meanwhile.
std::shared_ptr<GdiObject> object(HGDIOBJ handle) {
  std::lock_guard g(gdiLock());
  auto it = gdiState().objects.find(handle);
  return it == gdiState().objects.end() ? nullptr : it->second;
}

// The counter only moves forward, even across resetGdi, so the handle of a deleted object finds
// nothing instead of a newer object.
HGDIOBJ addObject(std::shared_ptr<GdiObject> o) {
  std::lock_guard g(gdiLock());
  auto handle = reinterpret_cast<HGDIOBJ>(gdiState().nextObject);
  gdiState().nextObject += 4;
  gdiState().objects[handle] = std::move(o);
  return handle;
}

// The pointer leads into the map. Map nodes do not move when others are added or removed, so it
// stays good until this context is deleted. The lock covers the lookup only, not what the caller
// does through the pointer.
DeviceContext* context(HDC hdc) {
  std::lock_guard g(gdiLock());
  auto it = gdiState().contexts.find(hdc);
  return it == gdiState().contexts.end() ? nullptr : &it->second;
}

// Selects a stock font, pen and brush, so SelectObject has a real previous handle to return from
// the first call on. A null window makes a context whose drawing goes to the scratch image.
HDC createContext(HWND window) {
  std::lock_guard g(gdiLock());
  auto hdc = reinterpret_cast<HDC>(gdiState().nextContext);
  gdiState().nextContext += 4;
  DeviceContext dc;
  dc.window = window;
  dc.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  dc.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  dc.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  gdiState().contexts[hdc] = dc;
  return hdc;
}

void deleteContext(HDC hdc) {
  std::lock_guard g(gdiLock());
  gdiState().contexts.erase(hdc);
}

cairo_surface_t* windowImage(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // A client area may be empty; at least one pixel each way keeps the image usable.
  const int width = std::max<int>(client.right, 1), height = std::max<int>(client.bottom, 1);
  std::lock_guard g(gdiLock());
  // This is a reference to the map slot, which is created as null on first use. Assigning to it
  // below is what stores the new image.
  cairo_surface_t*& image = gdiState().images[window];
  if (image && cairo_image_surface_get_width(image) == width && cairo_image_surface_get_height(image) == height)
    return image;
  // The new image starts out fully transparent. The old one is painted at the top left, so growing
  // leaves the added area at 0 and shrinking cuts off the right and bottom.
  cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (image) {
    cairo_t* cr = cairo_create(fresh);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
  }
  image = fresh;
  return image;
}

// Callers need no check of their own for a memory context or a destroyed window: their drawing
// lands on a one-pixel image that nothing reads. Each thread has its own scratch image and keeps
// it for reuse.
cairo_t* drawingContext(HDC hdc) {
  DeviceContext* dc = context(hdc);
  if (dc && dc->window && IsWindow(dc->window)) return cairo_create(windowImage(dc->window));
  thread_local cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  return cairo_create(scratch);
}

Typeface typefaceOf(HFONT font) {
  Typeface face;
  auto o = object(font);
  if (!o || o->type != OBJ_FONT) return face;
  face.pixels = pixelsOfFontHeight(o->font.lfHeight);
  // Weights from 600 up count as bold, so FW_NORMAL at 400 stays regular and FW_BOLD at 700 does
  // not.
  face.bold = o->font.lfWeight >= 600;
  face.italic = o->font.lfItalic != 0;
  face.underline = o->font.lfUnderline != 0;
  return face;
}

void setSource(cairo_t* cr, COLORREF color) {
  // Cairo takes each channel from 0 to 1, so 255 becomes 1.0 and 0x80 about 0.5.
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

void record(test::DrawCall call) {
  std::lock_guard g(gdiLock());
  gdiState().calls.push_back(std::move(call));
}

}  // namespace standin::setupfw::gdi

using namespace standin::setupfw::gdi;

namespace {

// The stock mark makes DeleteObject report success without removing the object, and makes resetGdi
// and liveGdiObjects pass over it. The height matters only for fonts.
std::shared_ptr<GdiObject> stock(DWORD type, COLORREF color, bool hollow, LONG fontHeight = 0) {
  auto o = std::make_shared<GdiObject>();
  o->type = type;
  o->stock = true;
  o->color = color;
  o->hollow = hollow;
  if (type == OBJ_FONT) {
    o->font.lfHeight = fontHeight;
    o->font.lfWeight = FW_NORMAL;
    o->font.lfCharSet = DEFAULT_CHARSET;
    // The size of the literal includes its terminator: 12 units of 2 bytes, 24 bytes in all.
    std::memcpy(o->font.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
  }
  return o;
}

}  // namespace

HGDIOBJ GetStockObject(int which) {
  // The table is built once, on the first call, so the same index gives the same handle for the
  // life of the process. Other indexes give null.
  static const std::map<int, HGDIOBJ> handles = [] {
    std::map<int, HGDIOBJ> h;
    h[WHITE_BRUSH] = addObject(stock(OBJ_BRUSH, 0xFFFFFF, false));
    h[LTGRAY_BRUSH] = addObject(stock(OBJ_BRUSH, 0xC0C0C0, false));
    h[GRAY_BRUSH] = addObject(stock(OBJ_BRUSH, 0x808080, false));
    h[DKGRAY_BRUSH] = addObject(stock(OBJ_BRUSH, 0x404040, false));
    h[BLACK_BRUSH] = addObject(stock(OBJ_BRUSH, 0, false));
    h[NULL_BRUSH] = addObject(stock(OBJ_BRUSH, 0, true));
    h[WHITE_PEN] = addObject(stock(OBJ_PEN, 0xFFFFFF, false));
    h[BLACK_PEN] = addObject(stock(OBJ_PEN, 0, false));
    h[NULL_PEN] = addObject(stock(OBJ_PEN, 0, true));
    h[SYSTEM_FONT] = addObject(stock(OBJ_FONT, 0, false, -16));
    h[DEFAULT_GUI_FONT] = addObject(stock(OBJ_FONT, 0, false, -11));
    return h;
  }();
  auto it = handles.find(which);
  return it == handles.end() ? nullptr : it->second;
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto o = std::make_shared<GdiObject>();
  o->type = OBJ_FONT;
  o->font = *font;
  return static_cast<HFONT>(addObject(o));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  auto o = std::make_shared<GdiObject>();
  o->type = OBJ_PEN;
  o->penStyle = style;
  // A width of 0 or less becomes 1, so LineTo has a visible width to stroke with.
  o->penWidth = std::max(width, 1);
  o->color = color;
  o->hollow = style == PS_NULL;
  return static_cast<HPEN>(addObject(o));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto o = std::make_shared<GdiObject>();
  o->type = OBJ_BRUSH;
  o->color = color;
  return static_cast<HBRUSH>(addObject(o));
}

BOOL DeleteObject(HGDIOBJ handle) {
  auto o = object(handle);
  if (!o) return FALSE;
  // Stock objects report success but stay, since their handles are shared and cached.
  if (o->stock) return TRUE;
  std::lock_guard g(gdiLock());
  // An object that is the current font, pen or brush of some context is refused. Callers must
  // select the previous object back first, then delete.
  for (auto& [hdc, dc] : gdiState().contexts)
    if (dc.font == handle || dc.pen == handle || dc.brush == handle) return FALSE;  // still selected
  gdiState().objects.erase(handle);
  return TRUE;
}

// A DIB section is answered by its own function. For a font, a null buffer asks for the size
// needed, and a buffer smaller than LOGFONTW gets just the leading bytes that fit; the result is
// the number copied. Other objects give 0.
int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
  auto o = object(handle);
  if (o && o->dib) return dibSectionObject(*o->dib, size, buffer);
  if (!o || o->type != OBJ_FONT) return 0;
  if (!buffer) return sizeof(LOGFONTW);
  const int n = std::min<int>(size, sizeof(LOGFONTW));
  if (n <= 0) return 0;
  std::memcpy(buffer, &o->font, static_cast<size_t>(n));
  return n;
}

DWORD GetObjectType(HGDIOBJ handle) {
  if (context(static_cast<HDC>(handle))) return OBJ_DC;
  auto o = object(handle);
  return o ? o->type : 0;
}

// The object's type decides which slot changes, and the handle that was in it is returned so the
// caller can put it back. An unknown handle or another type, such as a bitmap, changes nothing and
// gives null.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle) {
  DeviceContext* dc = context(hdc);
  auto o = object(handle);
  if (!dc || !o) return nullptr;
  switch (o->type) {
    case OBJ_FONT:
      return std::exchange(dc->font, static_cast<HFONT>(handle));
    case OBJ_PEN:
      return std::exchange(dc->pen, static_cast<HPEN>(handle));
    case OBJ_BRUSH:
      return std::exchange(dc->brush, static_cast<HBRUSH>(handle));
    default:
      return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DeviceContext* dc = context(hdc);
  if (!dc) return nullptr;
  return type == OBJ_FONT ? static_cast<HGDIOBJ>(dc->font)
         : type == OBJ_PEN ? static_cast<HGDIOBJ>(dc->pen)
         : type == OBJ_BRUSH ? static_cast<HGDIOBJ>(dc->brush)
                             : nullptr;
}

int GetDeviceCaps(HDC hdc, int index) {
  if (!context(hdc)) return 0;
  // Both axes report 96 dots per inch; other indexes give 0.
  return index == LOGPIXELSX || index == LOGPIXELSY ? 96 : 0;
}

int SaveDC(HDC hdc) {
  DeviceContext* dc = context(hdc);
  if (!dc) return 0;
  DeviceContext copy = *dc;
  // The copy drops its own stack, so entries never nest. The result is the new depth, 1 for the
  // first save, and RestoreDC accepts that number.
  copy.saved.clear();
  dc->saved.push_back(copy);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
  DeviceContext* dc = context(hdc);
  if (!dc || dc->saved.empty()) return FALSE;
  // Positive numbers count from 1 and negative ones back from the top. With three saved states, 3
  // and -1 both give index 2. Both 0 and -4 wrap to a huge unsigned value, which the next check
  // refuses.
  const size_t index = saved < 0 ? dc->saved.size() + static_cast<size_t>(saved) : static_cast<size_t>(saved - 1);
  if (index >= dc->saved.size()) return FALSE;
  // Only the states below the restored one remain: restoring index 1 of three keeps one. They are
  // copied out first because the assignment to the context replaces its stack as well.
  std::vector<DeviceContext> stack(dc->saved.begin(), dc->saved.begin() + static_cast<std::ptrdiff_t>(index));
  *dc = dc->saved[index];
  dc->saved = std::move(stack);
  return TRUE;
}

HDC CreateCompatibleDC(HDC) { return createContext(nullptr); }

BOOL DeleteDC(HDC hdc) {
  if (!context(hdc)) return FALSE;
  deleteContext(hdc);
  return TRUE;
}

int SetBkMode(HDC hdc, int mode) {
  DeviceContext* dc = context(hdc);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  // Returns the mode that was set before, so a caller can restore it; 0 means a bad context or
  // mode.
  return std::exchange(dc->bkMode, mode);
}

int GetBkMode(HDC hdc) {
  DeviceContext* dc = context(hdc);
  return dc ? dc->bkMode : 0;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = context(hdc);
  return dc ? std::exchange(dc->text, color) : CLR_INVALID;
}

COLORREF GetTextColor(HDC hdc) {
  DeviceContext* dc = context(hdc);
  return dc ? dc->text : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = context(hdc);
  return dc ? std::exchange(dc->background, color) : CLR_INVALID;
}

COLORREF GetBkColor(HDC hdc) {
  DeviceContext* dc = context(hdc);
  return dc ? dc->background : CLR_INVALID;
}

namespace standin::setupfw::test {

// Returns a copy made under the lock, so later drawing does not change what a test is looking at.
std::vector<DrawCall> drawCalls() {
  std::lock_guard g(gdiLock());
  return gdiState().calls;
}

std::vector<DrawCall> drawCalls(HWND window) {
  std::vector<DrawCall> mine;
  for (const DrawCall& c : drawCalls())
    if (c.window == window) mine.push_back(c);
  return mine;
}

void clearDrawCalls() {
  std::lock_guard g(gdiLock());
  gdiState().calls.clear();
}

// Returns 0 for a window without an image and for a point outside it, the same value as a pixel
// nobody drew on. A painted opaque pixel has 0xFF in its top byte.
uint32_t windowPixel(HWND window, int x, int y) {
  std::lock_guard g(gdiLock());
  auto it = gdiState().images.find(window);
  if (it == gdiState().images.end()) return 0;
  cairo_surface_t* image = it->second;
  // Cairo may hold back drawing, so it must be flushed before the bytes are read directly.
  cairo_surface_flush(image);
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(image) || y >= cairo_image_surface_get_height(image))
    return 0;
  // Rows are stride bytes apart, which may be more than 4 times the width.
  const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
  uint32_t pixel;
  std::memcpy(&pixel, row + 4 * x, 4);
  return pixel;
}

// Surfaces are destroyed before the map is cleared, since it holds only raw pointers. Stock
// objects must survive because GetStockObject and GetSysColorBrush cache their handles for good
// and would otherwise hand out dead ones.
void resetGdi() {
  std::lock_guard g(gdiLock());
  auto& s = gdiState();
  for (auto& [hwnd, image] : s.images) cairo_surface_destroy(image);
  s.images.clear();
  s.calls.clear();
  s.contexts.clear();
  std::erase_if(s.objects, [](const auto& entry) { return !entry.second->stock; });
}

size_t liveGdiObjects() {
  std::lock_guard g(gdiLock());
  size_t n = 0;
  for (const auto& [handle, o] : gdiState().objects) n += o->stock ? 0 : 1;
  return n;
}

}  // namespace standin::setupfw::test
