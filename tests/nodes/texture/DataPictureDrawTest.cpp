// Pictures given in data: URLs, drawn through the player: each format the readers take draws as
// the same bytes in a file do, Base64 or percent-encoded, with and without the "stream" option,
// as the first or the last url entry; a picture that does not decode is said as a file's is.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/GHostWindow.h"
#include "media/ImageFixtures.h"
#include "player/GPlayer.h"
#include "render/GOpenglDeviceOffscreen.h"
#include "render/GglRenderState.h"
#include "support/HeldPlayer.h"
#include "support/HostWindowDouble.h"
#include "support/WarningLog.h"

// Named: the tests are built in batches, beside files with names of their own.
namespace data_picture_draw {

constexpr int kSize = 256;
// The view: from (0, 0, kDistance) down -z with the default 45 degree field of view.
constexpr double kDistance = 8;
// Every box sits in a grid under one moved, turned and scaled parent.
constexpr double kSpacing = 0.7;
constexpr int kColumns = 9;
constexpr int kRows = 9;
constexpr double kTurn = 0.2;
constexpr double kScale = 0.8;
constexpr double kShiftX = 0.3, kShiftY = -0.2;

using Rgba = std::array<uint8_t, 4>;

std::string Base64(const std::string& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = unsigned(uint8_t(bytes[i])) << 16 |
            unsigned(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = unsigned(uint8_t(bytes[i])) << 16;
        out += {digits[v >> 18], digits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v = unsigned(uint8_t(bytes[i])) << 16 | unsigned(uint8_t(bytes[i + 1])) << 8;
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
    }
    return out;
}

// Every byte but letters and digits written as %XX: the text is safe in a VRML string.
std::string PercentEncoded(const std::string& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = uint8_t(c);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
            out += c;
        else
            out += {'%', hex[b >> 4], hex[b & 15]};
    }
    return out;
}

std::vector<uint8_t> Repeat(int count, std::vector<uint8_t> pixel)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

// A 4 x 4 picture of one colour in a format, with the media type that names it.
struct Picture {
    const char* name;       // file name, by whose extension the file road knows the format
    const char* mediaType;  // of the data: URL
    fixtures::Bytes bytes;
    bool drawn;  // a reader takes it: the box shows its colour
};

std::vector<Picture> GreenPictures()
{
    fixtures::GifFrame frame;
    frame.width = frame.height = 4;
    frame.indices.assign(16, 1);
    fixtures::TargaSpec targa;
    targa.width = targa.height = 4;
    for (int i = 0; i < 16; ++i)
        targa.pixels += std::string("\0\xff\0", 3);  // blue, green, red
    fixtures::DdsSpec dds;
    dds.width = dds.height = 4;
    dds.pfFlags = 0x40;  // uncompressed RGB
    dds.fourCC = nullptr;
    dds.bits = 24;
    for (int i = 0; i < 16; ++i)
        dds.data += std::string("\0\xff\0", 3);
    // Only the start of a Windows bitmap: no reader here takes the format, from a file either.
    const fixtures::Bytes bmp = std::string("BM", 2) + std::string(52, '\0');
    return {
        {"green.png", "image/png", fixtures::PlainPng(4, 4, 0, 255, 0), true},
        {"green.jpg", "image/jpeg", fixtures::Jpeg(4, 4, 3, Repeat(16, {0, 255, 0})), true},
        {"green.gif", "image/gif", fixtures::Gif(4, 4, {0, 0, 0, 0, 255, 0}, {frame}), true},
        {"green.tga", "image/x-targa", fixtures::Targa(targa), true},
        {"green.ppm", "image/x-portable-pixmap", fixtures::Ppm(4, 4, Repeat(16, {0, 255, 0})),
         true},
        {"green.dds", "image/x-dds", fixtures::Dds(dds), true},
        {"green.bmp", "image/bmp", bmp, false},
    };
}

// The warnings and, apart, the errors of one test.
class Messages : public WarningLog {
public:
    int Error1(const char* text) override
    {
        errors.push_back(text ? text : "");
        return 0;
    }
    std::vector<std::string> errors;
};

class DataPictureDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        player = NewHeldPlayer(&host);
        player->SetRenderDeviceFactory([]() { return new GOpenglDeviceOffscreen(kSize, kSize); });
        rect.right = rect.bottom = kSize;
        ASSERT_EQ(0, player->Initialize(GHostWindow(), &rect, nullptr));
        gl = static_cast<GglRenderState*>(player->renderState);
        dir = std::make_unique<fixtures::TempDir>();
        dir->Write("red.png", fixtures::PlainPng(4, 4, 255, 0, 0));
    }
    void TearDown() override { EndHeldPlayer(player); }

    // Boxes (one texture each) at the grid's cells under the parent, then a bare Shape.
    void Load(const std::vector<std::string>& textures, const std::string& more = "")
    {
        std::vector<std::string> boxes;
        for (const std::string& texture : textures)
            boxes.push_back(Box(texture));
        LoadNodes(boxes, more);
    }
    // A box of the grid with a texture.
    static std::string Box(const std::string& texture)
    {
        return "Shape { appearance Appearance { texture " + texture +
            " } geometry Box { size 0.5 0.5 0.1 } }";
    }
    // Nodes at the grid's cells under the parent, then a bare Shape and the text of more.
    void LoadNodes(const std::vector<std::string>& nodes, const std::string& more = "")
    {
        std::string text = "#VRML V2.0 utf8\nViewpoint { position 0 0 " +
            std::to_string(kDistance) + " }\nTransform { translation " + std::to_string(kShiftX) +
            " " + std::to_string(kShiftY) + " 0 rotation 0 0 1 " + std::to_string(kTurn) +
            " scale " + std::to_string(kScale) + " " + std::to_string(kScale) + " 1 children [\n";
        for (size_t i = 0; i < nodes.size(); ++i) {
            const auto [x, y] = Cell(int(i));
            text += "Transform { translation " + std::to_string(x) + " " + std::to_string(y) +
                " 0 children " + nodes[i] + " }\n";
        }
        text += "] }\nTransform { translation " + std::to_string(BareX()) + " " +
            std::to_string(BareY()) + " 0 children Shape { geometry Box { size 0.4 0.4 0.1 } } }\n";
        const std::string path = dir->Write("world.wrl", text + more);
        ASSERT_EQ(0, player->LoadUrl(path.c_str()));
    }

    // Draws frames until no load is running or waiting (the workers get the time between).
    void Settle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        do {
            Frame();
            if (player->pendingLoadsLastFrame > 0)
                std::this_thread::yield();
        } while (player->pendingLoadsLastFrame > 0 && std::chrono::steady_clock::now() < deadline);
    }
    // A frame as the window draws it: culled from the second on.
    void Frame()
    {
        player->OnIdle();
        player->DrawScene(rect, GPlayer::kDrawNoSwap);
        player->world.firstFramePending = false;
    }

    // The cell of box i in the parent's space.
    static std::pair<double, double> Cell(int i)
    {
        return {(i % kColumns - (kColumns - 1) / 2.0) * kSpacing,
                ((kRows - 1) / 2.0 - i / kColumns) * kSpacing};
    }
    static double BareX() { return -2.9; }
    static double BareY() { return 2.9; }

    // The pixel at a point of the view plane z = 0.
    Rgba PixelAt(double x, double y)
    {
        const double half = kDistance * std::tan(0.785398 / 2);
        const int px = int(std::lround((x / half + 1) * kSize / 2));
        const int py = int(std::lround((y / half + 1) * kSize / 2));
        unsigned char v[4] = {0, 0, 0, 0};
        gl->glReadBuffer(GL_BACK);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, v);
        return {v[0], v[1], v[2], v[3]};
    }
    // The centre of box i, carried through the parent.
    Rgba BoxPixel(int i)
    {
        const auto [x, y] = Cell(i);
        const double c = std::cos(kTurn), s = std::sin(kTurn);
        return PixelAt(kShiftX + kScale * (c * x - s * y), kShiftY + kScale * (s * x + c * y));
    }
    Rgba BarePixel() { return PixelAt(BareX(), BareY()); }

    static bool Near(const Rgba& px, int r, int g, int b, int tolerance = 40)
    {
        return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
            std::abs(px[2] - b) <= tolerance;
    }
    static std::string Show(const Rgba& px)
    {
        return std::to_string(px[0]) + " " + std::to_string(px[1]) + " " + std::to_string(px[2]);
    }

    HostWindowDouble host;
    GPlayer* player = nullptr;
    GglRenderState* gl = nullptr;
    tagRECT rect;
    std::unique_ptr<fixtures::TempDir> dir;
};

