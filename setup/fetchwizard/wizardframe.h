// The wizard frame's routines that do not depend on the page class: texts by
// setup mode, help-link layout and opening, and targets of HTML links.
#pragma once

#include <string>

#include "setup/fetchwizard/hyperlink.h"
#include "setup/fetchwizard/separator.h"
#include "setupfw/framework/wizhost.h"

// A framework text: a string id (below 65536) loaded from `module`, else the
// text itself; empty for null.
std::u16string FrameworkText(HINSTANCE module, const WCHAR* textOrId);
// The window title: the manager's title, in modes 4 to 6 followed by " - "
// and the title suffix when there is one.
std::u16string WizardTitle(CSetupManager& manager, HINSTANCE module);
// The string id of the heading's mode text.
UINT HeadingTextId(DWORD mode, bool variant);
// The format with its first "%s" replaced by the argument and "%%" by "%";
// other conversions are left as they are.
std::u16string FormatOneString(const std::u16string& format, const std::u16string& argument);
// A child's rectangle in its parent's client coordinates (empty for none).
RECT ChildRect(HWND child);

// The help links of the frame, each with its id, label, URL, offline
// document and usage-tracking call.
enum class HelpLink { Documentation, Support, Requirements };
struct HelpLinkInfo {
  int id;
  UINT label;
  const WCHAR* CSetupManager::*url;
  const WCHAR* CSetupManager::*offline;
  void (*track)();
};
const HelpLinkInfo& HelpLinkOf(HelpLink link);
// The help link whose control id this is; false for any other id.
bool HelpLinkById(int id, HelpLink& link);

// Hides separator 1288 with at most one URL and 1289 with at most two.
void UpdateLinkSeparators(HWND page, CSetupManager& manager);
// Fits the links to their labels and lines them up one pixel apart with the
// separators between them, in the width of the button bar (area 636).
void LayoutHelpLinks(HWND page, CSetupManager& manager, CCustomizeHyperLink& documentation,
                     CCustomizeHyperLink& requirements, CCustomizeHyperLink& support);
// Opens a help link's target: a local copy while online, else the URL with
// "%wizhostlang%" replaced; offline the link's offline document or the
// default offline page.
void OpenHelpLink(CSetupManager& manager, HelpLink link, const std::u16string& url);
// Opens the target of a link in an HTML display: ".pdf" with the shell (the
// warning box when no program is associated), ".htm"/".html" (with a query
// or not) in the browser from the resource folders; nothing for others.
// The warning box has the page as owner and the texts 240 and 241 of the
// page's resource library.
void OpenHtmlTarget(CSetupManager& manager, HWND page, HINSTANCE pageResources, const std::u16string& target);
