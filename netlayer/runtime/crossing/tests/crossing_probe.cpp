/*
 * Plays the host for the crossing tests and keeps a record of what happens to its objects. A
 * bridge forwards audit to its managed owner through the ProbeAbi callbacks and frees the owner's
 * handle when it is destroyed. Plain objects are entered in a set when made and taken out when
 * released, which reveals repeated releases and releases from the wrong thread. All of this goes
 * into one State, which the test interface reads.
 */
#include "netlayer/runtime/crossing/tests/crossing_probe.h"

#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "ProbeAbi_abi.h"
#include "host/rxclass.h"
#include "netlayer/runtime/crossing/crossing.h"
#include "standin/common/text.h"

namespace {

struct ProbePlain {
  int value = 7;
};

struct State {
  std::mutex lock;
  std::thread::id host = std::this_thread::get_id();
  std::set<void*> plain;
  int bridges = 0;
  int releases = 0;
  int offHost = 0;
  int doubles = 0;
  // The statuses start at -1, which is no crossing status, so a call that never happened cannot
  // pass for kOk, which is 0.
  int32_t hostStatus = -1;
  int32_t crossingStatus = -1;
  int32_t freeHandleStatus = -1;
};

// Built on first use, which makes the first caller's thread the host until setHostThread names
// another.
State& state() {
  static State s;
  return s;
}

}  // namespace

OVRX_NO_CONS_DEFINE_MEMBERS(OvMgProbeObject, OvDbObject)

OvMgProbeObject::OvMgProbeObject(void* owner) : mOwner(owner) {
  std::lock_guard<std::mutex> guard(state().lock);
  ++state().bridges;
}

OvMgProbeObject::~OvMgProbeObject() {
  // Called before the lock is taken: the mutex is not recursive, and managed code that came back
  // into a counter here would block on it.
  int32_t status = abi::ProbeAbi::FreeHandle(mOwner);
  std::lock_guard<std::mutex> guard(state().lock);
  state().freeHandleStatus = status;
  --state().bridges;
}

Vorn::ErrorStatus OvMgProbeObject::audit(OvDbAuditInfo* info) {
  int32_t result = 0;
  int32_t status = abi::ProbeAbi::ProbeObject_Audit(mOwner, info, &result);
  state().crossingStatus = status;
  // Two results are kept apart: status tells whether the crossing worked, and result, the
  // override's own answer, counts only when it did.
  if (status != netlayer::crossing::kOk) return Vorn::eNotHandled;
  return static_cast<Vorn::ErrorStatus>(result);
}

void* probeCreateBridge(void* owner) {
  OvMgProbeObject::rxInit();
  return new OvMgProbeObject(owner);
}

void probeDeleteObject(OvDbObject* object) { delete object; }

int32_t probeHostAudit(OvDbObject* object) {
  if (object == nullptr) throw std::invalid_argument("no object to audit");
  OvDbAuditInfo info;
  Vorn::ErrorStatus status = object->audit(&info);
  state().hostStatus = status;
  return status;
}

void* probeCreatePlain() {
  auto* plain = new ProbePlain();
  std::lock_guard<std::mutex> guard(state().lock);
  state().plain.insert(plain);
  return plain;
}

void probeReleasePlain(void* plain) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.releases;
  if (std::this_thread::get_id() != s.host) ++s.offHost;
  // The set is asked before the pointer is used, so an address that is no longer in it is counted
  // and not deleted. The release total above includes such calls.
  if (s.plain.erase(plain) == 0) {
    ++s.doubles;  // never freed twice: the count is the finding
    return;
  }
  delete static_cast<ProbePlain*>(plain);
}

int32_t probeFail(const char16_t* message) {
  throw std::runtime_error(standin::toUtf8(message != nullptr ? message : u""));
}

double probeWeigh(ProbeVector* vector) {
  if (vector == nullptr) throw std::invalid_argument("no vector");
  return (vector->x + vector->y + vector->z) * vector->weight;
}

void probe::test::setHostThread() {
  std::lock_guard<std::mutex> guard(state().lock);
  state().host = std::this_thread::get_id();
}

int probe::test::liveBridges() {
  std::lock_guard<std::mutex> guard(state().lock);
  return state().bridges;
}

int probe::test::livePlain() {
  std::lock_guard<std::mutex> guard(state().lock);
  return static_cast<int>(state().plain.size());
}

int probe::test::plainReleases() {
  std::lock_guard<std::mutex> guard(state().lock);
  return state().releases;
}

int probe::test::releasesOffHostThread() {
  std::lock_guard<std::mutex> guard(state().lock);
  return state().offHost;
}

int probe::test::doubleReleases() {
  std::lock_guard<std::mutex> guard(state().lock);
  return state().doubles;
}

int32_t probe::test::lastHostStatus() { return state().hostStatus; }
int32_t probe::test::lastCrossingStatus() { return state().crossingStatus; }
int32_t probe::test::lastFreeHandleStatus() { return state().freeHandleStatus; }
