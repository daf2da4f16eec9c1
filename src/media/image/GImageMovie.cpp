// Animated GIF frames: every picture composed onto the logical screen, with its start time.

#include "media/image/GImageMovie.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/ReadableFile.h"
#include "media/image/GifReader.h"
#include "media/image/ImageScale.h"

namespace {

// Turns a GIF's pictures into full-screen palette frames that can be shown in any order. ReadGif
// opens the file and lets ReadGifMovie walk its blocks: extensions update the reader's state, and
// each picture is decoded, laid over a running canvas, flipped, scaled and appended with its start
// time. The canvas carries the background from one picture to the next, so pictures must be read
// in file order. GetFrameNr then searches the start times.
constexpr int kDisposalNone = 0;
constexpr int kDisposalBackground = 2;
constexpr int kDisposalPrevious = 3;
constexpr int kDefaultDelay = 10;  // hundredths of a second for a delay of 0

void freeRecord(image_* r)
{
    image_free_all(r);
    delete r;
}

// Fills a rectangle of a mapped record, clipped to it.
void fillRect(image_* r, int left, int top, int w, int h, unsigned char value)
{
    for (int y = top; y < top + h && y < r->height; ++y) {
        if (y < 0)
            continue;
        const int x0 = left < 0 ? 0 : left;
        const int x1 = left + w < r->width ? left + w : r->width;
        // A rectangle wholly beside the record gives x1 <= x0; the negative difference would turn
        // into a huge size_t.
        if (x1 > x0)
            std::memset(r->pixels + int64_t(y) * r->pitch + x0, value, size_t(x1 - x0));
    }
}

}  // namespace

GImageMovie::GImageMovie() { }

GImageMovie::~GImageMovie()
{
    Release();
}

void GImageMovie::Release()
{
    for (int i = 0; i < frames.getLength(); ++i)
        freeRecord(frames[i]);
    frames.Resize(0);
    frameTimes.Resize(0);
}

int GImageMovie::ReadGif(const char* path)
{
    FILE* file = FopenReadableFile(path);
    if (!file)
        return kImageCannotOpen;
    // The buffer has to be set before the first read from the stream.
    std::setvbuf(file, nullptr, _IOFBF, kImageFileBufferSize);
    std::unique_ptr<GifReaderState> state(new GifReaderState(file));
    const int status = state->ReadGifMovie(*this);
    std::fclose(file);
    return status;
}

// Finds the last frame that starts at or before the time. With starts 0, 100 and 300, 0.2 seconds
// gives m = 200: the search tries index 1, raises lo to 1 and stops with hi = 2, so frame 1 is
// shown. Times past the last start stay on the last frame.
int GImageMovie::GetFrameNr(float seconds) const
{
    const int m = int(1000.0f * seconds);
    const int last = frameTimes.getLength() - 1;
    if (last <= 0 || frameTimes[0] >= m)
        return 0;
    if (m >= frameTimes[last])
        return last;
    int lo = 0, hi = last;
    // Holds throughout: frameTimes[lo] < m < frameTimes[hi]. The tests above establish it for the
    // two ends.
    while (lo + 1 < hi) {
        const int mid = (lo + hi) / 2;
        if (m < frameTimes[mid]) {
            hi = mid;
        } else {
            lo = mid;
            if (m == frameTimes[mid])
                return mid;
        }
    }
    return lo;
}

