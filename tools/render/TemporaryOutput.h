#pragma once

#include <juce_core/juce_core.h>

// The file a render writes before it is complete: hidden beside its target, moved into place
// only when complete, and removed when the render fails, ends early or is interrupted (on Linux
// SIGINT, SIGTERM, SIGHUP, SIGPIPE; on Windows Ctrl+C, Ctrl+Break and the console's closing),
// however many renders run at once, so that nothing half-written is ever left behind.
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

    // Installs the handlers that remove the temporary files of every render under way, then
    // end the process as the interruption would have (ConsolePosix.cpp, ConsoleWindows.cpp).
    static void installSignalHandlers();

    // True once an interruption is ending the process.
    static bool interrupted();

    // What those handlers do first: marks the process as ending, waits for the creations under
    // way and removes every listed file. Safe in a signal handler.
    static void removeEveryFile() noexcept;

private:
    struct Creating
    {
        explicit Creating (TemporaryOutput&);
        ~Creating();
        TemporaryOutput& owner;
        bool allowed = false;
        alignas (16) unsigned char previousMask[256]; // the signals blocked before (Linux)
    };

    // Marks this render's entry as being created, or as created (or given up) and removable;
    // beginCreating is false once the process is ending (nothing may be created then).
    static bool beginCreating (TemporaryOutput&);
    static void endCreating (TemporaryOutput&, bool allowed);

    juce::File target, temporary;
    void* entry = nullptr; // this render's entry in the list the signal handler removes
};
