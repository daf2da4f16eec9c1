#include "media/GMovieFrames.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/pbutils/missing-plugins.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/GReporter.h"
#include "base/ReadableFile.h"

namespace {

// How long one decode step may take before the file counts as broken: a decoder that stalls
// must not hang the drawing thread for good.
constexpr GstClockTime kDecodeTimeout = 5 * GST_SECOND;
// playbin's flag for the video stream alone: no sound, no subtitles.
constexpr int kPlayVideoOnly = 1;
// Jumps further ahead than this seek instead of decoding every frame between.
constexpr double kSeekAheadSeconds = 2.0;
// Frames decoded for one position at most.
constexpr int kMaxPullsPerStep = 4096;
// A frame length for files that give no frame rate.
constexpr double kDefaultFrameLength = 1.0 / 30;

GstElement* asElement(void* p)
{
    return static_cast<GstElement*>(p);
}

// Files whose failure was reported: a world that names a movie many times, or loads it again,
// says it once.
bool FirstReportOf(const std::string& name)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(mutex);
    return reported.insert(name).second;
}

}  // namespace

GMovieFrames::GMovieFrames() = default;

GMovieFrames::~GMovieFrames()
{
    Close();
}

bool GMovieFrames::IsAvailable()
{
    static bool available = false;
    static std::once_flag once;
    std::call_once(once, [] {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            if (error)
                g_error_free(error);
            return;
        }
        gst_pb_utils_init();
        available = true;
        for (const char* name : {"playbin", "appsink", "videoconvert"}) {
            GstElementFactory* factory = gst_element_factory_find(name);
            if (!factory) {
                available = false;
                break;
            }
            gst_object_unref(factory);
        }
    });
    return available;
}

