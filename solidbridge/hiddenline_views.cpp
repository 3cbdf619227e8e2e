// Hidden-line views: the engine runs over the bodies as the operations set
// it up; the result walker filters its segments and turns each into a host
// curve; profiles go into anonymous blocks referenced from model space.
#include "solidbridge/hiddenline_views.h"

#include <cmath>
#include <memory>
#include <vector>

#include "host/dbblkref.h"
#include "host/dbdatabase.h"
#include "host/dbentity.h"
#include "host/dbsymtb.h"
#include "host/geboundblock3d.h"
#include "host/geplane.h"
#include "kernel/frame.h"
#include "kernel/hidden_lines.h"
#include "kernel/lists.h"
#include "kernel/topology.h"
#include "solidbridge/hiddenline_curves.h"
#include "solidbridge/matrixtransf.h"

namespace {

// Limit on each coordinate of the common box, in drawing units; centreBodyInstances moves the set
// only when a coordinate's magnitude is greater, so exactly 10000 stays put.
constexpr double kFarOut = 10000.0;

// The engine as all three operations set it up (before its bodies).
void setUpEngine(AHL& engine, const position& viewPoint, bool viewFlag, double smoothAngle) {
  // viewFlag works in two places: it switches occlusion off here and is handed on to the view
  // below.
  engine.set_occlusion(!viewFlag);
  engine.set_smooth_angle(smoothAngle, true);
  // The target is fixed at the origin, so the caller's view vector is read as a point seen from
  // there. Moving the bodies does not move this view along with them.
  engine.set_view(viewPoint, position(0, 0, 0), viewFlag);
  engine.set_polyline_silhouette_curve(false);
}

// Deletes the engine's result entities, so it has to come after the last walk over them. The
// walker reads edges and segments straight out of these results, and profile and flatten walk the
// same list twice.
void loseResults(ENTITY_LIST& results) {
  kernel_frame(bb_normal, [&] {
    for (int i = 0; i < results.count(); ++i)
      if (ENTITY* e = results[i]) e->lose();
  });
  results.clear();
}

// Reads the caller's untyped pointers in place, without a copy. Each entry must really be a BODY
// pointer, and the array must not be resized while the returned pointer is in use.
BODY* const* bodyArray(const OvArray<void*>& bodies) {
  return reinterpret_cast<BODY* const*>(bodies.asArrayPtr());
}

position viewPointOf(const OvGeVector3d& v) { return position(v.x, v.y, v.z); }

void deleteAll(const std::vector<OvDbEntity*>& entities) {
  for (OvDbEntity* e : entities) delete e;
}

// The flatten's input rule: bodies, one count per body, enough placements.
bool instancesValid(const OvArray<void*>& bodies, const OvArray<int>& counts, const OvArray<OvGeMatrix3d>& placements) {
  // Two bounds apply to the placements: the sum of the counts and the number of bodies. Counts {2,
  // 1} need three placements, while counts {0, 0} still need two.
  if (bodies.length() == 0 || counts.length() != bodies.length()) return false;
  long total = 0;
  for (int c : counts) total += c;
  return placements.length() >= bodies.length() && placements.length() >= total;
}

// The temporary entities in a new anonymous block, referenced from model
// space. Entities no block takes, and a reference model space refuses, are
// deleted.
Vorn::ErrorStatus makeAnonymousBlock(OvDbDatabase* database, const std::vector<OvDbEntity*>& entities,
                                     OvDbObjectId* referenceId) {
  // Takes over the entities on every path: each ends up in the block or is deleted, so the caller
  // must not touch them afterwards. An empty list still produces a block and a reference.
  OvDbBlockTable* table = nullptr;
  Vorn::ErrorStatus status = database->getSymbolTable(table, OvDb::kForWrite);
  if (status != Vorn::eOK) {
    deleteAll(entities);
    return status;
  }
  auto* record = new OvDbBlockTableRecord();
  if (!record) {
    table->close();
    deleteAll(entities);
    return Vorn::eOutOfMemory;
  }
  record->setName(OVDB_ANONYMOUS_BLOCK);
  OvDbObjectId recordId;
  table->add(recordId, record);
  // The table is closed as soon as the record has been offered. Whether the record was taken is
  // read from its database pointer: without one nobody else owns it, and it is deleted here.
  table->close();
  if (record->database() == nullptr) {
    delete record;
    record = nullptr;
  }
  // An appended entity belongs to the database and is only closed; deleting it would pull it out
  // from under its owner. One that was not appended still belongs to this function.
  for (OvDbEntity* e : entities) {
    if (record && record->appendOvDbEntity(e) == Vorn::eOK)
      e->close();
    else
      delete e;
  }
  if (record) record->close();
  auto* reference = new OvDbBlockReference();
  if (!reference) return Vorn::eOutOfMemory;
  reference->setBlockTableRecord(recordId);
  reference->setColorIndex(256, true);
  OvDbObjectId id;
  status = appendToModelSpace(database, reference, id);
  if (referenceId) *referenceId = id;
  // appendToModelSpace leaves the entity open on failure, so the reference is still usable here.
  // Without a database it was never appended and has no other owner, which makes deleting it this
  // function's job.
  if (status != Vorn::eOK && reference->database() == nullptr) delete reference;
  return status;
}

}  // namespace

