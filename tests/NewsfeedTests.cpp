/*
 * Exercises the newsfeed from the bytes of its request to the unread count shown to the user. The
 * download tests run a thread against a local server and check the request, the filtering of items
 * and the ways a download can fail. The store tests put items straight into the store's thread,
 * set its finished flag and call the timer callback by hand, so only the comparison with the XML
 * file is at work. The last group builds whole processors, where download and store run together.
 * Throughout, downloadFinished is the hand-over point: items are read after it is set, and it is
 * set after failures too.
 */
#include "Newsfeed/ScrambledText.h"
#include "Newsfeed/VK_NewsfeedProcessor.h"
#include "Newsfeed/VK_NewsfeedThread.h"
#include "PluginIdentity.h"
#include "TarnwickAudioProcessor.h"
#include "support/LoopbackServer.h"
#include "support/MessageLoop.h"
#include "support/NewsfeedDownload.h"
#include "support/Wine.h"

#include <gtest/gtest.h>

namespace
{
using quorvance::VK_NewsfeedProcessor;
using quorvance::VK_NewsfeedThread;

// Three of the eight elements come through: 7, 6 and the 12 whose ID is text. The others are
// dropped for a foreign tag, a capital letter, two tags in one string, no tags at all, or not
// being an object, so tags are compared as one whole, case-sensitive string.
const char* const normalFeed = R"([
  {"id": 7, "title": "Tarnwick 2.2 is out", "url": "https://quorvance.example/tarnwick", "tags": "tarnwick"},
  {"id": 6, "title": "Winter sale", "url": "https://quorvance.example/sale?from=feed", "tags": "news"},
  {"id": 5, "title": "Another product", "url": "https://quorvance.example/other", "tags": "otherplug"},
  {"id": 4, "title": "Shouting", "url": "https://quorvance.example/x", "tags": "Tarnwick"},
  {"id": 3, "title": "Two tags", "url": "https://quorvance.example/y", "tags": "tarnwick,news"},
  {"id": 2, "title": "No tags", "url": "https://quorvance.example/z"},
  "not an object",
  {"id": "12", "title": "Text id", "url": "https://quorvance.example/w", "tags": "news"}
])";

const juce::String tracking = "?utm_source=tarnwick&utm_medium=newsfeed&utm_campaign=plugin_newsfeed";
} // namespace

TEST (NewsfeedDownload, RequestIsAGetWithTheThreeHeadersAndBasicCredentials)
{
    LoopbackServer server ({ 200, "[]" });
    auto thread = download (serviceAt (server.address(), "/api/feed"));
    ASSERT_TRUE (thread->downloadFinished.load());

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1) << "one attempt per instance";
    const auto lines = juce::StringArray::fromLines (requests[0]);
    EXPECT_EQ (lines[0], "GET /api/feed HTTP/1.1") << "base ending in / and path starting with / join with one /";

    // indexOf compares whole lines and gives -1 for a missing one. Above 0 therefore means present
    // and after the request line, and the two sums below pin the order of the headers with nothing
    // between them.
    const auto contentType = lines.indexOf ("Content-Type: application/json");
    const auto userAgent = lines.indexOf ("User-Agent: Tarnwick/" + juce::String (PluginIdentity::versionString));
    const auto authorization = lines.indexOf ("Authorization: Basic " + juce::Base64::toBase64 ("tarnwick-test:0123456789abcdef01"));
    EXPECT_GT (contentType, 0);
    EXPECT_EQ (userAgent, contentType + 1);
    EXPECT_EQ (authorization, userAgent + 1);

    // fromLines above hides which line breaks were used, so the block is also checked as raw text:
    // a single \n after each header, the last included.
    EXPECT_EQ (VK_NewsfeedThread::buildRequest (serviceAt ("https://a.example/")).headerBlock(),
               "Content-Type: application/json\nUser-Agent: Tarnwick/" + juce::String (PluginIdentity::versionString) + "\nAuthorization: Basic " +
                   juce::Base64::toBase64 ("tarnwick-test:0123456789abcdef01") + "\n");
}

TEST (NewsfeedDownload, AddressesJoinWithOneSlash)
{
    // At most one slash is taken away where the two parts meet. In the last case the base ends in
    // one and the path starts with two, three in all, and two remain: the path is not normalised
    // any further.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "https://a.example/", "/feed", "https://a.example/feed" },
        { "https://a.example", "/feed", "https://a.example/feed" },
        { "https://a.example/api", "feed", "https://a.example/api/feed" },
        { "https://a.example/", "//feed", "https://a.example//feed" },
    };

    for (const auto& [base, path, joined] : cases)
    {
        VK_WebRequest request;
        request.url = juce::URL (base);
        request.subPath = path;
        EXPECT_EQ (request.fullAddress(), joined);
    }
}

