// Lofts and skins through sections, blends between sheet edges, network
// surfaces with their annotation, and n-sided patches.
#include <BRep_Tool.hxx>
#include <Geom_BSplineSurface.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/api.h"
#include "kernel/lofts.h"
#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/sweeps/testing_lofts.h"

namespace {
// Turns a code local to the API error module into the full number that outcome::error_number()
// reports, so a test can compare against code 2 directly.
int api_error(int code) { return get_kernel_api_errmod().message_code(code); }
using standin::kernel::test::last_loft_build;
using standin::kernel::test::live_skin_interfaces;

// Bodies a test builds are handed to keep() and deleted when it ends. The static helpers turn wire
// bodies into the two inputs the loft interfaces take, coedge records and SECTIONs.
class Lofts : public KernelTest {
 protected:
  // Bodies go while the base fixture is still up, so its TearDown must run last. Annotation is
  // switched back on here because the switch lives outside the fixture and would otherwise carry
  // over into the next test.
  void TearDown() override {
    for (BODY* b : owned_) api_del_entity(b);
    standin::kernel::test::stop_skin_annotation(false);
    KernelTest::TearDown();
  }
  // Returns its argument so that it can wrap a builder call, and skips null so that a failed build
  // may be passed too. Keep a body once only, since each entry is deleted in TearDown.
  BODY* keep(BODY* b) {
    if (b) owned_.push_back(b);
    return b;
  }
  // The closed square wire of side a centred on the z axis at height z.
  BODY* square(double a, double z) {
    // Half the side: square(2, z) has its corners at plus and minus 1. The fifth position repeats
    // the first, which is what closes the wire.
    const double h = a / 2;
    const position p[] = {position(-h, -h, z), position(h, -h, z), position(h, h, z), position(-h, h, z),
                          position(-h, -h, z)};
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, p, b).ok());
    return keep(b);
  }
  // The chain is open unless the last position repeats the first. A single position gives the
  // point body that a loft can end in. Failures are reported with EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  BODY* polyline(std::vector<position> p) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, (int)p.size(), p.data(), b).ok());
    return keep(b);
  }
  BODY* point(const position& p) { return polyline({p}); }
  // The B-spline surfaces of the body's faces.
  static std::vector<Handle(Geom_BSplineSurface)> spline_sides(BODY* b) {
    ENTITY_LIST faces;
    EXPECT_TRUE(api_get_faces(b, faces).ok());
    std::vector<Handle(Geom_BSplineSurface)> out;
    for (int f = 0; f < faces.count(); ++f) {
      // The downcast gives a null handle for any other kind of surface, so flat caps held as
      // planes drop out and the skinned sides remain.
      Handle(Geom_BSplineSurface) s =
          Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(bound_shape(static_cast<FACE*>(faces[f]))));
      if (!s.IsNull()) out.push_back(s);
    }
    return out;
  }
  // The coedges of a wire body in chain order.
  static std::vector<COEDGE*> chain(BODY* wire) {
    // Walks back to the start of the chain, then forward, collecting coedges. In a closed wire the
    // walk back halts just after the wire's own first coedge: for c0 to c3 it goes c0, c3, c2, c1,
    // so the result is c1, c2, c3, c0. The whole ring is still there, begun one corner later.
    std::vector<COEDGE*> out;
    COEDGE* first = wire->wire()->coedge();
    COEDGE* c = first;
    // An open wire's chain starts where no coedge comes before it.
    while (c->previous() && c->previous() != first && c->previous() != c) c = c->previous();
    const COEDGE* start = c;
    // An open chain may end in a null next or in a coedge that is its own next; a closed one ends
    // on coming back to start. The limit of 100 stops a badly linked chain from looping forever.
    do {
      out.push_back(c);
      c = c->next();
    } while (c && c != start && c != out.back() && out.size() < 100);
    return out;
  }
  // The record only points into the vector, so the vector must outlive it and must not be resized
  // meanwhile. Taking a non-const reference keeps a temporary from being passed.
  static Loft_Connected_Coedge_List record(std::vector<COEDGE*>& coedges) {
    Loft_Connected_Coedge_List r;
    r.n_list = (int)coedges.size();
    r.coedge_list = coedges.data();
    return r;
  }
  static QVR_LOFT_COMMON::SECTION section(BODY* wire) {
    std::vector<COEDGE*> c = chain(wire);
    QVR_LOFT_COMMON::SECTION s;
    s.set_coedges((int)c.size(), c.data());
    return s;
  }
  // Asks for 1e-6, far finer than the 1e-3 the tests compare with, so the accuracy reached is not
  // looked at.
  static double area(BODY* b) {
    double a = 0, achieved = 0;
    outcome r = api_ent_area(b, 1e-6, a, achieved);
    EXPECT_TRUE(r.ok()) << find_err_mess(r.error_number());
    return a;
  }
  // Both ends of the bounding box must lie at z, so a bulge to either side fails as well as a
  // shifted sheet.
  static bool planar_at_z(BODY* b, double z) {
    const box bx = b->bound();
    return std::fabs(bx.low().z() - z) < 1e-6 && std::fabs(bx.high().z() - z) < 1e-6;
  }
  std::vector<BODY*> owned_;
};

