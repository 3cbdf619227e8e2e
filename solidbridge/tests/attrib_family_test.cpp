// The modeler's attribute family on its own: type numbers and identity
// levels, type tests, finding by class, copies, the instance list, and the
// operations that are not implemented.
#include "attrib_family.h"

#include <array>
#include <string>

namespace {

using attribtest::countOf;

// One unowned attribute of each of the seven classes, lost at the end.
struct SevenAttributes {
  // The order here is shared with kTypes, kTests and kNames: index i means the same class in all
  // four. Index 0 is the base class and index 5 the spline data, and tests below rely on both
  // positions.
  SevenAttributes() {
    vector tangents[2] = {vector(1, 0, 0), vector(0, 1, 0)};
    position points[2] = {position(0, 0, 0), position(1, 1, 0)};
    all = {new ATTRIB_VORNGEOM,
           new OvBodyColor(nullptr, 3),
           new OvBodyTrueColor(nullptr, attribtest::rgb(9)),
           new OvBodyMaterial(nullptr, attribtest::handle(4)),
           new OvBodyMaterialMapper,
           new ATTRIB_SPLINEDATA(2, points, tangents, 0.01),
           new OvBodyVisualStyle(nullptr, attribtest::handle(5))};
  }
  // None of the seven has an owner, so no body's deletion would take them along. Each must be lost
  // here.
  ~SevenAttributes() {
    for (ATTRIB* a : all) a->lose();
  }
  std::array<ATTRIB*, 7> all;
};

// Addresses are held rather than values because the numbers are assigned while the program loads.
// A copy made by this initializer could be taken before the assignment, as the order between
// translation units is not fixed.
const std::array<const int*, 7> kTypes = {&ATTRIB_VORNGEOM_TYPE,  &OvBodyColor_TYPE,          &OvBodyTrueColor_TYPE,
                                          &OvBodyMaterial_TYPE,   &OvBodyMaterialMapper_TYPE, &ATTRIB_SPLINEDATA_TYPE,
                                          &OvBodyVisualStyle_TYPE};
// One type test per class, in the order of SevenAttributes. Entry 0 tests for the base and so
// answers 1 for all seven.
const std::array<int (*)(const ENTITY*), 7> kTests = {
    is_ATTRIB_VORNGEOM,      is_OvBodyColor,       is_OvBodyTrueColor,  is_OvBodyMaterial,
    is_OvBodyMaterialMapper, is_ATTRIB_SPLINEDATA, is_OvBodyVisualStyle};
const std::array<const char*, 7> kNames = {"vemto",          "color",       "truecolor",  "material",
                                           "materialmapper", "Spline_Data", "VisualStyle"};

TEST_F(AttribFamilyTest, TypeNumbersAreGivenAtLoadInTheRegistrationOrder) {
  // Registered as color, truecolor, material, materialmapper, vemto,
  // Spline_Data, VisualStyle: each takes the kernel's next number.
  const int* order[] = {&OvBodyColor_TYPE,          &OvBodyTrueColor_TYPE, &OvBodyMaterial_TYPE,
                        &OvBodyMaterialMapper_TYPE, &ATTRIB_VORNGEOM_TYPE, &ATTRIB_SPLINEDATA_TYPE,
                        &OvBodyVisualStyle_TYPE};
  EXPECT_GE(*order[0], FIRST_REGISTERED_TYPE);
  // Consecutive numbers are demanded, not just rising ones, so a registration slipped in between
  // two of these classes fails here with its index.
  for (size_t i = 1; i < std::size(order); ++i) EXPECT_EQ(*order[i], *order[i - 1] + 1) << i;
  // The null stands in the place of vemto, which is the parent of the other six and so does not
  // appear in its own list of subclasses.
  const char* names[] = {"color", "truecolor", "material", "materialmapper", nullptr, "Spline_Data", "VisualStyle"};
  std::string below;
  // The siblings are joined into one string, such as "color;truecolor;...", so a single comparison
  // covers names, order and count.
  for (restore_def* d = ATTRIB_VORNGEOM_subclasses; d; d = d->next()) below += std::string(d->name()) + ";";
  std::string expected;
  for (const char* n : names)
    if (n) expected += std::string(n) + ";";
  EXPECT_EQ(below, expected);
  // The walk ends at null when no sibling is called vemto. The assertion after it must therefore
  // stop the test before subclasses() is called.
  restore_def* vemto = ATTRIB_subclasses;
  while (vemto && std::string(vemto->name()) != "vemto") vemto = vemto->next();
  ASSERT_NE(vemto, nullptr);
  EXPECT_EQ(vemto->subclasses(), ATTRIB_VORNGEOM_subclasses);
  for (restore_def* own : {OvBodyColor_subclasses, OvBodyTrueColor_subclasses, OvBodyMaterial_subclasses,
                           OvBodyMaterialMapper_subclasses, ATTRIB_SPLINEDATA_subclasses, OvBodyVisualStyle_subclasses})
    EXPECT_EQ(own, nullptr);
}

TEST_F(AttribFamilyTest, IdentityLevelsOfTheBaseAndOfEachSubclass) {
  SevenAttributes seven;
  // One table serves all classes. The marker 0 is needed because a subclass's own number differs
  // from one subclass to the next, while the other expectations hold for all six.
  struct Case {
    int level;
    int base;  // expected of ATTRIB_VORNGEOM
    int sub;   // expected of a subclass; 0 stands for its own number
  };
  const int vemto = ATTRIB_VORNGEOM_TYPE;
  // Positive levels count down from the root: 1 is ATTRIB, 2 vemto, 3 the subclass, and past the
  // class's own depth the answer is -1. Negative levels count up from the class itself: for color,
  // -1 gives vemto, -2 ATTRIB and -3 ENTITY. The base is one step shorter, so it reaches ENTITY at
  // -2 and stays there at -3.
  const Case cases[] = {{0, vemto, 0},
                        {1, ATTRIB_TYPE, ATTRIB_TYPE},
                        {2, vemto, vemto},
                        {3, -1, 0},
                        {4, -1, -1},
                        {7, -1, -1},
                        {-1, ATTRIB_TYPE, vemto},
                        {-2, ENTITY_TYPE, ATTRIB_TYPE},
                        {-3, ENTITY_TYPE, ENTITY_TYPE}};
  for (const Case& c : cases) {
    EXPECT_EQ(seven.all[0]->identity(c.level), c.base) << "vemto level " << c.level;
    for (size_t i = 1; i < seven.all.size(); ++i)
      EXPECT_EQ(seven.all[i]->identity(c.level), c.sub == 0 ? *kTypes[i] : c.sub) << kNames[i] << " level " << c.level;
  }
  for (size_t i = 0; i < seven.all.size(); ++i) {
    EXPECT_STREQ(seven.all[i]->type_name(), kNames[i]);
    // The level is the deepest positive one that identity() still answers: 2 for the base, 3 for
    // its subclasses.
    EXPECT_EQ(seven.all[i]->level(), i == 0 ? 2 : 3);
  }
}

TEST_F(AttribFamilyTest, TypeTestsAnswerForTheirClassAndTheBaseForAll) {
  SevenAttributes seven;
  // All 49 pairs are tried. A test must answer 1 on the diagonal and in the base's column, 0
  // elsewhere, so color tested as truecolor gives 0.
  for (size_t i = 0; i < seven.all.size(); ++i)
    for (size_t t = 0; t < kTests.size(); ++t)
      EXPECT_EQ(kTests[t](seven.all[i]), t == 0 || t == i ? 1 : 0) << kNames[i] << " tested as " << kNames[t];
  for (auto test : kTests) EXPECT_EQ(test(nullptr), 0);
  EXPECT_EQ(ATTRIB_VORNGEOM::is_this(seven.all[1]), 1);
  EXPECT_EQ(ATTRIB_VORNGEOM::is_this(nullptr), 0);
  // Not of the family: a kernel attribute and a face.
  BODY* b = box();
  // Without this attribute b->attrib() would be null, and the loop below would only repeat the
  // null case instead of testing an attribute outside the family.
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(b, "mark", 1).ok());
  for (auto test : kTests) {
    EXPECT_EQ(test(b), 0);
    EXPECT_EQ(test(b->attrib()), 0);
  }
}

