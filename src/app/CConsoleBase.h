#pragma once
// CConsoleBase: the layout of the console window: an empty tool bar over a panel holding one
// read-only rich text control. The close handler only lets the default handling go on.

#include <wx/frame.h>

class wxPanel;
class wxRichTextCtrl;
class wxToolBar;

class CConsoleBase : public wxFrame {
public:
    CConsoleBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                 const wxSize& size, long style, const wxString& name);

protected:
    virtual void On_Close(wxCloseEvent& event) { event.Skip(); }

    wxToolBar* mpToolBar = nullptr;
    wxPanel* mpPanel = nullptr;
    wxRichTextCtrl* mpText = nullptr;

private:
    void _wxFB_On_Close(wxCloseEvent& event) { On_Close(event); }
    wxDECLARE_EVENT_TABLE();
};
