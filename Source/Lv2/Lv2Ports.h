#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The ports of the LV2 plug-ins: the ten parameters as control inputs first, in the processor's
// parameter order (so a port's index is its parameter's index), then the audio ports, the
// latency report and the host's enabled and free-wheeling switches. The stereo plug-in has two
// audio ports each way, the mono one one.
namespace Lv2Ports
{
inline constexpr uint32_t numControls = 10; // numParameters

// The control ports' symbols, in parameter order: what a console host shows and sets.
inline constexpr std::array<const char*, numControls> controlSymbols { "power",    "tone", "dist", "level",   "in_gain",
                                                                       "out_gain", "mix",  "hq",   "circuit", "gate" };

// The control port of the circuit type, an integer port whose value is the circuit's number.
inline constexpr uint32_t circuitPort = 8;
static_assert (std::string_view (controlSymbols[circuitPort]) == "circuit");

// Where a variant's ports lie.
struct Layout
{
    int channels;

    uint32_t audioIn (int channel) const noexcept { return numControls + (uint32_t) channel; }
    uint32_t audioOut (int channel) const noexcept { return numControls + (uint32_t) (channels + channel); }
    uint32_t latency() const noexcept { return numControls + (uint32_t) (2 * channels); }
    uint32_t enabled() const noexcept { return latency() + 1; }
    uint32_t freeWheeling() const noexcept { return latency() + 2; }
    uint32_t numPorts() const noexcept { return latency() + 3; }
};

// A plug-in of the bundle: its URI, its name and its layout.
struct Variant
{
    const char* uri;
    const char* name;
    Layout layout;
};

const std::array<Variant, 2>& variants();

// The plug-ins' URIs, that of the editor's UI, and the properties of the plug-ins' state.
const char* stereoUri();
const char* monoUri();
const char* uiUri();
// The state document, as XML text; and the factory preset a preset of the bundle stands for.
const char* documentKey();
const char* factoryPresetKey();
// What the framework's LV2 wrapper, which earlier versions were built with, saved: the state
// chunk in the framework's base-64 text, or the number of one of its programs.
const char* earlierStateKey();
const char* earlierProgramKey();
} // namespace Lv2Ports
