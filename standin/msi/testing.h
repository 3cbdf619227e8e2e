// Test interface of the Windows Installer stand-in: sessions as the installer
// creates them for a custom action, running an action from its library, the
// log the action wrote, and injected failures. Deliverables never include
// this header.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "msi/msi.h"

namespace standin::msi::test {

struct LogMessage {
  INSTALLMESSAGE type;
  std::u16string text;  // the record as formatted for the log
};

// An installer session with its properties; closed when destroyed.
class Session {
 public:
  Session();
  Session(std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> properties);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  MSIHANDLE handle() const { return handle_; }
  void setProperty(std::u16string_view name, std::u16string_view value);
  // "" for a property that is not set.
  std::u16string property(std::u16string_view name) const;
  bool hasProperty(std::u16string_view name) const;
  // Every message sent to the session, in order, and the texts of the
  // information messages alone.
  std::vector<LogMessage> messages() const;
  std::vector<std::u16string> log() const;

  // Runs a custom action as the installer does: loads the library by its
  // Windows path with LoadLibraryW, finds the export by name, calls it with
  // this session's handle and frees the library. The action's result, or
  // nullopt when the library or the export cannot be found.
  std::optional<UINT> run(std::u16string_view libraryPath, const char* action);

 private:
  MSIHANDLE handle_;
};

// Records open now (created and not closed), to see that callers close theirs.
size_t openRecords();

// Installer calls that can be made to fail.
enum class Call { GetProperty, SetProperty, CreateRecord, RecordSetString };
// After `skip` more calls of this kind succeed, the next one fails with
// `error` (MsiCreateRecord then gives 0). One pending failure per kind.
void failCall(Call call, UINT error, unsigned skip = 0);
void resetFaults();

}  // namespace standin::msi::test
