// Opening a URL or file in the machine's default browser.
#pragma once

#include <string>

#include "win/types.h"

// The browser's registered command line ("http\shell\open\command" below
// HKEY_CLASSES_ROOT, 64-bit view); empty when there is none.
std::u16string GetDefaultBrowserCommand();
// The text as one argument of a Windows command line: quoted when it holds a
// space, a tab or a double quote (embedded quotes escaped, backslashes
// before a quote or the closing quote doubled), else as it is.
std::u16string QuoteCommandLineArgument(std::u16string_view text);
// The browser command with the target as one argument: it replaces every
// "%1" in quotes and every bare %1; a command without one gets it appended.
// The command has the space appended that separates it from the target.
std::u16string BrowserCommandLine(std::u16string command, std::u16string_view target);
// Starts the browser with the target, or opens the target with the shell
// when there is no browser command or it cannot be started. Always 0.
int LaunchDefaultBrowser(LPCWSTR target);
