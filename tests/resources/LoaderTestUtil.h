#pragma once
// Helpers of the loading tests: a reporter that records, a cache folder of the test's own, and
// a requested file whose load step counts itself and can be held at a gate.

#include "StreamTestUtil.h"
#include "base/GReporter.h"
#include "resources/GFile.h"
#include "resources/GFileRef.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class RecordingReporter : public GReporter {
public:
    RecordingReporter() : previous(current) { current = this; }
    ~RecordingReporter() override { current = previous; }
    int Error1(const char* text) override
    {
        errors.push_back(text);
        return 0;
    }
    int Warning1(const char* text) override
    {
        warnings.push_back(text);
        return 0;
    }
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

private:
    GReporter* previous;
};

// Points the cache folder at a fresh temporary folder for one test.
class CacheFolderGuard {
public:
    CacheFolderGuard() : saved(GFile::cacheDirectory)
    {
        GFile::cacheDirectory = (dir.path + "/").c_str();
    }
    ~CacheFolderGuard() { GFile::cacheDirectory = saved; }
    std::string Path() const { return dir.path + "/"; }
    // Names of the entries in the cache folder.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempDir dir;

private:
    GString saved;
};

// A gate that holds load steps until it is opened.
class LoadGate {
public:
    void Close()
    {
        std::lock_guard<std::mutex> g(mutex);
        open = false;
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> g(mutex);
            open = true;
        }
        cv.notify_all();
    }
    void Pass()
    {
        std::unique_lock<std::mutex> g(mutex);
        ++waiting;
        cv.notify_all();
        cv.wait(g, [this] { return open; });
    }
    // Waits until n load steps have reached the gate.
    bool WaitFor(int n)
    {
        std::unique_lock<std::mutex> g(mutex);
        return cv.wait_for(g, std::chrono::minutes(2), [&] { return waiting >= n; });
    }

private:
    std::mutex mutex;
    std::condition_variable cv;
    bool open = true;
    int waiting = 0;
};

// The requested file of the manager tests: logs the names it loads, in order, and waits at the
// gate inside its load step (holding its own mutex, as a worker does).
class GCountingFile : public GFile {
    RT_DECLARE_TYPE(GCountingFile);

public:
    GCountingFile() { ++alive; }
    ~GCountingFile() override { --alive; }
    int ProcessEx() override
    {
        {
            std::lock_guard<std::mutex> g(logMutex);
            loaded.push_back(GetUrl().c_str());
        }
        if (gate)
            gate->Pass();
        return GFile::ProcessEx();
    }
    static std::vector<std::string> Loaded()
    {
        std::lock_guard<std::mutex> g(logMutex);
        return loaded;
    }
    static void Reset()
    {
        std::lock_guard<std::mutex> g(logMutex);
        loaded.clear();
        gate = nullptr;
    }

    static LoadGate* gate;
    static inline std::atomic<int> alive {0};  // files not yet deleted

private:
    static std::mutex logMutex;
    static std::vector<std::string> loaded;
};

class GCountingRef : public GFileRef {
public:
    GFile* NewFile() override { return new GCountingFile; }
};
