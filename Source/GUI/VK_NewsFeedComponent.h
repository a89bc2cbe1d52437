#pragma once

#include "GUI/Controls/HelpBubble.h"
#include "Newsfeed/VK_NewsfeedProcessor.h"

namespace quorvance
{
// The news icon: a bell with a red badge counting the unread news items. A click opens the
// menu of items (a star marks the maker's news for this plug-in, a blue dot unread news of
// other products, read ones of other products are grey); choosing one opens its link. Items
// count as seen once the menu has stayed open over the bell for two seconds.
// Its timer is public, so that tests can tick it rather than wait for it.
class VK_NewsFeedComponent : public juce::Component, public juce::Timer
{
public:
    VK_NewsFeedComponent();
    ~VK_NewsFeedComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void showNewsMenu();
    juce::PopupMenu buildNewsMenu() const;

    // The main window's polling steps: take the store's items once they are ready, and show
    // them as read once the user has seen them.
    void takeDelivery (const VK_NewsfeedProcessor& store);
    void takeReadMarking (VK_NewsfeedProcessor& store);

    // What choosing a menu entry does; the menu's result callback lands here.
    void handleMenuResult (int result);

    static juce::Image starImage();
    static juce::Image dotImage();

    class notificationIcon : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
        int count = 0;
    };

    class newsHelpPopupDisplayComponent : public HelpBubble
    {
    public:
        using HelpBubble::HelpBubble;
    };

    enum class PendingAction
    {
        none,
        menuShown,
        hover
    };

    juce::Array<NewsItem> items;
    juce::Array<StoredNewsState> storedStates;
    juce::String helpText;
    juce::Colour glyphColour { 0xfff0e9de };
    int fontHeight = 12;
    PendingAction pendingAction = PendingAction::none;
    bool menuSeen = false;
    std::unique_ptr<newsHelpPopupDisplayComponent> popup;
    juce::Component* popupParent = nullptr;
    bool helpPopupsEnabled = false;
    notificationIcon badge;

private:
    void timerCallback() override;
    void setCount (const VK_NewsfeedProcessor& store);
};
} // namespace quorvance
