// The content-pack configuration page's export.
#include "setup/fetchwizard/contentpackspage.h"

#include <new>

extern "C" IConfigPage* ContentPacksLinkPage(PageContext* context) {
  if (!context) return nullptr;
  // The path the context points to stays valid while the module is loaded.
  static std::u16string path;
  path = ResourceLibraryPath(u"fetchwizardRes.dll");
  CResourceLibrary resources;
  const bool loaded = resources.Load(path.c_str());
  const HINSTANCE previous = _AtlBaseModule.SetResourceInstance(resources.GetHandle());
  if (!loaded) {
    _AtlBaseModule.SetResourceInstance(previous);
    return nullptr;
  }
  context->m_resourcePath = path.c_str();
  CContentPacksLinkPage* page = new (std::nothrow) CContentPacksLinkPage(context);
  if (page && !page->Create(context->m_window)) {
    delete page;
    page = nullptr;
  }
  _AtlBaseModule.SetResourceInstance(previous);
  resources.Free();
  return page;
}
