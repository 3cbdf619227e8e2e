// The settings object: initial values, folder validation, the combined
// rewrite flag, the package callback and null out pointers; created through
// the module's class object.
#include "bundler/objects/transmittalinfo.h"

#include <gtest/gtest.h>

#include "bundler/module/classobjects.h"
#include "standin/win/kernel32/files/filetest_fixture.h"

namespace {

// A null BSTR becomes "<null>", so a getter that hands out null can be told from one that hands
// out an empty string.
std::string text8(BSTR text) { return text ? standin::toUtf8(std::u16string(text, SysStringLen(text))) : "<null>"; }

// Gives each test a fresh settings object on top of the file fixture, whose makeFolder and put
// supply the T: paths that the folder setters look up.
class Settings : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    // A fatal assertion here keeps the test body from running with a null info pointer.
    ASSERT_EQ(bundler::createModuleObject(CLSID_TransmittalInfo, iid_of<ITransmittalInfo>(),
                                          reinterpret_cast<void**>(&info)),
              S_OK);
  }
  void TearDown() override {
    // Released by hand because the member's destructor runs after TearDown, when the file fixture
    // has already been taken down.
    info.Release();
    FileTest::TearDown();
  }
  // Takes the getter as a member pointer so that one helper serves every text property. It goes
  // through info.p because the smart pointer has no ->* operator.
  std::string text(HRESULT (STDMETHODCALLTYPE ITransmittalInfo::*get)(BSTR*)) {
    CComBSTR value;
    EXPECT_EQ((info.p->*get)(&value), S_OK);
    return text8(value);
  }
  LONG value(HRESULT (STDMETHODCALLTYPE ITransmittalInfo::*get)(LONG*)) {
    // The start value -99 is no expected result in these tests, so a getter that returns S_OK
    // without writing anything is noticed.
    LONG v = -99;
    EXPECT_EQ((info.p->*get)(&v), S_OK);
    return v;
  }
  CComPtr<ITransmittalInfo> info;
};

using Get = HRESULT (STDMETHODCALLTYPE ITransmittalInfo::*)(LONG*);
using Put = HRESULT (STDMETHODCALLTYPE ITransmittalInfo::*)(LONG);
// One row of the table test: the property name for the failure trace, its accessor pair and the
// value expected in a new object.
struct Flag {
  const char* name;
  Get get;
  Put put;
  LONG initial;
};
// Builds the name and both accessors from one token, so a row cannot pair the getter of one
// property with the setter of another.
#define FLAG(Name, initial) {#Name, &ITransmittalInfo::get_##Name, &ITransmittalInfo::put_##Name, initial}
// RewriteXrefAndImagePaths is left out on purpose of the loop below: it shares fields with two
// rows, so its initial value would no longer hold once those rows had stored 7. It has its own
// test.
const Flag kFlags[] = {
    FLAG(SaveFormat, 0),           FLAG(KeepFullPaths, 0),         FLAG(CheckExistingFiles, 0),
    FLAG(RewriteXrefPaths, 1),     FLAG(RewriteImagePaths, 1),     FLAG(IncludeXrefs, 1),
    FLAG(IncludeImages, 1),        FLAG(IncludeFonts, 0),          FLAG(CollectPlotFiles, 1),
    FLAG(ResetPlotterConfigs, 0),  FLAG(KeepFolderStructure, 0),   FLAG(IncludeUnloadedXrefs, 0),
    FLAG(IncludeNestedOverlays, 0), FLAG(IncludeDgnUnderlays, 1),  FLAG(IncludeDwfUnderlays, 1),
    FLAG(RewriteDgnPaths, 1),      FLAG(RewriteDwfPaths, 1),       FLAG(IncludeTextures, 1),
    FLAG(IncludeWebFiles, 1),      FLAG(IncludeDataLinks, 1),      FLAG(RewriteDataLinkPaths, 1),
    FLAG(SaveFidelity, 1),         FLAG(PurgeDrawings, 0),         
    FLAG(ExtraValue1, 0),          FLAG(ExtraValue2, 0),           FLAG(SaveOption, 0),
    FLAG(AcceptFlaggedFiles, 0),   FLAG(UseOpenDrawing1, 0),       FLAG(UsePageSetupTemplate, 0),
    FLAG(UseOpenDrawing2, 0),      FLAG(AllowClassSuppression, 1), FLAG(IncludePdfUnderlays, 1),
    FLAG(RewritePdfPaths, 1),      FLAG(ExtraValue3, 1),           FLAG(ExtraValue4, 1),
};
#undef FLAG