// One world holds every case: each format as a file and as data: URLs in both encodings, with
// and without "stream", first entry (before a red picture) and last (after a missing file).
TEST_F(DataPictureDraw, EachFormatDrawsAsTheSameBytesInAFile)
{
    // What a box shows: its picture, the red picture after it, or no texture.
    enum Shows { kPicture, kNext, kNothing };
    struct Case {
        std::string label;
        std::string texture;
        Shows shows;
    };
    // Box 0's texture names a missing file: what a box whose texture gets no picture shows.
    std::vector<Case> cases = {
        {"no picture", "ImageTexture { url \"nothing-here.png\" }", kNothing}};
    int serial = 0;
    for (const Picture& p : GreenPictures()) {
        dir->Write(p.name, p.bytes);
        for (const bool stream : {false, true}) {
            const std::string option = stream ? " parameter \"stream\"" : "";
            cases.push_back({std::string(p.name) + (stream ? " file, stream" : " file"),
                             "ImageTexture { url \"" + std::string(p.name) + "\"" + option + " }",
                             p.drawn ? kPicture : kNothing});
            for (const bool base64 : {true, false})
                for (const bool first : {true, false}) {
                    // A parameter of its own keeps each URL from sharing another's picture.
                    const std::string url = std::string("\"data:") + p.mediaType +
                        ";case=" + std::to_string(++serial) +
                        (base64 ? ";base64," + Base64(p.bytes) : "," + PercentEncoded(p.bytes)) +
                        "\"";
                    const std::string list =
                        first ? "[ " + url + " \"red.png\" ]" : "[ \"missing.png\" " + url + " ]";
                    cases.push_back({std::string(p.name) + (base64 ? " base64" : " percent") +
                                         (stream ? ", stream" : "") +
                                         (first ? ", first" : ", last"),
                                     "ImageTexture { url " + list + option + " }",
                                     p.drawn     ? kPicture
                                         : first ? kNext
                                                 : kNothing});
                }
        }
    }
    // Without a picture's media type, or under another's, the bytes name the format.
    const fixtures::Bytes png = fixtures::PlainPng(4, 4, 0, 255, 0);
    const fixtures::Bytes jpeg = fixtures::Jpeg(4, 4, 3, Repeat(16, {0, 255, 0}));
    cases.push_back({"png without a media type",
                     "ImageTexture { url \"data:;base64," + Base64(png) + "\" }", kPicture});
    cases.push_back({"jpeg as image/png",
                     "ImageTexture { url \"data:image/png;base64," + Base64(jpeg) + "\" }",
                     kPicture});
    std::vector<std::string> textures;
    for (const Case& c : cases)
        textures.push_back(c.texture);
    ASSERT_LE(cases.size(), size_t(kColumns * kRows));
    Messages log;
    Load(textures);
    Settle();
    for (const int later : {0, 3}) {
        SCOPED_TRACE(later ? "a later frame" : "the first frame after loading");
        for (int i = 0; i < later; ++i)
            Frame();
        const Rgba nothing = BoxPixel(0);
        EXPECT_FALSE(Near(nothing, 0, 255, 0)) << Show(nothing);
        for (size_t i = 1; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].label);
            const Rgba px = BoxPixel(int(i));
            if (cases[i].shows == kPicture)
                EXPECT_TRUE(Near(px, 0, 255, 0)) << Show(px);
            else if (cases[i].shows == kNext)
                EXPECT_TRUE(Near(px, 255, 0, 0)) << Show(px);
            else
                EXPECT_TRUE(Near(px, nothing[0], nothing[1], nothing[2], 8)) << Show(px);
        }
        // Nothing bound is left on for the shape without an appearance.
        EXPECT_TRUE(Near(BarePixel(), 255, 255, 255, 8)) << Show(BarePixel());
    }
}