TEST_F(AttribFamilyTest, DeepCopyabilityIsAllButTheSplineData) {
  SevenAttributes seven;
  // Index 5 is the spline data in SevenAttributes. Reordering that array would break this line.
  for (size_t i = 0; i < seven.all.size(); ++i) EXPECT_EQ(seven.all[i]->is_deepcopyable(), i != 5) << kNames[i];
}

TEST_F(AttribFamilyTest, AttributesAreFoundByClassAmongOthers) {
  BODY* b = box();
  FACE* f = firstFace(b);
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(f, "mark", 1).ok());
  // The true colour is attached before both colours, so a search for a colour has to pass over
  // attributes of other classes instead of taking the first one of the family.
  auto* truecolor = new OvBodyTrueColor(f, attribtest::rgb(1));
  auto* first = new OvBodyColor(f, 1);
  auto* second = new OvBodyColor(f, 2);
  EXPECT_EQ(findVorngeomAttrib(f, OvBodyColor_TYPE), first);
  EXPECT_EQ(findVorngeomAttrib<OvBodyTrueColor>(f, OvBodyTrueColor_TYPE), truecolor);
  // The search goes on behind the attribute it is given, which is how a second attribute of the
  // same class is reached.
  EXPECT_EQ(find_next_attrib(first, ATTRIB_VORNGEOM_TYPE, OvBodyColor_TYPE), second);
  EXPECT_EQ(findVorngeomAttrib(f, OvBodyMaterial_TYPE), nullptr);
  EXPECT_EQ(findVorngeomAttrib(nullptr, OvBodyColor_TYPE), nullptr);
  first->lose();
  // Once the first is lost, the same search gives the second, so a lost attribute is out of its
  // owner's chain at once.
  EXPECT_EQ(findVorngeomAttrib(f, OvBodyColor_TYPE), second);
}

