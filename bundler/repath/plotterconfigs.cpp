// The plotter configuration pass: layouts and named page setups that do not
// name the plot device the host reports get "none_device".
#include <cstring>

#include "bundler/depends/discovery_open.h"
#include "bundler/repath/referencerepath.h"
#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dbplotsettings.h"
#include "host/internalservices.h"

namespace bundler {
namespace {

bool sameDevice(const WCHAR* a, const WCHAR* b) { return std::u16string_view(a) == std::u16string_view(b); }

// Every plot-settings entry of an open dictionary whose configuration is
// absent or not the device (every one without a device).
void resetEntries(OvDbDictionary* dictionary, const WCHAR* device, OvDbPlotSettingsValidator* validator,
                  bool& changed) {
  OvDwgDepends::forEachEntry(dictionary, [&](OvDbObject* entry) {
    OvDbPlotSettings* settings = OvDbPlotSettings::cast(entry);
    if (settings == nullptr) return;
    const WCHAR* name = nullptr;
    const bool named = settings->getPlotCfgName(name) == Vorn::eOK && name != nullptr && name[0] != u'\0';
    if (named && device != nullptr && sameDevice(name, device)) return;
    if (settings->upgradeOpen() != Vorn::eOK) return;
    if (validator->setPlotCfgName(settings, OVDB_NONE_DEVICE) == Vorn::eOK) changed = true;
  });
}

}  // namespace

void resetPlotterConfigs(OvDbDatabase* database, bool& changed) {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  if (database == nullptr || services == nullptr) return;
  OvDbPlotSettingsValidator* validator = services->plotSettingsValidator();
  if (validator == nullptr) return;
  const OvDbInternalServices* internal = services->vornInternalServices();
  const WCHAR* device = internal != nullptr ? internal->currentPlotDeviceName() : nullptr;
  OvDbDictionary* raw = nullptr;
  if (database->getLayoutDictionary(raw, OvDb::kForRead) == Vorn::eOK && raw != nullptr) {
    OvDwgDepends::OpenedObject<OvDbDictionary> layouts(raw);
    resetEntries(layouts.get(), device, validator, changed);
  }
  raw = nullptr;
  if (database->getPlotSettingsDictionary(raw, OvDb::kForRead) == Vorn::eOK && raw != nullptr) {
    OvDwgDepends::OpenedObject<OvDbDictionary> pageSetups(raw);
    resetEntries(pageSetups.get(), device, validator, changed);
  }
}

}  // namespace bundler