// A smaller texture size limit releases the textures beyond it, to be defined again within it:
// a data: picture is decoded again from its URL, as a file is read again.
TEST_F(DataPictureDraw, APictureReleasedForASmallerLimitIsDefinedAgain)
{
    const fixtures::Bytes green = fixtures::PlainPng(16, 16, 0, 255, 0);
    dir->Write("green.png", green);
    Messages log;
    Load({"ImageTexture { url \"green.png\" }",
          "ImageTexture { url \"data:image/png;base64," + Base64(green) + "\" }"});
    Settle();
    ASSERT_TRUE(Near(BoxPixel(0), 0, 255, 0)) << Show(BoxPixel(0));
    ASSERT_TRUE(Near(BoxPixel(1), 0, 255, 0)) << Show(BoxPixel(1));
    ASSERT_TRUE(player->SetOption("maxTextureSize", "8"));
    // Both are drawn without their pictures in the frame that finds them released.
    Settle();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(Near(BoxPixel(0), 0, 255, 0)) << "file: " << Show(BoxPixel(0));
    EXPECT_TRUE(Near(BoxPixel(1), 0, 255, 0)) << "data: " << Show(BoxPixel(1));
    EXPECT_EQ("", log.all());
}

// A picture cut short, as a data: URL and as a file: neither is drawn, and each is said the same
// way, the data: URL by its start, and counted alike.
TEST_F(DataPictureDraw, APictureThatDoesNotDecodeIsSaidAsAFilesIs)
{
    fixtures::PngSpec spec;
    spec.width = spec.height = 16;
    spec.colorType = 2;  // RGB
    for (int i = 0; i < 16 * 16 * 3; ++i)
        spec.rows.push_back(uint8_t(i * 37 % 251));  // little to compress
    const fixtures::Bytes whole = fixtures::Png(spec);
    const fixtures::Bytes cut = whole.substr(0, whole.size() / 2);
    dir->Write("cut.png", cut);
    const std::string dataUrl = "data:image/png;base64," + Base64(cut);
    ASSERT_GT(dataUrl.size(), 100u);
    struct Said {
        int pictureWarnings = 0;
        size_t errors = 0;
    };
    Said said[2];
    for (const bool data : {true, false}) {
        SCOPED_TRACE(data ? "data:" : "file");
        Messages log;
        const std::string entry = data ? dataUrl : "cut.png";
        Load({"ImageTexture { url \"nothing-here.png\" }",
              "ImageTexture { url \"" + entry + "\" }"});
        Settle();
        for (const int later : {0, 3}) {
            for (int i = 0; i < later; ++i)
                Frame();
            EXPECT_EQ(BoxPixel(0), BoxPixel(1)) << Show(BoxPixel(1));
            EXPECT_FALSE(Near(BoxPixel(1), 0, 255, 0)) << Show(BoxPixel(1));
        }
        const std::string named = data ? "\"" + dataUrl.substr(0, 80) + " ...\"" : "cut.png\"";
        said[data].pictureWarnings = log.count("Missing or bad image file ");
        EXPECT_EQ(1, log.count(named)) << log.all();
        said[data].errors = log.errors.size();
    }
    // The missing file says its own error in both worlds.
    EXPECT_EQ(said[false].errors, said[true].errors);
    EXPECT_EQ(said[false].pictureWarnings, said[true].pictureWarnings);
}

