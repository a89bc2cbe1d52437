#pragma once

#include <juce_core/juce_core.h>

// One entry of the maker's newsfeed.
struct NewsItem
{
    int newsID = 0;
    juce::String title;
    juce::String url;
    juce::String tags;
    bool newsRead = false;
    bool isForThisPlugin = false;
};

// What the news file remembers of an item.
struct StoredNewsState
{
    int newsID = 0;
    bool newsRead = false;
    bool isForThisPlugin = false;
};
