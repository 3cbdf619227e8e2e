// Filing a body's display graph with its entity: the iso-lines and every
// viewport's silhouettes with the kernel curves their primitives own (through
// the host's entity callbacks), so that a drawing opens and undoes without
// kernel work.
#include "solidbridge/bodygra_filing.h"

#include <memory>
#include <new>

#include "host/dbdwgfiler.h"
#include "host/gematrix3d.h"
#include "host/gevector3d.h"
#include "kernel/api.h"
#include "solidbridge/bodygra.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/solidgsmarker.h"

namespace {

// The curve a read primitive will take: its entity number, held in the
// curve field until the entities are restored.
ENTITY* numberAsCurve(int32_t n) { return reinterpret_cast<ENTITY*>(static_cast<intptr_t>(n) + 1); }
// The offset of one keeps number 0 apart from a null pointer: 0 is held as 1 and comes back as 0,
// while null comes back as -1.
int32_t curveAsNumber(ENTITY* c) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(c) - 1); }

// Upper bound on counts a record can hold: every primitive or cache takes
// at least a few bytes, so a count beyond what the filer could still read
// is damage.
constexpr int32_t kMaxCount = 1 << 24;

// Zero and the limit itself, 16777216, pass; a negative count does not.
bool countOk(int32_t n) { return n >= 0 && n <= kMaxCount; }

// Only a file filer stores the id as a number, in 32 bits below version 29 maintenance 2 and in 64
// bits from there on or when the version cannot be had. Other filers carry it as an address.
// readViewportId makes the same choices and must change together with this.
void writeViewportId(OvDbDwgFiler* filer, uint64_t id) {
  if (filer->filerType() != OvDb::kFileFiler) {
    filer->writeAddress(reinterpret_cast<const void*>(static_cast<uintptr_t>(id)));
    return;
  }
  OvDb::OvDbDwgVersion version;
  OvDb::MaintenanceReleaseVersion maintenance;
  if (filer->dwgVersion(version, maintenance) == Vorn::eOK &&
      (version < OvDb::kDwgVersion29 || (version == OvDb::kDwgVersion29 && maintenance < 2)))
    filer->writeUInt32(static_cast<uint32_t>(id));
  else
    filer->writeInt64(static_cast<int64_t>(id));
}

uint64_t readViewportId(OvDbDwgFiler* filer) {
  if (filer->filerType() != OvDb::kFileFiler) {
    const void* a = nullptr;
    filer->readAddress(&a);
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a));
  }
  OvDb::OvDbDwgVersion version;
  OvDb::MaintenanceReleaseVersion maintenance;
  if (filer->dwgVersion(version, maintenance) == Vorn::eOK &&
      (version < OvDb::kDwgVersion29 || (version == OvDb::kDwgVersion29 && maintenance < 2))) {
    uint32_t v = 0;
    filer->readUInt32(&v);
    return v;
  }
  int64_t v = 0;
  filer->readInt64(&v);
  return static_cast<uint64_t>(v);
}

// Packs kind and index into one signed number: edge 7 gives 7, face 7 gives -7 and any other
// marker 0. The primitive index is left out, and readPrimitive makes its markers with primitive
// index 0.
int32_t subentReference(uint64_t marker) {
  switch (SolidGsMarker::gsMarkerType(marker)) {
    case SolidGsMarker::kEdge:
      return static_cast<int32_t>(SolidGsMarker::edgeMarkerToIndex(marker));
    case SolidGsMarker::kFace:
      return -static_cast<int32_t>(SolidGsMarker::faceMarkerToIndex(marker));
    default:
      return 0;
  }
}

