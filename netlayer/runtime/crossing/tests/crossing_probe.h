// The host side of the probe add-in: a bridge class over OvDbObject whose
// virtual audit goes to a managed override, plain native objects that managed
// wrappers own, and the host calls the add-in reaches through its crossings.
// The test interface counts what lives and how it was released.
#pragma once

#include <cstdint>

#include "host/dbaudit.h"
#include "host/dbobject.h"

struct ProbeVector {
  double x;
  double y;
  double z;
  int32_t weight;
};

// A host object with a managed owner: holds a strong handle to it and
// forwards audit to its override.
class OvMgProbeObject : public OvDbObject {
 public:
  OVRX_DECLARE_MEMBERS(OvMgProbeObject);
  explicit OvMgProbeObject(void* owner);
  ~OvMgProbeObject() override;
  Vorn::ErrorStatus audit(OvDbAuditInfo* info) override;

 private:
  void* mOwner;
};

// Host calls.
void* probeCreateBridge(void* owner);
void probeDeleteObject(OvDbObject* object);
// The host auditing an object: calls its virtual audit and records the status.
int32_t probeHostAudit(OvDbObject* object);
void* probeCreatePlain();
void probeReleasePlain(void* plain);
// Throws a C++ exception with the message.
int32_t probeFail(const char16_t* message);
double probeWeigh(ProbeVector* vector);

namespace probe::test {
// The thread the host runs on; releases from any other thread are counted.
void setHostThread();
int liveBridges();
int livePlain();
int plainReleases();
int releasesOffHostThread();
int doubleReleases();
int32_t lastHostStatus();
// The crossing status the bridge got from the managed override.
int32_t lastCrossingStatus();
int32_t lastFreeHandleStatus();
}  // namespace probe::test
