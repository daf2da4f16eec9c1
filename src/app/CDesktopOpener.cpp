/*
 * Checks a link's bytes and its scheme, and only when Refusal has no objection starts xdg-open
 * with the link as a single argument.
 */
#include "app/CDesktopOpener.h"

#include <strings.h>

#include <cstring>

#include <wx/utils.h>

std::string CDesktopOpener::Refusal(const char* url)
{
    if (!url || !*url)
        return "the link is empty";
    if (*url == '-')
        return "it begins with '-'";
    // The cast keeps bytes from 0x80 up, as in UTF-8, from counting as negative and so as below
    // 0x20.
    for (const char* c = url; *c; ++c)
        if ((unsigned char)*c < 0x20 || *c == 0x7f)
            return "it contains control characters";
    for (const char* scheme : {"http://", "https://", "ftp://", "mailto:"})
        if (strncasecmp(url, scheme, std::strlen(scheme)) == 0)
            return std::string();
    return "only http, https, ftp and mailto links are opened outside the browser";
}

std::vector<std::string> CDesktopOpener::Arguments(const std::string& url)
{
    return {"xdg-open", url};
}

bool CDesktopOpener::Open(const std::string& url)
{
    if (!Refusal(url.c_str()).empty())
        return false;
    const std::vector<std::string> arguments = Arguments(url);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // wxExecute finds the end of the vector by this null. The pointers before it borrow from
    // arguments, which must outlive the call.
    argv.push_back(nullptr);
    // wxExecute runs the program itself, without a shell, and does not wait for it.
    return wxExecute(argv.data(), wxEXEC_ASYNC) > 0;
}