// The number under which build_loft's topology error 7 comes out, raised for requests it refuses,
// such as a periodic skin or more than one guide.
constexpr int kNotSupported = 1507;  // topology module, code 7

TEST_F(Lofts, SquaresOfTwoSidesLoftIntoAFrustumOfTheirVolume) {
  const double a = 2, b = 1, h = 3;
  BODY* low = square(a, 0);
  BODY* high = square(b, h);
  std::vector<COEDGE*> c0 = chain(low), c1 = chain(high);
  // c0 and c1 stay in scope until the build is done because the records point into them.
  Loft_Connected_Coedge_List records[2] = {record(c0), record(c1)};
  skin_options opts;
  opts.set_solid(true);
  AcisLoftingInterface* li = nullptr;
  ENTITY_LIST bodies;
  ASSERT_TRUE(api_create_li(2, records, li, bodies, &opts).ok());
  BODY* solid = nullptr;
  outcome r = api_build_body_sli(li, solid);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  keep(solid);
  // For a = 2, b = 1, h = 3 this is 3 * (4 + 2 + 1) / 3 = 7.
  EXPECT_NEAR(volume(solid), h * (a * a + a * b + b * b) / 3, 1e-4);
  EXPECT_EQ(last_loft_build().maker, "api_build_body_sli");
  EXPECT_TRUE(last_loft_build().solid);
  EXPECT_TRUE(api_delete_sli(li).ok());
  // The count covers interfaces created and not yet deleted, so a leak in the create and delete
  // pair shows here.
  EXPECT_EQ(live_skin_interfaces(), 0);
}

TEST_F(Lofts, ASquareSkinnedToAPointMakesAPyramid) {
  const double a = 2, h = 1.5;
  ENTITY_LIST wires;
  wires.add(square(a, 0));
  // The point does not stop the loft from being solid: the check for closed sections passes over
  // points, and the lofter takes this end as a vertex.
  wires.add(point(position(0, 0, h)));
  skin_options opts;
  opts.set_solid(true);
  AcisSkinningInterface* si = nullptr;
  ENTITY_LIST bodies;
  ASSERT_TRUE(api_create_si(wires, si, bodies, &opts).ok());
  BODY* solid = nullptr;
  outcome r = api_build_body_sli(si, solid);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  keep(solid);
  // One third of base times height: 4 * 1.5 / 3 = 2.
  EXPECT_NEAR(volume(solid), a * a * h / 3, 1e-4);
  api_delete_sli(si);
}

TEST_F(Lofts, RuledSkinThroughThreeSquaresIsAStackOfFrustums) {
  ENTITY_LIST wires;
  wires.add(square(2, 0));
  wires.add(square(1, 1));
  wires.add(square(2, 2));
  skin_options opts;
  opts.set_solid(true);
  AcisSkinningInterface* si = nullptr;
  ENTITY_LIST bodies;
  ASSERT_TRUE(api_create_si(wires, si, bodies, skinning_ruled_sections, &opts).ok());
  BODY* solid = nullptr;
  ASSERT_TRUE(api_build_body_sli(si, solid).ok());
  keep(solid);
  EXPECT_TRUE(last_loft_build().ruled);
  // Two frustums of height 1, each (4 + 2 + 1) / 3, together 14 / 3. The middle square counts only
  // because ruled sides run straight from section to section; a smooth skin would curve past it.
  EXPECT_NEAR(volume(solid), 2 * (4 + 2 + 1) / 3.0, 1e-4);
  api_delete_sli(si);
}

