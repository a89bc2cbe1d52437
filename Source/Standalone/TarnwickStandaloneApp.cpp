// The standalone app: the framework's plug-in window and audio set-up, with two things a
// guitarist on a desktop JACK (PipeWire) needs besides: the input listens to a card's capture
// ports, not to what it plays, until the user chooses otherwise; and the audio settings' device
// lists follow devices that come and go while the settings are open.

#include "JackInputChoice.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
class TarnwickStandaloneApp : public juce::JUCEApplication, private juce::ChangeListener, private juce::Timer
{
public:
    TarnwickStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            properties.getUserSettings(), false);

        auto& devices = window->getDeviceManager();
        devices.addChangeListener (this);
        listenToCaptureInputs();
        window->setVisible (true);
        startTimer (1000);
    }

    void shutdown() override
    {
        stopTimer();

        if (window != nullptr)
            window->getDeviceManager().removeChangeListener (this);

        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        // A dialog still open is closed first; the request comes again once it has gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    // While the input channels are the device's default ones, a card's capture ports replace its
    // monitor ports; a choice the user made in the settings stays as it is.
    void listenToCaptureInputs()
    {
        auto& devices = window->getDeviceManager();
        auto* device = devices.getCurrentAudioDevice();
        auto setup = devices.getAudioDeviceSetup();

        if (device == nullptr || !setup.useDefaultInputChannels || setup.inputChannels.isZero())
            return;

        const auto preferred = JackInputChoice::preferredChannels (device->getInputChannelNames(), setup.inputChannels.countNumberOfSetBits());

        if (preferred.isZero() || preferred == setup.inputChannels)
            return;

        setup.inputChannels = preferred;
        setup.useDefaultInputChannels = false;
        devices.setAudioDeviceSetup (setup, true);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { listenToCaptureInputs(); }

    // JACK clients come and go without telling the app: while the audio settings are open, their
    // device lists are read again every second, and shown anew when they changed.
    void timerCallback() override
    {
        if (window == nullptr || !audioSettingsOpen())
            return;

        auto& devices = window->getDeviceManager();

        if (auto* type = devices.getCurrentDeviceTypeObject())
        {
            const auto before = type->getDeviceNames (true).joinIntoString ("\n") + "\n\n" + type->getDeviceNames (false).joinIntoString ("\n");
            type->scanForDevices();
            const auto after = type->getDeviceNames (true).joinIntoString ("\n") + "\n\n" + type->getDeviceNames (false).joinIntoString ("\n");

            if (after != before)
                devices.sendChangeMessage();
        }
    }

    static bool holdsDeviceSelector (const juce::Component& component)
    {
        if (dynamic_cast<const juce::AudioDeviceSelectorComponent*> (&component) != nullptr)
            return true;

        for (auto* child : component.getChildren())
            if (holdsDeviceSelector (*child))
                return true;

        return false;
    }

    static bool audioSettingsOpen()
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i); window->isShowing() && holdsDeviceSelector (*window))
                return true;

        return false;
    }

    juce::ApplicationProperties properties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new TarnwickStandaloneApp(); }
