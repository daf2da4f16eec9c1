// GPlayer: options by name, from scripts and from the "options:" strings of a world. A world
// may set only world-level options, and what it set returns to the user's value when the world
// is replaced.

#include "base/GLocale.h"
#include "base/GReporter.h"
#include "player/GPlayer.h"
#include "render/GRenderState.h"
#include "resources/GURIInputStream.h"
#include "view/CNavigation.h"
#include "view/GCamera.h"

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

namespace {

bool parseBool(const char* text)
{
    return std::strcmp(text, "TRUE") == 0 || std::strcmp(text, "true") == 0 ||
        std::strcmp(text, "on") == 0 || std::strcmp(text, "ON") == 0;
}

// A number at the start of text (after blanks), read without regard to the process locale.
bool parseDouble(const char* text, double& value)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    const char* end = text + std::strlen(text);
    if (*text == '+')
        ++text;
    double v = 0;
    auto [ptr, error] = std::from_chars(text, end, v);
    if (ptr == text)
        return false;
    // The largest double written with 16 digits reads back just beyond it: keep it the largest.
    if (error == std::errc::result_out_of_range)
        v = std::abs(std::strtod(text, nullptr)) < 1 ? 0.0 : (*text == '-' ? -DBL_MAX : DBL_MAX);
    else if (error != std::errc())
        return false;
    value = v;
    return true;
}

// printf under the C locale: the decimal point stays '.' whatever the process locale is.
template <class... Args> GString format(const char* form, Args... args)
{
    GCLocaleScope cLocale;
    char buffer[120];
    std::snprintf(buffer, sizeof buffer, form, args...);
    return GString(buffer);
}

GString formatDouble(double value)
{
    return format("%.16lg", value);
}

// Several blank-separated numbers at the start of text; false unless all of them parse.
bool parseNumbers(const char* text, double* values, int count)
{
    for (int i = 0; i < count; ++i) {
        while (*text == ' ' || *text == '\t')
            ++text;
        if (!parseDouble(text, values[i]))
            return false;
        while (*text && *text != ' ' && *text != '\t')
            ++text;
    }
    return true;
}

// Options that only hold a value in a player member. A numeric value below its row's lowest
// (or at it, for rows that need a value above it) is not taken and the name counts as unknown.
struct MemberOption {
    const char* name;
    bool GPlayer::*flag = nullptr;
    float GPlayer::*real = nullptr;
    int32_t GPlayer::*integer = nullptr;
    double lowest = 0;
    bool aboveLowest = false;  // the value must be above lowest rather than at least it
    bool redraws = false;
    bool queryable = true;
};

MemberOption Flag(const char* name, bool GPlayer::*member, bool redraws = false,
                  bool queryable = true)
{
    MemberOption row {name};
    row.flag = member;
    row.redraws = redraws;
    row.queryable = queryable;
    return row;
}

MemberOption Real(const char* name, float GPlayer::*member, double lowest, bool above)
{
    MemberOption row {name};
    row.real = member;
    row.lowest = lowest;
    row.aboveLowest = above;
    row.redraws = true;
    return row;
}

MemberOption Integer(const char* name, int32_t GPlayer::*member, double lowest, bool above,
                     bool redraws, bool queryable = true)
{
    MemberOption row {name};
    row.integer = member;
    row.lowest = lowest;
    row.aboveLowest = above;
    row.redraws = redraws;
    row.queryable = queryable;
    return row;
}

