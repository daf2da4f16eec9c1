/*
 * Checks the buffered reader, the file stream under it and the copy of a stream to a file. Most
 * tests put a buffered stream over a memory source that records how often and for how many bytes
 * it was asked, so they check not only the bytes delivered but also when the source is read. The
 * rule behind them is that the reader's position and the source's position differ by what is still
 * buffered, and that reads, peeks and seeks must hide that difference from the caller.
 */
#include "resources/GBufferedInputStream.h"
#include "StreamTestUtil.h"
#include "base/Ref.h"
#include "resources/GFileStream.h"

#include <cerrno>
#include <gtest/gtest.h>

TEST(GBufferedInputStream, PreloadedBytesComeFirstWithoutGapOrRepeat)
{
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
    Ref<MemoryStream> source = new MemoryStream(text);
    char sniff[8];
    ULONG got = 0;
    // Reading 8 bytes moves the source to position 8. Handing the same bytes to the constructor
    // makes them the start of the buffer, so the caller still sees the text from its first
    // character.
    ASSERT_EQ(S_OK, source->Read(sniff, 8, &got));
    Ref<GBufferedInputStream> stream = new GBufferedInputStream(source, 16, got, sniff);
    EXPECT_EQ(text, ReadAll(stream, 5));
}

TEST(GBufferedInputStream, SingleByteReadsRefillExactlyWhenTheBufferIsUsedUp)
{
    Ref<MemoryStream> source = new MemoryStream(SampleText(32768 + 10));
    Ref<GBufferedInputStream> stream = new GBufferedInputStream(source, 32768);
    char c;
    for (int i = 0; i < 32768; ++i) {
        ULONG got = 0;
        ASSERT_EQ(S_OK, stream->Read(&c, 1, &got));
        ASSERT_EQ(1u, got);
        ASSERT_EQ(source->data[i], c);
    }
    // One source read served all 32768 single-byte reads. The next one must come with byte 32769
    // and not earlier, since a source read ahead of need could block on a slow source.
    EXPECT_EQ(1, source->reads);
    ULONG got = 0;
    ASSERT_EQ(S_OK, stream->Read(&c, 1, &got));
    EXPECT_EQ(source->data[32768], c);
    EXPECT_EQ(2, source->reads);
}

TEST(GBufferedInputStream, LargeReadTakesTheRestStraightFromTheSource)
{
    const std::string text = SampleText(1000);
    Ref<MemoryStream> source = new MemoryStream(text);
    Ref<GBufferedInputStream> stream = new GBufferedInputStream(source, 64);
    char head[10];
    ULONG got = 0;
    // Taking 10 bytes fills the 64-byte buffer and leaves 54 in it. The read of 500 below uses
    // those 54 and asks the source for the other 446 directly, which leaves the source at 64 + 446
    // = 510, where the last check goes on.
    ASSERT_EQ(S_OK, stream->Read(head, 10, &got));
    std::string big(500, '\0');
    ASSERT_EQ(S_OK, stream->Read(&big[0], 500, &got));
    EXPECT_EQ(500u, got);
    EXPECT_EQ(text.substr(10, 500), big);
    ASSERT_EQ(2u, source->asked.size());
    EXPECT_EQ(500u - 54u, source->asked[1]);  // the wanted rest in one call
    EXPECT_EQ(text.substr(510), ReadAll(stream, 7));
}

TEST(GBufferedInputStream, ShortSourceReadsDeliverFewerBytesButNothingIsLost)
{
    const std::string text = SampleText(5000);
    // The source hands out at most 3 bytes a call, far below both the buffer size and the 37
    // wanted. A short read is therefore no sign of the end.
    Ref<MemoryStream> source = new MemoryStream(text, 3);
    Ref<GBufferedInputStream> stream = new GBufferedInputStream(source, 100);
    EXPECT_EQ(text, ReadAll(stream, 37));
}

TEST(GBufferedInputStream, PeekFillsOnlyWhatItNeedsAndConsumesNothing)
{
    Ref<MemoryStream> source = new MemoryStream("#VRML V2.0 utf8\n");
    Ref<GBufferedInputStream> stream = new GBufferedInputStream(source, 4096);
    char peek[8];
    ULONG got = 0;
    ASSERT_EQ(S_OK, stream->Peek(peek, 8, &got));
    EXPECT_EQ(8u, got);
    // The peek asked the source for exactly the 8 bytes it needed, not for the 4096 that the
    // buffer could hold.
    EXPECT_EQ(std::vector<ULONG> {8}, source->asked);
    EXPECT_EQ("#VRML V2", std::string(peek, 8));

    // More than is buffered: refused, nothing changes.
    char more[12];
    // Once 8 bytes are buffered, a peek for 12 is not topped up from the source but refused, with
    // a count of 0.
    EXPECT_EQ(E_NOTIMPL, stream->Peek(more, 12, &got));
    EXPECT_EQ(0u, got);
    // A peek beyond the capacity is refused instead of overrunning the buffer.
    std::vector<char> huge(5000);
    EXPECT_EQ(E_NOTIMPL, stream->Peek(huge.data(), 5000, &got));
    EXPECT_EQ("#VRML V2.0 utf8\n", ReadAll(stream, 3));
}

