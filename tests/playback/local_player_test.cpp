// The local player over the recording fake of the device wrapper: file heads,
// refused and failed openings, the password of an encrypted file (asked
// again after a failed check), the slider in per mille, snapshots named after
// the playing file, drops of local files only, zoom drags and the fisheye
// mouse messages.
#include "KvClientStyleSheet.h"
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "FakeSdk.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "KvFisheyeModeWidget.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "Widget_Menu_OpenVideo.h"
#include "devBase.h"
#include "kvPlayerListItem.h"
#include "kv_sdk_wrapper.h"
#include "kvinputpsdwidget.h"

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Handle the scripted start gives back on success. It only has to differ from 0, because the
// script pairs 0 with an error code.
constexpr std::intptr_t kPlayHandle = 0xF000;

// The scripts installed in SetUp capture the fixture and read its members when they are called,
// not when they are installed. A test can therefore change startError, timeReply or playTime at
// any point, and the next SDK call sees the new value.
class LocalPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Messages are compared with LoadStringFromID and in places with English literals, so the
        // English table must be loaded before the player is built.
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        // A fatal failure here skips the rest of SetUp and the test body, but TearDown still runs,
        // so TearDown must cope with a player that was never made.
        ASSERT_TRUE(dir.isValid());
        // The fake is one object for the whole process. Without the reset, calls counted in an
        // earlier test would add to the exact counts checked here.
        FakeSdk::instance().reset();
        // Every attempt is recorded in starts, a refused one too. The callback and user pointer
        // are kept so that status() can later speak as the SDK does. The result goes out twice:
        // the error code through the second pointer, and a handle that is 0 whenever the error is
        // not.
        FakeSdk::instance().script("kv_start_local_playback", [this](FakeCall &call) {
            auto *p = static_cast<_local_playback_param_ *>(call.pointers.at(0));
            starts << QJsonDocument::fromJson(QByteArray(p->json)).object();
            statusCallback = p->status_callback;
            record = p->user;
            *static_cast<kv_error_code *>(call.pointers.at(1)) = startError;
            return startError ? std::intptr_t(0) : kPlayHandle;
        });
        FakeSdk::instance().script("kv_get_file_time_v1", [this](FakeCall &call) {
            auto *p = static_cast<get_file_time_v1_param *>(call.pointers.at(0));
            // Copies at most p->size bytes including the terminator, so a longer timeReply would
            // be cut rather than run past the player's buffer.
            qstrncpy(p->out, timeReply.constData(), size_t(p->size));
            return std::intptr_t(0);
        });
        FakeSdk::instance().script("kv_get_current_time", [this](FakeCall &call) {
            qstrncpy(static_cast<char *>(call.pointers.at(1)), playTime.constData(), 64);
            return std::intptr_t(0);
        });
        // Keeps each rectangle the player sends, so zoomRects.back() is the part of the picture
        // shown last. Its edges are fractions of the picture, 1.0 being the far side.
        FakeSdk::instance().script("kv_adjust_render_frame_rect", [this](FakeCall &call) {
            zoomRects.push_back(*static_cast<const kv_rect *>(call.pointers.at(1)));
            return std::intptr_t(0);
        });
        // The file name alone decides whether a row needs a password: a path containing "locked"
        // does, any other gets -1. Tests choose the branch by what they call the file.
        kvPlayerListItem::setTimeRead([this](int, const QString &path, char *, int) {
            return path.contains(QLatin1String("locked")) ? kvPlayerListItem::kNeedsPassword : -1;
        });
        // Snapshots go to a folder of this test, which is there.
        QDir().mkpath(dir.filePath(QStringLiteral("pictures")));
        // These settings are shared beyond this fixture, which is why TearDown removes the same
        // two keys.
        for (const char *key : {"file/picture", "file-device/picture"})
            KvAppSettingItemBase::settings()->setValue(QLatin1String(key), dir.filePath(QStringLiteral("pictures")));
        // Built last, after the scripts, the time hook and the picture folders are in place, so
        // that whatever the player asks for from its constructor on meets the fake.
        player = std::make_unique<Widget_Menu_OpenVideo>(nullptr, nullptr);
        player->resize(1300, 700);
        // The popup belongs to the shared Msg() object and keeps its last text. Cleared here,
        // shown() cannot return a message left by an earlier test.
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }
    void TearDown() override
    {
        // A test's dialog runner may hold references to its local variables, which are gone by
        // now, so it is dropped before the player is destroyed.
        kvwidgets::setDialogRunner(nullptr);
        player.reset();
        kvPlayerListItem::setTimeRead(nullptr);
        for (const char *key : {"file/picture", "file-device/picture"})
            KvAppSettingItemBase::settings()->remove(QLatin1String(key));
    }
    // Writes a file into the temporary folder and returns its path. By default it starts with the
    // player's own head, "ALKvFile", whatever the extension. QFile closes when the function
    // returns, so the bytes are on disk before the caller opens the path. Using a name twice
    // overwrites the file.
    QString file(const char *name, const QByteArray &bytes = QByteArray("ALKvFile") + QByteArray(64, '\0'))
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        // EXPECT, not ASSERT: the ASSERT macros return without a value and do not compile in a
        // function that returns a QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Plays the part of the SDK reporting a status. It needs a start to have been recorded first,
    // since the callback is null until then.
    void status(const char *json)
    {
        statusCallback(json, record);
        // Delivers what the callback posted to the player, so a test can check the outcome
        // straight after status() without running an event loop.
        QCoreApplication::sendPostedEvents(player.get());
    }
    // Text of the last message, or an empty string while no popup exists. The text stays until it
    // is replaced or cleared, so it does not prove that the latest action showed it.
    static QString shown() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    // Sends the event straight to the video area, in that widget's own coordinates. On a release
    // the set of held buttons is empty, as Qt reports the state after the event.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent e(type, at, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(player->videoArea(), &e);
    }
    void drag(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }

    QTemporaryDir dir;
    std::unique_ptr<Widget_Menu_OpenVideo> player;
    QList<QJsonObject> starts;
    kv_status_callback statusCallback = nullptr;
    void *record = nullptr;
    kv_error_code startError = 0;
    // The recording lasts exactly one hour, 3600 s, so one per mille of the slider is 3.6 s. The
    // slider test relies on this.
    QByteArray timeReply = "{\"begin time\":\"2024-03-05 08:00:00\",\"end time\":\"2024-03-05 09:00:00\"}";
    QByteArray playTime = "2024-03-05 08:00:00";
    std::vector<kv_rect> zoomRects;
};

