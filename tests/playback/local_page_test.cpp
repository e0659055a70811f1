// The local playback page over the shared tree model, a temporary Local.db
// searched on its worker and the recording fake of the device wrapper: month
// masks, the messages of the day search, a day of two channels found, played
// in sync, sped up and seeked, a group of 20 channels on 16 windows, and the
// window grid's layouts, swaps and full screen.
#include "KvClientStyleSheet.h"
#include "FakeLogins.h"
#include "DbTestSupport.h"
#include "KvTestSupport.h"
#include "PreviewTreeFixture.h"
#include "RecordTypeNames.h"

#include "Dialog_Base.h"
#include "Widget_DialogBase.h"
#include "KvAppSettings.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "KvDateTimeEdit.h"
#include "KvDialogRunner.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalRecordFileInfoTable.h"
#include "Model_MsgHelper.h"
#include "Widget_LocalPlayback.h"
#include "Widget_Playback_CheckBox.h"
#include "kvRecordTYpeWidget.h"
#include "KvFisheyeModeWidget.h"
#include "KvLocalPlayBackModelDelege.h"
#include "KvTreeView.h"
#include "KvWidgetAction.h"
#include "kvLocalTreeModel.h"
#include "kvTreeModelProxy.h"
#include "Widget_LocalPlayback_Fisheye.h"
#include "Widget_LocalPlayback_TimeCtrl.h"
#include "Widget_LocalPlayback_Videos.h"
#include "kvPBBackupRecordModel.h"
#include "widget_localplayback_downloadrecord_file.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDrag>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

namespace {

// SetUp selects this day in the calendar, and most tests put their recordings on it. In a month
// mask it is bit 4, because day n of the month is bit n - 1.
const QDate kDay(2024, 3, 5);
// The handle the fake returns for the group of synced windows. It must differ from the handles of
// the single windows, which count up from 0xD001, because syncModes() tells the two kinds of calls
// apart by this value.
constexpr std::intptr_t kSyncHandle = 0xE000;

// Fixture of one page with 16 windows over two devices: NVR-A (device 1, group 10) with channels
// 101 to 104 and NVR-C (device 3, group 12) with channels 401 to 420. A test adds recordings as
// rows and files, lets the page search them on the worker, waits with searchEnds() and then reads
// what the page shows and what the fake of the device wrapper recorded. Four channels fit the
// windows, twenty do not, which is what the group tests need.
class LocalPage : public pvtest::Preview {
protected:
    // The order matters: the tree's rows come first, then the services and the model filled from
    // them, then the scripts of the fake, and the page last, because its constructor and the
    // calendar call after it already work on that model.
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        Preview::SetUp();
        // A QSignalSpy stores signal arguments as QVariant, so the group pointer carried by
        // openDragDev has to be a registered type before a test can read it back.
        qRegisterMetaType<kvGroupData *>();
        kvTreeEnv::install(&tree);
        tree.addLineDevice(1, 10, QStringLiteral("NVR-A"), 4);
        tree.addLineDevice(3, 12, QStringLiteral("NVR-C"), 20);
        using treetest::channelRow;
        using treetest::groupRow;
        tree.storedGroups = {groupRow(1, QStringLiteral("Devices"), 0), groupRow(2, QStringLiteral("Custom"), 0, 10),
                             groupRow(10, QStringLiteral("NVR-A"), 1),
                             groupRow(12, QStringLiteral("NVR-C"), 1)};
        // The ids run with the names: i = 0 gives channel 101 named A1, i = 3 gives 104 named A4.
        // The loop below does the same for NVR-C, so 409 is C9 and 416 is C16.
        for (quint64 i = 0; i < 4; ++i)
            tree.storedChannels.append(channelRow(101 + i, QStringLiteral("A%1").arg(i + 1), 10, 1, i));
        for (quint64 i = 0; i < 20; ++i)
            tree.storedChannels.append(channelRow(401 + i, QStringLiteral("C%1").arg(i + 1), 12, 3, i));
        // One kvTreeModel serves as all three parts the registry asks for. The maker has to be set
        // before createServices() runs, and TearDown takes it out again because it is static and
        // would reach the next test.
        Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
            auto *m = new kvTreeModel(parent);
            return Model_ServiceLocator::TreeModelParts{m, m, m};
        });
        services = std::make_unique<Model_ServiceLocator>();
        services->createServices();
        model = Model_ServiceLocator::getGroupModel();
        ASSERT_NE(model, nullptr);
        model->InitData(nullptr);
        model->copyGroupData(true);
        model->copyChannelData();
        model->initModel();
        // Keeps the JSON of each start and answers with a handle of its own. The request is
        // appended before the size is read, so the first start gets 0xD001 and the second 0xD002;
        // a zero handle is not handed out.
        FakeSdk::instance().script("kv_start_local_playback", [this](FakeCall &call) {
            auto *p = static_cast<_local_playback_param_ *>(call.pointers.at(0));
            starts << QJsonDocument::fromJson(QByteArray(p->json)).object();
            return std::intptr_t(0xD000 + starts.size());
        });
        FakeSdk::instance().script("kv_start_sync_playback", [](FakeCall &) { return kSyncHandle; });
        page = std::make_unique<Widget_LocalPlayback>(nullptr, 16);
        // Fixes the searched record types to one entry, so that the number of files found does not
        // depend on what is checked in the record type pop-up.
        page->setRecordTypeSource([] { return QList<qint64>{Widget_LocalPlayback::kIndexRecords}; });
        // No local account is logged in here: every channel may be played.
        page->setRightCheck([](kvChannelData *) { return true; });
        page->resize(1280, 800);
        page->calendar()->setSelectDate(kDay);
    }
    // Takes things down in the reverse order of their use. The page goes before the services
    // because it works on their model, and the worker is settled after each of the two so that no
    // job still under way meets objects that are already deleted.
    void TearDown() override
    {
        // Both runners are static hooks whose lambdas refer to local variables of the test body,
        // which are gone by now. They are removed before the page is deleted, so that nothing the
        // page does while closing can call them.
        KvTreeView::setDragRunner(nullptr);
        kvwidgets::setDialogRunner(nullptr);
        page.reset();
        settleWorker();
        services.reset();
        Model_ServiceLocator::setTreeModelMaker(nullptr);
        settleWorker();
        tree.devs.clear();
        Preview::TearDown();
    }
    // An index row of a scheduled recording with its file.
    void addRecord(quint64 channel, QDate day, QTime from, QTime to)
    {
        // Builds the path from day, channel and start: channel 101 on 5 March 2024 from 08:00
        // becomes 20240305/101_080000.mp4 under the temporary directory. Two recordings of one
        // channel with the same day and start would share one file.
        const QString dir = files.path() + QLatin1Char('/') + day.toString(QStringLiteral("yyyyMMdd"));
        QDir().mkpath(dir);
        KvLocalRecordFileInfo r;
        r.channelId = channel;
        r.path = dir + QStringLiteral("/%1_%2.mp4").arg(channel).arg(from.toString(QStringLiteral("hhmmss")));
        QFile f(r.path);
        // A failed ASSERT in this helper leaves only the helper; the test goes on and fails later
        // at its own checks. The file has to exist on disk because the windows check the files
        // that their search found.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1024, 'x'));
        // The saved span equals the recorded span here, so a test may reason with one pair of
        // times for each file.
        r.saveStartTime = r.start = QDateTime(day, from);
        r.saveTime = r.end = QDateTime(day, to);
        r.hasTimes = true;
        KvLocalRecordFileInfoTable index;
        ASSERT_TRUE(index.addRecordFile(r));
    }
    // Checks the channel as a click on its box in the page's tree would, through LocalPlaybackRole
    // and not through Qt's own check state role. The channel must exist in the model, because its
    // index is looked up from the pointer.
    void check(quint64 channel, bool on = true)
    {
        model->setData(model->getModelIndex(model->getmChannel().value(channel)), on ? Qt::Checked : Qt::Unchecked,
                       kvTree::LocalPlaybackRole);
    }
    // The drag the page's tree starts from the row of a node (null: none).
    std::unique_ptr<QMimeData> dragFromTree(kvItemData *node)
    {
        // Plays a real mouse gesture on the view instead of building the mime data by hand, so the
        // tree itself decides whether the node may be dragged and what the drag carries.
        KvTreeView *view = page->treeView();
        // A row under a collapsed parent has an empty visual rectangle, and one that is scrolled
        // away lies outside the viewport; the press would miss both. Hence everything is expanded
        // and the row is scrolled into view before its centre is taken.
        view->expandAll();
        // The view shows the proxy, while the node belongs to the source model, so its index has
        // to be mapped before the view can find the row.
        const QModelIndex row = page->proxy()->mapFromSource(model->indexFromObject(node));
        view->scrollTo(row);
        const QPoint at = view->visualRect(row).center();
        std::unique_ptr<QMimeData> taken;
        // Takes the place of running the drag, which would block in the platform's drag loop. The
        // data is copied format by format because the QDrag owns its mime data and the copy has to
        // outlive it. If the tree starts no drag, the runner is not called and the result stays
        // null.
        KvTreeView::setDragRunner([&taken](QDrag *d) {
            taken = std::make_unique<QMimeData>();
            for (const QString &format : d->mimeData()->formats())
                taken->setData(format, d->mimeData()->data(format));
        });
        const auto mouse = [view](QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
            QMouseEvent e(t, p, view->viewport()->mapToGlobal(p), b, held, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &e);
        };
        // Qt takes a move for a drag once it has covered startDragDistance(). Ten pixels more pass
        // that limit clearly, and moving sideways stays on the same row.
        const QPoint to = at + QPoint(QApplication::startDragDistance() + 10, 0);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        // The runner refers to the local variable taken, so it must not stay installed after this
        // function returns.
        KvTreeView::setDragRunner(nullptr);
        return taken;
    }
    // Drags the node from the tree and drops it on the window at that grid place.
    bool dropOnWindow(kvItemData *node, int place)
    {
        // False has two causes: the tree started no drag, or the window refused the data. The
        // window is not asked in the first case.
        const std::unique_ptr<QMimeData> data = dragFromTree(node);
        return data && page->windows().at(place)->takeDrop(data.get(), page->treeView());
    }
    QSet<quint64> playingChannels() const
    {
        QSet<quint64> out;
        for (Widget_LocalPlayback_Video *w : page->windows())
            if (w->m_bPlaying && w->getChannel())
                out << w->getChannel()->getID();
        return out;
    }
    // Text of the message pop-up, or an empty string when no message has been shown yet.
    static QString shown() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    static void clearShown()
    {
        // The pop-up keeps its last text. Without clearing it, a check could pass on the message
        // of an earlier step, or an expected empty text could fail because of one.
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }
    // Waits until the day search of the page has ended and every window has
    // checked the files its search found: the search ends at the first
    // window's report, while the others may still be checking theirs.
    bool searchEnds()
    {
        return kvtest::waitUntil(
            [this] {
                // The end of the search is asked first, since the file lists of the windows are
                // meaningful only after that.
                if (page->isSearching())
                    return false;
                // A window whose search found rows but which counts no checked files yet is still
                // at work. A window without rows has nothing to check and does not hold up the
                // wait.
                for (Widget_LocalPlayback_Video *w : page->windows())
                    if (!w->recordFileList()->isEmpty() && w->getRecFileCount() == 0)
                        return false;
                return true;
            },
            20000);
    }
    // The day's recordings of channels 101 and 102 checked and searched;
    // true once the search has ended.
    bool searchTwoChannels()
    {
        // The page refuses to search a day that its calendar does not mark as having recordings,
        // so the mark is set by hand here instead of waiting for the month search.
        page->calendar()->setRecordFlag(kDay);
        // Gives the page its channels directly, in this order: 101 goes to window 0 and 102 to
        // window 1. The check boxes of the tree are left out of it.
        page->setCheckedChannelSource([this] {
            return QList<kvChannelData *>{model->getmChannel().value(101), model->getmChannel().value(102)};
        });
        page->onBtnSearchClicked();
        return searchEnds();
    }
    std::vector<std::string> syncModes() const
    {
        // Collects the speeds sent to the synced group, in order. Calls of the same function for a
        // single window carry another handle and are skipped, and the texts become std::string so
        // that a failed comparison prints them readably.
        std::vector<std::string> out;
        for (const FakeCall &c : FakeSdk::instance().callsOf("kv_set_play_mode"))
            if (c.pointers.at(0) == reinterpret_cast<void *>(kSyncHandle))
                out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(c.texts.at(0)))
                                  .object()
                                  .value(QStringLiteral("operation type"))
                                  .toString()
                                  .toStdString());
        return out;
    }

    // Members are destroyed from the last to the first, so the databases and the directory of the
    // recordings outlast the tree, the services and the page that use them, even when SetUp
    // stopped early.
    dbtest::Databases dbs;
    QTemporaryDir files;
    pvtest::TreeEnv tree;
    std::unique_ptr<Model_ServiceLocator> services;
    kvTreeModel *model = nullptr;
    std::unique_ptr<Widget_LocalPlayback> page;
    // The JSON requests of kv_start_local_playback in the order they came, one entry for each
    // window that was started. A test reads from it how many windows play and with which files.
    QList<QJsonObject> starts;
};

