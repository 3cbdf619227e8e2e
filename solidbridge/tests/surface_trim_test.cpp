// Trimming sheets with tool surfaces and tool curves: swept tool sheets,
// the trim object's bookkeeping, picking the piece that goes, trimming by
// trim information and the trimmed edges with the faces that cut them.
#include <cmath>

#include "host/perssubentnaming.h"
#include "kernel/construct.h"
#include "kernel/makers.h"
#include "kernel_bodies.h"
#include "solidbridge/modelerTrimSurface.h"
#include "solidbridge/modlGenericAttributes.h"
#include "solidbridge/modlmeasure.h"

namespace {

using PersSubentNaming::SurfaceReevaluate;

// A planar square sheet in z = height from (x, y) with the side.
BODY* square(double x, double y, double side, double height = 0) {
  // The last position repeats the first. The wire has to be closed, or there would be no loop to
  // cover with a face.
  BODY* w = sbtest::polyline({position(x, y, height), position(x + side, y, height),
                              position(x + side, y + side, height), position(x, y + side, height),
                              position(x, y, height)});
  ENTITY_LIST faces;
  // Covering puts the face into the wire body itself, so the same pointer is returned as a sheet.
  // The caller must pass it to keep() or hand it over.
  EXPECT_TRUE(api_cover_wires(w, faces).ok());
  return w;
}

// A planar sheet in the plane x = at, spanning y and z from lo to hi.
BODY* wall(double at, double lo = -2, double hi = 3) {
  // The default span of -2 to 3 reaches past the unit square on every side, so the wall cuts right
  // through it without being extended.
  BODY* w = sbtest::polyline({position(at, lo, lo), position(at, hi, lo), position(at, hi, hi), position(at, lo, hi),
                              position(at, lo, lo)});
  ENTITY_LIST faces;
  EXPECT_TRUE(api_cover_wires(w, faces).ok());
  return w;
}

// The unit square as two faces of one sheet, below and above y = 0.5.
class TwoStrips : public index_mesh_interface {
 public:
  int64_t get_num_vertices() const override { return 6; }
  void get_vertex_position(int64_t i, position& p) const override {
    // Vertices go in pairs, left then right, one row for each step of 0.5 in y. Vertex 3 is odd
    // and in row 3 / 2 = 1, so it sits at (1, 0.5).
    p = position(i % 2 ? 1.0 : 0.0, 0.5 * static_cast<double>(i / 2), 0);
  }
  int64_t get_num_polygons() const override { return 2; }
  int get_num_polygon_vertices(int64_t) const override { return 4; }
  int get_polygon_vertex_index(int64_t polygon, int corner) const override {
    // The order 0, 1, 3, 2 walks round the rectangle; plain 0, 1, 2, 3 would cross over itself.
    // The second polygon becomes 2, 3, 5, 4 and shares vertices 2 and 3 with the first, which
    // joins the strips along y = 0.5.
    static const int corners[4] = {0, 1, 3, 2};
    return static_cast<int>(polygon) * 2 + corners[corner];
  }
};

// An L of two vertical faces: x = 0.5 for y up to 0.5, then y = 0.5 for x
// from 0.5, z from -1 to 1.
class LTool : public index_mesh_interface {
 public:
  int64_t get_num_vertices() const override { return 6; }
  void get_vertex_position(int64_t i, position& p) const override {
    // The three corners of the L seen from above. Each gives two vertices, the even one at z = -1
    // and the odd one at z = 1, so vertex 3 is (0.5, 0.5, 1).
    static const double xy[3][2] = {{0.5, -2}, {0.5, 0.5}, {3, 0.5}};
    p = position(xy[i / 2][0], xy[i / 2][1], i % 2 ? 1.0 : -1.0);
  }
  int64_t get_num_polygons() const override { return 2; }
  int get_num_polygon_vertices(int64_t) const override { return 4; }
  int get_polygon_vertex_index(int64_t polygon, int corner) const override {
    // The first face is 0, 2, 3, 1 and the second 2, 4, 5, 3. Both use vertices 2 and 3, the
    // upright edge at the bend, so the two faces meet there.
    static const int corners[4] = {0, 2, 3, 1};
    return static_cast<int>(polygon) * 2 + corners[corner];
  }
};

double areaOf(ENTITY* e) {
  double a = 0;
  EXPECT_EQ(modelerEntArea(e, a), Vorn::eOK);
  return a;
}

// The box of a body: low x, y, z, high x, y, z.
std::vector<double> boxOf(BODY* b) {
  std::vector<double> box(6, 0.0);
  // The three null arguments leave out other outputs; the six numbers are written straight into
  // the vector, which must therefore have its full size before the call.
  modelerGetBoundingBox(b, nullptr, nullptr, nullptr, box.data());
  return box;
}

double edgeLength(EDGE* e) {
  // Measures from end to end, so it is right for straight edges only; a closed edge would give 0.
  return (e->start()->geometry()->coords() - e->end()->geometry()->coords()).len();
}

class SurfaceTrim : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    modelerSetErrFunc(sbtest::reportError);
    // The record of naming calls is static and would carry over from one test to the next, while
    // the tests count its entries from zero.
    SurfaceReevaluate::clearTrimToolCalls();
  }
  // Picks from above the point (x, y) looking down.
  Vorn::ErrorStatus pick(OvModelerTrimSurface& trim, double x, double y, int& blank,
                         OvArray<OvDbSurfaceTrimInfo>& infos, double from = 5) {
    // The sign of from decides the side: a positive height looks down, a negative one looks up
    // from below. This lets a test choose which of two stacked sheets is met first.
    return trim.collectTrimInfoFromPickPoint(OvGePoint3d(x, y, from), OvGeVector3d(0, 0, from > 0 ? -1 : 1), blank,
                                             infos);
  }
  // The blanks left after the trim's last stages (the trim keeps none).
  OvArray<ENTITY*> finishAndTake(OvModelerTrimSurface& trim) {
    // The order matters: stage two and finish complete the trim before its blanks are taken. The
    // trim must have been told setDeleteBlank(false), or getNewBlankBodies refuses; the bodies
    // then belong to the caller and go to keep().
    EXPECT_EQ(trim.stageTwo(), Vorn::eOK);
    EXPECT_EQ(trim.finish(), Vorn::eOK);
    OvArray<ENTITY*> blanks;
    EXPECT_EQ(trim.getNewBlankBodies(blanks), Vorn::eOK);
    for (int i = 0; i < blanks.length(); ++i) keep(static_cast<BODY*>(blanks[i]));
    return blanks;
  }
  // The unit square trimmed by an auto-extended tool at a pick: the tool map
  // has one entry, naming the host's tool (with several faces each names it:
  // the entry made for the first stays), and so has the pick's information;
  // what is left comes back (empty when a step failed). keyIsExtended: the
  // map's key is the extended body, not the first tool body.
  OvArray<ENTITY*> trimSquareByExtendedTool(BODY* tool, double x, double y, bool keyIsExtended) {
    OvModelerTrimSurface trim;
    trim.setDeleteBlank(false);
    EXPECT_EQ(trim.addBlankSurface(keep(square(0, 0, 1))), Vorn::eOK);
    EXPECT_EQ(trim.addToolSurface(tool, OvDbSubentId()), Vorn::eOK);
    EXPECT_EQ(trim.setAutoExtend(true), Vorn::eOK);
    // Tested with a plain if because the ASSERT macros return void and cannot be used in a
    // function that returns an array. An empty array tells the caller that a step failed.
    if (trim.stageOne() != Vorn::eOK || trim.toolBodyMap().size() != 1u) {
      ADD_FAILURE() << "stage one failed or made a tool map of " << trim.toolBodyMap().size();
      return OvArray<ENTITY*>();
    }
    if (keyIsExtended) {
      EXPECT_NE(trim.toolBodyMap().begin()->first, trim.toolBodies()[0]);
    }
    EXPECT_EQ(trim.toolBodyMap().begin()->second, tool);
    int blank = -1;
    OvArray<OvDbSurfaceTrimInfo> infos;
    if (pick(trim, x, y, blank, infos) != Vorn::eOK || infos.length() != 1) {
      ADD_FAILURE() << "the pick gave " << infos.length() << " information";
      return OvArray<ENTITY*>();
    }
    EXPECT_EQ(infos[0].toolBody(), tool);
    // Uses the information of the pick unchanged, so what goes is the side that was pointed at.
    EXPECT_EQ(trim.trimWithTrimInfo(infos), Vorn::eOK);
    return finishAndTake(trim);
  }
};

