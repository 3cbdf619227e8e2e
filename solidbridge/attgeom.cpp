// ATTRIB_VORNGEOM: type numbers and tests, the record registrations of the
// whole family, the common save framing, copies and the instance list.
#include "solidbridge/attgeom.h"

#include "kernel/savestream.h"
#include "solidbridge/attMaterial.h"
#include "solidbridge/attVisualStyle.h"
#include "solidbridge/attcolor.h"
#include "solidbridge/attsplin.h"

// These numbers and the list heads below have constant initial values, so they are ready before
// the restore_def objects further down are constructed with them at load.
int ATTRIB_VORNGEOM_TYPE = 0;
int OvBodyColor_TYPE = 0;
int OvBodyTrueColor_TYPE = 0;
int OvBodyMaterial_TYPE = 0;
int OvBodyMaterialMapper_TYPE = 0;
int ATTRIB_SPLINEDATA_TYPE = 0;
int OvBodyVisualStyle_TYPE = 0;

restore_def* ATTRIB_VORNGEOM_subclasses = nullptr;
restore_def* OvBodyColor_subclasses = nullptr;
restore_def* OvBodyTrueColor_subclasses = nullptr;
restore_def* OvBodyMaterial_subclasses = nullptr;
restore_def* OvBodyMaterialMapper_subclasses = nullptr;
restore_def* ATTRIB_SPLINEDATA_subclasses = nullptr;
restore_def* OvBodyVisualStyle_subclasses = nullptr;

namespace {

// The live instances of the family while tracking is on (null when off).
ENTITY_LIST* g_instances = nullptr;

// An empty attribute of the class with the fields of the current record.
template <class T>
ENTITY* restore_attrib() {
  // The attribute is created without an owner; restore_common then reads the fields in the order
  // they were saved.
  T* a = new T;
  a->restore_common();
  return a;
}

// Registered at load, in this order, until the library unloads.
restore_def color_def(ATTRIB_VORNGEOM_subclasses, "color", &OvBodyColor_TYPE, restore_attrib<OvBodyColor>,
                      OvBodyColor_subclasses, 1);
restore_def truecolor_def(ATTRIB_VORNGEOM_subclasses, "truecolor", &OvBodyTrueColor_TYPE,
                          restore_attrib<OvBodyTrueColor>, OvBodyTrueColor_subclasses, 1);
restore_def material_def(ATTRIB_VORNGEOM_subclasses, "material", &OvBodyMaterial_TYPE, restore_attrib<OvBodyMaterial>,
                         OvBodyMaterial_subclasses, 1);
restore_def mapper_def(ATTRIB_VORNGEOM_subclasses, "materialmapper", &OvBodyMaterialMapper_TYPE,
                       restore_attrib<OvBodyMaterialMapper>, OvBodyMaterialMapper_subclasses, 1);
// The family's base hangs under ATTRIB_subclasses, while the other six hang under
// ATTRIB_VORNGEOM_subclasses.
restore_def vemto_def(ATTRIB_subclasses, "vemto", &ATTRIB_VORNGEOM_TYPE, restore_attrib<ATTRIB_VORNGEOM>,
                      ATTRIB_VORNGEOM_subclasses, 1);
restore_def splinedata_def(ATTRIB_VORNGEOM_subclasses, "Spline_Data", &ATTRIB_SPLINEDATA_TYPE,
                           restore_attrib<ATTRIB_SPLINEDATA>, ATTRIB_SPLINEDATA_subclasses, 1);
restore_def visualstyle_def(ATTRIB_VORNGEOM_subclasses, "VisualStyle", &OvBodyVisualStyle_TYPE,
                            restore_attrib<OvBodyVisualStyle>, OvBodyVisualStyle_subclasses, 1);

bool has_identity(const ENTITY* e, int level, int type) { return e && e->identity(level) == type; }

}  // namespace

