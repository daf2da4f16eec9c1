/*
 * Holds the shared arithmetic of the vector objects and the HSV conversion of the colour objects,
 * written once as templates and instantiated at the end for each type. Constants in the Self class
 * switch features such as cross product, noise and message format. A method call copies the
 * object's value, checks the name in groups and builds a new object for a vector answer. Refused
 * arguments end in badArgument, and names not handled here go on to VsField. Whole-value
 * assignment first tries to convert between vector types, then falls back to the base class.
 */
#include "script/values/VsSFVec.h"

#include <cmath>
#include <cstring>
#include <string>

#include "base/math/Noise.h"
#include "script/values/VsArgs.h"

namespace {

constexpr int kVecFromColor = 4, kVecFrom2f = 16, kVecFrom3f = 18, kVecFrom4f = 29, kVecFrom3d = 37;

int vecArgCount(VsExprList* args)
{
    return args ? args->getLength() : 0;
}

// The first three components as floats, for the noise functions.
template <class V> void vecFirstThree(const V& v, float* out)
{
    for (int i = 0; i < 3; i++)
        out[i] = float(SnComponents<V>::at(v, i));
}

}  // namespace

// The source is read through its indexed evaluate, so one path serves float, double and colour
// sources. A read-only target, a non-object value or another source type is left to
// VsField::assign.
template <class Self, class F>
VsValue VsSFVector<Self, F>::assign(const VsValue& value, VsContext* ctx)
{
    VsField* source = value.getFieldObject();
    if (!Self::convertsVectors || this->permission == VsField::ReadOnly || !source)
        return VsField::assign(value, ctx);
    const int type = source->getFieldType();
    if (type != kVecFromColor && type != kVecFrom3f && type != kVecFrom2f && type != kVecFrom4f &&
        type != kVecFrom3d)
        return VsField::assign(value, ctx);
    // Missing components: z 0, w 1. A 4-vector into a 3-vector is projected unless w is 0 or 1.
    double c[4] = {0, 0, 0, 1};
    const int n = source->getLength(ctx) < 4 ? source->getLength(ctx) : 4;
    for (int i = 0; i < n; i++) {
        VsValue component;
        source->evaluate(component, i, ctx);
        // A component that is not a number keeps its default from c.
        if (component.isNumber())
            c[i] = component.getNumber();
    }
    // For example (2, 4, 6, 2) becomes (1, 2, 3). The division is done in 32-bit floats even when
    // the target holds doubles.
    if (type == kVecFrom4f && count == 3 && c[3] != 0 && c[3] != 1)
        for (int i = 0; i < 3; i++)
            c[i] = double(float(c[i]) / float(c[3]));
    Value v;
    for (int i = 0; i < count; i++)
        Components::at(v, i) = Component(c[i]);
    this->store(ctx, v);
    return value;
}

template <class Self, class F>
bool VsSFVector<Self, F>::vectorArg(VsExprList* args, VsContext* ctx, Value& out)
{
    if (!args)
        return false;
    // Passed along with f and kept in scope until the value has been copied out, since f is only a
    // bare pointer.
    VsValue keep;
    F* f = nullptr;
    if constexpr (Self::singleVectorArg) {
        if (!getArg(*args, ctx, keep, f) || !f)
            return false;
    } else {
        if (!getArg(*args, 0, ctx, keep, f) || !f)
            return false;
    }
    out = f->getValue();
    return true;
}

template <class Self, class F> const char* VsSFVector<Self, F>::badAssignment() const
{
    // Static because the caller receives a bare pointer: the text must outlive the call. Each
    // instantiation has its own copy with its own type name.
    static const std::string text = std::string(Self::typeName) + ":Bad assignment in %s";
    return text.c_str();
}

template <class Self, class F> const char* VsSFColorObject<Self, F>::badAssignment() const
{
    static const std::string text = std::string(Self::typeName) + ":Bad assignment in %s";
    return text.c_str();
}

template <class Self, class F>
VsValue VsSFVector<Self, F>::badArgument(const GName& name, VsExprList* args, VsContext* ctx)
{
    if (vsEchoErrors()) {
        // The conversions in this text must match the arguments passed below; argCountInMessage
        // selects both, so change them together.
        static const std::string text = std::string(Self::typeName) +
            ":Bad Argument for function %s" +
            (Self::argCountInMessage ? " . (Num Args = %d) in %s" : " in %s");
        GString where;
        vsContextText(ctx, where);
        if constexpr (Self::argCountInMessage)
            GReporter::current->Error(text.c_str(), name.getString(), vecArgCount(args),
                                      where.getString());
        else
            GReporter::current->Error(text.c_str(), name.getString(), where.getString());
    }
    return VsValue::nothing;
}

