// The printf family with the Windows C runtime's rules: which argument each
// conversion reads, how text is padded, and what reaches the buffer.
#include "standin/win/crt/wformat.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <limits>
#include <string>

#include "win/wstring.h"

namespace {

// Formats through the engine that other stand-ins use.
std::u16string wide(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string out;
  bool ok = standin::win::formatWide(format, args, out);
  va_end(args);
  // A failed format becomes a visible marker, because an empty string is itself a valid result, as
  // with "%.0d" of 0.
  return ok ? out : u"<failed>";
}

// Formats through the narrow C runtime function.
std::string narrow(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  // With _TRUNCATE, a text of more than 255 characters is cut and gives -1, so it would also read
  // as "<failed>" here. Expected texts must stay shorter than the buffer.
  int n = _vsnprintf_s(buffer, sizeof buffer, _TRUNCATE, format, args);
  va_end(args);
  return n < 0 ? "<failed>" : std::string(buffer, static_cast<size_t>(n));
}

// Wraps the va_list function so that tests can pass arguments directly. The result is the length
// without a terminator, or -1 when formatting fails.
int lengthOf(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int n = _vscwprintf(format, args);
  va_end(args);
  return n;
}

// The result and errno of a format that must fail.
int failure(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  // The old content tells two kinds of failure apart: a format the engine rejects leaves an empty
  // string, while a refused argument leaves the 'o' in place.
  WCHAR buffer[64] = u"old";
  errno = 0;
  int n = vswprintf_s(buffer, 64, format, args);
  va_end(args);
  EXPECT_EQ(n, -1);
  // A null format is refused before the buffer is touched.
  EXPECT_EQ(buffer[0], format ? 0 : u'o');
  return errno;
}

}  // namespace

TEST(WFormat, StringsAndCharactersFollowTheWindowsWidthRules) {
  // In a wide function %s, %ls and %ws take wide text, and %S and %hs take narrow text. The narrow
  // function further down swaps the meaning of %s and %S, but %ls and %hs keep theirs.
  EXPECT_EQ(wide(u"%s|%S|%hs|%ls|%ws", u"wide", "narrow", "narrow", u"wide", u"wide"), u"wide|narrow|narrow|wide|wide");
  EXPECT_EQ(wide(u"%c%C%hc%lc%wc", u'é', 'x', 'y', u'Ω', u'€'), u"éxyΩ€");
  EXPECT_EQ(narrow("%s|%S|%ls|%hs", "narrow", u"wide", u"wide", "narrow"), "narrow|wide|wide|narrow");
  // Narrowing maps a code unit to the byte of the same value, so U+00E9 becomes the single byte E9
  // and not a UTF-8 pair. The next check widens that byte the same way.
  EXPECT_EQ(narrow("%c%C%lc", 'n', u'w', u'\u00e9'), "nw\xE9");
  EXPECT_EQ(wide(u"%S", "caf\xE9"), u"café");
}

TEST(WFormat, TextIsPaddedCutAndNullShownAsNull) {
  // The 0 flag pads text with zeros too, so "%06s" of "abc" gives "000abc". A null argument is
  // replaced by "(null)" before precision and width apply, which is why "%.3s" shows "(nu" and
  // "%8s" adds two spaces to the six characters.
  struct Case {
    const WCHAR* format;
    const WCHAR* arg;
    std::u16string result;
  } cases[] = {
      {u"[%6s]", u"abc", u"[   abc]"},    {u"[%-6s]", u"abc", u"[abc   ]"}, {u"[%.2s]", u"abc", u"[ab]"},
      {u"[%06s]", u"abc", u"[000abc]"},   {u"[%s]", nullptr, u"[(null)]"},  {u"[%.3s]", nullptr, u"[(nu]"},
      {u"[%8s]", nullptr, u"[  (null)]"},
  };
  for (const Case& c : cases) EXPECT_EQ(wide(c.format, c.arg), c.result);
  // The casts give each null the pointer type that its conversion reads from the variable
  // arguments.
  EXPECT_EQ(narrow("[%S|%s]", static_cast<const WCHAR*>(nullptr), static_cast<const char*>(nullptr)),
            "[(null)|(null)]");
  EXPECT_EQ(wide(u"[%3c|%-3c]", u'x', u'y'), u"[  x|y  ]");
  // A precision lets the text run without a terminator.
  const WCHAR unterminated[3] = {u'a', u'b', u'c'};
  EXPECT_EQ(wide(u"%.3s", unterminated), u"abc");
}

