// CoCreateGuid: random version-4 GUIDs, or a repeatable sequence for tests.
#include <sys/random.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <random>

#include "com/objbase.h"
#include "standin/com/testing.h"

namespace {

// Guards nextInSequence and covers both handing a value out and stepping it, so two threads cannot
// receive the same step.
std::mutex guidLock;
std::optional<GUID> nextInSequence;

void fillRandom(GUID& g) {
  auto* bytes = reinterpret_cast<unsigned char*>(&g);
  size_t filled = 0;
  while (filled < sizeof(GUID)) {
    ssize_t n = getrandom(bytes + filled, sizeof(GUID) - filled, 0);
    if (n <= 0) break;
    filled += static_cast<size_t>(n);
  }
  // getrandom can stop short or fail; bytes already filled are kept and the rest come from
  // random_device.
  if (filled < sizeof(GUID)) {
    std::random_device device;
    for (size_t i = filled; i < sizeof(GUID); ++i) bytes[i] = static_cast<unsigned char>(device());
  }
  // Forces version 4 and the variant bits: 0xA1B2 becomes 0x41B2 here, and a byte of 0xFF becomes
  // 0xBF below.
  g.Data3 = static_cast<WORD>((g.Data3 & 0x0FFF) | 0x4000);
  g.Data4[0] = static_cast<BYTE>((g.Data4[0] & 0x3F) | 0x80);
}

// Treats the last six bytes as one big-endian counter: a final FF turns to 00 and carries, and the
// loop stops at the first byte that does not wrap.
void countUp(GUID& g) {
  for (int i = 7; i >= 2; --i)
    if (++g.Data4[i] != 0) break;
}

}  // namespace

HRESULT CoCreateGuid(GUID* pguid) {
  if (!pguid) return E_INVALIDARG;
  std::lock_guard<std::mutex> guard(guidLock);
  if (nextInSequence) {
    *pguid = *nextInSequence;
    countUp(*nextInSequence);
  } else {
    fillRandom(*pguid);
  }
  return S_OK;
}

namespace standin::com::test {

void useGuidSequence(const GUID& first) {
  std::lock_guard<std::mutex> guard(guidLock);
  nextInSequence = first;
}

void useRandomGuids() {
  std::lock_guard<std::mutex> guard(guidLock);
  nextInSequence.reset();
}

}  // namespace standin::com::test
