// Painting a window: its device contexts, fills, lines, the focus rectangle
// and the system colours.
#include <map>
#include <mutex>
#include <optional>

#include "standin/setupfw/gdi/device.h"
#include "win/errors.h"

using namespace standin::setupfw::gdi;
using standin::setupfw::test::DrawCall;
using standin::setupfw::test::DrawKind;

namespace {

// Notes the context's window, background colour and mode as they are at the time of the call. The
// caller adds the colour, pen width and hollow flag that suit its kind of drawing.
DrawCall callOf(HDC hdc, DrawKind kind, const RECT& rect) {
  DrawCall c;
  c.kind = kind;
  c.rect = rect;
  if (DeviceContext* dc = context(hdc)) {
    c.window = dc->window;
    c.background = dc->background;
    c.bkMode = dc->bkMode;
  }
  return c;
}

// The brush's colour; nullopt for the null brush. A system colour index
// plus one stands for that colour's brush, as Windows allows.
std::optional<COLORREF> brushColor(HBRUSH brush) {
  const auto value = reinterpret_cast<uintptr_t>(brush);
  // Real handles start at 0x40000, so values from 1 to 31 cannot be mistaken for one.
  if (value >= 1 && value <= 31) return GetSysColor(static_cast<int>(value - 1));
  auto o = object(brush);
  // An unknown handle is treated like the null brush: nothing is filled.
  if (!o || o->type != OBJ_BRUSH || o->hollow) return std::nullopt;
  return o->color;
}

}  // namespace

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT paint) {
  if (!IsWindow(hWnd) || !paint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  RECT update{};
  // The update area has to be read before the window is validated below. With none pending, the
  // whole client area is reported.
  if (!GetUpdateRect(hWnd, &update, FALSE)) GetClientRect(hWnd, &update);
  // The context must exist before WM_ERASEBKGND is sent, since the window procedure gets it as the
  // message's wParam and may draw with it.
  HDC hdc = createContext(hWnd);
  *paint = PAINTSTRUCT{};
  paint->hdc = hdc;
  paint->rcPaint = update;
  // A non-zero answer means the background was erased. Zero leaves fErase set, telling the painter
  // to do it.
  paint->fErase = SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
  ValidateRect(hWnd, nullptr);
  return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  deleteContext(paint->hdc);
  return TRUE;
}

// A null window gives a context without one, whose drawing goes to the scratch image. The caller
// ends with ReleaseDC, which deletes the context.
HDC GetDC(HWND hWnd) {
  if (hWnd && !IsWindow(hWnd)) return nullptr;
  return createContext(hWnd);
}

int ReleaseDC(HWND, HDC hdc) {
  if (!context(hdc)) return 0;
  deleteContext(hdc);
  return 1;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (!context(hdc) || !rect) return 0;
  DrawCall call = callOf(hdc, DrawKind::Fill, *rect);
  const std::optional<COLORREF> color = brushColor(brush);
  call.hollow = !color;
  call.color = color.value_or(0);
  // The call is recorded before the early return, so fills with the null brush or an empty
  // rectangle show up in the record without touching a pixel.
  record(call);
  if (!color || IsRectEmpty(rect)) return 1;
  cairo_t* cr = drawingContext(hdc);
  setSource(cr, *color);
  cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  cairo_fill(cr);
  cairo_destroy(cr);
  return 1;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  if (!context(hdc) || !rect) return FALSE;
  record(callOf(hdc, DrawKind::FocusRect, *rect));
  if (IsRectEmpty(rect)) return TRUE;
  // A dotted one-pixel frame just inside the rectangle.
  cairo_t* cr = drawingContext(hdc);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  // A single length stands for both dash and gap: one pixel on, one off.
  const double dash[] = {1.0};
  cairo_set_dash(cr, dash, 1, 0);
  // The half pixel puts the line on pixel centres. For a rectangle from 0 to 10 it runs from 0.5
  // to 9.5 and covers pixels 0 to 9.
  cairo_rectangle(cr, rect->left + 0.5, rect->top + 0.5, rect->right - rect->left - 1, rect->bottom - rect->top - 1);
  cairo_stroke(cr);
  cairo_destroy(cr);
  return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
  DeviceContext* dc = context(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->position;
  dc->position = {x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  DeviceContext* dc = context(hdc);
  if (!dc) return FALSE;
  const POINT from = dc->position;
  // The position moves even when the pen draws nothing, so the next LineTo starts from here.
  dc->position = {x, y};
  auto pen = object(dc->pen);
  // The rectangle holds the start and end points as given, so right may be less than left.
  DrawCall call = callOf(hdc, DrawKind::Line, RECT{from.x, from.y, x, y});
  call.color = pen ? pen->color : 0;
  call.penWidth = pen ? pen->penWidth : 1;
  call.hollow = !pen || pen->hollow;
  record(call);
  if (call.hollow) return TRUE;
  // The end point is not drawn, as in GDI: the line covers the pixels from
  // the start up to the one before the end.
  cairo_t* cr = drawingContext(hdc);
  setSource(cr, call.color);
  cairo_set_line_width(cr, call.penWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // An odd width needs a half pixel to fill whole pixels. At x 50, width 1 is centred on 50.5 and
  // covers column 50; width 2 is centred on 50 and covers columns 49 and 50.
  const double offset = (call.penWidth % 2) ? 0.5 : 0.0;
  // Upright and level lines are shifted only across their direction. Shifting them along it too
  // would spread each end over half of two pixels.
  if (from.x == x) {
    cairo_move_to(cr, x + offset, from.y);
    cairo_line_to(cr, x + offset, y);
  } else if (from.y == y) {
    cairo_move_to(cr, from.x, y + offset);
    cairo_line_to(cr, x, y + offset);
  } else {
    cairo_move_to(cr, from.x + offset, from.y + offset);
    cairo_line_to(cr, x + offset, y + offset);
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = context(hdc);
  if (!dc) return FALSE;
  const RECT r{left, top, right, bottom};
  const std::optional<COLORREF> fill = brushColor(dc->brush);
  auto pen = object(dc->pen);
  DrawCall call = callOf(hdc, DrawKind::Rectangle, r);
  // The recorded colour is the pen's, while hollow tells whether the brush left the inside
  // unfilled.
  call.color = pen ? pen->color : 0;
  call.hollow = !fill;
  record(call);
  cairo_t* cr = drawingContext(hdc);
  // The fill covers the whole rectangle, edges included, so the frame has to be drawn after it.
  if (fill) {
    setSource(cr, *fill);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_fill(cr);
  }
  if (pen && !pen->hollow) {
    setSource(cr, pen->color);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  return TRUE;
}

// Colours are laid out as 0x00BBGGRR: 0x00CC6600 is blue 0xCC, green 0x66 and no red. Indexes not
// listed share one light grey.
DWORD GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW:
      return 0x00FFFFFF;
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
      return 0x00000000;
    case COLOR_BTNFACE:
      return 0x00F0F0F0;
    case COLOR_GRAYTEXT:
      return 0x006D6D6D;
    case COLOR_HOTLIGHT:
      return 0x00CC6600;
    default:
      return 0x00C0C0C0;
  }
}

// Makes one brush for each index and keeps it. The stock mark is what keeps the cached handle
// valid, since neither DeleteObject nor resetGdi removes such an object.
HBRUSH GetSysColorBrush(int index) {
  static std::map<int, HBRUSH> brushes;
  static std::mutex m;
  std::lock_guard g(m);
  // A reference to the map slot, null the first time an index is asked for; the assignment below
  // fills it in.
  HBRUSH& brush = brushes[index];
  if (!brush) {
    auto o = std::make_shared<GdiObject>();
    o->type = OBJ_BRUSH;
    o->stock = true;
    o->color = GetSysColor(index);
    brush = static_cast<HBRUSH>(addObject(o));
  }
  return brush;
}
