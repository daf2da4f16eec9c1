#pragma once
// Video files made at test time with GStreamer's own test source and encoders: a clip of one
// colour. Kept apart from the other test files because GLib's names clash with ours.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

// Writes an Ogg Theora clip of frames pictures of width x height in one colour (0xRRGGBB) at
// 10 frames a second to path. False, with the reason in why, when GStreamer lacks an element
// (videotestsrc, theoraenc, oggmux) or the encode fails.
bool SolidColourMovie(const std::string& path, uint32_t rgb, int width, int height, int frames,
                      std::string& why);

// The same as an MPEG-1 video stream at 25 frames a second (mpeg2enc in its MPEG-1 form), as
// the .mpg movies of older worlds are.
bool SolidColourMpeg1(const std::string& path, uint32_t rgb, int width, int height, int frames,
                      std::string& why);

// While it lives, GStreamer's decoders for the caps given (e.g. "video/mpeg, mpegversion=1")
// rank as none, so that no automatic pipeline takes them: a machine without them. Their ranks
// come back when it goes.
class HiddenDecoders {
public:
    explicit HiddenDecoders(const char* caps);
    ~HiddenDecoders();
    HiddenDecoders(const HiddenDecoders&) = delete;
    HiddenDecoders& operator=(const HiddenDecoders&) = delete;
    // How many decoders were hidden.
    int Count() const { return int(hidden.size()); }

private:
    std::vector<std::pair<std::string, unsigned>> hidden;  // factory name, rank
};

}  // namespace fixtures
