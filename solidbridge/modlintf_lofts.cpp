// Lofts and skins: wire bodies through the kernel's skinning and lofting
// interfaces with guides and a path, host profiles through the loft class
// where an edge or point section asks for it.
#include "host/dbpoint.h"
#include "host/rxclass.h"
#include "kernel/api.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlloft.h"
#include "solidbridge/modlloft_shared.h"
#include "solidbridge/modlreport.h"

namespace {
// Builds loft and skin bodies from sections, with optional guides and a path. Host profiles go to
// the kernel's loft class when an edge or point profile needs it and no path, ruled or normal
// option is set; otherwise they are reduced to entities and follow the route for wire bodies. That
// route picks a skinning or lofting interface from the options, adds guides and path, builds the
// body and deletes the interface. The coedge records handed to the kernel are freed after the
// interface is gone.
bool reported(outcome& result, int line) {
  return modelerReportOutcome(result, nullptr, false, modlintf::kSourceFile, line);
}

// The skin options every export fills the same way.
void fillSkinOptions(skin_options& opts, const OvDbLoftOptions& options, bool solid, bool withPeriodic) {
  opts.set_arc_length(options.arcLengthParam());
  opts.set_no_twist(options.noTwist());
  opts.set_align(options.alignDirection());
  opts.set_simplify(options.simplify());
  opts.set_closed(options.closed());
  // When withPeriodic is false the kernel's own default for periodic stays in force.
  if (withPeriodic) opts.set_periodic(options.periodic());
  opts.set_virtualGuides(options.virtualGuide());
  opts.set_solid(solid);
}

skinning_normals normalsOf(int option) {
  switch (option) {
    case OvDbLoftOptions::kFirstNormal:
      return first_normal;
    case OvDbLoftOptions::kLastNormal:
      return last_normal;
    case OvDbLoftOptions::kEndsNormal:
      return ends_normal;
    // Reached for any remaining option value; createInterface filters out kNoNormal and
    // kUseDraftAngles before calling.
    default:
      return all_normals;
  }
}

// The records of the curves, guides and path, freed together.
struct Records {
  Loft_Connected_Coedge_List* curves = nullptr;
  int curveCount = 0;
  Loft_Connected_Coedge_List* guides = nullptr;
  int guideCount = 0;
  Loft_Connected_Coedge_List path;
  // Freed by the destructor, so early returns need no cleanup. Each count has to be set along with
  // its array, because it tells how many records to free.
  ~Records() {
    freeCoedgeLists(curves, curveCount);
    freeCoedgeLists(guides, guideCount);
    freeCoedgeList(path);
  }
};

// The skinning or lofting interface the options choose; created is its
// creation outcome. Null without an interface.
AcisSLInterface* createInterface(OvArray<void*>& curves, ENTITY* path, OvDbLoftOptions& options, skin_options& opts,
                                 Records& records, outcome& created) {
  ENTITY_LIST list, bodies;
  for (int i = 0; i < curves.length(); ++i) list.add(static_cast<ENTITY*>(curves[i]));
  const int normal = options.normal();
  // The tests run in order of priority, and a path rules out all three skinning forms. Ruled
  // skinning needs at least three sections; two ruled sections without a normal option go on to
  // the lofting interface.
  if (options.ruled() && !path && curves.length() >= 3) {
    AcisSkinningInterface* si = nullptr;
    created = api_create_si(list, si, bodies, skinning_ruled_sections, &opts);
    return si;
  }
  if (normal == OvDbLoftOptions::kUseDraftAngles && !path) {
    AcisSkinningInterface* si = nullptr;
    created = api_create_si(list, si, bodies, &opts, options.draftStart(), options.draftEnd(),
                            options.draftStartMag(), options.draftEndMag(), vector(0, 0, 0), vector(0, 0, 0));
    return si;
  }
  if (normal != OvDbLoftOptions::kNoNormal && normal != OvDbLoftOptions::kUseDraftAngles && !path) {
    AcisSkinningInterface* si = nullptr;
    created = api_create_si(list, si, bodies, normalsOf(normal), &opts);
    return si;
  }
  // Set before the records are made, so the destructor knows the length of an array left by a
  // failed call.
  records.curveCount = curves.length();
  // Returning null leaves the caller without a body, which it reports as a failure.
  if (makeCoedgeLists(curves, records.curves) != Vorn::eOK) return nullptr;
  AcisLoftingInterface* li = nullptr;
  created = api_create_li(records.curveCount, records.curves, li, bodies, &opts);
  return li;
}

// Guides and path on a created interface, then the body; the interface is
// deleted exactly once. last gets the outcome that decides.
void skinThrough(AcisSLInterface* sli, OvArray<void*>& guides, ENTITY* path, OvDbLoftOptions& options,
                 Records& records, outcome& last, BODY*& result) {
  // Guides are ignored for a ruled surface.
  if (guides.length() > 0 && !options.ruled()) {
    records.guideCount = guides.length();
    if (makeCoedgeLists(guides, records.guides) == Vorn::eOK) {
      for (int i = 0; i < records.guideCount; ++i) {
        // The total number of guides is passed along with each one.
        last = api_add_guide_curve_sli(sli, records.guides[i], records.guideCount);
        if (!last.ok()) break;
      }
    }
  }
  if (path && is_BODY(path) && makeCoedgeList(static_cast<BODY*>(path), records.path) == Vorn::eOK) {
    records.path.follows_previous = 1;
    last = api_set_centerline_sli(sli, records.path);
  }
  // The interface is deleted here because the build step below, which would otherwise do it, is
  // not reached.
  if (!last.ok()) {
    reported(last, __LINE__);
    api_delete_sli(sli);
    return;
  }
  // Records a deletion made inside the frame. If the build succeeds, or an error leaves the lambda
  // early, the flag stays false and the interface is deleted after the frame.
  bool deleted = false;
  kernel_frame(bb_normal, [&] {
    last = api_build_body_sli(sli, result);
    if (!reported(last, __LINE__)) {
      api_delete_sli(sli);
      deleted = true;
    }
  });
  if (!deleted) api_delete_sli(sli);
}

bool isPointProfile(const OvDbLoftProfileData* profile) {
  // A missing profile or one without an entity is not a point, so callers may pass null.
  const OvDbEntity* entity = profile ? profile->entity() : nullptr;
  return entity && entity->isA()->isDerivedFrom(OvDbPoint::desc());
}
}  // namespace