// --- swept tool sheets -----------------------------------------------------------

TEST_F(SurfaceTrim, SweptToolReachesPastTheBoxOfBlanksCurveAndOrigin) {
  BODY* blank = keep(square(10, 10, 10));
  BODY* curve = keep(sbtest::polyline({position(12, 15, 0), position(18, 15, 0)}));
  OvArray<BODY*> blanks;
  blanks.append(blank);
  BODY* result = nullptr;
  ASSERT_EQ(modelerMakeSweptSurfaceFromCurve(curve, blanks, OvGeVector3d(0, 0, 1), 4, 7, result), Vorn::eOK);
  EXPECT_EQ(result, curve);
  // The box around the blank, the curve and the origin runs from 0 to 20 in x and y. Its diagonal
  // is sqrt(20 * 20 + 20 * 20), about 28.28, and a tenth more gives about 31.11 on each side of
  // the curve.
  const double L = 1.1 * std::sqrt(800.0);
  const std::vector<double> box = boxOf(curve);
  EXPECT_NEAR(box[2], -L, 1e-6);
  EXPECT_NEAR(box[5], L, 1e-6);
  // The curve is 6 long and is swept by L both ways, so the sheet is a rectangle of 6 by 2 L.
  EXPECT_NEAR(areaOf(curve), 6 * 2 * L, 1e-6);
  const auto& calls = SurfaceReevaluate::trimToolCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].manager, nullptr);
  EXPECT_EQ(calls[0].stepA, 4u);
  EXPECT_EQ(calls[0].stepB, 7u);
  // The naming call gets the curve's own body, which by then is the swept sheet: the sweep changes
  // the wire in place and makes no new body.
  EXPECT_EQ(calls[0].body, curve);
}

