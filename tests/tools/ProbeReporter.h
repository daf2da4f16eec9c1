#pragma once
// ProbeReporter: keeps the first error of one reading, on one line, for the probe's FAIL line;
// everything else is dropped so that the output stays one line per file.

#include "base/GReporter.h"
#include "base/GString.h"

class ProbeReporter : public GReporter {
public:
    int Error1(const char* text) override;
    int Warning1(const char* text) override
    {
        (void)text;
        return 0;
    }

    void reset() { firstError = GString(); }
    const GString& getFirstError() const { return firstError; }

private:
    GString firstError;
};
