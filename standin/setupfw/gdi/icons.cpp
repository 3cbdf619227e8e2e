// Icons: PNG images from a file or a module's icon resources, scaled to the
// size asked for.
#include "standin/setupfw/gdi/device.h"
#include "standin/setupfw/gdi/png.h"
#include "win/errors.h"
#include "win/libloader.h"

using namespace standin::setupfw::gdi;

// Gets the encoded bytes first, decodes them, then paints the picture into a new surface of the
// final size. Each failure sets its own error code and returns null before any object is
// registered.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name || type != IMAGE_ICON) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<unsigned char> bytes;
  const bool found = (flags & LR_LOADFROMFILE) ? readWholeFile(name, bytes)
                                               : readResource(instance, name, RT_GROUP_ICON, bytes);
  if (!found) {
    SetLastError((flags & LR_LOADFROMFILE) ? ERROR_FILE_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  cairo_surface_t* picture = decodePng(bytes.data(), bytes.size());
  if (!picture) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // Each axis is chosen on its own: a positive size wins, then 32 under LR_DEFAULTSIZE, then the
  // picture's own size. A 256x256 picture with cx 48, cy 0 and no flag becomes 48x256.
  const int width = cx > 0 ? cx : (flags & LR_DEFAULTSIZE) ? 32 : cairo_image_surface_get_width(picture);
  const int height = cy > 0 ? cy : (flags & LR_DEFAULTSIZE) ? 32 : cairo_image_surface_get_height(picture);
  auto icon = std::make_shared<GdiObject>();
  icon->image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(icon->image);
  cairo_scale(cr, static_cast<double>(width) / cairo_image_surface_get_width(picture),
              static_cast<double>(height) / cairo_image_surface_get_height(picture));
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // The icon keeps only the scaled copy, so the decoded picture is released here.
  cairo_surface_destroy(picture);
  return addObject(icon);
}

BOOL DestroyIcon(HICON icon) {
  auto o = object(icon);
  // Only an object of type 0 that holds an image is deleted; other handles give FALSE and stay
  // untouched.
  if (!o || o->type != 0 || !o->image) return FALSE;
  return DeleteObject(icon);
}

namespace standin::setupfw::test {

SIZE iconSize(HICON icon) {
  auto o = standin::setupfw::gdi::object(icon);
  if (!o || !o->image) return {0, 0};
  return {cairo_image_surface_get_width(o->image), cairo_image_surface_get_height(o->image)};
}

}  // namespace standin::setupfw::test
