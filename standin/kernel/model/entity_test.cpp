// Identity levels, entity lists, checksums and mass properties.
#include <cmath>

#include "standin/kernel/model/kernel_fixture.h"

namespace {

using KernelEntities = KernelTest;

// Checks the basic behaviour of entities on small bodies whose counts, volumes and ranges can be
// worked out by hand. The cases cover type levels, lists, checksums, mass properties, deletion,
// edge ranges, curve periodicity and changes of a body's transform. Each test makes its own bodies
// and deletes them at the end, so none depends on another.
TEST_F(KernelEntities, IdentityAnswersByDerivationLevel) {
  BODY* b = cuboid(1, 1, 1);
  FACE* f = b->lump()->shell()->first_face();
  SURFACE* s = f->geometry();
  struct row {
    const ENTITY* e;
    int level, type;
  } rows[] = {{b, 0, BODY_TYPE},
              {b, 1, BODY_TYPE},
              {b, 2, -1},
              {f, 0, FACE_TYPE},
              {f, -1, ENTITY_TYPE},
              {s, 0, PLANE_TYPE},
              {s, 1, SURFACE_TYPE},
              {s, 2, PLANE_TYPE},
              {s, -1, SURFACE_TYPE},
              {s, 3, -1},
              {f->loop()->start(), 1, COEDGE_TYPE}};
  // A BODY is one step below ENTITY, so levels 0 and 1 agree and 2 is out of range. A PLANE is two
  // steps below, so level 1 and level -1 both name SURFACE.
  for (const row& r : rows) EXPECT_EQ(r.e->identity(r.level), r.type) << r.e->type_name() << " level " << r.level;
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(f, "n", 1).ok());
  ATTRIB_GEN_NAME* a = find_named_attrib(f, "n");
  // An integer attribute lies four steps below ENTITY: levels 1 to 4 run from ATTRIB down to its
  // own type, -1 gives the same as 3, and 5 is past the end.
  EXPECT_EQ(a->identity(0), ATTRIB_GEN_INTEGER_TYPE);
  EXPECT_EQ(a->identity(4), ATTRIB_GEN_INTEGER_TYPE);
  EXPECT_EQ(a->identity(3), ATTRIB_GEN_NAME_TYPE);
  EXPECT_EQ(a->identity(2), ATTRIB_GEN_TYPE);
  EXPECT_EQ(a->identity(1), ATTRIB_TYPE);
  EXPECT_EQ(a->identity(-1), ATTRIB_GEN_NAME_TYPE);
  EXPECT_EQ(a->identity(5), -1);
  EXPECT_TRUE(is_FACE(f) && is_BODY(b) && is_PLANE(s) && is_ATTRIB(a));
  api_del_entity(b);
}

TEST_F(KernelEntities, ListsHoldEachEntityOnceInOrder) {
  BODY* b = cuboid(1, 1, 1);
  BODY* c = cuboid(1, 1, 1);
  ENTITY_LIST l;
  EXPECT_EQ(l.add(b), 0);
  EXPECT_EQ(l.add(c), 1);
  // Adding an entity again returns its first index instead of making a new entry.
  EXPECT_EQ(l.add(b), 0);
  EXPECT_EQ(l.count(), 2);
  EXPECT_EQ(l.remove(b), 0);
  EXPECT_EQ(l[0], nullptr) << "a removed entry keeps its slot";
  EXPECT_EQ(l.count(), 2);
  // The emptied slot still counts in count() but not in iteration_count(), and next() passes over
  // it.
  EXPECT_EQ(l.iteration_count(), 1);
  l.init();
  EXPECT_EQ(l.next(), c);
  EXPECT_EQ(l.next(), nullptr);
  EXPECT_EQ(l.lookup(b), -1);
  // Reading past the end gives null.
  EXPECT_EQ(l[5], nullptr);
  api_del_entity(b);
  api_del_entity(c);
}

TEST_F(KernelEntities, FaceEdgeAndVertexListsOfABodyHaveNoRepeats) {
  BODY* b = cuboid(1, 2, 3);
  ENTITY_LIST faces, edges, vertices;
  ASSERT_TRUE(api_get_faces(b, faces).ok());
  ASSERT_TRUE(api_get_edges(b, edges).ok());
  ASSERT_TRUE(api_get_vertices(b, vertices).ok());
  EXPECT_EQ(faces.count(), 6);
  // Six faces with four edges each make 24 uses, but each edge is shared by two faces, so 12
  // remain.
  EXPECT_EQ(edges.count(), 12);
  EXPECT_EQ(vertices.count(), 8);
  EXPECT_FALSE(api_get_edges(nullptr, edges).ok());
  api_del_entity(b);
}

