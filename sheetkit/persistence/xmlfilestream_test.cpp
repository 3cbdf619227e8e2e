// The data-file stream: the plain-or-scrambled decision at every read at
// position 0, writing always scrambled, and the calls passed to the file.
#include "sheetkit/persistence/xmlfilestream.h"

#include <gtest/gtest.h>

#include "sheetkit/persistence/filer_testkit.h"
#include "sheetkit/persistence/scramble.h"

namespace {

// The wrapper holds its own reference to the inner stream, so callers may pass a temporary. A
// failed creation is recorded but does not stop the test.
CComPtr<IStream> wrap(IStream* inner) {
  CComPtr<IStream> stream;
  EXPECT_EQ(ovsm::createXmlFileStream(inner, &stream), S_OK);
  return stream;
}

// Reads in steps of up to 1000 bytes until a read fails or brings nothing. From the start of a
// longer file, the first step makes the plain-or-scrambled decision and the later ones must keep
// to it.
std::string readAll(IStream* stream) {
  std::string bytes;
  char buffer[1000];
  ULONG got = 0;
  while (stream->Read(buffer, sizeof buffer, &got) == S_OK && got > 0) bytes.append(buffer, got);
  return bytes;
}

void rewind(IStream* stream) {
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

class DataFileStream : public ::testing::Test {
 protected:
  // SUCCEEDED also accepts S_FALSE, given when the thread has already initialized COM; that call
  // needs its CoUninitialize as well.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override { CoUninitialize(); }
};

TEST(ByteTransform, MatchesItsDefinitionOnThePlainMarker) {
  std::string scrambled = ovsm::datafile::scrambled(ovsm::scramble::kPlainMarker);
  std::string hex;
  // The bytes are taken as unsigned so that the shift cannot give a negative index for values from
  // 0x80 up. The first byte, 0x46, gives the digits 4 and 6.
  for (unsigned char c : scrambled) {
    static const char digits[] = "0123456789abcdef";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  EXPECT_EQ(hex, "465e64ccc4a6148c343cecdcd44eb62ed626b6a68cd4bcdc84ecd49c4eb60d0595ce66b65e56");
}

// A case marked false is expected to come back run through the decoder, since the stream treats
// whatever lacks the marker as scrambled.
TEST_F(DataFileStream, ReadsPlainFilesUnchangedAndEverythingElseUnscrambled) {
  const struct {
    const char* fixture;
    bool plain;
  } cases[] = {
      {"plain_leading_blank.xml", true}, {"plain_upper.xml", true},        {"progid_fallback.xml", true},
      {"proxy.xml", true},               {"comma_locale.xml", true},       {"revision_beyond_4k.xml", true},
      {"plain_bom.xml", false},          {"plain_single_quotes.xml", false}, {"plain_no_declaration.xml", false},
  };
  for (const auto& c : cases) {
    std::string bytes = testkit::readFile(testkit::fixturePath(c.fixture));
    ASSERT_FALSE(bytes.empty()) << c.fixture;
    CComPtr<IStream> stream = wrap(testkit::memoryStream(bytes));
    EXPECT_EQ(readAll(stream), c.plain ? bytes : ovsm::datafile::unscrambled(bytes)) << c.fixture;
    // The committed scrambled copy reads as the plain text.
    if (c.plain) {
      std::string copy = testkit::readFile(testkit::fixturePath(std::string(c.fixture) + ".scrambled"));
      // Recorded without ending the test, so the remaining fixtures are still checked when one
      // copy is absent.
      EXPECT_FALSE(copy.empty()) << c.fixture;
      if (!copy.empty()) {
        CComPtr<IStream> scrambled = wrap(testkit::memoryStream(copy));
        EXPECT_EQ(readAll(scrambled), bytes) << c.fixture;
      }
    }
  }
}

TEST_F(DataFileStream, DecidesAtEveryReadAtPositionZeroEvenOfZeroBytes) {
  std::string plain = std::string(ovsm::scramble::kPlainMarker) + "<r/>";
  CComPtr<IStream> inner = testkit::memoryStream(ovsm::datafile::scrambled(plain));
  CComPtr<IStream> stream = wrap(inner);
  // Starts at 1 so that the 0 expected below shows the call really set it.
  ULONG got = 1;
  char byte = 0;
  ASSERT_EQ(stream->Read(&byte, 0, &got), S_OK);
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(static_cast<ovsm::COvSmCustomXmlFileStream*>(stream.p)->scrambled());
  // The file changes under the stream: plain now.
  ULARGE_INTEGER zero{};
  inner->SetSize(zero);
  rewind(inner);
  inner->Write(plain.data(), static_cast<ULONG>(plain.size()), nullptr);
  // The direct write left the shared position at the end. Without this rewind the next read would
  // not start at 0, and the stream would keep its scrambled decision.
  rewind(inner);
  ASSERT_EQ(stream->Read(&byte, 0, &got), S_OK);
  EXPECT_FALSE(static_cast<ovsm::COvSmCustomXmlFileStream*>(stream.p)->scrambled());
  // The zero-byte read left the position at 0, so this decides once more and returns the whole
  // text.
  EXPECT_EQ(readAll(stream), plain);
  // A stream first read elsewhere keeps its initial decision (scrambled).
  CComPtr<IStream> later = wrap(testkit::memoryStream(plain));
  LARGE_INTEGER five{};
  five.QuadPart = 5;
  // Moving to 5 before the first read skips the decision, so even this plain text goes through the
  // decoder, as the expected byte shows.
  later->Seek(five, STREAM_SEEK_SET, nullptr);
  ASSERT_EQ(later->Read(&byte, 1, &got), S_OK);
  EXPECT_EQ(static_cast<unsigned char>(byte), ovsm::scramble::decode(static_cast<unsigned char>(plain[5])));
}

TEST_F(DataFileStream, AnyBytesWrittenReadBackThroughAnotherStream) {
  std::string bytes;
  // 37 is odd, so the first 256 steps give each byte value exactly once, zero included; 600 steps
  // run through them more than twice.
  for (int i = 0; i < 600; ++i) bytes += static_cast<char>((i * 37) & 0xFF);
  CComPtr<IStream> inner = testkit::memoryStream();
  CComPtr<IStream> writer = wrap(inner);
  ULONG written = 0;
  ASSERT_EQ(writer->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
  EXPECT_EQ(written, bytes.size());
  EXPECT_EQ(testkit::storedBytes(inner), ovsm::datafile::scrambled(bytes));
  // The writer moved the inner stream's position to the end, and a new wrapper would start reading
  // there.
  rewind(inner);
  EXPECT_EQ(readAll(wrap(inner)), bytes);
  // Even text that is the plain marker is stored scrambled.
  CComPtr<IStream> markerFile = testkit::memoryStream();
  wrap(markerFile)->Write(ovsm::scramble::kPlainMarker, ovsm::scramble::kPlainMarkerLength, nullptr);
  EXPECT_FALSE(ovsm::datafile::readsPlain(testkit::storedBytes(markerFile)));
}

TEST_F(DataFileStream, AFileReadPlainIsSavedScrambled) {
  std::string plain = testkit::readFile(testkit::fixturePath("progid_fallback.xml"));
  CComPtr<IStream> inner = testkit::memoryStream(plain);
  CComPtr<IStream> stream = wrap(inner);
  std::string read = readAll(stream);
  ASSERT_EQ(read, plain);
  // Reading left the position at the end; without going back, the scrambled text would be appended
  // to the plain text instead of replacing it. Both have the same length, so nothing of the old
  // text remains.
  rewind(stream);
  ASSERT_EQ(stream->Write(read.data(), static_cast<ULONG>(read.size()), nullptr), S_OK);
  EXPECT_EQ(testkit::storedBytes(inner), ovsm::datafile::scrambled(plain));
}

TEST_F(DataFileStream, PassesOtherCallsToTheFileAndShowsStoredBytes) {
  std::string plain = "<r>text</r>";
  CComPtr<IStream> inner = testkit::memoryStream();
  CComPtr<IStream> stream = wrap(inner);
  ASSERT_EQ(stream->Write(plain.data(), static_cast<ULONG>(plain.size()), nullptr), S_OK);
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  // One stored byte for each byte written, so the size is that of the plain text, 11.
  EXPECT_EQ(stat.cbSize.QuadPart, plain.size());
  rewind(stream);
  CComPtr<IStream> copy = testkit::memoryStream();
  ULARGE_INTEGER all{};
  // More than the 11 bytes stored, so the copy ends at the end of the stream.
  all.QuadPart = 1000;
  ASSERT_EQ(stream->CopyTo(copy, all, nullptr, nullptr), S_OK);
  EXPECT_EQ(testkit::storedBytes(copy), ovsm::datafile::scrambled(plain));
  CComPtr<IStream> clone;
  ASSERT_EQ(stream->Clone(&clone), S_OK);
  // A clone has its own position, which starts where the original stood, here at the end after
  // CopyTo.
  rewind(clone);
  EXPECT_EQ(readAll(clone), ovsm::datafile::scrambled(plain));

  // With no inner stream each of these calls fails before it touches its arguments, so the unset
  // byte is not read.
  CComPtr<IStream> none = wrap(nullptr);
  char byte;
  EXPECT_EQ(none->Read(&byte, 1, nullptr), E_FAIL);
  EXPECT_EQ(none->Write(&byte, 1, nullptr), E_FAIL);
  EXPECT_EQ(none->Stat(&stat, STATFLAG_NONAME), E_FAIL);
  EXPECT_EQ(none->Clone(&clone), E_FAIL);
  CComPtr<IUnknown> unknown;
  EXPECT_EQ(stream->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  void* other = nullptr;
  // IStream derives from ISequentialStream, but QueryInterface answers to IUnknown and IStream
  // alone.
  EXPECT_EQ(stream->QueryInterface(IID_ISequentialStream, &other), E_NOINTERFACE);
}

}  // namespace
