/*
 * Gives scripts indexed pixels, size members and whole-image operations on an image field. Indexed
 * reads and writes both go through pixel(), which does the bounds check and answers null when
 * there is nothing to touch. Sizes can be changed one at a time without supplying pixels, so an
 * image may have a size and no pixels, and size products are formed in 64 bits. Replacing all
 * pixels goes through the field's set, while multiply edits the value in place and notifies
 * afterwards.
 */
#include "script/values/VsSFImage.h"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFImage.h"
#include "script/values/VsArgs.h"
#include "script/values/VsMFClasses.h"
#include "script/values/VsSFComponents.h"
#include "script/values/VsSFVec.h"

namespace {

// Field type numbers to compare with getFieldType; 2 is the one VsSFImage itself answers.
constexpr int kImageArgMFInt32 = 9, kImageArgMFFloat = 7, kImageArgSFImage = 2;

void reportImageArgs(const GName& name, VsExprList* args, VsContext* ctx)
{
    if (!vsEchoErrors())
        return;
    GString where;
    vsContextText(ctx, where);
    GReporter::current->Error("VsSFImage:Bad Argument for function %s . (Num Args = %d) in %s",
                              name.getString(), args ? args->getLength() : 0, where.getString());
}

// width x height x components, in 64 bits: a size set through the members need not fit in 32.
int64_t pixelBytes(const Image& i)
{
    // Widening the first factor makes the whole product 64-bit: 65536 x 65536 x 1 gives
    // 4294967296, which an int cannot hold.
    return int64_t(i.width) * i.height * i.components;
}

}  // namespace

VsSFImage* VsSFImage::newField(SnField* field, Permission permission, int shared)
{
    if (!field && !shared)
        field = new SnSFImage;
    return new VsSFImage(field, permission, shared);
}

SnSFImage* VsSFImage::image(VsContext* ctx) const
{
    return static_cast<SnSFImage*>(getField(ctx));
}

int VsSFImage::getLength(VsContext* ctx)
{
    SnSFImage* f = image(ctx);
    if (!f)
        return 0;
    // Counts bytes, not pixels: a 4 x 3 image of 3 components gives 36, while pixel() accepts
    // indices 0 to 11.
    const int64_t n = pixelBytes(f->getValue());
    return n > INT32_MAX ? INT32_MAX : int(n);
}

unsigned char* VsSFImage::pixel(VsContext* ctx, int index) const
{
    SnSFImage* f = image(ctx);
    if (!f)
        return nullptr;
    Image& i = f->editValue();
    // The index counts pixels, row lengths included, and is scaled to bytes only after the check.
    // In a 4 x 3 image of 3 components, index 5 starts at byte 15 and index 12 is refused.
    if (!i.pixels || index < 0 || int64_t(index) >= int64_t(i.width) * i.height)
        return nullptr;
    return i.pixels + size_t(index) * size_t(i.components);
}

void VsSFImage::evaluate(VsValue& out, int index, VsContext* ctx)
{
    const unsigned char* p = pixel(ctx, index);
    if (!p) {
        out.destruct();
        return;
    }
    out.setNumber(double(Image::Pack(p, image(ctx)->getValue().components)));
}

VsValue VsSFImage::assign(const VsValue& value, int index, VsContext* ctx)
{
    unsigned char* p = pixel(ctx, index);
    if (permission == ReadOnly || !p || !value.isNumber())
        return VsValue::nothing;
    double d = value.getNumber();
    // Clamped before the cast, since converting a double outside the range of uint32_t is
    // undefined. NaN and negative numbers store 0, and larger numbers store 4294967295; the caller
    // still gets back the value it passed.
    d = std::isnan(d) || d < 0 ? 0 : d > 4294967295.0 ? 4294967295.0 : d;
    Image::Unpack(uint32_t(d), p, image(ctx)->getValue().components);
    return value;
}

