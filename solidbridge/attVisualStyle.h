// OvBodyVisualStyle ("VisualStyle"): the host's visual-style object a face
// is drawn with, by handle; and exported operations that are not implemented
// (each changes nothing and gives 1, NotImplementedYet).
#pragma once

#include "host/dbhandle.h"
#include "host/errorstatus.h"
#include "solidbridge/attgeom.h"

class BODY;
class FACE;

class OvBodyVisualStyle : public ATTRIB_VORNGEOM {
 public:
  explicit OvBodyVisualStyle(ENTITY* owner = nullptr, const OvDbHandle& handle = OvDbHandle());

  int identity(int level = 0) const override;
  const char* type_name() const override { return "VisualStyle"; }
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
  ~OvBodyVisualStyle() override;
  ATTRIB_VORNGEOM* duplicate() const override;

 private:
  OvDbHandle mHandle;
};

Vorn::ErrorStatus modelerTulcoreStitchCreateBody(long count, FACE* const* faces, BODY*& body, double tolerance);
Vorn::ErrorStatus modelerNurbsSurfaceElevateDegreeInU(FACE*& face, int degree);
Vorn::ErrorStatus modelerNurbsSurfaceElevateDegreeInV(FACE*& face, int degree);
Vorn::ErrorStatus roundTripVisualStyle(ENTITY* entity);
