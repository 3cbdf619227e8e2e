// OvDbLayout: one layout of a drawing, an entry of the layout dictionary. It
// names the block table record that holds its entities (model space for the
// model layout) and its place among the layout tabs.
#pragma once

#include "host/dbplotsettings.h"
#include "host/ovstring.h"

// A layout carries plot settings (OvDbPlotSettings): the plot style table
// and the plotter configuration.
class OvDbLayout : public OvDbPlotSettings {
  OVRX_DECLARE_MEMBERS(OvDbLayout);

  OvDbLayout();
  ~OvDbLayout() override;

  // The layout's name (its key in the layout dictionary).
  Vorn::ErrorStatus getLayoutName(OvString& name) const;
  Vorn::ErrorStatus getLayoutName(const WCHAR*& name) const;
  // Renames the layout, and its key in the layout dictionary when it is in
  // one. eRenameIsModelSpace (349) for the model layout,
  // eRenameInvalidLayoutName (350) for an empty name or one holding
  // \ / : * ? " < > | , ; =, eRenameLayoutAlreadyExists (351) for the name of
  // another layout of the dictionary (compared without case), and
  // eNotOpenForWrite.
  Vorn::ErrorStatus setLayoutName(const WCHAR* name);

  OvDbObjectId getBlockTableRecordId() const { return mBlockRecord; }
  Vorn::ErrorStatus setBlockTableRecordId(const OvDbObjectId& recordId);
  // The model layout is the one over model space.
  bool modelType() const override;
  int getTabOrder() const { return mTabOrder; }
  Vorn::ErrorStatus setTabOrder(int order);
  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;
  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;

 private:
  OvString mName;
  OvDbObjectId mBlockRecord;
  int mTabOrder = 0;
};
