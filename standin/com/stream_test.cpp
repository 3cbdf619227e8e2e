/*
 * Exercises the IStream implementations over files and over global memory, the shell library's
 * exports that create them, and the global memory functions underneath. The tests write through a
 * stream, move its position and read the content back, mostly with readAll, which rewinds first.
 * File tests work in a ScratchFolder and inject flush failures by path pattern, and those faults
 * outlast the call that sets them until used or reset. File and memory streams differ in their
 * results for short reads and bad seeks, so the expected codes are not interchangeable.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "com/atlbase.h"
#include "com/streams.h"
#include "com/taskmem.h"
#include "standin/com/test_support.h"
#include "standin/win/kernel32/files/testing_files.h"
#include "win/errors.h"
#include "win/libloader.h"

namespace {

using standin::com::testing::ScratchFolder;

// Seek takes its distance as a signed 64-bit union by value; negative distances are needed to move
// back from the end.
LARGE_INTEGER offset(LONGLONG value) {
  LARGE_INTEGER li;
  li.QuadPart = value;
  return li;
}

// The unsigned counterpart, for the sizes and region offsets given to SetSize, CopyTo and
// LockRegion.
ULARGE_INTEGER size(ULONGLONG value) {
  ULARGE_INTEGER u;
  u.QuadPart = value;
  return u;
}

// Rewinds, then reads until a call delivers no bytes. The byte count ends the loop because S_FALSE
// at the end of a file also passes SUCCEEDED. The 7-byte buffer makes longer content span several
// reads: 12 bytes arrive as 7 and 5. The stream is left at its end, so a following write appends.
std::string readAll(IStream* stream) {
  stream->Seek(offset(0), STREAM_SEEK_SET, nullptr);
  std::string bytes;
  char buffer[7];
  ULONG read = 0;
  while (SUCCEEDED(stream->Read(buffer, sizeof(buffer), &read)) && read > 0) bytes.append(buffer, read);
  return bytes;
}

TEST(Stream, FileStreamWritesReadsSeeksAndDescribesItself) {
  ScratchFolder folder;
  std::u16string path = folder.file("data.bin");
  CComPtr<IStream> stream;
  ASSERT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, FALSE, nullptr,
                                   &stream),
            S_OK);
  ULONG written = 0;
  EXPECT_EQ(stream->Write("hello world", 11, &written), S_OK);
  EXPECT_EQ(written, 11u);
  ULARGE_INTEGER position;
  // The write left 11 bytes, and 5 back from the end is position 6, the start of "world".
  EXPECT_EQ(stream->Seek(offset(-5), STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 6u);
  char buffer[16] = {};
  ULONG read = 0;
  EXPECT_EQ(stream->Read(buffer, 5, &read), S_OK);
  EXPECT_EQ(std::string(buffer, read), "world");
  EXPECT_EQ(stream->Read(buffer, 5, &read), S_FALSE);  // at the end
  EXPECT_EQ(read, 0u);

  // Cuts "hello world" down to its first 5 bytes, which readAll confirms below.
  EXPECT_EQ(stream->SetSize(size(5)), S_OK);
  STATSTG stat;
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 5u);
  EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
  EXPECT_EQ(std::u16string(stat.pwcsName), path);
  // Stat hands over a name allocated from task memory when the name is not declined, and the
  // caller must free it.
  CoTaskMemFree(stat.pwcsName);
  // 7 is neither STATFLAG_DEFAULT nor STATFLAG_NONAME.
  EXPECT_EQ(stream->Stat(&stat, 7), STG_E_INVALIDFLAG);
  EXPECT_EQ(readAll(stream), "hello");

  EXPECT_EQ(stream->Seek(offset(-1), STREAM_SEEK_SET, nullptr), HRESULT_FROM_WIN32(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(stream->Seek(offset(0), 3, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->Read(nullptr, 1, &read), STG_E_INVALIDPOINTER);
  IStream* clone = nullptr;
  EXPECT_EQ(stream->Clone(&clone), E_NOTIMPL);
}

TEST(Stream, CommitReportsAFlushThatFails) {
  ScratchFolder folder;
  std::u16string path = folder.file("commit.bin");
  CComPtr<IStream> stream;
  ASSERT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_CREATE | STGM_READWRITE, 0, FALSE, nullptr, &stream), S_OK);
  ASSERT_EQ(stream->Write("data", 4, nullptr), S_OK);
  EXPECT_EQ(stream->Commit(STGC_DEFAULT), S_OK);
  // Arms a single failure for flushes of this file, so the next Commit fails and the one after it
  // succeeds again.
  standin::win::test::failFlushes(u"*\\commit.bin", 1, ERROR_DISK_FULL);
  EXPECT_EQ(stream->Commit(STGC_DEFAULT), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
  EXPECT_EQ(stream->Commit(STGC_DEFAULT), S_OK);
  // A read-only stream has nothing to write through.
  CComPtr<IStream> reader;
  ASSERT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_READ, 0, FALSE, nullptr, &reader), S_OK);
  // The armed failure would surface if the reader flushed; S_OK shows that its Commit does not
  // reach the flush.
  standin::win::test::failFlushes(u"*\\commit.bin", 1, ERROR_DISK_FULL);
  EXPECT_EQ(reader->Commit(STGC_DEFAULT), S_OK);
  // The reader did not use up the failure, so it must be cleared before it can hit another test.
  standin::win::test::resetFileFaults();
}

TEST(Stream, FileShareModesDecideWhetherASecondStreamOpens) {
  ScratchFolder folder;
  std::u16string path = folder.file("shared.xml");
  {
    // The file has to exist because the cases below open without creating. The inner scope closes
    // this stream, so that its own access cannot affect the sharing checks.
    CComPtr<IStream> create;
    ASSERT_EQ(SHCreateStreamOnFileW(path.c_str(), STGM_CREATE | STGM_WRITE, &create), S_OK);
  }
  // The modes of two opens of the same file, and what the second returns while the first is still
  // held.
  struct Case {
    DWORD first;
    DWORD second;
    HRESULT result;
  };
  const HRESULT violation = HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
  // Sharing is checked in both directions: the second open's access must be allowed by the first's
  // share mode, and the first's access by the second's. In the fifth case the first stream denies
  // nothing, yet the second fails because it denies writing while the first already has write
  // access.
  const Case cases[] = {
      {STGM_READ | STGM_SHARE_DENY_WRITE, STGM_READ | STGM_SHARE_DENY_NONE, S_OK},
      {STGM_READ | STGM_SHARE_DENY_WRITE, STGM_READ | STGM_SHARE_DENY_WRITE, S_OK},
      {STGM_READ | STGM_SHARE_DENY_WRITE, STGM_READWRITE | STGM_SHARE_DENY_NONE, violation},
      {STGM_READWRITE | STGM_SHARE_EXCLUSIVE, STGM_READ | STGM_SHARE_DENY_NONE, violation},
      {STGM_READWRITE | STGM_SHARE_DENY_NONE, STGM_READ | STGM_SHARE_DENY_WRITE, violation},
      {STGM_READ | STGM_SHARE_DENY_NONE, STGM_READWRITE | STGM_SHARE_DENY_NONE, S_OK},
  };
  for (const Case& c : cases) {
    CComPtr<IStream> first, second;
    ASSERT_EQ(SHCreateStreamOnFileEx(path.c_str(), c.first, 0, FALSE, nullptr, &first), S_OK);
    EXPECT_EQ(SHCreateStreamOnFileEx(path.c_str(), c.second, 0, FALSE, nullptr, &second), c.result)
        << std::hex << c.first << " then " << c.second;
    // The output pointer must be null exactly when the open failed.
    EXPECT_EQ(second == nullptr, FAILED(c.result));
  }
}

TEST(Stream, FileStreamsRefuseBadArgumentsWithWindowsErrors) {
  ScratchFolder folder;
  std::u16string path = folder.file("x.txt");
  std::u16string missing = folder.file("missing.txt");
  // A non-null start value shows that the failed open itself sets the pointer to null.
  IStream* stream = reinterpret_cast<IStream*>(1);
  EXPECT_EQ(SHCreateStreamOnFileW(missing.c_str(), STGM_READ, &stream), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(stream, nullptr);
  // Without STGM_CREATE, a TRUE fCreate means create a new file and fail if one exists. The first
  // call makes the file, so the same call repeated is refused.
  ASSERT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_READWRITE, 0, TRUE, nullptr, &stream), S_OK);
  stream->Release();
  EXPECT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_READWRITE, 0, TRUE, nullptr, &stream),
            HRESULT_FROM_WIN32(ERROR_FILE_EXISTS));

  CComPtr<IStream> readOnly;
  ASSERT_EQ(SHCreateStreamOnFileW(path.c_str(), STGM_READ, &readOnly), S_OK);
  ULONG written = 0;
  EXPECT_EQ(readOnly->Write("x", 1, &written), STG_E_ACCESSDENIED);
  EXPECT_EQ(readOnly->SetSize(size(0)), STG_E_ACCESSDENIED);

  // Access must be read (0), write (1) or read-write (2), so 3 is refused; 0x50 is past the last
  // share mode, 0x40; transacted mode is not supported for these streams.
  const DWORD badModes[] = {3, STGM_READ | 0x50, STGM_READ | STGM_TRANSACTED};
  for (DWORD mode : badModes)
    EXPECT_EQ(SHCreateStreamOnFileEx(path.c_str(), mode, 0, FALSE, nullptr, &stream), E_INVALIDARG) << mode;
  EXPECT_EQ(SHCreateStreamOnFileW(path.c_str(), STGM_READ | STGM_DELETEONRELEASE, &stream), E_INVALIDARG);
  // The template parameter must be null, even when the stream offered is a valid one.
  EXPECT_EQ(SHCreateStreamOnFileEx(path.c_str(), STGM_READ, 0, FALSE, readOnly, &stream), E_INVALIDARG);
  EXPECT_EQ(SHCreateStreamOnFileEx(nullptr, STGM_READ, 0, FALSE, nullptr, &stream), E_INVALIDARG);
  EXPECT_EQ(SHCreateStreamOnFileW(path.c_str(), STGM_READ, nullptr), E_INVALIDARG);
}

TEST(Stream, TheShellLibraryExportsFileStreamsByName) {
  HMODULE shell = LoadLibraryW(u"shlwapi.dll");
  ASSERT_NE(shell, nullptr);
  using CreateEx = HRESULT (*)(LPCWSTR, DWORD, DWORD, BOOL, IStream*, IStream**);
  // GetProcAddress returns an untyped function pointer, so the alias must match the export's
  // parameters exactly.
  auto create = reinterpret_cast<CreateEx>(GetProcAddress(shell, "SHCreateStreamOnFileEx"));
  ASSERT_NE(create, nullptr);
  ScratchFolder folder;
  std::u16string path = folder.file("by-name.txt");
  IStream* stream = nullptr;
  ASSERT_EQ(create(path.c_str(), STGM_CREATE | STGM_WRITE, 0, TRUE, nullptr, &stream), S_OK);
  EXPECT_EQ(stream->Write("ok", 2, nullptr), S_OK);
  stream->Release();
  FreeLibrary(shell);
}

TEST(Stream, TheShellLibraryMakesMemoryStreamsUnderOrdinal12) {
  HMODULE shell = LoadLibraryW(u"shlwapi.dll");
  ASSERT_NE(shell, nullptr);
  using CreateMem = IStream* (*)(const BYTE*, UINT);
  // MAKEINTRESOURCEA packs the ordinal into the pointer argument, which makes the lookup go by
  // number instead of by name.
  auto create = reinterpret_cast<CreateMem>(GetProcAddress(shell, MAKEINTRESOURCEA(12)));
  ASSERT_NE(create, nullptr);
  // A copy of the buffer, read from its start; the buffer may change after.
  BYTE bytes[] = {'a', 'b', 'c'};
  CComPtr<IStream> copied;
  // The export returns a stream that already carries one reference. Attach takes that over without
  // adding another, which would leak the stream.
  copied.Attach(create(bytes, 3));
  ASSERT_TRUE(copied);
  bytes[0] = 'z';
  char read[4] = {};
  ULONG count = 0;
  EXPECT_EQ(copied->Read(read, 3, &count), S_OK);
  EXPECT_EQ(std::string(read, count), "abc");
  // Null and 0: empty, and it grows on writes.
  CComPtr<IStream> empty;
  empty.Attach(create(nullptr, 0));
  ASSERT_TRUE(empty);
  EXPECT_EQ(readAll(empty), "");
  EXPECT_EQ(empty->Write("xy", 2, nullptr), S_OK);
  // The earlier readAll left the empty stream at position 0, so the two bytes are its whole
  // content.
  EXPECT_EQ(readAll(empty), "xy");
  // No buffer for a size: nothing.
  EXPECT_EQ(create(nullptr, 5), nullptr);
  FreeLibrary(shell);
}

TEST(Stream, CopyToMovesTheBytesBetweenStreams) {
  ScratchFolder folder;
  std::u16string path = folder.file("source.txt");
  CComPtr<IStream> file, memory;
  ASSERT_EQ(SHCreateStreamOnFileW(path.c_str(), STGM_CREATE | STGM_READWRITE, &file), S_OK);
  // Larger than CopyTo's 4096-byte buffer: the 9000 bytes asked for move as 4096, 4096 and 808,
  // and the last 1000 stay behind.
  std::string content(10000, 'q');
  file->Write(content.data(), static_cast<ULONG>(content.size()), nullptr);
  // CopyTo starts at the current position, which the write left at the end; without the rewind it
  // would copy nothing.
  file->Seek(offset(0), STREAM_SEEK_SET, nullptr);
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &memory), S_OK);
  ULARGE_INTEGER read, written;
  EXPECT_EQ(file->CopyTo(memory, size(9000), &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 9000u);
  EXPECT_EQ(written.QuadPart, 9000u);
  EXPECT_EQ(readAll(memory), content.substr(0, 9000));
  EXPECT_EQ(file->CopyTo(nullptr, size(1), nullptr, nullptr), STG_E_INVALIDPOINTER);
}

TEST(StreamOnHGlobal, GrowsOnWriteAndSharesItsBlockWithClones) {
  CComPtr<IStream> stream;
  // A null handle makes the stream allocate its own block, and TRUE makes it free that block with
  // the last release.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(stream->Write("0123456789", 10, nullptr), S_OK);
  HGLOBAL block = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
  // The block may be larger than the content, so this is a lower bound; the exact length comes
  // from Stat below.
  EXPECT_GE(GlobalSize(block), 10u);
  STATSTG stat;
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 10u);

  stream->Seek(offset(4), STREAM_SEEK_SET, nullptr);
  CComPtr<IStream> clone;
  // The clone starts at the original's position, 4, and from then on moves separately.
  ASSERT_EQ(stream->Clone(&clone), S_OK);
  char buffer[10];
  ULONG read = 0;
  EXPECT_EQ(clone->Read(buffer, 10, &read), S_OK);  // a short read is S_OK here
  EXPECT_EQ(std::string(buffer, read), "456789");
  // Reading 6 bytes from 4 left the clone at 10, the end, so this appends, and the original sees
  // the new bytes.
  clone->Write("ab", 2, nullptr);
  EXPECT_EQ(readAll(stream), "0123456789ab");
  HGLOBAL cloneBlock = nullptr;
  GetHGlobalFromStream(clone, &cloneBlock);
  EXPECT_EQ(cloneBlock, block);

  // The content is now 12 bytes long, so 13 back from the end would be position -1.
  EXPECT_EQ(stream->Seek(offset(-13), STREAM_SEEK_END, nullptr), STG_E_SEEKERROR);
  EXPECT_EQ(stream->Seek(offset(0), 9, nullptr), STG_E_SEEKERROR);
  EXPECT_EQ(stream->LockRegion(size(0), size(1), 0), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->Write(nullptr, 1, nullptr), STG_E_INVALIDPOINTER);
  EXPECT_EQ(GetHGlobalFromStream(nullptr, &block), E_INVALIDARG);
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_INVALIDARG);
}

TEST(StreamOnHGlobal, AGivenBlockIsTheContentAndIsFreedOnlyWhenAsked) {
  // Runs once with the stream owning the block and once with the caller keeping it, in which case
  // the caller must free it.
  for (BOOL deleteOnRelease : {TRUE, FALSE}) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(block), "abcd", 4);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, deleteOnRelease, &stream), S_OK);
    EXPECT_EQ(readAll(stream), "abcd");
    stream->Release();
    if (deleteOnRelease) {
      EXPECT_EQ(GlobalSize(block), 0u);  // no longer a block
    } else {
      EXPECT_EQ(GlobalSize(block), 4u);
      EXPECT_EQ(GlobalFree(block), nullptr);
    }
  }
}

TEST(StreamGlobalMemory, FixedAndMoveableBlocksFollowTheHandleRules) {
  HGLOBAL fixed = GlobalAlloc(GPTR, 8);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(GlobalLock(fixed), fixed);  // a fixed block's handle is its address
  EXPECT_EQ(static_cast<char*>(fixed)[7], 0);
  EXPECT_EQ(GlobalReAlloc(fixed, 16, 0), nullptr);  // cannot grow in place
  // GMEM_MOVEABLE allows the fixed block to get a new address, so the returned handle replaces the
  // old one. The refused call above left the old block intact for this.
  HGLOBAL moved = GlobalReAlloc(fixed, 16, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalSize(moved), 16u);
  EXPECT_EQ(GlobalFree(moved), nullptr);

  HGLOBAL moveable = GlobalAlloc(GHND, 4);
  void* data = GlobalLock(moveable);
  ASSERT_NE(data, nullptr);
  EXPECT_NE(data, moveable);
  // Locks are counted: after this second one the first unlock still returns TRUE and the second
  // returns FALSE.
  GlobalLock(moveable);
  EXPECT_TRUE(GlobalUnlock(moveable));  // still locked once
  EXPECT_FALSE(GlobalUnlock(moveable));
  // FALSE from GlobalUnlock means either fully unlocked or failed; NO_ERROR tells that it is the
  // former.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  // A moveable block keeps its handle when it grows, though its data may move, so pointers from
  // earlier locks must not be reused.
  EXPECT_EQ(GlobalReAlloc(moveable, 100, 0), moveable);
  EXPECT_EQ(GlobalSize(moveable), 100u);
  EXPECT_EQ(GlobalFree(moveable), nullptr);
  // GlobalFree returns null on success and the handle itself on failure, here because the block is
  // already gone.
  EXPECT_EQ(GlobalFree(moveable), moveable);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GlobalLock(moveable), nullptr);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

}  // namespace
