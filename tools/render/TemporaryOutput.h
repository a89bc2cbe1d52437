#pragma once

#include <juce_core/juce_core.h>

#include <csignal>

// The file a render writes before it is complete: hidden beside its target, moved into place
// only when complete, and removed when the render fails, ends early or is interrupted (SIGINT,
// SIGTERM, SIGHUP, SIGPIPE), however many renders run at once, so that nothing half-written is
// ever left behind.
class TemporaryOutput
{
public:
    explicit TemporaryOutput (const juce::File& target);
    ~TemporaryOutput();

    TemporaryOutput (const TemporaryOutput&) = delete;
    TemporaryOutput& operator= (const TemporaryOutput&) = delete;

    const juce::File& file() const { return temporary; }

    // Calls makeFile, which creates the file, so that no interruption can come between the
    // file's creation and its listing for removal: no signal handler runs on this thread
    // meanwhile, and one running on another thread waits for it. Once the process is ending,
    // makeFile is not called and the result is empty.
    template <typename MakeFile>
    auto create (MakeFile&& makeFile) -> decltype (makeFile())
    {
        const Creating creating (*this);
        return creating.allowed ? makeFile() : decltype (makeFile()) {};
    }

    // Replaces the target with the finished file.
    bool moveIntoPlace();

    // Removes the temporary files of every render under way, then ends the process as the
    // signal would have; installed for SIGINT, SIGTERM, SIGHUP and SIGPIPE.
    static void installSignalHandlers();

    // True once a signal is ending the process.
    static bool interrupted();

private:
    struct Creating
    {
        explicit Creating (TemporaryOutput&);
        ~Creating();
        TemporaryOutput& owner;
        bool allowed = false;
        sigset_t previousMask;
    };

    juce::File target, temporary;
    void* entry = nullptr; // this render's entry in the list the signal handler removes
};