TEST (NewsfeedDownload, ItemsFilteredByTagWithTrackedLinks)
{
    LoopbackServer server ({ 200, normalFeed });
    auto thread = download (serviceAt (server.address()));
    ASSERT_TRUE (thread->downloadFinished.load());

    const auto& items = thread->items;
    ASSERT_EQ (items.size(), 3);
    EXPECT_EQ (items[0].newsID, 7);
    EXPECT_EQ (items[0].title, "Tarnwick 2.2 is out");
    EXPECT_TRUE (items[0].isForThisPlugin);
    EXPECT_EQ (items[0].url, "https://quorvance.example/tarnwick" + tracking);
    EXPECT_EQ (items[1].newsID, 6);
    EXPECT_FALSE (items[1].isForThisPlugin);
    EXPECT_EQ (items[1].url, "https://quorvance.example/sale?from=feed" + tracking) << "an existing query is kept: two question marks";
    EXPECT_EQ (items[2].newsID, 12);

    // The download never marks an item as read; that knowledge comes from the stored file.
    for (const auto& item : items)
        EXPECT_FALSE (item.newsRead);
}

TEST (NewsfeedDownload, FailedAnswersLeaveNoItemsButFinish)
{
    struct Case
    {
        const char* name;
        LoopbackServer::Response response;
    };

    // Each failing answer is wrong in one way. The 404 carries a list that would pass with status
    // 200, and the object has the right tag but no array around it, so neither can be dropped for
    // its content alone.
    const Case cases[] = {
        { "empty array", { 200, "[]" } },
        { "object", { 200, R"({"id": 1, "tags": "tarnwick"})" } },
        { "invalid JSON", { 200, "[{\"id\": 1, \"tags\": \"tarnwick\"" } },
        { "status 404", { 404, R"([{"id": 1, "tags": "tarnwick"}])" } },
        { "empty body", { 200, "" } },
    };

    for (const auto& c : cases)
    {
        LoopbackServer server (c.response);
        auto thread = download (serviceAt (server.address()));
        EXPECT_TRUE (thread->downloadFinished.load()) << c.name;
        EXPECT_TRUE (thread->items.isEmpty()) << c.name;
        // A failure is not retried: the server sees one request whatever it answered.
        EXPECT_EQ (server.requests().size(), 1) << c.name;
    }
}

TEST (NewsfeedDownload, RefusedPortAndStalledServerFinishWithoutItems)
{
    // Port 0 lets the system pick a free port. The number has to be read before the inner scope
    // ends, because leaving it closes the socket, and from then on a connection to that port is
    // refused.
    int closedPort = 0;
    {
        juce::StreamingSocket probe;
        probe.createListener (0, "127.0.0.1");
        closedPort = probe.getBoundPort();
    }

    auto refused = download (serviceAt ("http://127.0.0.1:" + juce::String (closedPort) + "/"));
    EXPECT_TRUE (refused->downloadFinished.load());
    EXPECT_TRUE (refused->items.isEmpty());
    EXPECT_TRUE (refused->lastRequest.result.failed());
    EXPECT_EQ (refused->lastRequest.result.getErrorMessage(), "HTTP request failed, check your internet connection");

    // The skip comes after the refused port has been checked, so that half still runs under Wine.
    if (runningUnderWine())
        GTEST_SKIP() << "Wine's WinINet does not end a request that receives nothing at its time-out";

    LoopbackServer stalled ({ 200, "[]", true });
    auto waiting = download (serviceAt (stalled.address()), 30000);
    EXPECT_TRUE (waiting->downloadFinished.load()) << "the connection time-out ends a silent server";
    EXPECT_TRUE (waiting->items.isEmpty());
}

