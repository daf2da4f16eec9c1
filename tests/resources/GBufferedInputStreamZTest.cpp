/*
 * Decodes gzip data from in-memory sources through GBufferedInputStreamZ and compares text, result
 * codes and failure messages with what was packed. Most tests go through OpenZ, which builds the
 * decoder, clears it and opens it, then drain it with ReadAll. A header problem shows in the
 * result of ZOpen, while a problem in the data or trailer shows as a failing Read once the good
 * bytes are out. Small chunk and capacity values push headers, data and trailers across refills.
 * The size limit test builds its large members with GzipOfBlanks and lowers the global
 * Unzip_maxTotalSize under a guard.
 */
#include "resources/GBufferedInputStreamZ.h"
#include "StreamTestUtil.h"
#include "base/Ref.h"
#include "resources/ArchiveUnpack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
// A decoder over the bytes, opened the way the stream factory opens it.
Ref<GBufferedInputStreamZ> OpenZ(const std::string& bytes, int* openResult, ULONG chunk = 0,
                                 ULONG capacity = 32768)
{
    Ref<MemoryStream> source = new MemoryStream(bytes, chunk);
    Ref<GBufferedInputStreamZ> z = new GBufferedInputStreamZ(source, capacity);
    z->ZClear();
    *openResult = z->ZOpen();
    // The stream is handed back even when the open failed, so a caller can still ask GetFailure
    // which check refused the header.
    return z;
}

// One gzip member of `size` blanks, made without deflating them all: raw deflate data of a block
// ended by a full flush depends on nothing before it, so the second block stands for every later
// one.
std::string GzipOfBlanks(uint64_t size)
{
    const uInt blockSize = 1u << 20;
    const std::string block(blockSize, ' ');
    z_stream zs {};
    // Negative window bits make zlib write raw deflate data without its own header and trailer;
    // the gzip ones are put around it by hand below.
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    auto pack = [&](uInt count, int flush) {
        // deflate is called once per block with no loop to drain it, so the buffer has to hold the
        // whole result, flush marker included.
        std::string out(deflateBound(&zs, count) + 64, '\0');
        zs.next_in = (Bytef*)block.data();
        zs.avail_in = count;
        zs.next_out = (Bytef*)&out[0];
        zs.avail_out = (uInt)out.size();
        deflate(&zs, flush);
        // avail_out is the room left unused, so taking it off leaves just the bytes written.
        out.resize(out.size() - zs.avail_out);
        return out;
    };
    // The fixed ten-byte gzip header: two magic bytes, method 8 for deflate, then flags of 0, so
    // no optional field follows.
    std::string out = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, 3};
    const uint64_t blocks = size / blockSize;
    std::string later;
    for (uint64_t k = 0; k < blocks; ++k) {
        // Only blocks 0 and 1 are really deflated; from k = 2 on the string of block 1 is appended
        // again. A size of 1.2 GiB gives 1228 whole blocks for two compressions.
        if (k < 2)
            later = pack(blockSize, Z_FULL_FLUSH);
        out += later;
    }
    // The remainder may be 0 bytes. Z_FINISH still writes the closing deflate block, so
    // GzipOfBlanks(0) is a valid empty member.
    out += pack(uInt(size % blockSize), Z_FINISH);
    deflateEnd(&zs);
    const uLong blockCrc = crc32(0, (const Bytef*)block.data(), blockSize);
    // crc32_combine works out the checksum of two joined pieces from their checksums and the
    // length of the second. Starting from 0, the checksum of no bytes, this avoids running over
    // the full size.
    uLong crc = 0;
    for (uint64_t k = 0; k < blocks; ++k)
        crc = crc32_combine(crc, blockCrc, blockSize);
    crc = crc32_combine(crc, crc32(0, (const Bytef*)block.data(), uInt(size % blockSize)),
                        z_off_t(size % blockSize));
    // The trailer is the CRC and then the length, four bytes each, low byte first. Only the low 32
    // bits of size are written, as the format asks.
    for (uint64_t word : {uint64_t(crc), size})
        for (int i = 0; i < 4; ++i)
            out += (char)((word >> (8 * i)) & 0xFF);
    return out;
}

// Reads the stream to its end or first failure in large pieces, counting the bytes and checking
// that each is a blank; answers the count.
uint64_t ReadBlanks(IStream* stream, HRESULT* failure)
{
    const std::vector<char> blanks(1u << 20, ' ');
    std::vector<char> piece(blanks.size());
    uint64_t total = 0;
    *failure = S_OK;
    for (;;) {
        ULONG got = 0;
        const HRESULT hr = stream->Read(piece.data(), ULONG(piece.size()), &got);
        // The bytes are compared and counted before the result is looked at, so data delivered by
        // a call that also fails still enters the total.
        if (std::memcmp(piece.data(), blanks.data(), got) != 0)
            ADD_FAILURE() << "not a blank after " << total;
        total += got;
        // A success with no bytes is the end of the stream; a failure ends the loop too but is
        // passed on.
        if (FAILED(hr) || got == 0) {
            *failure = FAILED(hr) ? hr : S_OK;
            return total;
        }
    }
}

