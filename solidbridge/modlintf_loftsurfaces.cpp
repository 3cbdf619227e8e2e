// Blend, network and patch surfaces from host profiles and patch records,
// each built in one kernel frame.
#include <new>
#include <vector>

#include "host/appservices.h"
#include "host/gepoint3d.h"
#include "kernel/api.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modlloft.h"
#include "solidbridge/modlloft_shared.h"
#include "solidbridge/modlreport.h"

namespace {
// Builds sheet bodies by lofting through profiles, blending between two of them, crossing two sets
// in a network or filling a patch. The three profile builders make their sections before the
// kernel frame and delete them after it, because a return inside the frame leaves only the lambda.
// The last outcome is carried out of the frame, and finalStatus turns it and the body into a host
// status. The patch builder reads edges and points from patch records instead, and tells a user
// break apart from a failure.
bool reported(outcome& result, int line) {
  return modelerReportOutcome(result, nullptr, false, modlintf::kSourceFile, line);
}

// With a body the final outcome decides (reported when it failed).
Vorn::ErrorStatus finalStatus(BODY* result, outcome& last, int line) {
  // Without a body the call fails whatever the outcome says, and nothing is reported here. Steps
  // that stop early in a frame rely on this, as they leave result null.
  if (!result) return Vorn::eGeneralModelingFailure;
  return reported(last, line) ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

// The profiles' sections; null (after freeing) when they cannot be made.
QVR_LOFT_COMMON::SECTION* sectionsOf(const OvArray<OvDbLoftProfileData*>& profiles) {
  QVR_LOFT_COMMON::SECTION* sections = nullptr;
  if (makeLoftSections(profiles, sections) == Vorn::eOK) return sections;
  // makeLoftSections can fail with its array already allocated, so the array is released here;
  // deleting null does nothing when the allocation itself failed.
  deleteLoftSections(sections);
  return nullptr;
}

// The entities of a patch record, copied out of it.
std::vector<ENTITY*> entitiesOf(const OvDbPatchRecord* record) {
  std::vector<ENTITY*> out;
  for (int i = 0; i < record->edges.length(); ++i) out.push_back(record->edges[i]);
  return out;
}

// Continuity 0 in position, 2 in curvature, any other value tangent.
template <class Plain, class G2>
outcome byContinuity(int continuity, Plain&& plain, G2&& g2) {
  // Just one of the two callables runs, and its outcome is passed on. A continuity of 1 calls
  // plain(true), and so would 3 or -1.
  if (continuity == 0) return plain(false);
  if (continuity == 2) return g2();
  return plain(true);
}
}  // namespace

Vorn::ErrorStatus modelerQvrBlendEdges(OvArray<OvDbLoftProfileData*>& profiles,
                                       OvArray<OvDbLoftProfileData*>& guides, OvDbLoftOptions& options,
                                       BODY*& result) {
  result = nullptr;
  QVR_LOFT_COMMON::SECTION* sections = sectionsOf(profiles);
  if (!sections) return Vorn::eGeneralModelingFailure;
  QVR_LOFT_COMMON::SECTION* guideSections = nullptr;
  outcome last;
  kernel_frame(bb_normal, [&] {
    QVR_LOFT loft;
    loft.set_simplify(options.simplify());
    loft.set_closed(options.closed());
    loft.set_solid(false);
    // The sections must be in the loft before the end conditions, which refer to its first and
    // last section.
    last = loft.set_sections(profiles.length(), sections);
    if (!reported(last, __LINE__)) return;
    // End 0 takes its condition from the first profile and end 1 from the last; with a single
    // profile both come from the same one.
    if (profiles.length() > 0 && (!modlloft::setEndCondition(loft, profiles.first(), 0, last) ||
                                  !modlloft::setEndCondition(loft, profiles.last(), 1, last)))
      return;
    if (guides.length() > 0 && (guideSections = sectionsOf(guides)) != nullptr) {
      for (int i = 0; i < guides.length(); ++i) {
        last = loft.add_guide(guideSections[i]);
        // This leaves only the lambda: result is still null, both section arrays are deleted below
        // and finalStatus gives the failure.
        if (!last.ok()) return;
      }
    }
    last = loft.build_body(result);
  });
  // The loft object is gone once the lambda ends, so the sections it was given are no longer in
  // use by it. guideSections is still null when there were no guides, and deleting null does
  // nothing.
  deleteLoftSections(sections);
  deleteLoftSections(guideSections);
  return finalStatus(result, last, __LINE__);
}

Vorn::ErrorStatus modelerQvrBlendSurface(OvArray<OvDbLoftProfileData*>& profiles, OvDbBlendOptions& options,
                                         BODY*& result) {
  // A blend joins exactly two profiles. The count is tested before result is touched, so a wrong
  // count leaves the caller's pointer unchanged.
  if (profiles.length() != 2) return Vorn::eGeneralModelingFailure;
  result = nullptr;
  QVR_LOFT_COMMON::SECTION* sections = sectionsOf(profiles);
  if (!sections) return Vorn::eGeneralModelingFailure;
  outcome last;
  kernel_frame(bb_normal, [&] {
    QVR_BLEND_LOFT blend;
    blend.set_simplify(options.simplify());
    blend.set_solid(false);
    blend.set_approximate(false);
    blend.set_quality(options.quality());
    // The coplanar point and direction are both optional: a null pointer leaves that setting at
    // the blend's own default.
    if (const OvGePoint3d* p = options.coplanarPoint()) blend.set_coplanar_point(position(p->x, p->y, p->z));
    if (const OvGeVector3d* d = options.coplanarDirection()) blend.set_coplanar_direction(unit_vector(d->x, d->y, d->z));
    const int mode = options.driveMode();
    // The host's first and second modes become 0 and 1, and whatever else the option holds becomes
    // 2.
    blend.set_drive_mode(mode == OvDbBlendOptions::kDriveModeFirst    ? 0
                         : mode == OvDbBlendOptions::kDriveModeSecond ? 1
                                                                       : 2);
    last = blend.set_sections(sections[0], sections[1]);
    if (!reported(last, __LINE__)) return;
    if (!modlloft::setEndCondition(blend, profiles[0], 0, last) ||
        !modlloft::setEndCondition(blend, profiles[1], 1, last))
      return;
    last = blend.build_body(result);
  });
  deleteLoftSections(sections);
  return finalStatus(result, last, __LINE__);
}

COEDGE* findSkinAnnotatedCoedge(SkinAnnoManager* manager, BODY* body) {
  if (!manager || !body) return nullptr;
  ENTITY_LIST edges;
  if (!api_get_edges(body, edges).ok()) return nullptr;
  // Both kinds of list keep their own cursor, so init() must rewind it before next() is used.
  edges.init();
  for (ENTITY* e = edges.next(); e; e = edges.next()) {
    VOID_LIST progenitors;
    manager->get_progenitors(e, progenitors);
    progenitors.init();
    for (void* p = progenitors.next(); p; p = progenitors.next()) {
      // A void pointer cannot be cast dynamically, so it first becomes a Progenitor, the type the
      // list entries must really have. Progenitors of another class give null and are passed over.
      auto* skin = dynamic_cast<SkinProgenitor*>(static_cast<Progenitor*>(p));
      // The first match ends the search, so the order of the body's edges decides which coedge is
      // returned when several qualify.
      if (skin && skin->kind() == 10) return static_cast<EDGE*>(e)->coedge();
    }
  }
  return nullptr;
}

void buildNetworkBodyAnnotated(outcome& result, QVR_NETWORK_LOFT& loft, BODY*& body, COEDGE*& networkCoedge) {
  kernel_frame(bb_normal, [&] {
    body = nullptr;
    networkCoedge = nullptr;
    SkinAnnoManager* manager = nullptr;
    try {
      // The manager has to exist before the body is built, as its annotations are read straight
      // after the build.
      manager = new SkinAnnoManager;
    } catch (const std::bad_alloc&) {
      // The outcome carries an error here and body stays null, so the caller's finalStatus fails.
      result = outcome(get_kernel_api_errmod().message_code(0));
      return;
    }
    result = loft.build_body(body);
    // The search must come before reset_annotation, which drops what it reads. A failed build
    // needs no test of its own, because a null body gives a null coedge.
    networkCoedge = findSkinAnnotatedCoedge(manager, body);
    manager->reset_annotation();
    delete manager;
  });
}

Vorn::ErrorStatus modelerQvrNetworkSurface(OvArray<OvDbLoftProfileData*>& uProfiles,
                                           OvArray<OvDbLoftProfileData*>& vProfiles, BODY*& result,
                                           COEDGE*& networkCoedge) {
  // A network needs at least two profiles in either direction, so 2 by 3 passes and 1 by 5 is
  // refused with the outputs untouched.
  if (uProfiles.length() < 2 || vProfiles.length() < 2) return Vorn::eGeneralModelingFailure;
  result = nullptr;
  networkCoedge = nullptr;
  QVR_LOFT_COMMON::SECTION* uSections = sectionsOf(uProfiles);
  if (!uSections) return Vorn::eGeneralModelingFailure;
  QVR_LOFT_COMMON::SECTION* vSections = sectionsOf(vProfiles);
  if (!vSections) {
    // sectionsOf cleans up only its own array, so the u sections made before must be released
    // here.
    deleteLoftSections(uSections);
    return Vorn::eGeneralModelingFailure;
  }
  outcome last;
  kernel_frame(bb_normal, [&] {
    QVR_NETWORK_LOFT loft;
    loft.set_simplify(true);
    loft.set_approximate(true);
    last = loft.set_sections(uProfiles.length(), uSections, vProfiles.length(), vSections);
    if (!reported(last, __LINE__)) return;
    // The helper opens a frame inside this one and writes its outcome into last, which finalStatus
    // then judges. The network coedge has no say in the status: it can be null although the
    // surface was built.
    buildNetworkBodyAnnotated(last, loft, result, networkCoedge);
  });
  deleteLoftSections(uSections);
  deleteLoftSections(vSections);
  return finalStatus(result, last, __LINE__);
}

Vorn::ErrorStatus modelerQvrPatchSurface(OvArray<void*>& boundaries, OvArray<void*>& constraints, BODY*& result) {
  result = nullptr;
  // Only the first boundary record is used, and it must not be null; later entries are not read.
  if (boundaries.isEmpty() || !boundaries[0]) return Vorn::eGeneralModelingFailure;
  const auto* boundary = static_cast<const OvDbPatchRecord*>(boundaries[0]);
  ENTITY_LIST boundaryEdges;
  for (ENTITY* e : entitiesOf(boundary)) boundaryEdges.add(e);
  const int boundaryContinuity = boundary->continuity;
  const double magnitude = boundary->magnitude;

  ENTITY_LIST edges;
  std::vector<VERTEX*> vertices;
  int constraintContinuity = 0;
  for (int i = 0; i < constraints.length(); ++i) {
    const auto* record = static_cast<const OvDbPatchRecord*>(constraints[i]);
    if (!record) continue;
    for (ENTITY* e : entitiesOf(record)) {
      if (!e) continue;
      OvGePoint3d at;
      // An edge that stands for a point is taken as its start vertex, because points and curves
      // are constrained through different calls below.
      if (isVertexEdge(e, at))
        vertices.push_back(static_cast<EDGE*>(e)->start());
      else
        edges.add(e);
    }
    // One continuity serves the constraint edges of all records, and the last non-null record sets
    // it: records with 0 and then 2 give 2 for every edge.
    constraintContinuity = record->continuity;
  }

  outcome last;
  bool userBroke = false;
  kernel_frame(bb_normal, [&] {
    QVR_NPATCH patch;
    last = patch.set_degree(3, 3);
    if (!last.ok()) return;
    last = byContinuity(
        boundaryContinuity, [&](bool tangent) { return patch.set_boundary(boundaryEdges, tangent); },
        [&] { return patch.set_boundary_G2(boundaryEdges); });
    if (!last.ok()) return;
    // The edge constraint is also set when there are only vertices, then with an empty list; the
    // vertices follow one by one.
    if (edges.count() > 0 || !vertices.empty()) {
      last = byContinuity(
          constraintContinuity, [&](bool tangent) { return patch.set_constraint(edges, tangent); },
          [&] { return patch.set_constraint_G2(edges); });
      if (!last.ok()) return;
      for (VERTEX* v : vertices) {
        last = patch.set_constraint(v, nullptr, nullptr);
        if (!last.ok()) return;
      }
    }
    patch.set_scale_factor(magnitude);
    const OvDbHostApplicationServices* services = ovdbHostApplicationServices();
    if (services && services->userBreak(true)) {
      // The flag carries the break out of the frame. last still holds a success at this point and
      // could not show it.
      userBroke = true;
      return;
    }
    beginAcisProgressPolling(true);
    // Polling covers just the computation, so the end call must follow it before the frame is
    // left.
    last = patch.compute(result);
    endAcisProgressPolling();
  });
  if (userBroke) return Vorn::eUserBreak;
  if (!last.ok()) {
    // The kernel's own interruption code counts as a user break and is returned before anything is
    // reported; other failures are reported first.
    if (last.error_number() == get_baseutil_errorbase_errmod().message_code(12)) return Vorn::eUserBreak;
    reported(last, __LINE__);
    return Vorn::eGeneralModelingFailure;
  }
  return result ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}
