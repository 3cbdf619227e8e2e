// Attributes follow their owners: transforms, splits, merges and copies
// notify them, and a roll-back brings back what a frame changed.
#include <cmath>

#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/model/test_attrib.h"

// --- the test attribute class ------------------------------------------------------

int TEST_ATTRIB_TYPE = 0;
// Static tallies shared by all tests; the fixture calls reset_counts() before each test, so that
// tests can expect exact numbers.
int TEST_ATTRIB::live = 0, TEST_ATTRIB::splits = 0, TEST_ATTRIB::merges = 0, TEST_ATTRIB::transforms = 0,
    TEST_ATTRIB::copies_told = 0;
std::set<const TEST_ATTRIB*> TEST_ATTRIB::listed;

namespace {
restore_def* TEST_ATTRIB_subclasses = nullptr;
// Reads the data into an attribute that is not yet hooked: its owner stays pending until the
// pointers are fixed.
ENTITY* restore_test_attrib() {
  auto* a = new TEST_ATTRIB;
  a->restore_common();
  return a;
}
// Its constructor replaces the 0 in TEST_ATTRIB_TYPE with a fresh type number during static
// initialisation, before the tests run.
restore_def test_attrib_def(ATTRIB_subclasses, "tester", &TEST_ATTRIB_TYPE, restore_test_attrib,
                            TEST_ATTRIB_subclasses);
}  // namespace

// Positive levels count down from ENTITY, negative ones up from this class. Level 1 gives
// ATTRIB_TYPE; so does -1, passed on as 0; -2 is passed on as -1 and gives ENTITY_TYPE.
int TEST_ATTRIB::identity(int level) const {
  if (level == 0 || level == 2) return TEST_ATTRIB_TYPE;
  if (level > 2) return -1;
  return ATTRIB::identity(level < 0 ? level + 1 : level);
}

// This attribute stays with its owner, and the new piece gets one of its own, hooked by the
// constructor.
void TEST_ATTRIB::split_owner(ENTITY* piece) {
  ++splits;
  auto* a = new TEST_ATTRIB(piece, value);
  a->text = text;
}

// Moves only when the owner is about to go and the survivor has no such attribute. Otherwise the
// survivor's own value stands and this attribute stays where it is.
void TEST_ATTRIB::merge_owner(ENTITY* other, bool deleting_owner) {
  ++merges;
  if (deleting_owner && !find_test_attrib(other)) move(other);
}

void TEST_ATTRIB::trans_owner(const transf& t) {
  ++transforms;
  last_transform = t;
}

// Made without an owner, so the copy enters no chain. Both copy_data() and backup() rely on this
// copy carrying all the data: what is left out here is lost on a copy or a roll-back.
ATTRIB* TEST_ATTRIB::make_copy() const {
  auto* a = new TEST_ATTRIB(nullptr, value);
  a->real = real;
  a->where = where;
  a->dir = dir;
  a->text = text;
  return a;
}

// The base part goes first, then the fields in the order restore_common() reads them. The two must
// change together, or each later value is read from the wrong place.
void TEST_ATTRIB::save_common(ENTITY_LIST& list) const {
  write_id_level("tester", 2);
  ATTRIB::save_common(list);
  write_int(value);
  write_real(real);
  write_position(where);
  write_vector(dir);
  write_string(text.c_str());
}

void TEST_ATTRIB::restore_common() {
  ATTRIB::restore_common();
  value = read_int();
  real = read_real();
  where = read_position();
  dir = read_vector();
  text = read_string();
}

// The cast holds because the type number searched for belongs to this class. A null entity gives
// null.
TEST_ATTRIB* find_test_attrib(const ENTITY* e) { return static_cast<TEST_ATTRIB*>(find_attrib(e, TEST_ATTRIB_TYPE)); }

int count_test_attribs(const ENTITY* e) {
  int n = 0;
  for (ATTRIB* a = find_attrib(e, TEST_ATTRIB_TYPE); a; a = find_next_attrib(a, TEST_ATTRIB_TYPE)) ++n;
  return n;
}

// --- tests ---------------------------------------------------------------------------

