/*
 * Each scope restores the locale it replaced, so it must end on its own thread.
 */
#include "base/GLocale.h"

locale_t GCLocaleScope::cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c;
}

GCLocaleScope::GCLocaleScope() : previous(uselocale(cLocale())) { }

GCLocaleScope::~GCLocaleScope()
{
    uselocale(previous);
}
