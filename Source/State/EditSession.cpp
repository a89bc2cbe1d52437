/*
 * Keeps two slots of settings to switch between and an undo history over both. The shown slot is
 * the processor's live parameters and preset fields, read by captureLive and written by applyLive;
 * other holds the hidden one. An edit is recorded as the states before and after it, and apply
 * moves between them in either direction. slotLock guards shown, other and otherKept, and is not
 * recursive: code that holds it must not call shownSlot, otherSlot or setShownAndOther.
 */
#include "EditSession.h"

#include "FileNameBytes.h"
#include "SafeDocumentReader.h"
#include "TarnwickAudioProcessor.h"
#include "XmlNumbers.h"

#include <cmath>

bool EditSession::Settings::operator== (const Settings& o) const
{
    return values == o.values && presetName == o.presetName && presetPath == o.presetPath && presetModified == o.presetModified;
}

// The loops below index values by position in the parameter list, so the two counts have to agree.
static_assert (EditSession::numValues == (int) numParameters);

EditSession::EditSession (TarnwickAudioProcessor& p) : processor (p) {}

EditSession::Settings EditSession::captureLive() const
{
    Settings settings;
    const auto parameters = processor.getParameterList();

    for (size_t i = 0; i < parameters.size(); ++i)
        settings.values[i] = parameters[i]->getValue();

    settings.presetName = processor.currentPresetName;
    settings.presetPath = processor.currentPresetPath;
    settings.presetModified = processor.settings->presetModified;
    return settings;
}

EditSession::State EditSession::capture() const
{
    const std::lock_guard<std::mutex> hold (slotLock);
    const auto live = captureLive();
    // Until a hidden slot has been set, it counts as equal to the live settings.
    return { live, otherKept ? other : live, shown };
}

void EditSession::applyLive (const Settings& target)
{
    const auto parameters = processor.getParameterList();

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto& parameter = *parameters[i];

        // Parameters already at their target are skipped, so the host gets gestures just for
        // controls that move.
        if (parameter.getValue() != target.values[i])
        {
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (target.values[i]);
            parameter.endChangeGesture();
        }
    }

    // Set after the parameters, so that a change a listener makes to these fields during the loop
    // is overwritten.
    processor.currentPresetName = target.presetName;
    processor.currentPresetPath = target.presetPath;
    processor.settings->presetModified = target.presetModified;
}

int EditSession::shownSlot() const
{
    const std::lock_guard<std::mutex> hold (slotLock);
    return shown;
}

EditSession::Settings EditSession::otherSlot() const
{
    const std::lock_guard<std::mutex> hold (slotLock);
    return otherKept ? other : captureLive();
}

void EditSession::setShownAndOther (int newShown, const Settings& newOther)
{
    // All three change under one lock, so capture cannot pair the new slot number with the old
    // hidden settings.
    const std::lock_guard<std::mutex> hold (slotLock);
    shown = newShown;
    other = newOther;
    otherKept = true;
}

void EditSession::show (int slot)
{
    if (slot == shownSlot() || slot < 0 || slot > 1)
        return;

    // Taken before applyLive overwrites the parameters, because these settings become the hidden
    // slot.
    const auto live = captureLive();
    auto target = otherSlot();
    const auto parameters = processor.getParameterList();

    // Locked controls belong to both slots; HQ is a setting of the machine, not of the sound.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i]->isLocked || parameters[i] == processor.hqParam)
            target.values[i] = live.values[i];

    applyLive (target);
    setShownAndOther (slot, live);
}

void EditSession::copyShownToOther()
{
    recordEdit ([this] { setShownAndOther (shownSlot(), captureLive()); });
}

void EditSession::writeSlots (juce::XmlElement& root) const
{
    // Only the hidden slot is written here, without its preset path; the shown one is the live
    // state.
    const auto hidden = otherSlot();
    const auto shownNow = shownSlot();

    auto* element = root.createNewChildElement (elementName);
    element->setAttribute ("shown", shownNow == 0 ? "A" : "B");
    auto* slot = element->createNewChildElement ("Slot");
    slot->setAttribute ("presetName", SafeDocumentReader::representableInXml (hidden.presetName));
    slot->setAttribute ("presetModified", hidden.presetModified ? 1 : 0);

    const auto parameters = processor.getParameterList();

    for (size_t i = 0; i < parameters.size(); ++i)
        setNumberAttribute (*slot, TarnwickAudioProcessor::stateAttributeName (*parameters[i]), (double) hidden.values[i]);
}

