// The Browser object's methods: the browser's services that scripts call by name.

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "nodes/grouping/SnGroup.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFPath.h"
#include "script/IScriptBrowser.h"
#include "script/SnScript.h"
#include "script/SnScriptLine.h"
#include "script/VsRunGuard.h"
#include "script/values/VsArgs.h"
#include "script/values/VsBrowserMethods.h"
#include "script/values/VsMFClasses.h"
#include "script/values/VsSFNode.h"
#include "script/values/VsSFString.h"

namespace {

constexpr int kDescriptionMessage = 0;  // the host's message type of setDescription

// Adding a method takes an entry here, a name in the table of methods() and a case in
// browserMethodEvaluate. Several script names may share one entry, as print and println do.
enum BrowserMethod {
    kGetName,
    kGetVersion,
    kGetCurrentFrameRate,
    kGetCurrentTime,
    kGetTime,
    kGetWorldURL,
    kGetWorldBaseURL,
    kGetBaseURL,
    kGetWorldStartTime,
    kGetWorld,
    kGetScript,
    kCreateVrmlFromString,
    kAddVrmlFromString,
    kCreateVrmlFromURL,
    kReplaceWorld,
    kUpdateSceneInfo,
    kSetDescription,
    kPrint,
    kLoadURL,
    kLoadURLrel,
    kFindNode,
    kAddFieldReplace,
    kGetDbgId,
    kGetInstallDirectory,
    kAddRoute,
    kDeleteRoute,
    kGetNavigator,
    kGetGeoNavigator,
    kNotImplemented
};

// Built once, at the first call. The lookup is case-sensitive and exact; a name absent from the
// table is offered to the navigation and display methods before it is reported as bad. The names
// mapped to kNotImplemented are listed so that they get an error of their own.
const std::map<std::string, BrowserMethod>& methods()
{
    static const std::map<std::string, BrowserMethod> table = {
        {"getName", kGetName},
        {"getVersion", kGetVersion},
        {"getCurrentFrameRate", kGetCurrentFrameRate},
        {"getCurrentTime", kGetCurrentTime},
        {"getTime", kGetTime},
        {"getWorldURL", kGetWorldURL},
        {"getWorldBaseURL", kGetWorldBaseURL},
        {"getBaseURL", kGetBaseURL},
        {"getWorldStartTime", kGetWorldStartTime},
        {"getWorld", kGetWorld},
        {"getScript", kGetScript},
        {"createVrmlFromString", kCreateVrmlFromString},
        {"createX3DFromString", kCreateVrmlFromString},
        {"addVrmlFromString", kAddVrmlFromString},
        {"createVrmlFromURL", kCreateVrmlFromURL},
        {"createX3DFromURL", kCreateVrmlFromURL},
        {"replaceWorld", kReplaceWorld},
        {"updateSceneInfo", kUpdateSceneInfo},
        {"setDescription", kSetDescription},
        {"print", kPrint},
        {"println", kPrint},
        {"loadURL", kLoadURL},
        {"loadURLrel", kLoadURLrel},
        {"findNode", kFindNode},
        {"addFieldReplace", kAddFieldReplace},
        {"getDbgId", kGetDbgId},
        {"getInstallDirectory", kGetInstallDirectory},
        {"addRoute", kAddRoute},
        {"deleteRoute", kDeleteRoute},
        {"getNavigator", kGetNavigator},
        {"getGeoNavigator", kGetGeoNavigator},
        {"saveNode", kNotImplemented},
        {"saveShortCut", kNotImplemented},
        {"addFavorite", kNotImplemented},
        {"openFileDialog", kNotImplemented},
        {"Beep", kNotImplemented},
        {"getFileAttributes", kNotImplemented},
    };
    return table;
}

using vsbrowser::argument;
using vsbrowser::argumentText;
using vsbrowser::nodeObject;
using vsbrowser::text;

// The route's ends resolved to field indexes; false when a node or a name does not resolve.
bool routeEnds(VsExprList* args, VsContext* ctx, SnNode*& from, int& out, SnNode*& to, int& in)
{
    // All four arguments are evaluated, in order, before anything is checked, so side effects of
    // the script's expressions happen even when a node turns out to be null.
    VsValue fromValue = argument(args, 0, ctx);
    const GString outName = argumentText(args, 1, ctx);
    VsValue toValue = argument(args, 2, ctx);
    const GString inName = argumentText(args, 3, ctx);
    from = fromValue.getNode(ctx);
    to = toValue.getNode(ctx);
    if (!from || !to || !from->getFieldData() || !to->getFieldData())
        return false;
    out = from->getFieldData()->getEventOutIndex(from, outName.getString(), true);
    in = to->getFieldData()->getEventInIndex(to, inName.getString(), true);
    // Index 0 is a valid field, so only negative indexes count as unresolved.
    return out >= 0 && in >= 0;
}

// Forwards to the player's reporter and counts the errors of one parse.
class CountingReporter : public GReporter {
public:
    // The target is borrowed and may be null; errors are counted either way, while warnings are
    // only forwarded.
    explicit CountingReporter(GReporter* to) : target(to) { }
    int Error1(const char* text) override
    {
        errors++;
        return target ? target->Error1(text) : 0;
    }
    int Warning1(const char* text) override { return target ? target->Warning1(text) : 0; }
    GReporter* target;
    int errors = 0;
};

void browserWarning(const char* format, const char* text)
{
    vsbrowser::warning(format, text);
}

// The URL list of an argument: an MFString object's entries, else the value's text.
void urlsOf(const VsValue& value, VsContext* ctx, SnMFString& out)
{
    VsField* object = value.getFieldObject();
    SnField* f = object ? object->getField(ctx) : nullptr;
    if (f && object->getFieldType() == SnMFStringClass) {
        out.set(f);
        return;
    }
    GString text;
    // A value without a text leaves out as the caller passed it, which is an empty list for the
    // callers here.
    if (!value.getString(ctx, text))
        return;
    // A single text becomes a list of one entry; room has to exist before set1 fills index 0.
    out.makeRoom(1, true);
    out.set1(0, text);
}

// The node list of an argument: an MFNode object's nodes, else the value's one node.
void nodesOf(const VsValue& value, VsContext* ctx, SnMFNode& out)
{
    VsField* object = value.getFieldObject();
    SnField* f = object ? object->getField(ctx) : nullptr;
    if (f && object->getFieldType() == SnMFNodeClass) {
        out.set(f);
        return;
    }
    // A value that holds no node adds nothing, so the list stays empty rather than getting a null
    // entry.
    if (SnNode* node = value.getNode(ctx))
        out.append(node);
}

// Parses the text, measures what it cost and hands the root nodes to the script as an MFNode
// object. Each refusal or failure returns null to the script. args is used without a null check,
// so the caller must make sure that there is at least one argument.
VsValue createVrmlFromString(IScriptBrowser* browser, VsExprList* args, VsContext* ctx)
{
    GString source = argumentText(args, 0, ctx);
    // This marker and a second argument send the nodes to the CAD user-interface scene.
    const bool toUiScene =
        std::strcmp(source.getString(), "[k2t7wqz]") == 0 && args->getLength() >= 2;
    if (toUiScene)
        source = argumentText(args, 1, ctx);
    // The parsed text has no file, so the place of the script call serves as its name.
    GString name("called from ");
    GString where;
    vsContextText(ctx, where);
    name += where;
    const char* base = ctx && ctx->script ? ctx->script->GetBaseUrl() : nullptr;
    // An empty base URL is passed as null, the same as having no script.
    if (base && !*base)
        base = nullptr;
    SnScript* maker = ctx ? ctx->script : nullptr;
    // Asked before parsing, so a script that may not make nodes costs no parse. maker is null when
    // the call has no script.
    if (!SnScriptLine::mayMake(maker))
        return VsValue::null;
    CountingReporter reporter(browser->GetContext()->GetReporter());
    // Without a world the text is still read, into a scene of its own.
    const bool newScene = !toUiScene && !browser->GetContext()->getWorld();
    // Read right before and right after the parse, so that the difference charged to the script
    // covers little besides the new nodes.
    const size_t heapBefore = VsRunGuard::heapInUse();
    std::unique_ptr<SnMFNode> nodes(browser->createVrmlFromString(
        source.getString(), base, name.getString(), toUiScene, newScene, &reporter));
    // Counted errors fail the call even when a list came back; the unique_ptr then frees that
    // list.
    if (!nodes || reporter.errors > 0) {
        browserWarning("Browser.createVrmlFromString(%s) failed \n", source.getString());
        return VsValue::null;
    }
    const size_t heapAfter = VsRunGuard::heapInUse();
    std::vector<SnNode*> roots;
    for (int i = 0; i < nodes->getNum(); i++)
        roots.push_back(nodes->get1(i));
    // The sizes are unsigned, so the difference is taken only when the heap grew: 500 before and
    // 700 after charges 200, while 700 before and 500 after charges 0 instead of a huge wrapped
    // number.
    if (!SnScriptLine::charge(maker, roots.data(), int(roots.size()),
                              int64_t(heapAfter > heapBefore ? heapAfter - heapBefore : 0),
                              browser->GetContext()->GetReporter()))
        return VsValue::null;  // the nodes go with the list
    // release() hands the list to the new script object; the unique_ptr must not free it any more.
    return VsValue(VsMFNode::newField(nodes.release(), VsField::ReadWrite, 0));
}

// The field a value stands for, as a field of the given type: a field object's own field, else
// a temporary object of the type that the value is assigned to. Null when the types differ.
Ref<SnField> valueFieldOfType(const VsValue& value, SnFieldClass type, VsContext* ctx)
{
    SnField* field = nullptr;
    VsRef<VsField> temporary;
    if (VsField* object = value.getFieldObject()) {
        field = object->getField(ctx);
    } else if (VsField* made = VsField::create(type, VsField::ReadWrite, nullptr, 0)) {
        // The reference has to outlive the inner block, because field points into this object
        // until it is copied below.
        temporary = VsRef<VsField>(made);
        made->assign(value, ctx);
        field = made->getField(ctx);
    }
    // A field object is never converted: its type must be the wanted one. A plain value has more
    // room, since the assignment to the temporary converts it: the number 5 sent to an SFFloat
    // event arrives as an SFFloat field.
    if (!field || field->getFieldType() != type)
        return Ref<SnField>();
    // A copy is returned because the command sends it later: the temporary is gone by then, and
    // the script may have changed its own object.
    return Ref<SnField>(field->copy());
}

// addFieldReplace(time, node, eventIn [, value [, toValue [, duration]]]): a timed update command
// in the world scene's list, sending the value (or moving to toValue) at that world time.
VsValue addFieldReplace(IScriptBrowser* browser, VsExprList* args, VsContext* ctx)
{
    const int count = args ? args->getLength() : 0;
    double time = 0;
    VsValue nodeHolder;
    SnSFNode* nodeField = nullptr;
    GString name;
    // The tests stop at the first failure, so later arguments are not evaluated after it. Wrong
    // kinds have been reported by getArg; missing arguments end the call silently.
    if (!args || !getArg(*args, 0, ctx, time) || !getArg(*args, 1, ctx, nodeHolder, nodeField) ||
        !getArg(*args, 2, ctx, name))
        return VsValue::nothing;
    // Evaluated before the node is checked. Without a fourth argument a default value goes on to
    // valueFieldOfType, which assigns it to a temporary of the event's type.
    const VsValue value = count > 3 ? argument(args, 3, ctx) : VsValue();
    SnNode* node = nodeField ? nodeField->getValue() : nullptr;
    if (!node) {
        vsError(ctx, "bad node for member %s in %s ", name.getString());
        return VsValue::nothing;
    }
    // A node without field data takes the same path as an unknown event name: index -1, no target,
    // and the error below.
    const int in = node->getFieldData()
        ? node->getFieldData()->getEventInIndex(node, name.getString(), true)
        : -1;
    SnField* target = in >= 0 ? node->getField(in) : nullptr;
    if (!target) {
        const char* type = node->Id()->name;
        // The message shows the class name without its "Sn" prefix, so a node class named
        // SnTransform is reported as Transform.
        vsError(ctx, "Node %s has no eventIn %s in %s",
                std::strncmp(type, "Sn", 2) == 0 ? type + 2 : type, name.getString());
        return VsValue::nothing;
    }
    const SnFieldClass type = target->getFieldType();
    Ref<SnField> sent = valueFieldOfType(value, type, ctx);
    if (!sent) {
        vsError(ctx, "type mismatch for member %s in %s ", name.getString());
        return VsValue::nothing;
    }
    Ref<SnField> end;
    double duration = 1.0;
    if (count > 4) {
        const VsValue toValue = argument(args, 4, ctx);
        // A duration of the wrong kind is reported, but the command is still made, with the
        // default of 1.0.
        if (count > 5 && !getArg(*args, 5, ctx, duration))
            duration = 1.0;
        // A toValue of another type leaves end null, which is what AddFieldUpdate also gets when
        // no toValue was passed; unlike a mismatch of the value itself, this is not reported.
        end = valueFieldOfType(toValue, type, ctx);
    }
    // The reference keeps the command node alive until nodeObject has put it into a field.
    Ref<SnNode> command = browser->AddFieldUpdate(time, node, in, sent, end, duration);
    return nodeObject(command.get());
}

// findNode(node): the path from the world's root to the node as an SFPath object, else null.
VsValue findNode(IScriptBrowser* browser, VsExprList* args, VsContext* ctx)
{
    // The evaluated argument is a temporary that lasts to the end of this statement, so it holds
    // its node during the search.
    SnField* path = browser->findNode(argument(args, 0, ctx).getNode(ctx));
    if (!path)
        return VsValue::null;
    return VsValue(VsField::create(SnSFPathClass, VsField::ReadWrite, path, 0));
}

}  // namespace