TEST(GBufferedInputStream, SeekEmptiesTheBufferAndMovesRelativeToTheReader)
{
    const std::string text = "abcdefghijklmnopqrstuvwxyz";
    Ref<MemoryStream> source = new MemoryStream(text);
    Ref<GBufferedInputStream> stream = new GBufferedInputStream(source, 16);
    char c[4];
    ULONG got = 0;
    ASSERT_EQ(S_OK, stream->Read(c, 2, &got));  // the source stands at 16 now
    // The reader stands at 2 and the source at 16, with 14 bytes still buffered. Those must be
    // dropped, or the next read would deliver 'c' instead of the 'u' at 20.
    ASSERT_EQ(S_OK, stream->Seek({20}, STREAM_SEEK_SET, nullptr));
    ASSERT_EQ(S_OK, stream->Read(c, 1, &got));
    EXPECT_EQ('u', c[0]);
    // Relative moves count from the byte the reader would get next.
    ULARGE_INTEGER at {};
    // The reader is at 21, but the source has already read on to its end at 26. Passing -3 on
    // unchanged would land at 23; counting from the reader gives 18, the 's'.
    ASSERT_EQ(S_OK, stream->Seek({-3}, STREAM_SEEK_CUR, &at));
    EXPECT_EQ(18u, at.QuadPart);
    ASSERT_EQ(S_OK, stream->Read(c, 1, &got));
    EXPECT_EQ('s', c[0]);
}

TEST(GBufferedInputStream, WithoutASourceOperationsAnswerUnexpected)
{
    // The 3 preloaded bytes are delivered even with no source behind them; only when they are used
    // up do reads fail.
    Ref<GBufferedInputStream> stream = new GBufferedInputStream(nullptr, 16, 3, "abc");
    EXPECT_EQ("abc", std::string(ReadAll(stream, 2, nullptr)).substr(0, 3));
    char c;
    EXPECT_EQ(E_UNEXPECTED, stream->Read(&c, 1, nullptr));
    EXPECT_EQ(E_UNEXPECTED, stream->Seek({0}, STREAM_SEEK_SET, nullptr));
    EXPECT_EQ(E_UNEXPECTED, stream->Write("x", 1, nullptr));
    STATSTG record;
    EXPECT_EQ(E_NOTIMPL, stream->Stat(&record, 0));
    // Starts as a non-null pointer so that the check below proves the failed query cleared it.
    void* object = &record;
    EXPECT_EQ(E_NOINTERFACE, stream->QueryInterface(GUID {}, &object));
    EXPECT_EQ(nullptr, object);
}

namespace {
// Counts references without ever deleting itself, because the test keeps it on the stack. It must
// therefore outlive the stream that holds it, hence the inner block in the test below.
class TestObserver : public IProgressObserver {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    void OnProgress(float fraction, const char* name) override
    {
        fractions.push_back(fraction);
        names.push_back(name);
    }
    int IsAborted() override { return aborted; }

    int refs = 0;
    int aborted = 0;
    std::vector<float> fractions;
    std::vector<std::string> names;
};
}  // namespace

TEST(GBufferedInputStream, ObserverSeesProgressAndCanAbort)
{
    TestObserver observer;
    {
        Ref<MemoryStream> source = new MemoryStream(SampleText(2000));
        Ref<GBufferedInputStream> stream =
            new GBufferedInputStream(source, 512, 0, nullptr, &observer);
        // The constructor takes one reference and reports 0 at once, under the source's name. The
        // reference is given back when the stream ends, as the last line of the test checks.
        EXPECT_EQ(1, observer.refs);
        ASSERT_EQ(1u, observer.fractions.size());
        EXPECT_EQ(0.0f, observer.fractions[0]);
        EXPECT_EQ("memory", observer.names[0]);

        char c;
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(S_OK, stream->Read(&c, 1, nullptr));
        // 1000 bytes through a 512-byte buffer take two fills, which with the first report makes
        // at least three. The fraction stays below 0.5 although half of the 2000 bytes have been
        // delivered, so it is a rough figure.
        ASSERT_GE(observer.fractions.size(), 3u);
        EXPECT_GT(observer.fractions.back(), 0.1f);
        EXPECT_LT(observer.fractions.back(), 0.5f);

        observer.aborted = 1;
        const int readsBefore = source->reads;
        ULONG got = 99;
        // Two fills brought 1024 bytes and 1000 were taken, so 24 are still buffered. The read
        // fails all the same: an abort takes effect at once, not at the next fill, and the source
        // is not touched.
        EXPECT_EQ(E_ABORT, stream->Read(&c, 1, &got));
        EXPECT_EQ(0u, got);
        EXPECT_EQ(readsBefore, source->reads);
    }
    EXPECT_EQ(0, observer.refs);
}