namespace {

class KernelAttributes : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    TEST_ATTRIB::reset_counts();
  }
  // The face of the body whose surface normal points along n (planar faces).
  static FACE* face_facing(BODY* b, const vector& n, double height) {
    // The plane's normal is flipped on a REVERSED face to get the face's own direction. Height is
    // measured from the origin along n, so it does not matter where in the plane the root point
    // lies: the top of cuboid(2, 2, 2) is at height 1.
    ENTITY_LIST faces, edges, vertices;
    body_face_edge_vert(b, faces, edges, vertices);
    for (int i = 0; i < faces.count(); ++i) {
      auto* f = static_cast<FACE*>(faces[i]);
      auto* p = dynamic_cast<PLANE*>(f->geometry());
      if (!p) continue;
      vector normal = f->sense() == REVERSED ? -vector(p->normal()) : vector(p->normal());
      if ((normal - n).len() < 1e-9 && std::fabs((p->root_point() - position()) % n - height) < 1e-9) return f;
    }
    return nullptr;
  }
  static std::vector<FACE*> faces_facing(BODY* b, const vector& n) {
    // Unlike face_facing(), takes faces at any height, so a slot's floor is found along with the
    // top it was cut into.
    std::vector<FACE*> out;
    ENTITY_LIST faces, edges, vertices;
    body_face_edge_vert(b, faces, edges, vertices);
    for (int i = 0; i < faces.count(); ++i) {
      auto* f = static_cast<FACE*>(faces[i]);
      auto* p = dynamic_cast<PLANE*>(f->geometry());
      vector normal = p ? (f->sense() == REVERSED ? -vector(p->normal()) : vector(p->normal())) : vector();
      if (p && (normal - n).len() < 1e-9) out.push_back(f);
    }
    return out;
  }
};

TEST_F(KernelAttributes, SurviveATransformAndAreTold) {
  BODY* b = cuboid(2, 2, 2);
  FACE* top = face_facing(b, vector(0, 0, 1), 1);
  ASSERT_NE(top, nullptr);
  new TEST_ATTRIB(top, 7);
  transf t = Yvk::translate_transf(vector(5, 0, 0));
  ASSERT_TRUE(api_apply_transf(b, t).ok());
  EXPECT_EQ(TEST_ATTRIB::transforms, 1);
  // The attribute is given the transform itself, here a shift of 5 along x.
  EXPECT_EQ(find_test_attrib(top)->last_transform.translation().x(), 5);
  // Folding the transform into the geometry keeps the face and its attribute.
  ASSERT_TRUE(api_change_body_trans(b, nullptr).ok());
  EXPECT_EQ(b->transform(), nullptr);
  // The height is still 1, because the shift runs along x and leaves z alone.
  EXPECT_EQ(face_facing(b, vector(0, 0, 1), 1), top);
  EXPECT_EQ(find_test_attrib(top)->value, 7);
  // The box reached from -1 to 1 in x, so after the shift its low side is at -1 + 5 = 4.
  EXPECT_NEAR(b->bound().low().x(), 4, 1e-9);
  api_del_entity(b);
}

TEST_F(KernelAttributes, AreCopiedToBothPiecesOfASplitFace) {
  BODY* b = cuboid(4, 4, 4);
  FACE* top = face_facing(b, vector(0, 0, 1), 2);
  new TEST_ATTRIB(top, 3);
  // The slot spans x from -0.5 to 0.5 and z from 1 to 3, and at 6 long it overshoots the 4 long
  // box at both ends. It therefore cuts the top at z = 2 into two separate strips.
  BODY* slot = moved(cuboid(1, 6, 2), 0, 0, 2);  // a slot across the top face
  ASSERT_TRUE(api_subtract(slot, b).ok());
  std::vector<FACE*> tops;
  // The slot's floor at z = 1 faces up as well, so the faces are filtered by height.
  for (FACE* f : faces_facing(b, vector(0, 0, 1)))
    if (std::fabs(static_cast<PLANE*>(f->geometry())->root_point().z() - 2) < 1e-9) tops.push_back(f);
  ASSERT_EQ(tops.size(), 2u);
  EXPECT_TRUE(tops[0] == top || tops[1] == top) << "one piece keeps the face entity";
  for (FACE* f : tops) {
    ASSERT_EQ(count_test_attribs(f), 1);
    EXPECT_EQ(find_test_attrib(f)->value, 3);
  }
  // One piece keeps the old entity and its attribute, so a single notification serves the other
  // piece.
  EXPECT_EQ(TEST_ATTRIB::splits, 1);
  api_del_entity(b);
}

