// The material attributes "material" (host material handle) and
// "materialmapper" (host texture mapper).
#include "solidbridge/attMaterial.h"

#include <cstdint>

#include "kernel/outcome.h"
#include "kernel/savestream.h"

// restoreHandleField reads the halves back in this order, low first: the handle 0x500000002 is
// written as 2 and then 5.
void saveHandleField(const OvDbHandle& handle) {
  write_int(static_cast<int>(handle.low()));
  write_int(static_cast<int>(handle.high()));
}

OvDbHandle restoreHandleField() {
  // A half with its top bit set was written as a negative int. The cast brings its bits back, so
  // -1 becomes 0xFFFFFFFF again.
  auto low = static_cast<uint32_t>(read_int());
  auto high = static_cast<uint32_t>(read_int());
  return OvDbHandle(low, high);
}

// --- OvBodyMaterial ---------------------------------------------------------------

OvBodyMaterial::OvBodyMaterial(ENTITY* owner, const OvDbHandle& handle) : ATTRIB_VORNGEOM(owner), mHandle(handle) {}

OvBodyMaterial::~OvBodyMaterial() = default;

int OvBodyMaterial::identity(int level) const { return subclass_identity(level, OvBodyMaterial_TYPE); }

// The copy starts without an owner; copy_to_piece attaches it afterwards with move.
ATTRIB_VORNGEOM* OvBodyMaterial::duplicate() const { return new OvBodyMaterial(nullptr, mHandle); }

void OvBodyMaterial::save_common(ENTITY_LIST& list) const {
  // save_head writes the class name and the base data before the handle, and restore_common reads
  // base and handle in the same order. Changing one side alone would make the reader take one
  // field for another.
  save_head("material", list);
  saveHandleField(mHandle);
}

void OvBodyMaterial::restore_common() {
  ATTRIB_VORNGEOM::restore_common();
  mHandle = restoreHandleField();
}

void OvBodyMaterial::split_owner(ENTITY* newPiece) { copy_to_piece(newPiece); }
void OvBodyMaterial::merge_owner(ENTITY* other, bool deletingOwner) { move_to_survivor(other, deletingOwner); }

// --- OvBodyMaterialMapper ---------------------------------------------------------

namespace {
// An int of a mapper record that must lie in [0, last].
int read_mapper_int(int last) {
  int v = read_int();
  // The range is tested on the plain int, before the caller casts it to an enumeration.
  if (v < 0 || v > last) sys_error(get_kernel_savres_errmod().message_code(2));
  return v;
}
}  // namespace

OvBodyMaterialMapper::OvBodyMaterialMapper(ENTITY* owner, const OvGiMapper* mapper) : ATTRIB_VORNGEOM(owner) {
  if (mapper) mMapper = *mapper;
}

OvBodyMaterialMapper::~OvBodyMaterialMapper() = default;

int OvBodyMaterialMapper::identity(int level) const { return subclass_identity(level, OvBodyMaterialMapper_TYPE); }

// The constructor assigns from the mapper it is pointed to and keeps no pointer to this attribute.
ATTRIB_VORNGEOM* OvBodyMaterialMapper::duplicate() const { return new OvBodyMaterialMapper(nullptr, &mMapper); }

// Projection, u tiling, automatic transform, then the matrix row by row; the
// v tiling is not saved.
void OvBodyMaterialMapper::save_common(ENTITY_LIST& list) const {
  save_head("materialmapper", list);
  write_int(mMapper.projection());
  write_int(mMapper.uTiling());
  write_int(mMapper.autoTransform());
  const OvGeMatrix3d& m = mMapper.transform();
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) write_real(m(row, col));
}

// The saved u tiling becomes both tilings. Values outside the host's
// enumerations are a damaged record.
void OvBodyMaterialMapper::restore_common() {
  ATTRIB_VORNGEOM::restore_common();
  auto projection = static_cast<OvGiMapper::Projection>(read_mapper_int(OvGiMapper::kSphere));
  auto tiling = static_cast<OvGiMapper::Tiling>(read_mapper_int(OvGiMapper::kMirror));
  // The upper bound is the bitwise OR of the flags, so combinations of them pass as well as single
  // ones.
  auto autoTransform = static_cast<OvGiMapper::AutoTransform>(
      read_mapper_int(OvGiMapper::kNone | OvGiMapper::kObject | OvGiMapper::kModel));
  OvGeMatrix3d m;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) m(row, col) = read_real();
  // mMapper is set only after the last field has been read. The reads follow save_common: three
  // ints, then sixteen reals with the column running fastest.
  mMapper.setProjection(projection);
  mMapper.setUTiling(tiling);
  mMapper.setVTiling(tiling);
  mMapper.setAutoTransform(autoTransform);
  mMapper.setTransform(m);
}

void OvBodyMaterialMapper::split_owner(ENTITY* newPiece) { copy_to_piece(newPiece); }
void OvBodyMaterialMapper::merge_owner(ENTITY* other, bool deletingOwner) { move_to_survivor(other, deletingOwner); }
