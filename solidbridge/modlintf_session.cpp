// modelerInit and modelerTerm: the resource library, the kernel heap, the
// kernel, the adapter's utility layer, the message loader, the stack limit,
// progress polling and the options the modeling functions rely on.
#include "solidbridge/modlintf_session.h"

#include <cstddef>

#include "host/appservices.h"
#include "host/ovheap.h"
#include "kernel/api.h"
#include "kernel/heap.h"
#include "kernelshim/callbacks.h"
#include "kernelshim/vornut.h"
#include "solidbridge/modlintf_loader.h"
#include "solidbridge/modlintf_resources.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"
#include "win/system.h"

namespace {

constexpr size_t kStackLimit = 0x40000;
constexpr int kKernelHeapSize = 0x1000000;

// Options the modeling functions rely on, set when the kernel has them.
struct StartupOption {
  const char* name;
  int value;
};
constexpr StartupOption kStartupOptions[] = {
    {"tight_sphere_box", 1}, {"force_entity_tags", 0}, {"silhouette_curves", 1},   {"annotations", 0},
    {"entity_label_tag", 0}, {"save_entity_tags", 0},  {"restore_entity_tags", 0},
};

// The kernel heap routed one to one to the host's heap.
void* hostHeapCreate() { return ovHeapCreate(0, 0, 0); }
void hostHeapDestroy(void* heap) { ovHeapDestroy(heap); }
// The host calls take one more argument between the heap and the block or size than the kernel's
// callbacks do. All these wrappers pass 0 there.
void* hostHeapAlloc(void* heap, size_t size) { return ovHeapAlloc(heap, 0, size); }
void hostHeapFree(void* heap, void* block) { ovHeapFree(heap, 0, block); }
void* hostHeapReAlloc(void* heap, void* block, size_t size) { return ovHeapReAlloc(heap, 0, block, size); }
size_t hostHeapSize(void* heap, const void* block) { return ovHeapSize(heap, 0, block); }

bool reportStart(outcome& result, int line) {
  return modelerReportOutcome(result, modelerMessageText(modlmsg::kModelerStartFailed).c_str(), true,
                              modlintf::kSourceFile, line);
}

// A kernel that is already running is taken as it is, without this configuration. kernelRunning
// becomes 1 in that case too, so modelerTerm also stops a kernel that it did not start.
bool startKernel(modlintf::Session& s) {
  s.kernelRunning = QVR_MODELER::is_started() ? 1 : 0;
  if (s.kernelRunning) return true;
  yvk_configuration config;
  config.enable_freelists = false;
  config.enable_audit_leaks = false;
  config.enable_audit_logs = false;
  config.audit_level = 0;
  config.heap_size = kKernelHeapSize;
  outcome result = QVR_MODELER::init(config);
  result = QVR_MODELER::start();
  s.kernelRunning = 1;
  return reportStart(result, __LINE__);
}

void setOption(const char* name, int value) {
  if (option_header* option = find_option(name)) option->set(value);
}

// The pointer is cleared because modelerInit creates a loader only when it is null; a stale
// pointer would be kept and used by the next session.
void destroyLoader(modlintf::Session& s) {
  modlintf::destroyMessageLoader(s.loader);
  s.loader = nullptr;
}

}  // namespace

void modelerInit() {
  modlintf::Session& s = modlintf::session();
  if (s.initialised) return;
  modlintf::loadResourceLibrary();
  // Only the presence of the variable counts, its value is not read. The callbacks go in before
  // startKernel, so that the kernel does not take blocks from one heap and give them back to
  // another.
  if (_wgetenv(u"YVK_USE_UHM"))
    initialize_heap_callbacks(hostHeapCreate, hostHeapDestroy, hostHeapAlloc, hostHeapFree, hostHeapReAlloc,
                              hostHeapSize);
  if (!startKernel(s)) return;
  set_default_exception_control(0);
  outcome vornut = api_initialize_vornut();
  if (!reportStart(vornut, __LINE__)) return;
  setOption("stack_check_error", 0);
  if (!s.loader) s.loader = modlintf::createMessageLoader(ovdbGetResourceFolder());
  api_stackmon_limit(kStackLimit);
  api_register_progress_polling_callback(modelerProgressPoll);
  // Set only once the utility layer, loader, stack limit and polling are all in place, because
  // modelerTerm takes it as leave to undo them.
  s.vornutStarted = 1;
  s.initialised = true;
  // The session already counts as initialised here, so a callback that calls modelerInit again
  // returns at once.
  if (ModelerTmpFileNameFunc inventTmpFileName = modlintf::host().inventTmpFileName) inventTmpFileName();
  for (const StartupOption& option : kStartupOptions) setOption(option.name, option.value);
}

void modelerTerm() {
  modlintf::Session& s = modlintf::session();
  if (s.vornutStarted) {
    // The layers end in the reverse of their start: the utility layer runs on the kernel and goes
    // first, then stop and terminate undo start and init.
    api_terminate_vornut();
    destroyLoader(s);
    if (s.kernelRunning) {
      QVR_MODELER::stop();
      QVR_MODELER::terminate();
      s.kernelRunning = 0;
    }
    s.vornutStarted = 0;
  } else {
    destroyLoader(s);
  }
  // Cleared on both paths, so a later modelerInit goes through the whole start again.
  s.initialised = false;
}
