#include "app/CConsole.h"

#include <wx/intl.h>

namespace {
constexpr int kConsoleWidth = 500;
constexpr int kConsoleHeight = 300;
}  // namespace

CConsole::CConsole(wxWindow* parent, wxWindowID id)
    : CConsoleBase(parent, id, _("Orvane Console"), wxDefaultPosition,
                   wxSize(kConsoleWidth, kConsoleHeight), wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL,
                   "Orvane_Console")
{
}

void CConsole::MakeShown(bool show)
{
    if (!show)
        Hide();
}

void CConsole::mCReporterDerived::Show(bool show, bool)
{
    if (!show && mpOwnerConsole)
        mpOwnerConsole->Hide();
}

bool CConsole::mCReporterDerived::IsShown()
{
    return mpOwnerConsole && mpOwnerConsole->IsShown();
}
