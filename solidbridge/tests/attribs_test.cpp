// The attribute operations: the colour rules of setColor and the precedence
// of the true colour, the statuses of null and wrong-kind entities, the
// material, mapper and visual-style families, what a body operation visits,
// the add operations, and changes that roll back with their kernel frame.
#include <functional>
#include <string>
#include <vector>

#include "host/dbdatabase.h"
#include "kernel_bodies.h"
#include "solidbridge/attMaterial.h"
#include "solidbridge/attVisualStyle.h"
#include "solidbridge/attcolor.h"
#include "solidbridge/collectors.h"
#include "solidbridge/modlattribs.h"

namespace {

OvCmColor indexColor(int16_t index) {
  OvCmColor c;
  c.setColorIndex(index);
  return c;
}
// A colour set by RGB also has a host index, which hostIndex() reads. The tests below need both,
// since setColor stores them in two attributes.
OvCmColor rgbColor(uint8_t r, uint8_t g, uint8_t b) {
  OvCmColor c;
  c.setRGB(r, g, b);
  return c;
}
// The box projection keeps the result apart from the identity mapper, which means removal. The
// tiling makes mappers that differ from each other.
OvGiMapper boxMapper(OvGiMapper::Tiling tiling = OvGiMapper::kTile) {
  OvGiMapper m;
  m.setProjection(OvGiMapper::kBox);
  m.setUTiling(tiling);
  return m;
}

// Counts over the whole chain, so duplicates show that a search for the first match would hide.
// The entity must not be null.
int countOf(const ENTITY* e, int (*is)(const ENTITY*)) {
  int n = 0;
  for (const ATTRIB* a = e->attrib(); a; a = a->next()) n += is(a) ? 1 : 0;
  return n;
}

// The colour attributes of an entity as a comparable value.
struct ColorState {
  int index = -1;        // the "color" index; -1 without one
  bool hasTrue = false;  // a "truecolor" attribute
  OvCmColor held;        // its colour
  // The held colour counts only when a true colour is present. Two index-only states are equal
  // whatever their unused colour is.
  bool operator==(const ColorState& o) const {
    return index == o.index && hasTrue == o.hasTrue && (!hasTrue || held == o.held);
  }
};
std::ostream& operator<<(std::ostream& out, const ColorState& s) {
  out << "color " << s.index;
  // The hex setting stays on a stream once given, so it is switched back for whatever is printed
  // next.
  if (s.hasTrue) out << ", truecolor 0x" << std::hex << s.held.color() << std::dec;
  return out;
}
// Reads the attributes directly and not through getColor, so the operations are checked by
// independent means. It also expects at most one attribute of each class, since the finder shows
// only the first.
ColorState stateOf(const ENTITY* e) {
  EXPECT_LE(countOf(e, is_OvBodyColor), 1);
  EXPECT_LE(countOf(e, is_OvBodyTrueColor), 1);
  ColorState s;
  if (const auto* c = findVorngeomAttrib<OvBodyColor>(e, OvBodyColor_TYPE)) s.index = c->colorIndex();
  if (const auto* t = findVorngeomAttrib<OvBodyTrueColor>(e, OvBodyTrueColor_TYPE)) {
    s.hasTrue = true;
    s.held = t->color();
  }
  return s;
}
ColorState indexOnly(int index) { return {index, false, {}}; }
ColorState both(int index, const OvCmColor& held) { return {index, true, held}; }
// The host's index of a colour, as the "color" attribute stores it.
int hostIndex(const OvCmColor& c) { return static_cast<uint16_t>(c.colorIndex()); }

// A collector's entries as entities.
std::vector<ENTITY*> collected(Vorn::ErrorStatus (*collect)(BODY*, Darray&, int), BODY* b) {
  // Turns a collector's untyped entries into a vector the tests can loop over and compare, and
  // expects the collector itself to succeed.
  Darray a;
  EXPECT_EQ(collect(b, a, 0), Vorn::eOK);
  std::vector<ENTITY*> out;
  for (int i = 0; i < a.count(); ++i) out.push_back(static_cast<ENTITY*>(a[i]));
  return out;
}
std::vector<ENTITY*> faces(BODY* b) { return collected(getAllFaces, b); }
std::vector<ENTITY*> edges(BODY* b) { return collected(getAllEdges, b); }
std::vector<ENTITY*> wireEdges(BODY* b) { return collected(getAllWireEdges, b); }
// Faces, then face edges and wire edges.
std::vector<ENTITY*> parts(BODY* b) {
  // The edge collector already includes the wire edges, so they are not added again: a box with
  // two wire edges gives 6 + 14 = 20 parts.
  std::vector<ENTITY*> all = faces(b);
  for (ENTITY* e : edges(b)) all.push_back(e);
  return all;
}

class Attribs : public KernelBodiesTest {
 protected:
  // Hangs the state's attributes on a bare entity.
  static void give(ENTITY* e, const ColorState& s) {
    // The attributes are made directly, past the rules of setColor, so a test can start from
    // states such as an index that disagrees with its true colour. An index of -1 adds no index
    // attribute.
    if (s.index >= 0) new OvBodyColor(e, s.index);
    if (s.hasTrue) new OvBodyTrueColor(e, s.held);
  }
  static EDGE* firstEdge(const BODY* b) { return firstFace(b)->loop()->start()->edge(); }
  static VERTEX* firstVertex(const BODY* b) { return firstEdge(b)->start(); }
};

TEST_F(Attribs, SetColorFollowsTheColourRules) {
  const OvCmColor red = rgbColor(200, 10, 10), blue = rgbColor(10, 10, 200);
  // Without overwrite, either attribute already present keeps the entity as it is. With overwrite,
  // a true colour is written as well when the entity has one or when the index changes: 1 replaced
  // by 5 gives both, while 4 replaced by 4 stays index only. A bare entity takes an index colour
  // as index alone and an RGB colour as both.
  const struct {
    const char* name;
    ColorState start;
    OvCmColor color;
    int overwrite;
    ColorState expected;
  } cases[] = {
      {"bare face, index colour", {}, indexColor(3), 0, indexOnly(3)},
      {"bare face, index colour, overwrite", {}, indexColor(3), 1, indexOnly(3)},
      {"bare face, RGB colour", {}, red, 0, both(hostIndex(red), red)},
      {"index present, no overwrite", indexOnly(1), red, 0, indexOnly(1)},
      {"true colour present, no overwrite", both(hostIndex(red), red), blue, 0, both(hostIndex(red), red)},
      {"index 1 overwritten by index 5", indexOnly(1), indexColor(5), 1, both(5, indexColor(5))},
      {"index overwritten by the same index", indexOnly(4), indexColor(4), 1, indexOnly(4)},
      {"index overwritten by RGB", indexOnly(1), blue, 1, both(hostIndex(blue), blue)},
      {"true colour overwritten by RGB", both(hostIndex(red), red), blue, 1, both(hostIndex(blue), blue)},
      {"true colour overwritten by an index", both(hostIndex(red), red), indexColor(6), 1, both(6, indexColor(6))},
      {"true colour without index gets one", both(-1, red), red, 1, both(hostIndex(red), red)},
      {"stale index follows the true colour", both(9, red), red, 1, both(hostIndex(red), red)},
  };
  for (const auto& c : cases) {
    // Each case needs its own box, as a colour left by the previous case would change its start
    // state.
    FACE* f = firstFace(box());
    give(f, c.start);
    EXPECT_EQ(setColor(f, c.color, c.overwrite), Vorn::eOK) << c.name;
    EXPECT_EQ(stateOf(f), c.expected) << c.name;
  }
  // Edges follow the same rules.
  EDGE* e = firstEdge(box());
  EXPECT_EQ(setColor(e, red, 0), Vorn::eOK);
  EXPECT_EQ(stateOf(e), both(hostIndex(red), red));
}

TEST_F(Attribs, TheTrueColourTakesPrecedenceWhenReading) {
  const OvCmColor red = rgbColor(200, 10, 10);
  // Both readers get this colour beforehand. In the case without attributes it must come back
  // unchanged, which shows that a failed read does not write its output.
  const OvCmColor untouched = rgbColor(1, 2, 3);
  const struct {
    const char* name;
    ColorState start;
    // The two readers report a missing colour differently, so each has its own expected status.
    Vorn::ErrorStatus status, entityStatus;
    OvCmColor read;
  } cases[] = {
      {"both", both(7, red), Vorn::eOK, Vorn::eOK, red},
      {"index only", indexOnly(7), Vorn::eOK, Vorn::eOK, indexColor(7)},
      {"none", {}, Vorn::eNotApplicable, Vorn::eGeneralModelingFailure, untouched},
  };
  // Any kind of entity is read, a vertex too.
  for (bool onVertex : {false, true})
    for (const auto& c : cases) {
      // A new body for each round keeps the attributes given in one case out of the next.
      BODY* b = box();
      ENTITY* e = onVertex ? static_cast<ENTITY*>(firstVertex(b)) : firstFace(b);
      give(e, c.start);
      OvCmColor out = untouched;
      EXPECT_EQ(getColor(e, out), c.status) << c.name;
      EXPECT_EQ(out, c.read) << c.name;
      OvCmEntityColor entityOut = untouched.entityColor();
      EXPECT_EQ(getEntityColor(e, entityOut), c.entityStatus) << c.name;
      // The entity colour must be the same colour in the host's other form, so the expected value
      // is converted rather than listed twice.
      EXPECT_EQ(entityOut, c.read.entityColor()) << c.name;
    }
}

TEST_F(Attribs, RoundTripColorDropsATrueColourWhoseIndexDisagrees) {
  const OvCmColor red = rgbColor(200, 10, 10);
  FACE* stale = firstFace(box());
  // Index 5 is not the host's index of this red, so the pair disagrees. The index is kept and the
  // true colour goes.
  give(stale, both(5, red));
  EXPECT_EQ(roundTripColor(stale), Vorn::eOK);
  EXPECT_EQ(stateOf(stale), indexOnly(5));
  OvCmColor out;
  EXPECT_EQ(getColor(stale, out), Vorn::eOK);
  // With the true colour gone, reading falls back to the index, so the visible colour changes from
  // red to index 5.
  EXPECT_EQ(out, indexColor(5));

  FACE* agreeing = firstFace(box());
  give(agreeing, both(hostIndex(red), red));
  EXPECT_EQ(roundTripColor(agreeing), Vorn::eOK);
  EXPECT_EQ(stateOf(agreeing), both(hostIndex(red), red));

  // On a body: every face and edge, wire edges included.
  BODY* b = boxWithWire();
  // Every part starts with the disagreeing pair, so a face, face edge or wire edge that the
  // operation misses keeps its true colour and fails below.
  for (ENTITY* e : parts(b)) give(e, both(5, red));
  EXPECT_EQ(roundTripColor(b), Vorn::eOK);
  for (ENTITY* e : parts(b)) EXPECT_EQ(stateOf(e), indexOnly(5));
}

TEST_F(Attribs, NullAndWrongKindEntitiesGiveTheirOwnStatusesAndChangeNothing) {
  BODY* b = box();
  // The body's colour must survive all the calls below, which get parts of this body but not the
  // body itself.
  give(b, indexOnly(2));  // a body's own colour is read, never changed
  ENTITY* vertex = firstVertex(b);
  ENTITY* lump = b->lump();
  ENTITY* edge = firstEdge(b);
  const OvCmColor red = rgbColor(200, 10, 10);
  OvCmColor color;
  OvCmEntityColor entityColor;
  OvDbHandle handle;
  OvGiMapper mapper;
  using Op = std::function<int(ENTITY*)>;
  // The rows run in order on the same entities. setColor colours the edge and removeColor in the
  // next row clears it, so the later colour rows meet a bare edge. Moving these rows changes the
  // expected statuses.
  const struct {
    const char* name;
    // The wrapper takes lambdas with captures, and its int result lets the status functions and
    // the has functions share one table.
    Op op;
    // For the face-attribute families an edge is as wrong as a vertex or a lump. Only the colour
    // operations accept it, hence the zeros in the last column for setColor, removeColor and
    // roundTripColor.
    int null, vertex, lump, edge;
  } cases[] = {
      {"setColor", [&](ENTITY* e) { return setColor(e, red, 1); }, 3, 3, 3, 0},
      {"removeColor", [](ENTITY* e) { return removeColor(e); }, 150, 150, 150, 0},
      {"roundTripColor", [](ENTITY* e) { return roundTripColor(e); }, 150, 150, 150, 0},
      {"hasColor", [](ENTITY* e) { return hasColor(e); }, 0, 0, 0, 0},
      {"getColor", [&](ENTITY* e) { return getColor(e, color); }, 3, 2, 2, 2},
      {"getEntityColor", [&](ENTITY* e) { return getEntityColor(e, entityColor); }, 150, 150, 150, 150},
      {"setMaterial", [](ENTITY* e) { return setMaterial(e, OvDbHandle(5), 1); }, 3, 3, 3, 3},
      {"setMaterial null handle", [](ENTITY* e) { return setMaterial(e, OvDbHandle(), 1); }, 3, 3, 3, 3},
      {"removeMaterial", [](ENTITY* e) { return removeMaterial(e); }, 3, 3, 3, 3},
      {"getMaterial", [&](ENTITY* e) { return getMaterial(e, handle); }, 3, 28, 28, 28},
      {"hasMaterial", [](ENTITY* e) { return hasMaterial(e); }, 0, 0, 0, 0},
      {"setMaterialMapper", [](ENTITY* e) { return setMaterialMapper(e, boxMapper(), 1); }, 3, 3, 3, 3},
      {"setMaterialMapper identity", [](ENTITY* e) { return setMaterialMapper(e, OvGiMapper::kIdentity, 1); }, 3, 3, 3,
       3},
      {"removeMaterialMapper", [](ENTITY* e) { return removeMaterialMapper(e); }, 3, 3, 3, 3},
      {"getMaterialMapper", [&](ENTITY* e) { return getMaterialMapper(e, mapper); }, 3, 28, 28, 28},
      {"hasMaterialMapper", [](ENTITY* e) { return hasMaterialMapper(e); }, 0, 0, 0, 0},
      {"setVisualStyle", [](ENTITY* e) { return setVisualStyle(e, OvDbHandle(5), 1); }, 3, 3, 3, 3},
      {"setVisualStyle null handle", [](ENTITY* e) { return setVisualStyle(e, OvDbHandle(), 1); }, 3, 3, 3, 3},
      {"removeVisualStyle", [](ENTITY* e) { return removeVisualStyle(e); }, 3, 3, 3, 3},
      {"getVisualStyle", [&](ENTITY* e) { return getVisualStyle(e, handle); }, 3, 28, 28, 28},
      {"hasVisualStyle", [](ENTITY* e) { return hasVisualStyle(e); }, 0, 0, 0, 0},
  };
  // The same four entities go through every row, so a change made by one row would be seen by the
  // rows after it and by the checks at the end.
  for (const auto& c : cases) {
    EXPECT_EQ(c.op(nullptr), c.null) << c.name;
    EXPECT_EQ(c.op(vertex), c.vertex) << c.name;
    EXPECT_EQ(c.op(lump), c.lump) << c.name;
    EXPECT_EQ(c.op(edge), c.edge) << c.name;
  }
  EXPECT_EQ(vertex->attrib(), nullptr);
  EXPECT_EQ(lump->attrib(), nullptr);
  EXPECT_EQ(stateOf(b), indexOnly(2));
  // The edges are left out here, but the faces must carry nothing: no call on an edge, vertex or
  // lump may spread to the faces around it.
  for (ENTITY* f : faces(b)) EXPECT_EQ(f->attrib(), nullptr);
  // The body operations of the add family refuse a null body as their
  // removal and setting counterparts do.
  EXPECT_EQ(addColor(nullptr, red, color), Vorn::eGeneralModelingFailure);
  // The two ids are equal, which for a real body means success with nothing done. The null body
  // must be refused before that comparison.
  EXPECT_EQ(addMaterial(nullptr, OvDbObjectId(), OvDbObjectId()), Vorn::eInvalidInput);
  EXPECT_EQ(addMaterialMapper(nullptr, boxMapper(), mapper), Vorn::eInvalidInput);
  EXPECT_EQ(addVisualStyle(nullptr, OvDbObjectId(), OvDbObjectId()), Vorn::eInvalidInput);
}

// The operations of one face-attribute family, over its value type.
template <class Value>
struct Family {
  const char* name;
  Vorn::ErrorStatus (*set)(ENTITY*, const Value&, int);
  Vorn::ErrorStatus (*get)(ENTITY*, Value&);
  Vorn::ErrorStatus (*remove)(ENTITY*);
  int (*has)(ENTITY*);
  // The third value is the one that set() takes as a request to remove: a null handle for
  // materials and visual styles, the identity for mappers.
  Value first, second, none;  // two values and the one that removes
};

// Runs one family through its whole life on a face and then on the body. The body must arrive
// without attributes, since several checks expect an empty chain or a single attribute.
template <class Value>
void checkFamily(const Family<Value>& fam, BODY* b) {
  SCOPED_TRACE(fam.name);
  FACE* f = b->lump()->shell()->first_face();
  // Filled with a real value first, so the check after the failed read proves that the output was
  // left alone.
  Value out = fam.second;
  EXPECT_EQ(fam.get(f, out), Vorn::eDeletedEntry);
  EXPECT_EQ(out, fam.second);
  EXPECT_EQ(fam.has(f), 0);
  EXPECT_EQ(fam.has(b), 0);
  EXPECT_EQ(fam.set(f, fam.first, 0), Vorn::eOK);
  EXPECT_EQ(fam.has(f), 1);
  // For a body the answer comes from its faces: one face with the attribute is enough.
  EXPECT_EQ(fam.has(b), 1);
  // Starts from the value that means nothing, so a read that fails to write cannot pass for one of
  // the two real values.
  const auto valueOf = [&](ENTITY* e) {
    Value v = fam.none;
    EXPECT_EQ(fam.get(e, v), Vorn::eOK);
    return v;
  };
  EXPECT_EQ(valueOf(f), fam.first);
  EXPECT_EQ(fam.set(f, fam.second, 0), Vorn::eOK);
  EXPECT_EQ(valueOf(f), fam.first) << "kept without overwrite";
  EXPECT_EQ(fam.set(f, fam.second, 1), Vorn::eOK);
  EXPECT_EQ(valueOf(f), fam.second);
  // The chain has exactly one entry, so overwriting reused the attribute instead of adding a
  // second. This works only because the face carries nothing else.
  EXPECT_EQ(f->attrib()->next(), nullptr) << "one attribute, changed in place";
  // The "no value" removes; so does remove.
  EXPECT_EQ(fam.set(f, fam.none, 1), Vorn::eOK);
  EXPECT_EQ(fam.has(f), 0);
  EXPECT_EQ(fam.set(f, fam.first, 0), Vorn::eOK);
  EXPECT_EQ(fam.remove(f), Vorn::eOK);
  EXPECT_EQ(fam.has(f), 0);
  // Removing what is not there is a success, so callers need not ask first.
  EXPECT_EQ(fam.remove(f), Vorn::eOK);
  // A body: every face, no edge and not the body itself.
  EXPECT_EQ(fam.set(b, fam.first, 0), Vorn::eOK);
  for (ENTITY* face : faces(b)) EXPECT_EQ(valueOf(face), fam.first);
  for (ENTITY* edge : edges(b)) EXPECT_EQ(edge->attrib(), nullptr);
  EXPECT_EQ(b->attrib(), nullptr);
  // Overwrite is 0 here and the attributes still go, so the flag guards against replacement, not
  // against removal.
  EXPECT_EQ(fam.set(b, fam.none, 0), Vorn::eOK);
  EXPECT_EQ(fam.has(b), 0);
  // The body is filled again so that remove() on a body is tested on faces that do carry
  // something.
  EXPECT_EQ(fam.set(b, fam.second, 0), Vorn::eOK);
  EXPECT_EQ(fam.remove(b), Vorn::eOK);
  EXPECT_EQ(fam.has(b), 0);
}

TEST_F(Attribs, MaterialMapperAndVisualStyleAreSetReadAndRemovedOnFaces) {
  // The first handle needs 33 bits, so storing it in 32 would lose its top bit and fail the
  // comparison.
  checkFamily<OvDbHandle>(
      {"material", setMaterial, getMaterial, removeMaterial, hasMaterial, OvDbHandle(0x123456789ull), 7, {}},
      boxWithWire());
  checkFamily<OvDbHandle>(
      {"visual style", setVisualStyle, getVisualStyle, removeVisualStyle, hasVisualStyle, 11, 12, {}}, boxWithWire());
  // The two mappers differ in their tiling alone, so a copy that kept only the projection would be
  // noticed.
  checkFamily<OvGiMapper>({"mapper", setMaterialMapper, getMaterialMapper, removeMaterialMapper, hasMaterialMapper,
                           boxMapper(), boxMapper(OvGiMapper::kMirror), OvGiMapper::kIdentity},
                          boxWithWire());
}

TEST_F(Attribs, BodyColourOperationsVisitFacesFaceEdgesAndWireEdges) {
  BODY* b = boxWithWire();
  // The rest counts on two wire edges: one is coloured first, the other must behave like any bare
  // part.
  ASSERT_EQ(wireEdges(b).size(), 2u);
  EXPECT_EQ(hasColor(b), 0);
  // An edge's colour alone makes the body coloured.
  EDGE* wireEdge = static_cast<EDGE*>(wireEdges(b).back());
  // Only this edge has a colour, so hasColor(b) can turn to 1 only if wire edges are visited.
  EXPECT_EQ(setColor(wireEdge, indexColor(2), 0), Vorn::eOK);
  EXPECT_EQ(hasColor(b), 1);
  // Bare parts get the index; the coloured wire edge is overwritten.
  EXPECT_EQ(setColor(b, indexColor(3), 1), Vorn::eOK);
  const std::vector<ENTITY*> all = parts(b);
  EXPECT_EQ(all.size(), 6u + 12u + 2u);
  // The wire edge had index 2, and replacing it by 3 adds a true colour. The other 19 parts were
  // bare and get the index alone.
  for (ENTITY* e : all) EXPECT_EQ(stateOf(e), e == wireEdge ? both(3, indexColor(3)) : indexOnly(3)) << e->type_name();
  EXPECT_EQ(b->attrib(), nullptr);
  EXPECT_EQ(removeColor(b), Vorn::eOK);
  // The list collected earlier is used again, since colour operations change attributes and not
  // the faces and edges themselves.
  for (ENTITY* e : all) EXPECT_EQ(stateOf(e), ColorState()) << e->type_name();
  EXPECT_EQ(hasColor(b), 0);
}

TEST_F(Attribs, AddOperationsFillOnlyWhatCarriesNothingAndNothingForEqualValues) {
  OvDbDatabase db;
  // Any two objects of the database will do as long as their handles differ, which the assertion
  // below makes certain.
  const OvDbObjectId first = db.currentSpaceId(), second = db.blockTableId();
  ASSERT_NE(first.nonForwardedHandle(), second.nonForwardedHandle());
  BODY* b = boxWithWire();
  FACE* f = firstFace(b);
  EDGE* wireEdge = static_cast<EDGE*>(wireEdges(b)[0]);
  // One face and one wire edge get values of their own beforehand. They are the parts that the add
  // operations must pass over.
  give(f, indexOnly(1));
  give(wireEdge, indexOnly(1));
  ASSERT_EQ(setMaterial(f, OvDbHandle(99), 0), Vorn::eOK);
  ASSERT_EQ(setVisualStyle(f, OvDbHandle(99), 0), Vorn::eOK);
  ASSERT_EQ(setMaterialMapper(f, boxMapper(OvGiMapper::kCrop), 0), Vorn::eOK);

  // Equal values change nothing.
  EXPECT_EQ(addColor(b, indexColor(2), indexColor(2)), Vorn::eOK);
  EXPECT_EQ(addMaterial(b, first, first), Vorn::eOK);
  EXPECT_EQ(addVisualStyle(b, first, first), Vorn::eOK);
  EXPECT_EQ(addMaterialMapper(b, boxMapper(), boxMapper()), Vorn::eOK);
  for (ENTITY* e : parts(b)) {
    if (e != f && e != wireEdge) {
      EXPECT_EQ(e->attrib(), nullptr) << e->type_name();
    }
  }

  // The first of the two values is the one stored: index 2 and not 3. The visual-style call has
  // its ids the other way round from the material call, so a mix-up of the two families would
  // show.
  EXPECT_EQ(addColor(b, indexColor(2), indexColor(3)), Vorn::eOK);
  EXPECT_EQ(addMaterial(b, first, second), Vorn::eOK);
  EXPECT_EQ(addVisualStyle(b, second, first), Vorn::eOK);
  EXPECT_EQ(addMaterialMapper(b, boxMapper(), boxMapper(OvGiMapper::kClamp)), Vorn::eOK);
  for (ENTITY* e : parts(b)) {
    const bool given = e == f || e == wireEdge;
    EXPECT_EQ(stateOf(e), indexOnly(given ? 1 : 2)) << e->type_name();
  }
  OvDbHandle handle;
  OvGiMapper mapper;
  for (ENTITY* face : faces(b)) {
    const bool given = face == f;
    EXPECT_EQ(getMaterial(face, handle), Vorn::eOK);
    // The face with its own material keeps 99. The others hold the handle taken from the object
    // id, not the id itself.
    EXPECT_EQ(handle, given ? OvDbHandle(99) : first.nonForwardedHandle());
    EXPECT_EQ(getVisualStyle(face, handle), Vorn::eOK);
    EXPECT_EQ(handle, given ? OvDbHandle(99) : second.nonForwardedHandle());
    EXPECT_EQ(getMaterialMapper(face, mapper), Vorn::eOK);
    EXPECT_EQ(mapper, given ? boxMapper(OvGiMapper::kCrop) : boxMapper());
  }
}

TEST_F(Attribs, ChangesRollBackWithAFailedEnclosingFrame) {
  FACE* f = firstFace(box());
  give(f, indexOnly(1));
  ASSERT_EQ(setMaterial(f, OvDbHandle(3), 0), Vorn::eOK);
  ASSERT_EQ(setMaterialMapper(f, boxMapper(), 0), Vorn::eOK);
  // Fetched before the frame, so the same number can be raised inside and compared with the
  // outcome outside.
  const int failure = get_kernel_api_errmod().message_code(4);
  outcome r = kernel_frame(bb_normal, [&] {
    // The calls cover the kinds of change a roll-back must undo: overwriting a colour and a
    // material, removing a mapper and adding a visual style.
    EXPECT_EQ(setColor(f, indexColor(5), 1), Vorn::eOK);
    EXPECT_EQ(setMaterial(f, OvDbHandle(4), 1), Vorn::eOK);
    EXPECT_EQ(removeMaterialMapper(f), Vorn::eOK);
    EXPECT_EQ(setVisualStyle(f, OvDbHandle(8), 0), Vorn::eOK);
    // Inside the frame the changes are in force, so the old state found later is the work of the
    // roll-back and not of calls that did nothing.
    EXPECT_EQ(stateOf(f), both(5, indexColor(5)));
    sys_error(failure);
  });
  EXPECT_EQ(r.error_number(), failure);
  EXPECT_EQ(stateOf(f), indexOnly(1));
  OvDbHandle handle;
  EXPECT_EQ(getMaterial(f, handle), Vorn::eOK);
  EXPECT_EQ(handle, OvDbHandle(3));
  // The removed mapper is back and the added visual style is gone, so the roll-back works in both
  // directions.
  EXPECT_EQ(hasMaterialMapper(f), 1);
  EXPECT_EQ(hasVisualStyle(f), 0);
}

TEST_F(Attribs, AFrameThatFailsChangesNothingAndStillGivesZeroUnlessTheUserBroke) {
  FACE* f = firstFace(box());
  set_stack_limit(1);  // every frame now fails at its start
  // The status is still zero although nothing was stored, so the result does not tell a caller
  // that the frame failed. Only the empty attribute chain shows it.
  EXPECT_EQ(setColor(f, indexColor(5), 1), Vorn::eOK);
  EXPECT_EQ(setMaterial(f, OvDbHandle(5), 1), Vorn::eOK);
  EXPECT_EQ(f->attrib(), nullptr);
  // With a user break pending the failure is raised past the frame.
  standin::kernel::test::set_interrupted(true);
  // The same call as before now throws: with a break pending the error is not turned into a status
  // but passes on to the caller.
  EXPECT_THROW(setColor(f, indexColor(5), 1), acis_exception);
  standin::kernel::test::set_interrupted(false);
  // Both settings outlast this test, so they are put back, or the frames of later tests would fail
  // too.
  set_stack_limit(0);
  EXPECT_EQ(f->attrib(), nullptr);
}

}  // namespace
