// Booleans: real geometry through OCCT, the result in the blank, entities
// following their faces, and failures that leave both bodies as they were.
#include <cmath>

#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/model/test_attrib.h"

namespace {

const double pi = 3.14159265358979323846;
using KernelBooleans = KernelTest;

// Makes the cylinder as a frustum whose three radii are equal. A failed call is recorded by EXPECT
// and the test goes on with a null body.
BODY* cylinder(double radius, double height) {
  BODY* b = nullptr;
  EXPECT_TRUE(api_make_frustum(height, radius, radius, radius, b).ok());
  return b;
}

// Lists the face entities in the order body_face_edge_vert gives them. Comparing two such lists
// with EXPECT_EQ therefore checks that the entities are the same objects and stand in the same
// order, not just that the counts agree.
std::vector<FACE*> faces_of(const BODY* b) {
  std::vector<FACE*> out;
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  for (int i = 0; i < faces.count(); ++i) out.push_back(static_cast<FACE*>(faces[i]));
  return out;
}

TEST_F(KernelBooleans, BoxMinusACylinderThroughItHasTheAnalyticVolume) {
  BODY* blank = cuboid(4, 4, 4);
  ASSERT_TRUE(api_subtract(cylinder(1, 6), blank).ok());
  // The cylinder is 6 high but the box only 4, so the part removed is pi * 1 * 1 * 4. The
  // sticking-out ends of the tool must not count.
  EXPECT_NEAR(volume(blank), 64 - pi * 4, 1e-6);
  auto c = standin::kernel::test::count_entities(blank);
  EXPECT_EQ(c.lumps, 1);
  // Six box faces, two of them now pierced, and one cylindrical face for the wall of the hole.
  EXPECT_EQ(c.faces, 7);
  // The hole's periodic face keeps the kernel's form: two circle loops, no seam.
  EXPECT_EQ(c.edges, 12 + 2);
  api_del_entity(blank);
}

TEST_F(KernelBooleans, UnionOfOverlappingBoxesIsOneLumpWithTheRightVolume) {
  BODY* blank = cuboid(2, 2, 2);
  ASSERT_TRUE(api_unite(moved(cuboid(2, 2, 2), 1, 1, 0), blank).ok());
  // Shifted by 1 in x and y, the boxes share a block of 1 x 1 x 2, so 2 is taken off the sum and
  // 14 remains.
  EXPECT_NEAR(volume(blank), 8 + 8 - 2, 1e-6);
  EXPECT_EQ(lumps(blank), 1);
  api_del_entity(blank);
}

TEST_F(KernelBooleans, UnionOfDisjointBoxesKeepsTwoLumps) {
  BODY* blank = cuboid(1, 1, 1);
  // The second box lies 5 away in x, well clear of the unit blank, so a union that succeeds must
  // hold two separate pieces.
  ASSERT_TRUE(api_unite(moved(cuboid(1, 1, 1), 5, 0, 0), blank).ok());
  EXPECT_EQ(lumps(blank), 2);
  EXPECT_NEAR(volume(blank), 2, 1e-9);
  api_del_entity(blank);
}

TEST_F(KernelBooleans, IntersectionOfDisjointBodiesIsEmpty) {
  BODY* blank = cuboid(1, 1, 1);
  ASSERT_TRUE(api_intersect(moved(cuboid(1, 1, 1), 5, 0, 0), blank).ok());
  // An empty result counts as success, not as an error: the blank lives on as a body without a
  // lump, has volume 0 and must still be deleted.
  EXPECT_EQ(blank->lump(), nullptr);
  EXPECT_EQ(volume(blank), 0);
  api_del_entity(blank);
}

TEST_F(KernelBooleans, IntersectionOfOverlappingBoxesIsTheirCommonPart) {
  BODY* blank = cuboid(2, 2, 2);
  ASSERT_TRUE(api_intersect(moved(cuboid(2, 2, 2), 1, 1, 1), blank).ok());
  // Cubes of side 2 offset by 1 along each axis share a unit cube.
  EXPECT_NEAR(volume(blank), 1, 1e-9);
  api_del_entity(blank);
}

TEST_F(KernelBooleans, UntouchedFacesKeepTheirEntitiesAndTheToolIsLost) {
  BODY* blank = cuboid(4, 4, 4);
  // The pointers are taken before the subtraction because they are the identities that the result
  // is matched against.
  std::vector<FACE*> before = faces_of(blank);
  BODY* tool = cylinder(1, 6);
  ASSERT_TRUE(api_subtract(tool, blank).ok());
  // A successful boolean uses up the tool, which is why this test deletes just the blank at its
  // end.
  EXPECT_TRUE(tool->is_lost());
  std::vector<FACE*> after = faces_of(blank);
  int kept = 0;
  // Each old face adds 1 if its entity is still in the blank, so 6 means that none was replaced by
  // a new entity. The seventh face, the wall of the hole, was not there before and is not counted.
  for (FACE* f : before) kept += std::count(after.begin(), after.end(), f);
  EXPECT_EQ(kept, 6) << "the four sides are untouched and the pierced ends are modified one to one";
  api_del_entity(blank);
}

TEST_F(KernelBooleans, WorkInModelSpaceForTransformedBodies) {
  BODY* blank = moved(cuboid(2, 2, 2), 10, 0, 0);
  ASSERT_TRUE(api_unite(moved(cuboid(2, 2, 2), 11, 0, 0), blank).ok());
  // The blank spans x from 9 to 11 and the tool from 10 to 12. Together that is 3 x 2 x 2 = 12,
  // starting at x = 9; ignoring either transform would give another volume or another lower bound.
  EXPECT_NEAR(volume(blank), 12, 1e-6);
  EXPECT_NEAR(blank->bound().low().x(), 9, 1e-9);
  api_del_entity(blank);
}

TEST_F(KernelBooleans, RefuseBadOperandsWithoutChangingAnything) {
  BODY* b = cuboid(1, 1, 1);
  EXPECT_FALSE(api_unite(nullptr, b).ok());
  EXPECT_FALSE(api_unite(b, nullptr).ok());
  // Using one body as both operands is refused, since the tool would be lost along with the
  // result.
  EXPECT_FALSE(api_subtract(b, b).ok());
  BODY* other = cuboid(1, 1, 1);
  // 7 is not an operation that do_full_boolean accepts. Both operands are sound here, so the
  // refusal can come from the operation alone.
  EXPECT_FALSE(QVR_BOOLEAN().do_full_boolean(b, other, 7).ok());
  EXPECT_FALSE(b->is_lost());
  EXPECT_FALSE(other->is_lost());
  EXPECT_NEAR(volume(b), 1, 1e-9);
  api_del_entity(b);
  api_del_entity(other);
}

// The checker is a plain function without a context argument, so its count has to live in a global
// that the test resets before use.
int g_polls = 0;
// Lets the first poll pass and raises the error on the second, so the boolean is already under way
// when it is broken off. Later polls pass again because the count is compared with exactly 2.
void break_on_second_poll(const char*) {
  if (++g_polls == 2) sys_error(get_baseutil_errorbase_errmod().message_code(12));
}

TEST_F(KernelBooleans, AUserBreakFailsTheBooleanAndRollsItBack) {
  BODY* blank = cuboid(4, 4, 4);
  BODY* tool = cylinder(1, 6);
  std::vector<FACE*> before = faces_of(blank);
  g_polls = 0;
  acis_interrupt_checker previous = set_acis_interrupt_checker(break_on_second_poll);
  outcome r = api_subtract(tool, blank);
  // The old checker goes back before the assertions, so neither the volume calls below nor later
  // tests run with the breaking one.
  set_acis_interrupt_checker(previous);
  EXPECT_EQ(r.error_number(), get_baseutil_errorbase_errmod().message_code(12));
  EXPECT_FALSE(tool->is_lost());
  // Same entities in the same order: the rollback has to bring back the original faces, not equal
  // copies.
  EXPECT_EQ(faces_of(blank), before);
  EXPECT_NEAR(volume(blank), 64, 1e-9);
  api_del_entity(blank);
  api_del_entity(tool);
}

TEST_F(KernelBooleans, WireUnionSplitsCrossingEdges) {
  position a[] = {position(-1, 0, 0), position(1, 0, 0)};
  position b[] = {position(0, -1, 0), position(0, 1, 0)};
  BODY* w1 = nullptr;
  BODY* w2 = nullptr;
  ASSERT_TRUE(api_make_wire(nullptr, 2, a, w1).ok());
  ASSERT_TRUE(api_make_wire(nullptr, 2, b, w2).ok());
  ASSERT_TRUE(api_unite_wires(w2, w1).ok());
  // The two segments cross at the origin in the middle of both, so each is cut in two and the wire
  // has 4 edges.
  EXPECT_EQ(standin::kernel::test::count_entities(w1).edges, 4);
  BODY* solid = cuboid(1, 1, 1);
  // A solid is refused as the tool of a wire union, and it stays alive, so it is deleted below.
  EXPECT_FALSE(api_unite_wires(solid, w1).ok());
  api_del_entity(w1);
  api_del_entity(solid);
}

TEST_F(KernelBooleans, ImprintSplitsTheFacesTheToolCrossesAndKeepsTheVolume) {
  // The counts are totals after the imprint, except new_edges, which is the size of the returned
  // list. Across the top edge, the tool covers x 3 to 7, y -2 to 2 and z 3 to 7: it draws 3 edges
  // on the top face and 3 on the side face, and cuts their common edge into 3 pieces. That makes
  // 12 + 2 + 6 = 20 edges, of which 6 are listed as new. When the tool is imprinted too, the plane
  // of the top face cuts its 4 side faces, giving 6 + 4 = 10.
  struct imprint_case {
    const char* what;
    double tool_size, dx, dy, dz;
    bool keep_tool;
    int faces, edges, new_edges, tool_faces;
  };
  // Blank: a 10 cube centred on the origin, every face carrying an attribute.
  const imprint_case cases[] = {
      {"square on the top face", 4, 0, 0, 5, true, 7, 16, 4, 6},
      {"across the top edge", 4, 5, 0, 5, true, 8, 20, 6, 6},
      {"tool imprinted as well", 4, 0, 0, 5, false, 7, 16, 4, 10},
      {"tool resting on the top face", 4, 0, 0, 7, true, 7, 16, 4, 6},
      {"disjoint", 4, 20, 0, 0, true, 6, 12, 0, 6},
      {"tool around the blank", 20, 0, 0, 0, true, 6, 12, 0, 6},
  };
  for (const imprint_case& c : cases) {
    SCOPED_TRACE(c.what);
    BODY* blank = cuboid(10, 10, 10);
    BODY* tool = moved(cuboid(c.tool_size, c.tool_size, c.tool_size), c.dx, c.dy, c.dz);
    std::vector<FACE*> before = faces_of(blank);
    std::vector<FACE*> tool_before = faces_of(tool);
    double tool_volume = volume(tool);
    for (size_t i = 0; i < before.size(); ++i) new TEST_ATTRIB(before[i], int(i) + 1);
    // Resetting after the attributes are attached makes the count below cover just what the
    // imprint does.
    TEST_ATTRIB::reset_counts();
    ENTITY_LIST edges;
    outcome r = QVR_BOOLEAN().do_imprint(tool, blank, false, false, c.keep_tool, edges);
    ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
    auto n = standin::kernel::test::count_entities(blank);
    EXPECT_EQ(n.lumps, 1);
    EXPECT_EQ(n.faces, c.faces);
    EXPECT_EQ(n.edges, c.edges);
    EXPECT_EQ(edges.count(), c.new_edges);
    for (int i = 0; i < edges.count(); ++i) {
      ASSERT_TRUE(is_EDGE(edges[i]));
      EXPECT_EQ(static_cast<EDGE*>(edges[i])->owning_body(), blank);
    }
    // An imprint divides faces but moves no material, so the 10 cube keeps its volume of 1000.
    EXPECT_NEAR(volume(blank), 1000, 1e-6);
    // Each split face keeps its entity for one piece; the others get a copy.
    EXPECT_EQ(TEST_ATTRIB::splits, c.faces - 6);
    std::vector<FACE*> after = faces_of(blank);
    // Each original face must survive exactly once, even when it was split. With the next line
    // this shows that the extra pieces are new entities carrying one attribute each.
    for (FACE* f : before) EXPECT_EQ(std::count(after.begin(), after.end(), f), 1);
    for (FACE* f : after) EXPECT_EQ(count_test_attribs(f), 1);
    EXPECT_FALSE(tool->is_lost());
    EXPECT_EQ(standin::kernel::test::count_entities(tool).faces, c.tool_faces);
    // With keep_tool the tool must keep the very same faces in the same order. Without it, its
    // faces may be split, but the volume check below still holds.
    if (c.keep_tool) {
      EXPECT_EQ(faces_of(tool), tool_before);
    }
    EXPECT_NEAR(volume(tool), tool_volume, 1e-6);
    api_del_entity(blank);
    api_del_entity(tool);
  }
}

TEST_F(KernelBooleans, ImprintRefusesBadRequestsWithoutChangingAnything) {
  BODY* blank = cuboid(10, 10, 10);
  BODY* tool = moved(cuboid(4, 4, 4), 0, 0, 5);
  std::vector<FACE*> before = faces_of(blank);
  ENTITY_LIST edges;
  EXPECT_FALSE(QVR_BOOLEAN().do_imprint(nullptr, blank, false, false, true, edges).ok());
  EXPECT_FALSE(QVR_BOOLEAN().do_imprint(tool, nullptr, false, false, true, edges).ok());
  EXPECT_FALSE(QVR_BOOLEAN().do_imprint(blank, blank, false, false, true, edges).ok());
  // The operands are good here; what is refused is the true in fourth place, which the successful
  // imprints above pass as false.
  EXPECT_FALSE(QVR_BOOLEAN().do_imprint(tool, blank, false, true, true, edges).ok());
  EXPECT_EQ(edges.count(), 0);
  EXPECT_EQ(faces_of(blank), before);
  EXPECT_EQ(standin::kernel::test::count_entities(tool).faces, 6);
  api_del_entity(blank);
  api_del_entity(tool);
}

}  // namespace
