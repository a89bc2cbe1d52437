#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Renders a component as it would appear on screen and writes it to
// build/artefacts/FOLDER/NAME.png, so a person can look at it; returns the picture.
inline juce::Image writeSnapshot (juce::Component& component, const juce::String& folder, const juce::String& name)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    auto file = juce::File (TARNWICK_ARTEFACTS_DIR).getChildFile (folder).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return image;
}