TEST(GBufferedInputStream, ReadUnbufferedNeverReadsAheadOfTheCaller)
{
    Ref<MemoryStream> source = new MemoryStream(SampleText(300));
    Ref<GBufferedInputStream> stream = new GBufferedInputStream(source, 128);
    char buf[10];
    ULONG got = 0;
    ASSERT_EQ(S_OK, stream->ReadUnbuffered(buf, 10, &got));
    EXPECT_EQ(10u, got);
    // The source moved by exactly the 10 bytes asked for, not by the 128 of the buffer. The
    // ordinary read after it goes on at 10, so both kinds of read can be mixed.
    EXPECT_EQ(10u, source->pos);
    ASSERT_EQ(S_OK, stream->Read(buf, 10, &got));
    EXPECT_EQ(source->data.substr(10, 10), std::string(buf, 10));
}

TEST(GFileStream, MissingFileFailsWithErrnoAndStaysUsable)
{
    HRESULT hr = S_OK;
    Ref<GFileStream> file = new GFileStream("/nonexistent/orvane/x.wrl", 1, 0, nullptr, &hr);
    ASSERT_TRUE(FAILED(hr));
    // The low 16 bits of a failed result carry the errno value. The object exists despite the
    // failure, and a read on it answers EBADF through the descriptor -1.
    EXPECT_EQ(ENOENT, hr & 0xFFFF);
    EXPECT_EQ(-1, file->GetDescriptor());
    char c;
    const HRESULT readHr = file->Read(&c, 1, nullptr);
    EXPECT_TRUE(FAILED(readHr));
    EXPECT_EQ(EBADF, readHr & 0xFFFF);
    STATSTG record;
    EXPECT_EQ(E_FAIL, file->Stat(&record, 0));
}

TEST(GFileStream, WritesReadsSeeksAndStats)
{
    TempDir dir;
    const std::string path = dir / "data.bin";
    HRESULT hr = E_FAIL;
    {
        // The block releases the writing stream before the file is opened again for reading.
        Ref<GFileStream> out = new GFileStream(path.c_str(), 0, 1, nullptr, &hr);
        ASSERT_EQ(S_OK, hr);
        ULONG written = 0;
        ASSERT_EQ(S_OK, out->Write("hello world", 11, &written));
        EXPECT_EQ(11u, written);
    }
    Ref<GFileStream> in = new GFileStream(path.c_str(), 1, 0, nullptr, &hr);
    ASSERT_EQ(S_OK, hr);
    STATSTG record;
    ASSERT_EQ(S_OK, in->Stat(&record, 0));
    EXPECT_EQ(STGTY_STREAM, (int)record.type);
    EXPECT_EQ(11u, record.cbSize.QuadPart);
    EXPECT_EQ(nullptr, record.pwcsName);

    ULARGE_INTEGER at {};
    // 3 is none of the three seek origins. Below, -5 from the end of 11 bytes gives 6, the start
    // of "world", while a target before the start of the file fails.
    EXPECT_EQ(E_INVALIDARG, in->Seek({0}, 3, &at));
    ASSERT_EQ(S_OK, in->Seek({-5}, STREAM_SEEK_END, &at));
    EXPECT_EQ(6u, at.QuadPart);
    EXPECT_EQ("world", ReadAll(in));
    EXPECT_EQ(E_FAIL, in->Seek({-100}, STREAM_SEEK_SET, nullptr));
}

TEST(WriteStreamToFile, CopiesWholeStreamsAndEmptyOnes)
{
    TempDir dir;
    const std::string text = SampleText(40000);
    // At most 1000 bytes a read means at least 40 reads for this text, so a copy that stopped at
    // the first short read would be caught.
    Ref<MemoryStream> source = new MemoryStream(text, 1000);
    EXPECT_EQ(S_OK, WriteStreamToFile(source, (dir / "copy").c_str()));
    EXPECT_EQ(text, ReadFile(dir / "copy"));

    Ref<MemoryStream> empty = new MemoryStream("");
    EXPECT_EQ(S_OK, WriteStreamToFile(empty, (dir / "empty").c_str()));
    EXPECT_TRUE(std::filesystem::exists(dir / "empty"));
    EXPECT_EQ(0u, std::filesystem::file_size(dir / "empty"));

    EXPECT_EQ(E_POINTER, WriteStreamToFile(nullptr, (dir / "x").c_str()));
    EXPECT_EQ(E_FAIL, WriteStreamToFile(source, (dir / "missing/x").c_str()));

    Ref<MemoryStream> failing = new MemoryStream(text);
    // The source breaks off halfway through the 40000 bytes. The copy has to pass that failure on,
    // or a truncated file would count as complete.
    failing->failAfter = 20000;
    EXPECT_EQ(E_FAIL, WriteStreamToFile(failing, (dir / "partial").c_str()));
}