// A script's script that, when node's isLoaded first turns TRUE, sends value (of type) to node's
// event, by the routes after it.
std::string OnFirstLoad(const std::string& node, const std::string& type, const std::string& event,
                        const std::string& value)
{
    const std::string script = "S" + node;
    return "DEF " + script + " Script { eventIn SFBool loaded eventOut " + type +
        " out field SFBool done FALSE url \"vrmlscript: function loaded(v) { if (v && !done) "
        "{ done = true; out = " +
        value + "; } }\" }\nROUTE " + node + ".isLoaded TO " + script + ".loaded\nROUTE " + script +
        ".out TO " + node + "." + event + "\n";
}

// A texture's url changed or reloaded after a load resolves against the world, PROTO or Inline
// that holds the node, never against the folder (or data: URL) of the picture it loaded last.
// Each world names a decoy picture (red) where the loaded picture's folder would lead.
TEST_F(DataPictureDraw, ANewUrlResolvesAgainstTheWorldNotTheLastPicture)
{
    namespace fs = std::filesystem;
    for (const char* folder : {"sub", "in/tex"})
        fs::create_directories(fs::path(dir->Path()) / folder);
    const fixtures::Bytes green = fixtures::PlainPng(4, 4, 0, 255, 0);
    const fixtures::Bytes blue = fixtures::PlainPng(4, 4, 0, 0, 255);
    const fixtures::Bytes red = fixtures::PlainPng(4, 4, 255, 0, 0);
    auto gif = [](uint8_t r, uint8_t g, uint8_t b) {
        fixtures::GifFrame frame;
        frame.width = frame.height = 4;
        frame.indices.assign(16, 1);
        return fixtures::Gif(4, 4, {0, 0, 0, r, g, b}, {frame});
    };
    dir->Write("blue.png", blue);
    dir->Write("sub/green.png", green);
    dir->Write("sub/again.png", green);
    dir->Write("sub/blue.png", red);
    dir->Write("in/blue.png", blue);
    dir->Write("in/tex/green.png", green);
    dir->Write("in/tex/blue.png", red);
    dir->Write("blue.gif", gif(0, 0, 255));
    dir->Write("sub/green.gif", gif(0, 255, 0));
    dir->Write("sub/blue.gif", red);
    const std::string toBlue = "new MFString('blue.png')";
    // The Inline's world names its picture in a folder of its own, then a name beside itself.
    dir->Write("in/inner.wrl",
               "#VRML V2.0 utf8\n" + Box("DEF T ImageTexture { url \"tex/green.png\" }") + "\n" +
                   OnFirstLoad("T", "MFString", "set_url", toBlue));
    struct Case {
        const char* label;
        std::string node;
        std::string more;
        int r, g, b;
    };
    const std::vector<Case> cases = {
        {"a subfolder, then a relative name", Box("DEF A ImageTexture { url \"sub/green.png\" }"),
         OnFirstLoad("A", "MFString", "set_url", toBlue), 0, 0, 255},
        {"unloaded and loaded again", Box("DEF B ImageTexture { url \"sub/again.png\" }"),
         OnFirstLoad("B", "SFBool", "set_unload", "true"), 0, 255, 0},
        {"a data: picture, then a file",
         Box("DEF C ImageTexture { url \"data:image/png;base64," + Base64(green) + "\" }"),
         OnFirstLoad("C", "MFString", "set_url", toBlue), 0, 0, 255},
        {"a relative name in an Inline's world", "Inline { url \"in/inner.wrl\" }", "", 0, 0, 255},
        {"a movie in a subfolder, then a relative name",
         Box("DEF M MovieTexture { url \"sub/green.gif\" }"),
         OnFirstLoad("M", "MFString", "set_url", "new MFString('blue.gif')"), 0, 0, 255},
    };
    std::vector<std::string> nodes = {Box("ImageTexture { url \"nothing-here.png\" }")};
    std::string more;
    for (const Case& c : cases) {
        nodes.push_back(c.node);
        more += c.more;
    }
    Messages log;
    LoadNodes(nodes, more);
    // The scripts' changes start new loads: settled after them too.
    for (int round = 0; round < 4; ++round)
        Settle();
    for (const int later : {0, 3}) {
        SCOPED_TRACE(later ? "a later frame" : "the first frame after loading");
        for (int i = 0; i < later; ++i)
            Frame();
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].label);
            const Rgba px = BoxPixel(int(i + 1));
            EXPECT_TRUE(Near(px, cases[i].r, cases[i].g, cases[i].b)) << Show(px);
        }
        EXPECT_TRUE(Near(BarePixel(), 255, 255, 255, 8)) << Show(BarePixel());
    }
    // Only the missing file of box 0 is asked for in vain.
    std::string errors;
    for (const std::string& e : log.errors)
        errors += e;
    EXPECT_EQ(std::string::npos, errors.find("sub/sub/")) << errors;
    EXPECT_EQ(std::string::npos, (errors + log.all()).find("data:image/blue")) << log.all();
    EXPECT_EQ(1, log.count("Missing or bad image file ")) << log.all();
}

