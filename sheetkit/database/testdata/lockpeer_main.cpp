// The second process of the two-process lock tests: it opens one data file
// below the folder it is given as drive D: and answers one line per command
// read from its input (user Bob on PC2, the manual clock):
//   separate | open | status | lock | unlock | commit | owner | deletelock |
//   save | desc TEXT | getdesc | quit
// ("separate" keeps the sheet set in separate data files, none mapped).
#include <iostream>
#include <string>

#include "com/objbase.h"
#include "sheetkit/database/database_testkit.h"
#include "sheetkit/model/namevaluemap.h"
#include "standin/com/testing.h"
#include "standin/win/testing.h"

namespace {

std::string hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  namespace wintest = standin::win::test;
  wintest::mapDrive(u'D', argv[1]);
  wintest::setUserName(u"Bob");
  wintest::setComputerName(u"PC2");
  wintest::useManualClock(0x01D5000000000000ULL, 100000);
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
  if (standin::com::test::registerClassTable(argv[2]) != 0) return 4;

  const std::u16string file = standin::fromUtf8(argv[3]);
  CComPtr<IOvSmDatabase> database = testkit::DatabaseFixture::createDatabase();
  CComPtr<IUnknown> me = testkit::DatabaseFixture::holder();
  if (FAILED(database->SetFileName(CComBSTR(file.c_str())))) return 5;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::string answer;
    if (line == "separate") {
      CComPtr<INameValueMap_Internal> map;
      HRESULT hr = ovsm::createModuleObject(CLSID_NameValueMap, iid_of<INameValueMap_Internal>(),
                                            reinterpret_cast<void**>(&map));
      if (SUCCEEDED(hr)) hr = CComQIPtr<IOvSmDatabase_Internal2>(database)->SetDataFileMap(VARIANT_TRUE, map);
      answer = hex(hr);
    } else if (line == "open") {
      answer = hex(database->LoadFromFile(nullptr));
    } else if (line == "status") {
      LONG status = -1;
      database->GetLockStatus(&status);
      answer = std::to_string(status);
    } else if (line == "lock") {
      answer = hex(database->Lock(me));
    } else if (line == "unlock" || line == "commit") {
      answer = hex(database->Unlock(me, line == "commit" ? VARIANT_TRUE : VARIANT_FALSE));
    } else if (line == "owner") {
      CComBSTR user, machine;
      HRESULT hr = database->GetLockOwner(&user, &machine);
      answer = hex(hr) + " " + u8(testkit::text(user)) + " " + u8(testkit::text(machine));
    } else if (line == "deletelock") {
      std::u16string lock = file.substr(0, file.size() - 3) + u"dbl";
      answer = DeleteFileW(lock.c_str()) ? "deleted" : std::to_string(GetLastError());
    } else if (line == "save") {
      answer = hex(CComQIPtr<IOvSmDatabase_Internal2>(database)->Save());
    } else if (line.rfind("desc ", 0) == 0) {
      CComPtr<IOvSmSheetSet> set;
      database->GetSheetSet(&set);
      answer = set ? hex(set->SetDesc(CComBSTR(standin::fromUtf8(line.substr(5)).c_str()))) : "none";
    } else if (line == "getdesc") {
      CComPtr<IOvSmSheetSet> set;
      CComBSTR desc;
      if (database->GetSheetSet(&set) == S_OK) set->GetDesc(&desc);
      answer = u8(testkit::text(desc));
    } else if (line == "quit") {
      break;
    } else {
      answer = "?";
    }
    std::cout << answer << std::endl;
  }
  database.Release();
  CoUninitialize();
  return 0;
}
