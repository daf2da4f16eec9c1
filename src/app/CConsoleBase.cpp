/*
 * Builds a frame with a tool bar above a text panel and routes its close event to a virtual
 * method. The event table calls _wxFB_On_Close, which forwards to On_Close, so a derived class
 * changes what closing does by overriding that one method. Child windows belong to their parents
 * and sizers to the window they are set on, so nothing is deleted here.
 */
#include "app/CConsoleBase.h"

#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

namespace {
constexpr int kConsoleFontPoints = 13;
constexpr int kLayoutBorder = 5;
}  // namespace

CConsoleBase::CConsoleBase(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& position, const wxSize& size, long style,
                           const wxString& name)
    : wxFrame(parent, id, title, position, size, style, name)
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);

    mpToolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxBORDER_STATIC);
    mpToolBar->Realize();
    // Proportion 0 keeps the bar at its own height; without a side flag such as wxALL, the border
    // adds no space.
    frameSizer->Add(mpToolBar, 0, wxEXPAND, kLayoutBorder);

    mpPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTAB_TRAVERSAL | wxSUNKEN_BORDER);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    // Read-only stops the user's typing, while text written from code still goes in.
    mpText = new wxRichTextCtrl(mpPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxRE_READONLY | wxTE_AUTO_URL | wxWANTS_CHARS | wxSUNKEN_BORDER |
                                    wxVSCROLL | wxHSCROLL);
    mpText->SetFont(wxFont(kConsoleFontPoints, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
                           wxFONTWEIGHT_NORMAL, false, "Andale Mono"));
    panelSizer->Add(mpText, 1, wxEXPAND, kLayoutBorder);
    mpPanel->SetSizer(panelSizer);
    mpPanel->Layout();
    panelSizer->Fit(mpPanel);

    frameSizer->Add(mpPanel, 1, wxEXPAND | wxALL, kLayoutBorder);
    SetSizer(frameSizer);
    Layout();
}

// clang-format off
wxBEGIN_EVENT_TABLE(CConsoleBase, wxFrame)
    EVT_CLOSE(CConsoleBase::_wxFB_On_Close)
wxEND_EVENT_TABLE()
    // clang-format on
