// Node reading on deep, truncated and garbled input: errors are reported, nothing crashes.

#include <gtest/gtest.h>

#include <string>

#include "ReadTestNodes.h"

// Each test builds an RWorld from a text, which reads it at once, then looks at the messages its
// reporter gathered and the names still defined. Deep nesting must run into a fixed limit instead
// of the stack, and broken or cut-off text must end with a result or a message. A crash or an
// endless loop shows only as a test run that does not finish.
TEST(SnNodeReadRobustness, DeepNestingIsRefused)
{
    std::string text;
    // None of these levels is closed, so the limit has to stop the reading on the way down, long
    // before the end of input is met.
    for (int i = 0; i < 100000; i++)
        text += "Group { children [\n";
    RWorld w(text.c_str());
    EXPECT_TRUE(w.reporter.has("Nodes nested more than")) << w.reporter.all();
}

// Declarations nest through their bodies as nodes do: a deep chain of them, closed or not, alone
// or mixed with nodes, is refused before it runs the stack out.
TEST(SnNodeReadRobustness, DeepDeclarationNestingIsRefused)
{
    // The second case alternates declarations and nodes, and either limit may be met first. Its
    // message is therefore only the words that both limits share.
    const struct {
        const char* open;
        const char* close;
        const char* message;
    } cases[] = {
        {"PROTO P [] { ", " Group {} }", "Declarations nested more than"},
        {"PROTO P [] { Group { children [ ", " ] } }", "nested more than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        std::string text;
        for (int i = 0; i < 100000; i++)
            text += c.open;
        text += "Group {}";
        for (int i = 0; i < 100000; i++)
            text += c.close;
        text += " DEF After Group {}";
        RWorld w(text.c_str());
        EXPECT_TRUE(w.reporter.has(c.message)) << w.reporter.all().substr(0, 400);
    }
}

TEST(SnNodeReadRobustness, DeepButClosedNestingKeepsTheShallowPart)
{
    std::string text = "DEF Top Group { children [";
    // The limit lies below these 2000 levels. After is found only if the skipped inner part is
    // left with its brackets matched, so that the closing brackets of Top still end Top.
    for (int i = 0; i < 2000; i++)
        text += "Group { children [";
    for (int i = 0; i < 2000; i++)
        text += "] }";
    text += "] } DEF After Group {}";
    RWorld w(text.c_str());
    EXPECT_TRUE(w.reporter.has("Nodes nested more than"));
    EXPECT_NE(w.def("Top"), nullptr);
    EXPECT_NE(w.def("After"), nullptr);
}

TEST(SnNodeReadRobustness, BrokenSnippetsReportAndEnd)
{
    const char* snippets[] = {
        "DEF",
        "DEF A",
        "DEF A Group",
        "DEF A Group {",
        "Group { children [",
        "Group { children [ Group { children [ USE",
        "Group { children [ DEF X Transform { translation 1 2",
        "Group { children [ ] } }}}]]]",
        "Pair { left USE }",
        "Pair { left = }",
        "Pair { left = A. }",
        "Pair { left Pair { left Pair { right NULL } }",
        "Pair { text \"never closed }",
        "Pair { flag IS }",
        "ROUTE",
        "ROUTE A",
        "DEF A Pair {} ROUTE A.",
        "DEF A Pair {} ROUTE A.count_out TO",
        "DEF A Pair {} ROUTE A.count_out TO A.",
        "IMPORT",
        "EXPORT A",
        "META",
        "PROFILE",
        "PROFILE Core COMPONENT",
        "PROFILE Core COMPONENT Grouping:",
        "PROTO P [ field SFInt32 a 1 ] { Group {",
        "EXTERNPROTO E [ field SFInt32 a ]",
        "Script { field SFInt32",
        "Script { field SFInt32 x",
        "Script { eventIn }",
        "Group { children [ 1 2 3 ] }",
        "Group { children Group { children [ } ] }",
        "{ } ] [ , , }",
        "Frob { { { {",
        "Group { \"}\" }",
        "Group { children [ Group {} , , ] }",
        "\xff\xfe Group { \x01 }",
    };
    for (const char* s : snippets) {
        RWorld w(s);
        // Either the text read or something was reported; never both silent and failed.
        EXPECT_TRUE(w.ok || !w.reporter.errors.empty()) << s;
    }
}

TEST(SnNodeReadRobustness, TruncationsOfAWorld)
{
    const std::string world =
        "META \"title\" \"t\"\n"
        "DEF G Group { children [\n"
        "  DEF T Transform { translation 1 2 3 children [ DEF L Light { on FALSE } ] }\n"
        "  DEF S Switch { whichChoice 0 choice [ USE T DEF P Pair { left USE T count 3 } ] }\n"
        "  Script { url \"x\" field SFInt32 n 1 eventOut SFInt32 out }\n"
        "  ROUTE P.count_out TO P.set_count\n"
        "  MetadataSet { value [ MetadataString { value [ \"a\" \"b\" ] } ] }\n"
        "] }\n"
        "ROUTE P.count_out TO T.set_translation\n";
    // The bound is inclusive: n = 0 reads an empty text and n = world.size() the whole one, with
    // every cut inside a word, number or string between them.
    for (size_t n = 0; n <= world.size(); n++) {
        RWorld w(world.substr(0, n).c_str());
        w.scene->getNameSpace();
    }
    RWorld whole(world.c_str());
    // Even the uncut text has an error: its last line routes count_out to a translation, whose
    // type differs. The message shows that reading got as far as that last line.
    EXPECT_TRUE(whole.reporter.has("no eventIn of type")) << whole.reporter.all();
    EXPECT_NE(whole.def("P"), nullptr);
}