TEST_F(KernelAttributes, MoveToTheSurvivorOfAMergeThatHasNone) {
  BODY* a = cuboid(2, 2, 2);
  // The boxes fill x from -1 to 1 and from 1 to 3. They share a full side, and their tops lie in
  // one plane.
  BODY* b = moved(cuboid(2, 2, 2), 2, 0, 0);
  FACE* b_top = face_facing(b, vector(0, 0, 1), 1);
  ASSERT_NE(b_top, nullptr);
  new TEST_ATTRIB(b_top, 9);
  ASSERT_TRUE(api_unite(b, a).ok());
  // The union leaves the two tops as separate faces; merging them, and with it the call to
  // merge_owner(), is left to the clean-up.
  ASSERT_TRUE(api_clean_body(a).ok());
  std::vector<FACE*> tops = faces_facing(a, vector(0, 0, 1));
  ASSERT_EQ(tops.size(), 1u);
  ASSERT_EQ(count_test_attribs(tops[0]), 1);
  EXPECT_EQ(find_test_attrib(tops[0])->value, 9);
  EXPECT_GE(TEST_ATTRIB::merges, 1);
  // The joined box measures 4 by 2 by 2.
  EXPECT_NEAR(volume(a), 16, 1e-6);
  api_del_entity(a);
}

TEST_F(KernelAttributes, KeepTheSurvivorsOwnValueWhenBothSidesHaveOne) {
  BODY* a = cuboid(2, 2, 2);
  BODY* b = moved(cuboid(2, 2, 2), 2, 0, 0);
  FACE* a_top = face_facing(a, vector(0, 0, 1), 1);
  FACE* b_top = face_facing(b, vector(0, 0, 1), 1);
  new TEST_ATTRIB(a_top, 1);
  new TEST_ATTRIB(b_top, 2);
  ASSERT_TRUE(api_unite(b, a).ok());
  ASSERT_TRUE(api_clean_body(a).ok());
  std::vector<FACE*> tops = faces_facing(a, vector(0, 0, 1));
  ASSERT_EQ(tops.size(), 1u);
  // The blank's face survives the merge and keeps its own attribute.
  EXPECT_EQ(tops[0], a_top);
  ASSERT_EQ(count_test_attribs(tops[0]), 1);
  // merge_owner() finds an attribute on the survivor and does not move the other one, so 2 is
  // dropped and 1 stays.
  EXPECT_EQ(find_test_attrib(tops[0])->value, 1);
  api_del_entity(a);
  // The recorded history can keep lost attributes alive for a later roll-back. Once it is deleted
  // none may be left, which shows that the dropped attribute is destroyed and not leaked.
  delete_all_delta_states(get_default_stream(), 0);
  EXPECT_EQ(TEST_ATTRIB::live, 0);
}

TEST_F(KernelAttributes, AreCopiedWithTheirBody) {
  BODY* b = cuboid(1, 1, 1);
  // The box is centred on the origin, so the top of a unit cube is at 0.5.
  FACE* top = face_facing(b, vector(0, 0, 1), 0.5);
  auto* a = new TEST_ATTRIB(top, 4);
  a->text = "copied";
  ENTITY* copy = nullptr;
  ASSERT_TRUE(api_copy_entity(b, copy).ok());
  FACE* copy_top = face_facing(static_cast<BODY*>(copy), vector(0, 0, 1), 0.5);
  ASSERT_NE(copy_top, nullptr);
  EXPECT_NE(copy_top, top);
  ASSERT_EQ(count_test_attribs(copy_top), 1);
  EXPECT_EQ(find_test_attrib(copy_top)->text, "copied");
  EXPECT_EQ(TEST_ATTRIB::copies_told, 1);
  // Copying leaves the original's attribute in place.
  EXPECT_EQ(count_test_attribs(top), 1);
  api_del_entity(b);
  api_del_entity(copy);
}

