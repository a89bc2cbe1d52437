#include "Lv2Ui.h"

#include "Lv2Instance.h"
#include "Lv2MessageLoop.h"
#include "TarnwickAudioProcessor.h"

#include <lv2/instance-access/instance-access.h>

#include <cstring>

namespace
{
const void* featureData (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;

    return nullptr;
}
} // namespace

Lv2Ui* Lv2Ui::create (LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* parent = const_cast<void*> (featureData (features, LV2_UI__parent));
    auto* instance = static_cast<Lv2Instance*> (const_cast<void*> (featureData (features, LV2_INSTANCE_ACCESS_URI)));

    // One editor per instance: a second UI of the same instance leaves the host its own controls.
    if (parent == nullptr || instance == nullptr || write == nullptr || instance->getProcessor().getActiveEditor() != nullptr)
        return nullptr;

    auto* ui = new Lv2Ui (*instance, write, controller, static_cast<const LV2UI_Resize*> (featureData (features, LV2_UI__resize)),
                          static_cast<const LV2UI_Touch*> (featureData (features, LV2_UI__touch)), parent);

    if (ui->editor == nullptr)
    {
        delete ui;
        return nullptr;
    }

    *widget = reinterpret_cast<LV2UI_Widget> (ui->editor->getWindowHandle());
    return ui;
}

Lv2Ui::Lv2Ui (Lv2Instance& instanceToShow,
              LV2UI_Write_Function writeFunction,
              LV2UI_Controller hostController,
              const LV2UI_Resize* resize,
              const LV2UI_Touch* touchFeature,
              void* parentWindow) :
    instance (instanceToShow),
    processor (instanceToShow.getProcessor()), write (writeFunction), controller (hostController), hostResize (resize), hostTouch (touchFeature)
{
    Lv2MessageLoop::uiOpened();

    editor.reset (processor.createEditorIfNeeded());

    if (editor == nullptr)
        return;

    editor->setVisible (true);
    editor->addToDesktop (0, parentWindow);
    editor->addComponentListener (this);
    processor.addListener (this);

    if (hostResize != nullptr)
        hostResize->ui_resize (hostResize->handle, editor->getWidth(), editor->getHeight());
}

Lv2Ui::~Lv2Ui()
{
    processor.removeListener (this);

    for (uint32_t i = 0; i < Lv2Ports::numControls; ++i)
        if (touching[i])
            touch (i, false);

    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        editor.reset();
    }

    Lv2MessageLoop::runPendingMessages();
    Lv2MessageLoop::uiClosed();
}

int Lv2Ui::idle()
{
    Lv2MessageLoop::runPendingMessages();
    passEditsToHost();
    return 0;
}

int Lv2Ui::resize (int width, int height)
{
    if (editor != nullptr)
    {
        const juce::ScopedValueSetter<bool> fromHost (resizingFromHost, true);
        editor->setSize (width, height);
    }

    return 0;
}

void Lv2Ui::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    if (juce::isPositiveAndBelow (index, (int) Lv2Ports::numControls))
        pending[(size_t) index].changed.store (true, std::memory_order_release);
}

void Lv2Ui::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (juce::isPositiveAndBelow (index, (int) Lv2Ports::numControls))
        pending[(size_t) index].gestureBegins.fetch_add (1, std::memory_order_release);
}

void Lv2Ui::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (juce::isPositiveAndBelow (index, (int) Lv2Ports::numControls))
        pending[(size_t) index].gestureEnds.fetch_add (1, std::memory_order_release);
}

void Lv2Ui::touch (uint32_t port, bool grabbed)
{
    touching[port] = grabbed;

    if (hostTouch != nullptr)
        hostTouch->touch (hostTouch->handle, port, grabbed);
}

void Lv2Ui::passEditsToHost()
{
    const auto parameters = processor.getParameters();

    for (uint32_t i = 0; i < Lv2Ports::numControls; ++i)
    {
        auto& p = pending[i];
        const auto begins = p.gestureBegins.exchange (0, std::memory_order_acquire);
        const auto changed = p.changed.exchange (false, std::memory_order_acquire);
        const auto ends = p.gestureEnds.exchange (0, std::memory_order_acquire);

        if (begins > 0 && !touching[i])
            touch (i, true);

        // Every change is written, even one the host may already know of: which of its own
        // values the host has passed on to the processor only the processor's runs know.
        if (changed)
        {
            // A change outside a gesture (a preset, the other slot) is a gesture of its own.
            const auto ownGesture = !touching[i];
            const auto value = Lv2Instance::portValueOf (*parameters[(int) i], i);

            if (ownGesture)
                touch (i, true);

            write (controller, i, sizeof (float), 0, &value);

            if (ownGesture)
                touch (i, false);
        }

        if (ends > 0 && touching[i] && (ends >= begins || begins == 0))
            touch (i, false);
    }
}

void Lv2Ui::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (wasResized && !resizingFromHost && hostResize != nullptr)
        hostResize->ui_resize (hostResize->handle, component.getWidth(), component.getHeight());
}