TEST_F(SurfaceTrim, SweptToolWithGivenLengthSpansTwiceIt) {
  BODY* curve = keep(sbtest::polyline({position(0, 0, 0), position(2, 0, 0)}));
  BODY* result = nullptr;
  ASSERT_EQ(modelerMakeSweptSurfaceFromCurve2(curve, OvGeVector3d(0, 1, 0), 0.5, 1, 2, result), Vorn::eOK);
  EXPECT_EQ(result, curve);
  const std::vector<double> box = boxOf(curve);
  // The length of 0.5 counts for each side of the curve, so the sheet spans -0.5 to 0.5 and its
  // area is 2 * 1 = 2.
  EXPECT_NEAR(box[1], -0.5, 1e-9);
  EXPECT_NEAR(box[4], 0.5, 1e-9);
  EXPECT_NEAR(areaOf(curve), 2.0, 1e-9);
}

TEST_F(SurfaceTrim, FailedSweepStepsLeaveTheCurveWhereItWasAndNameNothing) {
  struct Case {
    const char* failing;  // the kernel function made to fail, or null for bad input
    bool emptyBlanks;
    Vorn::ErrorStatus expected;
  };
  const Case cases[] = {
      {"api_apply_transf", false, Vorn::eGeneralModelingFailure},
      {"api_sweep_with_options", false, Vorn::eGeneralModelingFailure},
      {nullptr, true, Vorn::eInvalidInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing ? c.failing : "no blanks");
    BODY* curve = keep(sbtest::polyline({position(1, 1, 0), position(2, 1, 0)}));
    OvArray<BODY*> blanks;
    if (!c.emptyBlanks) blanks.append(keep(square(0, 0, 3)));
    if (c.failing) standin::kernel::test::fail_next_call(c.failing, 1);
    // Starts out non-null, so the check for null shows that a failed call clears the result and
    // does not just leave it.
    BODY* result = curve;
    EXPECT_EQ(modelerMakeSweptSurfaceFromCurve(curve, blanks, OvGeVector3d(0, 0, 1), 1, 1, result), c.expected);
    EXPECT_EQ(result, nullptr);
    // The sweep starts by moving the curve to one end of its path, so when the sweeping step fails
    // the curve has to be moved back. Unchanged x and z show that it was.
    const std::vector<double> box = boxOf(curve);
    EXPECT_NEAR(box[0], 1, 1e-9);
    EXPECT_NEAR(box[2], 0, 1e-9);
    EXPECT_NEAR(box[5], 0, 1e-9);
    // Naming may only follow a finished sweep; a call recorded here would name a sheet that does
    // not exist.
    EXPECT_TRUE(SurfaceReevaluate::trimToolCalls().empty());
    standin::kernel::test::reset();
  }
  BODY* result = nullptr;
  OvArray<BODY*> none;
  EXPECT_EQ(modelerMakeSweptSurfaceFromCurve(nullptr, none, OvGeVector3d(0, 0, 1), 1, 1, result), Vorn::eInvalidInput);
  EXPECT_EQ(modelerMakeSweptSurfaceFromCurve2(nullptr, OvGeVector3d(0, 0, 1), 1, 1, 1, result), Vorn::eInvalidInput);
}

// --- the trim object ----------------------------------------------------------------

TEST_F(SurfaceTrim, NewTrimKeepsItsBlanksToItself) {
  OvModelerTrimSurface trim;
  EXPECT_EQ(trim.persNamingStepId(), 0);
  trim.setPersNamingStepId(9);
  EXPECT_EQ(trim.persNamingStepId(), 9);
  BODY* blank = keep(square(0, 0, 1));
  ASSERT_EQ(trim.addBlankSurface(blank), Vorn::eOK);
  OvArray<ENTITY*> blanks;
  // The array already holds a body, which shows that the refusal below empties it as well.
  blanks.append(blank);
  // Compared as an int because the trim's own result codes are not enumerators of ErrorStatus,
  // though they come back through that type.
  EXPECT_EQ(static_cast<int>(trim.getNewBlankBodies(blanks)), kTrimNothingToTrim);
  EXPECT_TRUE(blanks.isEmpty());
  // Only now may the blanks leave the trim. The caller has to look after the body from here on,
  // hence the keep() at the end.
  trim.setDeleteBlank(false);
  ASSERT_EQ(trim.getNewBlankBodies(blanks), Vorn::eOK);
  ASSERT_EQ(blanks.length(), 1);
  EXPECT_NE(blanks[0], blank);  // the trim's own copy
  EXPECT_NEAR(areaOf(blanks[0]), 1.0, 1e-9);
  keep(static_cast<BODY*>(blanks[0]));
}

TEST_F(SurfaceTrim, SameToolSurfaceTwiceGivesTwoTaggedCopies) {
  OvModelerTrimSurface trim;
  BODY* tool = keep(wall(0.5));
  ASSERT_EQ(trim.addToolSurface(tool, OvDbSubentId(OvDb::kFaceSubentType, 1)), Vorn::eOK);
  ASSERT_EQ(trim.addToolSurface(tool, OvDbSubentId()), Vorn::eOK);
  ASSERT_EQ(trim.toolBodies().length(), 2);
  EXPECT_NE(trim.toolBodies()[0], trim.toolBodies()[1]);
  // The map is keyed by the trim's copy, not by the host's body. One tool added twice therefore
  // gives two keys with the same value, where the reverse mapping would lose one.
  EXPECT_EQ(trim.toolBodyMap().size(), 2u);
  for (int i = 0; i < 2; ++i) {
    BODY* copy = trim.toolBodies()[i];
    EXPECT_NE(copy, tool);
    EXPECT_EQ(trim.toolBodyMap().at(copy), tool);
    OvArray<int64_t> values;
    modelerGetIntAttribsFromEntity(firstFace(copy), "Vorn_Surf_Trim_Surfaces", values);
    ASSERT_EQ(values.length(), 1);
    // The faces of each copy carry its index in toolBodies(), so a face met during the trim can be
    // led back to its tool.
    EXPECT_EQ(values[0], i);
  }
}

