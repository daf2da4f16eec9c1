// The methods of MFVec3f script objects: points set from a hierarchy of segment transforms, and
// the bounding box of the points.

#include <algorithm>
#include <vector>

#include "base/math/BBox3.h"
#include "script/values/VsArgs.h"
#include "script/values/VsMFClasses.h"

namespace {

// Deeper levels are refused: a depth is a script number and must not size an allocation.
constexpr int kMaxDepth = 1 << 16;

// The per-segment transform values; an absent or empty list takes no part.
struct SegmentLists {
    // Holds the evaluated arguments for as long as the list pointers below are in use, one entry
    // for each optional argument.
    VsValue keep[5];
    SnMFVec3f* translations = nullptr;
    SnMFRotation* rotations = nullptr;
    SnMFVec3f* scales = nullptr;
    SnMFRotation* scaleOrientations = nullptr;
    SnMFVec3f* centres = nullptr;

    // Reads the optional arguments from first on; centres only when withCentres.
    void read(VsExprList& args, int first, VsContext* ctx, bool withCentres)
    {
        // Pointers to the members let the calls below fill them in argument order and let the
        // loops clear the empty ones.
        SnMFVec3f** vectors[3] = {&translations, &scales, &centres};
        SnMFRotation** rotationLists[2] = {&rotations, &scaleOrientations};
        getArg(args, first, ctx, keep[0], *vectors[0]);
        getArg(args, first + 1, ctx, keep[1], *rotationLists[0]);
        getArg(args, first + 2, ctx, keep[2], *vectors[1]);
        getArg(args, first + 3, ctx, keep[3], *rotationLists[1]);
        if (withCentres)
            getArg(args, first + 4, ctx, keep[4], *vectors[2]);
        // An empty list becomes null here because element falls back to entry 0, which must exist.
        for (SnMFVec3f** v : vectors)
            if (*v && (*v)->getNum() == 0)
                *v = nullptr;
        for (SnMFRotation** r : rotationLists)
            if (*r && (*r)->getNum() == 0)
                *r = nullptr;
    }
};

// Element s of a list, or element 0 past its end.
template <class L> const typename L::Value& element(const L& list, int s)
{
    // A list with a single entry thus applies to every segment. With three entries, segment 5
    // reads entry 0.
    return list[s >= 0 && s < list.getNum() ? s : 0];
}

Matrix rotationOf(const Rotation& r, double sign = 1)
{
    return RotationAxisMatrix(Point3<float>(r.x, r.y, r.z), sign * r.angle);
}

// The matrix stack of one call: slot d holds the transform of the segment last placed at depth d.
class MatrixStack {
public:
    MatrixStack() : slots(32) { }

    // Builds segment s's transform at depth d, under slot d - 1.
    const Matrix& place(const SegmentLists& lists, int s, int d, bool withCentres)
    {
        // Grows with some slack: depth 40 on 32 slots gives 56. Growing moves the slots, so a
        // reference returned earlier is valid only until the next call.
        if (d >= int(slots.size()))
            slots.resize(size_t(d) + 16);
        const Point3<float>* centre =
            withCentres && lists.centres ? &element(*lists.centres, s) : nullptr;
        Matrix m;
        if (lists.translations) {
            // The centre is added here and taken off again by the last factor. Translation 2 and
            // centre 1 along x give 3, then -1, a net shift of 2 when nothing turns or scales.
            Point3<float> t = element(*lists.translations, s);
            if (centre)
                t = Point3<float>(t.x + centre->x, t.y + centre->y, t.z + centre->z);
            m = Matrix::TranslationMatrix(t);
        }
        if (lists.rotations)
            m.MultiplyLeft(rotationOf(element(*lists.rotations, s)));
        if (lists.scales) {
            const Point3<float>& scale = element(*lists.scales, s);
            if (lists.scaleOrientations) {
                const Rotation& o = element(*lists.scaleOrientations, s);
                // Turning by the orientation, scaling and turning back makes the scale act along
                // the turned axes.
                m.MultiplyLeft(rotationOf(o));
                m.ScaleByLeft(scale);
                m.MultiplyLeft(rotationOf(o, -1));
            } else {
                m.ScaleByLeft(scale);
            }
        }
        if (centre)
            m.MultiplyLeft(
                Matrix::TranslationMatrix(Point3<float>(-centre->x, -centre->y, -centre->z)));
        // Slot d - 1 holds the segment last placed one level up, so a parent must come before its
        // children. For depths 0, 1, 1 both later segments build on the first.
        if (d > 0)
            m.MultiplyRight(slots[size_t(d) - 1]);
        slots[size_t(d)] = m;
        return slots[size_t(d)];
    }

private:
    std::vector<Matrix> slots;
};

}  // namespace

