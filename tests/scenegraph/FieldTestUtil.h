#pragma once
// Helpers for the field class tests: counting notifications, reading a value from text, and
// collecting the reader's messages.

#include <memory>
#include <string>

#include "base/GReporter.h"
#include "scenegraph/SnConnectionBase.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnTextParser.h"

// Counts the change notifications of the field it is attached to.
class CountingConnection : public SnConnectionBase {
public:
    int OnTrigger(SnField*) override { return ++count; }
    int count = 0;
};

// Attaches a counter to a field (the field owns and deletes it).
inline CountingConnection* countNotifications(SnField& f)
{
    auto* c = new CountingConnection;
    f.addConnection(c, false);
    return c;
}

class MessageCollector : public GReporter {
public:
    int Error1(const char* text) override
    {
        errors += text;
        return 0;
    }
    int Warning1(const char* text) override
    {
        errors += text;
        return 0;
    }
    std::string errors;
};

// A parser over text with a reporter that keeps the messages.
struct TextReader {
    explicit TextReader(const char* text)
    {
        parser.setString(text, false);
        parser.version = 2.0f;
        parser.vrml2 = true;
        parser.reporter = &messages;
    }
    bool read(SnField& f) { return f.readValue(&parser); }

    SnTextParser parser;
    MessageCollector messages;
};

template <class F> std::unique_ptr<F> make()
{
    return std::unique_ptr<F>(static_cast<F*>(F::New()));
}

inline std::string text(const SnField& f)
{
    GString s;
    f.get(s);
    return s.getString();
}
