#include "TemporaryOutput.h"

#include "State/FileNameBytes.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

#include <cstdio>

#include <unistd.h>

namespace
{
// The paths the signal handler removes: fixed storage, so that the handler only reads memory
// and calls unlink, both safe in a signal handler.
constexpr int maxSlots = 64;
constexpr size_t maxPath = 4096;
enum SlotState
{
    freeSlot,
    claimedSlot,
    readySlot
};
std::array<std::atomic<int>, maxSlots> slotStates {};
std::array<std::array<char, maxPath>, maxSlots> slotPaths {};

void removeAndEnd (int signalNumber)
{
    for (int i = 0; i < maxSlots; ++i)
        if (slotStates[(size_t) i].load() == readySlot)
            ::unlink (slotPaths[(size_t) i].data());

    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}
} // namespace

TemporaryOutput::TemporaryOutput (const juce::File& targetFile) :
    target (targetFile),
    temporary (targetFile.getSiblingFile ("." + targetFile.getFileNameWithoutExtension() + "-" +
                                          juce::String::toHexString (juce::Random().nextInt64()) + targetFile.getFileExtension() + ".tmp"))
{
    const auto path = bytesOfPath (temporary.getFullPathName());

    if (path.size() >= maxPath)
        return;

    // Renders run side by side: a slot is claimed first, and offered to the handler once its
    // path is complete.
    for (int i = 0; i < maxSlots; ++i)
    {
        auto expected = (int) freeSlot;

        if (slotStates[(size_t) i].compare_exchange_strong (expected, claimedSlot))
        {
            std::memcpy (slotPaths[(size_t) i].data(), path.c_str(), path.size() + 1);
            slotStates[(size_t) i].store (readySlot);
            slot = i;
            break;
        }
    }
}

TemporaryOutput::~TemporaryOutput()
{
    if (slot >= 0)
        slotStates[(size_t) slot].store (freeSlot);

    ::unlink (bytesOfPath (temporary.getFullPathName()).c_str());
}

bool TemporaryOutput::moveIntoPlace()
{
    return ::rename (bytesOfPath (temporary.getFullPathName()).c_str(), bytesOfPath (target.getFullPathName()).c_str()) == 0;
}

void TemporaryOutput::installSignalHandlers()
{
    std::signal (SIGINT, removeAndEnd);
    std::signal (SIGTERM, removeAndEnd);
}
