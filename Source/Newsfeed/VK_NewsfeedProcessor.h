#pragma once

#include "NewsItem.h"
#include "NewsfeedService.h"

#include <juce_events/juce_events.h>

#include <optional>

namespace quorvance
{
class VK_NewsfeedThread;

// The processor's side of the newsfeed: takes over the downloaded items, remembers in
// "newsfeed.xml" which ones the user has seen, and counts the unread ones for the news icon.
// Message thread only.
// Its timer is public, so that tests can tick it rather than wait for it.
class VK_NewsfeedProcessor : public juce::Timer
{
public:
    VK_NewsfeedProcessor();
    ~VK_NewsfeedProcessor() override;

    // Starts the download and the 500 ms polling; the news file lives in settingsPath (which
    // ends with a separator).
    void start (const juce::String& settingsPath, const NewsfeedService& service);

    void loadStoredStates();
    void writeNewsfeedFile (std::optional<bool> readFlagForAll = {});
    void markAllRead();

    // Takes over the download once it has finished.
    void timerCallback() override;

    juce::CriticalSection lock;
    std::unique_ptr<VK_NewsfeedThread> thread;
    juce::Array<NewsItem> newsItems;
    juce::Array<StoredNewsState> storedStates;
    juce::String newsfeedFile;
    int unreadCount = 0;
    bool hasUnread = false;
    bool newsReady = false;

private:
    std::unique_ptr<juce::XmlElement> document;
};
} // namespace quorvance
