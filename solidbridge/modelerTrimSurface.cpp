// Surface trimming through the kernel's trimmer: the trim object with its
// blanks and tools, the trim stages, trimming by trim information and trim
// information from a pick, and the tool sheets swept from curves.
#include "solidbridge/modelerTrimSurface.h"

#include <cmath>
#include <new>

#include "host/gematrix3d.h"
#include "host/perssubentnaming.h"
#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/frame.h"
#include "kernel/sweep_options.h"
#include "kernel/trim_sheet.h"
#include "solidbridge/bodysubentids.h"
#include "solidbridge/collectors.h"
#include "solidbridge/darray.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modelerTrimSurface.h"
#include "solidbridge/modlGenericAttributes.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlmakers.h"
#include "solidbridge/modlmeasure.h"
#include "solidbridge/modlraytest.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlwires.h"

namespace {

// Trims sheet bodies against tool sheets with the kernel's QVR_TRIM_SHEET and translates between
// its bodies and those the caller passed. Blanks and tools are added first, then stageOne runs,
// trimWithTrimInfo marks and removes face groups, and stageTwo and finish complete the trim.
// collectTrimInfoFromPickPoint turns a pick into trim information and needs the groups before they
// are removed. Integer attributes carry list indices through the kernel's topology changes, and
// toolBodyMap leads from the trimmer's current tool to the caller's body.
constexpr char16_t kSource[] = u"modelerTrimSurface.cpp";
constexpr char16_t kTrimSurface[] = u"Unable to trim the surface.\n";
constexpr char16_t kTrimSheet[] = u"Unable to trim the sheet.\n";
constexpr char16_t kExtendedTools[] = u"Unable to m_qvrTrimSurface the surface.\n";
// Attribute on tool faces whose value is the tool's index in toolBodies;
// updateExtendedToolBodyInfo reads it after stage one.
constexpr char kToolTag[] = "Vorn_Surf_Trim_Surfaces";
// Attribute on cut edges whose value is the index shared by trimmedEdges and trimmingFaces.
constexpr char kTrimmedEdgeTag[] = "Vorn_Surf_Trimmed_Edge";

Vorn::ErrorStatus status(int value) { return static_cast<Vorn::ErrorStatus>(value); }

// A false return means the kernel call failed. Callers pass their own __LINE__, so the report
// names the place of the call and not this helper.
bool reported(outcome& result, int line, const char16_t* context = kTrimSurface) {
  return modelerReportOutcome(result, context, true, kSource, line);
}

// The kernel trimmer's lists hold each entity once; removed slots read null.
template <class T>
void forEach(const ENTITY_LIST* list, T&& f) {
  // A null list counts as empty, since the trimmer's out pointers start as null.
  if (!list)
    return;
  for (int i = 0; i < list->count(); ++i)
    if (ENTITY* e = (*list)[i]) f(e);
}

// The face's sub-entity id in the body: type face, its one-based position.
OvDbSubentId faceIdIn(BODY* body, FACE* face) {
  // A face without a top body gets the default id.
  if (!body) return OvDbSubentId();
  BodySubentIds ids(body);
  return ids.subentId(face);
}

FACE* faceOf(COEDGE* coedge) {
  // Each step up tolerates null, so a coedge outside a loop yields a null face.
  LOOP* loop = coedge ? coedge->loop() : nullptr;
  return loop ? loop->face() : nullptr;
}

// Every coedge of the face, loop by loop in ring order.
void getFaceCoedges(FACE* face, OvArray<COEDGE*>& out) {
  out.removeAll();
  if (!face) return;
  kernel_frame(bb_none, [&] {
    for (LOOP* loop = face->loop(); loop; loop = loop->next()) {
      COEDGE* start = loop->start();
      COEDGE* c = start;
      while (c) {
        out.append(c);
        c = c->next();
        // A closed ring ends on return to its start; an open one ends when next() gives null.
        if (c == start) break;
      }
    }
  });
}

bool isSingleFaceBody(FACE* face) {
  BODY* body = modelerGetTopBody(face);
  // A face without a top body is not counted as a single-face body.
  if (!body) return false;
  Darray faces;
  getAllFaces(body, faces);
  return faces.count() == 1;
}

// Moves the curve back by -length along direction, sweeps it over twice the
// length and hands it to the naming library.
Vorn::ErrorStatus sweepToolCurve(BODY* curve, const OvGeVector3d& direction, double length, int stepA, int stepB,
                                 bool isBodyKind, BODY*& result) {
  sweep_options options;
  // The sweep has to give an open sheet, not a closed solid.
  options.set_solid(0);
  OvGeMatrix3d move;
  // Starting behind the curve centres the sheet on it: with length 5 along z, a curve at z = 0
  // moves to -5 and is swept by 10, so the sheet reaches from -5 to 5. The direction must have
  // unit length for these distances to hold.
  move.setTranslation(direction * -length);
  if (modelerTransformBody(curve, move) != Vorn::eOK) return Vorn::eGeneralModelingFailure;
  BODY* made = nullptr;
  const OvGeVector3d span = direction * (2 * length);
  outcome swept = api_sweep_with_options(curve, vector(span.x, span.y, span.z), &options, made);
  if (!swept.ok()) {
    // The curve goes back where the caller had it.
    move.setTranslation(direction * length);
    modelerTransformBody(curve, move);
    return Vorn::eGeneralModelingFailure;
  }
  PersSubentNaming::SurfaceReevaluate::reevaluateTrimToolBodyFromCurves(nullptr, stepA, stepB, curve);
  if (isBodyKind) {
    // The curve's own body is handed back as the sheet, so curve and result are one body after a
    // successful sweep.
    result = curve;
    modelerMakeRegionSingleSided(curve);
  }
  // Both callers clear result first, so a curve that is not of body kind ends here as a failure.
  return result ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

}  // namespace

// --- swept tool surfaces -----------------------------------------------------

Vorn::ErrorStatus modelerMakeSweptSurfaceFromCurve(BODY* curve, OvArray<BODY*>& blanks, const OvGeVector3d& direction,
                                                   int stepA, int stepB, BODY*& result) {
  result = nullptr;
  // The sweep length is measured from the blanks, so an empty list is refused; addToolCurve uses
  // the fixed-length variant in that case.
  if (!curve || blanks.isEmpty()) return Vorn::eInvalidInput;
  double extents[6] = {0, 0, 0, 0, 0, 0};
  auto take = [&](BODY* body) {
    double box[6] = {0, 0, 0, 0, 0, 0};
    modelerGetBoundingBox(body, nullptr, nullptr, nullptr, box);
    for (int k = 0; k < 3; ++k) {
      extents[k] = std::min(extents[k], box[k]);
      extents[k + 3] = std::max(extents[k + 3], box[k + 3]);
    }
  };
  for (int i = 0; i < blanks.length(); ++i) take(blanks[i]);
  take(curve);
  const double dx = extents[3] - extents[0], dy = extents[4] - extents[1], dz = extents[5] - extents[2];
  // Ten percent more than the box diagonal carries the sheet past the blanks on both sides. A box
  // of 3 by 4 by 12 has the diagonal 13 and gives 14.3, so the whole sheet is 28.6 long.
  const double length = 1.1 * std::sqrt(dx * dx + dy * dy + dz * dz);
  return sweepToolCurve(curve, direction, length, stepA, stepB, curve->identity(0) == BODY_TYPE, result);
}

// Does the same sweep with a length from the caller instead of one measured from blanks. The
// length counts to each side of the curve, so the sheet is twice as long.
Vorn::ErrorStatus modelerMakeSweptSurfaceFromCurve2(BODY* curve, const OvGeVector3d& direction, double length,
                                                    int stepA, int stepB, BODY*& result) {
  result = nullptr;
  if (!curve) return Vorn::eInvalidInput;
  return sweepToolCurve(curve, direction, length, stepA, stepB, isBody(curve) != 0, result);
}

// --- the trim object -----------------------------------------------------------

struct OvModelerTrimSurface::Data {
  // Copies of the trim object share one Data and the last release deletes it. The count is a plain
  // int, so sharing objects must not be copied or destroyed on different threads at once.
  int references = 1;
  // Null when its allocation was refused; the methods that need it then return
  // eGeneralModelingFailure.
  QVR_TRIM_SHEET* m_qvrTrimSurface = nullptr;
  // Owned here and deleted in release. The index in this list is also the value of the tool tag,
  // so entries must not be reordered or removed.
  OvArray<BODY*> toolBodies;
  // Parallel to toolBodies; a swept curve adds a default id to keep the two in step.
  OvArray<OvDbSubentId> toolFaceIds;
  // Copies in the order they were added. Their positions are what addToolCurve takes as
  // blankIndices and what a pick returns as blankIndex.
  OvArray<BODY*> blankBodies;
  // The curve bodies as passed, kept so that collectTrimInfo can tell a curve tool from a surface
  // tool.
  OvArray<BODY*> toolCurves;
  // The key is the body the trimmer works with now and the value is the body the caller passed. A
  // swept curve has no entry until stage one replaces it.
  std::map<ENTITY*, ENTITY*> toolBodyMap;
  // Parallel to trimmingFaces: entry i there lists the tool faces along edge i here.
  OvArray<EDGE*> trimmedEdges;
  OvArray<OvArray<FACE*>> trimmingFaces;
  int persNamingStepId = 0;
  // When true the blanks die with the last reference; when false they outlive this object.
  bool deleteBlank = true;
};

OvModelerTrimSurface::OvModelerTrimSurface() : mData(new Data) {
  try {
    mData->m_qvrTrimSurface = new QVR_TRIM_SHEET;
  } catch (const std::bad_alloc&) {
    mData->m_qvrTrimSurface = nullptr;
  }
}

OvModelerTrimSurface::OvModelerTrimSurface(const OvModelerTrimSurface& other) : mData(other.mData) {
  ++mData->references;
}

OvModelerTrimSurface& OvModelerTrimSurface::operator=(const OvModelerTrimSurface& other) {
  // Objects that already share Data must skip the release, which would delete it on
  // self-assignment with a count of one.
  if (mData == other.mData) return *this;
  release();
  mData = other.mData;
  ++mData->references;
  return *this;
}

OvModelerTrimSurface::~OvModelerTrimSurface() { release(); }

void OvModelerTrimSurface::release() {
  // Only the last owner goes on to the cleanup below.
  if (--mData->references > 0) return;
  Data& d = *mData;
  if (d.m_qvrTrimSurface) {
    OvArray<ENTITY*> blanks;
    // The blanks are asked of the trimmer, so this has to come before the trimmer is deleted.
    getBlankBodies(blanks);
    for (int i = 0; i < blanks.length(); ++i) {
      if (d.deleteBlank)
        modelerDeleteEntity(blanks[i]);
      else if (is_BODY(blanks[i]))
        modelerRemoveIntAttribsFromBody(static_cast<BODY*>(blanks[i]), kTrimmedEdgeTag);
    }
    delete d.m_qvrTrimSurface;
  }
  for (int i = 0; i < d.toolBodies.length(); ++i) modelerDeleteEntity(d.toolBodies[i]);
  delete mData;
  mData = nullptr;
}

void OvModelerTrimSurface::setDeleteBlank(bool deleteBlank) { mData->deleteBlank = deleteBlank; }
int OvModelerTrimSurface::persNamingStepId() const { return mData->persNamingStepId; }
void OvModelerTrimSurface::setPersNamingStepId(int id) { mData->persNamingStepId = id; }
const OvArray<BODY*>& OvModelerTrimSurface::toolBodies() const { return mData->toolBodies; }
const OvArray<BODY*>& OvModelerTrimSurface::blankBodies() const { return mData->blankBodies; }
const std::map<ENTITY*, ENTITY*>& OvModelerTrimSurface::toolBodyMap() const { return mData->toolBodyMap; }

Vorn::ErrorStatus OvModelerTrimSurface::addBlankSurface(BODY* blank) {
  if (!blank) return Vorn::eInvalidInput;
  Data& d = *mData;
  ENTITY* copy = nullptr;
  modelerCopyEntity(blank, copy);
  // Recorded before the trimmer is asked, so the copy keeps its index even when the trimmer
  // refuses it.
  d.blankBodies.append(static_cast<BODY*>(copy));
  if (!d.m_qvrTrimSurface) return Vorn::eGeneralModelingFailure;
  outcome result = d.m_qvrTrimSurface->add_blank_body(static_cast<BODY*>(copy));
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvModelerTrimSurface::addToolSurface(const BODY* tool, OvDbSubentId faceId) {
  // Read before the call below appends the copy, so it is the position the copy will take.
  const int index = mData->toolBodies.length();
  BODY* copy = nullptr;
  const Vorn::ErrorStatus s = addToolSurface(tool, copy, faceId);
  if (s == Vorn::eOK) tagToolBody(copy, index);
  return s;
}

Vorn::ErrorStatus OvModelerTrimSurface::addToolSurface(const BODY* tool, BODY*& copy, OvDbSubentId faceId) {
  copy = nullptr;
  if (!tool) return Vorn::eInvalidInput;
  Data& d = *mData;
  BODY* source = const_cast<BODY*>(tool);
  ENTITY* made = nullptr;
  modelerCopyEntity(source, made);
  if (!made) return Vorn::eGeneralModelingFailure;
  copy = static_cast<BODY*>(made);
  modelerMakeRegionSingleSided(copy);
  // Listed as soon as it exists, so release deletes the copy even if the trimmer refuses it.
  d.toolBodies.append(copy);
  d.toolFaceIds.append(faceId);
  // From here the copy leads back to the caller's body, which trim information uses to name the
  // tool.
  updateToolBodyMap(source, copy);
  if (!d.m_qvrTrimSurface) return Vorn::eGeneralModelingFailure;
  outcome result = d.m_qvrTrimSurface->add_tool_body(copy);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvModelerTrimSurface::addToolCurve(BODY* curve, const OvArray<int>& blankIndices,
                                                     const OvGeVector3d& direction, int stepId) {
  // One-based number of this curve for the naming library: the first curve gets 1.
  const int stepB = mData->toolCurves.length() + 1;
  // Taken before the tool is appended, so the tag matches its later position in toolBodies.
  const int index = mData->toolBodies.length();
  BODY* tool = nullptr;
  const Vorn::ErrorStatus s = addToolCurve(curve, blankIndices, direction, stepId, stepB, tool);
  if (s == Vorn::eOK && tool) tagToolBody(tool, index);
  return s;
}

Vorn::ErrorStatus OvModelerTrimSurface::addToolCurve(BODY* curve, const OvArray<int>& blankIndices,
                                                     const OvGeVector3d& direction, int stepA, int stepB,
                                                     BODY*& tool) {
  tool = nullptr;
  if (!curve) return Vorn::eInvalidInput;
  Data& d = *mData;
  d.toolCurves.append(curve);
  Vorn::ErrorStatus s;
  if (blankIndices.isEmpty()) {
    // Without blanks there is nothing to measure, so the length is a thousand times the kernel's
    // absolute tolerance: a tolerance of 1e-6 gives 0.001 to each side.
    s = modelerMakeSweptSurfaceFromCurve2(curve, direction, modelerResabs() * 1000, stepA, stepB, tool);
  } else {
    // Indices out of range are skipped. If none is left, the sweep gets an empty list and returns
    // eInvalidInput.
    OvArray<BODY*> blanks;
    for (int i = 0; i < blankIndices.length(); ++i)
      if (blankIndices[i] >= 0 && blankIndices[i] < d.blankBodies.length())
        blanks.append(d.blankBodies[blankIndices[i]]);
    s = modelerMakeSweptSurfaceFromCurve(curve, blanks, direction, stepA, stepB, tool);
  }
  if (s != Vorn::eOK) return s;
  if (!tool) return Vorn::eOK;
  // The swept curve body is the tool; the object owns it from here on.
  d.toolBodies.append(tool);
  d.toolFaceIds.append(OvDbSubentId());
  // The tool is the curve body itself, so this adds no entry, and lookups that find none fall back
  // to that same body.
  updateToolBodyMap(curve, tool);
  if (!d.m_qvrTrimSurface) return Vorn::eGeneralModelingFailure;
  outcome result = d.m_qvrTrimSurface->add_tool_body(tool);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  return Vorn::eOK;
}

void OvModelerTrimSurface::tagToolBody(ENTITY* body, int index) {
  // Null and entities other than bodies are left untagged.
  if (!body || body->identity(0) != BODY_TYPE) return;
  ENTITY_LIST faces;
  api_get_faces(body, faces);
  // Every face gets the tag, so any face that survives an extension can still identify its tool.
  forEach(&faces, [&](ENTITY* face) { modelerAttachIntAttribToEntity(face, kToolTag, index); });
}

void OvModelerTrimSurface::updateToolBodyMap(ENTITY* source, ENTITY* copy) {
  // An entry that leads from a body to itself would add nothing.
  if (source == copy) return;
  auto& map = mData->toolBodyMap;
  auto found = map.find(source);
  // An entry already made for the copy (from another face of the same
  // extended tool) stays: it leads to the host's body.
  if (found != map.end()) {
    // Keeps chains one step long. With copy C made from host body H, the map holds C to H; when
    // stage one replaces C by E, that entry goes and E to H takes its place, so one lookup still
    // reaches H.
    ENTITY* passed = found->second;
    map.erase(found);
    if (copy != passed) map.emplace(copy, passed);
  } else {
    // A source that is not a key is itself the caller's body. emplace leaves an existing entry for
    // the copy unchanged.
    map.emplace(copy, source);
  }
}

Vorn::ErrorStatus OvModelerTrimSurface::setAutoExtend(bool extend) {
  QVR_TRIM_SHEET* trimmer = mData->m_qvrTrimSurface;
  if (!trimmer) return Vorn::eGeneralModelingFailure;
  // One flag drives both trimmer options. If the second call fails, the first setting stays in
  // force.
  outcome result = trimmer->set_extend_spurs(extend);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  result = trimmer->set_extend_analytic_tool_face(extend);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvModelerTrimSurface::getBlankBodies(OvArray<ENTITY*>& blanks) {
  blanks.removeAll();
  if (!mData->m_qvrTrimSurface) return Vorn::eGeneralModelingFailure;
  ENTITY_LIST* list = nullptr;
  outcome result = mData->m_qvrTrimSurface->get_blanks(list);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  forEach(list, [&](ENTITY* e) { blanks.append(e); });
  return Vorn::eOK;
}

Vorn::ErrorStatus OvModelerTrimSurface::getNewBlankBodies(OvArray<ENTITY*>& blanks) {
  blanks.removeAll();
  // With deleteBlank set the blanks are deleted on release, so they are not handed out as results.
  if (mData->deleteBlank) return status(kTrimNothingToTrim);
  return getBlankBodies(blanks);
}

// --- trim stages ---------------------------------------------------------------

Vorn::ErrorStatus OvModelerTrimSurface::stageOne() {
  if (!mData->m_qvrTrimSurface) return Vorn::eGeneralModelingFailure;
  outcome result = mData->m_qvrTrimSurface->trim_stage_one();
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  // Stage one can replace tools by extended bodies, so the map must be brought up to date before
  // any trim information is compared with tool bodies.
  updateExtendedToolBodyInfo();
  return Vorn::eOK;
}

void OvModelerTrimSurface::updateExtendedToolBodyInfo() {
  ENTITY_LIST made;
  outcome result = mData->m_qvrTrimSurface->get_new_tool_bodies(made);
  // A failure is reported but does not fail stage one; the map then keeps its earlier entries.
  if (!reported(result, __LINE__, kExtendedTools)) return;
  forEach(&made, [&](ENTITY* body) {
    if (body->identity(0) != BODY_TYPE) return;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    forEach(&faces, [&](ENTITY* face) {
      OvArray<int64_t> values;
      modelerGetIntAttribsFromEntity(face, kToolTag, values);
      // A face counts only with exactly one tag value inside the list, so untagged faces and faces
      // with several tags are skipped. For tag 2 the entry of toolBodies[2] moves to the new body.
      if (values.length() == 1 && values[0] >= 0 && values[0] < mData->toolBodies.length())
        updateToolBodyMap(mData->toolBodies[static_cast<int>(values[0])], body);
    });
  });
}

// Intersects two answers of the trimmer: the edges made by cutting and the faces of one group. The
// coedges of those faces that lie on a cut edge form the group's cut boundary, and outer edges of
// the blank that no tool made are left out.
Vorn::ErrorStatus OvModelerTrimSurface::getTrimmedBoundaryEdges(int group, OvArray<COEDGE*>& coedges) {
  coedges.removeAll();
  QVR_TRIM_SHEET* trimmer = mData->m_qvrTrimSurface;
  if (!trimmer) return Vorn::eGeneralModelingFailure;
  ENTITY_LIST* cut = nullptr;
  outcome result = trimmer->recover_int_edges(cut);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  ENTITY_LIST* faces = nullptr;
  result = trimmer->get_group(group, faces);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  forEach(faces, [&](ENTITY* face) {
    OvArray<COEDGE*> ring;
    getFaceCoedges(static_cast<FACE*>(face), ring);
    for (int i = 0; i < ring.length(); ++i)
      if (ring[i]->edge() && cut->lookup(ring[i]->edge()) >= 0) coedges.append(ring[i]);
  });
  return Vorn::eOK;
}

Vorn::ErrorStatus OvModelerTrimSurface::collectTrimmedEdgesAndTrimmingFaces(int group, OvArray<EDGE*>& edges,
                                                                            OvArray<OvArray<FACE*>>& faces) {
  edges.removeAll();
  faces.removeAll();
  OvArray<COEDGE*> boundary;
  getTrimmedBoundaryEdges(group, boundary);
  for (int i = 0; i < boundary.length(); ++i) {
    OvArray<FACE*> along;
    // Points the trimmer at this coedge; get_next_tool_info then walks its tool faces until it
    // gives null. The two calls share state in the trimmer, so no other lookup may come between
    // them.
    outcome result = mData->m_qvrTrimSurface->look_for_tool_info(boundary[i]);
    if (reported(result, __LINE__)) {
      for (;;) {
        FACE* tool = nullptr;
        tool_body_rel relation = TOOL_REL_ON;
        result = mData->m_qvrTrimSurface->get_next_tool_info(tool, relation);
        if (!reported(result, __LINE__) || !tool) break;
        along.append(tool);
      }
    }
    // Two coedges of the group can share an edge. The first one wins and both lists grow together,
    // which keeps their indices paired.
    if (!edges.contains(boundary[i]->edge())) {
      edges.append(boundary[i]->edge());
      faces.append(along);
    }
  }
  return Vorn::eOK;
}

void OvModelerTrimSurface::convertTrimInfoToUseActualTools(const OvArray<OvDbSurfaceTrimInfo>& in,
                                                           OvArray<OvDbSurfaceTrimInfo>& out) {
  out.removeAll();
  for (int i = 0; i < in.length(); ++i) {
    OvDbSurfaceTrimInfo info = in[i];
    // The map is keyed by the current body, so finding it from the caller's body takes a search
    // over the values. Information on a tool without an entry, such as an unextended curve sheet,
    // keeps its body.
    for (const auto& [current, passed] : mData->toolBodyMap)
      if (passed == in[i].toolBody()) info.setToolBody(current);
    out.append(info);
  }
}

// Chooses the groups to drop by comparing each cut boundary with the given sides, then records and
// tags the edges of those groups before removing them. It needs stageOne to have run, and a group
// is removed only if some boundary matches an entry and none contradicts one.
Vorn::ErrorStatus OvModelerTrimSurface::trimWithTrimInfo(const OvArray<OvDbSurfaceTrimInfo>& infos) {
  Data& d = *mData;
  QVR_TRIM_SHEET* trimmer = d.m_qvrTrimSurface;
  if (!trimmer) return Vorn::eGeneralModelingFailure;
  OvArray<OvDbSurfaceTrimInfo> actual;
  // The caller names its own bodies while the trimmer reports its copies, so the infos are
  // translated before comparing.
  convertTrimInfoToUseActualTools(infos, actual);
  int groups = 0;
  outcome result = trimmer->num_groups(groups);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  // With fewer than two groups the tools separated nothing, and removal would leave no sheet.
  if (groups < 2) return status(kTrimNothingToTrim);

  OvArray<FACE*> differing, matching;
  OvArray<COEDGE*> recorded;
  OvArray<OvArray<FACE*>> recordedFaces;
  for (int g = 0; g < groups; ++g) {
    OvArray<COEDGE*> boundary;
    getTrimmedBoundaryEdges(g, boundary);
    for (int i = 0; i < boundary.length(); ++i) {
      COEDGE* coedge = boundary[i];
      result = trimmer->look_for_tool_info(coedge);
      if (!reported(result, __LINE__)) continue;
      for (;;) {
        FACE* toolFace = nullptr;
        tool_body_rel relation = TOOL_REL_ON;
        result = trimmer->get_next_tool_info(toolFace, relation);
        if (!reported(result, __LINE__) || !toolFace) break;
        BODY* tool = modelerGetTopBody(toolFace);
        const OvDbSubentId id = faceIdIn(tool, toolFace);
        // Entries for the same tool can disagree, so both results are collected before deciding.
        bool differs = false, matches = false;
        for (int k = 0; k < actual.length(); ++k) {
          const OvDbSurfaceTrimInfo& info = actual[k];
          if (info.toolBody() != tool) continue;
          // A default id in the entry stands for the whole tool and fits each of its faces; any
          // other id must equal this face's.
          if (info.faceSubentId() != OvDbSubentId() && info.faceSubentId() != id) continue;
          // The two enums are compared by number, so their values must stay aligned.
          if (static_cast<int>(info.relation()) != static_cast<int>(relation))
            differs = true;
          else
            matches = true;
        }
        // A contradiction outweighs a match on the same tool face. Faces without a fitting entry
        // go in neither list and have no say.
        if (differs)
          differing.append(faceOf(coedge));
        else if (matches)
          matching.append(faceOf(coedge));
        // recorded and recordedFaces are paired by position, so a coedge met again adds its tool
        // face to the existing entry.
        int at = -1;
        if (recorded.find(coedge, at)) {
          recordedFaces[at].append(toolFace);
        } else {
          recorded.append(coedge);
          OvArray<FACE*> list;
          list.append(toolFace);
          recordedFaces.append(list);
        }
      }
    }
  }

  // Turns faces into distinct group numbers, leaving out those in except. A face whose group
  // cannot be found is skipped.
  auto groupsOf = [&](const OvArray<FACE*>& faces, const OvArray<int>* except) {
    OvArray<int> out;
    for (int i = 0; i < faces.length(); ++i) {
      int g = -1;
      outcome r = trimmer->get_group_of_face(faces[i], g);
      if (!reported(r, __LINE__) || g < 0) continue;
      if (!out.contains(g) && !(except && except->contains(g))) out.append(g);
    }
    return out;
  };
  const OvArray<int> protectedGroups = groupsOf(differing, nullptr);
  // Protected groups win: if differing faces lie in groups 0 and 1 and matching faces in 1 and 2,
  // only group 2 is removed.
  const OvArray<int> removed = groupsOf(matching, &protectedGroups);
  for (int i = 0; i < removed.length(); ++i) {
    // This only marks the group. The faces stay until remove_marked_groups, so the edges can still
    // be read below.
    result = trimmer->set_group_to_remove(removed[i]);
    if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  }

  d.trimmedEdges.removeAll();
  d.trimmingFaces.removeAll();
  for (int i = 0; i < recorded.length(); ++i) {
    int g = -1;
    result = trimmer->get_group_of_face(faceOf(recorded[i]), g);
    // Only edges on the boundary of a group about to go are of interest. A failed lookup leaves
    // the edge out without failing the trim.
    if (!result.ok() || !removed.contains(g)) continue;
    EDGE* edge = recorded[i]->edge();
    // An edge reached from two coedges is kept once, with the tool faces of the first.
    if (d.trimmedEdges.contains(edge)) continue;
    d.trimmedEdges.append(edge);
    d.trimmingFaces.append(recordedFaces[i]);
  }
  for (int i = 0; i < d.trimmedEdges.length(); ++i)
    if (d.trimmedEdges[i]) modelerAttachIntAttribToEntity(d.trimmedEdges[i], kTrimmedEdgeTag, i);

  result = trimmer->remove_marked_groups();
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvModelerTrimSurface::stageTwo() {
  if (!mData->m_qvrTrimSurface) return Vorn::eGeneralModelingFailure;
  // Follows the removal of the marked groups and comes before finish.
  outcome result = mData->m_qvrTrimSurface->trim_stage_two();
  if (!reported(result, __LINE__, kTrimSheet)) return Vorn::eGeneralModelingFailure;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvModelerTrimSurface::finish() {
  if (!mData->m_qvrTrimSurface) return Vorn::eGeneralModelingFailure;
  outcome result = mData->m_qvrTrimSurface->trim_finished();
  if (!reported(result, __LINE__, kTrimSheet)) return Vorn::eGeneralModelingFailure;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvModelerTrimSurface::getTrimmedEdgesAndTrimmingFaces(OvArray<EDGE*>& edges,
                                                                        OvArray<OvArray<FACE*>>& faces) {
  const Data& d = *mData;
  // The lists are filled as pairs; unequal lengths would make the shared index meaningless.
  if (d.trimmingFaces.length() != d.trimmedEdges.length()) return Vorn::eInvalidInput;
  edges = d.trimmedEdges;
  faces = d.trimmingFaces;
  OvArray<ENTITY*> blanks;
  const Vorn::ErrorStatus s = getBlankBodies(blanks);
  if (s != Vorn::eOK) return s;
  if (blanks.isEmpty()) return Vorn::eGeneralModelingFailure;
  // Runs backwards so that a removal shifts only entries already handled, and i stays equal to the
  // tag. If edge 1 of 3 is gone, entry 2 is looked up first and then moves down to 1.
  for (int i = edges.length() - 1; i >= 0; --i) {
    OvArray<ENTITY*> found;
    modelerFindEntitiesWithIntAttrib(static_cast<BODY*>(blanks[0]), kTrimmedEdgeTag, i, found);
    if (!found.isEmpty() && is_EDGE(found[0])) {
      edges[i] = static_cast<EDGE*>(found[0]);
    } else {
      // An edge without a surviving tagged counterpart goes together with its tool faces, so the
      // lists stay paired.
      edges.removeAt(i);
      faces.removeAt(i);
    }
  }
  return Vorn::eOK;
}

// --- trim information from a pick ---------------------------------------------

Vorn::ErrorStatus OvModelerTrimSurface::collectTrimInfo(int group, OvArray<OvDbSurfaceTrimInfo>& infos) {
  Data& d = *mData;
  OvArray<COEDGE*> boundary;
  getTrimmedBoundaryEdges(group, boundary);
  OvArray<ENTITY*> seen;
  for (int i = 0; i < boundary.length(); ++i) {
    outcome result = d.m_qvrTrimSurface->look_for_tool_info(boundary[i]);
    if (!reported(result, __LINE__)) continue;
    for (;;) {
      FACE* toolFace = nullptr;
      tool_body_rel relation = TOOL_REL_ON;
      result = d.m_qvrTrimSurface->get_next_tool_info(toolFace, relation);
      if (!reported(result, __LINE__) || !toolFace) break;
      BODY* owner = modelerGetTopBody(toolFace);
      // The id is taken from the trimmer's body, before the tool is replaced by the caller's body
      // below.
      const OvDbSubentId id = faceIdIn(owner, toolFace);
      ENTITY* tool = owner;
      if (auto found = d.toolBodyMap.find(tool); found != d.toolBodyMap.end()) tool = found->second;
      // The first face with a clear side decides for its tool. A face that reports TOOL_REL_ON
      // gives no side and does not mark the tool as seen, so a later face can still supply one.
      if (seen.contains(tool) || relation == TOOL_REL_ON) continue;
      const auto side = relation != TOOL_REL_AGAINST ? OvDbSurfaceTrimInfo::OutsideTool : OvDbSurfaceTrimInfo::InsideTool;
      OvDbSurfaceTrimInfo info;
      // A curve tool is described without a face id, since the caller knows only the curve and not
      // the sheet swept from it.
      if (d.toolCurves.contains(static_cast<BODY*>(tool)))
        info.setTrimInfo(tool, OvGeVector3d(0, 0, 0), side);
      else
        info.setTrimInfo(tool, side, id);
      infos.append(info);
      seen.append(tool);
    }
  }
  return Vorn::eOK;
}

// Finds the group under the pick by shooting a ray at every face of the cut blanks and keeping the
// nearest hit. The group's boundary then gives the trim information, and its body gives the
// blank's index.
Vorn::ErrorStatus OvModelerTrimSurface::collectTrimInfoFromPickPoint(const OvGePoint3d& pick,
                                                                     const OvGeVector3d& viewDirection,
                                                                     int& blankIndex,
                                                                     OvArray<OvDbSurfaceTrimInfo>& infos) {
  infos.removeAll();
  blankIndex = -1;
  QVR_TRIM_SHEET* trimmer = mData->m_qvrTrimSurface;
  if (!trimmer) return Vorn::eGeneralModelingFailure;
  int groups = 0;
  outcome result = trimmer->num_groups(groups);
  // A failure is only reported: while groups is 0 the loop finds no face and the call ends with
  // kTrimNothingToTrim.
  reported(result, __LINE__);
  ENTITY_LIST* cut = nullptr;
  result = trimmer->recover_int_edges(cut);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  // Bodies that own at least one cut edge; faces of blanks no tool reached are not candidates for
  // the pick.
  OvArray<BODY*> cutBodies;
  forEach(cut, [&](ENTITY* edge) {
    BODY* body = modelerGetTopBody(edge);
    if (body && !cutBodies.contains(body)) cutBodies.append(body);
  });

  FACE* picked = nullptr;
  double best = 0;
  OvArray<BODY*> sheets;
  for (int g = 0; g < groups; ++g) {
    ENTITY_LIST* faces = nullptr;
    result = trimmer->get_group(g, faces);
    if (!reported(result, __LINE__)) continue;
    forEach(faces, [&](ENTITY* e) {
      FACE* face = static_cast<FACE*>(e);
      if (!cutBodies.contains(modelerGetTopBody(face))) return;
      // Each face is tested as a sheet of its own, so a hit can be assigned to exactly that face.
      BODY* sheet = nullptr;
      outcome made = api_sheet_from_ff(1, &face, sheet);
      if (!made.ok() && sheet) modelerReportOutcome(made, nullptr, true, u"modlintf.cpp", __LINE__);
      if (!sheet) return;
      sheets.append(sheet);
      OvGePoint3d from = pick;
      OvGeVector3d along = viewDirection;
      OvArray<ENTITY*> hits;
      OvArray<double> parameters;
      modelerRayTestBody(from, along, 0.001, sheet, hits, parameters);
      // The smallest ray parameter wins: with first hits at 4.0 and then 2.5, the second face
      // replaces the first. best has no meaning until picked is set.
      if (hits.length() >= 1 && parameters.length() >= 1 && (!picked || parameters[0] < best)) {
        picked = face;
        best = parameters[0];
      }
    });
  }
  // The sheets only served the ray tests. They are deleted before the early returns that follow,
  // so none of those leaks them.
  for (int i = 0; i < sheets.length(); ++i) modelerDeleteEntity(sheets[i]);

  if (!picked || !is_FACE(picked)) return status(kTrimNothingToTrim);
  int group = -1;
  result = trimmer->get_group_of_face(picked, group);
  reported(result, __LINE__);
  // A picked face outside the trimmer's groups cannot be trimmed.
  if (group < 0) return status(kTrimNothingToTrim);
  // A blank that is still one group, or a body of one face, has no part that could go while
  // another stays.
  if (groups <= 1 || isSingleFaceBody(picked)) return status(kTrimFaceNotTrimmable);
  collectTrimInfo(group, infos);
  BODY* body = modelerGetTopBody(picked);
  if (!body) return Vorn::eGeneralModelingFailure;
  int index = -1;
  // blankBodies holds the copies given to the trimmer, so the position found is the order in which
  // the caller added the blank.
  if (mData->blankBodies.find(body, index)) {
    blankIndex = index;
    return Vorn::eOK;
  }
  return status(kTrimNothingToTrim);
}
