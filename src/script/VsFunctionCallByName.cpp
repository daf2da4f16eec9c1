/*
 * Runs calls whose name was unknown when the parser met them. resolve has to come after the whole
 * program is read: it either binds the call to a script function, after which evaluate takes the
 * ordinary frame-and-body path, or remembers the Browser global for the built-ins. callBuiltIn
 * evaluates the arguments, picks a built-in by name and argument count, and moves the result to
 * out.
 */
#include "script/VsFunctionCallByName.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/GLocale.h"
#include "render/IBrowserContext.h"
#include "script/IScriptBrowser.h"
#include "script/VsParseTree.h"
#include "script/values/VsField.h"
#include "script/values/VsSFNode.h"
#include "script/values/VsSFString.h"

VsFunctionCallByName::VsFunctionCallByName(const char* n, VsExprList& args)
    : VsFunctionCall(nullptr, args), name(n)
{
}

int VsFunctionCallByName::resolve(VsParseTree* program)
{
    if (VsFunctionDef* f = program->findFunction(name)) {
        function = f;
        name = "";
        return 1;
    }
    // isVsField guards the cast. Without a Browser field print stays silent and warnings go to
    // GReporter::current.
    VsVar* global = program->getGlobalVar("Browser");
    browser = global && global->isVsField() ? static_cast<VsField*>(global) : nullptr;
    return 0;
}

void VsFunctionCallByName::evaluate(VsValue& out, VsContext* ctx)
{
    if (function) {
        VsFunctionCall::evaluate(out, ctx, ctx->script);
        return;
    }
    callBuiltIn(out, ctx);
}

// Accepts base 0 and 2 to 36; other bases give 0, as does text that does not start with a number.
// Base 0 lets strtoll read the prefix, so "0x1F" is 31, while "12abc" in base 10 is 12.
double vsParseInt(const char* text, int base)
{
    if (base < 0 || base == 1 || base > 36)
        return 0;
    // A 32-bit long saturates; on LP64 the wider result is clamped to the same range.
    const long long v = std::strtoll(text, nullptr, base);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return double(v);
}

double vsParseFloat(const char* text)
{
    // strtod takes its decimal point from the locale in force; under one that uses a comma, 1.5
    // would end at the point and read as 1.
    GCLocaleScope c;
    return std::strtod(text, nullptr);
}

namespace {

// The browser the Browser object holds for the running script, or null.
IScriptBrowser* vsPlayer(VsField* browser, VsContext* ctx)
{
    if (!browser || browser->getFieldType() != 10)
        return nullptr;
    return IScriptBrowser::From(static_cast<VsSFNode*>(browser)->getNode(ctx));
}

// One console line through the player; nothing without one.
void vsPrint(VsField* browser, VsContext* ctx, const GString& text)
{
    if (IScriptBrowser* player = vsPlayer(browser, ctx)) {
        GString line(text);
        line += "\n";
        player->Print(line.getString());
    }
}

// strchr also finds the terminating zero, so a zero byte would pass here; escape tests for it
// first and writes %00.
bool isUrlSafe(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::strchr("@*_+-./,", c) != nullptr;
}

}  // namespace

// The value of a hexadecimal digit, or -1; bytes above 127 are never digits.
int vsHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Each byte is converted on its own: a space, 0x20, splits into the digits 2 and 0 and becomes
// %20. A two-byte UTF-8 character therefore becomes two such groups.
void escape(const GString& in, GString& out)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string buffer;
    const char* s = in.getString();
    for (int i = 0; i < in.getLength(); i++) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c && isUrlSafe(c)) {
            buffer += char(c);
        } else {
            buffer += '%';
            buffer += digits[c >> 4];
            buffer += digits[c & 15];
        }
    }
    out += GString(buffer.data(), int(buffer.size()));
}

