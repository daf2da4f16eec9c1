#pragma once
// Reads every corpus world (classic VRML97, X3D classic and X3D XML) that mentions one of the
// given node types and collects the "Unknown node class" messages for those types. Node types
// that other parts of the program have not built yet may be reported; these may not.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/WorldText.h"

namespace corpuscheck {

struct Result {
    int filesRead = 0;
    std::vector<std::string> unknown;  // "file: message"
};

inline bool mentions(const std::string& text, const std::string& type)
{
    for (size_t at = text.find(type); at != std::string::npos; at = text.find(type, at + 1)) {
        const auto isName = [](char c) { return std::isalnum((unsigned char)c) || c == '_'; };
        const bool before = at > 0 && isName(text[at - 1]);
        const bool after = at + type.size() < text.size() && isName(text[at + type.size()]);
        if (!before && !after)
            return true;
    }
    return false;
}

// Skips (with the reason) when the corpus is absent.
inline Result readCorpus(const std::vector<std::string>& types)
{
    Result result;
    const std::string root = std::string(ORVANE_SHARED_DIR) + "/corpus/sourcebook";
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec))
        return result;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() ||
            (extension != ".wrl" && extension != ".x3dv" && extension != ".x3d"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        bool used = false;
        for (const std::string& type : types)
            used = used || mentions(text, type);
        if (!used)
            continue;
        worldtext::World w;
        w.readFile(entry.path().string());
        ++result.filesRead;
        for (const std::string& error : w.reporter.errors)
            for (const std::string& type : types)
                if (error.find("Unknown node class '" + type + "'") != std::string::npos)
                    result.unknown.push_back(entry.path().string() + ": " + error);
    }
    return result;
}

}  // namespace corpuscheck