TEST_F(KernelAttributes, MadeInAFailedFrameAreGoneAfterIt) {
  BODY* b = cuboid(1, 1, 1);
  int before = TEST_ATTRIB::live;
  outcome r = kernel_frame(bb_normal, [&] {
    new TEST_ATTRIB(b, 1);
    // Ends the frame with an error, which makes kernel_frame() roll back and return the code in
    // its outcome.
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  EXPECT_EQ(r.error_number(), get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(find_test_attrib(b), nullptr);
  // The count shows that the attribute was destroyed, not merely taken out of the chain.
  EXPECT_EQ(TEST_ATTRIB::live, before);
  api_del_entity(b);
}

TEST_F(KernelAttributes, LostInAFailedFrameComeBackInPlace) {
  BODY* b = cuboid(1, 1, 1);
  auto* first = new TEST_ATTRIB(b, 1);
  auto* second = new TEST_ATTRIB(b, 2);
  auto* third = new TEST_ATTRIB(b, 3);
  outcome r = kernel_frame(bb_normal, [&] {
    // The undo remembers first as the predecessor of second.
    second->lose();
    // By now first is the head of the chain, so its undo remembers no predecessor. Undone newest
    // first, first returns to the head before third, and then second goes in after first, giving
    // 1, 2, 3 again. In the other order second would be hooked after an attribute that is still on
    // the face.
    first->move(face_facing(b, vector(0, 0, 1), 0.5));
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(b->attrib(), first);
  EXPECT_EQ(first->next(), second);
  EXPECT_EQ(second->next(), third);
  EXPECT_FALSE(second->is_lost());
  api_del_entity(b);
}

TEST_F(KernelAttributes, BackedUpDataComesBackAfterATrialFrame) {
  BODY* b = cuboid(1, 1, 1);
  new TEST_ATTRIB(b, 1);
  outcome r = kernel_frame(bb_trial, [&] {
    TEST_ATTRIB* a = find_test_attrib(b);
    // Has to come before the write: the copy taken here holds the value 1 that the roll-back
    // restores.
    a->backup();
    a->value = 50;
  });
  // A trial frame is rolled back although nothing failed, so the outcome is still ok.
  EXPECT_TRUE(r.ok());
  ASSERT_EQ(count_test_attribs(b), 1);
  // Looked up afresh, because the roll-back destroys the changed attribute and hooks the copy in
  // its place.
  EXPECT_EQ(find_test_attrib(b)->value, 1);
  api_del_entity(b);
}

// The kernel delists what it loses or deletes and enlists what a roll-back
// brings back, so a registry of live attributes stays true.
TEST_F(KernelAttributes, KeepAnInstanceRegistryTrueThroughLossesAndRollBacks) {
  BODY* b = cuboid(1, 1, 1);
  auto* kept = new TEST_ATTRIB(b, 1);
  auto* lost = new TEST_ATTRIB(b, 2);
  EXPECT_EQ(TEST_ATTRIB::listed, (std::set<const TEST_ATTRIB*>{kept, lost}));

  outcome failed = kernel_frame(bb_normal, [&] {
    lost->lose();
    // An attribute leaves the registry as soon as it is lost, although the object lives on for a
    // possible roll-back.
    EXPECT_EQ(TEST_ATTRIB::listed.count(lost), 0u);
    // Made in the frame, so the roll-back must also take it out of the registry.
    new TEST_ATTRIB(b, 3);
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(TEST_ATTRIB::listed, (std::set<const TEST_ATTRIB*>{kept, lost}));

  // A backed-up attribute is replaced by its saved state on roll-back; the
  // saved state is never listed while it only waits.
  outcome trial = kernel_frame(bb_trial, [&] {
    kept->backup();
    kept->value = 9;
    // Still two: the saved copy would be a third if backup() did not delist it.
    EXPECT_EQ(TEST_ATTRIB::listed.size(), 2u);
  });
  EXPECT_TRUE(trial.ok());
  // The pointer kept is dangling after the roll-back, so the attribute now in the chain is
  // fetched.
  TEST_ATTRIB* restored = find_test_attrib(b);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(TEST_ATTRIB::listed, (std::set<const TEST_ATTRIB*>{restored, lost}));

  lost->lose();
  EXPECT_EQ(TEST_ATTRIB::listed, (std::set<const TEST_ATTRIB*>{restored}));
  api_del_entity(b);
  EXPECT_TRUE(TEST_ATTRIB::listed.empty());
}

TEST(KernelVisitors, SeeTheEntityThatAcceptsThem) {
  struct counter : ENTITY_Visitor {
    bool visit(ENTITY* e) override {
      seen = e;
      return answer;
    }
    ENTITY* seen = nullptr;
    bool answer = true;
  } v;
  auto* a = new TEST_ATTRIB(nullptr, 1);
  // The visitor's answer comes back through accept(), so both values are tried.
  EXPECT_TRUE(a->accept(v));
  EXPECT_EQ(v.seen, a);
  v.answer = false;
  EXPECT_FALSE(a->accept(v));
  // There is no owner whose deletion would take the attribute along, so the test has to lose it
  // itself.
  a->lose();
}

using KernelNamedAttributes = KernelAttributes;

TEST_F(KernelNamedAttributes, AreFoundInChainOrderAndRemovedOneByOne) {
  BODY* b = cuboid(1, 1, 1);
  FACE* f = b->lump()->shell()->first_face();
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(f, "mark", 3).ok());
  // Adding the same name again does not replace the first attribute: the face now has two.
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(f, "mark", 4).ok());
  ATTRIB_GEN_NAME* a = nullptr;
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::find(f, "mark", a).ok());
  ASSERT_TRUE(is_ATTRIB_GEN_INTEGER(a));
  EXPECT_EQ(static_cast<ATTRIB_GEN_INTEGER*>(a)->value(), 3);
  // Continues after the one found and keeps to its name, so this is the second "mark".
  ATTRIB_GEN_NAME* next = find_next_named_attrib(a);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(static_cast<ATTRIB_GEN_INTEGER*>(next)->value(), 4);
  EXPECT_EQ(find_named_attrib(f, "other"), nullptr);
  // Removes the first match only, which leaves the one with value 4.
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::remove(f, "mark").ok());
  EXPECT_EQ(static_cast<ATTRIB_GEN_INTEGER*>(find_named_attrib(f, "mark"))->value(), 4);
  EXPECT_FALSE(QVR_GENERIC_NAMED_ATTRIB::add(nullptr, "mark", 1).ok());
  api_del_entity(b);
}

TEST_F(KernelNamedAttributes, FollowTheirSplitAction) {
  BODY* b = cuboid(4, 4, 4);
  FACE* top = face_facing(b, vector(0, 0, 1), 2);
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(top, "copied", 1, Yvk::SplitCopy).ok());
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(top, "kept", 2, Yvk::SplitKeep).ok());
  ASSERT_TRUE(api_subtract(moved(cuboid(1, 6, 2), 0, 0, 2), b).ok());
  int copied = 0, kept = 0;
  for (FACE* f : faces_facing(b, vector(0, 0, 1))) {
    copied += find_named_attrib(f, "copied") != nullptr;
    kept += find_named_attrib(f, "kept") != nullptr;
  }
  // Three faces look up: two strips of the old top and the slot's floor. The copied mark is on
  // both strips, the kept one on a single strip, and the floor has neither.
  EXPECT_EQ(copied, 2);
  EXPECT_EQ(kept, 1);
  api_del_entity(b);
}

TEST_F(KernelNamedAttributes, NoMergeMarkKeepsFacesApartInACleanUp) {
  BODY* a = cuboid(2, 2, 2);
  BODY* b = moved(cuboid(2, 2, 2), 2, 0, 0);
  ASSERT_TRUE(api_unite(b, a).ok());
  ENTITY_LIST tops;
  for (FACE* f : faces_facing(a, vector(0, 0, 1))) tops.add(f);
  ASSERT_EQ(tops.count(), 2);
  ASSERT_TRUE(api_set_no_merge_attrib(tops).ok());
  ASSERT_TRUE(api_clean_body(a).ok());
  EXPECT_EQ(faces_facing(a, vector(0, 0, 1)).size(), 2u);
  // The list can be used again because the marks kept both faces through the clean-up. Without
  // them the next clean-up merges the pair, so it was the marks that held the faces apart.
  ASSERT_TRUE(api_remove_no_merge_attrib(tops).ok());
  ASSERT_TRUE(api_clean_body(a).ok());
  EXPECT_EQ(faces_facing(a, vector(0, 0, 1)).size(), 1u);
  api_del_entity(a);
}

TEST_F(KernelNamedAttributes, NoMergeMarkOnAVertexKeepsTheEdgesThroughItApart) {
  // Two boxes side by side: the union's edges along x meet at x = 0 in pairs
  // on one line, which the clean-up merges unless a mark holds them.
  auto joined = [] {
    // The boxes fill x from -2 to 0 and from 0 to 2, so they meet at x = 0.
    BODY* a = moved(cuboid(2, 2, 2), -1, 0, 0);
    EXPECT_TRUE(api_unite(moved(cuboid(2, 2, 2), 1, 0, 0), a).ok());
    return a;
  };
  // The vertices at x = 0 and the edges along x that end at x = 0.
  auto at_junction = [](BODY* b, ENTITY_LIST& vertices, ENTITY_LIST& edges) {
    ENTITY_LIST all;
    EXPECT_TRUE(api_get_vertices(b, all).ok());
    for (int i = 0; i < all.count(); ++i)
      if (std::fabs(static_cast<VERTEX*>(all[i])->geometry()->coords().x()) < 1e-9) vertices.add(all[i]);
    all.clear();
    EXPECT_TRUE(api_get_edges(b, all).ok());
    for (int i = 0; i < all.count(); ++i) {
      auto* e = static_cast<EDGE*>(all[i]);
      // The absolute value is needed as an edge may run either way along x, and for the same
      // reason either end may be the one at x = 0.
      if (is_STRAIGHT(e->geometry()) && std::fabs(static_cast<STRAIGHT*>(e->geometry())->direction().x()) > 0.99 &&
          (std::fabs(e->start_pos().x()) < 1e-9 || std::fabs(e->end_pos().x()) < 1e-9))
        edges.add(e);
    }
  };
  auto edge_count = [](BODY* b) { return standin::kernel::test::count_entities(b).edges; };

  BODY* plain = joined();
  ASSERT_TRUE(api_clean_body(plain).ok());
  // With all four lines merged, the result has the 12 edges of a plain box.
  EXPECT_EQ(edge_count(plain), 12);

  // One marked vertex keeps its line in two edges; the other three merge.
  BODY* b = joined();
  ENTITY_LIST vertices, edges;
  at_junction(b, vertices, edges);
  ASSERT_EQ(vertices.count(), 4);
  // Four lines run along x, each in two halves that meet at a junction vertex.
  ASSERT_EQ(edges.count(), 8);
  ENTITY_LIST one;
  one.add(vertices[0]);
  ASSERT_TRUE(api_set_no_merge_attrib(one).ok());
  ASSERT_TRUE(api_clean_body(b).ok());
  // Three lines merge and the marked one stays in two halves: 12 + 1.
  EXPECT_EQ(edge_count(b), 13);
  ENTITY_LIST after_v, after_e;
  at_junction(b, after_v, after_e);
  EXPECT_EQ(after_v.count(), 1);
  EXPECT_EQ(after_e.count(), 2);

  // Marked edges stay apart as well (their vertices with them).
  BODY* c = joined();
  ENTITY_LIST cv, ce;
  at_junction(c, cv, ce);
  ENTITY_LIST pair;
  pair.add(ce[0]);
  ASSERT_TRUE(api_set_no_merge_attrib(pair).ok());
  ASSERT_TRUE(api_clean_body(c).ok());
  // Marking one half is enough to keep its line in two, which again gives 12 + 1.
  EXPECT_EQ(edge_count(c), 13);
  // The marked edge itself must survive, with its mark still attached.
  EXPECT_NE(find_NO_MERGE_ATTRIB(ce[0]), nullptr);
  for (BODY* x : {plain, b, c}) api_del_entity(x);
}

// --- the kernel's colour ------------------------------------------------------------

using KernelColour = KernelAttributes;

struct rgb {
  bool found = false;
  // Lies outside the colour range of 0 to 1, so a component that was never written can be told
  // from a real one.
  double r = -1, g = -1, b = -1;
};
rgb colour_of(ENTITY* e) {
  rgb c;
  EXPECT_TRUE(QVR_get_entity_rgb(e, c.found, c.r, c.g, c.b).ok());
  return c;
}

TEST_F(KernelColour, IsSetChangedAndFoundOnlyWhereSet) {
  BODY* b = cuboid(1, 1, 1);
  FACE* f = b->lump()->shell()->first_face();
  rgb none = colour_of(f);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.r, -1);  // untouched
  EXPECT_EQ(none.b, -1);

  ASSERT_TRUE(QVR_set_entity_rgb(f, 0.2, 0.4, 0.6).ok());
  // The second call changes the colour already there; the count below shows that it adds no second
  // attribute.
  ASSERT_TRUE(QVR_set_entity_rgb(f, 1, 0, 0.5).ok());
  rgb c = colour_of(f);
  EXPECT_TRUE(c.found);
  EXPECT_EQ(c.r, 1);
  EXPECT_EQ(c.g, 0);
  EXPECT_EQ(c.b, 0.5);
  int count = 0;
  for (ATTRIB* a = f->attrib(); a; a = a->next()) ++count;
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(colour_of(f->next_face()).found);

  const int invalid = get_kernel_api_errmod().message_code(2);
  // One bad component per row: below 0, above 1, and NaN. NaN compares false with everything, so a
  // check for "less than 0 or greater than 1" alone would let it through.
  const double bad[][3] = {{-0.1, 0, 0}, {0, 1.5, 0}, {0, 0, std::nan("")}};
  for (const auto& v : bad) EXPECT_EQ(QVR_set_entity_rgb(f, v[0], v[1], v[2]).error_number(), invalid);
  EXPECT_EQ(QVR_set_entity_rgb(nullptr, 0, 0, 0).error_number(), get_kernel_api_errmod().message_code(1));
  // Starts as true so that the check below proves the failing call wrote false.
  bool found = true;
  double x = 0;
  EXPECT_FALSE(QVR_get_entity_rgb(nullptr, found, x, x, x).ok());
  EXPECT_FALSE(found);
  // Makes the next call fail although its arguments are good; the colour set before must remain,
  // with red still at 1.
  standin::kernel::test::fail_next_call("QVR_set_entity_rgb", invalid);
  EXPECT_EQ(QVR_set_entity_rgb(f, 0, 0, 0).error_number(), invalid);
  EXPECT_EQ(colour_of(f).r, 1);
  api_del_entity(b);
}