TEST_F(Settings, ValuesStartAsDocumentedAndAreStoredUnnormalised) {
  for (const Flag& flag : kFlags) {
    SCOPED_TRACE(flag.name);
    // Earlier rows have already stored 7 by now, so this also shows that their setters did not
    // write into the field of this row.
    EXPECT_EQ(value(flag.get), flag.initial);
    EXPECT_EQ((info.p->*flag.get)(nullptr), E_POINTER);
    // 7 is neither 0 nor 1, so a setter that reduced its value to a truth value would fail the
    // next check.
    EXPECT_EQ((info.p->*flag.put)(7), S_OK);
    EXPECT_EQ(value(flag.get), 7);
  }
  for (auto get : {&ITransmittalInfo::get_DestinationFolder, &ITransmittalInfo::get_PlotStyleFolder,
                   &ITransmittalInfo::get_PlotterConfigFolder, &ITransmittalInfo::get_RootFolder,
                   &ITransmittalInfo::get_PageSetupTemplate}) {
    // Expects a real empty string; a null BSTR would read as "<null>" and fail.
    EXPECT_EQ(text(get), "");
    EXPECT_EQ((info.p->*get)(nullptr), E_POINTER);
  }
}

TEST_F(Settings, DestinationFolderMustExistAndGainsATrailingBackslash) {
  makeFolder("pkg");
  put("file.txt");
  EXPECT_EQ(info->put_DestinationFolder(CComBSTR(u"T:\\pkg")), S_OK);
  EXPECT_EQ(text(&ITransmittalInfo::get_DestinationFolder), "T:\\pkg\\");
  // A path that already ends in a backslash must not gain a second one.
  EXPECT_EQ(info->put_DestinationFolder(CComBSTR(u"T:\\pkg\\")), S_OK);
  EXPECT_EQ(text(&ITransmittalInfo::get_DestinationFolder), "T:\\pkg\\");
  // A missing path and an existing plain file are both refused, and the check after them shows
  // that the folder set before is still there.
  EXPECT_EQ(info->put_DestinationFolder(CComBSTR(u"T:\\missing")), E_INVALIDARG);
  EXPECT_EQ(info->put_DestinationFolder(CComBSTR(u"T:\\file.txt")), E_INVALIDARG);
  EXPECT_EQ(text(&ITransmittalInfo::get_DestinationFolder), "T:\\pkg\\");
  // An empty text clears the folder, and a null BSTR is accepted in the same way.
  EXPECT_EQ(info->put_DestinationFolder(CComBSTR(u"")), S_OK);
  EXPECT_EQ(text(&ITransmittalInfo::get_DestinationFolder), "");
  EXPECT_EQ(info->put_DestinationFolder(nullptr), S_OK);
}

TEST_F(Settings, SearchFoldersMustExistAndRefuseAnEmptyValue) {
  makeFolder("styles");
  // Both search folders follow the same rules, so the accessor pairs run through one loop.
  for (auto [get, put] : {std::pair{&ITransmittalInfo::get_PlotStyleFolder, &ITransmittalInfo::put_PlotStyleFolder},
                          std::pair{&ITransmittalInfo::get_PlotterConfigFolder,
                                    &ITransmittalInfo::put_PlotterConfigFolder}}) {
    EXPECT_EQ((info.p->*put)(CComBSTR(u"T:\\styles")), S_OK);
    // Unlike the destination folder, the text comes back without an added backslash.
    EXPECT_EQ(text(get), "T:\\styles");
    EXPECT_EQ((info.p->*put)(CComBSTR(u"")), E_INVALIDARG);
    EXPECT_EQ((info.p->*put)(CComBSTR(u"T:\\none")), E_INVALIDARG);
    // Neither the empty value nor the missing folder has replaced the stored one.
    EXPECT_EQ(text(get), "T:\\styles");
  }
}

