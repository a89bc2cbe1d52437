#pragma once

#include "Lv2Ports.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <memory>

class TarnwickAudioProcessor;

// One LV2 plug-in instance: the processor, driven through the ports. A control port's value is
// applied to its parameter when it changes, at the start of a run, so that the editor and the
// host never fight over a parameter: before the first run a port counts as holding its
// declared default, and after a state restore the value it holds then (or, not yet connected,
// the value it first shows), so that neither undoes the state (or the user's init preset)
// unless the host really sets the port. Restores never overlap the runs (LV2 promises so).
class Lv2Instance
{
public:
    Lv2Instance (const Lv2Ports::Variant& variant, double sampleRate, const LV2_Feature* const* features);
    ~Lv2Instance();

    void connectPort (uint32_t port, void* data) noexcept;
    void activate();
    void run (uint32_t numSamples) noexcept;
    void deactivate();

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle, const LV2_Feature* const* features);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, const LV2_Feature* const* features);

    TarnwickAudioProcessor& getProcessor() const noexcept { return *processor; }
    const Lv2Ports::Variant& getVariant() const noexcept { return variant; }

    // The value a control port shows for its parameter's current value: the plain value in the
    // parameter's units, the circuit's number for the circuit port.
    static float portValueOf (const juce::AudioProcessorParameter& parameter, uint32_t port);

    // The declared default of a control port.
    float defaultPortValue (uint32_t port) const;

private:
    void applyChangedControls() noexcept;
    void takePortsAsApplied() noexcept;
    const LV2_URID_Map* mapFrom (const LV2_Feature* const* features) const;

    const Lv2Ports::Variant& variant;
    const double sampleRate;
    int maxBlock = 4096;
    const LV2_URID_Map* map = nullptr;

    std::unique_ptr<TarnwickAudioProcessor> processor;
    juce::MidiBuffer midi;

    float* controls[Lv2Ports::numControls] {};
    float* audioIn[2] {};
    float* audioOut[2] {};
    float* latency = nullptr;
    float* enabled = nullptr;

    // The last value seen on each control port, as bits (a NaN counts as seen once; a save,
    // which may run beside a run, reads it too), and whether the next run takes a port's value as
    // seen without applying it.
    std::atomic<uint32_t> lastControl[Lv2Ports::numControls] {};
    bool adoptControl[Lv2Ports::numControls] {};
};
