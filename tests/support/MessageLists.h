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

// Keeps errors and warnings in one list, in the order they come, and passes status lines by.
class MessageList : public GReporter {
public:
    int Error1(const char* text) override
    {
        messages.push_back(text ? text : "");
        return 0;
    }
    int Warning1(const char* text) override { return Error1(text); }
    int Status1(const char*) override { return 0; }
    int count(const std::string& part) const
    {
        int n = 0;
        for (const std::string& m : messages)
            n += m.find(part) != std::string::npos;
        return n;
    }
    bool said(const std::string& part) const { return count(part) > 0; }
    std::string all() const
    {
        std::string s;
        for (const std::string& m : messages)
            s += m + "\n";
        return s;
    }
    std::vector<std::string> messages;
};
