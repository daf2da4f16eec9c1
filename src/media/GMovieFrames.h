#pragma once
// GMovieFrames: the decoded pictures of a video file for a movie texture, taken from GStreamer
// (a playbin whose video goes to an application sink as RGB). The texture asks for the frame
// at a position of the clip; the source decodes forward to it, or seeks back, without a clock
// of its own, so the world clock alone decides which frame shows. Sound is not decoded here.

#include <cstdint>
#include <memory>
#include <vector>

class GReporter;

class GMovieFrames {
public:
    GMovieFrames();
    ~GMovieFrames();
    GMovieFrames(const GMovieFrames&) = delete;
    GMovieFrames& operator=(const GMovieFrames&) = delete;

    // Whether GStreamer and the elements a movie needs (playbin, the application sink, the
    // colour converter) are installed; asked once.
    static bool IsAvailable();

    // Opens a local file and decodes its first frame. 1 on success; -6 when GStreamer or its
    // elements are missing or the file is no regular file that opens (never waiting on one),
    // -5 when the file has no decodable video or a picture of zero size. The file is opened once
    // and read through that descriptor alone.
    // A file that GStreamer cannot decode is reported as an error through reporter, once per
    // file in the process, by name (the path when there is none) with the decoder that is
    // missing or GStreamer's own reason.
    int Open(const char* path, GReporter* reporter = nullptr, const char* name = nullptr);
    void Close();
    bool IsOpen() const { return pipeline != nullptr; }

    // Makes the frame shown at seconds into the clip the current one; answers whether it
    // changed. Past the end the last frame stays.
    bool SeekFrame(double seconds);

    // The current frame: packed RGB rows, bottom row first.
    const unsigned char* Pixels() const { return pixels.empty() ? nullptr : pixels.data(); }
    int Width() const { return width; }
    int Height() const { return height; }
    // Start of the current frame in seconds, and its number counted from 0.
    double FrameTime() const { return frameTime; }
    int FrameNumber() const { return frameNumber; }
    // Length of the clip in seconds; -1 when the file does not say.
    double Duration() const { return duration; }

    // Largest picture taken from a file, either way; a bigger one counts as bad data.
    static constexpr int kMaxSide = 8192;

private:
    // Pulls the next decoded frame into pixels; false at the end of the stream or on error.
    bool PullNext();
    bool Restart(double seconds);
    bool TakeSample(void* sample);
    // Says why the pipeline could not decode the file, from the messages on its bus.
    void ReportFailure(GReporter* reporter, const char* name);

    void* pipeline = nullptr;  // GstElement*
    void* sink = nullptr;      // GstAppSink*, owned by the pipeline
    int descriptor = -1;       // the file, open while the pipeline reads it
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    double frameTime = -1, frameLength = 0, duration = -1;
    int frameNumber = -1;
    bool ended = false;
};