TEST(WFormat, IntegerLengthsReadWindowsSizes) {
  // %ld and %lu read a 32-bit LONG/ULONG, as on 64-bit Windows.
  EXPECT_EQ(wide(u"%ld %lu %lx %d", static_cast<LONG>(-1), static_cast<ULONG>(0xFFFFFFFFu), static_cast<LONG>(-1), 7),
            u"-1 4294967295 ffffffff 7");
  // The extremes of the 64-bit range would come out wrong if any of these lengths read or
  // converted only 32 bits.
  EXPECT_EQ(wide(u"%I64d %lld %I64u", INT64_MIN, INT64_MAX, UINT64_MAX),
            u"-9223372036854775808 9223372036854775807 18446744073709551615");
  EXPECT_EQ(wide(u"%I32d %Iu %zu %Id", -5, SIZE_MAX, static_cast<size_t>(42), static_cast<ptrdiff_t>(-3)),
            u"-5 18446744073709551615 42 -3");
  // Short lengths keep only the low bits of the promoted int: 70000 - 65536 is 4464, -1 as 16
  // unsigned bits is 65535, 200 as a signed byte is 200 - 256 = -56, and 300 - 256 is 44.
  EXPECT_EQ(wide(u"%hd %hu %hhd %hhu", 70000, -1, 200, 300), u"4464 65535 -56 44");
  EXPECT_EQ(wide(u"%u %x %X %o", -1, 3054, 3054, 8), u"4294967295 bee BEE 10");
  EXPECT_EQ(wide(u"%08IX", 0xABCu), u"00000ABC");
}

TEST(WFormat, IntegerFlagsWidthAndPrecision) {
  // Several rows pin how flags interact. A precision switches off zero padding, so "%08.3d" of 7
  // is "007" behind five spaces. Zero with precision 0 prints no digits, "%#x" of 0 gets no
  // prefix, and the space flag has no effect on the unsigned %o. A width never cuts, so 1234
  // survives "%03d".
  struct Case {
    const WCHAR* format;
    int value;
    std::u16string result;
  } cases[] = {
      {u"%5d", 42, u"   42"}, {u"%-5d|", 42, u"42   |"}, {u"%05d", -42, u"-0042"},    {u"%+d", 42, u"+42"},
      {u"% d", 42, u" 42"},   {u"%.3d", 7, u"007"},      {u"%08.3d", 7, u"     007"}, {u"%.0d", 0, u""},
      {u"%#x", 255, u"0xff"}, {u"%#X", 255, u"0XFF"},    {u"%#o", 8, u"010"},         {u"%#x", 0, u"0"},
      {u"%i", -12, u"-12"},   {u"% o", 8, u"10"},        {u"%-+5d|", 3, u"+3   |"},   {u"%03d", 1234, u"1234"},
  };
  for (const Case& c : cases) EXPECT_EQ(wide(c.format, c.value), c.result) << c.value;
  EXPECT_EQ(wide(u"%02d:%02d:%04d", 5, 9, 2024), u"05:09:2024");
}

TEST(WFormat, StarTakesWidthAndPrecisionFromTheArguments) {
  EXPECT_EQ(wide(u"[%*d]", 5, 42), u"[   42]");
  // A negative width from the arguments means left alignment with its absolute value, so -5 acts
  // like "%-5d".
  EXPECT_EQ(wide(u"[%*d]", -5, 42), u"[42   ]");
  EXPECT_EQ(wide(u"[%-*d]", 5, 42), u"[42   ]");
  EXPECT_EQ(wide(u"[%.*s]", 3, u"abcdef"), u"[abc]");
  EXPECT_EQ(wide(u"[%*s]", 4, u""), u"[    ]");
  // A negative precision from the arguments counts as none given, so %f falls back to six
  // decimals.
  EXPECT_EQ(wide(u"[%.*f]", -1, 1.5), u"[1.500000]");
  // The width is taken first, then the precision, then the value: 3.14 is four characters, padded
  // to eight.
  EXPECT_EQ(wide(u"[%*.*f]", 8, 2, 3.14159), u"[    3.14]");
}

