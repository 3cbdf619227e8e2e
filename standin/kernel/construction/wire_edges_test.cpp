// Wires, edges and sheets the kernel makes and changes; an edge's sense;
// the manifold classification; curve and surface kinds and measures.
#include <cmath>
#include <cstdio>
#include <memory>

#include "kernel/surfaces.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {
// Runs the modelling API on small bodies whose lengths, boxes and counts can be worked out by
// hand. The fixture's helpers build lines, unit arcs and a square sheet, and the tests combine,
// reverse, transform or measure them and compare the result with the expected numbers. Failure
// cases also check that outputs are null or that the inputs are unchanged. Bodies are deleted
// through the API when a test is done with them.
constexpr double kPi = 3.14159265358979323846;

class KernelWires : public KernelTest {
 protected:
  // The helpers return a value, so they can use only EXPECT: a failed build is reported, but the
  // test goes on with whatever pointer came back.
  static EDGE* line(const position& a, const position& b) {
    EDGE* e = nullptr;
    outcome r = api_mk_ed_line(a, b, e);
    EXPECT_TRUE(r.ok()) << find_err_mess(r.error_number());
    return e;
  }
  // Part of a unit circle about the origin: the ratio is 1 and the major axis has length 1, so an
  // arc's length equals its span in radians.
  static EDGE* arc(double start, double end) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(1, 0, 0), 1, start, end, e).ok());
    return e;
  }
  // The fifth point repeats the first to close the wire. Covering works on the wire's own body, so
  // the body returned is the sheet itself.
  static BODY* square_sheet() {
    const position p[] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0),
                          position(0, 0, 0)};
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, p, w).ok());
    ENTITY_LIST faces;
    EXPECT_TRUE(api_cover_wires(w, faces).ok());
    return w;
  }
  // Needs a body with a lump and a shell, so it cannot be used on a plain wire or on a sheet whose
  // last face is uncovered.
  static FACE* first_face(BODY* b) { return b->lump()->shell()->first_face(); }
};

TEST_F(KernelWires, KernelWireBendsSegmentsWithNonzeroBulgesIntoArcs) {
  // A half circle (bulge 1) from (1,0) to (-1,0) counter-clockwise about z
  // passes through (0,1)... to the right of the chord: (0,-1) for a chord
  // running -x; then a straight segment back.
  const position p[] = {position(1, 0, 0), position(-1, 0, 0), position(1, 0, 0)};
  // Three points make two segments, so the third bulge bends nothing but must still be there.
  const double bulges[] = {1, 0, 0};
  BODY* w = nullptr;
  ASSERT_TRUE(api_make_kwire(nullptr, unit_vector(0, 0, 1), 3, p, bulges, w).ok());
  double length = 0;
  ASSERT_TRUE(api_wire_len(w, length).ok());
  // The half circle of radius 1 gives pi and the straight segment back gives 2.
  EXPECT_NEAR(length, kPi + 2, 1e-9);
  COEDGE* c = w->wire()->coedge();
  ASSERT_TRUE(is_ELLIPSE(c->edge()->geometry()));
  EXPECT_EQ(c->next()->next(), c) << "a closed wire of two edges";
  box b = get_wire_box(w->wire());
  EXPECT_NEAR(b.low().y(), 0, 1e-9);
  EXPECT_NEAR(b.high().y(), 1, 1e-9) << "counter-clockwise from +x to -x runs through +y";
  api_del_entity(w);

  // The chord (1,0,1) rises by 1 along the normal, so the first bulge, 0.5, cannot be an arc in
  // the plane.
  const position off[] = {position(0, 0, 0), position(1, 0, 1)};
  const double bent[] = {0.5, 0};
  EXPECT_FALSE(api_make_kwire(nullptr, unit_vector(0, 0, 1), 2, off, bent, w).ok()) << "an arc off the plane";
  // Before this call w still held the deleted wire's address, so null shows that the output is
  // cleared on failure too.
  EXPECT_EQ(w, nullptr);
}

TEST_F(KernelWires, EdgeWireTakesTheEdgesOverAndEndsTheirBodies) {
  EDGE* a = line(position(0, 0, 0), position(1, 0, 0));
  EDGE* b = line(position(1, 0, 0), position(1, 1, 0));
  // Taken before the join, since afterwards b leads to the joined body and no longer to this one.
  BODY* old_b = b->owning_body();
  EDGE* edges[] = {a, b};
  BODY* w = nullptr;
  ASSERT_TRUE(api_make_ewire(2, edges, w).ok());
  EXPECT_EQ(a->owning_body(), w);
  EXPECT_EQ(b->owning_body(), w);
  EXPECT_TRUE(old_b->is_lost());
  // Two separate lines have four end vertices; the join merges the two at (1,0,0) and leaves
  // three.
  EXPECT_EQ(standin::kernel::test::count_entities(w).vertices, 3) << "the shared end is one vertex";
  EXPECT_EQ(w->wire()->coedge()->next()->edge(), b);
  api_del_entity(w);
}

