#pragma once
// SnReadError: the one door through which every reader reports a syntax error, with its code,
// the file and the line. At most one error is reported per input line; codes above 14 reach only
// a verbose reporter.

class SnParser;

enum SnReadErrorCode {
    SnReadErrorNone = 0,
    SnReadErrorOutOfMemory = 2,
    SnReadErrorHeader = 3,
    SnReadErrorSyntax = 4,
    SnReadErrorTypeMismatch = 5,
    SnReadErrorPrematureEnd = 6,
    SnReadErrorFieldOrEvent = 9,
    SnReadErrorImportExport = 10,
    SnReadErrorNode = 11,
    SnReadErrorRoute = 12,
    SnReadErrorComponent = 14,
    SnReadErrorDEF = 16
};

class SnReadError {
public:
    static void post(SnParser* parser, SnReadErrorCode code, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
};
