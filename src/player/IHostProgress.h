#pragma once
// IHostProgress: the host window's part in showing how a load goes: the phases of a load, the
// progress display switched on and off, and the notice of a scene that changed.

class GFile;

class IHostProgress {
public:
    // The load is in phase (counted from 0) of count phases.
    virtual void SetProgressPhase(int phase) = 0;
    virtual void SetNumProgressPhases(int count) = 0;
    // Shows or hides the host's progress display; whether it is shown.
    virtual void ShowProgress(bool on) = 0;
    virtual bool IsProgressEnabled() = 0;
    // A scene file changed under the player; the host's answer is passed on to the caller.
    virtual int OnSceneChanged(GFile* file, int code) = 0;

protected:
    ~IHostProgress() = default;
};