void EditSession::readSlots (const juce::XmlElement& root)
{
    // Without a saved element both slots equal the live settings and A is shown, so the live
    // parameters need to be restored before this runs.
    auto hidden = captureLive();
    auto shownNow = 0;

    if (const auto* element = root.getChildByName (elementName))
    {
        shownNow = element->getStringAttribute ("shown") == "B" ? 1 : 0;

        if (const auto* slot = element->getChildByName ("Slot"))
        {
            hidden.presetName = boundedName (slot->getStringAttribute ("presetName"));
            hidden.presetPath = {};
            hidden.presetModified = numberAttribute (*slot, "presetModified") != 0.0;
            const auto parameters = processor.getParameterList();

            for (size_t i = 0; i < parameters.size(); ++i)
            {
                const auto value =
                    numberAttribute (*slot, TarnwickAudioProcessor::stateAttributeName (*parameters[i]), (double) parameters[i]->getDefaultValue());
                // A missing attribute has already given the default, and a value that is not
                // finite gives it here; 1.7 is limited to 1.
                hidden.values[i] = std::isfinite (value) ? (float) juce::jlimit (0.0, 1.0, value) : parameters[i]->getDefaultValue();
            }
        }
    }

    setShownAndOther (shownNow, hidden);
}

void EditSession::record (const State& before)
{
    const auto after = capture();
    // Leaves out presetModified, unlike operator==, which still compares the hidden slots below.
    const auto sameSound = [] (const Settings& a, const Settings& b)
    { return a.values == b.values && a.presetName == b.presetName && a.presetPath == b.presetPath; };

    // A click that moved nothing only marks the preset modified: no step.
    if (sameSound (before.live, after.live) && before.other == after.other)
        return;

    undoSteps.push_back ({ before, after });
    redoSteps.clear();

    while ((int) undoSteps.size() > historyLimit)
        undoSteps.pop_front();
}

void EditSession::apply (const State& from, const State& to)
{
    // A step made in the other slot is undone or redone there.
    if (shownSlot() != to.shown)
        show (to.shown);

    // Read after show, which may have replaced the live values. If the step moved one control from
    // 0.3 to 0.7 and automation has since moved another, undo sets the first to 0.3 and leaves the
    // second alone.
    auto target = captureLive();
    const auto parameters = processor.getParameterList();

    // Only what the step changed: automation of the other controls since then stays.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (from.live.values[i] != to.live.values[i])
            target.values[i] = to.live.values[i];

    if (from.live.presetName != to.live.presetName || from.live.presetPath != to.live.presetPath)
    {
        target.presetName = to.live.presetName;
        target.presetPath = to.live.presetPath;
        target.presetModified = to.live.presetModified;
    }
    else if (target.presetName == to.live.presetName && target.presetPath == to.live.presetPath)
    {
        target.presetModified = to.live.presetModified;
    }
    else if (from.live.values != to.live.values)
    {
        // Saved under another name since the step: the sound now differs from that file.
        target.presetModified = true;
    }

    applyLive (target);

    // The hidden slot is replaced as a whole, but only when the step changed it, as
    // copyShownToOther can.
    if (from.other != to.other)
        setShownAndOther (to.shown, to.other);
}

bool EditSession::undo()
{
    if (undoSteps.empty())
        return false;

    // A copy, since pop_back destroys the element. Undo passes the two states in the opposite
    // order to redo.
    const auto step = undoSteps.back();
    undoSteps.pop_back();
    apply (step.after, step.before);
    redoSteps.push_back (step);
    return true;
}

bool EditSession::redo()
{
    if (redoSteps.empty())
        return false;

    const auto step = redoSteps.back();
    redoSteps.pop_back();
    apply (step.before, step.after);
    // Undo and redo move a step from one list to the other, so their combined count does not grow
    // and needs no trimming here.
    undoSteps.push_back (step);
    return true;
}
