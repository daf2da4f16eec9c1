/*
 * Binds a list of textures to successive texture units and sets up how each unit combines its
 * texture with the result so far. In Apply, each unit goes through the same steps: ParseStage
 * turns the mode text into a stage, the child texture is defined if needed and applied, then
 * SetEnvironment and SetMatrix write the unit's state. Parsed stages stay in stageList between
 * drawings and are parsed again when stagesDirty is set. With a single unit, or without an OpenGL
 * device, only entry 0 is applied. The traversals visit the child lists through visitLists.
 */
#include "nodes/texture/SnMultiTexture.h"

#include <algorithm>
#include <cstring>

#include "base/GReporter.h"
#include "base/IS.h"
#include "nodes/texture/SnBumpTransform.h"
#include "nodes/texture/SnTextureTransformNode.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnMultiTexture, SnTexture)

namespace {

// Operations above this one read a third argument.
constexpr uint32_t kLastTwoArgumentOp = 24;

// The operation words of mode strings; several words share a number.
const IS kTextureOpModes[] = {
    {1, "DISABLE"},
    {1, "OFF"},
    {2, "SELECTARG1"},
    {2, "REPLACE"},
    {2, "="},
    {2, "DECAL"},
    {3, "SELECTARG2"},
    {4, "MODULATE"},
    {4, "*"},
    {5, "MODULATE2X"},
    {5, "*2"},
    {6, "MODULATE4X"},
    {6, "*4"},
    {7, "ADD"},
    {7, "+"},
    {8, "ADDSIGNED"},
    {9, "ADDSIGNED2X"},
    {10, "SUBTRACT"},
    {10, "-"},
    {11, "ADDSMOOTH"},
    {12, "BLENDDIFFUSEALPHA"},
    {13, "BLENDTEXTUREALPHA"},
    {14, "BLENDFACTORALPHA"},
    {15, "BLENDTEXTUREALPHAPM"},
    {16, "BLENDCURRENTALPHA"},
    {17, "PREMODULATE"},
    {18, "MODULATEALPHA_ADDCOLOR"},
    {19, "MODULATECOLOR_ADDALPHA"},
    {20, "MODULATEINVALPHA_ADDCOLOR"},
    {21, "MODULATEINVCOLOR_ADDALPHA"},
    {22, "BUMPENVMAP"},
    {23, "BUMPENVMAPLUMINANCE"},
    {24, "DOTPRODUCT3"},
    {25, "MULTIPLYADD"},
    {26, "LERP"},
    {0, nullptr},
};

// Consumes prefix at the front of text.
bool Consume(const char*& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (std::strncmp(text, prefix, n) != 0)
        return false;
    // The pointer moves only on a match, so a caller can try one prefix after another on the same
    // text.
    text += n;
    return true;
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The entry's text, or null beyond the list.
const char* EntryOf(const SnMFString& list, unsigned i)
{
    return i < unsigned(list.getNum()) ? list[int(i)].c_str() : nullptr;
}

void SetThreeArgumentFlag(GFixedFunctionTextureStage& s)
{
    // LERP (26) and MULTIPLYADD (25) set the flag. It is never cleared here, so the stage must
    // start fresh before parsing.
    if (s.colorOp > kLastTwoArgumentOp || s.alphaOp > kLastTwoArgumentOp)
        s.flags |= GFixedFunctionTextureStage::threeArguments;
}

}  // namespace

SnMultiTexture::SnMultiTexture() : materialSpecular(true), alpha(1)
{
    color.editValue() = Point3<float>(1, 1, 1);
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("materialColor", materialColor, SnFieldKindExposedField);
    registration.field("materialAlpha", materialAlpha, SnFieldKindExposedField);
    registration.field("materialSpecular", materialSpecular, SnFieldKindExposedField);
    registration.field("transparent", transparent, SnFieldKindExposedField);
    registration.field("nomipmap", nomipmap, SnFieldKindExposedField);
    registration.field("mode", mode, SnFieldKindExposedField);
    registration.field("source", source, SnFieldKindExposedField);
    registration.field("function", function, SnFieldKindExposedField);
    registration.field("type", type, SnFieldKindExposedField);
    registration.field("texture", texture, SnFieldKindExposedField);
    registration.field("textureTransform", textureTransform, SnFieldKindExposedField);
    registration.field("bumpTransform", bumpTransform, SnFieldKindExposedField);
    registration.field("textureOp", textureOp, SnFieldKindExposedField);
    registration.field("color", color, SnFieldKindExposedField);
    registration.field("alpha", alpha, SnFieldKindExposedField);
    addMetadataField(registration);
    clearFlags(interfaceFixed);  // the X3D writer declares the fields with the node
}

// Null gives -1, and the callers take a negative number to mean that the word is no operation.
int SnMultiTexture::LookupOperation(const char* word)
{
    return word ? Lookup(kTextureOpModes, word) : -1;
}

// Strips one argument's prefixes from the front of text and leaves it at what follows. For
// argument 2 the source goes to second but the plain modifiers go to first:
// "DIFFUSE_COMPLEMENT_MODULATE" sets second to 0, adds D3DTA_COMPLEMENT to first and leaves
// "MODULATE". The order is fixed: in "COMPLEMENT_DIFFUSE_MODULATE" the source word is left for the
// next call and counts for the next argument.
void SnMultiTexture::LookupArg(const char*& text, int which, uint32_t& first, uint32_t& second)
{
    static const struct {
        const char* prefix;
        int value;  // -1: consumed, selects nothing
    } sources[] = {{"SPECULAR_", 4}, {"DIFFUSE_", 0}, {"FACTOR_", 3},   {"TEXTURE_", 2},
                   {"CURRENT_", 1},  {"TEMP_", -1},   {"CONSTANT_", -1}};
    for (const auto& s : sources) {
        if (Consume(text, s.prefix)) {
            // The source replaces the whole argument, modifier bits included, so modifiers can
            // only be added after it.
            if (s.value >= 0)
                second = uint32_t(s.value);
            break;
        }
    }
    if (Consume(text, "COMPLEMENT_"))
        (which == 2 ? first : second) |= D3DTA_COMPLEMENT;
    if (Consume(text, "ALPHAREPLICATE_"))
        (which == 2 ? first : second) |= D3DTA_ALPHAREPLICATE;
    // The forms ending in 2 go to second for every argument; with which at 2, that is the way to
    // modify argument 2 itself.
    if (Consume(text, "COMPLEMENT2_"))
        second |= D3DTA_COMPLEMENT;
    if (Consume(text, "ALPHAREPLICATE2_"))
        second |= D3DTA_ALPHAREPLICATE;
}

// Reads the prefixes of arguments 2, 1 and 0, then the operation. If the rest is not a single
// known word, a comma divides it into a colour and an alpha half, and the alpha half has prefixes
// of its own. "DIFFUSE_MODULATE,REPLACE" gives colorArg2 the diffuse source, colorOp 4 and alphaOp
// 2. The "source" and "function" entries are laid over the result at the end.
void SnMultiTexture::ParseStage(GReporter* reporter, unsigned index, const char* modeText,
                                GFixedFunctionTextureStage& s) const
{
    const char* text = modeText ? modeText : "MODULATE";
    // Set first, because LookupArg writes a source only if the text names one.
    s.colorArg2 = D3DTA_CURRENT;
    LookupArg(text, 2, s.colorArg1, s.colorArg2);
    // Both references are the same argument here and in the next call, so the source and all its
    // modifiers land together.
    LookupArg(text, 1, s.colorArg1, s.colorArg1);
    LookupArg(text, 0, s.colorArg0, s.colorArg0);
    const int op = LookupOperation(text);
    if (op >= 0) {
        s.colorOp = uint32_t(op);
        SetThreeArgumentFlag(s);
    } else if (const char* comma = std::strchr(text, ',')) {
        // The half is copied because the lookup needs a text that ends where the comma stands.
        const std::string colourHalf(text, comma);
        const int colourOp = LookupOperation(colourHalf.c_str());
        if (colourOp >= 0)
            s.colorOp = uint32_t(colourOp);
        const char* alphaText = comma + 1;
        s.alphaArg2 = D3DTA_CURRENT;
        LookupArg(alphaText, 2, s.alphaArg1, s.alphaArg2);
        LookupArg(alphaText, 1, s.alphaArg1, s.alphaArg1);
        LookupArg(alphaText, 0, s.alphaArg0, s.alphaArg0);
        const int alphaOp = LookupOperation(alphaText);
        if (alphaOp >= 0) {
            s.alphaOp = uint32_t(alphaOp);
            SetThreeArgumentFlag(s);
        } else if (reporter) {
            reporter->Warning("Error parsing texture mode \"%s\"", text);
        }
    } else if (reporter) {
        reporter->Warning("Error parsing texture mode \"%s\"", text);
    }

    // An entry here overrides the argument 2 that the prefixes chose, and an empty string selects
    // the current colour. An unknown word leaves colorArg2 as it was, but alphaArg2 is still made
    // equal to it.
    if (const char* src = EntryOf(source, index)) {
        if (std::strcmp(src, "SPECULAR") == 0)
            s.colorArg2 = 4;
        else if (StartsWith(src, "DIFFUSE"))
            s.colorArg2 = D3DTA_DIFFUSE;
        else if (std::strcmp(src, "FACTOR") == 0)
            s.colorArg2 = D3DTA_TFACTOR;
        else if (std::strcmp(src, "TEXTURE") == 0)
            s.colorArg2 = D3DTA_TEXTURE;
        else if (std::strcmp(src, "CURRENT") == 0 || !*src)
            s.colorArg2 = D3DTA_CURRENT;
        s.alphaArg2 = s.colorArg2;
    }
    // The modifier is ORed in, so argument 1 keeps its source; the alpha argument is not changed.
    if (const char* fn = EntryOf(function, index)) {
        if (std::strcmp(fn, "COMPLEMENT") == 0)
            s.colorArg1 |= D3DTA_COMPLEMENT;
        else if (StartsWith(fn, "ALPHAREPLICATE"))
            s.colorArg1 |= D3DTA_ALPHAREPLICATE;
    }
}

// Null for an index past the end, an empty entry, or one that does not evaluate to a texture; the
// callers skip such a stage or draw it without a texture.
SnTexture* SnMultiTexture::textureOf(GTraversal& t, int i)
{
    SnNode* entry = i < texture.getNum() ? texture.get1(i) : nullptr;
    entry = entry ? entry->Eval(t) : nullptr;
    return entry && entry->IsA(SnTexture::info) ? static_cast<SnTexture*>(entry) : nullptr;
}

int SnMultiTexture::addChild(SnNode* child)
{
    SnMFNode* list = nullptr;
    // The child's type picks the list; null and other types go to the base class.
    if (child && child->IsA(SnTexture::info))
        list = &texture;
    else if (child && child->IsA(SnTextureTransformNode::info))
        list = &textureTransform;
    else if (child && child->IsA(SnBumpTransform::info))
        list = &bumpTransform;
    if (!list)
        return SnTexture::addChild(child);
    list->append(child);
    list->setDefault(false);
    list->OnChanged();
    return 1;
}

int SnMultiTexture::OnFieldChanged(SnField* field)
{
    setRedraw();
    // A new list has to be defined again, and it may hold composite textures that Apply must look
    // for.
    if (field == &texture) {
        statusFlags &= ~definedFlag;
        compositeCheck = true;
    }
    // The flag follows "transparent" alone; the alpha of the child textures is not consulted.
    if (transparent.getValue())
        statusFlags |= alphaFlag;
    else
        statusFlags &= ~alphaFlag;
    if (field == &mode || field == &texture)
        stagesDirty = true;
    return SnTexture::OnFieldChanged(field);
}

int SnMultiTexture::Define(GglRenderTraversal& t)
{
    if (transparent.getValue())
        statusFlags |= alphaFlag;
    else
        statusFlags &= ~alphaFlag;
    int answer = 0;
    GglRenderState* rs = t.renderState;
    // Without a render state one unit is assumed, so at least the first entry gets defined.
    const int units = rs ? std::max(1, int(rs->maxTexUnits)) : 1;
    const int n = std::min(texture.getNum(), units);
    for (int i = 0; i < n; ++i) {
        SnTexture* x = textureOf(t, i);
        if (!x)
            continue;
        // The unit is selected before the child is defined, so that what the child binds lands on
        // its own unit; unit 0 is restored after the loop.
        if (rs)
            rs->SetTexUnit(unsigned(i));
        if (!x->isDefined())
            answer |= x->Define(t);
    }
    if (rs)
        rs->SetTexUnit(0);
    // Set even if entries were empty or gave 0. Apply tests each child again, so one that is still
    // undefined gets another attempt there.
    statusFlags |= definedFlag;
    return answer;
}

// Needs a render state, which Apply has tested before its unit loop, and works on the unit
// selected there.
void SnMultiTexture::SetEnvironment(GglRenderTraversal& t, unsigned i,
                                    const GFixedFunctionTextureStage& s)
{
    GglRenderState& rs = *t.renderState;
    const char* word = EntryOf(mode, i);
    // A stage without a "mode" entry gets plain modulation, and its parsed stage is not used.
    if (!word) {
        rs.SetTextureEnvMode(GL_MODULATE);
        return;
    }
    if (rs.hasTexEnvCombine) {
        rs.SetTextureEnvMode(GL_COMBINE);
        rs.SetTextureFactor(&color.getValue().x, alpha.getValue());
        rs.SetTextureStageState(i, D3DTSS_COLORARG1, s.colorArg1);
        rs.SetTextureStageState(i, D3DTSS_COLORARG2, s.colorArg2);
        rs.SetTextureStageState(i, D3DTSS_ALPHAARG1, s.alphaArg1);
        rs.SetTextureStageState(i, D3DTSS_ALPHAARG2, s.alphaArg2);
        rs.SetTextureStageState(i, D3DTSS_ALPHAOP, s.alphaOp);
        rs.SetTextureStageState(i, D3DTSS_COLOROP, s.colorOp);
        // The third argument matters only to operations above 24, so for the others it is left as
        // it is.
        if (s.colorOp > kLastTwoArgumentOp || s.alphaOp > kLastTwoArgumentOp) {
            rs.SetTextureStageState(i, D3DTSS_COLORARG0, s.colorArg0);
            rs.SetTextureStageState(i, D3DTSS_ALPHAARG0, s.alphaArg0);
        }
        // The render state reports no bump-environment support, so bump matrices stay unset.
        return;
    }
    // Without combiners the raw word counts, not the parsed stage. Words that GL has no mode for
    // here, and those with prefixes, become modulation: "MODULATE2X" is drawn as GL_MODULATE.
    if (std::strcmp(word, "DECAL") == 0) {
        rs.SetTextureEnvMode(GL_DECAL);
    } else if (std::strcmp(word, "BLEND") == 0) {
        rs.SetTextureFactor(&color.getValue().x, alpha.getValue());
        rs.SetTextureEnvMode(GL_BLEND);
    } else if (std::strcmp(word, "ADD") == 0 && rs.hasTexEnvAdd) {
        rs.SetTextureEnvMode(GL_ADD);
    } else {
        rs.SetTextureEnvMode(GL_MODULATE);
    }
}

// r is the child's answer from Apply. Its applyMatrix bit asks for t.textureBaseMatrix, which is
// combined with the stage's transform node if there is one and set alone if not.
void SnMultiTexture::SetMatrix(GglRenderTraversal& t, unsigned i, int r)
{
    GglRenderState& rs = *t.renderState;
    SnNode* entry =
        i < unsigned(textureTransform.getNum()) ? textureTransform.get1(int(i)) : nullptr;
    entry = entry ? entry->Eval(t) : nullptr;
    const bool withBase = (r & applyMatrix) != 0;
    if (entry && entry->IsA(SnTextureTransformNode::info)) {
        auto* transform = static_cast<SnTextureTransformNode*>(entry);
        if (withBase)
            transform->Apply(t, t.textureBaseMatrix);
        else
            transform->Apply(t);
        // Kept for unit 0 only: the transform node that was applied, null for the identity, or
        // NotApplied() when the base matrix is part of what was set.
        if (i == 0)
            t.currentTextureTransform = withBase ? GglRenderTraversal::NotApplied() : entry;
    } else if (withBase) {
        rs.SetTextureMatrix(t.textureBaseMatrix);
        if (i == 0)
            t.currentTextureTransform = GglRenderTraversal::NotApplied();
    } else {
        // GL keeps a unit's matrix between drawings, so a stage without a transform must reset it.
        rs.SetTextureMatrixIdentity();
        if (i == 0)
            t.currentTextureTransform = nullptr;
    }
}

int SnMultiTexture::Apply(GglRenderTraversal& t)
{
    // The answer comes before anything is bound or defined: it says blended, without applyBound.
    if (transparent.getValue() && t.transparencyDeferral > 0) {
        statusFlags |= alphaFlag;
        return applyBlended;
    }
    if (compositeCheck) {
        // Their scenes are drawn now, not while a stage of this texture is being set up.
        compositeCheck = false;
        for (int i = 0; i < texture.getNum(); ++i) {
            SnNode* entry = texture.get1(i) ? texture.get1(i)->Eval(t) : nullptr;
            if (entry && entry->IsA(SnTexture::info) &&
                static_cast<SnTexture*>(entry)->IsCompositeTexture()) {
                static_cast<SnTexture*>(entry)->Update(t);
                // Raised again as long as a composite is found, so these are updated at every
                // drawing; a list without one is not scanned again until "texture" changes.
                compositeCheck = true;
            }
        }
    }
    GglRenderState* rs = t.renderState;
    int f = 0;
    if (!rs || rs->GetDeviceType() != GRenderState::kDeviceOpenGL) {
        f = Apply(t, 0);
    } else if (rs->maxTexUnits <= 1) {
        Apply(t, 0);
    } else {
        // Six entries on a four-unit device give four stages; the entries beyond are not drawn.
        const unsigned n = unsigned(std::min(
            texture.getNum(), std::min<int>(rs->maxTexUnits, GRenderState::kMaxTextureUnits)));
        // Gives "color" and "alpha" to the stages that read the factor, among them those without a
        // texture.
        rs->SetTextureFactor(&color.getValue().x, alpha.getValue());
        GReporter* reporter = t.getReporter();
        for (unsigned i = 0; i < n; ++i) {
            SnTexture* x = textureOf(t, int(i));
            // Must come before the child's Define and Apply, and before SetEnvironment and
            // SetMatrix, because they act on the selected unit.
            rs->SetTexUnit(i);
            if (stageList.size() < i + 1)
                stageList.resize(i + 1);
            // Taken after the resize, which may move the stages in memory.
            GFixedFunctionTextureStage& s = stageList[i];
            if (stagesDirty) {
                // ParseStage writes only what the text names and adds flags, so remains of the
                // previous mode have to go first.
                s = GFixedFunctionTextureStage();
                if (!x)
                    s.colorArg1 = s.alphaArg1 = D3DTA_TFACTOR;
                ParseStage(reporter, i, EntryOf(mode, i), s);
            }
            // Stays 0 without a texture, so SetMatrix does not add the base matrix.
            int r = 0;
            if (x) {
                if (!x->isDefined())
                    x->Define(t);
                r = x->Apply(t);
            }
            SetEnvironment(t, i, s);
            SetMatrix(t, i, r);
        }
        // An empty list still counts as one unit.
        rs->SetMaxTexUnit(n ? n : 1);
        if (stagesDirty)
            stageList.resize(n ? n : 1);
        rs->SetTexUnit(0);
        // Cleared after the loop, because every stage in it has to see the mark.
        stagesDirty = false;
        f = applyOwnStages;
    }
    f |= applyBound | applyDefinedNow;
    if (materialColor.getValue())
        f |= applyGrey;
    if (materialAlpha.getValue())
        f |= 0x10;
    // Works the other way round from the tests above: the bit is added when "materialSpecular" is
    // FALSE.
    if (!materialSpecular.getValue())
        f |= 0x200;
    if (transparent.getValue())
        f |= applyBlended;
    return f;
}

// Applies one entry on the unit that is already selected. A stage outside the list, or one without
// a texture, answers 0 and leaves the state alone. Apply uses it with stage 0 when it does not go
// through the units.
int SnMultiTexture::Apply(GglRenderTraversal& t, int stage)
{
    if (stage < 0 || stage >= texture.getNum())
        return 0;
    SnTexture* x = textureOf(t, stage);
    if (!x)
        return 0;
    if (!x->isDefined())
        x->Define(t);
    const int r = x->Apply(t);
    GglRenderState* rs = t.renderState;
    // The environment mode is GL state, so on another device the child's answer is returned
    // without setting it.
    if (!rs || rs->GetDeviceType() != GRenderState::kDeviceOpenGL)
        return r;
    const char* word = EntryOf(mode, unsigned(stage));
    if (word && std::strcmp(word, "decal") == 0)
        rs->SetTextureEnvMode(GL_DECAL);
    else if (word && std::strcmp(word, "blend") == 0)
        rs->SetTextureEnvMode(GL_BLEND);
    else
        rs->SetTextureEnvMode(GL_MODULATE);
    return r;
}

int SnMultiTexture::Do(GglRenderTraversal& t)
{
    if (t.texturesOn)
        return 0;
    int last = 0;
    for (int i = 0; i < texture.getNum(); ++i)
        if (SnNode* x = texture.get1(i))
            last = x->Do(t);
    // A defined node answers with its last child's result; otherwise Define supplies the answer.
    return isDefined() ? last : Define(t);
}

// Visits transforms, then textures, then bump transforms, skipping empty entries. When here is
// given, its field and index are set before each child is traversed, so the path names the child
// being visited. The last child's answer is passed on only if "bumpTransform" has entries.
int SnMultiTexture::visitLists(GTraversal& t, GPathElement* here)
{
    int answer = 0;
    for (SnMFNode* list : {&textureTransform, &texture, &bumpTransform}) {
        if (here)
            here->field = list;
        for (int i = 0; i < list->getNum(); ++i) {
            if (SnNode* entry = list->get1(i)) {
                if (here)
                    here->index = i;
                answer = entry->Traverse(t);
            }
        }
    }
    return bumpTransform.getNum() ? answer : 0;
}

int SnMultiTexture::Do(GTraversal& t)
{
    return visitLists(t, nullptr);
}

int SnMultiTexture::Do(GPathTraversal& t)
{
    // The element lives on this call's stack and is linked in front of the current path, so it
    // must be unlinked before the return, or the path would point at a dead object.
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    const int answer = visitLists(t, &here);
    t.currentPath = here.next;
    return answer;
}
