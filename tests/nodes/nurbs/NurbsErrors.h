#pragma once
// The current reporter while it lives, recording each error text without its line end.

#include <string>

#include "base/CapturedErrors.h"

class NurbsErrors : public CapturedErrors {
public:
    int Error1(const char* text) override
    {
        std::string line(text);
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        errors.push_back(line);
        return 0;
    }
};