// Remembers the global limit when constructed and puts it back when destroyed, so a lowered limit
// does not reach later tests even if an ASSERT leaves the test early.
struct SizeLimitGuard {
    int64_t size = Unzip_maxTotalSize;
    ~SizeLimitGuard() { Unzip_maxTotalSize = size; }
};
}  // namespace

TEST(GBufferedInputStreamZ, DecodesMembersBackToBackAcrossSmallFills)
{
    const std::string a = SampleText(70000, 1), b = SampleText(3000, 2);
    const std::string data = GzipMember(a) + GzipMember(b) + GzipMember("");
    struct Case {
        ULONG chunk, capacity, piece;
    };
    // A capacity of 7 is less than the ten-byte gzip header, so in the second case even the header
    // needs more than one fill. The last member is empty and must add nothing and raise no error.
    for (const Case& c : {Case {0, 32768, 4096}, Case {1, 7, 1}, Case {13, 64, 333}}) {
        int open = -99;
        Ref<GBufferedInputStreamZ> z = OpenZ(data, &open, c.chunk, c.capacity);
        ASSERT_EQ(0, open);
        HRESULT failure = E_FAIL;
        EXPECT_EQ(a + b, ReadAll(z, c.piece, &failure)) << "chunk " << c.chunk;
        EXPECT_EQ(S_OK, failure);
        // After the end every read is an empty success.
        char x;
        // Starts at a wrong value so that the 0 checked below must have been written by Read.
        ULONG got = 9;
        EXPECT_EQ(S_OK, z->Read(&x, 1, &got));
        EXPECT_EQ(0u, got);
        EXPECT_EQ(S_OK, z->Close());
    }
}

TEST(GBufferedInputStreamZ, SkipsOptionalHeaderFields)
{
    const std::string text = "#VRML V2.0 utf8\nShape {}\n";
    // Each flag is tried alone, then the four that add bytes to the header together. With a
    // capacity of 4 the optional fields cross refills, and a field skipped by a wrong length would
    // spoil the text.
    for (int flags : {(int)gzExtra, (int)gzName, (int)gzComment, (int)gzHeaderCrc, (int)gzText,
                      gzExtra | gzName | gzComment | gzHeaderCrc}) {
        int open = -99;
        Ref<GBufferedInputStreamZ> z = OpenZ(GzipMember(text, flags), &open, 1, 4);
        ASSERT_EQ(0, open) << "flags " << flags;
        EXPECT_EQ(text, ReadAll(z)) << "flags " << flags;
    }
}

TEST(GBufferedInputStreamZ, BadCrcDeliversTheDataThenFails)
{
    const std::string text = SampleText(5000);
    int open = -99;
    Ref<GBufferedInputStreamZ> z = OpenZ(GzipMember(text, 0, true), &open);
    ASSERT_EQ(0, open);
    // Twice the size of the text, so the first read reaches the trailer within the same call. The
    // 5000 bytes still come with S_OK, and the error is kept for the next read and for Close.
    std::string out(10000, '\0');
    ULONG got = 0;
    EXPECT_EQ(S_OK, z->Read(&out[0], 10000, &got));
    EXPECT_EQ(text, out.substr(0, got));
    EXPECT_EQ(E_FAIL, z->Read(&out[0], 10000, &got));
    EXPECT_EQ(0u, got);
    EXPECT_EQ(E_FAIL, z->Close());
}

TEST(GBufferedInputStreamZ, ACrcFailureFoundWithNothingLeftToDeliverIsNotTheEnd)
{
    // The reader takes exactly the content first; the trailer is checked by the next read.
    const std::string text = SampleText(100);
    int open = -99;
    Ref<GBufferedInputStreamZ> z = OpenZ(GzipMember(text, 0, true), &open);
    std::string out(100, '\0');
    ULONG got = 0;
    ASSERT_EQ(S_OK, z->Read(&out[0], 100, &got));
    ASSERT_EQ(100u, got);
    // An empty success here would look like a sound end, and the caller would accept data whose
    // checksum is wrong.
    EXPECT_EQ(E_FAIL, z->Read(&out[0], 100, &got));
}

