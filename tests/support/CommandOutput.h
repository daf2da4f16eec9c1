#pragma once
// Runs a shell command and gathers what it prints on standard output: the probe tests' road to the
// probe program.

#include <sys/wait.h>

#include <cstdio>
#include <string>

// The command's exit status, or -1 when it could not start or was ended by a signal.
inline int RunCommand(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int raw = pclose(pipe);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
