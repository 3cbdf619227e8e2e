// What the host says about itself: the product it is, the internal
// services' system variables, plot device and texts, and the marks of
// drawing files that the test interface sets.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/internalservices.h"
#include "host/ovdbresbuf.h"
#include "standin/common/text.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/rx/runtime.h"
#include "win/wingdi.h"
#include "standin/host/app/testing_hostinfo.h"

namespace {

// Holds what the host answers about itself in one global record, whose initial values are the
// defaults that resetHostInfo restores. Host queries read it and test functions change it, both
// under gMutex, while drawing marks such as setEMR go straight into the database's own data
// without that lock. Texts are returned as pointers into the record, so a caller must copy them
// before the matching setter or a reset runs.
struct HostInfo {
  OvDbHostApplicationServices::ProdIdCode product = OvDbHostApplicationServices::kProdHost;
  std::u16string productName = u"Tessaro Host";
  std::u16string productText = u"Tessaro Host";
  std::map<int, std::u16string> releaseTexts{{152, u"2013"}};
  std::optional<std::u16string> plotDevice;
  int16_t saveFidelity = 1;
  int16_t rqxalctl = 1;
  LCID productLcid = 1033;
  std::vector<LCID> validations;
  Vorn::ErrorStatus validationStatus = Vorn::eOK;
  int cleanUps = 0;
};

// Guards gInfo. It is not recursive, so a function that holds it must not call another one that
// locks it.
std::mutex gMutex;
HostInfo gInfo;

// The system variables the host knows: their 16-bit values.
int16_t* shortVariable(const WCHAR* name) {
  // The caller must hold gMutex, since the result points into gInfo. A null name is answered like
  // an unknown one.
  if (name == nullptr) return nullptr;
  if (standin::equalNoCase(name, u"SAVEFIDELITY")) return &gInfo.saveFidelity;
  if (standin::equalNoCase(name, u"RQXALCTL")) return &gInfo.rqxalctl;
  return nullptr;
}

}  // namespace

// The pointer leads to the variable itself, so a write through it is seen by getVar. A reset
// assigns gInfo in place, which keeps the address valid and puts the default there.
int16_t* standin::host::db::hostShortVariable(const WCHAR* name) {
  std::lock_guard lock(gMutex);
  return shortVariable(name);
}

LCID ovrxProductLCID() {
  std::lock_guard lock(gMutex);
  return gInfo.productLcid;
}

Vorn::ErrorStatus ovdbValidateSetup(LCID lcid) {
  std::lock_guard lock(gMutex);
  // The call is recorded even when the status is a failure, and that status stays until it is set
  // again or reset, unlike a one-time fault.
  gInfo.validations.push_back(lcid);
  return gInfo.validationStatus;
}

Vorn::ErrorStatus ovdbCleanUp() {
  std::lock_guard lock(gMutex);
  ++gInfo.cleanUps;
  return Vorn::eOK;
}

int OvDbInternalServices::getVar(const WCHAR* name, ovresbuf* value) const {
  std::lock_guard lock(gMutex);
  int16_t* variable = shortVariable(name);
  // Checked before anything is written, so value is unchanged when the result is kOvRtError.
  if (variable == nullptr || value == nullptr) return kOvRtError;
  value->restype = kOvRtShort;
  value->resval.rint = *variable;
  return kOvRtNorm;
}

int OvDbInternalServices::setVar(const WCHAR* name, const ovresbuf* value) {
  std::lock_guard lock(gMutex);
  int16_t* variable = shortVariable(name);
  // Any type other than kOvRtShort is refused, and the variable then keeps its value.
  if (variable == nullptr || value == nullptr || value->restype != kOvRtShort) return kOvRtError;
  *variable = value->resval.rint;
  return kOvRtNorm;
}

const WCHAR* OvDbInternalServices::currentPlotDeviceName() const {
  std::lock_guard lock(gMutex);
  // Null means that no device is set, which differs from a device whose name is empty.
  return gInfo.plotDevice ? gInfo.plotDevice->c_str() : nullptr;
}

const WCHAR* OvDbInternalServices::releaseText(int number) const {
  std::lock_guard lock(gMutex);
  auto found = gInfo.releaseTexts.find(number);
  // With the defaults 152 gives "2013"; a number without an entry gives empty text, not null.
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
// Keeps the two fields in step: any non-zero flags mark the drawing secured, and 0 clears both.
void setSecurityFlags(OvDbDatabase* database, uint32_t flags) {
  database->impl()->secured = flags != 0;
  database->impl()->securityFlags = flags;
}

void setProduct(OvDbHostApplicationServices::ProdIdCode code, const WCHAR* name) {
  std::lock_guard lock(gMutex);
  gInfo.product = code;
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
  // A null name removes the device, while an empty one is kept as a name that is set.
  gInfo.plotDevice = name != nullptr ? std::optional<std::u16string>(name) : std::nullopt;
}

void setProductLCID(LCID lcid) {
  std::lock_guard lock(gMutex);
  gInfo.productLcid = lcid;
}

std::vector<LCID> validateSetupCalls() {
  std::lock_guard lock(gMutex);
  return gInfo.validations;
}

int cleanUpCalls() {
  std::lock_guard lock(gMutex);
  return gInfo.cleanUps;
}

void failValidateSetup(Vorn::ErrorStatus status) {
  std::lock_guard lock(gMutex);
  gInfo.validationStatus = status;
}

void setFieldsChangeOnEvaluation(OvDbDatabase* database, bool change) { database->impl()->fieldsChange = change; }
void setStoredSaveFidelity(OvDbDatabase* database, int16_t value) { database->impl()->saveFidelity = value; }

// Builds a 24-bit bitmap in memory, the info header followed by the pixels with no file header.
// The bytes depend on the arguments alone, so equal arguments give equal bitmaps. Width and height
// are expected to be positive.
std::vector<uint8_t> makeBitmap(int width, int height, uint32_t seed) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  // Bitmap rows are padded to a multiple of four bytes: width 5 needs 120 bits, 151 / 32 gives 4,
  // and 4 * 4 makes 16 bytes for 15 bytes of pixels.
  const size_t row = (static_cast<size_t>(width) * 24 + 31) / 32 * 4;
  header.biSizeImage = static_cast<DWORD>(row * height);
  std::vector<uint8_t> bitmap(sizeof header + header.biSizeImage);
  std::memcpy(bitmap.data(), &header, sizeof header);
  uint32_t state = seed * 2654435761u + 1;
  // Starts behind the header and fills the row padding too. The unsigned arithmetic wraps at 32
  // bits, which the generator relies on.
  for (size_t i = sizeof header; i < bitmap.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    // Takes the top byte, because the low bits of such a generator repeat after short periods.
    bitmap[i] = static_cast<uint8_t>(state >> 24);
  }
  return bitmap;
}

std::vector<std::u16string> suppressibleClassNames() {
  std::vector<std::u16string> names(std::begin(standin::host::kHiddenFamilyClasses),
                                    std::end(standin::host::kHiddenFamilyClasses));
  // Sorted so that the result does not depend on the order of the table.
  std::sort(names.begin(), names.end());
  return names;
}

void resetHostInfo() {
  std::lock_guard lock(gMutex);
  // Also empties the recorded validations and sets the clean-up count back to 0.
  gInfo = HostInfo();
}

}  // namespace standin::host::test
