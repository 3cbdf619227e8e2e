// FormatMessageW for messages given as text, and the local memory it hands
// out.
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

#include "win/errors.h"
#include "win/message.h"
#include "win/wstring.h"

namespace {

// Guards the set returned by localBlocks().
std::mutex localMutex;
// Holds the blocks LocalAlloc has handed out and LocalFree has not yet taken back.
std::unordered_set<void*>& localBlocks() {
  static auto* blocks = new std::unordered_set<void*>();  // outlives every static destructor
  return *blocks;
}

DWORD failWith(DWORD error) {
  SetLastError(error);
  return 0;
}

// The arguments: an array of DWORD_PTR values, or a va_list whose arguments
// each take one pointer-sized slot.
class Inserts {
 public:
  Inserts(const DWORD_PTR* array, va_list* list) : mArray(array), mList(list) {}
  bool available() const { return mArray != nullptr || mList != nullptr; }
  // Numbers count from 1. The va_list is copied and walked from its first argument on each call,
  // so inserts may come in any order or repeat, as in "%2 of %1". Neither form carries a length,
  // so the caller must pass at least as many arguments as the highest number used.
  DWORD_PTR at(int number) const {
    if (mArray != nullptr) return mArray[number - 1];
    va_list copy;
    va_copy(copy, *mList);
    DWORD_PTR value = 0;
    for (int i = 0; i < number; ++i) value = va_arg(copy, DWORD_PTR);
    va_end(copy);
    return value;
  }

