#include "TemporaryOutput.h"

#include "FileSystem.h"

#include <array>
#include <atomic>
#include <cstring>

namespace
{
// The paths the signal (or console) handler removes, in a list that only grows: a render claims a free entry
// or adds one, and gives it back when it ends. The handler only walks the list, reads memory
// and removes files, all safe in a signal handler; entries are never freed, so it never meets
// one that is gone. There are never more entries than renders at once.
//
// A render lists its path (claimed) before it creates the file (creating, with the signals
// blocked on its thread on Linux; Windows runs its console handler on a thread of its own) and the file is removable once created (ready). The
// handler first marks the process as ending, so that no file is created after it has looked, waits for the creations under way, and takes each ready
// entry (removing) before reading its path, so that the entry is not given back and rewritten while it reads.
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
    std::array<FileSystem::NativeChar, 4096> path {}; // written while claimed
    bool listed = false;                              // the path fits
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

} // namespace

TemporaryOutput::TemporaryOutput (const juce::File& targetFile) :
    target (targetFile),
    temporary (targetFile.getSiblingFile ("." + targetFile.getFileNameWithoutExtension().substring (0, 50) + "-" +
                                          juce::String::toHexString (juce::Random().nextInt64()) + targetFile.getFileExtension() + ".tmp"))
{
    // A path too long for the file system is never written either.
    const auto path = FileSystem::nativePath (temporary.getFullPathName());
    auto* e = claimEntry();
    entry = e;
    e->listed = path.size() < e->path.size();

    if (e->listed)
        std::copy (path.c_str(), path.c_str() + path.size() + 1, e->path.data());
}

void TemporaryOutput::removeEveryFile() noexcept
{
    ending.store (true);

    for (auto* e = entries.load(); e != nullptr; e = e->next)
    {
        auto state = e->state.load();

        while (state == Entry::creating)
            state = e->state.load();

        if (state == Entry::ready && e->state.compare_exchange_strong (state, Entry::removing))
            FileSystem::removeNative (e->path.data());
    }
}

bool TemporaryOutput::beginCreating (TemporaryOutput& owner)
{
    static_cast<Entry*> (owner.entry)->state.store (Entry::creating);
    return !ending.load();
}

void TemporaryOutput::endCreating (TemporaryOutput& owner, bool allowed)
{
    auto* e = static_cast<Entry*> (owner.entry);
    e->state.store (allowed && e->listed ? Entry::ready : Entry::claimed);
}

TemporaryOutput::~TemporaryOutput()
{
    // The file goes first: were the process to end between the two steps, nothing is left.
    FileSystem::removeNative (FileSystem::nativePath (temporary.getFullPathName()).c_str());

    auto* e = static_cast<Entry*> (entry);
    auto state = e->state.load();

    // An entry the handler is removing stays its own until the process has ended.
    while (state != Entry::removing && !e->state.compare_exchange_weak (state, Entry::free))
    {
    }
}

bool TemporaryOutput::moveIntoPlace()
{
    juce::String error;
    return FileSystem::replace (temporary.getFullPathName(), target.getFullPathName(), error);
}

bool TemporaryOutput::interrupted() { return ending.load(); }
