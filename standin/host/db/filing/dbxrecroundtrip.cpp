// The round-trip sections, kept per object in memory.
#include "host/dbxrecroundtrip.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/dballoc.h"
#include "standin/host/db/dbinternal.h"

namespace {

// Keyed by the object's address, which a later object may be given again. The sections must
// therefore be dropped when their owner goes away. The one mutex guards the whole map.
struct Sections {
  std::mutex mutex;
  std::map<const OvDbObject*, std::map<std::u16string, std::vector<uint8_t>>> byObject;
};

// The instance is never deleted, so objects destroyed while the program exits can still reach it.
Sections& sections() {
  static Sections* const instance = new Sections();
  return *instance;
}

}  // namespace

// Replaces a section of the same name. Null data with size 0 is accepted and stores an empty
// section.
Vorn::ErrorStatus OvXrecRoundTrip::putSectionBinary(OvDbObject* owner, const WCHAR* name, const void* data, int size) {
  if (owner == nullptr || name == nullptr || size < 0 || (data == nullptr && size > 0)) return Vorn::eInvalidInput;
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::lock_guard lock(sections().mutex);
  sections().byObject[owner][name] = std::vector<uint8_t>(bytes, bytes + size);
  return Vorn::eOK;
}

// Moves the section out: the caller gets a buffer from ovdbAlloc, and a second call returns
// eKeyNotFound. An empty section gives eOK with null and 0. If the allocation fails, the section
// stays stored.
Vorn::ErrorStatus OvXrecRoundTrip::yankSectionBinary(OvDbObject* owner, const WCHAR* name, void*& data, int& size) {
  data = nullptr;
  size = 0;
  if (owner == nullptr || name == nullptr) return Vorn::eInvalidInput;
  std::lock_guard lock(sections().mutex);
  auto object = sections().byObject.find(owner);
  if (object == sections().byObject.end()) return Vorn::eKeyNotFound;
  auto section = object->second.find(name);
  if (section == object->second.end()) return Vorn::eKeyNotFound;
  if (!section->second.empty()) {
    data = ovdbAlloc(section->second.size());
    if (data == nullptr) return Vorn::eOutOfMemory;
    std::memcpy(data, section->second.data(), section->second.size());
    size = static_cast<int>(section->second.size());
  }
  object->second.erase(section);
  if (object->second.empty()) sections().byObject.erase(object);
  return Vorn::eOK;
}

void standin::host::db::dropRoundTripSections(const OvDbObject* owner) {
  std::lock_guard lock(sections().mutex);
  sections().byObject.erase(owner);
}
