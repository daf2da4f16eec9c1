#pragma once
// SnImageTextureMipmapLOD: the ImageTextureMipmapLOD node, an image texture whose "url" entries
// are levels of detail of one picture. On every drawing it chooses the level that the viewer's
// distance from "center" asks for (by "range", or spread over the camera's far distance without
// it) and loads levels one request at a time: one finer level per request going up, straight to
// the wanted level going down. The texture shows the last level loaded; a level that fails
// leaves it so, and a failed first level gives up. A "range" that does not
// decrease leaves levels that no distance reaches: it is reported once per value.

#include "nodes/texture/SnImageTexture.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFVec.h"

class SnImageTextureMipmapLOD : public SnImageTexture {
    SN_NODE_DECLARE(SnImageTextureMipmapLOD);

public:
    SnImageTextureMipmapLOD();

    using SnTexture::Apply;
    using SnTexture::Define;
    // Chooses the wanted level and moves its request on; 0 with an empty "url".
    int Define(GglRenderTraversal& t) override;
    // Runs the level choice, then binds what is loaded.
    int Apply(GglRenderTraversal& t) override;
    // The level that the viewer's distance asks for, 0 to n - 1.
    int ChooseLevel(GglRenderTraversal& t, int n) const;
    // A new "range" is checked again at the next drawing.
    int OnFieldChanged(SnField* field) override;
    // The levels' load machine: 1 once the requested level is processed.
    int Load(GglRenderTraversal& t);

    int getLoadedLevel() const { return loadedLevel; }
    int getRequestedLevel() const { return requestedLevel; }

    SnSFVec3f center;
    SnMFFloat range;
    SnSFVec2f maxSize;
    SnSFVec2f size;
    SnSFFloat aspect;

protected:
    // Every level's texture is made with forced mipmaps, managed, without automatic mipmaps.
    int StartOptionBits() const override
    {
        return optionManaged | optionForceMipmap | optionNoAutoMipmap;
    }

private:
    class UrlLoad;

    // Reports thresholds that are not decreasing distances, once per value.
    void CheckRange(GglRenderTraversal& t);
    bool rangeChecked = false;
    int loadedLevel = -1;
    int requestedLevel = 0;
    int levelStep = 0;  // 0 first load or replacement, 1 one level finer, 2 coarser
};
