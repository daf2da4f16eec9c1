// GPlayer: options by name, from scripts, the host and the "options:" strings of a world. One
// table row per option says what SetOption does and what GetOption answers; names are looked up
// only in the groups their first character leads to. A world may set only world-level options,
// and what it set returns to the user's value when the world is replaced.

#include "base/GLocale.h"
#include "base/GReporter.h"
#include "base/TextUtil.h"
#include "geometry/GShell.h"
#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GCamera.h"
#include "render/GRenderMethod.h"
#include "render/GRenderMethodAntiAlias.h"
#include "render/GRenderMethodStereo.h"
#include "render/GRenderState.h"
#include "resources/GFile.h"
#include "resources/GURIInputStream.h"
#include "resources/GUrlCache.h"
#include "resources/UrlLocalNames.h"
#include "view/CNavigation.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

// The value of one SetOption call, parsed once.
struct GPlayer::OptionValue {
    // Borrowed from the caller of SetOption for the length of the call. SetOption turns a null
    // value away before it builds this struct, so a row can compare the text directly.
    const char* text;
    bool on;          // the boolean reading
    // Trailing text does not matter: "12px" is a number, 12. A row must test this flag before it
    // uses number, which stays 0 when nothing could be read.
    bool isNumber;    // the text starts with a number ("%g")
    double number;    // that number
    // Tested apart from isNumber because the two can differ. "2.5" is the number 2.5 and the
    // integer 2, while "3000000000" is a number but no integer, since it does not fit 32 bits.
    bool isInteger;   // the text starts with an integer ("%d")
    int32_t integer;  // that integer
};

// What SetOption does for a name (null: a name SetOption does not know) and what GetOption
// answers (null: a name that cannot be asked).
struct GPlayer::OptionRow {
    const char* name;
    // The result has three meanings: kNotConsumed leaves the name unknown, 0 makes SetOption
    // return false, and anything else makes it return true. Many switches return their new value,
    // so turning one off succeeds and still makes SetOption return false.
    int (*set)(GPlayer&, const OptionValue&);
    // Fills the answer and returns nonzero. 0 makes GetOption return false without a warning,
    // while kUnknownQuery also lets it warn that the name is not supported.
    int (*get)(GPlayer&, GString&);
};

namespace {

// SetOption rows: a value they do not take leaves the name unknown.
constexpr int kNotConsumed = -1;
// GetOption rows: a name asked where it means nothing is unknown; "not answered" keeps the
// answer as it was and still succeeds.
constexpr int kUnknownQuery = -1;

// Only names beginning with these characters reach a group of SetOption.
constexpr const char* kSetGroups = "INSUabcdefglmoprstuvwi";
// GetOption dispatches the range 'N' to 'v' only, and has no group for 'S'.
bool IsGetGroup(char c)
{
    // The range goes by character code, so it takes in the capitals from 'N' on and the small
    // letters up to 'v'. "wwwProgress" falls outside it, so GetOption cannot reach that name and
    // GetUserValue answers it from its own table.
    return c >= 'N' && c <= 'v' && c != 'S' && c != 'i';
}

// A number at the start of text (after blanks), read without regard to the process locale.
bool parseDouble(const char* text, double& value)
{
    // from_chars skips no blanks and takes no plus sign, so both are stepped over by hand. Only
    // spaces and tabs count as blanks here; a line break makes the reading fail.
    while (*text == ' ' || *text == '\t')
        ++text;
    const char* end = text + std::strlen(text);
    if (*text == '+')
        ++text;
    double v = 0;
    auto [ptr, error] = std::from_chars(text, end, v);
    // Nothing was read, as with an empty text or a word. The caller's value stays as it was, which
    // SetOption relies on to keep number at 0.
    if (ptr == text)
        return false;
    // The largest double written with 16 digits reads back just beyond it: keep it the largest.
    if (error == std::errc::result_out_of_range)
        v = std::abs(std::strtod(text, nullptr)) < 1 ? 0.0 : (*text == '-' ? -DBL_MAX : DBL_MAX);
    else if (error != std::errc())
        return false;
    // Numbers out of range still count as read: "1e400" becomes DBL_MAX, "-1e400" becomes -DBL_MAX
    // and "1e-400" becomes 0.
    value = v;
    return true;
}

// Reads decimal digits at the start of the text and ignores what follows, so "1.5" gives 1 and
// "0x10" gives 0. A number that does not fit 32 bits is refused rather than clamped, unlike in
// parseDouble, and value is then left alone.
bool parseInteger(const char* text, int32_t& value)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    auto [ptr, error] = std::from_chars(text, text + std::strlen(text), value);
    return ptr != text && error == std::errc();
}

// printf under the C locale: the decimal point stays '.' whatever the process locale is.
template <class... Args> GString format(const char* form, Args... args)
{
    // The scope object must live until snprintf has run. Without it a process locale with a
    // decimal comma would answer "0,5", which parseDouble reads back as 0.
    GCLocaleScope cLocale;
    // The longest text made here is four "%g" values of at most 13 characters and three blanks, 55
    // in all. snprintf would cut a longer one at 119 characters and still end it properly.
    char buffer[120];
    std::snprintf(buffer, sizeof buffer, form, args...);
    return GString(buffer);
}

// Several blank-separated numbers at the start of text; false unless all of them parse.
bool parseNumbers(const char* text, double* values, int count)
{
    // Values are stored as they are read, so after a failure the first ones may already be
    // overwritten. Callers therefore parse into a local array and copy from it only on success.
    for (int i = 0; i < count; ++i) {
        while (*text == ' ' || *text == '\t')
            ++text;
        if (!parseDouble(text, values[i]))
            return false;
        // Skips whatever is glued to the number, so "10px 20px" gives 10 and 20. A comma does not
        // separate: "10,20 30" gives 10 and 30. Text after the last wanted number is ignored.
        while (*text && *text != ' ' && *text != '\t')
            ++text;
    }
    return true;
}

// The texture filter switches take effect at once when the render state exists.
void applyTextureFiltering(GPlayer& p)
{
    // The three settings go out in one call, so a row that changes one of them must store its
    // member first; the other two are sent again with their present values.
    if (p.renderState)
        p.renderState->SetTextureFiltering(p.smooth, p.mipmap, p.textureAnisotropy);
}

int Answer(GString& answer, bool value)
{
    // A bare string literal would pick this overload, because a pointer converts to bool before it
    // converts to a class. Rows that answer text must therefore wrap it in GString, or the answer
    // would be "TRUE".
    answer = GString(value ? "TRUE" : "FALSE");
    // The 1 means that the question was answered, not that the value is true; an answer of "FALSE"
    // succeeds as well.
    return 1;
}

int Answer(GString& answer, const GString& text)
{
    answer = text;
    return 1;
}

// The smallest exponent n (1..32) with size < 2^n; 1 for 0.
int32_t SizeExponent(double size)
{
    // Read with the limit of 2^(n - 1) in SetMaxUserTextureSize, this rounds a size down to a
    // power of two: 1024 gives 11 and so 1024 again, 1000 gives 10 and so 512. The sizes 0 and 1
    // both give 1, a limit of one pixel.
    int32_t n = 1;
    while (n < 32 && size >= std::ldexp(1.0, n))
        ++n;
    return n;
}

// Options that shape how a world looks, moves and keeps time. Cache, proxy, network, loading,
// file, profile, sound-device and host-window settings are the user's alone.
const char* const kWorldOptions[] = {
    "antiAliasing",
    "dithering",
    "lineAntialiasing",
    "pointAntialiasing",
    "lineWidth",
    "pointSize",
    "lightScale",
    "texturing",
    "textureFiltering",
    "smooth",
    "textureMipMap",
    "mipmap",
    "mipMap",
    "renderMode",
    "transparencyQuality",
    "materialModelX3D",
    "linesLighted",
    "linesUseEmissive",
    "globalPointLights",
    "clear",
    "clampLayer",
    "viewCulling",
    "lodScale",
    "primitiveTessellation",
    "NurbsTesselationScale",
    "NurbsTessellationMode",
    "wwwProgress",
    "collisionDetection",
    "collisionResponse",
    "collisionResponse.Factor",
    "collisionResponse.MinAngle",
    "exactCollision",
    "groundDetection",
    "gravity",
    "gravityAcceleration",
    "viewpointAnimation",
    "viewpointAnimationDuration",
    "viewpointAnimationLinear",
    "viewpointAnimationCenter",
    "time",
    "timeRate",
    "timeStart",
    "timeStop",
    "timeStep",
    "resetTime",
    "relativeTime",
    "pause",
    "play",
    "stereoSeparation",
    "stereoVertSeparation",
    "stereoFocalDistance",
};

// The collision-response angle is limited to a right angle, in degrees.
constexpr double kLargestResponseAngle = 90.0;

// lodScale values at or below this keep the previous scale.
constexpr double kSmallestLodScale = 0.001;

// maxverts values at or below this leave the sub-mesh size alone.
constexpr int32_t kSmallestSubMesh = 8;

// Options that act once rather than hold a value; nothing is restored for them.
const char* const kActionOptions[] = {"time", "timeStep", "resetTime"};

// Render-method settings follow one of these prefixes.
constexpr size_t kRenderMethodPrefixLength = 13;

// Compares whole names with regard to case, so a list must hold each spelling it is to match, as
// kWorldOptions does with "mipmap" and "mipMap".
bool Contains(const char* const* begin, const char* const* end, const char* name)
{
    return std::any_of(begin, end,
                       [name](const char* entry) { return std::strcmp(entry, name) == 0; });
}

}  // namespace

// Member-only rows, written once as macros so that the table reads as the list of options.
#define OPTION_FLAG_VALUE(member)                                                                  \
    [](GPlayer& p, const OptionValue& v) {                                                         \
        p.member = v.on;                                                                           \
        return int(v.on);                                                                          \
    }
