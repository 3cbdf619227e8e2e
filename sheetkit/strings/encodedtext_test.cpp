/*
 * Pins down, byte for byte, what the encoded-text writer puts into a file for each encoding and
 * how it reports failure. The fixture opens a real file and marks it writable; a test then picks
 * encoding and flags, writes, and compares what bytes() reads back. Reading back closes the
 * handle, so a test that wants to write again must first run SetUp() again. The last test needs no
 * file and checks single code units through a table.
 */
#include "sheetkit/strings/encodedtext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "sheetkit/strings/sheet_fixture.h"
#include "standin/win/testing.h"
#include "win/fileapi.h"

namespace {

// A file of D:\Data opened for writing through an EncodedTextFile.
class SheetPathEncodedText : public ::testing::Test {
 protected:
  void SetUp() override {
    file.file =
        CreateFileW(u"D:\\Data\\encoded.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file.file, INVALID_HANDLE_VALUE);
    // Set by hand, because the writer decides by this mode whether writing is allowed.
    file.mode = 2;
  }
  void TearDown() override {
    if (file.file != INVALID_HANDLE_VALUE) CloseHandle(file.file);
    DeleteFileW(u"D:\\Data\\encoded.txt");
  }
  // The file's bytes, read back from the host side.
  std::string bytes() {
    CloseHandle(file.file);
    // Marks the handle as closed, so TearDown does not close it a second time.
    file.file = INVALID_HANDLE_VALUE;
    std::ifstream in(SheetMachine::driveD() + "/Data/encoded.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  EncodedTextFile file;
};

TEST_F(SheetPathEncodedText, AnsiWithEscapesAndCrLfAsTheLockFileIsWritten) {
  file.encoding = kAnsiText;
  file.escapeUnmappable = true;
  file.crlf = true;
  EXPECT_EQ(writeEncodedText(file, u"[UserInfo]"), 10);
  // The result counts code units of the text, not bytes: 9 for "UserName=", 4 for the name, the
  // space and two more make 16, although the escape alone takes 7 bytes.
  EXPECT_EQ(writeEncodedText(file, u"UserName=J\u00f6rg \u4e2d\u20ac"), 16);
  EXPECT_EQ(bytes(), std::string("[UserInfo]\r\nUserName=J\xF6rg \\U+4E2D\x80\r\n"));
}

TEST_F(SheetPathEncodedText, AnsiWithoutEscapesUsesTheDefaultCharacterAndPlainLineFeeds) {
  file.encoding = kAnsiText;
  EXPECT_EQ(writeEncodedText(file, u"a\u4e2d\nb"), 4);
  EXPECT_EQ(bytes(), std::string("a?\nb\n"));
}

TEST_F(SheetPathEncodedText, Utf8HasNoByteOrderMarkAndKeepsCharactersBeyondTheBasicPlane) {
  file.encoding = kUtf8Text;
  file.crlf = true;
  // Four code units, since the last character is a surrogate pair; they become 2 + 3 + 4 bytes
  // before the line end.
  EXPECT_EQ(writeEncodedText(file, u"\u00e9\u4e2d\U0001F600"), 4);
  EXPECT_EQ(bytes(), std::string("\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\r\n"));
}

TEST_F(SheetPathEncodedText, Utf16InBothByteOrdersWithoutByteOrderMark) {
  file.encoding = kUtf16LeText;
  file.crlf = true;
  EXPECT_EQ(writeEncodedText(file, u"A\u4e2d"), 2);
  // The length is given because the expected bytes contain zeros, which would otherwise end the
  // string early.
  EXPECT_EQ(bytes(), std::string("A\0\x2D\x4E\r\0\n\0", 8));
  // Reopens the file that bytes() closed; CREATE_ALWAYS empties it, so only the second encoding's
  // bytes are compared.
  SetUp();
  file.encoding = kUtf16BeText;
  file.crlf = false;
  EXPECT_EQ(writeEncodedText(file, u"A\u4e2d"), 2);
  EXPECT_EQ(bytes(), std::string("\0A\x4E\x2D\0\n", 6));
}

TEST_F(SheetPathEncodedText, WritingFailsWhenNotOpenForWritingOrTheDiskIsFull) {
  file.mode = 1;
  EXPECT_EQ(writeEncodedText(file, u"x"), -1);
  EXPECT_FALSE(writeEncodedChar(file, u'x'));
  // Mode 3 permits writing, so the failure below can come only from the encoding.
  file.mode = 3;
  file.encoding = 7;  // unknown: nothing is written, and that is a failure
  EXPECT_EQ(writeEncodedText(file, u"x"), -1);
  file.encoding = kUtf8Text;
  EXPECT_TRUE(writeEncodedChar(file, u'x'));
  // Three more bytes fit, so "abc" follows the earlier "x" and neither the rest nor a line end
  // arrives.
  standin::win::test::fillDiskAfter(3);
  EXPECT_EQ(writeEncodedText(file, u"abcdef"), -1);
  standin::win::test::resetFileFaults();
  EXPECT_EQ(bytes(), "xabc");
  EncodedTextFile closed;
  EXPECT_EQ(writeEncodedText(closed, u"x"), -1);
}

TEST(SheetPathEncodedChar, BytesOfOneCodeUnit) {
  struct Case {
    WCHAR c;
    bool ansi, escape, crlf;
    std::string bytes;
  } cases[] = {
      {u'\n', true, false, true, "\r\n"},        {u'\n', true, false, false, "\n"},
      {u'a', false, false, false, "a"},          {0x4E2D, true, true, false, "\\U+4E2D"},
      {0x4E2D, true, false, false, "?"},         {0x00E9, true, true, false, "\xE9"},
      {0x00E9, false, false, false, "\xC3\xA9"}, {0x0100, true, false, false, "A"},
      {0x0100, true, true, false, "\\U+0100"},   {0xD83D, true, true, false, "\\U+D83D"},
  };
  for (const auto& c : cases) {
    // The longest result, an escape such as "\U+4E2D", takes 7 bytes.
    BYTE buffer[8] = {};
    const int count = encodeTextChar(c.c, buffer, c.ansi, c.escape, c.crlf);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(count)), c.bytes)
        << std::hex << static_cast<int>(c.c);
  }
}

}  // namespace
