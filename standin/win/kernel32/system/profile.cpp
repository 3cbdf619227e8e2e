// GetPrivateProfileStringW over a file read through the file API.
#include "win/profile.h"

#include <string>
#include <vector>

#include "win/errors.h"
#include "win/fileapi.h"
#include "win/stringapi.h"
#include "win/wstring.h"

namespace {

bool blank(char16_t c) { return c == u' ' || c == u'\t'; }

// Strips blanks at both ends only: "  Ann Lee  " becomes "Ann Lee". A text of nothing but blanks
// becomes empty.
std::u16string trimmed(std::u16string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

bool sameName(const std::u16string& a, const char16_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

// The file's text in the ANSI code page; false when it cannot be read.
bool readText(LPCWSTR fileName, std::u16string& text) {
  // Sharing for writing lets the file be read while another handle has it open for writing.
  HANDLE file = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  // An empty file counts as read. It must leave here because MultiByteToWideChar refuses a length
  // of 0.
  if (bytes.empty()) return true;
  // The first call only measures, so that the text can be sized before the second one fills it.
  int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  text.resize(static_cast<size_t>(length));
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
  return true;
}

// The value of the key in the section, when the file has it.
bool findValue(const std::u16string& text, LPCWSTR section, LPCWSTR key, std::u16string& value) {
  bool inSection = false;
  size_t position = 0;
  while (position < text.size()) {
    size_t end = text.find_first_of(u"\r\n", position);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = trimmed(std::u16string_view(text).substr(position, end - position));
    // A whole run of CR and LF is skipped as one line end, so CR CR LF works like CR LF.
    position = text.find_first_not_of(u"\r\n", end);
    if (position == std::u16string::npos) position = text.size();
    if (line.empty() || line[0] == u';') continue;
    if (line[0] == u'[') {
      size_t close = line.find(u']');
      // Each header decides anew, so a section that appears twice is searched in both places. A
      // header without its closing bracket matches nothing and ends the section before it.
      inSection =
          close != std::u16string::npos && sameName(trimmed(std::u16string_view(line).substr(1, close - 1)), section);
      continue;
    }
    if (!inSection) continue;
    // Without an equals sign, the whole line is taken as the name and the value is empty.
    size_t equals = line.find(u'=');
    std::u16string name = trimmed(std::u16string_view(line).substr(0, equals));
    if (!sameName(name, key)) continue;
    value = equals == std::u16string::npos ? std::u16string() : trimmed(std::u16string_view(line).substr(equals + 1));
    // Only a matching pair is removed, and only one: "PC1" in quotes gives PC1, while a single
    // quote character stays as it is.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // The first match wins; later lines with the same key are not looked at.
    return true;
  }
  return false;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR defaultValue, LPWSTR returnedString,
                               DWORD size, LPCWSTR fileName) {
  if (!returnedString || size == 0) return 0;
  std::u16string value;
  std::u16string text;
  // The null checks come first, so a missing section, key or file name leads to the default
  // without the file being opened.
  bool found = appName && keyName && fileName && readText(fileName, text) && findValue(text, appName, keyName, value);
  if (!found) {
    // Trailing spaces are cut from the default, but tabs stay.
    value = defaultValue ? std::u16string(defaultValue) : std::u16string();
    while (!value.empty() && value.back() == u' ') value.pop_back();
    SetLastError(ERROR_FILE_NOT_FOUND);
  } else {
    SetLastError(ERROR_SUCCESS);
  }
  // One place is kept for the terminator: "abcdef" with size 4 is cut to "abc" and returns 3. Size
  // 0 has already returned, so size - 1 cannot wrap.
  DWORD copied = static_cast<DWORD>(value.size()) < size ? static_cast<DWORD>(value.size()) : size - 1;
  value.copy(returnedString, copied);
  returnedString[copied] = u'\0';
  return copied;
}
