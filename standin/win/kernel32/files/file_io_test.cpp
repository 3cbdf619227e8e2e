/*
 * Checks what can be done through an open file handle: reading, writing, moving the file pointer,
 * changing the size, and querying or setting times and identity. The tests make a file, act on it
 * through T:, and often close the handle before comparing the content or time the host sees. Reads
 * mostly go through readAll, which starts at the handle's file pointer and moves it, so the order
 * of calls within a test matters. Further tests use handles that lack access, are not open or
 * belong to a search, and check the error each gives.
 */
#include <functional>
#include <string>

#include "standin/win/kernel32/files/filetest_fixture.h"

namespace {

constexpr DWORD kRW = GENERIC_READ | GENERIC_WRITE;

// Makes one ReadFile call from the current file pointer and cuts the buffer to the count reported,
// so a file longer than size comes back in part. "<failed>" keeps an error apart from the empty
// string, which means a successful read at the end of the file.
std::string readAll(HANDLE h, DWORD size = 64) {
  std::string buffer(size, '\0');
  DWORD read = 0;
  if (!ReadFile(h, buffer.data(), size, &read, nullptr)) return "<failed>";
  buffer.resize(read);
  return buffer;
}

}  // namespace

using FileIo = FileTest;

TEST_F(FileIo, WritesAndReadsMoveTheFilePointer) {
  HANDLE h = open(u"T:\\io.bin", kRW, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &written, nullptr));
  EXPECT_EQ(written, 11u);
  EXPECT_EQ(readAll(h), "");  // at the end: success with nothing read
  // The pointer goes from 11 to 6, reading 3 bytes takes it to 9, and going back 2 gives 7, where
  // "orld" is left. Five before the end of 11 is 6 again, so the "W" replaces the small "w".
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  EXPECT_EQ(readAll(h, 3), "wor");
  EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_CURRENT), 7u);
  EXPECT_EQ(readAll(h), "orld");
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
  ASSERT_TRUE(WriteFile(h, "W", 1, &written, nullptr));
  CloseHandle(h);
  EXPECT_EQ(content("io.bin"), "hello World");
}

