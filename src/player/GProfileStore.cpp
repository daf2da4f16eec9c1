/*
 * Finds, reads and queries a user's INI settings through Poco. Load opens the file and keeps one
 * configuration object, which the Get overloads read by way of GetText; until a Load has succeeded
 * they answer false. Number texts then go through ParseWhole, and a text that does not parse is
 * reported and leaves the caller's value untouched. Load and GetText catch Poco's exceptions and
 * turn them into a false result.
 */
#include "player/GProfileStore.h"

#include "base/GReporter.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Util/IniFileConfiguration.h>

#include <charconv>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// A whole text (blanks around it allowed) as one number of type T.
template <class T> bool ParseWhole(const std::string& text, T& value)
{
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos)
        return false;
    const char* first = text.data() + begin;
    // std::from_chars does not accept a leading plus sign, so it is skipped here.
    if (*first == '+')
        ++first;
    const char* last = text.data() + end + 1;
    T v {};
    auto [ptr, error] = std::from_chars(first, last, v);
    // The number must reach the end of the text: " 24 " gives 24, while "24px" stops early and
    // fails.
    if (error != std::errc() || ptr != last)
        return false;
    value = v;
    return true;
}

}  // namespace

GProfileStore::~GProfileStore()
{
    if (config)
        config->release();
}

GString GProfileStore::DefaultPath()
{
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {  // a relative value is to be ignored
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            // With HOME unset or not absolute, the password database supplies the folder.
            const passwd* pw = getpwuid(geteuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || home[0] != '/')
            return GString();
        base = std::string(home) + "/.config";
    }
    // Trailing slashes go, so /cfg/ gives /cfg/orvane/profile.ini.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return GString((base + "/orvane/profile.ini").c_str());
}

bool GProfileStore::Load(const char* file, GReporter* sink)
{
    if (config)
        config->release();
    config = nullptr;
    // Set even when no file is found: it records that a load was tried, not that settings exist.
    loaded = true;
    // The pointer is kept for later Get calls, so the reporter must stay alive until the store
    // goes or the next Load replaces it.
    reporter = sink;
    path = GString(file ? file : "");
    if (!file || !*file)
        return false;
    try {
        if (!Poco::File(file).exists())
            return false;
        config = new Poco::Util::IniFileConfiguration(file);
        return true;
    } catch (const Poco::Exception& e) {
        if (reporter)
            reporter->Warning("Cannot read the profile %s: %s", file, e.displayText().c_str());
    }
    return false;
}

bool GProfileStore::GetText(const char* key, std::string& text) const
{
    if (!config || !key)
        return false;
    try {
        if (!config->hasProperty(key))
            return false;
        // The raw text leaves ${...} references unexpanded.
        text = config->getRawString(key);
        return true;
    } catch (const Poco::Exception&) {
        return false;
    }
}

void GProfileStore::ReportBadValue(const char* key, const std::string& text, const char* kind) const
{
    if (reporter)
        reporter->Warning("%s: the profile setting %s = \"%s\" is not %s; it is ignored",
                          path.getString(), key, text.c_str(), kind);
}

bool GProfileStore::Get(const char* key, int& value) const
{
    std::string text;
    if (!GetText(key, text))
        return false;
    if (ParseWhole(text, value))
        return true;
    ReportBadValue(key, text, "a whole number");
    return false;
}

// Goes through the double overload, which also reports a bad text, so nothing is reported twice.
bool GProfileStore::Get(const char* key, float& value) const
{
    double number = 0;
    if (!Get(key, number))
        return false;
    value = float(number);
    return true;
}

bool GProfileStore::Get(const char* key, double& value) const
{
    std::string text;
    if (!GetText(key, text))
        return false;
    if (ParseWhole(text, value))
        return true;
    ReportBadValue(key, text, "a number");
    return false;
}

bool GProfileStore::Get(const char* key, GString& value) const
{
    std::string text;
    if (!GetText(key, text))
        return false;
    value = GString(text.c_str());
    return true;
}