TEST_F(KernelEntities, ChecksumsAgreeForCopiesAndDifferAfterAChange) {
  BODY* b = cuboid(1, 2, 3);
  ENTITY* copy = nullptr;
  ASSERT_TRUE(api_copy_entity(b, copy).ok());
  QVR_DEBUG::entity_checksum first, second;
  ASSERT_TRUE(first.set(b).ok());
  ASSERT_TRUE(second.set(copy).ok());
  entity_checksum_compare compare;
  compare.set_massprops_check(true);
  compare.set_shape_check(true);
  bool same = false;
  ASSERT_TRUE(compare.compare(first, second, same).ok());
  EXPECT_TRUE(same);
  // Doubling the size takes the volume from 6 to 48 while the numbers of faces, edges and vertices
  // stay the same.
  ASSERT_TRUE(api_apply_transf(copy, Yvk::scale_transf(2)).ok());
  ASSERT_TRUE(second.set(copy).ok());
  ASSERT_TRUE(compare.compare(first, second, same).ok());
  EXPECT_FALSE(same);
  int differ = 0;
  char* text = nullptr;
  ASSERT_TRUE(api_compare_entity_checksums(first.text(), second.text(), 1 << 1, differ, text).ok());
  EXPECT_EQ(differ, 0) << "the counts alone still agree";
  // The caller owns the returned text and frees it with delete[].
  delete[] text;
  // Text that is no checksum must give an error, not a difference.
  EXPECT_FALSE(api_compare_entity_checksums("garbage", second.text(), ~0, differ, text).ok());
  api_del_entity(b);
  api_del_entity(copy);
}

TEST_F(KernelEntities, MassPropertiesOfABoxAreAnalytic) {
  BODY* b = moved(cuboid(1, 2, 3), 1, 1, 1);
  mass_props mp;
  ASSERT_TRUE(api_body_mass_pr(b, mp).ok());
  EXPECT_NEAR(mp.volume, 6, 1e-9);
  EXPECT_NEAR(mp.centroid.x(), 1, 1e-9);
  // About the centroid, a box of mass 6 with sides 2 and 3 across the x axis gives 6 * 13 / 12 =
  // 6.5; about z the sides are 1 and 2, giving 2.5. The move does not affect these values.
  EXPECT_NEAR(mp.inertia[0][0], 6 * (4 + 9) / 12.0, 1e-6);
  EXPECT_NEAR(mp.inertia[2][2], 6 * (1 + 4) / 12.0, 1e-6);
  EXPECT_NEAR(mp.inertia[0][1], 0, 1e-9);
  double area = 0, achieved = 0;
  ASSERT_TRUE(api_ent_area(b, 1e-6, area, achieved).ok());
  // Three pairs of faces with areas 2, 3 and 6 sum to 22.
  EXPECT_NEAR(area, 2 * (2 + 3 + 6), 1e-9);
  EXPECT_FALSE(api_body_mass_pr(nullptr, mp).ok());
  api_del_entity(b);
}

TEST_F(KernelEntities, DeletingRefusesEntitiesInsideABody) {
  BODY* b = cuboid(1, 1, 1);
  // A face is part of its body's graph and cannot be deleted alone; the count below shows that the
  // refusal left the body whole.
  EXPECT_FALSE(api_del_entity(b->lump()->shell()->first_face()).ok());
  EXPECT_FALSE(api_del_entity(nullptr).ok());
  EXPECT_EQ(standin::kernel::test::count_entities(b).faces, 6);
  ENTITY* edge_copy = nullptr;
  ASSERT_TRUE(api_copy_entity(b->lump()->shell()->first_face()->loop()->start()->edge(), edge_copy).ok());
  ASSERT_TRUE(is_EDGE(edge_copy));
  EXPECT_TRUE(api_del_entity(edge_copy).ok()) << "a one-edge wire body goes with its edge";
  api_del_entity(b);
}

TEST_F(KernelEntities, AnEdgeRangeIsSetOrFoundAgainFromItsVertices) {
  BODY* b = cuboid(2, 2, 2);
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  auto* e = static_cast<EDGE*>(edges[0]);
  ASSERT_TRUE(e->geometry() && is_STRAIGHT(e->geometry()));
  const interval original = e->param_range();
  const position p0 = e->start_pos(), p1 = e->end_pos();
  // A unit vector, so a shift of 1 along it is a distance of 1, and on a straight line a change of
  // 1 in the parameter.
  const vector along = (p1 - p0) / (p1 - p0).len();
  // This is the cross product of along with (1,1,1), so it is at right angles to the edge: (1,0,0)
  // gives (0,-1,1). It is not zero, because a cube's edge never runs along that diagonal.
  const vector across = vector(along.y() - along.z(), along.z() - along.x(), along.x() - along.y());
  ASSERT_NEAR(original.length(), 2, 1e-9);
  // A range set outright is kept; moving the vertices and resetting with no
  // interval gives the parameters of the new points (the nearest ones for
  // points off the line).
  const interval wild(-3e9, 4e9);
  e->set_param_range(&wild);
  // Exact comparison, as a range that is given must be stored without rounding or clamping to the
  // edge.
  EXPECT_EQ(e->start_param(), -3e9);
  EXPECT_EQ(e->end_param(), 4e9);
  struct row {
    double start_shift, end_shift, off_line;
  } rows[] = {{0, 0, 0}, {-1, 0, 0}, {0.5, 3, 0}, {0, -1, 0.7}};
  for (const row& r : rows) {
    // Shifts are taken from the saved points, so the rows do not build on one another. In the
    // third row the start moves by 0.5 and the end by 3, and the range grows from 2 to 4.5.
    e->start()->geometry()->set_coords(p0 + r.start_shift * along + r.off_line * across);
    e->end()->geometry()->set_coords(p1 + r.end_shift * along + r.off_line * across);
    e->set_param_range();
    EXPECT_NEAR(e->start_param(), original.start_pt() + r.start_shift, 1e-9) << r.start_shift;
    EXPECT_NEAR(e->end_param(), original.end_pt() + r.end_shift, 1e-9) << r.end_shift;
  }
  api_del_entity(b);

  // A closed circle spans one period from its start.
  BODY* cyl = nullptr;
  ASSERT_TRUE(api_make_frustum(2, 1, 1, 1, cyl).ok());
  ENTITY_LIST cf, ce, cv;
  body_face_edge_vert(cyl, cf, ce, cv);
  auto* circle = static_cast<EDGE*>(ce[0]);
  ASSERT_TRUE(circle->closed());
  const interval none(1, 1);
  // An empty range is set first, so the full period found next cannot be left over from before.
  circle->set_param_range(&none);
  circle->set_param_range();
  EXPECT_NEAR(circle->param_range().length(), 2 * 3.14159265358979323846, 1e-9);
  api_del_entity(cyl);
}