void writePrimitive(const BodyGraphPrimitive& p, OvDbDwgFiler* filer, Darray& entities) {
  filer->writeUInt8(p.kind);
  filer->writeInt32(subentReference(p.marker));
  // The undo filer keeps the whole 32-bit colour value, the others a 16-bit colour index. The
  // reader branches on the same test, because the two forms differ in size.
  if (filer->filerType() == OvDb::kUndoFiler)
    filer->writeUInt32(p.color.color());
  else
    filer->writeUInt16(static_cast<uint16_t>(p.color.colorIndex()));
  // The curve itself is not written here. It is collected, and its position in the array is filed
  // as its number, with -1 for none.
  filer->writeInt32(p.curve ? entities.append(p.curve) : -1);
  // A primitive with a curve files no points, as they can be approximated again from the curve.
  filer->writeUInt16(p.curve ? 0 : p.pointCount);
  if (!p.curve)
    for (int i = 0; i < p.pointCount; ++i) filer->writePoint3d(p.points[i]);
  filer->writeBoolean(p.transform != nullptr);
  // The 3x3 part goes out row by row, then the translation column. The double and the three flags
  // after it are constants that the reader takes in and ignores, but they hold their place in the
  // record.
  if (p.transform) {
    const OvGeMatrix3d& m = *p.transform;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) filer->writeDouble(m(r, c));
    for (int r = 0; r < 3; ++r) filer->writeDouble(m(r, 3));
    filer->writeDouble(1.0);
    filer->writeBoolean(true);
    filer->writeBoolean(false);
    filer->writeBoolean(false);
  }
}

void writeList(const BodyGraphList& list, OvDbDwgFiler* filer, Darray& entities) {
  filer->writeBoolean(list.valid != 0);
  // A list that was never built files just this one flag, which keeps it distinct from a valid but
  // empty list with a count of 0.
  if (!list.valid) return;
  const int n = list.count();
  filer->writeInt32(n);
  for (int i = 0; i < n; ++i) {
    if (const BodyGraphPrimitive* p = list.at(i)) {
      writePrimitive(*p, filer, entities);
    } else {
      // A null entry is filed as an empty primitive, so the count already written stays true and
      // later entries keep their positions.
      BodyGraphPrimitive empty;
      writePrimitive(empty, filer, entities);
    }
  }
}

// Reads one primitive; on a failed read it is left empty.
void readPrimitive(BodyGraphPrimitive& p, OvDbDwgFiler* filer, int32_t& highestNumber) {
  uint8_t kind = 0;
  int32_t reference = 0, number = -1;
  filer->readUInt8(&kind);
  filer->readInt32(&reference);
  OvCmEntityColor colour;
  if (filer->filerType() == OvDb::kUndoFiler) {
    uint32_t raw = 0;
    filer->readUInt32(&raw);
    colour.setColor(raw);
  } else {
    uint16_t index = 0;
    filer->readUInt16(&index);
    colour.setColorIndex(static_cast<int16_t>(index));
  }
  filer->readInt32(&number);
  uint16_t count = 0;
  filer->readUInt16(&count);
  // Checked before the allocation, so that a count from a failed read is not used.
  if (filer->filerStatus() != Vorn::eOK) return;
  auto points = std::make_unique<OvGePoint3d[]>(count > 0 ? count : 1);
  for (int i = 0; i < count; ++i) filer->readPoint3d(&points[i]);
  OvBoolean hasTransform = false;
  filer->readBoolean(&hasTransform);
  std::unique_ptr<OvGeMatrix3d> transform;
  if (hasTransform) {
    transform = std::make_unique<OvGeMatrix3d>();
    double d[9], ignored = 0;
    for (double& v : d) filer->readDouble(&v);
    OvGeVector3d t;
    filer->readVector3d(&t);
    filer->readDouble(&ignored);
    OvBoolean b;
    for (int i = 0; i < 3; ++i) filer->readBoolean(&b);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) (*transform)(r, c) = d[r * 3 + c];
    (*transform)(0, 3) = t.x;
    (*transform)(1, 3) = t.y;
    (*transform)(2, 3) = t.z;
  }
  // The primitive is filled in only after this last check. On failure it therefore holds no number
  // in its curve field and can be destroyed as it is.
  if (filer->filerStatus() != Vorn::eOK) return;
  // A kind above the known range becomes the empty kind, which drawPrimitive passes over.
  p.kind = kind <= BodyGraphPrimitive::kPolyline ? kind : uint8_t{BodyGraphPrimitive::kEmpty};
  // The sign tells edges from faces, and 0 comes back as edge index 0. The negation is done in 64
  // bits because the lowest 32-bit value has no positive counterpart.
  p.marker = reference >= 0 ? SolidGsMarker::indexToEdgeMarker(static_cast<uint64_t>(reference), 0)
                            : SolidGsMarker::indexToFaceMarker(static_cast<uint64_t>(-static_cast<int64_t>(reference)), 0);
  p.color = colour;
  p.pointCount = count;
  if (count > 0) p.points = points.release();
  p.transform = transform.release();
  if (number >= 0) {
    p.curve = numberAsCurve(number);
    // The highest number tells modelerBodyGraphDwgIn whether any curve is waiting to be restored.
    if (number > highestNumber) highestNumber = number;
  }
}

