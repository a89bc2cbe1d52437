#pragma once

#include <juce_core/juce_core.h>

// The file a render writes before it is complete: hidden beside its target, moved into place
// only when complete, and removed when the render fails, ends early or is interrupted (SIGINT,
// SIGTERM), so that nothing half-written is ever left behind.
class TemporaryOutput
{
public:
    explicit TemporaryOutput (const juce::File& target);
    ~TemporaryOutput();

    TemporaryOutput (const TemporaryOutput&) = delete;
    TemporaryOutput& operator= (const TemporaryOutput&) = delete;

    const juce::File& file() const { return temporary; }

    // Replaces the target with the finished file.
    bool moveIntoPlace();

    // Removes the temporary files of every render under way, then ends the process as the
    // signal would have; installed for SIGINT and SIGTERM.
    static void installSignalHandlers();

private:
    juce::File target, temporary;
    int slot = -1;
};