TEST(GBufferedInputStreamZ, TruncatedDataFails)
{
    const std::string whole = GzipMember(SampleText(20000), gzName);
    // Inside the header: the open fails.
    for (size_t cut : {3u, 9u, 14u}) {
        // Starts as success, so the zCorrupt checked below must come from ZOpen. Cuts 3 and 9 fall
        // in the fixed ten bytes, 14 in the file name after them.
        int open = 0;
        OpenZ(whole.substr(0, cut), &open);
        EXPECT_EQ(GBufferedInputStreamZ::zCorrupt, open) << "cut at " << cut;
    }
    // Inside the deflate data or the trailer: the reads fail after the data that came.
    for (size_t cut : {whole.size() / 2, whole.size() - 6, whole.size() - 1}) {
        // The trailer is eight bytes long: dropping 6 leaves two of them and dropping 1 leaves
        // seven, so both of those cuts come after complete deflate data.
        int open = -99;
        Ref<GBufferedInputStreamZ> z = OpenZ(whole.substr(0, cut), &open, 0, 1024);
        ASSERT_EQ(0, open);
        HRESULT failure = S_OK;
        ReadAll(z, 4096, &failure);
        EXPECT_EQ(E_FAIL, failure) << "cut at " << cut << " of " << whole.size();
    }
}

TEST(GBufferedInputStreamZ, EachFailureSaysWhichCheckFailed)
{
    const std::string text = SampleText(3000);
    const std::string whole = GzipMember(text, gzName);
    std::string wrongLength = whole;
    // 3000 is 0xBB8, so flipping the lowest bit makes the stored length 3001. The CRC is
    // untouched, which leaves the length check as the one to fail.
    wrongLength[wrongLength.size() - 4] ^= 0x01;  // ISIZE, low byte
    std::string badData = whole;
    // The trailer stays intact, so it is inflate that has to reject these bytes, not the checksum.
    for (size_t i = 20; i < 40; ++i)
        badData[i] = '\xff';
    struct Case {
        std::string bytes;
        const char* failure;
    };
    const Case cases[] = {
        {GzipMember(text, 0, true), "CRC check failed"},
        {wrongLength, "length check failed"},
        {whole.substr(0, whole.size() / 2), "cut short"},
        {whole.substr(0, whole.size() - 3), "cut short in the trailer"},
        {badData, "invalid compressed data"},
        {whole.substr(0, 12), "cut short in the header"},
        {GzipMember("x", 0x20), "unknown method or flags"},
    };
    for (const Case& c : cases) {
        int open = -99;
        Ref<GBufferedInputStreamZ> z = OpenZ(c.bytes, &open, 0, 1024);
        HRESULT failure = S_OK;
        // Header faults are found by the open and the others by the reads; both are brought to one
        // failure value so that the message checks below serve each case.
        if (open == 0)
            ReadAll(z, 4096, &failure);
        else
            failure = E_FAIL;
        EXPECT_EQ(E_FAIL, failure) << c.failure;
        const std::string said = z->GetFailure();
        EXPECT_EQ(0u, said.find("corrupt gzip stream: ")) << said;
        EXPECT_NE(std::string::npos, said.find(c.failure)) << said;
    }
    // A sound stream has nothing to say.
    int open = -99;
    Ref<GBufferedInputStreamZ> z = OpenZ(whole, &open);
    EXPECT_EQ(text, ReadAll(z));
    EXPECT_STREQ("", z->GetFailure());
}

TEST(GBufferedInputStreamZ, RefusesOtherMethodsAndReservedFlags)
{
    int open = 0;
    // Method 9 is not deflate, and 0x20 in the next case is a flag bit that gzip reserves. A
    // source with no bytes at all gives zEnd, not zCorrupt, so a caller can tell nothing from
    // something broken.
    OpenZ(GzipMember("x", 0, false, 9), &open);
    EXPECT_EQ(GBufferedInputStreamZ::zCorrupt, open);
    OpenZ(GzipMember("x", 0x20), &open);
    EXPECT_EQ(GBufferedInputStreamZ::zCorrupt, open);
    OpenZ("", &open);
    EXPECT_EQ(GBufferedInputStreamZ::zEnd, open);
}

TEST(GBufferedInputStreamZ, PreloadedHeadDecodesLikeTheWholeSource)
{
    const std::string text = SampleText(50000);
    const std::string data = GzipMember(text, gzName | gzComment);
    Ref<MemoryStream> source = new MemoryStream(data);
    char head[8];
    ULONG got = 0;
    // Eight bytes are taken from the source before the decoder sees it and handed over as head.
    // The decoder must use them first and go on at byte 8 of the source, inside the ten-byte
    // header.
    ASSERT_EQ(S_OK, source->Read(head, 8, &got));
    Ref<GBufferedInputStreamZ> z = new GBufferedInputStreamZ(source, 32768, got, head);
    z->ZClear();
    ASSERT_EQ(0, z->ZOpen());
    EXPECT_EQ(text, ReadAll(z, 1000));
}

