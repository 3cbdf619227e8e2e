// repair_sat_data on small text fixtures and on a file the kernel saved.
#include "kernelshim/repairsat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kernel/api.h"
#include "kernelshim/tests/shim_test_files.h"
#include "win/errors.h"

namespace test = standin::win::test;

namespace {
// Feeds repair_sat_data small texts, a file saved by the kernel and a set of file faults, and
// checks both the status and the bytes left behind. The fixture writes the text to m.sat, the
// repair works on that file in place, and the test reads the same path back. The folder listing
// shows whether a side file was left over. Where an open or a write fails, the input must still be
// there unchanged.
const std::string kAttr = "integer_attrib-name_attrib-gen-attrib $-1 -1 $-1 $2 ";

class SatRepair : public ShimFolder {
 protected:
  // Replaces m.sat as a whole, so the cases of one loop never see each other's text.
  Vorn::ErrorStatus repair(const std::string& text) {
    write(path("m.sat"), text);
    return repair_sat_data(path("m.sat").c_str());
  }
};
}  // namespace

TEST_F(SatRepair, LinesAndTheirRepairs) {
  // Bad values become 0.01 on a refinement line with status eOK, but 8.988465674311579e+307 on an
  // edge line with eInvalidExtents, whatever their sign. A coedge line is left alone although its
  // name ends in "edge". In the name cases the leading number is the text's length: "STEP Id#" has
  // 8 characters and "STEP Id" has 7. The added number counts the names through the whole file, so
  // the body line in between does not restart it.
  struct Case {
    const char* name;
    std::string before, after;
    Vorn::ErrorStatus result;
  } cases[] = {
      {"nothing to repair", "body $1 #\nedge $2 0 1 #\n", "body $1 #\nedge $2 0 1 #\n", Vorn::eOK},
      {"refinement", "refinement 1.#INF 3 -1.#IND x\n", "refinement 0.01 3 0.01 x\n", Vorn::eOK},
      {"edge", "edge $1 -1.#INF 1.0#QNAN #\n", "edge $1 8.988465674311579e+307 8.988465674311579e+307 #\n",
       Vorn::eInvalidExtents},
      {"coedge unchanged", "coedge 1.#INF\nrefinement 1.#INF\n", "coedge 1.#INF\nrefinement 0.01\n", Vorn::eOK},
      {"token at line end without newline", "edge 1.#INF", "edge 8.988465674311579e+307", Vorn::eInvalidExtents},
      {"names renumbered", kAttr + "8 STEP Id# x #\nbody\n" + kAttr + "8 STEP Id#\n",
       kAttr + "7 STEP Id 1 #\nbody\n" + kAttr + "7 STEP Id 2 #\n", Vorn::eOK},
      {"short attribute-like line", "i 8 STEP Id#\nrefinement 1.#\n", "i 8 STEP Id#\nrefinement 0.01\n", Vorn::eOK},
      {"CRLF lines keep their ends", "a\r\nrefinement 1.#INF\r\nb\r\n", "a\r\nrefinement 0.01\r\nb\r\n", Vorn::eOK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repair(c.before), c.result) << c.name;
    EXPECT_EQ(read(path("m.sat")), c.after) << c.name;
    EXPECT_EQ(listing(), "m.sat;") << c.name;
  }
}

TEST_F(SatRepair, ThreeNamesAreCountedOneTwoThree) {
  std::string in, out;
  for (int i = 1; i <= 3; ++i) {
    in += kAttr + "8 STEP Id#\n";
    // The expected number comes from the loop index, so the count must start at 1 and rise by 1
    // with each line.
    out += kAttr + "7 STEP Id " + std::to_string(i) + " #\n";
  }
  EXPECT_EQ(repair(in), Vorn::eOK);
  EXPECT_EQ(read(path("m.sat")), out);
}

TEST_F(SatRepair, TokensPastTheOldLineSplitAreRepaired) {
  // The bad token starts 8206 characters into the line: 5 for "edge ", 8200 of filler and one
  // blank. It must still be treated as part of an edge line.
  std::string line = "edge " + std::string(8200, 'x') + " 1.#INF #\n";
  EXPECT_EQ(repair(line), Vorn::eInvalidExtents);
  EXPECT_EQ(read(path("m.sat")), "edge " + std::string(8200, 'x') + " 8.988465674311579e+307 #\n");
}