TEST_F(KernelWires, EdgeWireRefusesBadEdgeSets) {
  EDGE* a = line(position(0, 0, 0), position(1, 0, 0));
  EDGE* far = line(position(5, 0, 0), position(6, 0, 0));
  // An edge of a solid has an owning body, so it passes the basic checks and fails only on the
  // one-edge rule, code 4.
  BODY* box = cuboid(1, 1, 1);
  ENTITY_LIST edges;
  ASSERT_TRUE(api_get_edges(box, edges).ok());
  auto code = [](int i) { return get_constrct_ewire_errmod().message_code(i); };
  // The same edge a is used in case after case, so a failure that damaged it would also upset the
  // cases after it.
  struct {
    std::vector<EDGE*> edges;
    int error;
  } cases[] = {{{}, code(0)},
               {{a, nullptr}, code(1)},
               {{a, a}, code(2)},
               {{a, far}, code(3)},
               {{a, static_cast<EDGE*>(edges[0])}, code(4)}};
  for (auto& c : cases) {
    BODY* w = nullptr;
    outcome r = api_make_ewire(static_cast<int>(c.edges.size()), c.edges.data(), w);
    EXPECT_EQ(r.error_number(), c.error);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(a->owning_body()->wire()->coedge()->edge(), a) << "a failure leaves the edges where they were";
  }
  api_del_entity(a);
  api_del_entity(far);
  api_del_entity(box);
}

TEST_F(KernelWires, ReversedSenseSwapsTheEndsKeepsTheRangeAndTravelsWithTheShape) {
  EDGE* e = arc(1, 2);
  // Taken before the reversal, to show below that this point becomes the edge's end while the
  // range stays 1 to 2.
  const position start = e->start_pos();
  e->set_sense(REVERSED);
  EXPECT_EQ(e->sense(), REVERSED);
  EXPECT_NEAR(e->param_range().start_pt(), 1, 1e-12);
  EXPECT_NEAR(e->param_range().end_pt(), 2, 1e-12);
  EXPECT_NEAR(distance_to_point(e->end_pos(), start), 0, 1e-9);
  // The wire still runs the way it did: against the edge now.
  EXPECT_EQ(e->coedge()->sense(), REVERSED);
  EXPECT_NEAR(distance_to_point(e->coedge()->start()->geometry()->coords(), start), 0, 1e-9);

  // A saved and restored body keeps it.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::tmpfile(), std::fclose);
  ENTITY_LIST list;
  list.add(e->owning_body());
  ASSERT_TRUE(api_save_entity_list(f.get(), true, list).ok());
  // Restoring reads from the current position, which saving left at the end of the data.
  std::rewind(f.get());
  ENTITY_LIST restored;
  ASSERT_TRUE(api_restore_entity_list(f.get(), true, restored).ok());
  auto* copy = static_cast<BODY*>(restored[0]);
  EDGE* back = copy->wire()->coedge()->edge();
  EXPECT_EQ(back->sense(), REVERSED);
  EXPECT_NEAR(distance_to_point(back->end_pos(), start), 0, 1e-9);
  api_del_entity(copy);

  // A failed frame rolls it back.
  outcome r = kernel_frame(bb_normal, [&] {
    // The new sense is in force when the error is raised, so finding REVERSED afterwards shows
    // that the frame undid it.
    e->set_sense(FORWARD);
    sys_error(get_kernel_topology_errmod().message_code(0));
  });
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(e->sense(), REVERSED);
  api_del_entity(e);
}

TEST_F(KernelWires, SheetFromAFaceCopiesItAndUncoveringLeavesItsEdgesAsWires) {
  BODY* box = cuboid(2, 2, 2);
  ASSERT_TRUE(api_apply_transf(box, Yvk::translate_transf(vector(10, 0, 0))).ok());
  FACE* f = first_face(box);
  BODY* sheet = nullptr;
  ASSERT_TRUE(api_sheet_from_ff(1, &f, sheet).ok());
  EXPECT_EQ(standin::kernel::test::count_entities(sheet).faces, 1);
  EXPECT_EQ(first_face(sheet)->sense(), f->sense());
  // The cuboid is centred on the origin, so the move by 10 puts it at x from 9 to 11. The limit of
  // 8.9 leaves room for a box slightly larger than the shape; a sheet that missed the transform
  // would start at -1 or 1.
  EXPECT_GT(sheet->bound().low().x(), 8.9) << "in model coordinates";
  ASSERT_TRUE(api_uncover_face(first_face(sheet)).ok());
  // The sheet had a single face, so uncovering it leaves no lump, just the four boundary edges as
  // a wire.
  EXPECT_EQ(sheet->lump(), nullptr);
  ASSERT_NE(sheet->wire(), nullptr);
  EXPECT_EQ(standin::kernel::test::count_entities(sheet).edges, 4);
  api_del_entity(sheet);
  api_del_entity(box);
}