// The block table is opened only for reading, as just the model space record changes. Table and
// record are each closed before the status of the step made through them is tested, so a failure
// leaves neither open.
Vorn::ErrorStatus appendToModelSpace(OvDbDatabase* database, OvDbEntity* entity, OvDbObjectId& id) {
  OvDbBlockTable* table = nullptr;
  Vorn::ErrorStatus status = database->getSymbolTable(table, OvDb::kForRead);
  if (status != Vorn::eOK) return status;
  OvDbBlockTableRecord* modelSpace = nullptr;
  status = table->getAt(OVDB_MODEL_SPACE, modelSpace, OvDb::kForWrite, false);
  table->close();
  if (status != Vorn::eOK) return status;
  // After this succeeds the database owns the entity and only the close remains; before that, each
  // failing return leaves ownership with the caller.
  status = modelSpace->appendOvDbEntity(id, entity);
  modelSpace->close();
  if (status != Vorn::eOK) return status;
  entity->close();
  return Vorn::eOK;
}

Vorn::ErrorStatus convertHiddenLineResults(OvDbDatabase* database, ENTITY_LIST& results, short wantedKind,
                                           bool allKinds, bool dropTangential, bool project, OvGePlane& plane,
                                           OvDbObjectId* referenceId, OvArray<OvDbEntity*>* entities,
                                           bool tangentialOnly, HiddenLineInstances* instances,
                                           const OvGeMatrix3d* backShift) {
  std::vector<OvDbEntity*> made;
  made.reserve(results.count());
  OvGeMatrix3d back;
  if (backShift) {
    back = *backShift;
    if (project) {
      // Only the shift within the plane comes back onto it.
      const OvGeVector3d n = plane.normal();
      const OvGeVector3d t = back.translation();
      // Takes the part along the normal out of the shift, which needs a unit normal. With normal
      // (0,0,1) and shift (10500,0,300) the curves move by (10500,0,0); the remaining 300 would
      // lift the flattened curves off the plane.
      back.setTranslation(t - n * t.dotProduct(n));
    }
  }
  const transf identity;
  transf instanceTransform;
  int last = -1;
  Vorn::ErrorStatus status = Vorn::eOK;
  for (int i = 0; i < results.count(); ++i) {
    ENTITY* e = results[i];
    // The list may hold other entities than hidden-line results; the cast below is valid only
    // after this test.
    if (!e || e->identity(1) != AHL_RESULT_TYPE) continue;
    const auto* result = static_cast<const AHL_RESULT*>(e);
    EDGE* edge = result->edge();
    if (!edge) continue;
    const bool reversed = edge->sense() == REVERSED;
    // This binds a reference, not a copy: instanceTransform is assigned further down, and the
    // conversion sees the new value through it. Outline results use the identity whatever their
    // instance. Turning this into a value would place curves by the preceding transform.
    const transf& placement = result->type() == AHL_OUTLINE_RESULT ? identity : instanceTransform;
    // The engine counts instances from 1, the arrays from 0: instance 3 uses transforms[2], and 2
    // is also the number stored in the entity map.
    const int idx = result->instance() - 1;
    if (idx != last) {
      if (instances && idx >= 0 && idx < instances->placements->length()) {
        instanceTransform = instances->transforms[idx];
        last = idx;
      } else {
        instanceTransform = identity;
      }
    }
    for (const ahl_segment& segment : result->segments()) {
      bool tangential = false;
      // Smooth segments are the tangential ones. They are dropped before the kind filter, so
      // dropTangential wins even when all kinds are wanted.
      if (segment.kind == AHL_SMOOTH) {
        if (dropTangential) continue;
        tangential = true;
      }
      if (!allKinds && segment.kind != wantedKind) continue;
      // Segments no longer than the kernel's resolution give no usable curve. The negated
      // comparison also turns away a length that is not a number, which a plain "less than" test
      // would let through.
      if (!(std::fabs(segment.start - segment.end) > get_resabs())) continue;
      double start = segment.start, end = segment.end;
      // A reversed edge runs against its curve, so its parameters are the curve's negated. Segment
      // [2, 5] becomes [-5, -2]: both signs change and the ends swap, which keeps start below end.
      if (reversed) start = -segment.end, end = -segment.start;
      OvDbEntity* entity = nullptr;
      // Each segment has a frame of its own, so a kernel error costs only that curve: whatever
      // entity was already set is deleted and the walk goes on with the next segment.
      const outcome converted = kernel_frame(bb_normal, [&] {
        status = convertCurveSegment(edge->geometry(), start, end, project, &plane, entity, placement);
      });
      if (!converted.ok()) {
        delete entity;
        continue;
      }
      if (status != Vorn::eOK || !entity) continue;
      // The bodies were moved towards the origin for the engine; this brings the finished curve
      // back to where the caller's bodies are.
      if (backShift) entity->transformBy(back);
      if (tangentialOnly && !tangential) {
        delete entity;
        continue;
      }
      made.push_back(entity);
      if (instances && instances->entityMap) (*instances->entityMap)[entity] = static_cast<unsigned long>(idx);
    }
  }
  // With an array given, the caller owns the new entities, and those the array held before are
  // deleted. The walk is finished by now, so the old contents survive until the replacements
  // exist.
  if (entities) {
    for (OvDbEntity* old : *entities) delete old;
    entities->setLogicalLength(0);
    for (OvDbEntity* e : made) entities->append(e);
    return status;
  }
  // Without an array the entities pass to makeAnonymousBlock, which keeps or deletes each of them;
  // nothing is left to free here.
  return makeAnonymousBlock(database, made, referenceId);
}

