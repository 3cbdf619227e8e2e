// The modeler's kernel message loader.
#include "solidbridge/modlintf_loader.h"

#include <new>
#include <string>

#include "kernel/heap.h"
#include "kernelshim/msgloader.h"

namespace {

// The adapter's loader with a virtual table of its own: its destructor runs
// the adapter's and frees the object to the kernel heap; load,
// load_completed and unload are the adapter's.
class ModelerMessageLoader final : public orvane_production_loader {
 public:
  using orvane_production_loader::orvane_production_loader;
  static void* operator new(size_t size) { return acis_allocate(size, eDefault, eNew); }
  static void operator delete(void* block) noexcept { acis_discard(block, eDelete); }
};

}  // namespace

namespace modlintf {

message_loader* createMessageLoader(const WCHAR* resourceFolder) {
  std::u16string name = u".\\";
  name += resourceFolder ? resourceFolder : u"";
  name += u"yvkm219";
  name += u"res.dll";
  try {
    return new ModelerMessageLoader(name.c_str());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void destroyMessageLoader(message_loader* loader) { delete loader; }

}  // namespace modlintf