TEST_F(SurfaceTrim, ToolCurveIsSweptAgainstTheBlanksItsIndicesName) {
  OvModelerTrimSurface trim;
  ASSERT_EQ(trim.addBlankSurface(keep(square(0, 0, 1))), Vorn::eOK);
  ASSERT_EQ(trim.addBlankSurface(keep(square(50, 50, 1))), Vorn::eOK);
  BODY* curve = sbtest::polyline({position(0.5, -1, 0), position(0.5, 2, 0)});  // the trim's from here on
  OvArray<int> indices;
  // There are only two blanks, so index 5 names none and has to be passed over without an error.
  // Index 0 is the one that counts.
  indices.append(5);
  indices.append(0);
  ASSERT_EQ(trim.addToolCurve(curve, indices, OvGeVector3d(0, 0, 1), 3), Vorn::eOK);
  ASSERT_EQ(trim.toolBodies().length(), 1);
  EXPECT_EQ(trim.toolBodies()[0], curve);
  // A curve becomes the tool body itself, without a copy, so there is no host body to lead back to
  // and no entry in the map.
  EXPECT_TRUE(trim.toolBodyMap().empty());
  // Blank 0, the curve and the origin span (0, -1) to (1, 2).
  const double L = 1.1 * std::sqrt(10.0);
  // The box is 1 by 3, with a diagonal of sqrt(10), about 3.16, and L is about 3.48. Had the blank
  // at (50, 50) been counted too, the sweep would be many times longer.
  EXPECT_NEAR(boxOf(curve)[5], L, 1e-6);
  ASSERT_EQ(SurfaceReevaluate::trimToolCalls().size(), 1u);
  EXPECT_EQ(SurfaceReevaluate::trimToolCalls()[0].stepA, 3u);
  EXPECT_EQ(SurfaceReevaluate::trimToolCalls()[0].stepB, 1u);

  // With no index the sweep is resabs times 1000 on each side.
  BODY* second = sbtest::polyline({position(0.25, -1, 0), position(0.25, 2, 0)});
  ASSERT_EQ(trim.addToolCurve(second, OvArray<int>(), OvGeVector3d(0, 0, 1), 3), Vorn::eOK);
  EXPECT_NEAR(boxOf(second)[5], modelerResabs() * 1000, 1e-12);
  // The second step number counts the tools from 1, while the attribute on the faces counts them
  // from 0: this curve has 2 here and 1 below.
  EXPECT_EQ(SurfaceReevaluate::trimToolCalls()[1].stepB, 2u);
  OvArray<int64_t> values;
  modelerGetIntAttribsFromEntity(firstFace(second), "Vorn_Surf_Trim_Surfaces", values);
  ASSERT_EQ(values.length(), 1);
  EXPECT_EQ(values[0], 1);
}

TEST_F(SurfaceTrim, BadInputAndKernelRefusals) {
  OvModelerTrimSurface trim;
  EXPECT_EQ(trim.addBlankSurface(nullptr), Vorn::eInvalidInput);
  EXPECT_EQ(trim.addToolSurface(nullptr, OvDbSubentId()), Vorn::eInvalidInput);
  EXPECT_EQ(trim.addToolCurve(nullptr, OvArray<int>(), OvGeVector3d(0, 0, 1), 1), Vorn::eInvalidInput);
  // A refused blank is reported; its copy stays appended.
  standin::kernel::test::fail_next_call("QVR_TRIM_SHEET::add_blank_body", 1);
  EXPECT_EQ(trim.addBlankSurface(keep(square(0, 0, 1))), Vorn::eGeneralModelingFailure);
  // One report only: the three null arguments above are turned down without any, while a refusal
  // by the kernel is reported.
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].context, u"Unable to trim the surface.\n");
  EXPECT_TRUE(sbtest::record().reported[0].flag);
  ASSERT_EQ(trim.blankBodies().length(), 1);
  keep(trim.blankBodies()[0]);  // the trimmer does not hold it
  // A stage out of order.
  EXPECT_EQ(trim.stageTwo(), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(sbtest::record().reported.back().context, u"Unable to trim the sheet.\n");
  EXPECT_EQ(trim.stageOne(), Vorn::eGeneralModelingFailure);  // nothing to trim
}

TEST_F(SurfaceTrim, CopiesShareOneTrimReleasedByTheLast) {
  // The three rounds delete in the orders a b c, b c a and c a b, so each object is once the first
  // to go and once the last, which is the one that must release the trim.
  for (int order = 0; order < 3; ++order) {
    SCOPED_TRACE(order);
    auto* a = new OvModelerTrimSurface;
    ASSERT_EQ(a->addBlankSurface(keep(square(0, 0, 1))), Vorn::eOK);
    ASSERT_EQ(a->addToolSurface(keep(wall(0.5)), OvDbSubentId()), Vorn::eOK);
    auto* b = new OvModelerTrimSurface(*a);
    auto* c = new OvModelerTrimSurface;
    // Gives c a trim of its own before the assignment, which then has to release it before sharing
    // the one of a.
    ASSERT_EQ(c->addBlankSurface(keep(square(0, 0, 2))), Vorn::eOK);
    *c = *a;  // c's own trim goes here
    c->setPersNamingStepId(5);
    // Set through c and read through a: the objects share one state, so a change to one copy shows
    // in the others.
    EXPECT_EQ(a->persNamingStepId(), 5);
    EXPECT_EQ(b->stageOne(), Vorn::eOK);
    OvModelerTrimSurface* all[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) delete all[(k + order) % 3];
  }
}

