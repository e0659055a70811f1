// The live pictures of the AI pages when their device's session is replaced
// by a new one (Edit Device and Save, the new login after the device ended
// its session, a refused login and the operator's next edit), through the
// device's own logins on the fake device library: a scene window, the
// counting rule page and the AI setup window keep their channel, end their
// stream with the old session, start nothing while they wait and play again
// on the new one; a logout for good ends them. The setup window lists only
// devices on line: one that goes off line leaves it, and the operator is told.
#include "NewSessionFixture.h"

#include "CXmlLanguage.h"
#include "kvSceneCCountWidget.h"
#include "kvScenePreview.h"
#include "kvSetupWidget.h"

#include <QListWidget>
#include <QListWidgetItem>

using namespace pvtest;

namespace {

constexpr int kTextDeviceOffline = 4453;

class AiNewSession : public NewSession {
protected:
    // The AI setup window's services over the case's device, its messages
    // kept in `said`.
    kvSetupWidgetEnv setupEnv(QStringList &said)
    {
        kvSetupWidgetEnv env;
        env.devices = [this] { return QList<DeviceIteminfo *>{d}; };
        env.device = [this](quint64 id) { return id == d->deviceId() ? d : nullptr; };
        env.message = [&said](const QString &text, bool) { said << text; };
        env.startWait = [](QWidget *, int) {};
        env.stopWait = [] {};
        env.language = [] { return 1u; };
        return env;
    }
    // The cases' check after the replacement: a window that plays again
    // plays on the device's last session, once; a logout for good starts
    // nothing, also once the device is back.
    void judge(bool again, size_t before, const std::function<bool()> &playing)
    {
        if (!again) {
            EXPECT_FALSE(playing());
            sessions->logBackIn(d);
            settleWorker();
            EXPECT_EQ(starts().size(), before) << "a window let go of does not start";
            return;
        }
        EXPECT_TRUE(playing());
        EXPECT_EQ(startsTo(before, sessions->lastSession()), 1u);
        EXPECT_EQ(starts().size(), before + 1);
    }
};

// A scene window on the shown page keeps its channel across a new session
// and plays again on it; meanwhile it shows its placeholder and starts
// nothing, even when its page lays it out again.
TEST_F(AiNewSession, a_scene_window_plays_again_on_the_new_session)
{
    for (const How how : kAllWays) {
        SCOPED_TRACE(name(how));
        kvScenePreview window;
        window.resize(326, 264);
        window.show();
        window.setCurChannel(ch(101));
        window.setShowdisplaybar(true);
        ASSERT_TRUE(window.isPlaying());
        const size_t before = starts().size();
        whileWaiting = [&] {
            EXPECT_FALSE(window.isPlaying());
            EXPECT_EQ(window.getCurChannel(), ch(101)) << "the window keeps its channel";
            EXPECT_TRUE(window.previewWanted());
            window.setShowdisplaybar(true); // the page lays its windows out again
            EXPECT_FALSE(window.isPlaying());
            EXPECT_EQ(starts().size(), before) << "nothing starts before the new session is logged in";
        };
        afterRefusal = whileWaiting;
        const bool again = replace(how);
        settleWorker();
        judge(again, before, [&] { return window.isPlaying(); });
        window.stopPreview();
        settleWorker();
        sessions->logBackIn(d);
    }
}

// A scene window its page has closed (another page shown) stays closed
// across the new session.
TEST_F(AiNewSession, a_scene_window_its_page_closed_stays_closed)
{
    kvScenePreview window;
    window.setCurChannel(ch(101));
    window.setShowdisplaybar(true);
    window.setShowdisplaybar(false);
    const size_t before = starts().size();
    ASSERT_TRUE(replace(How::Edited));
    settleWorker();
    EXPECT_FALSE(window.isPlaying());
    EXPECT_EQ(starts().size(), before);
}

// The counting rule page's picture plays again on the new session, on its
// channel; the rule drawn on it stays.
TEST_F(AiNewSession, the_counting_rule_pages_picture_plays_again_on_the_new_session)
{
    for (const How how : kAllWays) {
        SCOPED_TRACE(name(how));
        kvSceneCCountWidget page(d, 2);
        page.startStream();
        ASSERT_TRUE(page.streaming());
        const size_t before = starts().size();
        ASSERT_EQ(starts().back().request.value("channel").toInt(-1), 2);
        whileWaiting = [&] {
            EXPECT_FALSE(page.streaming());
            EXPECT_TRUE(page.waitsForSession());
            EXPECT_EQ(starts().size(), before);
        };
        afterRefusal = whileWaiting;
        const bool again = replace(how);
        settleWorker();
        judge(again, before, [&] { return page.streaming(); });
        if (again)
            EXPECT_EQ(starts().back().request.value("channel").toInt(-1), 2) << "the same channel";
        page.stopStream();
        settleWorker();
        sessions->logBackIn(d);
    }
}

// The AI setup window's picture of the chosen channel plays again on the
// device's new session while the window keeps the device (the new login
// after the device ended its session keeps it on line; a list not built
// again meanwhile keeps it across a refused login too); another channel
// chosen meanwhile is the one that plays.
TEST_F(AiNewSession, the_setup_windows_picture_plays_again_on_the_new_session)
{
    struct Case {
        const char *what;
        How how;
        bool otherChannel;
    };
    for (const Case c : {Case{"ended by the device", How::EndedByDevice, false},
                         Case{"another channel chosen meanwhile", How::EndedByDevice, true},
                         Case{"a wrong password, then the right one", How::RefusedThenEdited, false},
                         Case{"logged out for good", How::LoggedOutForGood, false}}) {
        SCOPED_TRACE(c.what);
        QStringList said;
        kvSetupWidget window(nullptr, setupEnv(said));
        QListWidgetItem row(d->m_name, nullptr, int(d->deviceId()));
        window.OnSingleClicked(&row);
        ASSERT_EQ(window.currentDevice(), d);
        window.channelChangeSlot(QStringLiteral("CH2"));
        ASSERT_EQ(starts().back().request.value("channel").toInt(-1), 1);
        const size_t before = starts().size();
        whileWaiting = [&] {
            EXPECT_TRUE(window.waitsForSession());
            if (c.otherChannel)
                window.channelChangeSlot(QStringLiteral("CH3"));
            EXPECT_EQ(starts().size(), before);
        };
        afterRefusal = [&] { EXPECT_TRUE(window.waitsForSession()); };
        const bool again = replace(c.how);
        settleWorker();
        judge(again, before, [&] { return starts().size() > before; });
        if (again)
            EXPECT_EQ(starts().back().request.value("channel").toInt(-1), c.otherChannel ? 2 : 1);
        EXPECT_FALSE(window.waitsForSession());
        EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
        sessions->logBackIn(d);
    }
}

// A device that goes off line with its session (an edit of the device, a
// refused login) leaves the list of on-line devices when the window's list
// is built again, its settings and picture with it, as the window lists
// devices; the shown window says so, and nothing plays on the new session.
TEST_F(AiNewSession, a_device_gone_off_line_leaves_the_setup_window_told)
{
    for (const How how : {How::Edited, How::RefusedThenEdited}) {
        SCOPED_TRACE(name(how));
        QStringList said;
        kvSetupWidget window(nullptr, setupEnv(said));
        window.show();
        d->m_supportFaceOp = true;
        d->m_realProtocol = 0;
        window.updataDevLogin();
        QListWidgetItem row(d->m_name, nullptr, int(d->deviceId()));
        window.OnSingleClicked(&row);
        window.channelChangeSlot(QStringLiteral("CH1"));
        const size_t before = starts().size();
        whileWaiting = [&] {
            // The group configuration's change rebuilds the list, as every
            // change of a device's connection state does in the client.
            ASSERT_FALSE(d->isOnlineDev());
            emit model->UpdataConfig();
            EXPECT_EQ(window.currentDevice(), nullptr);
            EXPECT_FALSE(window.waitsForSession());
        };
        afterRefusal = whileWaiting;
        ASSERT_TRUE(replace(how));
        settleWorker();
        EXPECT_EQ(starts().size(), before) << "a window that let its device go starts nothing";
        const QString told = LoadStringFromID(kTextDeviceOffline);
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(said, QStringList{told}) << "told once";
        sessions->logBackIn(d);
    }
}

} // namespace