TEST_F(LocalPage, checked_channels_mark_their_days_and_an_uncheck_keeps_the_others)
{
    addRecord(101, QDate(2024, 3, 5), QTime(8, 0), QTime(9, 0));
    addRecord(101, QDate(2024, 3, 12), QTime(8, 0), QTime(9, 0));
    addRecord(102, QDate(2024, 3, 20), QTime(8, 0), QTime(9, 0));
    check(101);
    check(102);
    // The masks come from searches on the worker, one for each checked channel, so both have to be
    // there before they are compared.
    ASSERT_TRUE(kvtest::waitUntil([this] { return page->monthMasks().size() == 2; }, 20000));
    // Days 5 and 12 are bits 4 and 11, which makes 16 + 2048 = 2064. Channel 102 has day 20 alone,
    // which is bit 19.
    EXPECT_EQ(page->monthMasks().value(101), (quint64(1) << 4) | (quint64(1) << 11));
    EXPECT_EQ(page->monthMasks().value(102), quint64(1) << 19);
    EXPECT_TRUE(page->calendar()->curDateHasRecord());
    // The uncheck takes effect at once, without a new search: the mask of 101 is dropped and 5
    // March loses its mark, because the remaining mask of 102 has no bit 4.
    check(101, false);
    EXPECT_FALSE(page->monthMasks().contains(101));
    EXPECT_FALSE(page->calendar()->curDateHasRecord());
    page->calendar()->setSelectDate(QDate(2024, 3, 20));
    ASSERT_TRUE(kvtest::waitUntil([this] { return page->monthMasks().contains(102); }, 20000));
    EXPECT_TRUE(page->calendar()->curDateHasRecord());
}

TEST_F(LocalPage, the_day_search_refuses_with_its_messages)
{
    // Each step below removes the cause of the refusal before it, so the next cause in the page's
    // order of checks comes to light: no channel, no marked day at all, the selected day not
    // marked, a window playing, an empty time span.
    addRecord(101, kDay, QTime(8, 0), QTime(9, 0));
    QList<kvChannelData *> checked;
    page->setCheckedChannelSource([&checked] { return checked; });
    page->onBtnSearchClicked();
    EXPECT_EQ(shown(), LoadStringFromID(1115));
    checked = {model->getmChannel().value(101)};
    page->onBtnSearchClicked();
    EXPECT_EQ(shown(), LoadStringFromID(767));
    // Marks the day after the selected one. The month now has recordings but the selected day has
    // none, which gives a message of its own.
    page->calendar()->setRecordFlag(QDate(2024, 3, 6));
    page->onBtnSearchClicked();
    EXPECT_EQ(shown(), LoadStringFromID(1035));
    page->calendar()->setRecordFlag(kDay);
    // One playing window is enough to refuse the search, even window 3, which a search of a single
    // channel would not use.
    page->windows()[3]->m_bPlaying = true;
    page->onBtnSearchClicked();
    EXPECT_EQ(shown(), LoadStringFromID(768));
    page->windows()[3]->m_bPlaying = false;
    // Start and end are equal, so the span holds no time and there is nothing to search.
    emit page->timeSpan()->popup()->periodTimeClose(QTime(8, 0), QTime(8, 0));
    clearShown();
    page->onBtnSearchClicked();
    EXPECT_EQ(shown(), LoadStringFromID(473));
    // A refused search must leave the button usable, otherwise the operator could not try again.
    EXPECT_TRUE(page->searchButton()->isEnabled());
}

