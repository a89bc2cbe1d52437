#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The editor's dialogs and alerts live inside the editor's window, as its children in front of
// everything else there, rather than as windows of their own on the desktop: a window manager
// then cannot stack them behind the window that opened them, and closing one repaints what it
// covered.
namespace OwnedDialogs
{
// The plug-in editor a component is shown in (the component itself when it is one), or null.
juce::Component* editorOf (juce::Component*);

// Moves a freshly made alert into the editor of the component it belongs to, centred over the
// editor; an alert of no editor stays on the desktop.
juce::AlertWindow* placeInEditor (juce::AlertWindow*, juce::Component* associated);

// Shows an alert with the given buttons (OK alone, or a confirming button and Cancel) in the
// editor of the given component; the callback receives 1 for the confirming button, else 0.
void show (juce::Component& owner,
           juce::MessageBoxIconType icon,
           const juce::String& title,
           const juce::String& message,
           bool withCancel,
           std::function<void (int)> callback = nullptr);

// Fits a dialog shown inside an editor to the editor's size, centred, when it is larger.
void fitInside (juce::Component& dialog);
// The same for every dialog window shown inside the editor (null: none).
void fitDialogsInside (juce::Component* editor);

// Makes its alerts inside the editor: the look of the editor itself, so that the framework's
// own alerts (a file dialog's question before overwriting) are placed there too.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::AlertWindow* createAlertWindow (const juce::String& title,
                                          const juce::String& message,
                                          const juce::String& button1,
                                          const juce::String& button2,
                                          const juce::String& button3,
                                          juce::MessageBoxIconType,
                                          int numButtons,
                                          juce::Component* associatedComponent) override;
};
} // namespace OwnedDialogs