// The numbers held in the curve fields are dropped (never given to the kernel).
void dropNumbers(BodyGraphList& list) {
  for (int i = 0; i < list.entries.storedCount(); ++i)
    if (BodyGraphPrimitive* p = list.at(i)) p->curve = nullptr;
}

// Covers the iso-lines and the silhouettes, the two kinds of list that are filed; the edge lists
// never hold numbers.
void dropAllNumbers(BodyGraphRep& graph) {
  dropNumbers(graph.isolines);
  for (int i = 0; i < graph.viewCaches.storedCount(); ++i)
    if (BodyGraphViewCache* c = graph.viewCache(i)) dropNumbers(c->silhouettes);
}

void emptyGraph(BodyGraphRep& graph) {
  // Must come before the lists are emptied: a primitive owns its curve, so deleting it with a
  // number still in that field would treat the number as an entity.
  dropAllNumbers(graph);
  graph.invalidate(false);
  graph.resetFacets();
}

bool readList(BodyGraphList& list, OvDbDwgFiler* filer, int32_t& highestNumber) {
  list.clear(0);
  OvBoolean valid = false;
  filer->readBoolean(&valid);
  if (filer->filerStatus() != Vorn::eOK) return false;
  if (!valid) return true;
  int32_t n = 0;
  filer->readInt32(&n);
  if (filer->filerStatus() != Vorn::eOK) return false;
  // A damaged count is turned into a filer error before the loop, so the caller sees a failed
  // read.
  if (!countOk(n)) {
    filer->setFilerStatus(Vorn::eFilerError);
    return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    auto p = std::make_unique<BodyGraphPrimitive>();
    readPrimitive(*p, filer, highestNumber);
    if (filer->filerStatus() != Vorn::eOK) {
      // The primitives read so far may hold numbers, which have to go before the list deletes
      // them.
      dropNumbers(list);
      list.clear(0);
      return false;
    }
    list.append(p.get());
    p.release();
  }
  list.valid = 1;
  // No deviation is recorded, since primitives filed with a curve come back without points.
  list.deviation = -1.0;
  return true;
}

void attachCurves(BodyGraphList& list, const Darray& entities) {
  for (int i = 0; i < list.entries.storedCount(); ++i)
    if (BodyGraphPrimitive* p = list.at(i); p && p->curve) {
      const int32_t n = curveAsNumber(p->curve);
      // A number outside the restored array gives a null curve, so the field holds a real entity
      // or nothing afterwards. With 3 entities, the numbers 0 to 2 are good.
      p->curve = n >= 0 && n < entities.count() ? static_cast<ENTITY*>(entities[n]) : nullptr;
    }
}
}  // namespace

Vorn::ErrorStatus modelerBodyGraphDwgOut(const BodyGraphRep* graph, OvDbDwgFiler* filer, int save,
                                         OvDbDatabase* database) {
  if (!graph || !filer) return Vorn::eInvalidInput;
  ModelerSaveEntitiesToDwgFilerFunc saveEntities = modlintf::host().saveEntitiesToDwgFiler;
  // Without the host's entity callback the curves cannot be filed: the
  // record says there is nothing.
  if (!saveEntities) save = 0;
  filer->writeBoolean(save != 0);
  if (!save) return filer->filerStatus();
  filer->writeBoolean(graph->centreValid != 0);
  if (graph->centreValid)
    filer->writePoint3d(OvGePoint3d(graph->centre.x(), graph->centre.y(), graph->centre.z()));
  filer->writeInt32(graph->isolineCount);
  Darray entities;
  entities.setCapacity(500);
  writeList(graph->isolines, filer, entities);
  const int caches = graph->viewCacheCount();
  filer->writeInt32(caches);
  for (int i = 0; i < caches; ++i) {
    // Stands in for a null cache, so that the number of records matches the count written above.
    BodyGraphViewCache empty;
    const BodyGraphViewCache* c = graph->viewCache(i);
    if (!c) c = &empty;
    writeViewportId(filer, c->viewportId);
    filer->writePoint3d(OvGePoint3d(c->cameraLocation.x(), c->cameraLocation.y(), c->cameraLocation.z()));
    filer->writePoint3d(OvGePoint3d(c->cameraTarget.x(), c->cameraTarget.y(), c->cameraTarget.z()));
    filer->writeVector3d(OvGeVector3d(c->upVector.x(), c->upVector.y(), c->upVector.z()));
    filer->writeBoolean(c->perspective != 0);
    writeList(c->silhouettes, filer, entities);
  }
  // Comes last because the array is complete only after every list has added its curves; the
  // reader restores them at the same place, after the last cache.
  saveEntities(filer, entities, database);
  return filer->filerStatus();
}