TEST_F(LocalPage, searches_say_what_was_not_found_or_not_allowed)
{
    addRecord(101, kDay, QTime(8, 0), QTime(9, 0));
    page->calendar()->setRecordFlag(kDay);
    kvChannelData *a1 = model->getmChannel().value(101);
    kvChannelData *a2 = model->getmChannel().value(102);
    kvChannelData *a3 = model->getmChannel().value(103);
    QList<kvChannelData *> checked;
    page->setCheckedChannelSource([&checked] { return checked; });
    // Channel 101 has the one recording of the day. A2 alone finds nothing, A1 with A2 finds a
    // part, and in the third case the message names the refused A2 although A3 has no files
    // either: the missing right is told before the missing recordings.
    const struct {
        QList<kvChannelData *> channels;
        bool refuseA2;
        QString text;
    } cases[] = {{{a2}, false, LoadStringFromID(152)},
                 {{a1, a2}, false, LoadStringFromID(153)},
                 {{a1, a2, a3}, true, a2->itemName() + QLatin1Char(' ') + LoadStringFromID(180)}};
    for (const auto &c : cases) {
        checked = c.channels;
        // Replaces the check of SetUp. The reference to the case stays valid between the rounds
        // because the array lives as long as the test.
        page->setRightCheck([&c, a2](kvChannelData *ch) { return !(c.refuseA2 && ch == a2); });
        clearShown();
        page->onBtnSearchClicked();
        ASSERT_TRUE(searchEnds());
        EXPECT_EQ(shown(), c.text);
    }
    // With A2 refused, windows 0 and 2 were searched.
    EXPECT_EQ(page->getPlaybackWndByIndex(0)->getChannel(), a1);
    // The refused channel leaves its window empty and A3 does not move up: a channel's place in
    // the checked list decides its window.
    EXPECT_EQ(page->getPlaybackWndByIndex(1)->getChannel(), nullptr);
    EXPECT_EQ(page->getPlaybackWndByIndex(2)->getChannel(), a3);
}

