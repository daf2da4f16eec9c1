#pragma once
// Collects the warnings of one test: installed as the current reporter (verbose, so that every
// warning arrives) for as long as it lives.

#include <string>
#include <vector>

#include "base/GReporter.h"

class WarningLog : public GReporter {
public:
    WarningLog() : previous(GReporter::current)
    {
        GReporter::current = this;
        verbose = true;
    }
    ~WarningLog() override { GReporter::current = previous; }
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    int Warning1(const char* text) override
    {
        warnings.push_back(text ? text : "");
        return 0;
    }
    bool said(const std::string& text) const
    {
        for (const std::string& w : warnings)
            if (w.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The warnings that hold text.
    int count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& w : warnings)
            n += w.find(text) != std::string::npos;
        return n;
    }
    std::string all() const
    {
        std::string s;
        for (const std::string& w : warnings)
            s += w;
        return s;
    }

    std::vector<std::string> warnings;

private:
    GReporter* previous;
};

// A WarningLog that keeps the errors too, in the same list.
class MessageLog : public WarningLog {
public:
    int Error1(const char* text) override { return Warning1(text); }
};
