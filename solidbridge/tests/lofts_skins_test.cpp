// Lofts and skins: the route the options choose, the solids they make, the
// guides and path, the interface deleted once whatever happens, and the
// older exports that make nothing.
#include <cmath>

#include "solidbridge/tests/loft_fixture.h"

namespace {
using standin::kernel::test::fail_next_call;
using standin::kernel::test::live_skin_interfaces;
using standin::kernel::test::record_calls;

constexpr int kNotSupported = 1507;  // the kernel's topology module, code 7

class LoftsSkins : public LoftTest {
 protected:
  Vorn::ErrorStatus skin(OvArray<void*> curves, OvArray<void*> guides, ENTITY* path, bool solid,
                         OvDbLoftOptions options) {
    BODY* result = nullptr;
    record_calls(true);
    const Vorn::ErrorStatus status = modelerSkinCurves(curves, guides, path, solid, options, result);
    record_calls(false);
    made = keep(result);
    return status;
  }
  static OvDbLoftOptions withNormal(int normal, bool ruled = false) {
    OvDbLoftOptions o;
    o.setNormal(normal);
    o.setRuled(ruled);
    return o;
  }
  BODY* made = nullptr;
};

TEST_F(LoftsSkins, TheOptionsChooseTheSkinningOrLoftingInterface) {
  BODY* path = polyline({position(0, 0, 0), position(0, 0, 2)});
  struct Case {
    int curves;
    bool ruled, withPath;
    int normal;
    const char* creator;
    bool ruledSkin;
  } cases[] = {
      {3, true, false, 0, "api_create_si", true},   // ruled through three
      {2, true, false, 0, "api_create_li", false},  // two curves are never a ruled skin
      {3, true, true, 0, "api_create_li", false},   // nor with a path
      {2, false, false, 0, "api_create_li", false},
      {2, false, false, 5, "api_create_si", false},  // draft angles
      {2, false, false, 1, "api_create_si", false},  // end normals
      {2, false, false, 7, "api_create_si", false},  // any other option: all normals
      {2, false, true, 5, "api_create_li", false},   // a path always lofts
      {2, false, true, 3, "api_create_li", false},
  };
  for (const Case& c : cases) {
    OvArray<void*> curves;
    for (int i = 0; i < c.curves; ++i) curves.append(square(1, i));
    skin(curves, OvArray<void*>(), c.withPath ? path : nullptr, true, withNormal(c.normal, c.ruled));
    EXPECT_EQ(callsOf(c.creator), 1) << c.curves << " " << c.normal;
    EXPECT_EQ(callsOf(c.creator == std::string("api_create_si") ? "api_create_li" : "api_create_si"), 0);
    if (called("api_build_body_sli")) {
      EXPECT_EQ(lastBuild().ruled, c.ruledSkin);
    }
    EXPECT_EQ(called("api_set_centerline_sli"), c.withPath);
    EXPECT_EQ(live_skin_interfaces(), 0);
  }
}

TEST_F(LoftsSkins, SquaresLoftIntoAFrustumAndASquareToAPointIntoAPyramid) {
  const double a = 2, b = 1, h = 3;
  OvDbLoftOptions options;
  options.setPeriodic(false);
  options.setVirtualGuide(true);
  ASSERT_EQ(skin(wires({square(a, 0), square(b, h)}), OvArray<void*>(), nullptr, true, options), Vorn::eOK);
  ASSERT_NE(made, nullptr);
  EXPECT_NEAR(sbtest::volume(made), h * (a * a + a * b + b * b) / 3, 1e-4);
  EXPECT_TRUE(lastBuild().solid);
  EXPECT_TRUE(lastBuild().virtual_guides);  // kept, though it shapes nothing
  EXPECT_TRUE(sbtest::record().reported.empty());

  // The point needs the loft class: a point section, no path, rule or normal.
  BODY* result = nullptr;
  record_calls(true);
  ASSERT_EQ(modelerLoftProfiles(list({profile(square(a, 0)), pointProfile(position(0, 0, h))}), list({}), nullptr,
                                true, options, result),
            Vorn::eOK);
  record_calls(false);
  keep(result);
  EXPECT_TRUE(called("QVR_LOFT::build_body"));
  EXPECT_NEAR(sbtest::volume(result), a * a * h / 3, 1e-4);

  // With FirstNormal the same set takes the skin route, where this kernel
  // makes no normals with a point section.
  options.setNormal(OvDbLoftOptions::kFirstNormal);
  record_calls(true);
  EXPECT_EQ(modelerLoftProfiles(list({profile(square(a, 0)), pointProfile(position(0, 0, h))}), list({}), nullptr,
                                true, options, result),
            Vorn::eGeneralModelingFailure);
  record_calls(false);
  EXPECT_EQ(result, nullptr);
  EXPECT_TRUE(called("api_create_si"));
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].code, kNotSupported);
  EXPECT_EQ(sbtest::record().reported[0].file, u"modlintf.cpp");
}

