// Material attributes of faces: OvBodyMaterial ("material") names the host's
// material object by handle, OvBodyMaterialMapper ("materialmapper") holds
// the texture mapper that places it. Split pieces get a copy; an owner merged
// away hands its attribute to a survivor that has none.
#pragma once

#include "host/dbhandle.h"
#include "host/gimapper.h"
#include "solidbridge/attgeom.h"

class OvBodyMaterial : public ATTRIB_VORNGEOM {
 public:
  explicit OvBodyMaterial(ENTITY* owner = nullptr, const OvDbHandle& handle = OvDbHandle());

  int identity(int level = 0) const override;
  const char* type_name() const override { return "material"; }
  int level() const override { return 3; }

  const OvDbHandle& handle() const { return mHandle; }
  // Stores the handle; callers back the attribute up first.
  void setHandle(const OvDbHandle& handle) { mHandle = handle; }

  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;
  bool is_deepcopyable() const override { return true; }
  void split_owner(ENTITY* newPiece) override;
  void merge_owner(ENTITY* other, bool deletingOwner) override;

 protected:
  ~OvBodyMaterial() override;
  ATTRIB_VORNGEOM* duplicate() const override;

 private:
  OvDbHandle mHandle;
};

class OvBodyMaterialMapper : public ATTRIB_VORNGEOM {
 public:
  // A default mapper, then a copy of *mapper when given.
  explicit OvBodyMaterialMapper(ENTITY* owner = nullptr, const OvGiMapper* mapper = nullptr);

  int identity(int level = 0) const override;
  const char* type_name() const override { return "materialmapper"; }
  int level() const override { return 3; }

  const OvGiMapper& mapper() const { return mMapper; }
  // Stores the mapper; callers back the attribute up first.
  void setMapper(const OvGiMapper& mapper) { mMapper = mapper; }

  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;
  bool is_deepcopyable() const override { return true; }
  void split_owner(ENTITY* newPiece) override;
  void merge_owner(ENTITY* other, bool deletingOwner) override;

 protected:
  ~OvBodyMaterialMapper() override;
  ATTRIB_VORNGEOM* duplicate() const override;

 private:
  OvGiMapper mMapper;
};

// The handle field of the "material" and "VisualStyle" records: its low and
// then its high 32 bits as two ints.
void saveHandleField(const OvDbHandle& handle);
OvDbHandle restoreHandleField();
