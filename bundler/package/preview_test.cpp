// The thumbnail refresh: the preview of the drawing's own file becomes its
// thumbnail; a file without one answers 393.
#include "bundler/package/preview.h"

#include <cstring>

#include "bundler/depends/discovery_fixture.h"
#include "host/dbdatabase.h"
#include "standin/host/app/testing_hostinfo.h"
#include "win/wingdi.h"

namespace {

using Preview = discovery_test::DiscoveryTest;

TEST_F(Preview, TheFilesPreviewBecomesTheThumbnail) {
  const std::vector<uint8_t> bitmap = standin::host::test::makeBitmap(5, 2, 11);
  {
    OvDbDatabase database;
    ASSERT_EQ(database.setThumbnailBitmap(const_cast<uint8_t*>(bitmap.data())), Vorn::eOK);
    ASSERT_EQ(database.saveAs(u"T:\\with.dwg"), Vorn::eOK);
  }
  OvDbDatabase read(false, true);
  ASSERT_EQ(read.readDwgFile(u"T:\\with.dwg"), Vorn::eOK);
  ASSERT_EQ(read.setThumbnailBitmap(nullptr), Vorn::eOK);
  ASSERT_EQ(read.thumbnailBitmap(), nullptr);
  EXPECT_EQ(bundler::refreshPreview(&read), Vorn::eOK);
  ASSERT_NE(read.thumbnailBitmap(), nullptr);
  EXPECT_EQ(std::memcmp(read.thumbnailBitmap(), bitmap.data(), bitmap.size()), 0);
}

TEST_F(Preview, AFileWithoutPreviewOrNoDatabase) {
  saveDrawing(u"T:\\without.dwg");
  OvDbDatabase read(false, true);
  ASSERT_EQ(read.readDwgFile(u"T:\\without.dwg"), Vorn::eOK);
  EXPECT_EQ(bundler::refreshPreview(&read), Vorn::eNoThumbnailBitmap);
  EXPECT_EQ(read.thumbnailBitmap(), nullptr);
  EXPECT_EQ(bundler::refreshPreview(nullptr), Vorn::eNullObjectPointer);
  // A database that read no file has no file to take a preview from.
  OvDbDatabase fresh;
  EXPECT_NE(bundler::refreshPreview(&fresh), Vorn::eOK);
}

}  // namespace
