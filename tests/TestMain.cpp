#include "support/IsolatedHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace
{
// Hosts install an X error handler of their own; the framework leaves that to the host when it
// is not a standalone app. Without one, a window on a display with no window manager (Xvfb)
// ends the process at the first property the manager would have defined. This one ignores
// errors, as a host's does.
void ignoreXErrorsAsAHostDoes()
{
#if defined(__linux__)
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
#endif
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const auto home = makeIsolatedHome();
    ignoreXErrorsAsAHostDoes();

    int result = 0;
    {
        // The message manager lives on the main thread for the whole run, as it does in a host.
        juce::ScopedJuceInitialiser_GUI juce;

        // Processors and hosted plug-ins in tests never reach for the network: the newsfeed tests
        // start their own downloads against a server of their own.
        keepHostedPluginsOffTheNetwork();

        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