TEST_F(LoftsSkins, EndNormalsGiveASolidLeavingAndMeetingTheSquaresSquarely) {
  // Squares of side 2 at z = 0 and 1 at z = 3: with both ends' normals the
  // solid's sides leave and meet the squares along z, so it holds more than
  // the frustum between them; with none it is that frustum.
  const double a = 2, b = 1, h = 3;
  const double frustum = h * (a * a + a * b + b * b) / 3;
  for (const int normal : {static_cast<int>(OvDbLoftOptions::kEndsNormal), static_cast<int>(OvDbLoftOptions::kFirstNormal)}) {
    sbtest::record().reported.clear();
    ASSERT_EQ(skin(wires({square(a, 0), square(b, h)}), OvArray<void*>(), nullptr, true, withNormal(normal)),
              Vorn::eOK)
        << normal;
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(sbtest::record().reported.empty());
    ENTITY_LIST faces;
    ASSERT_TRUE(api_get_faces(made, faces).ok());
    EXPECT_EQ(faces.count(), 6) << normal;  // four sides and two caps
    EXPECT_GT(sbtest::volume(made), frustum + 1e-3) << normal;
    EXPECT_LT(sbtest::volume(made), a * a * h) << normal;
  }
}

TEST_F(LoftsSkins, TheInterfaceIsDeletedOnceOnEveryPath) {
  BODY* path = polyline({position(0, 0, 0), position(0, 0, 2)});
  struct Case {
    const char* fault;  // an api function made to fail, or null
    int normal;
    bool withPath;
    Vorn::ErrorStatus status;
    int deletes;
  } cases[] = {
      {nullptr, 0, false, Vorn::eOK, 1},
      {nullptr, 0, true, Vorn::eOK, 1},
      {nullptr, 5, false, Vorn::eGeneralModelingFailure, 1},  // a failed creation still hands one out
      {"api_create_li", 0, false, Vorn::eGeneralModelingFailure, 0},  // none made
      {"api_set_centerline_sli", 0, true, Vorn::eGeneralModelingFailure, 1},
      {"api_build_body_sli", 0, false, Vorn::eGeneralModelingFailure, 1},
  };
  for (const Case& c : cases) {
    sbtest::record().reported.clear();
    if (c.fault) fail_next_call(c.fault, kNotSupported);
    EXPECT_EQ(skin(wires({square(1, 0), square(1, 2)}), OvArray<void*>(), c.withPath ? path : nullptr, true,
                   withNormal(c.normal)),
              c.status)
        << (c.fault ? c.fault : "none") << " " << c.normal;
    EXPECT_EQ(callsOf("api_delete_sli"), c.deletes) << (c.fault ? c.fault : "none");
    EXPECT_EQ(live_skin_interfaces(), 0);
    EXPECT_EQ(made != nullptr, c.status == Vorn::eOK);
    // A failure is reported once, except when no interface came at all.
    EXPECT_EQ(sbtest::record().reported.size(), c.status == Vorn::eOK || c.deletes == 0 ? 0u : 1u);
  }
}

TEST_F(LoftsSkins, WithAPathAGuideThatCannotBeAddedDoesNotStopTheSkin) {
  // Two unit squares up a straight path, guided by a line along a corner;
  // the second guide is one too many for this kernel.
  BODY* path = polyline({position(0, 0, 0), position(0, 0, 2)});
  BODY* guide = polyline({position(0.5, 0.5, 0), position(0.5, 0.5, 2)});
  BODY* extra = polyline({position(-0.5, 0.5, 0), position(-0.5, 0.5, 2)});
  ASSERT_EQ(skin(wires({square(1, 0), square(1, 2)}), wires({guide, extra}), path, true, OvDbLoftOptions()),
            Vorn::eOK);
  EXPECT_EQ(callsOf("api_add_guide_curve_sli"), 2);
  EXPECT_EQ(lastBuild().guides, 1);
  EXPECT_TRUE(lastBuild().centerline);
  EXPECT_NEAR(sbtest::volume(made), 2.0, 1e-3);
  EXPECT_TRUE(sbtest::record().reported.empty());

  // Without a path the guide's failure stops it: reported once.
  ASSERT_EQ(skin(wires({square(1, 0), square(1, 2)}), wires({guide, extra}), nullptr, true, OvDbLoftOptions()),
            Vorn::eGeneralModelingFailure);
  EXPECT_EQ(callsOf("api_delete_sli"), 1);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].code, kNotSupported);
}

