/*
 * Passes mode strings and the world scene through plain field pointers, each tested for null
 * before use; they stay valid only while their nodes live, hence the counted reference to the
 * scene.
 */
#include "player/CCAD_UI.h"

#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFString.h"

CCAD_UI::CCAD_UI(SnScene* uiScene, SnSFString* modeIn, SnSFBool* answerField, SnSFString* modeOut,
                 SnSFNode* worldField)
    : scene(uiScene), modeInput(modeIn), answer(answerField), modeOutput(modeOut),
      worldScene(worldField)
{
}

CCAD_UI::~CCAD_UI() = default;

SnScene* CCAD_UI::GetScene(const CCAD_UI* holder)
{
    return holder ? holder->scene.get() : nullptr;
}

void CCAD_UI::SetWorldScene(SnScene* world)
{
    if (worldScene)
        worldScene->set(world, true);
}

bool CCAD_UI::SetMode(const GString& mode)
{
    if (!modeInput)
        return false;
    modeInput->setValue(mode);  // clears the default mark and notifies
    // Read after setValue, whose notification lets the scene update the answer first.
    return answer && answer->getValue();
}

GString CCAD_UI::GetMode() const
{
    return modeOutput ? modeOutput->getValue() : GString();
}
