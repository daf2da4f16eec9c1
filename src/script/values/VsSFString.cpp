/*
 * Implements script strings as byte sequences held in a field: conversion on assignment, access by
 * index, the string methods and the formatting constructor. Reads go through getString, which
 * points into the field, and writes go through store, which does nothing without a field. The
 * string methods work on a private copy of the text and wrap text answers in new objects through
 * newText. A shared error report at the end of callMember covers arguments that could not be
 * converted.
 */
#include "script/values/VsSFString.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include "base/CURLEncode.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "scenegraph/SnSFString.h"
#include "script/VsFunctionCallByName.h"
#include "script/values/VsArgs.h"

namespace {

// This count includes the format itself, so at most seven texts can follow it.
constexpr int maxFormatArguments = 8;
constexpr int formatRoomPerArgument = 100;

VsValue newText(const std::string& s)
{
    return VsValue(VsSFString::newString(s.data(), int(s.size())));
}

// Copies by stored length and not up to a terminator, so zero bytes inside the text survive. A
// null pointer gives the empty text.
std::string bytes(const GString* s)
{
    return s ? std::string(s->getString(), size_t(s->getLength())) : std::string();
}

}  // namespace

VsSFString::VsSFString(SnField* field, Permission permission, int shared)
    : VsField(field, permission, shared)
{
}

// With the shared flag set and no field given, the object is made without a field of its own; the
// field is then looked up through getField.
VsSFString* VsSFString::newField(SnField* field, Permission permission, int shared)
{
    if (!field && !shared)
        field = new SnSFString;
    return new VsSFString(field, permission, shared);
}

VsSFString* VsSFString::newString(const char* text, int length)
{
    auto* field = new SnSFString;
    field->editValue().Assign(text, length);
    return new VsSFString(field, ReadWrite, 0);
}

// The pointer refers to the text inside the field, so copy it before anything that may store into
// the same field.
const GString* VsSFString::getString(VsContext* ctx) const
{
    SnField* f = getField(ctx);
    return f ? &static_cast<SnSFString*>(f)->getValue() : nullptr;
}

bool VsSFString::evaluateBool(VsContext* ctx)
{
    const GString* s = getString(ctx);
    return s && !s->isEmpty();
}

void VsSFString::store(VsContext* ctx, const GString& text)
{
    if (SnField* f = getField(ctx))
        static_cast<SnSFString*>(f)->setValue(text);
}

VsValue VsSFString::assign(const VsValue& value, VsContext* ctx)
{
    if (permission == ReadOnly)
        return VsValue::nothing;
    const GString* own = nullptr;
    GString text;
    if (value.getStringByRef(ctx, own))
        text = *own;  // a copy: the source may be this object
    else
        value.getString(ctx, text);
    store(ctx, text);
    return value;
}

void VsSFString::evaluate(VsValue& out, int index, VsContext* ctx)
{
    const GString* s = getString(ctx);
    if (!s || index < 0 || index >= s->getLength()) {
        out.destruct();
        return;
    }
    out = newString(s->getString() + index, 1);
}

// The text never grows here: index must name an existing character, so writing at index length is
// refused with the same error as a read-only object.
VsValue VsSFString::assign(const VsValue& value, int index, VsContext* ctx)
{
    const GString* s = getString(ctx);
    if (permission == ReadOnly || !s || index < 0 || index >= s->getLength()) {
        vsError(ctx, "script error: can not assign to readonly variable in %s");
        return VsValue::nothing;
    }
    GString text;
    value.getString(ctx, text);
    std::string changed = bytes(s);
    // An empty replacement keeps the old character, but the text is still stored again.
    if (!text.isEmpty())
        changed[size_t(index)] = text[0];
    store(ctx, GString(changed.data(), int(changed.size())));
    return value;
}

VsValue VsSFString::evaluateMember(const GName& name, VsContext* ctx)
{
    if (std::strcmp(name.getString(), "length") == 0) {
        const GString* s = getString(ctx);
        return VsValue(double(s ? s->getLength() : 0));
    }
    return VsField::evaluateMember(name, ctx);
}

