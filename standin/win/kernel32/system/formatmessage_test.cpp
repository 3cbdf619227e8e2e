/*
 * Checks message expansion through both argument forms and both kinds of output buffer, and the
 * handling of local memory. Most cases go through a variadic helper that lets FormatMessageW
 * allocate the text, copies it and frees the block, giving "-" when nothing was produced. The
 * caller's-buffer test passes an argument array instead.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "standin/common/text.h"
#include "win/errors.h"
#include "win/message.h"

namespace {

// FormatMessageW from a text, with the arguments as a va_list.
std::u16string formatted(DWORD flags, DWORD* error, const WCHAR* message, ...) {
  va_list args;
  va_start(args, message);
  // Stays null if the call fails, which is how the "-" result arises.
  WCHAR* produced = nullptr;
  DWORD length = FormatMessageW(flags | FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, message, 0, 0,
                                reinterpret_cast<LPWSTR>(&produced), 0, &args);
  va_end(args);
  *error = length == 0 ? GetLastError() : 0;
  std::u16string text = produced != nullptr ? std::u16string(produced, length) : u"-";
  if (produced != nullptr) {
    EXPECT_EQ(LocalFree(produced), nullptr);
  }
  return text;
}

TEST(FormatMessageW, InsertsArgumentsByNumberWithTheirFormats) {
  DWORD error = 0;
  EXPECT_EQ(formatted(0, &error, u"%2 of %1", u"set", u"sheet"), u"sheet of set");
  EXPECT_EQ(formatted(0, &error, u"%1!d! items, %2!04X!, %3!c!", 42, 0xBEEF, u'Z'), u"42 items, BEEF, Z");
  EXPECT_EQ(formatted(0, &error, u"[%1!5s!]", u"ab"), u"[   ab]");
  // The value does not fit in 32 bits, so this fails if the I64 prefix is not honoured.
  EXPECT_EQ(formatted(0, &error, u"%1!I64d!", static_cast<LONGLONG>(-5000000000LL)), u"-5000000000");
  EXPECT_EQ(error, 0u);
}

TEST(FormatMessageW, EscapesGiveTheirCharactersAndZeroEndsTheText) {
  DWORD error = 0;
  EXPECT_EQ(formatted(0, &error, u"100%% done%. %!%n"), u"100% done. !\r\n");
  EXPECT_EQ(formatted(0, &error, u"a%tb%0ignored"), u"a\tb");
  // With inserts ignored, even "%%" keeps both characters.
  EXPECT_EQ(formatted(FORMAT_MESSAGE_IGNORE_INSERTS, &error, u"keep %1 and %%"), u"keep %1 and %%");
}

TEST(FormatMessageW, RefusesWhatItCannotFormat) {
  DWORD error = 0;
  // "f" is not among the supported conversions, so the call fails before the argument is read.
  EXPECT_EQ(formatted(0, &error, u"%1!f!", 1.5), u"-");
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The "*" would need a second argument for the width.
  EXPECT_EQ(formatted(0, &error, u"%1!*d!", 3, 4), u"-");
  // The format has no closing "!".
  EXPECT_EQ(formatted(0, &error, u"%1!d", 3), u"-");
  WCHAR buffer[8];
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, buffer, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST(FormatMessageW, WritesIntoACallersBufferWhenTheTextFits) {
  // A string argument is its address, stored in one pointer-sized slot.
  DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(u"abc")};
  WCHAR buffer[8];
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"<%1>", 0, 0, buffer, 8,
                           reinterpret_cast<va_list*>(args)),
            5u);
  EXPECT_EQ(std::u16string(buffer), u"<abc>");
  // The same text as above with room for its 5 characters but not for the terminator.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"<%1>", 0, 0, buffer, 5,
                           reinterpret_cast<va_list*>(args)),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(FormatMessageW, LocalFreeRefusesForeignBlocks) {
  int local = 0;
  // The address never came from LocalAlloc, so it comes back unchanged instead of being passed to
  // free().
  EXPECT_EQ(LocalFree(&local), static_cast<HLOCAL>(&local));
  EXPECT_EQ(LocalFree(nullptr), nullptr);
  HLOCAL block = LocalAlloc(LMEM_ZEROINIT, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(block)[15], 0);
  EXPECT_EQ(LocalFree(block), nullptr);
}

}  // namespace