// --- trimming ------------------------------------------------------------------------

TEST_F(SurfaceTrim, PlaneThroughTheMiddleTrimsThePickedHalf) {
  OvModelerTrimSurface trim;
  trim.setDeleteBlank(false);
  BODY* tool = keep(wall(0.5));
  ASSERT_EQ(trim.addBlankSurface(keep(square(0, 0, 1))), Vorn::eOK);
  ASSERT_EQ(trim.addToolSurface(tool, OvDbSubentId(OvDb::kFaceSubentType, 1)), Vorn::eOK);
  ASSERT_EQ(trim.stageOne(), Vorn::eOK);
  int blank = -1;
  OvArray<OvDbSurfaceTrimInfo> infos;
  ASSERT_EQ(pick(trim, 0.25, 0.5, blank, infos), Vorn::eOK);
  EXPECT_EQ(blank, 0);
  ASSERT_EQ(infos.length(), 1);
  EXPECT_EQ(infos[0].toolBody(), tool);
  // The face identifier handed in with the tool comes back with the pick, so the host can tell
  // which face of its tool did the cutting.
  EXPECT_EQ(infos[0].faceSubentId(), OvDbSubentId(OvDb::kFaceSubentType, 1));
  EXPECT_FALSE(infos[0].isCurveTool());
  ASSERT_EQ(trim.trimWithTrimInfo(infos), Vorn::eOK);
  OvArray<ENTITY*> left = finishAndTake(trim);
  ASSERT_EQ(left.length(), 1);
  EXPECT_NEAR(areaOf(left[0]), 0.5, 1e-9);
  EXPECT_GT(boxOf(static_cast<BODY*>(left[0]))[0], 0.5 - 1e-9);  // the half beyond the cut stays
  OvArray<EDGE*> edges;
  OvArray<OvArray<FACE*>> faces;
  ASSERT_EQ(trim.getTrimmedEdgesAndTrimmingFaces(edges, faces), Vorn::eOK);
  ASSERT_EQ(edges.length(), 1);
  EXPECT_NEAR(edgeLength(edges[0]), 1.0, 1e-9);
  EXPECT_EQ(edges[0]->owning_body(), left[0]);
  ASSERT_EQ(faces[0].length(), 1);
  // The cutting face belongs to the trim's copy of the tool. A caller has to go through the map to
  // reach its own body.
  EXPECT_EQ(trim.toolBodyMap().at(faces[0][0]->owning_body()), tool);
}

TEST_F(SurfaceTrim, SweptLineTrimsLikeThePlane) {
  OvModelerTrimSurface trim;
  trim.setDeleteBlank(false);
  ASSERT_EQ(trim.addBlankSurface(keep(square(0, 0, 1))), Vorn::eOK);
  BODY* curve = sbtest::polyline({position(0.5, -1, 0), position(0.5, 2, 0)});
  OvArray<int> indices;
  indices.append(0);
  ASSERT_EQ(trim.addToolCurve(curve, indices, OvGeVector3d(0, 0, 1), 1), Vorn::eOK);
  ASSERT_EQ(trim.stageOne(), Vorn::eOK);
  int blank = -1;
  OvArray<OvDbSurfaceTrimInfo> infos;
  ASSERT_EQ(pick(trim, 0.75, 0.5, blank, infos), Vorn::eOK);
  ASSERT_EQ(infos.length(), 1);
  // A tool made from a curve has no entry in the map, so the information names the swept body
  // itself and marks it as a curve tool.
  EXPECT_EQ(infos[0].toolBody(), curve);
  EXPECT_TRUE(infos[0].isCurveTool());
  EXPECT_EQ(infos[0].sweepVector().length(), 0.0);
  EXPECT_EQ(infos[0].faceSubentId(), OvDbSubentId());
  ASSERT_EQ(trim.trimWithTrimInfo(infos), Vorn::eOK);
  OvArray<ENTITY*> left = finishAndTake(trim);
  ASSERT_EQ(left.length(), 1);
  EXPECT_NEAR(areaOf(left[0]), 0.5, 1e-9);
  // The pick at x = 0.75 removes the right half, so the largest x left is 0.5.
  EXPECT_LT(boxOf(static_cast<BODY*>(left[0]))[3], 0.5 + 1e-9);
}

