// The polygon's DXF record, written through the filer into a document, is
// read by a standard DXF reader (ezdxf, run through the system's Python).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "host/ovdbhatch.h"
#include "host/rxclass.h"
#include "multiloop/tests/wholepolygon.h"
#include "standin/host/db/testing_db.h"

namespace {

using standin::host::test::DxfClassEntry;
using standin::host::test::DxfTextFiler;

constexpr const char* kReaderScript = R"py(import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
def f(v): return "%.6g" % v
def p(v): return "(" + ",".join(f(c) for c in v) + ")"
for e in doc.modelspace():
    t = e.dxftype()
    if t != "MPOLYGON":
        print("OTHER", t)
        continue
    d = e.dxf
    print("MPOLYGON", d.pattern_name, d.solid_fill, p(d.extrusion), p(d.offset_vector), f(d.elevation[2]),
          d.get("degenerated_loops", -1), len(e.paths))
    for path in e.paths:
        print("PATH", " ".join(p(v) for v in path.vertices))
)py";

class MPolygonDxfReader : public ::testing::Test {
 protected:
  void SetUp() override {
    OvDbMPolygon::rxInit();
    ovrxBuildClassHierarchy();
    char pattern[] = "/tmp/mpolygondxfXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::remove((folder + "/drawing.dxf").c_str());
    std::remove((folder + "/read.py").c_str());
    rmdir(folder.c_str());
  }

  std::string readBack(const OvDbMPolygon& poly, OvDb::OvDbDwgVersion version = OvDb::kDwgVersionCurrent) {
    DxfTextFiler filer(OvDb::kFileFiler, version);
    EXPECT_EQ(poly.dxfOut(&filer), Vorn::eOK);
    const DxfClassEntry entry{"MPOLYGON", "OvDbMPolygon", "multiloop", 3071, true};
    std::ofstream(folder + "/drawing.dxf") << standin::host::test::dxfDocument(filer.text(), version, {entry});
    std::ofstream(folder + "/read.py") << kReaderScript;
    const std::string command = "/usr/bin/python3 " + folder + "/read.py " + folder + "/drawing.dxf 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    if (pipe != nullptr) {
      EXPECT_EQ(pclose(pipe), 0) << output;
    }
    return output;
  }

  ModuleResources resources;
  std::string folder;
};

TEST_F(MPolygonDxfReader, ReadsASolidPolygonWithBulgesAndItsOffsetVector) {
  OvDbMPolygon poly;
  poly.setElevation(2.5);
  ASSERT_EQ(poly.setPattern(OvDbHatch::kPreDefined, u"SOLID"), Vorn::eOK);
  poly.appendMPolygonLoop(pts({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}), nums({0, 0.5, 0, 0, 0}));
  poly.balanceTree();
  // The arc edge reaches x = 5: the box's centre, the offset vector, is (2.5, 2).
  EXPECT_EQ(readBack(poly), "MPOLYGON SOLID 1 (0,0,1) (2.5,2,0) 2.5 0 1\n"
                            "PATH (-2.5,-2,0) (1.5,-2,0.5) (1.5,2,0) (-2.5,2,0)\n");
}

TEST_F(MPolygonDxfReader, ReadsAPatternPolygonWithAnOutsideLoop) {
  OvDbMPolygon poly;
  ASSERT_EQ(poly.hatch()->setPattern(OvDbHatch::kPreDefined, u"NET"), Vorn::eOK);
  poly.setNormal(OvGeVector3d(0, 0, -1));
  poly.appendMPolygonLoop(square(0, 0, 10), zeros(5));
  poly.appendMPolygonLoop(square(8, 2, 4), zeros(5), false);
  poly.balanceTree();
  ASSERT_EQ(poly.hatch()->numLoops(), 1);
  // The reader takes the last group 10 (a vertex of the outside loop) as
  // the elevation, so the elevation is not compared; it reads the hatch
  // loops as boundary paths and counts the outside loops (group 99).
  const std::string output = readBack(poly, OvDb::kDwgVersion23);
  const std::string first = output.substr(0, output.find('\n') + 1);
  EXPECT_EQ(first.substr(0, 32), "MPOLYGON NET 0 (0,0,-1) (6,5,0) ") << output;
  EXPECT_EQ(first.substr(first.rfind(' ', first.size() - 4)), " 1 1\n") << output;
  EXPECT_NE(output.find("PATH (-6,-5,0) (4,-5,0) (4,5,0) (-6,5,0)\n"), std::string::npos) << output;
}

}  // namespace
