#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The value text that a knob bound to a parameter shows: the parameter's own text while the
// slider shows decimals, else the rounded value with the slider's suffix.
juce::String knobTextForValue (const juce::Slider&, const juce::AudioProcessorParameter&, double value);
