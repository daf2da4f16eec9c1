/*
 * Implements node classes that announce their fields by name, and a harness that turns a world
 * text into such nodes. RWorld hands the text to RParser, whose createInstance picks a class for a
 * type name; the constructor of that class registers its fields, which is how names in the text
 * find their members. Errors gather in RReporter on the way. The scene must be set and its name
 * space pushed before reading starts, because RWorld::def later looks the DEF names up in that
 * scene.
 */
#include "ReadTestNodes.h"

#include <cstring>

#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMetadata.h"
#include "scenegraph/SnNameSpace.h"

SN_NODE_IMPLEMENT(RGroup, SnChildNode)
SN_NODE_IMPLEMENT(RTransform, SnChildNode)
SN_NODE_IMPLEMENT(RPair, SnNode)

RGroup::RGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
    r.field("children", children, SnFieldKindExposedField);
}

RTransform::RTransform()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
    r.field("translation", translation, SnFieldKindExposedField);
    r.field("children", children, SnFieldKindExposedField);
}

bool RTransform::getMatrix(Matrix& m)
{
    const Point3<float>& t = translation.getValue();
    m = TranslationMatrix(t);
    return true;
}

RPair::RPair()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("left", left, SnFieldKindExposedField);
    r.field("right", right, SnFieldKindExposedField);
    r.field("flag", flag, SnFieldKindExposedField);
    r.field("count", count, SnFieldKindExposedField);
    r.field("text", text, SnFieldKindField);
    r.field("fraction", fraction, SnFieldKindEventIn);
    r.field("count_out", countOut, SnFieldKindEventOut);
}

namespace rtest {

SN_NODE_IMPLEMENT(SnLightNode, SnChildNode)
SN_NODE_IMPLEMENT(SnSwitch, SnChildNode)
SN_NODE_IMPLEMENT(SnLayer3D, RGroup)
RT_IMPLEMENT_TYPE(SnScript, SnChildNode)
SN_NODE_IMPLEMENT_COMMON(SnScript)

SnLightNode::SnLightNode()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
    r.field("on", on, SnFieldKindExposedField);
}

SnSwitch::SnSwitch() : whichChoice(-1)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
    r.field("choice", choice, SnFieldKindExposedField);
    r.field("whichChoice", whichChoice, SnFieldKindExposedField);
}

SnNode* SnSwitch::Eval(bool self)
{
    if (self)
        return this;
    // The value -3 selects the switch itself, as self does. Other values, the default -1 included,
    // go to get1 as they are: 0 asks for the first child, 1 for the second.
    const int which = whichChoice.getValue();
    if (which == -3)
        return this;
    return choice.get1(which);
}

SnLayer3D::SnLayer3D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
    r.field("children", children, SnFieldKindExposedField);
}

SnScript::SnScript()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
    r.field("url", url, SnFieldKindExposedField);
    // Has to follow the registration of url, because the instance's table is set from the class
    // table. getFieldData hands out own, so declarations read by readInstance extend this one
    // Script and not the class.
    own.set(*fieldData);
}

bool SnScript::readInstance(SnTextParser* parser)
{
    return getFieldData()->readScriptInterface(parser, this);
}

}  // namespace rtest

SnNode* RParser::createInstance(const GName& typeName)
{
    // Built on the first call and kept, so the type ids are read at run time and not during static
    // initialisation.
    static const std::map<std::string, TypeId> types = {
        {"Group", RGroup::info},
        {"Transform", RTransform::info},
        {"Pair", RPair::info},
        {"Light", rtest::SnLightNode::info},
        {"Switch", rtest::SnSwitch::info},
        {"Layer3D", rtest::SnLayer3D::info},
        {"Script", rtest::SnScript::info},
        {"MetadataString", SnMetadataString::info},
        {"MetadataFloat", SnMetadataFloat::info},
        {"MetadataSet", SnMetadataSet::info},
    };
    const auto found = types.find(typeName.getString());
    if (found == types.end())
        return SnTextParser::createInstance(typeName);
    return static_cast<SnNode*>(found->second.New());
}

bool RReporter::has(const std::string& part) const
{
    for (const std::string& e : errors)
        if (e.find(part) != std::string::npos)
            return true;
    return false;
}

std::string RReporter::all() const
{
    std::string text;
    for (const std::string& e : errors)
        text += e + "\n";
    return text;
}

RWorld::RWorld(const char* text, const char* fileName) : scene(new SnScene)
{
    scene->AddRef();
    parser.reporter = &reporter;
    parser.fileName = fileName;
    parser.setString(text, false);
    parser.scene = scene;
    parser.pushNameSpace(scene->getNameSpace());
    ok = root.readValueList(&parser, -1);
    parser.popNameSpace();
    // The parser is a member and outlives the reading, so it is left without a scene pointer.
    parser.scene = nullptr;
}

RWorld::~RWorld()
{
    // The nodes are let go before the reference to the scene that holds their names.
    root.deleteAll();
    scene->Release();
}

SnNode* RWorld::def(const char* name) const
{
    return scene->getNameSpace()->findNode(GName(name));
}