TEST_F(KernelWires, ReversingFacesAndBodiesTurnsTheirSenses) {
  BODY* sheet = square_sheet();
  FACE* f = first_face(sheet);
  const REVBIT before = f->sense();
  ASSERT_TRUE(api_reverse_face(f).ok());
  EXPECT_NE(f->sense(), before);
  EXPECT_EQ(first_face(sheet), f) << "the face keeps its entity";
  // Reversing the body turns the face a second time, which brings back the sense it had at first.
  ASSERT_TRUE(api_reverse_body(sheet).ok());
  EXPECT_EQ(f->sense(), before);
  ASSERT_TRUE(api_body_to_2d(sheet).ok());
  EXPECT_EQ(f->sides(), DOUBLE_SIDED);
  api_del_entity(sheet);
}

TEST_F(KernelWires, ManifoldClassSortsEdgesByTheirFaces) {
  BODY* box = cuboid(1, 1, 1);
  BODY* sheet = square_sheet();
  // Returns nothing, as ASSERT requires. The four lists passed as pointers come back as arrays for
  // the caller to free with delete[]; lam and nmv are the caller's own lists.
  auto classify = [](BODY* b, int& manifold, int& nonmanifold, int& laminar) {
    ENTITY_LIST *m = nullptr, *n = nullptr, *w = nullptr, *v = nullptr;
    ENTITY_LIST lam, nmv;
    ASSERT_TRUE(api_manifold_class(b, m, n, lam, nmv, w, v).ok());
    manifold = m[0].iteration_count();
    nonmanifold = n[0].iteration_count();
    laminar = lam.iteration_count();
    delete[] m;
    delete[] n;
    delete[] w;
    delete[] v;
  };
  int m = 0, n = 0, l = 0;
  classify(box, m, n, l);
  // Each of a cuboid's 12 edges lies between two faces. The square sheet's 4 edges border just one
  // face, so they count as laminar.
  EXPECT_EQ(m, 12);
  EXPECT_EQ(n + l, 0);
  classify(sheet, m, n, l);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(l, 4);
  api_del_entity(box);
  api_del_entity(sheet);
}

TEST_F(KernelWires, CurveCopiesOfEdgesMakeEdgesAgainInModelCoordinates) {
  EDGE* e = arc(0, kPi / 2);
  // The transform is put on the body, so the copied curve reaches z = 5 only if from_edge applies
  // it.
  ASSERT_TRUE(api_apply_transf(e->owning_body(), Yvk::translate_transf(vector(0, 0, 5))).ok());
  curve* c = nullptr;
  ASSERT_TRUE(QVR_MAKE_CURVE::from_edge(e, false, c).ok());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->type(), ellipse_type);
  EXPECT_TRUE(c->periodic());
  EXPECT_NEAR(c->length(0, kPi / 2), kPi / 2, 1e-9);
  // The length is signed: swapping the parameters changes its sign.
  EXPECT_NEAR(c->length(kPi / 2, 0), -kPi / 2, 1e-9);
  EDGE* made = nullptr;
  ASSERT_TRUE(QVR_CONSTRUCT::edge_from_curve(*c, made).ok());
  EXPECT_NEAR(made->length(), kPi / 2, 1e-9);
  EXPECT_NEAR(made->start_pos().z(), 5, 1e-12);
  // The curve copy belongs to the caller and is no entity, so it is freed apart from the bodies.
  curve_xs::destroy(c);
  api_del_entity(made);
  api_del_entity(e);
}

TEST_F(KernelWires, MassPropertiesOfABodyItsLumpShellAndFace) {
  BODY* b = cuboid(1, 2, 3);
  QVR_MASSPROP props;
  props.set_accuracy(1e-6);
  LUMP* lump = b->lump();
  FACE* face = lump->shell()->first_face();
  // The volume is 1 * 2 * 3 = 6 for the body, its lump and its shell. The 0 for the face is no
  // expected mass; it selects the branch that checks for an area.
  struct {
    ENTITY* entity;
    double mass;
  } cases[] = {{b, 6}, {lump, 6}, {lump->shell(), 6}, {face, 0}};
  for (auto& c : cases) {
    props.set_data(c.entity);
    // The achieved accuracy starts at -1, so a value of 0 or more shows that the call wrote it.
    double mass = 0, achieved = -1;
    position centroid;
    vector moments, products;
    ASSERT_TRUE(props.compute_moments_inertia(mass, centroid, moments, products, achieved).ok());
    if (c.mass > 0) {
      EXPECT_NEAR(mass, c.mass, 1e-9);
      // For a block of mass 6 with sides 2 and 3 across the x axis, the moment is 6 * (4 + 9) / 12
      // = 6.5.
      EXPECT_NEAR(moments.x(), 6 * (4 + 9) / 12.0, 1e-9);
    } else {
      EXPECT_GT(mass, 0) << "a face is measured as a surface: its area";
    }
    EXPECT_GE(achieved, 0);
  }
  props.set_data(nullptr);
  double area = 0, achieved = 0;
  EXPECT_FALSE(props.compute_area(area, achieved).ok());
  api_del_entity(b);
}