VsValue VsMFVec3f::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    const bool plain = vsNamed(name, "setByVertexTransform");
    const bool weighted = vsNamed(name, "setByVertexTransformWeighted");
    const bool pop = vsNamed(name, "setByVertexTransformPop");
    const bool box = vsNamed(name, "getBBox");
    if (!plain && !weighted && !pop && !box)
        return VsField::callMember(name, args, ctx);

    // An empty list stands in for absent arguments, so the count and the argument reads need no
    // null test.
    VsExprList none;
    VsExprList& list = args ? *args : none;
    const int argCount = list.getLength();
    const auto refuse = [&]() {
        // Two arguments serve three placeholders, since vsError fills in the context for the last
        // one itself.
        vsError(ctx, "MFVec3f:Bad Argument for function %s . (Num Args = %d) in %s",
                name.getString(), argCount);
        return VsValue::nothing;
    };
    SnMFVec3f* target = getList(ctx);

    if (box) {
        if (argCount != 0)
            return refuse();
        BBox3<float> bounds;
        // Answers the number 0 when there is no box; otherwise a new two-point list, minimum
        // corner first, independent of this one.
        if (!target || !target->getBBox(bounds))
            return VsValue(0.0);
        auto* corners = new SnMFVec3f;
        corners->makeRoom(2, false);
        corners->editValues()[0] = bounds.min;
        corners->editValues()[1] = bounds.max;
        return VsValue(VsMFVec3f::newField(corners, ReadWrite, 0));
    }

    // Required arguments.
    VsValue keep[4];
    SnMFVec3f* points = nullptr;
    SnMFInt32* segments = nullptr;
    SnMFInt32* indices = nullptr;
    SnMFFloat* weights = nullptr;
    if (!getArg(list, 0, ctx, keep[0], points) || !getArg(list, 1, ctx, keep[1], segments))
        return refuse();
    // Each index is paired with the weight at the same position, so there must be at least as many
    // weights as indices.
    if (weighted &&
        (!getArg(list, 2, ctx, keep[2], indices) || !getArg(list, 3, ctx, keep[3], weights) ||
         weights->getNum() < indices->getNum()))
        return refuse();
    SegmentLists lists;
    // The optional lists follow the required ones, at argument 4 or 2. The pop form takes no
    // centres.
    lists.read(list, weighted ? 4 : 2, ctx, !pop);
    if (!target || segments->getNum() == 0)
        return VsValue::nothing;

    // The points are copied: the target may be one of the argument lists.
    const std::vector<Point3<float>> source(points->getValues(),
                                            points->getValues() + points->getNum());
    const int sourceCount = int(source.size());
    // An empty target takes the size and values of the points. One that already has points keeps
    // its size, and in the unweighted forms points outside every segment keep their values.
    if (target->getNum() == 0) {
        target->makeRoom(sourceCount, false);
        for (int i = 0; i < sourceCount; i++)
            target->editValues()[i] = source[size_t(i)];
        target->setDefault(false);
        target->OnChanged();
    }
    // A list showing a block it does not own takes a copy of its own before it is written.
    target->editValues().Resize(target->getNum(), false, false);
    const int n = target->getNum();
    // This pointer stays good to the end because nothing below resizes the target.
    Point3<float>* out = target->editValues().getData();
    const SnMFInt32& seg = *segments;
    const int segCount = seg.getNum();
    MatrixStack stack;

    if (weighted) {
        // The weighted form adds up contributions, so it starts from zero; a point no segment
        // refers to ends at the origin.
        for (int i = 0; i < n; i++)
            out[i] = Point3<float>(0, 0, 0);
        const int indexCount = indices->getNum();
        for (int k = 0; 3 * k < segCount; k++) {
            if (3 * k + 2 >= segCount)
                return refuse();
            const int d = seg[3 * k], first = seg[3 * k + 1], end = seg[3 * k + 2];
            // first and end bound a range of indices here, not of points. The depth must be
            // checked before place, which uses it to size and index the slots.
            if (end > indexCount || d < 0 || d > kMaxDepth || first < 0)
                return refuse();
            const Matrix& m = stack.place(lists, k, d, true);
            for (int j = first; j < end; j++) {
                const int v = (*indices)[j];
                // A point index outside either array ends this segment's run, and the next segment
                // goes on.
                if (v < 0 || v >= n || v >= sourceCount)
                    break;
                const Point3<float> p = m * source[size_t(v)];
                const float w = (*weights)[j];
                // Weights are used as given, without normalising. Weights 0.25 and 0.75 on
                // transformed x values 4 and 8 give 1 + 6 = 7.
                out[v] = Point3<float>(out[v].x + w * p.x, out[v].y + w * p.y, out[v].z + w * p.z);
            }
        }
    } else if (plain) {
        for (int k = 0; 3 * k < segCount; k++) {
            if (3 * k + 2 >= segCount)
                return refuse();
            const int d = seg[3 * k], first = seg[3 * k + 1], end = seg[3 * k + 2];
            // The range indexes both the target and the source points, so end must fit both. An
            // empty range moves no points but still places a matrix for deeper segments.
            if (end > n || d < 0 || d > kMaxDepth || first < 0 || end > sourceCount)
                return refuse();
            const Matrix& m = stack.place(lists, k, d, true);
            for (int i = first; i < end; i++)
                out[i] = m * source[size_t(i)];
        }
    } else {
        // The depth is implied by the sequence; -1 means no open segment. In 0,0,4, 1,4,8, -1,
        // 2,8,12 segment 1 sits under segment 0, -1 goes back up to level 0, and segment 2 becomes
        // its second child.
        int level = -1;
        for (int e = 0; e < segCount;) {
            const int u = seg[e++];
            if (u < 0) {
                // Computed in long long because a large negative entry would overflow int, and
                // clamped so that extra pops stop at the root.
                level = int(std::max<long long>(-1, (long long)level + u));
                continue;
            }
            // Two more entries, first and end, must follow the segment number.
            if (e + 1 >= segCount || level + 1 > kMaxDepth)
                return refuse();
            level++;
            const int first = seg[e], end = seg[e + 1];
            e += 2;
            if (end > n || first < 0 || end > sourceCount)
                return refuse();
            // The transforms are looked up by the number u in the data, not by position as in the
            // other two forms.
            const Matrix& m = stack.place(lists, u, level, false);
            for (int i = first; i < end; i++)
                out[i] = m * source[size_t(i)];
        }
    }
    // The points were written through a raw pointer, so the list is marked and its change
    // announced once here, after the last segment.
    target->setDefault(false);
    target->OnChanged();
    return VsValue::nothing;
}