// A day search ends at the first window that has checked its files: the
// wait and the Search button come back then, with the message of what was
// not found counted from the rows the other windows' searches found, and the
// later windows' reports change nothing. Cases: both channels with
// recordings (each window checks them on the repair worker), and one
// without (its window reports at once, before the other's check ends).
TEST_F(LocalPage, a_day_search_ends_at_the_first_window_report_and_later_ones_only_count_on)
{
    addRecord(101, kDay, QTime(8, 0), QTime(9, 30));
    addRecord(102, kDay, QTime(8, 0), QTime(11, 0));
    addRecord(103, kDay, QTime(8, 0), QTime(9, 0));
    page->calendar()->setRecordFlag(kDay);
    kvChannelData *a1 = model->getmChannel().value(101);
    kvChannelData *a2 = model->getmChannel().value(102);
    kvChannelData *a4 = model->getmChannel().value(104); // no recordings
    QList<kvChannelData *> checked;
    page->setCheckedChannelSource([&checked] { return checked; });
    struct Case {
        const char *what;
        QList<kvChannelData *> channels;
        QString message;
    };
    // In the second case the channel without recordings comes first, so window 0 reports at once
    // while window 1 still has a file to check.
    const Case cases[] = {
        {"two channels with recordings", {a1, a2}, QString()},
        {"one channel without", {a4, a1}, LoadStringFromID(153)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        checked = c.channels;
        // What the page shows right after each window's report (the page's
        // own handler runs first: it was connected first).
        struct Seen {
            bool searching;
            bool searchEnabled;
        };
        QList<Seen> seen;
        QList<QMetaObject::Connection> watches;
        // A direct connection runs its slots in the order they were connected. The page connected
        // when it was built, so the lambda sees the state the page is in after handling the same
        // report.
        for (int i = 0; i < c.channels.size(); ++i)
            watches << QObject::connect(page->getPlaybackWndByIndex(i), &Widget_LocalPlayback_Video::repairFileFinish,
                                        [&] { seen << Seen{page->isSearching(), page->searchButton()->isEnabled()}; });
        clearShown();
        page->onBtnSearchClicked();
        // Waits for the report of every searched window, not for the end of the search, which
        // comes with the first report and would leave the later ones unobserved.
        ASSERT_TRUE(kvtest::waitUntil([&] { return seen.size() == c.channels.size(); }, 20000)) << seen.size();
        // The lambdas refer to the list seen of this round, and the same windows serve the next
        // round, so the connections must go before the list does.
        for (const QMetaObject::Connection &w : qAsConst(watches))
            QObject::disconnect(w);
        EXPECT_FALSE(seen.first().searching) << "the first report ends the search";
        EXPECT_TRUE(seen.first().searchEnabled);
        EXPECT_FALSE(page->isSearching());
        // The text is read after the last report, so this also tells that no later report put up
        // another message or replaced the first one.
        EXPECT_EQ(shown(), c.message);
        // Every window checked its files all the same.
        for (int i = 0; i < c.channels.size(); ++i)
            EXPECT_EQ(page->timeLine()->GetWndRecFileNum(i), c.channels[i] == a4 ? 0 : 1) << i;
    }
}

// A window playing the workstation's files of a channel needs no device
// session: one replaced by a new one (the device ends it and the client logs
// in again, Edit Device and Save, a refused login) leaves it playing, its
// files on the time line; a logout for good stops it and clears its row.
TEST_F(LocalPage, a_window_of_workstation_files_plays_on_across_a_new_session_of_its_device)
{
    kvtest::FakeLogins logins;
    DeviceIteminfo *d = tree.deviceById(1);
    d->m_address = QStringLiteral("10.0.0.9");
    d->ResetLoginCurDev();
    logins.report("success");
    ASSERT_TRUE(d->isLoggedIn());
    addRecord(101, kDay, QTime(8, 0), QTime(9, 30));
    addRecord(102, kDay, QTime(8, 0), QTime(11, 0));
    ASSERT_TRUE(searchTwoChannels());
    // Channel 101 is first in the searched list and so sits in window 0, whose row on the time
    // line is checked below.
    Widget_LocalPlayback_Video *w = page->getPlaybackWndByIndex(0);
    ASSERT_EQ(w->getChannel(), model->getmChannel().value(101));
    w->play(false);
    ASSERT_TRUE(w->m_bPlaying);
    struct Case {
        const char *what;
        std::function<void()> act;
        bool goesOn;
    };
    // The cases share one playing window and run in this order. The logout has to stay last,
    // because it stops the window and nothing starts it again.
    const Case cases[] = {
        {"the device ends the session", [&] { logins.report("user or password error"); }, true},
        {"Edit Device and Save", [&] { d->ResetLoginCurDev(); }, true},
        {"the new login refused",
         [&] {
             d->ResetLoginCurDev();
             logins.report("user or password error");
         },
         true},
        {"a logout for good", [&] { d->logout(false, true, true, true); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Counted anew in each round, so the comparison below sees just the stops this case
        // caused: none where the window plays on, one at the logout.
        const size_t stops = FakeSdk::instance().count("kv_stop_playback");
        c.act();
        settleWorker();
        EXPECT_EQ(w->m_bPlaying, c.goesOn);
        EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), stops + (c.goesOn ? 0 : 1));
        // The recording stays as one file on row 0 while the window plays on, and the row is empty
        // after the logout.
        EXPECT_EQ(page->timeLine()->GetWndRecFileNum(0), c.goesOn ? 1 : 0);
        // A case may leave the device without a connection, and then a login has to be started
        // before the fake can report its success. Where a connection exists, a second login is not
        // started. Either way the next case begins with a device that is logged in.
        if (!d->m_conn)
            d->login(false, true, QString());
        logins.report("success");
        ASSERT_TRUE(d->isLoggedIn());
    }
    page->stopVideo();
}

TEST_F(LocalPage, a_day_of_two_channels_is_found_played_in_sync_sped_up_and_seeked)
{
    // Channel 101 has two files with a gap from 09:30 to 09:40, channel 102 one file over the
    // whole time. The rows on the time line therefore count 2 and 1.
    addRecord(101, kDay, QTime(8, 0), QTime(9, 30));
    addRecord(101, kDay, QTime(9, 40), QTime(11, 0));
    addRecord(102, kDay, QTime(8, 0), QTime(11, 0));
    ASSERT_TRUE(searchTwoChannels());
    EXPECT_EQ(page->timeLine()->GetWndRecFileNum(0), 2);
    EXPECT_EQ(page->timeLine()->GetWndRecFileNum(1), 1);

    // The mode has to change before playing starts, because each start request carries the sync
    // flag.
    page->button("mode")->click();
    ASSERT_TRUE(page->isSync());
    page->playVideo();
    ASSERT_EQ(starts.size(), 2);
    for (const QJsonObject &s : starts)
        EXPECT_TRUE(s.value(QStringLiteral("sync play")).toBool());
    // Both files of channel 101 go into one start request, so the gap between them does not need a
    // second player.
    EXPECT_EQ(starts[0].value(QStringLiteral("file list")).toArray().size(), 2);
    ASSERT_EQ(FakeSdk::instance().count("kv_start_sync_playback"), 1);
    ASSERT_NE(page->syncHandle(), nullptr);
    EXPECT_EQ(page->playState(), 2u);
    for (int i = 0; i < 5; ++i)
        page->fasterVideo();
    // Five steps from normal speed give 2, 4, 8 and 16 times and then 2 again: after the highest
    // speed the steps begin anew. The group gets one call for each step, not one for each window.
    EXPECT_EQ(syncModes(), std::vector<std::string>({"2 times faster", "4 times faster", "8 times faster",
                                                     "16 times faster", "2 times faster"}));
    // The last speed was 2 times, so a further step alone would give 4. Getting 2 again shows that
    // normal speed has put the steps back to their start.
    page->normalPlayVideo();
    page->fasterVideo();
    EXPECT_EQ(syncModes().back(), "2 times faster");
    page->changePlayPos(QTime(10, 15), 0);
    // One seek moves the whole group, although two windows play. The time of day is joined with
    // the selected date to the text that is sent.
    ASSERT_EQ(FakeSdk::instance().count("kv_seek_by_time"), 1);
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_seek_by_time").back().texts.at(0), "2024-03-05 10:15:00");
    page->stopVideo();
    EXPECT_EQ(page->syncHandle(), nullptr);
    EXPECT_FALSE(page->isVideoPlaying());
    EXPECT_EQ(page->fastStep(), 6);
}

// A pause in sync titles every playing window with the second of the picture
// it holds at once: the sync timer named it only at its next tick.
TEST_F(LocalPage, a_pause_in_sync_titles_each_window_with_its_held_second_at_once)
{
    addRecord(101, kDay, QTime(8, 0), QTime(9, 30));
    addRecord(102, kDay, QTime(8, 0), QTime(11, 0));
    ASSERT_TRUE(searchTwoChannels());
    page->button("mode")->click();
    ASSERT_TRUE(page->isSync());
    page->playVideo();
    ASSERT_NE(page->syncHandle(), nullptr);
    // The timers that title the windows kept from their next tick.
    for (QTimer *t : page->findChildren<QTimer *>())
        t->stop();
    // Late in second 7 of minute 3, as the player tells it in milliseconds.
    const qint64 held = QDateTime(QDate(2024, 3, 5), QTime(8, 3, 7, 700), Qt::UTC).toMSecsSinceEpoch();
    FakeSdk::instance().script("kv_get_current_time_millisecond", [held](FakeCall &) { return std::intptr_t(held); });
    page->pauseVideo(QStringLiteral("pause"));
    // Counts the windows that were really checked. If no window played, the loop would pass
    // without testing anything.
    int titled = 0;
    for (Widget_LocalPlayback_Video *w : page->windows()) {
        if (!w->m_bPlaying)
            continue;
        ++titled;
        EXPECT_TRUE(w->m_bPaused);
        EXPECT_EQ(w->titleTime(), QStringLiteral("2024-03-05 08:03:07"));
    }
    EXPECT_EQ(titled, 2);
    page->stopVideo();
}

TEST_F(LocalPage, a_dropped_group_of_20_channels_fills_16_windows_that_play_once_their_files_are_in)
{
    for (quint64 i = 0; i < 20; ++i)
        addRecord(401 + i, kDay, QTime(8, 0), QTime(9, 0));
    page->calendar()->setRecordFlag(kDay);
    page->openDragDevResp(model->getGroupByGrpID(12));
    // Nothing plays while the searches are still answering.
    const int startedAtDrop = starts.size();
    ASSERT_TRUE(kvtest::waitUntil([this] { return starts.size() == 16; }, 30000)) << starts.size();
    EXPECT_LT(startedAtDrop, 16);
    // One file for each start: the four channels beyond the sixteenth window are left out and do
    // not add their files to another window.
    for (const QJsonObject &s : starts)
        EXPECT_EQ(s.value(QStringLiteral("file list")).toArray().size(), 1);
    int withChannel = 0;
    for (Widget_LocalPlayback_Video *w : page->windows())
        withChannel += w->getChannel() ? 1 : 0;
    EXPECT_EQ(withChannel, 16);
    EXPECT_EQ(page->currentLayout(), 10); // the 16-window layout
}

TEST_F(LocalPage, a_group_dropped_on_a_full_check_list_takes_the_places_of_the_checks_made_before)
{
    for (quint64 i = 0; i < 20; ++i)
        addRecord(401 + i, kDay, QTime(8, 0), QTime(9, 0));
    page->calendar()->setRecordFlag(kDay);
    // Sixteen checks, one per window: A1 to A4 and C9 to C20.
    QSet<quint64> before;
    // Four channels of NVR-A and twelve of NVR-C make 16, so the list is full before the group is
    // dropped.
    for (quint64 id = 101; id <= 104; ++id)
        before << id;
    for (quint64 id = 409; id <= 420; ++id)
        before << id;
    // A QSet has no fixed order, so the channels are checked in an arbitrary one. What follows
    // compares sets and does not depend on which window a check took.
    for (quint64 id : qAsConst(before))
        check(id);
    ASSERT_EQ(model->getLocalPlaybackCheckLs().size(), 16);
    page->openDragDevResp(model->getGroupByGrpID(12));
    // Each idle window gave its place in the list as it was to the group's
    // next channel: C1 to C16 are checked, nothing of before is left.
    QSet<quint64> after;
    for (kvChannelData *c : model->getLocalPlaybackCheckLs())
        after << c->getID();
    // C9 to C16 were checked before and belong here as well. The difference lies in A1 to A4 and
    // C17 to C20, which must be gone, and in C1 to C8, which must be new.
    QSet<quint64> expected;
    for (quint64 id = 401; id <= 416; ++id)
        expected << id;
    EXPECT_EQ(after, expected);
    ASSERT_TRUE(kvtest::waitUntil([this] { return starts.size() == 16; }, 30000)) << starts.size();
    QSet<quint64> shownChannels;
    for (Widget_LocalPlayback_Video *w : page->windows())
        if (w->getChannel())
            shownChannels << w->getChannel()->getID();
    // The windows must agree with the check list: a channel that lost its check may not stay in a
    // window.
    EXPECT_EQ(shownChannels, expected);
}

// A group dropped on the windows whose channels one is refused: the others
// are still searched, each into its own window, and all of them play.
struct RefusedInGroup {
    const char *name;
    // Zero stands for no such channel, here and in the next field. The ids of the fixture begin at
    // 101, so zero matches none of them.
    quint64 noRight;    // a channel without the local playback right
    quint64 shownAlone; // a channel dropped on window 2 before (no files that day)
    bool alarmTable;    // the day also has an alarm table: two searches per channel
};

// Lets GoogleTest print a parameter by its name; without it the bytes of the struct would appear
// in the output.
void PrintTo(const RefusedInGroup &c, std::ostream *os) { *os << c.name; }

class LocalPageRefused : public LocalPage, public ::testing::WithParamInterface<RefusedInGroup> {};

TEST_P(LocalPageRefused, a_group_with_a_refused_channel_plays_all_the_others)
{
    const RefusedInGroup &c = GetParam();
    // The channel shown alone gets no file, so its window keeps the channel but has nothing to
    // play, and the channel is missing from the expected set below.
    for (quint64 id = 401; id <= 420; ++id)
        if (id != c.shownAlone)
            addRecord(id, kDay, QTime(8, 0), QTime(9, 0));
    if (c.shownAlone)
        addRecord(101, kDay, QTime(8, 0), QTime(9, 0)); // the day's table
    if (c.alarmTable) {
        // The alarm belongs to channel 104, which is not in the dropped group. It makes the day's
        // alarm table exist without adding a file to any channel of the group, so each window
        // still ends with its one scheduled recording.
        KvLocalRecordFileInfo alarm;
        alarm.channelId = 104;
        alarm.path = files.path() + kDay.toString(QStringLiteral("/yyyyMMdd/")) + QStringLiteral("104_alarm.mp4");
        alarm.saveStartTime = alarm.start = QDateTime(kDay, QTime(7, 0));
        alarm.saveTime = alarm.end = QDateTime(kDay, QTime(7, 5));
        KvLocalAlarmRecordFileInfoTable alarms;
        ASSERT_TRUE(alarms.addRecordFile(&alarm));
    }
    page->calendar()->setRecordFlag(kDay);
    // With noRight at zero no id matches and every channel may be played.
    page->setRightCheck([&c](kvChannelData *ch) { return ch->getID() != c.noRight; });
    // The drag needs real positions of rows, which the tree has once the page is shown and laid
    // out.
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    // First puts a channel without files into window 2. The group dropped afterwards contains the
    // same channel and meets a window that is idle but already has it.
    if (c.shownAlone) {
        ASSERT_TRUE(dropOnWindow(model->getmChannel().value(c.shownAlone), 2));
        ASSERT_TRUE(kvtest::waitUntil([this] { return !page->isSearching(); }, 20000));
        ASSERT_EQ(page->windows()[2]->getChannel(), model->getmChannel().value(c.shownAlone));
        ASSERT_FALSE(page->windows()[2]->m_bPlaying);
    }
    clearShown();
    ASSERT_TRUE(dropOnWindow(model->getGroupByGrpID(12), 0));
    // Sixteen windows for C1 to C16; the refused channel's window stays idle.
    QSet<quint64> expected;
    // With 405 refused this leaves 401 to 404 and 406 to 416, which is 15 channels. C17 does not
    // move up into the free window.
    for (quint64 id = 401; id <= 416; ++id)
        if (id != c.noRight && id != c.shownAlone)
            expected << id;
    // Both conditions belong together: the windows start as their files come in, while the page
    // may still be waiting for the rest of the searches.
    ASSERT_TRUE(kvtest::waitUntil([&] { return playingChannels() == expected && !page->isSearching(); }, 30000))
        << playingChannels().size() << " of " << expected.size() << " windows play";
    // One start for each playing window. This also holds where a channel is searched in two
    // tables: the second answer must not start its window again.
    EXPECT_EQ(starts.size(), expected.size());
    EXPECT_TRUE(page->searchButton()->isEnabled());
    if (c.noRight) {
        EXPECT_EQ(shown(), model->getmChannel().value(c.noRight)->itemName() + QLatin1Char(' ') + LoadStringFromID(180));
    }
}

// The last argument makes the name of the case a part of the test's name, so the names may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Drops, LocalPageRefused,
                         ::testing::Values(RefusedInGroup{"right_missing_in_the_middle", 405, 0, false},
                                           RefusedInGroup{"right_missing_first", 401, 0, false},
                                           RefusedInGroup{"channel_shown_already", 0, 403, false},
                                           RefusedInGroup{"two_searches_each", 405, 0, true}),
                         [](const ::testing::TestParamInfo<RefusedInGroup> &info) { return info.param.name; });

