/*
 * Checks the path, file and string functions of win/shlwapi.h against tables of inputs and
 * expected results. A test walks its rows, attaches the row's text to failure messages and
 * compares results, with returned pointers turned into offsets and UTF-16 text into UTF-8 so that
 * a mismatch can be read. Functions that edit or fill a buffer get a fresh PathBuffer per row, and
 * a preset such as "junk" or "keep" shows whether the destination was written. The file tests run
 * in a fixture that builds a temporary folder, maps it as a drive and a share, and removes it
 * afterwards.
 */
#include "win/shlwapi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "standin/common/text.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/testing.h"
#include "win/errors.h"

namespace {

// Null becomes the text "(null)", so a trace can be built from rows whose argument is absent.
// Pointers pick this overload, while std::u16string converts to the view overload below.
std::string u8(const WCHAR* text) { return text == nullptr ? "(null)" : standin::toUtf8(text); }
std::string u8(std::u16string_view text) { return standin::toUtf8(text); }

// A caller's MAX_PATH buffer holding the text.
struct PathBuffer {
  // Left uninitialised apart from what the constructor writes, so nothing beyond the terminator
  // may be relied on.
  WCHAR text[MAX_PATH];
  // The text must be shorter than MAX_PATH, 259 characters at most, because nothing here checks
  // the size. Longer inputs are passed to the functions straight from a std::u16string instead.
  explicit PathBuffer(std::u16string_view s = u"") {
    s.copy(text, s.size());
    // string_view::copy writes no terminator, so it is added by hand.
    text[s.size()] = 0;
  }
  // Reads up to the first terminator, so a path that was cut short compares as the shortened text
  // even though its old tail is still in the buffer.
  std::string str() const { return u8(text); }
};

// Offset of a pointer into text; -1 for null.
long offsetIn(const WCHAR* text, const WCHAR* p) { return p == nullptr ? -1 : static_cast<long>(p - text); }

// Keeps null and empty apart: nullopt gives a null pointer, u"" a pointer to an empty string. The
// pointer belongs to the optional's string and is valid only as long as that row is.
const WCHAR* orNull(const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// Questions about the text

TEST(ShellPathQuery, ClassifiesRelativeRootUncAndUrlPaths) {
  // The four answers are independent, so a row may be neither relative nor root. "C:" is one: its
  // colon at index 1 makes it not relative, but a drive root also needs the backslash. A URL
  // counts as relative, since it has neither a leading backslash nor a colon at index 1.
  // "\\server\share\" stops being a root because of its third separator after the leading pair.
  struct Case {
    std::u16string path;
    BOOL relative, root, unc, url;
  } cases[] = {
      {u"", TRUE, FALSE, FALSE, FALSE},
      {u"a\\b", TRUE, FALSE, FALSE, FALSE},
      {u".\\a", TRUE, FALSE, FALSE, FALSE},
      {u"\\a", FALSE, FALSE, FALSE, FALSE},
      {u"\\", FALSE, TRUE, FALSE, FALSE},
      {u"C:\\", FALSE, TRUE, FALSE, FALSE},
      {u"C:\\a", FALSE, FALSE, FALSE, FALSE},
      {u"C:", FALSE, FALSE, FALSE, FALSE},
      {u"C:a", FALSE, FALSE, FALSE, FALSE},
      {u"\\\\server", FALSE, TRUE, TRUE, FALSE},
      {u"\\\\server\\share", FALSE, TRUE, TRUE, FALSE},
      {u"\\\\server\\share\\", FALSE, FALSE, TRUE, FALSE},
      {u"\\\\server\\share\\a", FALSE, FALSE, TRUE, FALSE},
      {u"http://host/a.htm", TRUE, FALSE, FALSE, TRUE},
      {u"file:///C:/a.dwg", TRUE, FALSE, FALSE, TRUE},
      {u"https:", TRUE, FALSE, FALSE, TRUE},
      {u"x-y.z+w:data", TRUE, FALSE, FALSE, TRUE},
      {u"a b:c", TRUE, FALSE, FALSE, FALSE},
      {u":x", TRUE, FALSE, FALSE, FALSE},
      {u"www.example.com", TRUE, FALSE, FALSE, FALSE},
  };
  for (const auto& c : cases) {
    // The assertions sit in a loop and fail at the same place for each row, so the trace is what
    // tells which path was being checked.
    SCOPED_TRACE(u8(c.path));
    EXPECT_EQ(PathIsRelativeW(c.path.c_str()), c.relative);
    EXPECT_EQ(PathIsRootW(c.path.c_str()), c.root);
    EXPECT_EQ(PathIsUNCW(c.path.c_str()), c.unc);
    EXPECT_EQ(PathIsURLW(c.path.c_str()), c.url);
  }
}

TEST(ShellPathQuery, FindsFileNameExtensionAndNextComponent) {
  // In "C:\a\b.txt" the name starts at 5, after the backslash at 4, the extension at the dot at 6,
  // and the next component at 3, after the first backslash. In "C:\" no separator is followed by a
  // name, so the file name is the whole path at 0. In "\\server\share" the doubled backslash
  // counts as one, giving 2.
  struct Case {
    std::u16string path;
    long name, extension, next;  // offsets; -1 is null
  } cases[] = {
      {u"C:\\a\\b.txt", 5, 6, 3},
      {u"C:\\a.b\\c", 7, 8, 3},        // a dot in a folder name is no extension
      {u"C:\\a\\.profile", 5, 5, 3},   // a leading-dot name is all extension
      {u"C:\\a\\b.tar.gz", 5, 10, 3},  // the last dot counts
      {u"C:\\a\\b.", 5, 6, 3},
      {u"C:\\a\\b\\", 5, 7, 3},  // a trailing backslash stays with the name
      {u"a.b c", 0, 5, 5},       // a space ends an extension
      {u"C:\\", 0, 3, 3},
      {u"C:file.txt", 2, 6, 10},
      {u"\\\\server\\share", 9, 14, 2},
      {u"a/b.c", 2, 3, 5},
      {u"file", 0, 4, 4},
      {u"", 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.path));
    const WCHAR* p = c.path.c_str();
    EXPECT_EQ(offsetIn(p, PathFindFileNameW(p)), c.name);
    // A path without an extension yields its terminator, not null, so "file" expects 4. Callers
    // can therefore write or append at the returned place directly.
    EXPECT_EQ(offsetIn(p, PathFindExtensionW(p)), c.extension);
    EXPECT_EQ(offsetIn(p, PathFindNextComponentW(p)), c.next);
  }
}

TEST(ShellPathQuery, SkipsRootsAndReadsDriveNumbers) {
  // For "\\srv\share\a" the separator after the share is at 11, so the rest starts at 12; without
  // that separator there is no root to skip and the result is null. "1:\" separates the two
  // functions: skipping a root checks only the colon and backslash, while a drive number also
  // needs a letter.
  struct Case {
    std::u16string path;
    long afterRoot;  // -1 is null
    int drive;
  } cases[] = {
      {u"C:\\a", 3, 2},
      {u"c:\\", 3, 2},
      {u"C:a", -1, 2},
      {u"z:", -1, 25},
      {u"\\\\srv\\share\\a", 12, -1},
      {u"\\\\srv\\share", -1, -1},
      {u"\\a", -1, -1},
      {u"a", -1, -1},
      {u"1:\\", 3, -1},
      {u"", -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.path));
    EXPECT_EQ(offsetIn(c.path.c_str(), PathSkipRootW(c.path.c_str())), c.afterRoot);
    EXPECT_EQ(PathGetDriveNumberW(c.path.c_str()), c.drive);
  }
  // The four characters of the "\\?\" prefix are stepped over before the letter is read, and D is
  // the fourth drive counting from 0.
  EXPECT_EQ(PathGetDriveNumberW(u"\\\\?\\D:\\x"), 3);
}

