// Texts, help links and HTML link targets of the wizard frame.
#include "setup/fetchwizard/wizardframe.h"

#include "setup/fetchwizard/browser.h"
#include "setup/fetchwizard/pagefont.h"
#include "setup/fetchwizard/utilities.h"
#include "setupfw/framework/setupcontext.h"
#include "win/libloader.h"
#include "win/shellapi.h"
#include "win/shlwapi.h"
#include "win/wininet.h"
#include "win/wstring.h"

// Tells an id from a pointer by value, as MAKEINTRESOURCE does: a value that fits in 16 bits is an
// id and must not be read as text.
std::u16string FrameworkText(HINSTANCE module, const WCHAR* textOrId) {
  if (!textOrId) return {};
  if (reinterpret_cast<ULONG_PTR>(textOrId) < 0x10000)
    return LoadResourceString(module, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(textOrId)));
  return textOrId;
}

std::u16string WizardTitle(CSetupManager& manager, HINSTANCE module) {
  std::u16string title = FrameworkText(module, manager.m_title);
  if (manager.m_setupMode >= 4 && manager.m_setupMode <= 6) {
    // The suffix may be an id or a text, like the title. An empty one leaves out the dash as well.
    const std::u16string suffix = FrameworkText(module, manager.m_titleSuffix);
    if (!suffix.empty()) title += u" - " + suffix;
  }
  return title;
}

// The variant counts in modes 2 and 3 alone. Mode 0, mode 6 and modes above 7 fall to the default.
UINT HeadingTextId(DWORD mode, bool variant) {
  switch (mode) {
    case 1:
    case 7:
      return 434;
    case 2:
    case 3:
      return variant ? 434 : 649;
    case 4:
    case 5:
      return 65;
    default:
      return 482;
  }
}

