#pragma once
// VsFunctionCallByName: a call of a name that no function above it defines. Once the whole text
// is read it is bound to the script function of that name, when there is one; otherwise it runs
// a built-in global function (print, trace, parseInt, parseFloat, parseDouble, escape, unescape,
// toString).

#include "script/VsFunction.h"

class VsField;

class VsFunctionCallByName : public VsFunctionCall {
public:
    VsFunctionCallByName(const char* name, VsExprList& arguments);

    using VsFunctionCall::evaluate;
    void evaluate(VsValue& out, VsContext* ctx) override;
    // 1 when bound to a script function of the program, else 0.
    int resolve(VsParseTree* program);

    const char* getName() const { return name.getString(); }

private:
    void callBuiltIn(VsValue& out, VsContext* ctx);

    GString name;
    VsField* browser = nullptr;  // the program's Browser global, not owned
};

// The C library conversions as a 32-bit long gives them: results saturate at the int32 range.
double vsParseInt(const char* text, int base);
double vsParseFloat(const char* text);

// The global functions escape and unescape: append the converted text to out.
void escape(const GString& in, GString& out);
void unescape(const GString& in, GString& out);
// The value of a hexadecimal digit (0-9, a-f, A-F), or -1.
int vsHexDigit(char c);
