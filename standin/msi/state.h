// The installer's objects behind MSIHANDLEs: sessions with their properties
// and log, and records. One process-wide table guarded by one lock.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "msi/msi.h"

namespace standin::msi {

struct Message {
  INSTALLMESSAGE type;
  std::u16string text;
};

struct SessionObject {
  std::map<std::u16string, std::u16string> properties;
  std::vector<Message> messages;
};

// Field 0 is the template; a null field has no value.
struct RecordObject {
  std::vector<std::optional<std::u16string>> fields;
};

using Object = std::variant<SessionObject, RecordObject>;

// Installer calls that tests can make fail.
enum class FaultCall { GetProperty, SetProperty, CreateRecord, RecordSetString, Count };

class State {
 public:
  static State& instance();

  std::mutex& lock() { return lock_; }
  // These expect the lock to be held.
  MSIHANDLE add(Object object);
  SessionObject* session(MSIHANDLE handle);
  RecordObject* record(MSIHANDLE handle);
  bool close(MSIHANDLE handle);
  size_t openRecords() const;

  // The error the next call of this kind fails with, or 0 when it goes ahead.
  UINT takeFault(FaultCall call);
  void setFault(FaultCall call, UINT error, unsigned skip);
  void clearFaults();

 private:
  struct Fault {
    UINT error = 0;
    unsigned skip = 0;
  };
  std::mutex lock_;
  std::map<MSIHANDLE, Object> objects_;
  MSIHANDLE next_ = 1;
  Fault faults_[static_cast<int>(FaultCall::Count)];
};

}  // namespace standin::msi
