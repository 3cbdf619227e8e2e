// Filing of the database's entities: what is written reads back equal.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "host/db2dpolyline.h"
#include "host/dbarc.h"
#include "host/dbcircle.h"
#include "host/dbdictvar.h"
#include "host/dbellipse.h"
#include "host/dbhatch.h"
#include "host/dbline.h"
#include "host/dbpolyline.h"
#include "host/gecircarc2d.h"
#include "host/geknotvector.h"
#include "host/gelineseg2d.h"
#include "host/genurbcurve2d.h"
#include "host/rxclass.h"
#include "standin/common/text.h"
#include "standin/host/db/testing_db.h"

namespace {

using standin::host::test::DxfTextFiler;
using standin::host::test::MemoryDwgFiler;

// An RGB colour, a layer other than "0", a thickness and a negative z move the fields off their
// plain values, so a field lost in filing shows up.
std::unique_ptr<OvDbObject> makeLine() {
  auto line = std::make_unique<OvDbLine>(OvGePoint3d(1.5, 2, 0), OvGePoint3d(4, 6, -1));
  OvCmColor color;
  color.setRGB(10, 20, 30);
  line->setColor(color);
  line->setLayer(u"WALLS");
  line->setThickness(0.25);
  return line;
}

std::unique_ptr<OvDbObject> makeCircle() {
  // The tilted normal, which is not of unit length, makes the circle's own coordinate system
  // differ from the world's, so the DXF form has to convert the centre.
  return std::make_unique<OvDbCircle>(OvGePoint3d(1, 2, 3), OvGeVector3d(0, 1, 1), 2.5);
}

std::unique_ptr<OvDbObject> makeArc() {
  auto arc = std::make_unique<OvDbArc>(OvGePoint3d(0, 0, 1), 3.0, 0.5, 2.0);
  // Covers an indexed colour, where makeLine() covers an RGB one.
  arc->setColorIndex(5);
  return arc;
}

std::unique_ptr<OvDbObject> makeEllipse() {
  // The major axis must be perpendicular to the normal, or OvDbEllipse::set() refuses the values
  // and the case would file a default ellipse. The sweep of 2.75 is below a full turn, so both
  // angles are stored as given.
  return std::make_unique<OvDbEllipse>(OvGePoint3d(1, 1, 0), OvGeVector3d::kZAxis, OvGeVector3d(4, 0, 0), 0.5, 0.25,
                                       3.0);
}

std::unique_ptr<OvDbObject> makePolyline() {
  auto polyline = std::make_unique<OvDbPolyline>();
  polyline->addVertexAt(0, OvGePoint2d(0, 0));
  // One vertex has a bulge and two different widths while its neighbours have none, so values
  // filed against the wrong vertex would show.
  polyline->addVertexAt(1, OvGePoint2d(10, 0), 0.5, 0.1, 0.2);
  polyline->addVertexAt(2, OvGePoint2d(10, 5));
  polyline->setClosed(true);
  polyline->setElevation(2.0);
  polyline->setNormal(OvGeVector3d(0, 0, -1));
  return polyline;
}

std::unique_ptr<OvDbObject> make2dPolyline() {
  auto polyline = std::make_unique<OvDb2dPolyline>();
  polyline->appendVertex(new OvDb2dVertex(OvGePoint3d(0, 0, 0)));
  polyline->appendVertex(new OvDb2dVertex(OvGePoint3d(4, 0, 0), 1.0));
  auto* control = new OvDb2dVertex(OvGePoint3d(4, 4, 0));
  // Gives this vertex a type different from the other two, so the type has to survive filing as
  // well.
  control->setVertexType(OvDb::k2dSplineCtlVertex);
  polyline->appendVertex(control);
  polyline->setClosed(true);
  polyline->setElevation(1.5);
  return polyline;
}

std::unique_ptr<OvDbObject> makeHatch() {
  auto hatch = std::make_unique<OvDbHatch>();
  hatch->setPatternSpace(0.5);
  hatch->setPatternAngle(M_PI / 4);
  hatch->setPattern(OvDbHatch::kUserDefined, u"_USER");
  OvGePoint2dArray vertices;
  OvGeDoubleArray bulges;
  // Writing std::tuple on the first element fixes the type of the list; the others are converted
  // to it. The third number is the bulge, so the edge from (10,0) to (10,10) is curved.
  for (auto [x, y, b] : {std::tuple{0.0, 0.0, 0.0}, {10.0, 0.0, 0.4}, {10.0, 10.0, 0.0}, {0.0, 10.0, 0.0}}) {
    vertices.append(OvGePoint2d(x, y));
    bulges.append(b);
  }
  hatch->appendLoop(OvDbHatch::kExternal, vertices, bulges);
  // The three edges meet end to end: a line from (3,3) to (6,3), an arc through (7,4.5) to (6,6),
  // and a spline back to (3,3).
  OvGeLineSeg2d first(OvGePoint2d(3, 3), OvGePoint2d(6, 3));
  OvGeCircArc2d second(OvGePoint2d(6, 3), OvGePoint2d(7, 4.5), OvGePoint2d(6, 6));
  // Degree 2 with three control points needs 3 + 2 + 1 = 6 knots. Repeating the end knots three
  // times makes the curve start and finish on its outer control points.
  double knots[] = {0, 0, 0, 1, 1, 1};
  OvArray<OvGePoint2d> points;
  for (auto [x, y] : {std::pair{6.0, 6.0}, {4.5, 7.0}, {3.0, 3.0}}) points.append(OvGePoint2d(x, y));
  OvGeNurbCurve2d third(2, OvGeKnotVector(6, knots), points);
  OvGeVoidPointerArray edges;
  OvGeIntArray types;
  edges.append(&first);
  edges.append(&second);
  edges.append(&third);
  // The edges are untyped pointers, so types must list their kinds in the same order; a mismatch
  // would have an edge read as the wrong class.
  types.append(OvDbHatch::kLine);
  types.append(OvDbHatch::kCirArc);
  types.append(OvDbHatch::kSpline);
  hatch->appendLoop(OvDbHatch::kDefault, edges, types);
  hatch->setHatchObjectType(OvDbHatch::kGradientObject);
  hatch->setGradient(OvDbHatch::kPreDefinedGradient, u"LINEAR");
  // One indexed and one RGB colour put both kinds through the gradient's filing, with the values 0
  // and 1 at its two ends.
  OvCmColor colors[2];
  colors[0].setColorIndex(1);
  colors[1].setRGB(0, 128, 255);
  float values[2] = {0.0f, 1.0f};
  hatch->setGradientColors(2, colors, values);
  hatch->setGradientShift(0.25f);
  hatch->setElevation(3.0);
  hatch->evaluateHatch();
  return hatch;
}

std::unique_ptr<OvDbObject> makeVariable() {
  // The makers return OvDbObject, not OvDbEntity, so a plain database object can share these
  // tests.
  auto variable = std::make_unique<OvDbDictionaryVar>();
  variable->setValue(u"1");
  variable->setSchema(2);
  return variable;
}

struct EntityCase {
  // Becomes the last part of the test's name, as in
  // Entities/HostDbFilingRoundTrip.DwgFieldsReadBackEqual/Ellipse, so names must be unique within
  // a suite and use characters GoogleTest accepts.
  const char* name;
  std::function<std::unique_ptr<OvDbObject>()> make;
};

class HostDbFilingRoundTrip : public ::testing::TestWithParam<EntityCase> {
 protected:
  static std::vector<uint8_t> dwgBytes(const OvDbObject& object) {
    MemoryDwgFiler filer;
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // with a result.
    EXPECT_EQ(object.dwgOutFields(&filer), Vorn::eOK);
    return filer.bytes();
  }
  static std::string dxfText(const OvDbObject& object) {
    DxfTextFiler filer;
    EXPECT_EQ(object.dxfOut(&filer), Vorn::eOK);
    return filer.text();
  }
  // Same groups; numbers equal to 15 significant digits (the ECS conversion
  // of the DXF form rounds in the last digit).
  static void expectSameGroups(const std::string& actual, const std::string& expected) {
    DxfTextFiler a(actual), e(expected);
    for (;;) {
      OvString aName, eName;
      bool more = e.nextObject(eName);
      // Both sides must run out of objects together. A failed ASSERT leaves this helper but not
      // the test that called it.
      ASSERT_EQ(a.nextObject(aName), more);
      if (!more) return;
      EXPECT_EQ(aName, eName);
      ovresbuf x, y;
      Vorn::ErrorStatus status;
      while ((status = e.readItem(&y)) == Vorn::eOK) {
        ASSERT_EQ(a.readItem(&x), Vorn::eOK);
        // The group code decides which union member is read below, so the codes must agree before
        // the values are compared.
        ASSERT_EQ(x.restype, y.restype);
        switch (ovdbDxfValueKind(y.restype)) {
          case OvDb::kDxfKindDouble:
            // The tolerance grows with the value: for 100 it is 1e-14 * 101, about 1e-12.
            EXPECT_NEAR(x.resval.rreal, y.resval.rreal, 1e-14 * (1 + std::fabs(y.resval.rreal))) << y.restype;
            break;
          case OvDb::kDxfKindPoint:
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(x.resval.rpoint[i], y.resval.rpoint[i], 1e-14) << y.restype;
            break;
          case OvDb::kDxfKindInt16:
          case OvDb::kDxfKindBool:
            EXPECT_EQ(x.resval.rint, y.resval.rint) << y.restype;
            break;
          case OvDb::kDxfKindInt32:
            EXPECT_EQ(x.resval.rlong, y.resval.rlong) << y.restype;
            break;
          default:
            // Kinds not named above are compared as text; building strings compares the characters
            // and not the pointers.
            EXPECT_EQ(std::u16string(x.resval.rstring), std::u16string(y.resval.rstring)) << y.restype;
            break;
        }
      }
      // The expected side drives the loop, so one more read on the actual side catches extra
      // groups and a different final status.
      EXPECT_EQ(a.readItem(&x), status);
    }
  }
  static std::unique_ptr<OvDbObject> blank(const OvDbObject& like) {
    // Creates an object of the same class through its class descriptor, so a field that is not
    // read back keeps its default and shows up in the comparison.
    return std::unique_ptr<OvDbObject>(OvDbObject::cast(like.isA()->create()));
  }
};

TEST_P(HostDbFilingRoundTrip, DwgFieldsReadBackEqual) {
  std::unique_ptr<OvDbObject> original = GetParam().make();
  MemoryDwgFiler filer;
  ASSERT_EQ(original->dwgOutFields(&filer), Vorn::eOK);
  filer.rewind();
  std::unique_ptr<OvDbObject> copy = blank(*original);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->dwgInFields(&filer), Vorn::eOK);
  // Comparing values alone would not notice trailing data left unread, so the position is checked
  // too.
  EXPECT_EQ(filer.tell(), static_cast<int64_t>(filer.size())) << "everything written was read";
  EXPECT_EQ(dwgBytes(*copy), dwgBytes(*original));
  EXPECT_EQ(dxfText(*copy), dxfText(*original));
}

