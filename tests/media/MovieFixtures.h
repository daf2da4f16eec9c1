#pragma once
// Video files made at test time with GStreamer's own test source and encoders: a clip of one
// colour. Kept apart from the other test files because GLib's names clash with ours.

#include <cstdint>
#include <string>

namespace fixtures {

// Writes an Ogg Theora clip of frames pictures of width x height in one colour (0xRRGGBB) at
// 10 frames a second to path. False, with the reason in why, when GStreamer lacks an element
// (videotestsrc, theoraenc, oggmux) or the encode fails.
bool SolidColourMovie(const std::string& path, uint32_t rgb, int width, int height, int frames,
                      std::string& why);

}  // namespace fixtures
