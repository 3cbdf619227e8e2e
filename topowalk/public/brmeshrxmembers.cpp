// Run-time class members of the mesh, mesh traverser and mesh control
// classes, over their entries of the registration table (found by name).
#include "topowalk/imp/class_table.h"
#include "topowalk/public/brmesh.h"
#include "topowalk/public/brmeshcontrol.h"
#include "topowalk/public/brmeshtraverser.h"

// Gives each mesh class listed below its run-time class functions by one macro expansion. A
// function-local static looks up the class's table index by its name on the first call and reuses
// it afterwards, so the entry must be findable by then. The other functions go through that index:
// desc fetches the descriptor, isA returns the same one, cast tests an object against it, and
// rxInit initialises the entry.
#define OVBR_DEFINE_NAMED_MEMBERS(Class)                                                                    \
  static int Class##Index() {                                                                               \
    static const int index = topowalk::classIndex(OVRX_WIDEN(#Class));                                      \
    return index;                                                                                           \
  }                                                                                                         \
  OvRxClass* Class::desc() { return topowalk::classDesc(Class##Index()); }                                  \
  Class* Class::cast(const OvRxObject* object) {                                                            \
    return static_cast<Class*>(topowalk::castTo(desc(), object));                                           \
  }                                                                                                         \
  OvRxClass* Class::isA() const { return desc(); }                                                          \
  void Class::rxInit() { topowalk::classInit(Class##Index()); }

// The name serves as both token and text: this line creates OvBrMeshEntityIndex() and looks up
// "OvBrMeshEntity". A class renamed here therefore needs its table entry renamed too.
OVBR_DEFINE_NAMED_MEMBERS(OvBrMeshEntity)
OVBR_DEFINE_NAMED_MEMBERS(OvBrMesh)
OVBR_DEFINE_NAMED_MEMBERS(OvBrMesh2d)
OVBR_DEFINE_NAMED_MEMBERS(OvBrElement)
OVBR_DEFINE_NAMED_MEMBERS(OvBrElement2d)
OVBR_DEFINE_NAMED_MEMBERS(OvBrNode)
OVBR_DEFINE_NAMED_MEMBERS(OvBrMesh2dElement2dTraverser)
OVBR_DEFINE_NAMED_MEMBERS(OvBrElement2dNodeTraverser)
OVBR_DEFINE_NAMED_MEMBERS(OvBrMeshControl)
OVBR_DEFINE_NAMED_MEMBERS(OvBrMesh2dControl)
