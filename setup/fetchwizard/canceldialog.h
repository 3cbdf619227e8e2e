// The confirmation the wizard page asks before it cancels the setup.
#pragma once

#include "setupfw/atl/atlwin.h"

// A modal dialog from template 378 of the framework's resource library (the
// resource instance while it runs): string 259 completed by the mode's text
// in control 1280, centred on its owner. A command with notification code 0
// ends it with the command's id.
class CCancelDialog : public CDialogImpl<CCancelDialog> {
 public:
  enum { IDD = 378 };
  explicit CCancelDialog(DWORD setupMode) : m_setupMode(setupMode) {}

  BEGIN_MSG_MAP(CCancelDialog)
  MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
  MESSAGE_HANDLER(WM_COMMAND, OnCommand)
  END_MSG_MAP()

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);

  // The string id of the mode's text.
  static UINT ModeTextId(DWORD mode);

 private:
  DWORD m_setupMode;
};