TEST_F(SurfaceTrim, TrimInfoOfOneTrimSelectsTheSameSideInAnother) {
  BODY* blank = keep(square(0, 0, 1));
  BODY* tool = keep(wall(0.25));
  OvArray<OvDbSurfaceTrimInfo> infos;
  {
    OvModelerTrimSurface first;
    ASSERT_EQ(first.addBlankSurface(blank), Vorn::eOK);
    ASSERT_EQ(first.addToolSurface(tool, OvDbSubentId()), Vorn::eOK);
    ASSERT_EQ(first.stageOne(), Vorn::eOK);
    int index = -1;
    // The information has to outlive the trim that made it, which ends with this block. It can,
    // because it names the host's tool and not the copy that belonged to that trim.
    ASSERT_EQ(pick(first, 0.1, 0.5, index, infos), Vorn::eOK);
  }
  OvModelerTrimSurface second;
  second.setDeleteBlank(false);
  ASSERT_EQ(second.addBlankSurface(blank), Vorn::eOK);
  ASSERT_EQ(second.addToolSurface(tool, OvDbSubentId()), Vorn::eOK);
  ASSERT_EQ(second.stageOne(), Vorn::eOK);
  // No pick is made in this trim. The stored tool and side alone choose the strip up to x = 0.25,
  // which leaves 0.75 of the square.
  ASSERT_EQ(second.trimWithTrimInfo(infos), Vorn::eOK);
  OvArray<ENTITY*> left = finishAndTake(second);
  ASSERT_EQ(left.length(), 1);
  EXPECT_NEAR(areaOf(left[0]), 0.75, 1e-9);
}

TEST_F(SurfaceTrim, GroupWithMatchingAndDifferingInformationStays) {
  OvModelerTrimSurface trim;
  trim.setDeleteBlank(false);
  BODY* a = keep(wall(0.3));
  BODY* b = keep(wall(0.7));
  ASSERT_EQ(trim.addBlankSurface(keep(square(0, 0, 1))), Vorn::eOK);
  ASSERT_EQ(trim.addToolSurface(a, OvDbSubentId()), Vorn::eOK);
  ASSERT_EQ(trim.addToolSurface(b, OvDbSubentId()), Vorn::eOK);
  ASSERT_EQ(trim.stageOne(), Vorn::eOK);
  int blank = -1;
  OvArray<OvDbSurfaceTrimInfo> infos;
  ASSERT_EQ(pick(trim, 0.5, 0.5, blank, infos), Vorn::eOK);  // the middle strip
  // The middle strip touches both walls, so the pick gives one piece of information for each of
  // them.
  ASSERT_EQ(infos.length(), 2);
  // The middle strip matches a but not b (b's side flipped): it stays, and
  // only the strip beyond b goes.
  for (int i = 0; i < 2; ++i)
    if (infos[i].toolBody() == b)
      infos[i].setTrimInfo(b,
                           infos[i].relation() == OvDbSurfaceTrimInfo::InsideTool ? OvDbSurfaceTrimInfo::OutsideTool
                                                                                   : OvDbSurfaceTrimInfo::InsideTool,
                           OvDbSubentId());
  ASSERT_EQ(trim.trimWithTrimInfo(infos), Vorn::eOK);
  OvArray<ENTITY*> left = finishAndTake(trim);
  ASSERT_EQ(left.length(), 1);
  // The walls make strips 0.3, 0.4 and 0.3 wide. Only the last one goes, leaving 0.3 + 0.4 = 0.7.
  EXPECT_NEAR(areaOf(left[0]), 0.7, 1e-9);
}

TEST_F(SurfaceTrim, ToolAlongSeveralCoedgesGivesOneTrimInfo) {
  BODY* strips = nullptr;
  ASSERT_TRUE(qvr_make_body_from_mesh(TwoStrips(), strips, 0, nullptr, 0, nullptr).ok());
  keep(strips);
  ASSERT_NEAR(areaOf(strips), 1.0, 1e-9);
  OvModelerTrimSurface trim;
  trim.setDeleteBlank(false);
  BODY* tool = keep(wall(0.5));
  ASSERT_EQ(trim.addBlankSurface(strips), Vorn::eOK);
  ASSERT_EQ(trim.addToolSurface(tool, OvDbSubentId()), Vorn::eOK);
  ASSERT_EQ(trim.stageOne(), Vorn::eOK);
  int blank = -1;
  OvArray<OvDbSurfaceTrimInfo> infos;
  ASSERT_EQ(pick(trim, 0.25, 0.75, blank, infos), Vorn::eOK);
  // The cut crosses both faces of the blank, so the picked half meets the tool along two coedges.
  // They lead to the same tool and must be gathered into one entry.
  ASSERT_EQ(infos.length(), 1);
  EXPECT_EQ(infos[0].toolBody(), tool);
  ASSERT_EQ(trim.trimWithTrimInfo(infos), Vorn::eOK);
  OvArray<ENTITY*> left = finishAndTake(trim);
  ASSERT_EQ(left.length(), 1);
  EXPECT_NEAR(areaOf(left[0]), 0.5, 1e-9);
  OvArray<EDGE*> edges;
  OvArray<OvArray<FACE*>> faces;
  ASSERT_EQ(trim.getTrimmedEdgesAndTrimmingFaces(edges, faces), Vorn::eOK);
  // The cut, in one or two edges (stage two may merge them, both tags then
  // leading to the merged edge).
  ASSERT_FALSE(edges.isEmpty());
  double length = 0;
  for (int i = 0; i < edges.length(); ++i) {
    EXPECT_NEAR(edges[i]->start()->geometry()->coords().x(), 0.5, 1e-9);
    // The search starts just after i, so an edge listed more than once is added only at its last
    // place. Without this a merged edge would count twice and the sum would be 2 instead of 1.
    if (!edges.contains(edges[i], i + 1)) length += edgeLength(edges[i]);
  }
  EXPECT_NEAR(length, 1.0, 1e-9);
}