TEST_F(Settings, RootFolderTakesEmptyOrAFolderAsGivenButNoFile) {
  makeFolder("p");
  // Creates a file inside the folder, so that the refusal below is about the kind of entry and not
  // about a missing path.
  put("p/a.dwg");
  EXPECT_EQ(info->put_RootFolder(CComBSTR(u"T:\\p")), S_OK);
  EXPECT_EQ(text(&ITransmittalInfo::get_RootFolder), "T:\\p");
  EXPECT_EQ(info->put_RootFolder(CComBSTR(u"T:\\p\\a.dwg")), E_INVALIDARG);
  EXPECT_EQ(text(&ITransmittalInfo::get_RootFolder), "T:\\p");
  // Empty is allowed here and resets the root, where the search folders would refuse it.
  EXPECT_EQ(info->put_RootFolder(CComBSTR(u"")), S_OK);
  EXPECT_EQ(text(&ITransmittalInfo::get_RootFolder), "");
  // No such file exists, yet the text is accepted and returned whole, including the part after the
  // bar.
  EXPECT_EQ(info->put_PageSetupTemplate(CComBSTR(u"T:\\none.dwg|A")), S_OK);
  EXPECT_EQ(text(&ITransmittalInfo::get_PageSetupTemplate), "T:\\none.dwg|A");
}

TEST_F(Settings, CombinedRewriteFlagSetsBothAndReadsTheXrefFlag) {
  EXPECT_EQ(value(&ITransmittalInfo::get_RewriteXrefAndImagePaths), 1);
  EXPECT_EQ(info->get_RewriteXrefAndImagePaths(nullptr), E_POINTER);
  EXPECT_EQ(info->put_RewriteXrefAndImagePaths(0), S_OK);
  EXPECT_EQ(value(&ITransmittalInfo::get_RewriteXrefPaths), 0);
  EXPECT_EQ(value(&ITransmittalInfo::get_RewriteImagePaths), 0);
  // Setting the image flag alone leaves the combined value at 0; it turns to 1 when the xref flag
  // does.
  EXPECT_EQ(info->put_RewriteImagePaths(1), S_OK);
  EXPECT_EQ(value(&ITransmittalInfo::get_RewriteXrefAndImagePaths), 0);
  EXPECT_EQ(info->put_RewriteXrefPaths(1), S_OK);
  EXPECT_EQ(value(&ITransmittalInfo::get_RewriteXrefAndImagePaths), 1);
}

TEST_F(Settings, PackageCallbackRefusesNullAndKeepsTheOldObject) {
  // Any COM object can serve as the callback here, so a second settings object is used.
  CComPtr<ITransmittalInfo> other;
  ASSERT_EQ(bundler::createModuleObject(CLSID_TransmittalInfo, iid_of<ITransmittalInfo>(),
                                        reinterpret_cast<void**>(&other)),
            S_OK);
  CComPtr<IUnknown> got;
  EXPECT_EQ(info->get_PackageCallback(&got), S_OK);
  EXPECT_EQ(got.p, nullptr);
  EXPECT_EQ(info->put_PackageCallback(other), S_OK);
  // The null is refused, and the read after it must still give the object set on the previous
  // line.
  EXPECT_EQ(info->put_PackageCallback(nullptr), E_POINTER);
  EXPECT_EQ(info->get_PackageCallback(&got), S_OK);
  // COM defines object identity through the pointer returned for IID_IUnknown, so the stored
  // pointer is compared with that one and not with the ITransmittalInfo pointer.
  CComPtr<IUnknown> identity;
  other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  EXPECT_EQ(got.p, identity.p);
  EXPECT_EQ(info->get_PackageCallback(nullptr), E_POINTER);
}

TEST(ModuleClassObjects, HandsOutTheSettingsClassAndRefusesOthers) {
  CComPtr<IClassFactory> factory;
  EXPECT_EQ(bundler::getModuleClassObject(CLSID_TransmittalInfo, IID_IClassFactory,
                                          reinterpret_cast<void**>(&factory)),
            S_OK);
  CComPtr<IDispatch> dispatch;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  // Starts as a non-null dummy, so the later comparison with nullptr proves that the failed call
  // cleared the out pointer.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(bundler::getModuleClassObject(hf::guid("00000000-0000-0000-0000-0000000000AA"), IID_IClassFactory, &none),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(bundler::getModuleClassObject(CLSID_TransmittalInfo, IID_IClassFactory, nullptr), E_POINTER);
  // The factory creates settings objects, which do not offer the operation interface, so the
  // request ends in E_NOINTERFACE.
  EXPECT_EQ(factory->CreateInstance(nullptr, iid_of<ITransmittalOperation>(), &none), E_NOINTERFACE);
}

}  // namespace
