#pragma once
// Shared set-up of the grouping tests: the node factories, and a world read from text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GReporter.h"
#include "player/SnScene.h"

// A new node of the class with one reference, released by the test.
template <class T> T* make()
{
    T* node = new T;
    node->AddRef();
    return node;
}

// Creates the node factories once for the whole test program.
class GroupingFactories : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// Collects every error and warning text.
class CollectingReporter : public GReporter {
public:
    int Error1(const char* text) override;
    int Warning1(const char* text) override;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// A scene read from classic text through the program's own node factories, with the X3D
// meanings of Collision, LOD and Switch when asked.
struct TextWorld {
    explicit TextWorld(const char* text, bool x3dMeanings = false);
    ~TextWorld();
    TextWorld(const TextWorld&) = delete;
    TextWorld& operator=(const TextWorld&) = delete;

    SnNode* node(const char* defName) const;
    CollectingReporter reporter;
    SnScene* scene;
    bool ok = false;
};
