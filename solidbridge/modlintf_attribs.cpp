// The attribute operations on faces, edges and bodies: colour (index and true
// colour), material, material mapper and visual style. Each change to one
// face or edge runs in its own kernel call frame, so it is one undoable
// transaction; an existing attribute is backed up before it changes. The
// frame's outcome does not change the status (a user break is raised again
// past the frame).
#include <cstdint>

#include "kernel/frame.h"
#include "kernel/topology.h"
#include "solidbridge/attMaterial.h"
#include "solidbridge/attVisualStyle.h"
#include "solidbridge/attcolor.h"
#include "solidbridge/collectors.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlattribs.h"

namespace {

// Returns nothing, so callers report eOK once the change has been tried. The body-wide operations
// open no frame of their own: they call the single-entity operation for each part, which comes
// through here.
template <class F>
void inFrame(F&& change) {
  kernel_frame(bb_normal, [&] { change(); });
}

// Null is accepted so that the result of a find can be passed straight in. The attribute is
// unhooked from its entity before it is given up, and the pointer must not be used afterwards.
void loseAttrib(ATTRIB* attrib) {
  if (!attrib) return;
  attrib->unhook();
  attrib->lose();
}

// Calls visit on every face of the body and then, with edges, on every face
// edge and wire edge, until visit returns true; true when one did.
template <class Visit>
bool visitParts(BODY* body, bool withEdges, Visit&& visit) {
  // Parts are gathered into an array before they are visited, so visit may add or remove
  // attributes without disturbing a walk over the topology.
  Darray parts;
  getAllFaces(body, parts, 0);
  for (int i = 0; i < parts.count(); ++i)
    if (visit(static_cast<ENTITY*>(parts[i]))) return true;
  if (!withEdges) return false;
  // Edges are gathered only when no face ended the search, so a query that finds its answer on a
  // face skips this work.
  getAllBodyFaceEdges(body, parts, 0);
  getAllWireEdges(body, parts, 1);
  for (int i = 0; i < parts.count(); ++i)
    if (visit(static_cast<ENTITY*>(parts[i]))) return true;
  return false;
}

// Runs op on every part of the body (its status is not looked at).
template <class Op>
void forEachPart(ENTITY* body, bool withEdges, Op&& op) {
  // The visitor returns false each time, so a part that fails does not keep the rest from being
  // handled. The cast relies on the caller having checked that the entity is a body.
  visitParts(static_cast<BODY*>(body), withEdges, [&](ENTITY* part) {
    op(part);
    return false;
  });
}

// --- colour -----------------------------------------------------------------

bool carriesColor(const ENTITY* e) { return is_FACE(e) || is_EDGE(e); }

// A face or edge may carry either colour attribute or both, which is why the colour functions look
// up the two separately.
OvBodyColor* indexAttrib(const ENTITY* e) { return findVorngeomAttrib<OvBodyColor>(e, OvBodyColor_TYPE); }
OvBodyTrueColor* trueAttrib(const ENTITY* e) { return findVorngeomAttrib<OvBodyTrueColor>(e, OvBodyTrueColor_TYPE); }

// A colour's index as the "color" attribute holds it: unsigned 16 bits.
int storedIndex(const OvCmColor& color) { return static_cast<uint16_t>(color.colorIndex()); }

void storeIndex(OvBodyColor* attrib, int index) {
  // An unchanged index causes neither a backup nor a write.
  if (attrib->colorIndex() == index) return;
  attrib->backup();
  attrib->setColorIndex(index);
}

// The colour rules on one face or edge; after an overwrite both attributes
// agree in their index.
void applyColor(ENTITY* e, const OvCmColor& color, int overwrite) {
  const int index = storedIndex(color);
  OvBodyTrueColor* held = trueAttrib(e);
  OvBodyColor* indexed = indexAttrib(e);
  // An uncoloured entity always gets the index attribute; the true colour is added only for a
  // colour given by its components.
  if (!held && !indexed) {
    new OvBodyColor(e, index);
    if (color.isByColor()) new OvBodyTrueColor(e, color);
    return;
  }
  // Without overwrite, an existing colour of either kind wins.
  if (!overwrite) return;
  if (held) {
    if (held->color() != color) {
      held->backup();
      held->setColor(color);
    }
    // The index has to follow the true colour even when the latter was already right; otherwise
    // roundTripColor would see a mismatch and drop the true colour.
    if (indexed)
      storeIndex(indexed, index);
    else
      new OvBodyColor(e, index);
    return;
  }
  OvCmColor current;
  // The stored index is unsigned, so the cast restores the sign: 65535 reads back as -1. Comparing
  // whole colours also detects a true colour that merely shares the index.
  current.setColorIndex(static_cast<int16_t>(indexed->colorIndex()));
  if (current == color) return;
  storeIndex(indexed, index);
  // Unlike on an uncoloured entity, the true colour is attached here even for a plain index
  // colour. Going from index 1 to index 3 leaves both attributes in place.
  new OvBodyTrueColor(e, color);
}

// --- material, mapper and visual style ----------------------------------------

// How a face attribute class holds its value.
template <class Attrib, const int& Type>
struct HandleFamily {
  using Value = OvDbHandle;
  // Type is bound by reference, so the type code is read when find runs and not fixed at compile
  // time. These members, with Value, are the whole interface the templates below use; another
  // family must supply all of them.
  static Attrib* find(const ENTITY* e) { return findVorngeomAttrib<Attrib>(e, Type); }
  static bool isNone(const Value& v) { return v.isNull(); }
  static const Value& value(const Attrib* a) { return a->handle(); }
  static void store(Attrib* a, const Value& v) { a->setHandle(v); }
  static void attach(ENTITY* face, const Value& v) { new Attrib(face, v); }
};
using Material = HandleFamily<OvBodyMaterial, OvBodyMaterial_TYPE>;
using VisualStyle = HandleFamily<OvBodyVisualStyle, OvBodyVisualStyle_TYPE>;

// Same interface as HandleFamily, but the value is a mapper object and "none" is the identity, so
// setOn removes the attribute instead of storing an identity mapper.
struct Mapper {
  using Value = OvGiMapper;
  static OvBodyMaterialMapper* find(const ENTITY* e) {
    return findVorngeomAttrib<OvBodyMaterialMapper>(e, OvBodyMaterialMapper_TYPE);
  }
  static bool isNone(const Value& v) { return v == OvGiMapper::kIdentity; }
  static const Value& value(const OvBodyMaterialMapper* a) { return a->mapper(); }
  static void store(OvBodyMaterialMapper* a, const Value& v) { a->setMapper(v); }
  static void attach(ENTITY* face, const Value& v) { new OvBodyMaterialMapper(face, &v); }
};

// Succeeds on a face whether or not it had the attribute. A body is handled by calling this for
// each of its faces; an edge is refused, as these families live on faces only.
template <class Family>
Vorn::ErrorStatus removeFrom(ENTITY* e) {
  if (!e) return Vorn::eInvalidInput;
  if (is_FACE(e)) {
    inFrame([&] { loseAttrib(Family::find(e)); });
    return Vorn::eOK;
  }
  if (!is_BODY(e)) return Vorn::eInvalidInput;
  forEachPart(e, false, removeFrom<Family>);
  return Vorn::eOK;
}

// The "no value" of a family (a null handle, the identity mapper) removes.
template <class Family>
Vorn::ErrorStatus setOn(ENTITY* e, const typename Family::Value& value, int overwrite) {
  if (!e) return Vorn::eInvalidInput;
  // Decided before overwrite is looked at, so a "none" value removes existing attributes even when
  // overwrite is 0.
  if (Family::isNone(value)) return removeFrom<Family>(e);
  if (is_FACE(e)) {
    inFrame([&] {
      auto* attrib = Family::find(e);
      // A missing attribute is created whatever overwrite says; an existing one is backed up and
      // changed only with overwrite set and a different value.
      if (!attrib) {
        Family::attach(e, value);
      } else if (overwrite && Family::value(attrib) != value) {
        attrib->backup();
        Family::store(attrib, value);
      }
    });
    return Vorn::eOK;
  }
  if (!is_BODY(e)) return Vorn::eInvalidInput;
  // Every face follows the single-face rules, so with overwrite 0 the faces that have their own
  // value keep it and the others receive the new one.
  forEachPart(e, false, [&](ENTITY* face) { setOn<Family>(face, value, overwrite); });
  return Vorn::eOK;
}

// Looks at the given entity only: a body's faces are not searched. When nothing is found,
// eDeletedEntry is returned and out is left unwritten.
template <class Family>
Vorn::ErrorStatus getFrom(ENTITY* e, typename Family::Value& out) {
  if (!e) return Vorn::eInvalidInput;
  const auto* attrib = Family::find(e);
  if (!attrib) return Vorn::eDeletedEntry;
  out = Family::value(attrib);
  return Vorn::eOK;
}

// For a body the answer is yes as soon as one face has the attribute; it does not mean that all of
// them do.
template <class Family>
int has(ENTITY* e) {
  if (is_FACE(e)) return Family::find(e) != nullptr;
  if (!is_BODY(e)) return 0;
  return visitParts(static_cast<BODY*>(e), false, [](ENTITY* face) { return Family::find(face) != nullptr; });
}

// Spreads value over the faces that have none, unless it equals other, in which case nothing is
// touched. The ids are compared by their non-forwarded handles, the same form that is stored. A
// null value differing from a non-null other reaches the removal in setOn.
template <class Family>
Vorn::ErrorStatus addById(BODY* body, const OvDbObjectId& value, const OvDbObjectId& other) {
  if (!body) return Vorn::eInvalidInput;
  if (value.nonForwardedHandle() == other.nonForwardedHandle()) return Vorn::eOK;
  return setOn<Family>(body, value.nonForwardedHandle(), 0);
}

}  // namespace

