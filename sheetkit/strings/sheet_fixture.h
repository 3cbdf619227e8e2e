// The machine every test of the path layer sees, set up once per test
// program before the first test (the process-wide registries of special and
// environment folders are filled once, by the first conversion):
//
//   computer PC; D: and E: are local drives; the current directory is D:\.
//   PC shares D:\Data as "Data" and D:\Users\a\Documents as "Docs".
//   \\OTHER\s is another computer's share, reached through Y: and Z:; OTHER
//   resolves to 192.0.2.7, which answers echo requests (simulated), and
//   QUIET to 192.0.2.8, which does not.
//   Shell folders: profile D:\Users\a, documents D:\Users\a\Documents,
//   local application data D:\Users\a\AppData\Local (also the host's local
//   root), roaming D:\Users\a\AppData\Roaming; the host's roamable root is
//   D:\Host\Roaming; the temporary folder is D:\Temp.
//   Environment: PROJ = D:\Proj (a folder), PROJLIST = "D:\Proj;D:\Other",
//   PROJFILE = D:\Proj\a.dwg (a file).
//   The manual clock; simulated echo.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "standin/common/text.h"

class SheetMachine : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

  // The host folder of drive D: and of the share \\OTHER\s.
  static const std::string& driveD();
  static const std::string& otherShare();
  // Removes the host folders (for a child process that ends early).
  static void removeFolders();
};

// Creates a file (and its folders) below a host folder.
void putHostFile(const std::string& path, const std::string& content = "x");

inline std::string u8(std::u16string_view text) { return standin::toUtf8(text); }
