#pragma once
// VsDate: the script's Date object, a time in seconds since 1970 (UTC) held in a time field. It
// reads as that number; its calendar components are those of the C library's local breakdown
// (months from 0, years since 1900).

#include "script/values/VsSFNumber.h"

class VsDate : public VsSFNumber<SnSFTime> {
public:
    using VsSFNumber::VsSFNumber;

    // Without a field: a new time field holding -1.
    static VsDate* newField(SnField* field, Permission permission, int shared);

    SnFieldClass getFieldType() const override { return SnScriptDateClass; }
    const char* getFieldTypeName() const override { return "Date"; }
    bool isEqual(const VsField& other, VsContext* ctx) const override;
    VsValue initCall(VsContext* ctx, VsExprList* args) override;
    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx) override;

private:
    double seconds(VsContext* ctx) const;
    void setSeconds(VsContext* ctx, double value);
    VsValue badArgument(const GName& name, VsExprList* args, VsContext* ctx);
};
