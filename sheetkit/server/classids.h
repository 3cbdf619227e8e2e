// Class ids of the sheet-set component's creatable classes: fixed
// identifiers that callers outside the component create objects by.
#pragma once

#include "com/guid.h"

// Gives each creatable class a constant of type CLSID, computed at compile time, so including this
// header adds no start-up work. The values are a contract with callers: a changed id makes
// creation by the old one fail, and an id used twice could not tell two classes apart. A new class
// needs a newly generated id.
constexpr CLSID CLSID_OvSmCustomPropertyValue = hf::guid("F53A2DDF-75D5-4D4F-93EC-A3738B377441");
constexpr CLSID CLSID_OvSmCustomPropertyBag = hf::guid("55582F98-D4CE-4BA6-BDE5-3565F3291286");
constexpr CLSID CLSID_OvSmDSTFiler = hf::guid("C55DBA91-3CC5-49AB-97F1-AB3466570D28");
constexpr CLSID CLSID_OvSmDatabase = hf::guid("E519390B-4446-42A2-8DC6-831C23A7B39B");
constexpr CLSID CLSID_OvSmSimpleFileReference = hf::guid("CE2FD73C-A232-46E7-A341-B4C907C2F1B2");
constexpr CLSID CLSID_OvSmFileReference = hf::guid("B76A05EF-0798-43E0-BE89-B064295B3A3A");
// Several names here differ by one part only. All constants share one type, so a mix-up compiles
// and shows only when the wrong class is created.
constexpr CLSID CLSID_OvSmOvDbObjectReference = hf::guid("DF49A8DC-41C7-49B0-83AF-88775B522D39");
constexpr CLSID CLSID_OvSmNamedOvDbObjectReference = hf::guid("BB64B2BC-3B7E-4DFB-ACFC-3D723A021132");
constexpr CLSID CLSID_OvSmOvDbLayoutReference = hf::guid("76C3138F-E2FC-4905-977E-4032E827EF64");
constexpr CLSID CLSID_OvSmOvDbViewReference = hf::guid("B2E79109-7DF6-4831-8392-2697271093F3");
constexpr CLSID CLSID_OvSmOvDbBlockRecordReference = hf::guid("41E3897F-6CDF-4206-A153-32D5EBD78A54");
constexpr CLSID CLSID_OvSmOvDbDatabase = hf::guid("1B918443-5C9F-4853-A180-1337C6030A14");
constexpr CLSID CLSID_OvSmFileWatchReactor = hf::guid("34E84AEF-17E9-4DB8-BB82-F52B2BB24235");
constexpr CLSID CLSID_OvSmSheetSetMgr = hf::guid("7889CD73-6054-42B8-A3A3-12FEA1BE42A4");
// The one constant without the OvSm part in its name; a search for that prefix misses it.
constexpr CLSID CLSID_NameValueMap = hf::guid("9BD10691-3E41-4A8E-8059-D1D7D417CCA1");
// Not the same class as CLSID_OvSmOvDbObjectReference above; the two ids are unrelated.
constexpr CLSID CLSID_OvSmObjectReference = hf::guid("7811B785-E8F9-4024-88F3-4B5511DEAE48");
constexpr CLSID CLSID_OvSmPersistProxy = hf::guid("8A49EFAD-D16A-4502-BE91-55332DE5D665");
constexpr CLSID CLSID_OvSmProjectPointLocation = hf::guid("1045CF6C-B363-4AE9-9BAA-E4CA726D380C");
constexpr CLSID CLSID_OvSmProjectPointLocations = hf::guid("CD2C7309-ED63-40D9-A291-E34F4EE697D8");
constexpr CLSID CLSID_OvSmPublishOptions = hf::guid("E0B80D76-6471-45D2-8788-87081D4B1205");
constexpr CLSID CLSID_OvSmSheet = hf::guid("4452AD45-620C-4218-BE0A-3A9BA71D5B47");
constexpr CLSID CLSID_OvSmSheetSet = hf::guid("E0CECA44-0399-4AA7-92A6-2957E2C1F492");
constexpr CLSID CLSID_OvSmResources = hf::guid("F2F14534-E917-4F0B-B16E-A6231097A57E");
// Separate from CLSID_OvSmCalloutBlockReferences near the end of the list.
constexpr CLSID CLSID_OvSmCalloutBlocks = hf::guid("0E299B3E-7F99-4DEB-B0D5-0A112857C054");
constexpr CLSID CLSID_OvSmSheetSelSets = hf::guid("406C401B-13BB-49E7-8BCD-85686595726D");
// Singular and plural names, as here and in the next line, are two classes with their own ids.
constexpr CLSID CLSID_OvSmSheetView = hf::guid("CE55492D-7CF5-4F60-A838-CB4504D26707");
constexpr CLSID CLSID_OvSmSheetViews = hf::guid("5DE62586-0DAB-4EFB-AF8F-7C1DF1D65326");
constexpr CLSID CLSID_OvSmSubset = hf::guid("67216A8C-511A-42F1-8129-A4831F29CAF3");
constexpr CLSID CLSID_OvSmViewCategories = hf::guid("E241C669-FAD1-4B7D-BFC3-0EAE8C2AC54A");
constexpr CLSID CLSID_OvSmViewCategory = hf::guid("54B24080-8684-4CCD-B23D-84550AD6C302");
constexpr CLSID CLSID_OvSmCalloutBlockReferences = hf::guid("7C6A1883-3BD8-4954-9598-24331E1D93DB");
// The plural CLSID_OvSmSheetSelSets stands further up, so the order of the list does not show
// which classes belong together.
constexpr CLSID CLSID_OvSmSheetSelSet = hf::guid("AA13284A-B9A6-4000-9AFC-B5275AD611C4");