TEST(WFormat, FloatingPointHasTheCLibraryDigitsAndTwoDigitExponents) {
  // The rows fix the spelling where C libraries may differ: exponents have at least two digits, %a
  // without a precision writes all 13 hexadecimal digits of the fraction, and NaNs are told apart
  // as "nan", "-nan(ind)" and "NAN(SNAN)". The 0.05 row rounds up to 0.1 because the nearest
  // double lies slightly above 0.05.
  struct Case {
    const WCHAR* format;
    double value;
    std::u16string result;
  } cases[] = {
      {u"%f", 1.5, u"1.500000"},
      {u"%.3f", 3.14159, u"3.142"},
      {u"% f", 2.0, u" 2.000000"},
      {u"%+.1f", 0.05, u"+0.1"},
      {u"%#.0f", 1.0, u"1."},
      {u"%010.2f", -3.5, u"-000003.50"},
      {u"%e", 12345.678, u"1.234568e+04"},
      {u"%.7e", 0.1, u"1.0000000e-01"},
      {u"%E", 1e-300, u"1.000000E-300"},
      {u"%g", 0.0001, u"0.0001"},
      {u"%g", 1e-5, u"1e-05"},
      {u"%G", 1e20, u"1E+20"},
      {u"%.17g", 0.1, u"0.10000000000000001"},
      {u"%#g", 1.0, u"1.00000"},
      {u"%a", 1.0, u"0x1.0000000000000p+0"},
      {u"%.2a", 1.0, u"0x1.00p+0"},
      {u"%A", -0.5, u"-0X1.0000000000000P-1"},
      {u"%f", std::numeric_limits<double>::infinity(), u"inf"},
      {u"%+F", std::numeric_limits<double>::infinity(), u"+INF"},
      {u"%6.2f", -std::numeric_limits<double>::infinity(), u"  -inf"},
      {u"%f", std::numeric_limits<double>::quiet_NaN(), u"nan"},
      {u"%f", -std::numeric_limits<double>::quiet_NaN(), u"-nan(ind)"},
      {u"%G", std::numeric_limits<double>::signaling_NaN(), u"NAN(SNAN)"},
  };
  for (const Case& c : cases) EXPECT_EQ(wide(c.format, c.value), c.result) << c.value;
  // long double is double on Windows: %Lf reads a double.
  EXPECT_EQ(wide(u"%Lf %d", 2.5, 1), u"2.500000 1");
}

// A locale whose decimal point is a comma, made for the test when the machine
// has none installed.
class WFormatLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // When the locale is installed, folder stays empty, which tells TearDown that there is nothing
    // to remove.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return;
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("wformat_locale_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string command = "localedef -i de_DE -f UTF-8 " + (folder / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
    // Skipping here keeps the test body from running, but TearDown still runs and removes the
    // folder.
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no locale with a decimal comma can be made here";
    // LOCPATH is where glibc looks for compiled locales, so it must be set before the second
    // setlocale call.
    setenv("LOCPATH", folder.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  }
  void TearDown() override {
    // The numeric locale belongs to the whole process, so it is put back to "C" lest later tests
    // format with a comma.
    std::setlocale(LC_NUMERIC, "C");
    if (!folder.empty()) {
      unsetenv("LOCPATH");
      std::filesystem::remove_all(folder);
    }
  }
  std::filesystem::path folder;
};

TEST_F(WFormatLocale, NumbersUseTheDotWhateverTheMachineLocale) {
  char c[16];
  std::snprintf(c, sizeof c, "%.2f", 1.5);
  // Proves that the C library itself now writes a comma. Without this check the test could pass
  // although no comma locale was active.
  ASSERT_STREQ(c, "1,50") << "the locale is not in effect";
  EXPECT_EQ(wide(u"%.2f %g", 1.5, 0.25), u"1.50 0.25");
  EXPECT_EQ(narrow("%e", 2.5), "2.500000e+00");
  EXPECT_EQ(wcstod(u"2.25", nullptr), 2.25);
  // Parsing ignores the locale as well: the comma ends the number, so only the 3 is read.
  EXPECT_EQ(_wtof(u"3,5"), 3.0);
}