// Colours go on edges as well as faces, so for a body the face edges and wire edges are included.
// The recursion is one level deep, since each part is a face or an edge.
Vorn::ErrorStatus setColor(ENTITY* entity, const OvCmColor& color, int overwrite) {
  if (carriesColor(entity)) {
    inFrame([&] { applyColor(entity, color, overwrite); });
    return Vorn::eOK;
  }
  if (!is_BODY(entity)) return Vorn::eInvalidInput;
  forEachPart(entity, true, [&](ENTITY* part) { setColor(part, color, overwrite); });
  return Vorn::eOK;
}

// Both attributes must go: with either one left, hasColor would still say yes and getColor would
// still find a colour. Entities of other kinds give eGeneralModelingFailure here, where setColor
// gives eInvalidInput.
Vorn::ErrorStatus removeColor(ENTITY* entity) {
  if (carriesColor(entity)) {
    inFrame([&] {
      loseAttrib(trueAttrib(entity));
      loseAttrib(indexAttrib(entity));
    });
    return Vorn::eOK;
  }
  if (!is_BODY(entity)) return Vorn::eGeneralModelingFailure;
  forEachPart(entity, true, removeColor);
  return Vorn::eOK;
}

// Either attribute counts as a colour; for a body the search ends at the first coloured face or
// edge.
int hasColor(ENTITY* entity) {
  auto colored = [](ENTITY* e) { return trueAttrib(e) || indexAttrib(e); };
  if (carriesColor(entity)) return colored(entity);
  if (!is_BODY(entity)) return 0;
  return visitParts(static_cast<BODY*>(entity), true, colored);
}

