/*
 * Encodes one-colour test movies with GStreamer and can take chosen decoders out of automatic
 * selection for a while. The movie functions only pick a frame rate and encoding stages; Encode
 * checks that the elements exist, links them between a test source and a file, runs the pipeline
 * to its end and puts the reason for a failure in why. HiddenDecoders changes ranks in the
 * registry shared by the whole process, so it affects all pipelines until its destructor restores
 * them.
 */
#include "media/MovieFixtures.h"

#include <gst/gst.h>

#include <initializer_list>
#include <vector>

namespace fixtures {

namespace {

// One element of the encoding chain with an integer property to set (none when name is null).
struct Stage {
    const char* factory;
    const char* property = nullptr;
    int value = 0;
};

// videotestsrc in one colour, at the size and rate given, through the stages into path.
bool Encode(const std::string& path, uint32_t rgb, int width, int height, int frames, int rate,
            std::initializer_list<Stage> stages, std::string& why)
{
    // Unlike gst_init, this returns on failure instead of ending the process, and it may be called
    // again once GStreamer is running.
    if (!gst_init_check(nullptr, nullptr, nullptr)) {
        why = "GStreamer does not start";
        return false;
    }
    // Elements are looked up before anything is built, so an absent plugin is reported by name and
    // the gst_element_factory_make calls below can count on their factories.
    std::vector<const char*> needed = {"videotestsrc", "capsfilter", "filesink"};
    for (const Stage& stage : stages)
        needed.push_back(stage.factory);
    for (const char* name : needed) {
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
    GstElement* sink = gst_element_factory_make("filesink", nullptr);
    // pattern 17: a solid colour, given as ARGB.
    g_object_set(source, "num-buffers", frames, "pattern", 17, "foreground-color",
                 guint(0xff000000u | rgb), nullptr);
    // The rate is the fraction rate/1, and num-buffers ends the stream by itself, so 20 frames at
    // rate 10 last two seconds.
    GstCaps* caps =
        gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, width, "height", G_TYPE_INT, height,
                            "framerate", GST_TYPE_FRACTION, rate, 1, nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(sink, "location", path.c_str(), nullptr);
    // The bin takes ownership of what is added, so releasing the pipeline at the end releases the
    // elements too. Elements must share a parent before they are linked.
    gst_bin_add_many(GST_BIN(pipeline), source, filter, nullptr);
    bool ok = gst_element_link(source, filter);
    GstElement* last = filter;
    for (const Stage& stage : stages) {
        GstElement* element = gst_element_factory_make(stage.factory, nullptr);
        if (stage.property)
            g_object_set(element, stage.property, stage.value, nullptr);
        // Added even after a failed link, so that the pipeline still owns and frees the element.
        gst_bin_add(GST_BIN(pipeline), element);
        ok = ok && gst_element_link(last, element);
        last = element;
    }
    gst_bin_add(GST_BIN(pipeline), sink);
    ok = ok && gst_element_link(last, sink);
    if (ok && gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        ok = false;
    if (ok) {
        GstBus* bus = gst_element_get_bus(pipeline);
        // Blocks until the end of the stream, an error or 30 seconds; a timeout yields a null
        // message and counts as failure.
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        if (message)
            gst_message_unref(message);
        gst_object_unref(bus);
    }
    if (!ok)
        why = "the encode failed";
    // Elements must be back in the NULL state before the last reference goes, on failure as well.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

}  // namespace

bool SolidColourMovie(const std::string& path, uint32_t rgb, int width, int height, int frames,
                      std::string& why)
{
    return Encode(path, rgb, width, height, frames, 10, {{"theoraenc"}, {"oggmux"}}, why);
}

bool SolidColourMpeg1(const std::string& path, uint32_t rgb, int width, int height, int frames,
                      std::string& why)
{
    // format 0: MPEG-1 (mpeg2enc's own numbering).
    return Encode(path, rgb, width, height, frames, 25, {{"mpeg2enc", "format", 0}}, why);
}

HiddenDecoders::HiddenDecoders(const char* text)
{
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return;
    GstCaps* caps = gst_caps_from_string(text);
    GList* decoders =
        gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODER, GST_RANK_NONE);
    // FALSE accepts a decoder whose input merely overlaps the caps, not only one that covers them
    // fully.
    GList* taking = gst_element_factory_list_filter(decoders, caps, GST_PAD_SINK, FALSE);
    for (GList* item = taking; item; item = item->next) {
        auto* feature = GST_PLUGIN_FEATURE(item->data);
        // The rank is saved before it is overwritten, and by name, so no pointer outlives the
        // lists freed below.
        hidden.emplace_back(gst_plugin_feature_get_name(feature),
                            gst_plugin_feature_get_rank(feature));
        gst_plugin_feature_set_rank(feature, GST_RANK_NONE);
    }
    gst_plugin_feature_list_free(taking);
    gst_plugin_feature_list_free(decoders);
    gst_caps_unref(caps);
}

HiddenDecoders::~HiddenDecoders()
{
    // If GStreamer did not start, hidden is empty and nothing happens. Objects hiding the same
    // decoder must end in reverse order, since a later one saved the already lowered rank.
    for (const auto& [name, rank] : hidden)
        if (GstElementFactory* factory = gst_element_factory_find(name.c_str())) {
            gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(factory), rank);
            gst_object_unref(factory);
        }
}

}  // namespace fixtures