Vorn::ErrorStatus boundBodyInstances(const OvArray<void*>& bodies, const OvArray<int>& counts,
                                     const OvArray<OvGeMatrix3d>& placements, OvGeBoundBlock3d& total) {
  if (!instancesValid(bodies, counts, placements)) return Vorn::eInvalidInput;
  // k runs through the placements across all bodies. Counts {2, 1} give placements 0 and 1 to the
  // first body and 2 to the second. A body without extent still uses up its placements, as ++k
  // runs on the continue too, so later bodies keep theirs.
  int k = 0;
  for (int i = 0; i < bodies.length(); ++i) {
    if (counts[i] < 1) continue;
    auto* body = static_cast<BODY*>(bodies[i]);
    box extent;
    // The body's box is taken once and reused for all its instances; only the placing below
    // differs between them.
    if (body) kernel_frame(bb_none, [&] { extent = body->bound(); });
    for (int c = 0; c < counts[i]; ++c, ++k) {
      if (extent.empty()) continue;
      const OvGeMatrix3d& m = placements[k];
      const position lo = extent.low(), hi = extent.high();
      // The box is placed as a corner and three edge vectors, so it may come out tilted; its
      // minimum and maximum then give an upright box around it. A unit square turned by 45 degrees
      // about z counts as about 1.414 wide, so the total can be larger than the bodies but still
      // encloses their boxes.
      const OvGeBoundBlock3d block(m * OvGePoint3d(lo.x(), lo.y(), lo.z()), m * OvGeVector3d(hi.x() - lo.x(), 0, 0),
                                   m * OvGeVector3d(0, hi.y() - lo.y(), 0), m * OvGeVector3d(0, 0, hi.z() - lo.z()));
      OvGePoint3d bmin, bmax;
      block.getMinMaxPoints(bmin, bmax);
      if (k == 0) {
        total.set(bmin, bmax);
      } else {
        total.extend(bmin);
        total.extend(bmax);
      }
    }
  }
  return Vorn::eOK;
}

