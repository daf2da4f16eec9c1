/*
 * Plays media through a wxMediaCtrl, converting between the interface's seconds and the control's
 * milliseconds and mapping the control's states to the interface's own. The constructor creates
 * the control and binds its events to a separate handler object, which lives as long as the
 * player. The handler prints a line for each event and passes only the end of playback on to the
 * registered receiver. Other calls go straight to the control.
 */
#include "app/CSoundPlayer.h"

#include <cstdio>

#include <gst/gst.h>
#include <wx/mediactrl.h>

namespace {
constexpr double kMsPerSecond = 1000.0;
}  // namespace

bool CSoundPlayer::IsMediaFrameworkAvailable()
{
    // Evaluated on the first call and kept for the life of the process, so a framework installed
    // later is not noticed until a restart.
    static const bool available = [] {
        // Unlike gst_init, this form answers false instead of ending the program when
        // initialization fails.
        if (!gst_init_check(nullptr, nullptr, nullptr))
            return false;
        GstElementFactory* player = gst_element_factory_find("playbin");
        if (!player)
            return false;
        // The lookup returns a reference that the caller must drop; no player element is created
        // by it.
        gst_object_unref(player);
        return true;
    }();
    return available;
}

// The parent window deletes its child windows, so the player has to be released before the parent
// goes, or its destructor would use a dead control.
CSoundPlayer::CSoundPlayer(wxWindow* parent) : mpParent(parent)
{
    mpMediaCtrl = new wxMediaCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  0, wxEmptyString, wxDefaultValidator, "mediaCtrl");
    mpEventHandler = new CSoundPlayer_EventHandler(this);
    using H = CSoundPlayer_EventHandler;
    mpMediaCtrl->Bind(wxEVT_MEDIA_FINISHED, &H::OnFinished, mpEventHandler);
    mpMediaCtrl->Bind(wxEVT_MEDIA_LOADED, &H::OnLoaded, mpEventHandler);
    mpMediaCtrl->Bind(wxEVT_MEDIA_STOP, &H::OnStop, mpEventHandler);
    mpMediaCtrl->Bind(wxEVT_MEDIA_PLAY, &H::OnPlay, mpEventHandler);
    mpMediaCtrl->Bind(wxEVT_MEDIA_PAUSE, &H::OnPause, mpEventHandler);
    mpMediaCtrl->Bind(wxEVT_MEDIA_STATECHANGED, &H::OnStateChanged, mpEventHandler);
}

CSoundPlayer::~CSoundPlayer()
{
    // Destroying the control unbinds its handlers before the handler goes.
    mpMediaCtrl->Destroy();
    delete mpEventHandler;
}

bool CSoundPlayer::Load(const char* url)
{
    return mpMediaCtrl->Load(wxString::FromUTF8(url ? url : ""));
}

bool CSoundPlayer::Play()
{
    return mpMediaCtrl->Play();
}

bool CSoundPlayer::Stop()
{
    return mpMediaCtrl->Stop();
}

bool CSoundPlayer::Pause()
{
    return mpMediaCtrl->Pause();
}

// Answers the new position in seconds. An unknown origin moves nothing and answers 0.
double CSoundPlayer::Seek(double seconds, tSeekFrom from)
{
    wxSeekMode mode;
    switch (from) {
    case kSeekFromStart:
        mode = wxFromStart;
        break;
    case kSeekFromCurrent:
        mode = wxFromCurrent;
        break;
    case kSeekFromEnd:
        mode = wxFromEnd;
        break;
    default:
        return 0;
    }
    // Adding 0.5 before the cut rounds times from zero up to the nearest millisecond: 1.2346 s
    // gives 1235.1, hence 1235.
    const auto ms = static_cast<wxFileOffset>(seconds * kMsPerSecond + 0.5);
    return double(mpMediaCtrl->Seek(ms, mode)) / kMsPerSecond;
}

double CSoundPlayer::get_Volume()
{
    return mpMediaCtrl->GetVolume();
}

bool CSoundPlayer::set_Volume(double volume)
{
    return mpMediaCtrl->SetVolume(volume);
}

double CSoundPlayer::get_Duration()
{
    return double(mpMediaCtrl->Length()) / kMsPerSecond;
}

bool CSoundPlayer::set_Speed(double rate)
{
    return mpMediaCtrl->SetPlaybackRate(rate);
}

double CSoundPlayer::get_Speed()
{
    return mpMediaCtrl->GetPlaybackRate();
}

double CSoundPlayer::get_Pos()
{
    return double(mpMediaCtrl->Tell()) / kMsPerSecond;
}

// Every state other than paused and playing counts as stopped.
int CSoundPlayer::get_State()
{
    switch (mpMediaCtrl->GetState()) {
    case wxMEDIASTATE_PAUSED:
        return kStatePaused;
    case wxMEDIASTATE_PLAYING:
        return kStatePlaying;
    default:
        return kStateStopped;
    }
}

void CSoundPlayer_EventHandler::OnFinished(wxMediaEvent&)
{
    std::puts("Sound: evt Media Finished.");
    // The receiver is optional and not owned: it must be unset through SetEventReceiver before it
    // is destroyed.
    if (mpReceiver)
        mpReceiver->OnFinished();
}

void CSoundPlayer_EventHandler::OnLoaded(wxMediaEvent&)
{
    std::puts("Sound: evt Media Loaded.");
}

void CSoundPlayer_EventHandler::OnStop(wxMediaEvent&)
{
    std::puts("Sound: evt Media Stopped.");
}

void CSoundPlayer_EventHandler::OnPlay(wxMediaEvent&)
{
    std::puts("Sound: evt Media Playing.");
}

void CSoundPlayer_EventHandler::OnPause(wxMediaEvent&)
{
    std::puts("Sound: evt Media Paused.");
}

void CSoundPlayer_EventHandler::OnStateChanged(wxMediaEvent&)
{
    std::puts("Sound: evt Media State changed.");
}
