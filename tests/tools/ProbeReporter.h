#pragma once
// ProbeReporter: keeps the errors of one reading, each on one line: the first for the probe's FAIL
// line, all of them for the lines snap prints after its OK line. Warnings are dropped. Loader
// threads report while the probe's own thread does, so the record is kept under a lock.

#include "base/GReporter.h"
#include "base/GString.h"

#include <mutex>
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
        std::lock_guard<std::mutex> guard(lock);
        firstError = GString();
        errors.clear();
    }
    GString getFirstError() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return firstError;
    }
    std::vector<std::string> getErrors() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return errors;
    }

private:
    mutable std::mutex lock;
    GString firstError;
    std::vector<std::string> errors;
};