TEST_F(LocalPlayer, the_head_of_a_file_tells_its_kind)
{
    // Kind 0 stands both for the player's own head and for a head it does not know, such as RIFF.
    // A file holding nothing but the four bytes "IMKH" also gives 0, although the same head
    // followed by data gives 1.
    const struct {
        const char *name;
        QByteArray bytes;
        int kind;
    } heads[] = {{"own.rf", QByteArray("ALKvFile") + "data", 0}, {"hik.mp4", QByteArray("IMKH") + "0000data", 1},
                 {"dh.avi", QByteArray("DHAV") + "0000data", 2},  {"short.rf", QByteArray("IMKH"), 0},
                 {"other.avi", QByteArray("RIFF0000AVI "), 0}};
    for (const auto &h : heads)
        EXPECT_EQ(Widget_Menu_OpenVideo::getFileFactory(file(h.name, h.bytes)), h.kind) << h.name;
    // A file that cannot be opened has its own answer, 5, and is not mixed up with the unknown
    // heads that give 0.
    EXPECT_EQ(Widget_Menu_OpenVideo::getFileFactory(dir.filePath(QStringLiteral("gone.rf"))), 5);
    // The mark is looked for at both ends: "IMKH" counts 8 bytes into the file, "KvFm" 8 bytes
    // before its end. In b.mp4 that is offset 200 of 212. With neither mark the answer is -16.
    const struct {
        const char *name;
        QByteArray bytes;
        int origin;
    } mp4s[] = {{"a.mp4", QByteArray(8, 'x') + "IMKH" + QByteArray(200, 'y'), -15},
                {"b.mp4", QByteArray(200, 'y') + "KvFm" + QByteArray(8, 'z'), 0},
                {"c.mp4", QByteArray(300, 'y'), -16}};
    for (const auto &m : mp4s)
        EXPECT_EQ(Widget_Menu_OpenVideo::getMP4FileVendor(file(m.name, m.bytes)), m.origin) << m.name;
}