int GMovieFrames::Open(const char* path, GReporter* reporter, const char* name)
{
    Close();
    if (!IsAvailable())
        return -6;
    // Opened once, as a regular file, and decoded from that descriptor: the name is never opened
    // again, where another file (a FIFO, whose open would wait for good) could have taken its
    // place. GStreamer's file source reads it through the descriptor's own link in /proc, which
    // leads to the very file checked and lets the demuxers seek; without /proc, fdsrc reads the
    // descriptor itself, in order.
    if (!path || !*path || (descriptor = OpenReadableFile(path)) < 0)
        return -6;
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    std::string uri = "fd://" + std::to_string(descriptor);
    struct stat linked, held;
    if (::stat(link.c_str(), &linked) == 0 && ::fstat(descriptor, &held) == 0 &&
        linked.st_ino == held.st_ino && linked.st_dev == held.st_dev)
        uri = "file://" + link;
    GstElement* play = gst_element_factory_make("playbin", nullptr);
    GstElement* app = gst_element_factory_make("appsink", nullptr);
    if (!play || !app) {
        Close();
        if (play)
            gst_object_unref(play);
        if (app)
            gst_object_unref(app);
        return -6;
    }
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGB", nullptr);
    // No clock: frames come as fast as they are pulled, two at most waiting.
    g_object_set(app, "caps", caps, "sync", FALSE, "max-buffers", 2, "drop", FALSE, nullptr);
    gst_caps_unref(caps);
    g_object_set(play, "uri", uri.c_str(), "video-sink", app, "flags", kPlayVideoOnly, nullptr);
    pipeline = play;
    sink = app;

    GstState state = GST_STATE_NULL;
    bool taken = false;
    if (gst_element_set_state(play, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
        gst_element_get_state(play, &state, nullptr, kDecodeTimeout) == GST_STATE_CHANGE_SUCCESS) {
        GstSample* first = gst_app_sink_try_pull_preroll(GST_APP_SINK(app), kDecodeTimeout);
        taken = first && TakeSample(first);
        if (first)
            gst_sample_unref(first);
    }
    if (!taken) {
        ReportFailure(reporter, name && *name ? name : path);
        Close();
        return -5;
    }
    gint64 length = -1;
    if (gst_element_query_duration(play, GST_FORMAT_TIME, &length) && length >= 0)
        duration = double(length) / GST_SECOND;
    gst_element_set_state(play, GST_STATE_PLAYING);
    return 1;
}

void GMovieFrames::ReportFailure(GReporter* reporter, const char* name)
{
    GstBus* bus = gst_element_get_bus(asElement(pipeline));
    std::string missing, reason;
    while (GstMessage* message = gst_bus_pop(bus)) {
        if (gst_is_missing_plugin_message(message)) {
            if (gchar* what = gst_missing_plugin_message_get_description(message)) {
                if (missing.empty())
                    missing = what;
                g_free(what);
            }
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && reason.empty()) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            if (error) {
                reason = error->message;
                g_error_free(error);
            }
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    if (!reporter || !FirstReportOf(name))
        return;
    if (!missing.empty())
        reporter->Error("Cannot show the movie \"%s\": no %s is installed (a GStreamer plugin)",
                        name, missing.c_str());
    else
        reporter->Error("Cannot show the movie \"%s\": %s", name,
                        reason.empty() ? "it has no picture GStreamer can decode" : reason.c_str());
}

void GMovieFrames::Close()
{
    if (pipeline) {
        gst_element_set_state(asElement(pipeline), GST_STATE_NULL);
        gst_object_unref(asElement(pipeline));
    }
    pipeline = sink = nullptr;
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    pixels.clear();
    width = height = 0;
    frameTime = -1;
    frameLength = 0;
    duration = -1;
    frameNumber = -1;
    ended = false;
}

bool GMovieFrames::TakeSample(void* p)
{
    auto* sample = static_cast<GstSample*>(p);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    GstVideoInfo info;
    if (!buffer || !caps || !gst_video_info_from_caps(&info, caps))
        return false;
    const int w = GST_VIDEO_INFO_WIDTH(&info), h = GST_VIDEO_INFO_HEIGHT(&info);
    const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || stride < 3 * w)
        return false;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return false;
    const size_t row = size_t(w) * 3;
    const bool whole = map.size >= size_t(stride) * size_t(h - 1) + row;
    if (whole) {
        pixels.resize(row * size_t(h));
        // Pictures are kept bottom row first.
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels.data() + row * size_t(h - 1 - y),
                        map.data + size_t(stride) * size_t(y), row);
        width = w;
        height = h;
    }
    gst_buffer_unmap(buffer, &map);
    if (!whole)
        return false;
    frameLength = info.fps_n > 0 && info.fps_d > 0 ? double(info.fps_d) / info.fps_n
        : GST_BUFFER_DURATION_IS_VALID(buffer) ? double(GST_BUFFER_DURATION(buffer)) / GST_SECOND
                                               : kDefaultFrameLength;
    if (frameLength <= 0)
        frameLength = kDefaultFrameLength;
    frameTime = GST_BUFFER_PTS_IS_VALID(buffer) ? double(GST_BUFFER_PTS(buffer)) / GST_SECOND
                                                : std::max(0.0, frameTime) + frameLength;
    frameNumber = int(std::floor(frameTime / frameLength + 0.5));
    return true;
}

bool GMovieFrames::PullNext()
{
    if (!sink || ended)
        return false;
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), kDecodeTimeout);
    if (!sample) {
        ended = true;  // the end of the stream, or a decoder that stalled
        return false;
    }
    const bool taken = TakeSample(sample);
    gst_sample_unref(sample);
    return taken;
}

bool GMovieFrames::Restart(double seconds)
{
    ended = false;
    if (!gst_element_seek_simple(asElement(pipeline), GST_FORMAT_TIME,
                                 GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 gint64(seconds * GST_SECOND)))
        return false;
    frameTime = -1;
    return PullNext();
}

bool GMovieFrames::SeekFrame(double seconds)
{
    if (!pipeline || !(seconds >= 0))
        seconds = 0;
    if (!pipeline)
        return false;
    if (duration > 0 && seconds >= duration)
        seconds = duration;
    const int before = frameNumber;
    const double shown = frameTime;
    if (seconds >= shown && seconds < shown + frameLength)
        return false;
    if (seconds < shown || seconds > shown + kSeekAheadSeconds) {
        if (!Restart(seconds))
            return frameNumber != before;
    }
    // Decodes forward to the frame that covers the position; the first frames after a seek
    // may also come from before it.
    for (int i = 0; i < kMaxPullsPerStep && frameTime + frameLength <= seconds; ++i)
        if (!PullNext())
            break;
    return frameNumber != before;
}
