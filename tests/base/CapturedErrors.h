#pragma once
// Test helper: a reporter that records error texts and is the current reporter while it lives.

#include "base/GReporter.h"

#include <string>
#include <vector>

class CapturedErrors : public GReporter {
public:
    CapturedErrors() : previous(GReporter::current) { GReporter::current = this; }
    ~CapturedErrors() override { GReporter::current = previous; }

    int Error1(const char* text) override
    {
        errors.push_back(text);
        return 0;
    }

    std::vector<std::string> errors;

private:
    GReporter* previous;
};
