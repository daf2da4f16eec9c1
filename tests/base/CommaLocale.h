#pragma once
// Test helper: switches LC_NUMERIC of the test process to a locale whose decimal point is a
// comma, so that tests can show that number formatting and parsing ignore the process locale.
// Builds a de_DE locale with localedef into a temporary folder when none is installed.

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

inline bool useCommaDecimalLocale()
{
    auto hasComma = [] { return strcmp(localeconv()->decimal_point, ",") == 0; };
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (setlocale(LC_NUMERIC, name) && hasComma())
            return true;

    static std::string folder;
    if (folder.empty()) {
        char pattern[] = "/tmp/orvane-locale-XXXXXX";
        if (!mkdtemp(pattern))
            return false;
        folder = pattern;
        const std::string command =
            "localedef -i de_DE -f UTF-8 " + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) < 0)
            return false;
    }
    setenv("LOCPATH", folder.c_str(), 1);
    const bool ok = setlocale(LC_NUMERIC, "de_DE.UTF-8") && hasComma();
    if (!ok)
        setlocale(LC_NUMERIC, "C");
    return ok;
}

// Restores the "C" numeric locale when a test ends.
struct CommaLocaleGuard {
    bool active = useCommaDecimalLocale();
    ~CommaLocaleGuard() { setlocale(LC_NUMERIC, "C"); }
};
