// The content-pack link both pages show, and the web page it opens.
#pragma once

#include "setup/fetchwizard/hyperlink.h"

// The content-pack web page: a fixed setting of this module.
inline constexpr const WCHAR* kContentPacksAddress = u"https://contentpacks.orvane.example/tessaro";

// Makes the control a command-button link (style 117: not underlined, tags
// with a bold link, no tooltip) in blue, enabled and shown. With a font the
// link takes it first. Nothing for a missing control.
void InitContentPackLink(CCustomizeHyperLink& link, HWND control, HFONT font = nullptr);
// Opens the content-pack web page in the browser.
void OpenContentPacksPage();
