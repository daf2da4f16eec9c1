// GPlayer: options by name, from scripts and from the "options:" strings of a world. A world
// may set only world-level options, and what it set returns to the user's value when the world
// is replaced.

#include "base/GReporter.h"
#include "player/GPlayer.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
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

GString formatDouble(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.16lg", value);
    return GString(buffer);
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
