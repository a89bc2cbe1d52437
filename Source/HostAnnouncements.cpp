#include "HostAnnouncements.h"

void announceParameterValues (const ParameterList& parameters, bool useDefaults)
{
    // Hosts prepare on threads of their own, where a VST3 wrapper queues every notified value as
    // "changed by the plug-in" and replays it after the host's next state restore: re-announcing
    // unchanged values here would put the defaults back over a session that the host restores
    // after this prepare.
    for (auto* p : parameters)
    {
        const auto v = useDefaults ? p->getDefaultValue() : p->getValue();

        if (v != p->getValue())
            p->setValueNotifyingHost (v);
        else
            p->setValue (v);
    }
}
