#pragma once
// Test helper: one world text fed to an SnTextParser in each of the ways the reader meets it:
// as a string in memory, as a plain byte stream delivered in small pieces (so that every read-
// ahead window and stream buffer boundary falls somewhere inside the text), gzip-compressed, and
// as text in memory read where it lies (an X3D attribute value's road).

#include <memory>
#include <string>

#include "base/GReporter.h"
#include "base/Ref.h"
#include "resources/GBufferedInputStreamZ.h"
#include "resources/StreamTestUtil.h"
#include "scenegraph/GCharInputStream.h"
#include "scenegraph/SnTextParser.h"

enum class LexerInput { memory, stream, gzip, view };

inline const char* LexerInputName(LexerInput kind)
{
    return kind == LexerInput::memory ? "memory"
        : kind == LexerInput::stream  ? "stream"
        : kind == LexerInput::gzip    ? "gzip"
                                      : "view";
}

// Keeps the streams alive for as long as the parser reads from them.
class LexerSource {
public:
    LexerSource(SnTextParser& parser, const std::string& text, LexerInput kind, ULONG piece = 3)
    {
        if (kind == LexerInput::memory) {
            parser.setString(text.c_str(), true);
            return;
        }
        if (kind == LexerInput::view) {
            viewed = text;
            parser.setStringView(viewed.c_str(), true);
            return;
        }
        if (kind == LexerInput::stream) {
            source = new MemoryStream(text, piece);
            stream = new GBufferedInputStream(source, 5);
        } else {
            source = new MemoryStream(GzipMember(text), piece);
            Ref<GBufferedInputStreamZ> z = new GBufferedInputStreamZ(source, 7);
            z->ZClear();
            z->ZOpen();
            stream = z.get();
        }
        input = std::make_unique<GCharInputStream>(stream.get());
        parser.setFilePointer(input.get());
    }

    std::string viewed;
    Ref<MemoryStream> source;
    Ref<GBufferedInputStream> stream;
    std::unique_ptr<GCharInputStream> input;
};

// Records every message; verbose on demand.
class RecordingReporter : public GReporter {
public:
    int Error1(const char* text) override
    {
        errors.push_back(text);
        return 0;
    }
    int Status1(const char*) override { return 0; }
    std::vector<std::string> errors;
};