// For members that the next frame reads: without the redraw the new value would wait until
// something else asked for a frame. The row returns the new value, so switching off gives 0.
#define OPTION_FLAG_REDRAW(member)                                                                 \
    [](GPlayer& p, const OptionValue& v) {                                                         \
        p.member = v.on;                                                                           \
        p.setRedraw();                                                                             \
        return int(v.on);                                                                          \
    }
// Returns 1 whatever the value, so SetOption reports success for switching off too. The callers of
// these options see a different result from those of OPTION_FLAG_VALUE.
#define OPTION_FLAG_TRUE(member)                                                                   \
    [](GPlayer& p, const OptionValue& v) {                                                         \
        p.member = v.on;                                                                           \
        return 1;                                                                                  \
    }
// Meant for bool members, which pick the TRUE or FALSE overload of Answer. The member is read at
// the time of the question, not when the table is built.
#define OPTION_GET_FLAG(member) [](GPlayer& p, GString& a) { return Answer(a, p.member); }
// A switch of the render state; without one the value is dropped.
#define OPTION_RENDER_STATE_FLAG(member)                                                           \
    [](GPlayer& p, V v) {                                                                          \
        if (p.renderState)                                                                         \
            p.renderState->member = v.on;                                                          \
        return 1;                                                                                  \
    }
// A switch of the navigation controller; without one the value is dropped.
#define OPTION_NAVIGATION_FLAG(member)                                                             \
    [](GPlayer& p, V v) {                                                                          \
        if (p.navigation)                                                                          \
            p.navigation->member = v.on;                                                           \
        return int(v.on);                                                                          \
    }
// Without a navigation controller the name counts as unknown: the answer stays untouched and
// GetOption returns false, where other navigation rows answer from the player or simply succeed.
#define OPTION_GET_NAVIGATION_FLAG(member)                                                         \
    [](GPlayer& p, GString& a) {                                                                   \
        return p.navigation ? Answer(a, p.navigation->member) : kUnknownQuery;                     \
    }
// The render state's switch, FALSE without one.
#define OPTION_GET_RENDER_STATE_FLAG(member)                                                       \
    [](GPlayer& p, GString& a) { return Answer(a, p.renderState && p.renderState->member); }
#define OPTION_GET_REAL(member)                                                                    \
    [](GPlayer& p, GString& a) { return Answer(a, format("%g", double(p.member))); }
// The cast lets members of other integer types go through the variable arguments of format as the
// int that "%d" expects.
#define OPTION_GET_INT(member)                                                                     \
    [](GPlayer& p, GString& a) { return Answer(a, format("%d", int(p.member))); }
// Prints an integer member through "%g". Up to six digits the text is the same as with "%d", so 12
// answers "12".
#define OPTION_GET_INT_G(member)                                                                   \
    [](GPlayer& p, GString& a) { return Answer(a, format("%g", double(p.member))); }
// Sixteen digits are needed for times: 1700000000.25 comes back whole, where "%g" would answer
// 1.7e+09. The text can go back through SetOption, which reads it with parseDouble.
#define OPTION_GET_DOUBLE(member)                                                                  \
    [](GPlayer& p, GString& a) { return Answer(a, format("%.16lg", double(p.member))); }
// A value of at least (or above) the lowest becomes the member; redraw.
#define OPTION_REAL_AT_LEAST(member, lowest)                                                       \
    [](GPlayer& p, const OptionValue& v) {                                                         \
        if (!v.isNumber || v.number < (lowest))                                                    \
            return kNotConsumed;                                                                   \
        p.member = float(v.number);                                                                \
        p.setRedraw();                                                                             \
        return 1;                                                                                  \
    }
// The bound itself is refused, unlike in OPTION_REAL_AT_LEAST. With a lowest of 0, "0" leaves the
// member as it was and the name is treated as not supported.
#define OPTION_REAL_ABOVE(member, lowest)                                                          \
    [](GPlayer& p, const OptionValue& v) {                                                         \
        if (!v.isNumber || v.number <= (lowest))                                                   \
            return kNotConsumed;                                                                   \
        p.member = float(v.number);                                                                \
        p.setRedraw();                                                                             \
        return 1;                                                                                  \
    }
// A float value of 0 or more, truncated to an integer.
#define OPTION_TRUNCATED(member)                                                                   \
    [](GPlayer& p, const OptionValue& v) {                                                         \
        if (!v.isNumber || v.number < 0)                                                           \
            return kNotConsumed;                                                                   \
        p.member = int32_t(v.number);                                                              \
        p.setRedraw();                                                                             \
        return 1;                                                                                  \
    }
// The text must start with an integer, and a fraction after it is dropped: "3.9" stores 3.
// Anything below the lowest is refused, not raised to it. Rows pass redraws as a literal, so the
// test is settled for each row.
#define OPTION_INT_AT_LEAST(member, lowest, redraws)                                               \
    [](GPlayer& p, const OptionValue& v) {                                                         \
        if (!v.isInteger || v.integer < (lowest))                                                  \
            return kNotConsumed;                                                                   \
        p.member = v.integer;                                                                      \
        if (redraws)                                                                               \
            p.setRedraw();                                                                         \
        return 1;                                                                                  \
    }
// Stores the number in full double precision and asks for no redraw. Negative numbers are taken,
// so timeRate can be set to run backwards.
#define OPTION_DOUBLE(member)                                                                      \
    [](GPlayer& p, const OptionValue& v) {                                                         \
        if (!v.isNumber)                                                                           \
            return kNotConsumed;                                                                   \
        p.member = v.number;                                                                       \
        return 1;                                                                                  \
    }
// A host-window option forwarded under its own name (or another).
#define OPTION_HOST_BOOL(hostName)                                                                 \
    [](GPlayer& p, const OptionValue& v) {                                                         \
        if (p.hostWindow)                                                                          \
            p.hostWindow->SetOption_internal(hostName, v.on);                                      \
        return 1;                                                                                  \
    }
// The value starts as false, so that is the answer when there is no window or when the window
// leaves the variable alone. The window's own result is not looked at.
#define OPTION_HOST_GET_BOOL(hostName)                                                             \
    [](GPlayer& p, GString& a) {                                                                   \
        bool value = false;                                                                        \
        if (p.hostWindow)                                                                          \
            p.hostWindow->GetOption_internal(hostName, &value);                                    \
        return Answer(a, value);                                                                   \
    }
// The window receives the text as given, not the parsed readings. Without a window the value is
// dropped, yet SetOption still succeeds.
#define OPTION_HOST_STRING(hostName)                                                               \
    [](GPlayer& p, const OptionValue& v) {                                                         \
        if (p.hostWindow)                                                                          \
            p.hostWindow->SetOption_internal(hostName, GString(v.text));                           \
        return 1;                                                                                  \
    }
// For fixed answers. The lambda captures nothing, as it must to become the plain function pointer
// that an OptionRow holds, so the text has to be a literal.
#define OPTION_ANSWER(text) [](GPlayer&, GString& a) { return Answer(a, GString(text)); }
#define OPTION_ANSWER_FLAG(value) [](GPlayer&, GString& a) { return Answer(a, bool(value)); }

