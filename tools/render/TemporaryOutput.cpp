#include "TemporaryOutput.h"

#include "State/FileNameBytes.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace
{
// The paths the signal handler removes, in a list that only grows: a render claims a free entry
// or adds one, and gives it back when it ends. The handler only walks the list, reads memory
// and calls unlink, all safe in a signal handler; entries are never freed, so it never meets
// one that is gone. There are never more entries than renders at once.
//
// A render lists its path (claimed) before it creates the file (creating, with the signals
// blocked on its thread) and the file is removable once created (ready). The handler first
// marks the process as ending, so that no file is created after it has looked, waits for the
// creations under way, and takes each ready entry (removing) before reading its path, so that
// the entry is not given back and rewritten while it reads.
struct Entry
{
    enum State
    {
        free,
        claimed,
        creating,
        ready,
        removing
    };

    std::atomic<int> state { claimed };
    std::array<char, 4096> path {}; // written while claimed
    bool listed = false;            // the path fits
    Entry* next = nullptr;
};

std::atomic<Entry*> entries { nullptr };
std::atomic<bool> ending { false };

Entry* claimEntry()
{
    for (auto* e = entries.load(); e != nullptr; e = e->next)
    {
        auto expected = (int) Entry::free;

        if (e->state.compare_exchange_strong (expected, Entry::claimed))
            return e;
    }

    auto* e = new Entry();
    e->next = entries.load();

    while (!entries.compare_exchange_weak (e->next, e))
    {
    }

    return e;
}

void removeAndEnd (int signalNumber)
{
    ending.store (true);

    for (auto* e = entries.load(); e != nullptr; e = e->next)
    {
        auto state = e->state.load();

        while (state == Entry::creating)
            state = e->state.load();

        if (state == Entry::ready && e->state.compare_exchange_strong (state, Entry::removing))
            ::unlink (e->path.data());
    }

    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

const std::array<int, 4> handledSignals { SIGINT, SIGTERM, SIGHUP, SIGPIPE };
} // namespace

TemporaryOutput::TemporaryOutput (const juce::File& targetFile) :
    target (targetFile),
    temporary (targetFile.getSiblingFile ("." + targetFile.getFileNameWithoutExtension().substring (0, 50) + "-" +
                                          juce::String::toHexString (juce::Random().nextInt64()) + targetFile.getFileExtension() + ".tmp"))
{
    // A path too long for the file system is never written either.
    const auto path = bytesOfPath (temporary.getFullPathName());
    auto* e = claimEntry();
    entry = e;
    e->listed = path.size() < e->path.size();

    if (e->listed)
        std::memcpy (e->path.data(), path.c_str(), path.size() + 1);
}

TemporaryOutput::Creating::Creating (TemporaryOutput& o) : owner (o)
{
    sigset_t blocked;
    sigemptyset (&blocked);

    for (const auto signalNumber : handledSignals)
        sigaddset (&blocked, signalNumber);

    pthread_sigmask (SIG_BLOCK, &blocked, &previousMask);

    auto* e = static_cast<Entry*> (owner.entry);
    e->state.store (Entry::creating);
    allowed = !ending.load();
}

TemporaryOutput::Creating::~Creating()
{
    auto* e = static_cast<Entry*> (owner.entry);
    e->state.store (allowed && e->listed ? Entry::ready : Entry::claimed);
    pthread_sigmask (SIG_SETMASK, &previousMask, nullptr);
}

TemporaryOutput::~TemporaryOutput()
{
    // The file goes first: were the process to end between the two steps, nothing is left.
    ::unlink (bytesOfPath (temporary.getFullPathName()).c_str());

    auto* e = static_cast<Entry*> (entry);
    auto state = e->state.load();

    // An entry the handler is removing stays its own until the process has ended.
    while (state != Entry::removing && !e->state.compare_exchange_weak (state, Entry::free))
    {
    }
}

bool TemporaryOutput::moveIntoPlace()
{
    return ::rename (bytesOfPath (temporary.getFullPathName()).c_str(), bytesOfPath (target.getFullPathName()).c_str()) == 0;
}

bool TemporaryOutput::interrupted() { return ending.load(); }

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
