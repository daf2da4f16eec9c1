// The road from a URL to a read world.

#include "player/GWorldOpening.h"

#include "base/GReporter.h"
#include "io/ReadVrmlFile.h"
#include "player/SnScene.h"
#include "resources/GFile.h"
#include "resources/PathUtils.h"

namespace {

// Code without a reporter at hand (the unpacker) reports to the current one.
class CurrentReporter {
public:
    // Makes reporter the current one for this object's lifetime; the destructor puts the previous
    // one back on each return path, so nested scopes unwind in order. A null reporter leaves the
    // current one in place.
    explicit CurrentReporter(GReporter* reporter) : previous(GReporter::current)
    {
        if (reporter)
            GReporter::current = reporter;
    }
    ~CurrentReporter() { GReporter::current = previous; }
    // A copy would put previous back a second time, perhaps after another scope had set its own.
    CurrentReporter(const CurrentReporter&) = delete;
    CurrentReporter& operator=(const CurrentReporter&) = delete;

private:
    GReporter* previous;
};

}  // namespace

int FetchWorld(GFile* file, const char* url, GReporter* reporter)
{
    if (!url || !*url) {
        if (reporter)
            reporter->Error("No world to load: the URL is empty");
        return -1;
    }
    if (!file)
        return -1;
    CurrentReporter current(reporter);
    file->SetReporter(reporter);
    // Process runs only when Set answers 0 or more, so status holds the result of the last step
    // that ran and one check below covers both.
    int status = file->Set(url);
    if (status >= 0)
        status = file->Process();
    if (status < 0 && reporter) {
        GString text;
        GetErrorMessage(status, text);
        reporter->Error("Cannot load %s: %s", url,
                        text.isEmpty() ? "the resource is not available" : text.getString());
    }
    return status;
}

int ReadWorldScene(GFile* file, GReporter* reporter, SnScene* scene)
{
    if (!file || !scene)
        return -1;
    CurrentReporter current(reporter);
    return ReadVrmlFile(file->processedFile.getString(), GFileFormat(file->format), file, reporter,
                        scene, 0);
}
