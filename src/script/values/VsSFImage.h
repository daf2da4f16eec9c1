#pragma once
// VsSFImage: the script object of an SFImage field. Pixels are read and written by index as
// packed numbers (components from the most significant used byte down); members x, y, comp, array
// and length give the size and all pixels; multiply and getPixel work on whole images and single
// pixels. Pixel writes by index do not notify the field.

#include "script/values/VsField.h"

class SnSFImage;

class VsSFImage : public VsField {
public:
    using VsField::VsField;

    static VsSFImage* newField(SnField* field, Permission permission, int shared);

    using VsField::assign;
    using VsField::evaluate;
    void evaluate(VsValue& out, int index, VsContext* ctx) override;
    VsValue assign(const VsValue& value, int index, VsContext* ctx) override;
    VsValue evaluateMember(const GName& name, VsContext* ctx) override;
    VsValue assignMember(const GName& name, const VsValue& value, VsContext* ctx) override;
    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx) override;
    // new SFImage(), (image or text), (width, height[, components[, MFInt32 or MFFloat]]).
    VsValue initCall(VsContext* ctx, VsExprList* args) override;

    int getFieldType() const override { return 2; }
    const char* getFieldTypeName() const override { return "SFImage"; }
    bool isEqual(const VsField& other, VsContext* ctx) const override;
    int getLength(VsContext* ctx) override;

private:
    SnSFImage* image(VsContext* ctx) const;
    // The pixel's first byte, or null outside the image or without pixels.
    unsigned char* pixel(VsContext* ctx, int index) const;
};