template <class Self, class F>
VsValue VsSFVector<Self, F>::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    const Value a = this->valueOf(ctx);
    const auto component = [&](const Value& v, int i) { return Components::at(v, i); };
    const bool add = vsNamed(name, "add"), subtract = vsNamed(name, "subtract");
    // With hasCross false the name falls through to the base class, which keeps the
    // three-component loop below away from two-component vectors.
    const bool dot = vsNamed(name, "dot"), cross = Self::hasCross && vsNamed(name, "cross");
    if (add || subtract || dot || cross) {
        Value b;
        if (!vectorArg(args, ctx, b))
            return badArgument(name, args, ctx);
        Value r;
        if (dot) {
            Component sum = 0;
            for (int i = 0; i < count; i++)
                sum += component(a, i) * component(b, i);
            return VsValue(double(sum));
        }
        if (cross) {
            for (int i = 0; i < 3; i++) {
                // The other two axes follow in cyclic order: for i = 2 they are 0 and 1, so (1, 0,
                // 0) cross (0, 1, 0) gets z = 1 * 1 - 0 * 0 = 1.
                const int j = (i + 1) % 3, k = (i + 2) % 3;
                Components::at(r, i) =
                    component(a, j) * component(b, k) - component(a, k) * component(b, j);
            }
        } else {
            for (int i = 0; i < count; i++)
                Components::at(r, i) =
                    add ? component(a, i) + component(b, i) : component(a, i) - component(b, i);
        }
        return VsValue(make(r));
    }
    const bool length = vsNamed(name, "length"), normalize = vsNamed(name, "normalize");
    const bool negate = vsNamed(name, "negate"), noise = Self::hasNoise && vsNamed(name, "noise");
    if (length || normalize || negate || noise) {
        // These four take no arguments; even one surplus argument is refused.
        if (vecArgCount(args) != 0)
            return badArgument(name, args, ctx);
        Component squares = 0;
        for (int i = 0; i < count; i++)
            squares += component(a, i) * component(a, i);
        const double size = std::sqrt(double(squares));
        if (length)
            return VsValue(size);
        if (noise) {
            float p[3];
            vecFirstThree(a, p);
            return VsValue(double(Noise3(p)));
        }
        Value r;
        // A zero vector normalizes to zero instead of dividing by zero. For (3, 4) the size is 5
        // and the factor 0.2, giving (0.6, 0.8).
        const double factor = size != 0 ? 1 / size : 0;
        for (int i = 0; i < count; i++)
            Components::at(r, i) =
                negate ? -component(a, i) : Component(double(component(a, i)) * factor);
        return VsValue(make(r));
    }
    if (Self::hasNoise && vsNamed(name, "turbulence")) {
        float frequency = 4;
        if (args && args->getLength() > 0)
            getArg(*args, 0, ctx, frequency);
        float p[3];
        vecFirstThree(a, p);
        // Frequencies below 1 answer 0 without calling the noise function; an omitted frequency is
        // 4.
        return VsValue(frequency < 1 ? 0.0 : double(turbulence(p, frequency)));
    }
    const bool multiply = vsNamed(name, "multiply"), divide = vsNamed(name, "divide");
    if (multiply || divide) {
        double s = 0;
        if (!args || !getArg(*args, 0, ctx, s))
            return badArgument(name, args, ctx);
        // With floatFactor the number is rounded to 32 bits first, even for SFVec2d: 0.1 becomes
        // about 0.1000000015. SFVec3d keeps the full double.
        const Component factor = Self::floatFactor ? Component(float(s)) : Component(s);
        // Division multiplies by the reciprocal: (2, 4) divided by 4 is scaled by 0.25 to (0.5,
        // 1). A zero divisor gives scale 0, and so a zero result for finite components, not
        // infinities.
        const Component scale = divide ? (factor != 0 ? Component(1) / factor : 0) : factor;
        Value r;
        for (int i = 0; i < count; i++)
            Components::at(r, i) = component(a, i) * scale;
        return VsValue(make(r));
    }
    return VsField::callMember(name, args, ctx);
}

template <class Self, class F>
VsValue VsSFColorObject<Self, F>::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    if (vsNamed(name, "getHSV")) {
        const Value c = this->valueOf(ctx);
        const float rgb[3] = {c[0], c[1], c[2]};
        float h = 0, s = 0, v = 0;
        Rgb2Hsv(rgb, h, s, v);
        return VsValue(VsSFVec3f::make(Point3<float>(h, s, v)));
    }
    if (vsNamed(name, "setHSV")) {
        // Omitted arguments keep these values, and arguments beyond the third are ignored.
        float hsv[3] = {1, 0, 0};
        for (int i = 0; i < 3 && args && i < args->getLength(); i++)
            getArg(*args, i, ctx, hsv[i]);
        float rgb[3] = {0, 0, 0};
        Hsv2Rgb(hsv[0], hsv[1], hsv[2], rgb);
        Value c;
        for (int i = 0; i < 3; i++)
            c[i] = rgb[i];
        // The colour is wrapped in a temporary object so that it goes through the ordinary
        // whole-value assignment; the reference holds it during the call.
        VsRef<VsField> colour(make(c));
        VsField::assign(VsValue(colour.get()), ctx);
        return VsValue::nothing;
    }
    return VsField::callMember(name, args, ctx);
}

// The template bodies live in this source file, so other sources can link only to the
// instantiations listed here. A new vector or colour type needs its own line.
template class VsSFVector<VsSFVec2f, SnSFVec2f>;
template class VsSFVector<VsSFVec2d, SnSFVec2d>;
template class VsSFVector<VsSFVec3f, SnSFVec3f>;
template class VsSFVector<VsSFVec3d, SnSFVec3d>;
template class VsSFVector<VsSFVec4f, SnSFVec4f>;
template class VsSFColorObject<VsSFColor, SnSFColor>;
template class VsSFColorObject<VsSFColorRGBA, SnSFColorRGBA>;