TEST(ShellPathQuery, BuildsRootsOfDriveNumbers) {
  // The third buffer starts with text so that a refused drive number can be seen to leave it
  // alone.
  PathBuffer a, z, bad(u"keep");
  EXPECT_EQ(PathBuildRootW(a.text, 0), a.text);
  EXPECT_EQ(a.str(), "A:\\");
  PathBuildRootW(z.text, 25);
  EXPECT_EQ(z.str(), "Z:\\");
  // The buffer is returned even when the number is outside 0 to 25, so the return value does not
  // tell success from refusal; only the text does.
  EXPECT_EQ(PathBuildRootW(bad.text, 26), bad.text);
  PathBuildRootW(bad.text, -1);
  EXPECT_EQ(bad.str(), "keep");
}

// ---------------------------------------------------------------------------
// Editing in place

TEST(ShellPathEdit, RemovesFileSpecDownToTheRoot) {
  // One call removes one step. "C:\a\" loses just its trailing backslash, and "C:\a" is cut at
  // index 3, behind the root's backslash. FALSE means the cut position was already the end, as in
  // "C:\". Leading backslashes are stepped over first, so "\\srv" shrinks to "\\" and no further.
  struct Case {
    std::u16string in;
    std::u16string out;
    BOOL changed;
  } cases[] = {
      {u"C:\\a\\b.txt", u"C:\\a", TRUE},
      {u"C:\\a\\", u"C:\\a", TRUE},
      {u"C:\\a", u"C:\\", TRUE},
      {u"C:\\", u"C:\\", FALSE},
      {u"C:a", u"C:", TRUE},
      {u"C:", u"C:", FALSE},
      {u"\\a", u"\\", TRUE},
      {u"\\", u"\\", FALSE},
      {u"\\\\srv\\share", u"\\\\srv", TRUE},
      {u"\\\\srv", u"\\\\", TRUE},
      {u"a\\b", u"a", TRUE},
      {u"a", u"", TRUE},
      {u"", u"", FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.in));
    // The function edits its argument, so it works on a copy and the row keeps the original for
    // the trace.
    PathBuffer b(c.in);
    EXPECT_EQ(PathRemoveFileSpecW(b.text), c.changed);
    EXPECT_EQ(b.str(), u8(c.out));
  }
}

