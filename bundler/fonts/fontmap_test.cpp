// Loading the host's font-map file: entries in file order, reloading, the
// silent cases, the message for a file that does not open, the ANSI code
// page 932.
#include "bundler/fonts/fontmap.h"

#include "bundler/module/resourcelib.h"
#include "bundler/testing/bundler_fixture.h"
#include "mfc/afxstate.h"
#include "win/userui.h"

using namespace OvDwgDepends;

namespace {

class FontMapLoading : public BundlerTest {
 protected:
  void SetUp() override {
    BundlerTest::SetUp();
    makeFolder("support");
    standin::host::test::addSearchFolder(u"T:\\support");
  }

  std::vector<std::pair<std::string, std::string>> entries() const {
    std::vector<std::pair<std::string, std::string>> list;
    for (const auto& entry : map) list.emplace_back(u8(entry->fontName), u8(entry->substitute));
    return list;
  }

  FontMap map;
};

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST_F(FontMapLoading, ReadsTheEntriesOfTheFileTheHostFinds) {
  put("support/host.fmp", "txt;romans.shx\r\n\r\ntxt;\n  gothic;gothice.shx extra \n" + std::string(300, 'l') +
                              ";x.shx\nsimplex;simplex.ttf");
  standin::host::test::setFontMapFile(u"host.fmp");
  loadFontMap(map);
  // The 300-character line continues as its own next line ("lll...;x.shx").
  EXPECT_EQ(entries(), (Entries{{"txt", "romans.shx"},
                                {"gothic", "gothice.shx"},
                                {std::string(45, 'l'), "x.shx"},
                                {"simplex", "simplex.ttf"}}));
  EXPECT_TRUE(standin::win::test::messageBoxes().empty());
  for (const auto& entry : map) {
    EXPECT_TRUE(entry->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(entry->GetRuntimeClass(), RUNTIME_CLASS(FontSubstitution));
  }
}

TEST_F(FontMapLoading, LoadingAgainReplacesTheEarlierEntries) {
  put("support/host.fmp", "a;a.shx\nb;b.shx\n");
  standin::host::test::setFontMapFile(u"host.fmp");
  loadFontMap(map);
  ASSERT_EQ(map.size(), 2u);
  put("support/host.fmp", "c;c.shx\n");
  loadFontMap(map);
  EXPECT_EQ(entries(), (Entries{{"c", "c.shx"}}));
}

TEST_F(FontMapLoading, NoSettingOrNoFileLeavesTheMapEmptyWithoutAMessage) {
  map.push_back(std::make_unique<FontSubstitution>(u"old", u"old.shx"));
  loadFontMap(map);  // no setting
  EXPECT_TRUE(map.empty());
  standin::host::test::setFontMapFile(u"missing.fmp");
  loadFontMap(map);
  EXPECT_TRUE(map.empty());
  EXPECT_TRUE(standin::win::test::messageBoxes().empty());
}

TEST_F(FontMapLoading, AFileThatDoesNotOpenIsShownWithItsWholePath) {
  const std::u16string format = loadBundlerString(kFontMapOpenFailedString);
  ASSERT_NE(format.find(u"%s"), std::u16string::npos) << "string 2 of bundlerRes takes the path";
  // A short path and one of 300 characters (in folders of 120, named with
  // the long-path prefix): both whole.
  const std::string deep = "support/" + std::string(120, 'a') + "/" + std::string(120, 'b');
  makeFolder(deep);
  const std::string longFile = deep + "/" + std::string(300 - 6 - deep.size() - 1 - 4, 'n') + ".fmp";
  for (const std::string& file : {std::string("support/host.fmp"), longFile}) {
    standin::win::test::resetUserInterface();
    put(file, "a;a.shx\n");
    std::u16string path = (file == longFile ? u"\\\\?\\T:\\" : u"T:\\") + standin::fromUtf8(file);
    for (char16_t& c : path) c = c == u'/' ? u'\\' : c;
    standin::host::test::setFontMapFile(path);
    standin::win::test::failOpens(u"*.fmp", 1, ERROR_ACCESS_DENIED);
    const HINSTANCE resourcesBefore = AfxGetResourceHandle();
    loadFontMap(map);
    EXPECT_EQ(AfxGetResourceHandle(), resourcesBefore);  // switched to bundlerRes only for the message
    EXPECT_TRUE(map.empty());
    const auto boxes = standin::win::test::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << u8(path);
    EXPECT_EQ(u8(boxes[0].text), u8(fontMapOpenFailureMessage(path.c_str())));
    EXPECT_NE(boxes[0].text.find(path), std::u16string::npos) << u8(boxes[0].text);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  }
  EXPECT_EQ(longFile.size() + 6, 300u);
}

TEST_F(FontMapLoading, UnderCodePage932ALeadByteTakesItsTrailByte) {
  standin::win::test::setAnsiCodePage(932);
  // "日本" (0x93 0xFA, 0x96 0x7B), then a lead byte with a trail byte that no
  // character has (0x81 0x7F), then a half-width katakana (0xB1) alone.
  // A lead byte at the very end has no trail byte: "?".
  put("support/host.fmp", "\x93\xFA\x96\x7B;romans.shx\nbad\x81\x7F;a.shx\n\xB1;b.shx\nend;\x81");
  standin::host::test::setFontMapFile(u"host.fmp");
  loadFontMap(map);
  EXPECT_EQ(
      entries(),
      (Entries{
          {"\xE6\x97\xA5\xE6\x9C\xAC", "romans.shx"}, {"bad?", "a.shx"}, {"\xEF\xBD\xB1", "b.shx"}, {"end", "?"}}));
}

TEST_F(FontMapLoading, TheFileIsSearchedWithoutADatabaseAndWithHintZero) {
  put("support/host.fmp", "a;a.shx\n");
  standin::host::test::setFontMapFile(u"host.fmp");
  loadFontMap(map);
  const auto calls = standin::host::test::findFileCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(u8(calls[0].name), "host.fmp");
  EXPECT_EQ(calls[0].hint, 0);
  EXPECT_FALSE(calls[0].withDatabase);
}

}  // namespace
