#pragma once
// GReporter: the message sink of the system.
//
// Code does not print: it formats a message and hands it to a reporter, which decides where it
// goes. The base class writes warnings and errors to stderr and drops status and trace text; the
// application's console derives from it. A reporter takes no lock: a derived reporter whose
// outputs are not safe to call from several threads protects them itself.

class GReporter {
public:
    GReporter() = default;
    virtual ~GReporter() = default;

    // Outputs; the text is complete (a newline already appended where the front end adds one).
    virtual int Warning1(const char* text);  // -1 when noWarnings, else "Warning: %s" to stderr
    virtual int Status1(const char* text);   // dropped
    virtual int Error1(const char* text);    // -1 when noErrors, else "Error: %s" to stderr
    virtual int Info1(const char* text);     // as Warning1
    virtual int Trace1(const char* text);    // dropped
    virtual void Show(bool show, bool activate);
    virtual bool IsShown();

    // printf-style front ends: format into a buffer of bufferSize bytes (text cut at
    // bufferSize - 1 characters, numbers in the "C" locale) and pass the result on.
    int Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Status(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));

    enum { bufferSize = 10000, statusEchoLength = 120 };

    bool noWarnings = false;  // drop warnings and info messages
    bool noErrors = false;    // drop the base class's error output
    bool verbose = false;     // echo errors to the status output; report details

    // The current reporter, for code that has none at hand; null until the host sets it.
    static GReporter* current;
};