VsValue VsSFImage::evaluateMember(const GName& name, VsContext* ctx)
{
    SnSFImage* f = image(ctx);
    if (f) {
        const Image& i = f->getValue();
        if (vsNamed(name, "x"))
            return VsValue(double(i.width));
        if (vsNamed(name, "y"))
            return VsValue(double(i.height));
        if (vsNamed(name, "comp"))
            return VsValue(double(i.components));
        if (vsNamed(name, "length"))
            return VsValue(double(pixelBytes(i)));
        if (vsNamed(name, "array")) {
            // An image with pixels holds at most Image::maxBytes of them.
            const int n = i.pixels ? int(int64_t(i.width) * i.height) : 0;
            // The script gets a new list with one packed number per pixel, so changing an element
            // leaves the image alone until the list is assigned back.
            auto* list = new SnMFInt32;
            list->makeRoom(n, true);
            std::vector<uint32_t> packed(size_t(n > 0 ? n : 0));
            if (n > 0 && f->getData(n, packed.data()))
                for (int k = 0; k < n; k++)
                    list->editValues()[k] = int32_t(packed[size_t(k)]);
            return VsValue(VsMFInt32::newField(list, ReadWrite, 0));
        }
    }
    return VsField::evaluateMember(name, ctx);
}

VsValue VsSFImage::assignMember(const GName& name, const VsValue& value, VsContext* ctx)
{
    SnSFImage* f = image(ctx);
    const bool x = vsNamed(name, "x"), y = vsNamed(name, "y"), comp = vsNamed(name, "comp");
    // Numbers below 1 and NaN fail this test and go to the base class; fractions are cut, so 2.9
    // sets 2.
    if (f && (x || y || comp) && value.isNumber() && value.getNumber() >= 1) {
        const double d = std::trunc(value.getNumber());
        std::lock_guard<std::recursive_mutex> guard(f->getMutex());
        Image& i = f->editValue();
        const int64_t old = int64_t(i.width) * i.height * i.components;
        Image changed = i;
        (x       ? changed.width
             : y ? changed.height
                 : changed.components) = d > 2147483647.0 ? 2147483647 : int32_t(d);
        const int64_t bytes = Image::ByteCount(changed.width, changed.height, changed.components);
        // The pixels stay only if the new size needs no more bytes than the old one. A larger
        // size, or one for which ByteCount is negative, frees them but is still stored, and
        // pixel() answers null until new pixels are set.
        if (bytes < 0 || bytes > old)
            i.FreePixels();
        i.width = changed.width;
        i.height = changed.height;
        i.components = changed.components;
        f->OnChanged();
        return VsValue(double(x ? i.width : y ? i.height : i.components));
    }
    if (f && vsNamed(name, "array")) {
        VsField* list = value.getFieldObject();
        const Image& i = f->getValue();
        const int64_t n = int64_t(i.width) * i.height;
        // Sizes set through x, y and comp are stored even when their product passes the limit, so
        // it is tested here before any pixels are taken.
        if (pixelBytes(i) > Image::maxBytes) {
            vsError(ctx,
                    "script error: SFImage array refused: %d x %d x %d pixels pass the %d MB "
                    "limit of an image in %s",
                    i.width, i.height, i.components, int(Image::maxBytes >> 20));
            return VsValue::nothing;
        }
        auto* values = list && list->getFieldType() == kImageArgMFInt32
            ? static_cast<SnMFInt32*>(list->getField(ctx))
            : nullptr;
        // One number per pixel is needed. A longer list is accepted, and a shorter one goes on to
        // the base class.
        if (values && values->getNum() >= n) {
            f->set(i.width, i.height, i.components,
                   reinterpret_cast<const uint32_t*>(values->getValues()));
            return VsValue(this);
        }
    }
    return VsField::assignMember(name, value, ctx);
}