TEST_F(SurfaceTrim, AutoExtendedToolLeadsBackToTheHostsTool) {
  // The wall spans 0.4 to 0.6 in both y and z, so it does not even reach the square at z = 0. Any
  // cut must come from the extension.
  BODY* tool = keep(wall(0.5, 0.4, 0.6));  // ends inside the square
  OvArray<ENTITY*> left = trimSquareByExtendedTool(tool, 0.75, 0.5, true);
  ASSERT_EQ(left.length(), 1);
  EXPECT_NEAR(areaOf(left[0]), 0.5, 1e-9);
  EXPECT_LT(boxOf(static_cast<BODY*>(left[0]))[3], 0.5 + 1e-9);
}

TEST_F(SurfaceTrim, ExtendedToolOfSeveralFacesLeadsBackToTheHostsTool) {
  BODY* tool = nullptr;
  ASSERT_TRUE(qvr_make_body_from_mesh(LTool(), tool, 0, nullptr, 0, nullptr).ok());
  keep(tool);
  // With several faces the test does not ask whether the key of the map is the extended body, only
  // that its one entry leads to the host's tool.
  OvArray<ENTITY*> left = trimSquareByExtendedTool(tool, 0.75, 0.25, false);
  ASSERT_EQ(left.length(), 1);
  // The information names the first face met (one of the two extended
  // planes): every quarter on the picked side of it goes, whatever lies
  // along the other, so the half across that plane is left.
  EXPECT_NEAR(areaOf(left[0]), 0.5, 1e-9);
  const std::vector<double> box = boxOf(static_cast<BODY*>(left[0]));
  // Which of the two planes comes first is left open, so either result is accepted: nothing beyond
  // x = 0.5, or nothing below y = 0.5. Both leave an area of 0.5.
  EXPECT_TRUE(box[3] < 0.5 + 1e-9 || box[1] > 0.5 - 1e-9) << box[0] << " " << box[1] << " " << box[3] << " " << box[4];
}

TEST_F(SurfaceTrim, ToolLyingOnTheBlankGivesNoTrimInfo) {
  OvModelerTrimSurface trim;
  ASSERT_EQ(trim.addBlankSurface(keep(square(0, 0, 1))), Vorn::eOK);
  // This square covers x from 0.5 to 3.5 in the plane of the blank. The two overlap without one
  // passing through the other, so there is no inside or outside to report.
  ASSERT_EQ(trim.addToolSurface(keep(square(0.5, -1, 3)), OvDbSubentId()), Vorn::eOK);  // in the blank's plane
  ASSERT_EQ(trim.stageOne(), Vorn::eOK);
  int blank = -1;
  OvArray<OvDbSurfaceTrimInfo> infos;
  // The pick itself succeeds and names the blank. A caller must therefore look at the length of
  // the information, not only at the status.
  ASSERT_EQ(pick(trim, 0.25, 0.5, blank, infos), Vorn::eOK);
  EXPECT_EQ(blank, 0);
  EXPECT_TRUE(infos.isEmpty());
}