// Finds the row of a name, or null. The table lives inside a member function so that its lambdas
// may reach the player's private members; at file level they could not.
const GPlayer::OptionRow* GPlayer::FindOptionRow(const char* name)
{
    using V = const OptionValue&;
    // Built once, on the first call, and shared by all players; the player to act on is passed to
    // each row. A row holds no state of its own.
    static const OptionRow table[] = {
        // Render state and drawing.
        {"antiAliasing",
         [](GPlayer& p, V v) {
             // Kept in the player even when there is no render state to take it, but the row then
             // returns 0. With one, the result is what the render state reports after the request,
             // which need not be what was asked.
             p.antiAliasing = v.on;
             if (!p.renderState)
                 return 0;
             p.renderState->SetAntialiasing(v.on);
             return int(p.renderState->GetAntialiasing());
         },
         [](GPlayer& p, GString& a) {
             return Answer(a, p.renderState && p.renderState->GetAntialiasing());
         }},
        {"dithering",
         [](GPlayer& p, V v) {
             p.dithering = v.on;
             // The render state is touched only on a real change. SetDither takes no argument, so
             // the dither field has to be written before the call.
             if (p.renderState && p.renderState->dither != v.on) {
                 p.renderState->dither = v.on;
                 p.renderState->SetDither();
             }
             p.setRedraw();
             return int(p.dithering);
         },
         [](GPlayer& p, GString& a) { return Answer(a, p.renderState && p.renderState->dither); }},
        {"lineAntialiasing",
         [](GPlayer& p, V v) {
             // The player keeps its own copy because this option has no query; GetUserValue reads
             // the copy when a world is about to change the setting.
             p.lineAntialiasing = v.on;
             if (!p.renderState)
                 return int(v.on);
             p.renderState->SetLineAntialiasing(v.on);
             return int(p.renderState->GetLineAntialiasing());
         },
         nullptr},
        {"pointAntialiasing",
         [](GPlayer& p, V v) {
             // The player has no member for this one: without a render state the value is lost,
             // and GetUserValue reads the render state directly.
             if (p.renderState)
                 p.renderState->SetPointAntialiasing(v.on);
             return 1;
         },
         nullptr},
        {"lineWidth",
         [](GPlayer& p, V v) {
             // A negative width or a text without a number changes nothing, but the row still
             // returns 1.
             if (v.isNumber && v.number >= 0) {
                 // The width lives in two places: the scale field of the default line properties
                 // node and the render state. Both are set so that they agree. The cast skips a
                 // field that is not a float.
                 if (SnNode* lines = p.defaultLineProperties.getValue())
                     if (auto* scale =
                             dynamic_cast<SnSFFloat*>(lines->getField("linewidthScaleFactor")))
                         scale->setValue(float(v.number));
                 if (p.renderState)
                     p.renderState->SetLineWidth(float(v.number));
             }
             return 1;
         },
         nullptr},
        {"pointSize",
         [](GPlayer& p, V v) {
             if (p.renderState && v.isNumber && v.number >= 0)
                 p.renderState->SetPointSize(float(v.number));
             return 1;
         },
         nullptr},
        {"localViewer",
         [](GPlayer& p, V v) {
             if (!p.renderState)
                 return 1;
             // Changes the device setting only when the value differs. The field goes first, since
             // SetLocalViewer has no argument to carry the value.
             if (p.renderState->localViewer != v.on) {
                 p.renderState->localViewer = v.on;
                 p.renderState->SetLocalViewer();
             }
             return int(p.renderState->localViewer);
         },
         [](GPlayer& p, GString& a) {
             return Answer(a, p.renderState && p.renderState->localViewer);
         }},
        {"lightScale", OPTION_REAL_AT_LEAST(lightScale, 0), OPTION_GET_REAL(lightScale)},
        {"mipMapLodBias",
         [](GPlayer& p, V v) {
             if (v.isNumber) {
                 // The number is narrowed before it is compared, because 0.1 as a double never
                 // equals the float 0.1 stored earlier, and the test would then see a change each
                 // time.
                 if (p.renderState && float(v.number) != p.renderState->mipMapLodBias) {
                     p.renderState->mipMapLodBias = float(v.number);
                     p.renderState->SetMipMapLodBias();
                 }
                 p.setRedraw();
             }
             return 1;
         },
         [](GPlayer& p, GString& a) {
             // Asks the render state through its getter and not the field set above, so the answer
             // is the bias it reports; without one the answer is "0".
             return Answer(
                 a, format("%g", double(p.renderState ? p.renderState->GetMipMapLodBias() : 0)));
         }},
        // Texture upload switches of the render state: they take effect for textures defined
        // afterwards.
        {"autoMipMap", OPTION_RENDER_STATE_FLAG(autoMipMap),
         OPTION_GET_RENDER_STATE_FLAG(autoMipMap)},
        {"compressedTextures", OPTION_RENDER_STATE_FLAG(compressedTextures),
         OPTION_GET_RENDER_STATE_FLAG(compressedTextures)},
        {"texture16Bit", OPTION_RENDER_STATE_FLAG(texture16Bit),
         [](GPlayer& p, GString& a) {
             // Without a render state the row returns 1 and leaves the answer as the caller passed
             // it in, so GetOption succeeds with the old text.
             return p.renderState ? Answer(a, p.renderState->texture16Bit) : 1;
         }},
        // With the texture manager on, the periodic clean-up releases the device storage of
        // textures that no frame has drawn since the last one.
        {"textureManager",
         [](GPlayer& p, V v) {
             // The option and the field have opposite senses: textureManager on means that
             // unrendered textures are not kept. The query turns it round again.
             if (p.renderState)
                 p.renderState->keepUnrenderedTextures = !v.on;
             return 1;
         },
         [](GPlayer& p, GString& a) {
             return p.renderState ? Answer(a, !p.renderState->keepUnrenderedTextures) : 1;
         }},
        {"texturing",
         [](GPlayer& p, V v) {
             // ApplyTexturing also updates the drawing flags of the render state, so the member
             // must not be written directly here.
             p.ApplyTexturing(v.on);
             return int(p.texturing);
         },
         [](GPlayer& p, GString& a) { return p.renderState ? Answer(a, p.texturing) : 1; }},
        {"textureFiltering",
         [](GPlayer& p, V v) {
             // Shares the member smooth with the option "smooth". The two differ only in the
             // result: this one returns 1 even when filtering is switched off.
             p.smooth = v.on;
             applyTextureFiltering(p);
             return 1;
         },
         nullptr},
        {"smooth",
         [](GPlayer& p, V v) {
             p.smooth = v.on;
             applyTextureFiltering(p);
             return int(p.smooth);
         },
         nullptr},
        {"textureMipMap",
         [](GPlayer& p, V v) {
             // textureMipMap, mipmap and mipMap are three names for one member, so the last one
             // set wins. Only "mipmap" can be asked; for the others GetUserValue has rows of its
             // own.
             p.mipmap = v.on;
             applyTextureFiltering(p);
             return 1;
         },
         nullptr},
        {"mipmap",
         [](GPlayer& p, V v) {
             p.mipmap = v.on;
             applyTextureFiltering(p);
             return int(p.mipmap);
         },
         OPTION_GET_FLAG(mipmap)},
        {"mipMap",
         [](GPlayer& p, V v) {
             p.mipmap = v.on;
             applyTextureFiltering(p);
             return int(p.mipmap);
         },
         nullptr},
        {"textureAnisotropy",
         [](GPlayer& p, V v) {
             // Returning 0 refuses the text while keeping the name known, so no "not supported"
             // warning follows. A negative number is accepted but changes nothing.
             if (!v.isNumber)
                 return 0;
             if (v.number >= 0) {
                 p.textureAnisotropy = float(v.number);
                 applyTextureFiltering(p);
             }
             return 1;
         },
         [](GPlayer& p, GString& a) {
             return p.renderState ? Answer(a, format("%g", double(p.textureAnisotropy))) : 1;
         }},
        {"maxTextureSize",
         [](GPlayer& p, V v) {
             if (!v.isInteger)
                 return kNotConsumed;
             // The size becomes an exponent, and so is rounded down to a power of two: "1000"
             // gives 10, which limits textures to 512 pixels a side. Negative sizes count as 0 and
             // give the exponent 1.
             p.SetMaxUserTextureSize(SizeExponent(std::max(v.integer, 0)));
             return 1;
         },
         [](GPlayer& p, GString& a) {
             int w = 0, h = 0;
             if (p.renderState && p.renderState->GetTextureCurrentMaxSize(w, h)) {
                 // The largest power of two within what the render state allows now.
                 int size = 1;
                 // Comparing with half the side keeps size from overflowing when the limit is near
                 // the largest int. For 1500 by 1000 the half is 500, so size grows from 256 to
                 // 512 and stops.
                 while (size <= std::min(w, h) / 2)
                     size *= 2;
                 return Answer(a, format("%d", size));
             }
             // Without a render state the answer comes from the stored exponent: 11 answers
             // "1024", and 0 answers "0", which means that no limit of the user's is set.
             const int n = p.maxTextureSizeExponent;
             return Answer(a, format("%.0f", n > 0 ? std::ldexp(1.0, n - 1) : 0.0));
         }},
        {"maxverts",
         [](GPlayer& p, V v) {
             if (!v.isInteger || v.integer < 0)
                 return kNotConsumed;
             // The limit is a static of GShell, so setting it through one player changes it for
             // all of them. Integers from 0 to 8 are accepted but leave it alone.
             if (v.integer > kSmallestSubMesh)
                 GShell::maxSubMeshVertices = v.integer;
             return 1;
         },
         [](GPlayer&, GString& a) { return Answer(a, format("%d", GShell::maxSubMeshVertices)); }},
        {"maxVertexCount",
         [](GPlayer& p, V v) {
             if (!v.isInteger || v.integer < 0)
                 return kNotConsumed;
             if (v.integer > kSmallestSubMesh)
                 GShell::maxSubMeshVertices = v.integer;
             return 1;
         },
         nullptr},
        {"renderMode",
         [](GPlayer& p, V v) {
             // The mode is given as a name, so the text goes on unparsed. The row returns 1
             // whether or not the name was known.
             p.SetRenderMode(v.text);
             return 1;
         },
         [](GPlayer& p, GString& a) {
             return p.renderState
                 ? Answer(a,
                          GString(p.renderState->GRenderModeLookup(int(p.renderState->renderMode))))
                 : 1;
         }},
        {"rendermethod",
         [](GPlayer& p, V v) {
             const bool off = std::strcmp(v.text, "off") == 0;
             const bool antialias =
                 std::strcmp(v.text, "antialias") == 0 || std::strcmp(v.text, "flip") == 0;
             // Only "off", "antialias" and "flip" remove the method in use; other text leaves it
             // installed. Term must come before delete, while the object can still give back what
             // it holds in the render state.
             if ((off || antialias) && p.dummyRenderMethod) {
                 p.dummyRenderMethod->Term(p.renderState);
                 delete p.dummyRenderMethod;
                 p.dummyRenderMethod = nullptr;
             }
             if (antialias) {
                 auto* method = new GRenderMethodAntiAlias;
                 // Set before Init below, so that the method already has a reporter while it sets
                 // itself up. The player owns the method and deletes it when it is replaced.
                 method->reporter = p.GetReporter();
                 p.dummyRenderMethod = method;
             }
             if (p.dummyRenderMethod && p.renderState)
                 p.dummyRenderMethod->Init(p.renderState);
             p.setRedraw();
             return 1;
         },
         nullptr},
        {"transparencyQuality",
         [](GPlayer& p, V v) {
             if (!v.isInteger)
                 return 0;
             // A negative integer is accepted without effect, while text that is no integer makes
             // the row return 0.
             if (v.integer >= 0)
                 p.transparencyQuality = v.integer;
             return 1;
         },
         OPTION_GET_INT(transparencyQuality)},
        {"materialModelX3D", OPTION_FLAG_REDRAW(materialModelX3D), nullptr},
        {"linesLighted", OPTION_FLAG_REDRAW(linesLighted), OPTION_GET_FLAG(linesLighted)},
        {"linesUseEmissive", OPTION_FLAG_REDRAW(linesUseEmissive),
         OPTION_GET_FLAG(linesUseEmissive)},
        {"globalPointLights", OPTION_FLAG_REDRAW(frame.globalPointLights),
         OPTION_GET_FLAG(frame.globalPointLights)},
        {"clear", OPTION_FLAG_VALUE(frame.clearFrame), OPTION_GET_FLAG(frame.clearFrame)},
        {"clampLayer", OPTION_FLAG_TRUE(clampLayer), OPTION_GET_FLAG(clampLayer)},

        // Performance, culling and loading.
        {"viewCulling", OPTION_FLAG_VALUE(viewCulling), OPTION_GET_FLAG(viewCulling)},
        {"occlusionCulling", OPTION_FLAG_REDRAW(frame.occlusionCulling),
         OPTION_GET_FLAG(frame.occlusionCulling)},
        {"occlusionCullingGeometry", OPTION_FLAG_REDRAW(frame.occlusionCullingGeometry),
         OPTION_GET_FLAG(frame.occlusionCullingGeometry)},
        {"occlusionVisiblePixels", OPTION_TRUNCATED(frame.occlusionVisiblePixels),
         OPTION_GET_INT(frame.occlusionVisiblePixels)},
        {"occlusionCullingVertexLimit", OPTION_TRUNCATED(frame.occlusionCullingVertexLimit),
         OPTION_GET_INT(frame.occlusionCullingVertexLimit)},
        {"traceCullingStats", OPTION_FLAG_VALUE(traceCullingStats),
         [](GPlayer& p, GString& a) { return p.renderState ? Answer(a, p.traceCullingStats) : 1; }},
        {"sceneInfoLock", OPTION_FLAG_VALUE(world.sceneInfoLock), OPTION_GET_FLAG(world.sceneInfoLock)},
        {"degrade", OPTION_FLAG_TRUE(frame.degrade), OPTION_GET_FLAG(frame.degrade)},
        {"redraw",
         [](GPlayer& p, V) {
             // The value is not read: even "redraw" with FALSE asks for a frame.
             p.setRedraw();
             return 1;
         },
         [](GPlayer& p, GString& a) { return Answer(a, p.getRedraw()); }},
        {"lodScale",
         [](GPlayer& p, V v) {
             if (!v.isNumber || v.number < 0)
                 return kNotConsumed;
             // "0" and other tiny values keep the previous scale but still redraw and return 1.
             // The number is compared as a float, the precision it is stored in.
             if (v.number > kSmallestLodScale && float(v.number) != p.lodScale) {
                 // The new scale must be stored before the far plane is worked out from it below.
                 // With a visibility limit of 100 and a scale of 2, zFar becomes 200; a world
                 // without a limit keeps its far plane.
                 p.lodScale = float(v.number);
                 // A world's visibility limit stretches with the scale.
                 if (p.viewCamera && p.visibilityLimit > 0)
                     p.viewCamera->zFar = double(p.visibilityLimit) * p.lodScale;
             }
             p.setRedraw();
             return 1;
         },
         OPTION_GET_REAL(lodScale)},
        {"primitiveTessellation", OPTION_INT_AT_LEAST(frame.primitiveTessellation, 0, true),
         OPTION_GET_INT_G(frame.primitiveTessellation)},
        {"NurbsTesselationScale", OPTION_REAL_ABOVE(frame.NurbsTesselationScale, 0),
         OPTION_GET_REAL(frame.NurbsTesselationScale)},
        {"NurbsTargetFps",
         [](GPlayer& p, const OptionValue& v) {
             if (!v.isNumber || v.number <= 0)
                 return kNotConsumed;
             // The member holds what the controller returns from Initialize, so the query may
             // answer a rate other than the one asked for.
             p.frame.NurbsTargetFps = p.frame.frameRateController.Initialize(float(v.number));
             p.setRedraw();
             return 1;
         },
         OPTION_GET_REAL(frame.NurbsTargetFps)},
        {"NurbsTessellationMode", OPTION_INT_AT_LEAST(frame.NurbsTessellationMode, 0, true),
         OPTION_GET_INT_G(frame.NurbsTessellationMode)},
        {"fontTexture",
         [](GPlayer& p, V v) {
             // Sets both switches together. "fontTexture2D" can then be changed on its own, so the
             // two may differ later, until fontTexture is set again.
             p.fontTexture = p.fontTexture2D = v.on;
             if (!v.on)
                 p.fontTextures.removeUnused(1);
             return int(p.fontTexture);
         },
         OPTION_GET_FLAG(fontTexture)},
        {"fontTexture2D", OPTION_FLAG_VALUE(fontTexture2D), OPTION_GET_FLAG(fontTexture2D)},
        {"inactiveInlinesLimit", OPTION_INT_AT_LEAST(loads.inactiveInlinesLimit, 1, false), nullptr},
        {"inactiveInlinesPurge",
         [](GPlayer& p, V v) {
             if (!v.isNumber || v.number <= 0)
                 return kNotConsumed;
             // Must be above 0; "0" or a negative number is refused and the earlier value stays.
             // The limit on the number of inactive inlines, one row up, likewise starts at 1.
             p.loads.inactiveInlinesPurge = float(v.number);
             return 1;
         },
         nullptr},
        {"loadAsyncMain", OPTION_FLAG_VALUE(loads.loadAsyncMain), OPTION_GET_FLAG(loads.loadAsyncMain)},
        {"loadAsyncExternprotos", OPTION_FLAG_VALUE(loads.loadAsyncExternprotos),
         OPTION_GET_FLAG(loads.loadAsyncExternprotos)},
        {"loadAsyncCreateFromURL", OPTION_FLAG_VALUE(loads.loadAsyncCreateFromURL),
         OPTION_GET_FLAG(loads.loadAsyncCreateFromURL)},
        {"loadAsyncInline", OPTION_FLAG_VALUE(loads.loadAsyncInline), OPTION_GET_FLAG(loads.loadAsyncInline)},
        {"preload",
         [](GPlayer& p, V v) {
             // A switch laid over preloadLevel: on means level 1, off means level 0, and a higher
             // level set before is lost. The query answers TRUE for any level above 0.
             p.world.preloadLevel = v.on ? 1 : 0;
             // Only switching on marks the first frame as pending again; switching off leaves that
             // mark as it is.
             if (v.on)
                 p.world.firstFramePending = true;
             return 1;
         },
         [](GPlayer& p, GString& a) { return Answer(a, p.world.preloadLevel > 0); }},
        {"preloadLevel",
         [](GPlayer& p, V v) {
             if (!v.isInteger)
                 return kNotConsumed;
             // Takes any integer, negative ones included, and does not touch firstFramePending as
             // "preload" does.
             p.world.preloadLevel = v.integer;
             return 1;
         },
         OPTION_GET_INT_G(world.preloadLevel)},
        {"preloadInlines", OPTION_FLAG_TRUE(loads.preloadInlines), OPTION_GET_FLAG(loads.preloadInlines)},
        {"useTextures",
         [](GPlayer& p, V v) {
             // Acts on a change only, so repeating the present value releases nothing and leaves
             // textureMode alone.
             if (v.on != p.useTextures) {
                 p.useTextures = v.on;
                 if (v.on) {
                     p.textureMode = 2;
                 } else {
                     // Switching off releases the device objects while textureMode still has its
                     // old value; the mode is cleared after that.
                     p.ReleaseDeviceObjects();
                     p.textureMode = 0;
                 }
             }
             return int(p.useTextures);
         },
         OPTION_GET_FLAG(useTextures)},
        {"useMovies",
         [](GPlayer& p, V v) {
             // Unlike with textures, switching movies off releases nothing; it asks for a redraw,
             // so that the picture follows.
             if (v.on != p.useMovies) {
                 p.useMovies = v.on;
                 if (v.on) {
                     p.movieMode = 2;
                 } else {
                     p.setRedraw();
                     p.movieMode = 0;
                 }
             }
             return int(p.useMovies);
         },
         OPTION_GET_FLAG(useMovies)},
        {"useDX9ImageReader", OPTION_FLAG_VALUE(useDX9ImageReader),
         OPTION_GET_FLAG(useDX9ImageReader)},
        {"useDX9ImageReaderPNG", OPTION_FLAG_VALUE(useDX9ImageReaderPNG),
         OPTION_GET_FLAG(useDX9ImageReaderPNG)},
        {"useDX9PoolDefault", OPTION_FLAG_VALUE(useDX9PoolDefault),
         OPTION_GET_FLAG(useDX9PoolDefault)},
        {"base",
         [](GPlayer& p, V v) {
             GString base;
             // Needs a world scene and a text that yields a base URL. If any of this fails the
             // scene keeps its base and the row returns 0.
             if (!p.worldScene || !UrlGetBase(v.text, base) || base.isEmpty())
                 return 0;
             p.worldScene->SetBaseUrl(base.getString());
             return 1;
         },
         [](GPlayer& p, GString& a) {
             if (!p.worldScene)
                 return 0;
             return Answer(a, GString(p.worldScene->GetHomeUrl()));
         }},
        {"refreshTime",
         [](GPlayer& p, V) {
             // The value is ignored; the option means "now". One timestamp is taken for both the
             // cache and the current file, because two readings of the clock could differ.
             const Poco::Timestamp now;
             theCache.setRefreshTime(now);
             if (p.currentFile)
                 p.currentFile->refreshTime = now;
             return 1;
         },
         [](GPlayer&, GString& a) {
             // epochTime counts whole seconds since 1970, so the answer has no fraction, although
             // the stored timestamp is finer.
             const double seconds = double(theCache.getRefreshTime().epochTime());
             return Answer(a, format("%.16lg", seconds));
         }},
        {"wwwProgress",
         [](GPlayer& p, V v) {
             // wwwProgress and wwwErrors are bits of one word. Only this bit is set or cleared, so
             // each of the two options leaves the other as it was.
             p.loads.loadMessageFlags = v.on ? p.loads.loadMessageFlags | kLoadMessageProgress
                                       : p.loads.loadMessageFlags & ~kLoadMessageProgress;
             return int(v.on);
         },
         nullptr},
        {"wwwErrors",
         [](GPlayer& p, V v) {
             p.loads.loadMessageFlags = v.on ? p.loads.loadMessageFlags | kLoadMessageErrors
                                       : p.loads.loadMessageFlags & ~kLoadMessageErrors;
             return int(v.on);
         },
         nullptr},
        {"viewport",
         [](GPlayer& p, V v) {
             // All four numbers must parse before anything is changed; a text with only three
             // leaves the viewport as it is.
             double n[4];
             if (!parseNumbers(v.text, n, 4))
                 return kNotConsumed;
             p.viewportRect = GRectInt(int(n[0]), int(n[1]), int(n[2]), int(n[3]));
             // Clearing the relative rectangle leaves the absolute one as the only setting. In the
             // same way the relative option below clears viewportSet.
             std::fill(std::begin(p.viewportRelative), std::end(p.viewportRelative), 0.0f);
             // A rectangle without at least one pixel each way does not count as set, so "0 0 0 0"
             // takes the absolute viewport back. This must be settled before UpdateRenderViewport
             // runs.
             p.viewportSet = p.viewportRect.width >= 1 && p.viewportRect.height >= 1;
             p.UpdateRenderViewport();
             p.setRedraw();
             return 1;
         },
         [](GPlayer& p, GString& a) {
             const GRectInt& r = p.viewportRect;
             return Answer(a, format("%d %d %d %d", r.x, r.y, r.width, r.height));
         }},
        {"viewport-relative",
         [](GPlayer& p, V v) {
             double n[4];
             if (!parseNumbers(v.text, n, 4))
                 return kNotConsumed;
             for (int i = 0; i < 4; ++i)
                 p.viewportRelative[i] = float(n[i]);
             // The old absolute rectangle stays in viewportRect and the "viewport" query still
             // answers it, but with the flag off it no longer counts as set.
             p.viewportSet = false;
             p.UpdateRenderViewport();
             p.setRedraw();
             return 1;
         },
         [](GPlayer& p, GString& a) {
             const float* r = p.viewportRelative;
             return Answer(
                 a, format("%g %g %g %g", double(r[0]), double(r[1]), double(r[2]), double(r[3])));
         }},

        // Navigation and camera.
        {"collisionDetection",
         [](GPlayer& p, V v) {
             // Kept in the player as well, so that the value outlives the lack of a controller;
             // the query reads it when there is none. With a controller, the result is read back
             // from it.
             p.collisionDetection = v.on;
             if (!p.navigation)
                 return int(v.on);
             p.navigation->collisionDetection = v.on;
             return int(p.navigation->collisionDetection);
         },
         [](GPlayer& p, GString& a) {
             return Answer(a,
                           p.navigation ? p.navigation->collisionDetection : p.collisionDetection);
         }},
        {"collisionResponse",
         [](GPlayer& p, V v) {
             // An on/off view of the response factor: on writes 1 and off writes 0, so a finer
             // factor set before is lost. The query answers TRUE for any factor other than 0.
             if (p.navigation)
                 p.navigation->collisionResponseFactor = v.on ? 1.0f : 0.0f;
             return 1;
         },
         [](GPlayer& p, GString& a) {
             return p.navigation ? Answer(a, p.navigation->collisionResponseFactor != 0) : 1;
         }},
        {"collisionResponse.Factor",
         [](GPlayer& p, V v) {
             if (!v.isNumber)
                 return kNotConsumed;
             // Takes any number unclamped, 0.5 or a negative one alike. Without a controller the
             // number is dropped and the row still succeeds.
             if (p.navigation)
                 p.navigation->collisionResponseFactor = float(v.number);
             return 1;
         },
         [](GPlayer& p, GString& a) {
             return p.navigation
                 ? Answer(a, format("%g", double(p.navigation->collisionResponseFactor)))
                 : 1;
         }},
        {"collisionResponse.MinAngle",
         [](GPlayer& p, V v) {
             if (!v.isNumber)
                 return kNotConsumed;
             // The angle is brought into range, not refused: "120" stores 90 and "-5" stores 0.
             if (p.navigation)
                 p.navigation->collisionResponseMinAngle =
                     float(std::clamp(v.number, 0.0, kLargestResponseAngle));
             return 1;
         },
         [](GPlayer& p, GString& a) {
             return p.navigation
                 ? Answer(a, format("%g", double(p.navigation->collisionResponseMinAngle)))
                 : 1;
         }},
        {"exactCollision", OPTION_FLAG_VALUE(exactCollision), OPTION_GET_FLAG(exactCollision)},
        {"groundDetection",
         [](GPlayer& p, V v) {
             // The player's copy is what GetUserValue returns, since this option cannot be asked
             // through GetOption.
             p.groundDetection = v.on;
             if (!p.navigation)
                 return int(v.on);
             p.navigation->groundDetection = v.on;
             return int(p.navigation->groundDetection);
         },
         nullptr},
        {"gravity",
         [](GPlayer& p, V v) {
             p.gravity = v.on;
             if (!p.navigation)
                 return int(v.on);
             // Both copies are written, so they agree after a set. The query trusts the controller
             // first, as its value is the one in use.
             p.navigation->gravity = v.on;
             return int(p.navigation->gravity);
         },
         [](GPlayer& p, GString& a) {
             return Answer(a, p.navigation ? p.navigation->gravity : p.gravity);
         }},
        {"gravityAcceleration",
         [](GPlayer& p, V v) {
             if (!v.isNumber)
                 return 0;
             // Goes through the setter of the controller and not straight to fallAcceleration, the
             // field that the query reads. The player keeps no copy, so without a controller the
             // number is lost.
             if (p.navigation)
                 p.navigation->SetFallAcceleration(float(v.number));
             return 1;
         },
         [](GPlayer& p, GString& a) {
             return p.navigation
                 ? Answer(a, format("%g", double(p.navigation->fallAcceleration)))
                 : kUnknownQuery;
         }},
        {"recenterMouseOnUp", OPTION_NAVIGATION_FLAG(recenterMouseOnUp),
         OPTION_GET_NAVIGATION_FLAG(recenterMouseOnUp)},
        {"directPhysicalCamDolly", OPTION_FLAG_TRUE(directPhysicalCamDolly), nullptr},
        {"addAvatarTopLevel", OPTION_FLAG_VALUE(addAvatarTopLevel), nullptr},
        {"thirdPersonCam.collisionDetection", OPTION_NAVIGATION_FLAG(thirdPersonCollision),
         OPTION_GET_NAVIGATION_FLAG(thirdPersonCollision)},
        {"thirdPersonCam.smoothingTau",
         [](GPlayer& p, V v) {
             if (!v.isNumber)
                 return kNotConsumed;
             if (p.navigation)
                 p.navigation->thirdPersonSmoothingTau = float(v.number);
             return 1;
         },
         [](GPlayer& p, GString& a) {
             return p.navigation
                 ? Answer(a, format("%g", double(p.navigation->thirdPersonSmoothingTau)))
                 : kUnknownQuery;
         }},
        {"thirdPersonCam.mode",
         [](GPlayer& p, V v) {
             const char c = v.text ? v.text[0] : 0;
             // Takes exactly one letter, in either case: "a" works and "AB" is refused. The second
             // character is read only once the first has matched, so an empty text is not read
             // past its end.
             if ((c != 'a' && c != 'A' && c != 'b' && c != 'B') || v.text[1] != 0)
                 return kNotConsumed;
             if (p.navigation)
                 p.navigation->thirdPersonModeA = c == 'a' || c == 'A';
             return 1;
         },
         [](GPlayer& p, GString& a) {
             return p.navigation ? Answer(a, GString(p.navigation->thirdPersonModeA ? "A" : "B"))
                                 : kUnknownQuery;
         }},
        {"viewpointAnimation", OPTION_FLAG_VALUE(viewpointAnimation), nullptr},
        {"viewpointAnimationDuration",
         [](GPlayer& p, V v) {
             if (!v.isNumber)
                 return kNotConsumed;
             // A negative duration is accepted but ignored, and 0 is allowed. Only text without a
             // number leaves the name unknown.
             if (v.number >= 0)
                 p.viewpointAnimationDuration = v.number;
             return 1;
         },
         OPTION_GET_REAL(viewpointAnimationDuration)},
        {"viewpointAnimationLinear", OPTION_FLAG_VALUE(viewpointAnimationLinear), nullptr},
        {"viewpointAnimationCenter",
         [](GPlayer& p, V v) {
             // The option has three states: on, off and not set. This word goes back to not set,
             // and it is the word GetUserValue saves for that state, so restoring works. "Default"
             // with one capital is not matched and is read as a switch.
             if (std::strcmp(v.text, "DEFAULT") == 0 || std::strcmp(v.text, "default") == 0) {
                 p.viewpointAnimationCenterSet = false;
                 return 0;
             }
             p.viewpointAnimationCenter = v.on;
             p.viewpointAnimationCenterSet = true;
             return int(v.on);
         },
         nullptr},
        {"geoProjection", [](GPlayer&, V) { return 1; }, nullptr},
        {"geoMode", OPTION_FLAG_VALUE(geoMode), nullptr},
        {"geoAutoNormalization", OPTION_FLAG_VALUE(geoAutoNormalization), nullptr},
        {"rbMenu", OPTION_FLAG_TRUE(rbMenu), nullptr},
        {"showSpeedBox", OPTION_FLAG_VALUE(showSpeedBox), nullptr},

        // Time.
        {"time",
         [](GPlayer& p, V v) {
             if (!v.isNumber)
                 return kNotConsumed;
             // SetTheTime is used instead of writing worldTime, as in the timeStep row, so that
             // both ways of changing the time go through one method.
             p.SetTheTime(v.number);
             p.setRedraw();
             return 1;
         },
         OPTION_GET_DOUBLE(worldTime)},
        {"timeRate", OPTION_DOUBLE(timeRate), OPTION_GET_DOUBLE(timeRate)},
        {"timeStart", OPTION_DOUBLE(timeStart), OPTION_GET_DOUBLE(timeStart)},
        {"timeStop", OPTION_DOUBLE(timeStop), OPTION_GET_DOUBLE(timeStop)},
        {"timeStep",
         [](GPlayer& p, V v) {
             if (!v.isNumber)
                 return kNotConsumed;
             // The step is in units of the time rate: a step of 0.5 at a rate of 2 moves the world
             // by 1. A negative step or rate moves it back.
             const double step = v.number * p.timeRate;
             p.worldTime += step;
             // Passing an end jumps to the other end and counts a loop; the part that went beyond
             // is dropped. From 0 to 10, a step of 1 at 9.5 gives 10.5 and so 0, not 0.5. Landing
             // exactly on the stop time does not wrap.
             if (step > 0 && p.worldTime > p.timeStop) {
                 ++p.loopCount;
                 p.worldTime = p.timeStart;
             } else if (step <= 0 && p.worldTime < p.timeStart) {
                 ++p.loopCount;
                 p.worldTime = p.timeStop;
             }
             // Called after the wrap, so that SetTheTime gets the final time and not one outside
             // the range.
             p.SetTheTime(p.worldTime);
             p.setRedraw();
             return 1;
         },
         nullptr},
        {"resetTime",
         [](GPlayer& p, V) {
             p.ResetClock();
             p.setRedraw();
             return 1;
         },
         nullptr},
        {"relativeTime",
         [](GPlayer& p, V v) {
             // The two flags are opposites and are written together; code that sets one must set
             // the other.
             p.relativeTime = v.on;
             p.realTimeClock = !v.on;
             return 1;
         },
         OPTION_GET_FLAG(relativeTime)},
        {"pause",
         [](GPlayer& p, V v) {
             p.clockFrozen = v.on;
             // Moved to the present both on pausing and on resuming, so that a time difference
             // taken from it starts at this switch and not at an earlier reading.
             p.lastClockTime = p.globalClock->GetGlobalTime();
             if (p.sceneInfo) {
                 SnSFBool pause(v.on);
                 p.sceneInfo->PauseMedia(pause);
             }
             return 1;
         },
         OPTION_GET_FLAG(clockFrozen)},
        {"play",
         [](GPlayer& p, V v) {
             // Starting also lifts a pause, since a frozen clock would otherwise stay frozen.
             // Stopping leaves the pause flag as it is.
             p.clockRunning = v.on;
             if (v.on)
                 p.clockFrozen = false;
             p.lastClockTime = p.globalClock->GetGlobalTime();
             return 1;
         },
         OPTION_GET_FLAG(clockRunning)},
        {"timeGlobal", nullptr,
         [](GPlayer& p, GString& a) {
             return Answer(a, format("%.16lg", p.globalClock->GetGlobalTime()));
         }},
        {"timeGlobalSystem", nullptr,
         [](GPlayer& p, GString& a) {
             return Answer(a, format("%.16lg", p.globalClock->GetGlobalTime()));
         }},

        // Stereo.
        {"stereo", [](GPlayer& p, V v) { return int(p.SetStereo(v.on)); }, OPTION_GET_FLAG(stereo)},
        {"stereoMode",
         [](GPlayer& p, V v) {
             const int mode = StereoModeLookup(v.text);
             if (mode < 0) {
                 // An unknown mode is reported even when the reporter is not verbose. The 0 below,
                 // in place of kNotConsumed, keeps SetOption from adding a second warning.
                 if (GReporter* reporter = p.GetReporter())
                     reporter->Warning("Unknown stereo mode %s", v.text);
                 return 0;
             }
             p.SetStereoMode(mode);
             return 1;
         },
         [](GPlayer& p, GString& a) {
             // "MONO" is the answer as long as there is no stereo render method, even if stereo
             // options have been set.
             return Answer(a,
                           GString(p.stereoRenderMethod
                                       ? StereoModeName(p.stereoRenderMethod->GetStereoMode())
                                       : "MONO"));
         }},
        {"stereoSeparation",
         [](GPlayer& p, V v) {
             if (!v.isNumber)
                 return kNotConsumed;
             p.SetStereoSeparation(float(v.number));
             return 1;
         },
         [](GPlayer& p, GString& a) {
             // The camera's own distance comes first, as it is the one in use; the player's member
             // answers only when there is no camera.
             return Answer(
                 a,
                 format("%g",
                        p.viewCamera ? p.viewCamera->eyeDistance : double(p.stereoSeparation)));
         }},
        {"stereoVertSeparation",
         [](GPlayer& p, V v) {
             if (!v.isNumber)
                 return kNotConsumed;
             p.SetStereoVertSeparation(float(v.number));
             return 1;
         },
         [](GPlayer& p, GString& a) {
             return Answer(a,
                           format("%g",
                                  p.viewCamera ? p.viewCamera->eyeVertDistance
                                               : double(p.stereoVertSeparation)));
         }},
        {"stereoFocalDistance",
         [](GPlayer& p, V v) {
             if (!v.isNumber)
                 return kNotConsumed;
             p.SetStereoFocalDistance(float(v.number));
             return 1;
         },
         [](GPlayer& p, GString& a) {
             return Answer(a, format("%g", double(p.GetStereoFocalDistance())));
         }},
        {"stereoUpdate", [](GPlayer& p, V) { return p.DrawStereoBuffers(); }, nullptr},
        {"stereoFlipLeftRight",
         [](GPlayer& p, V) {
             // Takes the distance from the same source as the stereoSeparation query and changes
             // its sign, which swaps the eyes: 0.06 becomes -0.06, and a second call gives 0.06
             // again. The value passed is not read.
             const double s = p.viewCamera ? p.viewCamera->eyeDistance : double(p.stereoSeparation);
             p.SetStereoSeparation(float(-s));
             return 1;
         },
         nullptr},
        // Settings of the stereo render method; without one they have nothing to go to.
        {"stereoViewResolution",
         [](GPlayer& p, V v) {
             double n[2];
             // Without a stereo method the option counts as not supported and nothing is kept for
             // a method made later.
             if (!p.stereoRenderMethod || !parseNumbers(v.text, n, 2))
                 return kNotConsumed;
             p.stereoRenderMethod->SetViewResolution(Point2d<float>(float(n[0]), float(n[1])));
             return 1;
         },
         [](GPlayer& p, GString& a) {
             if (!p.stereoRenderMethod)
                 return 0;
             const Point2d<float>& r = p.stereoRenderMethod->viewResolution;
             return Answer(a, format("%g %g", double(r.x), double(r.y)));
         }},
        {"stereoLeftColor", [](GPlayer& p, V v) { return p.SetStereoColour(true, v.text); },
         [](GPlayer& p, GString& a) { return p.GetStereoColour(true, a); }},
        {"stereoRightColor", [](GPlayer& p, V v) { return p.SetStereoColour(false, v.text); },
         [](GPlayer& p, GString& a) { return p.GetStereoColour(false, a); }},
        {"stereoGamma",
         [](GPlayer& p, V v) {
             if (!p.stereoRenderMethod || !v.isNumber)
                 return kNotConsumed;
             p.stereoRenderMethod->gamma = float(v.number);
             // The method has a redraw flag of its own, which must be set here because the gamma
             // is written straight into its field.
             p.stereoRenderMethod->needsRedraw = true;
             return 1;
         },
         [](GPlayer& p, GString& a) {
             return p.stereoRenderMethod
                 ? Answer(a, format("%g", double(p.stereoRenderMethod->gamma)))
                 : 0;
         }},
        {"stereoFlipInterval",
         [](GPlayer& p, V v) {
             if (!p.stereoRenderMethod || !v.isNumber)
                 return kNotConsumed;
             // Passing through float rounds the interval to single precision before it is stored
             // as a double: 0.1 becomes about 0.1000000015.
             p.stereoRenderMethod->flipInterval = double(float(v.number));
             p.stereoRenderMethod->needsRedraw = true;
             return 1;
         },
         nullptr},
        {"stereoNumViews", nullptr,
         [](GPlayer& p, GString& a) {
             return p.stereoRenderMethod
                 ? Answer(a, format("%g", double(p.stereoRenderMethod->GetNumPathes())))
                 : 0;
         }},

        // Sound: no sound device is made, so only the quality switch is kept.
        {"soundQuality",
         [](GPlayer& p, V v) {
             // The text is read as a switch, so the quality is 0 or 1 and no finer.
             p.soundQuality = v.on ? 1 : 0;
             return int(p.soundQuality != 0);
         },
         nullptr},
        {"soundDopplerFactor", [](GPlayer&, V) { return kNotConsumed; }, nullptr},
        {"soundRolloffFactor", [](GPlayer&, V) { return kNotConsumed; }, nullptr},
        {"soundVelocity", [](GPlayer&, V) { return kNotConsumed; }, nullptr},
        {"soundVolume", [](GPlayer&, V) { return kNotConsumed; }, nullptr},
        {"soundPan", [](GPlayer&, V) { return kNotConsumed; }, nullptr},

        // Host window.
        {"UI_MODE", OPTION_HOST_STRING("UI_MODE"),
         [](GPlayer& p, GString& a) {
             // With a window, its result decides whether the question succeeds. Without one the
             // row succeeds and leaves the answer untouched.
             return p.hostWindow ? int(p.hostWindow->GetOption_internal("UI_MODE", &a) != 0) : 1;
         }},
        {"TARGET", nullptr,
         [](GPlayer& p, GString& a) {
             if (p.hostWindow)
                 p.hostWindow->GetOption_internal("TARGET", &a);
             return 1;
         }},
        {"focus", OPTION_HOST_STRING("SETFOCUS"), nullptr},
        {"verbose", OPTION_HOST_STRING("VERBOSE"), nullptr},
        {"timerInterval",
         [](GPlayer& p, V v) {
             // Unlike the other window options, this one counts as not supported when there is no
             // window, for setting and for asking. With one, a refusal by the window makes
             // SetOption return false.
             if (!p.hostWindow)
                 return kNotConsumed;
             return int(p.hostWindow->SetOption_internal("timerInterval", GString(v.text)) != 0);
         },
         [](GPlayer& p, GString& a) {
             if (!p.hostWindow)
                 return kUnknownQuery;
             return int(p.hostWindow->GetOption_internal("timerInterval", &a) != 0);
         }},
        {"fullSpeed", OPTION_HOST_BOOL("fullSpeed"), OPTION_HOST_GET_BOOL("fullSpeed")},
        {"reduceSpeedWhenInBackground", OPTION_HOST_BOOL("reduceSpeedWhenInBackground"),
         OPTION_HOST_GET_BOOL("reduceSpeedWhenInBackground")},
        {"useQuickResize", OPTION_HOST_BOOL("useQuickResize"),
         OPTION_HOST_GET_BOOL("useQuickResize")},
        {"tooltip",
         [](GPlayer& p, V v) {
             if (p.hostWindow)
                 p.hostWindow->SetToolTipText(v.text, MESSAGE_TYPE(6));
             return 1;
         },
         nullptr},
        {"fullScreen", [](GPlayer& p, V v) { return int(p.SetFullScreen(v.on) != 0); },
         OPTION_GET_FLAG(fullScreen)},
        {"fullScreenWindowed", OPTION_FLAG_TRUE(fullScreenWindowed),
         OPTION_GET_FLAG(fullScreenWindowed)},

        // Download limits (the user's, never a world's): seconds a download may take, and the
        // bytes per second it must keep up; 0 switches either off.
        {"downloadTimeout",
         [](GPlayer&, V v) {
             if (!v.isNumber || v.number < 0)
                 return kNotConsumed;
             // Capped first, because converting a double too large for an int is undefined: "1e12"
             // stores 2147483647. A fraction is dropped. The variable belongs to no player, so the
             // limit holds for all of them.
             Poco_downloadDeadlineSeconds = int(std::min(v.number, double(INT32_MAX)));
             return 1;
         },
         [](GPlayer&, GString& a) {
             a = format("%d", Poco_downloadDeadlineSeconds);
             return 1;
         }},
        {"downloadMinRate",
         [](GPlayer&, V v) {
             if (!v.isNumber || v.number < 0)
                 return kNotConsumed;
             // Capped at the same value as the timeout, although the variable has 64 bits. It too
             // is shared by all players.
             Poco_downloadMinRate = int64_t(std::min(v.number, double(INT32_MAX)));
             return 1;
         },
         [](GPlayer&, GString& a) {
             a = format("%lld", static_cast<long long>(Poco_downloadMinRate));
             return 1;
         }},

        // Queries only.
        {"driver", nullptr,
         [](GPlayer& p, GString& a) {
             // No device means no answer: 0 makes GetOption return false, without the warning an
             // unknown name can give.
             if (!p.renderDevice)
                 return 0;
             p.renderDevice->GetDeviceDescription(a);
             return 1;
         }},
        {"fragmentShaderProfile", nullptr, OPTION_ANSWER("")},
        {"vertexShaderProfile", nullptr, OPTION_ANSWER("")},
        {"textureBlendModes", nullptr,
         [](GPlayer& p, GString& a) {
             if (!p.renderState)
                 return 0;
             a = GString(p.renderState->textureOps.c_str());
             return 1;
         }},
        {"pixelMetric", nullptr, [](GPlayer&, GString&) { return 0; }},
        {"product:name", nullptr, OPTION_ANSWER("Orvane VRML/X3D")},
        {"product:company", nullptr, OPTION_ANSWER("Kestrova Software")},
        {"product:version", nullptr, OPTION_ANSWER("7.218")},
        {"product:renderer:DirectX7", nullptr, OPTION_ANSWER_FLAG(false)},
        {"product:renderer:DirectX9", nullptr, OPTION_ANSWER_FLAG(false)},
        {"product:renderer:OpenGL", nullptr, OPTION_ANSWER_FLAG(true)},
        {"product:platform", nullptr, OPTION_ANSWER("LINUX")},
    };
    // Names are compared whole and with regard to case, and the first match wins, so a second row
    // with the same name would not be reached.
    for (const OptionRow& row : table)
        if (std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

#undef OPTION_FLAG_VALUE
#undef OPTION_FLAG_REDRAW
#undef OPTION_FLAG_TRUE
#undef OPTION_GET_FLAG
#undef OPTION_GET_REAL
#undef OPTION_GET_INT
#undef OPTION_GET_INT_G
#undef OPTION_GET_DOUBLE
#undef OPTION_REAL_AT_LEAST
#undef OPTION_REAL_ABOVE
#undef OPTION_TRUNCATED
#undef OPTION_INT_AT_LEAST
#undef OPTION_DOUBLE
#undef OPTION_HOST_BOOL
#undef OPTION_HOST_GET_BOOL
#undef OPTION_HOST_STRING
#undef OPTION_ANSWER
#undef OPTION_ANSWER_FLAG

// Switches texturing as a whole: the player's member, the current texture unit, and the TEXTURED
// bit in the drawing flags of faces, edges, silhouettes and vertices. The member is kept even
// without a render state.
void GPlayer::ApplyTexturing(bool on)
{
    texturing = on;
    if (renderState) {
        // The current unit can lie beyond the array, so the index is held to its last element.
        const unsigned unit =
            std::min<unsigned>(renderState->currentTexUnit, GRenderState::kMaxTextureUnits - 1);
        // Only switching off touches the unit, and only if it is on. Switching on sets no unit
        // here, just the flag bits below. The array entry is written first because SetTexturing
        // takes no argument.
        if (!on && renderState->texturing[unit]) {
            renderState->texturing[unit] = false;
            renderState->SetTexturing();
        }
        // Changes the one bit and keeps the rest of each word, since the same words also carry
        // flags such as DRAW.
        auto setBit = [on](uint32_t& word) {
            word = on ? word | RenderFlags::TEXTURED : word & ~RenderFlags::TEXTURED;
        };
        setBit(renderState->faceFlags);
        setBit(renderState->edges.flags);
        setBit(renderState->silhouettes.flags);
        setBit(renderState->vertices.flags);
        // When faces are drawn, their edges stay untextured even with texturing on. This has to
        // follow the calls above, which would otherwise set the bit again.
        if (renderState->faceFlags & RenderFlags::DRAW)
            renderState->edges.flags &= ~RenderFlags::TEXTURED;
    }
    setRedraw();
}

int GPlayer::SetStereoColour(bool left, const char* text)
{
    double n[3];
    // All three components must parse before the colour is touched, so a text such as "1 0" leaves
    // the old colour whole. Without a stereo method the option counts as not supported.
    if (!stereoRenderMethod || !parseNumbers(text, n, 3))
        return kNotConsumed;
    float* colour = left ? stereoRenderMethod->leftColor : stereoRenderMethod->rightColor;
    for (int i = 0; i < 3; ++i)
        colour[i] = float(n[i]);
    // The text has three components; the fourth is fixed at 1 and is left out of what
    // GetStereoColour answers.
    colour[3] = 1;
    // The filter follows the colour just set: any component above 0 switches it on, and "0 0 0"
    // switches it off.
    stereoRenderMethod->colorFilter = n[0] > 0 || n[1] > 0 || n[2] > 0;
    // The masks depend on the colours, so they have to be set up again along with the redraw.
    stereoRenderMethod->masksNeedInit = stereoRenderMethod->needsRedraw = true;
    return 1;
}

// Answers in the form that SetStereoColour reads, three numbers with blanks between them, so the
// text can be passed back to set the same colour.
int GPlayer::GetStereoColour(bool left, GString& answer) const
{
    if (!stereoRenderMethod)
        return 0;
    const float* c = left ? stereoRenderMethod->leftColor : stereoRenderMethod->rightColor;
    return Answer(answer, format("%g %g %g", double(c[0]), double(c[1]), double(c[2])));
}

void GPlayer::SetMaxUserTextureSize(int exponent)
{
    // Compared before the member is overwritten on the next line; afterwards the test would hold
    // each time.
    const bool same = exponent == maxTextureSizeExponent;
    maxTextureSizeExponent = exponent;
    if (!renderState)
        return;
    // Textures are limited to 2^(n - 1) pixels a side, and never beyond what the device takes;
    // those already larger are released and defined again within the limit.
    int w = 0, h = 0;
    renderState->GetTextureMaxSize(w, h);
    const bool known = w > 0 && h > 0;
    // An exponent below 1 means no limit of the user's, so the device's own limit applies. If that
    // is not known either, there is nothing to set.
    if (!known && exponent < 1)
        return;
    // The exponent 11 gives 1024. From 32 on the power would be 2^31 or more, which an int cannot
    // hold, so the largest int stands in. Below 1 the device's width is used.
    const int limit = exponent < 1 ? w
        : exponent < 32            ? int(std::ldexp(1.0, exponent - 1))
                                   : INT32_MAX;
    // Each side is held to the device's limit on its own, so the two may differ: a limit of 4096
    // on a device of 4096 by 2048 gives just that.
    const int width = known ? std::min(limit, w) : limit;
    const int height = known ? std::min(limit, h) : limit;
    // The same limit again changes nothing and releases nothing.
    int currentWidth = 0, currentHeight = 0;
    renderState->GetTextureCurrentMaxSize(currentWidth, currentHeight);
    // An unchanged exponent is not enough to stop here: the limit in the render state may differ
    // from the one worked out, and then it must be set again.
    if (same && currentWidth == width && currentHeight == height)
        return;
    // The limit is set before the release, so that textures defined again afterwards already come
    // under it.
    renderState->SetTextureCurrentMaxSize(width, height);
    renderState->ReleaseLargeTextures(999);
}

// The options named by a prefix: host-window switches and render-method settings.
int GPlayer::SetPrefixOption(const char* name, const OptionValue& value)
{
    // The window gets the whole name, prefix included. Success is reported even when there is no
    // window.
    if (name[0] == 'S' && tcsiprefix(name + 1, "HOW-")) {
        if (hostWindow)
            hostWindow->SetOption_internal(name, GString(value.text));
        return 1;
    }
    // Both separators are accepted, and both prefixes are 13 characters long, so one length
    // serves. Plain "rendermethod" matches neither and goes on to its row in the table.
    if (std::strncmp(name, "rendermethod:", kRenderMethodPrefixLength) == 0 ||
        std::strncmp(name, "rendermethod.", kRenderMethodPrefixLength) == 0) {
        setRedraw();
        // The method sees only what follows the prefix: "rendermethod:abc" asks it for "abc". The
        // null test comes first, since no method may be installed.
        const bool taken = dummyRenderMethod &&
            dummyRenderMethod->SetOption(name + kRenderMethodPrefixLength, value.text) != 0;
        // A setting the method refuses (or with no method to take it) is said, not dropped.
        if (!taken)
            if (GReporter* reporter = GetReporter())
                reporter->Warning("Browser.setOption(%s,%s) not supported.", name, value.text);
        // Gives 0 for a refusal, not kNotConsumed: the warning has been given, and SetOption
        // should neither search the table nor warn again.
        return taken ? 1 : 0;
    }
    return kNotConsumed;
}

// Decides what a world may set, by whole name and case. Prefixed names such as "rendermethod:..."
// are not in the list and so are closed to worlds. A new option stays the user's alone until it is
// added to kWorldOptions.
bool GPlayer::IsWorldOption(const char* name)
{
    return name && Contains(std::begin(kWorldOptions), std::end(kWorldOptions), name);
}

// Parses the value once, tries the prefixes and then the table. False can mean an unknown name, a
// refused value or a switch that was turned off, so it is no sure sign of failure.
bool GPlayer::SetOption(const char* name, const char* value)
{
    if (!name || !value)
        return false;
    // The initialisers follow the order of the fields. The numeric ones start as false and 0, and
    // the next two calls fill them in only where the text can be read that way.
    OptionValue parsed {value, parseBool(value), false, 0, false, 0};
    parsed.isNumber = parseDouble(value, parsed.number);
    parsed.isInteger = parseInteger(value, parsed.integer);
    int result = kNotConsumed;
    // The test for an empty name is needed because strchr also finds the terminating null, so an
    // empty name would pass as a group.
    if (name[0] && std::strchr(kSetGroups, name[0])) {
        result = SetPrefixOption(name, parsed);
        // The table is asked only if no prefix took the name. A row without a setter, such as
        // "driver", leaves the name unknown here.
        if (result == kNotConsumed)
            if (const OptionRow* row = FindOptionRow(name); row && row->set)
                result = row->set(*this, parsed);
    }
    if (result != kNotConsumed)
        return result != 0;
    GReporter* reporter = GetReporter();
    // Unknown names are common in worlds and scripts, so they are mentioned only to a verbose
    // reporter.
    if (reporter && reporter->verbose)
        reporter->Warning("Browser.setOption(%s,%s) not supported.", name, value);
    return false;
}

// Looks the name up in the same table as SetOption, but through its own test of the first
// character. For an unknown name it returns false and leaves the answer as it was, so a caller can
// put a default there.
bool GPlayer::GetOption(const char* name, GString& answer)
{
    if (!name)
        return false;
    int result = kUnknownQuery;
    // A name outside the groups is not looked up even if the table has a getter for it. A new
    // option that can be asked needs a first letter that IsGetGroup lets through.
    if (IsGetGroup(name[0]))
        if (const OptionRow* row = FindOptionRow(name); row && row->get)
            result = row->get(*this, answer);
    if (result != kUnknownQuery)
        return result != 0;
    GReporter* reporter = GetReporter();
    if (reporter && reporter->verbose)
        reporter->Warning("Browser.getOption(%s) not supported.", name);
    return false;
}

// Applies the pairs in the order of the text, so a later pair can override an earlier one. A
// failed pair does not stop the rest.
bool GPlayer::SetOptions(const char* text)
{
    bool result = false;
    GString key, value;
    // Each call of SplitKeyValue takes one pair and moves the cursor on. The result is overwritten
    // each time, so only the last pair decides it; a text without pairs gives false.
    for (const char* cursor = text; SplitKeyValue(cursor, key, value);)
        result = SetOption(key.getString(), value.getString());
    return result;
}

// Finds the value to put back after a world has changed an option. Each text must be one that
// SetOption reads back to the same state, since RestoreWorldOptions passes it there.
bool GPlayer::GetUserValue(const char* name, GString& answer)
{
    // World-level options that cannot be asked still need the user's value kept.
    struct Kept {
        const char* name;
        GString (*value)(GPlayer&);
    };
    // Searched before GetOption, for options whose row has no getter. A world-level option added
    // without a getter needs a row here, or nothing is saved for it and the world's value stays.
    static const Kept table[] = {
        {"lineAntialiasing",
         [](GPlayer& p) { return GString(p.lineAntialiasing ? "TRUE" : "FALSE"); }},
        {"pointAntialiasing",
         [](GPlayer& p) {
             // Read from the render state, because the player keeps no copy of this switch.
             // Without a render state the text is "FALSE".
             return GString(p.renderState && p.renderState->pointAntialiasing ? "TRUE" : "FALSE");
         }},
        {"lineWidth",
         [](GPlayer& p) {
             // Without a render state the width is given as 1, so there is still a text to save
             // and restore.
             return format("%g", double(p.renderState ? p.renderState->lineWidth : 1));
         }},
        {"pointSize",
         [](GPlayer& p) {
             return format("%g", double(p.renderState ? p.renderState->pointSize : 1));
         }},
        {"textureFiltering", [](GPlayer& p) { return GString(p.smooth ? "TRUE" : "FALSE"); }},
        {"smooth", [](GPlayer& p) { return GString(p.smooth ? "TRUE" : "FALSE"); }},
        {"textureMipMap", [](GPlayer& p) { return GString(p.mipmap ? "TRUE" : "FALSE"); }},
        {"mipMap", [](GPlayer& p) { return GString(p.mipmap ? "TRUE" : "FALSE"); }},
        {"materialModelX3D",
         [](GPlayer& p) { return GString(p.materialModelX3D ? "TRUE" : "FALSE"); }},
        {"wwwProgress",
         [](GPlayer& p) {
             // Tests one bit of the shared word; restoring it through SetOption leaves the bit for
             // errors alone.
             return GString(p.loads.loadMessageFlags & kLoadMessageProgress ? "TRUE" : "FALSE");
         }},
        {"groundDetection",
         [](GPlayer& p) { return GString(p.groundDetection ? "TRUE" : "FALSE"); }},
        {"viewpointAnimation",
         [](GPlayer& p) { return GString(p.viewpointAnimation ? "TRUE" : "FALSE"); }},
        {"viewpointAnimationLinear",
         [](GPlayer& p) { return GString(p.viewpointAnimationLinear ? "TRUE" : "FALSE"); }},
        {"viewpointAnimationCenter",
         [](GPlayer& p) {
             // Not set is a state of its own and must not be saved as FALSE, or restoring would
             // turn it into a choice of the user's.
             if (!p.viewpointAnimationCenterSet)
                 return GString("DEFAULT");
             return GString(p.viewpointAnimationCenter ? "TRUE" : "FALSE");
         }},
    };
    for (const Kept& row : table)
        if (std::strcmp(row.name, name) == 0) {
            answer = row.value(*this);
            return true;
        }
    // The other world-level options have a getter in the main table. False means that there is no
    // value to keep, and the caller then records nothing.
    return GetOption(name, answer);
}

// Applies a world's option text like SetOptions, but lets through only world-level names and notes
// the user's value before the first change of each. RestoreWorldOptions later uses those notes.
bool GPlayer::SetWorldOptions(const char* text)
{
    bool result = false;
    GString keyText, value;
    for (const char* cursor = text; SplitKeyValue(cursor, keyText, value);) {
        const std::string key = keyText.getString();
        // A refused option is reported even to a reporter that is not verbose, and the pairs after
        // it are still applied.
        if (!IsWorldOption(key.c_str())) {
            if (GReporter* reporter = GetReporter())
                reporter->Warning("The world's option %s is ignored: a world may set only "
                                  "world-level options",
                                  key.c_str());
            // Counts as a failure of this pair only: the result is that of the last pair, so a
            // later option that succeeds makes it true again.
            result = false;
            continue;
        }
        // Only the first change of a name is recorded. If the user has lightScale 1 and the world
        // sets 2 and then 3, the note stays "1"; saving again would record the world's own 2.
        const bool saved = std::any_of(worldOptionsSaved.begin(), worldOptionsSaved.end(),
                                       [&key](const auto& entry) { return entry.first == key; });
        GString userValue;
        // The user's value is read before SetOption below replaces it. Options that act once are
        // left out, since putting back an old "time" would set the clock.
        if (!saved &&
            !Contains(std::begin(kActionOptions), std::end(kActionOptions), key.c_str()) &&
            GetUserValue(key.c_str(), userValue))
            worldOptionsSaved.emplace_back(key, userValue.getString());
        result = SetOption(key.c_str(), value.getString());
    }
    return result;
}

void GPlayer::RestoreWorldOptions()
{
    // Taken out first: restoring must not record anything again.
    auto saved = std::move(worldOptionsSaved);
    // A vector that has been moved from is valid but its contents are not specified, so it is
    // emptied explicitly for the next world.
    worldOptionsSaved.clear();
    // Undone from last to first, because several names share one member. If the user has smooth
    // TRUE and a world sets smooth FALSE and then textureFiltering TRUE, the notes are TRUE and
    // FALSE. Going backwards ends with the user's TRUE, going forwards with FALSE.
    for (auto entry = saved.rbegin(); entry != saved.rend(); ++entry)
        SetOption(entry->first.c_str(), entry->second.c_str());
}
