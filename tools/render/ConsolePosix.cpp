// The renderer on Linux: its arguments are bytes, and the signals that end it remove its files.

#include "Console.h"
#include "TemporaryOutput.h"

#include "State/FileNameBytes.h"

#include <array>
#include <csignal>

#include <pthread.h>
#include <unistd.h>

namespace
{
const std::array<int, 4> handledSignals { SIGINT, SIGTERM, SIGHUP, SIGPIPE };

void removeAndEnd (int signalNumber)
{
    TemporaryOutput::removeEveryFile();
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

sigset_t handledSet()
{
    sigset_t set;
    sigemptyset (&set);

    for (const auto signalNumber : handledSignals)
        sigaddset (&set, signalNumber);

    return set;
}
} // namespace

TemporaryOutput::Creating::Creating (TemporaryOutput& o) : owner (o)
{
    static_assert (sizeof (sigset_t) <= sizeof (previousMask));
    const auto blocked = handledSet();
    pthread_sigmask (SIG_BLOCK, &blocked, reinterpret_cast<sigset_t*> (previousMask));
    allowed = beginCreating (owner);
}

TemporaryOutput::Creating::~Creating()
{
    endCreating (owner, allowed);
    pthread_sigmask (SIG_SETMASK, reinterpret_cast<const sigset_t*> (previousMask), nullptr);
}

void TemporaryOutput::installSignalHandlers()
{
    // A closed terminal (SIGHUP) and a closed standard output (SIGPIPE, `| head`) end a render
    // as Ctrl+C and SIGTERM do.
    for (const auto signalNumber : handledSignals)
    {
        struct sigaction action
        {
        };
        action.sa_handler = removeAndEnd;
        sigfillset (&action.sa_mask);
        sigaction (signalNumber, &action, nullptr);
    }
}

namespace console
{
juce::StringArray arguments (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (pathFromBytes (argv[i]));

    return args;
}

bool standardErrorIsTerminal() { return isatty (STDERR_FILENO) != 0; }

void prepareStreams() {}
} // namespace console