TEST_F(Lofts, EndNormalsAreTheSkinsTangentsAtItsEnds) {
  // Circles of radius 1 at z = 0 and 2 at z = 3, in planes across z: with
  // the ends' normals the surface leaves and meets them along z; its ends
  // are the circles; capped, a solid.
  auto circle_at = [&](double r, double z) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(position(0, 0, z), unit_vector(0, 0, 1), vector(r, 0, 0), 1, 0, 2 * M_PI, e).ok());
    return keep(e->owning_body());
  };
  // ends_normal prescribes the tangent at both circles, first_normal at the first alone. The
  // second case is left a sheet, so both the capped and the open result are covered.
  for (const skinning_normals which : {ends_normal, first_normal}) {
    ENTITY_LIST wires;
    wires.add(circle_at(1, 0));
    wires.add(circle_at(2, 3));
    skin_options opts;
    opts.set_solid(which == ends_normal);
    AcisSkinningInterface* si = nullptr;
    ENTITY_LIST bodies;
    ASSERT_TRUE(api_create_si(wires, si, bodies, which, &opts).ok());
    BODY* skin = nullptr;
    outcome r = api_build_body_sli(si, skin);
    // Deleted before the outcome is asserted, so that a failed build does not leave the interface
    // alive for later tests that count them.
    api_delete_sli(si);
    ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
    keep(skin);
    ENTITY_LIST faces;
    ASSERT_TRUE(api_get_faces(skin, faces).ok());
    // The capped skin has its side and two discs; the sheet has the side alone.
    ASSERT_EQ(faces.count(), which == ends_normal ? 3 : 1);
    const std::vector<Handle(Geom_BSplineSurface)> sides = spline_sides(skin);
    EXPECT_EQ(sides.size(), 1u);
    for (const Handle(Geom_BSplineSurface)& s : sides) {
      double u0, u1, v0, v1;
      s->Bounds(u0, u1, v0, v1);
      // Stops short of u1, which on a closed circle is the same point as u0.
      for (int i = 0; i < 8; ++i) {
        const double u = u0 + (u1 - u0) * i / 8;
        for (const double v : {v0, v1}) {
          gp_Pnt p;
          gp_Vec du, dv;
          s->D1(u, v, p, du, dv);
          // The exact comparison is sound because v is a copy of v0 or v1. The first section lies
          // at v0, so radius 1 and z = 0 belong there.
          const double radius = v == v0 ? 1 : 2;
          EXPECT_NEAR(std::hypot(p.X(), p.Y()), radius, 1e-7) << u << " " << v;
          EXPECT_NEAR(p.Z(), v == v0 ? 0 : 3, 1e-7);
          const bool prescribed = v == v0 || which == ends_normal;
          if (prescribed) {
            // The cross product of two unit vectors is the sine of the angle between them. It
            // vanishes for a tangent pointing down as well, which is why the sign of Z is checked
            // next.
            EXPECT_LT(gp_Vec(0, 0, 1).Crossed(dv.Normalized()).Magnitude(), 1e-7) << u << " " << v;
            EXPECT_GT(dv.Z(), 0);
          }
        }
      }
    }
    if (which == ends_normal) {
      // Leaving and meeting the circles along z, the skin bulges beyond the
      // cone between them.
      EXPECT_GT(volume(skin), M_PI * 3 / 3 * (1 + 2 + 4));
      // Upper bound: the cylinder of radius 2 and height 3 holds 12 pi, against 7 pi for the
      // straight cone frustum.
      EXPECT_LT(volume(skin), M_PI * 4 * 3);
    }
  }
}

