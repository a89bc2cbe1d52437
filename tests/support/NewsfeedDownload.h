/*
 * Builds a service description for a test server, runs a download until it reports its end or time
 * runs out, and points the saved settings at a server. The settings struct works through what is
 * saved, not through an object in memory, and on destruction it saves the newsfeed as off with an
 * empty address and path.
 */
#pragma once

#include "Newsfeed/NewsfeedService.h"
#include "Newsfeed/VK_NewsfeedThread.h"
#include "State/PluginSettings.h"

#include <memory>

inline NewsfeedService serviceAt (const juce::String& address, const juce::String& path = "/api/feed")
{
    return { address, path, "tarnwick-test:0123456789abcdef01", "tarnwick" };
}

// Runs one download against a server and returns the finished thread.
inline std::unique_ptr<quorvance::VK_NewsfeedThread> download (const NewsfeedService& service, int timeoutMs = 20000)
{
    auto thread = std::make_unique<quorvance::VK_NewsfeedThread>();
    thread->service = service;
    thread->productTag = service.productTag;
    thread->startThread();

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // On a timeout the thread is handed back with downloadFinished still false, so that flag tells
    // the two outcomes apart.
    while (!thread->downloadFinished.load() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (5);

    return thread;
}

// Points the test's settings at a server, with the newsfeed on, for the life of the object.
struct NewsfeedSettings
{
    explicit NewsfeedSettings (const juce::String& address, bool disabled = false)
    {
        PluginSettings settings;
        // Loading first means the settings not assigned here are saved with their loaded values.
        settings.loadSettings();
        settings.newsfeedDisabled = disabled;
        settings.newsfeedAddress = address;
        settings.newsfeedPath = "/feed";
        settings.saveSettings();
    }

    ~NewsfeedSettings()
    {
        PluginSettings settings;
        settings.loadSettings();
        settings.newsfeedDisabled = true;
        settings.newsfeedAddress = {};
        settings.newsfeedPath = {};
        settings.saveSettings();
    }
};
