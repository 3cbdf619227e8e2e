// The host's reserved words (colour and linetype names such as "ByLayer").
#pragma once

#include "win/types.h"

namespace OvDb {
enum ReservedString { kByLayer = 0, kByBlock = 1 };
}

// The reserved word, in the host's language when localized holds (the
// stand-in's texts are English either way); empty for an unknown value.
const WCHAR* ovdbGetReservedString(int which, bool localized);