TEST_F(Lofts, UnsupportedSkinsFailWithTheirInterfaceHandedOut) {
  ENTITY_LIST wires;
  wires.add(square(2, 0));
  wires.add(square(1, 1));
  ENTITY_LIST bodies;
  AcisSkinningInterface* draft = nullptr;
  // The draft overload reports the error yet still sets the interface, so the caller has to delete
  // it even after a failure.
  EXPECT_EQ(api_create_si(wires, draft, bodies, nullptr, 0.1, 0.1, 1, 1, vector(), vector()).error_number(),
            kNotSupported);
  ASSERT_TRUE(draft);
  EXPECT_EQ(live_skin_interfaces(), 1);
  api_delete_sli(draft);
  EXPECT_EQ(live_skin_interfaces(), 0);

  // A periodic skin, and a second guide.
  skin_options periodic;
  periodic.set_periodic(true);
  AcisSkinningInterface* si = nullptr;
  // Creation accepts the periodic option; the refusal comes only when the body is built, and the
  // body pointer then stays null.
  ASSERT_TRUE(api_create_si(wires, si, bodies, &periodic).ok());
  BODY* body = nullptr;
  EXPECT_EQ(api_build_body_sli(si, body).error_number(), kNotSupported);
  EXPECT_FALSE(body);
  // The guide joins a corner of the lower square to the matching corner of the upper one. The
  // coedges need a named vector, since the record points into it.
  std::vector<COEDGE*> g = chain(polyline({position(1, -1, 0), position(0.5, -0.5, 1)}));
  Loft_Connected_Coedge_List guide = record(g);
  EXPECT_TRUE(api_add_guide_curve_sli(si, guide, 2).ok());
  // A second guide is turned down as it is added, before any build.
  EXPECT_EQ(api_add_guide_curve_sli(si, guide, 2).error_number(), kNotSupported);
  api_delete_sli(si);

}

TEST_F(Lofts, APointEndWithATangentPlaneIsMetFlat) {
  // A square of side 2 at z = 0 lofted to the point (0, 0, 2), met tangent
  // to the plane z = 2: a dome whose sides reach the point running level,
  // holding more than the pyramid and less than the prism.
  QVR_LOFT loft;
  QVR_LOFT_COMMON::SECTION ends[2] = {section(square(2, 0)), section(point(position(0, 0, 2)))};
  ASSERT_TRUE(loft.set_sections(2, ends).ok());
  // Section 0 is the square, and a tangent plane can be set only at a point end.
  EXPECT_EQ(loft.set_boundary_point_tangent(0, 1, unit_vector(0, 0, 1)).error_number(), api_error(2));  // not a point
  // This is the point end, but a second argument of 0 is refused with the same code.
  EXPECT_EQ(loft.set_boundary_point_tangent(1, 0, unit_vector(0, 0, 1)).error_number(), api_error(2));
  ASSERT_TRUE(loft.set_boundary_point_tangent(1, 1, unit_vector(0, 0, 1)).ok());
  loft.set_solid(true);
  BODY* dome = nullptr;
  outcome r = loft.build_body(dome);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  keep(dome);
  // The pyramid holds 8 / 3, about 2.67, and the prism 8. The margin of 0.1 keeps a straight-sided
  // result from passing.
  EXPECT_GT(volume(dome), 4 * 2 / 3.0 + 0.1);
  EXPECT_LT(volume(dome), 4 * 2);
  const std::vector<Handle(Geom_BSplineSurface)> sides = spline_sides(dome);
  // One side for each edge of the square; the flat base is not among them.
  EXPECT_EQ(sides.size(), 4u);
  for (const Handle(Geom_BSplineSurface)& s : sides) {
    double u0, u1, v0, v1;
    s->Bounds(u0, u1, v0, v1);
    // Runs up to and including u1, since each side is open in u and has two distinct borders.
    for (int i = 0; i <= 4; ++i) {
      gp_Pnt p;
      gp_Vec du, dv;
      s->D1(u0 + (u1 - u0) * i / 4, v1, p, du, dv);
      // The whole v1 border of a side shrinks to the point, whatever u is.
      EXPECT_LT(p.Distance(gp_Pnt(0, 0, 2)), 1e-7);
      EXPECT_NEAR(dv.Z(), 0, 1e-7 * dv.Magnitude());
      // Without this a vanishing tangent would pass the level test above while showing nothing
      // about the direction.
      EXPECT_GT(dv.Magnitude(), 0.1);
    }
  }
}

