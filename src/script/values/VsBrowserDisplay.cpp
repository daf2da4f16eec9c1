// The Browser methods for the player's options and capabilities, the window, cursors, keys and
// the user-interface mode, the rendering requests that answer fixed values here, and cookies
// and the cache.

#include <cctype>
#include <map>
#include <memory>
#include <string>

#include "base/GReporter.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnMFNode.h"
#include "script/IScriptBrowser.h"
#include "script/values/VsArgs.h"
#include "script/values/VsBrowserMethods.h"
#include "script/values/VsNodeLookup.h"

namespace {

using namespace vsbrowser;

// Errors of a few methods go to the calling function's reporter without the context text.
VsValue plainError(Call& c, const char* text, VsValue result)
{
    // The reporter may be null; the message is then dropped and the caller still gets its result.
    // The text goes through "%s" so that a percent sign inside it is printed and not read as a
    // format.
    if (GReporter* reporter = vsReporter(c.ctx))
        reporter->Error("%s", text);
    return result;
}

// Only the first argument is read and further ones are ignored. A missing argument is an error,
// while one that does not convert to int answers nothing with no message from here.
VsValue getCap(Call& c)
{
    int code = 0;
    if (count(c.args) < 1)
        return wrongNumber(c.ctx, c.name);
    if (!getArg(*c.args, 0, c.ctx, code))
        return VsValue::nothing;
    return VsValue(double(c.browser->GetCap(code)));
}

VsValue getOption(Call& c)
{
    if (count(c.args) != 1)
        return wrongNumber(c.ctx, c.name);
    GString value;
    // The reset discards whatever a failed GetOption may have left in value, so the script gets an
    // SFString object either way and cannot tell a failure from an option whose value is empty.
    if (!c.browser->GetOption(argumentText(c.args, 0, c.ctx).getString(), value))
        value = "";
    return text(value.getString());
}

VsValue setOption(Call& c)
{
    if (count(c.args) != 2)
        return wrongNumber(c.ctx, c.name);
    // Two separate statements fix the order: the option's expression is evaluated before the
    // value's. Written as arguments of one call, the compiler could choose either order. The
    // locals also keep both strings alive during SetOption.
    const GString option = argumentText(c.args, 0, c.ctx);
    const GString value = argumentText(c.args, 1, c.ctx);
    return flag(c.browser->SetOption(option.getString(), value.getString()));
}

VsValue setRenderMode(Call& c)
{
    if (count(c.args) != 1)
        return wrongNumber(c.ctx, c.name);
    c.browser->SetRenderMode(argumentText(c.args, 0, c.ctx).getString());
    return VsValue::nothing;
}

VsValue setSoundEnabled(Call& c)
{
    float value = 0;
    if (count(c.args) != 1)
        return wrongNumber(c.ctx, c.name);
    // Values above zero switch the sound on, so 0.5 counts as on because the value is read as a
    // float; 0 and -1 switch it off. An argument that does not convert leaves the setting as it
    // was.
    if (getArg(*c.args, 0, c.ctx, value))
        c.browser->SetUseSound(value > 0);
    return VsValue::nothing;
}

VsValue showConsole(Call& c)
{
    const int n = count(c.args);
    if (n > 1)
        return wrongNumber(c.ctx, c.name);
    // With no argument the left side is true, the argument is not evaluated and the console is
    // shown. Otherwise the argument's truth value decides.
    c.browser->ShowConsole(n == 0 || argument(c.args, 0, c.ctx).getBool(c.ctx), true);
    return VsValue::nothing;
}

VsValue quitPlayer(Call& c)
{
    return flag(c.browser->QuitPlayer());
}

// Each path answers a number, so a script sees 0 both for a wrong argument count and for a cursor
// the browser refused; only the count error is reported.
VsValue setCursor(Call& c)
{
    if (count(c.args) != 1)
        return plainError(c, "Bad number of arguments for setCursor()", VsValue(0.0));
    const VsValue value = argument(c.args, 0, c.ctx);
    // A number picks the cursor by mode and loses its fraction on the way, so 2.9 picks mode 2.
    // Every other kind of value is turned into text and taken as a cursor name.
    if (value.isNumber())
        return flag(c.browser->SetCursor(static_cast<NavCursorMode>(int(value.getNumber()))));
    GString name;
    value.getString(c.ctx, name);
    return flag(c.browser->SetCursor(name.getString()));
}

VsValue defineCursor(Call& c)
{
    if (count(c.args) != 2)
        return VsValue(0.0);
    const VsValue kind = argument(c.args, 0, c.ctx);
    // The file is evaluated before the kind is checked, so side effects in its expression happen
    // even when a kind that is not a number makes the call answer 0.
    const GString file = argumentText(c.args, 1, c.ctx);
    if (!kind.isNumber())
        return VsValue(0.0);
    return flag(c.browser->DefineCursor(static_cast<NavCursorMode>(int(kind.getNumber())),
                                        file.getString()));
}

VsValue hideCursor(Call& c)
{
    const int n = count(c.args);
    if (n > 1)
        return wrongNumber(c.ctx, c.name);
    // No argument means hide; showing the cursor again needs an explicit false.
    const bool hide = n == 0 || argument(c.args, 0, c.ctx).getBool(c.ctx);
    c.browser->HideCursor(hide);
    return VsValue::nothing;
}

VsValue isKeyPressed(Call& c)
{
    int key = 0;
    if (count(c.args) != 1)
        return wrongNumber(c.ctx, c.name);
    if (!getArg(*c.args, 0, c.ctx, key))
        return VsValue::nothing;
    // Only an answer of exactly 1 counts as pressed; any other value gives 0.
    return flag(c.browser->isKeyPressed(key) == 1);
}

// GetKeyState and its kin: no key state is kept here.
VsValue keyState(Call& c)
{
    int key = 0;
    if (count(c.args) != 1)
        return wrongNumberWarning(c.name);
    // The argument is read so that its expression still runs, but whether it converts makes no
    // difference to the answer.
    getArg(*c.args, 0, c.ctx, key);
    return VsValue(0.0);
}

VsValue setCadUIMode(Call& c)
{
    const int n = count(c.args);
    // This test comes before the count check, so a call without arguments is a silent no-op and
    // only two or more are an error.
    if (n == 0)
        return VsValue::nothing;
    if (n > 1)
        return wrongNumber(c.ctx, c.name);
    const GString mode = argumentText(c.args, 0, c.ctx);
    return VsValue(c.browser->SetCadUIMode(mode) ? 1.0 : 0.0);
}

VsValue getCadUIMode(Call& c)
{
    GString mode;
    // A false answer gives nothing, not an empty string; getUiMode does the reverse for a mode it
    // cannot name.
    return c.browser->GetCadUIMode(mode) ? text(mode.getString()) : VsValue::nothing;
}

// The index is the mode number passed to SetUiMode and read back by getUiMode, so the order
// matters. The bound 4 in both functions must change together with this table.
const char* const uiModes[] = {"NONE", "SIMPLE", "STANDARD", "EXPERT"};

VsValue setUiMode(Call& c)
{
    if (count(c.args) != 1)
        return wrongNumberWarning(c.name);
    std::string mode = argumentText(c.args, 0, c.ctx).getString();
    // Only the script's text is upper-cased, so the table's names must stay in capitals to match.
    // The cast to unsigned char is needed because toupper is undefined for negative char values
    // other than EOF.
    for (char& ch : mode)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    for (int i = 0; i < 4; i++) {
        // A mode may come by name or by digit: "expert" becomes "EXPERT" and matches at i = 3, as
        // "3" does. "03" matches neither form and falls through to the warning.
        if (mode == uiModes[i] || mode == std::to_string(i)) {
            c.browser->SetUiMode(i);
            return VsValue::nothing;
        }
    }
    warning("Browser.%s(): UI Mode \")%s\" not supported.", c.name.getString(), mode.c_str());
    return VsValue::nothing;
}

VsValue getUiMode(Call& c)
{
    if (count(c.args) > 0)
        return noParametersWarning(c.name);
    const long mode = c.browser->GetUiMode();
    // The range check guards the array index; a mode outside 0 to 3 is answered with an empty
    // string.
    return text(mode >= 0 && mode < 4 ? uiModes[mode] : "");
}

// Every path answers nothing. The optional identifier is read only to be named in the warning,
// with a default when it is absent; one that does not convert ends the call without that warning.
VsValue getHwnd(Call& c)
{
    if (count(c.args) > 1)
        return wrongNumberWarning(c.name);
    GString identifier("orvane");
    if (count(c.args) == 1 && !getArg(*c.args, 0, c.ctx, identifier))
        return VsValue::nothing;
    warning("Browser.%s(): window identifier '%s' not supported.", c.name.getString(),
            identifier.getString());
    return VsValue::nothing;
}

// No picture is rendered to a file here: the arguments are read and 0 answered.
VsValue renderToBitmap(Call& c)
{
    // A call made while the browser is rendering returns before its arguments are counted or
    // evaluated.
    if (c.browser->IsRendering())
        return VsValue::nothing;
    const int n = count(c.args);
    if (n != 3 && n != 4) {
        vsError(c.ctx, "script error: Wrong number of arguments in Browser method call %s in %s",
                c.name.getString());
        return VsValue::nothing;
    }
    GString file, format;
    int width = 640, height = 320;
    // The results of getArg are ignored on purpose of the fixed answer: an argument that does not
    // convert does not stop the later ones from being read.
    getArg(*c.args, 0, c.ctx, file);
    getArg(*c.args, 1, c.ctx, width);
    getArg(*c.args, 2, c.ctx, height);
    if (n == 4)
        getArg(*c.args, 3, c.ctx, format);
    return VsValue(0.0);
}

VsValue setResolution(Call& c)
{
    if (count(c.args) != 2)
        return plainError(
            c, "Method setResolution must have 2 argument, which is the width and hight.",
            VsValue::nothing);
    int width = 0, height = 0;
    // The arguments are checked one by one so that the message can name the one that failed. When
    // the width fails, the height is not evaluated.
    if (!getArg(*c.args, 0, c.ctx, width))
        return plainError(c, "Method setResolution: argument 1 is not a number.", VsValue::nothing);
    if (!getArg(*c.args, 1, c.ctx, height))
        return plainError(c, "Method setResolution: argument 2 is not a number.", VsValue::nothing);
    return flag(c.browser->setResolution(width, height));
}

VsValue setAntialiasingQualityLevel(Call& c)
{
    if (count(c.args) != 1)
        return plainError(
            c, "Bad Browser method call 'setAntialiasingQualityLevel'. Expects 1 arguments",
            VsValue(0.0));
    int level = 0;
    // The level is read and dropped. A valid call and a wrong count both answer 0, and only the
    // reported error tells them apart.
    getArg(*c.args, 0, c.ctx, level);
    return VsValue(0.0);
}

VsValue debugBlock(Call& c)
{
    if (count(c.args) != 1)
        return plainError(
            c, "Method debug_Block must have 1 argument, which is the duration in seconds.",
            VsValue::nothing);
    double seconds = 0;
    // The duration is checked for being a number, but nothing waits for it: a valid call returns
    // at once.
    if (!getArg(*c.args, 0, c.ctx, seconds))
        return plainError(c, "Method debug_Block: argument is not a number.", VsValue::nothing);
    return VsValue::nothing;
}

VsValue setRenderBeep(Call& c)
{
    if (count(c.args) > 2)
        return wrongNumberWarning(c.name);
    // These defaults stand for arguments left out: setRenderBeep() passes 440 and 10, and
    // setRenderBeep(880) passes 880 and 10.
    int frequency = 440, duration = 10;
    if (count(c.args) > 0)
        getArg(*c.args, 0, c.ctx, frequency);
    if (count(c.args) > 1)
        getArg(*c.args, 1, c.ctx, duration);
    c.browser->SetRenderBeep(frequency, duration);
    return VsValue::nothing;
}

// The setter is a template argument, so each use becomes a plain function that fits the Method
// pointer in the table. A missing or unusable argument leaves the setting alone without an error.
template <void (IBrowserDisplay::*set)(int32_t)> VsValue setBspValue(Call& c)
{
    int value = 0;
    if (count(c.args) >= 1 && getArg(*c.args, 0, c.ctx, value))
        (c.browser->*set)(value);
    return VsValue::nothing;
}

// Argument i as int, 1 when absent or not a number.
int intOrOne(Call& c, int i)
{
    int value = 1;
    // The count is tested first, so getArg is not asked for an argument beyond the list's end.
    if (count(c.args) <= i || !getArg(*c.args, i, c.ctx, value))
        value = 1;
    return value;
}

VsValue prefetch(Call& c)
{
    if (count(c.args) < 1)
        return wrongNumber(c.ctx, c.name);
    // The node list is owned here and deleted on return, so PrefetchNodes may use the pointer only
    // during the call.
    std::unique_ptr<SnMFNode> nodes(newMFNode(argument(c.args, 0, c.ctx), c.ctx));
    // Both switches are on unless given as 0: prefetch(nodes, 0) passes false and then true.
    const int first = intOrOne(c, 1), second = intOrOne(c, 2);
    return VsValue(double(c.browser->PrefetchNodes(nodes.get(), 0, first != 0, second != 0)));
}

VsValue setUnloadMode(Call& c)
{
    int limit = 0;
    if (count(c.args) < 1 || !getArg(*c.args, 0, c.ctx, limit))
        return VsValue::nothing;
    // The limit takes effect before the second argument is looked at, so it holds even when the
    // age is missing or does not convert; the age is then left unchanged.
    c.browser->SetInactiveInlinesLimit(limit);
    float seconds = 0;
    if (count(c.args) > 1 && getArg(*c.args, 1, c.ctx, seconds))
        c.browser->SetInlineUnloadAge(seconds);
    return VsValue::nothing;
}

VsValue unloadTextures(Call& c)
{
    if (count(c.args) < 1)
        return wrongNumber(c.ctx, c.name);
    // With one argument of 5 this passes 5 and 1. An argument that is present but not a number
    // counts as 1 too.
    return flag(c.browser->UnloadTextures(intOrOne(c, 0), intOrOne(c, 1)));
}

// getCookie([domain,] name): the world's URL is the domain when none is given.
VsValue getCookie(Call& c)
{
    const int n = count(c.args);
    if (n != 1 && n != 2)
        return wrongNumberWarning(c.name);
    // A null URL is replaced by an empty string before the GString is built from it.
    GString domain(c.browser->GetContext()->GetUrl() ? c.browser->GetContext()->GetUrl() : ""),
        name, value;
    // The name is the last argument, at index 0 of one or index 1 of two, hence n - 1. If a given
    // domain does not convert, the name is not evaluated.
    if ((n == 2 && !getArg(*c.args, 0, c.ctx, domain)) || !getArg(*c.args, n - 1, c.ctx, name)) {
        warning("%s", "Wrong parameter for Browser.getCookie().");
        return VsValue::nothing;
    }
    if (!c.browser->getCookie(domain.getString(), name.getString(), value))
        return VsValue::nothing;
    return text(value.getString());
}

VsValue setCookie(Call& c)
{
    const int n = count(c.args);
    if (n != 2 && n != 3)
        return wrongNumberWarning(c.name);
    GString domain(c.browser->GetContext()->GetUrl() ? c.browser->GetContext()->GetUrl() : ""),
        name, value;
    // The name's index depends on whether a domain leads: 0 with two arguments, 1 with three. The
    // value follows it.
    const int first = n - 2;
    if ((n == 3 && !getArg(*c.args, 0, c.ctx, domain)) || !getArg(*c.args, first, c.ctx, name) ||
        !getArg(*c.args, first + 1, c.ctx, value))
        return VsValue::nothing;
    if (c.browser->setCookie(domain.getString(), name.getString(), value.getString()))
        return VsValue(1.0);
    // The script can tell the failures apart: 0 means the browser did not store the cookie,
    // nothing means an argument could not be read.
    warning("%s", "Browser.setCookie() failed.");
    return VsValue(0.0);
}

VsValue cleanCache(Call& c)
{
    if (count(c.args) < 1)
        return wrongNumber(c.ctx, c.name);
    const GString url = argumentText(c.args, 0, c.ctx);
    int seconds = 0;
    // A missing, unreadable or negative age becomes 0, so cleanCache(url, -5) acts like
    // cleanCache(url).
    if (count(c.args) > 1 && (!getArg(*c.args, 1, c.ctx, seconds) || seconds < 0))
        seconds = 0;
    return flag(c.browser->cleanCache(url.getString(), seconds));
}

// The table is built once, on the first lookup. Keys are case-sensitive, which is why the key
// state methods are entered in both spellings. The lambdas must stay without captures, or they
// would not convert to Method.
const std::map<std::string, Method>& displayMethods()
{
    static const std::map<std::string, Method> table = {
        {"getCap", getCap},
        {"getOption", getOption},
        {"setOption", setOption},
        {"setRenderMode", setRenderMode},
        {"setSoundEnabled", setSoundEnabled},
        {"getSoundEnabled", [](Call& c) { return flag(c.browser->GetUseSound()); }},
        {"getWindowSizeX", [](Call& c) { return VsValue(double(c.browser->getWindowSizeX())); }},
        {"getWindowSizeY", [](Call& c) { return VsValue(double(c.browser->getWindowSizeY())); }},
        {"getWindowAspect", [](Call& c) { return VsValue(double(c.browser->GetWindowAspect())); }},
        {"showConsole", showConsole},
        {"isConsoleShown", [](Call& c) { return flag(c.browser->IsConsoleShown()); }},
        {"setFocus", [](Call&) { return VsValue::nothing; }},
        {"quitPlayer", quitPlayer},
        {"setCursor", setCursor},
        {"defineCursor", defineCursor},
        {"hideCursor", hideCursor},
        {"isKeyPressed", isKeyPressed},
        {"GetKeyState", keyState},
        {"getKeyState", keyState},
        {"GetAsyncKeyState", keyState},
        {"getAsyncKeyState", keyState},
        {"setCadUIMode", setCadUIMode},
        {"getCadUIMode", getCadUIMode},
        {"setUiMode", setUiMode},
        {"getUiMode", getUiMode},
        {"getHwnd", getHwnd},
        {"renderToBitmap", renderToBitmap},
        {"setResolution", setResolution},
        {"getAntialiasingQualityLevels", [](Call&) { return VsValue(0.0); }},
        {"setAntialiasingQualityLevel", setAntialiasingQualityLevel},
        {"debug_Block", debugBlock},
        {"setRenderBeep", setRenderBeep},
        {"getCookie", getCookie},
        {"setCookie", setCookie},
        {"cleanCache", cleanCache},
        {"setBspMode", setBspValue<&IBrowserDisplay::SetBspMode>},
        {"setBspLoadingMode", setBspValue<&IBrowserDisplay::SetBspLoadingMode>},
        {"prefetch", prefetch},
        {"setUnloadMode", setUnloadMode},
        {"unloadTextures", unloadTextures},
        {"unloadUnusedProto",
         [](Call& c) {
             c.browser->UnloadUnusedProto();
             return VsValue::nothing;
         }},
    };
    return table;
}

}  // namespace

// An unknown name answers false and leaves result untouched, so the caller can try elsewhere. True
// means only that the name belongs here: a method that failed has already reported it or answered
// with its own failure value.
bool browserDisplayMethod(IScriptBrowser* browser, const GName& name, VsExprList* args,
                          VsContext* ctx, VsValue& result)
{
    const auto found = displayMethods().find(name.getString());
    if (found == displayMethods().end())
        return false;
    // Call refers to the caller's name and copies the other pointers, so it must not outlive this
    // call. The argument list may be null, which is why the methods count through count() before
    // they dereference it.
    Call call {browser, name, args, ctx};
    result = found->second(call);
    return true;
}
