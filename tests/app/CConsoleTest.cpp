/*
 * Checks that the console window, its log and its reporter agree, using real windows under an
 * owner frame that is not shown. One test follows a console through writing while hidden, showing,
 * closing and showing again; the other overfills the log. In both, the log's text is the reference
 * for what the window shows.
 */
#include <wx/frame.h>

#include "WindowTestSupport.h"
#include "app/CConsole.h"

using CConsoleTest = WindowTest;

TEST_F(CConsoleTest, ShowsWhatItKeepsAndClosingOnlyHidesIt)
{
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    auto* console = new CConsole(owner, wxID_ANY);
    EXPECT_FALSE(console->IsShown());
    EXPECT_FALSE(console->GetReporter()->IsShown());

    // Kept while hidden: errors and warnings also reach the terminal, the rest only the console.
    GReporter* reporter = console->GetReporter();
    testing::internal::CaptureStderr();
    reporter->Error("a fault in %s", "world.wrl");
    reporter->Warning("a warning");
    // The leading control byte does not reach the log, as the expected text below shows.
    reporter->Trace("\x02Loading scene %s", "world.wrl");
    reporter->Status("a status line");
    console->mfAppend("printed by the world", console->mBlack);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: a fault in world.wrl\nWarning: a warning\n");
    EXPECT_EQ(console->GetLog().Text(),
              "a fault in world.wrl\na warning\nLoading scene world.wrl\na status line\n"
              "printed by the world\n");
    // The log fills while the window is hidden, but its text control stays empty until it is
    // shown.
    EXPECT_EQ(console->GetShownText(), "");

    console->MakeShown(true);
    EXPECT_TRUE(console->IsShown());
    EXPECT_TRUE(reporter->IsShown());
    EXPECT_EQ(console->GetShownText(), wxString::FromUTF8(console->GetLog().Text()));
    // Lines that come while it is shown appear at once.
    console->mfAppend("one more", console->mBlack);
    EXPECT_TRUE(console->GetShownText().Contains("printed by the world\none more"))
        << console->GetShownText();

    // A close request hides the console and keeps it alive; the reporter's Show acts too.
    console->Close(false);
    EXPECT_FALSE(console->IsShown());
    EXPECT_FALSE(console->IsBeingDeleted());
    reporter->Show(true, false);
    EXPECT_TRUE(console->IsShown());
    console->MakeShown(false);
    EXPECT_FALSE(console->IsShown());
    // The console goes with its owner, since wxWidgets destroys child windows along with their
    // parent.
    owner->Destroy();
}

TEST_F(CConsoleTest, ALongRunKeepsTheNewestLinesInTheWindow)
{
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    auto* console = new CConsole(owner, wxID_ANY);
    console->MakeShown(true);
    const size_t limit = CConsoleLog::kDefaultMaxLines;
    for (size_t i = 0; i < 2 * limit; ++i)
        console->GetLog().Append(CConsoleLog::Kind::Print, ("line " + std::to_string(i)).c_str());
    // The lines went straight into the log and not through mfAppend, so the window is brought up
    // to date before its text is read.
    console->mfSyncText();
    const wxString shown = console->GetShownText();
    // Numbering starts at 0, so the last of 2 * limit lines is 2 * limit - 1.
    EXPECT_TRUE(shown.Contains(wxString::Format("line %zu\n", 2 * limit - 1)));
    EXPECT_FALSE(shown.Contains("line 0\n"));
    EXPECT_EQ(shown, wxString::FromUTF8(console->GetLog().Text()));
    owner->Destroy();
}
