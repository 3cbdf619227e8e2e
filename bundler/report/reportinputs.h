// What both reports read: the files of the graph, the settings, the host's
// product texts, the shell's type names and the resource strings.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bundler/transmittal.h"
#include "com/atlbase.h"

namespace bundler {

class CTransmittalOperation;

// One file as the reports see it: the reported kind (16 and 17 arrive as 1).
struct ReportFile {
  CComPtr<ITransmittalFile> file;
  std::u16string source;
  LONG kind = -1;
  bool found = false;
  bool included = false;
};
ReportFile reportFileOf(ITransmittalFile* file);
// Every file of the operation's graph, missing and excluded ones included,
// in graph order.
std::vector<ReportFile> graphFiles(CTransmittalOperation& operation);
// The graph root's direct children, in their order.
std::vector<ReportFile> rootChildren(CTransmittalOperation& operation);
std::vector<ReportFile> childrenOf(ITransmittalFile* file);

// For each found and included file whose target path (without regard to
// case; below the root, or its place in the package when the root is empty)
// an earlier such file shares: {later, earlier} as indices
// into `files`, the last earlier one when several; in the later files'
// order.
std::vector<std::pair<size_t, size_t>> nameCollisions(const std::vector<ReportFile>& files,
                                                      const std::u16string& root);

struct ReportSettings {
  std::u16string destinationFolder;
  LONG saveFormat = 0;
  bool keepFolderStructure = false, rewriteXrefPaths = false, rewriteImagePaths = false, rewriteDgnPaths = false,
       rewriteDwfPaths = false, rewritePdfPaths = false, useOpenDrawing1 = false;
};
ReportSettings reportSettings(ITransmittalInfo* settings);

// The host's product name, its product text and whether it is variant 3.
struct HostProduct {
  std::u16string name, text;
  bool variant3 = false;
};
HostProduct hostProduct();

// A string of bundlerRes (empty when missing), formatted with printf
// arguments when given.
std::u16string reportString(unsigned id);
std::u16string reportString(unsigned id, const std::u16string& argument);
std::u16string reportString(unsigned id, const std::u16string& first, const std::u16string& second);
std::u16string reportString(unsigned id, const std::u16string& first, const std::u16string& second,
                            const std::u16string& third);
// The file name of a path: what follows its last backslash.
std::u16string fileNameOf(const std::u16string& path);
// The shell's type name of the path, or string 83 when it has none.
std::u16string reportTypeName(const std::u16string& path);

// Entries grouped under the shell's type name of their files, the groups in
// the order their names first appear.
class TypeGroups {
 public:
  using Group = std::pair<std::u16string, std::vector<std::u16string>>;
  // Adds entry to the group of reportTypeName(source).
  void add(const std::u16string& source, const std::u16string& entry);
  const std::vector<Group>& groups() const { return mGroups; }

 private:
  std::vector<Group> mGroups;
  std::map<std::u16string, size_t> mGroupOfType;
};

}  // namespace bundler
