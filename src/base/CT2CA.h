#pragma once
// CT2CA and CA2CT mark where text passes between the system's strings and C-library calls. Text
// stays 8-bit UTF-8 throughout, so neither converts anything; the code page is ignored.

class CT2CA {
public:
    explicit CT2CA(const char* text, unsigned codePage = 65001) : text(text) { }
    operator const char*() const { return text; }

private:
    const char* text;
};

class CA2CT {
public:
    explicit CA2CT(const char* text, unsigned codePage = 65001) : text(text) { }
    operator const char*() const { return text; }

private:
    const char* text;
};