TEST_F(FileIo, EachHandleHasItsOwnFilePointer) {
  put("two.txt", "abcdef");
  HANDLE a = open(u"T:\\two.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  HANDLE b = open(u"T:\\two.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_EQ(readAll(a, 2), "ab");
  EXPECT_EQ(readAll(b, 3), "abc");
  // Continues at 2, where this handle stopped, although the other handle has read up to 3
  // meanwhile.
  EXPECT_EQ(readAll(a, 2), "cd");
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(FileIo, OverlappedOffsetsPlaceOneTransfer) {
  put("at.txt", "0123456789");
  HANDLE h = open(u"T:\\at.txt", kRW, 0, OPEN_EXISTING);
  // Zeroed so that the high half of the offset is 0 and no event is given.
  OVERLAPPED at{};
  at.Offset = 4;
  char buffer[3];
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(h, buffer, 3, &read, &at));
  EXPECT_EQ(std::string(buffer, read), "456");
  // The transfer started at offset 4 and not at the pointer, yet it leaves the pointer behind its
  // last byte: 4 + 3 = 7.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 7u);
  at.Offset = 0;
  DWORD written = 0;
  // Offset 0 wins over the pointer at 7, so the first two bytes are replaced.
  ASSERT_TRUE(WriteFile(h, "AB", 2, &written, &at));
  CloseHandle(h);
  EXPECT_EQ(content("at.txt"), "AB23456789");
}

TEST_F(FileIo, FilePointerRulesMatchWindows) {
  HANDLE h = open(u"T:\\ptr.bin", kRW, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Beyond the end is allowed; the file grows only when written there.
  EXPECT_EQ(SetFilePointer(h, 100, nullptr, FILE_BEGIN), 100u);
  EXPECT_EQ(GetFileSize(h, nullptr), 0u);
  DWORD written = 0;
  // One byte written at position 100 makes the size 101; the move alone left it at 0.
  ASSERT_TRUE(WriteFile(h, "z", 1, &written, nullptr));
  EXPECT_EQ(GetFileSize(h, nullptr), 101u);

  // Without a high part the distance is a signed 32-bit number, so this asks for a position before
  // the start.
  EXPECT_EQ(SetFilePointer(h, -1000, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  // 7 is none of the three move methods.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 101u);  // a failed move changes nothing

  // With a high part the distance has 64 bits, and the new high part comes back.
  LONG high = 1;
  // The distance is 1 * 2^32 + 5. The return value carries just the low 5, and high carries the 1.
  EXPECT_EQ(SetFilePointer(h, 5, &high, FILE_BEGIN), 5u);
  EXPECT_EQ(high, 1);
  LARGE_INTEGER distance, position;
  distance.QuadPart = 0;
  // Moving by 0 from the current position is the way to ask where the pointer is.
  ASSERT_TRUE(SetFilePointerEx(h, distance, &position, FILE_CURRENT));
  EXPECT_EQ(position.QuadPart, (1LL << 32) + 5);
  // A position whose low part looks like the failure value is told by the last error.
  high = 0;
  // Puts an error in place first, so that the NO_ERROR expected below must come from the call
  // itself.
  SetLastError(ERROR_GEN_FAILURE);
  // With a high part of 0, the low part -1 is read as unsigned: position 4294967295, valid but
  // equal to INVALID_SET_FILE_POINTER.
  EXPECT_EQ(SetFilePointer(h, -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  CloseHandle(h);
}

TEST_F(FileIo, SizesAndEndOfFile) {
  put("size.txt", "0123456789");
  HANDLE h = open(u"T:\\size.txt", kRW, 0, OPEN_EXISTING);
  // Starts nonzero so that the 0 expected below must have been written by the call.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 0u);
  // SetEndOfFile cuts or extends at the file pointer, so each call needs a move before it: to 4 to
  // shorten the ten bytes, later to 6 to lengthen them.
  SetFilePointer(h, 4, nullptr, FILE_BEGIN);
  ASSERT_TRUE(SetEndOfFile(h));
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 4);
  SetFilePointer(h, 6, nullptr, FILE_BEGIN);
  ASSERT_TRUE(SetEndOfFile(h));  // extends with zeros
  ASSERT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);
  // The length is given because the text contains null characters; without it the string would end
  // after "0123".
  EXPECT_EQ(content("size.txt"), std::string("0123\0\0", 6));
}

TEST_F(FileIo, HandlesOnlyDoWhatTheirAccessAllows) {
  put("acc.txt", "data");
  HANDLE reader = open(u"T:\\acc.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  HANDLE writer = open(u"T:\\acc.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  // Opened with no access and no sharing while the reader and writer are open; such a handle takes
  // no part in the sharing check.
  HANDLE none = open(u"T:\\acc.txt", 0, 0, OPEN_EXISTING);
  DWORD count = 0;
  char byte;
  struct Case {
    const char* what;
    std::function<BOOL()> call;
  } cases[] = {
      {"write through a reader", [&] { return WriteFile(reader, "x", 1, &count, nullptr); }},
      {"end of file through a reader", [&] { return SetEndOfFile(reader); }},
      {"flush through a reader", [&] { return FlushFileBuffers(reader); }},
      {"read through a writer", [&] { return ReadFile(writer, &byte, 1, &count, nullptr); }},
      {"read without access", [&] { return ReadFile(none, &byte, 1, &count, nullptr); }},
      {"set a time without access", [&] { return SetFileTime(none, nullptr, nullptr, nullptr); }},
  };
  for (const auto& c : cases) {
    count = 9;
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << c.what;
  }
  count = 9;
  // Repeats the first row to look at the count, which must go from 9 to 0.
  EXPECT_FALSE(WriteFile(reader, "x", 1, &count, nullptr));
  EXPECT_EQ(count, 0u);  // a failed transfer reports no bytes
  // Sizes and times need no data access.
  EXPECT_EQ(GetFileSize(none, nullptr), 4u);
  FILETIME written;
  EXPECT_TRUE(GetFileTime(none, nullptr, nullptr, &written));
  for (HANDLE h : {reader, writer, none}) CloseHandle(h);
  // The refused writes and the refused change of size left the file as it was.
  EXPECT_EQ(content("acc.txt"), "data");
}

TEST_F(FileIo, BadHandlesGiveInvalidHandle) {
  HANDLE bad = reinterpret_cast<HANDLE>(0x7777);
  DWORD count = 0;
  LARGE_INTEGER li{};
  FILETIME ft;
  BY_HANDLE_FILE_INFORMATION info;
  // The elements of a braced list are evaluated in order, so the last error checked below is that
  // of GetFileInformationByHandle.
  BOOL results[] = {ReadFile(bad, &count, 1, &count, nullptr),
                    WriteFile(bad, "x", 1, &count, nullptr),
                    SetFilePointerEx(bad, li, nullptr, FILE_BEGIN),
                    GetFileSizeEx(bad, &li),
                    SetEndOfFile(bad),
                    FlushFileBuffers(bad),
                    GetFileTime(bad, &ft, &ft, &ft),
                    SetFileTime(bad, &ft, &ft, &ft),
                    GetFileInformationByHandle(bad, &info)};
  for (BOOL r : results) EXPECT_FALSE(r);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // These calls report failure with a special value instead of FALSE, so they cannot join the list
  // above.
  EXPECT_EQ(SetFilePointer(bad, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetFileSize(bad, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(GetFileType(bad), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // A find handle is not a file handle.
  put("f.txt");
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(u"T:\\*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ReadFile(find, &count, 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The refused read must not have harmed the search handle.
  EXPECT_TRUE(FindClose(find));
}

TEST_F(FileIo, FileTimesAreHundredNanosecondsSince1601) {
  put("t.txt");
  HANDLE h = open(u"T:\\t.txt", kRW, 0, OPEN_EXISTING);
  // 2001-09-09 01:46:40 UTC is 1000000000 seconds after 1970.
  ULONGLONG value = 116444736000000000ULL + 1000000000ULL * 10000000ULL;
  FILETIME when{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
  // A null pointer leaves that time unchanged, so just the last write time is set.
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
  FILETIME created, accessed, written;
  ASSERT_TRUE(GetFileTime(h, &created, &accessed, &written));
  EXPECT_EQ(written.dwLowDateTime, when.dwLowDateTime);
  EXPECT_EQ(written.dwHighDateTime, when.dwHighDateTime);
  CloseHandle(h);
  struct stat st;
  // Reads the time past the Win32 calls, so a matching mistake in setting and getting could not
  // hide.
  ASSERT_EQ(stat(host("t.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000000);

  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(u"T:\\t.txt", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, when.dwLowDateTime);
  EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, when.dwHighDateTime);
}

TEST_F(FileIo, InformationByHandleIdentifiesTheFile) {
  put("id.txt", "12345");
  HANDLE a = open(u"T:\\id.txt", 0, FILE_SHARE_READ, OPEN_EXISTING);
  // Another spelling of the same path: volume serial number and file index must not depend on how
  // the file was named.
  HANDLE b = open(u"t:\\ID.TXT", 0, FILE_SHARE_READ, OPEN_EXISTING);
  BY_HANDLE_FILE_INFORMATION ia, ib;
  ASSERT_TRUE(GetFileInformationByHandle(a, &ia));
  ASSERT_TRUE(GetFileInformationByHandle(b, &ib));
  EXPECT_EQ(ia.dwVolumeSerialNumber, ib.dwVolumeSerialNumber);
  EXPECT_EQ(ia.nFileIndexLow, ib.nFileIndexLow);
  EXPECT_EQ(ia.nFileIndexHigh, ib.nFileIndexHigh);
  EXPECT_EQ(ia.nFileSizeLow, 5u);
  EXPECT_EQ(ia.nNumberOfLinks, 1u);
  EXPECT_EQ(ia.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  CloseHandle(a);
  CloseHandle(b);
}
