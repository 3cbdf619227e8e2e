/*
 * Exercises TempFileName on a D: drive with Temp and Data folders: who owns a file, when it is
 * deleted and which names are accepted. The exists helper asks the file system itself, so deletion
 * is not judged by the result of remove alone.
 */
#include "sheetkit/strings/tempname.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sheetkit/strings/sheet_fixture.h"
#include "win/fileapi.h"

namespace {

bool exists(const WCHAR* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

TEST(TempName, CreateInTheTemporaryFolderMakesAFileThatGoesWithTheObject) {
  std::u16string name;
  {
    TempFileName temp;
    ASSERT_TRUE(temp.create(nullptr, u"hf", 0));
    // The name is copied because temp's buffer is gone when the block ends.
    name = temp.name();
    EXPECT_EQ(name.rfind(u"D:\\Temp\\hf", 0), 0u) << u8(name);
    EXPECT_TRUE(exists(name.c_str()));
    EXPECT_TRUE(temp.isValid());
  }
  EXPECT_FALSE(exists(name.c_str()));
}

TEST(TempName, AUniqueNumberOnlyFormsTheName) {
  TempFileName temp;
  ASSERT_TRUE(temp.create(u"D:\\Data", u"lock", 0x1234));
  // GetTempFileNameW uses at most three characters of the prefix and writes the number in
  // hexadecimal, so "lock" and 0x1234 give loc1234.tmp.
  EXPECT_EQ(std::u16string(temp.name()), u"D:\\Data\\loc1234.tmp");
  EXPECT_FALSE(exists(temp.name()));
  EXPECT_TRUE(temp.remove());  // the file is not there, as asked
}

TEST(TempName, CreateInAMissingFolderOwnsNothing) {
  TempFileName temp;
  EXPECT_FALSE(temp.create(u"D:\\Missing", u"x", 0));
  EXPECT_EQ(temp.name()[0], 0);
  EXPECT_FALSE(temp.isValid());
}

TEST(TempName, AnInvalidAssignmentLeavesNothingOwnedAndTheOldFileInPlace) {
  TempFileName temp;
  ASSERT_TRUE(temp.create(u"D:\\Data", u"old", 0));
  const std::u16string old = temp.name();
  // The asterisk fails validation after assign has already released the old name, which is why the
  // old file survives.
  EXPECT_FALSE(temp.assign(u"D:\\Data\\x*.tmp"));
  EXPECT_FALSE(temp.isValid());
  EXPECT_EQ(temp.name()[0], 0);
  EXPECT_TRUE(exists(old.c_str()));
  EXPECT_TRUE(temp.assign(old.c_str()));
  EXPECT_TRUE(temp.remove());
  EXPECT_FALSE(exists(old.c_str()));
}

TEST(TempName, RemoveDeletesAReadOnlyFile) {
  putHostFile(SheetMachine::driveD() + "/Data/readonly.tmp");
  ASSERT_TRUE(SetFileAttributesW(u"D:\\Data\\readonly.tmp", FILE_ATTRIBUTE_READONLY));
  TempFileName temp;
  ASSERT_TRUE(temp.assign(u"D:/Data/readonly.tmp"));
  // The forward slashes given to assign come back as backslashes.
  EXPECT_EQ(std::u16string(temp.name()), u"D:\\Data\\readonly.tmp");
  EXPECT_TRUE(temp.remove());
  EXPECT_FALSE(exists(u"D:\\Data\\readonly.tmp"));
  EXPECT_TRUE(temp.isValid());  // the name stays
}

TEST(TempName, AReleasedFileStaysOnDisk) {
  std::u16string name;
  {
    TempFileName temp;
    ASSERT_TRUE(temp.create(u"D:\\Data", u"rel", 0));
    name = temp.name();
    temp.release();
    EXPECT_FALSE(temp.remove());
  }
  EXPECT_TRUE(exists(name.c_str()));
  // Nothing owns the file any longer, so the test deletes it itself.
  DeleteFileW(name.c_str());
}

}  // namespace
