/*
 * Draws the bell and its unread badge, shows the news menu, and uses one timer for both the hover
 * help and the seen-the-menu delay. The mouse handlers record in pendingAction what the timer is
 * waiting for; timerCallback acts on it once and then stops the timer. Items and read states are
 * copies taken from the store by takeDelivery and takeReadMarking, and the menu is built afresh
 * from them at each click.
 */
#include "VK_NewsFeedComponent.h"

#include "GUI/Controls/EmbeddedFonts.h"
#include "WebLinks.h"

namespace quorvance
{
VK_NewsFeedComponent::VK_NewsFeedComponent() { addAndMakeVisible (badge); }

VK_NewsFeedComponent::~VK_NewsFeedComponent()
{
    // The Timer base outlives the members during destruction, so the timer stops before the popup
    // goes.
    stopTimer();
    popup.reset();
}

void VK_NewsFeedComponent::resized()
{
    const auto w = getWidth();
    // At a width of 80 the badge is a 26 pixel square at x 40, y 4.
    badge.setBounds (w / 2, 4, w / 3, w / 3);
}

void VK_NewsFeedComponent::paint (juce::Graphics& g)
{
    g.setColour (glyphColour);
    g.setFont (EmbeddedFonts::icons ((float) fontHeight));
    g.drawText (juce::String::charToString ((juce::juce_wchar) 0xf0a2), getLocalBounds(), juce::Justification::centred, true);
}

void VK_NewsFeedComponent::notificationIcon::paint (juce::Graphics& g)
{
    if (count <= 0)
        return;

    g.setColour (juce::Colour (0xffb22c2c));
    g.fillRoundedRectangle (getLocalBounds().reduced (1).toFloat(), 4.0f);
    g.setColour (juce::Colours::white);
    g.drawText (juce::String (count), getLocalBounds().reduced (3), juce::Justification::centred, true);
}

void VK_NewsFeedComponent::mouseEnter (const juce::MouseEvent&)
{
    if (helpPopupsEnabled)
    {
        // A click within the half second overwrites this action, so the help bubble does not open
        // over the menu.
        pendingAction = PendingAction::hover;
        startTimer (500);
    }
}

void VK_NewsFeedComponent::mouseExit (const juce::MouseEvent&)
{
    if (helpPopupsEnabled)
    {
        // Leaving cancels whichever wait is running, so with help popups on, leaving within two
        // seconds of a click keeps menuSeen unset.
        popup.reset();
        stopTimer();
    }
}

void VK_NewsFeedComponent::mouseDown (const juce::MouseEvent&)
{
    if (helpPopupsEnabled)
        popup.reset();

    showNewsMenu();
    pendingAction = PendingAction::menuShown;
    startTimer (2000);
}

void VK_NewsFeedComponent::timerCallback()
{
    if (pendingAction == PendingAction::hover && helpPopupsEnabled)
    {
        popup = std::make_unique<newsHelpPopupDisplayComponent> (*this, juce::Font (24.0f));
        popup->attach (popupParent, juce::BubbleComponent::below, getLookAndFeel());
        popup->show (helpText);
    }
    else if (pendingAction == PendingAction::menuShown)
    {
        menuSeen = true;
    }

    // A JUCE timer repeats until stopped, so each wait ends here after one tick.
    pendingAction = PendingAction::none;
    stopTimer();
}

juce::Image VK_NewsFeedComponent::starImage()
{
    juce::Image image (juce::Image::ARGB, 15, 15, true);
    juce::Graphics g (image);
    juce::Path star;
    const auto h = (float) image.getHeight();
    // The radii come to 3 and 6.75, which keeps the points inside the 15 pixel square.
    star.addStar ({ 7.5f, 7.5f }, 5, 0.2f * h, 0.45f * h);
    g.setColour (juce::Colour (0xffc8c842));
    g.fillPath (star);
    return image;
}

juce::Image VK_NewsFeedComponent::dotImage()
{
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff42a2c8));
    g.fillEllipse (0.0f, 0.0f, 8.0f, 8.0f);
    return image;
}

juce::PopupMenu VK_NewsFeedComponent::buildNewsMenu() const
{
    juce::PopupMenu menu;

    if (items.isEmpty())
        menu.addItem (1, "No news to display", true, false);

    for (int i = 0; i < items.size(); ++i)
    {
        const auto& item = items.getReference (i);
        const StoredNewsState* stored = nullptr;

        for (const auto& state : storedStates)
            if (state.newsID == item.newsID)
            {
                stored = &state;
                break;
            }

        juce::PopupMenu::Item entry (item.title);
        // IDs start at 1 because JUCE returns 0 for a menu dismissed without a choice.
        entry.itemID = i + 1;

        // An item with no stored state counts as unread. Items for this plug-in keep their star
        // even once read.
        if (stored != nullptr && stored->newsRead && !item.isForThisPlugin)
        {
            entry.colour = juce::Colour (0xffacacac);
        }
        else
        {
            auto image = std::make_unique<juce::DrawableImage>();
            image->setImage (item.isForThisPlugin ? starImage() : dotImage());
            entry.image = std::move (image);
        }

        menu.addItem (std::move (entry));
    }

    return menu;
}

void VK_NewsFeedComponent::showNewsMenu()
{
    auto menu = buildNewsMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    // The menu returns at once and answers later, when this component may be gone; the SafePointer
    // is then null.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withStandardItemHeight (40),
                        [safeThis = juce::Component::SafePointer<VK_NewsFeedComponent> (this)] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->handleMenuResult (result);
                        });
}

void VK_NewsFeedComponent::handleMenuResult (int result)
{
    // Result 3 opens items[2]; 0 and the placeholder's 1 with an empty list both fail the test.
    if (result >= 1 && result <= items.size())
        WebLinks::open (items.getReference (result - 1).url);
}

void VK_NewsFeedComponent::setCount (const VK_NewsfeedProcessor& store)
{
    badge.count = store.unreadCount;
    badge.repaint();
    repaint();
    storedStates = store.storedStates;
}

void VK_NewsFeedComponent::takeDelivery (const VK_NewsfeedProcessor& store)
{
    items = store.newsItems;
    setCount (store);
}

void VK_NewsFeedComponent::takeReadMarking (VK_NewsfeedProcessor& store)
{
    // Marking comes first so that setCount copies the store as it stands afterwards.
    store.markAllRead();
    setCount (store);
}
} // namespace quorvance
