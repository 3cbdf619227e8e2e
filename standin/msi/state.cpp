/*
 * Keeps sessions and records in one table keyed by handle, next to one pending fault for each kind
 * of call. Callers hold the lock for as long as they use a returned pointer, because closing the
 * handle destroys the object behind it. A lookup also checks the kind of object, so a session's
 * handle gives no record.
 */
#include "standin/msi/state.h"

namespace standin::msi {

State& State::instance() {
  static State state;
  return state;
}

// Passes over 0, which stands for no handle, and numbers still in use should the counter wrap
// round.
MSIHANDLE State::add(Object object) {
  while (next_ == 0 || objects_.count(next_)) ++next_;
  const MSIHANDLE handle = next_++;
  objects_.emplace(handle, std::move(object));
  return handle;
}

SessionObject* State::session(MSIHANDLE handle) {
  auto it = objects_.find(handle);
  return it == objects_.end() ? nullptr : std::get_if<SessionObject>(&it->second);
}

RecordObject* State::record(MSIHANDLE handle) {
  auto it = objects_.find(handle);
  return it == objects_.end() ? nullptr : std::get_if<RecordObject>(&it->second);
}

bool State::close(MSIHANDLE handle) { return objects_.erase(handle) != 0; }

size_t State::openRecords() const {
  size_t count = 0;
  for (const auto& [handle, object] : objects_) count += std::holds_alternative<RecordObject>(object) ? 1 : 0;
  return count;
}

// With a skip of 1, the first call returns 0, the second returns the error and clears it, and the
// third goes ahead.
UINT State::takeFault(FaultCall call) {
  Fault& fault = faults_[static_cast<int>(call)];
  if (fault.error == 0) return 0;
  if (fault.skip > 0) {
    --fault.skip;
    return 0;
  }
  const UINT error = fault.error;
  fault.error = 0;
  return error;
}

void State::setFault(FaultCall call, UINT error, unsigned skip) { faults_[static_cast<int>(call)] = {error, skip}; }

void State::clearFaults() {
  for (Fault& fault : faults_) fault = {};
}

}  // namespace standin::msi
