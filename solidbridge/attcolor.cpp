// The colour attributes "color" (host colour index) and "truecolor" (host
// colour value).
#include "solidbridge/attcolor.h"

#include <cstdint>

#include "kernel/outcome.h"
#include "kernel/rgb_attrib.h"
#include "kernel/savestream.h"

// --- OvBodyColor ------------------------------------------------------------------

OvBodyColor::OvBodyColor(ENTITY* owner, int colorIndex) : ATTRIB_VORNGEOM(owner), mColorIndex(colorIndex) {}

OvBodyColor::~OvBodyColor() = default;

int OvBodyColor::identity(int level) const { return subclass_identity(level, OvBodyColor_TYPE); }

ATTRIB_VORNGEOM* OvBodyColor::duplicate() const { return new OvBodyColor(nullptr, mColorIndex); }

void OvBodyColor::save_common(ENTITY_LIST& list) const {
  save_head("color", list);
  write_int(mColorIndex);
}

void OvBodyColor::restore_common() {
  ATTRIB_VORNGEOM::restore_common();
  mColorIndex = read_int();
}

void OvBodyColor::split_owner(ENTITY* newPiece) { copy_to_piece(newPiece); }
void OvBodyColor::merge_owner(ENTITY* other, bool deletingOwner) { move_to_survivor(other, deletingOwner); }

// --- OvBodyTrueColor --------------------------------------------------------------

OvBodyTrueColor::OvBodyTrueColor() : ATTRIB_VORNGEOM(nullptr) {}

OvBodyTrueColor::OvBodyTrueColor(ENTITY* owner, const OvCmColor& color) : ATTRIB_VORNGEOM(owner), mColor(color) {}

OvBodyTrueColor::~OvBodyTrueColor() = default;

int OvBodyTrueColor::identity(int level) const { return subclass_identity(level, OvBodyTrueColor_TYPE); }

ATTRIB_VORNGEOM* OvBodyTrueColor::duplicate() const { return new OvBodyTrueColor(nullptr, mColor); }

// The colour travels as its packed 32-bit word.
void OvBodyTrueColor::save_common(ENTITY_LIST& list) const {
  save_head("truecolor", list);
  write_int(static_cast<int>(mColor.color()));
}

void OvBodyTrueColor::restore_common() {
  ATTRIB_VORNGEOM::restore_common();
  // A word the host colour refuses (no colour method) is a damaged record.
  if (mColor.setColor(static_cast<uint32_t>(read_int())) != Vorn::eOK)
    sys_error(get_kernel_savres_errmod().message_code(2));
}

void OvBodyTrueColor::split_owner(ENTITY* newPiece) { copy_to_piece(newPiece); }
void OvBodyTrueColor::merge_owner(ENTITY* other, bool deletingOwner) { move_to_survivor(other, deletingOwner); }

// --- the kernel's own colour ------------------------------------------------------

bool modelerGetTandemoEntityColorAttrbute(ENTITY* entity, double& red, double& green, double& blue) {
  bool found = false;
  QVR_get_entity_rgb(entity, found, red, green, blue);  // the outcome does not matter: found says it
  return found;
}
