/*
 * Gives scripts a Date object whose whole state is one number of seconds in a time field, reached
 * only through seconds and setSeconds. A component getter breaks that number down afresh, and a
 * component setter breaks it down, changes one part and lets mktime build the new number. initCall
 * chooses the starting value by the count of arguments. callMember compares the name with a table
 * of components, then with the other calls, and hands unknown names to VsField::callMember.
 */
#include "script/values/VsDate.h"

#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "script/values/VsArgs.h"
#include "script/values/VsSFComponents.h"
#include "script/values/VsSFString.h"

namespace {

// Beyond this many seconds (about 285 million years) the C library cannot break a time down.
constexpr double kBreakableSeconds = 9.0e15;

// The whole seconds of value broken down; false for a value the C library cannot break down.
bool breakDown(double value, bool universal, std::tm& out, double* fraction = nullptr)
{
    // The finite test has to stand beside the range test: a NaN compares false with the limit and
    // would slip through to the time_t conversion, which is undefined for it.
    if (!std::isfinite(value) || std::fabs(value) > kBreakableSeconds)
        return false;
    // Truncation goes toward zero, so a time before 1970 has a negative fraction: -1.25 gives -1
    // and -0.25, and adding the two restores the value.
    const double whole = std::trunc(value);
    const std::time_t t = std::time_t(whole);
    if (fraction)
        *fraction = value - whole;
    return universal ? gmtime_r(&t, &out) != nullptr : localtime_r(&t, &out) != nullptr;
}

// The components in the constructor's order, from integer arguments; a failed read leaves 0.
// The result is the local time in seconds plus the milliseconds.
double fromComponents(VsExprList& args, int n, VsContext* ctx)
{
    std::tm tm {};
    int milliseconds = 0;
    int* const components[] = {&tm.tm_year, &tm.tm_mon, &tm.tm_mday,  &tm.tm_hour,
                               &tm.tm_min,  &tm.tm_sec, &milliseconds};
    // Arguments past the seventh are not read here.
    for (int i = 0; i < n && i < 7; i++) {
        int v = 0;
        if (getArg(args, i, ctx, v))
            *components[i] = v;
    }
    // mktime normalises components out of range, so month 12 is January of the next year.
    // Milliseconds are added afterwards because tm has no place for them; 1500 adds 1.5 seconds.
    return double(std::mktime(&tm)) + milliseconds / 1000.0;
}

// The asctime layout, formatted here so that a year of any width fits.
void asctimeText(const std::tm& tm, const char* suffix, GString& out)
{
    static const char days[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[80];
    // The double remainder brings a negative index into range: -1 % 7 is -1, plus 7 is 6. 1900LL
    // widens the sum so a huge tm_year cannot overflow int. The suffix follows the line break, so
    // " GMT" stands after the newline.
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %lld\n%s",
                  days[(tm.tm_wday % 7 + 7) % 7], months[(tm.tm_mon % 12 + 12) % 12], tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, 1900LL + tm.tm_year, suffix);
    out = text;
}

}  // namespace

VsDate* VsDate::newField(SnField* field, Permission permission, int shared)
{
    return vsNewNumberObject<VsDate, SnSFTime>(field, permission, shared);
}

// A missing field reads as 0, the start of 1970.
double VsDate::seconds(VsContext* ctx) const
{
    SnField* f = getField(ctx);
    return f ? static_cast<SnSFTime*>(f)->getValue() : 0;
}

void VsDate::setSeconds(VsContext* ctx, double value)
{
    if (SnField* f = getField(ctx))
        static_cast<SnSFTime*>(f)->setValue(value);
}

bool VsDate::isEqual(const VsField& other, VsContext* ctx) const
{
    if (isSameField(other, ctx))
        return true;
    // This test guards the cast below; a field of another type is unequal whatever number it
    // holds.
    if (other.getFieldType() != getFieldType())
        return false;
    return seconds(ctx) == static_cast<const VsDate&>(other).seconds(ctx);
}