Vorn::ErrorStatus getColor(ENTITY* entity, OvCmColor& color) {
  if (!entity) return Vorn::eInvalidInput;
  // The true colour takes precedence, as the index attribute holds no more than an index. Only the
  // entity itself is examined, and color stays unwritten when neither attribute is there.
  if (const OvBodyTrueColor* held = trueAttrib(entity)) {
    color = held->color();
    return Vorn::eOK;
  }
  if (const OvBodyColor* indexed = indexAttrib(entity)) {
    color.setColorIndex(static_cast<int16_t>(indexed->colorIndex()));
    return Vorn::eOK;
  }
  return Vorn::eNotApplicable;
}

// Same order of preference as getColor, but for the entity colour type, and with
// eGeneralModelingFailure when there is no colour.
Vorn::ErrorStatus getEntityColor(ENTITY* entity, OvCmEntityColor& color) {
  if (const OvBodyTrueColor* held = trueAttrib(entity)) {
    color.setColor(held->color().color());
    return Vorn::eOK;
  }
  if (const OvBodyColor* indexed = indexAttrib(entity)) {
    color.setColorIndex(static_cast<int16_t>(indexed->colorIndex()));
    return Vorn::eOK;
  }
  return Vorn::eGeneralModelingFailure;
}

// Colours only the parts that have no colour yet, and only when color differs from other.
Vorn::ErrorStatus addColor(BODY* body, const OvCmColor& color, const OvCmColor& other) {
  if (!body) return Vorn::eGeneralModelingFailure;
  return other != color ? setColor(body, color, 0) : Vorn::eOK;
}

