/*
 * Turns the argument list into the fields of IndexerArgs in one pass from left to right. Each
 * argument must spell a known option; the first four take the next argument as their value, the
 * others are plain switches. The pass stops at the first error, and fields filled up to then keep
 * their values, so a caller should use them only after true.
 */
#include "pointcloud/scanfuse/commandline.h"

#include <array>

#include "win/fileapi.h"
#include "win/wstring.h"

namespace Orvane::PointCloudEngine {
namespace {

// The order matters twice: it indexes kSpellings, and the options up to kInput are the ones that
// take a value.
enum Option { kSemaphore, kCodecFolder, kOutput, kInput, kRgb, kIntensity, kNormal, kCustom, kOptionCount };

// The two spellings of each option, compared ignoring case.
constexpr std::array<std::array<const WCHAR*, 2>, kOptionCount> kSpellings = {{
    {u"-g", u"/g"},
    {u"-p", u"/p"},
    {u"-o", u"/o"},
    {u"-i", u"/i"},
    {u"/RGB", u"-RGB"},
    {u"/Intensity", u"-Intensity"},
    {u"/Normal", u"-Normal"},
    {u"/Custom", u"-Custom"},
}};

int optionOf(const std::u16string& argument) {
  for (int option = 0; option < kOptionCount; ++option) {
    for (const WCHAR* spelling : kSpellings[option]) {
      if (_wcsicmp(argument.c_str(), spelling) == 0) return option;
    }
  }
  return -1;
}

bool exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

uint32_t IndexerArgs::attributeMask() const {
  // RGB, normal and custom together give 1 + 4 + 8 = 13.
  return (rgb ? 1u : 0u) | (intensity ? 2u : 0u) | (normal ? 4u : 0u) | (custom ? 8u : 0u);
}

bool parseCommandLine(IndexerArgs& args) {
  const auto& list = args.arguments;
  if (list.empty()) return false;
  for (size_t i = 0; i < list.size(); ++i) {
    int option = optionOf(list[i]);
    if (option < 0) return false;
    if (option <= kInput) {
      // Null for -i, the one valued option that may be repeated.
      bool* seen = option == kSemaphore     ? &args.semaphoreSeen
                   : option == kCodecFolder ? &args.codecFolderSeen
                   : option == kOutput      ? &args.outputSeen
                                            : nullptr;
      if (seen && *seen) return false;
      // A value that spells an option counts as missing, so in "-i -o x.pcg" the -o is not taken
      // as an input path.
      if (i + 1 >= list.size() || optionOf(list[i + 1]) >= 0) return false;
      const std::u16string& value = list[++i];
      switch (option) {
        case kSemaphore:
          args.semaphoreName = value;
          break;
        case kCodecFolder:
          if (!exists(value)) return false;
          args.codecFolder = value;
          break;
        case kOutput:
          args.outputPath = value;
          break;
        case kInput: {
          if (!exists(value)) return false;
          bool duplicate = false;
          // Compares the text only: two different spellings of one path, such as relative and
          // absolute, stay two inputs.
          for (const auto& input : args.inputs) duplicate = duplicate || _wcsicmp(input.c_str(), value.c_str()) == 0;
          if (!duplicate) args.inputs.push_back(value);
          ++args.inputOptions;
          break;
        }
      }
      if (seen) *seen = true;
      continue;
    }
    if (option == kRgb) args.rgb = 1;
    if (option == kIntensity) args.intensity = 1;
    if (option == kNormal) args.normal = 1;
    if (option == kCustom) args.custom = 1;
  }
  return args.inputOptions > 0 && args.outputSeen;
}

}  // namespace Orvane::PointCloudEngine
