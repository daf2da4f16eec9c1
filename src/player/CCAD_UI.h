#pragma once
// CCAD_UI: a user-interface scene beside the world, drawn, picked and run after it, and the mode
// strings through which scripts and that scene talk: a mode set by a script goes to the mode
// input field, the answer field answers it, and the mode output field holds the current mode.
// The world-scene field learns of every new world. Any of the four fields may be missing.

#include "base/GString.h"
#include "base/Ref.h"
#include "player/SnScene.h"

class SnSFBool;
class SnSFNode;
class SnSFString;

class CCAD_UI {
public:
    // The fields must belong to nodes of scene (which the holder keeps) or be null.
    CCAD_UI(SnScene* scene, SnSFString* modeInput, SnSFBool* answer, SnSFString* modeOutput,
            SnSFNode* worldScene);
    virtual ~CCAD_UI();
    CCAD_UI(const CCAD_UI&) = delete;
    CCAD_UI& operator=(const CCAD_UI&) = delete;

    void AddRef() { ++count; }
    void Release()
    {
        if (--count == 0)
            delete this;
    }

    // The user-interface scene of holder; null for a null holder or without a scene.
    static SnScene* GetScene(const CCAD_UI* holder);
    // The world-scene field takes scene (notified).
    void SetWorldScene(SnScene* scene);
    // The mode input takes mode (notified, so the scene reacts at once); answers the answer
    // field's value, false without it. Without a mode input nothing happens and false is
    // answered.
    bool SetMode(const GString& mode);
    // The mode output's text; empty without it.
    GString GetMode() const;

private:
    int count = 0;
    Ref<SnScene> scene;
    SnSFString* modeInput;
    SnSFBool* answer;
    SnSFString* modeOutput;
    SnSFNode* worldScene;
};
