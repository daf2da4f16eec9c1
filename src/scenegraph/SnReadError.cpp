/*
 * Formats a reader's syntax error and hands it to the parser's reporter, keeping in the parser the
 * code and line that later calls are judged by.
 */
#include "scenegraph/SnReadError.h"

#include <cstdarg>
#include <cstdio>

#include "base/GLocale.h"
#include "base/GReporter.h"
#include "scenegraph/SnParser.h"

void SnReadError::post(SnParser* parser, SnReadErrorCode code, const char* format, ...)
{
    if (!parser)
        return;
    if (parser->lastErrorLine >= 0 && parser->lastErrorLine == parser->line)
        return;
    // Stored before the report check, so a parser with reporting off still records the code; a
    // further error on an already reported line leaves the earlier code.
    parser->lastErrorCode = code;
    if (!parser->report)
        return;

    char message[10000];
    va_list args;
    va_start(args, format);
    int length;
    {
        // In the C locale a %f argument prints 1.5 and not 1,5, whatever the user's locale.
        GCLocaleScope cLocale;
        length = std::vsnprintf(message, sizeof message, format, args);
    }
    va_end(args);
    if (length <= 0)
        return;

    GString location;
    parser->getLocationString(location);
    GReporter* reporter = parser->reporter;
    if (reporter && (code <= 14 || reporter->verbose)) {
        const char* kind = parser->x3d ? "X3D" : "VRML";
        if (parser->fileName)
            reporter->Error("%s syntax error: %s in %s:\n%s", kind, location.getString(),
                            parser->fileName, message);
        else
            reporter->Error("%s syntax error: %s\n%s", kind, location.getString(), message);
    }
    if (parser->line >= 0)
        parser->lastErrorLine = parser->line;
}
