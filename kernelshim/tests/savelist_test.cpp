// Entity-list save and restore with callbacks, temporary files and copies.
#include "kernelshim/savelist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kernel/api.h"
#include "kernelshim/tests/shim_test_files.h"
#include "standin/kernel/model/testing.h"
#include "win/errors.h"

namespace {
// Saves and restores entity lists with callbacks that may veto entities, and checks the temporary
// files and byte copies used along the way. The fixture fills list_ with a box and a sphere, and
// the tests register callbacks that keep or drop them. round_trip saves with the callbacks and
// restores without them, so its count shows the effect of the save alone. The counting callbacks
// share g_seen, which SetUp clears and which tells how far down the chain an entity came.
int g_seen = 0;
// The comma expression counts the call first and then gives the verdict: nonzero keeps the entity,
// zero drops it.
int keep_all(ENTITY*) { return ++g_seen, 1; }
int drop_all(ENTITY*) { return ++g_seen, 0; }
// Keeps bodies with exactly 6 faces (boxes).
int keep_boxes(ENTITY* e) {
  // The sphere does not have six faces, so this test tells the two bodies of the fixture apart.
  ENTITY_LIST faces;
  api_get_faces(e, faces);
  return faces.count() == 6;
}

class ShimSaveList : public ShimFolder {
 protected:
  void SetUp() override {
    ShimFolder::SetUp();
    g_seen = 0;
    standin::kernel::test::reset();
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 2, 3, b).ok());
    list_.add(b);
    BODY* s = nullptr;
    ASSERT_TRUE(api_make_sphere(2, s).ok());
    list_.add(s);
  }
  void TearDown() override {
    // The callbacks are registered outside the fixture object, so without this they would still
    // act in the next test.
    api_clear_save_callback();
    api_clear_restore_callback();
    lose(list_);
    standin::kernel::test::reset();
    delete_all_delta_states(get_default_stream(true), 0);
    ShimFolder::TearDown();
  }
  // Deletes the entities before clearing the list, because clearing drops the pointers needed to
  // delete them. Null entries are passed over, and the list can be used again afterwards.
  static void lose(ENTITY_LIST& list) {
    for (int i = 0; i < list.count(); ++i)
      if (list[i]) api_del_entity(list[i]);
    list.clear();
  }
  // Saves with the callbacks into a file and restores it without any.
  int round_trip(int text) {
    // A nonzero text argument selects the text format and zero the binary one. Both use binary
    // streams, so no line end is translated on the way. The file is closed before it is opened
    // again, so that buffered bytes have reached it.
    std::string file = path("model.sat");
    FILE* f = std::fopen(file.c_str(), "wb");
    outcome r = api_save_entity_list_cb(f, text, list_);
    std::fclose(f);
    EXPECT_TRUE(r.ok()) << find_err_mess(r.error_number());
    f = std::fopen(file.c_str(), "rb");
    ENTITY_LIST restored;
    outcome back = api_restore_entity_list(f, text != 0, restored);
    std::fclose(f);
    EXPECT_TRUE(back.ok()) << find_err_mess(back.error_number());
    // The count is taken before lose, which empties the list.
    int n = restored.iteration_count();
    lose(restored);
    return n;
  }
  ENTITY_LIST list_;
};
}  // namespace

TEST_F(ShimSaveList, WithoutCallbacksTheListIsWrittenUnchanged) {
  EXPECT_EQ(round_trip(1), 2);
  EXPECT_EQ(round_trip(0), 2);
}

TEST_F(ShimSaveList, CallbacksVetoCopiesAndLeaveTheCallersEntities) {
  api_register_save_callback(keep_boxes);
  EXPECT_EQ(round_trip(1), 1);
  // keep_boxes is still registered and runs first. It drops the sphere, so drop_all sees only the
  // box and g_seen goes from 0 to 1.
  api_register_save_callback(drop_all);
  EXPECT_EQ(round_trip(1), 0);
  EXPECT_EQ(g_seen, 1);  // only the box reached the second callback
  api_remove_save_callback(keep_boxes);
  api_remove_save_callback(drop_all);
  EXPECT_EQ(round_trip(0), 2);  // all removed: a plain save
  // A veto removes the copy made for the save, so the list passed in still holds both bodies.
  EXPECT_EQ(list_.iteration_count(), 2);
}

