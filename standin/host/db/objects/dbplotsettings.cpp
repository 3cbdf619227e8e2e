// Named page setups in the plot-settings dictionary, and the validator that
// sets their plotter configuration.
#include "host/dbplotsettings.h"

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dbfiler.h"
#include "host/dblayout.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/db/dbnameddicts.h"
#include "standin/host/db/filing/dxfitems.h"

STANDIN_DB_CONS_MEMBERS(OvDbPlotSettings, OvDbObject, u"PLOTSETTINGS")

namespace {
// These group codes are the object's DXF form: dxfOutFields writes them and dxfInFields matches on
// them, so a change to one makes the reader pass over that field in files written before.
constexpr int kDxfName = 1;
constexpr int kDxfPlotCfg = 2;
constexpr int kDxfStyleSheet = 7;
constexpr int kDxfModelType = 290;
constexpr const WCHAR* kPlotSettingsKey = u"OVDB_PLOTSETTINGS";
}  // namespace

// The model type is fixed here; after that only the two filing readers change it. copyFrom
// compares it and does not copy it.
OvDbPlotSettings::OvDbPlotSettings(bool modelType) : mModelType(modelType) {}
OvDbPlotSettings::~OvDbPlotSettings() = default;

// Hands out the text held by the object itself, so the pointer must not be used after the name
// changes or the object goes away. A refused read leaves it null.
Vorn::ErrorStatus OvDbPlotSettings::getPlotSettingsName(const WCHAR*& name) const {
  name = nullptr;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status == Vorn::eOK) name = mPlotSettingsName.kwszPtr();
  return status;
}

// Unlike the pointer overload, this gives the caller a string of its own and leaves it untouched
// when the read is refused.
Vorn::ErrorStatus OvDbPlotSettings::getPlotSettingsName(OvString& name) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status == Vorn::eOK) name = mPlotSettingsName;
  return status;
}

// An empty name is refused because addToPlotSettingsDict uses the name as the dictionary key. The
// open-for-write check is left to setText.
Vorn::ErrorStatus OvDbPlotSettings::setPlotSettingsName(const WCHAR* name) {
  if (name == nullptr || name[0] == u'\0') return Vorn::eInvalidInput;
  return standin::host::db::setText(this, mPlotSettingsName, name);
}

Vorn::ErrorStatus OvDbPlotSettings::getCurrentStyleSheet(const WCHAR*& styleSheet) const {
  styleSheet = nullptr;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status == Vorn::eOK) styleSheet = mStyleSheet.kwszPtr();
  return status;
}

Vorn::ErrorStatus OvDbPlotSettings::setCurrentStyleSheet(const WCHAR* styleSheet) {
  return standin::host::db::setText(this, mStyleSheet, styleSheet);
}

Vorn::ErrorStatus OvDbPlotSettings::getPlotCfgName(const WCHAR*& plotCfgName) const {
  plotCfgName = nullptr;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status == Vorn::eOK) plotCfgName = mPlotCfg.kwszPtr();
  return status;
}

Vorn::ErrorStatus OvDbPlotSettings::setPlotCfgName(const WCHAR* plotCfgName) {
  return standin::host::db::setText(this, mPlotCfg, plotCfgName);
}

// The checks all come before the first assignment, so a refused copy leaves this object as it was.
// The source may be a page setup or a layout.
Vorn::ErrorStatus OvDbPlotSettings::copyFrom(const OvRxObject* source) {
  if (source == nullptr) return Vorn::eNullObjectPointer;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  const auto* settings = OvDbPlotSettings::cast(source);
  if (settings == nullptr) return Vorn::eWrongObjectType;
  // A setup built with modelType true cannot take its values from one with false, or the other way
  // round; the caller must construct the target with the source's type.
  if (settings->modelType() != modelType()) return Vorn::eInvalidInput;
  // A layout's name is its layout name; a page setup's its own.
  OvString name = settings->mPlotSettingsName;
  // The layout name is a fallback, used when the layout carries no page setup name: a layout "A"
  // with an empty setup name gives "A". If its name cannot be read, the name stays empty and the
  // copy still succeeds, but addToPlotSettingsDict will then refuse the object.
  if (const auto* layout = OvDbLayout::cast(source); layout != nullptr && name.isEmpty()) {
    const WCHAR* layoutName = nullptr;
    if (layout->getLayoutName(layoutName) == Vorn::eOK && layoutName != nullptr) name = layoutName;
  }
  mPlotSettingsName = name;
  mStyleSheet = settings->mStyleSheet;
  mPlotCfg = settings->mPlotCfg;
  return Vorn::eOK;
}