TEST_F(SatRepair, FileSavedByTheKernelIsLeftOrRepairedLineByLine) {
  BODY* box = nullptr;
  ASSERT_TRUE(api_make_cuboid(1, 2, 3, box).ok());
  ENTITY_LIST list;
  list.add(box);
  FILE* f = std::fopen(path("m.sat").c_str(), "wb");
  ASSERT_TRUE(api_save_entity_list(f, true, list).ok());
  std::fclose(f);
  api_del_entity(box);
  std::string saved = read(path("m.sat"));
  // The kernel's own output holds nothing to repair, so the wide-name overload must succeed and
  // leave each byte as it was.
  EXPECT_EQ(repair_sat_data(wide(path("m.sat")).c_str()), Vorn::eOK);
  EXPECT_EQ(read(path("m.sat")), saved);

  // One bad value in the first edge record; every other line stays as it was.
  size_t edge = saved.find("\nedge");
  // The leading line end in the search text ties the match to the start of a line, so a coedge
  // record is not taken for an edge.
  ASSERT_NE(edge, std::string::npos);
  // The search starts one past the match, because the match itself begins with a line end. The
  // result is the end of the edge record.
  size_t end = saved.find('\n', edge + 1);
  std::string damaged = saved.substr(0, end) + " -1.#IND" + saved.substr(end);
  std::string expected = saved.substr(0, end) + " 8.988465674311579e+307" + saved.substr(end);
  EXPECT_EQ(repair(damaged), Vorn::eInvalidExtents);
  EXPECT_EQ(read(path("m.sat")), expected);
}

TEST_F(SatRepair, StatusTable) {
  const std::string bad = "refinement 1.#INF\n";
  // The casts choose between the narrow and the wide overload, which a bare null would leave
  // ambiguous.
  EXPECT_EQ(repair_sat_data(static_cast<const char*>(nullptr)), Vorn::eNoFileName);
  EXPECT_EQ(repair_sat_data(static_cast<const WCHAR*>(nullptr)), Vorn::eNoFileName);
  EXPECT_EQ(repair_sat_data(""), Vorn::eNoFileName);
  EXPECT_EQ(repair_sat_data(path("missing.sat").c_str()), Vorn::eFileNotFound);

  write(path("m.sat"), bad);
  // Each fault lasts for one open, so every call below needs its own. The pattern without "$" hits
  // the input file.
  test::failOpens(u"*m.sat", 1, ERROR_TOO_MANY_OPEN_FILES);
  EXPECT_EQ(repair_sat_data(path("m.sat").c_str()), Vorn::eFileTooManyOpen);
  test::failOpens(u"*m.sat", 1, ERROR_INVALID_NAME);
  EXPECT_EQ(repair_sat_data(path("m.sat").c_str()), Vorn::eFileAccessErr);
  // The trailing "$" selects a side file instead of the input. A refused open there gives
  // eCantOpenFile, while too many open files gives the same status for both.
  test::failOpens(u"*m.sat$", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(repair_sat_data(path("m.sat").c_str()), Vorn::eCantOpenFile);
  test::failOpens(u"*m.sat$", 1, ERROR_TOO_MANY_OPEN_FILES);
  EXPECT_EQ(repair_sat_data(path("m.sat").c_str()), Vorn::eFileTooManyOpen);
  EXPECT_EQ(read(path("m.sat")), bad);
  EXPECT_EQ(listing(), "m.sat;");

  // The repaired line needs 16 bytes, so a disk that is full after 4 stops the write partway. The
  // input must survive that, and the side file must be gone.
  test::fillDiskAfter(4);
  EXPECT_EQ(repair_sat_data(path("m.sat").c_str()), Vorn::eOutOfDisk);
  test::resetFileFaults();
  EXPECT_EQ(read(path("m.sat")), bad);
  EXPECT_EQ(listing(), "m.sat;");
}

TEST_F(SatRepair, NameTooLongForTheSideFilesIsRefused) {
  std::string name = path(std::string(1000, 'n'));
  // No file of this name exists, yet the status is not the eFileNotFound that a short missing name
  // gets above.
  EXPECT_EQ(repair_sat_data(name.c_str()), Vorn::eFileAccessErr);
  EXPECT_EQ(listing(), "");
}
