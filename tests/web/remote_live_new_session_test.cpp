// The Live page of the simplified remote settings when its device's session
// is replaced by a new one (Edit Device and Save, the new login after the
// device ended its session, a refused login and the operator's next edit),
// through the device's own logins on the fake device library: the page's
// picture ends with the old session, starts nothing while it waits, also
// when the live tab is opened again, and plays its channel again on the new
// session; a logout for good, or the window stopping its previews, ends it.
#include "NewSessionFixture.h"

#include "kvRemoteParameterSettingLive.h"

using namespace pvtest;

namespace {

using RemoteLiveNewSession = NewSession;

TEST_F(RemoteLiveNewSession, the_live_pages_picture_plays_again_on_the_new_session)
{
    for (const How how : kAllWays) {
        SCOPED_TRACE(name(how));
        kvRemoteParameterSettingLive page;
        page.setCurDevice(d);
        ASSERT_NE(page.previewHandle(), nullptr);
        const size_t before = starts().size();
        ASSERT_EQ(starts().back().request.value("channel").toInt(-1), 0);
        whileWaiting = [&] {
            EXPECT_EQ(page.previewHandle(), nullptr);
            EXPECT_TRUE(page.waitsForSession());
            page.setCurDevice(d); // the live tab opened again
            EXPECT_EQ(page.previewHandle(), nullptr);
            EXPECT_EQ(starts().size(), before) << "nothing starts before the new session is logged in";
        };
        afterRefusal = whileWaiting;
        const bool again = replace(how);
        settleWorker();
        if (!again) {
            EXPECT_EQ(page.previewHandle(), nullptr);
            EXPECT_FALSE(page.waitsForSession());
            sessions->logBackIn(d);
            settleWorker();
            EXPECT_EQ(starts().size(), before) << "a page let go of does not start";
            continue;
        }
        EXPECT_NE(page.previewHandle(), nullptr);
        EXPECT_EQ(startsTo(before, sessions->lastSession()), 1u);
        EXPECT_EQ(starts().size(), before + 1);
        EXPECT_NE(starts().back().picture, nullptr) << "the page's picture stream";
        page.stopStream();
        settleWorker();
    }
}

// The window stops the page's previews while it waits (another tab chosen):
// the new session plays nothing.
TEST_F(RemoteLiveNewSession, a_picture_stopped_while_it_waits_stays_stopped)
{
    kvRemoteParameterSettingLive page;
    page.setCurDevice(d);
    ASSERT_NE(page.previewHandle(), nullptr);
    const size_t before = starts().size();
    whileWaiting = [&] { page.stopStream(); };
    ASSERT_TRUE(replace(How::Edited));
    settleWorker();
    EXPECT_EQ(page.previewHandle(), nullptr);
    EXPECT_EQ(starts().size(), before);
}

} // namespace
