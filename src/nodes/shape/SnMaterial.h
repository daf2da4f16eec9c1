#pragma once
// SnMaterial: the Material node, the surface colours of the lighting model. Besides its fields it
// classifies itself for drawing: transparent, invisible, or emissive only (drawn unlit in its
// emissive colour).

#include <cstdint>

#include "base/math/Point3.h"
#include "render/GNodeRoles.h"
#include "render/GRenderTypes.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFNumber.h"

class SnMaterial : public SnAttribute, public GMaterialRole {
    SN_NODE_DECLARE(SnMaterial);

public:
    SnMaterial();

    // Adds transparent (and invisible from 0.999 on) to flags when transparency is above 0 and
    // answers true; else flags stay and the answer is false. force makes an opaque material
    // count as transparent (a global alpha is in use).
    bool getAlphaStatus(int& flags) const;
    bool getAlphaStatus(int& flags, bool force) const;
    // Every emissive component at least 0.99, or a black diffuse and specular colour. Cached
    // until a field changes.
    bool ComputeIsEmissiveColorOnly();
    void GetColor(Point3<float>& color) const { color = diffuseColor.getValue(); }
    // Loads the material into t's render state: unlit in one colour (flags unlit or given
    // colour, or an unlit render mode), else the full lit material; options carry the texture's
    // flags (2: its alpha keeps blending on). Answers flags with what the material added. An
    // invisible material sets nothing and answers transparent and invisible at once.
    int Apply(GglRenderTraversal& t, int flags, int options);
    void AddAlphaFlags(int& flags) const override { getAlphaStatus(flags); }
    int LoadForWalk(GglRenderTraversal& t, int flags) override;
    // Whether the render state's copy of the material is out of date.
    bool isChanged() const { return changedMark; }

    // Marks the fields that hold exactly their default value; answers 0.
    int checkForDefaultValues(int flags) override;
    int OnFieldChanged(SnField* field) override;
    int OnChanged() override;

    SnSFFloat ambientIntensity;
    SnSFColor diffuseColor;
    SnSFColor emissiveColor;
    SnSFFloat shininess;
    SnSFColor specularColor;
    SnSFFloat transparency;

private:
    int8_t emissiveOnly = -1;  // -1 not computed, 0 no, 1 yes
    bool changedMark = true;
    GMaterialHandle handle;  // the render state's object for this material
};