namespace vsbrowser {

// A missing argument gives a default value and no error, so optional arguments can be read without
// checking the count. Each call runs the script expression again: read an argument once and keep
// the value if it is needed twice. Unlike the converters of VsArgs, it does not test for a
// negative index.
VsValue argument(VsExprList* args, int i, VsContext* ctx)
{
    VsValue v;
    if (args && i < args->getLength() && args->get(i))
        args->get(i)->evaluate(v, ctx);
    return v;
}

// The result of the conversion is ignored, so callers cannot tell a failed conversion or a missing
// argument from a text by this answer alone.
GString argumentText(VsExprList* args, int i, VsContext* ctx)
{
    GString s;
    argument(args, i, ctx).getString(ctx, s);
    return s;
}

VsValue text(const char* s)
{
    // A null pointer becomes an empty text, so the getters can pass on a host string that may be
    // missing.
    return VsValue(VsSFString::newString(s ? s : "", -1));
}

// A null node still yields an SFNode object, one that holds no node, and not the script's null.
// Methods that must answer null, such as findNode, have to test for it themselves.
VsValue nodeObject(SnNode* node)
{
    auto* field = new SnSFNode;
    field->set(node, false);
    return VsValue(VsSFNode::newField(field, VsField::ReadWrite, 0));
}

VsValue wrongNumber(VsContext* ctx, const GName& name)
{
    vsError(ctx, "script error: Browser method %s was called with wrong number of parameters in %s",
            name.getString());
    return VsValue::nothing;
}

// Browser warnings are minor diagnostics: reported only when errors are echoed.
void warning(const char* format, const char* a, const char* b)
{
    if (vsEchoErrors())
        GReporter::current->Warning(format, a, b);
}

// The milder counterpart of wrongNumber: it goes through warning, so nothing appears unless errors
// are echoed, whereas wrongNumber always calls vsError.
VsValue wrongNumberWarning(const GName& name)
{
    warning("Browser.%s(): Wrong number of parameters.", name.getString());
    return VsValue::nothing;
}

VsValue noParametersWarning(const GName& name)
{
    warning("Browser.%s(): Method does not expect parameters.", name.getString());
    return VsValue::nothing;
}

}  // namespace vsbrowser