TEST_F(KernelEntities, CurvesSayWhetherTheyArePeriodic) {
  BODY* box = cuboid(1, 1, 1);
  BODY* cylinder = nullptr;
  ASSERT_TRUE(api_make_frustum(2, 1, 1, 1, cylinder).ok());
  EDGE* line = box->lump()->shell()->first_face()->loop()->start()->edge();
  EDGE* circle = cylinder->lump()->shell()->first_face()->loop()->start()->edge();
  ASSERT_TRUE(is_STRAIGHT(line->geometry()));
  ASSERT_TRUE(is_ELLIPSE(circle->geometry()));
  EXPECT_FALSE(line->geometry()->periodic());
  EXPECT_TRUE(circle->geometry()->periodic());
  EXPECT_EQ(circle->geometry()->identity(2), ELLIPSE_TYPE);
  // Built directly, with no edge or body, so the answer comes from the constructor's argument,
  // false by default.
  EXPECT_FALSE(INTCURVE().periodic());
  EXPECT_TRUE(INTCURVE(true).periodic());
  api_del_entity(box);
  api_del_entity(cylinder);
}

TEST_F(KernelEntities, DeletingFacetsChecksTheBody) {
  BODY* b = cuboid(1, 1, 1);
  EXPECT_TRUE(api_delete_body_facets(b).ok());
  EXPECT_FALSE(api_delete_body_facets(nullptr).ok());
  // Deleting facets must leave the body's faces in place.
  EXPECT_EQ(standin::kernel::test::count_entities(b).faces, 6);
  api_del_entity(b);
}

}  // namespace

// Body-space corner of a box's first loop, and the same point in model space.
namespace {
position first_corner(const BODY* b) { return b->lump()->shell()->first_face()->loop()->start()->start()->geometry()->coords(); }
// A body without a transform has the same body and model space.
position in_model(const BODY* b, const position& p) { return b->transform() ? p * b->transform()->transform() : p; }
}  // namespace

TEST_F(KernelEntities, ChangeBodyTransformKeepsTheModelAndNegateInvertsTheNewOne) {
  // Runs both ways from a fresh body: the new transform is the given lift, or its inverse when
  // negate is true.
  for (bool negate : {false, true}) {
    BODY* b = moved(cuboid(2, 2, 2), 5, 0, 0);
    const position model = in_model(b, first_corner(b));
    TRANSFORM lift(Yvk::translate_transf(vector(0, 0, 3)));
    ASSERT_TRUE(api_change_body_trans(b, &lift, negate).ok());
    ASSERT_NE(b->transform(), nullptr);
    EXPECT_EQ(b->transform()->transform().translation().z(), negate ? -3 : 3) << "negate " << negate;
    // The new transform replaces the old one instead of being combined with it, so the earlier
    // move of 5 along x must now be in the geometry.
    EXPECT_EQ(b->transform()->transform().translation().x(), 0);
    const position corner = first_corner(b);
    // The geometry shifts against the transform to keep the model still: a corner at model z 1
    // goes to -2 under a lift of 3, and to 4 under the inverse.
    EXPECT_NEAR(corner.z(), model.z() + (negate ? 3 : -3), 1e-9) << "the geometry is in the new body space";
    const position again = in_model(b, corner);
    EXPECT_NEAR(again.x(), model.x(), 1e-9);
    EXPECT_NEAR(again.y(), model.y(), 1e-9);
    EXPECT_NEAR(again.z(), model.z(), 1e-9);
    EXPECT_NEAR(volume(b), 8, 1e-9);
    api_del_entity(b);
  }
}
