// The local player and a local playback window on the real player behind
// the device wrapper, in real windows of the suite's X display: a
// password-protected record file plays in the player (a wrong password is
// refused), and a window plays its files until the player reports their end.
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "PlayTestUtil.h"
#include "Widget_LocalPlayback_TimeCtrl.h"
#include "Widget_LocalPlayback_Video.h"
#include "Widget_Menu_OpenVideo.h"
#include "kvinputpsdwidget.h"
#include "record/KvPrivateRecordFile.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Generous: the suite runs on loaded machines.
constexpr int kWaitMs = 60000;

// The fixture's H.264 frames in a private-format file protected with a
// password; the first frame at `startUs`.
bool writeProtected(const QString &path, const char *password, uint64_t startUs)
{
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, startUs, rectest::kStep);
    CKvPrivateRecordFile rf;
    if (rf.Open(path.toStdString().c_str(), false, password) != 0)
        return false;
    for (auto &f : frames) {
        rectest::normaliseStartCodes(f);
        std::vector<uint8_t> copy = f.bytes;
        int size = int(copy.size());
        if (rf.WriteFrame(copy.data(), size) < 0)
            return false;
    }
    return rf.Close() == 0;
}

class LocalRealPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        ASSERT_TRUE(dir.isValid());
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }
    void TearDown() override { kvwidgets::setDialogRunner(nullptr); }
    static QString shown() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }

    QTemporaryDir dir;
};

TEST_F(LocalRealPlayer, a_password_protected_file_plays_in_the_player)
{
    const QString path = dir.filePath(QStringLiteral("protected.rf"));
    ASSERT_TRUE(writeProtected(path, "secret-42", rectest::kStart));
    QString answer = QStringLiteral("wrong-pass");
    int asked = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        ++asked;
        auto *input = qobject_cast<kvinputpsdwidget *>(d->contentWidget());
        if (!input)
            return int(ResultCancelled);
        input->m_strPassword = answer;
        return int(ResultAccepted);
    });
    Widget_Menu_OpenVideo player(nullptr, nullptr);
    player.resize(1300, 700);
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    player.setFileName(path, true);
    ASSERT_EQ(asked, 1);
    EXPECT_FALSE(player.isOpen());
    EXPECT_EQ(shown(), LoadStringFromID(2397));

    answer = QStringLiteral("secret-42");
    player.play(player.listWidget()->item(0));
    ASSERT_EQ(asked, 2);
    ASSERT_TRUE(player.isOpen());
    // The player plays the file to its end and says so; the file passed its
    // checks on the way.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.isOpen(); }, kWaitMs));
    EXPECT_NE(shown(), LoadStringFromID(2396));
    EXPECT_EQ(player.playState(), int(Widget_Menu_OpenVideo::Stopped));
}

TEST_F(LocalRealPlayer, a_window_plays_its_files_until_the_player_reports_their_end)
{
    const QDateTime start(QDate(2024, 3, 5), QTime(8, 0, 0), Qt::UTC);
    const uint64_t startUs = uint64_t(start.toMSecsSinceEpoch()) * 1000u;
    const QString path = dir.filePath(QStringLiteral("clip.rf"));
    ASSERT_TRUE(playtest::writeH264Record(path.toStdString(), startUs));
    Widget_LocalPlayback_TimeCtrl timeLine(nullptr, 4);
    KvLocalIndexObject index;
    Widget_LocalPlayback_Video window(nullptr, &index);
    window.setWndIndex(0);
    window.setTimeControl(&timeLine);
    window.resize(480, 320);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *f = new KvLocalRecordFileInfo;
    f->path = path;
    f->start = start.toLocalTime();
    f->end = f->start.addSecs(10);
    f->hasTimes = true;
    *window.recordFileList() << f;
    window.repairToUISlot();
    ASSERT_EQ(window.getRecFileCount(), 1);
    QSignalSpy ended(&window, &Widget_LocalPlayback_Video::curWndPlayFileEnd);
    window.play(false);
    ASSERT_TRUE(window.m_bPlaying);
    EXPECT_TRUE(ended.wait(kWaitMs));
    // The player's end of the files, not a failure.
    EXPECT_TRUE(shown().isEmpty()) << shown().toStdString();
    EXPECT_FALSE(window.m_bPlaying);
    EXPECT_EQ(window.titleTime(), QStringLiteral("0000-00-00 00:00:00"));
}

} // namespace