// Each branch converts its arguments, clears ok when a required one is refused, and otherwise
// fills result. Optional arguments that are refused fall back to their defaults without an error.
VsValue VsSFString::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    const char* n = name.getString();
    VsExprList none;
    VsExprList& a = args ? *args : none;
    const int count = a.getLength();
    // The copy is taken before arguments are evaluated, so an argument expression that changes
    // this object does not affect the text being worked on.
    const std::string s = bytes(getString(ctx));
    const int length = int(s.size());
    bool ok = true;
    VsValue result;

    if (std::strcmp(n, "charAt") == 0) {
        int i = 0;
        ok = getArg(a, 0, ctx, i);
        // Outside the text this answers an empty string object, unlike s[i], which gives
        // undefined.
        if (ok)
            result = newText(i >= 0 && i < length ? s.substr(size_t(i), 1) : std::string());
    } else if (std::strcmp(n, "charCodeAt") == 0) {
        int i = 0;
        ok = getArg(a, 0, ctx, i);
        // The unsigned cast keeps bytes above 127 positive: byte 0xE9 gives 233. An index outside
        // the text gives -1.
        if (ok)
            result.setNumber(i >= 0 && i < length ? double(static_cast<unsigned char>(s[size_t(i)]))
                                                  : -1);
    } else if (std::strcmp(n, "fromCharCode") == 0) {
        std::string made;
        // The object's own text plays no part. Codes keep their low eight bits, so 321 (0x141)
        // becomes 65, the letter A; no arguments give an empty text.
        for (int i = 0; i < count && ok; i++) {
            int code = 0;
            ok = getArg(a, i, ctx, code);
            made += char(code & 0xFF);
        }
        if (ok)
            result = newText(made);
    } else if (std::strcmp(n, "indexOf") == 0) {
        GString search;
        int from = 0;
        ok = getArg(a, 0, ctx, search);
        if (ok) {
            if (count > 1 && !getArg(a, 1, ctx, from))
                from = 0;
            const std::string what = bytes(&search);
            // A start outside the text finds nothing, so an empty text answers -1 even for an
            // empty search.
            const size_t at =
                from < 0 || from >= length ? std::string::npos : s.find(what, size_t(from));
            result.setNumber(at == std::string::npos ? -1 : double(at));
        }
    } else if (std::strcmp(n, "lastIndexOf") == 0) {
        GString search;
        int from = -1;
        ok = getArg(a, 0, ctx, search);
        if (ok) {
            if (count > 1 && !getArg(a, 1, ctx, from))
                from = -1;
            // The start is the last position where a match may begin: in "abcabc", searching "abc"
            // from 2 gives 0, and without a start gives 3. A start outside the text means its end.
            const int start = from < 0 || from > length ? length : from;
            const size_t at = s.rfind(bytes(&search), size_t(start));
            result.setNumber(at == std::string::npos ? -1 : double(at));
        }
    } else if (std::strcmp(n, "substring") == 0) {
        int from = 0, to = length;
        ok = getArg(a, 0, ctx, from);
        if (ok) {
            if (count > 1 && !getArg(a, 1, ctx, to))
                to = length;
            // The bounds may come in either order: "abcdef" with 4 and 1 gives lo 1 and hi 4,
            // hence "bcd". The end is clipped to the length, while a negative bound gives an empty
            // text.
            const int lo = std::min(from, to), hi = std::min(std::max(from, to), length);
            result =
                newText(lo < 0 || lo >= length || hi <= lo ? std::string()
                                                           : s.substr(size_t(lo), size_t(hi - lo)));
        }
    } else if (std::strcmp(n, "toLowerCase") == 0 || std::strcmp(n, "toUpperCase") == 0) {
        ok = count == 0;
        if (ok) {
            // The third letter tells the two names apart: toLowerCase has L there, toUpperCase has
            // U.
            const bool lower = n[2] == 'L';
            // The result ends at the first zero byte. Only A to Z and a to z are converted; other
            // bytes are copied unchanged.
            std::string changed = s.substr(0, std::min(s.size(), std::strlen(s.c_str())));
            for (char& c : changed) {
                if (lower && c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
                else if (!lower && c >= 'a' && c <= 'z')
                    c = char(c - 'a' + 'A');
            }
            result = newText(changed);
        }
    } else if (std::strcmp(n, "replace") == 0) {
        GString pattern, replacement;
        ok = getArg(a, 0, ctx, pattern);
        if (ok) {
            if (count > 1 && !getArg(a, 1, ctx, replacement))
                replacement = "";
            const std::string p = bytes(&pattern), r = bytes(&replacement);
            std::string changed;
            size_t at = 0;
            bool tooLong = false;
            // Replaces every occurrence from left to right and resumes after the match, so
            // replacement text is not searched again: "aaa" with "aa" replaced by "b" gives "ba".
            // An empty pattern skips the loop, which would otherwise never advance, and the text
            // is copied whole.
            for (size_t hit; !p.empty() && (hit = s.find(p, at)) != std::string::npos;
                 at = hit + p.size()) {
                if (changed.size() + (hit - at) + r.size() > size_t(vsMaxStringLength)) {
                    tooLong = true;
                    break;
                }
                changed.append(s, at, hit - at).append(r);
            }
            if (tooLong) {
                // Here ok is still true, so this is the sole report and result keeps its initial
                // value.
                vsError(ctx, "script error: string result of %s longer than %d bytes in %s", n,
                        vsMaxStringLength);
            } else {
                changed.append(s, at, std::string::npos);
                result = newText(changed);
            }
        }
    } else if (std::strcmp(n, "encodeHex") == 0) {
        static const char digits[] = "0123456789ABCDEF";
        std::string hex;
        // Two digits per byte, high half first. Without the unsigned cast a byte above 127 could
        // be negative and index outside digits.
        for (char c : s) {
            hex += digits[static_cast<unsigned char>(c) >> 4];
            hex += digits[static_cast<unsigned char>(c) & 15];
        }
        result = newText(hex);
    } else if (std::strcmp(n, "escapeUrl") == 0) {
        const GString escaped = CURLEncode::Encode(GString(s.c_str()), 0);
        result = newText(std::string(escaped.getString(), size_t(escaped.getLength())));
    } else if (std::strcmp(n, "unescapeUrl") == 0) {
        std::string decoded;
        try {
            Poco::URI::decode(s, decoded);
        } catch (const Poco::Exception&) {
            // A malformed escape ends the decoding; what was decoded before it is the answer.
        }
        result = newText(decoded);
    } else if (std::strcmp(n, "decodeHex") == 0) {
        std::string decoded;
        // An odd length or a non-hex digit rejects the whole text, and the early return then
        // answers the untouched result without a report. For "4A" the byte is 4 * 16 + 10 = 74.
        bool valid = length % 2 == 0;
        for (int i = 0; valid && i < length; i += 2) {
            const int hi = vsHexDigit(s[size_t(i)]), lo = vsHexDigit(s[size_t(i) + 1]);
            valid = hi >= 0 && lo >= 0;
            decoded += char(hi * 16 + lo);
        }
        if (valid)
            result = newText(decoded);
        return result;
    } else {
        return VsField::callMember(name, args, ctx);
    }
    if (!ok && vsEchoErrors()) {
        GString where;
        vsContextText(ctx, where);
        GReporter::current->Error("SFString:Bad Argument for function %s . (Num Args = %d) in %s",
                                  n, count, where.getString());
    }
    return result;
}

