// The enumerators the collections and the tree's nodes hand out: over a
// member list (the members' own object ids) and over a list of object
// references (their targets' object ids). Both take their snapshot when made.
#pragma once

#include <list>

#include "sheetkit/model/enumbase.h"
#include "sheetkit/persistence/bstr_order.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/model/interfaces.h"

// An ordered member list of counted persist pointers, shared by the
// collections and the nodes of the tree.
using OvSmMemberList = std::list<CComPtr<IOvSmPersist>>;

template <class IEnum, class IItem>
class OvSmEnumStdListImpl final : public OvSmEnumBaseImpl<IEnum, IItem> {
 public:
  // A member whose object id cannot be had is left out.
  explicit OvSmEnumStdListImpl(const OvSmMemberList& members) : OvSmEnumBaseImpl<IEnum, IItem>(idsOf(members)) {}

 private:
  static std::vector<CComPtr<IOvSmObjectId>> idsOf(const OvSmMemberList& members) {
    std::vector<CComPtr<IOvSmObjectId>> ids;
    for (const auto& member : members) {
      CComPtr<IOvSmObjectId> id;
      if (member && SUCCEEDED(member->GetObjectId(&id)) && id) ids.push_back(id);
    }
    return ids;
  }
};

template <class IEnum, class IItem>
class OvSmEnumObjectReferenceImpl final : public OvSmEnumBaseImpl<IEnum, IItem> {
 public:
  // A member that is no reference, has no target or whose target has no
  // object id is left out.
  explicit OvSmEnumObjectReferenceImpl(const OvSmMemberList& members)
      : OvSmEnumBaseImpl<IEnum, IItem>(idsOf(members)) {}

 private:
  static std::vector<CComPtr<IOvSmObjectId>> idsOf(const OvSmMemberList& members) {
    std::vector<CComPtr<IOvSmObjectId>> ids;
    for (const auto& member : members) {
      CComQIPtr<IOvSmObjectReference> reference(member);
      CComPtr<IOvSmPersist> target;
      CComPtr<IOvSmObjectId> id;
      if (reference && reference->GetReferencedObject(&target) == S_OK && target &&
          SUCCEEDED(target->GetObjectId(&id)) && id)
        ids.push_back(id);
    }
    return ids;
  }
};

namespace ovsm {

// Hands out a new enumerator of the kind over the list: E_POINTER for a null
// out pointer, E_OUTOFMEMORY when it cannot be made.
template <class Enumerator, class IEnum>
HRESULT handOutEnumerator(const OvSmMemberList& members, IEnum** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return guarded([&] {
    *out = new Enumerator(members);
    return S_OK;
  });
}

// The first entry that is the same object (pointer or IUnknown identity).
inline OvSmMemberList::iterator findMember(OvSmMemberList& members, IUnknown* object) {
  for (auto it = members.begin(); it != members.end(); ++it)
    if (it->p && (static_cast<IUnknown*>(it->p) == object || sameObject(it->p, object))) return it;
  return members.end();
}

}  // namespace ovsm