TEST (NewsfeedDownload, OnlyHttpsOrLoopbackAddressesAreContacted)
{
    // The host has to be compared as a whole, not by how the address begins. In 127.0.0.1.example
    // the loopback number is only the start of another name, and before an @ it is a user name,
    // with evil.example as the host. Loopback excuses plain http only, hence the refused ftp case,
    // and https still needs a host.
    const std::pair<const char*, bool> cases[] = {
        { "https://news.quorvance.example", true },
        { "http://127.0.0.1:8080/", true },
        { "http://localhost/", true },
        { "http://[::1]:81/", true },
        { "http://news.quorvance.example", false },
        { "http://10.0.0.1/", false },
        { "http://127.0.0.1.example/", false },
        { "ftp://127.0.0.1/", false },
        { "file:///etc/passwd", false },
        { "http://127.0.0.1@evil.example/", false },
        { "https://", false },
        { "", false },
    };

    for (auto [address, allowed] : cases)
        EXPECT_EQ (NewsfeedService::isAllowedAddress (address), allowed) << address;

    EXPECT_TRUE (NewsfeedService::builtIn().address.startsWith ("https://"));
    EXPECT_EQ (NewsfeedService::builtIn().credentials.length(), 32);
}

TEST (NewsfeedDownload, ScrambledTextUnscramblesWithAClampedKey)
{
    // constexpr makes the compiler run the constructor, so one that cannot be evaluated at compile
    // time breaks the build instead of failing here. Both extreme keys must give the same text
    // back.
    constexpr ScrambledText lowKey ("secret:value", 0);
    constexpr ScrambledText highKey ("secret:value", 500);
    EXPECT_EQ (lowKey.unscramble(), "secret:value");
    EXPECT_EQ (highKey.unscramble(), "secret:value");
}

namespace
{
// Gives each test a folder of its own, so no news file exists until the test or the store writes
// one.
struct StoreFixture : ::testing::Test
{
    juce::TemporaryFile folderHolder { "", juce::TemporaryFile::useHiddenFile };
    // Read from folderHolder, so it must stay declared below it: members are initialised in the
    // order of their declaration.
    juce::File folder = folderHolder.getFile();

    // The holder only picks an unused name; the directory itself is made here.
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File newsFile() const { return folder.getChildFile ("newsfeed.xml"); }

    // A store whose download has finished with items of these IDs.
    std::unique_ptr<VK_NewsfeedProcessor> storeWith (std::initializer_list<int> ids)
    {
        auto store = std::make_unique<VK_NewsfeedProcessor>();
        store->newsfeedFile = newsFile().getFullPathName();

        // Even IDs are marked as meant for this plugin, odd ones are not. With 3, 2, 1 only the 2
        // carries the mark.
        for (auto id : ids)
            store->thread->items.add ({ id, "Title " + juce::String (id), "https://x.example/", "news", false, id % 2 == 0 });

        // The items go in before the flag, as the callback takes them once the flag is set. The
        // file path must also be in place by then, since the callback reads and may write that
        // file.
        store->thread->downloadFinished = true;
        store->timerCallback();
        return store;
    }

    void writeNewsFile (const juce::String& text) { newsFile().replaceWithText (text); }
};
} // namespace

TEST_F (StoreFixture, FirstRunWritesEveryItemUnread)
{
    auto store = storeWith ({ 3, 2, 1 });
    EXPECT_TRUE (store->newsReady);
    EXPECT_EQ (store->unreadCount, 3);
    EXPECT_TRUE (store->hasUnread);

    auto root = juce::parseXML (newsFile());
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("NEWSFEED"));
    ASSERT_EQ (root->getNumChildElements(), 3);
    auto* first = root->getChildElement (0);
    // Checked by position, so the order of the attributes in the file is fixed along with their
    // names.
    EXPECT_EQ (first->getAttributeName (0), "newsID");
    EXPECT_EQ (first->getAttributeName (1), "newsRead");
    EXPECT_EQ (first->getAttributeName (2), "isForThisPlugin");
    EXPECT_EQ (first->getStringAttribute ("newsID"), "3");
    EXPECT_EQ (first->getStringAttribute ("newsRead"), "0");
    EXPECT_EQ (root->getChildElement (1)->getStringAttribute ("isForThisPlugin"), "1");
    EXPECT_TRUE (newsFile().loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
}

