// OvDbPlotSettings: a named page setup (an entry of the drawing's
// plot-settings dictionary) and the plot settings every layout carries; the
// plot-settings validator, through which the plotter configuration changes.
#pragma once

#include "host/dbobject.h"
#include "host/ovstring.h"

class OvDbDatabase;

class OvDbPlotSettings : public OvDbObject {
  OVRX_DECLARE_MEMBERS(OvDbPlotSettings);

  // A page setup for model space (true) or for paper space layouts.
  explicit OvDbPlotSettings(bool modelType = false);
  ~OvDbPlotSettings() override;

  // The page setup's name (its key in the plot-settings dictionary).
  Vorn::ErrorStatus getPlotSettingsName(const WCHAR*& name) const;
  Vorn::ErrorStatus getPlotSettingsName(OvString& name) const;
  // eNotOpenForWrite, eInvalidInput for null or "".
  Vorn::ErrorStatus setPlotSettingsName(const WCHAR* name);
  virtual bool modelType() const { return mModelType; }
  // The plot style table (".ctb"/".stb" name, "" for none) and the plotter
  // configuration ("" for none; changed through the validator).
  Vorn::ErrorStatus getCurrentStyleSheet(const WCHAR*& styleSheet) const;
  Vorn::ErrorStatus setCurrentStyleSheet(const WCHAR* styleSheet);
  Vorn::ErrorStatus getPlotCfgName(const WCHAR*& plotCfgName) const;
  Vorn::ErrorStatus setPlotCfgName(const WCHAR* plotCfgName);

  // Copies the plot settings of another plot-settings object (a page setup
  // or a layout; of any database) into this one, the name included; this
  // must be open for write: eNotOpenForWrite, eNullObjectPointer,
  // eWrongObjectType for another kind of object, eInvalidInput when the
  // model types differ.
  virtual Vorn::ErrorStatus copyFrom(const OvRxObject* source);
  // Adds this object (in no database) to the database's plot-settings
  // dictionary under its name, replacing an entry of that name (which is
  // erased): eOK, eNullObjectPointer, eAlreadyInDB, eInvalidInput for an
  // object without a name. The object stays open for write.
  Vorn::ErrorStatus addToPlotSettingsDict(OvDbDatabase* database);

  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;
  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;

 protected:
  OvString mPlotSettingsName;
  OvString mStyleSheet;
  OvString mPlotCfg;
  bool mModelType = false;
};

// The host's checks on plot settings; the application services hand it out.
class OvDbPlotSettingsValidator {
 public:
  virtual ~OvDbPlotSettingsValidator() = default;
  // Sets the plotter configuration (and the media, when given and not
  // empty): "none_device" (no plotter) is always accepted, as is any other
  // non-empty name. The settings must be open for write: eOK,
  // eNullObjectPointer, eNotOpenForWrite, eInvalidInput for null or "".
  virtual Vorn::ErrorStatus setPlotCfgName(OvDbPlotSettings* settings, const WCHAR* plotDeviceName,
                                           const WCHAR* mediaName = nullptr);
};

#define OVDB_NONE_DEVICE u"none_device"