TEST(WFormat, PointersPercentAndPlainText) {
  EXPECT_EQ(wide(u"%p", reinterpret_cast<void*>(0x1234ABCD)), u"000000001234ABCD");
  // A pointer is 16 upper-case hexadecimal digits without a prefix, so a width of 20 adds four
  // spaces.
  EXPECT_EQ(wide(u"[%20p]", reinterpret_cast<void*>(0xFF)), u"[    00000000000000FF]");
  EXPECT_EQ(wide(u"100%% of %s", u"it"), u"100% of it");
  EXPECT_EQ(wide(u"no conversions: é€"), u"no conversions: é€");
  EXPECT_EQ(wide(u""), u"");
}

TEST(WFormat, MalformedFormatsFailWithEinval) {
  int n = 0;
  EXPECT_EQ(failure(u"count%n", &n), EINVAL);
  // The variable still holds 0, so %n was refused without writing through its pointer.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(failure(u"trailing %"), EINVAL);
  // A width with no conversion letter after it is malformed, just like a lone percent sign.
  EXPECT_EQ(failure(u"%5"), EINVAL);
  EXPECT_EQ(failure(u"%y", 1), EINVAL);
  // The width does not fit in an int and has to be rejected, not wrapped to some smaller number.
  EXPECT_EQ(failure(u"%99999999999d", 1), EINVAL);
  EXPECT_EQ(failure(nullptr), EINVAL);
  WCHAR buffer[8];
  errno = 0;
  EXPECT_EQ(lengthOf(nullptr), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(_snwprintf(buffer, 8, nullptr), -1);
}

TEST(WFormat, WideTextThatCannotBeNarrowedFailsWithEilseq) {
  char buffer[16] = "old";
  errno = 0;
  // U+0100 is the first code unit that has no single-byte form. The "a" before it could be
  // converted, yet the buffer ends up empty and not partly filled.
  EXPECT_EQ(_snprintf_s(buffer, sizeof buffer, _TRUNCATE, "%ls", u"a\u0100"), -1);
  EXPECT_EQ(errno, EILSEQ);
  EXPECT_EQ(buffer[0], 0);
  errno = 0;
  EXPECT_EQ(_scprintf("%C", u'\u20AC'), -1);
  EXPECT_EQ(errno, EILSEQ);
}

namespace {
// One row of the buffer table. The call is a plain function pointer, so the lambdas in the table
// cannot capture anything and get the buffer as their argument.
struct BufferCase {
  const char* name;
  int (*call)(WCHAR* buffer);
  int result;
  std::u16string content;  // up to the terminator, or the whole buffer
  int error;
};
}  // namespace

// The sizes sit around the limit: "hello" needs 6 with its terminator, so 5 is too small for
// swprintf_s and makes swprintf keep "hell". _snwprintf with a count of 5 stores all five
// characters but no terminator, so the fill after them shows.
TEST(WFormatBuffer, EachFunctionKeepsItsOwnBufferRules) {
  // Each call formats "hello" (5 characters) into a buffer of 8 filled with '#'.
  const BufferCase cases[] = {
      {"swprintf_s fits", [](WCHAR* b) { return swprintf_s(b, 6, u"%s", u"hello"); }, 5, u"hello", 0},
      {"swprintf_s too small", [](WCHAR* b) { return swprintf_s(b, 5, u"%s", u"hello"); }, -1, u"", ERANGE},
      {"swprintf_s no buffer", [](WCHAR*) { return swprintf_s(nullptr, 0, u"%s", u"hello"); }, -1, u"########", EINVAL},
      {"_snwprintf_s truncate fits", [](WCHAR* b) { return _snwprintf_s(b, 8, _TRUNCATE, u"%s", u"hello"); }, 5,
       u"hello", 0},
      {"_snwprintf_s truncate cuts", [](WCHAR* b) { return _snwprintf_s(b, 4, _TRUNCATE, u"%s", u"hello"); }, -1,
       u"hel", 0},
      {"_snwprintf_s count cuts", [](WCHAR* b) { return _snwprintf_s(b, 8, 3, u"%s", u"hello"); }, -1, u"hel", 0},
      {"_snwprintf_s count fits", [](WCHAR* b) { return _snwprintf_s(b, 8, 5, u"%s", u"hello"); }, 5, u"hello", 0},
      {"_snwprintf_s count over size", [](WCHAR* b) { return _snwprintf_s(b, 5, 5, u"%s", u"hello"); }, -1, u"",
       ERANGE},
      {"_snwprintf_s nothing to do", [](WCHAR*) { return _snwprintf_s(nullptr, 0, 0, u"%s", u"hello"); }, 0,
       u"########", 0},
      {"_snwprintf shorter", [](WCHAR* b) { return _snwprintf(b, 8, u"%s", u"hello"); }, 5, u"hello", 0},
      {"_snwprintf exact", [](WCHAR* b) { return _snwprintf(b, 5, u"%s", u"hello"); }, 5, u"hello###", 0},
      {"_snwprintf cut", [](WCHAR* b) { return _snwprintf(b, 3, u"%s", u"hello"); }, -1, u"hel#####", 0},
      {"_snwprintf length", [](WCHAR*) { return _snwprintf(nullptr, 0, u"%s", u"hello"); }, 5, u"########", 0},
      {"swprintf fits", [](WCHAR* b) { return swprintf(b, 6, u"%s", u"hello"); }, 5, u"hello", 0},
      {"swprintf cut", [](WCHAR* b) { return swprintf(b, 5, u"%s", u"hello"); }, -1, u"hell", 0},
      {"swprintf length", [](WCHAR*) { return swprintf(nullptr, 0, u"%s", u"hello"); }, 5, u"########", 0},
  };
  for (const BufferCase& c : cases) {
    // The ninth element is a terminator outside the 8 characters of fill, so reading the buffer as
    // a string stops even when the call wrote no terminator.
    WCHAR buffer[9] = u"########";
    // Successful calls do not clear errno, so an error left by the previous row would otherwise
    // show up in this one.
    errno = 0;
    EXPECT_EQ(c.call(buffer), c.result) << c.name;
    EXPECT_EQ(std::u16string(buffer), c.content) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
  }
}

TEST(WFormatBuffer, NarrowFunctionsAndLengths) {
  char b[8] = "#######";
  EXPECT_EQ(sprintf_s(b, 8, "%d-%s", 12, "ab"), 5);
  EXPECT_STREQ(b, "12-ab");
  errno = 0;
  EXPECT_EQ(sprintf_s(b, 5, "%d-%s", 12, "ab"), -1);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_STREQ(b, "");
  EXPECT_EQ(_snprintf_s(b, 4, _TRUNCATE, "%s", "hello"), -1);
  EXPECT_STREQ(b, "hel");
  // "x=" is two characters and the padded number five.
  EXPECT_EQ(_scprintf("%s=%5d", "x", 1), 7);
  EXPECT_EQ(_scprintf(""), 0);
  char array[6];
  // The array form takes the size from the array type. "hello!" has six characters and would need
  // a seventh place for the terminator.
  EXPECT_EQ(sprintf_s(array, "%s", "hello!"), -1);
  EXPECT_STREQ(array, "");
  EXPECT_EQ(sprintf_s(array, "%s", "hello"), 5);
  EXPECT_EQ(_snprintf_s(array, _TRUNCATE, "%s", "toolong"), -1);
  EXPECT_STREQ(array, "toolo");
}

TEST(WFormatBuffer, WideArrayFormsAndLength) {
  WCHAR array[6];
  EXPECT_EQ(swprintf_s(array, u"%d%%", 100), 4);
  EXPECT_EQ(std::u16string(array), u"100%");
  EXPECT_EQ(swprintf_s(array, u"%s", u"toolong"), -1);
  EXPECT_EQ(array[0], 0);
  // Unlike the plain form just above, _TRUNCATE keeps what fits: five characters and the
  // terminator.
  EXPECT_EQ(_snwprintf_s(array, _TRUNCATE, u"%s", u"toolong"), -1);
  EXPECT_EQ(std::u16string(array), u"toolo");
}

TEST(WFormatBuffer, LengthCountsCodeUnits) {
  // The euro sign is one UTF-16 code unit and the musical symbol a surrogate pair, so the sum is 1
  // + 2 + 1 + 2 = 6.
  EXPECT_EQ(lengthOf(u"%s %d", u"€𝄞", 10), 6);
  EXPECT_EQ(lengthOf(u"%-10s|", u"x"), 11);
}

TEST(WFormatBuffer, WprintfWritesUtf8ToStandardOutput) {
  testing::internal::CaptureStdout();
  int n = wprintf(u"%s %d\n", u"é€", 5);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\xC3\xA9\xE2\x82\xAC 5\n");
  // The result counts UTF-16 code units, not the eight bytes written: two letters, a space, the
  // digit and the newline.
  EXPECT_EQ(n, 5);
}