// --- copies ---------------------------------------------------------------------

TEST_F(AttribFamilyTest, CopiesAreUnownedAndCarryTheData) {
  BODY* b = box();
  for (const attribtest::Kind& k : attribtest::followingKinds()) {
    // The value 41 is handed to each kind and read back through the kind's own accessor, so one
    // loop covers classes with different data.
    ATTRIB* a = k.attach(firstFace(b), 41);
    ENTITY_LIST list;
    list.add(firstFace(b));
    // Both ways of copying are held to the same result. They start from the same attribute, which
    // stays attached throughout.
    for (ATTRIB* copy : {a->make_copy(), a->copy_data(list)}) {
      ASSERT_NE(copy, nullptr) << k.name;
      EXPECT_NE(copy, a);
      EXPECT_EQ(copy->owner(), nullptr) << k.name;
      EXPECT_EQ(copy->identity(), k.type) << k.name;
      EXPECT_EQ(k.value(copy), 41) << k.name;
      // The copy has no owner, so it must be lost by hand.
      copy->lose();
    }
    // Attributes of earlier kinds are still on this face, so the count is taken by type and not
    // over the whole chain.
    EXPECT_EQ(countOf(firstFace(b), k.type), 1) << k.name << ": copying leaves the owner as it was";
  }
}

TEST_F(AttribFamilyTest, ASplineDataCopyOwnsItsPoints) {
  std::vector<position> points;
  // Every point has its own y, for example 36 for i = 6, so a shifted or partly copied array shows
  // up in the comparison below.
  for (int i = 0; i < 40; ++i) points.emplace_back(i, i * i, -i);
  vector tangents[2] = {vector(0, 0, 3), vector(1, 1, 0)};
  // Round 0 uses make_copy, round 1 copy_data. Each needs a new source because the source is lost
  // before the copy is read.
  for (int copier = 0; copier < 2; ++copier) {
    auto* source = new ATTRIB_SPLINEDATA(static_cast<int>(points.size()), points.data(), tangents, 0.25);
    ENTITY_LIST list;
    auto* copy = static_cast<ATTRIB_SPLINEDATA*>(copier == 0 ? source->make_copy() : source->copy_data(list));
    ASSERT_TRUE(is_ATTRIB_SPLINEDATA(copy));
    EXPECT_NE(copy->fitPoints(), source->fitPoints());
    source->lose();  // frees the source's array; the copy reads its own
    // An assertion, because the loop after it reads 40 points and would run past the array if the
    // copy had fewer.
    ASSERT_EQ(copy->numFitPoints(), 40);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(copy->fitPoints()[i].y(), i * i) << i;
    EXPECT_EQ(copy->startTangent().z(), 3);
    EXPECT_EQ(copy->endTangent().y(), 1);
    EXPECT_EQ(copy->fitTolerance(), 0.25);
    copy->lose();
  }
}