// Reports the shift without applying it; the caller puts it in front of each placement. The
// outputs are reset only after the input has passed, so on eInvalidInput they keep their old
// values.
Vorn::ErrorStatus centreBodyInstances(const OvArray<void*>& bodies, const OvArray<int>& counts,
                                      const OvArray<OvGeMatrix3d>& placements, bool& moved, OvGeMatrix3d& shift) {
  OvGeBoundBlock3d total;
  if (boundBodyInstances(bodies, counts, placements, total) != Vorn::eOK) return Vorn::eInvalidInput;
  moved = false;
  shift = OvGeMatrix3d();
  const OvGePoint3d lo = total.minPoint(), hi = total.maxPoint();
  for (double c : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z})
    if (std::fabs(c) > kFarOut) moved = true;
  // One far coordinate is enough, but the shift then centres all three axes. A box from (9000,0,0)
  // to (12000,200,50) moves by (-10500,-100,-25).
  if (moved) shift = OvGeMatrix3d::translation(-(lo.asVector() + hi.asVector()) / 2);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerSolprofAhl(OvDbDatabase* database, OvArray<void*>& bodies, double viewX, double viewY,
                                    double viewZ, bool perBody, bool viewFlag, bool project, bool dropTangential,
                                    OvGePlane& plane, OvDbObjectId& visibleLayer, OvDbObjectId& hiddenLayer,
                                    OvArray<OvDbObjectId>& visibleRefs, OvArray<OvDbObjectId>& hiddenRefs,
                                    OvArray<int>& failedBodies) {
  // The current layer is part of the job: it is set to the visible layer before anything is drawn
  // and to the hidden layer between the two passes. The switch outlives the call.
  Vorn::ErrorStatus status = database->setClayer(visibleLayer);
  if (status != Vorn::eOK) return status;
  AHL engine;
  setUpEngine(engine, position(viewX, viewY, viewZ), viewFlag, dropTangential ? 0.1 : 0.0);
  if (perBody) {
    status = Vorn::eOK;
    for (int i = 0; i < bodies.length(); ++i) {
      BODY* body = static_cast<BODY*>(bodies[i]);
      // The engine gets the address of a variable local to this pass, so setting the body,
      // computing and fetching the results must all stay within the same pass.
      engine.set_bodies(1, &body, nullptr, nullptr, false, 0);
      if (!engine.compute_hidden_line().ok()) {
        // A body the engine cannot handle is noted by its index and the others still get their
        // profiles.
        failedBodies.append(i);
        continue;
      }
      ENTITY_LIST results;
      engine.get_hidden_line_results(results);
      OvDbObjectId reference;
      // All kinds are taken at once, so a per-body profile is a single block listed in
      // visibleRefs; hiddenLayer and hiddenRefs stay unused in this mode.
      status = convertHiddenLineResults(database, results, 0, true, dropTangential, project, plane, &reference,
                                        nullptr, false, nullptr, nullptr);
      if (status == Vorn::eOK) visibleRefs.append(reference);
      loseResults(results);
    }
    return status;
  }
  engine.set_bodies(bodies.length(), bodyArray(bodies), nullptr, nullptr, false, 0);
  if (!engine.compute_hidden_line().ok()) return Vorn::eGeneralModelingFailure;
  ENTITY_LIST results;
  engine.get_hidden_line_results(results);
  OvDbObjectId reference;
  if (convertHiddenLineResults(database, results, 0, false, dropTangential, project, plane, &reference, nullptr, false,
                               nullptr, nullptr) == Vorn::eOK)
    visibleRefs.append(reference);
  // The visible block must be finished before this switch. The same results then serve a second
  // walk for kind 1, so they are deleted only after it, or here if the layer cannot be set.
  status = database->setClayer(hiddenLayer);
  if (status != Vorn::eOK) {
    loseResults(results);
    return status;
  }
  status = convertHiddenLineResults(database, results, 1, false, dropTangential, project, plane, &reference, nullptr,
                                    false, nullptr, nullptr);
  if (status == Vorn::eOK) hiddenRefs.append(reference);
  loseResults(results);
  return status;
}

