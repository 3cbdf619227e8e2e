// The version text of a drawing file, chosen from the first six bytes of the
// file: a string resource of bundlerRes.
#pragma once

#include <string>
#include <string_view>

namespace bundler {

// The resource id of the version text for the header bytes (fewer than six
// bytes: 85). For "OV1027" it is 176; dwgVersionText decides on 139.
unsigned versionTextId(std::string_view header);

// The version text of the drawing file at path: its six header bytes read
// with share mode deny-none, 85 when the name is empty or the file cannot be
// opened. "OV1027" gives text 139, formatted with the host's release text,
// product name and product text, when the host reports product code 3.
std::u16string dwgVersionText(const std::u16string& path);

}  // namespace bundler
