#include "io/ReadVrmlFile.h"

#include <filesystem>
#include <string>

#include "base/GReporter.h"
#include "base/GString.h"
#include "base/Ref.h"
#include "io/SnXMLSAXParser.h"
#include "resources/ArchiveWorld.h"
#include "resources/GBufferedInputStream.h"
#include "resources/GFile.h"
#include "resources/GStreamFactory.h"
#include "resources/PathUtils.h"
#include "scenegraph/GCharInputStream.h"
#include "scenegraph/ISceneScope.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnTextParser.h"

namespace {

// The message of a scene format that has no reader here, or null when the format is read.
const char* unavailableMessage(GFileFormat format)
{
    switch (format) {
    case kFormatCollada:
        return "Collada Support not available : %s ";
    case kFormatJT:
        return "JT support not available : %s ";
    case kFormatPLMXML:
        return "PLMXML Support not available : %s ";
    case kFormatKml:
        return "KML Support not available : %s ";
    case kFormatCityGML:
    case kFormatXml:
        return "CityGML Support not available : %s ";
    case kFormatOvc:
        return "OVC Support not available : %s ";
    // An archive whose world the load step did not pick out: answering success would leave an
    // empty world without a word.
    case kFormatZip:
    case kFormatKmz:
        return "Zip archive without a world to read : %s ";
    default:
        return nullptr;
    }
}

void chooseFactories(SnTextParser& parser, GFileFormat format)
{
    if (format == kFormatX3DClassic) {
        if (SnDB::X3DFieldFactory)
            parser.fieldFactory = SnDB::X3DFieldFactory;
        if (SnDB::OrvaneX3DNodeFactory)
            parser.nodeFactory = SnDB::OrvaneX3DNodeFactory;
        else if (SnDB::OrvaneNodeFactory)
            parser.nodeFactory = SnDB::OrvaneNodeFactory;
    } else if (format == kFormatOrvaneVrml && SnDB::OrvaneNodeFactory) {
        parser.nodeFactory = SnDB::OrvaneNodeFactory;
    }
}

// The scene's URL, then the local path in parentheses when they differ.
GString messageFileName(const GString& url, const char* path)
{
    if (url.isEmpty())
        return GString(path ? path : "");
    if (!path || url == path)
        return url;
    GString name(url);
    name += " (";
    name += path;
    name += ")";
    return name;
}

}  // namespace

int ReadVrmlFile(const char* path, GFileFormat format, GFile* file, GReporter* reporter,
                 ISceneScope* scene, int flags)
{
    if (!scene)
        return kReadVrmlRefused;
    const GString url(scene->GetUrl());
    const char* const where = url.isEmpty() ? (path ? path : "") : url.getString();

    // An unpacked archive is a folder: its world is read in its place. A handle may still name
    // the archive itself, whose request knows the folder.
    if (format == kFormatZip || format == kFormatKmz) {
        std::error_code error;
        std::string folder;
        if (path && std::filesystem::is_directory(path, error))
            folder = path;
        else if (file && file->hasChildrenBase &&
                 std::filesystem::is_directory(file->processedFile.getString(), error))
            folder = file->processedFile.getString();
        const std::string world = folder.empty()
            ? std::string()
            : FindArchiveWorld(folder, file ? file->localFile.getString() : "");
        if (!world.empty())
            return ReadVrmlFile(world.c_str(), kFormatNone, nullptr, reporter, scene,
                                flags & ~kReadVrmlQuiet);
    }

    // A format known not to be read is refused before its content is opened (an unpacked
    // archive is a folder, which would only fail to open).
    if (format != kFormatNone && format != kFormatGzip) {
        if (const char* message = unavailableMessage(format)) {
            if (!(flags & kReadVrmlQuiet && !file) && reporter)
                reporter->Error(message, where);
            return kReadVrmlRefused;
        }
    }

    Ref<GBufferedInputStream> stream;
    uint32_t streamFlags = 0;
    GFileFormat found = kFormatNone;
    int status;
    if (file) {
        status = file->CreateStream(stream, streamFlags, found);
        flags &= ~kReadVrmlQuiet;
    } else {
        status = path
            ? (int)GStreamFactory::CreateFileInputStream(path, nullptr, stream, streamFlags, found)
            : -1;
    }
    const bool quiet = (flags & kReadVrmlQuiet) != 0;

    if ((format == kFormatNone || format == kFormatGzip) && found > kFormatNone)
        format = found;
    if (format == kFormatNone && file && file->format > kFormatNone)
        format = file->format;

    if (format == kFormatX3D || format == kFormatX3DCompressed) {
        SnXMLSAXParser xml;
        xml.reporter = reporter;
        xml.nodeFactory =
            SnDB::OrvaneX3DNodeFactory ? SnDB::OrvaneX3DNodeFactory : SnDB::OrvaneNodeFactory;
        xml.fieldFactory = SnDB::X3DFieldFactory ? SnDB::X3DFieldFactory : SnDB::fieldFactory;
        const GString fileName = messageFileName(url, path);
        xml.fileName = fileName.getString();
        // The stream already open is read: content carried in a data: URL has no file.
        if (status >= 0 && stream) {
            const int answer = xml.Load(stream.get(), scene);
            stream->Close();
            return answer;
        }
        return xml.Load(path, scene);
    }

    if (const char* message = unavailableMessage(format)) {
        if (!quiet && reporter)
            reporter->Error(message, where);
        if (stream)
            stream->Close();
        return kReadVrmlRefused;
    }

    SnTextParser parser;
    parser.reporter = reporter;
    parser.scene = scene;
    parser.report = !quiet;
    chooseFactories(parser, format);
    GCharInputStream input(status >= 0 ? stream.get() : nullptr);
    const GString fileName = messageFileName(url, path);
    // Said as soon as it is known: the text read before it may look like a syntax error.
    input.onFailure = [&](const char* failure) {
        if (!quiet && reporter && *failure)
            reporter->Error("File read error : %s in %s ", failure, fileName.getString());
    };

    if (status < 0 || !stream) {
        if (status >= 0)
            status = kReadVrmlRefused;
        if (!quiet && reporter) {
            GString text;
            GetErrorMessage(status, text);
            reporter->Error("VRML File read error : %s (%X) in %s ", text.getString(),
                            (unsigned)status, where);
        }
        return status;
    }

    parser.setFilePointer(&input);
    parser.fileName = fileName.getString();

    int answer;
    if (!parser.checkHeader()) {
        answer = kReadVrmlRefused;
    } else {
        if (parser.x3d)
            SnNode::readX3DHeader(&parser);  // its failures are reported and do not stop the read
        answer = scene->read(&parser) ? kReadVrmlOk : kReadVrmlFailed;
    }

    if (input.status < 0 || input.failureSaid) {
        // A failure the stream can name has been said where it was met.
        if (!quiet && reporter && !*stream->GetFailure()) {
            GString text;
            GetErrorMessage(input.status, text);
            reporter->Error("File read error : %s (%X) in %s ", text.getString(),
                            (unsigned)input.status, fileName.getString());
        }
        answer = kReadVrmlRefused;
    }
    stream->Close();
    return answer;
}
