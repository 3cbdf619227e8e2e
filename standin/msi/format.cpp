/*
 * Expands a record's template in one pass from left to right, appending field text straight to the
 * output, so brackets inside a field's value are not expanded in turn.
 */
#include "standin/msi/format.h"

namespace standin::msi {
namespace {

std::u16string fieldText(const RecordObject& record, size_t index) {
  return index < record.fields.size() && record.fields[index] ? *record.fields[index] : std::u16string();
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::u16string formatRecord(const RecordObject& record) {
  const std::u16string pattern = fieldText(record, 0);
  if (pattern.empty()) return fieldText(record, 1);
  std::u16string text;
  size_t i = 0;
  while (i < pattern.size()) {
    if (pattern[i] == u'[') {
      size_t end = i + 1;
      size_t index = 0;
      for (; end < pattern.size() && isDigit(pattern[end]); ++end) {
        // Once index exceeds the field count it stops growing while the digits are still consumed,
        // so a long number can't wrap round to a valid field: with two fields, "[999]" stays at 9.
        if (index <= record.fields.size()) index = index * 10 + (pattern[end] - u'0');
      }
      if (end > i + 1 && end < pattern.size() && pattern[end] == u']') {
        text += fieldText(record, index);
        i = end + 1;
        continue;
      }
    }
    text += pattern[i++];
  }
  return text;
}

}  // namespace standin::msi
