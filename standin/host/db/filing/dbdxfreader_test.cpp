// The DXF the entities write, wrapped as a document, is read by a standard
// DXF reader (ezdxf, run through the system's Python).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "host/dbarc.h"
#include "host/dbcircle.h"
#include "host/dbdatabase.h"
#include "host/dbhatch.h"
#include "host/dbline.h"
#include "host/dbpolyline.h"
#include "host/dbsymtb.h"
#include "standin/common/text.h"
#include "standin/host/db/testing_db.h"

namespace {

using standin::host::test::DxfTextFiler;

// Prints the version, then a line for each model space entity, with further PATH and FAMILY lines
// for a hatch. The tests compare the whole output, so a change of format here must be matched in
// their expected strings. Numbers go through %.6g, which rounds 0.70710678 to 0.707107.
constexpr const char* kReaderScript = R"py(import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
def f(v): return "%.6g" % v
def p(v): return "(" + ",".join(f(c) for c in v) + ")"
print("VERSION", doc.dxfversion)
for e in doc.modelspace():
    t = e.dxftype()
    if t == "LINE":
        print("LINE", e.dxf.handle, e.dxf.layer, e.dxf.color, p(e.dxf.start), p(e.dxf.end))
    elif t == "CIRCLE":
        print("CIRCLE", p(e.dxf.center), f(e.dxf.radius))
    elif t == "ARC":
        print("ARC", p(e.dxf.center), f(e.dxf.radius), f(e.dxf.start_angle), f(e.dxf.end_angle))
    elif t == "LWPOLYLINE":
        print("LWPOLYLINE", int(e.closed), " ".join(p(v) for v in e.get_points("xyb")))
    elif t == "HATCH":
        lines = e.pattern.lines if e.pattern else []
        print("HATCH", e.dxf.pattern_name, e.dxf.solid_fill, len(e.paths), f(e.dxf.pattern_angle), len(lines))
        for path in e.paths:
            print("PATH", " ".join(p(v) for v in path.vertices))
        for line in lines:
            print("FAMILY", f(line.angle), p(line.offset))
    else:
        print("OTHER", t)
)py";

// Each test gets its own database, with the current space open for write, and its own temporary
// folder. A test hands entities to add() and then compares the result of readBack() with the
// expected text.
class HostDbDxfReader : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the X's, so this must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/hostdbdxfXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    ASSERT_EQ(ovdbOpenObject(space, db.currentSpaceId(), OvDb::kForWrite), Vorn::eOK);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the space may never have
    // been opened.
    if (space != nullptr) space->close();
    std::remove((folder + "/drawing.dxf").c_str());
    std::remove((folder + "/read.py").c_str());
    // rmdir removes only an empty folder, so both files have to be deleted first.
    rmdir(folder.c_str());
  }

  // The entity is closed, not deleted, after the append: it now belongs to the space, and
  // readBack() opens it again through the iterator.
  void add(OvDbEntity* entity) {
    ASSERT_EQ(space->appendOvDbEntity(entity), Vorn::eOK);
    entity->close();
  }

  // The model space written as a DXF document and what the reader printed.
  std::string readBack(OvDb::OvDbDwgVersion version = OvDb::kDwgVersionCurrent) {
    DxfTextFiler filer;
    OvDbBlockTableRecordIterator* iterator = nullptr;
    EXPECT_EQ(space->newIterator(iterator), Vorn::eOK);
    for (; !iterator->done(); iterator->step()) {
      OvDbEntity* entity = nullptr;
      EXPECT_EQ(iterator->getEntity(entity, OvDb::kForRead), Vorn::eOK);
      EXPECT_EQ(entity->dxfOut(&filer), Vorn::eOK);
      entity->close();
    }
    delete iterator;
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the reader starts. The script below is written the same way.
    std::ofstream(folder + "/drawing.dxf") << standin::host::test::dxfDocument(filer.text(), version);
    std::ofstream(folder + "/read.py") << kReaderScript;
    // Standard error is joined to the output, so a Python traceback shows up in the message of the
    // failing test.
    std::string command = "/usr/bin/python3 " + folder + "/read.py " + folder + "/drawing.dxf 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    if (pipe != nullptr) {
      // Python exits with a nonzero status after an uncaught exception, so a document that the
      // reader refuses fails here.
      EXPECT_EQ(pclose(pipe), 0) << output;
    }
    return output;
  }

  OvDbDatabase db;
  OvDbBlockTableRecord* space = nullptr;
  std::string folder;
};

