#pragma once
// Reporters that only keep the messages they are given, for code that takes its reporter as an
// argument (unlike WarningLog, they install nothing and leave the verbose switch alone).

#include <string>
#include <vector>

#include "base/GReporter.h"

class WarningList : public GReporter {
public:
    int Warning1(const char* text) override
    {
        warnings.push_back(text ? text : "");
        return 0;
    }
    std::vector<std::string> warnings;
};

class ErrorList : public GReporter {
public:
    int Error1(const char* text) override
    {
        errors.push_back(text ? text : "");
        return 0;
    }
    std::vector<std::string> errors;
};
