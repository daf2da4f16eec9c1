#include "scenegraph/GSceneFileRef.h"

#include "base/GReporter.h"
#include "scenegraph/GSceneFile.h"
#include "scenegraph/SnTextParser.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

// Keeps the first error said to it.
class FirstError : public GReporter {
public:
    int Error1(const char* text) override
    {
        if (first.empty() && text)
            first = text;
        return 0;
    }
    int Warning1(const char*) override { return 0; }
    std::string first;
};

// The reason of a reader's message: the line after its location line.
std::string ReasonOf(const std::string& message)
{
    const size_t start = message.find('\n');
    std::string reason = start == std::string::npos ? message : message.substr(start + 1);
    reason = reason.substr(0, reason.find('\n'));
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == '\r'))
        reason.pop_back();
    return reason.empty() ? message : reason;
}

}  // namespace

GFile* GSceneFileRef::NewFile()
{
    return new GSceneFile;
}

int GSceneFileRef::Process()
{
    if (GFile* f = GetFile()) {
        Ref<GFile> hold(f);
        std::lock_guard<std::recursive_mutex> guard(f->mutex);
        f->ProcessEx();
    }
    if (mutex.try_lock()) {
        if (GetFile())
            state = GetStateFromLoader(true);
        mutex.unlock();
    }
    return state;
}

bool GSceneFileRef::RefusesContent(const unsigned char* head, size_t count, GFileFormat format,
                                   GString& why)
{
    if (count >= 2 && head[0] == 0x1F && head[1] == 0x8B)
        return false;  // gzip: the stream unwraps it before a reader looks
    size_t start = count >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    size_t text = start;
    while (text < count &&
           (head[text] == ' ' || head[text] == '\t' || head[text] == '\r' || head[text] == '\n'))
        ++text;
    if (format == kFormatX3D || format == kFormatX3DCompressed ||
        (text < count && head[text] == '<'))
        return false;  // for the XML reader to judge
    // The classic reader's own check of the first line, its message kept instead of said.
    const char* end = static_cast<const char*>(std::memchr(head + start, '\n', count - start));
    const std::string firstLine(reinterpret_cast<const char*>(head) + start,
                                end ? size_t(end - reinterpret_cast<const char*>(head)) - start + 1
                                    : count - start);
    FirstError said;
    SnTextParser parser;
    parser.reporter = &said;
    parser.fileName = "data:";  // the check names no reason without a name
    parser.setString(firstLine.c_str(), true);
    if (parser.checkHeader())
        return false;
    why = said.first.empty() ? "File does not have a valid header string"
                             : ReasonOf(said.first).c_str();
    return true;
}