TEST_F(SurfaceTrim, KernelFailuresDuringTheTrimAreReported) {
  struct Case {
    const char* failing;
    // The statuses expected from stage one and from the trim after it. For the failing
    // get_new_tool_bodies both are eOK: that error is reported, but the trim goes on and half of
    // the square is left.
    Vorn::ErrorStatus stageOne, trim;
    const char16_t* context;
    double areaLeft;
  };
  const Case cases[] = {
      // The trim after a failed stage one is refused too.
      {"QVR_TRIM_SHEET::trim_stage_one", Vorn::eGeneralModelingFailure, Vorn::eGeneralModelingFailure,
       u"Unable to trim the surface.\n", 1.0},
      {"QVR_TRIM_SHEET::get_new_tool_bodies", Vorn::eOK, Vorn::eOK, u"Unable to m_qvrTrimSurface the surface.\n", 0.5},
      {"QVR_TRIM_SHEET::set_group_to_remove", Vorn::eOK, Vorn::eGeneralModelingFailure,
       u"Unable to trim the surface.\n", 1.0},
      {"QVR_TRIM_SHEET::remove_marked_groups", Vorn::eOK, Vorn::eGeneralModelingFailure,
       u"Unable to trim the surface.\n", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    // Emptied for each case, since the check below reads the first report.
    sbtest::record().reported.clear();
    OvModelerTrimSurface trim;
    trim.setDeleteBlank(false);
    BODY* tool = keep(wall(0.5));
    ASSERT_EQ(trim.addBlankSurface(keep(square(0, 0, 1))), Vorn::eOK);
    ASSERT_EQ(trim.addToolSurface(tool, OvDbSubentId()), Vorn::eOK);
    OvArray<OvDbSurfaceTrimInfo> infos;
    OvDbSurfaceTrimInfo info;
    // Built by hand instead of picked, because the case with a failing stage one has no pieces to
    // pick from.
    info.setTrimInfo(tool, OvDbSurfaceTrimInfo::InsideTool, OvDbSubentId());
    infos.append(info);
    standin::kernel::test::fail_next_call(c.failing, 1);
    EXPECT_EQ(trim.stageOne(), c.stageOne);
    EXPECT_EQ(trim.trimWithTrimInfo(infos), c.trim);
    ASSERT_FALSE(sbtest::record().reported.empty());
    EXPECT_EQ(sbtest::record().reported[0].context, c.context);
    OvArray<ENTITY*> blanks;
    // Taken without the last stages. A trim that failed must still give its blank back whole, with
    // an area of 1.
    ASSERT_EQ(trim.getNewBlankBodies(blanks), Vorn::eOK);
    ASSERT_EQ(blanks.length(), 1);
    keep(static_cast<BODY*>(blanks[0]));
    EXPECT_NEAR(areaOf(blanks[0]), c.areaLeft, 1e-9);
    standin::kernel::test::reset();
  }
}

TEST_F(SurfaceTrim, PicksThatCannotTrim) {
  OvModelerTrimSurface trim;
  ASSERT_EQ(trim.addBlankSurface(keep(square(0, 0, 1))), Vorn::eOK);          // cut in two
  ASSERT_EQ(trim.addBlankSurface(keep(square(0, 0, 1, 1))), Vorn::eOK);       // above it, cut too
  ASSERT_EQ(trim.addBlankSurface(keep(square(2, 0, 1))), Vorn::eOK);          // one face along a tool
  ASSERT_EQ(trim.addToolSurface(keep(wall(0.5)), OvDbSubentId()), Vorn::eOK);
  ASSERT_EQ(trim.addToolSurface(keep(wall(2)), OvDbSubentId()), Vorn::eOK);
  ASSERT_EQ(trim.stageOne(), Vorn::eOK);
  int blank = 7;
  OvArray<OvDbSurfaceTrimInfo> infos;
  EXPECT_EQ(static_cast<int>(pick(trim, 9, 9, blank, infos)), kTrimNothingToTrim);  // a miss
  // The starting value of 7 shows that a miss sets the index to -1 and does not leave the old one.
  EXPECT_EQ(blank, -1);
  EXPECT_TRUE(infos.isEmpty());
  // The point is on the third sheet. The wall at x = 2 only runs along its border and does not
  // divide it, so there is no piece that could go.
  EXPECT_EQ(static_cast<int>(pick(trim, 2.5, 0.5, blank, infos)), kTrimFaceNotTrimmable);
  // The nearer of two faces along the ray is picked.
  ASSERT_EQ(pick(trim, 0.25, 0.5, blank, infos), Vorn::eOK);
  EXPECT_EQ(blank, 1);
  ASSERT_EQ(pick(trim, 0.25, 0.5, blank, infos, -5), Vorn::eOK);
  EXPECT_EQ(blank, 0);
  ASSERT_EQ(infos.length(), 1);
}

TEST_F(SurfaceTrim, OneGroupTrimsNothing) {
  OvModelerTrimSurface trim;
  trim.setDeleteBlank(false);
  // The wall at x = 5 lies far from the square, so the blank stays in one piece.
  BODY* tool = keep(wall(5));
  ASSERT_EQ(trim.addBlankSurface(keep(square(0, 0, 1))), Vorn::eOK);
  ASSERT_EQ(trim.addToolSurface(tool, OvDbSubentId()), Vorn::eOK);
  ASSERT_EQ(trim.stageOne(), Vorn::eOK);
  OvArray<OvDbSurfaceTrimInfo> infos(1);
  OvDbSurfaceTrimInfo info;
  info.setTrimInfo(tool, OvDbSurfaceTrimInfo::InsideTool, OvDbSubentId());
  infos.append(info);
  // Having nothing to trim is an answer with a code of its own, not an error: no report is made,
  // and the later stages still run and give the whole square back.
  EXPECT_EQ(static_cast<int>(trim.trimWithTrimInfo(infos)), kTrimNothingToTrim);
  EXPECT_TRUE(sbtest::record().reported.empty());
  OvArray<ENTITY*> left = finishAndTake(trim);
  ASSERT_EQ(left.length(), 1);
  EXPECT_NEAR(areaOf(left[0]), 1.0, 1e-9);
}

TEST_F(SurfaceTrim, TrimmedEdgeWithoutItsTagDropsOut) {
  OvModelerTrimSurface trim;
  trim.setDeleteBlank(false);
  ASSERT_EQ(trim.addBlankSurface(keep(square(0, 0, 1))), Vorn::eOK);
  ASSERT_EQ(trim.addToolSurface(keep(wall(0.5)), OvDbSubentId()), Vorn::eOK);
  ASSERT_EQ(trim.stageOne(), Vorn::eOK);
  int blank = -1;
  OvArray<OvDbSurfaceTrimInfo> infos;
  ASSERT_EQ(pick(trim, 0.25, 0.5, blank, infos), Vorn::eOK);
  ASSERT_EQ(trim.trimWithTrimInfo(infos), Vorn::eOK);
  OvArray<ENTITY*> left = finishAndTake(trim);
  ASSERT_EQ(left.length(), 1);
  // The trimmed edges are found again by this attribute on the finished blank, so it has to
  // survive stage two and finish. Once it is gone the query still succeeds, but both arrays, which
  // run in parallel, are empty.
  modelerRemoveIntAttribsFromBody(static_cast<BODY*>(left[0]), "Vorn_Surf_Trimmed_Edge");
  OvArray<EDGE*> edges;
  OvArray<OvArray<FACE*>> faces;
  ASSERT_EQ(trim.getTrimmedEdgesAndTrimmingFaces(edges, faces), Vorn::eOK);
  EXPECT_TRUE(edges.isEmpty());
  EXPECT_TRUE(faces.isEmpty());
}

}  // namespace
