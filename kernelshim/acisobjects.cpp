// Kernel-heap object making and release for other modules.
#include "kernelshim/acisobjects.h"

#include <new>

#include "kernel/heap.h"

namespace {
// Deletes every record of a chain through its next links.
template <class T>
void delete_chain(T* record) {
  while (record) {
    // The link is taken before the delete, since it is gone with the record. A null chain skips
    // the loop.
    T* next = record->next;
    delete record;
    record = next;
  }
}
}  // namespace

edge_entity_rel* acisNewEdgeEntityRel(EDGE* first, EDGE* second) {
  try {
    // Only a failed allocation turns into null; any other exception reaches the caller.
    return new edge_entity_rel(first, second);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void acisLoseEdgeEntityRel(edge_entity_rel* rel) {
  if (rel) rel->lose();
}

off_spl_sur* acisNewOffSplSur(const surface& progenitor, double distance, const par_box* range) {
  try {
    return new off_spl_sur(progenitor, distance, range);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The block is allocated apart from the construction: the curves are the
// caller's until the constructor runs, which frees them itself when it fails.
par_int_cur* acisNewParIntCur(bs3_curve approximation, double fit_tolerance, const surface& on, bs2_curve param_curve,
                              int flag) {
  void* block = nullptr;
  try {
    block = par_int_cur::operator new(sizeof(par_int_cur));
  } catch (const std::bad_alloc&) {
    // No constructor has run, so nothing else owns the curves. They are freed here so that a null
    // result always means both are gone.
    bs3_curve_delete(approximation);
    bs2_curve_delete(param_curve);
    return nullptr;
  }
  try {
    // Constructing in the block already obtained separates a bad_alloc thrown by the constructor
    // from one thrown by the allocation. In this case the constructor has freed the curves, so the
    // handler releases only the block; deleting the curves again would free them twice.
    return new (block) par_int_cur(approximation, fit_tolerance, on, param_curve, flag);
  } catch (const std::bad_alloc&) {
    par_int_cur::operator delete(block);
    return nullptr;
  } catch (...) {
    // The block is released as above, but the caller sees the exception instead of null.
    par_int_cur::operator delete(block);
    throw;
  }
}

void acisDeleteSurface(surface* s) { delete s; }
void acisDeleteCurve(curve* c) { delete c; }
void acisDeleteBulletin(BULLETIN* b) { delete b; }

void acisDeleteSessionState(SESSION_STATE* state) { delete state; }  // its destructor empties the ring

void acisDeletePolygonPointMesh(POLYGON_POINT_MESH*& mesh) { delete mesh; }
void acisDeletePolygon(POLYGON*& polygon) { delete polygon; }

void acisDeleteCurveCurveInt(curve_curve_int*& chain) {
  delete_chain(chain);
  chain = nullptr;
}

void acisDeleteSurfSurfInt(surf_surf_int*& chain) {
  delete_chain(chain);
  chain = nullptr;
}

// The pointer comes by value, so the caller's copy is not nulled and must not be used afterwards.
void acisDeleteCurveSurfInt(curve_surf_int* chain) { delete_chain(chain); }

void acisDeleteCurveIrregularities(curve_irregularities*& chain) {
  delete_chain(chain);
  chain = nullptr;
}

void acisDeletePositionArray(Yvk::position*& array) {
  acis_discard(array, eDeleteArray);
  array = nullptr;
}

void acisDeleteDoubleArray(double*& block) {
  // Released with eFree, unlike the position array's eDeleteArray; the two tags are not
  // interchangeable between these functions.
  acis_discard(block, eFree);
  block = nullptr;
}

void acisDeleteEntityListArray(ENTITY_LIST*& array) {
  delete[] array;
  array = nullptr;
}

int acisThrowException(int) { return 1; }