TEST_F(AttribFamilyTest, SplineDataMadeFromNothingHasNoPointsAndZeroTangents) {
  position p(1, 2, 3);
  struct Case {
    int n;
    const position* points;
    int expected;
  };
  // The pointer is valid in all three cases, so the count alone decides: 0 and -4 give no points,
  // 1 gives one.
  for (const Case& c : {Case{0, &p, 0}, Case{-4, &p, 0}, Case{1, &p, 1}}) {
    auto* a = new ATTRIB_SPLINEDATA(c.n, c.points, nullptr, 0.5);
    EXPECT_EQ(a->numFitPoints(), c.expected) << c.n;
    // The array pointer is null exactly when the count is zero, never a pointer to an empty array.
    EXPECT_EQ(a->fitPoints() == nullptr, c.expected == 0) << c.n;
    // The constructor was given null for the tangents, and that has to end as two zero vectors.
    EXPECT_TRUE(a->startTangent().is_zero(0) && a->endTangent().is_zero(0));
    EXPECT_EQ(a->owner(), nullptr);
    a->lose();
  }
  auto* empty = new ATTRIB_SPLINEDATA;
  EXPECT_EQ(empty->numFitPoints(), 0);
  EXPECT_EQ(empty->fitPoints(), nullptr);
  EXPECT_EQ(empty->fitTolerance(), 0);
  empty->lose();
}

// Copies and splits made for the kernel's owner copy: api_copy_entity takes
// every class (the spline data without an owner-copy notice of its own),
// a deep copy refuses the spline data unless told to leave it out.
TEST_F(AttribFamilyTest, BodyCopiesTakeTheAttributesTheirKindAllows) {
  BODY* b = box();
  FACE* f = firstFace(b);
  for (const attribtest::Kind& k : attribtest::followingKinds()) k.attach(f, 12);
  position points[3] = {position(0, 0, 0), position(1, 0, 0), position(2, 1, 0)};
  auto* data = new ATTRIB_SPLINEDATA(3, points, nullptr, 0.1);
  // The data was made without an owner, and move() is what attaches it. It sits on an edge while
  // the other kinds sit on the face, so the copy is checked on two kinds of entity.
  data->move(f->loop()->start()->edge());

  // Counterparts in the copy are found by the same path as in the source: first face, then the
  // edge of its loop's start. A failed assertion in here leaves only the lambda, not the test.
  auto check = [&](ENTITY* copy, bool withSplineData) {
    ASSERT_TRUE(is_BODY(copy));
    FACE* cf = firstFace(static_cast<BODY*>(copy));
    for (const attribtest::Kind& k : attribtest::followingKinds())
      EXPECT_EQ(attribtest::onlyValue(cf, k), 12) << k.name;
    auto* cdata = findVorngeomAttrib<ATTRIB_SPLINEDATA>(cf->loop()->start()->edge(), ATTRIB_SPLINEDATA_TYPE);
    EXPECT_EQ(cdata != nullptr, withSplineData);
    if (cdata) {
      // Equal pointers would mean that the copied body shares the point array of the source.
      EXPECT_NE(cdata->fitPoints(), data->fitPoints());
      EXPECT_EQ(cdata->numFitPoints(), 3);
      EXPECT_EQ(cdata->fitPoints()[2].y(), 1);
    }
    // The copied body is handed over to the fixture, like the ones box() makes.
    keep(static_cast<BODY*>(copy));
  };
  ENTITY* copy = nullptr;
  ASSERT_TRUE(api_copy_entity(b, copy).ok());
  check(copy, true);
  EXPECT_FALSE(api_deep_copy_entity(b, copy).ok());
  // The variable still held the first copy before the refused call, so null shows that the failure
  // cleared it.
  EXPECT_EQ(copy, nullptr);
  // The third argument leaves the spline data out instead of failing, so the other kinds still
  // arrive and the edge of the copy is bare of it.
  ASSERT_TRUE(api_deep_copy_entity(b, copy, true).ok());
  check(copy, false);
  // Leaving the data out concerns the copy only; the source edge keeps its one attribute.
  EXPECT_EQ(countOf(f->loop()->start()->edge(), ATTRIB_SPLINEDATA_TYPE), 1);
}

// --- the instance list -------------------------------------------------------------

