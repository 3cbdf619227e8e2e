// The folder index answers every path as findFileData does, one by one.
#include "sheetkit/database/findindex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "sheetkit/database/database_testkit.h"

namespace {

class FolderFindIndexTest : public testkit::DatabaseFixture {};

TEST_F(FolderFindIndexTest, AnswersEveryPathAsTheLookupOfItAlone) {
  std::filesystem::create_directories(host("Sub"));
  for (const char* file : {"a.dss", "B.dss", "Sub/c.dss"}) std::ofstream(host(file)) << file;
  const char16_t* paths[] = {u"D:\\Sets\\a.dss",  u"D:\\Sets\\A.DSS",    u"D:\\Sets\\b.dss", u"D:\\Sets\\Sub\\c.dss",
                             u"D:\\Sets\\missing", u"D:\\Sets\\Sub",      u"D:\\Sets\\*.dss", u"D:\\",
                             u"D:\\Sets\\",        u"D:\\Gone\\x.dss",    u"D:\\Sets\\a.dss.", u"D:Sets"};
  ovsm::FolderFindIndex index;
  for (int pass = 0; pass < 2; ++pass) {
    for (const char16_t* path : paths) {
      WIN32_FIND_DATAW alone{}, indexed{};
      const bool found = findFileData(path, alone);
      EXPECT_EQ(index.find(path, indexed), found) << standin::toUtf8(path);
      // The listing is read once: a folder's access time moves when the
      // index lists it after its parent, so that time is left out.
      alone.ftLastAccessTime = indexed.ftLastAccessTime = {};
      EXPECT_EQ(std::memcmp(&alone, &indexed, sizeof alone), 0) << standin::toUtf8(path);
    }
  }
}

}  // namespace