TEST_F(Lofts, ASkinAlongACenterlineFollowsIt) {
  // Two unit squares carried up a straight centerline: a cube's prism.
  ENTITY_LIST wires;
  wires.add(square(1, 0));
  wires.add(square(1, 2));
  skin_options opts;
  opts.set_solid(true);
  AcisSkinningInterface* si = nullptr;
  ENTITY_LIST bodies;
  ASSERT_TRUE(api_create_si(wires, si, bodies, &opts).ok());
  std::vector<COEDGE*> p = chain(polyline({position(0, 0, 0), position(0, 0, 2)}));
  Loft_Connected_Coedge_List path = record(p);
  // Set after the interface is created and before the build, this sends the build to the pipe
  // shell with the path as its spine.
  ASSERT_TRUE(api_set_centerline_sli(si, path).ok());
  BODY* solid = nullptr;
  outcome r = api_build_body_sli(si, solid);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  keep(solid);
  // A plain loft of these two squares would also have volume 2, so the build record is what shows
  // that the centerline was used.
  EXPECT_TRUE(last_loft_build().centerline);
  EXPECT_NEAR(volume(solid), 2.0, 1e-4);
  api_delete_sli(si);
}

TEST_F(Lofts, ASkinAlongOneGuideFollowsIt) {
  ENTITY_LIST wires;
  wires.add(square(1, 0));
  wires.add(square(1, 3));
  skin_options opts;
  opts.set_solid(true);
  AcisSkinningInterface* si = nullptr;
  ENTITY_LIST bodies;
  ASSERT_TRUE(api_create_si(wires, si, bodies, &opts).ok());
  // Runs straight up through the corner (0.5, 0.5) of both squares, so following it leaves the
  // unit cross section unchanged and the volume is 1 * 3.
  std::vector<COEDGE*> g = chain(polyline({position(0.5, 0.5, 0), position(0.5, 0.5, 3)}));
  Loft_Connected_Coedge_List guide = record(g);
  ASSERT_TRUE(api_add_guide_curve_sli(si, guide, 1).ok());
  BODY* solid = nullptr;
  outcome r = api_build_body_sli(si, solid);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  keep(solid);
  EXPECT_EQ(last_loft_build().guides, 1);
  // With no centerline the guide itself serves as the spine of the pipe shell.
  EXPECT_FALSE(last_loft_build().centerline);
  EXPECT_NEAR(volume(solid), 3.0, 1e-4);
  api_delete_sli(si);
}

TEST_F(Lofts, AClosedLoftRunsBackToItsFirstSection) {
  // Four squares standing round the z axis, joined ring-wise: a closed ring.
  std::vector<QVR_LOFT_COMMON::SECTION> ring;
  // Section k stands in the half plane at k quarter turns. The first is not repeated after the
  // fourth: for a closed loft the builder adds it again itself.
  for (int k = 0; k < 4; ++k) {
    const double c = std::cos(k * 1.5707963267948966), s = std::sin(k * 1.5707963267948966);
    // Takes a distance from the axis and a height. For k = 1, at(2, -0.5) is (0, 2, -0.5) up to
    // rounding.
    auto at = [&](double r, double z) { return position(r * c, r * s, z); };
    ring.push_back(section(polyline({at(2, -0.5), at(3, -0.5), at(3, 0.5), at(2, 0.5), at(2, -0.5)})));
  }
  QVR_LOFT loft;
  loft.set_closed(true);
  loft.set_solid(true);
  ASSERT_TRUE(loft.set_sections(4, ring.data()).ok());
  BODY* solid = nullptr;
  outcome r = loft.build_body(solid);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  keep(solid);
  EXPECT_TRUE(last_loft_build().closed);
  EXPECT_EQ(lumps(solid), 1);
  // Near the ring of revolution through them (Pappus: 2 pi 2.5 x 1).
  EXPECT_NEAR(volume(solid), 2 * 3.141592653589793 * 2.5, 2.0);
}

