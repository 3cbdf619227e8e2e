// Dialog templates: the bytes the resource tool writes (layout in
// tools/rcgen.cpp) read into a dialog's and its controls' values, and a
// dialog made from such bytes. Internal to the setup framework stand-in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "setupfw/user/winuser.h"

namespace standin::setupfw::user {

struct ControlTemplate {
  DWORD id = 0, style = 0;
  RECT rect{};
  std::u16string className, text;
};

struct DialogTemplate {
  DWORD style = 0;
  RECT rect{};
  std::u16string caption;
  std::vector<ControlTemplate> controls;
};

// The template; nullopt when the bytes are not a whole template, or when a
// rectangle's x, y, width or height lies outside the 16-bit range of dialog
// coordinates.
std::optional<DialogTemplate> readDialogTemplate(const unsigned char* data, size_t size);

// CreateDialogParamW over template bytes: null with ERROR_INVALID_DATA when
// they are not a template.
HWND createDialogFromTemplate(const unsigned char* data, size_t size, HINSTANCE instance, HWND parent,
                              DLGPROC dialogProc, LPARAM initParam);

}  // namespace standin::setupfw::user
