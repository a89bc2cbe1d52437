#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvance
{
// One folder row of the settings window: a caption, the folder, and a "..." button that picks
// another folder. Nothing is written until the window's Save.
class pathSetting : public juce::Component, private juce::Button::Listener
{
public:
    pathSetting();

    void setCaption (const juce::String& caption);
    void setPath (const juce::String& path);

    // What picking a folder does: the row keeps the folder's path with a trailing separator.
    void folderChosen (const juce::File& folder);

    juce::String storedPath;
    juce::Label label;
    juce::TextEditor pathEditor;
    juce::TextButton chooseButton { "..." };

private:
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace quorvance