TEST_F(LocalPlayer, refused_openings_say_why_and_leave_the_file_listed)
{
    const QString gone = dir.filePath(QStringLiteral("gone.rf"));
    player->setFileName(gone, true);
    EXPECT_EQ(shown(), LoadStringFromID(1120));
    EXPECT_EQ(player->listWidget()->count(), 1);
    // A missing file is refused by the player itself, before any start reaches the SDK.
    EXPECT_TRUE(starts.isEmpty());
    // For error -3 the text depends on the extension: all three files have the same bytes, yet
    // .avi gives 653 and .mp4 gives 654.
    const struct {
        const char *name;
        kv_error_code error;
        int text;
    } cases[] = {{"a.rf", -21, 2397}, {"b.avi", -3, 653}, {"c.mp4", -3, 654}};
    for (const auto &c : cases) {
        startError = c.error;
        player->setFileName(file(c.name), true);
        EXPECT_EQ(shown(), LoadStringFromID(c.text)) << c.name;
        EXPECT_FALSE(player->isOpen());
        EXPECT_EQ(player->playState(), int(Widget_Menu_OpenVideo::Stopped));
        // After a refused start nothing draws into the video area, so it must not stay marked as
        // rendered by the SDK.
        EXPECT_FALSE(player->videoArea()->isRenderBySdk()) << c.name;
    }
    // One row for the missing file and three for the refused ones: a failed opening does not
    // remove its row.
    EXPECT_EQ(player->listWidget()->count(), 4);
    // Adding a listed path again adds no row; the file is opened again,
    // and still cannot be read.
    startError = 0;
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    // Refused starts were recorded as well, so the list is not empty here. Comparing with the
    // earlier size shows that the second opening of the missing file again stops before the SDK.
    const int started = starts.size();
    player->setFileName(gone, true);
    EXPECT_EQ(player->listWidget()->count(), 4);
    EXPECT_EQ(shown(), LoadStringFromID(1120));
    EXPECT_EQ(starts.size(), started);
}

// A file already in the list that is opened again (from the file search
// page, the alarm list, a drop) while nothing is open plays, as a new one
// would; while another file is open the play stays as it is.
TEST_F(LocalPlayer, a_listed_file_opened_again_while_nothing_is_open_plays)
{
    const QString clip = file("clip.rf");
    const QString other = file("other.rf");
    player->setFileName(clip, true);
    // The second argument asks for the file to be played. With false the file is only listed,
    // which is why a single start is expected below.
    player->setFileName(other, false);
    ASSERT_TRUE(player->isOpen());
    player->stop();
    ASSERT_FALSE(player->isOpen());
    ASSERT_EQ(starts.size(), 1);

    player->setFileName(other, true);
    ASSERT_TRUE(player->isOpen());
    EXPECT_EQ(starts.size(), 2);
    EXPECT_EQ(starts.last().value(QStringLiteral("file name")).toString(), other);
    EXPECT_EQ(player->playingPath(), other);
    // The current row moves to the file that was opened again. Rows carry their full path as the
    // tool tip, which is how these tests identify them.
    EXPECT_EQ(player->listWidget()->currentItem()->data(Qt::ToolTipRole).toString(), other);
    EXPECT_EQ(player->listWidget()->count(), 2);

    // Another file open, or the same one: nothing changes.
    for (const QString &again : {clip, other}) {
        // The request to play is ignored while something is open, even for the path already
        // playing: no second start, no restart from the beginning.
        player->setFileName(again, true);
        EXPECT_EQ(starts.size(), 2);
        EXPECT_EQ(player->playingPath(), other);
    }
    // Listed by the folder dialog (not to be played): it stays stopped.
    player->stop();
    player->setFileName(clip, false);
    EXPECT_FALSE(player->isOpen());
    EXPECT_EQ(starts.size(), 2);
}