// Needs a name and an object that is not yet in a database. The caller still has to close this
// object afterwards; what is closed here is the dictionary.
Vorn::ErrorStatus OvDbPlotSettings::addToPlotSettingsDict(OvDbDatabase* database) {
  if (database == nullptr) return Vorn::eNullObjectPointer;
  if (!objectId().isNull()) return Vorn::eAlreadyInDB;
  if (mPlotSettingsName.isEmpty()) return Vorn::eInvalidInput;
  OvDbDictionary* dictionary = nullptr;
  Vorn::ErrorStatus status = database->getPlotSettingsDictionary(dictionary, OvDb::kForWrite);
  if (status != Vorn::eOK) return status;
  OvDbObjectId id;
  // The status is held over the close, so the dictionary is released whether or not the entry was
  // accepted.
  status = dictionary->setAt(mPlotSettingsName.kwszPtr(), this, id);
  dictionary->close();
  return status;
}

Vorn::ErrorStatus OvDbPlotSettings::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  // Without the subclass marker no field is touched, and the filer's status says whether that is
  // an error.
  if (!filer->atSubclassData(u"OvDbPlotSettings")) return filer->filerStatus();
  // Groups may come in any order. A code not listed is passed over, and a field whose group is
  // absent keeps its present value.
  status = standin::host::db::readDxfItems(filer, [&](const ovresbuf& item) {
    if (item.restype == kDxfName) {
      mPlotSettingsName = item.resval.rstring;
    } else if (item.restype == kDxfPlotCfg) {
      mPlotCfg = item.resval.rstring;
    } else if (item.restype == kDxfStyleSheet) {
      mStyleSheet = item.resval.rstring;
    } else if (item.restype == kDxfModelType) {
      mModelType = item.resval.rint != 0;
    }
    return Vorn::eOK;
  });
  return status != Vorn::eOK ? status : filer->filerStatus();
}

Vorn::ErrorStatus OvDbPlotSettings::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(OvDb::kDxfSubclass, u"OvDbPlotSettings");
  filer->writeString(static_cast<OvDb::DxfCode>(kDxfName), mPlotSettingsName);
  filer->writeString(static_cast<OvDb::DxfCode>(kDxfPlotCfg), mPlotCfg);
  filer->writeString(static_cast<OvDb::DxfCode>(kDxfStyleSheet), mStyleSheet);
  filer->writeBool(static_cast<OvDb::DxfCode>(kDxfModelType), mModelType);
  return filer->filerStatus();
}

// The DWG form has no group codes, so the order name, configuration, style sheet, model type is
// the format itself and must match dwgOutFields.
Vorn::ErrorStatus OvDbPlotSettings::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  // Values are read into locals and the filer's status is tested once after the last read, so a
  // failed read leaves the members unchanged.
  OvString name, plotCfg, styleSheet;
  bool modelType = false;
  filer->readString(name);
  filer->readString(plotCfg);
  filer->readString(styleSheet);
  filer->readBool(&modelType);
  if (filer->filerStatus() != Vorn::eOK) return filer->filerStatus();
  mPlotSettingsName = name;
  mPlotCfg = plotCfg;
  mStyleSheet = styleSheet;
  mModelType = modelType;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbPlotSettings::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(mPlotSettingsName);
  filer->writeString(mPlotCfg);
  filer->writeString(mStyleSheet);
  filer->writeBool(mModelType);
  return filer->filerStatus();
}

// Adds the refusal of null and empty device names, which the object's own setter does not check.
// The third argument is ignored, and the write check comes from the settings object.
Vorn::ErrorStatus OvDbPlotSettingsValidator::setPlotCfgName(OvDbPlotSettings* settings, const WCHAR* plotDeviceName,
                                                             const WCHAR*) {
  if (settings == nullptr) return Vorn::eNullObjectPointer;
  if (plotDeviceName == nullptr || plotDeviceName[0] == u'\0') return Vorn::eInvalidInput;
  return settings->setPlotCfgName(plotDeviceName);
}

// One validator is shared by the callers and lives until the program ends, so they must not delete
// it.
OvDbPlotSettingsValidator* OvDbHostApplicationServices::plotSettingsValidator() const {
  static OvDbPlotSettingsValidator validator;
  return &validator;
}

// Asking for the id can make the dictionary, which is why the const is cast away: even a lookup on
// a new database may change it.
OvDbObjectId OvDbDatabase::plotSettingsDictionaryId() const {
  OvDbObjectId id;
  standin::host::db::makeNamedDictionary(const_cast<OvDbDatabase*>(this), kPlotSettingsKey, id);
  return id;
}

Vorn::ErrorStatus OvDbDatabase::getPlotSettingsDictionary(OvDbDictionary*& dictionary, OvDb::OpenMode mode) const {
  dictionary = nullptr;
  return ovdbOpenObject(dictionary, plotSettingsDictionaryId(), mode);
}
