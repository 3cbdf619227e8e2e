// Extension of sheets across free boundary edges: the edge-chain check, the
// mode bits, the areas the new faces add, and failures that change nothing.
#include <cmath>
#include <limits>
#include <string>

#include "solidbridge/modlextendsheet.h"
#include "solidbridge/tests/sheet_fixture.h"
#include "standin/kernel/operations/testing_sheets.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
namespace kt = standin::kernel::test;

// Sheets are built from side length a and extended by distance d. Edges are looked up by their
// midpoints, so a test names a side by where it lies and does not rely on the kernel's edge order.
class ExtendSurface : public SheetTest {
 protected:
  static constexpr double a = 2, d = 0.5;
  BODY* square() { return sheet({{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0}}); }
  // The square's sides by name.
  EDGE* bottom(BODY* b) { return edgeWithMid(b, position(a / 2, 0, 0)); }
  EDGE* right(BODY* b) { return edgeWithMid(b, position(a, a / 2, 0)); }
  EDGE* top(BODY* b) { return edgeWithMid(b, position(a / 2, a, 0)); }
  EDGE* left(BODY* b) { return edgeWithMid(b, position(0, a / 2, 0)); }
  // The extension calls take edges as untyped pointers; a null is passed through as it is, which
  // the null-entry case relies on.
  static OvArray<void*> list(std::initializer_list<EDGE*> edges) {
    OvArray<void*> out;
    for (EDGE* e : edges) out.append(e);
    return out;
  }
};

TEST_F(ExtendSurface, EdgesMustBeFreeAndFormOneChain) {
  BODY* s = square();
  struct Case {
    const char* what;
    OvArray<void*> edges;
    Vorn::ErrorStatus expected;
  };
  // The order of the edges is that of the list, and a closed loop counts as one chain just like an
  // open run of sides.
  const Case cases[] = {
      {"opposite sides do not touch", list({bottom(s), top(s)}), kExtendEdgesNotOneChain},
      {"two sides meeting at a corner", list({bottom(s), right(s)}), Vorn::eOK},
      {"all four sides, a closed loop", list({bottom(s), right(s), top(s), left(s)}), Vorn::eOK},
      {"a null entry", list({bottom(s), nullptr}), kExtendEdgeNotFree},
  };
  for (const Case& c : cases) EXPECT_EQ(checkExtendEdgeChain(c.edges), c.expected) << c.what;

  // Once extended, the bottom edge lies between two faces.
  OvArray<void*> edges = list({bottom(s)});
  BODY* newFaces = nullptr;
  ASSERT_EQ(modelerExtendSurface(s, edges, d, 0, newFaces), Vorn::eOK);
  const double extended = area(s);
  // The list still holds the bottom edge, which now borders the old face and the new one and so is
  // no longer free. The refusal must also leave the area alone.
  EXPECT_EQ(modelerExtendSurface(s, edges, d, 0, newFaces), kExtendEdgeNotFree);
  EXPECT_EQ(newFaces, nullptr);
  EXPECT_NEAR(area(s), extended, 1e-9);
  // The left and right sides share no corner, so the full call gives the same status as the
  // separate chain check.
  OvArray<void*> apart = list({left(s), right(s)});
  EXPECT_EQ(modelerExtendSurface(s, apart, d, 0, newFaces), kExtendEdgesNotOneChain);
}

