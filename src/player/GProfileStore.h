#pragma once
// GProfileStore: the user's profile settings, read-only, from an INI file in the user's
// configuration folder ($XDG_CONFIG_HOME/orvane/profile.ini, else ~/.config/orvane/profile.ini).
// A section [OpenGL] with a line "zdepth = 24" answers the key "OpenGL.zdepth". The player asks
// it for every profile key its host window does not answer.

#include "base/GString.h"

#include <string>

namespace Poco::Util {
class AbstractConfiguration;
}

class GReporter;

class GProfileStore {
public:
    GProfileStore() = default;
    ~GProfileStore();
    GProfileStore(const GProfileStore&) = delete;
    GProfileStore& operator=(const GProfileStore&) = delete;

    // The profile file of this user; empty when no configuration folder can be named.
    static GString DefaultPath();

    // Reads the file at path, replacing what was read before. A missing file leaves the store
    // empty (answering nothing) and is no error; an unreadable one is reported. False unless a
    // file was read.
    bool Load(const char* path, GReporter* reporter);
    bool IsLoaded() const { return loaded; }
    const GString& GetPath() const { return path; }

    // A value by "Section.name"; false, value untouched, when the file has none or its text is
    // not a number of that kind (reported with the file and key).
    bool Get(const char* key, int& value) const;
    bool Get(const char* key, float& value) const;
    bool Get(const char* key, double& value) const;
    bool Get(const char* key, GString& value) const;

private:
    bool GetText(const char* key, std::string& text) const;
    void ReportBadValue(const char* key, const std::string& text, const char* kind) const;

    Poco::Util::AbstractConfiguration* config = nullptr;  // one reference held
    GString path;
    GReporter* reporter = nullptr;
    bool loaded = false;
};