// Cameras and phones name their files in capitals (CLIP.MP4): the folder
// dialog, the file dialog and a drop take them as they take clip.mp4.
TEST_F(LocalPlayer, record_files_named_in_capitals_are_listed)
{
    // A folder of its own, so that the listing holds just these four files and not the others the
    // test writes to the temporary folder.
    QDir().mkpath(dir.filePath(QStringLiteral("camera")));
    const QString folder = dir.filePath(QStringLiteral("camera"));
    for (const char *name : {"camera/CLIP.MP4", "camera/Clip.Avi", "camera/NIGHT.RF", "camera/NOTE.TXT"})
        file(name);
    // Answers the folder dialog without showing it, by selecting the folder and accepting.
    KvFileDialog::setDialogRunner([folder](KvMacFileDialog *d) {
        d->selectFile(folder);
        return int(QDialog::Accepted);
    });
    player->SelectFileDir();
    // TearDown clears the runner of kvwidgets but not this one, so the test has to take it back
    // itself.
    KvFileDialog::setDialogRunner(nullptr);
    QStringList listed;
    for (int i = 0; i < player->listWidget()->count(); ++i)
        listed << QFileInfo(player->listWidget()->item(i)->data(Qt::ToolTipRole).toString()).fileName();
    // NOTE.TXT is left out, and the order ignores case: a comparison by character code would put
    // CLIP.MP4 before Clip.Avi, since 'L' sorts before 'l'.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Clip.Avi"), QStringLiteral("CLIP.MP4"), QStringLiteral("NIGHT.RF")}));
    EXPECT_FALSE(player->isOpen());

    player->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player.get(), kvtest::deadlineMs(5000)));
    QMimeData data;
    const QString dropped = file("DROPPED.AVI");
    data.setUrls({QUrl::fromLocalFile(dropped)});
    EXPECT_TRUE(player->dropFiles(&data, player->videoArea()->geometry().center()));
    EXPECT_EQ(player->listWidget()->count(), 4);
    // Nothing was open, so the dropped file is played as well as listed.
    EXPECT_EQ(player->playingPath(), dropped);
    // An AVI in capitals that cannot be played is told as an AVI.
    player->stop();
    startError = -3;
    player->setFileName(file("BROKEN.AVI"), true);
    EXPECT_EQ(shown(), LoadStringFromID(653));
}

TEST_F(LocalPlayer, an_encrypted_file_asks_for_its_password_again_after_a_failed_check)
{
    int asked = 0;
    // Stands in for the user: counts each question and fills in the password. A dialog with any
    // other content is cancelled, so it cannot pass for a password entry, though it still raises
    // the count.
    kvwidgets::setDialogRunner([&asked](Dialog_Base *d) {
        ++asked;
        auto *input = qobject_cast<kvinputpsdwidget *>(d->contentWidget());
        if (!input)
            return int(ResultCancelled);
        input->m_strPassword = QStringLiteral("secret-42");
        return int(ResultAccepted);
    });
    // The name contains "locked", so the time hook reports that a password is needed and the
    // dialog comes before the start.
    player->setFileName(file("locked.rf"), true);
    ASSERT_EQ(asked, 1);
    ASSERT_TRUE(player->isOpen());
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].value(QStringLiteral("password")).toString(), QStringLiteral("secret-42"));
    QListWidgetItem *item = player->playingItem();
    EXPECT_TRUE(player->hasPassword(item));
    // Opened again: the stored password, no question.
    player->itemDoubleClicked(item);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(starts.size(), 2);
    // The SDK reports a bad password only after the start has succeeded. The player must then
    // close the file, show the message and forget the password, otherwise the next attempt would
    // reuse the wrong one without asking.
    status("{\"status\":\"check crc failed\"}");
    EXPECT_FALSE(player->isOpen());
    EXPECT_EQ(shown(), LoadStringFromID(2396));
    EXPECT_FALSE(player->hasPassword(item));
    // The row outlives the failed check, so the same item can be played again. With its password
    // gone, the dialog appears a second time.
    player->play(item);
    EXPECT_EQ(asked, 2);
}

TEST_F(LocalPlayer, the_slider_shows_per_mille_and_seeks_by_it)
{
    player->setFileName(file("clip.rf"), true);
    ASSERT_TRUE(player->isOpen());
    // The value is the elapsed share of 3600 s, cut to a whole number and never below 1 here. 7 s
    // gives 7 * 1000 / 3600 = 1.94, shown as 1; 1800 s gives 500; at the very start 0 is raised to
    // 1.
    const struct {
        const char *now;
        int value;
        const char *label;
    } ticks[] = {{"2024-03-05 08:00:00", 1, "00:00:00/01:00:00"},
                 {"2024-03-05 08:00:07", 1, "00:00:07/01:00:00"},
                 {"2024-03-05 08:30:00", 500, "00:30:00/01:00:00"},
                 {"2024-03-05 09:00:00", 1000, "01:00:00/01:00:00"}};
    for (const auto &t : ticks) {
        playTime = t.now;
        player->OnTimer();
        EXPECT_EQ(player->slider()->value(), t.value) << t.now;
        EXPECT_EQ(player->timeText(), QLatin1String(t.label)) << t.now;
    }
    player->videoSliderReleased(250);
    // Exactly one seek: the ticks above move the slider from code, and that must not be taken for
    // a seek by the user.
    ASSERT_EQ(FakeSdk::instance().count("kv_seek_by_time"), 1);
    // 250 per mille of 3600 s is 900 s, or 15 minutes after the start.
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_seek_by_time").back().texts.at(0), "2024-03-05 08:15:00");
    // A press and release without a drag seeks to the last moved value + 1.
    player->videoSliderReleased(-1);
    // No move came before, so the value used is 0 + 1. One per mille is 3.6 s, cut to 3 whole
    // seconds.
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_seek_by_time").back().texts.at(0), "2024-03-05 08:00:03");
    // A move the player refuses (nothing to land on) keeps nothing of the
    // release: the next tick shows the time the player still plays.
    FakeSdk::instance().answerWith("kv_seek_by_time", -1);
    // 750 would be 08:45:00. Because the SDK refuses, neither the slider nor the time label may
    // keep that position.
    player->videoSliderReleased(750);
    playTime = "2024-03-05 08:00:07";
    player->OnTimer();
    EXPECT_EQ(player->slider()->value(), 1);
    EXPECT_EQ(player->timeText(), QLatin1String("00:00:07/01:00:00"));
}

