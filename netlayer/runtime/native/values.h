// The native half's rules for host values where one host call does not fit
// the crossing's kinds: 16-bit numbers, object ids as numbers, dates by field.
#pragma once

#include <cstdint>

#include "host/ovvalue.h"

bool netlayerValueSetInt16(OvValue* value, int32_t number);
bool netlayerValueGetInt16(const OvValue* value, int32_t& number);
bool netlayerValueSetId(OvValue* value, int64_t id);
bool netlayerValueGetId(const OvValue* value, int64_t& id);
// Null when the value holds no text.
const char16_t* netlayerValueGetString(const OvValue* value);
bool netlayerValueSetDate(OvValue* value, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                          int32_t second, int32_t milliseconds);
bool netlayerValueGetDate(const OvValue* value, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                          int32_t& minute, int32_t& second, int32_t& milliseconds);
