// Test interface of the COM stand-in: class registration, repeatable GUIDs,
// injected allocation failures and the user's number format. Deliverables
// never include this header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "com/unknwn.h"
#include "standin/com/filewatch_testing.h"

namespace standin::com::test {

// Registers a class served by a module file (a Windows path), as an
// installation registers an in-process server: CoCreateInstance loads the
// module and asks its DllGetClassObject. progId may be "".
void registerModuleClass(const CLSID& clsid, std::u16string_view progId, std::u16string_view modulePath);
// Registers a class object held by the test (the registry takes a reference).
void registerClassObject(const CLSID& clsid, std::u16string_view progId, IUnknown* classObject);
void unregisterClass(const CLSID& clsid);
// Registers every class of a registration table (a host path; the text form
// is described in regtable.cpp), as an installation does: ERROR_SUCCESS,
// ERROR_FILE_NOT_FOUND, or ERROR_INVALID_DATA for a malformed line, when
// nothing is registered and classTableMessage() tells the line and fault.
DWORD registerClassTable(const std::string& hostPath);
std::string classTableMessage();
// Windows paths of the modules loaded for classes and not yet unloaded.
std::vector<std::u16string> loadedClassModules();

// CoCreateGuid returns first, then first with its last 48 bits counting up.
void useGuidSequence(const GUID& first);
void useRandomGuids();

// The next `count` allocations of task memory, BSTRs, SAFEARRAYs and global
// memory fail.
void failNextAllocations(int count = 1);

// The decimal and thousands separators of the user's default locale ("." and
// "," unless changed); resetNumberFormat restores them.
void setNumberFormat(char16_t decimalSeparator, char16_t thousandsSeparator);
void resetNumberFormat();

}  // namespace standin::com::test