TEST_F(LocalPlayer, speeds_step_through_the_ladder_and_stop_at_its_ends)
{
    EXPECT_FALSE(player->videoArea()->isRenderBySdk());
    player->setFileName(file("clip.rf"), true);
    // The player draws into the video area while a file plays.
    EXPECT_TRUE(player->videoArea()->isRenderBySdk());
    QStringList shownSpeeds;
    // One step more than the ladder has below normal speed, so the last pass tests its lower end.
    for (int i = 0; i < 5; ++i) {
        player->slow();
        shownSpeeds << player->speedText();
    }
    EXPECT_EQ(shownSpeeds, QStringList({"1/2", "1/4", "1/8", "1/16", "1/16"}));
    // Four calls for five steps: at the end of the ladder the player sends nothing to the SDK.
    EXPECT_EQ(FakeSdk::instance().count("kv_set_play_mode"), 4);
    player->single_step();
    // The speed before the single step was 1/16, yet one step up gives x2 and not 1/8. The single
    // step has put the ladder back to normal speed.
    player->fast();
    EXPECT_EQ(player->speedText(), QStringLiteral("x2"));
    EXPECT_EQ(player->playState(), int(Widget_Menu_OpenVideo::SpeedChanged));
    player->play();
    EXPECT_EQ(player->playState(), int(Widget_Menu_OpenVideo::Playing));
    // Index 5 is normal speed, with the four slower steps below it. play() therefore cancels x2 as
    // well as the changed state.
    EXPECT_EQ(player->speedIndex(), 5);
}

// After a single-frame step the 40 px speed label names the state in full,
// with the client's own style sheet.
TEST_F(LocalPlayer, a_single_step_shows_a_speed_text_that_fits_the_label)
{
    // Applied before the player is shown, because the sheet affects the font and padding that the
    // width check measures.
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    player->setFileName(file("clip.rf"), true);
    player->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player.get(), kvtest::deadlineMs(5000)));
    player->single_step();
    ASSERT_EQ(player->playState(), int(Widget_Menu_OpenVideo::SpeedChanged));
    auto *label = player->findChild<QLabel *>(QStringLiteral("Speed"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->width(), 40);
    EXPECT_EQ(label->text(), LoadStringFromID(244));
    // contentsRect() leaves out the frame and margins, so this compares the text with the room it
    // really has. A longer text would be cut off in the label.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
        << label->text().toStdString();
    // The speed label and the button's tool tip show the same text.
    EXPECT_EQ(player->button("single_stepBtn")->toolTip(), LoadStringFromID(244));
    player->grab().save(kvtest::pictureDir() + QStringLiteral("/local_player_single_step.png"));
}

// The list button's tool tip: "Show" (1033) while the list has not been
// toggled, then one text after every toggle, whichever way it went. That text
// says both ways: the bare "Hide" (762, the alarm list's label) named the
// button of a hidden list wrongly.
TEST_F(LocalPlayer, the_list_button_tool_tip_is_show_then_show_or_hide_once_toggled)
{
    KvClientSvgPushBtn *toggle = player->button("showOrHideBtn");
    ASSERT_NE(toggle, nullptr);
    // The player is never shown in this test, so isVisible() would be false for every child.
    // isVisibleTo() tells whether the list would appear if the player did.
    EXPECT_FALSE(player->listWidget()->isVisibleTo(player.get())) << "the list starts hidden";
    EXPECT_EQ(toggle->toolTip(), LoadStringFromID(1033));
    // The check by number follows any change in the language file; the literal pins the wording
    // itself.
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show"));
    for (bool shown : {true, false, true}) {
        player->hideListWidget();
        EXPECT_EQ(player->listWidget()->isVisibleTo(player.get()), shown);
        EXPECT_EQ(toggle->toolTip(), LoadStringFromID(4031)) << shown;
        EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show or hide the file list")) << shown;
    }
}

