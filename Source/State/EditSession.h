#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <deque>
#include <mutex>

class TarnwickAudioProcessor;

// The editor's two settings slots (A and B) and its undo history, kept by the processor so that
// both outlive a closed editor. The controls always hold the shown slot; the other one is kept
// here. Every change made through this class reaches the host as ordinary parameter changes,
// each inside a gesture, so hosts record them. Host automation and state restores are not
// recorded and leave the history as it is.
//
// Used on the message thread, except the slot state, which hosts may save and restore on threads
// of their own (it is guarded, and never touched by the audio thread).
class EditSession
{
public:
    static constexpr int numValues = 10; // numParameters
    static constexpr int historyLimit = 200;

    // One slot's settings: every control (in the processor's parameter order) and its preset.
    struct Settings
    {
        std::array<float, numValues> values {};
        juce::String presetName, presetPath;
        bool presetModified = false;

        bool operator== (const Settings&) const;
        bool operator!= (const Settings& other) const { return !(*this == other); }
    };

    // Everything a step of the history can change: the controls, the other slot, which is shown.
    struct State
    {
        Settings live, other;
        int shown = 0;
    };

    explicit EditSession (TarnwickAudioProcessor&);

    // The controls and the current preset as they are now.
    Settings captureLive() const;
    State capture() const;

    // Makes the controls and the preset those of target, changing only what differs from them
    // now; each changed control inside its own gesture.
    void applyLive (const Settings& target);

    // The slot shown, 0 for A and 1 for B.
    int shownSlot() const;
    // Shows a slot: the controls take its settings (locked controls and HQ stay as they are,
    // shared by both slots) and the slot left keeps the controls as they were. Not a step of
    // the history.
    void show (int slot);
    // Copies the shown slot into the other one, as a step of the history.
    void copyShownToOther();
    Settings otherSlot() const;

    // The state's element for the slot not shown, and its reading; a state without the element
    // starts both slots from the controls, slot A shown.
    void writeSlots (juce::XmlElement& root) const;
    void readSlots (const juce::XmlElement& root);
    static constexpr const char* elementName = "Compare";

    // Records what an edit changed: take the state before it with capture(), make the edit,
    // then pass the state taken before. An edit that changed nothing is not recorded; a new
    // step clears the steps that could be redone.
    void record (const State& before);

    // Runs an edit and records it.
    template <typename Edit>
    void recordEdit (Edit&& edit)
    {
        const auto before = capture();
        edit();
        record (before);
    }

    bool canUndo() const { return !undoSteps.empty(); }
    bool canRedo() const { return !redoSteps.empty(); }
    int undoDepth() const { return (int) undoSteps.size(); }
    // Undoes or redoes the newest step; false when there is none. A step made in the other slot
    // shows that slot first.
    bool undo();
    bool redo();

private:
    struct Step
    {
        State before, after;
    };

    // Moves from one end of a step to the other: only what the step changed is set.
    void apply (const State& from, const State& to);
    void setShownAndOther (int shown, const Settings& other);

    TarnwickAudioProcessor& processor;
    std::deque<Step> undoSteps, redoSteps;

    mutable std::mutex slotLock;
    // Until the first switch or restore, the other slot is a copy of the controls.
    Settings other;
    bool otherKept = false;
    int shown = 0;
};