TEST_F (StoreFixture, ChangedAndUnchangedLists)
{
    // Item 3 is read, 2 and 1 are not, so a feed taken as unchanged counts two unread.
    const auto stored = "<NEWSFEED><NEWS_ITEM newsID=\"3\" newsRead=\"1\" isForThisPlugin=\"0\"/>"
                        "<NEWS_ITEM newsID=\"2\" newsRead=\"0\" isForThisPlugin=\"1\"/>"
                        "<NEWS_ITEM newsID=\"1\" newsRead=\"0\" isForThisPlugin=\"0\"/></NEWSFEED>";

    struct Case
    {
        const char* name;
        // The list only refers to its numbers. They live as long as the cases array, because they
        // are initialised in place within it; a Case copied out of this test would be left
        // dangling.
        std::initializer_list<int> ids;
        int unread;
    };

    // A changed feed counts only IDs missing from the file: with 4, 3, 2, 1 that is the 4,
    // although 2 and 1 are stored as unread. 5, 2, 1 counts as changed through its first ID. 3, 9,
    // 1 keeps both length and first ID, so the 9 goes unnoticed and the two stored unread entries
    // count.
    const Case cases[] = {
        { "same feed: the stored unread entries", { 3, 2, 1 }, 2 },
        { "one more item: only the new one", { 4, 3, 2, 1 }, 1 },
        { "different first item: only the new ones", { 5, 2, 1 }, 1 },
        { "a later item swapped: unchanged", { 3, 9, 1 }, 2 },
        { "download failed: changed, nothing new", {}, 0 },
    };

    for (const auto& c : cases)
    {
        writeNewsFile (stored);
        auto store = storeWith (c.ids);
        EXPECT_EQ (store->unreadCount, c.unread) << c.name;
        EXPECT_EQ (store->hasUnread, c.unread > 0) << c.name;
        EXPECT_TRUE (store->newsReady);
        EXPECT_EQ (store->storedStates.size(), 3) << "a changed feed does not rewrite the file";
    }
}

TEST_F (StoreFixture, MarkAllRead)
{
    writeNewsFile ("<NEWSFEED><NEWS_ITEM newsID=\"3\" newsRead=\"0\"/><NEWS_ITEM newsID=\"1\" newsRead=\"0\"/></NEWSFEED>");
    auto store = storeWith ({ 4, 3, 1 });
    // Item 4 is not in the file and makes one unread. Without it markAllRead would leave the file
    // alone and the checks below would have nothing to show.
    ASSERT_TRUE (store->hasUnread);

    // The two stored entries are replaced by the three of the feed, all read.
    store->markAllRead();
    EXPECT_EQ (store->unreadCount, 0);
    EXPECT_FALSE (store->hasUnread);
    ASSERT_EQ (store->storedStates.size(), 3);
    for (const auto& state : store->storedStates)
        EXPECT_TRUE (state.newsRead);

    // With nothing unread the file is left as it is, even for another feed.
    const auto before = newsFile().loadFileAsString();
    // Added behind the store's back, so unreadCount stays 0. If markAllRead wrote the file
    // regardless, a fourth entry would appear in it.
    store->newsItems.add ({ 9, "New", "", "news", false, false });
    store->markAllRead();
    EXPECT_EQ (newsFile().loadFileAsString(), before);
}

TEST_F (StoreFixture, CorruptOrForeignNewsFiles)
{
    // Cut-off XML, a foreign root element and an empty file all read as an empty list, even where
    // the foreign root holds a well-formed entry for item 3.
    for (const auto* text : { "<NEWSFEED><NEWS_ITEM newsID=", "<OTHER><NEWS_ITEM newsID=\"3\" newsRead=\"0\"/></OTHER>", "" })
    {
        writeNewsFile (text);
        auto store = storeWith ({ 3, 2 });
        EXPECT_TRUE (store->storedStates.isEmpty()) << text;
        EXPECT_EQ (store->unreadCount, 2) << "every item is new against an empty list";
    }

    // Parsing is lenient within a valid root: 12abc gives 12 and yes counts as true. The OTHER
    // element is skipped, while a NEWS_ITEM without attributes stays as an entry with ID 0, which
    // makes two.
    writeNewsFile ("<NEWSFEED><NEWS_ITEM newsID=\"12abc\" newsRead=\"yes\"/><OTHER newsID=\"5\"/><NEWS_ITEM/></NEWSFEED>");
    auto store = storeWith ({});
    ASSERT_EQ (store->storedStates.size(), 2);
    EXPECT_EQ (store->storedStates[0].newsID, 12);
    EXPECT_TRUE (store->storedStates[0].newsRead);
    EXPECT_EQ (store->storedStates[1].newsID, 0);
}

