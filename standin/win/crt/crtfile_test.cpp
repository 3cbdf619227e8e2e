/*
 * Runs the C runtime's stream, path and descriptor calls on files of drive T: and checks them from
 * two sides: by their results and errno, and by what is then found in the host's files or seen
 * through Windows handles. The tests make the files they need with the fixture's helpers or with
 * the calls under test. Several go through a table of cases; where the rows act on the same files,
 * their order matters. Error cases also check that output arguments are reset and that files stay
 * as they were.
 */
#include "win/crtfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "standin/win/kernel32/files/filetest_fixture.h"

using FileCrt = FileTest;

namespace {

// Reads from the current position to the end; the small buffer makes longer texts take several
// rounds.
std::string readStream(FILE* f) {
  std::string text;
  char buffer[64];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

}  // namespace

// Each row starts from a fresh f.txt, either holding "old" or missing, so the rows do not depend
// on each other. "-" stands for a file that does not exist afterwards.
TEST_F(FileCrt, StreamModesOpenAsTheCRuntimeOpens) {
  struct Case {
    const char16_t* mode;
    bool present;
    errno_t error;
    const char* after;  // content after writing "new" (or only opening when the mode reads)
  } cases[] = {
      {u"r", false, ENOENT, "-"},    {u"r", true, 0, "old"},        {u"rb", true, 0, "old"},
      {u"w", true, 0, "new"},        {u"wb", false, 0, "new"},      {u"a", true, 0, "oldnew"},
      {u"ab", false, 0, "new"},      {u"r+", true, 0, "new"},       {u"r+b", false, ENOENT, "-"},
      {u"w+", true, 0, "new"},       {u"a+", true, 0, "oldnew"},    {u"wt", true, 0, "new"},
      {u"x", true, EINVAL, "old"},   {u"", true, EINVAL, "old"},    {u"rw", true, EINVAL, "old"},
      {u"r++", true, EINVAL, "old"}, {u"wbt", true, EINVAL, "old"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(host("f.txt"));
    if (c.present) put("f.txt", "old");
    // A pointer that is not null, so the check for null below proves that a failed open cleared
    // it.
    FILE* f = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(_wfopen_s(&f, u"T:\\f.txt", c.mode), c.error) << "mode " << u8(c.mode);
    if (c.error != 0) {
      EXPECT_EQ(f, nullptr);
    } else {
      ASSERT_NE(f, nullptr);
      // Plain "r" modes cannot write, so they only open and close, and the content stays "old".
      // "r+" writes from the start, where "new" covers the three letters of "old".
      if (c.mode[0] != u'r' || c.mode[1] == u'+') std::fputs("new", f);
      // Closing flushes the buffered text, so it must come before the content is compared.
      EXPECT_EQ(std::fclose(f), 0);
    }
    EXPECT_EQ(exists("f.txt") ? content("f.txt") : "-", c.after) << "mode " << u8(c.mode);
  }
}

TEST_F(FileCrt, StreamsReadSeekAndTell) {
  put("r.txt", "line one\nline two\n");
  // The upper-case name also checks that r.txt is found without regard to case.
  FILE* f = _wfopen(u"T:\\R.TXT", u"rb");
  ASSERT_NE(f, nullptr);
  char line[32];
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "line one\n");
  // "line one" and its newline are 9 bytes. The stream may have buffered more, but ftell gives the
  // place the reader has reached.
  EXPECT_EQ(std::ftell(f), 9);
  // The file has 18 bytes, so this goes to position 14, just after "line " in the second line.
  ASSERT_EQ(std::fseek(f, -4, SEEK_END), 0);
  EXPECT_EQ(readStream(f), "two\n");
  std::rewind(f);
  EXPECT_EQ(readStream(f), "line one\nline two\n");
  std::fclose(f);
}

TEST_F(FileCrt, StreamShareModesFollowTheCRuntime) {
  put("s.txt", "s");
  FILE* secure = nullptr;
  ASSERT_EQ(_wfopen_s(&secure, u"T:\\s.txt", u"r+"), 0);  // a secure writer shares nothing
  FILE* other = nullptr;
  // The second open asks to read, which the first stream does not share. The plain _wfopen next
  // fails for the same reason, however much it shares itself.
  EXPECT_EQ(_wfopen_s(&other, u"T:\\s.txt", u"r"), EACCES);
  EXPECT_EQ(_wfopen(u"T:\\s.txt", u"r"), nullptr);
  EXPECT_EQ(errno, EACCES);
  std::fclose(secure);

  ASSERT_EQ(_wfopen_s(&secure, u"T:\\s.txt", u"r"), 0);  // a secure reader shares reading
  FILE* reader = _wfopen(u"T:\\s.txt", u"r");
  EXPECT_NE(reader, nullptr);
  // This handle would share everything needed, but it asks to write, and the secure reader shares
  // reading alone.
  EXPECT_EQ(open(u"T:\\s.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  std::fclose(reader);
  std::fclose(secure);

  FILE* shared = _wfopen(u"T:\\s.txt", u"a");  // fopen shares reading and writing, not deleting
  HANDLE h = open(u"T:\\s.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // Deleting needs every open holder to share deletion, which the stream does not; the sharing
  // violation arrives as EACCES.
  EXPECT_EQ(_wremove(u"T:\\s.txt"), -1);
  EXPECT_EQ(errno, EACCES);
  std::fclose(shared);
}

TEST_F(FileCrt, BadStreamArgumentsGiveEinval) {
  // Starts as a pointer that is not null, to show that a refused call sets it to null.
  FILE* f = reinterpret_cast<FILE*>(1);
  EXPECT_EQ(_wfopen_s(nullptr, u"T:\\x", u"r"), EINVAL);
  EXPECT_EQ(_wfopen_s(&f, nullptr, u"r"), EINVAL);
  EXPECT_EQ(f, nullptr);
  // An empty name is refused before the mode is acted on, so even "w" creates nothing.
  EXPECT_EQ(_wfopen_s(&f, u"", u"w"), EINVAL);
  EXPECT_EQ(_wfopen_s(&f, u"T:\\x", nullptr), EINVAL);
  EXPECT_EQ(fopen_s(&f, nullptr, "r"), EINVAL);
  EXPECT_EQ(_wfopen(nullptr, u"r"), nullptr);
  EXPECT_EQ(errno, EINVAL);
  // The mode is checked before it is converted, since null cannot be turned into a string.
  EXPECT_EQ(crt::fopen("T:\\x", nullptr), nullptr);
  EXPECT_FALSE(exists("x"));
}

TEST_F(FileCrt, NarrowPathsAreAnsiText) {
  FILE* f = nullptr;
  ASSERT_EQ(fopen_s(&f, "T:\\caf\xe9.txt", "w"), 0);  // 0xE9 is "é" in code page 1252
  std::fputs("x", f);
  std::fclose(f);
  // The host name is UTF-8, so the single byte 0xE9 must show up as the two bytes C3 A9.
  EXPECT_TRUE(exists("caf\xc3\xa9.txt"));
  // Changes the case of the name and its extension in one step; the new spelling must be what the
  // host folder shows.
  EXPECT_EQ(crt::rename("T:\\caf\xe9.txt", "T:\\CAF\xc9.$_"), 0);
  EXPECT_TRUE(exists("CAF\xc3\x89.$_"));
  f = crt::fopen("t:\\caf\xe9.$_", "r");  // "É" and "é" are one letter without case
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(readStream(f), "x");
  std::fclose(f);
  EXPECT_EQ(crt::remove("T:\\CAF\xc9.$_"), 0);
  // The second removal finds nothing, which proves that the first one deleted the file.
  EXPECT_EQ(crt::remove("T:\\CAF\xc9.$_"), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileCrt, RemoveAndRenameSetErrno) {
  put("a.txt");
  put("b.txt");
  put("ro.txt");
  makeReadOnly("ro.txt");
  // The steps run in order on shared files: a.txt must survive three failed renames, then becomes
  // c.txt, so that removing a.txt later fails and removing c.txt works.
  struct Step {
    const char* what;
    std::function<int()> call;
    int error;
  } steps[] = {
      {"rename onto an existing file", [] { return _wrename(u"T:\\a.txt", u"T:\\B.TXT"); }, EEXIST},
      {"rename a missing file", [] { return _wrename(u"T:\\none.txt", u"T:\\c.txt"); }, ENOENT},
      {"rename into a missing folder", [] { return _wrename(u"T:\\a.txt", u"T:\\none\\c.txt"); }, ENOENT},
      {"rename", [] { return _wrename(u"T:\\a.txt", u"T:\\c.txt"); }, 0},
      {"remove a read-only file", [] { return _wremove(u"T:\\ro.txt"); }, EACCES},
      {"remove a missing file", [] { return _wremove(u"T:\\a.txt"); }, ENOENT},
      {"remove a folder", [] { return _wremove(u"T:\\"); }, EACCES},
      {"remove", [] { return _wremove(u"T:\\c.txt"); }, 0},
      {"rename null", [] { return _wrename(nullptr, u"T:\\x.txt"); }, EINVAL},
      {"remove null", [] { return _wremove(nullptr); }, EINVAL},
  };
  for (const auto& s : steps) {
    // Cleared before each call, so a value left by the step before cannot pass for this one's.
    errno = 0;
    EXPECT_EQ(s.call(), s.error == 0 ? 0 : -1) << s.what;
    if (s.error != 0) {
      EXPECT_EQ(errno, s.error) << s.what;
    }
  }
  EXPECT_FALSE(exists("a.txt"));
  EXPECT_FALSE(exists("c.txt"));
  // The refused rename onto B.TXT must leave the content of b.txt as it was.
  EXPECT_EQ(content("b.txt"), "x");
  EXPECT_TRUE(exists("ro.txt"));
}

TEST_F(FileCrt, ChmodAndAccessFollowTheReadOnlyAttribute) {
  put("f.txt");
  makeFolder("dir");
  // _S_IREAD without _S_IWRITE sets the read-only attribute, which the cases below depend on.
  EXPECT_EQ(_wchmod(u"T:\\f.txt", _S_IREAD), 0);
  EXPECT_TRUE(GetFileAttributesW(u"T:\\f.txt") & FILE_ATTRIBUTE_READONLY);
  // On the read-only file, 0 and 4 succeed while 2 and 6 ask to write and fail. Mode 1 is no valid
  // bit, so it gives EINVAL even though the file exists.
  struct Case {
    const char16_t* path;
    int mode;
    int error;
  } cases[] = {
      {u"T:\\f.txt", 0, 0},        {u"T:\\f.txt", 4, 0},      {u"T:\\f.txt", 2, EACCES},
      {u"T:\\f.txt", 6, EACCES},   {u"T:\\dir", 6, 0},        {u"T:\\none", 0, ENOENT},
      {u"T:\\none\\x", 0, ENOENT}, {u"T:\\f.txt", 1, EINVAL}, {nullptr, 0, EINVAL},
  };
  for (const auto& c : cases) {
    errno = 0;
    EXPECT_EQ(_waccess(c.path, c.mode), c.error == 0 ? 0 : -1) << (c.path ? u8(c.path) : "null") << " " << c.mode;
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error) << (c.path ? u8(c.path) : "null") << " " << c.mode;
    }
  }
  EXPECT_EQ(_chmod("T:\\f.txt", 128), 0);  // _S_IWRITE
  // The same mode 6 failed above; it passes now because _chmod removed the read-only attribute.
  EXPECT_EQ(_access("T:\\f.txt", 6), 0);
  EXPECT_EQ(_wchmod(u"T:\\none", _S_IWRITE), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileCrt, FullPathAndCurrentDirectoryFollowTheCRuntime) {
  makeFolder("w");
  // Relative paths below resolve against this folder.
  ASSERT_TRUE(SetCurrentDirectoryW(u"T:\\w"));
  WCHAR buffer[16];
  // "a\.." cancels out without a folder named a having to exist.
  ASSERT_EQ(_wfullpath(buffer, u"a\\..\\b.txt", 16), buffer);
  EXPECT_EQ(u8(buffer), "T:\\w\\b.txt");
  EXPECT_EQ(_wfullpath(buffer, u"a/b.txt", 10), nullptr);  // needs 11 with the terminator
  EXPECT_EQ(errno, ERANGE);
  // With a null buffer the length of 0 is no limit: the function allocates the space, and the
  // caller frees it with free.
  WCHAR* allocated = _wfullpath(nullptr, u"x", 0);
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(u8(allocated), "T:\\w\\x");
  std::free(allocated);
  ASSERT_EQ(_wfullpath(buffer, u"", 16), buffer);
  EXPECT_EQ(u8(buffer), "T:\\w");

  // "T:\w" has 4 characters, so 5 places with the terminator just fit; 4 give ERANGE and 0 gives
  // EINVAL.
  ASSERT_EQ(_wgetcwd(buffer, 5), buffer);
  EXPECT_EQ(u8(buffer), "T:\\w");
  EXPECT_EQ(_wgetcwd(buffer, 4), nullptr);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(_wgetcwd(buffer, 0), nullptr);
  EXPECT_EQ(errno, EINVAL);
  allocated = _wgetcwd(nullptr, 0);
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(u8(allocated), "T:\\w");
  std::free(allocated);
}

TEST_F(FileCrt, DescriptorsReadAndSeek) {
  std::string header(227, '\0');
  // Each byte holds its own offset, so a byte read back tells where it came from.
  for (size_t i = 0; i < header.size(); ++i) header[i] = static_cast<char>(i);
  put("cloud.las", header);
  int fd = -1;
  ASSERT_EQ(_wsopen_s(&fd, u"T:\\cloud.las", _O_RDONLY | _O_BINARY | _O_SEQUENTIAL, _SH_DENYWR, _S_IREAD | _S_IWRITE),
            0);
  ASSERT_GE(fd, 3);
  // Others may read but not write while it is open.
  HANDLE reader = open(u"T:\\cloud.las", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  EXPECT_EQ(open(u"T:\\cloud.las", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
            INVALID_HANDLE_VALUE);

  char buffer[300];
  // Asking for more than the file has gives a short count, and a further read at the end gives 0,
  // not an error.
  EXPECT_EQ(_read(fd, buffer, 300), 227);
  EXPECT_EQ(std::memcmp(buffer, header.data(), 227), 0);
  EXPECT_EQ(_read(fd, buffer, 10), 0);
  EXPECT_EQ(_lseek(fd, 96, SEEK_SET), 96);
  EXPECT_EQ(_read(fd, buffer, 2), 2);
  // The byte at offset 96 has the value 96, so the seek really moved the place where reading goes
  // on.
  EXPECT_EQ(buffer[0], 96);
  // 227 - 10 is 217, and one step forward from there is 218.
  EXPECT_EQ(_lseek(fd, -10, SEEK_END), 217);
  EXPECT_EQ(_lseek(fd, 1, SEEK_CUR), 218);
  // A position before the start is refused, as is the unknown origin 3 below; the query for 218
  // afterwards shows that neither moved the pointer.
  EXPECT_EQ(_lseek(fd, -1000, SEEK_SET), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(_lseek(fd, 0, 3), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(_lseek(fd, 0, SEEK_CUR), 218);
  EXPECT_EQ(_close(fd), 0);
  // The first close took the number out of the table, so a second close and a read both give
  // EBADF.
  EXPECT_EQ(_close(fd), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(_read(fd, buffer, 1), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST_F(FileCrt, DescriptorOpenFlagsMapToDispositions) {
  put("old.bin", "old");
  // The failing rows come before the one that truncates old.bin. Each of them must leave the files
  // alone, and the last row works on the file they spared.
  struct Case {
    const char16_t* path;
    int oflag;
    int shflag;
    int pmode;
    errno_t error;
  } cases[] = {
      {u"T:\\none.bin", _O_RDONLY, _SH_DENYNO, 0, ENOENT},
      {u"T:\\old.bin", _O_RDWR | _O_CREAT | _O_EXCL, _SH_DENYNO, _S_IREAD | _S_IWRITE, EEXIST},
      {u"T:\\old.bin", _O_RDONLY, 0x99, 0, EINVAL},
      {u"T:\\old.bin", 3, _SH_DENYNO, 0, EINVAL},
      {u"T:\\new.bin", _O_WRONLY | _O_CREAT, _SH_DENYNO, 0x7777, EINVAL},
      {nullptr, _O_RDONLY, _SH_DENYNO, 0, EINVAL},
      {u"T:\\made.bin", _O_WRONLY | _O_CREAT | _O_EXCL, _SH_DENYRW, _S_IREAD, 0},
      {u"T:\\old.bin", _O_WRONLY | _O_TRUNC, _SH_DENYRW, 0, 0},
  };
  for (const auto& c : cases) {
    // Any value but -1 will do: it shows that a failed open overwrites the number.
    int fd = 7;
    EXPECT_EQ(_wsopen_s(&fd, c.path, c.oflag, c.shflag, c.pmode), c.error) << (c.path ? u8(c.path) : "null");
    if (c.error == 0) {
      EXPECT_EQ(_close(fd), 0);
    } else {
      EXPECT_EQ(fd, -1);
    }
  }
  // pmode had only _S_IREAD, so the new file is read-only although it was opened for writing.
  EXPECT_EQ(GetFileAttributesW(u"T:\\made.bin"), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  // _O_TRUNC without _O_CREAT emptied the existing file.
  EXPECT_EQ(content("old.bin"), "");
  // The bad pmode was refused before the open, so no file was created.
  EXPECT_FALSE(exists("new.bin"));
  EXPECT_EQ(_wsopen_s(nullptr, u"T:\\old.bin", _O_RDONLY, _SH_DENYNO, 0), EINVAL);
}