// Entry point for a member call on the Browser object: looks the name up, checks the argument
// count where the method is strict about it, and runs the method's case. Failures never leave as
// exceptions thrown here; the script gets nothing or null, depending on the method.
VsValue browserMethodEvaluate(IScriptBrowser* browser, const GName& name, VsExprList* args,
                              VsContext* ctx)
{
    IBrowserContext* context = browser->GetContext();
    const auto found = methods().find(name.getString());
    if (found == methods().end()) {
        VsValue result;
        // Navigation is asked first and display only if it declines. Either one fills result when
        // it recognises the name, and only when both decline is the name reported.
        if (browserNavigationMethod(browser, name, args, ctx, result) ||
            browserDisplayMethod(browser, name, args, ctx, result))
            return result;
        vsError(ctx, "script error: Bad Browser method call %s in %s", name.getString());
        return VsValue::nothing;
    }
    const int count = args ? args->getLength() : 0;
    const auto wrongNumber = [&]() { return vsbrowser::wrongNumber(ctx, name); };
    switch (found->second) {
    // The plain getters do not look at count, so surplus arguments are neither evaluated nor
    // reported.
    case kGetName:
        return text(browser->getName());
    case kGetVersion:
        return text(browser->getVersion());
    case kGetCurrentFrameRate:
        return VsValue(browser->getCurrentFrameRate());
    case kGetCurrentTime:
        return VsValue(context->GlobalTime());
    case kGetTime:
        return VsValue(context->getTime());
    case kGetWorldURL:
        return text(context->GetUrl());
    case kGetWorldBaseURL:
        return text(context->GetHomeUrl());
    case kGetBaseURL:
        return text(ctx && ctx->script ? ctx->script->GetBaseUrl() : "");
    case kGetWorldStartTime:
        return VsValue(context->getWorldStartTime());
    case kGetWorld:
        return nodeObject(browser->GetWorldNode());
    case kGetScript:
        return nodeObject(ctx ? ctx->script : nullptr);
    case kCreateVrmlFromString:
        if (count < 1)
            return wrongNumber();
        return createVrmlFromString(browser, args, ctx);
    case kAddVrmlFromString: {
        if (count < 1)
            return wrongNumber();
        const GString source = argumentText(args, 0, ctx);
        SnNode* group = count > 1 ? argument(args, 1, ctx).getNode(ctx) : nullptr;
        // A node that is not a group is treated as if no second argument had been given.
        if (group && !group->IsA(SnGroup::info))
            group = nullptr;
        CountingReporter reporter(context->GetReporter());
        // Errors counted during the parse fail the call even when AddVrmlToWorld itself succeeds.
        // The script sees null for failure and 1 for success.
        if (!browser->AddVrmlToWorld(source.getString(), &reporter, group) || reporter.errors > 0) {
            browserWarning("Browser.addVrmlFromString(%s) failed \n", source.getString());
            return VsValue::null;
        }
        return VsValue(1.0);
    }
    case kCreateVrmlFromURL: {
        if (count < 1)
            return wrongNumber();
        SnMFUrl urls;
        urlsOf(argument(args, 0, ctx), ctx, urls);
        // Kept in a local so that the target node stays held during the call below.
        const VsValue target = argument(args, 1, ctx);
        const GString event = argumentText(args, 2, ctx);
        const char* base = ctx && ctx->script ? ctx->script->GetBaseUrl() : nullptr;
        // The arguments have been evaluated by now, but nothing is loaded yet: a script that may
        // not make nodes stops here, without a message from this method.
        if (!SnScriptLine::mayMake(ctx ? ctx->script : nullptr))
            return VsValue::nothing;
        browser->createVrmlFromURL(urls, target.getNode(ctx), event.getString(), base);
        return VsValue::nothing;
    }
    case kReplaceWorld:
    case kUpdateSceneInfo: {
        // replaceWorld insists on one argument. updateSceneInfo takes any number: with none it
        // leaves the world alone and only updates the scene information.
        if (found->second == kReplaceWorld ? count != 1 : false)
            return wrongNumber();
        if (count >= 1) {
            // Relative URLs of the new world resolve where the script's own do.
            const char* base = ctx && ctx->script ? ctx->script->GetBaseUrl() : nullptr;
            // The argument is evaluated inside ReplaceWorld, at the moment it asks for the
            // children. The lambda captures by reference, so it must not be kept beyond this call.
            browser->ReplaceWorld(
                [&](SnMFNode& children) { nodesOf(argument(args, 0, ctx), ctx, children); }, base);
        }
        // Comes after the replacement, so that the update is asked for with the new world in
        // place.
        if (found->second == kUpdateSceneInfo)
            browser->UpdateSceneInfo(false, true);
        return VsValue::nothing;
    }
    case kSetDescription:
    case kPrint: {
        if (count != 1)
            return wrongNumber();
        const GString s = argumentText(args, 0, ctx);
        if (found->second == kPrint)
            browser->Print(s.getString());
        else
            context->Message(s.getString(), kDescriptionMessage);
        return VsValue::nothing;
    }
    case kLoadURL:
    case kLoadURLrel: {
        if (count < 1)
            return wrongNumber();
        SnMFUrl urls;
        SnMFString parameters;
        urlsOf(argument(args, 0, ctx), ctx, urls);
        urlsOf(argument(args, 1, ctx), ctx, parameters);
        // Only loadURLrel called from a script passes a base URL; loadURL, or a call without a
        // script, passes null.
        const bool relative = found->second == kLoadURLrel && ctx && ctx->script;
        browser->loadURL(urls, &parameters, relative ? ctx->script->GetBaseUrl() : nullptr);
        return VsValue::nothing;
    }
    case kFindNode:
        if (count != 1)
            return wrongNumber();
        return findNode(browser, args, ctx);
    case kAddFieldReplace:
        return addFieldReplace(browser, args, ctx);
    case kGetInstallDirectory:
        return text(browser->InstallDirectory().getString());
    case kGetDbgId: {
        char id[128];
        // The node's address serves as an identifying text; how %p is written depends on the
        // platform, so scripts can compare it but should not parse it.
        std::snprintf(id, sizeof id, "%p", static_cast<void*>(browser->GetBrowserNode()));
        return text(id);
    }
    case kAddRoute:
    case kDeleteRoute: {
        // addRoute allows extra arguments, the fifth being the trace flag; deleteRoute needs
        // exactly four.
        if (found->second == kAddRoute ? count < 4 : count != 4)
            return wrongNumber();
        SnNode *from = nullptr, *to = nullptr;
        int out = -1, in = -1;
        // The ends are resolved before the world is tested, so the arguments are evaluated even
        // without a world. An unresolved end or a missing world ends the call silently.
        if (!routeEnds(args, ctx, from, out, to, in) || !context->getWorld())
            return VsValue::nothing;
        if (found->second == kAddRoute) {
            const bool trace = count > 4 && argument(args, 4, ctx).getBool(ctx);
            browser->AddWorldRoute(from, out, to, in, trace);
        } else {
            browser->DeleteWorldRoute(from, out, to, in);
        }
        return VsValue::nothing;
    }
    case kGetNavigator:
        return nodeObject(browser->getNavigator());
    case kGetGeoNavigator:
        return nodeObject(browser->getGeoNavigator());
    case kNotImplemented:
        vsError(ctx, "script error: Browser method %s is not implemented in %s", name.getString());
        return VsValue::nothing;
    }
    // Every case above returns; this line only covers the end of the function.
    return VsValue::nothing;
}
