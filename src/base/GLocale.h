#pragma once
// Locale-independent number formatting and parsing.
//
// The process locale is never switched: loader threads format and parse numbers while the GUI
// thread runs. GCLocaleScope makes the calling thread use the "C" locale for as long as it lives
// (uselocale), so printf/scanf/strtod in that scope use '.' as the decimal point whatever the
// process locale is.

#include <locale.h>

class GCLocaleScope {
public:
    GCLocaleScope();
    ~GCLocaleScope();
    GCLocaleScope(const GCLocaleScope&) = delete;
    GCLocaleScope& operator=(const GCLocaleScope&) = delete;

    // The shared "C" locale object (created once, never freed).
    static locale_t cLocale();

private:
    locale_t previous;
};
