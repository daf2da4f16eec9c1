#include "media/MovieFixtures.h"

#include <gst/gst.h>

namespace fixtures {

bool SolidColourMovie(const std::string& path, uint32_t rgb, int width, int height, int frames,
                      std::string& why)
{
    if (!gst_init_check(nullptr, nullptr, nullptr)) {
        why = "GStreamer does not start";
        return false;
    }
    for (const char* name : {"videotestsrc", "theoraenc", "oggmux", "filesink", "capsfilter"}) {
        GstElementFactory* factory = gst_element_factory_find(name);
        if (!factory) {
            why = std::string("GStreamer element ") + name + " is not installed";
            return false;
        }
        gst_object_unref(factory);
    }
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement* encoder = gst_element_factory_make("theoraenc", nullptr);
    GstElement* muxer = gst_element_factory_make("oggmux", nullptr);
    GstElement* sink = gst_element_factory_make("filesink", nullptr);
    // pattern 17: a solid colour, given as ARGB.
    g_object_set(source, "num-buffers", frames, "pattern", 17, "foreground-color",
                 guint(0xff000000u | rgb), nullptr);
    GstCaps* caps =
        gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, width, "height", G_TYPE_INT, height,
                            "framerate", GST_TYPE_FRACTION, 10, 1, nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(sink, "location", path.c_str(), nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, filter, encoder, muxer, sink, nullptr);
    bool ok = gst_element_link_many(source, filter, encoder, muxer, sink, nullptr);
    if (ok && gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        ok = false;
    if (ok) {
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        if (message)
            gst_message_unref(message);
        gst_object_unref(bus);
    }
    if (!ok)
        why = "the encode failed";
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

}  // namespace fixtures
