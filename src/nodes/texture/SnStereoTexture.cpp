/*
 * Shows each rendered view its own picture, either by choosing one of several child textures or by
 * cutting a part out of a single one. Define translates the type name into layoutCode and defines
 * the children; Apply and EvalTexture then choose by that code and the view number in the
 * traversal. For split and tiled layouts Apply also narrows the texture matrix to the part that
 * belongs to the view. The Do methods pass traversals on to the children.
 */
#include "nodes/texture/SnStereoTexture.h"

#include <cstring>

#include "base/math/Matrix.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnStereoTexture, SnTexture)

int GetStereoFormat(const char* name)
{
    static const struct {
        const char* name;
        int code;
    } layouts[] = {{"MONO", 0},
                   {"LEFT-RIGHT", 1},
                   {"RIGHT-LEFT", 2},
                   {"SPLIT-HORIZONTAL", 3},
                   {"SPLIT-HORIZONTAL-FLIP", 4},
                   {"SPLIT-VERTICAL", 5},
                   {"SPLIT-VERTICAL-FLIP", 6},
                   {"TILED-3x3", 9},
                   {"TILED-9", 9},
                   {"TILED-8", 8},
                   {"TILED-5", 7},
                   {"N-VIEWS", 10},
                   {"RED-CYAN", 11},
                   {"RED-GREEN", 12},
                   {"RED-BLUE", 13},
                   {"INTERLACED", 14},
                   {"SideBySideLF", 3},
                   {"SideBySideRF", 4},
                   {"OverUnderLT", 5},
                   {"OverUnderRT", 6},
                   {"DualStream", 1},
                   {"MultiStream", 10}};
    if (name)
        for (const auto& l : layouts)
            if (std::strcmp(name, l.name) == 0)
                return l.code;
    return SnStereoTexture::layoutLeftRight;
}

SnStereoTexture::SnStereoTexture()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("type", type, SnFieldKindExposedField);
    registration.field("viewMap", viewMap, SnFieldKindExposedField);
    registration.field("texture", texture, SnFieldKindExposedField);
    addMetadataField(registration);
    clearFlags(interfaceFixed);
}

// Null for an index outside the list, an empty entry or a node that does not evaluate to a
// texture, so callers need only one test.
SnTexture* SnStereoTexture::Child(GTraversal& t, int i)
{
    SnNode* node = i >= 0 && i < texture.getNum() ? texture.get1(i) : nullptr;
    node = node ? node->Eval(t) : nullptr;
    return node && node->IsA(SnTexture::info) ? static_cast<SnTexture*>(node) : nullptr;
}

int SnStereoTexture::Define(GglRenderTraversal& t)
{
    // Apply and EvalTexture read the stored code and not the name, so this has to run before them.
    layoutCode = GetStereoFormat(type.getValue().c_str());
    int answer = 0;
    for (int i = 0; i < texture.getNum(); ++i) {
        SnTexture* child = Child(t, i);
        if (child && !child->isDefined())
            answer |= child->Define(t);
    }
    statusFlags |= definedFlag;
    return answer;
}