VsValue VsDate::initCall(VsContext* ctx, VsExprList* args)
{
    const int n = args ? args->getLength() : 0;
    if (n == 0) {
        timeval now {};
        gettimeofday(&now, nullptr);
        setSeconds(ctx, double(now.tv_sec) + now.tv_usec / 1e6);
    } else if (n == 1) {
        // A single argument is a whole value to assign, not a year; two to seven are components
        // starting with the year.
        VsValue v;
        if (args->get(0))
            args->get(0)->evaluate(v, ctx);
        assign(v, ctx);
    } else if (n <= 7) {
        setSeconds(ctx, fromComponents(*args, n, ctx));
    } else {
        // The old value stays, and the object is still returned.
        vsError(ctx, "date constructor not implemented in %s");
    }
    return VsValue(this);
}

// Reports the call and returns nothing; callMember returns this result before it stores anything,
// so a refused call leaves the time unchanged.
VsValue VsDate::badArgument(const GName& name, VsExprList* args, VsContext* ctx)
{
    vsError(ctx, "Date:Bad Argument for function %s . (Num Args = %d) in %s", name.getString(),
            args ? args->getLength() : 0);
    return VsValue::nothing;
}

VsValue VsDate::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    // An empty list stands in for a null one, so n is 0 and the code below can use a reference
    // throughout.
    VsExprList none;
    VsExprList& list = args ? *args : none;
    const int n = list.getLength();
    const double value = seconds(ctx);

    // Pairs script names with the tm member they reach. A null setter means that no such call is
    // matched here, so it ends in VsField::callMember.
    struct Component {
        const char* getter;
        const char* setter;
        int std::tm::*member;
    };
    static const Component components[] = {
        {"getDate", nullptr, &std::tm::tm_mday},     {"getDay", nullptr, &std::tm::tm_wday},
        {"getHours", "setHours", &std::tm::tm_hour}, {"getMinutes", "setMinutes", &std::tm::tm_min},
        {"getMonth", "setMonth", &std::tm::tm_mon},  {"getSeconds", "setSeconds", &std::tm::tm_sec},
        {"getYear", "setYear", &std::tm::tm_year},
    };
    for (const Component& c : components) {
        if (vsNamed(name, c.getter)) {
            std::tm tm {};
            if (!breakDown(value, false, tm))
                return VsValue::nothing;
            return VsValue(double(tm.*c.member));
        }
        if (c.setter && vsNamed(name, c.setter)) {
            int component = 0;
            std::tm tm {};
            double fraction = 0;
            // The argument is checked before the time is broken down, so a bad one is reported
            // even when the stored value cannot be broken down.
            if (n == 0 || !getArg(list, 0, ctx, component))
                return badArgument(name, args, ctx);
            if (!breakDown(value, false, tm, &fraction))
                return VsValue::nothing;
            // mktime carries an excess over: setMinutes(90) at 10:15:00.25 gives 11:30:00.25. The
            // fraction is added back because tm holds whole seconds only.
            tm.*c.member = component;
            setSeconds(ctx, double(std::mktime(&tm)) + fraction);
            return VsValue::nothing;
        }
    }
    if (vsNamed(name, "getTime"))
        return VsValue(value);
    if (vsNamed(name, "getTimezoneOffset"))
        return VsValue(0.0);
    if (vsNamed(name, "setTime")) {
        double v = 0;
        if (n == 0 || !getArg(list, 0, ctx, v))
            return badArgument(name, args, ctx);
        setSeconds(ctx, v);
        return VsValue::nothing;
    }
    const bool gmt = vsNamed(name, "toGMTString");
    if (gmt || vsNamed(name, "toLocaleString")) {
        std::tm tm {};
        if (n != 0)
            return badArgument(name, args, ctx);
        if (!breakDown(value, gmt, tm))
            return VsValue::nothing;
        GString text;
        asctimeText(tm, gmt ? " GMT" : "", text);
        return VsValue(VsSFString::newString(text, text.getLength()));
    }
    if (vsNamed(name, "UTC")) {
        for (int i = 7; i < n; i++) {
            int extra = 0;
            if (getArg(list, i, ctx, extra))
                return badArgument(name, args, ctx);
        }
        // The result is handed back as a number; this Date keeps its own value.
        return VsValue(fromComponents(list, n, ctx));
    }
    if (vsNamed(name, "parse")) {
        // No text is taken apart: one number gives the day of the week, anything else the value.
        double v = 0;
        std::tm tm {};
        if (n == 1 && getArg(list, 0, ctx, v) && breakDown(value, false, tm))
            return VsValue(double(tm.tm_wday));
        return VsValue(std::trunc(value));
    }
    return VsField::callMember(name, args, ctx);
}