// Of the tree's nodes a window opens devices (all their channels) and
// channels; a group of devices dragged onto it, from a tree that lets groups
// be dragged, opens nothing.
TEST_F(LocalPage, a_device_dropped_on_a_window_opens_its_channels_and_a_group_of_devices_nothing)
{
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    // Lets the row of a group of devices start a drag, so that the refusal tested first is the
    // window's own and not the tree's.
    page->treeView()->setGroupDragEnabled(true);
    Widget_LocalPlayback_Video *window = page->windows().at(0);
    // The two signals are the two ways a drop can go on: openDragDev for a device with its
    // channels and dragSearhRequest for a search of the window. A refused drop must send neither.
    QSignalSpy opened(window, &Widget_LocalPlayback_Video::openDragDev);
    QSignalSpy searched(window, &Widget_LocalPlayback_Video::dragSearhRequest);
    EXPECT_FALSE(dropOnWindow(model->getGroupByGrpID(1), 0));
    EXPECT_EQ(opened.count(), 0);
    EXPECT_EQ(searched.count(), 0);
    EXPECT_FALSE(page->isSearching());
    EXPECT_TRUE(dropOnWindow(model->getGroupByGrpID(12), 0));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<kvGroupData *>(), model->getGroupByGrpID(12));
    // Lets the searches started by the drop end before the page is torn down.
    EXPECT_TRUE(kvtest::waitUntil([this] { return !page->isSearching(); }, 20000));
}

TEST_F(LocalPage, the_edition_styles_colour_the_page)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    // The background without any edition flag, as the starting point for the cases below.
    EXPECT_EQ(page->palette().color(QPalette::Window), QColor(245, 247, 248));
    const struct {
        const char *name;
        // Pointers to members let a case name the flags to set, one or several. In the last case
        // two are set, and the expected colour is that of the silver flag alone.
        QVector<bool KvAppSettings::*> flags;
        QColor background;
    } cases[] = {
        {"dark style", {&KvAppSettings::greySchemeEdition}, QColor(119, 119, 119)},
        {"silver style", {&KvAppSettings::silverSchemeEdition}, QColor(185, 185, 185)},
        {"gray style", {&KvAppSettings::graphiteSchemeEdition}, QColor(73, 73, 73)},
        {"slate style", {&KvAppSettings::darkSchemeEdition}, QColor(83, 83, 83)},
        {"the first style that is set wins", {&KvAppSettings::darkSchemeEdition, &KvAppSettings::silverSchemeEdition},
         QColor(185, 185, 185)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (bool KvAppSettings::*f : c.flags)
            settings->*f = true;
        // The flags are needed while the page is built and are put back right after it, because
        // the settings object is shared by the whole process. The colour compared below must
        // therefore have been taken over by the constructor.
        Widget_LocalPlayback styled(nullptr, 16);
        for (bool KvAppSettings::*f : c.flags)
            settings->*f = false;
        EXPECT_EQ(styled.palette().color(QPalette::Window), c.background);
        if (c.background == QColor(73, 73, 73)) {
            styled.resize(1280, 800);
            styled.grab().save(kvtest::pictureDir() + QStringLiteral("/local_page_gray_style.png"));
        }
    }
}

TEST_F(LocalPage, editions_without_fisheye_hide_its_button_and_menu_action)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const struct {
        // A null pointer marks the case without an edition flag, in which fisheye is offered.
        bool KvAppSettings::*flag;
        bool fisheye;
    } cases[] = {{nullptr, true}, {&KvAppSettings::isMirad, false}, {&KvAppSettings::isDenvar, false}};
    for (const auto &c : cases) {
        if (c.flag)
            settings->*c.flag = true;
        Widget_LocalPlayback edition(nullptr, 4);
        if (c.flag)
            settings->*c.flag = false;
        // The page is not shown here, so isVisible() of the button would be false in each case.
        // isHidden() tells whether the button was hidden on purpose. An action has its own visible
        // property, which does not depend on a window.
        EXPECT_EQ(!edition.button("m_pBtnFisheye")->isHidden(), c.fisheye);
        EXPECT_EQ(edition.grid()->action(KvPlaybackGridBase::Fisheye)->isVisible(), c.fisheye);
    }
}

TEST_F(LocalPage, layouts_choose_their_selected_window)
{
    const auto &w = page->windows();
    EXPECT_EQ(page->currentLayout(), 1);
    page->SetScreenLayout(10); // 16 windows
    w[5]->setSelected(true);
    // Works as a switch: the first call shows the selected window alone in layout 0, the second
    // returns to the layout before it, here 10, with window 5 still selected.
    page->mouseDoubleRes(); // the selected window alone
    EXPECT_EQ(page->currentLayout(), 0);
    // isVisibleTo() asks whether the window would be seen if the page were shown, so the test
    // needs no window on the screen.
    EXPECT_TRUE(w[5]->isVisibleTo(page.get()));
    int shownCount = 0;
    for (Widget_LocalPlayback_Video *v : w)
        shownCount += v->isVisibleTo(page.get()) ? 1 : 0;
    EXPECT_EQ(shownCount, 1);
    page->mouseDoubleRes();
    EXPECT_EQ(page->currentLayout(), 10);
    EXPECT_EQ(page->m_pCurWnd, w[5]);
    w[9]->setSelected(true);
    // Window 9 is among the 13 windows of this layout and stays selected. The next layout has four
    // windows, 0 to 3, so the selection falls back to window 0.
    page->SetScreenLayout(7); // 13 windows
    EXPECT_EQ(page->m_pCurWnd, w[9]);
    page->SetScreenLayout(1);
    EXPECT_EQ(page->m_pCurWnd, w[0]);
}

// The page shows every record type in its pop-up (it narrows none): all the
// rows fit its fixed 576 x 470 without covering each other or cutting their
// names, in the bare style and in the client's.
TEST_F(LocalPage, the_record_type_pop_up_shows_every_type_without_overlap)
{
    for (bool clientStyle : {false, true}) {
        SCOPED_TRACE(clientStyle ? "client style" : "bare style");
        // The client sets its style before it makes its pages.
        std::unique_ptr<kvtest::ClientStyleSheet> style;
        std::unique_ptr<Widget_LocalPlayback> styled;
        if (clientStyle) {
            style = std::make_unique<kvtest::ClientStyleSheet>();
            ASSERT_TRUE(style->ok());
            styled = std::make_unique<Widget_LocalPlayback>(nullptr, 16);
        }
        kvRecordTYpeWidget *popup = (styled ? styled.get() : page.get())->recordTypePopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->size(), QSize(576, 470));
        popup->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup, kvtest::deadlineMs(5000)));
        QCoreApplication::processEvents();
        const QList<Widget_Playback_CheckBox *> rows = pbtest::shownRecordTypeRows(popup);
        // Every type: the four group checks and the 32 leaves.
        ASSERT_EQ(rows.size(), 4 + kvRecordTYpeWidget::LeafCount);
        pbtest::expectRecordTypeNamesWhole(popup, rows);
        popup->grab().save(kvtest::pictureDir() + (clientStyle ? QStringLiteral("/local_playback_record_types_client.png")
                                                               : QStringLiteral("/local_playback_record_types.png")));
        popup->hide();
    }
}

