#include "resources/UrlFile.h"

#include "StreamTestUtil.h"
#include "resources/GFile.h"

#include <gtest/gtest.h>

namespace {

// A url file with the given text, read into a fresh request.
struct UrlFileRead {
    UrlFileRead(const std::string& text, const char* request = nullptr)
    {
        WriteFile(dir / "w.url", text);
        if (request)
            file.Set(request);
        answer = ReadUrlFile(file, (dir / "w.url").c_str());
    }
    TempDir dir;
    GFile file;
    int answer = 0;
};

}  // namespace

TEST(UrlFile, UrlLineMakesTheRequest)
{
    UrlFileRead r("url\thttp://h/w.wrl\nend\n");
    EXPECT_EQ(1, r.answer);
    EXPECT_STREQ("http://h/w.wrl", r.file.url.c_str());
    EXPECT_EQ(kFileSetUp, r.file.state);
}

TEST(UrlFile, ValuesKeepSpacesButNotTheTabsBeforeThem)
{
    struct Case {
        const char* text;
        const char* title;
    };
    for (const Case& c :
         {Case {"title  My World\n", " My World"}, Case {"title\tMy World\n", "My World"},
          Case {"  \ttitle\t\t\tMy World\tignored\r\n", "My World"}, Case {"title\n", ""},
          Case {"title\t\n", ""}, Case {"Title\tx\n", ""}}) {
        UrlFileRead r(c.text);
        EXPECT_EQ(-1, r.answer);  // neither url nor file
        EXPECT_STREQ(c.title, r.file.title.c_str()) << c.text;
    }
}

TEST(UrlFile, FileLineStandsForTheRequest)
{
    // Without a URL the named file is taken whether it exists or not.
    UrlFileRead alone("file\t/Users/me/a.wrl\n");
    EXPECT_EQ(1, alone.answer);
    EXPECT_STREQ("/Users/me/a.wrl", alone.file.localFile.c_str());
    EXPECT_EQ(kLocalNamed, alone.file.localClass);

    // After a url line only an existing file counts.
    UrlFileRead missing("url\thttp://h/w.wrl\nfile\t/nonexistent/orvane/a.wrl\n");
    EXPECT_EQ(1, missing.answer);
    EXPECT_STRNE("/nonexistent/orvane/a.wrl", missing.file.localFile.c_str());

    TempDir dir;
    WriteFile(dir / "copy.wrl", "#VRML V2.0 utf8\n");
    UrlFileRead present("url\thttp://h/w.wrl\nfile\t" + (dir / "copy.wrl") + "\n");
    EXPECT_EQ(1, present.answer);
    EXPECT_EQ(dir / "copy.wrl", present.file.localFile.c_str());
    EXPECT_TRUE(present.file.localReady);
}

TEST(UrlFile, MetadataAndTheEndLine)
{
    UrlFileRead r("contentType\tmodel/vrml\nsize\t1234\nlastModified\t1700000000000000\n"
                  "expires\tsoon\ntime\t5\nunknown\tx\nURL\thttp://ignored/\nend\n"
                  "url\thttp://h/after.wrl\n");
    EXPECT_EQ(-1, r.answer);  // the url after "end" is never read
    EXPECT_TRUE(r.file.url.isEmpty());
    EXPECT_STREQ("model/vrml", r.file.mimeType.c_str());
    EXPECT_EQ(1234, r.file.size);
    EXPECT_EQ(1700000000000000, r.file.lastModified.epochMicroseconds());
    EXPECT_EQ(0, r.file.expires.epochMicroseconds());
}

TEST(UrlFile, EmptyMissingAndLongLines)
{
    EXPECT_EQ(-1, UrlFileRead("").answer);
    GFile file;
    EXPECT_EQ(-1, ReadUrlFile(file, "/nonexistent/orvane/w.url"));
    EXPECT_EQ(-1, ReadUrlFile(file, nullptr));

    // A line holds at most 259 characters; the rest is read as a line of its own.
    UrlFileRead r("title\t" + std::string(300, 'A') + "\n");
    EXPECT_EQ(253, r.file.title.getLength());
}