TEST_F(LoftsSkins, ClosedLoftsOfSheetEdgesSetNoEndConditions) {
  BODY* left = sheet(0);
  BODY* right = sheet(2);
  OvDbLoftOptions options;
  for (bool closed : {false, true}) {
    options.setClosed(closed);
    BODY* result = nullptr;
    record_calls(true);
    modelerLoftProfiles(list({profile(edgeAtX(left, 1), 1), profile(edgeAtX(right, 2), 2)}), list({}), nullptr,
                        false, options, result);
    record_calls(false);
    keep(result);
    EXPECT_EQ(callsOf("QVR_LOFT::set_boundary_smooth"), closed ? 0 : 2);
    if (!closed) {
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(lastBuild().end_continuity[0], 1);
      EXPECT_EQ(lastBuild().end_continuity[1], 2);
      EXPECT_NEAR(area(result), 1.0, 1e-3);  // the flat gap between the sheets
    }
  }
}

TEST_F(LoftsSkins, BadSectionsGiveAFailureAndLeaveNothing) {
  OvDbLoftOptions options;
  BODY* result = nullptr;
  // A null curve: the coedge-list message, no interface.
  OvArray<void*> curves = wires({square(1, 0)});
  curves.append(nullptr);
  EXPECT_EQ(skin(curves, OvArray<void*>(), nullptr, true, options), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(sbtest::printedText(), u"\nFailed to initialize coedge list.\n\n");
  EXPECT_EQ(callsOf("api_create_li"), 0);
  // A single curve: the lofting interface refuses it.
  EXPECT_EQ(skin(wires({square(1, 0)}), OvArray<void*>(), nullptr, true, options), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(live_skin_interfaces(), 0);
  // A point among the middle sections of the loft class.
  EXPECT_EQ(modelerLoftProfiles(list({profile(square(1, 0)), pointProfile(position(0, 0, 1)), profile(square(1, 2))}),
                                list({}), nullptr, true, options, result),
            Vorn::eGeneralModelingFailure);
  EXPECT_EQ(result, nullptr);
}

TEST_F(LoftsSkins, APointWithATangentEndGivesADomedSolid) {
  // A unit square lofted to a point 1 above it that it meets tangent to the
  // square's plane: more than the pyramid, less than the cube.
  OvDbLoftOptions options;
  BODY* result = nullptr;
  sbtest::record().reported.clear();
  ASSERT_EQ(modelerLoftProfiles(list({profile(square(1, 0)), pointProfile(position(0, 0, 1), 1)}), list({}),
                                nullptr, true, options, result),
            Vorn::eOK);
  keep(result);
  EXPECT_TRUE(sbtest::record().reported.empty());
  EXPECT_GT(sbtest::volume(result), 1.0 / 3 + 0.05);
  EXPECT_LT(sbtest::volume(result), 1.0);
  ENTITY_LIST faces;
  ASSERT_TRUE(api_get_faces(result, faces).ok());
  EXPECT_EQ(faces.count(), 5);  // four sides and the base
}

TEST_F(LoftsSkins, TheOlderExportsMakeNoBody) {
  OvDbLoftOptions options;
  OvArray<int> a, b;
  OvArray<double> c;
  BODY* marker = box();
  for (OvArray<void*> sections : {OvArray<void*>(), wires({square(1, 0), square(1, 1)})}) {
    BODY* result = marker;
    record_calls(true);
    EXPECT_EQ(modelerLoftEdges(sections, a, b, c, true, options, result), Vorn::eGeneralModelingFailure);
    record_calls(false);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(callsOf("api_create_li"), 1);
    EXPECT_EQ(live_skin_interfaces(), 0);
  }
  BODY* result = marker;
  FACE* face = firstFace(marker);
  record_calls(true);
  EXPECT_EQ(modelerLoftFaces(face, face, 1, 1, true, options, result), Vorn::eGeneralModelingFailure);
  record_calls(false);
  EXPECT_EQ(result, nullptr);
  EXPECT_TRUE(standin::kernel::test::recorded_calls().empty());
}
}  // namespace