// Scans the format once, consuming arguments in order. Testing %% before %s and skipping both
// characters makes "%%s" come out as a literal "%s" that takes no argument.
void vsFormatStrings(const GString& format, const GString* arguments, int count, int limit,
                     GString& out)
{
    std::string made;
    const char* f = format.getString();
    const int n = format.getLength();
    int next = 0;
    for (int i = 0; i < n; i++) {
        if (f[i] == '%' && i + 1 < n && f[i + 1] == '%') {
            made += '%';
            i++;
        } else if (f[i] == '%' && i + 1 < n && f[i + 1] == 's') {
            // More conversions than arguments give the empty text.
            if (next < count)
                made.append(arguments[next].getString(), size_t(arguments[next].getLength()));
            next++;
            i++;
        } else {
            made += f[i];
        }
        // Stops once the limit is reached, then cuts to one byte less: with limit 5, "abcdef"
        // stops at "abcde" and becomes "abcd".
        if (int(made.size()) >= limit)
            break;
    }
    if (limit > 0 && int(made.size()) >= limit)
        made.resize(size_t(limit - 1));
    out.Assign(made.data(), int(made.size()));
}

// No arguments leave the text alone, one is assigned as a value, two to eight are a format with
// its texts, and more are reported when error echo is on.
VsValue VsSFString::initCall(VsContext* ctx, VsExprList* args)
{
    const int count = args ? args->getLength() : 0;
    if (count == 1) {
        if (VsExpr* e = args->get(0)) {
            VsValue v;
            e->evaluate(v, ctx);
            assign(v, ctx);
        }
    } else if (count >= 2 && count <= maxFormatArguments) {
        GString format;
        if (getArg(*args, 0, ctx, format)) {
            // A missing argument keeps its slot as an empty text, so later %s conversions still
            // meet their own arguments.
            GString texts[maxFormatArguments];
            for (int i = 1; i < count; i++) {
                if (VsExpr* e = args->get(i)) {
                    VsValue v;
                    e->evaluate(v, ctx);
                    v.getString(ctx, texts[i - 1]);
                }
            }
            GString made;
            // The limit grows with the argument count, format included: a 10-byte format with two
            // texts gets 10 + 100 * 3 = 310, so at most 309 bytes are stored.
            vsFormatStrings(format, texts, count - 1,
                            format.getLength() + formatRoomPerArgument * count, made);
            store(ctx, made);
        }
    } else if (count > maxFormatArguments && vsEchoErrors()) {
        GString where;
        vsContextText(ctx, where);
        GReporter::current->Error("string constructor not implemented in %s", where.getString());
    }
    return VsValue(this);
}

bool VsSFString::isEqual(const VsField& other, VsContext* ctx) const
{
    if (isSameField(other, ctx))
        return true;
    // This test must come before the cast below, which relies on the other object being a string.
    if (other.getFieldType() != getFieldType())
        return false;
    const GString* a = getString(ctx);
    const GString* b = static_cast<const VsSFString&>(other).getString(ctx);
    // Lengths are compared first, so memcmp stays within both texts and zero bytes count as
    // content. If either object has no field, the answer is false.
    return a && b && a->getLength() == b->getLength() &&
        std::memcmp(a->getString(), b->getString(), size_t(a->getLength())) == 0;
}
