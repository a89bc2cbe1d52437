#pragma once

#include <juce_core/juce_core.h>

// A text that one thread may replace while another reads it: hosts save and restore states on
// threads of their own while the editor changes the preset name. Never used on the audio thread.
class SharedText
{
public:
    SharedText() = default;
    SharedText (const SharedText&) = delete;

    SharedText& operator= (const juce::String& newText)
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        text = newText;
        return *this;
    }

    juce::String get() const
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        return text;
    }

    operator juce::String() const { return get(); }

    bool isEmpty() const { return get().isEmpty(); }
    bool operator== (const juce::String& other) const { return get() == other; }
    bool operator== (const char* other) const { return get() == other; }
    bool operator!= (const juce::String& other) const { return get() != other; }

    friend std::ostream& operator<< (std::ostream& stream, const SharedText& shared) { return stream << shared.get(); }

private:
    mutable juce::SpinLock lock;
    juce::String text;
};