TEST(ShellPathEdit, StripsToRootOrToFileName) {
  // Stripping to the root removes file specs until PathIsRootW agrees: "C:\a\b.txt" becomes
  // "C:\a", then "C:\". Without a root it goes on until nothing more can be cut, so "a\b" ends
  // empty and "C:a" ends as "C:", both with FALSE.
  struct Case {
    std::u16string in;
    std::u16string root;
    BOOL hasRoot;
    std::u16string name;
  } cases[] = {
      {u"C:\\a\\b.txt", u"C:\\", TRUE, u"b.txt"},
      {u"\\\\srv\\share\\a\\b", u"\\\\srv\\share", TRUE, u"b"},
      {u"\\a\\b", u"\\", TRUE, u"b"},
      {u"C:\\a\\b\\", u"C:\\", TRUE, u"b\\"},
      {u"a\\b", u"", FALSE, u"b"},
      {u"C:a", u"C:", FALSE, u"a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.in));
    // Both functions edit in place, so each needs its own copy of the input.
    PathBuffer root(c.in), name(c.in);
    EXPECT_EQ(PathStripToRootW(root.text), c.hasRoot);
    // Checked for FALSE rows too, because a failed call has already shortened the path and does
    // not restore it.
    EXPECT_EQ(root.str(), u8(c.root));
    PathStripPathW(name.text);
    EXPECT_EQ(name.str(), u8(c.name));
  }
}

TEST(ShellPathEdit, RemovesAndAddsTrailingBackslash) {
  // Only one backslash goes per call, so "a\\" with its two trailing backslashes keeps one. For an
  // empty path the returned pointer is the start of the buffer, offset 0.
  struct Removal {
    std::u16string in;
    std::u16string out;
    long returned;
  } removals[] = {
      {u"C:\\a\\", u"C:\\a", 4},  // the terminator that replaced it
      {u"C:\\a", u"C:\\a", 3},    // else the last character
      {u"C:\\", u"C:\\", 2},      // a root keeps it
      {u"\\", u"\\", 0},         {u"a\\\\", u"a\\", 2}, {u"", u"", 0},
  };
  for (const auto& c : removals) {
    SCOPED_TRACE(u8(c.in));
    PathBuffer b(c.in);
    EXPECT_EQ(offsetIn(b.text, PathRemoveBackslashW(b.text)), c.returned);
    EXPECT_EQ(b.str(), u8(c.out));
  }

  // The bounds follow from a buffer of 260: 258 characters plus a backslash put the terminator at
  // index 259, the last slot. With 259 characters a backslash would push the terminator out, so
  // the result is null, unless the path already ends in one and nothing needs writing. An empty
  // path stays empty and does not become the root "\".
  struct Addition {
    std::u16string in;
    std::u16string out;
    long returned;
  } additions[] = {
      {u"C:\\a", u"C:\\a\\", 5},
      {u"C:\\a\\", u"C:\\a\\", 5},
      {u"", u"", 0},
      {std::u16string(258, u'a'), std::u16string(258, u'a') + u"\\", 259},
      {std::u16string(259, u'a'), std::u16string(259, u'a'), -1},  // no room
      {std::u16string(258, u'a') + u"\\", std::u16string(258, u'a') + u"\\", 259},
  };
  for (const auto& c : additions) {
    // Traces the length, since the long rows differ by a single character and would be hard to
    // tell apart as text.
    SCOPED_TRACE(c.in.size());
    PathBuffer b(c.in);
    EXPECT_EQ(offsetIn(b.text, PathAddBackslashW(b.text)), c.returned);
    EXPECT_EQ(b.str(), u8(c.out));
  }
}

TEST(ShellPathEdit, RemovesRenamesAndAddsExtensions) {
  // A lone dot is an extension, so "x." becomes "x" when removed and refuses an added one. In
  // ".profile" the whole name is the extension, and removing it leaves just the folder with its
  // backslash.
  struct Case {
    std::u16string in;
    std::u16string removed;
    std::u16string renamed;  // to ".bak"
    BOOL added;              // ".txt" added
    std::u16string afterAdd;
  } cases[] = {
      {u"C:\\a\\b.dwg", u"C:\\a\\b", u"C:\\a\\b.bak", FALSE, u"C:\\a\\b.dwg"},
      {u"C:\\a.b\\c", u"C:\\a.b\\c", u"C:\\a.b\\c.bak", TRUE, u"C:\\a.b\\c.txt"},
      {u"C:\\a\\.profile", u"C:\\a\\", u"C:\\a\\.bak", FALSE, u"C:\\a\\.profile"},
      {u"b.tar.gz", u"b.tar", u"b.tar.bak", FALSE, u"b.tar.gz"},
      {u"x.", u"x", u"x.bak", FALSE, u"x."},
      {u"", u"", u".bak", TRUE, u".txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.in));
    PathBuffer removed(c.in), renamed(c.in), added(c.in);
    PathRemoveExtensionW(removed.text);
    EXPECT_EQ(removed.str(), u8(c.removed));
    // Succeeds for rows without an extension as well: the extension is then found at the
    // terminator, and renaming turns into appending.
    EXPECT_TRUE(PathRenameExtensionW(renamed.text, u".bak"));
    EXPECT_EQ(renamed.str(), u8(c.renamed));
    EXPECT_EQ(PathAddExtensionW(added.text, u".txt"), c.added);
    EXPECT_EQ(added.str(), u8(c.afterAdd));
  }

  PathBuffer defaulted(u"C:\\tools\\run");
  EXPECT_TRUE(PathAddExtensionW(defaulted.text, nullptr));
  EXPECT_EQ(defaulted.str(), "C:\\tools\\run.exe");
  PathBuffer emptyExt(u"run");
  EXPECT_TRUE(PathAddExtensionW(emptyExt.text, u""));
  EXPECT_EQ(emptyExt.str(), "run.exe");
}

TEST(ShellPathEdit, ExtensionsThatDoNotFitChangeNothing) {
  // Chosen so that a four-character extension gives 259, the longest path that fits with its
  // terminator.
  const std::u16string stem = u"C:\\" + std::u16string(252, u'n');  // 255 characters
  PathBuffer renamed(stem + u".dwg");
  EXPECT_TRUE(PathRenameExtensionW(renamed.text, u".bak"));
  // 255 + 7 = 262 does not fit. The length is tested before anything is copied, so the ".bak" from
  // the previous call must survive.
  EXPECT_FALSE(PathRenameExtensionW(renamed.text, u".backup"));
  EXPECT_EQ(renamed.str(), u8(stem + u".bak"));

  PathBuffer added(stem);
  // One character too many: 255 + 5 = 260 reaches MAX_PATH.
  EXPECT_FALSE(PathAddExtensionW(added.text, u".dwgx"));
  EXPECT_EQ(added.str(), u8(stem));
  // Works on the same buffer, which also proves that the refused call left no part of its
  // extension behind; otherwise this one would be refused as well.
  EXPECT_TRUE(PathAddExtensionW(added.text, u".dwg"));
  EXPECT_EQ(added.str(), u8(stem + u".dwg"));
}

TEST(ShellPathEdit, QuotesPathsWithSpacesAndUnquotesThem) {
  // Quoting looks only for a space, not for existing quotes, so an already quoted path with a
  // space gets a second pair. Unquoting takes off one pair and needs both ends: a quote on one
  // side only is left in place with FALSE.
  struct Case {
    std::u16string in;
    BOOL quoted;
    std::u16string afterQuote;
    BOOL unquoted;
    std::u16string afterUnquote;
  } cases[] = {
      {u"C:\\a b\\c", TRUE, u"\"C:\\a b\\c\"", FALSE, u"C:\\a b\\c"},
      {u"C:\\ab", FALSE, u"C:\\ab", FALSE, u"C:\\ab"},
      {u"\"C:\\a b\"", TRUE, u"\"\"C:\\a b\"\"", TRUE, u"C:\\a b"},
      {u"\"C:\\ab\"", FALSE, u"\"C:\\ab\"", TRUE, u"C:\\ab"},
      {u"\"C:\\ab", FALSE, u"\"C:\\ab", FALSE, u"\"C:\\ab"},
      {u"C:\\ab\"", FALSE, u"C:\\ab\"", FALSE, u"C:\\ab\""},
      {u"", FALSE, u"", FALSE, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.in));
    PathBuffer quoted(c.in), unquoted(c.in);
    EXPECT_EQ(PathQuoteSpacesW(quoted.text), c.quoted);
    EXPECT_EQ(quoted.str(), u8(c.afterQuote));
    EXPECT_EQ(PathUnquoteSpacesW(unquoted.text), c.unquoted);
    EXPECT_EQ(unquoted.str(), u8(c.afterUnquote));
  }

  // The limit counts both quotes and the terminator: 256 + 3 = 259 is accepted, while one more
  // letter gives 260 and is refused with the text unchanged.
  const std::u16string fits = u"a " + std::u16string(254, u'b');  // 256 + 2 quotes
  PathBuffer ok(fits);
  EXPECT_TRUE(PathQuoteSpacesW(ok.text));
  EXPECT_EQ(ok.str(), "\"" + u8(fits) + "\"");
  PathBuffer tooLong(fits + u"b");
  EXPECT_FALSE(PathQuoteSpacesW(tooLong.text));
  EXPECT_EQ(tooLong.str(), u8(fits + u"b"));
}

// ---------------------------------------------------------------------------
// Canonicalising and combining

TEST(ShellPathCombine, CanonicalizesDotsAndKeepsRoots) {
  // Only the backslash separates components here, so "one/." is a single name that a following
  // ".." removes whole. A ".." at the root is dropped, as in "C:\..\..\x". For UNC paths the share
  // can be climbed out of but the server cannot: "\\server\share\..\x" gives "\\server\x". An
  // empty path becomes "\" and a bare "C:" gains its backslash.
  struct Case {
    std::u16string in;
    std::u16string out;
  } cases[] = {
      {u"C:\\a\\..\\b", u"C:\\b"},
      {u"C:\\a\\.\\b", u"C:\\a\\b"},
      {u"C:\\one\\.\\..\\two\\three\\..", u"C:\\two"},
      {u"A:\\name_1\\.\\name_2\\.\\name_3\\..\\name_4\\..", u"A:\\name_1\\name_2"},
      {u"C:\\a\\b\\..\\", u"C:\\a\\"},
      {u"C:\\a\\..\\", u"C:\\"},
      {u"C:\\..", u"C:\\"},
      {u"C:\\a\\b\\..\\..\\..", u"C:\\"},
      {u"C:\\..\\..\\x", u"C:\\x"},
      {u"\\..\\a", u"\\a"},
      {u"\\\\server\\share\\a\\..\\b", u"\\\\server\\share\\b"},
      {u"\\\\server\\share\\..\\x", u"\\\\server\\x"},
      {u"\\\\server\\..\\x", u"\\\\server\\x"},
      {u"C:\\a.\\b", u"C:\\a.\\b"},
      {u"C:\\a\\\\b", u"C:\\a\\\\b"},
      {u"C:\\one/two/three\\four/five\\six", u"C:\\one/two/three\\four/five\\six"},
      {u"C:\\one/.\\..\\two/three\\..\\four/.five", u"C:\\four/.five"},
      {u".\\a", u"a"},
      {u"one\\two", u"one\\two"},
      {u"C:", u"C:\\"},
      {u" ", u" "},
      {u"", u"\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.in));
    // The old content must be gone afterwards, also for results shorter than it.
    PathBuffer out(u"junk");
    EXPECT_TRUE(PathCanonicalizeW(out.text, c.in.c_str()));
    EXPECT_EQ(out.str(), u8(c.out));
  }
}

TEST(ShellPathCombine, CanonicalizeRefusesNullAndOverlongInput) {
  PathBuffer out(u"junk");
  // Cleared before each call so that the code read afterwards cannot be left over from the one
  // before.
  SetLastError(0);
  EXPECT_FALSE(PathCanonicalizeW(out.text, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(PathCanonicalizeW(nullptr, u"C:\\"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // At 263 characters this is too long for a PathBuffer, so it is passed from the string itself.
  const std::u16string tooLong = u"C:\\" + std::u16string(MAX_PATH, u'a');
  PathBuffer dest(u"junk");
  EXPECT_FALSE(PathCanonicalizeW(dest.text, tooLong.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  // A refused overlong source empties the destination; the caller does not get its old text back.
  EXPECT_EQ(dest.str(), "");
}

TEST(ShellPathCombine, CombinesFolderAndFile) {
  // The parts are optional because null and empty are distinct arguments. With one part null, the
  // other is still canonicalised on its own, so "C:\a\..\b" gives "C:\b". A file with a drive,
  // even the rootless "D:b", replaces the folder entirely.
  struct Case {
    std::optional<std::u16string> dir, file;
    std::u16string out;
  } cases[] = {
      {u"C:\\a", u"b.txt", u"C:\\a\\b.txt"},
      {u"C:\\a\\", u"b.txt", u"C:\\a\\b.txt"},
      {u"C:", u"One\\Two\\Three", u"C:\\One\\Two\\Three"},
      {u"C:\\a\\b", u"..\\c.txt", u"C:\\a\\c.txt"},
      {u"C:\\a", u".\\sub\\.\\x", u"C:\\a\\sub\\x"},
      {u"C:\\a\\b", u"\\c", u"C:\\c"},  // a rooted file goes on the folder's drive
      {u"\\\\srv\\share\\a", u"\\b", u"\\\\srv\\share\\b"},
      {u"C:\\a", u"D:\\b", u"D:\\b"},  // an absolute file wins
      {u"C:\\a", u"D:b", u"D:b"},
      {u"C:\\a", u"\\\\srv\\share\\x", u"\\\\srv\\share\\x"},
      {u"C:\\", u"one/two", u"C:\\one/two"},
      {u"C:\\a", u"", u"C:\\a"},
      {u"C:\\a\\..\\b", std::nullopt, u"C:\\b"},
      {std::nullopt, u"C:\\x\\..\\y", u"C:\\y"},
      {u"", u"a\\b", u"a\\b"},
      {u"", u"", u"\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(orNull(c.dir)) + " + " + u8(orNull(c.file)));
    PathBuffer out(u"junk");
    // Success is reported by returning the destination pointer itself, not a new buffer.
    EXPECT_EQ(PathCombineW(out.text, orNull(c.dir), orNull(c.file)), out.text);
    EXPECT_EQ(out.str(), u8(c.out));
  }
}

TEST(ShellPathCombine, CombinationThatDoesNotFitGivesNullAndEmptyDest) {
  const std::u16string half(150, u'h');
  const std::u16string tooLong(MAX_PATH + 10, u'a');
  // The third row joins two parts that fit by themselves: 3 + 150 + 1 + 150 = 304 characters is
  // too much only once they are combined. The last row has nothing to combine.
  struct Case {
    std::optional<std::u16string> dir, file;
  } cases[] = {
      {u"C:\\", tooLong},
      {tooLong, u"one\\two"},
      {u"C:\\" + half, half},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // The size of the folder's text is enough to tell the rows apart: 3, 270, 153, and 6 for
    // "(null)".
    SCOPED_TRACE(u8(orNull(c.dir)).size());
    PathBuffer out(u"junk");
    EXPECT_EQ(PathCombineW(out.text, orNull(c.dir), orNull(c.file)), nullptr);
    EXPECT_EQ(out.str(), "");
  }
  EXPECT_EQ(PathCombineW(nullptr, u"C:\\", u"a"), nullptr);
}

TEST(ShellPathCombine, AppendsWithOneBackslash) {
  // Unlike combining, a single leading backslash does not send the addition to the drive's root:
  // "C:\a" with "\b" gives "C:\a\b", where PathCombineW gives "C:\b". A drive path or a "\\server"
  // path still replaces the folder.
  struct Case {
    std::u16string path, more, out;
  } cases[] = {
      {u"C:\\a", u"b", u"C:\\a\\b"},
      {u"C:\\a\\", u"b", u"C:\\a\\b"},
      {u"C:\\a", u"\\b", u"C:\\a\\b"},  // leading backslashes are dropped
      {u"C:\\Host", u"\\Plugins\\*.*", u"C:\\Host\\Plugins\\*.*"},
      {u"D:\\dest", u".\\sub\\dir", u"D:\\dest\\sub\\dir"},
      {u"C:\\a\\b", u"..\\c", u"C:\\a\\c"},
      {u"C:\\a", u"D:\\x", u"D:\\x"},
      {u"C:\\a", u"\\\\srv\\s\\x", u"\\\\srv\\s\\x"},
      {u"", u"a", u"a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.path) + " + " + u8(c.more));
    PathBuffer b(c.path);
    EXPECT_TRUE(PathAppendW(b.text, c.more.c_str()));
    EXPECT_EQ(b.str(), u8(c.out));
  }
}

TEST(ShellPathCombine, AppendRefusesNullAndOverlongResults) {
  PathBuffer keep(u"C:\\a");
  // A null addition is refused before the buffer is touched, in contrast to the overlong one
  // further down, which loses its content.
  EXPECT_FALSE(PathAppendW(keep.text, nullptr));
  EXPECT_EQ(keep.str(), "C:\\a");
  EXPECT_FALSE(PathAppendW(nullptr, u"b"));

  // 203 characters, a backslash and 100 more make 304, although each part is short enough alone.
  PathBuffer full(u"C:\\" + std::u16string(200, u'f'));
  EXPECT_FALSE(PathAppendW(full.text, std::u16string(100, u'g').c_str()));
  EXPECT_EQ(full.str(), "");  // the combination empties its destination
}

// ---------------------------------------------------------------------------
// Prefixes and relative paths

TEST(ShellPathRelative, CommonPrefixComparesComponentsWithoutCase) {
  // A match counts only where both paths end a component together. "C:\a\bc" and "C:\a\b" agree up
  // to index 6, but only the second ends there, so the length stays 4. "C:\a" and "C:\b" share
  // just "C:", which is widened to 3 to keep the root's backslash.
  struct Case {
    std::u16string a, b;
    int length;
    std::u16string prefix;
  } cases[] = {
      {u"C:\\a\\b", u"c:\\A\\B\\c", 6, u"C:\\a\\b"},
      {u"C:\\a\\bc", u"C:\\a\\b", 4, u"C:\\a"},
      {u"C:\\a", u"C:\\b", 3, u"C:\\"},
      {u"C:\\a\\b\\", u"C:\\a\\b", 6, u"C:\\a\\b"},
      {u"C:\\a", u"D:\\a", 0, u""},
      {u"\\\\srv\\share\\a", u"\\\\SRV\\share\\b", 11, u"\\\\srv\\share"},
      {u"\\\\srv\\a", u"\\\\srv\\b", 5, u"\\\\srv"},
      {u"\\\\s1\\x", u"\\\\s2\\x", 0, u""},
      {u"\\\\srv\\a", u"C:\\srv", 0, u""},
      {u"a\\b", u"a\\c", 1, u"a"},
      {u"abc", u"abd", 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.a) + " | " + u8(c.b));
    PathBuffer out(u"junk");
    EXPECT_EQ(PathCommonPrefixW(c.a.c_str(), c.b.c_str(), out.text), c.length);
    // The prefix is copied from the first path, so its spelling wins where the two differ in case.
    EXPECT_EQ(out.str(), u8(c.prefix));
    // Asking for the length alone must give the same number.
    EXPECT_EQ(PathCommonPrefixW(c.a.c_str(), c.b.c_str(), nullptr), c.length);
  }
  PathBuffer out(u"junk");
  EXPECT_EQ(PathCommonPrefixW(nullptr, u"C:\\", out.text), 0);
  // The output is emptied before the inputs are checked, so null input clears it too.
  EXPECT_EQ(out.str(), "");
}

TEST(ShellPathRelative, PrefixAndSameRootFollowTheCommonPrefix) {
  // "C:\a" is no prefix of "C:\ab": they share 3 characters, not 4, yet the root of length 3 is
  // common. For "\\srv\sh\" the root counts 9 characters with its last backslash, while the common
  // prefix may stop at 8, which the comparison allows for. With another share only 5 are common,
  // so the roots differ.
  struct Case {
    std::u16string a, b;
    BOOL aIsPrefixOfB, sameRoot;
  } cases[] = {
      {u"C:\\", u"C:\\a", TRUE, TRUE},
      {u"c:\\a", u"C:\\A\\b", TRUE, TRUE},
      {u"C:\\a", u"C:\\ab", FALSE, TRUE},
      {u"C:\\a\\b", u"C:\\a", FALSE, TRUE},
      {u"C:\\a", u"D:\\a", FALSE, FALSE},
      {u"\\\\srv\\sh\\a", u"\\\\srv\\sh\\a\\x", TRUE, TRUE},
      {u"\\\\srv\\sh\\a", u"\\\\srv\\other\\a", FALSE, FALSE},
      {u"a\\b", u"a\\b\\c", TRUE, FALSE},  // no root at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.a) + " | " + u8(c.b));
    EXPECT_EQ(PathIsPrefixW(c.a.c_str(), c.b.c_str()), c.aIsPrefixOfB);
    EXPECT_EQ(PathIsSameRootW(c.a.c_str(), c.b.c_str()), c.sameRoot);
  }
  EXPECT_FALSE(PathIsPrefixW(nullptr, u"C:\\"));
  EXPECT_FALSE(PathIsSameRootW(u"C:\\", nullptr));
}

TEST(ShellPathRelative, RelativePathClimbsToTheCommonFolderAndDescends) {
  const DWORD dir = FILE_ATTRIBUTE_DIRECTORY;
  const DWORD file = FILE_ATTRIBUTE_NORMAL;
  // The attributes decide whether the last component is a folder or is dropped before comparing.
  // From folder "C:\a\b" to file "C:\a\c\d.txt", the folders share "C:\a"; the remaining "\b"
  // becomes "..", and "\c\d.txt" is appended from the full target. A start folder written with a
  // trailing backslash yields neither "." nor "..", so its result begins with the backslash.
  struct Case {
    std::u16string from;
    DWORD fromAttributes;
    std::u16string to;
    DWORD toAttributes;
    // Absent when the paths share nothing, such as different drives or servers.
    std::optional<std::u16string> out;
  } cases[] = {
      {u"C:\\a\\b", dir, u"C:\\a\\c\\d.txt", file, u"..\\c\\d.txt"},
      {u"C:\\a\\b.txt", file, u"C:\\a\\c.txt", file, u".\\c.txt"},
      {u"D:\\Proj", dir, u"D:\\Proj\\Sheets\\A1.dwg", dir, u".\\Sheets\\A1.dwg"},
      {u"D:\\Proj", dir, u"D:\\Common\\title.dwg", dir, u"..\\Common\\title.dwg"},
      {u"C:\\a\\b\\c", dir, u"C:\\x\\y.txt", file, u"..\\..\\..\\x\\y.txt"},
      {u"C:\\a\\b\\c", dir, u"C:\\a\\x", dir, u"..\\..\\x"},
      {u"C:\\a\\b", dir, u"C:\\a", dir, u".."},
      {u"C:\\a", dir, u"C:\\a", dir, u"."},
      {u"C:\\a\\f.txt", file, u"C:\\a\\b\\c\\g.txt", file, u".\\b\\c\\g.txt"},
      {u"C:\\", dir, u"C:\\a\\b.txt", file, u".\\a\\b.txt"},
      {u"C:\\a\\bc", dir, u"C:\\a\\b\\x", file, u"..\\b\\x"},
      {u"C:\\A\\B", dir, u"c:\\a\\b\\x.txt", file, u".\\x.txt"},
      {u"D:\\Proj\\", dir, u"D:\\Proj\\Sheets\\A1.dwg", dir, u"\\Sheets\\A1.dwg"},
      {u"\\\\srv\\sh\\a", dir, u"\\\\srv\\sh\\b\\f.txt", file, u"..\\b\\f.txt"},
      {u"a\\b", dir, u"a\\c\\f", file, u"..\\c\\f"},
      {u"D:\\Proj", dir, u"E:\\Other\\x.dwg", dir, std::nullopt},
      {u"\\\\srv\\sh\\a", dir, u"\\\\other\\sh\\a\\f", file, std::nullopt},
      {u"C:\\a", dir, u"\\\\srv\\sh\\a", dir, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.from) + " -> " + u8(c.to));
    PathBuffer out(u"junk");
    BOOL ok = PathRelativePathToW(out.text, c.from.c_str(), c.fromAttributes, c.to.c_str(), c.toAttributes);
    EXPECT_EQ(ok, c.out ? TRUE : FALSE);
    // After a failure the output must be empty, not "junk".
    EXPECT_EQ(out.str(), c.out ? u8(*c.out) : "");
  }
}

TEST(ShellPathRelative, RelativePathRefusesNullAndOverlongPaths) {
  PathBuffer out(u"keep");
  EXPECT_FALSE(PathRelativePathToW(out.text, nullptr, FILE_ATTRIBUTE_DIRECTORY, u"C:\\a", FILE_ATTRIBUTE_NORMAL));
  EXPECT_FALSE(PathRelativePathToW(out.text, u"C:\\a", FILE_ATTRIBUTE_DIRECTORY, nullptr, FILE_ATTRIBUTE_NORMAL));
  // Null arguments are refused before the output is cleared, so the old text stays; the overlong
  // input below is refused only after clearing.
  EXPECT_EQ(out.str(), "keep");
  EXPECT_FALSE(PathRelativePathToW(nullptr, u"C:\\a", FILE_ATTRIBUTE_DIRECTORY, u"C:\\b", FILE_ATTRIBUTE_NORMAL));

  const std::u16string longPath = u"C:\\" + std::u16string(MAX_PATH, u'l');
  EXPECT_FALSE(PathRelativePathToW(out.text, longPath.c_str(), FILE_ATTRIBUTE_DIRECTORY, u"C:\\b", 0));
  EXPECT_EQ(out.str(), "");

  // Each one-letter folder climbed costs three characters: 120 of them and a
  // long file name do not fit in MAX_PATH.
  std::u16string deep = u"C:";
  for (int i = 0; i < 120; ++i) deep += u"\\d";
  // The start has 242 characters and the target 103, so both pass the input check. Climbing takes
  // 359 and descending 101, and only this result of 460 characters is refused.
  const std::u16string target = u"C:\\" + std::u16string(100, u't');
  PathBuffer tooLong(u"keep");
  EXPECT_FALSE(PathRelativePathToW(tooLong.text, deep.c_str(), FILE_ATTRIBUTE_DIRECTORY, target.c_str(), 0));
  EXPECT_EQ(tooLong.str(), "");
}

// ---------------------------------------------------------------------------
// Wildcard specs

TEST(ShellPathMatch, MatchesWildcardListsWithoutCase) {
  // On a mismatch the matcher returns to the latest "*" and lets it take one more character: "a*c"
  // on "abbc" gives the star "b", then "bb", before "c" fits. The row of 200 letters guards
  // against trying each split of many stars, which would take practically forever. An empty spec
  // holds no mask and matches nothing.
  struct Case {
    std::u16string path, spec;
    BOOL match;
  } cases[] = {
      {u"plugin.dll", u"*.dll", TRUE},
      {u"PLUGIN.DLL", u"*.dll", TRUE},
      {u"C:\\Host\\Plugins\\a.dll", u"*.dll", TRUE},  // "*" spans folders too
      {u"a.dllx", u"*.dll", FALSE},
      {u"readme", u"*.*", TRUE},  // "*.*" alone matches names without a dot
      {u"a.txt", u"*.doc;*.txt", TRUE},
      {u"a.txt", u"*.doc; *.txt", TRUE},  // leading spaces of a spec are skipped
      {u"a.txt", u"*.doc;*.xls", FALSE},
      {u"abc", u"a?c", TRUE},
      {u"ac", u"a?c", FALSE},
      {u"abbc", u"a*c", TRUE},
      {u"abcd", u"a*c", FALSE},
      {u"a.b.c", u"*.c", TRUE},
      {u"ab", u"*a*b*", TRUE},
      {u"file.txt", u"FILE.TXT", TRUE},
      {u"", u"*", TRUE},
      {u"x", u"", FALSE},
      {std::u16string(200, u'a'), u"*a*a*a*a*a*a*a*a*a*a*b", FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.path) + " ~ " + u8(c.spec));
    EXPECT_EQ(PathMatchSpecW(c.path.c_str(), c.spec.c_str()), c.match);
  }
  EXPECT_FALSE(PathMatchSpecW(nullptr, u"*"));
  EXPECT_FALSE(PathMatchSpecW(u"a", nullptr));
}

// ---------------------------------------------------------------------------
// The file system

class ShellPathFiles : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so each one starts with a newly built tree and mappings.
  void SetUp() override {
    standin::win::test::resetPaths();
    // The process id keeps test processes running at the same time out of each other's folders.
    root = std::filesystem::temp_directory_path() / ("shellpath_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "Data" / "Sub");
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // test looks for it. Its mixed case gives the lookups without case something to differ from.
    std::ofstream(root / "Data" / "File.TXT") << "x";
    standin::win::test::mapDrive(u'D', root.string());
    // The share points one level deeper than the drive, so "\\server\share\file.txt" and
    // "D:\Data\File.TXT" reach the same file.
    standin::win::test::mapShare(u"server", u"share", (root / "Data").string());
    DWORD error = 0;
    // Relative rows such as "File.txt" are resolved from here, on the drive mapped above. If this
    // fails, the test body is skipped but TearDown still runs.
    ASSERT_TRUE(standin::win::setCurrentDirectory(u"D:\\Data", error)) << error;
  }
  void TearDown() override {
    standin::win::test::resetPaths();
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
};

TEST_F(ShellPathFiles, FindsFilesAndFoldersWithoutCase) {
  // The directory column holds the attribute value, because PathIsDirectoryW returns that and not
  // TRUE. A trailing separator is accepted after a folder but makes an existing file count as
  // missing.
  struct Case {
    std::u16string path;
    BOOL exists, directory;
  } cases[] = {
      {u"D:\\Data\\File.TXT", TRUE, FALSE},
      {u"d:\\data\\file.txt", TRUE, FALSE},
      {u"D:/Data/File.TXT", TRUE, FALSE},
      {u"D:\\Data", TRUE, FILE_ATTRIBUTE_DIRECTORY},
      {u"D:\\DATA\\sub\\", TRUE, FILE_ATTRIBUTE_DIRECTORY},
      {u"D:\\", TRUE, FILE_ATTRIBUTE_DIRECTORY},
      {u"File.txt", TRUE, FALSE},  // against the current directory
      {u"..\\Data\\Sub", TRUE, FILE_ATTRIBUTE_DIRECTORY},
      {u"\\\\server\\share\\file.txt", TRUE, FALSE},
      {u"\\\\server\\share", TRUE, FILE_ATTRIBUTE_DIRECTORY},
      {u"D:\\Data\\none.txt", FALSE, FALSE},
      {u"D:\\Data\\File.TXT\\", FALSE, FALSE},
      {u"D:\\Data\\*.txt", FALSE, FALSE},
      {u"Q:\\x", FALSE, FALSE},
      {u"", FALSE, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.path));
    EXPECT_EQ(PathFileExistsW(c.path.c_str()), c.exists);
    EXPECT_EQ(PathIsDirectoryW(c.path.c_str()), c.directory);
  }
  EXPECT_FALSE(PathFileExistsW(nullptr));
  EXPECT_FALSE(PathIsDirectoryW(nullptr));
}

TEST_F(ShellPathFiles, MissingPathsSetTheLastError) {
  // The parent folder decides between the two "not found" codes: "D:\Data" exists, so "none.txt"
  // is a missing file, whereas "D:\Nothing" is a missing path. "File.TXT\x" also gives the path
  // error, as its parent is a file. Wildcards are refused as an invalid name before the disk is
  // asked.
  struct Case {
    std::u16string path;
    DWORD error;
  } cases[] = {
      {u"D:\\Data\\none.txt", ERROR_FILE_NOT_FOUND},
      {u"D:\\Nothing\\x.txt", ERROR_PATH_NOT_FOUND},
      {u"D:\\Data\\File.TXT\\x", ERROR_PATH_NOT_FOUND},
      {u"D:\\Data\\File.TXT\\", ERROR_INVALID_NAME},
      {u"D:\\Data\\*.txt", ERROR_INVALID_NAME},
      {u"D:\\" + std::u16string(MAX_PATH, u'a'), ERROR_FILENAME_EXCED_RANGE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.path));
    // Without this a row could pass on the code its predecessor left, since neighbouring rows
    // expect the same one.
    SetLastError(0);
    EXPECT_FALSE(PathFileExistsW(c.path.c_str()));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

// ---------------------------------------------------------------------------
// Strings

TEST(ShellPathStrings, ComparesAndSearchesWithoutCase) {
  // "B" against "a" shows that case is folded before ordering: by raw character codes the capital
  // B would come first. The accented row is equal through the Latin-1 fold, whatever the locale.
  struct Compare {
    std::u16string a, b;
    int order;
  } compares[] = {
      {u"abc", u"ABC", 0},
      {u"abc", u"abd", -1},
      {u"B", u"a", 1},
      {u"ab", u"abc", -1},
      {u"\u00e9t\u00e9", u"\u00c9T\u00c9", 0},
      {u"", u"", 0},
  };
  for (const auto& c : compares) {
    SCOPED_TRACE(u8(c.a) + " | " + u8(c.b));
    EXPECT_EQ(StrCmpIW(c.a.c_str(), c.b.c_str()), c.order);
  }
  SetLastError(0);
  // -2 lies outside the ordinary -1, 0 and 1, so a refusal cannot be mistaken for an order.
  EXPECT_EQ(StrCmpIW(nullptr, u"a"), -2);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // "AAB" in "aaab" fails at 0 and fits at 1, so the search must retry from the next character and
  // not skip past a partial match. A search text longer than the text is never compared.
  struct Search {
    std::u16string text, search;
    long at;
  } searches[] = {
      {u"C:\\Host\\Plugins", u"plug", 8},
      {u"aaab", u"AAB", 1},
      {u"abc", u"abcd", -1},
      {u"abc", u"", -1},
      {u"", u"a", -1},
  };
  for (const auto& c : searches) {
    SCOPED_TRACE(u8(c.text) + " / " + u8(c.search));
    EXPECT_EQ(offsetIn(c.text.c_str(), StrStrIW(c.text.c_str(), c.search.c_str())), c.at);
  }
  EXPECT_EQ(StrStrIW(nullptr, u"a"), nullptr);
}

TEST(ShellPathStrings, FindsCharactersFromEitherEnd) {
  // The separators sit at 1 and 3, so the first and the last occurrence have different offsets.
  const std::u16string text = u"a;b;c";
  const WCHAR* p = text.c_str();
  EXPECT_EQ(offsetIn(p, StrChrW(p, u';')), 1);
  EXPECT_EQ(offsetIn(p, StrChrW(p, u'x')), -1);
  EXPECT_EQ(offsetIn(p, StrChrW(p, 0)), -1);  // the terminator is not found
  EXPECT_EQ(offsetIn(p, StrRChrW(p, nullptr, u';')), 3);
  EXPECT_EQ(offsetIn(p, StrRChrW(p, p + 3, u';')), 1);  // only before end
  // Only index 0 lies before this end, so neither separator is seen.
  EXPECT_EQ(offsetIn(p, StrRChrW(p, p + 1, u';')), -1);
  EXPECT_EQ(StrChrW(nullptr, u'a'), nullptr);
  EXPECT_EQ(StrRChrW(nullptr, nullptr, u'a'), nullptr);
}