using HostDbDxfRoundTrip = HostDbFilingRoundTrip;

// The suite is an alias of the fixture above, but GoogleTest goes by the name, so this test has
// its own list of cases.
TEST_P(HostDbDxfRoundTrip, DxfGroupsReadBackEqual) {
  std::unique_ptr<OvDbObject> original = GetParam().make();
  std::string text = dxfText(*original);
  DxfTextFiler reader(text);
  OvString dxfName;
  // Reads the group that names the object; dxfIn() is then called with the reader already past it.
  ASSERT_TRUE(reader.nextObject(dxfName));
  EXPECT_EQ(dxfName, OvString(original->isA()->dxfName()));
  std::unique_ptr<OvDbObject> copy = blank(*original);
  ASSERT_EQ(copy->dxfIn(&reader), Vorn::eOK) << standin::toUtf8(reader.errorMessage());
  expectSameGroups(dxfText(*copy), text);
}

TEST_P(HostDbFilingRoundTrip, ARecordOfOtherValuesFailsWithoutChangingTheObject) {
  std::unique_ptr<OvDbObject> target = blank(*GetParam().make());
  std::vector<uint8_t> before = dwgBytes(*target);
  MemoryDwgFiler other;
  other.writeInt16(1);
  other.writeString(u"not an object");
  // Without the rewind, reading would start after the two values and meet the end of the data
  // instead of the wrong values.
  other.rewind();
  EXPECT_EQ(target->dwgInFields(&other), Vorn::eFilerError);
  // Comparing the filed bytes shows that the failed read left no partly read fields behind, which
  // is why the reading methods collect values before they store them.
  EXPECT_EQ(dwgBytes(*target), before);
  EXPECT_EQ(target->dwgInFields(nullptr), Vorn::eNullObjectPointer);
}