TEST_F(Lofts, SmoothEndsBetweenTwoCoplanarSheetsFillTheFlatGap) {
  // Unit squares x in [0, 1] and [2, 3] in z = 0; the blend between the
  // edges x = 1 and x = 2, tangent to both sheets, is the flat gap.
  BODY* left = polyline({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0),
                         position(0, 0, 0)});
  BODY* right = polyline({position(2, 0, 0), position(3, 0, 0), position(3, 1, 0), position(2, 1, 0),
                          position(2, 0, 0)});
  ENTITY_LIST faces;
  // The wires are covered because a smooth end needs a face to be tangent to; a bare wire's edge
  // has none.
  ASSERT_TRUE(api_cover_wires(left, plane(position(), unit_vector(0, 0, 1)), faces).ok());
  ASSERT_TRUE(api_cover_wires(right, plane(position(), unit_vector(0, 0, 1)), faces).ok());
  // Finds the coedge whose edge has both ends at the given x, going round the first loop of each
  // face. Null means no such edge, which is asserted on before use.
  auto edge_at_x = [](BODY* sheet, double x) -> COEDGE* {
    for (FACE* f = sheet->lump()->shell()->first_face(); f; f = f->next_face()) {
      COEDGE* c = f->loop()->start();
      do {
        const position s = c->edge()->start()->geometry()->coords(), e = c->edge()->end()->geometry()->coords();
        if (std::fabs(s.x() - x) < 1e-9 && std::fabs(e.x() - x) < 1e-9) return c;
        c = c->next();
      } while (c != f->loop()->start());
    }
    return nullptr;
  };
  COEDGE* a = edge_at_x(left, 1);
  COEDGE* b = edge_at_x(right, 2);
  ASSERT_TRUE(a && b);
  QVR_LOFT_COMMON::SECTION sections[2];
  // Both outlines are wound the same way, so the facing edges run in opposite directions. The
  // filling joins their ends by the shorter pairing, a total of 2 here against 2 * sqrt(2) crossed
  // over.
  sections[0].set_coedges(1, &a);
  sections[1].set_coedges(1, &b);
  QVR_BLEND_LOFT blend;
  blend.set_quality(3);
  blend.set_drive_mode(1);
  ASSERT_TRUE(blend.set_sections(sections[0], sections[1]).ok());
  // The three refusals are a size that is not a number, a continuity beyond 2 (curvature), and an
  // end other than 0 or 1.
  EXPECT_FALSE(blend.set_boundary_smooth(0, 1, std::nan(""), false).ok());
  EXPECT_FALSE(blend.set_boundary_smooth(0, 3, 0.5, false).ok());
  EXPECT_FALSE(blend.set_boundary_smooth(2, 1, 0.5, false).ok());
  ASSERT_TRUE(blend.set_boundary_smooth(0, 1, 0.5, false).ok());
  ASSERT_TRUE(blend.set_boundary_smooth(1, 1, 0.5, true).ok());
  BODY* surface = nullptr;
  outcome r = blend.build_body(surface);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  keep(surface);
  // The gap is 1 wide and 1 long.
  EXPECT_NEAR(area(surface), 1.0, 1e-3);
  EXPECT_TRUE(planar_at_z(surface, 0));
  EXPECT_EQ(last_loft_build().maker, "QVR_BLEND_LOFT::build_body");
  EXPECT_EQ(last_loft_build().end_continuity[0], 1);
  EXPECT_EQ(last_loft_build().quality, 3);
  EXPECT_EQ(last_loft_build().drive_mode, 1);

  // A smooth end needs a section on a face; three sections have no such end.
  QVR_LOFT loft;
  QVR_LOFT_COMMON::SECTION wires[3] = {section(square(1, 0)), sections[0], sections[1]};
  // Only the first two entries are used, so end 0 is the bare square, which has no face to be
  // smooth to.
  ASSERT_TRUE(loft.set_sections(2, wires).ok());
  EXPECT_FALSE(loft.set_boundary_smooth(0, 1, 0, false).ok());
  ASSERT_TRUE(loft.set_sections(3, wires).ok());
  // End 1 is now the third section, which lies on a face, so the setting is accepted. The build
  // refuses it, as the filling spans exactly two sections.
  ASSERT_TRUE(loft.set_boundary_smooth(1, 2, 0, true).ok());
  BODY* none = nullptr;
  EXPECT_EQ(loft.build_body(none).error_number(), kNotSupported);
  EXPECT_FALSE(none);
}

// A network of n x n lines over the square [0, a]^2 in z = 0.
struct Network {
  // In the tests u holds the lines running along x and v those running along y.
  std::vector<QVR_LOFT_COMMON::SECTION> u, v;
};