TEST(GBufferedInputStreamZ, DataWithoutTheMagicPassesThrough)
{
    // One decoder built without a source serves every Attach below, so state left from one source
    // would show in the next.
    Ref<GBufferedInputStreamZ> z = new GBufferedInputStreamZ(nullptr, 64);
    // The second and third texts begin like the magic and then stop or differ, so the bytes looked
    // at during detection have to be given back to the reader.
    for (const std::string& plain : {std::string("#VRML V2.0 utf8\n"), std::string("\x1f"),
                                     std::string("\x1f\x8a rest"), SampleText(1000)}) {
        Ref<MemoryStream> source = new MemoryStream(plain, 5);
        EXPECT_EQ(S_OK, z->Attach(source));
        EXPECT_TRUE(z->IsPassThrough());
        EXPECT_EQ(plain, ReadAll(z, 7));
    }
    // Attaching gzip data after plain data restarts the decoder.
    Ref<MemoryStream> packed = new MemoryStream(GzipMember("packed"));
    EXPECT_EQ(S_OK, z->Attach(packed));
    EXPECT_FALSE(z->IsPassThrough());
    EXPECT_EQ("packed", ReadAll(z));
}

TEST(GBufferedInputStreamZ, BytesAfterTheLastMemberAreIgnored)
{
    int open = -99;
    // The bytes behind the member do not start with the gzip magic, so they count as the end and
    // not as a corrupt next member.
    Ref<GBufferedInputStreamZ> z = OpenZ(GzipMember("content") + "garbage", &open);
    HRESULT failure = E_FAIL;
    EXPECT_EQ("content", ReadAll(z, 4096, &failure));
    EXPECT_EQ(S_OK, failure);
}

TEST(GBufferedInputStreamZ, FailingSourceIsReported)
{
    const std::string data = GzipMember(SampleText(100000));
    Ref<MemoryStream> source = new MemoryStream(data);
    source->failAfter = data.size() / 2;
    Ref<GBufferedInputStreamZ> z = new GBufferedInputStreamZ(source, 4096);
    ASSERT_EQ(0, z->ZOpen());
    HRESULT failure = S_OK;
    ReadAll(z, 4096, &failure);
    EXPECT_EQ(E_FAIL, failure);
    char c;
    // The failure stays: a later read fails again. The count pointer may be null.
    EXPECT_EQ(E_FAIL, z->Read(&c, 1, nullptr));
}

// Gzip data unpacks to at most the bound that unpacking to disk has: 1.2 GiB of blanks (1.2 MB
// packed) hand out the first GiB, then the read fails and says why. With the bound lowered, data
// of exactly the bound reads whole and one byte more fails, counted over all the members.
TEST(GBufferedInputStreamZ, DataPastTheSizeLimitFailsAfterTheLimit)
{
    const uint64_t gib = uint64_t(1) << 30;
    {
        int open = -99;
        Ref<GBufferedInputStreamZ> z = OpenZ(GzipOfBlanks(gib + gib / 5), &open);
        ASSERT_EQ(0, open);
        HRESULT failure = S_OK;
        EXPECT_EQ(gib, ReadBlanks(z, &failure));
        EXPECT_EQ(E_FAIL, failure);
        EXPECT_STREQ("decompressed data exceeds the size limit", z->GetFailure());
        EXPECT_EQ(E_FAIL, z->Close());
    }
    // Constructed only after the block above, which needs the default limit of 1 GiB. It must come
    // before the assignment below, or it would save the lowered value.
    SizeLimitGuard guard;
    const uint64_t bound = 3u << 20;
    Unzip_maxTotalSize = int64_t(bound);
    struct Case {
        std::string bytes;
        uint64_t handedOut;
        bool fails;
    };
    // The limit is 3145728 bytes. The third case adds 3145727 + 0 + 1 and just fits; the fourth
    // adds 1572864 + 1572865, one too many, although neither member alone comes near the limit.
    const Case cases[] = {
        {GzipOfBlanks(bound), bound, false},
        {GzipOfBlanks(bound + 1), bound, true},
        {GzipOfBlanks(bound - 1) + GzipOfBlanks(0) + GzipOfBlanks(1), bound, false},
        {GzipOfBlanks(bound / 2) + GzipOfBlanks(bound / 2 + 1), bound, true},
    };
    for (const Case& c : cases) {
        // The packed size names the failing case in the test output.
        SCOPED_TRACE(c.bytes.size());
        int open = -99;
        Ref<GBufferedInputStreamZ> z = OpenZ(c.bytes, &open, 0, 1000);
        ASSERT_EQ(0, open);
        HRESULT failure = S_OK;
        EXPECT_EQ(c.handedOut, ReadBlanks(z, &failure));
        EXPECT_EQ(c.fails ? E_FAIL : S_OK, failure);
        EXPECT_STREQ(c.fails ? "decompressed data exceeds the size limit" : "", z->GetFailure());
    }
}