Vorn::ErrorStatus modelerBodyGraphDwgIn(BodyGraphRep* graph, OvDbDwgFiler* filer) {
  if (!graph || !filer) return Vorn::eInvalidInput;
  // The old content goes first, so a record that says nothing was saved leaves an empty graph and
  // not the former one.
  graph->invalidate(false);
  graph->resetFacets();
  OvBoolean saved = false;
  filer->readBoolean(&saved);
  if (filer->filerStatus() != Vorn::eOK || !saved) return filer->filerStatus();
  // Stays -1 when no primitive read has a curve.
  int32_t highest = -1;
  auto failed = [&] {
    emptyGraph(*graph);
    return filer->filerStatus();
  };
  OvBoolean centreValid = false;
  filer->readBoolean(&centreValid);
  OvGePoint3d centre;
  if (centreValid) filer->readPoint3d(&centre);
  int32_t isolineCount = 0;
  filer->readInt32(&isolineCount);
  // The graph's fields are set only after this check, so values from a failed read do not reach
  // it.
  if (filer->filerStatus() != Vorn::eOK) return failed();
  graph->centreValid = centreValid ? 1 : 0;
  graph->centre = position(centre.x, centre.y, centre.z);
  graph->isolineCount = isolineCount;
  if (!readList(graph->isolines, filer, highest)) return failed();
  int32_t caches = 0;
  filer->readInt32(&caches);
  if (filer->filerStatus() != Vorn::eOK) return failed();
  if (!countOk(caches)) {
    filer->setFilerStatus(Vorn::eFilerError);
    return failed();
  }
  for (int32_t i = 0; i < caches; ++i) {
    auto cache = std::make_unique<BodyGraphViewCache>();
    cache->viewportId = readViewportId(filer);
    OvGePoint3d location, target;
    OvGeVector3d up;
    OvBoolean perspective = false;
    filer->readPoint3d(&location);
    filer->readPoint3d(&target);
    filer->readVector3d(&up);
    filer->readBoolean(&perspective);
    if (filer->filerStatus() != Vorn::eOK) return failed();
    cache->cameraLocation = position(location.x, location.y, location.z);
    cache->cameraTarget = position(target.x, target.y, target.z);
    cache->upVector = vector(up.x, up.y, up.z);
    cache->perspective = perspective ? 1 : 0;
    const bool ok = readList(cache->silhouettes, filer, highest);
    // The cache is handed over even when its list failed: readList has emptied that list by then,
    // and failed() deletes the cache with the rest of the graph.
    graph->appendViewCache(cache.get());
    cache.release();
    if (!ok) return failed();
  }
  ModelerRestoreEntitiesFromDwgFilerFunc restore = modlintf::host().restoreEntitiesFromDwgFiler;
  Darray entities;
  Vorn::ErrorStatus result = Vorn::eOK;
  // Called even when no primitive has a curve, because the writer calls its counterpart for every
  // saved graph.
  if (restore)
    result = restore(filer, entities);
  else if (highest >= 0)
    result = Vorn::eFilerError;  // curves to restore but no way to read them
  if (result == Vorn::eOK && filer->filerStatus() == Vorn::eOK) {
    // From here the curve fields hold entities, or null, and the primitives own them. This has to
    // happen before anything draws, copies or deletes the lists.
    attachCurves(graph->isolines, entities);
    for (int i = 0; i < graph->viewCacheCount(); ++i)
      if (BodyGraphViewCache* c = graph->viewCache(i)) attachCurves(c->silhouettes, entities);
    return filer->filerStatus();
  }
  // A failed restore empties the whole graph, because its curve fields still hold numbers.
  emptyGraph(*graph);
  // An error the filer already carries is kept; otherwise the restore's own result is recorded, so
  // the caller finds the failure on the filer as well.
  if (filer->filerStatus() == Vorn::eOK) filer->setFilerStatus(result);
  return filer->filerStatus();
}