// During construction this call reaches the enlist of this class, even for an object of a
// subclass.
ATTRIB_VORNGEOM::ATTRIB_VORNGEOM(ENTITY* owner) : ATTRIB(owner) { enlist(); }

// Off the list also when the kernel never delisted it (a subclass
// constructor that threw).
ATTRIB_VORNGEOM::~ATTRIB_VORNGEOM() {
  if (g_instances) g_instances->remove(this);
}

int ATTRIB_VORNGEOM::is_this(const ENTITY* e) { return is_ATTRIB_VORNGEOM(e); }

// Positive levels count down from the root of the hierarchy and negative ones up from this class,
// which sits at level 2. Level -1 therefore becomes ATTRIB's own level 0, and -2 becomes its -1.
int ATTRIB_VORNGEOM::identity(int level) const {
  if (level == 0 || level == 2) return ATTRIB_VORNGEOM_TYPE;
  if (level > 2) return -1;
  return ATTRIB::identity(level < 0 ? level + 1 : level);
}

// The same scheme for a class at level 3: -1 is the family, -2 becomes ATTRIB's level 0 and -3 its
// -1. Levels above 3 give -1.
int ATTRIB_VORNGEOM::subclass_identity(int level, int own) const {
  if (level == 0 || level == 3) return own;
  if (level == 2 || level == -1) return ATTRIB_VORNGEOM_TYPE;
  if (level > 3) return -1;
  return ATTRIB::identity(level < 0 ? level + 2 : level);
}

ATTRIB_VORNGEOM* ATTRIB_VORNGEOM::duplicate() const { return new ATTRIB_VORNGEOM; }

ATTRIB* ATTRIB_VORNGEOM::make_copy() const {
  // duplicate is overridden in the subclasses, so the copy has the class of this object and
  // carries its fields.
  ATTRIB_VORNGEOM* copy = duplicate();
  fixup_copy(copy);
  return copy;
}

ATTRIB* ATTRIB_VORNGEOM::copy_data(ENTITY_LIST& list, bool dpcpy_skip, SCAN_TYPE reason) const {
  ATTRIB_VORNGEOM* copy = duplicate();
  copy->copy_common(list, this, dpcpy_skip, reason);
  return copy;
}

void ATTRIB_VORNGEOM::fixup_copy(ATTRIB_VORNGEOM* copy) const { ENTITY::fixup_copy(this, copy); }

void ATTRIB_VORNGEOM::copy_pointers_under_this(ENTITY_LIST& list, bool dpcpy_skip, SCAN_TYPE reason) {
  // The backup must come before copy_common, which here works on this object as both source and
  // target.
  backup();
  copy_common(list, this, dpcpy_skip, reason);
}

void ATTRIB_VORNGEOM::save_common(ENTITY_LIST& list) const {
  write_id_level("vemto", 2);
  ATTRIB::save_common(list);
}

void ATTRIB_VORNGEOM::save_head(const char* name, ENTITY_LIST& list) const {
  write_id_level(name, 3);
  // A record runs from the class name at level 3 through "vemto" at level 2 and the ATTRIB data to
  // the subclass's own fields. The qualified call is needed: a virtual one would reach the
  // subclass's save_common, which calls save_head again without end.
  ATTRIB_VORNGEOM::save_common(list);
}


void ATTRIB_VORNGEOM::enlist() {
  if (g_instances) g_instances->add(this);
  ATTRIB::enlist();
}

void ATTRIB_VORNGEOM::delist() {
  if (g_instances) g_instances->remove(this);
  ATTRIB::delist();
}

void ATTRIB_VORNGEOM::copy_to_piece(ENTITY* newPiece) const {
  // The null test comes first, so no ownerless copy is made when there is no new piece.
  if (newPiece) duplicate()->move(newPiece);
}

void ATTRIB_VORNGEOM::move_to_survivor(ENTITY* survivor, bool deletingOwner) {
  // identity(3) is the subclass's own type, so a colour on the survivor does not keep a material
  // from moving there. An attribute that finds its own kind stays with the owner being deleted.
  if (deletingOwner && survivor && !findVorngeomAttrib(survivor, identity(3))) move(survivor);
}