TEST_F(KernelWires, CurveAndSurfaceKindsHaveTheirCodes) {
  EDGE* l = line(position(), position(1, 0, 0));
  EDGE* k = arc(0, 1);
  // Curves and surfaces are numbered separately: a line and a plane both have code 1.
  EXPECT_EQ(l->geometry()->equation().type(), 1);
  EXPECT_EQ(k->geometry()->equation().type(), 2);
  EXPECT_FALSE(l->geometry()->equation().periodic());
  BODY* box = cuboid(1, 1, 1);
  BODY* ball = nullptr;
  ASSERT_TRUE(api_make_sphere(1, ball).ok());
  EXPECT_EQ(first_face(box)->geometry()->equation().type(), 1);
  EXPECT_EQ(first_face(ball)->geometry()->equation().type(), 3);
  EXPECT_STREQ(first_face(ball)->geometry()->equation().type_name(), "sphere");
  api_del_entity(l);
  api_del_entity(k);
  api_del_entity(box);
  api_del_entity(ball);
}

TEST_F(KernelWires, BoxesFollowTransformsAndProjectOnDirections) {
  box b(position(0, 0, 0), position(1, 2, 3));
  // A quarter turn about z takes (x, y) to (-y, x), so y from 0 to 2 becomes x from -2 to 0, and x
  // from 0 to 1 becomes y from 0 to 1.
  box r = b * Yvk::rotate_transf(kPi / 2, vector(0, 0, 1));
  EXPECT_NEAR(r.low().x(), -2, 1e-12);
  EXPECT_NEAR(r.high().y(), 1, 1e-12);
  interval along = b % unit_vector(1, 1, 0);
  EXPECT_NEAR(along.start_pt(), 0, 1e-12);
  // The far corner (1,2,3) projects to (1 + 2) / sqrt(2), about 2.12; z adds nothing.
  EXPECT_NEAR(along.end_pt(), 3 / std::sqrt(2.0), 1e-12);
  EXPECT_TRUE((box() * Yvk::scale_transf(2)).empty());

  BODY* moved_box = moved(cuboid(2, 2, 2), 10, 0, 0);
  EXPECT_NEAR(moved_box->bound().low().x(), 9, 1e-6);
  EXPECT_NEAR(get_body_box(moved_box).high().x(), 11, 1e-6);
  transf twice = Yvk::scale_transf(2);
  // The extra transform applies after the body's own: 11 doubled is 22, whereas scaling first
  // would give 2 + 10 = 12.
  EXPECT_NEAR(get_body_box(moved_box, &twice).high().x(), 22, 1e-6);
  api_del_entity(moved_box);
  EXPECT_TRUE(get_body_box(nullptr).empty());
}
}  // namespace

TEST_F(KernelWires, RayEdgeHasItsStartOnlyAndRunsOnAlongItsDirection) {
  EDGE* ray = nullptr;
  ASSERT_TRUE(api_mk_ed_ray(position(1, 2, 3), unit_vector(0, 0, 1), ray).ok());
  ASSERT_NE(ray, nullptr);
  EXPECT_NE(ray->start(), nullptr);
  EXPECT_EQ(ray->end(), nullptr);
  EXPECT_TRUE(ray->param_range().bounded_below());
  EXPECT_FALSE(ray->param_range().bounded_above());
  ASSERT_NE(ray->geometry(), nullptr);
  // The parameter is a length, so 100 past the start at z = 3 is z = 103.
  const position far = ray->geometry()->equation().eval_position(ray->start_param() + 100);
  EXPECT_LT(distance_to_point(far, position(1, 2, 103)), 1e-9);
  api_del_entity(ray);

  struct Bad {
    position start;
    unit_vector direction;
  };
  const Bad bad[] = {{position(std::nan(""), 0, 0), unit_vector(1, 0, 0)}, {position(0, 0, 0), unit_vector(0, 0, 0)}};
  for (const Bad& b : bad) {
    // A non-null value that is never dereferenced, so the null check below proves that the call
    // cleared it.
    EDGE* none = reinterpret_cast<EDGE*>(1);
    EXPECT_EQ(api_mk_ed_ray(b.start, b.direction, none).error_number(), get_kernel_api_errmod().message_code(2));
    EXPECT_EQ(none, nullptr);
  }
}
