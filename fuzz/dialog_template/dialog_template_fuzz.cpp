// A dialog template over any bytes, as CreateDialogParamW reads it from a
// module's resources: a template that reads makes its dialog and controls,
// whose places are then asked for as the setup pages ask for them.
#include <cstdint>

#include "setupfw/user/winuser.h"
#include "standin/setupfw/testing_user.h"
#include "standin/setupfw/user/dialog_template.h"

namespace {

INT_PTR CALLBACK initOnly(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HWND dialog = standin::setupfw::user::createDialogFromTemplate(data, size, nullptr, nullptr, initOnly, 0);
  if (dialog == nullptr) return 0;
  RECT rect;
  GetWindowRect(dialog, &rect);
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    GetWindowRect(child, &rect);
    POINT corner{rect.left, rect.top};
    ScreenToClient(dialog, &corner);
  }
  DestroyWindow(dialog);
  standin::setupfw::test::resetWindows();
  return 0;
}
