// The entry points of the LV2 bundle's binary: its plug-ins (stereo and mono) and their UI.

#include "Lv2Instance.h"
#include "Lv2Ui.h"

#include <cstring>

namespace
{
// The handle is the pointer that instantiate returned, so it is valid until cleanup deletes the
// instance.
Lv2Instance& instanceOf (LV2_Handle handle) { return *static_cast<Lv2Instance*> (handle); }

// Lambdas without captures convert to the C function pointers that LV2 expects. The unnamed
// argument is the host's state flags, which neither call uses.
const LV2_State_Interface stateInterface {
    [] (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle stateHandle, uint32_t, const LV2_Feature* const* features)
    { return instanceOf (handle).save (store, stateHandle, features); },
    [] (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle stateHandle, uint32_t, const LV2_Feature* const* features)
    { return instanceOf (handle).restore (retrieve, stateHandle, features); }
};

// The host passes only the descriptor when it creates an instance, so the variant is found again
// by its URI. Lv2Instance keeps a reference to the result, so it must outlive the instance.
const Lv2Ports::Variant* variantFor (const LV2_Descriptor* descriptor)
{
    for (const auto& variant : Lv2Ports::variants())
        if (std::strcmp (variant.uri, descriptor->URI) == 0)
            return &variant;

    return nullptr;
}

// The members are filled by position: instantiate, connect_port, activate, run, deactivate,
// cleanup, extension_data.
LV2_Descriptor describe (const Lv2Ports::Variant& variant)
{
    return { variant.uri,
             [] (const LV2_Descriptor* descriptor, double rate, const char*, const LV2_Feature* const* features) -> LV2_Handle
             {
                 // A null handle tells the host that creation failed. The comparison also turns
                 // away a rate that is NaN.
                 const auto* found = variantFor (descriptor);
                 return found != nullptr && rate > 0.0 ? new Lv2Instance (*found, rate, features) : nullptr;
             },
             [] (LV2_Handle handle, uint32_t port, void* data) { instanceOf (handle).connectPort (port, data); },
             [] (LV2_Handle handle) { instanceOf (handle).activate(); },
             [] (LV2_Handle handle, uint32_t numSamples) { instanceOf (handle).run (numSamples); },
             [] (LV2_Handle handle) { instanceOf (handle).deactivate(); },
             [] (LV2_Handle handle) { delete &instanceOf (handle); },
             [] (const char* uri) -> const void* { return std::strcmp (uri, LV2_STATE__interface) == 0 ? &stateInterface : nullptr; } };
}

Lv2Ui& uiOf (LV2UI_Handle handle) { return *static_cast<Lv2Ui*> (handle); }

const LV2UI_Idle_Interface idleInterface { [] (LV2UI_Handle handle) { return uiOf (handle).idle(); } };
// The struct's own handle is null, and the function casts its argument to Lv2Ui, so the caller has
// to pass the UI's handle.
const LV2UI_Resize resizeInterface { nullptr,
                                     [] (LV2UI_Feature_Handle handle, int width, int height) { return uiOf (handle).resize (width, height); } };
} // namespace

// Hosts count up from 0 until they get null: here 0 and 1 give the two plug-ins and 2 ends the
// list.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    // Static, because the host keeps using the returned pointer after this call.
    static const LV2_Descriptor descriptors[] = { describe (Lv2Ports::variants()[0]), describe (Lv2Ports::variants()[1]) };
    return index < std::size (descriptors) ? &descriptors[index] : nullptr;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    static const LV2UI_Descriptor descriptor { Lv2Ports::uiUri(),
                                               [] (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                                                   LV2UI_Controller controller, LV2UI_Widget* widget,
                                                   const LV2_Feature* const* features) -> LV2UI_Handle
                                               { return Lv2Ui::create (write, controller, widget, features); },
                                               [] (LV2UI_Handle handle) { delete &uiOf (handle); },
                                               [] (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
                                               { uiOf (handle).portEvent (port, size, format, buffer); },
                                               [] (const char* uri) -> const void*
                                               {
                                                   // Any URI other than these two gives null, which
                                                   // means that the UI lacks that extension.
                                                   if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
                                                       return &idleInterface;

                                                   return std::strcmp (uri, LV2_UI__resize) == 0 ? &resizeInterface : nullptr;
                                               } };

    // There is one UI for both plug-ins, so index 1 already ends the list.
    return index == 0 ? &descriptor : nullptr;
}
