// Numbers written by every encoding read back as the same floats: random bit patterns, the
// extremes and small values the fixed format would round away.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LexerSource.h"
#include "XMLTestNodes.h"
#include "io/GioStringStream.h"
#include "io/GioTraversal.h"
#include "io/SnXMLSAXParser.h"
#include "player/SnScene.h"

namespace {

class NumberClassicParser : public SnTextParser {
public:
    SnNode* createInstance(const GName& typeName) override
    {
        return factory.createInstance(typeName);
    }
    XTestFactory factory;
};

std::vector<float> SampleFloats()
{
    std::vector<float> values = {0.0f,     -0.0f,   1.0f,       0.1f,         4e-8f,
                                 -4e-8f,   1e-30f,  123456.7f,  16777217.0f,  FLT_MAX,
                                 -FLT_MAX, FLT_MIN, -FLT_MIN,   FLT_TRUE_MIN, 3.4028e38f,
                                 1e-7f,    5e-8f,   0.00001234f};
    std::mt19937 random(46);
    while (values.size() < 300) {
        const uint32_t bits = random();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isfinite(f))
            values.push_back(f);
    }
    return values;
}

// Writes item in the encoding and reads it back; answers the item read, held by scene.
XItem* WriteAndRead(XItem* item, const char* format, SnScene* scene, std::string& text)
{
    auto* memory = new GioStringStream;
    GioTraversal writer(memory);
    writer.writeExternProtos = false;
    writer.SetOptions(format);
    const bool xml = writer.xmlEncoding;
    if (xml)
        writer.DoBeginScene();
    writer.Do(item);
    if (xml)
        writer.DoEndScene();
    text = memory->getText().getString();

    RecordingReporter reporter;
    if (xml) {
        XTestFactory factory;
        SnXMLSAXParser parser;
        parser.reporter = &reporter;
        parser.nodeFactory = &factory;
        EXPECT_EQ(parser.LoadString(text.data(), text.size(), scene), 0);
    } else {
        NumberClassicParser parser;
        parser.reporter = &reporter;
        parser.setString(text.c_str(), false);
        parser.scene = scene;
        parser.pushNameSpace(scene->getNameSpace());
        SnMFNode root;
        EXPECT_TRUE(root.readValueList(&parser, -1));
        parser.popNameSpace();
        parser.scene = nullptr;
        root.deleteAll();
    }
    EXPECT_TRUE(reporter.errors.empty()) << reporter.errors[0];
    return static_cast<XItem*>(scene->getNode(GName("N")));
}

}  // namespace

TEST(NumberRoundTrip, FloatsReadBackBitForBitInEveryEncoding)
{
    const std::vector<float> values = SampleFloats();
    for (const char* format :
         {"format=VRML97", "format=X3D-VRML", "format=X3D", "format=VRML97,format=MPEG-4"}) {
        for (size_t first = 0; first < values.size(); first += 3) {
            auto* item = new XItem;
            item->AddRef();
            item->setName(GName("N"));
            item->value.setValue(values[first]);
            std::vector<Point3<float>> points;
            for (size_t i = first; i + 2 < values.size() && i < first + 30; i += 3)
                points.emplace_back(values[i], values[i + 1], values[i + 2]);
            item->point.makeRoom((int)points.size(), false);
            for (size_t i = 0; i < points.size(); ++i)
                item->point.editValues().getData()[i] = points[i];
            item->point.setDefault(false);
            auto* scene = new SnScene;
            scene->AddRef();
            std::string text;
            XItem* back = WriteAndRead(item, format, scene, text);
            SCOPED_TRACE(std::string(format) + "\n" + text);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->value.getValue(), item->value.getValue());
            ASSERT_EQ(back->point.getNum(), item->point.getNum());
            for (int i = 0; i < item->point.getNum(); ++i)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(back->point[i][k], item->point[i][k]) << "point " << i;
            scene->Release();
            item->Release();
        }
    }
}

TEST(NumberRoundTrip, SmallValuesKeepTheFixedLayoutWhereItLosesNothing)
{
    auto* item = new XItem;
    item->AddRef();
    item->setName(GName("N"));
    item->point.makeRoom(1, false);
    item->point.editValues().getData()[0] = Point3<float>(0.5f, 4e-8f, 1.25f);
    item->point.setDefault(false);
    GString text;
    ASSERT_TRUE(GioTraversal::WriteString(item, kFormatVrml, nullptr, text));
    EXPECT_NE(std::string(text.getString()).find("0.5000000 4e-08 1.2500000"), std::string::npos)
        << text.getString();
    item->Release();
}