// Binary PPM and DDS pictures carry marks of their own: without a media type, or under the
// generic one, a data: URL of either is drawn as its file is, and so is a DDS picture under its
// registered type.
TEST_F(DataPictureDraw, PpmAndDdsPicturesAreKnownByTheirFirstBytes)
{
    fixtures::DdsSpec spec;
    spec.width = spec.height = 4;
    spec.pfFlags = 0x40;  // uncompressed RGB
    spec.fourCC = nullptr;
    spec.bits = 24;
    for (int i = 0; i < 16; ++i)
        spec.data += std::string("\0\xff\0", 3);
    const fixtures::Bytes dds = fixtures::Dds(spec);
    const fixtures::Bytes ppm = fixtures::Ppm(4, 4, Repeat(16, {0, 255, 0}));
    dir->Write("green.dds", dds);
    dir->Write("green.ppm", ppm);
    struct Case {
        std::string label;
        std::string url;
    };
    std::vector<Case> cases = {{"ppm file", "green.ppm"}, {"dds file", "green.dds"}};
    int serial = 0;
    for (const auto& [name, bytes] : {std::pair<std::string, fixtures::Bytes>("ppm", ppm),
                                      std::pair<std::string, fixtures::Bytes>("dds", dds)}) {
        std::vector<std::string> types = {"", "application/octet-stream"};
        if (name == "dds")
            types.push_back("image/vnd.ms-dds");
        for (const std::string& type : types)
            for (const bool base64 : {true, false}) {
                // A parameter of its own keeps each URL from sharing another's picture.
                const std::string params = type + ";case=" + std::to_string(++serial);
                cases.push_back(
                    {name + " as \"" + type + "\"" + (base64 ? " base64" : " percent"),
                     "data:" + params +
                         (base64 ? ";base64," + Base64(bytes) : "," + PercentEncoded(bytes))});
            }
    }
    std::vector<std::string> textures = {"ImageTexture { url \"nothing-here.png\" }"};
    for (const Case& c : cases)
        textures.push_back("ImageTexture { url \"" + c.url + "\" }");
    Messages log;
    Load(textures);
    Settle();
    for (const int later : {0, 3}) {
        SCOPED_TRACE(later ? "a later frame" : "the first frame after loading");
        for (int i = 0; i < later; ++i)
            Frame();
        EXPECT_FALSE(Near(BoxPixel(0), 0, 255, 0)) << Show(BoxPixel(0));
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].label);
            EXPECT_TRUE(Near(BoxPixel(int(i + 1)), 0, 255, 0)) << Show(BoxPixel(int(i + 1)));
        }
        EXPECT_TRUE(Near(BarePixel(), 255, 255, 255, 8)) << Show(BarePixel());
    }
    EXPECT_EQ(1, log.count("Missing or bad image file ")) << log.all();
}

}  // namespace data_picture_draw
