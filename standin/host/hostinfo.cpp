// What the host says about itself: the product it is, the internal
// services' system variables, plot device and texts, and the marks of
// drawing files that the test interface sets.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/internalservices.h"
#include "host/ovdbresbuf.h"
#include "standin/host/dbinternal.h"
#include "standin/host/testing_hostinfo.h"

namespace {

// The member defaults are also the state that resetHostInfo restores, so a new setting gets its
// reset value here.
struct HostInfo {
  OvDbHostApplicationServices::ProdIdCode product = OvDbHostApplicationServices::kProdHost;
  std::u16string productName = u"Tessaro Host";
  std::u16string productText = u"Tessaro Host";
  std::map<int, std::u16string> releaseTexts{{152, u"2013"}};
  std::optional<std::u16string> plotDevice;
  int16_t saveFidelity = 1;
};

// Guards gInfo. The marks of a drawing are kept in its database and are set without this lock.
std::mutex gMutex;
HostInfo gInfo;

// Folds only the letters a to z and leaves other characters alone. The text must not be null,
// which shortVariable checks first.
std::u16string upper(const WCHAR* text) {
  std::u16string result(text);
  for (char16_t& c : result) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return result;
}

// The system variables the host knows: their 16-bit values.
int16_t* shortVariable(const WCHAR* name) {
  // The pointer returned leads into gInfo, so callers must hold gMutex from the lookup until they
  // are done with it.
  if (name == nullptr) return nullptr;
  // Folding the name first makes the match ignore case: "SaveFidelity" and "savefidelity" both
  // become "SAVEFIDELITY".
  if (upper(name) == u"SAVEFIDELITY") return &gInfo.saveFidelity;
  return nullptr;
}

}  // namespace

int OvDbInternalServices::getVar(const WCHAR* name, ovresbuf* value) const {
  std::lock_guard lock(gMutex);
  int16_t* variable = shortVariable(name);
  // On an error the caller's buffer is left untouched.
  if (variable == nullptr || value == nullptr) return kOvRtError;
  value->restype = kOvRtShort;
  value->resval.rint = *variable;
  return kOvRtNorm;
}

int OvDbInternalServices::setVar(const WCHAR* name, const ovresbuf* value) {
  std::lock_guard lock(gMutex);
  int16_t* variable = shortVariable(name);
  // The buffer must already carry the short type. One filled by getVar does, so it can be changed
  // and passed straight back.
  if (variable == nullptr || value == nullptr || value->restype != kOvRtShort) return kOvRtError;
  *variable = value->resval.rint;
  return kOvRtNorm;
}

const WCHAR* OvDbInternalServices::currentPlotDeviceName() const {
  std::lock_guard lock(gMutex);
  // Null means that no device is set, which differs from a device set with an empty name. The text
  // remains owned by gInfo, so a caller that needs it beyond the next set or reset must copy it.
  return gInfo.plotDevice ? gInfo.plotDevice->c_str() : nullptr;
}

const WCHAR* OvDbInternalServices::releaseText(int number) const {
  std::lock_guard lock(gMutex);
  auto found = gInfo.releaseTexts.find(number);
  // A number without an entry gives an empty text, not null, so callers can read the answer
  // without a check.
  return found == gInfo.releaseTexts.end() ? u"" : found->second.c_str();
}

const WCHAR* OvDbInternalServices::productText() const {
  std::lock_guard lock(gMutex);
  return gInfo.productText.c_str();
}

OvDbHostApplicationServices::ProdIdCode OvDbHostApplicationServices::prodcode() const {
  std::lock_guard lock(gMutex);
  return gInfo.product;
}

const WCHAR* OvDbHostApplicationServices::product() const {
  std::lock_guard lock(gMutex);
  return gInfo.productName.c_str();
}

namespace standin::host::test {

void setMaintenanceVersion(OvDbDatabase* database, OvDb::MaintenanceReleaseVersion maintenance) {
  database->impl()->maintenance = maintenance;
}
void setEMR(OvDbDatabase* database, bool emr) { database->impl()->emr = emr; }
void setIPA(OvDbDatabase* database, bool ipa) { database->impl()->ipa = ipa; }
void setSecurityFlags(OvDbDatabase* database, uint32_t flags) {
  // The two fields are set together so that they agree: flags of 0 mark the drawing as not
  // secured, and any other value marks it as secured.
  database->impl()->secured = flags != 0;
  database->impl()->securityFlags = flags;
}

void setProduct(OvDbHostApplicationServices::ProdIdCode code, const WCHAR* name) {
  std::lock_guard lock(gMutex);
  gInfo.product = code;
  // A null name is stored as an empty one, since a std::u16string cannot be assigned from a null
  // pointer.
  gInfo.productName = name != nullptr ? name : u"";
}

void setReleaseText(int number, const WCHAR* text) {
  std::lock_guard lock(gMutex);
  gInfo.releaseTexts[number] = text != nullptr ? text : u"";
}

void setProductText(const WCHAR* text) {
  std::lock_guard lock(gMutex);
  gInfo.productText = text != nullptr ? text : u"";
}

void setPlotDeviceName(const WCHAR* name) {
  std::lock_guard lock(gMutex);
  // Null removes the device instead of storing an empty name, so currentPlotDeviceName answers
  // null again.
  gInfo.plotDevice = name != nullptr ? std::optional<std::u16string>(name) : std::nullopt;
}

void resetHostInfo() {
  std::lock_guard lock(gMutex);
  // Replaces the whole state, so release texts added by a test disappear and 152 reads "2013"
  // again. Marks set on a drawing are not touched.
  gInfo = HostInfo();
}

}  // namespace standin::host::test
