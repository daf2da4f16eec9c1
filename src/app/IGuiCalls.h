#pragma once
// IGuiCalls: the frame interface, the way the browser window writes into the main frame.

class wxString;

class IGuiCalls {
public:
    // Shows the text in the frame's status bar.
    virtual void SetStatusMessage(const wxString& text) = 0;
    // A notice that the world's title or URL changed.
    virtual void SetWorldTitleAndUrl(const wxString& title, const wxString& url) = 0;

protected:
    ~IGuiCalls() = default;
};
