#include "io/GioTraversal.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/AStream.h"
#include "base/TextUtil.h"
#include "io/GioStringStream.h"
#include "render/GNode.h"
#include "scenegraph/ISceneScope.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_TYPE(GioTraversal, GTraversal)

GioTraversal::GioTraversal() : GioTraversal(nullptr, "w") { }

GioTraversal::GioTraversal(const char* path, const char* mode)
    : GioTraversal(new AStream(path, mode))
{
}

GioTraversal::GioTraversal(AStream* s) : stream(s)
{
    revisitsPath = true;  // a node a Script holds may be one the writer is inside: written as USE
    cutNodes = CutNodes::entered;  // a shared node is written once, then named
    enterEachNodeOnce();
    SetFormat(kFormatVrml);
}

void GioTraversal::enterEachNodeOnce()
{
    // A walk's visit limit and time line end walks that shared nodes multiply. A write enters
    // each node once and names it where it is met again (USE): its work is what the file holds,
    // dry run included, so whatever limit the writer was handed, none stops it.
    nodeVisitLimit = INT64_MAX / 2;  // never reached, and room for what a walk adds to it
    nodeVisitsStopped = false;
    pastLimitSince = -1;
}

GioTraversal::~GioTraversal()
{
    delete stream;
}

bool GioTraversal::isWriting() const
{
    return stream && stream->isWriting();
}

void GioTraversal::setClassicStream()
{
    stream->syntax = AStream::syntaxClassic;
    stream->blockOpen = '{';
    stream->blockClose = '}';
    stream->listOpen = '[';
    stream->listClose = ']';
    stream->listSep = ',';
    stream->commentChar = '#';
}

void GioTraversal::SetFormat(GFileFormat format)
{
    switch (format) {
    case kFormatVrml:
    case kFormatOrvaneVrml:
    case kFormatMpeg4:
    case kFormatX3DClassic:
        x3d = format == kFormatX3DClassic;
        mpeg4 = format == kFormatMpeg4;
        xmlEncoding = false;
        setClassicStream();
        break;
    default:  // X3D XML; the MPEG-4 checks stay as they were
        x3d = true;
        xmlEncoding = true;
        stream->syntax = AStream::syntaxXML;
        stream->listOpen = '\'';
        stream->listClose = '\'';
        stream->listSep = ',';
        break;
    }
}

int GioTraversal::SetOptions(const char* options)
{
    if (!options)
        return 0;
    const char* cursor = options;
    GStringT<char> key, value;
    while (*cursor && SplitKeyValue(cursor, key, value, '=', ',')) {
        const char* k = key.getString();
        const char* v = value.getString();
        const bool on = parseBool(v);
        if (std::strcmp(k, "format") == 0) {
            if (std::strcmp(v, "VRML97") == 0)
                SetFormat(kFormatVrml);
            else if (std::strcmp(v, "X3D") == 0)
                SetFormat(kFormatX3D);
            else if (std::strcmp(v, "X3D-VRML") == 0)
                SetFormat(kFormatX3DClassic);
            else if (std::strcmp(v, "MPEG-4") == 0)
                SetFormat(12);
        } else if (std::strcmp(k, "writeExternProtos") == 0) {
            writeExternProtos = on;
        } else if (std::strcmp(k, "writeProtos") == 0) {
            writeProtos = on;
        } else if (std::strcmp(k, "writeAllFields") == 0) {
            writeAllFields = on;
        } else if (std::strcmp(k, "writeEventFields") == 0) {
            writeEventFields = on;
        } else if (std::strcmp(k, "protosAsGroups") == 0) {
            protosAsGroups = on;
        } else if (std::strcmp(k, "updateInlineBbox") == 0) {
            updateInlineBbox = on;
        } else if (std::strcmp(k, "copyResources") == 0) {
            copyResources = on;
        }
    }
    return 0;
}

int GioTraversal::DoFileHeader(const char* comment)
{
    if (!isWriting())
        return 0;
    if (xmlEncoding) {
        stream->wim("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        stream->SetNl();
        if (comment) {
            // "--" may not stand inside an XML comment.
            std::string text(comment);
            for (size_t at; (at = text.find("--")) != std::string::npos;)
                text.replace(at, 2, "- -");
            stream->nl();
            stream->comment(text.c_str());
        }
        return 0;
    }
    stream->comment(x3d         ? "X3D V3.0 utf8"
                        : mpeg4 ? "VRML V2.0 utf8 MPEG-4 Scene file"
                                : "VRML V2.0 utf8");
    if (comment)
        stream->comment(comment);
    if (x3d) {
        // The classic X3D reader requires the profile statement after the header.
        const char* profile = headScene ? headScene->getProfile().getString() : "";
        stream->w("PROFILE");
        stream->w(profile && *profile ? profile : "Immersive");
        stream->SetNl();
        writeSceneHead(headScene);
    }
    return 0;
}

int GioTraversal::DoBeginScene()
{
    if (!xmlEncoding || !isWriting())
        return 0;
    // A pending line end (after the XML declaration) starts the line; a string export starts
    // with the tag itself.
    const char* profile = headScene ? headScene->getProfile().getString() : "";
    stream->BeginTagOpen("X3D", false);
    writeXMLAttribute("profile", GString(profile && *profile ? profile : "Immersive"), '"');
    writeXMLAttribute("version", GString("3.0"), '"');
    stream->Sep('>');
    stream->BeginTag("head", true);
    writeSceneHead(headScene);
    stream->EndTag("head", true);
    stream->BeginTag("Scene", true);
    stream->SetNl();
    return 0;
}

int GioTraversal::DoEndScene()
{
    if (!xmlEncoding || !isWriting())
        return 0;
    stream->EndTag("Scene", true);
    stream->EndTag("X3D", true);
    stream->nl();
    return 0;
}

int GioTraversal::Do(GNode* node)
{
    if (!node)
        return -1;
    if (node->IsA(SnNode::info))
        return static_cast<SnNode*>(node)->Do(static_cast<ISceneWriter&>(*this));
    return stream ? node->io(*stream) : GDO_NOTHING;
}

int GioTraversal::Do(const char* word)
{
    return isWriting() ? stream->w(word) : 0;
}

int GioTraversal::Do(const GName& name)
{
    return Do(name.getString());
}

int GioTraversal::Do(const GStringT<char>& text)
{
    if (!isWriting())
        return 0;
    return xmlEncoding ? stream->wstr(text.getString()) : stream->w(text.getString());
}

bool GioTraversal::WriteString(SnNode* node, GFileFormat format, const char* options, GString& text)
{
    auto* memory = new GioStringStream;
    GioTraversal writer(memory);
    if (!writer.isWriting())
        return false;
    writer.updateInlineBbox = false;
    writer.writeExternProtos = false;
    writer.walkUserInterface = false;
    writer.SetFormat(format);
    if (options)
        writer.SetOptions(options);
    writer.DoBeginScene();
    writer.InitializeAttributes();
    writer.enterEachNodeOnce();
    writer.declareAhead({node});
    writer.Do(node);
    writer.DoEndScene();
    text = memory->getText();
    return true;
}
