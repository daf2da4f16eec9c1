#pragma once
// ProbeReporter: keeps the errors of one reading, each on one line: the first for the probe's FAIL
// line, all of them for the lines snap prints after its OK line. Warnings are dropped.

#include "base/GReporter.h"
#include "base/GString.h"

#include <string>
#include <vector>

class ProbeReporter : public GReporter {
public:
    int Error1(const char* text) override;
    int Warning1(const char* text) override
    {
        (void)text;
        return 0;
    }

    void reset()
    {
        firstError = GString();
        errors.clear();
    }
    const GString& getFirstError() const { return firstError; }
    const std::vector<std::string>& getErrors() const { return errors; }

private:
    GString firstError;
    std::vector<std::string> errors;
};
