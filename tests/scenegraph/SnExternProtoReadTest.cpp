// EXTERNPROTO declarations read from the classic encoding.

#include <gtest/gtest.h>

#include "ReadTestNodes.h"
#include "scenegraph/SnExternProto.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnProtoInstance.h"

namespace {

SnExternProto* firstExtern(const RWorld& w)
{
    // The count is checked before entry 0 is fetched. Only the first declaration is looked at, so
    // a PROTO in front of an EXTERNPROTO gives null.
    if (w.scene->getProtos().getNum() == 0)
        return nullptr;
    SnNode* node = w.scene->getProtos().get1(0);
    return node && node->IsA(SnExternProto::info) ? static_cast<SnExternProto*>(node) : nullptr;
}

TEST(SnExternProtoRead, InterfaceAndUrlsAreReadAndInstancesTakeTheInterface)
{
    RWorld w("EXTERNPROTO Lamp [ exposedField SFInt32 n eventIn SFBool on field SFString label ]\n"
             "  [ \"missing.wrl#Lamp\" \"lib.wrl#Lamp\" ]\n"
             "DEF A Lamp { n 3 label \"x\" }\n"
             "Pair { count 1 }\n");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
    SnExternProto* proto = firstExtern(w);
    ASSERT_NE(proto, nullptr);
    EXPECT_STREQ(proto->GetType(), "Lamp");
    EXPECT_EQ(proto->getName(), GName("Lamp"));
    ASSERT_EQ(proto->url.getNum(), 2);
    EXPECT_STREQ(proto->url[0].getString(), "missing.wrl#Lamp");
    EXPECT_STREQ(proto->url[1].getString(), "lib.wrl#Lamp");
    // The declaration has an interface but no body of its own; nodes would have to come from a
    // loaded file.
    EXPECT_EQ(proto->getBody().getNum(), 0);

    SnFieldData& face = proto->getInterface();
    // Entries keep the order of the declaration: n, on, label.
    ASSERT_EQ(face.getNumFields(), 3);
    EXPECT_EQ(face.getEntry(0)->kind, SnFieldKindExposedField);
    EXPECT_EQ(face.getEntry(1)->kind, SnFieldKindEventIn);
    EXPECT_EQ(face.getEntry(2)->kind, SnFieldKindField);

    // An instance made before anything is loaded carries the declared fields and its values.
    SnNode* a = w.def("A");
    ASSERT_TRUE(a && a->IsA(SnProtoInstance::info));
    auto* instance = static_cast<SnProtoInstance*>(a);
    EXPECT_EQ(instance->getDeclaration(), proto);
    EXPECT_STREQ(instance->GetType(), "Lamp");
    auto* n = static_cast<SnSFInt32*>(instance->getField("n"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getValue(), 3);
    // Nothing loads without a traversal that may load.
    EXPECT_EQ(proto->getProto(), nullptr);
    EXPECT_EQ(proto->getFirstNode(), nullptr);
}

TEST(SnExternProtoRead, TheUrlsResolveAgainstTheDeclaringScene)
{
    // RWorld reads its text in the constructor, before a base URL could be set. An empty world
    // therefore supplies the scene, and a second parser reads the declaration once the base is in
    // place.
    RWorld w("");
    w.scene->SetBaseUrl("http://example.invalid/worlds/");
    RParser parser;
    parser.reporter = &w.reporter;
    parser.setString("EXTERNPROTO E [ ] \"e.wrl\"\n", false);
    parser.scene = w.scene;
    parser.pushNameSpace(w.scene->getNameSpace());
    SnMFNode root;
    ASSERT_TRUE(root.readValueList(&parser, -1)) << w.reporter.all();
    parser.popNameSpace();
    SnExternProto* proto = firstExtern(w);
    ASSERT_NE(proto, nullptr);
    // The base is kept beside the URL, which stays as it was written: "e.wrl" is not joined with
    // the folder at this point.
    EXPECT_STREQ(proto->getBaseUrl().getString(), "http://example.invalid/worlds/");
    ASSERT_EQ(proto->url.getNum(), 1);
    EXPECT_STREQ(proto->url[0].getString(), "e.wrl");
}

TEST(SnExternProtoRead, MistakesAreReported)
{
    struct Case {
        const char* text;
        const char* message;
        bool registered;
    };
    // The last column tells whether a declaration remains in the scene. An empty message accepts
    // any error, as for the field that gives a value, which an EXTERNPROTO interface may not do.
    // The duplicate is only a warning, so there the declaration stays registered.
    const Case cases[] = {
        {"EXTERNPROTO", "EXTERNPROTO name expected", false},
        {"EXTERNPROTO E { }", "Bad interface specifications for PROTO E", false},
        {"EXTERNPROTO E [ field SFInt32 a 1 ] \"e.wrl\"", "", false},
        {"EXTERNPROTO E [ field SFInt32 a ]", "EXTERNPROTO E: URL list expected", false},
        {"EXTERNPROTO E [ ] \"a.wrl\" EXTERNPROTO E [ ] \"b.wrl\"",
         "Warning: duplicate EXTERNPROTO in context E", true},
    };
    for (const Case& c : cases) {
        RWorld w(c.text);
        // The duplicate's warning is also expected in the error list, so this check holds for
        // every row.
        EXPECT_FALSE(w.reporter.errors.empty()) << c.text;
        if (*c.message) {
            EXPECT_TRUE(w.reporter.has(c.message)) << c.text << "\n" << w.reporter.all();
        }
        EXPECT_EQ(firstExtern(w) != nullptr, c.registered) << c.text;
    }
}

TEST(SnExternProtoRead, TheLaterOfTwoDeclarationsOfANameMakesTheInstances)
{
    RWorld w("EXTERNPROTO E [ ] \"a.wrl\"\n"
             "EXTERNPROTO E [ field SFInt32 k ] \"b.wrl\"\n"
             "DEF X E { k 2 }\n");
    // The second declaration doesn't replace the first; both stay in the list, in reading order.
    ASSERT_EQ(w.scene->getProtos().getNum(), 2);
    auto* x = static_cast<SnProtoInstance*>(w.def("X"));
    ASSERT_NE(x, nullptr);
    // Index 1 is the second declaration, the only one with the field k that X sets.
    EXPECT_EQ(x->getDeclaration(), w.scene->getProtos().get1(1));
}

TEST(SnExternProtoRead, ACopyKeepsTheUrlsAndTheirBase)
{
    RWorld w("EXTERNPROTO E [ exposedField SFInt32 k ] [ \"a.wrl#E\" \"b.wrl\" ]\n");
    SnExternProto* proto = firstExtern(w);
    ASSERT_NE(proto, nullptr);
    // A value set by hand shows that the copy takes over the base of the declaration and doesn't
    // work it out again from a scene.
    proto->setBaseUrl("/base/");
    SnNode* copy = proto->newInstance();
    ASSERT_TRUE(copy && copy->IsA(SnExternProto::info));
    // The test holds its own reference to the copy, which belongs to no scene, and gives it back
    // at the end.
    copy->AddRef();
    auto* e = static_cast<SnExternProto*>(copy);
    EXPECT_STREQ(e->GetType(), "E");
    EXPECT_EQ(e->getInterface().getNumFields(), 1);
    ASSERT_EQ(e->url.getNum(), 2);
    EXPECT_STREQ(e->url[1].getString(), "b.wrl");
    EXPECT_STREQ(e->getBaseUrl().getString(), "/base/");
    // Nothing has been loaded here, so this compares the state of two declarations that are still
    // untouched.
    EXPECT_EQ(e->getLoadState(), proto->getLoadState());
    copy->Release();
}

}  // namespace