// At the designed row heights the last record types would lie below the
// pop-up's fixed 470 px, out of the operator's sight and reach: every type's
// box is inside the pop-up, and a click there (the way the operator changes
// it) changes that type and no other.
TEST_F(LocalPage, every_record_type_of_the_pop_up_can_be_seen_and_changed_with_the_mouse)
{
    kvRecordTYpeWidget *popup = page->recordTypePopup();
    ASSERT_NE(popup, nullptr);
    popup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup, kvtest::deadlineMs(5000)));
    QCoreApplication::processEvents();
    for (int i = 0; i < kvRecordTYpeWidget::LeafCount; ++i) {
        Widget_Playback_CheckBox *row = popup->leaf(kvRecordTYpeWidget::Leaf(i));
        const std::string name = row->text().toStdString();
        ASSERT_TRUE(row->isVisibleTo(popup)) << name;
        // Takes the middle of the box in the coordinates of the pop-up, since that is where the
        // operator would aim.
        const QPoint box = row->checkBox()->mapTo(popup, row->checkBox()->rect().center());
        ASSERT_TRUE(popup->rect().contains(box)) << name;
        // What lies under the box is part of this row (nothing covers it).
        QWidget *hit = popup->childAt(box);
        ASSERT_TRUE(hit == row || row->isAncestorOf(hit)) << name;
        const Qt::CheckState before = row->checkState();
        // QTest sends the click to the widget it is given, whatever may lie above it. Clicking the
        // widget found at the point is what makes this equal to a click of the operator.
        QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(popup, box));
        EXPECT_NE(row->checkState(), before) << name;
        // The other types are expected to be checked, which is the state the pop-up starts in. The
        // second click below restores this type, so the same holds for the next round.
        for (int j = 0; j < kvRecordTYpeWidget::LeafCount; ++j)
            if (j != i)
                EXPECT_EQ(popup->leaf(kvRecordTYpeWidget::Leaf(j))->checkState(), Qt::Checked) << name;
        QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(popup, box));
        EXPECT_EQ(row->checkState(), before) << name;
    }
    popup->hide();
}

TEST_F(LocalPage, a_window_dropped_on_another_swaps_their_cells)
{
    Widget_LocalPlayback_Video *first = page->windows()[0];
    Widget_LocalPlayback_Video *fourth = page->windows()[3];
    // Called directly, as the answer to a drop of the first window on the fourth. The list
    // returned by windows() follows the cells, so the two pointers change places in it, and the
    // moved window becomes the current one.
    page->changeFramPositionRsp(first, fourth);
    EXPECT_EQ(page->windows()[3], first);
    EXPECT_EQ(page->windows()[0], fourth);
    EXPECT_EQ(page->m_pCurWnd, first);
    // The window keeps its number although it now stands at place 3 of the list. After a swap,
    // number and place are therefore two different things.
    EXPECT_EQ(first->getWndIndex(), 0);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/local_playback_page.png"));
    {
        // The style is held in this block alone, so the picture above shows the page without it
        // and this one with it.
        const kvtest::ClientStyleSheet style;
        ASSERT_TRUE(style.ok());
        page->grab().save(kvtest::pictureDir() + QStringLiteral("/local_playback_page_client_style.png"));
    }
}

TEST_F(LocalPage, tree_names_are_readable_on_the_client_dark_style)
{
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    KvTreeView *tree = page->treeView();
    // A selected row is drawn in the colours of the selection, which would hide the colour under
    // test.
    tree->clearSelection();
    QCoreApplication::processEvents();
    const QModelIndex root = tree->model()->index(0, 0);
    ASSERT_TRUE(root.isValid());
    // The brightest pixel of the unselected root's name, right of its icon:
    // light on the dark tree, not the model's black node colour.
    const QRect name = tree->visualRect(root).adjusted(tree->iconSize().width(), 1, 0, -1);
    ASSERT_FALSE(name.isEmpty());
    // Gray runs from 0 to 255, so black text on a dark background stays far below 160, while light
    // text reaches it even with smoothed edges.
    EXPECT_GE(kvtest::brightestGray(tree->viewport()->grab().toImage(), name), 160);
}

TEST_F(LocalPage, the_full_screen_grid_refuses_to_close)
{
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    page->FullScreen();
    ASSERT_TRUE(page->grid()->isFullScreen());
    clearShown();
    // QWidget::close() returns false when the close event is ignored. The grid has to go back into
    // its page instead of vanishing with the playback in it.
    EXPECT_FALSE(page->grid()->close());
    EXPECT_EQ(shown(), LoadStringFromID(1758));
    // Leaves full screen the regular way. The parent checked below shows that the grid is back in
    // the page's stack and not left as a window of its own.
    page->grid()->doFullscreen();
    EXPECT_FALSE(page->grid()->isFullScreen());
    EXPECT_EQ(page->grid()->parentWidget()->objectName(), QStringLiteral("m_pVideosStackedWidget"));
}

TEST_F(LocalPage, closing_the_grid_outside_full_screen_asks_first_and_cancel_keeps_it)
{
    Widget_LocalPlayback_Videos *grid = page->grid();
    QStackedWidget *home = page->videoStack();
    // Makes the grid a window of its own without going through full screen, which brings its close
    // event to the branch that asks.
    home->removeWidget(grid);
    grid->setParent(nullptr);
    QString title;
    QString question;
    int answer = 0;
    // Takes the place of the dialog: it notes title and question and returns the answer of the
    // current row. It refers to the outer variable answer, so changing that is enough for the next
    // round.
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        title = d->getDialogTitle()->title();
        if (auto *box = qobject_cast<Widget_ConfirmBox *>(d->contentWidget()))
            question = box->messageLabel()->text();
        return answer;
    });
    const struct {
        int answer;
        bool closed;
    } rows[] = {{int(ResultCancelled), false}, {int(ResultConfirmed), true}};
    for (const auto &r : rows) {
        grid->show();
        // Cleared in each round, so that the texts compared below come from this question and not
        // from the one before.
        title.clear();
        question.clear();
        answer = r.answer;
        EXPECT_EQ(grid->close(), r.closed) << r.answer;
        EXPECT_EQ(title, LoadStringFromID(107));
        EXPECT_EQ(question, LoadStringFromID(203));
    }
    // Puts the grid back under the stack, which makes it the page's child again, so that it is
    // deleted together with the page.
    home->addWidget(grid);
}

TEST_F(LocalPage, an_accepted_export_goes_to_the_backup_list)
{
    addRecord(101, kDay, QTime(8, 0), QTime(9, 0));
    page->calendar()->setRecordFlag(kDay);
    page->setCheckedChannelSource([this] { return QList<kvChannelData *>{model->getmChannel().value(101)}; });
    page->onBtnSearchClicked();
    ASSERT_TRUE(searchEnds());
    kvPBBackupRecordModel backups;
    page->setBackupModel(&backups);
    page->windows()[0]->setSelected(true);
    QTemporaryDir target;
    // Plays the operator in the download dialog: sets the directory, checks all files through the
    // header box and starts the download. Any other dialog is cancelled, so it cannot pass for an
    // accepted export.
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        auto *content = qobject_cast<widget_localplayback_downloadrecord_file *>(d->contentWidget());
        if (!content)
            return int(ResultCancelled);
        content->setDownloadPath(target.path());
        content->headerCheckBox()->click();
        // downloadFile() has to report its result before it returns, since the spy is read right
        // after it without waiting. No report counts as a cancelled dialog, and then no task would
        // reach the list.
        QSignalSpy done(content, SIGNAL(doneRequest(ResultType, QObject *)));
        content->downloadFile();
        return done.isEmpty() ? int(ResultCancelled) : int(ResultAccepted);
    });
    page->onBtnDownloadClicked();
    ASSERT_EQ(backups.tasks().size(), 1);
    // The task copies the file of the selected window, and its target lies in the directory chosen
    // in the dialog.
    EXPECT_EQ(backups.tasks().first()->sourceFile, page->windows()[0]->getRecordFileLs().first()->path);
    EXPECT_TRUE(backups.tasks().first()->fileName.startsWith(target.path()));
    backups.DeleteRecord(false);
}

