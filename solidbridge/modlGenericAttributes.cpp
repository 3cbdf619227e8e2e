// Named integer attributes over the kernel's generic named attributes.
#include "solidbridge/modlGenericAttributes.h"

#include "kernel/lists.h"
#include "kernel/named_attrib.h"
#include "kernel/topology.h"
#include "solidbridge/modlreport.h"

namespace {

constexpr WCHAR kSourceFile[] = u"modlGenericAttributes.cpp";
constexpr WCHAR kFindFailed[] = u"QVR_GENERIC_NAMED_ATTRIB failed.\n";

bool usableName(const char* name) { return name && *name; }

// Appends the integer values of the entity's attributes of that name. The
// first attribute of the name decides: when it is not an integer the entity
// yields nothing. A failed find is reported and yields nothing.
void appendValues(const ENTITY* entity, const char* name, OvArray<int64_t>& values) {
  ATTRIB_GEN_NAME* first = nullptr;
  outcome found = QVR_GENERIC_NAMED_ATTRIB::find(entity, name, first);
  if (!modelerReportOutcome(found, kFindFailed, true, kSourceFile, __LINE__)) return;
  if (!first || !is_ATTRIB_GEN_INTEGER(first)) return;
  for (const ATTRIB_GEN_NAME* a = first; a; a = find_next_named_attrib(a))
    if (is_ATTRIB_GEN_INTEGER(a)) values.append(static_cast<const ATTRIB_GEN_INTEGER*>(a)->value());
}

// Calls visit on every face, then every edge, then every vertex of the body.
template <class Visit>
void forEachSubEntity(const BODY* body, Visit&& visit) {
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(body, faces, edges, vertices);
  for (ENTITY_LIST* list : {&faces, &edges, &vertices})
    for (int i = 0; i < list->count(); ++i) visit((*list)[i]);
}

}  // namespace

void modelerAttachIntAttribToEntity(ENTITY* entity, const char* name, int64_t value) {
  if (!entity || !usableName(name)) return;
  // A failed add leaves the entity without the attribute; nothing to report.
  QVR_GENERIC_NAMED_ATTRIB::add(entity, name, static_cast<int>(value), Yvk::SplitCopy, Yvk::MergeKeepAll,
                                Yvk::TransIgnore, Yvk::CopyCopy);
}

void modelerGetIntAttribsFromEntity(const ENTITY* entity, const char* name, OvArray<int64_t>& values) {
  values.removeAll();
  if (!entity || !usableName(name)) return;
  appendValues(entity, name, values);
}

void modelerRemoveIntAttribsFromEntity(ENTITY* entity, const char* name) {
  if (!entity || !usableName(name)) return;
  // A refused removal ends the loop: reading again would find the same value.
  OvArray<int64_t> values;
  for (modelerGetIntAttribsFromEntity(entity, name, values); !values.isEmpty();
       modelerGetIntAttribsFromEntity(entity, name, values))
    if (!QVR_GENERIC_NAMED_ATTRIB::remove(entity, name).ok()) return;
}

void modelerRemoveIntAttribsFromBody(BODY* body, const char* name) {
  if (!body || !usableName(name)) return;
  forEachSubEntity(body, [&](ENTITY* e) { modelerRemoveIntAttribsFromEntity(e, name); });
}

void modelerFindEntitiesWithIntAttrib(const BODY* body, const char* name, int64_t value, OvArray<ENTITY*>& found) {
  found.removeAll();
  if (!body || !usableName(name)) return;
  OvArray<int64_t> values;
  forEachSubEntity(body, [&](ENTITY* e) {
    modelerGetIntAttribsFromEntity(e, name, values);
    if (values.contains(value)) found.append(e);
  });
}

void modelerFindEntitiesWithIntAttribs(const BODY* body, const char* name, const OvArray<int64_t>& values,
                                       OvArray<OvArray<ENTITY*>>& found) {
  found.removeAll();
  if (!body || !usableName(name)) return;
  for (int i = 0; i < values.length(); ++i) found.append(OvArray<ENTITY*>());
  OvArray<int64_t> held;
  forEachSubEntity(body, [&](ENTITY* e) {
    modelerGetIntAttribsFromEntity(e, name, held);
    for (int i = 0; i < values.length(); ++i)
      if (held.contains(values[i])) found[i].append(e);
  });
}
