#pragma once
// VsSFBlob: the script object of an SFBlob field, a byte buffer with a position and a byte order
// that scripts fill and read by format strings (CVsBlobWriter, CVsBlobReader). Members pos, length
// and order; methods read, write, append, clear and hexDump.

#include "script/values/VsField.h"

class Blob;

class VsSFBlob : public VsField {
public:
    using VsField::VsField;

    static VsSFBlob* newField(SnField* field, Permission permission, int shared);

    using VsField::assign;
    // Another SFBlob object's bytes, position, order and limit are copied; the rest as VsField.
    VsValue assign(const VsValue& value, VsContext* ctx) override;
    VsValue assignMember(const GName& name, const VsValue& value, VsContext* ctx) override;
    VsValue evaluateMember(const GName& name, VsContext* ctx) override;
    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx) override;
    // new SFBlob(), (blob or Base64 text), (format, values...).
    VsValue initCall(VsContext* ctx, VsExprList* args) override;
    bool isEqual(const VsField& other, VsContext* ctx) const override;

    SnFieldClass getFieldType() const override { return SnSFBlobClass; }
    const char* getFieldTypeName() const override { return "SFBlob"; }

    // Packs the arguments from firstArgument on at the blob's position.
    bool mfDoWrite(const GString& format, VsExprList* arguments, int firstArgument, VsContext* ctx,
                   GString* error);
    // Unpacks from the blob's position; on success *result takes the read's result when
    // *hasResult is set.
    bool mfDoRead(const GString& format, VsExprList* arguments, int firstArgument, VsContext* ctx,
                  GString* error, VsValue* result, bool* hasResult, bool* readPastEnd);

private:
    Blob* blob(VsContext* ctx) const;
};
