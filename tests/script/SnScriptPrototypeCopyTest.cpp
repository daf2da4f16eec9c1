// A Script in a PROTO body: each instance's copy takes the body Script's DEF name and shares its
// compiled functions instead of compiling the text again.

#include <gtest/gtest.h>

#include "render/GTraversal.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnProtoInstance.h"
#include "script/SnScript.h"
#include "script/VsParseTree.h"
#include "support/WorldText.h"

TEST(SnScriptPrototypeCopy, EachInstanceSharesTheBodyScriptsProgramAndName)
{
    worldtext::World world;
    ASSERT_EQ(world.readText("#VRML V2.0 utf8\n"
                             "PROTO P [ field SFFloat speed 1 ] {\n"
                             "  DEF Mover Script {\n"
                             "    field SFFloat s IS speed\n"
                             "    eventIn SFBool go\n"
                             "    url \"vrmlscript: function go(v) { s = 2; }\"\n"
                             "  }\n"
                             "}\n"
                             "DEF A P { speed 3 }\n"
                             "DEF B P { speed 4 }\n"),
              0)
        << world.reporter.all();
    ASSERT_EQ(world.scene->getProtos().getNum(), 1);
    auto* proto = static_cast<SnProto*>(world.scene->getProtos().get1(0));
    auto* body = dynamic_cast<SnScript*>(proto->getFirstNode());
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->getProgram(), nullptr);
    ASSERT_EQ(body->getProgram()->getFunctionCount(), 1);

    const struct {
        const char* instance;
        const char* speed;
    } cases[] = {{"A", "3"}, {"B", "4"}};
    for (const auto& c : cases) {
        auto* instance = dynamic_cast<SnProtoInstance*>(world.def(c.instance));
        ASSERT_NE(instance, nullptr) << c.instance;
        GTraversal t;
        ASSERT_EQ(instance->Instance(t), 1) << c.instance;
        auto* copy = dynamic_cast<SnScript*>(instance->getNodes().get1(0));
        ASSERT_NE(copy, nullptr) << c.instance;
        EXPECT_NE(copy, body);
        EXPECT_STREQ(copy->getName().getString(), "Mover") << c.instance;
        // Ready to run without a traversal, on a program of its own whose functions are the
        // body's: the text was compiled once.
        EXPECT_EQ(copy->getScriptState(), SnScript::scriptParsed) << c.instance;
        ASSERT_NE(copy->getProgram(), nullptr) << c.instance;
        EXPECT_NE(copy->getProgram(), body->getProgram());
        ASSERT_EQ(copy->getProgram()->getFunctionCount(), 1);
        EXPECT_EQ(copy->getProgram()->getFunction(0), body->getProgram()->getFunction(0));
        GString value;
        copy->getField("s")->get(value);
        EXPECT_STREQ(value.getString(), c.speed) << c.instance;
    }
}