Vorn::ErrorStatus modelerFlattenAhl(OvDbDatabase* database, const OvArray<void*>& bodies,
                                    const OvArray<int>& instanceCounts, const OvArray<OvGeMatrix3d>& placements,
                                    const OvGeVector3d& view, bool viewFlag, bool project, bool dropTangential,
                                    OvGePlane& plane, OvArray<OvDbEntity*>& visible, OvArray<OvDbEntity*>& hidden,
                                    OvArray<int>&, std::map<OvDbEntity*, unsigned long>* entityMap) {
  if (!instancesValid(bodies, instanceCounts, placements)) return Vorn::eInvalidInput;
  bool moved = false;
  OvGeMatrix3d shift;
  // The status can be ignored: the only failure is invalid input, which the check above has ruled
  // out. With viewFlag the bodies stay in place, since the view point would not follow the shift.
  if (!viewFlag) centreBodyInstances(bodies, instanceCounts, placements, moved, shift);
  Vorn::ErrorStatus status = Vorn::eOK;
  const outcome run = kernel_frame(bb_trial, [&] {
    std::vector<transf> transforms(placements.length());
    // The placement acts first and the shift second, as matrices multiply points from the left.
    // Swapping the factors would turn or scale the shift by each placement.
    for (int k = 0; k < placements.length(); ++k)
      matrixToTransf(moved ? shift * placements[k] : placements[k], transforms[k]);
    AHL engine;
    setUpEngine(engine, viewPointOf(view), viewFlag, dropTangential ? 0.1 : 0.0);
    // The engine and the record below both point into transforms, so the vector must neither grow
    // nor go away until both walks are done.
    engine.set_bodies(bodies.length(), bodyArray(bodies), instanceCounts.asArrayPtr(), transforms.data(), false, 0);
    if (!engine.compute_hidden_line().ok()) {
      status = Vorn::eGeneralModelingFailure;
      return;
    }
    ENTITY_LIST results;
    engine.get_hidden_line_results(results);
    HiddenLineInstances record{&bodies, &instanceCounts, &placements, transforms.data(), entityMap};
    OvGeMatrix3d back = shift;
    // Inverts the shift, so (-10500,0,0) comes back as (10500,0,0). When nothing was moved the
    // walker gets null and leaves the curves untransformed.
    if (moved) back.invert();
    const OvGeMatrix3d* backShift = moved ? &back : nullptr;
    status = convertHiddenLineResults(database, results, 0, false, dropTangential, project, plane, nullptr, &visible,
                                      false, &record, backShift);
    // Hidden curves are made only when the visible walk succeeded; otherwise the caller's hidden
    // array keeps its old contents. The results are deleted either way.
    if (status == Vorn::eOK)
      status = convertHiddenLineResults(database, results, 1, false, dropTangential, project, plane, nullptr,
                                        &hidden, false, &record, backShift);
    loseResults(results);
  });
  // A kernel error that ended the frame takes precedence, as status may then still hold eOK from
  // its initial value or an earlier step.
  if (!run.ok()) return Vorn::eGeneralModelingFailure;
  return status;
}

Vorn::ErrorStatus modelerFlattenAhl(OvDbDatabase* database, OvArray<void*>& bodies, OvGeVector3d& view,
                                    bool viewFlag, bool project, bool dropTangential, OvGePlane& plane,
                                    OvArray<OvDbEntity*>& visible, OvArray<OvDbEntity*>& hidden,
                                    OvArray<int>& unused) {
  OvArray<int> counts;
  OvArray<OvGeMatrix3d> placements;
  // One instance per body with an identity placement turns the plain call into the instanced one,
  // and meets its rule of at least one placement per body.
  for (int i = 0; i < bodies.length(); ++i) {
    counts.append(1);
    placements.append(OvGeMatrix3d());
  }
  return modelerFlattenAhl(database, bodies, counts, placements, view, viewFlag, project, dropTangential, plane,
                           visible, hidden, unused, nullptr);
}

Vorn::ErrorStatus modelerTangentialEdgesAhl(OvDbDatabase* database, OvArray<void*>& bodies, OvGeVector3d& view,
                                            bool viewFlag, bool project, OvGePlane& plane,
                                            OvArray<OvDbEntity*>& tangential, OvArray<int>&) {
  AHL engine;
  // The smooth angle is fixed at 0.1, the value the other operations use only when dropping
  // tangential edges; here those edges are the wanted result.
  setUpEngine(engine, viewPointOf(view), viewFlag, 0.1);
  engine.set_bodies(bodies.length(), bodyArray(bodies), nullptr, nullptr, false, 0);
  if (!engine.compute_hidden_line().ok()) return Vorn::eGeneralModelingFailure;
  ENTITY_LIST results;
  engine.get_hidden_line_results(results);
  // All kinds are let through so that the kind filter does not remove smooth segments;
  // tangentialOnly then deletes every converted curve that is not smooth. dropTangential has to be
  // false, or nothing would remain.
  const Vorn::ErrorStatus status = convertHiddenLineResults(database, results, 0, true, false, project, plane, nullptr,
                                                            &tangential, true, nullptr, nullptr);
  loseResults(results);
  return status;
}
