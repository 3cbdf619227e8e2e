/*
 * Loads bytes from a file or a module resource into a vector and turns PNG bytes in memory into a
 * Cairo surface. The two loaders only fetch bytes, and the decoder checks the format itself. Cairo
 * pulls its input through a callback that walks a cursor over the buffer.
 */
#include "standin/setupfw/gdi/png.h"

#include <cstring>

#include "win/fileapi.h"
#include "win/libloader.h"

namespace standin::setupfw::gdi {
namespace {

struct Reader {
  const unsigned char* bytes;
  size_t size;
  size_t pos = 0;
};

cairo_status_t readChunk(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  // pos never passes size, so the subtraction cannot wrap; a short remainder is an error, not a
  // partial read.
  if (r->size - r->pos < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

cairo_surface_t* decodePng(const unsigned char* bytes, size_t size) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!bytes || size < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) return nullptr;
  Reader reader{bytes, size};
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readChunk, &reader);
  // Cairo reports failure through an error surface rather than null, and that surface must be
  // released too.
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  return image;
}

bool readWholeFile(LPCWSTR path, std::vector<unsigned char>& bytes) {
  if (!path) return false;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes.clear();
  unsigned char chunk[65536];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  CloseHandle(file);
  return ok;
}

bool readResource(HMODULE module, LPCWSTR name, LPCWSTR type, std::vector<unsigned char>& bytes) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return false;
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
  // Resource memory belongs to the module, so it is copied and not freed.
  bytes.assign(data, data + SizeofResource(module, found));
  return true;
}

}  // namespace standin::setupfw::gdi
