/*
 * Compiles GL shader source through the ARB shader-object calls and turns the driver's logs into
 * warnings. SetSource needs an object already created in handle and keeps the outcome in
 * statusFlags; its failures and the program's link failures share one log reader. A GL context
 * must be current for these calls.
 */
#include "render/GglShader.h"

#include <cstring>
#include <vector>

#include "base/GReporter.h"
#include "render/GOpenGLCalls.h"

void GglShader::Release(GOpenGLCalls& calls)
{
    if (handle != 0 && calls.glDeleteObjectARB)
        calls.glDeleteObjectARB(handle);
    // Cleared even when the delete call is unavailable, so a second Release does nothing.
    handle = 0;
}

namespace {

// Reads an object's info log after a failed compile or link and reports it; a log of one byte
// or less says nothing.
void ReportInfoLog(GOpenGLCalls& calls, GLhandleARB object, const char* format,
                   const std::string& name, GReporter* reporter)
{
    GLint length = 0;
    calls.glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    if (length <= 1)
        return;
    // The spare zero byte keeps the text terminated whatever the driver writes within length.
    std::vector<char> log(size_t(length) + 1, '\0');
    calls.glGetInfoLogARB(object, length, nullptr, log.data());
    if (reporter)
        reporter->Warning(format, name.c_str(), log.data());
}

}  // namespace

bool GglShader::SetSource(GOpenGLCalls& calls, const char* text, GReporter* reporter)
{
    if (!text)
        text = "";
    if (const size_t length = std::strlen(text); length > kMaxSourceBytes) {
        // An oversized source is never handed to GL, so the object keeps what it held before.
        statusFlags |= failed;
        if (reporter)
            reporter->Warning("GL shader '%s': a source of %zu bytes is longer than the %zu "
                              "bytes accepted; not compiled",
                              name.c_str(), length, kMaxSourceBytes);
        return false;
    }
    // A null length array makes GL read the text up to its terminating zero.
    calls.glShaderSourceARB(handle, 1, &text, nullptr);
    calls.glCompileShaderARB(handle);
    GLint status = 0;
    calls.glGetObjectParameterivARB(handle, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    // Clearing the flag lets a good source recover a shader whose earlier one failed.
    if (status)
        statusFlags &= ~failed;
    else
        statusFlags |= failed;
    if (status)
        return true;
    ReportInfoLog(calls, handle, "Error compiling GL shader '%s':%s", name, reporter);
    return false;
}

// Shared with the program's link report.
void GglShaderReportLinkLog(GOpenGLCalls& calls, GLhandleARB object, const std::string& name,
                            GReporter* reporter)
{
    ReportInfoLog(calls, object, "Error linking GL shader '%s':%s", name, reporter);
}