int GifReaderState::ReadGifMovie(GImageMovie& movie)
{
    int status = ReadHeader();
    if (status != kImageOk)
        return status;
    if (screenWidth == 0 || screenHeight == 0)
        return kImageBadData;

    image_ canvas;
    image_zero(&canvas);
    status = image_alloc(&canvas, kFmtMapped, screenWidth, screenHeight);
    if (status != kImageOk)
        return status;
    std::memset(canvas.pixels, background, size_t(canvas.byteSize));
    canvas.backgroundIndex = background;

    int frameCount = 0;
    int64_t frameBytes = 0;  // every frame is a full screen: bound the whole animation
    status = kImageOk;
    for (;;) {
        const int c = std::fgetc(file);
        // End of file counts as the trailer here, so a file cut off between pictures still yields
        // the frames before the cut.
        if (c == EOF || c == 0x3B)
            break;
        if (c == 0x21) {
            const int label = std::fgetc(file);
            if (label == EOF)
                break;
            DoExtension(label);
            // Until the first picture arrives, a transparent index replaces the header's
            // background, and the canvas is refilled to match. Later extensions leave both alone.
            if (frameCount == 0) {
                firstTransparent = transparent;
                if (transparent >= 0) {
                    background = transparent;
                    std::memset(canvas.pixels, background, size_t(canvas.byteSize));
                }
            }
            continue;
        }
        if (c != 0x2C)
            continue;
        unsigned char d[9];
        if (!ReadBytes(d, 9))
            break;  // a picture's missing start ends the movie normally
        const int left = d[0] | (d[1] << 8), top = d[2] | (d[3] << 8);
        const int w = d[4] | (d[5] << 8), h = d[6] | (d[7] << 8);
        const bool local = (d[8] & 0x80) != 0;
        int colorCount = globalMapSize;
        unsigned char localMap[3][256];
        unsigned char(*map)[256] = globalColorMap;
        if (local) {
            colorCount = 1 << ((d[8] & 7) + 1);
            if (!ReadColorMap(colorCount, localMap)) {
                status = kImageReadError;
                break;
            }
            map = localMap;
        }
        // Charged before decoding and by canvas size, not picture size: even a tiny picture ends
        // up as a whole screen.
        frameBytes += canvas.byteSize;
        if (frameBytes > kImageMaxBytes) {
            status = kImageNoMemory;
            break;
        }
        image_* frame = new image_;
        image_zero(frame);
        status = ReadImage(frame, w, h, colorCount, map, (d[8] & 0x40) != 0, false);
        if (status == kImageOk && !frame->pixels) {
            // A picture of zero size shows the canvas for its delay.
            status = image_alloc_cmap(frame, colorCount);
            for (int i = 0; status == kImageOk && i < colorCount; ++i)
                image_set_cmap(frame, i, map[0][i], map[1][i], map[2][i]);
        }
        if (status != kImageOk) {
            freeRecord(frame);
            break;
        }

        // Compose onto the canvas; with the global table the key index lets the canvas through.
        unsigned char* composed =
            static_cast<unsigned char*>(std::malloc(size_t(canvas.byteSize) + 1));
        if (!composed) {
            freeRecord(frame);
            status = kImageNoMemory;
            break;
        }
        // Starting from the canvas keeps what earlier pictures left outside this one's rectangle.
        std::memcpy(composed, canvas.pixels, size_t(canvas.byteSize));
        const bool keyed = !local && frame->hasColorKey;
        for (int y = 0; frame->pixels && y < h && top + y < screenHeight; ++y) {
            const unsigned char* s = frame->pixels + int64_t(y) * frame->pitch;
            unsigned char* t = composed + int64_t(top + y) * canvas.pitch;
            for (int x = 0; x < w && left + x < screenWidth; ++x)
                if (!keyed || s[x] != frame->colorKeyIndex)
                    t[left + x] = s[x];
        }
        image_replace_pixels(frame, composed, kFmtMapped, screenWidth, screenHeight);

        // The canvas is what the next picture is laid over, so it changes only after this frame's
        // copy is made. Background disposal clears the rectangle for later frames while this frame
        // still shows its picture.
        if (disposal == kDisposalBackground && canvas.pixels && background >= 0)
            fillRect(&canvas, left, top, w, h, (unsigned char)background);
        else if (frameCount == 0 || (disposal != kDisposalNone && disposal != kDisposalPrevious))
            std::memcpy(canvas.pixels, composed, size_t(canvas.byteSize));

        if (hasGlobalMap) {
            // Replaces the key ReadImage set with the one in force before the first picture, so
            // frames of a file with a global table agree on it. The colour is copied only if the
            // index lies inside the frame's own map.
            if (firstTransparent < 0) {
                frame->hasColorKey = 0;
            } else {
                frame->hasColorKey = 1;
                frame->colorKeyIndex = firstTransparent;
                if (frame->colorMap && firstTransparent < frame->colorCount)
                    std::memcpy(frame->colorKey, frame->colorMap + 4 * firstTransparent, 3);
            }
        }

        // Only the finished frame is flipped; the canvas stays top row first, as the next
        // picture's offsets expect.
        image_vflip(frame, nullptr);
        if (frameCount == 0) {
            // The first frame fixes the movie's size, and every later frame is scaled to it.
            if (movie.powerOfTwo)
                status = image_scale_2power(frame, movie.minWidth, movie.minHeight, movie.maxWidth,
                                            movie.maxHeight, true, movie.square, true,
                                            kDefaultPowerOfTwoThreshold);
            movie.width = frame->width;
            movie.height = frame->height;
        } else {
            const int scaled = image_scale(frame, movie.width, movie.height, true);
            // A positive result is not a failure, so only negative ones are passed on.
            status = scaled < 0 ? scaled : kImageOk;
        }
        if (status != kImageOk) {
            freeRecord(frame);
            break;
        }

        movie.frames.Append(frame);
        // The start is the sum of the delays before this frame. Delays of 10 and 5 give starts of
        // 0 and 100 ms and a duration of 0.15 seconds.
        movie.frameTimes.Append(int32_t(1000.0f * movie.duration));
        if (delay < 1)
            delay = kDefaultDelay;
        movie.duration += float(delay) / 100.0f;
        ++frameCount;
    }
    image_free_all(&canvas);
    if (status != kImageOk)
        return status;
    return frameCount > 0 ? 2 : kImageReadError;
}