TEST_F(KernelColour, FollowsSplitsCopiesAndRollBacks) {
  BODY* b = cuboid(4, 4, 4);
  FACE* top = face_facing(b, vector(0, 0, 1), 2);
  ASSERT_TRUE(QVR_set_entity_rgb(top, 0.25, 0.5, 0.75).ok());
  ASSERT_TRUE(api_subtract(moved(cuboid(1, 6, 2), 0, 0, 2), b).ok());
  std::vector<FACE*> tops = faces_facing(b, vector(0, 0, 1));
  ASSERT_EQ(tops.size(), 3u);  // two pieces of the top and the slot's floor
  int coloured = 0;
  for (FACE* f : tops) {
    rgb c = colour_of(f);
    if (!c.found) continue;
    ++coloured;
    EXPECT_EQ(c.g, 0.5);
  }
  // The slot's floor is a new face, not a piece of the top, so it has no colour.
  EXPECT_EQ(coloured, 2);

  ENTITY* copy = nullptr;
  ASSERT_TRUE(api_copy_entity(b, copy).ok());
  coloured = 0;
  for (FACE* f : faces_facing(static_cast<BODY*>(copy), vector(0, 0, 1))) coloured += colour_of(f).found;
  EXPECT_EQ(coloured, 2);

  // A frame that fails takes a change of the colour back.
  FACE* piece = tops[0];
  // The first face may be the uncoloured floor, so a coloured piece is picked.
  for (FACE* f : tops)
    if (colour_of(f).found) piece = f;
  outcome failed = kernel_frame(bb_normal, [&] {
    EXPECT_TRUE(QVR_set_entity_rgb(piece, 0.9, 0.5, 0.75).ok());
    // The change is visible inside the frame, so the check after it tests the roll-back and not a
    // call that did nothing.
    EXPECT_EQ(colour_of(piece).r, 0.9);
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(colour_of(piece).r, 0.25);
  api_del_entity(b);
  api_del_entity(copy);
}

}  // namespace
