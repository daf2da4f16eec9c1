// The program's entry: hands the command line to the GUI library, which creates COrvaneApp.

#include <cstdlib>

#include "app/COrvaneApp.h"

wxIMPLEMENT_APP_NO_MAIN(COrvaneApp);

int main(int argc, char** argv)
{
    // The canvas draws through GLX, which a Wayland session offers through its X server.
    setenv("GDK_BACKEND", "x11", 0);
    return wxEntry(argc, argv);
}