Vorn::ErrorStatus roundTripColor(ENTITY* entity) {
  if (carriesColor(entity)) {
    inFrame([&] {
      // When the two attributes disagree on the index, the index attribute wins and the true
      // colour is dropped. A true colour of index 5 beside a stored 3 is lost, and getColor then
      // gives index 3. Entities with just one of the attributes are left alone.
      OvBodyTrueColor* held = trueAttrib(entity);
      const OvBodyColor* indexed = indexAttrib(entity);
      if (held && indexed && storedIndex(held->color()) != indexed->colorIndex()) loseAttrib(held);
    });
    return Vorn::eOK;
  }
  if (!is_BODY(entity)) return Vorn::eGeneralModelingFailure;
  forEachPart(entity, true, roundTripColor);
  return Vorn::eOK;
}

// A null handle removes the material.
Vorn::ErrorStatus setMaterial(ENTITY* entity, const OvDbHandle& handle, int overwrite) {
  return setOn<Material>(entity, handle, overwrite);
}
Vorn::ErrorStatus getMaterial(ENTITY* entity, OvDbHandle& handle) { return getFrom<Material>(entity, handle); }
Vorn::ErrorStatus removeMaterial(ENTITY* entity) { return removeFrom<Material>(entity); }
int hasMaterial(ENTITY* entity) { return has<Material>(entity); }
Vorn::ErrorStatus addMaterial(BODY* body, OvDbObjectId material, OvDbObjectId other) {
  return addById<Material>(body, material, other);
}

// Passing the identity mapper removes the attribute, after which getMaterialMapper returns
// eDeletedEntry and not an identity mapper.
Vorn::ErrorStatus setMaterialMapper(ENTITY* entity, const OvGiMapper& mapper, int overwrite) {
  return setOn<Mapper>(entity, mapper, overwrite);
}
Vorn::ErrorStatus getMaterialMapper(ENTITY* entity, OvGiMapper& mapper) { return getFrom<Mapper>(entity, mapper); }
Vorn::ErrorStatus removeMaterialMapper(ENTITY* entity) { return removeFrom<Mapper>(entity); }
int hasMaterialMapper(ENTITY* entity) { return has<Mapper>(entity); }
Vorn::ErrorStatus addMaterialMapper(BODY* body, const OvGiMapper& mapper, const OvGiMapper& other) {
  if (!body) return Vorn::eInvalidInput;
  // Mappers are compared by value; faces that already have one keep it unless mapper is the
  // identity, which clears them all.
  return other == mapper ? Vorn::eOK : setOn<Mapper>(body, mapper, 0);
}

Vorn::ErrorStatus setVisualStyle(ENTITY* entity, const OvDbHandle& handle, int overwrite) {
  return setOn<VisualStyle>(entity, handle, overwrite);
}
Vorn::ErrorStatus getVisualStyle(ENTITY* entity, OvDbHandle& handle) { return getFrom<VisualStyle>(entity, handle); }
Vorn::ErrorStatus removeVisualStyle(ENTITY* entity) { return removeFrom<VisualStyle>(entity); }
int hasVisualStyle(ENTITY* entity) { return has<VisualStyle>(entity); }
// Follows the same rules as addMaterial, through addById.
Vorn::ErrorStatus addVisualStyle(BODY* body, OvDbObjectId style, OvDbObjectId other) {
  return addById<VisualStyle>(body, style, other);
}
