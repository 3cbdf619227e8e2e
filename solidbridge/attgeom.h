// ATTRIB_VORNGEOM: the base of the modeler's attributes on kernel entities
// (colour, true colour, material, material mapper, spline fit data, visual
// style). Each class has a process-wide kernel type number, filled when the
// library registers its save record at load, and the family can keep a list
// of its live instances.
#pragma once

#include "kernel/attrib.h"
#include "kernel/lists.h"

// Kernel type numbers of the seven classes.
extern int ATTRIB_VORNGEOM_TYPE;
extern int OvBodyColor_TYPE;
extern int OvBodyTrueColor_TYPE;
extern int OvBodyMaterial_TYPE;
extern int OvBodyMaterialMapper_TYPE;
extern int ATTRIB_SPLINEDATA_TYPE;
extern int OvBodyVisualStyle_TYPE;

// The save-record registration lists; no subclasses register in them.
extern restore_def* ATTRIB_VORNGEOM_subclasses;
extern restore_def* OvBodyColor_subclasses;
extern restore_def* OvBodyTrueColor_subclasses;
extern restore_def* OvBodyMaterial_subclasses;
extern restore_def* OvBodyMaterialMapper_subclasses;
extern restore_def* ATTRIB_SPLINEDATA_subclasses;
extern restore_def* OvBodyVisualStyle_subclasses;

class ATTRIB_VORNGEOM : public ATTRIB {
 public:
  // Joins the instance list (when tracking is on) as the kernel's enlist does.
  explicit ATTRIB_VORNGEOM(ENTITY* owner = nullptr);
  ATTRIB_VORNGEOM(const ATTRIB_VORNGEOM&) = delete;
  ATTRIB_VORNGEOM& operator=(const ATTRIB_VORNGEOM&) = delete;

  static int is_this(const ENTITY* e);

  // Level 0 or 2: own number; above 2: -1; 1: ATTRIB's; negative: passed up.
  int identity(int level = 0) const override;
  const char* type_name() const override { return "vemto"; }
  int level() const override { return 2; }

  ATTRIB* make_copy() const override;
  ATTRIB* copy_data(ENTITY_LIST& list, bool dpcpy_skip = false, SCAN_TYPE reason = SCAN_COPY) const override;
  void save_common(ENTITY_LIST& list) const override;
  void enlist() override;
  void delist() override;

  void fixup_copy(ATTRIB_VORNGEOM* copy) const;
  // Records the attribute in the open bulletin board and stores its base's
  // pointers in index form into list, as a copy does; its own data stays.
  void copy_pointers_under_this(ENTITY_LIST& list, bool dpcpy_skip = false, SCAN_TYPE reason = SCAN_COPY);

  // The instance list: on creates it (once), off deletes it.
  static void track_instances(int on);
  // 1 when tracking is off or fn is null; else fn on each listed attribute
  // in order, 0 as soon as one call gives 0, else 1.
  static int scan_instances(int (*fn)(ATTRIB_VORNGEOM*, void*), void* data);
  static void lose_all_instances();
  // Loses the listed attributes owned by owner; attributes of use-counted
  // entities that belong to owner go through ENTITY::lose_usecounted_owned_by.
  static void lose_all_instances_owned_by(ENTITY* owner);

 protected:
  ~ATTRIB_VORNGEOM() override;
  // Writes levels name/3 and "vemto"/2 and the kernel's attribute part: the
  // common head of every subclass's record.
  void save_head(const char* name, ENTITY_LIST& list) const;
  // An unowned attribute of the same class with this one's data: what
  // make_copy and copy_data start from.
  virtual ATTRIB_VORNGEOM* duplicate() const;
  // identity(level) of a class directly below this one with number own.
  int subclass_identity(int level, int own) const;
  // The split rule of the colour, material, mapper and visual-style
  // classes: the new piece gets a copy of the attribute.
  void copy_to_piece(ENTITY* newPiece) const;
  // The merge rule of the colour, material, mapper and visual-style
  // classes: when this owner goes away and the survivor has no attribute of
  // this class, the attribute moves to the survivor.
  void move_to_survivor(ENTITY* survivor, bool deletingOwner);
};

// Type tests; false for null.
int is_ATTRIB_VORNGEOM(const ENTITY* e);
int is_OvBodyColor(const ENTITY* e);
int is_OvBodyTrueColor(const ENTITY* e);
int is_OvBodyMaterial(const ENTITY* e);
int is_OvBodyMaterialMapper(const ENTITY* e);
int is_ATTRIB_SPLINEDATA(const ENTITY* e);
int is_OvBodyVisualStyle(const ENTITY* e);

// The entity's first attribute of a class of the family (its type number).
ATTRIB* findVorngeomAttrib(const ENTITY* entity, int classType);
template <class T>
T* findVorngeomAttrib(const ENTITY* entity, int classType) {
  return static_cast<T*>(findVorngeomAttrib(entity, classType));
}