// --- the instance list ------------------------------------------------------------

void ATTRIB_VORNGEOM::track_instances(int on) {
  if (on) {
    // Turning tracking on twice keeps the current list. Attributes enlisted while tracking was off
    // are not added later.
    if (!g_instances) g_instances = new ENTITY_LIST;
  } else {
    delete g_instances;
    g_instances = nullptr;
  }
}

namespace {
// Calls fn with each listed attribute in list order (removed entries are
// skipped, also those a call removes) until it gives false or the list is
// dropped meanwhile.
template <class F>
bool for_each_instance(F fn) {
  ENTITY_LIST* list = g_instances;
  if (!list) return true;
  // The list pointer is compared before count is read, since fn may have switched tracking off and
  // deleted the list. The count is read anew on each pass, so attributes added during the walk are
  // visited too.
  for (int i = 0; g_instances == list && i < list->count(); ++i)
    if (ENTITY* e = (*list)[i])
      if (!fn(static_cast<ATTRIB_VORNGEOM*>(e))) return false;
  return true;
}
}  // namespace

// Gives 0 only when fn stopped the walk by returning 0; a null fn, or tracking that is off, gives
// 1.
int ATTRIB_VORNGEOM::scan_instances(int (*fn)(ATTRIB_VORNGEOM*, void*), void* data) {
  if (!fn) return 1;
  return for_each_instance([&](ATTRIB_VORNGEOM* a) { return fn(a, data) != 0; }) ? 1 : 0;
}

void ATTRIB_VORNGEOM::lose_all_instances() {
  for_each_instance([](ATTRIB_VORNGEOM* a) {
    // Losing an attribute may take it off the list during the walk, which for_each_instance allows
    // for by skipping removed entries.
    a->lose();
    return true;
  });
}

void ATTRIB_VORNGEOM::lose_all_instances_owned_by(ENTITY* owner) {
  for_each_instance([owner](ATTRIB_VORNGEOM* a) {
    // An attribute without owner is left alone, also for a null owner.
    ENTITY* holder = a->owner();
    if (!holder) return true;
    // A direct owner settles the matter at once; a use-counted holder may stand between the
    // attribute and the owner, so the kernel decides there.
    if (holder == owner)
      a->lose();
    else if (holder->is_use_counted())
      ENTITY::lose_usecounted_owned_by(a, owner);
    return true;
  });
}

// --- type tests -------------------------------------------------------------------

int is_ATTRIB_VORNGEOM(const ENTITY* e) { return has_identity(e, 2, ATTRIB_VORNGEOM_TYPE); }
// The exact class is asked for at level 3, where a plain ATTRIB_VORNGEOM gives -1; a null entity
// gives 0.
int is_OvBodyColor(const ENTITY* e) { return has_identity(e, 3, OvBodyColor_TYPE); }
int is_OvBodyTrueColor(const ENTITY* e) { return has_identity(e, 3, OvBodyTrueColor_TYPE); }
int is_OvBodyMaterial(const ENTITY* e) { return has_identity(e, 3, OvBodyMaterial_TYPE); }
int is_OvBodyMaterialMapper(const ENTITY* e) { return has_identity(e, 3, OvBodyMaterialMapper_TYPE); }
int is_ATTRIB_SPLINEDATA(const ENTITY* e) { return has_identity(e, 3, ATTRIB_SPLINEDATA_TYPE); }
int is_OvBodyVisualStyle(const ENTITY* e) { return has_identity(e, 3, OvBodyVisualStyle_TYPE); }

ATTRIB* findVorngeomAttrib(const ENTITY* entity, int classType) {
  // The search names the family type first and the class within it second.
  return find_attrib(entity, ATTRIB_VORNGEOM_TYPE, classType, -1, -1);
}
