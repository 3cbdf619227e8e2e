// Saves replace a file only once it is written in full; bad names, missing
// files and damaged streams give clear errors and leave nothing behind.
#include <functional>

#include "solidbridge/modlintf_save.h"
#include "solidbridge/tests/save_test_support.h"
#include "win/crtfile.h"
#include "win/errors.h"

namespace {

using SaveFiles = SaveTest;

// Runs saves and restores into trouble and checks what is left behind. Saves meet faults armed
// just before the call; restores get bytes that were saved whole and then cut short or altered.
// The returned status, the folder listing, the caller's array and the recorded reports are then
// compared. A failed file restore keeps the entries the array already had, whereas a failed host
// stream restore empties it.
const std::string kOldModel = "the old model\n";

TEST_F(SaveFiles, ASaveReplacesTheOldFileAndLeavesNoTemporaryFile) {
  writeFile("model.sab", kOldModel);
  const Darray entities = arrayOf({decoratedBody()});
  ASSERT_EQ(modelerSaveEntities(winPath("model.sab").c_str(), 0, entities, false, nullptr), Vorn::eOK);
  EXPECT_EQ(listing(), "model.sab;");
  // The 0 passed to the save asks for the binary form; its magic at the very start shows that the
  // old text is gone.
  EXPECT_EQ(readFile("model.sab").rfind("HFK-SAB", 0), 0u);
}

TEST_F(SaveFiles, AFailedSaveLeavesTheOldFileIntactAndNoTemporaryFile) {
  const int writeFailed = get_kernel_savres_errmod().message_code(7);
  const struct {
    const char* fault;
    std::function<void(SaveFiles&)> arm;
    Vorn::ErrorStatus status;
    int reported;  // the kernel error reported, 0 for none
  } cases[] = {
      {"full disk", [](SaveFiles&) { standin::win::test::fillDiskAfter(200); }, Vorn::eGeneralModelingFailure,
       writeFailed},
      {"short writes", [](SaveFiles&) { standin::win::test::limitWrites(16); }, Vorn::eGeneralModelingFailure,
       writeFailed},
      {"target cannot be replaced", [](SaveFiles&) { ASSERT_EQ(_wchmod(winPath("model.sab").c_str(), _S_IREAD), 0); },
       Vorn::eFileAccessErr, 0},
      {"temporary file cannot be made",
       [](SaveFiles&) { standin::win::test::failOpens(u"T:\\*.tmp", 1, ERROR_ACCESS_DENIED); }, Vorn::eFileAccessErr,
       0},
  };
  const Darray entities = arrayOf({decoratedBody()});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // The read-only case must not block the next writeFile. On the first pass the file may not
    // exist yet, so the result is ignored.
    _wchmod(winPath("model.sab").c_str(), _S_IREAD | _S_IWRITE);
    writeFile("model.sab", kOldModel);
    reports().clear();
    // Armed after the old file is written, so the fault meets the save and not the preparation.
    c.arm(*this);
    EXPECT_EQ(modelerSaveEntities(winPath("model.sab").c_str(), 0, entities, false, nullptr), c.status);
    // The faults must be lifted before the file is read back and before the next case writes it.
    standin::win::test::resetFileFaults();
    EXPECT_EQ(readFile("model.sab"), kOldModel);
    EXPECT_EQ(listing(), "model.sab;");
    // Only the two write failures reach the error function; trouble with opening or replacing a
    // file shows in the status alone.
    ASSERT_EQ(reports().size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(reports()[0].code, c.reported);
      EXPECT_EQ(reports()[0].contextPointer, nullptr);
      EXPECT_TRUE(reports()[0].flag);
      EXPECT_EQ(reports()[0].file, u"modlintf.cpp");
    }
    EXPECT_EQ(find_option("save_timestamp")->count(), 1) << "the date switch is put back";
  }
}

TEST_F(SaveFiles, BadNamesAndMissingFilesGiveClearErrors) {
  const Darray entities = arrayOf({decoratedBody()});
  Darray back;
  const struct {
    const char* what;
    std::function<Vorn::ErrorStatus()> run;
    Vorn::ErrorStatus status;
  } cases[] = {
      {"save without a name", [&] { return modelerSaveEntities(nullptr, 1, entities, false, nullptr); },
       Vorn::eInvalidInput},
      {"restore without a name", [&] { return modelerRestoreEntities(nullptr, 1, back); }, Vorn::eInvalidInput},
      {"save without a write callback", [&] { return modelerSaveEntities(nullptr, 0, entities, nullptr); },
       Vorn::eInvalidInput},
      {"restore without a read callback",
       [&] { return modelerRestoreEntities(nullptr, MemoryStream::seek, MemoryStream::tell, 0, back); },
       Vorn::eInvalidInput},
      {"save with an empty name", [&] { return modelerSaveEntities(u"", 1, entities, false, nullptr); },
       Vorn::eFileAccessErr},
      {"save into a missing folder",
       [&] { return modelerSaveEntities(winPath("none\\model.sat").c_str(), 1, entities, false, nullptr); },
       Vorn::eFileAccessErr},
      {"restore of a missing file", [&] { return modelerRestoreEntities(winPath("none.sat").c_str(), 1, back); },
       Vorn::eFileAccessErr},
  };
  // A null name or callback is invalid input, while an empty name is treated as a path that cannot
  // be opened and gives a file access error.
  for (const auto& c : cases) {
    EXPECT_EQ(c.run(), c.status) << c.what;
    EXPECT_EQ(back.length(), 0) << c.what;
  }
  EXPECT_EQ(listing(), "");
  EXPECT_TRUE(reports().empty());
}