Vorn::ErrorStatus modelerSkinCurves(OvArray<void*>& curves, OvArray<void*>& guides, ENTITY* path, bool solid,
                                    OvDbLoftOptions& options, BODY*& result) {
  result = nullptr;
  skin_options opts;
  fillSkinOptions(opts, options, solid, true);
  Records records;
  outcome created;
  AcisSLInterface* sli = createInterface(curves, path, options, opts, records, created);
  // Starts as the creation outcome, so with no guides and no path it is what lets the build go
  // ahead.
  outcome last = created;
  if (sli && !created.ok()) {
    // An interface whose creation failed is still the caller's to delete.
    reported(last, __LINE__);
    api_delete_sli(sli);
  } else if (sli) {
    skinThrough(sli, guides, path, options, records, last, result);
  }
  // The missing body is tested first, as it covers the cases with no interface, a failed creation
  // and a failed build.
  if (!result) return Vorn::eGeneralModelingFailure;
  if (!last.ok()) {
    reported(last, __LINE__);
    return Vorn::eGeneralModelingFailure;
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerLoftProfiles(const OvArray<OvDbLoftProfileData*>& sections,
                                      const OvArray<OvDbLoftProfileData*>& guides, OvDbLoftProfileData* path,
                                      bool solid, OvDbLoftOptions& options, BODY*& result) {
  result = nullptr;
  bool direct = false;
  // A path, a ruled loft or a normal option keeps even point and edge sections on the
  // modelerSkinCurves route. With none of these, a single point section or edge guide is enough to
  // choose the loft class.
  if (!path && !options.ruled() && options.normal() == OvDbLoftOptions::kNoNormal) {
    for (int i = 0; i < sections.length(); ++i)
      if (sections[i] && (sections[i]->isEdge() || isPointProfile(sections[i]))) direct = true;
    for (int i = 0; i < guides.length(); ++i)
      if (guides[i] && guides[i]->isEdge()) direct = true;
  }
  if (!direct) {
    OvArray<void*> curves, guideCurves;
    // Null entries are kept as null, so the section count and order match the input.
    for (int i = 0; i < sections.length(); ++i) curves.append(sections[i] ? sections[i]->asmEntity() : nullptr);
    for (int i = 0; i < guides.length(); ++i) guideCurves.append(guides[i] ? guides[i]->asmEntity() : nullptr);
    return modelerSkinCurves(curves, guideCurves, path ? path->asmEntity() : nullptr, solid, options, result);
  }

  QVR_LOFT_COMMON::SECTION* kernelSections = nullptr;
  if (makeLoftSections(sections, kernelSections) != Vorn::eOK) {
    deleteLoftSections(kernelSections);
    return Vorn::eGeneralModelingFailure;
  }
  QVR_LOFT_COMMON::SECTION* guideSections = nullptr;
  outcome last;
  kernel_frame(bb_normal, [&] {
    QVR_LOFT loft;
    loft.set_simplify(options.simplify());
    loft.set_closed(options.closed());
    loft.set_solid(solid);
    last = loft.set_sections(sections.length(), kernelSections);
    // This return leaves only the lambda; the section arrays are still freed below and the missing
    // body gives the failure status.
    if (!reported(last, __LINE__)) return;
    // A closed loft has no first or last section to shape, so end conditions apply to open lofts
    // alone.
    if (!options.closed()) {
      for (int index = 0; index < 2 && sections.length() > 0; ++index) {
        const OvDbLoftProfileData* end = index == 0 ? sections.first() : sections.last();
        if (isPointProfile(end)) {
          // A point end with no continuity gets no tangent condition, and the loop moves on to the
          // other end.
          if (end->continuity() <= 0) continue;
          last = loft.set_boundary_point_tangent(index, end->bulge(), unit_vector(0, 0, 0));
          if (!reported(last, __LINE__)) return;
        } else if (!modlloft::setEndCondition(loft, end, index, last)) {
          return;
        }
      }
    }
    if (guides.length() > 0 && makeLoftSections(guides, guideSections) == Vorn::eOK) {
      for (int i = 0; i < guides.length(); ++i) {
        last = loft.add_guide(guideSections[i]);
        if (!last.ok()) break;
      }
    }
    last = loft.build_body(result);
  });
  // Freed only after the frame, when the loft object that was given these arrays has been
  // destroyed.
  deleteLoftSections(kernelSections);
  deleteLoftSections(guideSections);
  if (!result) return Vorn::eGeneralModelingFailure;
  if (!last.ok()) {
    reported(last, __LINE__);
    return Vorn::eGeneralModelingFailure;
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerLoftEdges(OvArray<void*>& sections, OvArray<int>&, OvArray<int>&, OvArray<double>&,
                                   bool solid, OvDbLoftOptions& options, BODY*& result) {
  result = nullptr;
  skin_options opts;
  fillSkinOptions(opts, options, solid, false);
  const int count = sections.length();
  Loft_Connected_Coedge_List* records = nullptr;
  try {
    if (count > 0) {
      records = static_cast<Loft_Connected_Coedge_List*>(
          acis_allocate(sizeof(Loft_Connected_Coedge_List) * count, eDefault, eNewArray));
      // acis_allocate returns raw memory, so each record is constructed in place before the kernel
      // or freeCoedgeLists sees it.
      for (int i = 0; i < count; ++i) new (&records[i]) Loft_Connected_Coedge_List();
    }
  } catch (const std::bad_alloc&) {
    return Vorn::eGeneralModelingFailure;
  }
  AcisLoftingInterface* li = nullptr;
  ENTITY_LIST bodies;
  outcome created = api_create_li(count, records, li, bodies, &opts);
  reported(created, __LINE__);
  // Whatever its creation gave, an interface handed out goes again.
  if (li) api_delete_sli(li);
  freeCoedgeLists(records, count);
  return Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus modelerLoftFaces(FACE*, FACE*, double, double, bool, OvDbLoftOptions&, BODY*& result) {
  result = nullptr;
  return Vorn::eGeneralModelingFailure;
}
