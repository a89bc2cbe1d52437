// The renderer on Windows: its arguments come from the wide-character command line, and Ctrl+C,
// Ctrl+Break and the closing of its console remove its files, through a console handler (which
// Windows runs on a thread of its own).

#include "Console.h"
#include "TemporaryOutput.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace
{
BOOL WINAPI removeAndEnd (DWORD)
{
    TemporaryOutput::removeEveryFile();

    // Ended at once with the code Windows gives a process that Ctrl+C ends, as a signal's default
    // action ends it on Linux: the static destructors that the system's default handler would run
    // (by ExitProcess) do not run while the renders' threads are stopped wherever they were.
    // (Wine's default handler also ends a process that has no console with the code 0, as if it
    // had succeeded.)
    TerminateProcess (GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}
} // namespace

TemporaryOutput::Creating::Creating (TemporaryOutput& o) : owner (o), previousMask {} { allowed = beginCreating (owner); }

TemporaryOutput::Creating::~Creating() { endCreating (owner, allowed); }

void TemporaryOutput::installSignalHandlers() { SetConsoleCtrlHandler (removeAndEnd, TRUE); }

namespace console
{
juce::StringArray arguments (int, char**)
{
    juce::StringArray args;
    int count = 0;

    if (auto* wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            args.add (juce::String (wide[i]));

        LocalFree (wide);
    }

    return args;
}

bool standardErrorIsTerminal() { return _isatty (_fileno (stderr)) != 0; }

void prepareStreams()
{
    // UTF-8 text as it is, with no line ends rewritten (the listings and the index are compared
    // byte for byte with Linux's).
    SetConsoleOutputCP (CP_UTF8);
    _setmode (_fileno (stdout), _O_BINARY);
    _setmode (_fileno (stderr), _O_BINARY);
}
} // namespace console