 private:
  const DWORD_PTR* mArray;
  va_list* mList;
};

int measure(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int n = _vscwprintf(format, args);
  va_end(args);
  return n;
}

// Formats twice with the same pattern and value, first to learn the length and then to write.
// Nothing is added to out on failure.
template <typename T>
bool formatValue(const std::u16string& pattern, T value, std::u16string& out) {
  int n = measure(pattern.c_str(), value);
  if (n < 0) return false;
  // The extra unit is for the terminator swprintf_s writes; the resize below takes it off again.
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  if (swprintf_s(text.data(), text.size(), pattern.c_str(), value) < 0) return false;
  text.resize(static_cast<size_t>(n));
  out += text;
  return true;
}

// Whether an insert's printf format (without the "%") can be
// formatted from one pointer-sized argument.
bool supported(const std::u16string& insertFormat) {
  // A "*" would take its width or precision from a second argument, and one insert supplies only
  // one value. The last character is taken as the conversion.
  return !insertFormat.empty() && insertFormat.find(u'*') == std::u16string::npos &&
         std::u16string_view(u"sScCpdiuxXo").find(insertFormat.back()) != std::u16string_view::npos;
}

// Needs a format that supported() accepts, since back() requires a non-empty string. The value is
// cast to the type the conversion reads, because it goes on through a variable argument list.
bool formatInsert(const std::u16string& insertFormat, DWORD_PTR value, std::u16string& out) {
  const char16_t conversion = insertFormat.back();
  const std::u16string format = u"%" + insertFormat;
  // A plain "I" counts only right before the conversion: "Id" and "I64d" are 64 bits wide, "I32d"
  // is not.
  const bool wide64 = insertFormat.find(u"I64") != std::u16string::npos ||
                      insertFormat.find(u"ll") != std::u16string::npos ||
                      (insertFormat.size() >= 2 && insertFormat[insertFormat.size() - 2] == u'I');
  switch (conversion) {
    case u's':
    case u'S':
      return formatValue(format, reinterpret_cast<const void*>(value), out);
    case u'c':
    case u'C':
      return formatValue(format, static_cast<int>(value), out);
    case u'p':
      return formatValue(format, reinterpret_cast<const void*>(value), out);
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'o':
      if (wide64) return formatValue(format, static_cast<LONGLONG>(value), out);
      // Without a 64-bit prefix only the low 32 bits of the slot are used.
      return formatValue(format, static_cast<int>(value), out);
    default:
      return false;
  }
}

// Expands the message; false with the last error set.
bool expand(std::u16string_view source, bool ignoreInserts, const Inserts& inserts, std::u16string& out) {
  for (size_t i = 0; i < source.size(); ++i) {
    const char16_t c = source[i];
    if (c != u'%' || ignoreInserts) {
      out += c;
      continue;
    }
    if (++i >= source.size()) break;  // a lone "%" at the end is dropped
    const char16_t e = source[i];
    // "%0" ends the message; whatever follows it is left out.
    if (e == u'0') return true;
    if (e >= u'1' && e <= u'9') {
      int number = e - u'0';
      // At most two digits belong to the number, so "%123" is insert 12 followed by the text "3".
      if (i + 1 < source.size() && source[i + 1] >= u'0' && source[i + 1] <= u'9')
        number = number * 10 + (source[++i] - u'0');
      // An insert without a format of its own is a string.
      std::u16string insertFormat = u"s";
      if (i + 1 < source.size() && source[i + 1] == u'!') {
        size_t close = source.find(u'!', i + 2);
        if (close == std::u16string_view::npos) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return false;
        }
        insertFormat = source.substr(i + 2, close - i - 2);
        // Leaves i on the closing "!", which the loop then steps over. For "%2!04X!" the format is
        // "04X".
        i = close;
      }
      // The order matters: at() reads through a pointer that available() has found, and
      // formatInsert() relies on supported().
      if (!inserts.available() || !supported(insertFormat) || !formatInsert(insertFormat, inserts.at(number), out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      continue;
    }
    switch (e) {
      case u'n':
        out += u"\r\n";
        break;
      case u'r':
        out += u'\r';
        break;
      case u't':
        out += u'\t';
        break;
      default:
        out += e;  // "%%", "% ", "%.", "%!" and any other character
        break;
    }
  }
  return true;
}

}  // namespace

// A request for 0 bytes gets one byte, so a null result always means that memory ran out.
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  void* block = (uFlags & LMEM_ZEROINIT) ? std::calloc(1, uBytes ? uBytes : 1) : std::malloc(uBytes ? uBytes : 1);
  if (block == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard lock(localMutex);
  localBlocks().insert(block);
  return block;
}

// Returns null on success and the handle itself on failure. A pointer that is not in the set, such
// as one already freed, is refused without being touched.
HLOCAL LocalFree(HLOCAL hMem) {
  if (hMem == nullptr) return nullptr;
  {
    std::lock_guard lock(localMutex);
    // The entry goes before the memory does. Otherwise another thread's LocalAlloc could get the
    // same address in between, and its new entry would be erased here.
    if (localBlocks().erase(hMem) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return hMem;
    }
  }
  std::free(hMem);
  return nullptr;
}

DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD, DWORD, LPWSTR lpBuffer, DWORD nSize, va_list* Arguments) {
  if (!(dwFlags & FORMAT_MESSAGE_FROM_STRING)) return failWith(ERROR_NOT_SUPPORTED);
  if (lpSource == nullptr || lpBuffer == nullptr) return failWith(ERROR_INVALID_PARAMETER);
  const bool array = (dwFlags & FORMAT_MESSAGE_ARGUMENT_ARRAY) != 0;
  // If Arguments is null, both pointers are null and the first insert in the message fails.
  Inserts inserts(array ? reinterpret_cast<const DWORD_PTR*>(Arguments) : nullptr, array ? nullptr : Arguments);
  std::u16string text;
  // expand() has already set the last error.
  if (!expand(static_cast<LPCWSTR>(lpSource), (dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0, inserts, text)) return 0;

  if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // When allocating, nSize is the least number of characters to provide, not a limit.
    const size_t units = std::max<size_t>(text.size() + 1, nSize);
    auto* block = static_cast<LPWSTR>(LocalAlloc(LMEM_ZEROINIT, units * sizeof(WCHAR)));
    if (block == nullptr) return 0;
    std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    *reinterpret_cast<LPWSTR*>(lpBuffer) = block;
  } else {
    // The terminator must fit too: "<abc>" needs 6 units, so a size of 5 fails and nothing is
    // written.
    if (text.size() + 1 > nSize) return failWith(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(lpBuffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  }
  // An empty text also returns 0, so the cleared error is what tells it from a failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(text.size());
}
