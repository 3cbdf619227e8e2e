// Reading the font-map file's lines (ANSI code page) and cutting them into
// entries; substitution and clearing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bundler/fonts/fontmap.h"
#include "standin/common/text.h"

using namespace OvDwgDepends;

namespace {

// UTF-8 strings let a failed comparison print readable text.
std::string u8(const std::u16string& text) { return standin::toUtf8(text); }

// Every line the reader gives for the bytes, in order.
std::vector<std::u16string> linesOf(const std::string& bytes) {
  std::vector<std::u16string> lines;
  size_t offset = 0;
  // Room for 255 characters and the closing zero. The reader is not told the size, so a smaller
  // buffer would be overrun.
  WCHAR buffer[256];
  // The reader advances offset itself, so each call goes on where the last one stopped.
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  while (readTextLine(data, bytes.size(), &offset, buffer) != nullptr) lines.emplace_back(buffer);
  return lines;
}

// The carriage return stays as well, and a last line without a line feed still counts as a line.
TEST(FontMapLines, StopAfterTheLineFeedWhichStays) {
  const auto lines = linesOf("txt;romans.shx\r\nsimplex;a.shx");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(u8(lines[0]), "txt;romans.shx\r\n");
  EXPECT_EQ(u8(lines[1]), "simplex;a.shx");
  EXPECT_TRUE(linesOf("").empty());
}

// The reader stops at 255 characters without taking another byte, so nothing is lost at the cut:
// 300 letters give 255, then the other 45 with their line feed.
TEST(FontMapLines, ALineLongerThan255CharactersContinuesAsTheNext) {
  const auto lines = linesOf(std::string(300, 'a') + "\nb");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::u16string(255, u'a'));
  EXPECT_EQ(lines[1], std::u16string(45, u'a') + u"\n");
  EXPECT_EQ(u8(lines[2]), "b");
}

// 0x80 is the first byte that is converted and not copied. It becomes the euro sign in
// Windows-1252, so this expects that code page to be the ANSI one.
TEST(FontMapLines, HighBytesConvertThroughTheAnsiCodePage) {
  const auto lines = linesOf("caf\xE9;\x80.shx");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(u8(lines[0]), "caf\xC3\xA9;\xE2\x82\xAC.shx");
}

TEST(FontMapLines, ReadFromAFileStreamAlike) {
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  fputs("txt;romans.shx\nx", file);
  // The C library needs a reposition between writing a stream and reading it.
  rewind(file);
  WCHAR buffer[256];
  ASSERT_NE(readTextLine(file, buffer), nullptr);
  EXPECT_EQ(u8(buffer), "txt;romans.shx\n");
  ASSERT_NE(readTextLine(file, buffer), nullptr);
  EXPECT_EQ(u8(buffer), "x");
  EXPECT_EQ(readTextLine(file, buffer), nullptr);
  fclose(file);
  EXPECT_EQ(readTextLine(static_cast<FILE*>(nullptr), buffer), nullptr);
}

// For a line that is no entry the two expected strings are null, so they may be read only when
// entry is true.
struct LineCase {
  const char16_t* line;
  bool entry;
  const char16_t* fontName;
  const char16_t* substitute;
};

class FontMapLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(FontMapLine, GivesTheFontNameAndItsSubstitute) {
  const LineCase& c = GetParam();
  std::u16string fontName = u"unchanged", substitute = u"unchanged";
  ASSERT_EQ(parseFontMapLine(c.line, fontName, substitute), c.entry);
  if (c.entry) {
    EXPECT_EQ(u8(fontName), u8(c.fontName));
    EXPECT_EQ(u8(substitute), u8(c.substitute));
  }
}

// wcstok_s skips leading delimiters, so ";romans.shx" yields romans.shx as the first token and
// leaves no second, which refuses the line. The second token ends only at a space, so in
// "txt;;romans.shx" the extra ";" stays in the substitute.
INSTANTIATE_TEST_SUITE_P(
    Table, FontMapLine,
    ::testing::Values(LineCase{u"txt;romans.shx", true, u"txt", u"romans.shx"},
                      LineCase{u"txt;", false, nullptr, nullptr},
                      LineCase{u"  txt;romans.shx  \r\n", true, u"txt", u"romans.shx"},  // white space around
                      LineCase{u"txt;romans.shx comment", true, u"txt", u"romans.shx"},  // up to the space
                      LineCase{u"my font;big font.shx", true, u"my font", u"big"},       // the font name may hold one
                      LineCase{u"txt;;romans.shx", true, u"txt", u";romans.shx"},        // only the first ";" cuts
                      LineCase{u"txt", false, nullptr, nullptr},                         //
                      LineCase{u";romans.shx", false, nullptr, nullptr},                 // no font name
                      LineCase{u"   ", false, nullptr, nullptr},                         //
                      LineCase{u"", false, nullptr, nullptr}));

// Both entries match "Txt", so the order in the map decides. The name is replaced in place, and
// one without an entry stays as it is.
TEST(FontSubstitutionLookup, TheFirstEntryOfTheNameWinsWithoutRegardToCase) {
  FontMap map;
  map.push_back(std::make_unique<FontSubstitution>(u"TXT", u"romans.shx"));
  map.push_back(std::make_unique<FontSubstitution>(u"txt", u"other.shx"));
  std::u16string name = u"Txt";
  substituteFont(map, name);
  EXPECT_EQ(u8(name), "romans.shx");
  std::u16string unknown = u"simplex";
  substituteFont(map, unknown);
  EXPECT_EQ(u8(unknown), "simplex");
  clearFontMap(map);
  EXPECT_TRUE(map.empty());
}

}  // namespace