// Named after the selected row, the picture of one file would be filed under
// the other file's channel and recording time.
TEST_F(LocalPlayer, a_snapshot_is_named_after_the_playing_file)
{
    const QString playing = file("11_41_NVR_cam1_20240305080000_0.rf");
    player->setFileName(playing, true);
    ASSERT_TRUE(player->isOpen());
    player->setFileName(file("22_41_NVR_cam2_20240305090000_0.rf"), false);
    // Selects the second file while the first is still playing. If both were the same row, the
    // test could not tell which one the name came from.
    player->listWidget()->setCurrentRow(1);
    player->OnTimer();
    player->capture();
    ASSERT_EQ(FakeSdk::instance().count("kv_capture_picture"), 1);
    const QString picture = QJsonDocument::fromJson(
                                QByteArray::fromStdString(FakeSdk::instance().callsOf("kv_capture_picture").back().texts.at(0)))
                                .object()
                                .value(QStringLiteral("picture name"))
                                .toString();
    // The two recordings differ from the first characters on, 11_ against 22_, so the prefix shows
    // whose name was used.
    EXPECT_TRUE(QFileInfo(picture).fileName().startsWith(QLatin1String("11_"))) << picture.toStdString();
    EXPECT_TRUE(shown().contains(picture)) << shown().toStdString();
}

TEST_F(LocalPlayer, only_local_record_files_dropped_on_the_video_area_are_added)
{
    player->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player.get(), kvtest::deadlineMs(5000)));
    const QPoint inside = player->videoArea()->geometry().center();
    const QString local = file("dropped.mp4");
    // The first two drops fail for one reason each: a web address, and a point outside the video
    // area. The third skips the text file and takes the first record file only, so second.avi adds
    // no row although its type is accepted. As the first two add nothing, rows is also the running
    // total.
    const struct {
        QList<QUrl> urls;
        QPoint at;
        int rows;
    } drops[] = {{{QUrl(QStringLiteral("http://198.51.100.7/clip.mp4"))}, inside, 0},
                 {{QUrl::fromLocalFile(local)}, QPoint(2, 2), 0},
                 {{QUrl::fromLocalFile(dir.filePath(QStringLiteral("note.txt"))), QUrl::fromLocalFile(local),
                   QUrl::fromLocalFile(file("second.avi"))},
                  inside,
                  1}};
    for (const auto &d : drops) {
        QMimeData data;
        data.setUrls(d.urls);
        EXPECT_EQ(player->dropFiles(&data, d.at), d.rows > 0);
        EXPECT_EQ(player->listWidget()->count(), d.rows);
    }
    EXPECT_EQ(player->playingPath(), local);
}

TEST_F(LocalPlayer, zoom_drags_and_their_limits)
{
    player->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player.get(), kvtest::deadlineMs(5000)));
    player->setFileName(file("clip.rf"), true);
    ASSERT_TRUE(player->isOpen());
    // A fixed size makes the pixel values below exact. The events are processed so that the layout
    // has settled before the first drag.
    player->videoArea()->setFixedSize(400, 300);
    QCoreApplication::processEvents();
    player->zoom();
    ASSERT_TRUE(player->isZoomMode());
    // Zoom and fisheye both use the mouse on the video area, so each mode disables the other's
    // button.
    EXPECT_FALSE(player->button("fishBtn")->isEnabled());
    drag(QPoint(100, 100), QPoint(200, 102)); // less than 4 pixels down
    EXPECT_TRUE(player->zoomRegion().isNull());
    // The refused drag leaves the whole picture shown: the last rectangle sent still reaches the
    // right edge.
    EXPECT_FLOAT_EQ(zoomRects.back().right, 1.0f);
    drag(QPoint(200, 150), QPoint(0, 0)); // backwards: the top left quarter
    EXPECT_EQ(player->zoomRegion(), QRect(0, 0, 200, 150));
    // Measured within the current region, not the whole area. The region is half as wide and high
    // as the 400 x 300 area, so 100 x 60 on screen becomes 50 x 30.
    drag(QPoint(0, 0), QPoint(100, 60)); // nested
    EXPECT_EQ(player->zoomRegion(), QRect(0, 0, 50, 30));
    // The region is now 50 x 30, so 30 pixels across are 30 * 50 / 400 = 3.75, cut to 3, and 30
    // down are 30 * 30 / 300 = 3. Both are under the limit of 4, and the previous region stays.
    drag(QPoint(0, 0), QPoint(30, 30)); // would be 3 x 3 pixels: refused
    EXPECT_EQ(player->zoomRegion(), QRect(0, 0, 50, 30));
    mouse(QEvent::MouseButtonPress, QPoint(10, 10));
    mouse(QEvent::MouseButtonRelease, QPoint(10, 10)); // a plain click
    EXPECT_TRUE(player->zoomRegion().isNull());
    // Stopping also ends zoom mode, and the last rectangle sent covers the full height, so the
    // next file does not open zoomed in.
    player->stop();
    EXPECT_FALSE(player->isZoomMode());
    EXPECT_FLOAT_EQ(zoomRects.back().bottom, 1.0f);
}

