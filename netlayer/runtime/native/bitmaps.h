// DIB sections for the managed Bitmap: made from a checked header, described
// and deleted through the setup GDI.
#pragma once

#include <cstdint>

// A DIB section for a packed bitmap's header and colour table; null when GDI
// refuses it. bits receives its first line.
void* netlayerCreateDibSection(const void* info, void*& bits);
// Size, line length, bit count, first line and masks of a DIB section; false
// for anything else.
bool netlayerDibSectionInfo(void* section, int32_t& width, int32_t& height, int32_t& stride, int32_t& bitCount,
                            void*& bits);
bool netlayerDeleteDibSection(void* section);
