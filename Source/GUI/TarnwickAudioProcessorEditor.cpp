#include "TarnwickAudioProcessorEditor.h"

#include "TarnwickAudioProcessor.h"
#include "VK_Plugin_Window.h"

#include <BinaryData.h>

TarnwickAudioProcessorEditor::TarnwickAudioProcessorEditor (TarnwickAudioProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    setLookAndFeel (&dialogLook);
    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize);
    mainWindow = std::make_unique<VK_Plugin_Window> (processor);
    addAndMakeVisible (*mainWindow);
    mainWindow->setBounds (0, 0, baseWidth, baseHeight);

    resizeCorner = std::make_unique<quorvance::VK_ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (*resizeCorner);
    resizeCorner->doubleClickWidth = EditorSize::defaultWidth;
    resizeCorner->doubleClickHeight = EditorSize::defaultHeight;
    resizeCorner->setAlpha (0.0f);

    // The opening size is applied before the limits: a remembered size outside them opens as
    // it was, and the limits bind from the first resize on.
    const auto& settings = *processor.settings;
    const auto width = settings.guiSizeSaved ? settings.savedWidth : processor.defaultEditorWidth.load();
    const auto height = settings.guiSizeSaved ? settings.savedHeight : processor.defaultEditorHeight.load();
    setBounds (getX(), getY(), width, height);

    constrainer.setSizeLimits (466, 360, 1050, 810);
    constrainer.setFixedAspectRatio ((double) ((float) EditorSize::baseWidth / (float) EditorSize::baseHeight));
    setConstrainer (&constrainer);

    // The size is the editor's to choose (the Size menu, the corner), not the host's frame:
    // hosts then follow each size it asks for, smaller ones too. Hosts whose windows the user
    // may resize keep a larger window when the editor shrinks (jalv, Ardour); a size a host
    // forces all the same shows the whole face, fitted.
    setResizable (false, false);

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

void TarnwickAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Seen only around the face, when a host gives the editor a size of another shape.
    g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

void TarnwickAudioProcessorEditor::resized()
{
    // The whole face at the largest scale that fits, centred: a host that gives a size of
    // another shape gets a margin of the face's ground, never a clipped face.
    const auto scale = juce::jmin ((float) getWidth() / (float) baseWidth, (float) getHeight() / (float) baseHeight);
    const auto left = juce::roundToInt (((float) getWidth() - scale * (float) baseWidth) * 0.5f);
    const auto top = juce::roundToInt (((float) getHeight() - scale * (float) baseHeight) * 0.5f);
    mainWindow->setTransform (juce::AffineTransform::scale (scale, scale).translated ((float) left, (float) top));
    resizeCorner->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
    processor.defaultEditorWidth = getWidth();
    processor.defaultEditorHeight = getHeight();
}

void TarnwickAudioProcessorEditor::timerCallback() { mainWindow->periodicUpdate(); }