TEST_F(LocalPlayer, fisheye_mouse_messages)
{
    player->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player.get(), kvtest::deadlineMs(5000)));
    player->setFileName(file("clip.rf"), true);
    // Positions are sent as fractions of the area, so 400 x 200 turns (100, 50) into 0.25, 0.25
    // and (200, 100) into 0.5, 0.5.
    player->videoArea()->setFixedSize(400, 200);
    QCoreApplication::processEvents();
    player->hideOrShowFishDlg();
    ASSERT_TRUE(player->isFisheyeMode());
    EXPECT_FALSE(player->button("zoomBtn")->isEnabled());
    mouse(QEvent::MouseButtonPress, QPoint(100, 50));
    mouse(QEvent::MouseMove, QPoint(200, 100));
    mouse(QEvent::MouseButtonRelease, QPoint(300, 150));
    mouse(QEvent::MouseButtonDblClick, QPoint(300, 150), Qt::RightButton);
    mouse(QEvent::MouseButtonDblClick, QPoint(300, 150), Qt::MiddleButton);
    // An angle delta of 120 is one notch of an ordinary mouse wheel; it is expected unchanged in
    // "mouse delta".
    QWheelEvent wheel(QPointF(350, 180), QPointF(350, 180), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(player->videoArea(), &wheel);
    // Only the press and the move set the position. The release, the double clicks and the wheel
    // happen elsewhere, at (300, 150) and (350, 180), but repeat the 0.5, 0.5 of the last move. A
    // middle double click is still sent, with an empty flag.
    const struct {
        const char *flag;
        double x;
        double y;
    } expected[] = {{"mouse lbutton down", 0.25, 0.25}, {"mouse move", 0.5, 0.5},    {"mouse lbutton up", 0.5, 0.5},
                    {"mouse rbutton dbclick", 0.5, 0.5}, {"", 0.5, 0.5},             {"mouse wheel", 0.5, 0.5}};
    const std::vector<FakeCall> sent = FakeSdk::instance().callsOf("kv_fisheye_mouse_control");
    // Fatal on purpose: the loop indexes expected[] by the number of messages sent, and more than
    // six would read past its end.
    ASSERT_EQ(sent.size(), 6u);
    for (size_t i = 0; i < sent.size(); ++i) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(sent[i].texts.at(0))).object();
        EXPECT_EQ(o.value(QStringLiteral("mouse flag")).toString(), QLatin1String(expected[i].flag)) << i;
        EXPECT_DOUBLE_EQ(o.value(QStringLiteral("mouse x")).toDouble(), expected[i].x) << i;
        EXPECT_DOUBLE_EQ(o.value(QStringLiteral("mouse y")).toDouble(), expected[i].y) << i;
    }
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(sent.back().texts.at(0)))
                  .object()
                  .value(QStringLiteral("mouse delta"))
                  .toInt(),
              120);
    // The pictures are saved for people to look at, first without and then with the client's style
    // sheet. Nothing compares them.
    player->grab().save(kvtest::pictureDir() + QStringLiteral("/local_player.png"));
    {
        const kvtest::ClientStyleSheet style;
        ASSERT_TRUE(style.ok());
        player->grab().save(kvtest::pictureDir() + QStringLiteral("/local_player_client_style.png"));
    }
    player->stop();
    EXPECT_FALSE(player->isFisheyeMode());
    // Leaving the mode has to reach the SDK too, not just the player's own flag, so the last mode
    // call is checked.
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_set_fishsye_mode").back().numbers.at(0), 41);
}

} // namespace