// A % that starts no complete sequence is kept and the characters after it are copied as usual, so
// "5%" stays "5%".
void unescape(const GString& in, GString& out)
{
    std::string buffer;
    const char* s = in.getString();
    const int n = in.getLength();
    for (int i = 0; i < n; i++) {
        if (s[i] != '%') {
            buffer += s[i];
            continue;
        }
        if (i + 3 < n && s[i + 1] == 'u' && vsHexDigit(s[i + 2]) >= 0 &&
            vsHexDigit(s[i + 3]) >= 0) {
            // Two or four digits may follow %u, and just the low byte is kept: %u0041 gives A, and
            // %u4142 gives 0x42, B. used counts the characters after the %, which the loop's own
            // step passes.
            int value = vsHexDigit(s[i + 2]) * 16 + vsHexDigit(s[i + 3]);
            int used = 3;
            if (i + 5 < n && vsHexDigit(s[i + 4]) >= 0 && vsHexDigit(s[i + 5]) >= 0) {
                value = value * 256 + vsHexDigit(s[i + 4]) * 16 + vsHexDigit(s[i + 5]);
                used = 5;
            }
            buffer += char(value & 0xFF);
            i += used;
        } else if (i + 2 < n && vsHexDigit(s[i + 1]) >= 0 && vsHexDigit(s[i + 2]) >= 0) {
            buffer += char(vsHexDigit(s[i + 1]) * 16 + vsHexDigit(s[i + 2]));
            i += 2;
        } else {
            buffer += '%';
        }
    }
    out += GString(buffer.data(), int(buffer.size()));
}

// A known name with the wrong number of arguments falls to the final warning and yields the empty
// returnValue, as print does after writing its line.
void VsFunctionCallByName::callBuiltIn(VsValue& out, VsContext* ctx)
{
    returnValue.destruct();
    const int n = arguments.getLength();
    // Every argument is evaluated, whatever the name turns out to be.
    std::unique_ptr<VsValue[]> args(n ? new VsValue[size_t(n)] : nullptr);
    for (int i = 0; i < n; i++)
        if (VsExpr* e = arguments.get(i))
            e->evaluate(args[size_t(i)], ctx);
    const char* id = name.getString();
    GString text;
    if (std::strcmp(id, "parseInt") == 0 && n >= 1) {
        args[0].getString(ctx, text);
        int base = 10;
        if (n >= 2 && args[1].isNumber()) {
            const double b = args[1].getNumber();
            // The range test comes first because converting a double outside int's range is
            // undefined. 2.9 becomes 2; 100 and NaN become -1, for which vsParseInt returns 0.
            base = b > -64 && b < 64 ? int(b) : -1;  // -1: unusable
        }
        returnValue.setNumber(vsParseInt(text, base));
    } else if ((std::strcmp(id, "parseFloat") == 0 || std::strcmp(id, "parseDouble") == 0) &&
               n == 1) {
        args[0].getString(ctx, text);
        returnValue.setNumber(vsParseFloat(text));
    } else if ((std::strcmp(id, "print") == 0 || std::strcmp(id, "trace") == 0) && n == 1) {
        args[0].getString(ctx, text);
        vsPrint(browser, ctx, text);
    } else if (std::strcmp(id, "escape") == 0 && n == 1) {
        args[0].getString(ctx, text);
        GString converted;
        escape(text, converted);
        returnValue = VsSFString::newString(converted, converted.getLength());
    } else if (std::strcmp(id, "unescape") == 0 && n == 1) {
        args[0].getString(ctx, text);
        GString converted;
        unescape(text, converted);
        returnValue = VsSFString::newString(converted, converted.getLength());
    } else if (std::strcmp(id, "toString") == 0 && n == 1) {
        args[0].getString(ctx, text);
        returnValue = VsSFString::newString(text, text.getLength());
    } else {
        GString where;
        vsContextText(ctx, where);
        IScriptBrowser* player = vsPlayer(browser, ctx);
        // The player's own reporter is preferred; GReporter::current steps in without a player or
        // when the player's context has none.
        GReporter* host = player ? player->GetContext()->GetReporter() : nullptr;
        GReporter* r = host ? host : GReporter::current;
        if (r)
            r->Warning("script error: function %s with %d arguments not defined in %s", id, n,
                       where.getString());
    }
    VsValue result(std::move(returnValue));
    out = std::move(result);
}