// The argument is copied without being scanned, so percent signs inside it survive. Example:
// "100%% of %s, %s" with "x" gives "100% of x, %s". A single percent sign at the end has no
// character after it and is copied as it is.
std::u16string FormatOneString(const std::u16string& format, const std::u16string& argument) {
  std::u16string out;
  bool used = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size()) {
      if (format[i + 1] == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      if (format[i + 1] == u's' && !used) {
        out += argument;
        used = true;
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

RECT ChildRect(HWND child) {
  RECT r{};
  if (!child || !GetWindowRect(child, &r)) return RECT{};
  // The rectangle is passed as two points, top left and bottom right, and converted from screen
  // coordinates. An empty rectangle comes back when there is no window, so callers can subtract
  // its edges without a test.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<LPPOINT>(&r), 2);
  return r;
}

namespace {

// Indexed by the HelpLink value, so the rows must stay in the order of that enum: documentation,
// support, requirements. HelpLinkById relies on the same order in the other direction, and its
// loop bound has to follow the number of rows.
const HelpLinkInfo kHelpLinks[] = {
    {1062, 82, &CSetupManager::m_documentationUrl, &CSetupManager::m_documentationOffline,
     &Usetrack::wpDocumentationLinkClicked},
    {1063, 83, &CSetupManager::m_supportUrl, &CSetupManager::m_supportOffline, &Usetrack::wpSupportLinkClicked},
    {1201, 91, &CSetupManager::m_requirementsUrl, &CSetupManager::m_requirementsOffline,
     &Usetrack::wpRequirementLinkClicked},
};

// ShellExecuteW's answer when no program is associated with the file.
constexpr INT_PTR kNoAssociation = 31;

bool hasText(const WCHAR* text) { return text && *text; }

// Takes just the width and height from the rectangle, so a rectangle measured at the old place can
// be used for the move. A missing control is passed over.
void moveTo(HWND w, LONG left, LONG top, const RECT& size) {
  if (w) MoveWindow(w, left, top, size.right - size.left, size.bottom - size.top, TRUE);
}

bool exists(const std::u16string& path) { return PathFileExistsW(path.c_str()) != FALSE; }

std::u16string lower(std::u16string text) {
  for (char16_t& c : text) c = towlower(c);
  return text;
}

std::u16string replaceAll(std::u16string text, std::u16string_view from, const std::u16string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again. The searched text must not be empty, or the loop would find a match at
  // each step and not end.
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

const HelpLinkInfo& HelpLinkOf(HelpLink link) { return kHelpLinks[static_cast<int>(link)]; }

bool HelpLinkById(int id, HelpLink& link) {
  for (int i = 0; i < 3; ++i)
    if (kHelpLinks[i].id == id) {
      // Written on a match alone; on false the caller's variable keeps its old value, which may be
      // uninitialised.
      link = static_cast<HelpLink>(i);
      return true;
    }
  return false;
}

// A separator is needed between two links, so one URL hides both and two URLs hide 1289. With
// three nothing is hidden; this routine does not show a separator again.
void UpdateLinkSeparators(HWND page, CSetupManager& manager) {
  int urls = 0;
  for (const HelpLinkInfo& info : kHelpLinks) urls += hasText(manager.*info.url) ? 1 : 0;
  if (urls <= 1) ShowWindow(GetDlgItem(page, 1288), SW_HIDE);
  if (urls <= 2) ShowWindow(GetDlgItem(page, 1289), SW_HIDE);
}

// Works from left to right: documentation, separator 1288, requirements, separator 1289, support.
// Every place comes from the right edge of the item before it, so the steps can't be reordered.
// The text is measured with the page's device context, which is released at the end.
void LayoutHelpLinks(HWND page, CSetupManager& manager, CCustomizeHyperLink& documentation,
                     CCustomizeHyperLink& requirements, CCustomizeHyperLink& support) {
  HWND docWnd = GetDlgItem(page, 1062), reqWnd = GetDlgItem(page, 1201), supWnd = GetDlgItem(page, 1063);
  HWND sep1 = GetDlgItem(page, 1288), sep2 = GetDlgItem(page, 1289);
  const RECT bar = ChildRect(GetDlgItem(page, 636));
  const int available = bar.right - bar.left;
  const bool docUrl = hasText(manager.m_documentationUrl), reqUrl = hasText(manager.m_requirementsUrl),
             supUrl = hasText(manager.m_supportUrl);
  HDC hdc = GetDC(page);
  // The fitted rectangle in the page's client coordinates; the link's own
  // when it cannot be fitted.
  auto fit = [&](CCustomizeHyperLink& link, HWND w) {
    RECT r{};
    if (FitLinkToLabel(link, hdc, available, &r)) {
      // The fitted rectangle is treated as screen coordinates here, while the moves below need
      // those of the page.
      MapWindowPoints(nullptr, page, reinterpret_cast<LPPOINT>(&r), 2);
      return r;
    }
    return ChildRect(w);
  };
  const RECT sep1Rect = ChildRect(sep1);
  // All items share one top edge: that of the first separator, or of the documentation link when
  // the page has no such separator.
  const LONG top = sep1 ? sep1Rect.top : ChildRect(docWnd).top;
  // Without a documentation URL the rectangle is empty and the control shrinks to no size at the
  // left edge.
  const RECT doc = docUrl ? fit(documentation, docWnd) : RECT{};
  moveTo(docWnd, doc.left, top, doc);
  RECT req = ChildRect(reqWnd);
  if (docUrl) {
    // Example: a documentation link ending at 100 puts the separator at 101; if that is 2 wide it
    // ends at 103 and the requirements link starts at 104. The separator is measured again after
    // its move because sep1Rect still holds the old place.
    moveTo(sep1, doc.right + 1, top, sep1Rect);
    const RECT sep = ChildRect(sep1);
    const LONG left = sep1 ? sep.right + 1 : doc.right + 1;
    moveTo(reqWnd, left, top, req);
    req = ChildRect(reqWnd);
  }
  // Fitted after the move, so that the right edge used for the second separator belongs to the new
  // place.
  if (reqUrl) req = fit(requirements, reqWnd);
  // With neither earlier URL there is nothing to line up behind, and the support link keeps its
  // place.
  if ((docUrl || reqUrl) && supWnd) {
    const RECT sep2Rect = ChildRect(sep2);
    moveTo(sep2, req.right + 1, top, sep2Rect);
    const LONG left = sep2 ? ChildRect(sep2).right + 1 : req.right + 1;
    moveTo(supWnd, left, top, ChildRect(supWnd));
    if (supUrl) fit(support, supWnd);
  }
  ReleaseDC(page, hdc);
}

void OpenHelpLink(CSetupManager& manager, HelpLink link, const std::u16string& url) {
  const HelpLinkInfo& info = HelpLinkOf(link);
  DWORD flags = 0;
  const bool online = InternetGetConnectedStateExW(&flags, nullptr, 0, 0) != FALSE;
  // Stays null while online. The offline document is therefore considered just when there is no
  // connection.
  const WCHAR* offline = online ? nullptr : manager.*info.offline;
  info.track();
  const std::u16string wizstrings = manager.GetWizstringsPath(), source = manager.GetSourceResPath();
  // The link's URL doubles as a file name relative to the resource folders; the Wizstrings folder
  // is tried first, then the source folder.
  std::u16string local = AppendPath(wizstrings.c_str(), url.c_str());
  if (!exists(local)) local = AppendPath(source.c_str(), url.c_str());
  if (online) {
    if (exists(local)) {
      LaunchDefaultBrowser(local.c_str());
    } else {
      // The abbreviation may be empty, and then the placeholder is simply removed. With "ENU",
      // "help-%wizhostlang%.htm" becomes "help-ENU.htm".
      const std::u16string language = GetLanguageAbbreviation(manager.m_uiLocale ? manager.m_uiLocale : u"");
      LaunchDefaultBrowser(replaceAll(url, u"%wizhostlang%", language).c_str());
    }
  } else if (hasText(offline)) {
    std::u16string document = AppendPath(wizstrings.c_str(), offline);
    // The second folder is not checked: its path goes to the browser whether the document is there
    // or not.
    if (!exists(document)) document = AppendPath(source.c_str(), offline);
    LaunchDefaultBrowser(document.c_str());
  } else {
    const WCHAR* page = manager.m_defaultOfflinePage ? manager.m_defaultOfflinePage : u"";
    LaunchDefaultBrowser(AppendPath(wizstrings.c_str(), page).c_str());
  }
}

void OpenHtmlTarget(CSetupManager& manager, HWND page, HINSTANCE pageResources, const std::u16string& target) {
  // The extension runs from the last dot to the end, so a query stays part of it: "guide.HTM?x=1"
  // gives ".htm?x=1". The lowered copy serves for comparing; the target itself keeps its case.
  const std::u16string extension = lower(PathFindExtensionW(target.c_str()));
  if (extension == u".pdf") {
    auto open = [](const std::u16string& file) {
      return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    };
    INT_PTR result = open(target);
    bool noProgram = result == kNoAssociation;
    // ShellExecuteW reports success with a value above 32. A failure other than a missing
    // association leads to a second attempt, with the target taken relative to the folder of the
    // running program. A missing association would not change with the folder, so it skips that
    // attempt.
    if (result <= 32 && !noProgram) {
      WCHAR exe[MAX_PATH] = {};
      GetModuleFileNameW(nullptr, exe, MAX_PATH);
      PathRemoveFileSpecW(exe);
      noProgram = open(AppendPath(exe, target.c_str())) == kNoAssociation;
    }
    if (noProgram)
      MessageBoxW(page, LoadResourceString(pageResources, 241).c_str(), LoadResourceString(pageResources, 240).c_str(),
                  MB_ICONWARNING);
    return;
  }
  const bool query = extension.starts_with(u".htm?") || extension.starts_with(u".html?");
  if (extension != u".htm" && extension != u".html" && !query) return;
  // A full URL needs no folder and goes to the browser unchanged.
  if (PathIsURLW(target.c_str())) {
    LaunchDefaultBrowser(target.c_str());
    return;
  }
  const std::u16string wizstrings = manager.GetWizstringsPath(), source = manager.GetSourceResPath();
  std::u16string path = AppendPath(wizstrings.c_str(), target.c_str());
  if (!exists(path)) {
    if (query) {
      const std::u16string file = target.substr(0, target.find(u'?'));
      if (!exists(AppendPath(wizstrings.c_str(), file.c_str()))) path = AppendPath(source.c_str(), target.c_str());
      path = u"file:///" + path;
    } else {
      path = AppendPath(source.c_str(), target.c_str());
    }
  }
  LaunchDefaultBrowser(path.c_str());
}
