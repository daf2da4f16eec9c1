/*
 * Reads a world into a scene and writes a scene out in a chosen encoding. Reading fetches the
 * named file into a GFile, then parses it into the caller's scene; writing sends a scene through a
 * GioTraversal to a path or standard output. Both answer a bool and fill the message on failure.
 */
#include "tools/ProbeWorld.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "base/AStream.h"
#include "base/Ref.h"
#include "io/GioTraversal.h"
#include "player/GWorldOpening.h"
#include "player/SnScene.h"
#include "resources/GFile.h"
#include "tools/ProbeReporter.h"

bool ProbeReadWorld(const char* name, ProbeReporter& reporter, SnScene* scene, GString& message)
{
    if (!name || !*name) {
        message = "empty file name or URL";
        return false;
    }
    Ref<GFile> file = new GFile;
    if (FetchWorld(file.get(), name, &reporter) < 0) {
        message = reporter.getFirstError();
        if (message.isEmpty())
            message = GString("cannot load");
        return false;
    }
    scene->SetUrl(name);
    const int answer = ReadWorldScene(file.get(), &reporter, scene);
    // A read that answers success still counts as failed when the reporter holds an error, so
    // recoverable complaints also fail the world.
    if (answer < 0 || !reporter.getFirstError().isEmpty()) {
        message = reporter.getFirstError();
        if (message.isEmpty())
            message = GString("read failed");
        return false;
    }
    return true;
}

GFileFormat ProbeEncodingFormat(const char* name)
{
    static const struct {
        const char* name;
        GFileFormat format;
    } table[] = {{"vrml97", kFormatVrml},
                 {"x3d", kFormatX3D},
                 {"x3dv", kFormatX3DClassic},
                 {"mpeg4", (GFileFormat)12}};
    // A null name matches no entry and ends in 0, which writeCommand turns into the usage text.
    for (const auto& entry : table)
        if (name && std::strcmp(entry.name, name) == 0)
            return entry.format;
    return (GFileFormat)0;
}

bool ProbeWriteScene(SnScene* scene, GFileFormat format, const char* output, GString& message)
{
    const std::string where = output ? output : "<stdout>";
    GioTraversal writer(output, "w");
    if (!writer.isWriting()) {
        message = GString((where + ": cannot write").c_str());
        return false;
    }
    writer.SetFormat(format);
    writer.WriteScene(scene, nullptr);
    // Cleared so that a stale errno cannot be reported as the cause; if Close fails without
    // setting one, EIO stands in.
    errno = 0;
    if (writer.getStream()->Close() != 0) {
        message =
            GString((where + ": write failed: " + std::strerror(errno ? errno : EIO)).c_str());
        return false;
    }
    return true;
}