TEST_F (StoreFixture, UnwritableFolderCountsNothing)
{
    // A plain file stands where the path needs a directory, so the news file cannot be created
    // whatever rights the test runs with.
    folder.getChildFile ("plain-file").replaceWithText ("x");
    auto store = std::make_unique<VK_NewsfeedProcessor>();
    store->newsfeedFile = folder.getChildFile ("plain-file/newsfeed.xml").getFullPathName();
    store->thread->items.add ({ 1, "t", "u", "news", false, false });
    store->thread->downloadFinished = true;
    store->timerCallback();

    EXPECT_TRUE (store->newsReady);
    // The one item is not counted, unlike with a corrupt file, yet the store still reports itself
    // ready.
    EXPECT_EQ (store->unreadCount, 0);
    EXPECT_FALSE (store->hasUnread);
}

TEST (NewsfeedInProcessor, DownloadsOnceAndTakesTheItemsOver)
{
    LoopbackServer server ({ 200, normalFeed });
    // Has to exist before the processor, whose download starts without any further call from the
    // test.
    NewsfeedSettings settings (server.address());
    // A file left by an earlier run would hold the same IDs, and the unread count would then come
    // from its stored marks instead of being 3.
    juce::File (PluginSettings::defaultBaseFolder()).getChildFile ("Quorvance/Settings/newsfeed.xml").deleteFile();

    TarnwickAudioProcessor processor;
    EXPECT_TRUE (processor.newsfeedEnabled);

    ASSERT_TRUE (runMessageLoopUntil ([&] { return processor.newsfeed.thread->downloadFinished.load(); }))
        << "no download finished; the server saw " << server.requests().size() << " requests";

    // The store's timer polls on the message thread; the test stands in for it.
    processor.newsfeed.timerCallback();
    ASSERT_TRUE (processor.newsfeed.newsReady);
    EXPECT_EQ (processor.newsfeed.newsItems.size(), 3);
    EXPECT_EQ (processor.newsfeed.unreadCount, 3);
    EXPECT_EQ (processor.newsfeed.newsfeedFile, processor.settings->settingsPath + "newsfeed.xml");
    EXPECT_EQ (server.requests().size(), 1);
    EXPECT_TRUE (server.requests()[0].startsWith ("GET /feed "));
}

TEST (NewsfeedInProcessor, DisabledMeansNoThreadAndNoRequest)
{
    LoopbackServer server ({ 200, normalFeed });
    // The second argument switches the newsfeed off; without it, as in the test above, the
    // processor comes up enabled.
    NewsfeedSettings settings (server.address(), true);

    TarnwickAudioProcessor processor;
    TarnwickAudioProcessor renderers (false);

    // A thread once started is running or, its request done, finished: neither happened.
    EXPECT_FALSE (processor.newsfeedEnabled);
    EXPECT_FALSE (renderers.newsfeedEnabled);
    for (auto* instance : { &processor, &renderers })
    {
        EXPECT_FALSE (instance->newsfeed.thread->isThreadRunning());
        EXPECT_FALSE (instance->newsfeed.thread->downloadFinished.load());
    }
    EXPECT_FALSE (processor.newsfeed.newsReady);
    EXPECT_TRUE (server.requests().isEmpty());
}

TEST (NewsfeedInProcessor, ClosingInstancesNeverWaitsForAStalledServer)
{
    if (runningUnderWine())
        GTEST_SKIP() << "Wine's WinINet does not end a request that hangs at the server when its handle is closed";

    // Declared before the loop, so the server outlives every processor and a request can hang on
    // it until its own instance is closed.
    LoopbackServer server ({ 200, "[]", true });
    NewsfeedSettings settings (server.address());

    // A hundred instances opened and closed in a row, some while their request hangs at the
    // server, the others before it got there: each close cancels the request instead of waiting
    // out the connection's time-out (which would take the suite minutes), and every thread ends.
    for (int i = 0; i < 100; ++i)
    {
        TarnwickAudioProcessor processor;
        ASSERT_TRUE (processor.newsfeedEnabled);

        if (i % 10 == 0)
        {
            // Round 0 waits for the first request and round 90 for at least ten in all, so these
            // instances close with a request under way. The other rounds close straight after
            // construction.
            ASSERT_TRUE (runMessageLoopUntil ([&] { return server.requests().size() > i / 10; }))
                << "instance " << i << ": its request never reached the server (" << server.requests().size() << " did)";
        }
    }

    // A thread may outlive the processor that started it, so the retired ones are given time to
    // end before the count is taken.
    EXPECT_TRUE (VK_NewsfeedThread::waitForRetiredThreads (messageLoopCapMs)) << VK_NewsfeedThread::numRunning() << " threads still run";
    EXPECT_EQ (VK_NewsfeedThread::numRunning(), 0);
}
