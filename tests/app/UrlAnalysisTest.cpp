// URL kinds, image URLs taken apart, and what may be handed to the desktop.

#include <gtest/gtest.h>

#include "app/CDesktopOpener.h"
#include "app/UrlAnalysis.h"

// Checks by tables how a URL is sorted into a kind and how an image URL is split into its files
// and mode, then which links may be passed to the desktop's xdg-open and in what form.
TEST(AnalyzeUrl, KindTable)
{
    const struct {
        const char* url;
        int kind;
    } cases[] = {
        {"image:photo.jpg", kUrlImage},
        {"stereoimage:l.jpg;r.jpg", kUrlStereoImage},
        {"IMAGE:photo.jpg", kUrlOther},  // case-sensitive: the file road
        {"http://host/page.html", kUrlPage},
        {"page.htm", kUrlPage},
        {"world.wrl?x=a.htm", kUrlPage},  // the search does not stop at '?'
        {"movie.mp4", kUrlStream},
        {"a.trif", kUrlStream},
        {"world.wrl", kUrlOther},
        {"", kUrlOther},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, AnalyzeUrl(GString(c.url))) << c.url;
}

TEST(SplitImageUrl, ImagesModesAndParameters)
{
    // Without a type parameter the mode is MONO for image: and LEFT-RIGHT for stereoimage:, even
    // when only one file is named. The type is found after another parameter and a blank as well,
    // as the last row shows.
    const struct {
        const char* url;
        const char *left, *right, *mode;
    } cases[] = {
        {"image:photo.jpg", "photo.jpg", "", "MONO"},
        {"stereoimage:l.jpg;r.jpg", "l.jpg", "r.jpg", "LEFT-RIGHT"},
        {"stereoimage:l.jpg;r.jpg&type=SPLIT-VERTICAL,aspect=2", "l.jpg", "r.jpg",
         "SPLIT-VERTICAL"},
        {"stereoimage:left.jpg;right.jpg&type=SPLIT-HORIZONTAL", "left.jpg", "right.jpg",
         "SPLIT-HORIZONTAL"},
        {"stereoimage:pair.jpg", "pair.jpg", "", "LEFT-RIGHT"},
        {"image:a.jpg& aspect=2, type=MONO-X", "a.jpg", "", "MONO-X"},
    };
    for (const auto& c : cases) {
        ImageUrl image;
        // A refused URL ends the test, since comparing the parts of an unfilled image would tell
        // nothing.
        ASSERT_TRUE(SplitImageUrl(c.url, image)) << c.url;
        EXPECT_STREQ(c.left, image.left.getString()) << c.url;
        EXPECT_STREQ(c.right, image.right.getString()) << c.url;
        EXPECT_STREQ(c.mode, image.mode.getString()) << c.url;
    }
    ImageUrl image;
    EXPECT_FALSE(SplitImageUrl("IMAGE:photo.jpg", image));
}

TEST(CDesktopOpener, OnlyWebFtpAndMailLinksMayLeaveTheBrowser)
{
    // An empty refusal text means the link may go out. The scheme is matched without regard to
    // case, as HTTPS shows.
    for (const char* url : {"http://host/page.html", "HTTPS://host/", "ftp://host/file.zip",
                            "mailto:someone@example.org"})
        EXPECT_EQ(CDesktopOpener::Refusal(url), "") << url;
    // A leading dash would make the text an option of the started program. The cast gives the null
    // pointer the same type as the literals, which the braced list needs.
    for (const char* url :
         {"javascript:alert(1)", "-x", "--help", "file:///bin/sh", "/bin/sh", "page.html",
          "data:text/html,x", "http://host/\nrm", "", (const char*)nullptr})
        EXPECT_NE(CDesktopOpener::Refusal(url), "") << (url ? url : "(null)");
    // The URL is an argument of its own after the program name, not part of a command line.
    const std::vector<std::string> expected = {"xdg-open", "http://host/"};
    EXPECT_EQ(CDesktopOpener::Arguments("http://host/"), expected);
    // The opener itself refuses what may not go out, whoever calls it.
    CDesktopOpener opener;
    EXPECT_FALSE(opener.Open("-x"));
}
