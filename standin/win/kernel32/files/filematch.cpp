/*
 * Decides whether a name fits a Windows wildcard pattern. matchesPattern first rewrites the
 * pattern so that the meaning of each wildcard no longer depends on its neighbour, then Matcher
 * compares name and expression by recursion from the front. Results are remembered per pair of
 * positions, which keeps patterns with many stars from taking exponential time.
 */
#include "standin/win/kernel32/files/filematch.h"

#include <string>
#include <vector>

#include "standin/common/text.h"

namespace standin::win {
namespace {

// The pattern in the file system's own form, where the wildcards that stop at
// dots are characters of their own.
enum : char16_t { kAny = 1, kOne, kUpToLastDot, kOneOrNoneBeforeDot, kDotOrEnd };

// Looks one character ahead to choose the form. "*.*" becomes kUpToLastDot, kDotOrEnd, kAny, which
// matches "readme": the first takes the whole name, the second accepts its end and the third takes
// nothing.
std::u16string toExpression(std::u16string_view pattern) {
  std::u16string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    char16_t next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
    if (c == u'?') {
      out += kOneOrNoneBeforeDot;
    } else if (c == u'*') {
      out += next == u'.' ? kUpToLastDot : kAny;
    } else if (c == u'.' && (next == 0 || next == u'*' || next == u'?')) {
      out += kDotOrEnd;
    } else {
      out += c;
    }
  }
  return out;
}

// Holds views only, so the name and the expression must outlive it.
class Matcher {
 public:
  Matcher(std::u16string_view name, std::u16string_view expression)
      : name_(name),
        expr_(expression),
        lastDot_(name.rfind(u'.')),
        memo_((name.size() + 1) * (expression.size() + 1), 0) {}

  bool match(size_t e, size_t n) {
    // One row for each expression position, with an extra row and column because both positions
    // may stand at the end.
    char& seen = memo_[e * (name_.size() + 1) + n];
    if (seen != 0) return seen == 1;
    bool result = compute(e, n);
    seen = result ? 1 : 2;
    return result;
  }

 private:
  bool compute(size_t e, size_t n) {
    if (e == expr_.size()) return n == name_.size();
    bool more = n < name_.size();
    switch (expr_[e]) {
      case kAny:
        return match(e + 1, n) || (more && match(e, n + 1));
      case kUpToLastDot:
        // The run may stop at the last dot but not consume it: in "a.b.c" it takes at most "a.b".
        // Without a dot lastDot_ is npos, which no position equals, so the run can reach the end.
        return match(e + 1, n) || (more && n != lastDot_ && match(e, n + 1));
      case kOneOrNoneBeforeDot:
        if (!more || name_[n] == u'.') return match(e + 1, n);
        return match(e + 1, n + 1);
      case kDotOrEnd:
        if (!more) return match(e + 1, n);
        return name_[n] == u'.' && match(e + 1, n + 1);
      default:
        return more && foldUpper(name_[n]) == foldUpper(expr_[e]) && match(e + 1, n + 1);
    }
  }

  std::u16string_view name_;
  std::u16string_view expr_;
  size_t lastDot_;
  std::vector<char> memo_;  // 0 unknown, 1 matches, 2 does not
};

}  // namespace

bool matchesPattern(std::u16string_view name, std::u16string_view pattern) {
  std::u16string expression = toExpression(pattern);
  return Matcher(name, expression).match(0, 0);
}

bool hasWildcards(std::u16string_view text) { return text.find_first_of(u"*?") != std::u16string_view::npos; }

}  // namespace standin::win
