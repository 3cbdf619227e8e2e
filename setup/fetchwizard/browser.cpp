/*
 * Opens a target by building and running the registered browser command. LaunchDefaultBrowser
 * reads the command, has the quoted target put in, and starts the process. When there is no
 * command or the start fails, the shell opens the unmodified target instead.
 */
#include "setup/fetchwizard/browser.h"

#include <vector>

#include "win/errors.h"
#include "win/fileapi.h"
#include "win/processthreads.h"
#include "win/registry.h"
#include "win/shellapi.h"

std::u16string GetDefaultBrowserCommand() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command", 0, KEY_READ | KEY_WOW64_64KEY, &key) !=
      ERROR_SUCCESS)
    return {};
  std::vector<WCHAR> buffer(MAX_PATH);
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(buffer.size() * sizeof(WCHAR));
  // The null value name reads the key's default value.
  LSTATUS status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size);
  if (status == ERROR_MORE_DATA) {
    // On ERROR_MORE_DATA size holds the bytes needed: 600 bytes give 301 characters, one of them
    // spare.
    buffer.assign(size / sizeof(WCHAR) + 1, 0);
    size = static_cast<DWORD>(buffer.size() * sizeof(WCHAR));
    status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  // The value need not carry its terminator.
  size_t length = size / sizeof(WCHAR);
  while (length > 0 && buffer[length - 1] == 0) --length;
  return std::u16string(buffer.data(), length);
}

// Backslashes are counted and held back until the next character shows whether they must be
// doubled. The text a\"b becomes "a\\\"b": one held backslash gives 2 * 1 + 1 = 3 before the
// quote.
std::u16string QuoteCommandLineArgument(std::u16string_view text) {
  if (text.find_first_of(u" \t\"") == std::u16string_view::npos) return std::u16string(text);
  std::u16string quoted = u"\"";
  size_t backslashes = 0;
  for (char16_t c : text) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, u'\\');  // they stand before the closing quote
  quoted += u'"';
  return quoted;
}

std::u16string BrowserCommandLine(std::u16string command, std::u16string_view target) {
  // Separates an appended target from the command; with a placeholder it just stays at the end.
  command += u' ';
  const std::u16string argument = QuoteCommandLineArgument(target);
  std::u16string line;
  bool placed = false;
  // Scans the command only, so a %1 inside the target is copied and not replaced again.
  for (size_t i = 0; i < command.size();) {
    // Tested before the bare form, so that the command's quotes go too and the argument brings its
    // own if needed: b.exe "%1" with page.htm gives b.exe page.htm. Near the end compare sees a
    // shorter piece, which cannot match.
    if (command.compare(i, 4, u"\"%1\"") == 0) {
      line += argument;
      i += 4;
      placed = true;
    } else if (command.compare(i, 2, u"%1") == 0) {
      line += argument;
      i += 2;
      placed = true;
    } else {
      line += command[i++];
    }
  }
  if (!placed) line += argument;
  return line;
}

namespace {

void openWithShell(LPCWSTR target) { ShellExecuteW(nullptr, u"open", target, nullptr, nullptr, SW_SHOWNORMAL); }

}  // namespace

int LaunchDefaultBrowser(LPCWSTR target) {
  if (!target) return 0;
  const std::u16string command = GetDefaultBrowserCommand();
  if (command.empty()) {
    openWithShell(target);
    return 0;
  }
  // Not const, because CreateProcessW may write into the command line buffer.
  std::u16string line = BrowserCommandLine(command, target);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr,
                      &startup, &process)) {
    openWithShell(target);
    return 0;
  }
  // Closing the handles does not end the browser; nothing here waits for it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}