TEST_F(Lofts, ANetworkAndAPatchBoundingASquareGiveItsPlane) {
  const double a = 2;
  Network n;
  // Lines at 0, 1 and 2 each way; the outer ones form the border of the square.
  for (double t : {0.0, a / 2, a}) {
    n.u.push_back(section(polyline({position(0, t, 0), position(a, t, 0)})));
    n.v.push_back(section(polyline({position(t, 0, 0), position(t, a, 0)})));
  }
  // Created before the network is built, so that it is there to record annotation while the build
  // runs.
  SkinAnnoManager* manager = new SkinAnnoManager;
  QVR_NETWORK_LOFT network;
  ASSERT_TRUE(network.set_sections(3, n.u.data(), 3, n.v.data()).ok());
  BODY* sheet = nullptr;
  outcome r = network.build_body(sheet);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  keep(sheet);
  EXPECT_NEAR(area(sheet), a * a, 1e-3);
  EXPECT_TRUE(planar_at_z(sheet, 0));
  int annotated = 0;
  ENTITY_LIST edges;
  api_get_edges(sheet, edges);
  edges.init();
  for (ENTITY* e = edges.next(); e; e = edges.next()) {
    VOID_LIST p;
    manager->get_progenitors(e, p);
    if (p.count() > 0 && static_cast<Progenitor*>(p[0])->kind() == 10) ++annotated;
  }
  EXPECT_GT(annotated, 0);
  // Each edge must be annotated. The check above for more than zero keeps an empty edge list from
  // passing as 0 == 0.
  EXPECT_EQ(annotated, edges.count());
  manager->reset_annotation();
  delete manager;

  // The patch of the network's boundary edges.
  ENTITY_LIST boundary;
  // The comma expression rewinds the list, which the annotation loop has run to its end, before
  // taking the first edge.
  for (ENTITY* e = (edges.init(), edges.next()); e; e = edges.next()) boundary.add(e);
  QVR_NPATCH patch;
  ASSERT_TRUE(patch.set_degree(3, 3).ok());
  ASSERT_TRUE(patch.set_boundary(boundary, true).ok());
  patch.set_scale_factor(2);
  BODY* filled = nullptr;
  r = patch.compute(filled);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  keep(filled);
  EXPECT_NEAR(area(filled), a * a, 1e-3);
  // The true given to set_boundary arrives in the build record as 1.
  EXPECT_EQ(last_loft_build().boundary_continuity, 1);
  EXPECT_EQ(last_loft_build().scale_factor, 2);
}

TEST_F(Lofts, StoppedAnnotationRecordsNoProgenitor) {
  standin::kernel::test::stop_skin_annotation(true);
  Network n;
  for (double t : {0.0, 1.0}) {
    n.u.push_back(section(polyline({position(0, t, 0), position(1, t, 0)})));
    n.v.push_back(section(polyline({position(t, 0, 0), position(t, 1, 0)})));
  }
  // A manager is present all the same, so finding no progenitors comes from the stop and not from
  // having nothing to record them.
  SkinAnnoManager manager;
  QVR_NETWORK_LOFT network;
  ASSERT_TRUE(network.set_sections(2, n.u.data(), 2, n.v.data()).ok());
  BODY* sheet = nullptr;
  ASSERT_TRUE(network.build_body(sheet).ok());
  keep(sheet);
  ENTITY_LIST edges;
  api_get_edges(sheet, edges);
  // Fatal on failure, because edges[0] is read next.
  ASSERT_GT(edges.count(), 0);
  VOID_LIST p;
  manager.get_progenitors(edges[0], p);
  EXPECT_EQ(p.count(), 0);
}

TEST_F(Lofts, APatchComputationStopsAtAUserBreak) {
  BODY* w = polyline({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0),
                      position(0, 0, 0)});
  ENTITY_LIST edges;
  api_get_edges(w, edges);
  QVR_NPATCH patch;
  ASSERT_TRUE(patch.set_boundary(edges, false).ok());
  // The checker raises base utility error 12 whenever it is polled, standing for a user's break.
  // The former checker is kept so that it can be put back.
  auto previous = set_acis_interrupt_checker(
      [](const char*) { sys_error(get_baseutil_errorbase_errmod().message_code(12)); });
  BODY* body = nullptr;
  outcome r = patch.compute(body);
  // Restored before any expectation runs, since the patch is computed a second time below and must
  // not be interrupted then.
  set_acis_interrupt_checker(previous);
  EXPECT_EQ(r.error_number(), get_baseutil_errorbase_errmod().message_code(12));
  // An interrupted computation hands out no body. The same patch object then succeeds without
  // being set up again.
  EXPECT_FALSE(body);
  // Without the break it fills the unit square.
  ASSERT_TRUE(patch.compute(body).ok());
  keep(body);
  EXPECT_NEAR(area(body), 1.0, 1e-3);
}

}  // namespace