int SnStereoTexture::Apply(GglRenderTraversal& t)
{
    const int n = texture.getNum();
    const int view = t.renderPathIndex;
    const int views = t.renderPathCount;
    // The map counts only if it has an entry for every view; a shorter one is ignored as a whole.
    const bool mapped = views <= viewMap.getNum() && view >= 0 && view < viewMap.getNum();
    // The unsigned remainder keeps negative map entries inside the list: with four textures, -1
    // selects texture 3.
    auto mappedIndex = [&]() { return n > 0 ? int(unsigned(viewMap[view]) % unsigned(n)) : 0; };
    int i = 0, k = view;
    switch (layoutCode) {
    case layoutRightLeft:
        k = view % 2;
        i = 1 - k;
        break;
    case layoutNViews:
        k = view;
        // Without a map the textures are taken in reverse: of five, view 0 gets texture 4 and view
        // 4 gets texture 0.
        i = mapped ? mappedIndex() : n > 0 ? n - (view % n) - 1 : 0;
        break;
    case layoutLeftRight: {
        const int v = mapped ? mappedIndex() : view;
        k = i = v % 2;
        break;
    }
    default:
        // The remaining layouts use texture 0, and k selects the part of it to show.
        k = mapped ? viewMap[view] : view;
        break;
    }
    SnTexture* child = i < n ? Child(t, i) : nullptr;
    if (!child)
        return 0;
    const int r = child->Apply(t);
    float scaleS = 1, scaleT = 1, offsetS = 0, offsetT = 0;
    switch (layoutCode) {
    case layoutSplitHorizontal:
        scaleS = 0.5f;
        offsetS = 0.5f * float(k % 2);
        // Five views without a map take the halves in the opposite order.
        if (views == 5 && !mapped)
            offsetS = 0.5f * float(1 - k % 2);
        break;
    case layoutSplitHorizontalFlip:
        scaleS = 0.5f;
        offsetS = 0.5f * float(1 - k % 2);
        break;
    case layoutSplitVertical:
        scaleT = 0.5f;
        offsetT = 0.5f * float(k % 2);
        break;
    case layoutSplitVerticalFlip:
        scaleT = 0.5f;
        offsetT = 0.5f * float(1 - k % 2);
        break;
    case layoutTiled9: {
        scaleS = scaleT = 0.33333334f;
        if (views == 5 && !mapped) {
            static const int fiveViews[5] = {8, 6, 4, 2, 0};
            k = fiveViews[((k % 5) + 5) % 5];
        }
        // Tiles count from the row with the highest T offset: tile 0 has offsets 0 and 2/3, tile 5
        // has 2/3 and 1/3. For five unmapped views the table comes first, so view 1 shows tile 6
        // at offsets 0 and 0.
        int c = k % 3, w = 2 - k / 3;
        // One or two views override the tile computed above, even a mapped one: a single view gets
        // the centre tile, two views get opposite corners.
        if (views == 1)
            c = w = 1;
        else if (views == 2)
            c = w = view == 0 ? 0 : 2;
        offsetS = float(c) / 3;
        offsetT = float(w) / 3;
        break;
    }
    default:
        // Layouts without a cut keep the child's matrix and answer as they are.
        return r;
    }
    Matrix cut = ScaleMatrix(scaleS, scaleT, 1);
    cut *= TranslationMatrix(Point3<float>(offsetS, offsetT, 0));
    // The child's answer tells whether it has set textureBaseMatrix. If so, the cut is combined
    // with it; if not, the old content is replaced. The added bit reports the matrix to the
    // caller.
    if (r & applyMatrix)
        t.textureBaseMatrix *= cut;
    else
        t.textureBaseMatrix = cut;
    return r | applyMatrix;
}

// Finds the texture for the current view without binding it. Layouts that cut up a single picture
// answer texture 0, and an index past the list gives null.
SnTexture* SnStereoTexture::EvalTexture(GglRenderTraversal& t)
{
    const int view = t.renderPathIndex;
    int i = 0;
    if (layoutCode == layoutRightLeft)
        i = t.renderPathCount == 5 ? 1 : 1 - view % 2;
    else if (layoutCode == layoutLeftRight)
        i = t.renderPathCount == 5 ? 1 : view % 2;
    else if (layoutCode == layoutNViews)
        i = view;
    return i < texture.getNum() ? Child(t, i) : nullptr;
}

int SnStereoTexture::Do(GglRenderTraversal& t)
{
    if (t.texturesOn)
        return 0;
    int last = 0;
    for (int i = 0; i < texture.getNum(); ++i)
        if (SnNode* child = texture.get1(i))
            last = child->Do(t);
    // The children have had their turn by now, so Define only picks up those still undefined.
    return isDefined() ? last : Define(t);
}

// On a path walk, here records the field and the index before each child is entered, so the path
// is right while that child runs. Empty entries are skipped, and the last child's answer is
// returned.
int SnStereoTexture::VisitChildren(GTraversal& t, GPathElement* here)
{
    int last = 0;
    if (here)
        here->field = &texture;
    for (int i = 0; i < texture.getNum(); ++i)
        if (SnNode* child = texture.get1(i)) {
            if (here)
                here->index = i;
            last = child->Traverse(t);
        }
    return last;
}

int SnStereoTexture::Do(GTraversal& t)
{
    return VisitChildren(t, nullptr);
}

int SnStereoTexture::Do(GPathTraversal& t)
{
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    const int answer = VisitChildren(t, &here);
    // The element lives on this call's stack, so it has to be unlinked before returning.
    t.currentPath = here.next;
    return answer;
}

int SnStereoTexture::addChild(SnNode* child)
{
    if (!child || !child->IsA(SnTexture::info))
        return SnTexture::addChild(child);
    texture.append(child);
    texture.setDefault(false);
    texture.OnChanged();
    return 1;
}

int SnStereoTexture::OnFieldChanged(SnField* field)
{
    setRedraw();
    // A changed list may hold undefined textures; clearing the flag makes Do call Define again.
    if (field == &texture)
        statusFlags &= ~definedFlag;
    return SnTexture::OnFieldChanged(field);
}