TEST_F(SaveFiles, DamagedFilesFailWithoutChangingTheArray) {
  const Darray entities = arrayOf({decoratedBody()});
  for (int text : {1, 0}) {
    SCOPED_TRACE(text ? "text" : "binary");
    ASSERT_EQ(modelerSaveEntities(winPath("whole.sat").c_str(), text, entities, false, nullptr), Vorn::eOK);
    const std::string whole = readFile("whole.sat");
    int kept = 0;
    // Spreads up to 23 cuts over the data, from the empty file on, and stops short of the whole.
    // For 2300 bytes the step is 101 and the cuts are 0, 101 and so on to 2222. The added 1 keeps
    // the loop moving when there are fewer than 23 bytes.
    for (size_t cut = 0; cut < whole.size(); cut += 1 + whole.size() / 23) {
      writeFile("cut.sat", whole.substr(0, cut));
      Darray back;
      // A marker entry, used only as an address; the length of 1 below shows that the failed
      // restore added nothing and removed nothing.
      back.append(&kept);
      reports().clear();
      // Even the empty file is a failure, not an end of data reached with nothing to read.
      EXPECT_EQ(modelerRestoreEntities(winPath("cut.sat").c_str(), text, back), Vorn::eGeneralModelingFailure)
          << "cut at " << cut;
      EXPECT_EQ(back.length(), 1);
      EXPECT_EQ(reports().size(), 1u);
    }
    for (size_t at = 0; at < whole.size(); at += 1 + whole.size() / 31) {
      std::string bad = whole;
      // Exclusive or with a non-zero mask changes the byte whatever its value.
      bad[at] = static_cast<char>(bad[at] ^ 0x5a);
      writeFile("bad.sat", bad);
      Darray back;
      Vorn::ErrorStatus status = modelerRestoreEntities(winPath("bad.sat").c_str(), text, back);
      // Damage inside the geometry may still read; anything read is sound.
      if (status == Vorn::eOK)
        adopt(back);
      else
        EXPECT_EQ(back.length(), 0);
      EXPECT_TRUE(status == Vorn::eOK || status == Vorn::eGeneralModelingFailure) << "byte " << at;
    }
  }
}

int countInstance(ATTRIB*, void* count) { return ++*static_cast<int*>(count), 1; }
// Counts the attribute records alive in the process; a restored body that was not deleted would
// show as one more.
int liveVornRecords() {
  int n = 0;
  OvMasterAcisAttrib::scan_instances(countInstance, &n);
  return n;
}

TEST_F(SaveFiles, ARestoreThatFailsInALaterListDeletesWhatItReadBefore) {
  // Switched on before the body is made, so that its record is counted.
  OvMasterAcisAttrib::track_instances(true);
  BODY* body = decoratedBody();  // carries one "vorn" record
  ENTITY_LIST list;
  list.add(body);
  FILE* file = _wfopen(winPath("two.sat").c_str(), u"w");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(api_save_entity_list(file, true, list).ok());
  // Marks where the first list ends and the second begins.
  long firstEnd = std::ftell(file);
  ASSERT_TRUE(api_save_entity_list(file, true, list).ok());
  std::fclose(file);
  std::string both = readFile("two.sat");
  // Keeps the first list and half of the second: with lists of 1000 bytes each, 1500 remain. The
  // restore thus reads one body before it fails.
  writeFile("two.sat", both.substr(0, firstEnd + (both.size() - firstEnd) / 2));
  ASSERT_EQ(liveVornRecords(), 1);

  Darray back;
  EXPECT_EQ(modelerRestoreEntities(winPath("two.sat").c_str(), 1, back), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(back.length(), 0);
  // Deleted entities are held by the kernel's history until its delta states go, so the count is
  // taken after that.
  delete_all_delta_states(get_default_stream(true), 0);
  EXPECT_EQ(liveVornRecords(), 1) << "the body of the first list is deleted";
  OvMasterAcisAttrib::track_instances(false);
}

TEST_F(SaveFiles, DamagedHostStreamsFailAndLeaveTheArrayEmpty) {
  const Darray entities = arrayOf({decoratedBody()});
  ASSERT_EQ(modelerSaveEntities(MemoryStream::write, 0, entities, nullptr), Vorn::eOK);
  // A copy, because MemoryStream::reset replaces the shared bytes in the loops below.
  const std::string whole = MemoryStream::bytes;
  int kept = 0;
  for (size_t cut = 0; cut < whole.size(); cut += 1 + whole.size() / 23) {
    MemoryStream::reset(whole.substr(0, cut));
    Darray back;
    back.append(&kept);
    reports().clear();
    EXPECT_EQ(modelerRestoreEntities(MemoryStream::read, MemoryStream::seek, MemoryStream::tell, 0, back),
              Vorn::eGeneralModelingFailure)
        << "cut at " << cut;
    // The marker entry is gone too: a host stream restore empties the array even when it fails.
    EXPECT_EQ(back.length(), 0);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_TRUE(reports()[0].flag);
    EXPECT_EQ(reports()[0].file, u"modlintf.cpp");
  }
  for (size_t at = 0; at < whole.size(); at += 1 + whole.size() / 31) {
    std::string bad = whole;
    bad[at] = static_cast<char>(bad[at] ^ 0x5a);
    MemoryStream::reset(bad);
    Darray back;
    if (modelerRestoreEntities(MemoryStream::read, MemoryStream::seek, MemoryStream::tell, 0, back) == Vorn::eOK)
      adopt(back);
    else
      EXPECT_EQ(back.length(), 0) << "byte " << at;
  }
}

}  // namespace
