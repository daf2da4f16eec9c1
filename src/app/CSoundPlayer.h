#pragma once
// CSoundPlayer: a sound or movie player on the GUI library's media control, made by the browser
// window on its hidden sound window.

#include <wx/event.h>

#include "app/CRefCountedObjectST.h"
#include "media/ISoundPlayer.h"

class wxMediaCtrl;
class wxMediaEvent;
class CSoundPlayer;

class CSoundPlayer_EventHandler : public wxEvtHandler {
public:
    explicit CSoundPlayer_EventHandler(CSoundPlayer* owner) : mpOwner(owner) { }
    void OnFinished(wxMediaEvent& event);
    void OnLoaded(wxMediaEvent& event);
    void OnStop(wxMediaEvent& event);
    void OnPlay(wxMediaEvent& event);
    void OnPause(wxMediaEvent& event);
    void OnStateChanged(wxMediaEvent& event);

    CSoundPlayer* mpOwner;
    ISoundPlayer::IEvents* mpReceiver = nullptr;
};

class CSoundPlayer : public ISoundPlayer, public CRefCountedObjectST {
public:
    explicit CSoundPlayer(wxWindow* parent);
    // Whether the platform's media framework can play files at all; without its player element
    // the media control would end the program when created.
    static bool IsMediaFrameworkAvailable();
    ~CSoundPlayer() override;

    void AddRef() override { CRefCountedObjectST::AddRef(); }
    int Release() override { return CRefCountedObjectST::Release(); }
    int GetNumRefs() override { return CRefCountedObjectST::GetNumRefs(); }
    bool Load(const char* url) override;
    bool Play() override;
    bool Stop() override;
    bool Pause() override;
    double Seek(double seconds, tSeekFrom from) override;
    double get_Volume() override;
    bool set_Volume(double volume) override;
    double get_Duration() override;
    bool set_Speed(double rate) override;
    double get_Speed() override;
    double get_Pos() override;
    int get_State() override;
    void SetEventReceiver(IEvents* receiver) override { mpEventHandler->mpReceiver = receiver; }

    wxMediaCtrl* GetMediaCtrl() const { return mpMediaCtrl; }

private:
    wxWindow* mpParent;
    wxMediaCtrl* mpMediaCtrl = nullptr;
    CSoundPlayer_EventHandler* mpEventHandler = nullptr;
};
