#include "player/SnInline.h"

#include <mutex>

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnInline, SnScene)

SnInline::SnInline() : load(true), isLoaded(false)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("url", url, SnFieldKindExposedField);
    r.field("bboxCenter", bboxCenter, SnFieldKindExposedField);
    r.field("bboxSize", bboxSize, SnFieldKindExposedField);
    addMetadataField(r);
    r.field("load", load, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    r.eventIn("set_unload", SN_FIELD_HANDLER(SnInline::set_unload), SnSFBool::info, SnSFBoolClass);
    r.field("isLoaded", isLoaded, SnFieldKindEventOut);
    setStandardNode(true);
}

int SnInline::addChild(SnNode* child)
{
    return SnGroupingNode::addChild(child);
}

bool SnInline::Unload()
{
    std::lock_guard<std::recursive_mutex> guard(getLock());
    if (children.getNum() == 0)
        return false;
    children.deleteAll();
    children.OnChanged();
    isLoaded.setValue(false);
    return true;
}

void SnInline::set_unload(SnField* value)
{
    if (value && value->IsA(SnSFBool::info) && static_cast<SnSFBool*>(value)->getValue())
        Unload();
}

int SnInline::OnFieldChanged(SnField* field)
{
    if (field == &isLoaded)
        return 0;
    if (field == &url || (field == &load && !load.getValue()))
        Unload();
    return SnScene::OnFieldChanged(field);
}
