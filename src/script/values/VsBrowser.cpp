// The Browser object's methods: the player's services that scripts call by name.

#include <cstring>
#include <map>
#include <string>

#include "base/Ref.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnRoute.h"
#include "script/values/VsSFNode.h"
#include "script/values/VsSFString.h"

namespace {

constexpr int kDescriptionMessage = 0;  // the host's message type of setDescription

enum BrowserMethod {
    kGetName,
    kGetVersion,
    kGetCurrentFrameRate,
    kGetCurrentTime,
    kGetWorldURL,
    kSetDescription,
    kPrint,
    kLoadURL,
    kAddRoute,
    kDeleteRoute,
    kNotImplemented
};

const std::map<std::string, BrowserMethod>& methods()
{
    static const std::map<std::string, BrowserMethod> table = {
        {"getName", kGetName},
        {"getVersion", kGetVersion},
        {"getCurrentFrameRate", kGetCurrentFrameRate},
        {"getCurrentTime", kGetCurrentTime},
        {"getTime", kGetCurrentTime},
        {"getWorldURL", kGetWorldURL},
        {"setDescription", kSetDescription},
        {"print", kPrint},
        {"println", kPrint},
        {"loadURL", kLoadURL},
        {"addRoute", kAddRoute},
        {"deleteRoute", kDeleteRoute},
        {"saveNode", kNotImplemented},
        {"saveShortCut", kNotImplemented},
        {"addFavorite", kNotImplemented},
        {"openFileDialog", kNotImplemented},
        {"Beep", kNotImplemented},
        {"getFileAttributes", kNotImplemented},
    };
    return table;
}

VsValue text(const char* s)
{
    return VsValue(VsSFString::newString(s ? s : "", -1));
}

VsValue argument(VsExprList* args, int i, VsContext* ctx)
{
    VsValue v;
    if (args && i < args->getLength() && args->get(i))
        args->get(i)->evaluate(v, ctx);
    return v;
}

GString argumentText(VsExprList* args, int i, VsContext* ctx)
{
    GString s;
    argument(args, i, ctx).getString(ctx, s);
    return s;
}

// The route's ends resolved to field indexes; false when a node or a name does not resolve.
bool routeEnds(VsExprList* args, VsContext* ctx, SnNode*& from, int& out, SnNode*& to, int& in)
{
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
    return out >= 0 && in >= 0;
}

// Removes the world's matching route, or the nodes' own connection when the world has none.
void deleteWorldRoute(SnScene* world, SnNode* from, int out, SnNode* to, int in)
{
    Ref<SnRoute> pattern(new SnRoute);
    pattern->set(from, out, to, in);
    if (SnRoute* route = world->findRoute(pattern.get()))
        world->deleteRoute(route);
    else
        SnNode::deleteRoute(from, out, to, in);
}

}  // namespace

VsValue browserMethodEvaluate(GPlayer* player, const GName& name, VsExprList* args, VsContext* ctx)
{
    const auto found = methods().find(name.getString());
    if (found == methods().end()) {
        vsError(ctx, "script error: Bad Browser method call %s in %s", name.getString());
        return VsValue::nothing;
    }
    const int count = args ? args->getLength() : 0;
    const auto wrongNumber = [&]() {
        vsError(ctx,
                "script error: Browser method %s was called with wrong number of parameters in %s",
                name.getString());
        return VsValue::nothing;
    };
    switch (found->second) {
    case kGetName:
        return text(player->getName());
    case kGetVersion:
        return text(player->getVersion());
    case kGetCurrentFrameRate:
        return VsValue(player->getCurrentFrameRate());
    case kGetCurrentTime:
        return VsValue(player->getTime());
    case kGetWorldURL:
        return text(player->GetUrl());
    case kSetDescription:
    case kPrint: {
        if (count != 1)
            return wrongNumber();
        const GString s = argumentText(args, 0, ctx);
        if (found->second == kPrint)
            player->Print(s.getString());
        else
            player->Message(s.getString(), kDescriptionMessage);
        return VsValue::nothing;
    }
    case kLoadURL: {
        if (count < 1)
            return wrongNumber();
        SnMFString urls, parameters;
        urls.makeRoom(1, true);
        urls.set1(0, argumentText(args, 0, ctx));
        if (count > 1) {
            parameters.makeRoom(1, true);
            parameters.set1(0, argumentText(args, 1, ctx));
        }
        if (urls.getNum() > 0)
            player->RequestLoadUrl(urls, parameters);
        return VsValue::nothing;
    }
    case kAddRoute:
    case kDeleteRoute: {
        if (found->second == kAddRoute ? count < 4 : count != 4)
            return wrongNumber();
        SnNode *from = nullptr, *to = nullptr;
        int out = -1, in = -1;
        SnScene* world = player->getWorld();
        if (!routeEnds(args, ctx, from, out, to, in) || !world)
            return VsValue::nothing;
        if (found->second == kAddRoute) {
            const bool trace = count > 4 && argument(args, 4, ctx).getBool(ctx);
            world->addRoute(from, out, to, in, trace);
        } else {
            deleteWorldRoute(world, from, out, to, in);
        }
        return VsValue::nothing;
    }
    case kNotImplemented:
        vsError(ctx, "script error: Browser method %s is not implemented in %s", name.getString());
        return VsValue::nothing;
    }
    return VsValue::nothing;
}
