// A transmittal plug-in for the tests: its entry appends "<its file
// name>:<message>;" to the environment variable HF_PLUGIN_LOG, which
// outlives it, so that copies under several names show their order.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

// A local address of this copy, for finding its own file.
__attribute__((visibility("hidden"))) void anchor() {}

std::string ownFileName() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&anchor), &info) == 0 || info.dli_fname == nullptr) return "?";
  std::string path = info.dli_fname;
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

extern "C" int parcelloEntryPoint(int message) {
  const char* old = std::getenv("HF_PLUGIN_LOG");
  std::string log = old != nullptr ? old : "";
  log += ownFileName() + ":" + std::to_string(message) + ";";
  setenv("HF_PLUGIN_LOG", log.c_str(), 1);
  return message;
}