const MemberOption* FindMemberOption(const char* name)
{
    static const MemberOption table[] = {
        Flag("materialModelX3D", &GPlayer::materialModelX3D, true, false),
        Flag("linesLighted", &GPlayer::linesLighted, true),
        Flag("linesUseEmissive", &GPlayer::linesUseEmissive, true),
        Flag("globalPointLights", &GPlayer::globalPointLights, true),
        Flag("clear", &GPlayer::clearFrame),
        Flag("clampLayer", &GPlayer::clampLayer),
        Flag("viewCulling", &GPlayer::viewCulling),
        Flag("occlusionCulling", &GPlayer::occlusionCulling, true),
        Flag("occlusionCullingGeometry", &GPlayer::occlusionCullingGeometry, true),
        Integer("occlusionVisiblePixels", &GPlayer::occlusionVisiblePixels, 0, false, true),
        Integer("occlusionCullingVertexLimit", &GPlayer::occlusionCullingVertexLimit, 0, false,
                true),
        Flag("traceCullingStats", &GPlayer::traceCullingStats),
        Flag("sceneInfoLock", &GPlayer::sceneInfoLock),
        Flag("degrade", &GPlayer::degrade),
        Flag("exactCollision", &GPlayer::exactCollision),
        Real("lightScale", &GPlayer::lightScale, 0, false),
        Integer("primitiveTessellation", &GPlayer::primitiveTessellation, 0, false, true),
        Real("NurbsTesselationScale", &GPlayer::NurbsTesselationScale, 0, true),
        Integer("NurbsTessellationMode", &GPlayer::NurbsTessellationMode, 0, false, true),
        Integer("inactiveInlinesLimit", &GPlayer::inactiveInlinesLimit, 0, true, false, false),
        Flag("loadAsyncMain", &GPlayer::loadAsyncMain),
        Flag("loadAsyncExternprotos", &GPlayer::loadAsyncExternprotos),
        Flag("loadAsyncCreateFromURL", &GPlayer::loadAsyncCreateFromURL),
        Flag("loadAsyncInline", &GPlayer::loadAsyncInline),
        Flag("preloadInlines", &GPlayer::preloadInlines),
        Integer("preloadLevel", &GPlayer::preloadLevel, -1e9, false, false),
    };
    for (const MemberOption& row : table)
        if (std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

// The smallest exponent n (1..32) with size < 2^n; 1 for 0.
int32_t SizeExponent(double size)
{
    int32_t n = 1;
    while (n < 32 && size >= std::ldexp(1.0, n))
        ++n;
    return n;
}

// The next key=value item of an option string; false when nothing but blanks remains.
bool SplitKeyValue(const char*& cursor, std::string& key, std::string& value)
{
    if (!cursor)
        return false;
    while (*cursor && static_cast<unsigned char>(*cursor) < '!')
        ++cursor;
    if (!*cursor)
        return false;
    const char* comma = std::strchr(cursor, ',');
    const char* end = comma ? comma : cursor + std::strlen(cursor);
    const char* equals = std::strchr(cursor, '=');
    if (equals && equals < end) {
        key.assign(cursor, equals);
        value.assign(equals + 1, end);
    } else {
        key.assign(cursor, end);
        value.clear();
    }
    cursor = comma ? comma + 1 : end;
    return true;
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

// Options that act once rather than hold a value; nothing is restored for them.
const char* const kActionOptions[] = {"time", "timeStep", "resetTime"};

bool Contains(const char* const* begin, const char* const* end, const char* name)
{
    return std::any_of(begin, end,
                       [name](const char* entry) { return std::strcmp(entry, name) == 0; });
}

}  // namespace

bool GPlayer::IsWorldOption(const char* name)
{
    return name && Contains(std::begin(kWorldOptions), std::end(kWorldOptions), name);
}

bool GPlayer::SetOption(const char* name, const char* value)
{
    if (!name || !value)
        return false;
    const bool on = parseBool(value);
    double number = 0;
    const bool isNumber = parseDouble(value, number);
    if (const MemberOption* row = FindMemberOption(name)) {
        if (row->flag) {
            this->*row->flag = on;
            if (row->redraws)
                setRedraw();
            return on;
        }
        const bool taken =
            isNumber && (row->aboveLowest ? number > row->lowest : number >= row->lowest);
        if (taken) {
            if (row->real)
                this->*row->real = float(number);
            else
                this->*row->integer = int32_t(number);
            if (row->redraws)
                setRedraw();
            return true;
        }
    }
    if (std::strcmp(name, "lodScale") == 0 && isNumber && number >= 0) {
        if (number > kSmallestLodScale && float(number) != lodScale)
            lodScale = float(number);
        setRedraw();
        return true;
    }
    if (std::strcmp(name, "transparencyQuality") == 0) {
        if (!isNumber)
            return false;
        if (number >= 0)
            transparencyQuality = int32_t(number);
        return true;
    }
    if (std::strcmp(name, "maxTextureSize") == 0 && isNumber) {
        maxTextureSizeExponent = SizeExponent(std::max(number, 0.0));
        return true;
    }
    if (std::strcmp(name, "viewport") == 0) {
        double v[4];
        if (parseNumbers(value, v, 4)) {
            viewportRect = GRectInt(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
            std::fill(std::begin(viewportRelative), std::end(viewportRelative), 0.0f);
            viewportSet = viewportRect.width >= 1 && viewportRect.height >= 1;
            UpdateRenderViewport();
            setRedraw();
            return true;
        }
    }
    if (std::strcmp(name, "viewport-relative") == 0) {
        double v[4];
        if (parseNumbers(value, v, 4)) {
            for (int i = 0; i < 4; ++i)
                viewportRelative[i] = float(v[i]);
            viewportSet = false;
            UpdateRenderViewport();
            setRedraw();
            return true;
        }
    }
    if (std::strcmp(name, "redraw") == 0) {
        setRedraw();
        return true;
    }
    // Download limits (the user's, never a world's): seconds a download may take, and the
    // bytes per second it must keep up; 0 switches either off.
    if (std::strcmp(name, "downloadTimeout") == 0 && isNumber && number >= 0) {
        Poco_downloadDeadlineSeconds = int(std::min(number, double(INT32_MAX)));
        return true;
    }
    if (std::strcmp(name, "downloadMinRate") == 0 && isNumber && number >= 0) {
        Poco_downloadMinRate = int64_t(std::min(number, double(INT32_MAX)));
        return true;
    }
    if (std::strcmp(name, "renderMode") == 0) {
        SetRenderMode(value);
        return true;
    }
    if (std::strcmp(name, "stereo") == 0)
        return SetStereo(on);
    if (std::strcmp(name, "stereoMode") == 0) {
        const int mode = StereoModeLookup(value);
        if (mode >= 0) {
            SetStereoMode(mode);
            return true;
        }
    }
    if (std::strcmp(name, "stereoSeparation") == 0 && isNumber) {
        SetStereoSeparation(float(number));
        return true;
    }
    if (std::strcmp(name, "stereoVertSeparation") == 0 && isNumber) {
        SetStereoVertSeparation(float(number));
        return true;
    }
    if (std::strcmp(name, "collisionDetection") == 0) {
        if (!navigation)
            return on;
        navigation->collisionDetection = on;
        return navigation->collisionDetection;
    }
    if (std::strcmp(name, "collisionResponse") == 0) {
        if (navigation)
            navigation->collisionResponseFactor = on ? 1.0f : 0.0f;
        return true;
    }
    if (std::strcmp(name, "collisionResponse.Factor") == 0 && isNumber) {
        if (navigation)
            navigation->collisionResponseFactor = float(number);
        return true;
    }
    if (std::strcmp(name, "collisionResponse.MinAngle") == 0 && isNumber) {
        if (navigation)
            navigation->collisionResponseMinAngle =
                float(std::clamp(number, 0.0, kLargestResponseAngle));
        return true;
    }
    if (std::strcmp(name, "time") == 0 && isNumber) {
        SetTheTime(number);
        setRedraw();
        return true;
    }
    if (std::strcmp(name, "timeRate") == 0 && isNumber) {
        timeRate = number;
        return true;
    }
    if (std::strcmp(name, "timeStart") == 0 && isNumber) {
        timeStart = number;
        return true;
    }
    if (std::strcmp(name, "timeStop") == 0 && isNumber) {
        timeStop = number;
        return true;
    }
    if (std::strcmp(name, "timeStep") == 0 && isNumber) {
        const double step = number * timeRate;
        worldTime += step;
        if (step > 0 && worldTime > timeStop) {
            ++loopCount;
            worldTime = timeStart;
        } else if (step <= 0 && worldTime < timeStart) {
            ++loopCount;
            worldTime = timeStop;
        }
        SetTheTime(worldTime);
        setRedraw();
        return true;
    }
    if (std::strcmp(name, "resetTime") == 0) {
        ResetClock();
        setRedraw();
        return true;
    }
    if (std::strcmp(name, "relativeTime") == 0) {
        relativeTime = on;
        realTimeClock = !on;
        return true;
    }
    if (std::strcmp(name, "pause") == 0) {
        clockFrozen = on;
        lastClockTime = globalClock->GetGlobalTime();
        return true;
    }
    if (std::strcmp(name, "play") == 0) {
        clockRunning = on;
        if (on)
            clockFrozen = false;
        lastClockTime = globalClock->GetGlobalTime();
        return true;
    }
    GReporter* reporter = GetReporter();
    if (reporter && reporter->verbose)
        reporter->Warning("Browser.setOption(%s,%s) not supported.", name, value);
    return false;
}

bool GPlayer::GetOption(const char* name, GString& answer)
{
    if (!name)
        return false;
    auto flag = [&answer](bool value) {
        answer = GString(value ? "TRUE" : "FALSE");
        return true;
    };
    if (const MemberOption* row = FindMemberOption(name); row && row->queryable) {
        if (row->flag)
            return flag(this->*row->flag);
        answer =
            row->real ? format("%g", double(this->*row->real)) : format("%d", this->*row->integer);
        return true;
    }
    if (std::strcmp(name, "lodScale") == 0) {
        answer = format("%g", double(lodScale));
        return true;
    }
    if (std::strcmp(name, "transparencyQuality") == 0) {
        answer = format("%d", transparencyQuality);
        return true;
    }
    if (std::strcmp(name, "maxTextureSize") == 0) {
        answer = format(
            "%.0f", maxTextureSizeExponent > 0 ? std::ldexp(1.0, maxTextureSizeExponent - 1) : 0.0);
        return true;
    }
    if (std::strcmp(name, "viewport") == 0) {
        answer = format("%d %d %d %d", viewportRect.x, viewportRect.y, viewportRect.width,
                        viewportRect.height);
        return true;
    }
    if (std::strcmp(name, "viewport-relative") == 0) {
        answer = format("%g %g %g %g", double(viewportRelative[0]), double(viewportRelative[1]),
                        double(viewportRelative[2]), double(viewportRelative[3]));
        return true;
    }
    if (std::strcmp(name, "redraw") == 0)
        return flag(getRedraw());
    if (std::strcmp(name, "downloadTimeout") == 0) {
        answer = format("%d", Poco_downloadDeadlineSeconds);
        return true;
    }
    if (std::strcmp(name, "downloadMinRate") == 0) {
        answer = format("%lld", (long long)Poco_downloadMinRate);
        return true;
    }
    if (renderState && std::strcmp(name, "renderMode") == 0) {
        answer = GString(renderState->GRenderModeLookup(int(renderState->renderMode)));
        return true;
    }
    if (std::strcmp(name, "stereo") == 0)
        return flag(stereo);
    if (std::strcmp(name, "stereoMode") == 0) {
        answer = GString(StereoModeName(stereoMode));
        return true;
    }
    if (std::strcmp(name, "stereoSeparation") == 0) {
        answer = format("%g", double(viewCamera ? viewCamera->eyeDistance : stereoSeparation));
        return true;
    }
    if (navigation && std::strcmp(name, "collisionDetection") == 0)
        return flag(navigation->collisionDetection);
    if (navigation && std::strcmp(name, "collisionResponse") == 0)
        return flag(navigation->collisionResponseFactor != 0);
    if (navigation && std::strcmp(name, "collisionResponse.Factor") == 0) {
        answer = format("%g", double(navigation->collisionResponseFactor));
        return true;
    }
    if (navigation && std::strcmp(name, "collisionResponse.MinAngle") == 0) {
        answer = format("%g", double(navigation->collisionResponseMinAngle));
        return true;
    }
    if (std::strcmp(name, "time") == 0) {
        answer = formatDouble(worldTime);
        return true;
    }
    if (std::strcmp(name, "timeRate") == 0) {
        answer = formatDouble(timeRate);
        return true;
    }
    if (std::strcmp(name, "timeStart") == 0) {
        answer = formatDouble(timeStart);
        return true;
    }
    if (std::strcmp(name, "timeStop") == 0) {
        answer = formatDouble(timeStop);
        return true;
    }
    if (std::strcmp(name, "relativeTime") == 0)
        return flag(relativeTime);
    if (std::strcmp(name, "pause") == 0)
        return flag(clockFrozen);
    if (std::strcmp(name, "play") == 0)
        return flag(clockRunning);
    GReporter* reporter = GetReporter();
    if (reporter && reporter->verbose)
        reporter->Warning("Browser.getOption(%s) not supported.", name);
    return false;
}

bool GPlayer::SetOptions(const char* text)
{
    bool result = false;
    std::string key, value;
    for (const char* cursor = text; SplitKeyValue(cursor, key, value);)
        result = SetOption(key.c_str(), value.c_str());
    return result;
}

bool GPlayer::SetWorldOptions(const char* text)
{
    bool result = false;
    std::string key, value;
    for (const char* cursor = text; SplitKeyValue(cursor, key, value);) {
        if (!IsWorldOption(key.c_str())) {
            if (GReporter* reporter = GetReporter())
                reporter->Warning("The world's option %s is ignored: a world may set only "
                                  "world-level options",
                                  key.c_str());
            result = false;
            continue;
        }
        const bool saved = std::any_of(worldOptionsSaved.begin(), worldOptionsSaved.end(),
                                       [&key](const auto& entry) { return entry.first == key; });
        GString userValue;
        if (!saved &&
            !Contains(std::begin(kActionOptions), std::end(kActionOptions), key.c_str()) &&
            GetOption(key.c_str(), userValue))
            worldOptionsSaved.emplace_back(key, userValue.getString());
        result = SetOption(key.c_str(), value.c_str());
    }
    return result;
}

void GPlayer::RestoreWorldOptions()
{
    // Taken out first: restoring must not record anything again.
    auto saved = std::move(worldOptionsSaved);
    worldOptionsSaved.clear();
    for (auto entry = saved.rbegin(); entry != saved.rend(); ++entry)
        SetOption(entry->first.c_str(), entry->second.c_str());
}
