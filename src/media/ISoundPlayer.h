#pragma once
// ISoundPlayer: the host's media player, through which the scene side plays a movie or sound
// file on the platform's media framework. Times are seconds; reference counted, count 0 when made.

class ISoundPlayer {
public:
    // Where a seek counts from.
    enum tSeekFrom { kSeekFromStart = 0, kSeekFromCurrent = 1, kSeekFromEnd = 2 };
    // Play states of get_State.
    enum { kStateStopped = 0, kStatePlaying = 1, kStatePaused = 2 };

    // The receiver of player notices; the third operation is called when playback finishes.
    class IEvents {
    public:
        virtual void Reserved0() { }
        virtual void Reserved1() { }
        virtual void OnFinished() = 0;

    protected:
        ~IEvents() = default;
    };

    virtual void AddRef() = 0;
    virtual int Release() = 0;
    virtual int GetNumRefs() = 0;
    virtual bool Load(const char* url) = 0;
    virtual bool Play() = 0;
    virtual bool Stop() = 0;
    virtual bool Pause() = 0;
    virtual double Seek(double seconds, tSeekFrom from) = 0;
    virtual double get_Volume() = 0;
    virtual bool set_Volume(double volume) = 0;
    virtual double get_Duration() = 0;
    virtual bool set_Speed(double rate) = 0;
    virtual double get_Speed() = 0;
    virtual double get_Pos() = 0;
    virtual int get_State() = 0;
    virtual void SetEventReceiver(IEvents* receiver) = 0;
    virtual ~ISoundPlayer() = default;
};
