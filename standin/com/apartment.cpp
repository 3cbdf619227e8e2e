// CoInitialize(Ex) and CoUninitialize: a per-thread apartment with its
// initialisation count, and the process's count of initialised threads.
#include "standin/com/apartment.h"

#include <atomic>

#include "com/objbase.h"

namespace {

struct ThreadApartment {
  int count = 0;
  bool multithreaded = false;
};
thread_local ThreadApartment apartment;

std::atomic<int> initialisedThreads{0};
std::atomic<int> multithreadedThreads{0};

}  // namespace

namespace standin::com {

bool apartmentReady() { return apartment.count > 0 || multithreadedThreads.load() > 0; }

}  // namespace standin::com

HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
  if (pvReserved) return E_INVALIDARG;
  // COINIT_MULTITHREADED is zero and has no bit to test, so the model follows from the absence of
  // the apartment-threaded bit.
  bool multithreaded = (dwCoInit & COINIT_APARTMENTTHREADED) == 0;
  if (apartment.count > 0) {
    // A refused call leaves the count as it was, so it must not be paired with CoUninitialize.
    if (apartment.multithreaded != multithreaded) return RPC_E_CHANGED_MODE;
    ++apartment.count;
    return S_FALSE;
  }
  apartment.count = 1;
  apartment.multithreaded = multithreaded;
  // Only a thread's first initialisation gets here, so both totals count threads, not calls.
  ++initialisedThreads;
  if (multithreaded) ++multithreadedThreads;
  return S_OK;
}

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  // The zero test comes first, so a surplus call returns before the decrement and the count never
  // goes negative.
  if (apartment.count == 0 || --apartment.count > 0) return;
  if (apartment.multithreaded) --multithreadedThreads;
  if (--initialisedThreads == 0) standin::com::unloadClassModules();
}
