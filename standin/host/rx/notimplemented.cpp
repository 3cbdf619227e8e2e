/*
 * Records the name of each member that is called without being implemented, then either throws or
 * answers eNotImplementedYet. Both ways go through record, so tests find all hits in one list, in
 * call order and with repeats kept.
 */
#include "host/ovnotimplemented.h"

#include <mutex>
#include <string>
#include <vector>

#include "standin/host/rx/notimplemented.h"
#include "standin/host/rx/testing.h"

namespace {

std::mutex gHitsMutex;
// Callers must hold gHitsMutex while they use the reference.
std::vector<std::string>& hits() {
  static std::vector<std::string> members;
  return members;
}

void record(const std::string& member) {
  std::lock_guard<std::mutex> lock(gHitsMutex);
  hits().push_back(member);
}

}  // namespace

OvNotImplementedYet::OvNotImplementedYet(const std::string& member)
    : std::logic_error(member + " is not implemented here"), mMember(member) {}

OvNotImplementedYet::~OvNotImplementedYet() = default;

void ovThrowNotImplementedYet(const char* member) {
  std::string name = member != nullptr ? member : "";
  // Recorded before the throw, so the hit remains even if a caller swallows the exception. A null
  // member counts as an empty name.
  record(name);
  throw OvNotImplementedYet(name);
}

// A status member that answers eNotImplementedYet records itself the same way.
Vorn::ErrorStatus standin::host::notImplementedStatus(const char* member) {
  record(member != nullptr ? member : "");
  return Vorn::eNotImplementedYet;
}

std::vector<std::string> standin::host::test::notImplementedHits() {
  std::lock_guard<std::mutex> lock(gHitsMutex);
  return hits();
}

void standin::host::test::clearNotImplementedHits() {
  std::lock_guard<std::mutex> lock(gHitsMutex);
  hits().clear();
}