// A vertex count far past the record's end fails where the vertices end,
// without sizing anything by the count, and the polyline keeps its own.
TEST(HostDbPolylineDwg, AVertexCountPastTheRecordsEndFailsAtTheEnd) {
  std::unique_ptr<OvDbObject> target = makePolyline();
  MemoryDwgFiler original;
  ASSERT_EQ(target->dwgOutFields(&original), Vorn::eOK);
  MemoryDwgFiler filer;
  // The qualified call bypasses the polyline's override and writes just the part that comes before
  // its own fields, so the rest of the record can be made up by hand.
  OvDbPolyline().OvDbCurve::dwgOutFields(&filer);
  // Announces 2147483647 vertices, the largest int32 value, while the data that follows holds one
  // point, three doubles and an int32.
  filer.writeInt32(0x7FFFFFFF);
  filer.writePoint2d(OvGePoint2d(1, 2));
  for (double value : {0.0, 0.0, 0.0}) filer.writeDouble(value);
  filer.writeInt32(0);
  filer.rewind();
  // The values have the right types and simply run out, so the error is eEndOfFile and not the
  // eFilerError of a wrong record.
  EXPECT_EQ(target->dwgInFields(&filer), Vorn::eEndOfFile);
  MemoryDwgFiler after;
  ASSERT_EQ(target->dwgOutFields(&after), Vorn::eOK);
  EXPECT_EQ(after.bytes(), original.bytes());
}

