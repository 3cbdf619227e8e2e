// The exported custom actions. Each returns 0 or 1603; nothing escapes to the
// installer, which calls them through a C interface.
#include "msi/msi.h"
#include "setup/cfgactions/customdata.h"
#include "setup/cfgactions/edits.h"

using namespace cfgactions;

namespace {

// Passes the action's result through unchanged. The catch has to take every exception type, since
// one leaving a noexcept function would terminate the process.
template <typename Action>
UINT Guarded(Action action) noexcept {
  try {
    return action();
  } catch (...) {
    // Out of memory while building paths or values.
    return ERROR_INSTALL_FAILURE;
  }
}

}  // namespace

extern "C" UINT AddLog4netPath(MSIHANDLE install) {
  // The pattern includes its backslash, so the folder that replaces it has to bring its own.
  return Guarded(
      [&] { return AddInstallPathToLogConfig(install, u"config\\log4net.conf", u"log4net/appender/file", u"..\\"); });
}

extern "C" UINT AddLog4cxxPath(MSIHANDLE install) {
  return Guarded([&] {
    // The predicate picks the param named File, as an appender can hold several; the edit then
    // changes that node's value attribute.
    return AddInstallPathToLogConfig(install, u"config\\log4cxx.xml",
                                     u"log4j:configuration/appender/param[@name=\"File\"]", u"..\\");
  });
}

extern "C" UINT ModifyVornCfgPath(MSIHANDLE install) {
  return Guarded([&]() -> UINT {
    std::u16string folder;
    std::u16string privatePath;
    if (ReadTwoPartCustomActionData(install, u"ModifyVornCfgPath", folder, privatePath)) return ERROR_INSTALL_FAILURE;
    // The first part must end with a backslash: "C:\App\;bin" gives C:\App\vorn.exe.config and the
    // added path "bin".
    const std::u16string file = folder + u"vorn.exe.config";
    // AddNode runs only after the first edit reports success.
    if (!SetProbingPrivatePath(install, file, u"configuration/runtime/assemblyBinding/probing", u"privatePath",
                               privatePath) ||
        !AddNode(install, file, u"configuration/runtime", u"gcServer", u"enabled", u"true")) {
      return ERROR_INSTALL_FAILURE;
    }
    return ERROR_SUCCESS;
  });
}

extern "C" UINT MergeProvidersXml(MSIHANDLE install) {
  return Guarded([&]() -> UINT {
    std::u16string first;
    std::u16string second;
    if (ReadTwoPartCustomActionData(install, u"MergeProvidersXml", first, second)) return ERROR_INSTALL_FAILURE;
    // The order of the two parts matters: the first file gives its content, the second receives it
    // and is saved.
    return MergeXmls(install, first, second) ? ERROR_SUCCESS : ERROR_INSTALL_FAILURE;
  });
}