struct Scan {
  std::vector<ATTRIB_VORNGEOM*> seen;
  size_t stopAt = 0;  // the call (1-based) that answers 0; 0 for none
  // Static, so that it fits the plain function pointer of scan_instances. The Scan itself travels
  // through the data pointer.
  static int record(ATTRIB_VORNGEOM* a, void* data) {
    auto* s = static_cast<Scan*>(data);
    s->seen.push_back(a);
    // After the push the size is the number of this call. With stopAt 2 the first call gives 1 and
    // the second 0. With stopAt 0 the sizes 1, 2, 3 and so on never match, so the scan runs to its
    // end.
    return s->seen.size() == s->stopAt ? 0 : 1;
  }
};

// The present list in scan order. The scan must answer 1 because a fresh Scan does not stop it,
// and that holds without a list too, when the result is empty.
std::vector<ATTRIB_VORNGEOM*> listed() {
  Scan s;
  EXPECT_EQ(ATTRIB_VORNGEOM::scan_instances(Scan::record, &s), 1);
  return s.seen;
}

TEST_F(AttribFamilyTest, ScanWithoutTrackingOrCallbackCallsNothing) {
  auto* a = new OvBodyColor;
  Scan s;
  EXPECT_EQ(ATTRIB_VORNGEOM::scan_instances(Scan::record, &s), 1);
  ATTRIB_VORNGEOM::track_instances(1);
  auto* b = new OvBodyColor;
  // The list now holds b, so it is the null callback and not an empty list that keeps the scan
  // from calling anything.
  EXPECT_EQ(ATTRIB_VORNGEOM::scan_instances(nullptr, &s), 1);
  EXPECT_TRUE(s.seen.empty());
  // Attributes made before tracking began are not listed.
  EXPECT_EQ(listed(), std::vector<ATTRIB_VORNGEOM*>{b});
  // An attribute that was never listed must still be lost without trouble while tracking is on.
  a->lose();
  b->lose();
}

TEST_F(AttribFamilyTest, ScanVisitsInOrderAndStopsAtTheFirstZero) {
  ATTRIB_VORNGEOM::track_instances(1);
  BODY* body = box();
  // The elements of a braced list are evaluated from left to right, so this vector has the order
  // of construction that the instance list is compared with.
  std::vector<ATTRIB_VORNGEOM*> made = {new OvBodyColor(firstFace(body), 1), new ATTRIB_SPLINEDATA,
                                        new OvBodyVisualStyle(body), new ATTRIB_VORNGEOM};
  EXPECT_EQ(listed(), made);
  Scan s;
  s.stopAt = 2;
  int data = 0;
  // The answer 0 tells a stopped scan from a complete one, which gives 1.
  EXPECT_EQ(ATTRIB_VORNGEOM::scan_instances(Scan::record, &s), 0);
  EXPECT_EQ(s.seen, (std::vector<ATTRIB_VORNGEOM*>{made[0], made[1]}));
  // The data pointer reaches the callback.
  auto count = [](ATTRIB_VORNGEOM*, void* d) {
    ++*static_cast<int*>(d);
    return 1;
  };
  EXPECT_EQ(ATTRIB_VORNGEOM::scan_instances(count, &data), 1);
  EXPECT_EQ(data, 4);
  // Only these two have no owner; the other two belong to the body.
  made[1]->lose();
  made[3]->lose();
}

TEST_F(AttribFamilyTest, TrackingTwiceKeepsTheListAndStoppingTwiceIsHarmless) {
  ATTRIB_VORNGEOM::track_instances(0);  // no list yet: nothing to do
  ATTRIB_VORNGEOM::track_instances(1);
  auto* a = new OvBodyMaterial;
  ATTRIB_VORNGEOM::track_instances(1);
  // A second start must not replace the list, or the attribute made in between would be missing.
  EXPECT_EQ(listed(), std::vector<ATTRIB_VORNGEOM*>{a});
  ATTRIB_VORNGEOM::track_instances(0);
  ATTRIB_VORNGEOM::track_instances(0);
  EXPECT_TRUE(listed().empty());
  // A new list starts empty.
  ATTRIB_VORNGEOM::track_instances(1);
  // The attribute made earlier is still alive but does not come back: only attributes made under
  // the present tracking are entered.
  EXPECT_TRUE(listed().empty());
  a->lose();
}

