#include "TarnwickAudioProcessorEditor.h"

#include "TarnwickAudioProcessor.h"
#include "VK_Plugin_Window.h"

TarnwickAudioProcessorEditor::TarnwickAudioProcessorEditor (TarnwickAudioProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    setLookAndFeel (&dialogLook);
    mainWindow = std::make_unique<VK_Plugin_Window> (processor);
    addAndMakeVisible (*mainWindow);
    mainWindow->setBounds (0, 0, baseWidth, baseHeight);

    resizeCorner = std::make_unique<quorvance::VK_ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (*resizeCorner);
    resizeCorner->doubleClickWidth = 700;
    resizeCorner->doubleClickHeight = 540;
    resizeCorner->setAlpha (0.0f);

    // The opening size is applied before the limits: a remembered size outside them opens as
    // it was, and the limits bind from the first resize on.
    const auto& settings = *processor.settings;
    const auto width = settings.guiSizeSaved ? settings.savedWidth : processor.defaultEditorWidth.load();
    const auto height = settings.guiSizeSaved ? settings.savedHeight : processor.defaultEditorHeight.load();
    setBounds (getX(), getY(), width, height);

    constrainer.setSizeLimits (466, 360, 1050, 810);
    constrainer.setFixedAspectRatio ((double) (1400.0f / 1080.0f));
    setConstrainer (&constrainer);

    startTimer (50);
}

TarnwickAudioProcessorEditor::~TarnwickAudioProcessorEditor()
{
    stopTimer();
    auto& settings = *processor.settings;

    if (settings.guiSizeSaved)
    {
        settings.savedWidth = getWidth();
        settings.savedHeight = getHeight();
        settings.saveSettings();
    }

    setLookAndFeel (nullptr);
    resizeCorner.reset();
    mainWindow.reset();
}

void TarnwickAudioProcessorEditor::resized()
{
    const auto scale = (float) getWidth() / 1400.0f;
    mainWindow->setTransform (juce::AffineTransform::scale (scale, scale));
    resizeCorner->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
    processor.defaultEditorWidth = getWidth();
    processor.defaultEditorHeight = getHeight();
}

void TarnwickAudioProcessorEditor::timerCallback() { mainWindow->periodicUpdate(); }
