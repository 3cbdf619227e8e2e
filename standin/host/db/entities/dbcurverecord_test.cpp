// The curve entities' (lines, circles, arcs, ellipses, polylines) filed
// form and geometry, byte for byte against a recording in testdata/: the DXF
// text and DWG bytes each entity writes, what a DXF read gives back, and the
// grips, snaps, parameters and transforms that follow from its fields. Set
// HF_WRITE_RECORDING=1 to record the file anew (only when a change of output
// is meant).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/dbarc.h"
#include "host/dbcircle.h"
#include "host/dbellipse.h"
#include "host/dbextents.h"
#include "host/dbline.h"
#include "host/dbpolyline.h"
#include "host/gematrix3d.h"
#include "host/geplane.h"
#include "host/rxclass.h"
#include "standin/host/db/testing_db.h"

namespace {

using standin::host::test::DxfTextFiler;
using standin::host::test::MemoryDwgFiler;

// Builds one long text from a fixed list of entities and compares it with the stored file. cases
// supplies the factories, record writes one entity's section, and recordAll joins the sections in
// list order. Failure statuses are recorded like any other output, so a refused operation is part
// of the expected behaviour. Adding, renaming or reordering a case or a step changes the text and
// calls for a new recording.
const char* kRecording = HF_HOST_TESTDATA "/curve_entities.txt";

std::string num(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string pt(const OvGePoint3d& p) { return num(p.x) + " " + num(p.y) + " " + num(p.z); }

std::string points(const OvGePoint3dArray& list) {
  // The count comes first, so an empty list is still visible as 0.
  std::string text = std::to_string(list.length());
  for (const OvGePoint3d& p : list) text += " | " + pt(p);
  return text;
}

std::string dxfOf(const OvDbEntity& entity) {
  DxfTextFiler filer;
  const Vorn::ErrorStatus status = entity.dxfOut(&filer);
  // The status precedes the text so that a failed write is recorded along with whatever it
  // produced.
  return "status " + std::to_string(status) + "\n" + filer.text();
}

std::string dwgOf(const OvDbEntity& entity) {
  MemoryDwgFiler filer;
  const Vorn::ErrorStatus status = entity.dwgOutFields(&filer);
  std::string text = "status " + std::to_string(status) + "\n";
  // Two hex digits and the terminating null have to fit.
  char byte[4];
  int column = 0;
  for (uint8_t b : filer.bytes()) {
    std::snprintf(byte, sizeof byte, "%02x", b);
    text += byte;
    // Breaking after 32 bytes lets the line comparison in the test point near the byte that
    // changed.
    if (++column % 32 == 0) text += "\n";
  }
  return text + "\n";
}

struct Case {
  const char* name;
  // A factory rather than an object, because record needs an unchanged entity for every step that
  // alters it: 14 per case, one to inspect, seven for grips, three for stretch points and three
  // for transforms.
  std::function<OvDbCurve*()> make;
};

// Makes a new object of the same run-time class without copying any field, so what a read gives
// back comes from the filer or the class's defaults. The caller owns it.
OvDbEntity* fresh(const OvDbCurve& like) { return static_cast<OvDbEntity*>(like.isA()->create()); }

// Everything the entity's fields decide, in a fixed order.
std::string record(const Case& c) {
  std::unique_ptr<OvDbCurve> entity(c.make());
  std::ostringstream out;
  out << "== " << c.name << "\n";
  out << "-- dxf\n" << dxfOf(*entity);
  out << "-- dwg\n" << dwgOf(*entity);

  // Read back from DXF (after the group 0 line) and from DWG into fresh objects.
  {
    DxfTextFiler writer;
    entity->dxfOut(&writer);
    DxfTextFiler reader(writer.text());
    OvString dxfName;
    // The object's name is consumed here because dxfInFields starts with the groups after it.
    reader.nextObject(dxfName);
    std::unique_ptr<OvDbEntity> back(fresh(*entity));
    const Vorn::ErrorStatus status = back->dxfInFields(&reader);
    // Writing the copy out again shows any field lost on the way, by comparison with the first DXF
    // section.
    out << "-- dxf read back " << status << "\n" << dxfOf(*back);
  }
  {
    MemoryDwgFiler filer;
    entity->dwgOutFields(&filer);
    // The same filer is then read from its first byte.
    filer.rewind();
    std::unique_ptr<OvDbEntity> back(fresh(*entity));
    const Vorn::ErrorStatus status = back->dwgInFields(&filer);
    out << "-- dwg read back " << status << "\n" << dwgOf(*back);
  }

  // Zeroed so that a call that fails without setting its result prints 0 instead of an
  // indeterminate value.
  double start = 0.0, end = 0.0, dist = 0.0, area = 0.0, param = 0.0;
  OvGePoint3d p0, p1, mid;
  // Relies on << evaluating its operands from left to right, as C++17 guarantees: each getter has
  // to fill its variable before num prints it. The following lines do the same.
  out << "-- params " << entity->getStartParam(start) << " " << num(start) << " " << entity->getEndParam(end) << " "
      << num(end) << "\n";
  out << "-- ends " << entity->getStartPoint(p0) << " " << pt(p0) << " | " << entity->getEndPoint(p1) << " " << pt(p1)
      << "\n";
  // Uses the start and end just read, so the parameter lines must come first.
  const Vorn::ErrorStatus midStatus = entity->getPointAtParam(0.5 * (start + end), mid);
  out << "-- mid " << midStatus << " " << pt(mid) << "\n";
  // Feeds the mid point back in; where both calls succeed, the parameter should be halfway between
  // start and end.
  out << "-- param at mid " << entity->getParamAtPoint(mid, param) << " " << num(param) << "\n";
  out << "-- dist " << entity->getDistAtParam(end, dist) << " " << num(dist) << "\n";
  out << "-- area " << entity->getArea(area) << " " << num(area) << "\n";
  OvDbExtents box;
  out << "-- extents " << entity->getGeomExtents(box) << " " << pt(box.minPoint()) << " | " << pt(box.maxPoint())
      << "\n";

  OvGePoint3dArray grips;
  OvDbIntArray modes, ids;
  out << "-- grips " << entity->getGripPoints(grips, modes, ids) << " " << points(grips) << "\n";
  OvGePoint3dArray stretch;
  out << "-- stretch " << entity->getStretchPoints(stretch) << " " << points(stretch) << "\n";
  // Every case is snapped from these same two points, so changing them can alter the snap lines of
  // all entities.
  const OvGePoint3d pick(3.25, -1.5, 0.75), last(-2.0, 4.0, 1.0);
  for (OvDb::OsnapMode mode : {OvDb::kOsModeEnd, OvDb::kOsModeMid, OvDb::kOsModeCen, OvDb::kOsModeQuad,
                               OvDb::kOsModePerp, OvDb::kOsModeNear}) {
    OvGePoint3dArray snaps;
    OvDbIntArray snapIds;
    const Vorn::ErrorStatus status = entity->getOsnapPoints(mode, 0, pick, last, OvGeMatrix3d(), snaps, snapIds);
    out << "-- snap " << mode << " " << status << " " << points(snaps) << "\n";
  }

  // Grip and stretch moves, each on its own copy.
  for (int index = -1; index <= 5; ++index) {
    std::unique_ptr<OvDbCurve> moved(c.make());
    OvDbIntArray which;
    which.append(index);
    const Vorn::ErrorStatus status = moved->moveGripPointsAt(which, OvGeVector3d(0.5, -0.25, 0.125));
    // Written even when the move was refused, which records whether the entity was left unchanged.
    out << "-- grip move " << index << " " << status << "\n" << dxfOf(*moved);
  }
  for (int index = 0; index <= 2; ++index) {
    std::unique_ptr<OvDbCurve> moved(c.make());
    OvDbIntArray which;
    which.append(index);
    // Has no z part, unlike the grip offset, and goes the other way in x and y.
    const Vorn::ErrorStatus status = moved->moveStretchPointsAt(which, OvGeVector3d(-0.75, 0.5, 0.0));
    out << "-- stretch move " << index << " " << status << "\n" << dxfOf(*moved);
  }

  // Transforms: rigid with uniform scale, a mirror, and a non-uniform stretch.
  OvGeMatrix3d rigid = OvGeMatrix3d::translation(OvGeVector3d(1.5, -2.0, 0.5)) *
                       OvGeMatrix3d::rotation(0.7, OvGeVector3d(1, 2, 3).normal(), OvGePoint3d(0.5, 0.5, 0)) *
                       OvGeMatrix3d::scaling(1.75);
  OvGeMatrix3d mirror;
  // This plane contains the z direction, so a circle in the xy plane comes back from
  // transformCircle with its normal along -z.
  mirror.setToMirroring(OvGePlane(OvGePoint3d(0.25, 0, 0), OvGeVector3d(1, 0.5, 0).normal()));
  OvGeMatrix3d stretchX;
  // Scales x alone. transformCircle refuses this for a circle in the xy plane, whose axes would
  // get lengths 2 and 1.
  stretchX.entry[0][0] = 2.0;
  const OvGeMatrix3d transforms[3] = {rigid, mirror, stretchX};
  for (int i = 0; i < 3; ++i) {
    // A new entity each time, so the transforms do not add up.
    std::unique_ptr<OvDbCurve> moved(c.make());
    const Vorn::ErrorStatus status = moved->transformBy(transforms[i]);
    out << "-- transform " << i << " " << status << "\n" << dxfOf(*moved);
  }
  return out.str();
}

// Already of unit length, as 0.36 + 0.64 = 1, and away from the z axis, so writeNormal does not
// leave it out.
const OvGeVector3d kTilted = OvGeVector3d(0.0, 0.6, 0.8);

// Each factory returns a raw pointer that record takes into a unique_ptr. The name becomes the
// section's heading in the recording.
std::vector<Case> cases() {
  return {
      {"line", [] { return new OvDbLine(OvGePoint3d(1, 2, 3), OvGePoint3d(4, -5, 6.25)); }},
      {"line thick tilted",
       [] {
         auto* line = new OvDbLine(OvGePoint3d(-1, 0.5, 0), OvGePoint3d(2, 2, 0.3));
         line->setNormal(kTilted);
         line->setThickness(2.5);
         // Layer and colour are not geometry; they bring the base entity's own properties into the
         // recording.
         line->setLayer(u"Edges");
         line->setColorIndex(3);
         return line;
       }},
      {"line of no length", [] { return new OvDbLine(OvGePoint3d(1, 1, 1), OvGePoint3d(1, 1, 1)); }},
      {"circle", [] { return new OvDbCircle(OvGePoint3d(2, -1, 0.5), OvGeVector3d::kZAxis, 3.5); }},
      {"circle thick tilted",
       [] {
         auto* circle = new OvDbCircle(OvGePoint3d(0.5, 1.5, -2), kTilted, 1.25);
         // Negative on purpose: writeThickness omits just 0, so this value has to appear in the
         // file.
         circle->setThickness(-0.5);
         return circle;
       }},
      {"arc", [] { return new OvDbArc(OvGePoint3d(1, 2, 0), 2.0, 0.3, 2.1); }},
      {"arc across zero", [] { return new OvDbArc(OvGePoint3d(-1, 0, 1), 0.75, 5.0, 1.0); }},
      {"arc thick tilted",
       [] {
         // The normal passed here has length sqrt(3), so the recording also holds what becomes of
         // one that is not a unit vector.
         auto* arc = new OvDbArc(OvGePoint3d(0.5, -0.5, 2), OvGeVector3d(1, 1, 1), 4.0, 1.0, 4.0);
         arc->setThickness(1.5);
         return arc;
       }},
      {"ellipse",
       [] {
         // The major axis has length sqrt(10), about 3.162, so the ratio 0.5 gives a minor radius
         // of about 1.581. The sweep covers the full turn.
         return new OvDbEllipse(OvGePoint3d(1, 1, 0), OvGeVector3d::kZAxis, OvGeVector3d(3, 1, 0), 0.5, 0.0, 2 * M_PI);
       }},
      {"ellipse part tilted",
       [] { return new OvDbEllipse(OvGePoint3d(-2, 0.5, 1), kTilted, OvGeVector3d(2, 0, 0), 0.4, 0.5, 4.0); }},
      {"polyline",
       [] {
         auto* polyline = new OvDbPolyline;
         // Some vertices are given the optional arguments and others are not, so both defaults and
         // set values are recorded.
         polyline->addVertexAt(0, OvGePoint2d(0, 0));
         polyline->addVertexAt(1, OvGePoint2d(4, 0), 0.5);
         polyline->addVertexAt(2, OvGePoint2d(4, 3), 0.0, 0.25, 0.75);
         polyline->addVertexAt(3, OvGePoint2d(1, 2), -1.0);
         return polyline;
       }},
      {"polyline closed thick tilted",
       [] {
         auto* polyline = new OvDbPolyline;
         polyline->addVertexAt(0, OvGePoint2d(-1, -1));
         polyline->addVertexAt(1, OvGePoint2d(2, -1), 0.3);
         polyline->addVertexAt(2, OvGePoint2d(2, 2));
         polyline->setClosed(true);
         polyline->setConstantWidth(0.1);
         // The vertices are 2D, so the polyline's place in space has to come from its elevation
         // and normal.
         polyline->setElevation(1.5);
         polyline->setThickness(0.75);
         polyline->setNormal(kTilted);
         return polyline;
       }},
  };
}

std::string recordAll() {
  std::string text;
  for (const Case& c : cases()) text += record(c);
  return text;
}

TEST(HostDbCurveRecording, EntitiesFileAndBehaveAsRecorded) {
  const std::string now = recordAll();
  const char* write = std::getenv("HF_WRITE_RECORDING");
  // Nothing but the exact value 1 records; an unset variable or another value compares.
  if (write != nullptr && std::string(write) == "1") {
    // Binary mode keeps line ends untranslated, matching the binary read below. The temporary
    // stream is closed at the end of this statement.
    std::ofstream(kRecording, std::ios::binary) << now;
    // Leaves the test as skipped, so a recording run is not mistaken for a passed comparison.
    GTEST_SKIP() << "recorded " << kRecording;
  }
  std::ifstream in(kRecording, std::ios::binary);
  ASSERT_TRUE(in) << "no recording at " << kRecording;
  std::stringstream recorded;
  recorded << in.rdbuf();
  const std::string expected = recorded.str();
  // This comparison of the whole text decides; the walk below serves to make the failure readable.
  if (now == expected) return;
  // Name the first line that differs.
  std::istringstream a(expected), b(now);
  std::string la, lb, section;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, la));
    const bool moreB = static_cast<bool>(std::getline(b, lb));
    // Remembers the last heading in the expected text, so the message names the case or step that
    // a bare line number would not.
    if (la.rfind("==", 0) == 0 || la.rfind("--", 0) == 0) section = la;
    // Stops when both texts have run out. If just one has, its partner's remaining lines are still
    // compared.
    if (!moreA && !moreB) break;
    ASSERT_EQ(la, lb) << "line " << line << " under " << section;
  }
  // Reached when no single line differed although the texts do, for example when one lacks the
  // final newline.
  FAIL() << "the output differs from the recording";
}

}  // namespace
