#pragma once

#include <juce_core/juce_core.h>

// What the renderer takes from the system it runs on: its arguments, its terminal, and the
// handlers that clean up when it is interrupted (ConsolePosix.cpp, ConsoleWindows.cpp).
namespace console
{
// The command line's arguments after the program's name, as the framework's strings: on Linux
// a path's bytes that are not UTF-8 kept as FileNameBytes.h describes, on Windows read from the
// wide-character command line (never through the ANSI code page).
juce::StringArray arguments (int argc, char** argv);

// Whether standard error is a terminal (the progress bar is drawn only there).
bool standardErrorIsTerminal();

// Sets the streams up for UTF-8 text (the Windows console shows it as such).
void prepareStreams();
} // namespace console