VsValue VsSFImage::initCall(VsContext* ctx, VsExprList* args)
{
    const int n = args ? args->getLength() : 0;
    SnSFImage* f = image(ctx);
    if (n == 0 || !f)
        return VsValue(this);
    if (n == 1)
        return VsField::initCall(ctx, args);
    // Reading stops at the first size that cannot be read, and the sizes after it keep these
    // defaults: (8, 8) makes an 8 x 8 image of 1 component.
    int size[3] = {2, 2, 1};
    int read = 0;
    while (read < 3 && read < n && getArg(*args, read, ctx, size[read]))
        read++;
    // A list counts only when all three sizes were read. One that is too short or of another type
    // falls through to the plain sizing at the end.
    if (read == 3 && n > 3 && args->get(3)) {
        VsValue v;
        args->get(3)->evaluate(v, ctx);
        VsField* list = v.getFieldObject();
        SnField* field = list ? list->getField(ctx) : nullptr;
        const int64_t pixels = int64_t(size[0]) * size[1];
        const int64_t bytes = Image::ByteCount(size[0], size[1], size[2]);
        if (field && bytes >= 0 && list->getFieldType() == kImageArgMFInt32 &&
            static_cast<SnMFInt32*>(field)->getNum() >= pixels) {
            f->set(size[0], size[1], size[2],
                   reinterpret_cast<const uint32_t*>(static_cast<SnMFInt32*>(field)->getValues()));
            return VsValue(this);
        }
        // Floats come one per component rather than one per pixel: 2 x 2 x 3 needs 12 of them,
        // against 4 packed integers.
        if (field && bytes >= 0 && list->getFieldType() == kImageArgMFFloat &&
            static_cast<SnMFFloat*>(field)->getNum() >= bytes) {
            f->set(size[0], size[1], size[2], static_cast<SnMFFloat*>(field)->getValues());
            return VsValue(this);
        }
    }
    // The field refuses sizes beyond the image limit, and blocks it cannot have.
    if (size[0] > 0 && size[1] > 0 && size[2] > 0 && !f->set(size[0], size[1], size[2])) {
        // A failed set has two causes, and a negative ByteCount tells a size beyond the limit from
        // a lack of memory.
        if (Image::ByteCount(size[0], size[1], size[2]) < 0)
            vsError(ctx,
                    "script error: SFImage refused: %d x %d x %d pixels pass the %d MB limit of "
                    "an image in %s",
                    size[0], size[1], size[2], int(Image::maxBytes >> 20));
        else
            vsError(ctx, "script error: SFImage refused: no memory for %d x %d x %d pixels in %s",
                    size[0], size[1], size[2]);
    }
    return VsValue(this);
}

VsValue VsSFImage::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    const bool multiply = vsNamed(name, "multiply"), getPixel = vsNamed(name, "getPixel");
    if (!multiply && !getPixel)
        return VsField::callMember(name, args, ctx);
    if (!args || args->getLength() == 0) {
        reportImageArgs(name, args, ctx);
        return VsValue::nothing;
    }
    SnSFImage* f = image(ctx);
    if (getPixel) {
        int index = 0;
        const unsigned char* p = getArg(*args, 0, ctx, index) ? pixel(ctx, index) : nullptr;
        const int components = f ? f->getValue().components : 0;
        if (!p || components < 3)
            return VsField::callMember(name, args, ctx);
        // With 3 components, a packed 0x804020 gives the colour 0.5, 0.25, 0.125.
        const uint32_t packed = Image::Pack(p, components);
        const Point3<float> rgb(float((packed >> 16) & 0xFF) / 256,
                                float((packed >> 8) & 0xFF) / 256, float(packed & 0xFF) / 256);
        if (components == 3)
            return VsValue(VsSFColor::make(rgb));
        return VsValue(
            VsSFColorRGBA::make(Point4<float>(rgb.x, rgb.y, rgb.z, float(packed >> 24) / 256)));
    }
    VsValue keep;
    SnField* other = vsFieldArg(*args, 0, ctx, keep, kImageArgSFImage, "VsSFImage expected");
    if (!other)
        return VsField::callMember(name, args, ctx);
    // With no field, or with the image as its own factor, nothing is multiplied and the answer is
    // still true.
    if (!f || other == f)
        return VsValue::btrue;
    Point3<float> mask;
    bool ok = false;
    {
        std::lock_guard<std::recursive_mutex> guard(f->getMutex());
        auto* source = static_cast<SnSFImage*>(other);
        std::lock_guard<std::recursive_mutex> guardOther(source->getMutex());
        if (args->getLength() >= 2 && getArg(*args, 1, ctx, mask)) {
            const float factors[3] = {mask.x, mask.y, mask.z};
            ok = f->editValue().MultiplyMask(source->editValue(), factors);
        } else {
            ok = f->editValue().Multiply(source->editValue());
        }
    }
    // The product was written straight into the value from editValue, so the default flag and the
    // notification are handled here. This happens only if the multiplication succeeded, and after
    // both locks are released.
    if (ok) {
        f->setDefault(false);
        f->OnChanged();
    }
    return VsValue::btrue;
}

bool VsSFImage::isEqual(const VsField& other, VsContext* ctx) const
{
    if (isSameField(other, ctx))
        return true;
    if (other.getFieldType() != getFieldType())
        return false;
    const SnSFImage* a = image(ctx);
    const SnSFImage* b = static_cast<const VsSFImage&>(other).image(ctx);
    // Unlike the component classes, two objects that both lack a field are not equal.
    return a && b && *a == *b;
}
