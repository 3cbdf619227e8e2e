// Run-time class members of the public classes, over the registration table.
#include "topowalk/imp/class_table.h"
#include "topowalk/public/brentity.h"
#include "topowalk/public/brhit.h"
#include "topowalk/public/brtraverser.h"

// Gives the topology classes and their traversers their run-time class functions, with the table
// index written out as a number. Descriptor, cast and initialisation all go through that index,
// and isA returns what desc does, so an object reports the class whose macro line it was built
// from. No name is looked up here, which makes the numbers part of the contract with the
// registration table.
#define OVBR_DEFINE_MEMBERS(Class, index)                                                                  \
  OvRxClass* Class::desc() { return topowalk::classDesc(index); }                                          \
  Class* Class::cast(const OvRxObject* object) {                                                           \
    return static_cast<Class*>(topowalk::castTo(desc(), object));                                          \
  }                                                                                                        \
  OvRxClass* Class::isA() const { return desc(); }                                                         \
  void Class::rxInit() { topowalk::classInit(index); }

// Each number must match the class's position in the table. Inserting an entry before position 8,
// for example, would shift OvBrTraverser and all the lines after it, and cast would then test
// against another class's descriptor.
OVBR_DEFINE_MEMBERS(OvBrEntity, 0)
OVBR_DEFINE_MEMBERS(OvBrBrep, 1)
OVBR_DEFINE_MEMBERS(OvBrComplex, 2)
OVBR_DEFINE_MEMBERS(OvBrShell, 3)
OVBR_DEFINE_MEMBERS(OvBrFace, 4)
OVBR_DEFINE_MEMBERS(OvBrLoop, 5)
OVBR_DEFINE_MEMBERS(OvBrEdge, 6)
OVBR_DEFINE_MEMBERS(OvBrVertex, 7)
OVBR_DEFINE_MEMBERS(OvBrTraverser, 8)
OVBR_DEFINE_MEMBERS(OvBrBrepComplexTraverser, 9)
OVBR_DEFINE_MEMBERS(OvBrBrepShellTraverser, 10)
OVBR_DEFINE_MEMBERS(OvBrBrepFaceTraverser, 11)
OVBR_DEFINE_MEMBERS(OvBrBrepEdgeTraverser, 12)
OVBR_DEFINE_MEMBERS(OvBrBrepVertexTraverser, 13)
OVBR_DEFINE_MEMBERS(OvBrComplexShellTraverser, 14)
OVBR_DEFINE_MEMBERS(OvBrShellFaceTraverser, 15)
OVBR_DEFINE_MEMBERS(OvBrFaceLoopTraverser, 16)
OVBR_DEFINE_MEMBERS(OvBrLoopEdgeTraverser, 17)
OVBR_DEFINE_MEMBERS(OvBrLoopVertexTraverser, 18)
OVBR_DEFINE_MEMBERS(OvBrVertexLoopTraverser, 19)
OVBR_DEFINE_MEMBERS(OvBrVertexEdgeTraverser, 20)
OVBR_DEFINE_MEMBERS(OvBrEdgeLoopTraverser, 21)
OVBR_DEFINE_MEMBERS(OvBrHit, 22)



