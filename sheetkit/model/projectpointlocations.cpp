/*
 * Finds, removes and adds named locations in a collection whose storage lies in the shared
 * members(), addMember and removeMember. AddNewLocation runs GetLocation first, so a name already
 * held gives back its member instead of a second one. A new location is filled in completely
 * before it joins the collection.
 */
#include "sheetkit/model/collections.h"

HRESULT STDMETHODCALLTYPE COvSmProjectPointLocations::GetLocation(const OLECHAR* name,
                                                                   IOvSmProjectPointLocation** location) {
  if (!location) return E_POINTER;
  *location = nullptr;
  return ovsm::guarded([&] {
    if (members().empty()) return E_FAIL;
    // A null name is searched for as empty text.
    CComBSTR wanted(name ? name : u"");
    for (const auto& member : members()) {
      CComQIPtr<IOvSmProjectPointLocation> candidate(member);
      CComBSTR held;
      // A member without the interface, or whose name cannot be read, is passed over so the search
      // goes on.
      if (!candidate || FAILED(candidate->GetName(&held))) continue;
      // With flags 0 the case counts: "Plan" does not find "plan".
      if (VarBstrCmp(held, wanted, 0x400, 0) == VARCMP_EQ)
        return member->QueryInterface(IID_PPV_ARGS(location));
    }
    return E_FAIL;
  });
}

HRESULT STDMETHODCALLTYPE COvSmProjectPointLocations::RemoveLocation(IOvSmProjectPointLocation* location) {
  return ovsm::guarded([&] { return removeMember(location); });
}

HRESULT STDMETHODCALLTYPE COvSmProjectPointLocations::AddNewLocation(const OLECHAR* name, const OLECHAR* url,
                                                                      const OLECHAR* folder, const OLECHAR* user,
                                                                      const OLECHAR* password,
                                                                      IOvSmProjectPointLocation** location) {
  if (!name || !url || !folder || !location) return E_POINTER;
  *location = nullptr;
  return ovsm::guarded([&] {
    CComPtr<IOvSmProjectPointLocation> existing;
    if (GetLocation(name, &existing) == S_OK && existing) {
      *location = existing.Detach();
      // S_FALSE marks the member as an old one; its URL, folder, user and password stay as they
      // were, whatever was passed in.
      return S_FALSE;
    }
    CComPtr<IOvSmPersist> made;
    ovsm::check(ovsm::createPersistObject(CLSID_OvSmProjectPointLocation, &made));
    CComQIPtr<IOvSmProjectPointLocation> created(made);
    ovsm::checkPointer(created.p);
    ovsm::check(created->InitNew(self()));
    ovsm::check(created->SetName(CComBSTR(name)));
    ovsm::check(created->SetURL(CComBSTR(url)));
    ovsm::check(created->SetFolder(CComBSTR(folder)));
    ovsm::check(created->SetUsername(user ? CComBSTR(user) : CComBSTR()));
    ovsm::check(created->SetPassword(password ? CComBSTR(password) : CComBSTR()));
    // Added last, so a setter that fails leaves the collection without a half-filled member.
    ovsm::check(addMember(created));
    return created.CopyTo(location);
  });
}