TEST_F(ShimSaveList, FailedCopyStopsTheSaveAndWritesNothing) {
  api_register_save_callback(keep_all);
  std::string file = path("model.sat");
  FILE* f = std::fopen(file.c_str(), "wb");
  // The injected error hits the first copy. Copying comes before the callbacks and the writing, so
  // g_seen stays 0, the file stays empty and the outcome carries this same error.
  standin::kernel::test::fail_next_call("api_copy_entity", get_kernel_api_errmod().message_code(2));
  outcome r = api_save_entity_list_cb(f, 1, list_);
  std::fclose(f);
  EXPECT_EQ(r.error_number(), get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(read(file), "");
  EXPECT_EQ(g_seen, 0);
}

TEST_F(ShimSaveList, RestoreCallbacksRejectEntitiesBeforeLaterOnesSeeThem) {
  std::u16string file = wide(path("model.sat"));
  // No save callback is registered here, so both bodies are in the file and whatever is absent
  // later was rejected during the restore.
  ASSERT_TRUE(api_save_entity_list_to_file(file.c_str(), 1, list_).ok());
  api_register_restore_callback(keep_boxes);
  api_register_restore_callback(keep_all);
  ENTITY_LIST restored;
  outcome r = api_restore_entity_list_from_file(file.c_str(), 1, restored);
  EXPECT_TRUE(r.ok()) << find_err_mess(r.error_number());
  EXPECT_EQ(restored.iteration_count(), 1);
  // keep_boxes rejects the sphere first, which leaves the box as the one entity that keep_all
  // counts.
  EXPECT_EQ(g_seen, 1);
  lose(restored);
  EXPECT_EQ(listing(), "model.sat;");  // the temporary copy is gone
}

TEST_F(ShimSaveList, BinaryFilesRoundTripThroughATemporaryCopy) {
  std::u16string file = wide(path("model.sab"));
  ASSERT_TRUE(api_save_entity_list_to_file(file.c_str(), 0, list_).ok());
  ENTITY_LIST restored;
  EXPECT_TRUE(api_restore_entity_list_from_file(file.c_str(), 0, restored).ok());
  EXPECT_EQ(restored.iteration_count(), 2);
  lose(restored);
  // The fixture's folder is also the temporary folder, so a leftover temporary copy would appear
  // in this listing.
  EXPECT_EQ(listing(), "model.sab;");
}

TEST_F(ShimSaveList, FileFailuresGiveTheFileErrorAndLeaveNoTemporaryFile) {
  const int file_error = get_kernel_api_errmod().message_code(0);
  ENTITY_LIST restored;
  EXPECT_EQ(api_restore_entity_list_from_file(u"", 1, restored).error_number(), file_error);
  EXPECT_EQ(api_restore_entity_list_from_file(nullptr, 1, restored).error_number(), file_error);
  EXPECT_EQ(api_restore_entity_list_from_file(wide(path("missing.sat")).c_str(), 1, restored).error_number(),
            file_error);
  // This file opens without trouble, so the failure comes from reading its contents. The error
  // need not be the file error, but the list must stay empty.
  write(path("junk.sat"), "not a model\n");
  EXPECT_FALSE(api_restore_entity_list_from_file(wide(path("junk.sat")).c_str(), 1, restored).ok());
  EXPECT_EQ(restored.count(), 0);
  EXPECT_EQ(listing(), "junk.sat;");
  // The parent folder does not exist, so the file cannot be created.
  EXPECT_EQ(api_save_entity_list_to_file(wide(path("no/such/dir.sat")).c_str(), 1, list_).error_number(), file_error);
  EXPECT_EQ(api_save_entity_list_to_file(nullptr, 1, list_).error_number(), file_error);
}

TEST_F(ShimSaveList, AFailedCloseOfTheSavedFileIsTheFileError) {
  const int file_error = get_kernel_api_errmod().message_code(0);
  std::u16string file = wide(path("closing.sat"));
  // The fault is met when the file is closed, after the writing. A save that ignored the result of
  // the close would report success here.
  standin::win::test::failCloses(u"*\\closing.sat", 1, ERROR_DISK_FULL);
  EXPECT_EQ(api_save_entity_list_to_file(file.c_str(), 1, list_).error_number(), file_error);
  EXPECT_TRUE(api_save_entity_list_to_file(file.c_str(), 1, list_).ok()) << "the fault was for one close";
}

TEST_F(ShimSaveList, TemporaryFileIsMadeEmptyInTheTemporaryFolder) {
  char name[260] = {};
  ASSERT_TRUE(api_get_temp_file(name));
  std::string made = name;
  // The name takes the prefix's first three characters, as Windows does.
  std::string file = made.substr(made.find_last_of('\\') + 1);
  EXPECT_EQ(file.substr(0, 3), "ACI");
  EXPECT_EQ(listing(), file + ";");
  EXPECT_EQ(read(path(file)), "");
  EXPECT_FALSE(api_get_temp_file(nullptr));
}

TEST_F(ShimSaveList, CopyTransfersBytesUnchanged) {
  // The length is given because the text contains a zero byte, where a plain string constructor
  // would stop. The 16 bytes also include CRLF, a lone LF and 0x1A, which a text-mode copy could
  // change.
  std::string bytes("line\r\nnext\n\x1a\0end", 16);
  write(path("a.bin"), bytes);
  EXPECT_TRUE(api_copy_file(wide(path("a.bin")).c_str(), path("b.bin").c_str()));
  EXPECT_EQ(read(path("b.bin")), bytes);
  // The first copy goes from a wide to a narrow name and this one the other way, so both overloads
  // are covered.
  EXPECT_TRUE(api_copy_file(path("b.bin").c_str(), wide(path("c.bin")).c_str()));
  EXPECT_EQ(read(path("c.bin")), bytes);
}

TEST_F(ShimSaveList, CopyRefusesBadNamesAndReportsAFullDisk) {
  write(path("a.bin"), std::string(10000, 'x'));
  EXPECT_FALSE(api_copy_file(u"", path("b.bin").c_str()));
  EXPECT_FALSE(api_copy_file(wide(path("a.bin")).c_str(), ""));
  EXPECT_FALSE(api_copy_file(static_cast<const WCHAR*>(nullptr), path("b.bin").c_str()));
  EXPECT_FALSE(api_copy_file(wide(path("missing")).c_str(), path("b.bin").c_str()));
  // The disk takes 5000 of the 10000 bytes, so the copy fails in the middle and must report it.
  standin::win::test::fillDiskAfter(5000);
  EXPECT_FALSE(api_copy_file(path("a.bin").c_str(), wide(path("b.bin")).c_str()));
}