TEST_F(ExtendSurface, ModeBitsChooseTheKernelModeTheSideTypeAndTheNewFaces) {
  struct Case {
    int mode, kernelMode, sideType;
    bool newFaces;
  };
  // Bit 0 sets the side type. Without bits 1 and 2 the kernel mode is 2; bit 1 alone makes it 1
  // and asks for the new faces; bits 1 and 2 together (6) make it 0 and return no faces.
  const Case cases[] = {{0, 2, 0, false}, {1, 2, 1, false}, {2, 1, 0, true}, {3, 1, 1, true}, {6, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    // Extension changes the sheet in place, so each mode needs a fresh square.
    BODY* s = square();
    OvArray<void*> edges = list({bottom(s)});
    BODY* newFaces = nullptr;
    ASSERT_EQ(modelerExtendSurface(s, edges, d, c.mode, newFaces), Vorn::eOK);
    const kt::sheet_extension_settings used = kt::last_sheet_extension();
    EXPECT_EQ(used.mode, c.kernelMode);
    EXPECT_EQ(used.side_type, c.sideType);
    EXPECT_EQ(used.distance, d);
    EXPECT_EQ(faceCount(s), 2);
    // With a = 2 and d = 0.5 the square of area 4 grows by a strip of 1 to 5.
    EXPECT_NEAR(area(s), a * (a + d), 1e-6);
    ASSERT_EQ(newFaces != nullptr, c.newFaces);
    // Modes 0, 1 and 6 rightly return no body, so there is nothing further to measure.
    if (!newFaces) continue;
    // The new faces come as a body of their own, while the sheet still counts two faces, so it has
    // to be kept separately.
    keep(newFaces);
    EXPECT_EQ(faceCount(newFaces), 1);
    EXPECT_NEAR(area(newFaces), a * d, 1e-6);
    // The strip lies beyond the bottom edge, in the square's plane.
    EXPECT_NEAR(newFaces->bound().low().y(), -d, 1e-6);
    EXPECT_NEAR(newFaces->bound().high().y(), 0, 1e-6);
    EXPECT_NEAR(newFaces->bound().high().z(), 0, 1e-6);
  }
  EXPECT_EQ(reports(), 0u);
}

TEST_F(ExtendSurface, AClosedLoopGrowsAStripOnEverySide) {
  BODY* s = square();
  OvArray<void*> edges = list({bottom(s), right(s), top(s), left(s)});
  BODY* newFaces = nullptr;
  ASSERT_EQ(modelerExtendSurface(s, edges, d, 2, newFaces), Vorn::eOK);
  ASSERT_NE(newFaces, nullptr);
  keep(newFaces);
  EXPECT_EQ(faceCount(s), 5);
  // Four strips of 2 by 0.5 add 4 to the square's 4, giving 8. The corners stay open: filling them
  // would give a 3 by 3 square of area 9.
  EXPECT_NEAR(area(s), a * a + 4 * a * d, 1e-6);
  EXPECT_EQ(faceCount(newFaces), 4);
  EXPECT_NEAR(area(newFaces), 4 * a * d, 1e-6);
}

TEST_F(ExtendSurface, ACylinderContinuesAlongItsAxis) {
  // Mode 0 continues the cylinder itself; mode 6 a B-spline meeting it with
  // continuous tangents, the same up to its approximation.
  for (int mode : {0, 6}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    FACE* side = curvedFace(cylinder());
    BODY* tube = nullptr;
    ASSERT_TRUE(api_sheet_from_ff(1, &side, tube).ok());
    keep(tube);
    // The sheet keeps the side face's seam; the rims are closed circles.
    ENTITY_LIST all;
    api_get_edges(tube, all);
    OvArray<void*> edges;
    for (int i = 0; i < all.count(); ++i) {
      EDGE* e = static_cast<EDGE*>(all[i]);
      // A rim starts and ends at the same vertex, while the seam runs between two. The length test
      // takes only the first rim, so the tube grows at one end.
      if (e->start() == e->end() && edges.length() == 0) edges.append(e);
    }
    ASSERT_EQ(edges.length(), 1);
    BODY* newFaces = nullptr;
    ASSERT_EQ(modelerExtendSurface(tube, edges, d, mode, newFaces), Vorn::eOK);
    EXPECT_EQ(newFaces, nullptr);
    // Radius 1 and height 2 + 0.5 give 5 pi, about 15.7. Mode 6 gets the wider tolerance because
    // its B-spline only approximates the cylinder.
    EXPECT_NEAR(area(tube), 2 * kPi * 1 * (2 + d), mode == 0 ? 1e-6 : 1e-3);
  }
}

TEST_F(ExtendSurface, ASplinePatchIsContinuedByTheDistance) {
  // The patch spans x from 0 to 1 along u and y from 0 to 1 along v, gently
  // curved in z; it goes on across its edge at u = 1.
  for (int mode : {0, 2, 6}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    BODY* patch = splinePatch();
    const double before = area(patch);
    ENTITY_LIST all;
    api_get_edges(patch, all);
    OvArray<void*> edges;
    for (int i = 0; i < all.count(); ++i)
      if (std::fabs(static_cast<EDGE*>(all[i])->mid_pos().x() - 1) < 1e-9) edges.append(all[i]);
    ASSERT_EQ(edges.length(), 1);
    // Taken before the extension, as the point from which the distance is measured.
    const position edgeMid = static_cast<EDGE*>(edges[0])->mid_pos();
    BODY* newFaces = nullptr;
    ASSERT_EQ(modelerExtendSurface(patch, edges, d, mode, newFaces), Vorn::eOK);
    if (newFaces) keep(newFaces);
    EXPECT_EQ(faceCount(patch), 2);
    // The far side of the new face lies the distance (as a chord) beyond the edge.
    api_get_edges(patch, all);
    const EDGE* far = nullptr;
    for (int i = 0; i < all.count(); ++i)
      if (static_cast<EDGE*>(all[i])->mid_pos().x() > 1 + d / 2) far = static_cast<EDGE*>(all[i]);
    // Fatal, because the edge is dereferenced next. The limit of 1.25 in the search keeps out the
    // original edge at x = 1.
    ASSERT_NE(far, nullptr);
    EXPECT_NEAR((far->mid_pos() - edgeMid).len(), d, 1e-6);
    // A strip of width 1 reaching that far, a little larger for its curving.
    EXPECT_GT(area(patch) - before, d);
    // With d = 0.5 the added area has to lie between 0.5 and 0.6.
    EXPECT_LT(area(patch) - before, 1.2 * d);
  }
}

TEST_F(ExtendSurface, AFailedExtensionReportsOnceAndLeavesTheSheet) {
  struct Case {
    const char* what;
    // Picks the triangle's sloping side, with midpoint (1, 1), in place of the bottom one.
    bool slanted;
    double distance;
    bool injected;
  };
  const Case cases[] = {
      {"an edge that is no iso-line", true, d, false},
      {"a distance that is not a number", false, std::numeric_limits<double>::quiet_NaN(), false},
      {"a negative distance", false, -d, false},
      {"a kernel failure", false, d, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A triangle is used because the square has no sloping side to offer.
    BODY* s = sheet({{0, 0, 0}, {a, 0, 0}, {0, a, 0}});
    const double before = area(s);
    OvArray<void*> edges =
        list({c.slanted ? edgeWithMid(s, position(a / 2, a / 2, 0)) : edgeWithMid(s, position(a / 2, 0, 0))});
    ASSERT_NE(edges[0], nullptr);
    // Only this row needs an injected failure; the others must fail because of their own input.
    if (c.injected) kt::fail_next_call("QVR_LEGACY::EXTEND_SHEET_ADVANCED::extend_edges", 1);
    // Reports pile up over the rows, so each row is measured against the count just before its
    // call.
    const size_t reported = reports();
    BODY* newFaces = nullptr;
    // Mode 2 would return the new faces on success, so a null pointer here shows that a failure
    // hands out nothing.
    EXPECT_EQ(modelerExtendSurface(s, edges, c.distance, 2, newFaces), Vorn::eGeneralModelingFailure);
    EXPECT_EQ(newFaces, nullptr);
    ASSERT_EQ(reports(), reported + 1);
    const sbtest::Reported& r = sbtest::record().reported.back();
    EXPECT_EQ(r.context, u"Cannot extend edges.\n");
    EXPECT_FALSE(r.flag);
    EXPECT_EQ(r.file, u"modlintf.cpp");
    EXPECT_EQ(faceCount(s), 1);
    // Face count and area together show that no half-finished extension stays on the sheet.
    EXPECT_NEAR(area(s), before, 1e-9);
  }
}

TEST_F(ExtendSurface, BadInputIsRefusedBeforeAnyKernelWork) {
  BODY* s = square();
  OvArray<void*> edges = list({bottom(s)});
  // The address only serves as a non-null start value and is never dereferenced here.
  BODY* newFaces = reinterpret_cast<BODY*>(&edges);  // not left as it was
  EXPECT_EQ(modelerExtendSurface(nullptr, edges, d, 0, newFaces), Vorn::eInvalidInput);
  // Recording starts after the null-sheet call, so the list below covers only the refused mode.
  kt::record_calls(true);
  EXPECT_EQ(modelerExtendSurface(s, edges, d, -1, newFaces), Vorn::eNotApplicable);
  EXPECT_EQ(newFaces, nullptr);
  // Matching a part of the name catches any call on the sheet extension classes, whichever member
  // it is.
  for (const std::string& call : kt::recorded_calls()) EXPECT_EQ(call.find("EXTEND_SHEET"), std::string::npos) << call;
  EXPECT_EQ(faceCount(s), 1);
  EXPECT_NEAR(area(s), a * a, 1e-9);
  // Refused input is told by the status alone, unlike a failed extension, which also makes a
  // report.
  EXPECT_EQ(reports(), 0u);
}

}  // namespace
