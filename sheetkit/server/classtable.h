// The 32 creatable classes of the sheet-set component, in the order of the
// module's class table: the class name and its class id. Each class is
// registered (by the installation, or the build's registration table) under
// the ProgID "Sheetkit." + the class name without its leading "C" + ".1".
#pragma once

#include "sheetkit/server/classids.h"

namespace ovsm {

struct ClassTableRow {
  const char* className;
  CLSID clsid;
};

constexpr ClassTableRow kClassTableRows[] = {
    {"COvSmCustomPropertyValue", CLSID_OvSmCustomPropertyValue},
    {"COvSmCustomPropertyBag", CLSID_OvSmCustomPropertyBag},
    {"COvSmXmlFiler", CLSID_OvSmDSTFiler},
    {"COvSmDatabase", CLSID_OvSmDatabase},
    {"COvSmSimpleFileReference", CLSID_OvSmSimpleFileReference},
    {"COvSmFileReference", CLSID_OvSmFileReference},
    {"COvSmOvDbObjectReference", CLSID_OvSmOvDbObjectReference},
    {"COvSmNamedOvDbObjectReference", CLSID_OvSmNamedOvDbObjectReference},
    {"COvSmOvDbLayoutReference", CLSID_OvSmOvDbLayoutReference},
    {"COvSmOvDbViewReference", CLSID_OvSmOvDbViewReference},
    {"COvSmOvDbBlockRecordReference", CLSID_OvSmOvDbBlockRecordReference},
    {"COvSmOvDbDatabase", CLSID_OvSmOvDbDatabase},
    {"COvSmFileWatchReactor", CLSID_OvSmFileWatchReactor},
    {"COvSmSheetSetMgr", CLSID_OvSmSheetSetMgr},
    {"CNameValueMap", CLSID_NameValueMap},
    {"COvSmObjectReference", CLSID_OvSmObjectReference},
    {"COvSmPersistProxy", CLSID_OvSmPersistProxy},
    {"COvSmProjectPointLocation", CLSID_OvSmProjectPointLocation},
    {"COvSmProjectPointLocations", CLSID_OvSmProjectPointLocations},
    {"COvSmPublishOptions", CLSID_OvSmPublishOptions},
    {"COvSmSheet", CLSID_OvSmSheet},
    {"COvSmSheetSet", CLSID_OvSmSheetSet},
    {"COvSmResources", CLSID_OvSmResources},
    {"COvSmCalloutBlocks", CLSID_OvSmCalloutBlocks},
    {"COvSmSheetSelSets", CLSID_OvSmSheetSelSets},
    {"COvSmSheetView", CLSID_OvSmSheetView},
    {"COvSmSheetViews", CLSID_OvSmSheetViews},
    {"COvSmSubset", CLSID_OvSmSubset},
    {"COvSmViewCategories", CLSID_OvSmViewCategories},
    {"COvSmViewCategory", CLSID_OvSmViewCategory},
    {"COvSmCalloutBlockReferences", CLSID_OvSmCalloutBlockReferences},
    {"COvSmSheetSelSet", CLSID_OvSmSheetSelSet},
};
static_assert(sizeof(kClassTableRows) / sizeof(kClassTableRows[0]) == 32);

}  // namespace ovsm
