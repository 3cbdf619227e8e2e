// Test interface of the host's base runtime stand-in: configuration, fault
// injection and recording. Deliverables never include this header.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "host/errorstatus.h"
#include "win/types.h"

class OvDbHostApplicationServices;

namespace standin::host {

// Thrown where the host would end the process: ovrx_abort and the base
// OvDbHostApplicationServices::fatalError.
class FatalError : public std::runtime_error {
 public:
  explicit FatalError(std::u16string message);
  ~FatalError() override;
  const std::u16string& message() const { return mMessage; }

 private:
  std::u16string mMessage;
};

}  // namespace standin::host

namespace standin::host::test {

// The enumerator name of a status ("eInvalidInput"); the first name for the
// shared value 20000; null for a value without a member.
const char* errorStatusName(Vorn::ErrorStatus status);

// Every fatal message so far, oldest first.
std::vector<std::u16string> fatalMessages();

// The services ovdbHostApplicationServices() returns; null simulates a host
// without application services. The object is not owned.
void setHostApplicationServices(OvDbHostApplicationServices* services);
// The built-in services object again.
void useDefaultHostApplicationServices();

// userBreak() answers false for the next afterQueries queries, then answer.
void answerUserBreak(bool answer, int afterQueries = 0);
int userBreakQueryCount();

// Root folders the base services report; empty: none (the query fails).
void setRootFolders(const std::u16string& local, const std::u16string& roamable);

// The text ovrxNucleodbRegistryKey answers (SOFTWARE\Orvane\Nucleodb\R19.1
// by default); null: the host has no registry key.
void setNucleodbRegistryKey(const char16_t* key);

// Resource folder and main thread id; empty text / 0 restores the default.
void setResourceFolder(const std::u16string& folder);
void setMainThreadId(DWORD threadId);

// The next count allocations (ovHeapAlloc, and ovHeapReAlloc growing a block) fail.
void failNextHeapAllocations(int count = 1);
// Blocks in a heap; -1 for a handle that is not a live heap.
int heapBlockCount(HANDLE heap);

// Calls the dynamic linker received, oldest first: the operation's name
// ("unlockApplication", "registerAppMDIAware") and the application id.
struct LinkerCall {
  std::string operation;
  void* appId;
  bool operator==(const LinkerCall&) const = default;
};
std::vector<LinkerCall> linkerCalls();

// How many non-null buffers ovutDelBuffer has freed in this process.
size_t buffersFreed();

// What ovutPrintf printed so far, and forgetting it.
std::u16string printedText();
void clearPrintedText();

// Host members hit whose work is out of reach here, oldest first
// ("OvDbLine::getOffsetCurvesGivenPlaneNormal"), and forgetting them.
std::vector<std::string> notImplementedHits();
void clearNotImplementedHits();

// Back to the defaults: no fatal messages or linker calls recorded, built-in
// services, no user break, no root folders, default resource folder and main
// thread, no heap failures. Registered classes and services are kept.
void reset();

}  // namespace standin::host::test