TEST_F(HostDbDxfReader, ReadsALineWithItsHandleLayerColourAndPoints) {
  auto* line = new OvDbLine(OvGePoint3d(1.5, 2, 0), OvGePoint3d(4, 6, 0.5));
  line->setLayer(u"WALLS");
  line->setColorIndex(1);
  add(line);
  // Room for the 16 hex digits of a 64-bit handle and the terminator.
  WCHAR handle[17];
  line->objectId().handle().getIntoAsciiBuffer(handle, 17);
  std::string expected = "LINE " + standin::toUtf8(handle) + " WALLS 1 (1.5,2,0) (4,6,0.5)\n";
  EXPECT_EQ(readBack(), "VERSION AC1027\n" + expected);
}

TEST_F(HostDbDxfReader, ReadsCirclesAndArcsInTheirPlanes) {
  add(new OvDbCircle(OvGePoint3d(1, 1, 0), OvGeVector3d::kZAxis, 3));
  // The arc takes its angles in radians while DXF holds degrees: pi/2 and pi are read back as 90
  // and 180.
  add(new OvDbArc(OvGePoint3d(0, 0, 2), 2.0, M_PI / 2, M_PI));
  EXPECT_EQ(readBack(OvDb::kDwgVersion23), "VERSION AC1015\nCIRCLE (1,1,0) 3\nARC (0,0,2) 2 90 180\n");
}

TEST_F(HostDbDxfReader, ReadsALightweightPolylineWithBulges) {
  auto* polyline = new OvDbPolyline();
  polyline->addVertexAt(0, OvGePoint2d(0, 0));
  // A bulge is the tangent of a quarter of the arc's angle, so 1.0 is a half circle: tan(180/4
  // degrees) = 1. It is printed as the third number of the vertex, and vertices given no bulge
  // print 0.
  polyline->addVertexAt(1, OvGePoint2d(4, 0), 1.0);
  polyline->addVertexAt(2, OvGePoint2d(4, 3));
  polyline->setClosed(true);
  add(polyline);
  EXPECT_EQ(readBack(), "VERSION AC1027\nLWPOLYLINE 1 (0,0,0) (4,0,1) (4,3,0)\n");
}

TEST_F(HostDbDxfReader, ReadsAPatternHatchWithItsLoopsAndFamilies) {
  auto* hatch = new OvDbHatch();
  hatch->setPatternAngle(M_PI / 4);
  hatch->setPatternSpace(1.0);
  hatch->setPattern(OvDbHatch::kUserDefined, u"_USER");
  // Size 10 gives a square from 0 to 10, and size 4 gives low = 3 and high = 7, a smaller square
  // centred in the first.
  for (double size : {10.0, 4.0}) {
    OvGePoint2dArray square;
    double low = (10.0 - size) / 2, high = low + size;
    for (auto [x, y] : {std::pair{low, low}, {high, low}, {high, high}, {low, high}}) square.append(OvGePoint2d(x, y));
    hatch->appendLoop(size == 10.0 ? OvDbHatch::kExternal : OvDbHatch::kDefault, square, OvGeDoubleArray());
  }
  add(hatch);
  // The HATCH line reads: not solid, two loops, 45 degrees, one line family. The family's offset
  // is the spacing of 1 at right angles to the lines: (-sin 45, cos 45) = (-0.707107, 0.707107).
  EXPECT_EQ(readBack(),
            "VERSION AC1027\nHATCH _USER 0 2 45 1\n"
            "PATH (0,0,0) (10,0,0) (10,10,0) (0,10,0)\n"
            "PATH (3,3,0) (7,3,0) (7,7,0) (3,7,0)\n"
            "FAMILY 45 (-0.707107,0.707107)\n");
}

TEST_F(HostDbDxfReader, ReadsASolidHatchWithAnArcEdge) {
  auto* hatch = new OvDbHatch();
  hatch->setPattern(OvDbHatch::kPreDefined, u"SOLID");
  OvGePoint2dArray vertices;
  OvGeDoubleArray bulges;
  vertices.append(OvGePoint2d(0, 0));
  vertices.append(OvGePoint2d(2, 0));
  // Two vertices joined by two half circles make a full circle of diameter 2, so the loop is
  // closed without a third vertex.
  bulges.append(1.0);
  bulges.append(1.0);
  hatch->appendLoop(OvDbHatch::kExternal, vertices, bulges);
  add(hatch);
  EXPECT_EQ(readBack(), "VERSION AC1027\nHATCH SOLID 1 1 0 0\nPATH (0,0,1) (2,0,1)\n");
}

}  // namespace
