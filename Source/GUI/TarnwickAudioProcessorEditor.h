#pragma once

#include "EditorSize.h"
#include "GUI/Controls/OwnedDialogs.h"
#include "GUI/Controls/VK_ResizableCornerComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TarnwickAudioProcessor;
class VK_Plugin_Window;

// The editor the host embeds: it shows the pedal face, laid out at 1400 x 1080, scaled to the
// editor's size; it decides that size (opening size, limits, the size remembered for next
// time) and drives the face's periodic update every 50 ms.
class TarnwickAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit TarnwickAudioProcessorEditor (TarnwickAudioProcessor&);
    ~TarnwickAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int baseWidth = EditorSize::baseWidth, baseHeight = EditorSize::baseHeight;

    VK_Plugin_Window& getMainWindow() const noexcept { return *mainWindow; }
    quorvance::VK_ResizableCornerComponent& getResizeCorner() const noexcept { return *resizeCorner; }

private:
    void timerCallback() override;

    TarnwickAudioProcessor& processor;
    // The look of the editor's own level: dialogs opened from the face are placed inside it.
    OwnedDialogs::LookAndFeel dialogLook;
    std::unique_ptr<VK_Plugin_Window> mainWindow;
    std::unique_ptr<quorvance::VK_ResizableCornerComponent> resizeCorner;
    juce::ComponentBoundsConstrainer constrainer;
    juce::Image backgroundImage;
    int cornerSize = 20;
};
