// Body separation and constant-radius rounds of host solids.
#include "topowalk/kernelside/acis_solid_services.h"

#include "host/db3dsolid.h"
#include "host/ovut.h"
#include "kernel/api.h"
#include "kernel/blends.h"
#include "kernel/frame.h"
#include "kernel/heap.h"
#include "kernel/lists.h"

namespace topowalk {

namespace {

// Prints the kernel's message for a failed outcome, after a new line.
void printKernelMessage(const outcome& result) {
  const char* text = find_err_mess(result.error_number());
  if (text != nullptr && *text != '\0') ovutPrintf(u"\n%hs", text);
}

// The solid's body taken for change, the access ended: 20 without a body,
// the write check's status when the solid is not open for write.
Vorn::ErrorStatus bodyForChange(OvDb3dSolid* solid, BODY*& body) {
  body = nullptr;
  const Vorn::ErrorStatus taken = solid->bodyForChange(body);
  solid->bodyDone();
  if (taken != Vorn::eOK) return taken;
  if (body == nullptr) return Vorn::eNullEntityPointer;
  return solid->assertWriteEnabled(true, true);
}

// Puts the bodies from index from on back into the solid's body.
void recombine(BODY* into, BODY** bodies, int from, int count) {
  for (int i = from; i < count; ++i)
    if (bodies[i] != nullptr && bodies[i] != into) api_combine_body(bodies[i], into);
}

}  // namespace

Vorn::ErrorStatus acisStoreSolidBody(OvDb3dSolid* solid) {
  BODY* body = solid->body();
  solid->bodyDone();
  if (body == nullptr) return Vorn::eNullEntityPointer;
  return solid->assignBody(body);
}

Vorn::ErrorStatus acisSeparateSolid(OvDb3dSolid* solid, OvArray<void*>& solids) {
  BODY* body = nullptr;
  if (Vorn::ErrorStatus s = bodyForChange(solid, body); s != Vorn::eOK) return s;
  int count = 0;
  BODY** bodies = nullptr;
  const outcome split = kernel_frame(bb_normal, [&] {
    outcome r = api_separate_body(body, count, bodies);
    if (!r.ok()) sys_error(r.error_number());
  });
  if (!split.ok()) {
    printKernelMessage(split);
    return Vorn::eGeneralModelingFailure;
  }
  Vorn::ErrorStatus status = Vorn::eOK;
  for (int i = 0; i < count; ++i) {
    if (bodies[i] == body) continue;
    OvDb3dSolid* made = new OvDb3dSolid();
    if (made == nullptr) {
      status = Vorn::eOutOfMemory;
    } else if (Vorn::ErrorStatus s = made->assignBody(bodies[i]); s != Vorn::eOK) {
      delete made;
      status = s;
    }
    if (status != Vorn::eOK) {
      // Nothing is lost: the bodies not placed go back where they came from.
      recombine(body, bodies, i, count);
      break;
    }
    solids.append(made);
  }
  acis_discard(bodies, eDeleteArray);
  const Vorn::ErrorStatus stored = acisStoreSolidBody(solid);
  return status != Vorn::eOK ? status : stored;
}

Vorn::ErrorStatus acisFilletSolid(OvDb3dSolid* solid, int count, const OvDbSubentId* edges, double radius) {
  if (!(radius > 0)) return Vorn::eNegativeValueNotAllowed;
  if (count < 1) return Vorn::eInvalidIndex;
  BODY* body = nullptr;
  if (Vorn::ErrorStatus s = bodyForChange(solid, body); s != Vorn::eOK) return s;
  ENTITY_LIST list;  // released on every path
  Vorn::ErrorStatus status = Vorn::eOK;
  for (int i = 0; i < count && status == Vorn::eOK; ++i) {
    if (edges == nullptr || edges[i].type() != OvDb::kEdgeSubentType) {
      status = Vorn::eWrongSubentityType;
      break;
    }
    ENTITY* edge = solid->entityOf(edges[i]);
    if (edge == nullptr) {
      status = Vorn::eNullEntityPointer;
      break;
    }
    if (list.add(edge) < 0) status = Vorn::eOutOfMemory;
  }
  if (status == Vorn::eOK) {
    const outcome rounded = kernel_frame(bb_normal, [&] {
      outcome r = api_set_const_rounds(list, radius, 0, 0, 0, 0, 1, 1, 0, 0, bl_how_default);
      if (r.ok()) r = api_fix_blends(list);
      if (!r.ok()) sys_error(r.error_number());
    });
    if (!rounded.ok()) {
      printKernelMessage(rounded);
      status = Vorn::eGeneralModelingFailure;
    }
  }
  return status == Vorn::eOK ? acisStoreSolidBody(solid) : status;
}

}  // namespace topowalk
