// Interlocked operations on 32-bit values and pointers: atomic, full barrier.
#pragma once

#include "win/types.h"

typedef void* PVOID;

extern "C++" {
// Each returns the new value.
LONG InterlockedIncrement(LONG volatile* addend);
LONG InterlockedDecrement(LONG volatile* addend);
// Stores `exchange` when the value equals `comparand`; returns the value found.
LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand);
// Stores `value`; returns the pointer found.
PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value);
}