namespace {

// The edition lives in the one KvAppSettings object, so a test that switches it would pass its
// last edition on to whatever runs next. TearDown sets a fixed edition again before the common
// clean-up.
class LocalPlayerEditions : public LocalPlayer {
protected:
    void TearDown() override
    {
        KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
        LocalPlayer::TearDown();
    }
};

TEST_F(LocalPlayerEditions, the_edition_picks_the_decoding_strategy_and_the_row_shade)
{
    const struct {
        const char *edition;
        int strategy;
        bool shaded;
    } rows[] = {
        {"lumivest", 0, false}, {"DENVAR", 1, false}, {"TASKEL", 2, false},
        {"PLESSAR", 2, false},  {"PELLAR", 0, true},  {"TOLVA", 0, false},
    };
    // Gives each edition a file name of its own: edition1.rf, edition2.rf and so on.
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false,
                                               false);
        // A new player for each edition, made after the switch, so that whatever the constructor
        // reads from the settings belongs to this edition. The old player is destroyed only once
        // the new one exists.
        player = std::make_unique<Widget_Menu_OpenVideo>(nullptr, nullptr);
        player->resize(1300, 700);
        // The list is shared by all passes, so it is emptied for the check of exactly one start.
        starts.clear();
        player->setFileName(file(QByteArray("edition" + QByteArray::number(++n) + ".rf").constData()), true);
        ASSERT_EQ(starts.size(), 1);
        // The default of -1 matters: a missing "strategy" would otherwise read as 0 and pass for
        // the editions that expect 0.
        EXPECT_EQ(starts.first().value(QStringLiteral("strategy")).toInt(-1), row.strategy);
        QListWidgetItem *item = player->listWidget()->item(0);
        ASSERT_NE(item, nullptr);
        if (row.shaded) {
            // The brush style is checked as well as the colour, because a brush without a pattern
            // paints nothing whatever its colour.
            EXPECT_EQ(item->background().style(), Qt::SolidPattern);
            EXPECT_EQ(item->background().color(), QColor(126, 126, 126, 255));
        } else {
            EXPECT_EQ(item->background().style(), Qt::NoBrush);
        }
    }
}

TEST_F(LocalPlayerEditions, the_fisheye_button_is_offered_by_every_edition_but_mirad_and_denvar)
{
    const struct {
        const char *edition;
        bool fisheye;
    } rows[] = {{"lumivest", true}, {"MIRAD", false}, {"DENVAR", false}, {"TOLVA", true}, {"TASKEL", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false,
                                               false);
        player = std::make_unique<Widget_Menu_OpenVideo>(nullptr, nullptr);
        // Asked relative to the player, which is never shown here; isVisible() would be false for
        // every edition.
        EXPECT_EQ(player->button("fishBtn")->isVisibleTo(player.get()), row.fisheye);
        // Opening a file enables the control bar; a hidden button stays hidden.
        player->setFileName(file("fisheye.rf"), true);
        EXPECT_EQ(player->button("fishBtn")->isVisibleTo(player.get()), row.fisheye);
    }
}

TEST_F(LocalPlayer, the_row_the_pointer_enters_is_remembered)
{
    // Neither file is played, so no opening can affect which row is remembered.
    player->setFileName(file("first.rf"), false);
    player->setFileName(file("second.rf"), false);
    player->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player.get(), kvtest::deadlineMs(5000)));
    QListWidget *list = player->listWidget();
    // The list starts hidden, and a hidden list has no laid out rows to point at.
    if (!list->isVisible())
        player->hideListWidget(); // the list button shows the list
    ASSERT_TRUE(list->isVisible());
    // The rectangle is in viewport coordinates, the same ones the event below needs, so its centre
    // can be used without mapping.
    const QRect second = list->visualItemRect(list->item(1));
    ASSERT_TRUE(second.isValid());
    // The row's widget covers it: the move reaches the list's viewport as the
    // pointer crosses it.
    QMouseEvent move(QEvent::MouseMove, second.center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Tells the two halves apart: the count shows that the view noticed the move, the row below
    // that the player kept the index it was given.
    QSignalSpy entered(list, &QListWidget::entered);
    QApplication::sendEvent(list->viewport(), &move);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(player->enteredIndex().row(), 1);
}

} // namespace