INSTANTIATE_TEST_SUITE_P(Entities, HostDbFilingRoundTrip,
                         ::testing::Values(EntityCase{"Line", makeLine}, EntityCase{"Circle", makeCircle},
                                           EntityCase{"Arc", makeArc}, EntityCase{"Ellipse", makeEllipse},
                                           EntityCase{"Polyline", makePolyline},
                                           EntityCase{"Polyline2d", make2dPolyline}, EntityCase{"Hatch", makeHatch},
                                           EntityCase{"DictionaryVariable", makeVariable}),
                         [](const ::testing::TestParamInfo<EntityCase>& info) { return info.param.name; });

// A 2D polyline's vertices are DXF objects of their own, which its dxfIn does not read.
INSTANTIATE_TEST_SUITE_P(Entities, HostDbDxfRoundTrip,
                         ::testing::Values(EntityCase{"Line", makeLine}, EntityCase{"Circle", makeCircle},
                                           EntityCase{"Arc", makeArc}, EntityCase{"Ellipse", makeEllipse},
                                           EntityCase{"Polyline", makePolyline}, EntityCase{"Hatch", makeHatch},
                                           EntityCase{"DictionaryVariable", makeVariable}),
                         [](const ::testing::TestParamInfo<EntityCase>& info) { return info.param.name; });

TEST(HostDbColorFiling, ColoursSurviveBothFilersWithAGroupOffset) {
  OvCmColor color;
  color.setRGB(200, 100, 50);
  color.setNames(u"Sunset", u"Book");
  MemoryDwgFiler dwg;
  ASSERT_EQ(color.dwgOut(&dwg), Vorn::eOK);
  dwg.rewind();
  OvCmColor fromDwg;
  ASSERT_EQ(fromDwg.dwgIn(&dwg), Vorn::eOK);
  EXPECT_EQ(fromDwg, color);

  DxfTextFiler dxf;
  // The offset of 1 is added to the colour's groups: 62, 420 and 430 become 63, 421 and 431.
  ASSERT_EQ(color.dxfOut(&dxf, 1), Vorn::eOK);
  // The RGB group packs the parts as 200 * 65536 + 100 * 256 + 50 = 13132850. The book comes
  // before the colour name here, the reverse of the setNames() arguments.
  EXPECT_EQ(dxf.text(), " 63\n" + std::to_string(color.colorIndex()) + "\n421\n13132850\n431\nBook$Sunset\n");
  DxfTextFiler reader(dxf.text());
  OvCmColor fromDxf;
  ASSERT_EQ(fromDxf.dxfIn(&reader, 1), Vorn::eOK);
  EXPECT_EQ(fromDxf, color);

  // With an offset of 1 the reader expects group 63, so an unshifted 62 is refused and the colour
  // read earlier must stay as it was.
  DxfTextFiler wrongGroup(" 62\n1\n");
  EXPECT_EQ(fromDxf.dxfIn(&wrongGroup, 1), Vorn::eInvalidDxfCode);
  EXPECT_EQ(fromDxf, color);
}

}  // namespace
