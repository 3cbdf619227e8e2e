// The visual-style attribute "VisualStyle" (host visual-style handle), and
// the exported operations that are not implemented.
#include "solidbridge/attVisualStyle.h"

#include "solidbridge/attMaterial.h"

OvBodyVisualStyle::OvBodyVisualStyle(ENTITY* owner, const OvDbHandle& handle)
    : ATTRIB_VORNGEOM(owner), mHandle(handle) {}

OvBodyVisualStyle::~OvBodyVisualStyle() = default;

// Level 0 or 3 gives this class's type, 2 or -1 the family's; subclass_identity works out the
// rest.
int OvBodyVisualStyle::identity(int level) const { return subclass_identity(level, OvBodyVisualStyle_TYPE); }

ATTRIB_VORNGEOM* OvBodyVisualStyle::duplicate() const { return new OvBodyVisualStyle(nullptr, mHandle); }

void OvBodyVisualStyle::save_common(ENTITY_LIST& list) const {
  save_head("VisualStyle", list);
  // The material record uses the same two-int handle field, so a change to this helper alters both
  // formats.
  saveHandleField(mHandle);
}

void OvBodyVisualStyle::restore_common() {
  // The base part comes first in the record, as save_head wrote it; reading the handle earlier
  // would take base data for it.
  ATTRIB_VORNGEOM::restore_common();
  mHandle = restoreHandleField();
}

void OvBodyVisualStyle::split_owner(ENTITY* newPiece) { copy_to_piece(newPiece); }
// Without deletingOwner the attribute stays where it is.
void OvBodyVisualStyle::merge_owner(ENTITY* other, bool deletingOwner) { move_to_survivor(other, deletingOwner); }

// --- not implemented --------------------------------------------------------------

Vorn::ErrorStatus modelerTulcoreStitchCreateBody(long, FACE* const*, BODY*&, double) {
  return Vorn::eNotImplementedYet;
}

Vorn::ErrorStatus modelerNurbsSurfaceElevateDegreeInU(FACE*&, int) { return Vorn::eNotImplementedYet; }

Vorn::ErrorStatus modelerNurbsSurfaceElevateDegreeInV(FACE*&, int) { return Vorn::eNotImplementedYet; }

Vorn::ErrorStatus roundTripVisualStyle(ENTITY*) { return Vorn::eNotImplementedYet; }
