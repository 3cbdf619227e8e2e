/*
 * Writes polygons through the DWG and DXF filers, reads them back and compares, in the newer
 * format and in the version 23 one, and feeds the readers damaged records to see them refused. Two
 * builders supply the sample polygons, and expectSamePolygon does the comparing. A version 23
 * record has no room for a gradient or a true pattern colour; for DWG, decomposeForSave puts them
 * into round-trip sections on the polygon before the write, and the next read takes them out
 * again. A DWG filer must be rewound between writing and reading, and a DXF filer moved to the
 * object's name first. The last case does the same with records kept on disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "host/dballoc.h"
#include "host/dbxrecroundtrip.h"
#include "host/ovdbhatch.h"
#include "host/rxclass.h"
#include "multiloop/tests/wholepolygon.h"
#include "standin/common/text.h"
#include "standin/host/db/testing_db.h"

namespace {

using standin::host::test::DxfTextFiler;
using standin::host::test::MemoryDwgFiler;

// A polygon with a square holding a bulged hole in the hatch, a bulged loop
// crossing the square kept outside the hatch, a pattern, a true pattern
// colour and an elevation.
void patternPolygon(OvDbMPolygon& poly) {
  poly.setElevation(1.5);
  ASSERT_EQ(poly.hatch()->setPattern(OvDbHatch::kPreDefined, u"NET"), Vorn::eOK);
  poly.hatch()->setPatternAngle(0.25);
  poly.appendMPolygonLoop(square(0, 0, 10), zeros(5));
  // The bulge belongs to the edge that starts at its vertex, so the repeated closing vertex
  // carries the first one's 0.3 again.
  poly.appendMPolygonLoop(pts({{2, 2}, {5, 2}, {5, 5}, {2, 5}, {2, 2}}), nums({0.3, 0, 0, 0, 0.3}));
  poly.appendMPolygonLoop(pts({{8, 6}, {12, 6}, {12, 8}, {8, 8}, {8, 6}}), nums({0, -0.4, 0, 0, 0}), false);
  poly.balanceTree();
  OvCmColor color;
  color.setRGB(10, 20, 30);
  // A true colour, not an index, so that a format that keeps only the index shows a difference.
  poly.setPatternColor(color);
}

// A solid polygon filled with a two-colour gradient.
void gradientPolygon(OvDbMPolygon& poly) {
  poly.appendMPolygonLoop(square(0, 0, 4), zeros(5));
  poly.appendMPolygonLoop(square(5, 5, 4), zeros(5));
  OvDbHatch* hatch = poly.hatch();
  ovdbSetHatchSolidFill(hatch, true);
  hatch->setHatchObjectType(OvDbHatch::kGradientObject);
  hatch->setGradient(OvDbHatch::kPreDefinedGradient, u"CYLINDER");
  hatch->setGradientAngle(0.5);
  // This shift, the tint and the colour values are exact in binary, which lets expectSameGradient
  // compare them without a tolerance.
  hatch->setGradientShift(0.25f);
  hatch->setShadeTintValue(0.75f);
  OvCmColor colors[2];
  colors[0].setRGB(200, 0, 0);
  // One colour is given by RGB and one by index, so both kinds pass through the filers.
  colors[1].setColorIndex(5);
  const float values[2] = {0.0f, 1.0f};
  hatch->setGradientColors(2, colors, values);
  OvCmColor pattern;
  pattern.setRGB(1, 2, 3);
  poly.setPatternColor(pattern);
}

void expectSameGradient(const OvDbHatch& a, const OvDbHatch& b) {
  EXPECT_EQ(a.hatchObjectType(), b.hatchObjectType());
  EXPECT_EQ(a.gradientType(), b.gradientType());
  EXPECT_EQ(std::u16string(a.gradientName()), std::u16string(b.gradientName()));
  EXPECT_DOUBLE_EQ(a.gradientAngle(), b.gradientAngle());
  EXPECT_EQ(a.gradientShift(), b.gradientShift());
  EXPECT_EQ(a.getShadeTintValue(), b.getShadeTintValue());
  EXPECT_EQ(a.getGradientOneColorMode(), b.getGradientOneColorMode());
  unsigned int na = 0, nb = 0;
  OvCmColor *ca = nullptr, *cb = nullptr;
  float *va = nullptr, *vb = nullptr;
  // The arrays handed out belong to the caller and are released below. The pointers start as null,
  // so deleting them is harmless when a hatch has no gradient colours.
  a.getGradientColors(na, ca, va);
  b.getGradientColors(nb, cb, vb);
  ASSERT_EQ(na, nb);
  for (unsigned int i = 0; i < na; ++i) {
    EXPECT_TRUE(ca[i] == cb[i]) << i;
    EXPECT_EQ(va[i], vb[i]);
  }
  delete[] ca;
  delete[] cb;
  delete[] va;
  delete[] vb;
}

// Compares the loops with their directions, then the hatch, pattern and gradient. Vertices, bulges
// and pattern numbers may differ by rounding, but the offset and the elevation must match exactly.
// Pass withColor as false when one side may hold the pattern colour only as an index.
void expectSamePolygon(const OvDbMPolygon& a, OvDbMPolygon& b, bool withColor = true) {
  const PolygonLoops la(a), lb(b);
  ASSERT_EQ(la.vertices.size(), lb.vertices.size());
  for (size_t i = 0; i < la.vertices.size(); ++i) {
    ASSERT_EQ(la.vertices[i].length(), lb.vertices[i].length()) << "loop " << i;
    for (int k = 0; k < la.vertices[i].length(); ++k) {
      EXPECT_NEAR(la.vertices[i][k].x, lb.vertices[i][k].x, 1e-12);
      EXPECT_NEAR(la.vertices[i][k].y, lb.vertices[i][k].y, 1e-12);
      EXPECT_NEAR(la.bulges[i][k], lb.bulges[i][k], 1e-12);
    }
    OvDbMPolygon::loopDir da, db;
    a.getLoopDirection(static_cast<int>(i), da);
    b.getLoopDirection(static_cast<int>(i), db);
    EXPECT_EQ(da, db) << "loop " << i;
  }
  // The cast serves only to reach hatch(); nothing is changed through it.
  OvDbMPolygon& ca = const_cast<OvDbMPolygon&>(a);
  // Checked apart from the polygon's loop count, since a loop can belong to the polygon without
  // being in the hatch.
  EXPECT_EQ(ca.hatch()->numLoops(), b.hatch()->numLoops());
  EXPECT_EQ(a.getOffsetVector().x, b.getOffsetVector().x);
  EXPECT_EQ(a.getOffsetVector().y, b.getOffsetVector().y);
  EXPECT_EQ(a.elevation(), b.elevation());
  EXPECT_TRUE(a.normal().isEqualTo(b.normal()));
  EXPECT_EQ(std::u16string(a.patternName()), std::u16string(b.patternName()));
  EXPECT_EQ(a.patternType(), b.patternType());
  EXPECT_EQ(ovdbHatchSolidFill(ca.hatch()), ovdbHatchSolidFill(b.hatch()));
  EXPECT_NEAR(a.patternAngle(), b.patternAngle(), 1e-15);
  ASSERT_EQ(a.numPatternDefinitions(), b.numPatternDefinitions());
  for (int i = 0; i < a.numPatternDefinitions(); ++i) {
    double fa[5], fb[5];
    OvGeDoubleArray da, db;
    a.getPatternDefinitionAt(i, fa[0], fa[1], fa[2], fa[3], fa[4], da);
    b.getPatternDefinitionAt(i, fb[0], fb[1], fb[2], fb[3], fb[4], db);
    // The five numbers of a pattern line are compared by value, its dashes only by count.
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(fa[k], fb[k], 1e-15);
    EXPECT_EQ(da.length(), db.length());
  }
  if (withColor) {
    EXPECT_TRUE(a.patternColor() == b.patternColor());
  }
  expectSameGradient(*ca.hatch(), *b.hatch());
}

class MPolygonFiling : public ::testing::Test {
 protected:
  void SetUp() override {
    OvDbMPolygon::rxInit();
    ovrxBuildClassHierarchy();
    // The DXF reader refuses to work without the resource library, so a missing one is reported
    // here and not as a puzzling failure in a case.
    ASSERT_TRUE(resources.loaded());
  }

  // Writes the whole object, including the leading group 0 with its name, which is why readDxf has
  // to step over that name first.
  static std::string dxfText(const OvDbMPolygon& poly, OvDb::OvDbDwgVersion version) {
    DxfTextFiler filer(OvDb::kFileFiler, version);
    EXPECT_EQ(poly.dxfOut(&filer), Vorn::eOK);
    return filer.text();
  }
  static Vorn::ErrorStatus readDxf(OvDbMPolygon& poly, const std::string& text,
                                   OvDb::OvDbDwgVersion version = OvDb::kDwgVersionCurrent,
                                   OvDb::FilerType type = OvDb::kFileFiler) {
    DxfTextFiler filer(text, type, version);
    OvString name;
    // dxfInFields starts after the object's name, so nextObject must consume it; a text without an
    // object counts as the end of the file.
    if (!filer.nextObject(name)) return Vorn::eEndOfFile;
    return poly.dxfInFields(&filer);
  }

  // The test framework makes a new fixture for each case, so this is built anew even after the
  // case that clears the module's resource handle.
  ModuleResources resources;
};

TEST_F(MPolygonFiling, DwgRecordRoundTripsInTheNewerFormat) {
  for (auto build : {patternPolygon, gradientPolygon}) {
    OvDbMPolygon poly;
    build(poly);
    // Checks the samples themselves. For the pattern polygon 2 + 1 < 3 + 1 means that at least one
    // loop lies outside the hatch; for the gradient one 2 < 3 means only that the hatch has no
    // more loops than the polygon.
    ASSERT_LT(poly.hatch()->numLoops() + (build == patternPolygon ? 1 : 0), poly.numMPolygonLoops() + 1);
    MemoryDwgFiler filer;
    ASSERT_EQ(poly.dwgOutFields(&filer), Vorn::eOK);
    filer.rewind();
    OvDbMPolygon back;
    ASSERT_EQ(back.dwgInFields(&filer), Vorn::eOK);
    expectSamePolygon(poly, back);
    // Written again, the record is the same byte for byte.
    MemoryDwgFiler again;
    ASSERT_EQ(back.dwgOutFields(&again), Vorn::eOK);
    // Catches differences that expectSamePolygon does not look at, such as the lengths of the
    // dashes.
    EXPECT_EQ(again.bytes(), filer.bytes());
  }
}

TEST_F(MPolygonFiling, PatternPolygonKeepsOneLoopOutsideTheHatch) {
  OvDbMPolygon poly;
  patternPolygon(poly);
  EXPECT_EQ(poly.numMPolygonLoops(), 3);
  EXPECT_EQ(poly.hatch()->numLoops(), 2);
}

TEST_F(MPolygonFiling, OlderDwgCarriesTheGradientInRoundTripSections) {
  OvDbMPolygon poly;
  gradientPolygon(poly);
  // Built separately, because poly itself is stripped and read back below.
  OvDbMPolygon expected;
  gradientPolygon(expected);
  // A marker that is never followed: it must come back as null, while the 7 in exchange must come
  // back untouched.
  OvDbObject* replacement = reinterpret_cast<OvDbObject*>(1);
  OvDbObjectId replacementId;
  int exchange = 7;
  // This must precede the write: it hangs the gradient and the true colour on the polygon as
  // sections, for which the version 23 record itself has no fields.
  ASSERT_EQ(poly.decomposeForSave(OvDb::kDwgVersion23, replacement, replacementId, exchange), Vorn::eOK);
  EXPECT_EQ(replacement, nullptr);
  EXPECT_EQ(exchange, 7);
  MemoryDwgFiler older(OvDb::kFileFiler, OvDb::kDwgVersion23);
  ASSERT_EQ(poly.dwgOutFields(&older), Vorn::eOK);
  MemoryDwgFiler newer;
  poly.dwgOutFields(&newer);
  EXPECT_LT(older.size(), newer.size());  // no gradient block

  // The drawing is read again: the fields come from the record, the
  // gradient and the true colour from the sections.
  poly.hatch()->setHatchObjectType(OvDbHatch::kHatchObject);
  poly.hatch()->setGradientColors(0, nullptr, nullptr);
  older.rewind();
  ASSERT_EQ(poly.dwgInFields(&older), Vorn::eOK);
  expectSamePolygon(expected, poly);
  // The sections were taken.
  void* data = nullptr;
  int size = 0;
  EXPECT_EQ(OvXrecRoundTrip::yankSectionBinary(&poly, u"FillGradient", data, size), Vorn::eKeyNotFound);
}

TEST_F(MPolygonFiling, LargeGradientTravelsInTwoSectionsAndNothingAboveVersion23) {
  OvDbMPolygon poly;
  gradientPolygon(poly);
  OvCmColor colors[6];
  float values[6];
  for (int i = 0; i < 6; ++i) {
    colors[i].setRGB(static_cast<uint8_t>(i * 40), 9, 9);
    // The long names make the serialised gradient big enough to need a second section.
    colors[i].setNames(u"A rather long colour name", u"A colour book");
    values[i] = static_cast<float>(i) / 5;
  }
  poly.hatch()->setGradientColors(6, colors, values);
  int whole = 0;
  // Without a buffer the call only reports the size, and more than 127 bytes is the condition for
  // the split tested below.
  ASSERT_EQ(ovdbSerializeOutGradient(poly.hatch(), nullptr, whole, 2, OvDb::kDwgVersion23), Vorn::eOK);
  ASSERT_GT(whole, 127);

  OvDbObject* replacement = nullptr;
  OvDbObjectId id;
  int exchange = 0;
  // Version 25 can hold the gradient in the record, so no section may appear; version 23 further
  // down needs them.
  ASSERT_EQ(poly.decomposeForSave(OvDb::kDwgVersion25, replacement, id, exchange), Vorn::eOK);
  void* data = nullptr;
  int size = 0;
  EXPECT_EQ(OvXrecRoundTrip::yankSectionBinary(&poly, u"FillTrueColor", data, size), Vorn::eKeyNotFound);

  ASSERT_EQ(poly.decomposeForSave(OvDb::kDwgVersion23, replacement, id, exchange), Vorn::eOK);
  for (const WCHAR* name : {u"FillTrueColor", u"FillGradient", u"FillGradient4"}) {
    // The bytes handed out belong to the caller and go back through ovdbFree.
    ASSERT_EQ(OvXrecRoundTrip::yankSectionBinary(&poly, name, data, size), Vorn::eOK) << standin::toUtf8(name);
    ovdbFree(data);
  }
}

TEST_F(MPolygonFiling, OlderReadRestoresTheGradientOnlyForASolidFillWithItsColour) {
  OvDbMPolygon poly;
  gradientPolygon(poly);
  OvDbObject* replacement = nullptr;
  OvDbObjectId id;
  int exchange = 0;
  ASSERT_EQ(poly.decomposeForSave(OvDb::kDwgVersion23, replacement, id, exchange), Vorn::eOK);
  // A section colour that no longer matches the record's colour index.
  void* data = nullptr;
  int size = 0;
  // Takes the section out so that one with another colour can be put in its place.
  ASSERT_EQ(OvXrecRoundTrip::yankSectionBinary(&poly, u"FillTrueColor", data, size), Vorn::eOK);
  ovdbFree(data);
  OvCmColor other;
  other.setRGB(250, 250, 250);
  int otherSize = 0;
  // The first call, without a buffer, gives the size, and the second fills a buffer of that size.
  other.serializeOut(nullptr, &otherSize);
  std::vector<unsigned char> bytes(static_cast<size_t>(otherSize));
  other.serializeOut(bytes.data(), &otherSize);
  OvXrecRoundTrip::putSectionBinary(&poly, u"FillTrueColor", bytes.data(), otherSize);

  MemoryDwgFiler older(OvDb::kFileFiler, OvDb::kDwgVersion23);
  ASSERT_EQ(poly.dwgOutFields(&older), Vorn::eOK);
  // Starts the read as a plain hatch, so a gradient restored by mistake would show.
  poly.hatch()->setHatchObjectType(OvDbHatch::kHatchObject);
  older.rewind();
  ASSERT_EQ(poly.dwgInFields(&older), Vorn::eOK);
  // The section's colour (250, 250, 250) does not fit the index written for (1, 2, 3), so neither
  // the gradient nor that colour is taken over.
  EXPECT_EQ(poly.hatch()->hatchObjectType(), OvDbHatch::kHatchObject);
  EXPECT_FALSE(poly.patternColor() == other);
}

// The start of an older-format DWG record of a solid polygon, written field
// by field up to the number of hatch loops.
void startSolidRecord(MemoryDwgFiler& filer, int32_t hatchLoops) {
  OvDbMPolygon base;
  // The qualified call writes just the entity part that comes first in the record, without the
  // polygon's own fields.
  base.OvDbEntity::dwgOutFields(&filer);
  filer.writeInt16(1);
  filer.writeDouble(0);
  filer.writeVector3d(OvGeVector3d::kZAxis);
  filer.writeString(u"SOLID");
  filer.writeBool(true);
  // A DWG record has no field tags, so order and width of these writes must match the reader
  // exactly. The caller goes on with the loops, or with the pattern type when the count is 0.
  filer.writeInt32(hatchLoops);
}

TEST_F(MPolygonFiling, DwgLoopWithoutVerticesTakesNoIndex) {
  // A record written field by field: three hatch loops, the middle one empty.
  MemoryDwgFiler filer(OvDb::kFileFiler, OvDb::kDwgVersion23);
  startSolidRecord(filer, 3);
  auto loop = [&filer](const OvGePoint2dArray& v) {
    filer.writeBool(false);
    filer.writeBoolean(0);
    // The repeated closing vertex is not stored: the square's five points give a count of 4, and
    // the single point (1, 1) gives 0 with no vertices after it.
    filer.writeInt32(v.length() - 1);
    for (int i = 0; i + 1 < v.length(); ++i) filer.writePoint2d(v[i]);
  };
  loop(square(0, 0, 10));
  loop(pts({{1, 1}}));
  loop(pts({{2, 2}, {2, 8}, {8, 8}, {8, 2}, {2, 2}}));
  // The rest of a solid record: pattern type, colour, offset vector and the number of loops
  // outside the hatch.
  filer.writeInt16(1);
  OvCmColor().dwgOut(&filer);
  filer.writeVector2d(OvGeVector2d(0, 0));
  filer.writeInt32(0);
  filer.rewind();

  OvDbMPolygon poly;
  ASSERT_EQ(poly.dwgInFields(&filer), Vorn::eOK);
  ASSERT_EQ(poly.numMPolygonLoops(), 2);
  EXPECT_EQ(poly.hatch()->numLoops(), 2);
  EXPECT_EQ(poly.imp()->loops().loopAt(0)->loopIndex, 0);
  // The third loop of the record gets index 1, not 2. A gap here would make the polygon's loops
  // and the hatch's disagree.
  EXPECT_EQ(poly.imp()->loops().loopAt(1)->loopIndex, 1);
  EXPECT_EQ(poly.getParentLoop(1), 0);
  PolygonLoops loops(poly);
  // The loop was written clockwise, so its second vertex is (2, 8). Had the read turned it round,
  // this would be (8, 2).
  EXPECT_EQ(loops.vertices[1][1].y, 8);
}

TEST_F(MPolygonFiling, TruncatedAndAbsurdDwgRecordsFailCleanly) {
  OvDbMPolygon poly;
  patternPolygon(poly);
  MemoryDwgFiler whole;
  ASSERT_EQ(poly.dwgOutFields(&whole), Vorn::eOK);
  const std::vector<uint8_t>& bytes = whole.bytes();
  // Cuts at 0, 3, 6 and so on, always below the full size, so each part lacks at least its last
  // byte.
  for (size_t cut = 0; cut < bytes.size(); cut += 3) {
    MemoryDwgFiler part(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)),
                        OvDb::kFileFiler);
    OvDbMPolygon back;
    EXPECT_NE(back.dwgInFields(&part), Vorn::eOK) << "cut at " << cut;
  }

  // Counts far beyond what follows: the read stops at the first failed read.
  for (int32_t count : {0x7FFFFFFF, -5}) {
    MemoryDwgFiler filer(OvDb::kFileFiler, OvDb::kDwgVersion23);
    startSolidRecord(filer, count);
    filer.writeBool(false);
    filer.writeBoolean(0);
    filer.writeInt32(count);
    filer.writePoint2d(OvGePoint2d(1, 1));
    filer.rewind();
    OvDbMPolygon back;
    const Vorn::ErrorStatus es = back.dwgInFields(&filer);
    if (count > 0) {
      EXPECT_EQ(es, Vorn::eEndOfFile);
      // The loop that could not be completed is not kept, so the polygon stays empty.
      EXPECT_EQ(back.numMPolygonLoops(), 0);
    } else {
      EXPECT_NE(es, Vorn::eOK);  // the record ends before the pattern type
    }
  }
}

TEST_F(MPolygonFiling, DxfRecordRoundTripsAboveAndAtVersion23) {
  for (OvDb::OvDbDwgVersion version : {OvDb::kDwgVersion31, OvDb::kDwgVersion23}) {
    for (auto build : {patternPolygon, gradientPolygon}) {
      OvDbMPolygon poly;
      build(poly);
      const std::string text = dxfText(poly, version);
      OvDbMPolygon back;
      ASSERT_EQ(readDxf(back, text, version), Vorn::eOK) << text;
      const bool newer = version > OvDb::kDwgVersion23;
      // Group 450 opens the gradient block, which only the newer record has. The line breaks
      // around it make the search match a whole line and not part of a number.
      EXPECT_EQ(text.find("\n450\n") != std::string::npos, newer);
      if (newer) {
        expectSamePolygon(poly, back);
      } else {
        // The older record has the pattern colour only as an index and no
        // gradient.
        OvDbMPolygon expected;
        build(expected);
        expected.hatch()->setHatchObjectType(OvDbHatch::kHatchObject);
        expected.hatch()->setGradientColors(0, nullptr, nullptr);
        expected.hatch()->setGradientAngle(0);
        back.hatch()->setGradientColors(0, nullptr, nullptr);
        EXPECT_EQ(back.hatch()->hatchObjectType(), OvDbHatch::kHatchObject);
        EXPECT_EQ(back.patternColor().colorIndex(), poly.patternColor().colorIndex());
        const PolygonLoops a(poly), b(back);
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        // The coordinates must survive the text exactly, without a tolerance.
        EXPECT_EQ(a.vertices[0][2].x, b.vertices[0][2].x);
      }
      EXPECT_EQ(std::string(text, 0, text.find('\n')), "  0");
    }
  }
}

TEST_F(MPolygonFiling, OlderDxfWritesNoGroup94ForByLayerOrByBlock) {
  for (int16_t index : {256, 257, 0, 5}) {
    OvDbMPolygon poly;
    poly.appendMPolygonLoop(square(0, 0, 2), zeros(5));
    OvCmColor color;
    color.setColorIndex(index);
    poly.setPatternColor(color);
    const std::string text = dxfText(poly, OvDb::kDwgVersion23);
    // Of the four only 5 is an ordinary colour index, so it alone is written.
    EXPECT_EQ(text.find("\n 94\n") != std::string::npos, index == 5) << index;
    OvDbMPolygon back;
    ASSERT_EQ(readDxf(back, text, OvDb::kDwgVersion23), Vorn::eOK);
    // ByBlock (index 0) reads back as ByLayer.
    EXPECT_EQ(back.patternColor().colorIndex(), index == 5 ? 5 : 256);
  }
}

TEST_F(MPolygonFiling, LoopWithTinyBulgesIsWrittenWithoutBulges) {
  OvDbMPolygon poly;
  // The bulges are too small to count as arcs, though they are not zero.
  poly.appendMPolygonLoop(square(0, 0, 2), nums({1e-7, -1e-7, 0, 0, 0}));
  const std::string text = dxfText(poly, OvDb::kDwgVersionCurrent);
  EXPECT_EQ(text.find("\n 42\n"), std::string::npos);
  // Group 73 is 0 for no bulges, and the count in group 93 is 4 because the repeated closing
  // vertex is not written.
  EXPECT_NE(text.find(" 73\n0\n 72\n0\n 93\n4\n"), std::string::npos) << text;
  OvDbMPolygon back;
  ASSERT_EQ(readDxf(back, text), Vorn::eOK);
  int32_t type = 0;
  OvGePoint2dArray v;
  OvGeDoubleArray b;
  back.hatch()->getLoopAt(0, type, v, b);
  // The reader leaves the bulge array empty instead of filling it with zeros.
  EXPECT_TRUE(b.isEmpty());
  EXPECT_EQ(back.hatch()->loopTypeAt(0) & OvDbHatch::kExternal, 0);
}

// A small DXF record of one square, with the groups given, for the refusals.
std::string squareRecord(const std::string& afterMarker, const std::string& vertices) {
  // afterMarker stands where the reader expects group 70, and vertices follows a group 93 that
  // promises four, so a case can spoil either place while the rest stays valid.
  return "  0\nMPOLYGON\n100\nOvDbEntity\n  8\n0\n100\nOvDbMPolygon\n" + afterMarker +
         " 10\n0\n 20\n0\n 30\n0\n210\n0\n220\n0\n230\n1\n  2\nSOLID\n 71\n1\n 91\n1\n 92\n0\n 73\n0\n 72\n0\n"
         " 93\n4\n" +
         vertices + " 76\n1\n 94\n3\n 11\n0\n 21\n0\n 99\n0\n";
}
// The corners (0, 0), (1, 0), (1, 1) and (0, 1), without repeating the first.
const std::string kFourVertices = " 10\n0\n 20\n0\n 10\n1\n 20\n0\n 10\n1\n 20\n1\n 10\n0\n 20\n1\n";

TEST_F(MPolygonFiling, DxfRefusalsOnSmallRecords) {
  OvDbMPolygon good;
  // The sound record must read first; only then can the refusals below be put down to the part
  // that was changed.
  EXPECT_EQ(readDxf(good, squareRecord(" 70\n1\n", kFourVertices), OvDb::kDwgVersion23), Vorn::eOK);
  EXPECT_EQ(good.numMPolygonLoops(), 1);
  EXPECT_EQ(good.patternColor().colorIndex(), 3);

  struct Case {
    const char* what;
    std::string text;
    Vorn::ErrorStatus status;
    const char16_t* message;
  };
  const Case cases[] = {
      {"first group not 70", squareRecord(" 71\n1\n", kFourVertices), Vorn::eInvalidDxfCode,
       u"Polygon DXF: group code 70 expected after the subclass marker"},
      {"vertex count missing", squareRecord(" 70\n1\n", "") , Vorn::eInvalidDxfCode,
       u"Polygon DXF: group code 10 expected"},
      {"two equal vertices", squareRecord(" 70\n1\n", " 10\n0\n 20\n0\n 10\n0\n 20\n0\n 10\n1\n 20\n1\n 10\n0\n 20\n1\n"),
       Vorn::eDegenerateGeometry, u"Polygon DXF: degenerate geometry"},
  };
  // In the second record the count still says 4 but no vertices follow, so group 76 turns up where
  // a 10 is due. In the third the first two vertices are both (0, 0), which leaves an edge of no
  // length.
  for (const Case& c : cases) {
    DxfTextFiler filer(c.text, OvDb::kFileFiler, OvDb::kDwgVersion23);
    OvString name;
    ASSERT_TRUE(filer.nextObject(name));
    OvDbMPolygon poly;
    EXPECT_EQ(poly.dxfInFields(&filer), c.status) << c.what;
    EXPECT_EQ(std::u16string(filer.errorMessage()), c.message) << c.what;
  }

  // The refused group was pushed back: it is what the next read gives.
  DxfTextFiler filer(squareRecord(" 71\n1\n", kFourVertices), OvDb::kFileFiler, OvDb::kDwgVersion23);
  OvString name;
  filer.nextObject(name);
  OvDbMPolygon poly;
  poly.dxfInFields(&filer);
  // The refusal left the filer in its error state, which has to be cleared before the pushed-back
  // group can be read.
  filer.resetFilerStatus();
  ovresbuf item;
  ASSERT_EQ(filer.readItem(&item), Vorn::eOK);
  EXPECT_EQ(item.restype, 71);
}

// A pattern type outside the hatch's three is refused with a clear error in
// both records, never taken as one; the last valid type still reads.
TEST_F(MPolygonFiling, PatternTypeOutOfRangeIsRefused) {
  const struct {
    int32_t value;
    Vorn::ErrorStatus status;
  } cases[] = {{OvDbHatch::kCustomDefined, Vorn::eOK}, {3, Vorn::eInvalidInput}, {-1, Vorn::eInvalidInput},
               {0x7FFF, Vorn::eInvalidInput}};
  for (const auto& c : cases) {
    std::string text = squareRecord(" 70\n1\n", kFourVertices);
    // The text sought is six characters long, which is the length replaced below; only the value
    // of group 76 changes.
    const size_t at = text.find(" 76\n1\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 6, " 76\n" + std::to_string(c.value) + "\n");
    DxfTextFiler filer(text, OvDb::kFileFiler, OvDb::kDwgVersion23);
    OvString name;
    ASSERT_TRUE(filer.nextObject(name));
    OvDbMPolygon fromDxf;
    EXPECT_EQ(fromDxf.dxfInFields(&filer), c.status) << c.value;
    if (c.status == Vorn::eOK) {
      EXPECT_EQ(fromDxf.patternType(), OvDbHatch::kCustomDefined);
    } else {
      // The message names the value itself, for instance 3, the first one past the valid types.
      EXPECT_EQ(std::u16string(filer.errorMessage()),
                u"Polygon DXF: pattern type " + standin::fromUtf8(std::to_string(c.value)) + u" is out of range");
    }

    MemoryDwgFiler dwg(OvDb::kFileFiler, OvDb::kDwgVersion23);
    // With no hatch loops the pattern type is the next field.
    startSolidRecord(dwg, 0);
    // The DWG field has 16 bits; 0x7FFF is the largest value that fits, so both records can carry
    // the same values.
    dwg.writeInt16(static_cast<int16_t>(c.value));
    OvCmColor().dwgOut(&dwg);
    dwg.writeVector2d(OvGeVector2d(0, 0));
    dwg.writeInt32(0);
    dwg.rewind();
    OvDbMPolygon fromDwg;
    EXPECT_EQ(fromDwg.dwgInFields(&dwg), c.status) << c.value;
    if (c.status == Vorn::eOK) { EXPECT_EQ(fromDwg.patternType(), OvDbHatch::kCustomDefined); }
  }
}

TEST_F(MPolygonFiling, DxfPatternWithAZeroOffsetIsDegenerate) {
  OvDbMPolygon poly;
  poly.appendMPolygonLoop(square(0, 0, 2), zeros(5));
  ASSERT_EQ(poly.hatch()->setPattern(OvDbHatch::kPreDefined, u"LINE"), Vorn::eOK);
  std::string text = dxfText(poly, OvDb::kDwgVersionCurrent);
  const size_t at = text.find(" 45\n");
  ASSERT_NE(at, std::string::npos);
  // Finds the end of group 46's value: adding 4 skips the code line, and the next line break ends
  // the value. That break is not replaced, so the following group stays on its own line.
  const size_t valueEnd = text.find('\n', text.find(" 46\n", at) + 4);
  text.replace(at, valueEnd - at, " 45\n0\n 46\n0");
  OvDbMPolygon back;
  // With a zero offset the pattern's parallel lines would all fall on one another, so the record
  // is refused.
  EXPECT_EQ(readDxf(back, text), Vorn::eDegenerateGeometry);
}

TEST_F(MPolygonFiling, DxfWithoutTheResourceLibraryIsRefused) {
  OvDbMPolygon poly;
  poly.appendMPolygonLoop(square(0, 0, 2), zeros(5));
  const std::string text = dxfText(poly, OvDb::kDwgVersionCurrent);
  // Cleared only after the text has been written, so that just the read meets the missing library.
  // Its error text cannot come from that library.
  multiloop::moduleGlobals().resources = nullptr;
  DxfTextFiler filer(text);
  OvString name;
  filer.nextObject(name);
  OvDbMPolygon back;
  EXPECT_EQ(back.dxfInFields(&filer), Vorn::eBrokenHandle);
  EXPECT_EQ(std::u16string(filer.errorMessage()), u"\nMultiloop Resource DLL not found");
}

TEST_F(MPolygonFiling, NegativeGradientColourCountAndLongNames) {
  OvDbMPolygon poly;
  gradientPolygon(poly);
  const std::u16string longName(60, u'g');
  poly.hatch()->setGradient(OvDbHatch::kUserDefinedGradient, longName.c_str());
  std::string text = dxfText(poly, OvDb::kDwgVersionCurrent);
  OvDbMPolygon back;
  ASSERT_EQ(readDxf(back, text), Vorn::eOK);
  // Of the 60 letters written the reader keeps the first 39.
  EXPECT_EQ(std::u16string(back.hatch()->gradientName()), std::u16string(39, u'g'));

  const size_t at = text.find("453\n2\n");
  ASSERT_NE(at, std::string::npos);
  // Turns the number of colours from 2 into -2. The reader must refuse it as a bad group 453 and
  // not use it as a count.
  text.replace(at, 6, "453\n-2\n");
  DxfTextFiler filer(text);
  OvString name;
  filer.nextObject(name);
  OvDbMPolygon negative;
  EXPECT_EQ(negative.dxfInFields(&filer), Vorn::eInvalidDxfCode);
  EXPECT_EQ(std::u16string(filer.errorMessage()), u"Polygon DXF: group code 453 expected");
}

TEST_F(MPolygonFiling, TruncatedDxfRecordsFailCleanly) {
  OvDbMPolygon poly;
  gradientPolygon(poly);
  const std::string text = dxfText(poly, OvDb::kDwgVersionCurrent);
  size_t lines = 0;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    ++lines;
    // Cut after each group (two lines), keeping the record's start.
    if (lines % 2 != 0 || lines < 8 || at + 1 == text.size()) continue;
    OvDbMPolygon back;
    EXPECT_NE(readDxf(back, text.substr(0, at + 1)), Vorn::eOK) << "cut after line " << lines;
  }
}

TEST_F(MPolygonFiling, BagFilerReloadsAChangedPatternByName) {
  OvDbMPolygon poly;
  poly.appendMPolygonLoop(square(0, 0, 2), zeros(5));
  ASSERT_EQ(poly.hatch()->setPattern(OvDbHatch::kPreDefined, u"NET"), Vorn::eOK);
  std::string text = dxfText(poly, OvDb::kDwgVersionCurrent);
  OvDbMPolygon target;
  target.appendMPolygonLoop(square(0, 0, 2), zeros(5));
  // The target starts with another pattern, so a read that left the pattern alone would be
  // noticed.
  ASSERT_EQ(target.hatch()->setPattern(OvDbHatch::kPreDefined, u"LINE"), Vorn::eOK);
  ASSERT_EQ(readDxf(target, text, OvDb::kDwgVersionCurrent, OvDb::kBagFiler), Vorn::eOK);
  EXPECT_EQ(std::u16string(target.patternName()), u"NET");
  // The definitions must be those of NET too, not the ones left from LINE under a new name.
  EXPECT_EQ(target.numPatternDefinitions(), poly.numPatternDefinitions());
}

TEST_F(MPolygonFiling, StoredRecordsReadAndWriteBackUnchanged) {
  for (const char* version : {"23", "31"}) {
    const std::string stem = std::string(ML_CORPUS) + "/polygon_v" + version;
    // The first character is enough to tell 23 from 31.
    const auto dwgVersion = version[0] == '2' ? OvDb::kDwgVersion23 : OvDb::kDwgVersion31;
    std::ifstream dxfFile(stem + ".dxf");
    const std::string text((std::istreambuf_iterator<char>(dxfFile)), std::istreambuf_iterator<char>());
    // A file that cannot be opened gives an empty text, so a missing record stops the case here.
    ASSERT_FALSE(text.empty()) << stem;
    OvDbMPolygon fromDxf;
    ASSERT_EQ(readDxf(fromDxf, text, dwgVersion), Vorn::eOK) << stem;
    EXPECT_EQ(fromDxf.numMPolygonLoops(), 3);
    EXPECT_EQ(dxfText(fromDxf, dwgVersion), text);

    // Opened as binary, since translating line ends would alter the record's bytes on some
    // platforms.
    std::ifstream dwgFile(stem + ".dwgrec", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(dwgFile)), std::istreambuf_iterator<char>());
    MemoryDwgFiler reader(bytes, OvDb::kFileFiler, dwgVersion);
    OvDbMPolygon fromDwg;
    ASSERT_EQ(fromDwg.dwgInFields(&reader), Vorn::eOK) << stem;
    // Both stored forms must describe the same polygon. The colour is left out because the version
    // 23 DXF holds it only as an index.
    expectSamePolygon(fromDxf, fromDwg, false);
    MemoryDwgFiler writer(OvDb::kFileFiler, dwgVersion);
    fromDwg.dwgOutFields(&writer);
    // Written in the version it was read in, the record must give the stored bytes again, so a
    // change in the layout shows up here.
    EXPECT_EQ(writer.bytes(), bytes);
  }
}

}  // namespace