TEST_F(LocalPage, the_fisheye_panel_takes_a_window_over_and_gives_it_back)
{
    addRecord(101, kDay, QTime(8, 0), QTime(9, 0));
    page->calendar()->setRecordFlag(kDay);
    page->setCheckedChannelSource([this] { return QList<kvChannelData *>{model->getmChannel().value(101)}; });
    page->onBtnSearchClicked();
    ASSERT_TRUE(searchEnds());
    Widget_LocalPlayback_Video *grid = page->windows()[0];
    // The fisheye panel takes over the selected window, so the selection has to be made before the
    // button's handler runs.
    grid->setSelected(true);
    page->playVideo();
    ASSERT_TRUE(grid->m_bPlaying);
    page->onBtnFisheyeClicked();
    Widget_LocalPlayback_Fisheye *panel = page->fisheyePanel();
    EXPECT_EQ(page->videoStack()->currentWidget(), panel);
    // The channel plays in one place at a time: the grid window stops and the panel starts the
    // same file list, which is the second start.
    EXPECT_FALSE(grid->m_bPlaying);
    ASSERT_TRUE(panel->video()->m_bPlaying);
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[1].value(QStringLiteral("file list")), starts[0].value(QStringLiteral("file list")));
    EXPECT_EQ(panel->timeLine()->GetWndRecFileNum(0), 1);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/local_playback_fisheye.png"));
    // A mode picked on the panel goes to the player, and again once the
    // stream turns into fisheye frames.
    // Ceiling mount, fourth button: fisheye with two PTZ views.
    panel->picker()->m_ceilBtnList.at(3)->click();
    // Noted here because a pick may send the mode more than once; the check after the frame change
    // asks for exactly one more.
    const int modesAfterPick = FakeSdk::instance().count("kv_set_fishsye_mode");
    EXPECT_GE(modesAfterPick, 1);
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_set_fishsye_mode").back().numbers.at(0), 5);
    // Sent by hand, as the fake delivers no frames that could change the stream.
    emit panel->video()->fisheyeModeFrameChanged();
    EXPECT_EQ(FakeSdk::instance().count("kv_set_fishsye_mode"), modesAfterPick + 1);
    panel->button("fisheyeBtn")->click();
    EXPECT_EQ(page->videoStack()->currentWidget(), page->grid());
    EXPECT_FALSE(panel->video()->m_bPlaying);
    EXPECT_EQ(panel->timeLine()->GetWndRecFileNum(0), 0);
    EXPECT_TRUE(grid->m_bPlaying); // the grid window plays again
    // Three starts in all: the grid window, the panel, and the grid window again once the panel is
    // closed.
    EXPECT_EQ(starts.size(), 3);
}

TEST_F(LocalPage, the_fisheye_panel_of_a_later_window_shows_and_seeks_its_row)
{
    // Only the third of the three searched channels has a recording, so the window to be taken
    // over is number 2, while the panel's own time line has its single row at 0.
    addRecord(103, kDay, QTime(8, 0), QTime(9, 0));
    page->calendar()->setRecordFlag(kDay);
    page->setCheckedChannelSource([this] {
        return QList<kvChannelData *>{model->getmChannel().value(101), model->getmChannel().value(102),
                                      model->getmChannel().value(103)};
    });
    page->onBtnSearchClicked();
    ASSERT_TRUE(searchEnds());
    Widget_LocalPlayback_Video *grid = page->getPlaybackWndByIndex(2);
    ASSERT_EQ(page->timeLine()->GetWndRecFileNum(2), 1);
    grid->setSelected(true);
    page->playVideo();
    ASSERT_TRUE(grid->m_bPlaying);
    page->onBtnFisheyeClicked();
    Widget_LocalPlayback_Fisheye *panel = page->fisheyePanel();
    ASSERT_TRUE(panel->video()->m_bPlaying);
    Widget_LocalPlayback_TimeCtrl *line = panel->timeLine();
    ASSERT_EQ(line->rowSpans(0).size(), 1);
    panel->video()->SetTitelTime();
    QSignalSpy seeks(line, &Widget_LocalPlayback_TimeCtrl::SendChangePos);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    // The middle of the recording's span, so that the seek lands inside the file and away from
    // both of its ends.
    const QPoint at((line->rowSpans(0).first().left + line->rowSpans(0).first().right) / 2, 40);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease}) {
        // Qt's rules for mouse events: a move names no button of its own but the left one as held,
        // and a release names the button and holds none.
        QMouseEvent e(t, at, t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(line, &e);
    }
    ASSERT_EQ(seeks.count(), 1);
    // The panel's row is 0, but the seek has to name window 2 of the grid, or it would move the
    // wrong window.
    EXPECT_EQ(seeks.at(0).at(1).toInt(), 2);
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/local_playback_fisheye_third_window.png"));
    panel->button("fisheyeBtn")->click();
}

// The one local tree belongs to the service registry: made with the other
// services in every login mode, with the registry as its parent, made once,
// and deleted when the services are released.
TEST(LocalTreeService, the_registry_makes_the_one_local_tree_with_its_services_and_deletes_it_with_them)
{
    // The login type is a static value that other tests read too, so it is kept here and put back
    // at the end, together with the maker.
    const int before = Model_ServiceLocator::kv_nLoginType;
    kvLocalTreeModel::installService();
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Model_ServiceLocator::kv_nLoginType = mode;
        // A QPointer turns null when its object is deleted, which is how the test sees the tree go
        // with the registry at the end of the block.
        QPointer<kvLocalTreeModel> tree;
        {
            Model_ServiceLocator services;
            EXPECT_EQ(Model_ServiceLocator::getLocalTreeModel(), nullptr);
            services.createServices();
            tree = Model_ServiceLocator::getLocalTreeModel();
            ASSERT_FALSE(tree.isNull());
            // The cast picks QObject::parent(), the owner of the object, and not the model's
            // parent(index), which has the same name.
            EXPECT_EQ(static_cast<QObject *>(tree.data())->parent(), &services);
            // A second call must keep the first tree, because views and pages may already hold a
            // pointer to it.
            services.createServices();
            EXPECT_EQ(Model_ServiceLocator::getLocalTreeModel(), tree.data());
        }
        EXPECT_TRUE(tree.isNull());
        EXPECT_EQ(Model_ServiceLocator::getLocalTreeModel(), nullptr);
    }
    Model_ServiceLocator::setLocalTreeModelMaker(nullptr);
    Model_ServiceLocator::kv_nLoginType = before;
}

TEST_F(LocalPage, the_local_tree_copies_groups_with_a_record_strategy_and_limits_its_checks)
{
    // One channel with a strategy is enough to bring in its whole group. The tree then has NVR-A
    // with all four channels and no NVR-C.
    model->getmChannel().value(102)->setLocalRecordStrategyID(3); // one channel of NVR-A
    // The second argument is the number of windows and so the limit of the checks, here two.
    kvLocalTreeModel local(nullptr, 2);
    local.setupModelData();
    ASSERT_EQ(local.rowCount(), 1); // NVR-C has no channel with a strategy
    const QModelIndex group = local.index(0, 0);
    EXPECT_EQ(group.data().toString(), QStringLiteral("NVR-A"));
    ASSERT_EQ(local.rowCount(group), 4); // with every channel of it
    // Setting up again must replace the rows and not add a second NVR-A.
    local.setupModelData();
    EXPECT_EQ(local.rowCount(), 1);
    EXPECT_EQ(local.parent(local.index(1, 0, group)), group);

    QSignalSpy requests(&local, &kvLocalTreeModel::localPbMonthSearchReq);
    EXPECT_FALSE(local.setData(local.index(3, 0, group), Qt::Unchecked)); // never checked: still reported
    local.setData(local.index(0, 0, group), Qt::Checked);
    local.setData(local.index(1, 0, group), Qt::Checked);
    clearShown();
    local.setData(local.index(2, 0, group), Qt::Checked); // a third on two windows
    EXPECT_EQ(shown(), LoadStringFromID(282));
    EXPECT_EQ(local.getChkItemLs().size(), 2);
    // The refused check leaves the box empty, so the tree and the list of checked channels agree.
    EXPECT_EQ(local.index(2, 0, group).data(Qt::CheckStateRole).toInt(), 0);
    local.setData(local.index(0, 0, group), Qt::Unchecked);
    local.setData(local.index(2, 0, group), Qt::Checked);
    EXPECT_EQ(local.getChkItemLs().size(), 2);
    QList<bool> checks;
    for (const QList<QVariant> &r : requests)
        checks << r.at(1).toBool();
    // Five requests in order: the uncheck of row 3, the checks of rows 0 and 1, the uncheck of row
    // 0 and the check of row 2 at the second attempt. Its first attempt was refused and asked for
    // no month search.
    EXPECT_EQ(checks, QList<bool>({false, true, true, false, true}));
}

