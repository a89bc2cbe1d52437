/*
 * Lays out a caption, a path field and a button for picking a folder. A click opens a dialog that
 * answers later, and the answer passes through folderChosen to setPath.
 */
#include "pathSetting.h"

#include "GUI/Controls/OwnedDialogs.h"

namespace quorvance
{
pathSetting::pathSetting()
{
    label.setFont (juce::Font (15.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    label.setBounds (8, 8, 64, 24);
    addAndMakeVisible (label);

    // The folder is picked with the button, never typed: a half-typed path is never saved.
    pathEditor.setReadOnly (true);
    pathEditor.setBounds (80, 8, 240, 24);
    addAndMakeVisible (pathEditor);

    chooseButton.setBounds (336, 8, 31, 24);
    chooseButton.addListener (this);
    addAndMakeVisible (chooseButton);
    setSize (400, 30);
}

void pathSetting::setCaption (const juce::String& caption) { label.setText (caption, juce::dontSendNotification); }

void pathSetting::setPath (const juce::String& path)
{
    // The stored and the shown path are set together so that they cannot differ; the false keeps
    // the field from announcing a text change.
    storedPath = path;
    pathEditor.setText (path, false);
}

void pathSetting::folderChosen (const juce::File& folder)
{
    // A cancelled dialog gives an empty File and the old path stays. Otherwise a separator is
    // added: "/home/Presets" is stored as "/home/Presets/".
    if (folder != juce::File())
        setPath (folder.getFullPathName() + juce::File::getSeparatorString());
}

void pathSetting::buttonClicked (juce::Button*)
{
    auto* editor = OwnedDialogs::editorOf (this);
    // Held in a member because the chooser has to live until the answer comes.
    chooser = std::make_unique<juce::FileChooser> ("Select new path...", juce::File::getSpecialLocation (juce::File::userHomeDirectory), "", true,
                                                   false, editor);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [safeThis = juce::Component::SafePointer<pathSetting> (this)] (const juce::FileChooser& fc)
                          {
                              // The row may have been deleted while the dialog was open.
                              if (safeThis != nullptr)
                                  safeThis->folderChosen (fc.getResult());
                          });
    OwnedDialogs::fitDialogsInside (editor);
}
} // namespace quorvance