// Lost and deleted attributes leave the list, roll-backs bring back what they
// restore, and the backup copy of a changed attribute is never listed.
TEST_F(AttribFamilyTest, TheListHoldsOnlyLiveAttributesThroughLossesAndRollBacks) {
  ATTRIB_VORNGEOM::track_instances(1);
  BODY* b = sbtest::cuboid(1, 1, 1);  // deleted here
  auto* kept = new OvBodyColor(firstFace(b), 1);
  auto* lost = new OvBodyTrueColor(firstFace(b), attribtest::rgb(2));
  // The error raised at the end of this frame rolls everything in it back: the loss is undone and
  // the new material goes, which leaves the two colours.
  outcome failed = kernel_frame(bb_normal, [&] {
    lost->lose();
    EXPECT_EQ(listed(), std::vector<ATTRIB_VORNGEOM*>{kept});
    new OvBodyMaterial(b);
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(listed(), (std::vector<ATTRIB_VORNGEOM*>{kept, lost}));

  outcome trial = kernel_frame(bb_trial, [&] {
    // The backup has to come before the change, since it records the state the roll-back returns
    // to. It creates a second object, yet the list must still count 2.
    kept->backup();
    kept->setColorIndex(99);
    EXPECT_EQ(listed().size(), 2u);
  });
  // A trial frame rolls back even though it succeeded, so the outcome is ok while the colour index
  // returns from 99 to 1.
  EXPECT_TRUE(trial.ok());
  // The colour is looked up again instead of read through the old pointer, since a roll-back may
  // leave another object in its place. Its entry then stands at the end of the list, behind the
  // true colour.
  auto* back = findVorngeomAttrib<OvBodyColor>(firstFace(b), OvBodyColor_TYPE);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->colorIndex(), 1);
  EXPECT_EQ(listed(), (std::vector<ATTRIB_VORNGEOM*>{lost, back}));

  ASSERT_TRUE(api_del_entity(b).ok());
  // The recorded history can still hold the deleted body's attributes, so it is dropped before the
  // list is expected to be empty.
  delete_all_delta_states(get_default_stream(), 0);
  EXPECT_TRUE(listed().empty());
}

TEST_F(AttribFamilyTest, LoseAllInstancesLosesTheListedOnly) {
  BODY* b = box();
  // Made before tracking, on the same face and of the same class as attributes that go, so only
  // its absence from the list can spare it.
  auto* before = new OvBodyColor(firstFace(b), 1);
  ATTRIB_VORNGEOM::track_instances(1);
  new OvBodyColor(b, 2);
  new OvBodyMaterialMapper(firstFace(b));
  new ATTRIB_SPLINEDATA;  // unowned
  ATTRIB_VORNGEOM::lose_all_instances();
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(countOf(b, OvBodyColor_TYPE), 0);
  EXPECT_EQ(countOf(firstFace(b), OvBodyMaterialMapper_TYPE), 0);
  EXPECT_EQ(findVorngeomAttrib(firstFace(b), OvBodyColor_TYPE), before);
}

// An entity that shares its data: use-counted, owned by another entity.
class SharedData : public ENTITY {
 public:
  explicit SharedData(ENTITY* user) : user_(user) {}
  // This answer and owner() make the class look like shared geometry, whose attributes count for
  // the entity that uses it.
  bool is_use_counted() const override { return true; }
  ENTITY* owner() const override { return user_; }

 private:
  ENTITY* user_;
};

TEST_F(AttribFamilyTest, LoseOwnedByTakesTheOwnersAndItsUseCountedDataOnly) {
  BODY* b = box();
  BODY* other = box();
  ATTRIB_VORNGEOM::track_instances(1);
  auto* shared = new SharedData(firstFace(b));
  auto* sharedElsewhere = new SharedData(firstFace(other));
  auto* onBody = new OvBodyColor(b, 1);
  auto* onFace = new OvBodyColor(firstFace(b), 2);  // owned by the face, not the body
  auto* onShared = new OvBodyTrueColor(shared, attribtest::rgb(3));
  auto* onOtherShared = new OvBodyTrueColor(sharedElsewhere, attribtest::rgb(4));
  auto* onOther = new OvBodyMaterial(other);
  auto* unowned = new ATTRIB_SPLINEDATA;
  // Two attributes go: the one on the body, and the one on the shared data that a face of this
  // body uses. The one directly on that same face stays, so only a use-counted owner is followed
  // further up.
  ATTRIB_VORNGEOM::lose_all_instances_owned_by(b);
  EXPECT_EQ(listed(), (std::vector<ATTRIB_VORNGEOM*>{onFace, onOtherShared, onOther, unowned}));
  EXPECT_EQ(b->attrib(), nullptr);
  EXPECT_EQ(shared->attrib(), nullptr);
  (void)onBody;
  (void)onShared;
  // Asked for the face itself, the call now takes the attribute that the body's call left.
  ATTRIB_VORNGEOM::lose_all_instances_owned_by(firstFace(b));
  EXPECT_EQ(listed(), (std::vector<ATTRIB_VORNGEOM*>{onOtherShared, onOther, unowned}));
  // An attribute without owner is left alone, also when no owner is given.
  ATTRIB_VORNGEOM::lose_all_instances_owned_by(nullptr);
  EXPECT_EQ(listed(), (std::vector<ATTRIB_VORNGEOM*>{onOtherShared, onOther, unowned}));
  unowned->lose();
  shared->lose();
  sharedElsewhere->lose();
}

// --- not implemented -------------------------------------------------------------------

TEST_F(AttribFamilyTest, NotImplementedOperationsChangeNothingAndSayOne) {
  BODY* b = box();
  FACE* f = firstFace(b);
  auto* style = new OvBodyVisualStyle(f, attribtest::handle(8));
  FACE* faces[] = {f};
  // The output starts at a real body, so the check below can tell an untouched argument from one
  // set to null. The second call starts at null for the opposite case.
  BODY* out = b;
  EXPECT_EQ(modelerTulcoreStitchCreateBody(1, faces, out, 0.01), Vorn::eNotImplementedYet);
  EXPECT_EQ(out, b);
  out = nullptr;
  EXPECT_EQ(modelerTulcoreStitchCreateBody(0, nullptr, out, 0), Vorn::eNotImplementedYet);
  EXPECT_EQ(out, nullptr);
  for (auto elevate : {modelerNurbsSurfaceElevateDegreeInU, modelerNurbsSurfaceElevateDegreeInV}) {
    // A local copy is passed, so a change of the caller's pointer would show in the comparison
    // without disturbing f.
    FACE* face = f;
    EXPECT_EQ(elevate(face, 5), Vorn::eNotImplementedYet);
    EXPECT_EQ(face, f);
  }
  for (ENTITY* e : {static_cast<ENTITY*>(f), static_cast<ENTITY*>(nullptr)})
    EXPECT_EQ(roundTripVisualStyle(e), Vorn::eNotImplementedYet);
  EXPECT_EQ(findVorngeomAttrib(f, OvBodyVisualStyle_TYPE), style);
  EXPECT_EQ(style->handle(), attribtest::handle(8));
  EXPECT_EQ(countOf(f, OvBodyVisualStyle_TYPE), 1);
  // The box still has its six faces, so no call altered the topology either.
  EXPECT_EQ(standin::kernel::test::count_entities(b).faces, 6);
}

// The kernel's own colour attribute, as the found flag says: a kernel
// refusal (null entity) or an entity without it gives false and leaves the
// components as they were.
TEST_F(AttribFamilyTest, TheKernelsOwnColourIsReadThroughItsFoundFlag) {
  BODY* b = box();
  FACE* f = firstFace(b);
  ASSERT_TRUE(QVR_set_entity_rgb(f, 0.25, 0.5, 1.0).ok());
  new OvBodyColor(f->next_face(), 3);  // the modeler's colour is not the kernel's
  // Colour components are not negative, so -1 shows whether a component was written.
  double r = -1, g = -1, bl = -1;
  EXPECT_TRUE(modelerGetTandemoEntityColorAttrbute(f, r, g, bl));
  EXPECT_EQ(r, 0.25);
  EXPECT_EQ(g, 0.5);
  EXPECT_EQ(bl, 1.0);
  for (ENTITY* without :
       {static_cast<ENTITY*>(f->next_face()), static_cast<ENTITY*>(b), static_cast<ENTITY*>(nullptr)}) {
    // Reset for each entity, as the successful read above has left real components in the
    // variables.
    r = g = bl = -1;
    EXPECT_FALSE(modelerGetTandemoEntityColorAttrbute(without, r, g, bl));
    EXPECT_EQ(r, -1);
    EXPECT_EQ(g, -1);
    EXPECT_EQ(bl, -1);
  }
}

}  // namespace