// initStyleOption() is protected in the delegate. The using declaration makes it public, so a test
// can see which features the delegate sets without painting.
class DelegeProbe : public KvLocalPlayBackModelDelege {
public:
    using KvLocalPlayBackModelDelege::initStyleOption;
};

TEST_F(LocalPage, the_tree_delegate_draws_the_local_playback_box_and_flips_it_on_a_left_press_only)
{
    QStandardItemModel items;
    auto *withBox = new QStandardItem(QStringLiteral("A1"));
    withBox->setData(0, kvTree::LocalPlaybackRole);
    withBox->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    auto *noBox = new QStandardItem(QStringLiteral("Devices"));
    // The text in place of a check state tells the delegate to draw no box. The flags are the same
    // as in the first row, so the difference in the result comes from this value.
    noBox->setData(QStringLiteral("UnShowCheckBox"), kvTree::LocalPlaybackRole);
    noBox->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    items.appendRow(withBox);
    items.appendRow(noBox);
    DelegeProbe delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 24);
    option.state = QStyle::State_Enabled;
    // Each row fills a copy, because initStyleOption() writes into the option and the second row
    // would otherwise start with the features of the first.
    QStyleOptionViewItem shownBox(option);
    delegate.initStyleOption(&shownBox, items.index(0, 0));
    EXPECT_TRUE(shownBox.features & QStyleOptionViewItem::HasCheckIndicator);
    QStyleOptionViewItem hiddenBox(option);
    delegate.initStyleOption(&hiddenBox, items.index(1, 0));
    EXPECT_FALSE(hiddenBox.features & QStyleOptionViewItem::HasCheckIndicator);
    // The style needs the filled option to work out where the box lies; the bare one has no check
    // indicator and so no place for it.
    const QRect box = QApplication::style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &shownBox);
    QMouseEvent right(QEvent::MouseButtonPress, box.center(), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    EXPECT_FALSE(delegate.editorEvent(&right, &items, option, items.index(0, 0)));
    EXPECT_EQ(items.index(0, 0).data(kvTree::LocalPlaybackRole).toInt(), 0);
    QMouseEvent left(QEvent::MouseButtonPress, box.center(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    delegate.editorEvent(&left, &items, option, items.index(0, 0));
    // The left press turned 0 into 2, which is Qt::Checked.
    EXPECT_EQ(items.index(0, 0).data(kvTree::LocalPlaybackRole).toInt(), 2);
    // The point lies inside the row of 200 x 24 but far right of the box, so the value has to stay
    // as it is.
    QMouseEvent outside(QEvent::MouseButtonPress, QPoint(190, 12), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    delegate.editorEvent(&outside, &items, option, items.index(0, 0));
    EXPECT_EQ(items.index(0, 0).data(kvTree::LocalPlaybackRole).toInt(), 2);
}

// The record type button opens its pop-up; a click on it while the pop-up is
// open (the press closes the pop-up first, with the mouse on the button)
// leaves it closed, and the next click opens it again. Closed elsewhere, the
// pop-up opens again at the first click.
TEST_F(LocalPage, the_record_type_button_closes_its_open_pop_up_for_good)
{
    // The button is found by its text; if several had it, the last one found would be taken.
    QPushButton *others = nullptr;
    for (QPushButton *b : page->findChildren<QPushButton *>())
        if (b->text() == QLatin1String(">>"))
            others = b;
    ASSERT_NE(others, nullptr);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    kvRecordTYpeWidget *popup = page->recordTypePopup();
    others->click();
    EXPECT_TRUE(popup->isVisible());
    // Puts the mouse on the button before the pop-up closes, as it is when the press on the button
    // closes it. The click that follows belongs to that press and must not open the pop-up again,
    // while the one after it does.
    QCursor::setPos(others->mapToGlobal(others->rect().center()));
    popup->close();
    others->click();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(popup->m_bShow);
    others->click();
    EXPECT_TRUE(popup->isVisible());
    // The mouse is now 40 pixels beyond the corner of the button, so the closing has nothing to do
    // with it: m_bShow is down at once and the first click opens the pop-up.
    QCursor::setPos(others->mapToGlobal(others->rect().bottomRight() + QPoint(40, 40)));
    popup->close();
    EXPECT_FALSE(popup->m_bShow);
    others->click();
    EXPECT_TRUE(popup->isVisible());
    popup->close();
}

// A click in the tree selects the window that shows the clicked channel; a
// click on a device or group row, or on a channel that no window shows,
// keeps the selection.
TEST_F(LocalPage, a_tree_click_selects_the_window_of_that_channel_only)
{
    const auto &w = page->windows();
    kvChannelData *shownChannel = model->getmChannel().value(102);
    // Puts the channel into window 2 without a search, since the click needs a window that shows
    // the channel and no recordings.
    w[2]->setCurChannel(shownChannel);
    w[0]->setSelected(true);
    ASSERT_EQ(page->m_pCurWnd, w[0]);
    KvTreeView *view = page->treeView();
    // The view sends indexes of its proxy, so the source index is mapped first. An invalid row
    // would mean that the proxy filters the channel out, and the click would test nothing.
    const auto click = [&](const QModelIndex &source) {
        const QModelIndex row = page->proxy()->mapFromSource(source);
        ASSERT_TRUE(row.isValid());
        emit view->clicked(row);
    };
    const QModelIndex channelRow = model->getModelIndex(shownChannel);
    click(channelRow.parent());
    EXPECT_EQ(page->m_pCurWnd, w[0]);
    click(model->getModelIndex(model->getmChannel().value(104)));
    EXPECT_EQ(page->m_pCurWnd, w[0]);
    click(channelRow);
    EXPECT_EQ(page->m_pCurWnd, w[2]);
    // The clicked row also becomes the current one in the tree, so the tree and the selected
    // window name the same channel.
    EXPECT_EQ(page->proxy()->mapToSource(view->currentIndex()), channelRow);
}

// A page built after a local-account login starts without local playback
// checks; one built after a direct device login keeps them.
TEST_F(LocalPage, a_local_login_clears_the_local_playback_checks_of_a_new_page)
{
    // Restores the login type in its destructor, so it is put back even when a failed ASSERT
    // leaves the test early.
    struct LoginKind {
        int before = Model_ServiceLocator::kv_nLoginType;
        ~LoginKind() { Model_ServiceLocator::kv_nLoginType = before; }
    } restore;
    check(101);
    ASSERT_EQ(model->getLocalPlaybackCheckLs().size(), 1);
    Model_ServiceLocator::kv_nLoginType = 1;
    // Both new pages work on the same model as the page of the fixture, so the check made above is
    // visible to them and a clearing in one constructor is seen by all.
    auto direct = std::make_unique<Widget_LocalPlayback>(nullptr, 4);
    EXPECT_EQ(model->getLocalPlaybackCheckLs().size(), 1);
    Model_ServiceLocator::kv_nLoginType = 0;
    auto local = std::make_unique<Widget_LocalPlayback>(nullptr, 4);
    EXPECT_TRUE(model->getLocalPlaybackCheckLs().isEmpty());
    EXPECT_EQ(model->getModelIndex(model->getmChannel().value(101)).data(kvTree::LocalPlaybackRole).toInt(),
              int(Qt::Unchecked));
}

// Four windows need no layout menu: its button is hidden. Sixteen show it,
// with the window counts of the layouts.
TEST_F(LocalPage, the_layout_button_shows_only_with_more_than_four_windows)
{
    Widget_LocalPlayback four(nullptr, 4);
    EXPECT_TRUE(four.button("m_pBtnLayoutMenu")->isHidden());
    EXPECT_FALSE(page->button("m_pBtnLayoutMenu")->isHidden());
    // The place in this list is the layout number that SetScreenLayout() takes: layout 1 has 4
    // windows, layout 7 has 13 and layout 10 has 16.
    EXPECT_EQ(page->layoutWindowCounts(), (QVector<int>{1, 4, 6, 8, 9, 10, 10, 13, 13, 14, 16}));
}

// The download button needs record files in the selected window.
TEST_F(LocalPage, the_download_button_asks_for_record_files_in_the_selected_window)
{
    page->windows()[0]->setSelected(true);
    ASSERT_TRUE(page->windows()[0]->getRecordFileLs().isEmpty());
    int dialogs = 0;
    // Counts the dialogs in place of showing them. Without files the message must come alone, so
    // the count has to stay at zero.
    kvwidgets::setDialogRunner([&dialogs](Dialog_Base *) {
        ++dialogs;
        return 0;
    });
    clearShown();
    page->button("m_pBtnDownload")->click();
    EXPECT_EQ(shown(), LoadStringFromID(766));
    EXPECT_EQ(dialogs, 0);
}

} // namespace
