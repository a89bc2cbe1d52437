/*
 * Shows message boxes as children of the plug-in editor instead of separate desktop windows. show
 * hands its options to JUCE, which asks the owner's look and feel for the window; when that is the
 * LookAndFeel here, createAlertWindow passes the new alert through placeInEditor and fitInside. An
 * owner outside an editor gets the ordinary alert.
 */
#include "OwnedDialogs.h"

namespace OwnedDialogs
{
juce::Component* editorOf (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    // The parent search starts above the component, so an editor passed in itself has to be
    // recognised first.
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (component))
        return editor;

    return component->findParentComponentOfClass<juce::AudioProcessorEditor>();
}

void fitInside (juce::Component& dialog)
{
    if (auto* parent = dialog.getParentComponent())
    {
        const auto area = parent->getLocalBounds().reduced (4);
        const auto bounds = dialog.getBounds();

        // A dialog that already fits keeps its place. In a 700 by 540 parent the area is 692 by
        // 532, so an 800 by 300 dialog becomes 692 by 300, centred.
        if (!area.contains (bounds))
            dialog.setBounds (bounds.withSize (juce::jmin (bounds.getWidth(), area.getWidth()), juce::jmin (bounds.getHeight(), area.getHeight()))
                                  .withCentre (area.getCentre())
                                  .constrainedWithin (area));
    }
}

// Looks at direct children only, which is where placeInEditor puts alerts.
void fitDialogsInside (juce::Component* editor)
{
    if (editor != nullptr)
        for (auto* child : editor->getChildren())
            if (dynamic_cast<juce::TopLevelWindow*> (child) != nullptr)
                fitInside (*child);
}

juce::AlertWindow* placeInEditor (juce::AlertWindow* alert, juce::Component* associated)
{
    if (alert == nullptr)
        return alert;

    if (auto* editor = editorOf (associated))
    {
        // The alert must become a child before it is centred and fitted, because fitInside does
        // nothing without a parent.
        alert->removeFromDesktop();
        alert->setAlwaysOnTop (true);
        editor->addAndMakeVisible (alert);
        alert->centreAroundComponent (editor, alert->getWidth(), alert->getHeight());
        fitInside (*alert);
    }

    return alert;
}

// Returns before the user answers, so whatever the callback captures must still be alive then. The
// callback gets 1 for OK and 0 for Cancel.
void show (juce::Component& owner,
           juce::MessageBoxIconType icon,
           const juce::String& title,
           const juce::String& message,
           bool withCancel,
           std::function<void (int)> callback)
{
    auto options = juce::MessageBoxOptions().withIconType (icon).withTitle (title).withMessage (message).withAssociatedComponent (&owner);
    options = withCancel ? options.withButton ("OK").withButton ("Cancel") : options.withButton ("OK");

    // Options with two buttons answer 1 for the first; with one, 0: both mean OK here.
    juce::AlertWindow::showAsync (options,
                                  [withCancel, callback = std::move (callback)] (int result)
                                  {
                                      // With a single button the result is replaced by 1, so
                                      // dismissing the box in any way counts as OK.
                                      if (callback != nullptr)
                                          callback (withCancel ? result : 1);
                                  });
}

juce::AlertWindow* LookAndFeel::createAlertWindow (const juce::String& title,
                                                   const juce::String& message,
                                                   const juce::String& button1,
                                                   const juce::String& button2,
                                                   const juce::String& button3,
                                                   juce::MessageBoxIconType icon,
                                                   int numButtons,
                                                   juce::Component* associatedComponent)
{
    // An alert inside an editor is centred on the editor, where the face is centred, and takes
    // the editor's scale: the face itself is drawn scaled, and an alert associated with it
    // would take the face's scale for its placement and land off centre.
    auto* editor = editorOf (associatedComponent);
    auto* centreOn = editor != nullptr ? editor : associatedComponent;

    // Passing the editor itself works because editorOf returns it unchanged.
    return placeInEditor (juce::LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, icon, numButtons, centreOn), centreOn);
}
} // namespace OwnedDialogs
