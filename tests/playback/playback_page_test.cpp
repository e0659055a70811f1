// The basic playback page over the session layer on the recording fake of
// the device SDK wrapper: the day answers become clipped, coloured record
// bars (the "rsp" number of an answer is kept as the wrapper's key, never
// used as an address), refused channels are listed, and a window's speed
// ladders send their play-mode texts.
#include "CXmlLanguage.h"
#include "DatePickAids.h"
#include "DeviceIteminfo.h"
#include "FakeLogins.h"
#include "FakeSdk.h"
#include "KvAlarmConfigBtn.h"
#include "KvCalendars.h"
#include "KvFisheyeModeWidget.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "PlaybackFakeDevice.h"
#include "PreviewTestEnv.h"
#include "KvClientSvgPushBtn.h"
#include "Widget_Playback_PlayControl.h"
#include "Widget_Playback_TimeCtrl.h"
#include "devBase.h"
#include "KvTreeView.h"
#include "kvChannelData.h"
#include "kvItemData.h"
#include "kvChannelOperationLog.h"
#include "kvDevThread.h"
#include "kv_sdk_wrapper.h"
#include "KvVolumeWidget.h"
#include "Widget_Playback_Option.h"
#include "KvVideoScreenLayout.h"
#include "widget_basic_playback.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "Model_MsgHelper.h"
#include "KvShownMessage.h"
#include "Widget_Playback_DownloadRecord_Cut.h"
#include "Widget_Playback_DownloadRecord_File.h"
#include "KvPBDownloadFileModel.h"
#include "kvPlaybackBackup.h"
#include "kvPBBackupRecordModel.h"
#include "kvPlayVideoBackupWidget.h"
#include "kvinputpsdwidget.h"
#include "KvEventDownloadWidget.h"
#include "kvCutBackupRecordWidget.h"
#include "kvVideoTimeControl.h"
#include "kvVideoTimeLine.h"
#include <QApplication>
#include <QDateTimeEdit>
#include <QDesktopWidget>
#include "KvDateTimeEdit.h"
#include "Widget_Playback.h"
#include "KvLoDownloadFileModel.h"
#include "Widget_Event_Playback.h"
#include "Widget_Playback_Image.h"
#include "Widget_Playback_Smart.h"
#include "widget_tag_playback.h"
#include "kvWaitingDialog.h"
#include "Model_ServiceLocator.h"
#include "kvTreeModelProxy.h"
#include "widget_localplayback_downloadrecord_file.h"
#include "KvCustomEvent.h"
#include "KvComboBox.h"
#include <QProgressBar>
#include "kvTimeControlItem.h"
#include "kvTimeHeadWidge.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <thread>
#include <QJsonDocument>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSettings>
#include <QTabWidget>
#include <QWheelEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QHeaderView>
#include <QTableView>
#include <QCursor>
#include <QSignalSpy>

#include "KvPreviewEnv.h"
#include "kvpopupwidget.h"
#include "KvAppSettingItem.h"
#include "KvWidgetAction.h"
#include "Widget_Playback_Videos.h"
#include "Widget_Video_Controlbar.h"
#include "Widget_Playback_Controlbar.h"
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PlaybackPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvTreeEnv::install(&env);
        FakeSdk::instance().reset();
        dev = std::make_unique<DeviceIteminfo>(nullptr);
        dev->m_id = 1;
        dev->m_devType = 1;
        dev->m_channelNum = 4;
        dev->m_factoryType = 6;
        dev->m_connectStatus = 1;
        dev->m_logined = true;
        dev->m_conn = devBase::createDev(0);
        dev->m_paramWrap = new KvDevParamWrap(dev.get());
        QJsonObject reply;
        dev->m_paramWrap->init(1, reply, 0, false);
        env.devs[1] = dev.get();
        for (int i = 0; i < 2; ++i) {
            auto ch = std::make_unique<kvChannelData>();
            ch->setID(quint64(101 + i));
            ch->setDeviceID(1);
            ch->setNO(quint64(40 + 30 * i)); // channels 41 and 71 of the recorder
            ch->setTreeItemName(QStringLiteral("camera %1").arg(i + 1));
            dev->m_channels << ch.get();
            channels.push_back(std::move(ch));
        }
        page = std::make_unique<widget_basic_playback>(nullptr, 4);
        page->setCheckedChannelSource([this] {
            QList<kvChannelData *> out;
            for (auto &c : channels)
                out << c.get();
            return out;
        });
        page->calendar()->setSelectDate(QDate(2024, 3, 5));
    }
    void TearDown() override
    {
        page.reset();
        settle();
        channels.clear();
        dev.reset();
        settle();
        kvTreeEnv::install(nullptr);
    }
    static void settle()
    {
        for (int i = 0; i < 2; ++i) {
            Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
            for (int k = 0; k < 3; ++k)
                QCoreApplication::processEvents();
        }
    }
    // Every day search answers with `items` (per channel number) and then ends.
    void answerDays(std::function<QList<QByteArray>(quint64 channel)> items)
    {
        FakeSdk::instance().script("kv_search_record_by_day", [items](FakeCall &call) {
            const QJsonObject request = QJsonDocument::fromJson(QByteArray(call.texts.at(0).c_str())).object();
            auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
            void *user = call.pointers.at(2);
            for (const QByteArray &text : items(quint64(request.value(QStringLiteral("channel")).toDouble())))
                cb(text.constData(), user);
            cb("{}", user);
            return std::intptr_t(0x2000);
        });
    }
    // One answer item; the wrapper writes "rsp" as an exact 64-bit integer.
    static QByteArray item(const char *time, int type, QJsonArray newTypes, quint64 rsp = 0)
    {
        QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("time"), QLatin1String(time)},
                                                    {QStringLiteral("type"), type},
                                                    {QStringLiteral("size"), 1000},
                                                    {QStringLiteral("New type"), newTypes},
                                                    {QStringLiteral("union flag"), 2}})
                              .toJson(QJsonDocument::Compact);
        text.chop(1);
        return text + ",\"rsp\":" + QByteArray::number(rsp) + "}";
    }

    // Both channels have 08:00-09:00 on the searched day.
    void searchBothChannels()
    {
        answerDays([](quint64) { return QList<QByteArray>{item("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 2, {0})}; });
        page->searchRecFilesByDay();
        ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    }
    static QStringList playModes()
    {
        QStringList out;
        for (const FakeCall &c : FakeSdk::instance().callsOf("kv_set_play_mode"))
            out << QJsonDocument::fromJson(QByteArray(c.texts.at(0).c_str())).object().value("operation type").toString();
        return out;
    }
    static QJsonObject lastRequest(const char *name)
    {
        const auto calls = FakeSdk::instance().callsOf(name);
        return calls.empty() ? QJsonObject()
                             : QJsonDocument::fromJson(QByteArray(calls.back().texts.at(0).c_str())).object();
    }
    // The time the session says it plays at.
    static void answerCurrentTime(const QString &time)
    {
        const QByteArray text = time.toLatin1();
        FakeSdk::instance().script("kv_get_current_time", [text](FakeCall &call) {
            qstrncpy(static_cast<char *>(call.pointers.at(1)), text.constData(), size_t(call.numbers.at(0)));
            return std::intptr_t(0);
        });
    }
    // The device on a session of its own login through `logins`, as after a start.
    void logInOnOwnSession(kvtest::FakeLogins &logins)
    {
        dev->m_address = QStringLiteral("10.0.0.9");
        dev->ResetLoginCurDev();
        logins.report("success");
        ASSERT_TRUE(dev->isLoggedIn());
    }
    void allowReverse()
    {
        QJsonObject reply{{QStringLiteral("ControlBit2"), 2}}; // bit 1: backwards play
        dev->m_paramWrap->init(1, reply, 0, false);
    }

    pvtest::Env env;
    std::unique_ptr<DeviceIteminfo> dev;
    std::vector<std::unique_ptr<kvChannelData>> channels;
    std::unique_ptr<widget_basic_playback> page;
};

TEST_F(PlaybackPage, day_answers_become_clipped_coloured_bars_and_keep_the_rsp_number)
{
    answerDays([](quint64 channel) {
        if (channel != 40)
            return QList<QByteArray>{};
        return QList<QByteArray>{
            item("2024-03-04 23:50:00 - 2024-03-05 00:10:00", 1, {0}, 0xfedcba9876543210ull),
            item("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 8, {2, 0, 0, 0}, 1),
            item("2024-03-05 23:50:00 - 2024-03-06 00:10:00", 2, {0}),
            item("garbage", 2, {0})};
    });
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    const QList<_recfile_info_t> *files = page->timeControl()->getAllRecFiles(0);
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->size(), 2); // the one ending the next day and the unreadable one are dropped
    EXPECT_EQ(files->at(0).beginText, QStringLiteral("2024-03-05 00:00:00"));
    EXPECT_EQ(files->at(0).endText, QStringLiteral("2024-03-05 00:10:00"));
    EXPECT_EQ(files->at(0).value, quint64(0xfedcba9876543210ull));
    EXPECT_EQ(files->at(0).fillColor.rgba(), 0xff008000u);
    EXPECT_EQ(files->at(1).fillColor.rgba(), 0xff00b4ffu); // type 8 with new type 2
    EXPECT_EQ(page->timeControl()->getAllRecFilesCount(1), 0);
    EXPECT_EQ(page->window(0)->getChannel(), channels[0].get());
}

// The live view installs the operator's custom layouts into the process-wide
// layout table, where a screen file may name any slot; the playback grid
// keeps its own table of built-in layouts.
TEST_F(PlaybackPage, grid_keeps_its_built_in_layouts_when_the_shared_table_changes)
{
    KvVideoScreenLayout *shared = KvVideoScreenLayoutManager::instance()->getLayout(1);
    ASSERT_NE(shared, nullptr);
    shared->SetScreens(std::vector<KvCustomScreenCell>(1), 1, 1);
    auto shownWindows = [&] {
        int shown = 0;
        for (int i = 0; i < 4; ++i)
            shown += page->window(i) && !page->window(i)->isHidden();
        return shown;
    };
    page->SetScreenLayout(0);
    EXPECT_EQ(shownWindows(), 1);
    page->SetScreenLayout(1);
    EXPECT_EQ(shownWindows(), 4) << "the four-window layout of the page's own table";
    shared->SetScreens(std::vector<KvCustomScreenCell>(4), 2, 2);
}

// A layout keeps the current window selected up to its own largest index:
// 3 for the sixteen windows of layout 8, 15 for layout 10.
TEST_F(PlaybackPage, a_layout_keeps_the_current_window_up_to_its_largest_index)
{
    widget_basic_playback sixteen(nullptr, 16);
    struct Row {
        int layout;
        int kept;
    };
    for (const Row &r : {Row{1, 0}, Row{10, 7}, Row{8, 0}}) {
        SCOPED_TRACE(r.layout);
        sixteen.SetScreenLayout(10);
        sixteen.window(7)->setSelected(true);
        sixteen.SetScreenLayout(r.layout);
        EXPECT_TRUE(sixteen.window(r.kept)->isSelected());
    }
}

// Dragging a window onto another swaps their places, and the swap holds
// through later layout changes; the windows keep their time line rows.
TEST_F(PlaybackPage, swapped_windows_keep_their_places_across_layouts)
{
    widget_basic_playback sixteen(nullptr, 16);
    sixteen.SetScreenLayout(1);
    auto cellOf = [&](Widget_Playback_Video *w) {
        auto *grid = qobject_cast<QGridLayout *>(w->parentWidget()->layout());
        int row = -1, column = -1, rs = 0, cs = 0;
        const int at = grid ? grid->indexOf(w) : -1;
        if (at >= 0)
            grid->getItemPosition(at, &row, &column, &rs, &cs);
        return QPoint(column, row);
    };
    emit sixteen.window(3)->changeFramPosition(sixteen.window(3), sixteen.window(0));
    EXPECT_EQ(cellOf(sixteen.window(3)), QPoint(0, 0));
    EXPECT_EQ(cellOf(sixteen.window(0)), QPoint(1, 1));
    EXPECT_TRUE(sixteen.window(3)->isSelected());
    EXPECT_EQ(sixteen.window(3)->getWndIndex(), 3);
    sixteen.SetScreenLayout(10);
    sixteen.SetScreenLayout(1);
    EXPECT_EQ(cellOf(sixteen.window(3)), QPoint(0, 0));
    EXPECT_EQ(cellOf(sixteen.window(0)), QPoint(1, 1));
}

// Switching the record source stops and empties every window; the tab's
// stop without clearing stops them and keeps their rows.
TEST_F(PlaybackPage, the_record_source_switch_stops_and_clears_the_windows)
{
    searchBothChannels();
    page->playAll();
    ASSERT_TRUE(page->window(0)->isPlaying());
    page->stopAllPlayBack(false);
    EXPECT_FALSE(page->window(0)->isPlaying());
    EXPECT_GT(page->timeControl()->getAllRecFilesCount(0), 0);
    page->setPlaybackState(false);
    EXPECT_EQ(page->timeControl()->getAllRecFilesCount(0), 0);
    EXPECT_EQ(page->window(0)->getChannel(), nullptr);
    EXPECT_EQ(page->window(1)->getChannel(), nullptr);
    page->setPlaybackState(true);
}

TEST_F(PlaybackPage, refused_channels_are_listed_by_number)
{
    answerDays([](quint64) { return QList<QByteArray>{R"({"status":"no authority"})"}; });
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    EXPECT_TRUE(page->noAuthorityText().startsWith(QStringLiteral("CH41,CH71,"))) << page->noAuthorityText().toStdString();
}

TEST_F(PlaybackPage, speed_ladders_send_their_play_modes)
{
    answerDays([](quint64 channel) {
        return channel == 40 ? QList<QByteArray>{item("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 2, {0})}
                             : QList<QByteArray>{};
    });
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->play());
    const auto starts = FakeSdk::instance().callsOf("kv_start_remote_playback");
    ASSERT_EQ(starts.size(), 1u);
    auto modes = [] {
        QStringList out;
        for (const FakeCall &c : FakeSdk::instance().callsOf("kv_set_play_mode"))
            out << QJsonDocument::fromJson(QByteArray(c.texts.at(0).c_str())).object().value("operation type").toString();
        return out;
    };
    for (int i = 0; i < 5; ++i)
        w->slower();
    EXPECT_EQ(modes(), (QStringList{"2 times slower", "4 times slower", "8 times slower", "16 times slower",
                                    "2 times slower"}));
    EXPECT_EQ(w->faster(), 0);
    EXPECT_EQ(w->faster(), 0);
    EXPECT_EQ(w->speed(), 7);
    EXPECT_EQ(w->normalPlay(), 0);
    EXPECT_EQ(w->faster(), 0);
    EXPECT_EQ(modes().mid(5), (QStringList{"2 times faster", "4 times faster", "normal", "2 times faster"}));
    w->setVideoSpeed(11); // refused, nothing sent
    EXPECT_EQ(modes().size(), 9);
    // A pick in the speed bar goes to the selected window.
    page->speedBar()->button(8)->click();
    EXPECT_EQ(w->speed(), 8);
    EXPECT_EQ(modes().last(), QStringLiteral("8 times faster"));
    EXPECT_EQ(w->pause(QStringLiteral("pause")), 0);
    EXPECT_TRUE(w->isPaused());
    w->stop();
    EXPECT_FALSE(w->isPlaying());
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), 1);
}

struct MonthCase {
    const char *name;
    uint language;
    QStringList months;
};

class PlaybackMonths : public PlaybackPage, public ::testing::WithParamInterface<MonthCase> {};

TEST_P(PlaybackMonths, month_search_asks_each_gregorian_month_of_the_calendar_month)
{
    auto &language = KvAppSettings::instance()->function_customize_LanguageCurrent;
    const uint saved = language.defaultValue();
    language.setDefaultValue(GetParam().language);
    widget_basic_playback persian(nullptr, 4);
    language.setDefaultValue(saved);
    persian.setCheckedChannelSource([this] { return QList<kvChannelData *>{channels[0].get()}; });
    persian.calendar()->setSelectDate(QDate(2024, 3, 5));
    persian.searchRecFilesByMonth(channels[0].get(), true);
    QStringList months;
    for (const FakeCall &c : FakeSdk::instance().callsOf("kv_search_record_by_month"))
        months << QJsonDocument::fromJson(QByteArray(c.texts.at(0).c_str())).object().value("time").toString();
    EXPECT_EQ(months, GetParam().months);
    persian.clearSearchParam();
}

INSTANTIATE_TEST_SUITE_P(Table, PlaybackMonths,
                         ::testing::Values(MonthCase{"gregorian", 1u, {"2024-03"}},
                                           MonthCase{"persian", 0x200000u, {"2024-03", "2024-02"}}),
                         [](const ::testing::TestParamInfo<MonthCase> &i) { return std::string(i.param.name); });

// The month search asks with the panel's stream type, and choosing another
// stream type asks the month marks again.
TEST_F(PlaybackPage, a_stream_type_change_asks_the_months_again_with_that_stream)
{
    page->searchCalendarRecFilesByMonth();
    auto streams = [] {
        QStringList out;
        for (const FakeCall &c : FakeSdk::instance().callsOf("kv_search_record_by_month"))
            out << QJsonDocument::fromJson(QByteArray(c.texts.at(0).c_str())).object().value("stream type").toString();
        return out;
    };
    EXPECT_EQ(streams(), (QStringList{"main stream", "main stream"}));
    auto *sub = page->searchConfig()->findChild<QRadioButton *>(QStringLiteral("m_pCbSubStreamType"));
    ASSERT_NE(sub, nullptr);
    sub->click();
    EXPECT_EQ(streams(), (QStringList{"main stream", "main stream", "sub stream", "sub stream"}));
    page->clearSearchParam();
}

// Some windows without records: the Tolva edition says nothing of them.
TEST_F(PlaybackPage, records_for_some_windows_only_are_told_except_in_the_tolva_edition)
{
    for (bool tolva : {false, true}) {
        SCOPED_TRACE(tolva ? "tolva" : "usual");
        KvAppSettings::instance()->isTolva = tolva;
        Model_MsgHelper helper;
        Model_MsgHelper::setInstance(&helper);
        answerDays([](quint64 channel) {
            return channel == 40 ? QList<QByteArray>{item("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 2, {0})}
                                 : QList<QByteArray>{};
        });
        page->searchRecFilesByDay();
        ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
        EXPECT_EQ(kvtest::takeShownMessage(helper), tolva ? QString() : LoadStringFromID(153));
        Model_MsgHelper::setInstance(nullptr);
    }
    KvAppSettings::instance()->isTolva = false;
}

// The edition that checks playback rights shows only the channels the user
// may play back.
TEST_F(PlaybackPage, the_playback_right_edition_filters_the_tree_by_that_right)
{
    EXPECT_EQ(page->findChild<kvTreeModelProxy *>()->getRexType(), kvTreeModelProxy::rexCommonChannels);
    KvAppSettings::instance()->isPlaybackRightEdition = true;
    widget_basic_playback rights(nullptr, 4);
    KvAppSettings::instance()->isPlaybackRightEdition = false;
    EXPECT_EQ(rights.findChild<kvTreeModelProxy *>()->getRexType(), kvTreeModelProxy::rexPlaybackRight);
}

// The control bar from left to right: download first, clip third, the play
// and speed buttons, then between two stretches fisheye, layouts, full
// screen and proportion. The layout button is there only from 5 windows on.
TEST_F(PlaybackPage, the_control_bar_holds_its_buttons_in_order)
{
    const QStringList order = {
        QStringLiteral("m_pBtnDownload"),    QStringLiteral("m_pBtnPlaySynchronize"), QStringLiteral("m_pBtnClipVideo"),
        QStringLiteral("m_pBtnPlay"),        QStringLiteral("m_pBtnStop"),            QStringLiteral("m_pBtnPlayControl"),
        QStringLiteral("m_pBtnReverse"),     QStringLiteral("m_pBtnSlower"),          QStringLiteral("m_pBtnFaster"),
        QStringLiteral("m_pBtnPlaySingle"),  QStringLiteral("m_pBtnSound"),           QStringLiteral("|"),
        QStringLiteral("m_pBtnFisheye"),     QStringLiteral("m_pBtnLayoutMenu"),      QStringLiteral("m_pBtnFullScreen"),
        QStringLiteral("m_pBtnSwitchScale"), QStringLiteral("|")};
    widget_basic_playback sixteen(nullptr, 16);
    for (widget_basic_playback *p : {page.get(), &sixteen}) {
        SCOPED_TRACE(p->windowCount());
        QLayout *row = p->controlBar()->layout();
        ASSERT_NE(row, nullptr);
        QStringList seen;
        for (int i = 0; i < row->count(); ++i) {
            QLayoutItem *item = row->itemAt(i);
            seen << (item->widget() ? item->widget()->objectName() : QStringLiteral("|"));
        }
        EXPECT_EQ(seen, order);
        p->resize(1280, 800);
        p->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(p, kvtest::deadlineMs(5000)));
        // Shown left to right in that order.
        int x = -1;
        for (const QString &name : order) {
            auto *b = p->controlBar()->findChild<QWidget *>(name);
            if (!b || !b->isVisible())
                continue;
            EXPECT_GT(b->x(), x) << name.toStdString();
            x = b->x();
        }
        p->controlBar()->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_basic_bar_%1_windows.png")
                                                                .arg(p->windowCount()));
        p->hide();
    }
    EXPECT_FALSE(page->layoutButton()->isVisibleTo(page->controlBar()));
    EXPECT_EQ(page->layoutMenu(), nullptr);
    EXPECT_TRUE(sixteen.layoutButton()->isVisibleTo(sixteen.controlBar()));
    EXPECT_NE(sixteen.layoutMenu(), nullptr);
}

// The page lays its windows out in a grid of its own that puts one pixel
// of the grid's background between neighbours and none at the edges.
TEST_F(PlaybackPage, the_windows_lie_one_pixel_apart_in_the_page_s_grid)
{
    page->resize(1280, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    auto *grid = qobject_cast<QGridLayout *>(page->videoGrid()->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->horizontalSpacing(), 1);
    EXPECT_EQ(grid->verticalSpacing(), 1);
    EXPECT_EQ(grid->contentsMargins(), QMargins());
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(grid->indexOf(page->window(i)), 0) << i;
    EXPECT_EQ(page->window(0)->pos(), QPoint(0, 0));
    EXPECT_EQ(page->window(1)->x() - page->window(0)->geometry().right(), 2);
    EXPECT_EQ(page->window(2)->y() - page->window(0)->geometry().bottom(), 2);
}

// The fisheye mode picker lives in the client's dialog frame titled
// "Fisheye", a child of the page that stays on top of it and lets the page
// be used while it is open.
TEST_F(PlaybackPage, the_fisheye_picker_is_a_titled_dialog_kept_on_top)
{
    KvFisheyeModeWidget *picker = page->fisheyePicker();
    ASSERT_NE(picker, nullptr);
    auto *dialog = qobject_cast<Dialog_Base *>(picker->window());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog, page->fisheyeDialog());
    EXPECT_EQ(dialog->contentWidget(), picker);
    EXPECT_EQ(dialog->parentWidget(), page.get());
    EXPECT_EQ(dialog->getDialogTitle()->title(), LoadStringFromID(88));
    EXPECT_EQ(dialog->windowTitle(), LoadStringFromID(88));
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_FALSE(dialog->isVisible());
}

// The download button's file list under the client's style sheet: the
// table fits its dialog with every column shown (no horizontal scroll
// bar), the dialog frame holds its content, and an unticked file's state
// reads on the dark rows.
TEST_F(PlaybackPage, the_download_file_list_fits_its_dialog_and_its_states_read)
{
    ASSERT_NO_FATAL_FAILURE(pbdates::applyClientStyleSheet());
    struct Restore {
        ~Restore() { qApp->setStyleSheet(QString()); }
    } restore;
    answerDays([](quint64) {
        return QList<QByteArray>{item("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 2, {0}),
                                 item("2024-03-05 09:40:00 - 2024-03-05 10:40:00", 2, {0})};
    });
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    page->window(0)->setSelected(true);
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        page->resize(size);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
        int runs = 0;
        kvwidgets::setDialogRunner([&](Dialog_Base *d) {
            ++runs;
            auto *content = qobject_cast<Widget_Playback_DownloadRecord_File *>(d->contentWidget());
            if (!content)
                return int(ResultCancelled);
            d->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d, kvtest::deadlineMs(5000)));
            QCoreApplication::processEvents();
            // The frame holds the whole content.
            EXPECT_TRUE(d->rect().contains(content->geometry())) << content->width() << " in " << d->width();
            EXPECT_GE(content->width(), content->minimumSizeHint().width());
            QTableView *table = content->table();
            EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
            const int last = table->model()->columnCount() - 1;
            EXPECT_LE(table->horizontalHeader()->sectionViewportPosition(last) +
                          table->horizontalHeader()->sectionSize(last),
                      table->viewport()->width());
            EXPECT_GE(table->horizontalHeader()->sectionSize(last), 80) << "the saved path column";
            // "Not selected" drawn light over the dark rows.
            const QModelIndex state = table->model()->index(0, 4);
            EXPECT_EQ(state.data().toString(), LoadStringFromID(773));
            const QImage shown = table->viewport()->grab().toImage();
            const QRect cell = table->visualRect(state) & shown.rect();
            int light = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    light += qGray(shown.pixel(x, y)) > 150 ? 1 : 0;
            EXPECT_GT(light, 10);
            d->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_download_file_dialog_%1x%2.png")
                                                      .arg(size.width())
                                                      .arg(size.height()));
            d->hide();
            return int(ResultCancelled);
        });
        page->downloadButton()->click();
        kvwidgets::setDialogRunner(nullptr);
        EXPECT_EQ(runs, 1);
    }
}

// Download and clip wait for a current window that shows a channel.
TEST_F(PlaybackPage, download_and_clip_follow_the_current_window_s_channel)
{
    auto *download = page->findChild<QWidget *>(QStringLiteral("m_pBtnDownload"));
    auto *clip = page->findChild<QWidget *>(QStringLiteral("m_pBtnClipVideo"));
    ASSERT_TRUE(download && clip);
    page->window(3)->setSelected(true);
    EXPECT_FALSE(download->isEnabled());
    EXPECT_FALSE(clip->isEnabled());
    searchBothChannels();
    page->window(0)->setSelected(true);
    EXPECT_TRUE(download->isEnabled());
    EXPECT_TRUE(clip->isEnabled());
    page->window(3)->setSelected(true);
    EXPECT_FALSE(download->isEnabled());
}

// The Mirad edition does not search the main stream over a relay connection.
TEST_F(PlaybackPage, mirad_main_stream_over_a_relay_is_refused)
{
    KvAppSettings::instance()->isMirad = true;
    dev->m_relayMode = true;
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    page->searchRecFilesByDay();
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1338));
    Model_MsgHelper::setInstance(nullptr);
    KvAppSettings::instance()->isMirad = false;
    dev->m_relayMode = false;
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), 0);
}

// An operator logged in to one device has no record source switch.
TEST_F(PlaybackPage, device_login_hides_the_record_source_switch)
{
    auto *mode = page->findChild<QWidget *>(QStringLiteral("m_PlayBackMode"));
    ASSERT_NE(mode, nullptr);
    page->show();
    EXPECT_TRUE(mode->isVisible());
    page->hide();
    const int saved = Model_ServiceLocator::kv_nLoginType;
    Model_ServiceLocator::kv_nLoginType = 1;
    widget_basic_playback direct(nullptr, 4);
    Model_ServiceLocator::kv_nLoginType = saved;
    direct.show();
    auto *directMode = direct.findChild<QWidget *>(QStringLiteral("m_PlayBackMode"));
    ASSERT_NE(directMode, nullptr);
    EXPECT_FALSE(directMode->isVisible());
}

TEST_F(PlaybackPage, options_panel_sets_span_stream_and_types_of_the_day_search)
{
    Widget_Playback_SearchConfig *options = page->searchConfig();
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->isVisible());
    options->beginTimeEdit()->setTime(QTime(8, 30, 0));
    auto *usual = qobject_cast<Widget_Playback_Option *>(options);
    ASSERT_NE(usual, nullptr);
    usual->subStreamButton()->click();
    answerDays([](quint64 channel) {
        return channel == 40 ? QList<QByteArray>{item("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 2, {0})}
                             : QList<QByteArray>{};
    });
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    const QJsonObject request = lastRequest("kv_search_record_by_day");
    EXPECT_EQ(request.value("begin time").toString(), QStringLiteral("2024-03-05 08:30:00"));
    EXPECT_EQ(request.value("end time").toString(), QStringLiteral("2024-03-05 23:59:59"));
    EXPECT_EQ(request.value("stream type").toString(), QStringLiteral("sub stream"));
    EXPECT_EQ(quint32(request.value("record type").toDouble()), options->getRecordType(false));
    // The record is cut to the span searched.
    const QList<_recfile_info_t> *files = page->timeControl()->getAllRecFiles(0);
    ASSERT_TRUE(files && files->size() == 1);
    EXPECT_EQ(files->at(0).beginText, QStringLiteral("2024-03-05 08:30:00"));
}

TEST_F(PlaybackPage, record_type_names_go_with_the_day_search_only_over_the_http_api)
{
    // 0 HTTP, 1 HTTPS: the names of the options panel travel with "fusion type" 1; 2 media port: neither.
    for (int protocol : {0, 1, 2}) {
        dev->m_realProtocol = protocol;
        FakeSdk::instance().reset();
        answerDays([](quint64) { return QList<QByteArray>{}; });
        page->searchRecFilesByDay();
        ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
        const QJsonObject request = lastRequest("kv_search_record_by_day");
        const QJsonArray names = page->searchConfig()->getRecordStringArrType().toArray();
        ASSERT_FALSE(names.isEmpty());
        EXPECT_EQ(request.contains(QStringLiteral("fusion type")), protocol != 2) << protocol;
        EXPECT_EQ(request.contains(QStringLiteral("record type arr")), protocol != 2) << protocol;
        if (protocol != 2) {
            EXPECT_EQ(request.value(QStringLiteral("fusion type")).toInt(), 1);
            EXPECT_EQ(request.value(QStringLiteral("record type arr")).toArray(), names);
        }
        EXPECT_FALSE(request.contains(QStringLiteral("detail info"))); // the device has no new record search
    }
    // A device with the new record search asks for its details.
    QJsonObject reply{{QStringLiteral("ControlBit2"), 0x80}};
    dev->m_paramWrap->init(1, reply, 0, false);
    answerDays([](quint64) { return QList<QByteArray>{}; });
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    EXPECT_TRUE(lastRequest("kv_search_record_by_day").value(QStringLiteral("detail info")).toBool());
}

TEST_F(PlaybackPage, reverse_needs_the_ability_then_steps_through_its_ladder)
{
    searchBothChannels();
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->play());
    EXPECT_EQ(w->reverse(), -1); // the device cannot play backwards: nothing sent
    EXPECT_TRUE(playModes().isEmpty());
    allowReverse();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w->reverse(), 0);
    EXPECT_EQ(playModes(), (QStringList{"2 times reverse", "4 times reverse", "8 times reverse", "16 times reverse",
                                        "2 times reverse"}));
    EXPECT_EQ(w->speedLabel(), QStringLiteral("<<2x"));
    EXPECT_EQ(w->playState(), 1);
    // A faster press ends reverse play: the next reverse starts at 2x again.
    EXPECT_EQ(w->reverse(), 0);
    EXPECT_EQ(w->faster(), 0);
    EXPECT_EQ(w->reverse(), 0);
    EXPECT_EQ(playModes().mid(5), (QStringList{"4 times reverse", "2 times faster", "2 times reverse"}));
    // A refused order keeps the step.
    FakeSdk::instance().answerWith("kv_set_play_mode", -1);
    EXPECT_NE(w->reverse(), 0);
    EXPECT_EQ(w->reverseStep(), 1);
    EXPECT_EQ(w->speedLabel(), QStringLiteral("<<2x"));
}

TEST_F(PlaybackPage, page_reverse_and_single_frame_buttons_drive_the_selected_window)
{
    allowReverse();
    searchBothChannels();
    page->playAll();
    ASSERT_TRUE(page->window(0)->isPlaying());
    ASSERT_TRUE(page->reverseButton()->isEnabled());
    page->reverseButton()->click();
    EXPECT_EQ(playModes(), QStringList{"2 times reverse"});
    EXPECT_EQ(page->playState(), 1);
    page->singleButton()->click();
    EXPECT_EQ(playModes().last(), QStringLiteral("single frame"));
    EXPECT_EQ(page->window(0)->speedLabel(), QStringLiteral(">>>"));
    EXPECT_EQ(page->playState(), 1);
    EXPECT_EQ(page->window(1)->speedLabel(), QString()); // only the selected window
}

TEST_F(PlaybackPage, single_frame_reports_code_10_once_and_the_ladder_restarts_after_it)
{
    searchBothChannels();
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->play());
    ASSERT_TRUE(w->isSelected());
    QSignalSpy speeds(w, &Widget_Playback_Video::updateVideoSpeed);
    EXPECT_EQ(w->slower(), 0);
    EXPECT_EQ(w->slower(), 0); // at 1/4
    EXPECT_EQ(w->single(), 0);
    EXPECT_EQ(w->single(), 0);
    int tens = 0;
    for (const auto &args : speeds)
        tens += args.at(0).toUInt() == 10 ? 1 : 0;
    EXPECT_EQ(tens, 1);
    EXPECT_TRUE(w->isSingleFrame());
    EXPECT_EQ(w->slower(), 0);
    EXPECT_FALSE(w->isSingleFrame());
    EXPECT_EQ(playModes(), (QStringList{"2 times slower", "4 times slower", "single frame", "single frame",
                                        "2 times slower"}));
}

// The sound comes back only when its owner asked for it (the pop-up window
// sets the restore-sound flag); a stop never changes that flag.
TEST_F(PlaybackPage, restore_plays_again_from_where_it_was_with_sound_only_when_asked)
{
    searchBothChannels();
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->play());
    // The session plays from the seek's time; the pointer takes it at the
    // next title update.
    answerCurrentTime(QStringLiteral("2024-03-05 08:45:00"));
    w->changeVideoPlayTime(QTime(8, 45, 0));
    w->SetTitelTime();
    w->openSound();
    ASSERT_TRUE(w->isSoundOn());
    w->stop();
    EXPECT_TRUE(w->wasStopped());
    EXPECT_FALSE(w->isSoundOn());
    EXPECT_FALSE(w->restoreSound());
    EXPECT_EQ(w->restoreTime(), QTime(8, 45, 0));
    w->restorePlay();
    EXPECT_TRUE(w->isPlaying());
    EXPECT_FALSE(w->isSoundOn());
    EXPECT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), 2);
    EXPECT_EQ(FakeSdk::instance().count("kv_open_sound"), 1);
    EXPECT_EQ(lastRequest("kv_seek_by_time").value("curDateTime").toString(), QStringLiteral("2024-03-05 08:45:00"));
    // With the flag set the sound is switched on again, also after a stop
    // while the sound was off.
    w->setRestoreSound(true);
    w->stop();
    EXPECT_TRUE(w->restoreSound());
    w->restorePlay();
    EXPECT_TRUE(w->isPlaying());
    EXPECT_TRUE(w->isSoundOn());
    EXPECT_EQ(FakeSdk::instance().count("kv_open_sound"), 2);
    // A window stopped while idle has nothing to restore.
    Widget_Playback_Video *idle = page->window(1);
    idle->stop();
    idle->restorePlay();
    EXPECT_FALSE(idle->isPlaying());
}

// The grid's right-click menu acts on the selected window once a search
// found its recordings.
TEST_F(PlaybackPage, grid_menu_plays_stops_and_follows_the_selected_window)
{
    using A = KvPlaybackGridBase;
    Widget_Playback_Videos *grid = page->videos();
    auto enabled = [grid](int a) { return grid->action(a)->isEnabled(); };
    grid->prepareMenu();
    for (int a : {A::Play, A::Stop, A::Snap, A::Record, A::Fisheye, A::Full})
        EXPECT_FALSE(enabled(a)) << "no window yet: action " << a;
    searchBothChannels();
    Widget_Playback_Video *w = page->window(0);
    w->setSelected(true);
    grid->prepareMenu();
    EXPECT_TRUE(enabled(A::Play));
    EXPECT_FALSE(enabled(A::Stop));
    EXPECT_FALSE(enabled(A::Snap)) << "an idle window takes no snapshot";
    EXPECT_FALSE(enabled(A::Record));
    EXPECT_TRUE(enabled(A::Full));
    QList<kvChannelData *> scaled;
    QObject::connect(grid, &Widget_Playback_Videos::setScale, [&scaled](kvChannelData *c) { scaled << c; });
    grid->action(A::Play)->trigger();
    ASSERT_TRUE(w->isPlaying());
    EXPECT_EQ(scaled, QList<kvChannelData *>{w->getChannel()});
    EXPECT_FALSE(page->calendar()->isEnabled()) << "the day cannot change under a playing window";
    grid->prepareMenu();
    EXPECT_FALSE(enabled(A::Play));
    EXPECT_TRUE(enabled(A::Stop));
    EXPECT_TRUE(enabled(A::Snap));
    EXPECT_TRUE(enabled(A::Record));
    EXPECT_EQ(grid->action(A::Record)->text(), LoadStringFromID(260));
    KvPreviewEnv::setRightSource([](KvPreviewEnv::Right r, kvChannelData *) { return r != KvPreviewEnv::Capture; });
    grid->prepareMenu();
    EXPECT_FALSE(enabled(A::Snap)) << "no capture right on the channel";
    EXPECT_TRUE(enabled(A::Record));
    KvPreviewEnv::setRightSource(nullptr);
    grid->setCurPlayMode(true); // synchronous: the page plays and stops
    grid->prepareMenu();
    EXPECT_FALSE(enabled(A::Play));
    EXPECT_FALSE(enabled(A::Stop));
    EXPECT_FALSE(enabled(A::Fisheye));
    grid->setCurPlayMode(false);
    grid->action(A::Stop)->trigger();
    EXPECT_FALSE(w->isPlaying());
    EXPECT_TRUE(page->calendar()->isEnabled());
    grid->setCurSmartMode(true);
    grid->prepareMenu();
    EXPECT_FALSE(enabled(A::Full)) << "the smart page's grid stays in its page";
}

// The menu stops one window after the other: while one plays the page
// plays on; once the last has stopped the page is stopped, and the bar's
// play button plays the windows again.
TEST_F(PlaybackPage, after_the_menu_stopped_the_last_window_the_bar_s_play_plays_again)
{
    using A = KvPlaybackGridBase;
    Widget_Playback_Videos *grid = page->videos();
    searchBothChannels();
    page->playButton()->click();
    ASSERT_TRUE(page->window(0)->isPlaying() && page->window(1)->isPlaying());
    ASSERT_EQ(page->playState(), 2);
    for (int i : {0, 1}) {
        page->window(i)->setSelected(true);
        grid->prepareMenu();
        ASSERT_TRUE(grid->action(A::Stop)->isEnabled()) << i;
        grid->action(A::Stop)->trigger();
        EXPECT_EQ(page->playState(), i == 0 ? 2 : 0) << i;
    }
    EXPECT_EQ(page->playButton()->toolTip(), LoadStringFromID(955));
    EXPECT_TRUE(page->calendar()->isEnabled());
    ASSERT_TRUE(page->playButton()->isEnabled());
    page->playButton()->click();
    EXPECT_TRUE(page->window(0)->isPlaying());
    EXPECT_TRUE(page->window(1)->isPlaying());
    EXPECT_EQ(page->playState(), 2);
    page->stopAll();
}

// A double click on a window shows it alone; a second one brings back the
// layout that was shown.
TEST_F(PlaybackPage, a_double_click_shows_the_window_alone_and_a_second_one_brings_the_layout_back)
{
    page->resize(1200, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    searchBothChannels();
    const int layout = page->currentLayout();
    ASSERT_NE(layout, 0);
    Widget_Playback_Video *second = page->window(1);
    // As a mouse does it: the first click selects, the second is the double click.
    QTest::mouseClick(second->videoView(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QTest::mouseDClick(second->videoView(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(page->currentLayout(), 0);
    EXPECT_TRUE(second->isVisibleTo(page.get()));
    EXPECT_FALSE(page->window(0)->isVisibleTo(page.get()));
    EXPECT_TRUE(second->isSelected());
    // Alone, the window takes the whole grid.
    EXPECT_TRUE(kvtest::waitUntil([&] { return second->width() >= page->videos()->width() - 4; }, 5000))
        << second->width() << " of " << page->videos()->width();
    EXPECT_GE(second->height(), page->videos()->height() - 4);
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_page_one_window.png"));
    QTest::mouseClick(second->videoView(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QTest::mouseDClick(second->videoView(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(page->currentLayout(), layout);
    EXPECT_TRUE(page->window(0)->isVisibleTo(page.get()));
}

// The time line shows the bar of the window selected last, and a release
// on a stopped window's recordings starts that window there.
TEST_F(PlaybackPage, the_time_line_follows_the_selection_and_its_seek_starts_a_stopped_window)
{
    searchBothChannels();
    Widget_Playback_TimeCtrl *line = page->timeControl();
    page->window(1)->setSelected(true);
    EXPECT_TRUE(line->getTimeItemWidget(1)->isVisibleTo(line));
    EXPECT_FALSE(line->getTimeItemWidget(0)->isVisibleTo(line));
    page->window(0)->setSelected(true);
    EXPECT_TRUE(line->getTimeItemWidget(0)->isVisibleTo(line));
    EXPECT_FALSE(line->getTimeItemWidget(1)->isVisibleTo(line));
    Widget_Playback_Video *w = page->window(1);
    ASSERT_FALSE(w->isPlaying());
    FakeSdk::instance().reset();
    emit line->SendChangePos(QTime(7, 30, 0), 1, true);
    EXPECT_FALSE(w->isPlaying()) << "before its recordings";
    EXPECT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), 0);
    emit line->SendChangePos(QTime(8, 20, 0), 1, true);
    EXPECT_TRUE(w->isPlaying());
    EXPECT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), 1);
    EXPECT_EQ(lastRequest("kv_seek_by_time").value("curDateTime").toString(), QStringLiteral("2024-03-05 08:20:00"));
    w->stop();
}

// The basic page's windows carry the tool strip while the mouse is in one.
TEST_F(PlaybackPage, the_tool_strip_comes_into_the_playing_window_the_mouse_enters)
{
    page->resize(1200, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    searchBothChannels();
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->play());
    Widget_Playback_Controlbar *bar = page->windowControlBar();
    ASSERT_NE(bar, nullptr);
    QCursor::setPos(w->mapToGlobal(w->rect().center()));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(w, &enter);
    EXPECT_EQ(bar->currentWindow(), w);
    ASSERT_NE(bar->getVideoControlbar(), nullptr);
    EXPECT_EQ(bar->getVideoControlbar()->parentWidget(), w);
    EXPECT_TRUE(bar->getVideoControlbar()->isVisible());
    ASSERT_TRUE(kvtest::waitUntil([&] { return !bar->getVideoControlbar()->rowButtons().isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_page_tool_strip.png"));
    // Stopping the last playing window from the grid's menu hides it.
    w->setSelected(true);
    page->videos()->action(KvPlaybackGridBase::Stop)->trigger();
    EXPECT_FALSE(bar->getVideoControlbar()->isVisible());
}

TEST_F(PlaybackPage, windows_let_go_of_a_device_that_logs_out_or_a_channel_that_goes)
{
    searchBothChannels();
    Widget_Playback_Video *first = page->window(0);
    Widget_Playback_Video *second = page->window(1);
    page->calendar()->setEnabled(false); // as while the page plays
    ASSERT_EQ(first->getChannel(), channels[0].get());
    ASSERT_EQ(second->getChannel(), channels[1].get());
    ASSERT_TRUE(first->play());
    ASSERT_TRUE(second->play());
    int released = 0;
    for (Widget_Playback_Video *w : {first, second})
        QObject::connect(w, &Widget_Playback_Video::updatePbPlayState, [&released] { ++released; });
    // Another device, then another channel number: nothing changes.
    emit dev->DevLogout(2, -1);
    emit dev->DevLogout(1, 99);
    EXPECT_EQ(released, 0);
    EXPECT_TRUE(first->isPlaying());
    // The second channel is deleted: only its window lets go.
    emit dev->DevLogout(1, qint32(channels[1]->getNO()));
    EXPECT_EQ(released, 1);
    EXPECT_EQ(second->getChannel(), nullptr);
    EXPECT_FALSE(second->isPlaying());
    EXPECT_EQ(page->timeControl()->getAllRecFilesCount(1), 0);
    EXPECT_TRUE(first->isPlaying());
    // The device logs out: every window of it lets go and the page is idle.
    emit dev->DevLogout(1, -1);
    EXPECT_EQ(released, 2);
    EXPECT_EQ(first->getChannel(), nullptr);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(page->calendar()->isEnabled());
}

// How a device's session is replaced in the cases below; `sync`: the page
// plays its windows synchronously.
enum class How { EndedByDevice, Edited, RefusedThenEdited, LoggedOutForGood };
struct NewSessionCase {
    const char *what;
    How how;
    bool sync;
};
// The ways the client itself replaces a session, and a logout for good last.
const NewSessionCase kClientsNewSessions[] = {
    {"Edit Device and Save", How::Edited, false},
    {"a wrong password, then the right one", How::RefusedThenEdited, false},
    {"synchronous play, Edit Device and Save", How::Edited, true},
    {"a logout for good", How::LoggedOutForGood, false},
};

// A device's session replaced by a new one (the device ends it and the
// client logs in again, Edit Device and Save, a wrong password and then the
// right one): the playback windows keep their channels and their
// recordings on the time line, and once the new session is logged in play
// again on it where they were, the one paused paused again, the one with
// sound with sound; in synchronous play the page starts the group again at
// its second. While waiting nothing plays and nothing is started. A logout
// for good lets the windows go, as before.
TEST_F(PlaybackPage, windows_play_again_where_they_were_on_their_devices_new_session)
{
    kvtest::FakeLogins logins;
    ASSERT_NO_FATAL_FAILURE(logInOnOwnSession(logins));
    const QString reached = QStringLiteral("2024-03-05 08:20:00");
    answerCurrentTime(reached);
    // The session each play went to, taken while the request lives.
    std::vector<void *> playedOn;
    std::intptr_t nextPlay = 0x7300;
    FakeSdk::instance().script("kv_start_remote_playback", [&](FakeCall &call) {
        playedOn.push_back(static_cast<remote_playback_param *>(call.pointers.at(0))->device);
        return ++nextPlay;
    });
    const auto startsTo = [&playedOn](size_t from, void *session) {
        size_t n = 0;
        for (size_t i = from; i < playedOn.size(); ++i)
            n += playedOn[i] == session ? 1 : 0;
        return n;
    };
    std::vector<NewSessionCase> cases{{"the device ends the session", How::EndedByDevice, false}};
    cases.insert(cases.end(), std::begin(kClientsNewSessions), std::end(kClientsNewSessions));
    for (const NewSessionCase &c : cases) {
        SCOPED_TRACE(c.what);
        searchBothChannels();
        Widget_Playback_Video *first = page->window(0);
        Widget_Playback_Video *second = page->window(1);
        ASSERT_EQ(first->getChannel(), channels[0].get());
        ASSERT_EQ(second->getChannel(), channels[1].get());
        page->setSyncMode(c.sync);
        if (c.sync) {
            page->playAll();
            ASSERT_NE(page->syncSession(), nullptr);
        } else {
            ASSERT_TRUE(first->play());
            ASSERT_TRUE(second->play());
            first->openSound();
            ASSERT_EQ(second->pause(QStringLiteral("pause")), 0);
        }
        const size_t plays = FakeSdk::instance().callsOf("kv_start_remote_playback").size();
        const size_t syncs = FakeSdk::instance().count("kv_start_sync_playback");
        const size_t seeks = FakeSdk::instance().count("kv_seek_by_time");
        const QStringList modesBefore = playModes();
        const auto waiting = [&] {
            for (Widget_Playback_Video *w : {first, second}) {
                EXPECT_FALSE(w->isPlaying());
                EXPECT_TRUE(w->waitsForSession());
            }
            EXPECT_EQ(page->syncSession(), nullptr);
            EXPECT_EQ(first->getChannel(), channels[0].get()) << "the window keeps its channel";
            EXPECT_EQ(second->getChannel(), channels[1].get());
            EXPECT_EQ(page->timeControl()->getAllRecFilesCount(0), 1) << "and its recordings";
            EXPECT_EQ(page->timeControl()->getAllRecFilesCount(1), 1);
            EXPECT_EQ(FakeSdk::instance().callsOf("kv_start_remote_playback").size(), plays);
        };
        switch (c.how) {
        case How::EndedByDevice:
            logins.report("user or password error");
            break;
        case How::Edited:
            dev->ResetLoginCurDev();
            settle();
            break;
        case How::RefusedThenEdited:
            dev->ResetLoginCurDev();
            settle();
            logins.report("user or password error");
            ASSERT_FALSE(dev->isLoggedIn());
            waiting();
            dev->ResetLoginCurDev();
            settle();
            break;
        case How::LoggedOutForGood:
            dev->logout(false, true, true, true);
            settle();
            break;
        }
        if (c.how == How::LoggedOutForGood) {
            EXPECT_EQ(first->getChannel(), nullptr);
            EXPECT_EQ(second->getChannel(), nullptr);
            EXPECT_EQ(page->timeControl()->getAllRecFilesCount(0), 0);
            dev->login(false, true, QString());
            logins.report("success");
            EXPECT_EQ(FakeSdk::instance().callsOf("kv_start_remote_playback").size(), plays) << "nothing plays again";
            continue;
        }
        waiting();
        logins.report("success");
        ASSERT_TRUE(dev->isLoggedIn());
        EXPECT_FALSE(first->waitsForSession());
        EXPECT_TRUE(first->isPlaying());
        EXPECT_TRUE(second->isPlaying());
        EXPECT_EQ(startsTo(plays, logins.lastSession()), 2u) << "both play on the new session";
        if (c.sync) {
            EXPECT_NE(page->syncSession(), nullptr);
            EXPECT_EQ(FakeSdk::instance().count("kv_start_sync_playback"), syncs + 1);
        } else {
            EXPECT_TRUE(first->isSoundOn());
            EXPECT_TRUE(second->isPaused());
            EXPECT_EQ(playModes().mid(modesBefore.size()), QStringList{QStringLiteral("pause")});
        }
        ASSERT_GT(FakeSdk::instance().count("kv_seek_by_time"), seeks);
        EXPECT_EQ(lastRequest("kv_seek_by_time").value("curDateTime").toString(), reached) << "where they were";
        page->stopAll();
        page->setSyncMode(false);
        settle();
    }
}

TEST_F(PlaybackPage, closing_the_grid_asks_first_and_a_refusal_keeps_it)
{
    Widget_Playback_Videos *grid = page->videos();
    QStringList asked;
    kvwidgets::setDialogRunner([&asked](Dialog_Base *d) {
        asked << d->windowTitle();
        return 1; // cancelled
    });
    page->show();
    ASSERT_TRUE(grid->isVisible());
    EXPECT_FALSE(grid->close());
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(dev->m_logined) << "a refused close logs nothing out";
    kvwidgets::setDialogRunner(nullptr);
}

TEST_F(PlaybackPage, restore_edition_resumes_the_reopened_window_when_its_search_ends)
{
    // The edition is chosen by its flag's name as the company name.
    KvAppSettings::instance()->InitCampany(QStringLiteral("RESTOREPLAY"), QStringLiteral("1.0.0"), false, false);
    struct Reset {
        ~Reset()
        {
            KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
        }
    } reset;
    ASSERT_TRUE(KvAppSettings::instance()->restorePlayEdition);
    searchBothChannels();
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->play());
    w->changeVideoPlayTime(QTime(8, 20, 0));
    kvChannelData *channel = w->getChannel();
    page->timeControl()->ClearWndRecFile(0);
    w->clearChannel();
    w->setRestorePending(true);
    ASSERT_TRUE(page->search(channel, 0, QStringLiteral("main stream")));
    emit page->basicStartDialog();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    page->StopWaitForDialg();
    EXPECT_TRUE(w->isPlaying());
    EXPECT_FALSE(w->isRestorePending());
    EXPECT_EQ(lastRequest("kv_seek_by_time").value("curDateTime").toString(), QStringLiteral("2024-03-05 08:20:00"));
}

// Without the edition a re-opened window waits for the operator.
TEST_F(PlaybackPage, without_the_restore_edition_a_reopened_window_stays_stopped)
{
    ASSERT_FALSE(KvAppSettings::instance()->restorePlayEdition);
    searchBothChannels();
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->play());
    kvChannelData *channel = w->getChannel();
    w->stop();
    page->timeControl()->ClearWndRecFile(0);
    w->clearChannel();
    w->setRestorePending(true);
    ASSERT_TRUE(page->search(channel, 0, QStringLiteral("main stream")));
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    page->StopWaitForDialg();
    EXPECT_FALSE(w->isPlaying());
    EXPECT_TRUE(w->isRestorePending());
}

// A clip recording of a playback window across its device's new session:
// it ends with the old session, told, and goes on in a new file once the
// window plays on the new session, told, alone or in synchronous play; a
// refused login first starts nothing; a logout for good starts nothing.
TEST_F(PlaybackPage, a_clip_recording_goes_on_in_a_new_file_on_the_devices_new_session_told)
{
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    struct Restore {
        ~Restore() { Model_MsgHelper::setInstance(nullptr); }
    } restore;
    constexpr int kClipEnded = 4450;
    constexpr int kClipAgain = 4451;
    ASSERT_FALSE(LoadStringFromID(kClipEnded).isEmpty());
    ASSERT_FALSE(LoadStringFromID(kClipAgain).isEmpty());
    kvtest::FakeLogins logins;
    ASSERT_NO_FATAL_FAILURE(logInOnOwnSession(logins));
    answerCurrentTime(QStringLiteral("2024-03-05 08:20:00"));
    std::intptr_t nextPlay = 0x7400;
    FakeSdk::instance().script("kv_start_remote_playback", [&](FakeCall &) { return ++nextPlay; });
    FakeSdk::instance().answerWith("kv_start_record", 0);
    const auto clips = [] {
        QStringList files;
        for (const FakeCall &c : FakeSdk::instance().callsOf("kv_start_record"))
            files << QJsonDocument::fromJson(QByteArray::fromStdString(c.texts.at(0))).object().value("file name").toString();
        return files;
    };
    for (const NewSessionCase &c : kClientsNewSessions) {
        SCOPED_TRACE(c.what);
        searchBothChannels();
        Widget_Playback_Video *w = page->window(0);
        page->setSyncMode(c.sync);
        if (c.sync) {
            page->playAll();
            ASSERT_NE(page->syncSession(), nullptr);
        } else {
            ASSERT_TRUE(w->play());
        }
        w->record();
        ASSERT_TRUE(w->isRecording());
        const QStringList before = clips();
        const size_t stops = FakeSdk::instance().count("kv_stop_record_ex");
        kvtest::takeShownMessage(helper);
        const auto endedTold = [&] {
            EXPECT_FALSE(w->isRecording());
            EXPECT_EQ(FakeSdk::instance().count("kv_stop_record_ex"), stops + 1) << "the file is closed";
            EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(kClipEnded));
            EXPECT_EQ(clips(), before) << "nothing starts before the new session";
        };
        switch (c.how) {
        case How::EndedByDevice:
            FAIL() << "not one of the client's ways";
        case How::Edited:
            dev->ResetLoginCurDev();
            settle();
            endedTold();
            break;
        case How::RefusedThenEdited:
            dev->ResetLoginCurDev();
            settle();
            endedTold();
            logins.report("user or password error");
            ASSERT_FALSE(dev->isLoggedIn());
            EXPECT_EQ(clips(), before);
            dev->ResetLoginCurDev();
            settle();
            EXPECT_EQ(clips(), before);
            break;
        case How::LoggedOutForGood:
            dev->logout(false, true, true, true);
            settle();
            EXPECT_FALSE(w->isRecording());
            dev->login(false, true, QString());
            logins.report("success");
            EXPECT_EQ(clips(), before) << "a window let go of records nothing";
            continue;
        }
        logins.report("success");
        ASSERT_TRUE(dev->isLoggedIn());
        ASSERT_TRUE(w->isPlaying());
        EXPECT_TRUE(w->isRecording());
        ASSERT_EQ(clips().size(), before.size() + 1);
        EXPECT_NE(clips().last(), before.last()) << "a new file, never the one just closed";
        EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(kClipAgain));
        w->record();
        page->stopAll();
        page->setSyncMode(false);
        settle();
    }
}

// Pausing ends a window's running clip recording, alone or in synchronous
// play, and the synchronous pause marks every window paused.
class PlaybackPause : public PlaybackPage, public ::testing::WithParamInterface<bool> {};

TEST_P(PlaybackPause, pause_ends_the_running_clip_recording)
{
    const bool synchronous = GetParam();
    searchBothChannels();
    page->setSyncMode(synchronous);
    page->playOrPause();
    if (synchronous)
        ASSERT_NE(page->syncSession(), nullptr);
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->isPlaying());
    FakeSdk::instance().answerWith("kv_start_record", 0);
    w->record();
    ASSERT_TRUE(w->isRecording());
    page->playOrPause(); // playing: pause
    EXPECT_EQ(page->playState(), 1);
    EXPECT_EQ(playModes().last(), QStringLiteral("pause"));
    EXPECT_FALSE(w->isRecording());
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_record_ex"), 1);
    EXPECT_EQ(FakeSdk::instance().count("kv_start_record"), 1) << "only the running clip ends; nothing starts";
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(page->window(i)->isPaused()) << i;
    page->playOrPause(); // paused: normal play again
    EXPECT_EQ(page->playState(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(page->window(i)->isPaused()) << i;
    EXPECT_FALSE(w->isRecording());
    page->stopAll();
}

INSTANTIATE_TEST_SUITE_P(Table, PlaybackPause, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "synchronous" : "single");
                         });

// A window in snapshot-cut mode leaves it when the page plays it on from a
// pause, changes its speed, or plays it backwards; in synchronous play every
// window leaves it when the speed changes.
TEST_F(PlaybackPage, speed_changes_and_resuming_take_the_windows_out_of_snapshot_cut_mode)
{
    allowReverse();
    searchBothChannels();
    struct Case {
        const char *name;
        bool synchronous;
        std::function<void(widget_basic_playback *)> act;
    };
    const Case cases[] = {
        {"play from a pause", false,
         [](widget_basic_playback *p) {
             p->pauseVideo(QStringLiteral("pause"));
             p->playOrPause();
         }},
        {"faster", false, [](widget_basic_playback *p) { p->fasterVideo(); }},
        {"slower", false, [](widget_basic_playback *p) { p->slowerVideo(); }},
        {"reverse", false, [](widget_basic_playback *p) { p->reverseVideo(); }},
        {"synchronous faster", true, [](widget_basic_playback *p) { p->fasterVideo(); }},
        {"synchronous slower", true, [](widget_basic_playback *p) { p->slowerVideo(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page->stopAll();
        page->setSyncMode(c.synchronous);
        page->playOrPause();
        ASSERT_TRUE(page->window(0)->isPlaying());
        const int windows = c.synchronous ? 2 : 1;
        for (int i = 0; i < windows; ++i) {
            page->window(i)->videoScreenShot(true); // quietly, as the fisheye window does
            ASSERT_TRUE(page->window(i)->isScreenShotMode()) << i;
        }
        c.act(page.get());
        for (int i = 0; i < windows; ++i)
            EXPECT_FALSE(page->window(i)->isScreenShotMode()) << i;
        EXPECT_TRUE(page->window(0)->isPlaying());
    }
    page->stopAll();
    page->setSyncMode(false);
}

// The playback tab's basic page keeps its search pane in a side bar that
// folds away after the settings' auto-hide delay, or on its handle.
TEST_F(PlaybackPage, the_search_pane_folds_away_into_a_side_bar)
{
    QSettings *settings = KvAppSettingItemBase::settings();
    const QString key = QStringLiteral("gen/sidebarautohide");
    const QVariant saved = settings->value(key);
    struct Restore {
        QSettings *settings;
        QString key;
        QVariant saved;
        ~Restore() { saved.isValid() ? settings->setValue(key, saved) : settings->remove(key); }
    } restore{settings, key, saved};
    settings->setValue(key, 0);
    Widget_Playback tab;
    tab.resize(1280, 800);
    widget_basic_playback *basic = tab.basicPage();
    auto *dock = basic->findChild<KvDockSideBar *>();
    ASSERT_NE(dock, nullptr);
    QWidget *pane = dock->widget();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->objectName(), QStringLiteral("m_pLayoutLeft"));
    EXPECT_TRUE(pane->isAncestorOf(basic->calendar()));
    EXPECT_TRUE(pane->isAncestorOf(basic->searchButton()));
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab, kvtest::deadlineMs(5000)));
    EXPECT_TRUE(pane->isHidden()) << "auto-hide at once: folded when shown";
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(dock, &enter);
    EXPECT_FALSE(pane->isHidden());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(dock, &leave);
    EXPECT_TRUE(pane->isHidden());
    // Folded, the windows take the pane's width.
    ASSERT_TRUE(kvtest::waitUntil([&] { return basic->window(0)->mapTo(basic, QPoint(0, 0)).x() < 50; },
                                  kvtest::deadlineMs(5000)));
    tab.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_basic_pane_folded.png"));
    // Auto-hide off: the handle alone folds and unfolds it.
    settings->setValue(key, -1);
    dock->handle()->click();
    EXPECT_FALSE(pane->isHidden());
    QCoreApplication::sendEvent(dock, &leave);
    EXPECT_FALSE(pane->isHidden());
    dock->handle()->click();
    EXPECT_TRUE(pane->isHidden());
    dock->handle()->click();
    EXPECT_FALSE(pane->isHidden());
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        tab.resize(size);
        QCoreApplication::processEvents();
        tab.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_basic_page_%1x%2.png")
                                                   .arg(size.width())
                                                   .arg(size.height()));
    }
}

struct LimitCase {
    const char *name;
    const char *p2pId;
    bool loggedIn;
    bool limited;
};

class PlaybackP2pLimit : public PlaybackPage, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(PlaybackP2pLimit, some_p2p_devices_play_back_five_minutes)
{
    dev->m_p2pId = QLatin1String(GetParam().p2pId);
    dev->m_logined = GetParam().loggedIn;
    searchBothChannels();
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->play());
    EXPECT_EQ(w->limitTimer()->isActive(), GetParam().limited);
    if (!GetParam().limited)
        return;
    EXPECT_EQ(w->limitTimer()->interval(), 300000);
    EXPECT_TRUE(w->limitTimer()->isSingleShot());
    w->limitTimer()->start(0); // the five minutes are over
    ASSERT_TRUE(kvtest::waitUntil([&] { return !w->isPlaying(); }, 5000));
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, PlaybackP2pLimit,
                         ::testing::Values(LimitCase{"prefix_any_case_19_chars", "kvv0123456789abcdef", true, true},
                                           LimitCase{"twenty_chars", "KvV0123456789abcdefg", true, false},
                                           LimitCase{"not_logged_in", "KVV0123", false, false},
                                           LimitCase{"other_prefix", "KvX0123", true, false},
                                           LimitCase{"no_id", "", true, false}),
                         [](const ::testing::TestParamInfo<LimitCase> &i) { return std::string(i.param.name); });

TEST_F(PlaybackPage, sound_pop_up_opens_above_the_button_and_sound_follows_the_selection)
{
    page->resize(1200, 800);
    page->show();
    KvVolumeWidget *volume = page->volumePopup();
    page->soundButton()->click(); // nothing plays: nothing opens
    EXPECT_FALSE(volume->isVisible());
    searchBothChannels();
    page->playAll();
    Widget_Playback_Video *first = page->window(0);
    Widget_Playback_Video *second = page->window(1);
    ASSERT_TRUE(first->isPlaying() && second->isPlaying() && first->isSelected());
    ASSERT_TRUE(page->soundButton()->isEnabled());
    page->soundButton()->click();
    ASSERT_TRUE(volume->isVisible());
    EXPECT_TRUE(volume->isOpen());
    const QPoint button = page->soundButton()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(volume->x(), button.x());
    EXPECT_EQ(volume->y() + volume->height(), button.y() - 1);
    volume->openOrCloseSound(); // the pop-up's switch
    EXPECT_TRUE(first->isSoundOn());
    EXPECT_EQ(FakeSdk::instance().count("kv_open_sound"), 1);
    ASSERT_EQ(FakeSdk::instance().count("kv_set_volume"), 1);
    second->setSelected(true);
    EXPECT_FALSE(first->isSoundOn());
    EXPECT_TRUE(second->isSoundOn());
    EXPECT_EQ(FakeSdk::instance().count("kv_close_sound"), 1);
    EXPECT_EQ(FakeSdk::instance().count("kv_set_volume"), 2);
    page->soundButton()->click(); // open: the button closes it
    EXPECT_FALSE(volume->isVisible());
    EXPECT_FALSE(volume->isOpen());
    page->stopAll();
    EXPECT_FALSE(volume->isSoundOn());
    EXPECT_FALSE(second->isSoundOn());
    EXPECT_FALSE(page->soundButton()->isEnabled());
}

TEST_F(PlaybackPage, hiding_the_page_closes_its_pop_ups)
{
    page->show();
    searchBothChannels();
    page->playAll();
    page->soundButton()->click();
    page->openSearchConfig();
    ASSERT_TRUE(page->volumePopup()->isVisible());
    ASSERT_TRUE(page->searchConfig()->isVisible());
    page->hide();
    EXPECT_FALSE(page->volumePopup()->isVisible());
    EXPECT_FALSE(page->volumePopup()->isOpen());
    EXPECT_FALSE(page->searchConfig()->isVisible());
    EXPECT_FALSE(page->speedBar()->isVisible());
}

TEST_F(PlaybackPage, control_bar_pictures_stand_out_from_the_bar)
{
    kvInitThemeResources();
    page->resize(1200, 800);
    page->show();
    searchBothChannels();
    page->playAll();
    ASSERT_TRUE(page->window(0)->isPlaying());
    QCoreApplication::processEvents();
    const QImage bar = page->controlBar()->grab().toImage();
    // Contrast between the bar and the brightest pixel of each enabled button.
    const int barLight = qGray(bar.pixel(bar.width() / 2 + 40, 2));
    for (QWidget *b : {static_cast<QWidget *>(page->playButton()), static_cast<QWidget *>(page->stopButton()),
                       static_cast<QWidget *>(page->fasterButton()), static_cast<QWidget *>(page->soundButton()),
                       static_cast<QWidget *>(page->switchScaleButton())}) {
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        const QRect r = b->geometry();
        int brightest = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                brightest = qMax(brightest, qGray(bar.pixel(x, y)));
        EXPECT_GE(brightest - barLight, 128) << b->objectName().toStdString();
    }
}

TEST_F(PlaybackPage, device_login_boxes_replace_the_tree_and_month_search_their_channel)
{
    page->setCheckedChannelSource(nullptr);
    page->addDevLoginChannels(dev.get());
    ASSERT_TRUE(page->isCheckBoxMode());
    ASSERT_EQ(page->channelBoxes().size(), 2);
    EXPECT_EQ(page->channelBoxes()[1]->text(), QStringLiteral("camera 2"));
    EXPECT_TRUE(page->treeView()->isHidden());
    EXPECT_TRUE(page->fasterButton()->isHidden());
    EXPECT_TRUE(page->reverseButton()->isHidden());
    page->channelBoxes()[1]->click();
    EXPECT_EQ(channels[1]->checkState(kvTree::PlaybackRole), 2);
    const auto months = FakeSdk::instance().callsOf("kv_search_record_by_month");
    ASSERT_EQ(months.size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray(months[0].texts.at(0).c_str())).object().value("channel").toInt(), 70);
    EXPECT_EQ(page->getDevLoginCkChannel(), QList<kvChannelData *>{channels[1].get()});
    page->channelBoxes()[1]->click(); // unchecked: no new search
    EXPECT_EQ(channels[1]->checkState(kvTree::PlaybackRole), 0);
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_month"), 1);
    EXPECT_TRUE(page->getDevLoginCkChannel().isEmpty());
}

TEST_F(PlaybackPage, device_login_boxes_take_the_panel_colour_of_the_grey_and_dark_schemes)
{
    struct Row {
        bool grey;
        bool dark;
        const char *style;
    };
    const Row rows[] = {{false, false, ""},
                        {true, false, "background-color:#777777"},
                        {false, true, "background-color:#282828"},
                        {true, true, "background-color:#777777"}};
    KvAppSettings *s = KvAppSettings::instance();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.style);
        s->greySchemeEdition = r.grey;
        s->darkSchemeEdition = r.dark;
        widget_basic_playback boxes(nullptr, 4);
        boxes.addDevLoginChannels(dev.get());
        auto *frame = boxes.findChild<QFrame *>(QStringLiteral("m_devLoginChannels"));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->styleSheet(), QString::fromLatin1(r.style));
        boxes.clearSearchParam();
    }
    s->greySchemeEdition = false;
    s->darkSchemeEdition = false;
}

TEST_F(PlaybackPage, device_login_box_beyond_the_window_count_is_refused)
{
    widget_basic_playback small(nullptr, 1);
    small.addDevLoginChannels(dev.get());
    ASSERT_EQ(small.channelBoxes().size(), 2);
    small.channelBoxes()[0]->click();
    small.channelBoxes()[1]->click();
    EXPECT_TRUE(small.channelBoxes()[0]->isChecked());
    EXPECT_FALSE(small.channelBoxes()[1]->isChecked());
    EXPECT_EQ(channels[1]->checkState(kvTree::PlaybackRole), 0);
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_month"), 1);
    small.clearSearchParam();
}

struct ProportionCase {
    const char *name;
    bool portrait;
    int value;
    const char *sent;
    int stored;
};

class PlaybackProportion : public PlaybackPage, public ::testing::WithParamInterface<ProportionCase> {};

TEST_P(PlaybackProportion, proportion_order_and_stored_value)
{
    searchBothChannels();
    Widget_Playback_Video *w = page->window(0);
    w->swtichDisplayScale(2); // no session yet: nothing sent, nothing stored
    EXPECT_EQ(FakeSdk::instance().count("kv_set_video_proportion"), 0);
    EXPECT_EQ(w->displayScale(), 0);
    ASSERT_TRUE(w->play());
    w->swtichDisplayScale(2);
    w->setPortraitFrame(GetParam().portrait);
    w->swtichDisplayScale(GetParam().value);
    EXPECT_EQ(lastRequest("kv_set_video_proportion").value("proportion").toString(), QLatin1String(GetParam().sent));
    // Written compactly on one line, ended by a line break.
    ASSERT_FALSE(FakeSdk::instance().callsOf("kv_set_video_proportion").back().texts.empty());
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_set_video_proportion").back().texts.at(0),
              std::string("{\"proportion\":\"") + GetParam().sent + "\"}\n");
    EXPECT_EQ(w->displayScale(), GetParam().stored);
    EXPECT_EQ(w->lastDisplayScale(), 2);
}

INSTANTIATE_TEST_SUITE_P(Table, PlaybackProportion,
                         ::testing::Values(ProportionCase{"full_window", false, 0, "full window", 0},
                                           ProportionCase{"wide", false, 3, "16:9 proportion", 3},
                                           ProportionCase{"portrait_keeps_its_own", true, 3, "picture proportion", 1},
                                           ProportionCase{"unknown_value", false, 7, "", 7}),
                         [](const ::testing::TestParamInfo<ProportionCase> &i) { return std::string(i.param.name); });

TEST_F(PlaybackPage, fisheye_mode_passes_the_view_mouse_as_fractions)
{
    searchBothChannels();
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->play());
    QWidget *view = w->videoView();
    view->resize(400, 300);
    auto press = [view](Qt::MouseButton b, QPoint p, QEvent::Type t) {
        const Qt::MouseButton button = t == QEvent::MouseMove ? Qt::NoButton : b;
        QMouseEvent e(t, QPointF(p), view->mapToGlobal(p), button, b, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    auto sent = [] {
        QList<QJsonObject> out;
        for (const FakeCall &c : FakeSdk::instance().callsOf("kv_fisheye_mouse_control"))
            out << QJsonDocument::fromJson(QByteArray(c.texts.at(0).c_str())).object();
        return out;
    };
    press(Qt::LeftButton, {100, 150}, QEvent::MouseButtonPress); // not de-warping: nothing sent
    EXPECT_TRUE(sent().isEmpty());
    w->setFisheyeModeRsp(3);
    EXPECT_TRUE(w->isFisheyeMode());
    EXPECT_EQ(channels[0]->getPlayBackFishMode(), 3);
    press(Qt::LeftButton, {100, 150}, QEvent::MouseButtonPress);
    press(Qt::LeftButton, {200, 75}, QEvent::MouseMove); // a drag turns the view
    press(Qt::RightButton, {10, 10}, QEvent::MouseButtonDblClick);
    QWheelEvent wheel(QPointF(300, 290), view->mapToGlobal(QPoint(300, 290)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    press(Qt::LeftButton, {390, 290}, QEvent::MouseButtonRelease);
    const QList<QJsonObject> m = sent();
    ASSERT_EQ(m.size(), 5);
    const QStringList flags{"mouse lbutton down", "mouse move", "mouse rbutton dbclick", "mouse wheel",
                            "mouse lbutton up"};
    const QList<QPointF> at{{0.25, 0.5}, {0.5, 0.25}, {0.5, 0.25}, {0.5, 0.25}, {0.5, 0.25}};
    for (int i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].value("mouse flag").toString(), flags[i]) << i;
        EXPECT_DOUBLE_EQ(m[i].value("mouse x").toDouble(), at[i].x()) << i;
        EXPECT_DOUBLE_EQ(m[i].value("mouse y").toDouble(), at[i].y()) << i;
    }
    EXPECT_EQ(m[3].value("mouse delta").toInt(), -120);
    EXPECT_FALSE(m[0].contains("mouse delta"));
    w->setFisheyeModeRsp(41); // de-warping off: the mouse is the window's again
    EXPECT_FALSE(w->isFisheyeMode());
    EXPECT_EQ(channels[0]->getPlayBackFishMode(), 41);
    const auto modes = FakeSdk::instance().callsOf("kv_set_fishsye_mode");
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[1].numbers.at(0), 41);
    press(Qt::LeftButton, {100, 150}, QEvent::MouseButtonPress);
    EXPECT_EQ(sent().size(), 5);
    w->stop();
    w->setFisheyeModeRsp(3); // no session: nothing changes
    EXPECT_FALSE(w->isFisheyeMode());
}

TEST_F(PlaybackPage, proportion_pop_up_sets_every_window_and_later_starts)
{
    page->resize(1200, 800);
    page->show();
    searchBothChannels();
    page->playAll();
    page->switchScaleButton()->click();
    KvSwitchScale *popup = page->switchScalePopup();
    ASSERT_TRUE(popup->isVisible());
    const QPoint button = page->switchScaleButton()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(popup->x() + popup->width(), button.x() + page->switchScaleButton()->width());
    EXPECT_EQ(popup->y() + popup->height(), button.y());
    popup->m_pBtnScale169->click();
    EXPECT_EQ(page->displayScale(), 3);
    EXPECT_EQ(page->window(0)->displayScale(), 3);
    EXPECT_EQ(page->window(1)->displayScale(), 3);
    page->stopAll();
    page->playAll(); // windows that start later get the page's proportion
    EXPECT_EQ(lastRequest("kv_set_video_proportion").value("proportion").toString(), QStringLiteral("16:9 proportion"));
    EXPECT_EQ(page->window(1)->displayScale(), 3);
}

// A window in digital zoom leaves it when a proportion is picked; leaving
// zoom later keeps the picked proportion, not the zoom's full window.
TEST_F(PlaybackPage, a_proportion_pick_takes_zoomed_windows_out_of_zoom)
{
    page->resize(1200, 800);
    page->show();
    searchBothChannels();
    page->playAll();
    Widget_Playback_Video *zoomed = page->window(0);
    zoomed->videoZoom();
    ASSERT_TRUE(zoomed->isZoomMode());
    page->switchScaleButton()->click();
    page->switchScalePopup()->m_pBtnScale43->click();
    EXPECT_FALSE(zoomed->isZoomMode());
    EXPECT_EQ(zoomed->displayScale(), 2);
    EXPECT_EQ(page->window(1)->displayScale(), 2);
    EXPECT_EQ(lastRequest("kv_set_video_proportion").value("proportion").toString(), QStringLiteral("4:3 proportion"));
    zoomed->videoZoom();
    ASSERT_TRUE(zoomed->isZoomMode());
    zoomed->videoZoom();
    EXPECT_EQ(zoomed->displayScale(), 2);
    EXPECT_EQ(lastRequest("kv_set_video_proportion").value("proportion").toString(), QStringLiteral("4:3 proportion"));
    page->stopAll();
}

// A channel dropped on a window plays there in the page's proportion, as
// the windows the play button starts do.
TEST_F(PlaybackPage, a_dropped_channel_plays_in_the_page_s_proportion)
{
    page->resize(1200, 800);
    page->show();
    answerDays([](quint64) { return QList<QByteArray>{item("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, {0})}; });
    page->switchScaleButton()->click();
    page->switchScalePopup()->m_pBtnScale169->click();
    ASSERT_EQ(page->displayScale(), 3);
    Widget_Playback_Video *target = page->window(2);
    emit target->searhRequest(channels[1].get(), target, false);
    ASSERT_TRUE(kvtest::waitUntil([&] { return target->isPlaying(); }, 5000));
    EXPECT_EQ(target->displayScale(), 3);
    EXPECT_EQ(lastRequest("kv_set_video_proportion").value("proportion").toString(), QStringLiteral("16:9 proportion"));
    page->stopAll();
}

TEST_F(PlaybackPage, starts_and_stops_reach_the_operation_log_also_in_synchronous_play)
{
    QList<QPair<kvchlog::Operation, kvChannelData *>> log;
    kvchlog::setSink([&log](kvchlog::Operation op, kvChannelData *c) { log.append({op, c}); });
    searchBothChannels();
    Widget_Playback_Video *w = page->window(0);
    ASSERT_TRUE(w->play());
    w->stop();
    w->setSyncPlay(true);
    ASSERT_TRUE(w->play());
    void *member = w->playHandle();
    w->stop(); // logged, but the synchronous session stays for its page to end
    kvchlog::setSink(nullptr);
    w->setSyncPlay(false);
    const QList<QPair<kvchlog::Operation, kvChannelData *>> expected{
        {kvchlog::Operation::StartRemotePlayback, channels[0].get()},
        {kvchlog::Operation::StopRemotePlayback, channels[0].get()},
        {kvchlog::Operation::StartRemotePlayback, channels[0].get()},
        {kvchlog::Operation::StopRemotePlayback, channels[0].get()}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), 1);
    // No group was started here to end it: the case ends it as a page would.
    EXPECT_TRUE(devBase::isSessionExist(member));
    dev->m_conn->stopRemotePlay(member);
}

// A channel dropped on a window: after another day was picked every window
// starts over; the dropped channel's month is asked before its day.
TEST_F(PlaybackPage, a_drop_after_another_day_was_picked_clears_every_window_and_asks_the_month_first)
{
    searchBothChannels();
    ASSERT_GT(page->timeControl()->getAllRecFilesCount(1), 0);
    page->calendar()->setSelectDate(QDate(2024, 3, 6));
    answerDays([](quint64) { return QList<QByteArray>{item("2024-03-06 08:00:00 - 2024-03-06 09:00:00", 1, {0})}; });
    const int months = FakeSdk::instance().count("kv_search_record_by_month");
    Widget_Playback_Video *target = page->window(2);
    emit target->searhRequest(channels[0].get(), target, false);
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_month"), months + 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(page->window(i)->getChannel(), nullptr) << i;
        EXPECT_EQ(page->timeControl()->getAllRecFilesCount(i), 0) << i;
    }
    EXPECT_EQ(target->getChannel(), channels[0].get());
    EXPECT_EQ(page->timeControl()->getAllRecFilesCount(2), 1);
    target->stop();

    // A drop on the same day keeps what the other windows show.
    emit page->window(3)->searhRequest(channels[1].get(), page->window(3), false);
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    EXPECT_EQ(page->timeControl()->getAllRecFilesCount(2), 1);
    EXPECT_EQ(page->window(3)->getChannel(), channels[1].get());
    page->stopAll();
}

// In synchronous mode a channel dropped on a window starts the synchronous
// session once its day is in.
TEST_F(PlaybackPage, a_drop_in_synchronous_mode_starts_the_synchronous_session)
{
    answerDays([](quint64) { return QList<QByteArray>{item("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, {0})}; });
    page->setSyncMode(true);
    ASSERT_EQ(page->syncSession(), nullptr);
    emit page->window(1)->searhRequest(channels[1].get(), page->window(1), true);
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    EXPECT_NE(page->syncSession(), nullptr);
    EXPECT_TRUE(page->window(1)->isPlaying());
    EXPECT_EQ(page->playState(), 2); // playing at normal speed
    EXPECT_EQ(FakeSdk::instance().count("kv_start_sync_playback"), 1);
    page->stopAll();
    EXPECT_EQ(page->syncSession(), nullptr);
}

// Synchronous speeds from the speed pop-up: 5 is normal play with the normal
// picture, 0 repeats the faster step, 7 shows its own picture.
TEST_F(PlaybackPage, synchronous_speed_choices_send_their_orders_and_show_their_pictures)
{
    searchBothChannels();
    page->setSyncMode(true);
    page->playOrPause();
    ASSERT_NE(page->syncSession(), nullptr);
    auto *button = page->findChild<QWidget *>(QStringLiteral("m_pBtnPlayControl"));
    ASSERT_NE(button, nullptr);
    page->setVideoWndSpeed(7);
    EXPECT_EQ(button->property("speedIcon").toString(), QStringLiteral("playback/faster_4"));
    page->setVideoWndSpeed(5);
    EXPECT_EQ(button->property("speedIcon").toString(), QStringLiteral("playback/faster_nor"));
    page->setVideoWndSpeed(0);
    EXPECT_EQ(playModes().mid(playModes().size() - 3),
              (QStringList{"4 times faster", "normal", "4 times faster"}));
    page->stopAll();
    EXPECT_EQ(button->property("speedIcon").toString(), QStringLiteral("playback/faster_nor"));
}

// A double click maximises a window and a second one returns to the layout.
TEST_F(PlaybackPage, a_double_click_maximises_the_window_and_returns)
{
    page->show();
    auto shown = [&] {
        int n = 0;
        for (int i = 0; i < 4; ++i)
            n += page->window(i)->isVisible();
        return n;
    };
    ASSERT_EQ(shown(), 4);
    Widget_Playback_Video *w = page->window(2);
    // As the operator gives it: press and release, then the double click
    // (the first press of the pair selects the window).
    const QPoint at = w->rect().center();
    auto doubleClick = [&] {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
    };
    doubleClick();
    EXPECT_EQ(shown(), 1);
    EXPECT_TRUE(w->isVisible());
    doubleClick();
    EXPECT_EQ(shown(), 4);
}

// In the maximised main stream edition a window shown alone by a double
// click is searched again and plays on the main stream; shown in its layout
// again it goes back to the stream it had. Without the edition nothing is
// searched again.
TEST_F(PlaybackPage, a_window_shown_alone_plays_the_main_stream_in_its_edition)
{
    struct Reset {
        ~Reset()
        {
            KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
        }
    } reset;
    auto *usual = qobject_cast<Widget_Playback_Option *>(page->searchConfig());
    ASSERT_NE(usual, nullptr);
    usual->subStreamButton()->click();
    searchBothChannels();
    Widget_Playback_Video *w = page->window(0);
    w->setSelected(true);
    ASSERT_TRUE(w->play());
    ASSERT_EQ(w->streamTypeText(), QStringLiteral("sub stream"));
    const int before = FakeSdk::instance().count("kv_search_record_by_day");
    page->mouseDoubleRes();
    EXPECT_EQ(page->currentLayout(), 0);
    page->mouseDoubleRes();
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), before) << "no edition: no new search";

    KvAppSettings::instance()->InitCampany(QStringLiteral("MAXIMISEDMAINSTREAM"), QStringLiteral("1.0.0"), false, false);
    ASSERT_TRUE(KvAppSettings::instance()->maximisedMainStreamEdition);
    // The re-opened window plays on when its search ends in the restore-play edition.
    KvAppSettings::instance()->restorePlayEdition = true;
    const struct {
        int layout;
        const char *stream;
    } steps[] = {{0, "main stream"}, {1, "sub stream"}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.stream);
        page->mouseDoubleRes();
        EXPECT_EQ(page->currentLayout(), step.layout);
        const QJsonObject request = lastRequest("kv_search_record_by_day");
        EXPECT_EQ(request.value("stream type").toString(), QLatin1String(step.stream));
        EXPECT_EQ(quint64(request.value("channel").toDouble()), 40u);
        ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
        EXPECT_EQ(w->getChannel(), channels[0].get());
        EXPECT_TRUE(w->isPlaying());
        EXPECT_EQ(w->streamTypeText(), QLatin1String(step.stream));
    }
    page->stopAll();
}

// Synchronous play cannot be switched while windows play: the button and the
// options panel's play-way switch show the mode that stays.
TEST_F(PlaybackPage, a_refused_synchronous_toggle_sets_the_play_way_switch_back)
{
    searchBothChannels();
    page->setSyncMode(true);
    page->playOrPause();
    ASSERT_NE(page->syncSession(), nullptr);
    KvSwitchControl *playWay = page->searchConfig()->synchronousSwitch();
    page->searchConfig()->setRemotePlayWay(false);
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    page->setSyncMode(false);
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(765));
    Model_MsgHelper::setInstance(nullptr);
    EXPECT_TRUE(page->syncButton()->isChecked());
    EXPECT_TRUE(playWay->isChecked());
    page->stopAll();
}

// When the day of a dropped channel is in, its window is told the mouse came
// in, as the other windows are when it does.
TEST_F(PlaybackPage, a_dropped_channel_s_window_is_entered_when_its_day_is_in)
{
    answerDays([](quint64) { return QList<QByteArray>{item("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, {0})}; });
    Widget_Playback_Video *w = page->window(2);
    struct EnterCounter : QObject {
        int entered = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            entered += e->type() == QEvent::Enter;
            return false;
        }
    } counter;
    w->installEventFilter(&counter);
    const int &entered = counter.entered;
    emit w->searhRequest(channels[1].get(), w, false);
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    EXPECT_TRUE(kvtest::waitUntil([&] { return entered > 0; }, 2000));
    EXPECT_TRUE(w->isPlaying());
    page->stopAll();
}

// The window list's positions follow swaps; the record count is that of the
// window's own time line row.
TEST_F(PlaybackPage, window_queries_read_the_list_position_and_the_row_of_a_window)
{
    searchBothChannels();
    page->changeFramPositionRsp(page->window(0), page->window(2));
    const struct {
        int wndIndex;
        int position;
    } positions[] = {{0, 2}, {2, 0}, {1, 1}, {3, 3}, {4, -1}, {-1, -1}};
    for (const auto &p : positions)
        EXPECT_EQ(page->getPlaybackWnd(p.wndIndex), p.position) << p.wndIndex;
    page->window(1)->setSelected(true);
    EXPECT_EQ(page->getCurVideoWndRecordFiles(nullptr), 1);
    EXPECT_EQ(page->getCurVideoWndRecordFiles(page->window(0)), 1);
    EXPECT_EQ(page->getCurVideoWndRecordFiles(page->window(3)), 0);
}

// A status callback of the device layer, made on a thread of its own, stops
// the playback later on the page's thread.
TEST_F(PlaybackPage, a_device_layer_status_callback_stops_all_playback_on_the_page_s_thread)
{
    searchBothChannels();
    page->playOrPause();
    ASSERT_EQ(page->playState(), 2);
    std::thread device([this] { widget_basic_playback::callback("{\"status\":\"error\"}", page.get()); });
    device.join();
    EXPECT_EQ(page->playState(), 2) << "nothing stops on the caller's thread";
    EXPECT_TRUE(kvtest::waitUntil([&] { return page->playState() == 0; }, 2000));
    EXPECT_FALSE(page->window(0)->isPlaying());
    EXPECT_FALSE(page->window(1)->isPlaying());
}

// Playing the selected window plays it alone; in synchronous mode it starts
// the session of all windows. Stopping the selected window shows the normal
// speed again.
TEST_F(PlaybackPage, play_video_plays_the_selected_window_and_stop_video_shows_the_normal_speed)
{
    searchBothChannels();
    page->window(1)->setSelected(true);
    page->playVideo();
    EXPECT_TRUE(page->window(1)->isPlaying());
    EXPECT_FALSE(page->window(0)->isPlaying());
    EXPECT_EQ(page->playState(), 2);
    EXPECT_FALSE(page->calendar()->isEnabled());
    page->fasterVideo();
    ASSERT_EQ(page->findChild<QWidget *>(QStringLiteral("m_pBtnPlayControl"))->property("speedIcon").toString(), QStringLiteral("playback/faster_2"));
    page->stopVideo();
    EXPECT_FALSE(page->window(1)->isPlaying());
    EXPECT_EQ(page->playState(), 0);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("m_pBtnPlayControl"))->property("speedIcon").toString(), QStringLiteral("playback/faster_nor"));
    EXPECT_TRUE(page->calendar()->isEnabled());

    page->setSyncMode(true);
    page->playVideo();
    EXPECT_NE(page->syncSession(), nullptr);
    EXPECT_TRUE(page->window(0)->isPlaying());
    EXPECT_TRUE(page->window(1)->isPlaying());
    EXPECT_EQ(page->playState(), 2);
    page->stopAll();
}

TEST_F(PlaybackPage, a_drop_while_a_synchronous_session_plays_is_refused)
{
    searchBothChannels();
    page->setSyncMode(true);
    page->playOrPause();
    ASSERT_NE(page->syncSession(), nullptr);
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    const int days = FakeSdk::instance().count("kv_search_record_by_day");
    const int months = FakeSdk::instance().count("kv_search_record_by_month");
    emit page->window(2)->searhRequest(channels[0].get(), page->window(2), false);
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1189));
    Model_MsgHelper::setInstance(nullptr);
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), days);
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_month"), months);
    EXPECT_EQ(page->window(2)->getChannel(), nullptr);
    page->stopAll();
}

TEST_F(PlaybackPage, fisheye_dialog_opens_for_the_playing_window_and_its_pick_de_warps_it)
{
    page->resize(1200, 800);
    page->show();
    searchBothChannels();
    Widget_Playback_Video *w = page->window(0);
    pbtest::makeFisheye(dev.get(), channels[0]->getNO());
    emit w->openFisheye(); // not playing: nothing opens
    EXPECT_FALSE(page->fisheyeDialog()->isVisible());
    page->playAll();
    emit w->openFisheye();
    EXPECT_TRUE(page->fisheyeDialog()->isVisible());
    // Wall mount, fifth view: combination 29.
    page->fisheyePicker()->m_mountBtnList.at(1)->click();
    page->fisheyePicker()->m_wallBtnList.at(4)->click();
    EXPECT_TRUE(w->isFisheyeMode());
    EXPECT_EQ(channels[0]->getPlayBackFishMode(), 29);
    const auto modes = FakeSdk::instance().callsOf("kv_set_fishsye_mode");
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].numbers.at(0), 29);
    EXPECT_FALSE(page->window(1)->isFisheyeMode());
    page->openOrCloseSoundForPageChange(true); // leaving the page closes the dialog
    EXPECT_FALSE(page->fisheyeDialog()->isVisible());
}

// Opened again, the picker shows the mode the channel plays in, and the
// window knows its picker is open until the picker is hidden.
TEST_F(PlaybackPage, the_fisheye_picker_opens_on_the_channel_s_mode)
{
    page->resize(1200, 800);
    page->move(-40, 60);
    page->show();
    searchBothChannels();
    page->playAll();
    Widget_Playback_Video *w = page->window(0);
    pbtest::makeFisheye(dev.get(), channels[0]->getNO());
    channels[0]->setPlayBackFishMode(29);
    emit w->openFisheye();
    ASSERT_NE(page->fisheyePicker(), nullptr);
    // Its bottom-left corner on the page's, its frame inside the screen's
    // free area even where the page starts left of it.
    {
        const QRect main = page->QWidget::window()->frameGeometry();
        const QRect dialog = page->fisheyeDialog()->frameGeometry();
        const QRect area = QApplication::desktop()->availableGeometry(page->fisheyeDialog());
        EXPECT_EQ(dialog.left(), qMax(area.left(), main.left()));
        // (Raised where the page reaches below the area.)
        EXPECT_LE(dialog.bottom(), main.bottom());
        EXPECT_TRUE(area.contains(dialog)) << dialog.x() << "," << dialog.y();
    }
    EXPECT_TRUE(page->fisheyePicker()->combinationButton(29)->isChecked());
    EXPECT_TRUE(w->isFisheyePicker());
    emit page->fisheyePicker()->hideFisheye();
    EXPECT_FALSE(w->isFisheyePicker());
    page->stopAll();
}

TEST_F(PlaybackPage, fisheye_of_another_makers_device_is_refused)
{
    searchBothChannels();
    page->playAll();
    pbtest::makeFisheye(dev.get(), channels[0]->getNO());
    dev->m_factoryType = 3;
    emit page->window(0)->openFisheye();
    EXPECT_FALSE(page->fisheyeDialog()->isVisible());
    dev->m_factoryType = 6;
}

// A camera of the line that is no fisheye: the picker would change nothing
// and leave the window in fisheye mode (digital zoom then asks to close it),
// so it does not open; the operator is told the function is not supported.
TEST_F(PlaybackPage, fisheye_of_a_plain_camera_is_refused_with_a_message)
{
    searchBothChannels();
    page->playAll();
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    emit page->window(0)->openFisheye();
    EXPECT_FALSE(page->fisheyeDialog()->isVisible());
    EXPECT_FALSE(page->window(0)->isFisheyePicker());
    EXPECT_FALSE(page->window(0)->isFisheyeMode());
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1039));
    Model_MsgHelper::setInstance(nullptr);
    page->stopAll();
}

// Clip cut: the first press enters clip mode with the default clip from the
// selected window's play time, the second offers one cut per checked
// window with recordings in the cut dialog; an accepted dialog reaches the
// backup page's signal.
class PlaybackClip : public PlaybackPage {
protected:
    void SetUp() override
    {
        PlaybackPage::SetUp();
        ASSERT_TRUE(folder.isValid());
        kvwidgets::setDialogRunner([this](Dialog_Base *d) {
            ++dialogs;
            auto *content = qobject_cast<Widget_Playback_DownloadRecord_Cut *>(d->contentWidget());
            if (!content)
                return int(ResultCancelled);
            offered = content->cuts().size();
            content->setDownloadPath(folder.path());
            QSignalSpy done(content, SIGNAL(doneRequest(ResultType, QObject *)));
            content->downloadFile();
            return done.isEmpty() ? int(ResultCancelled) : int(ResultAccepted);
        });
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        PlaybackPage::TearDown();
    }
    // Both windows searched, the play time of window 0 at 08:10:00, every
    // window of the grid on the time line.
    void prepare()
    {
        searchBothChannels();
        page->timeControl()->setSearchChlNum(1);
        page->timeControl()->setCurSelWnd(0);
        page->timeControl()->SetPointerPos(0, 8, 10, 0, false);
        connect();
    }
    // The cuts of every SendBackupByTimeCutSig.
    void connect()
    {
        QObject::connect(page.get(), &widget_basic_playback::SendBackupByTimeCutSig, page.get(),
                         [this](QMap<QString, KvDownload_Cut> cuts, bool) { sent.push_back(cuts); });
    }
    // The page on screen, so that the time line paints the clip marks that
    // a drag grabs.
    void showPage()
    {
        page->resize(1600, 900);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
        page->timeControl()->repaint();
    }
    static QString shown() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    static void clearShown()
    {
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }

    QTemporaryDir folder;
    int dialogs = 0;
    int offered = 0;
    QList<QMap<QString, KvDownload_Cut>> sent;
};

TEST_F(PlaybackClip, second_press_offers_one_cut_per_checked_window)
{
    prepare();
    page->onBtnClipVideoClicked();
    ASSERT_TRUE(page->isClipMode());
    EXPECT_EQ(page->clipButton()->toolTip(), LoadStringFromID(221));
    EXPECT_EQ(page->timeControl()->cutStartText(), QStringLiteral("08:10:00"));
    page->timeControl()->getTimeItemWidget(1)->checkBox()->setChecked(true);
    page->timeControl()->getTimeItemWidget(2)->checkBox()->setChecked(true); // no recordings there
    page->onBtnClipVideoClicked();
    EXPECT_FALSE(page->isClipMode());
    EXPECT_EQ(page->clipButton()->toolTip(), LoadStringFromID(41));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(offered, 2);
    ASSERT_EQ(sent.count(), 1);
    const auto cuts = sent.at(0);
    ASSERT_EQ(cuts.size(), 2);
    for (const KvDownload_Cut &c : cuts) {
        EXPECT_EQ(kvplaybackbackup::toDateTime(c.begin), QDateTime(QDate(2024, 3, 5), QTime(8, 10, 0)));
        EXPECT_EQ(kvplaybackbackup::toDateTime(c.end), QDateTime(QDate(2024, 3, 5), QTime(8, 40, 0)));
        EXPECT_EQ(c.size, 500u); // half an hour of a 1000-byte hour
        EXPECT_EQ(c.channel, page->getVideoChannel(c.window));
    }
    EXPECT_FALSE(page->timeControl()->getCutStartTime().isValid());
}

TEST_F(PlaybackClip, an_end_before_the_start_is_swapped)
{
    prepare();
    showPage(); // the clip points take their columns from the laid-out ruler
    page->onBtnClipVideoClicked();
    page->timeControl()->repaint();
    Widget_Playback_TimeCtrl *ctrl = page->timeControl();
    // Drag the start point from 08:10 past the end (08:40) to 08:50.
    const auto send = [ctrl](QEvent::Type type, QPoint p) {
        QMouseEvent e(type, p, ctrl->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(ctrl, &e);
    };
    const int from = ctrl->clipStartPoint().x();
    const int to = ctrl->head()->ruler().timeToPos(QTime(8, 50, 0)) + kvTimeRuler::kOrigin;
    send(QEvent::MouseButtonPress, QPoint(from, 40));
    send(QEvent::MouseMove, QPoint(to, 40));
    send(QEvent::MouseButtonRelease, QPoint(to, 40));
    ASSERT_GT(ctrl->getCutStartTime(), ctrl->getCutEndTime());
    const QTime start = ctrl->getCutEndTime();
    const QTime end = ctrl->getCutStartTime();
    page->onBtnClipVideoClicked();
    ASSERT_EQ(sent.count(), 1);
    const auto cuts = sent.at(0);
    ASSERT_FALSE(cuts.isEmpty());
    EXPECT_EQ(kvplaybackbackup::toDateTime(cuts.first().begin).time(), start);
    EXPECT_EQ(kvplaybackbackup::toDateTime(cuts.first().end).time(), end);
}

TEST_F(PlaybackClip, refusals_keep_clip_mode_and_offer_nothing)
{
    struct Row {
        const char *name;
        bool single;
        int factoryType;
        bool equalTimes;
        int message;
    } rows[] = {
        {"other_vendor_among_several_windows", false, 3, false, 1060},
        {"other_vendor_single_window", true, 3, false, 1060},
        {"unknown_vendor_single_window", true, 5, false, 1060},
        {"equal_times_single_window", true, 6, true, 1069},
    };
    prepare();
    showPage();
    for (const Row &r : rows) {
        page->timeControl()->setSearchChlNum(r.single ? 0 : 1);
        page->timeControl()->setCurSelWnd(0);
        // At the day's last second the default clip starts and ends there.
        if (r.equalTimes)
            page->timeControl()->SetPointerPos(0, 23, 59, 59, false);
        else
            page->timeControl()->SetPointerPos(0, 8, 10, 0, false);
        page->onBtnClipVideoClicked();
        ASSERT_TRUE(page->isClipMode()) << r.name;
        page->timeControl()->getTimeItemWidget(1)->checkBox()->setChecked(true);
        if (r.equalTimes)
            ASSERT_EQ(page->timeControl()->getCutStartTime(), page->timeControl()->getCutEndTime()) << r.name;
        dev->m_factoryType = quint32(r.factoryType);
        clearShown();
        dialogs = 0;
        page->onBtnClipVideoClicked();
        EXPECT_EQ(shown(), LoadStringFromID(r.message)) << r.name;
        // Said of the devices refused: the other makers' devices of vendors
        // 1 and 2 are cut, so "only this product line" would be untrue.
        if (r.message == 1060)
            EXPECT_TRUE(shown().contains(QLatin1String("ONVIF cameras"))) << shown().toStdString();
        EXPECT_EQ(dialogs, 0) << r.name;
        EXPECT_TRUE(page->isClipMode()) << r.name;
        dev->m_factoryType = 6;
        page->resetVideoClipRespone();
        EXPECT_FALSE(page->isClipMode()) << r.name;
    }
}

// The backup page queues a cut with the password the operator gives: none
// when protection is not wanted or declined, the password when given, and
// none either when the password dialog is cancelled.
TEST_F(PlaybackPage, backup_page_queues_cuts_with_the_chosen_protection)
{
    struct Row {
        const char *name;
        bool encrypt;
        int question;        // result of the protection question
        const char *entered; // nullptr: the password dialog is cancelled
        int queued;
        const char *password;
        int dialogs;
    } rows[] = {
        {"open_format", false, ResultConfirmed, "secret12", 1, "", 0},
        {"protection_declined", true, ResultCancelled, "secret12", 1, "", 1},
        {"password_given", true, ResultConfirmed, "secret12", 1, "secret12", 2},
        {"password_cancelled", true, ResultConfirmed, nullptr, 1, "", 2},
    };
    for (const Row &r : rows) {
        kvPlayVideoBackupWidget backup;
        int dialogs = 0;
        kvwidgets::setDialogRunner([&](Dialog_Base *d) {
            ++dialogs;
            if (qobject_cast<Widget_ConfirmBox *>(d->contentWidget()))
                return r.question;
            auto *input = qobject_cast<kvinputpsdwidget *>(d->contentWidget());
            if (!input || !r.entered)
                return int(ResultCancelled);
            input->m_strPassword = QString::fromLatin1(r.entered);
            return int(ResultAccepted);
        });
        KvDownload_Cut cut;
        cut.channel = channels[0].get();
        cut.begin = kvplaybackbackup::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 40, 0)));
        cut.end = kvplaybackbackup::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 41, 0)));
        cut.size = 1000;
        KvBackupRecordFile file;
        file.begin = kvplaybackbackup::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 40, 0)));
        file.end = kvplaybackbackup::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(11, 0, 0)));
        file.size = 80000;
        cut.files << file;
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        backup.addRemoteBackupByTime({{QStringLiteral("/tmp/kv_backup_%1.mp4").arg(QLatin1String(r.name)), cut}},
                                     r.encrypt);
        kvwidgets::setDialogRunner(nullptr);
        EXPECT_EQ(dialogs, r.dialogs) << r.name;
        ASSERT_EQ(backup.model()->tasks().size(), r.queued) << r.name;
        EXPECT_EQ(backup.model()->tasks().first()->password, QLatin1String(r.password)) << r.name;
        backup.model()->DeleteRecord(false);
        settle();
    }
}

// Download by file: the selected window's record files are offered in the
// download-by-file dialog; an accepted choice reaches the backup signal with
// the window's channel and day session; a window without files says so.
TEST_F(PlaybackPage, download_button_offers_the_selected_window_files)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int offeredRows = -1;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        auto *content = qobject_cast<Widget_Playback_DownloadRecord_File *>(d->contentWidget());
        if (!content)
            return int(ResultCancelled);
        offeredRows = content->model()->rowCount();
        content->setDownloadPath(folder.path());
        content->headerCheckBox()->click();
        QSignalSpy done(content, SIGNAL(doneRequest(ResultType, QObject *)));
        content->downloadFile();
        return done.isEmpty() ? int(ResultCancelled) : int(ResultAccepted);
    });
    QList<QPair<kvChannelData *, int>> sent;
    QObject::connect(page.get(), &widget_basic_playback::SendBackupByFileSig, page.get(),
                     [&](kvChannelData *channel, QMap<QString, _recfile_info_t> files, void *, bool) {
                         sent.push_back({channel, files.size()});
                     });

    page->window(3)->setSelected(true);
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    page->onBtnDownloadClicked();
    EXPECT_EQ(Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(), LoadStringFromID(766));
    EXPECT_EQ(offeredRows, -1);

    searchBothChannels();
    page->window(0)->setSelected(true);
    page->onBtnDownloadClicked();
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(offeredRows, 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].first, page->getVideoChannel(0));
    EXPECT_EQ(sent[0].second, 1);
}

// The event record download dialog. Selection mode: one target per record,
// several of one channel all kept, the folder given back. Direct mode: the
// records transfer one after another; a failing status ends the run with its
// message and starts nothing after it; each transfer finishes once.
class EventDownload : public PlaybackPage {
protected:
    static recordInfo eventRecord(int index, const char *time, int bytes = 1048576)
    {
        recordInfo r;
        r.index = index;
        r.dateText = QStringLiteral("05/03/2024");
        r.startTimeText = QLatin1String(time);
        r.sizeBytes = bytes;
        r.localFilePath = QStringLiteral("/tmp/kv_event_%1.rf").arg(index);
        return r;
    }
    static void post(QObject *to, int type, const char *json)
    {
        QCoreApplication::sendEvent(to, std::make_unique<QDevDataEvent>(type, json, nullptr).get());
    }
    static QString shown() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    QTemporaryDir folder;
    devBase *savedConn = nullptr; // a session taken away by a case
};

TEST_F(EventDownload, selection_keeps_every_record_of_a_channel_and_gives_the_folder_back)
{
    ASSERT_TRUE(folder.isValid());
    KvEventDownloadWidget dialog;
    dialog.SetChanneInfo({channels[0].get(), channels[0].get(), channels[1].get()},
                         {eventRecord(1, "09:40:00"), eventRecord(2, "09:50:00", 900 * 1048576 - 2 * 1048576),
                          eventRecord(3, "10:00:00")});
    EXPECT_EQ(dialog.titleLabel()->text(), LoadStringFromID(2581) + QStringLiteral("... 0/3"));
    EXPECT_EQ(dialog.sizeLabel()->text(), QStringLiteral("900.00MB"));
    dialog.setTargetFolder(folder.path());
    dialog.mp4Radio()->setChecked(true);
    dialog.show();
    dialog.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_event_download.png"));
    QSignalSpy done(&dialog, SIGNAL(doneRequest(ResultType, QObject *)));
    dialog.btnDownLoadOk();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(dialog.m_selectRecordMap.values(channels[0].get()).size(), 2);
    EXPECT_EQ(dialog.m_selectRecordMap.values(channels[1].get()).size(), 1);
    for (const recordInfo &r : dialog.m_selectRecordMap)
        EXPECT_TRUE(r.targetPath.startsWith(folder.path()) && r.targetPath.endsWith(QStringLiteral(".mp4")))
            << r.targetPath.toStdString();
    EXPECT_FALSE(dialog.getEncry());
    EXPECT_TRUE(Model_ServiceLocator::getPlaybackVideoPath().isNull());
}

// The edition that withdraws the private format offers only MP4 here, as
// the other download dialogs do; the others offer RF and MP4.
TEST_F(EventDownload, the_edition_without_the_private_format_does_not_offer_rf)
{
    KvAppSettings *s = KvAppSettings::instance();
    QSettings *stored = KvAppSettingItemBase::settings();
    const QVariant savedType = stored->value(QStringLiteral("file/RecordType"));
    for (const bool edition : {false, true}) {
        SCOPED_TRACE(edition);
        s->hidePrivateFormatEdition = edition;
        stored->setValue(QStringLiteral("file/RecordType"), 2);
        KvEventDownloadWidget dialog;
        dialog.SetChanneInfo({channels[0].get()}, {eventRecord(1, "09:40:00")});
        dialog.show();
        EXPECT_EQ(dialog.rfRadio()->isHidden(), edition);
        EXPECT_FALSE(dialog.mp4Radio()->isHidden());
        EXPECT_TRUE(dialog.mp4Radio()->isChecked());
        dialog.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_event_download_%1.png")
                                                      .arg(edition ? QStringLiteral("no_rf") : QStringLiteral("rf")));
    }
    s->hidePrivateFormatEdition = false;
    if (savedType.isValid())
        stored->setValue(QStringLiteral("file/RecordType"), savedType);
    else
        stored->remove(QStringLiteral("file/RecordType"));
}

// The OK button closes the dialog once, also after the connections were
// made a second time.
TEST_F(EventDownload, ok_closes_once_and_a_second_connect_changes_nothing)
{
    ASSERT_TRUE(folder.isValid());
    KvEventDownloadWidget dialog;
    dialog.SetChanneInfo({channels[0].get()}, {eventRecord(1, "09:40:00")});
    dialog.setTargetFolder(folder.path());
    dialog.CreateConnect();
    QSignalSpy done(&dialog, SIGNAL(doneRequest(ResultType, QObject *)));
    dialog.okButton()->click();
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(dialog.m_selectRecordMap.size(), 1);
    // A folder picked in the chooser becomes the box's tool tip.
    const QString picked = folder.filePath(QStringLiteral("picked"));
    ASSERT_TRUE(QDir().mkpath(picked));
    KvFileComboBox::setFileChooser([&](QWidget *, const KvFileComboBox::Request &) { return picked; });
    QTest::mouseClick(dialog.folderBox(), Qt::LeftButton);
    KvFileComboBox::setFileChooser(nullptr);
    EXPECT_EQ(dialog.folderBox()->toolTip(), picked);
}

TEST_F(EventDownload, a_failing_status_ends_the_run)
{
    ASSERT_TRUE(folder.isValid());
    std::intptr_t next = 0x3000;
    FakeSdk::instance().script("kv_start_download_by_file", [&](FakeCall &) { return next++; });
    struct Row {
        const char *status;
        int message;
    // A storage error says that the file could not be written (its disk has
    // room here, and no file came of it to say how far it got).
    // A stream that did not open says so.
    } rows[] = {{"no file", 2601}, {"not enough bandwidth", 2938}, {"storage record file err", 4355},
                {"open stream failed", 4510}};
    for (const Row &r : rows) {
        const int before = int(FakeSdk::instance().callsOf("kv_start_download_by_file").size());
        KvEventDownloadWidget dialog;
        dialog.SetChanneInfo({channels[0].get(), channels[0].get(), channels[0].get()},
                             {eventRecord(1, "09:40:00"), eventRecord(2, "09:50:00"), eventRecord(3, "10:00:00")});
        dialog.setTargetFolder(folder.path());
        dialog.mp4Radio()->setChecked(true);
        QSignalSpy done(&dialog, SIGNAL(doneRequest(ResultType, QObject *)));
        dialog.downloadFile();
        ASSERT_TRUE(dialog.isTransferring()) << r.status;
        post(&dialog, kvevent::DownloadByFile, R"({"status":"download percent","percent":40})");
        EXPECT_EQ(dialog.progressBar()->value(), 40);
        post(&dialog, kvevent::DownloadByFile, R"({"status":"download ok"})");
        EXPECT_EQ(dialog.doneCount(), 0) << "download ok alone never finishes";
        post(&dialog, kvevent::DownloadByFile, R"({"status":"download close"})");
        EXPECT_EQ(dialog.doneCount(), 1);
        ASSERT_TRUE(dialog.isTransferring());
        post(&dialog, kvevent::DownloadByFile, (QByteArray(R"({"status":")") + r.status + "\"}").constData());
        EXPECT_FALSE(dialog.isTransferring()) << r.status;
        EXPECT_EQ(shown(), LoadStringFromID(r.message)) << r.status;
        EXPECT_EQ(done.count(), 0);
        EXPECT_EQ(int(FakeSdk::instance().callsOf("kv_start_download_by_file").size()) - before, 2) << r.status;
    }
}

// The device refuses a record with an answer the client does not know: the
// download goes on asking (the run waits for it), and the operator is told
// once that the device refused it; once the device sends it, the run goes on.
TEST_F(EventDownload, a_refusal_the_download_asks_again_after_is_told_once_and_the_run_waits)
{
    ASSERT_TRUE(folder.isValid());
    std::intptr_t next = 0x6000;
    FakeSdk::instance().script("kv_start_download_by_file", [&](FakeCall &) { return next++; });
    KvEventDownloadWidget dialog;
    dialog.SetChanneInfo({channels[0].get(), channels[0].get()}, {eventRecord(1, "09:40:00"), eventRecord(2, "09:50:00")});
    dialog.setTargetFolder(folder.path());
    dialog.mp4Radio()->setChecked(true);
    dialog.downloadFile();
    ASSERT_TRUE(dialog.isTransferring());
    const int stops = int(FakeSdk::instance().callsOf("kv_stop_download").size());
    const QByteArray refused = QByteArray(R"({"percent":0,"status":")") + KV_STATUS_DOWNLOAD_REFUSED + "\"}";
    post(&dialog, kvevent::DownloadByFile, refused.constData());
    EXPECT_TRUE(dialog.isTransferring());
    EXPECT_EQ(shown(), LoadStringFromID(4642));
    Msg()->popup()->textLabel()->clear();
    post(&dialog, kvevent::DownloadByFile, refused.constData());
    EXPECT_EQ(shown(), QString()) << "told once";
    EXPECT_EQ(int(FakeSdk::instance().callsOf("kv_stop_download").size()), stops) << "not stopped";
    post(&dialog, kvevent::DownloadByFile, R"({"status":"download close"})");
    EXPECT_EQ(dialog.doneCount(), 1);
    EXPECT_TRUE(dialog.isTransferring()) << "the next record";
}

// The record type setting picks the format button; the hidden AVI button of
// setting 1 keeps the private format. Above 900 MiB the size reads in GiB.
TEST_F(EventDownload, the_record_type_setting_picks_the_format_and_large_sizes_read_in_gigabytes)
{
    ASSERT_TRUE(folder.isValid());
    struct Row {
        int setting;
        const char *checked; // "" none
        const char *suffix;
    } rows[] = {{0, "RF", ".rf"}, {1, "AVI", ".rf"}, {2, "MP4", ".mp4"}, {3, "RF", ".rf"}, {7, "", ".rf"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.setting);
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), r.setting);
        KvEventDownloadWidget dialog;
        QString checked;
        for (QRadioButton *b : dialog.findChildren<QRadioButton *>())
            if (b->isChecked())
                checked = b->text();
        EXPECT_EQ(checked, QLatin1String(r.checked));
        dialog.SetChanneInfo({channels[0].get()}, {eventRecord(1, "09:40:00", 901 * 1048576)});
        EXPECT_EQ(dialog.sizeLabel()->text(), QStringLiteral("0.88GB"));
        dialog.setTargetFolder(folder.path());
        dialog.btnDownLoadOk();
        ASSERT_EQ(dialog.m_selectRecordMap.size(), 1);
        EXPECT_TRUE(dialog.m_selectRecordMap.first().targetPath.endsWith(QLatin1String(r.suffix)))
            << dialog.m_selectRecordMap.first().targetPath.toStdString();
        EXPECT_EQ(dialog.getEncry(), QLatin1String(r.suffix) == QLatin1String(".rf"));
    }
    KvAppSettingItemBase::settings()->remove(QStringLiteral("file/RecordType"));
}

// A direct run says why it cannot start, stops silently at a record whose
// time does not read, and ends on the last record with its path and the
// dialog accepted.
TEST_F(EventDownload, a_direct_run_needs_records_a_folder_and_a_session_and_ends_with_the_last_file)
{
    ASSERT_TRUE(folder.isValid());
    std::intptr_t next = 0x5000;
    FakeSdk::instance().script("kv_start_download_by_file", [&](FakeCall &) { return next++; });
    auto starts = [] { return int(FakeSdk::instance().callsOf("kv_start_download_by_file").size()); };
    struct Row {
        const char *name;
        std::function<void(KvEventDownloadWidget &)> arrange;
        int message;
    } rows[] = {
        {"no records", [](KvEventDownloadWidget &d) { d.SetChanneInfo({}, {}); }, 905},
        {"missing folder",
         [this](KvEventDownloadWidget &d) { d.setTargetFolder(folder.filePath(QStringLiteral("gone"))); }, 1058},
        {"no session", [this](KvEventDownloadWidget &) { savedConn = std::exchange(dev->m_conn, nullptr); }, 1720},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const int before = starts();
        KvEventDownloadWidget dialog;
        dialog.SetChanneInfo({channels[0].get()}, {eventRecord(1, "09:40:00")});
        dialog.setTargetFolder(folder.path());
        dialog.mp4Radio()->setChecked(true);
        r.arrange(dialog);
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        dialog.downloadFile();
        EXPECT_EQ(shown(), LoadStringFromID(r.message));
        EXPECT_FALSE(dialog.isTransferring());
        EXPECT_EQ(starts(), before);
        if (savedConn)
            dev->m_conn = std::exchange(savedConn, nullptr);
    }

    // The second record's time does not read: the run stops there silently.
    {
        KvEventDownloadWidget dialog;
        dialog.SetChanneInfo({channels[0].get(), channels[0].get()},
                             {eventRecord(1, "09:40:00"), eventRecord(2, "9h50")});
        dialog.setTargetFolder(folder.path());
        dialog.mp4Radio()->setChecked(true);
        QSignalSpy done(&dialog, SIGNAL(doneRequest(ResultType, QObject *)));
        dialog.downloadFile();
        ASSERT_TRUE(dialog.isTransferring());
        const int before = starts();
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        post(&dialog, kvevent::DownloadByFile, R"({"status":"file net end"})");
        EXPECT_EQ(dialog.doneCount(), 1);
        EXPECT_FALSE(dialog.isTransferring());
        EXPECT_EQ(starts(), before);
        EXPECT_EQ(shown(), QString());
        EXPECT_EQ(done.count(), 0);
        // On OK the record still gets a target of its own.
        dialog.btnDownLoadOk();
        ASSERT_EQ(dialog.m_selectRecordMap.size(), 2);
        for (const recordInfo &r : dialog.m_selectRecordMap)
            EXPECT_TRUE(r.targetPath.endsWith(QLatin1String(".mp4"))) << r.targetPath.toStdString();
    }
    // One record: its end shows the file's path and accepts the dialog.
    {
        KvEventDownloadWidget dialog;
        dialog.SetChanneInfo({channels[1].get()}, {eventRecord(4, "10:10:00")});
        dialog.setTargetFolder(folder.path());
        dialog.mp4Radio()->setChecked(true);
        QSignalSpy done(&dialog, SIGNAL(doneRequest(ResultType, QObject *)));
        dialog.downloadFile();
        ASSERT_TRUE(dialog.isTransferring());
        const QJsonObject asked = QJsonDocument::fromJson(QByteArray::fromStdString(
                                      FakeSdk::instance().callsOf("kv_start_download_by_file").back().texts.at(0)))
                                      .object();
        EXPECT_EQ(asked.value("index").toInt(), 4);
        EXPECT_FALSE(asked.contains("password"));
        // The format is the one of the last OK: none here, so the private one.
        const QString file = asked.value("file name").toString();
        EXPECT_TRUE(file.startsWith(folder.path()) && file.endsWith(QLatin1String(".rf"))) << file.toStdString();
        post(&dialog, kvevent::DownloadByFile, R"({"status":"download close"})");
        EXPECT_EQ(done.count(), 1);
        EXPECT_TRUE(shown().contains(file)) << shown().toStdString();
        EXPECT_EQ(dialog.titleLabel()->text(), LoadStringFromID(2581) + QStringLiteral("... 1/1"));
    }
}

TEST_F(EventDownload, a_local_conversion_finishes_once_and_a_late_callback_is_dropped)
{
    ASSERT_TRUE(folder.isValid());
    void *token = nullptr;
    FakeSdk::instance().script("kv_start_convert_file", [&](FakeCall &call) {
        token = call.pointers.back();
        return std::intptr_t(0x4000);
    });
    {
        KvEventDownloadWidget dialog;
        dialog.m_bRemoteRecord = false;
        dialog.SetChanneInfo({channels[0].get(), channels[0].get()},
                             {eventRecord(1, "09:40:00"), eventRecord(2, "09:50:00")});
        dialog.setTargetFolder(folder.path());
        dialog.mp4Radio()->setChecked(true);
        QSignalSpy done(&dialog, SIGNAL(doneRequest(ResultType, QObject *)));
        dialog.downloadFile();
        ASSERT_TRUE(dialog.isTransferring());
        ASSERT_NE(token, nullptr);
        // Both reports of the end of the first file arrive through the callback.
        KvEventDownloadWidget::convertProgressCallback(R"({"progress":100})", token);
        KvEventDownloadWidget::convertProgressCallback("{}", token);
        ASSERT_TRUE(kvtest::waitUntil([&] {
            QCoreApplication::processEvents();
            return dialog.doneCount() >= 1;
        }, 5000));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(dialog.doneCount(), 1) << "one file, one finish";
        EXPECT_EQ(done.count(), 0) << "the second file is still to come";
        EXPECT_TRUE(dialog.isTransferring());
    }
    // The dialog is gone: its callback posts nothing anywhere.
    KvEventDownloadWidget::convertProgressCallback("{}", token);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A backup of the span marked on the backup page's ruler: a span that is not
// ascending opens nothing; the clip dialog narrows each row to its
// recording and the pieces are queued, the dialog's folder given back.
TEST_F(PlaybackPage, backup_of_the_marked_span_queues_the_rows_with_records)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    kvPlayVideoBackupWidget backup;
    backup.timeControl()->setCurSelectdate(QDate(2024, 3, 5));
    backup.setSearchSpan(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    _KvDownloadInfo row;
    row.channel = channels[0].get();
    _FileDownLoad_info_t file;
    file.begin = QDateTime(QDate(2024, 3, 5), QTime(9, 40, 0));
    file.end = QDateTime(QDate(2024, 3, 5), QTime(11, 0, 0));
    file.size = 80 * 60 * 1000;
    file.color = 0xffffff00;
    row.files << file;
    backup.timeControl()->AddRecordInfoList(0, row);

    int dialogs = 0;
    double offered = 0.0;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        ++dialogs;
        auto *content = qobject_cast<kvCutBackupRecordWidget *>(d->contentWidget());
        if (!content)
            return int(ResultCancelled);
        content->setDownloadPath(folder.path());
        content->mp4Radio()->setChecked(true);
        offered = content->InitDownloadWnd();
        QSignalSpy done(content, SIGNAL(doneRequest(ResultType, QObject *)));
        content->downloadFile();
        return done.isEmpty() ? int(ResultCancelled) : int(ResultAccepted);
    });
    // Not ascending: message 473, no dialog.
    backup.startDownloadTime()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
    backup.endDownloadTime()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
    backup.DownloadSelectRecord();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(), LoadStringFromID(473));

    backup.startDownloadTime()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0)));
    backup.endDownloadTime()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 50, 0)));
    backup.DownloadSelectRecord();
    kvwidgets::setDialogRunner(nullptr);
    backup.resize(1400, 600);
    backup.show();
    backup.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_backup_page.png"));
    EXPECT_EQ(dialogs, 1);
    EXPECT_NEAR(offered, 10 * 60 * 1000 / 1048576.0, 1e-6);
    ASSERT_EQ(backup.model()->tasks().size(), 1);
    const _BackupRecord_info_t *task = backup.model()->tasks().first();
    EXPECT_TRUE(task->fileName.startsWith(folder.path())) << task->fileName.toStdString();
    EXPECT_TRUE(task->fileName.endsWith(QStringLiteral(".mp4")));
    EXPECT_TRUE(Model_ServiceLocator::getPlaybackVideoPath().isNull());
    backup.model()->DeleteRecord(false);
    settle();
}

// The backup page's record search over the same fake: its own span and
// channels, rows of the ruler per channel, refused channels listed.
class BackupSearch : public PlaybackPage {
protected:
    void SetUp() override
    {
        PlaybackPage::SetUp();
        backup = std::make_unique<kvPlayVideoBackupWidget>();
        backup->setCheckedChannelSource([this] {
            QList<kvChannelData *> out;
            for (auto &c : channels)
                out << c.get();
            return out;
        });
        backup->dateStart()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
        backup->dateEnd()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)));
    }
    void TearDown() override
    {
        backup.reset();
        PlaybackPage::TearDown();
    }
    void searchAndWait()
    {
        backup->searchRecFilesByDay();
        ASSERT_TRUE(kvtest::waitUntil([&] { return backup->outstandingSearches() == 0; }, 5000));
    }
    std::unique_ptr<kvPlayVideoBackupWidget> backup;
};

TEST_F(BackupSearch, day_answers_fill_one_clipped_row_per_channel)
{
    answerDays([](quint64 channel) {
        if (channel != 40)
            return QList<QByteArray>{};
        return QList<QByteArray>{item("2024-03-05 09:00:00 - 2024-03-05 11:00:00", 1, {0}, 0xfedcba9876543210ull),
                                 item("2024-03-05 11:30:00 - 2024-03-05 11:40:00", 1, {0}),
                                 item("2024-03-05 08:00:00 - 2024-03-05 10:00:00", 1, {0}), // ends at the begin
                                 item("garbage", 1, {0})};
    });
    QSignalSpy started(backup.get(), SIGNAL(BackupStartDialog()));
    QSignalSpy ended(backup.get(), SIGNAL(BackupEndDialog()));
    backup->searchRecFilesByDay();
    EXPECT_FALSE(backup->searchButton()->isEnabled());
    ASSERT_TRUE(kvtest::waitUntil([&] { return backup->outstandingSearches() == 0; }, 5000));
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(ended.size(), 1);
    EXPECT_TRUE(backup->searchButton()->isEnabled());
    const QJsonObject request = lastRequest("kv_search_record_by_day");
    EXPECT_EQ(request.value("begin time").toString(), QStringLiteral("2024-03-05 10:00:00"));
    EXPECT_EQ(request.value("end time").toString(), QStringLiteral("2024-03-05 12:00:00"));

    const QList<_KvDownloadInfo> rows = backup->timeControl()->getAllRecordList();
    ASSERT_EQ(rows.size(), 1); // channel 71 found nothing
    EXPECT_EQ(rows[0].channel, channels[0].get());
    EXPECT_EQ(rows[0].unionFlag, 2);
    ASSERT_EQ(rows[0].files.size(), 2);
    EXPECT_EQ(rows[0].files[0].begin, QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
    EXPECT_EQ(rows[0].files[0].end, QDateTime(QDate(2024, 3, 5), QTime(11, 0, 0)));
    EXPECT_EQ(rows[0].files[0].size, 500u);
    EXPECT_EQ(rows[0].files[1].size, 1000u);
    EXPECT_NE(rows[0].files[0].color, 0u);
    // The ruler turns to the day of the records.
    EXPECT_EQ(backup->timeControl()->ruler()->getCurDate(), QDate(2024, 3, 5));
}

// "record type arr" decides the colour instead of the type whenever the
// answer has it: "nor" alone is normal green over an alarm type, and a list
// of names none of which is known gives the invalid colour, not the type's.
TEST_F(BackupSearch, the_record_type_names_decide_the_colour_instead_of_the_type)
{
    auto named = [](const char *time, int type, const char *names) {
        QByteArray text = item(time, type, {0});
        text.chop(1);
        return text + ",\"record type arr\":" + names + "}";
    };
    answerDays([&](quint64 channel) {
        if (channel != 40)
            return QList<QByteArray>{};
        return QList<QByteArray>{named("2024-03-05 10:00:00 - 2024-03-05 10:10:00", 8, R"(["nor"])"),
                                 named("2024-03-05 10:20:00 - 2024-03-05 10:30:00", 4, R"(["xyz"])"),
                                 item("2024-03-05 10:40:00 - 2024-03-05 10:50:00", 4, {0})};
    });
    searchAndWait();
    const QList<_KvDownloadInfo> rows = backup->timeControl()->getAllRecordList();
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows[0].files.size(), 3);
    EXPECT_EQ(rows[0].files[0].color, QColor(0, 128, 0).rgba());
    EXPECT_EQ(rows[0].files[1].color, QColor().rgba());
    EXPECT_EQ(rows[0].files[2].color, QColor(255, 255, 0).rgba());
    unsigned int ext[4] = {4, 0, 0, 0};
    EXPECT_EQ(kvPlayVideoBackupWidget::getRecordFileFillColor(1, ext), QColor(0, 180, 255));
    EXPECT_EQ(kvPlayVideoBackupWidget::getRecordFileFillColorString(QStringLiteral(R"(["nor","md"])")),
              QColor(255, 255, 0));
    EXPECT_FALSE(kvPlayVideoBackupWidget::getRecordFileFillColorString(QString()).isValid());
    // The ruler as the operator sees it: green, the unknown names' span
    // (black, as an invalid colour paints), yellow.
    backup->resize(1280, 800);
    backup->show();
    QCoreApplication::processEvents();
    backup->timeControl()->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_backup_ruler_named_records.png"));
}

TEST_F(BackupSearch, refused_channels_are_listed_and_the_ruler_stays_empty)
{
    answerDays([](quint64 channel) {
        if (channel == 40)
            return QList<QByteArray>{item("2024-03-05 10:00:00 - 2024-03-05 11:00:00", 1, {0})};
        return QList<QByteArray>{R"({"status":"no authority"})"};
    });
    searchAndWait();
    EXPECT_TRUE(backup->timeControl()->getAllRecordList().isEmpty());
    EXPECT_EQ(backup->noAuthorityText(), QStringLiteral("CH71,") + LoadStringFromID(180));
}

TEST_F(BackupSearch, refusals_search_nothing_and_leave_the_button_enabled)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        int message;
    };
    const Case cases[] = {
        {"no channel", [this] { backup->setCheckedChannelSource([] { return QList<kvChannelData *>{}; }); },
         1115},
        {"offline device", [this] { dev->m_connectStatus = 0; }, 1720},
        {"span not ascending",
         [this] { backup->dateEnd()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0))); }, 473},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.arrange();
        QSignalSpy started(backup.get(), SIGNAL(BackupStartDialog()));
        backup->searchRecFilesByDay();
        EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), 0);
        EXPECT_TRUE(started.isEmpty());
        EXPECT_TRUE(backup->searchButton()->isEnabled());
        EXPECT_EQ(Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(), LoadStringFromID(c.message));
    }
}

// The search pass ends at its end markers or at the host's time-out with
// what has arrived; neither an empty day nor a time-out puts up a message.
TEST_F(BackupSearch, an_empty_day_and_the_time_out_end_the_search_with_what_arrived_and_no_message)
{
    enum Answer { Silent, EndOnly, RecordAndEnd };
    struct Case {
        const char *name;
        Answer channel40;
        Answer channel71;
        int rows;
    };
    const Case cases[] = {
        {"nothing found by either channel", EndOnly, EndOnly, 0},
        {"one channel never answers: the time-out", RecordAndEnd, Silent, 1},
        {"no channel answers: the time-out", Silent, Silent, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        FakeSdk::instance().script("kv_search_record_by_day", [c](FakeCall &call) {
            const QJsonObject request = QJsonDocument::fromJson(QByteArray(call.texts.at(0).c_str())).object();
            auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
            void *user = call.pointers.at(2);
            const Answer answer = request.value(QStringLiteral("channel")).toDouble() == 40 ? c.channel40 : c.channel71;
            if (answer == RecordAndEnd)
                cb(item("2024-03-05 10:00:00 - 2024-03-05 11:00:00", 1, {0}).constData(), user);
            if (answer != Silent)
                cb("{}", user);
            return std::intptr_t(0x2000);
        });
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        QSignalSpy ended(backup.get(), SIGNAL(BackupEndDialog()));
        backup->searchRecFilesByDay();
        QCoreApplication::sendPostedEvents();
        if (c.channel40 == Silent || c.channel71 == Silent) {
            EXPECT_EQ(backup->outstandingSearches(), 2) << "a channel has not answered";
            EXPECT_TRUE(ended.isEmpty());
            backup->searchTimeOut();
        }
        EXPECT_EQ(ended.size(), 1);
        EXPECT_EQ(backup->outstandingSearches(), 0);
        EXPECT_TRUE(backup->searchButton()->isEnabled());
        const QList<_KvDownloadInfo> rows = backup->timeControl()->getAllRecordList();
        ASSERT_EQ(rows.size(), c.rows);
        if (c.rows == 1) {
            EXPECT_EQ(rows[0].channel, channels[0].get());
            ASSERT_EQ(rows[0].files.size(), 1);
            EXPECT_EQ(rows[0].files[0].begin, QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
        }
        EXPECT_EQ(Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(), QString());
    }
}

TEST_F(BackupSearch, a_new_search_stops_the_pending_one_and_the_time_out_ends_a_search)
{
    FakeSdk::instance().script("kv_search_record_by_day", [](FakeCall &) { return std::intptr_t(0x3000); });
    backup->searchRecFilesByDay();
    EXPECT_EQ(backup->outstandingSearches(), 2);
    backup->searchRecFilesByDay();
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_search_record"), 2);
    EXPECT_EQ(backup->outstandingSearches(), 2);
    EXPECT_FALSE(backup->searchButton()->isEnabled());
    QSignalSpy ended(backup.get(), SIGNAL(BackupEndDialog()));
    backup->searchTimeOut();
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(backup->outstandingSearches(), 0);
    EXPECT_TRUE(backup->searchButton()->isEnabled());
}

// A search whose channels are unchecked while it runs is still stopped on
// its device when the search ends: the session leaves the registry.
TEST_F(BackupSearch, a_search_whose_channels_were_unchecked_is_still_stopped)
{
    FakeSdk::instance().script("kv_search_record_by_day", [](FakeCall &) { return std::intptr_t(0x3000); });
    backup->searchRecFilesByDay();
    ASSERT_EQ(backup->outstandingSearches(), 2);
    backup->setCheckedChannelSource([] { return QList<kvChannelData *>{}; });
    backup->searchTimeOut();
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_search_record"), 2);
    EXPECT_EQ(backup->outstandingSearches(), 0);
}

// Answers already on their way when the channels are unchecked still fill
// the channel's ruler row: the row's channel is the device's own.
TEST_F(BackupSearch, answers_of_a_channel_unchecked_meanwhile_still_fill_its_row)
{
    answerDays([](quint64 channel) {
        return channel == 40 ? QList<QByteArray>{item("2024-03-05 10:00:00 - 2024-03-05 11:00:00", 1, {0})}
                             : QList<QByteArray>{};
    });
    backup->searchRecFilesByDay(); // the answers are queued as events
    backup->setCheckedChannelSource([] { return QList<kvChannelData *>{}; });
    ASSERT_TRUE(kvtest::waitUntil([&] { return backup->outstandingSearches() == 0; }, 5000));
    const QList<_KvDownloadInfo> rows = backup->timeControl()->getAllRecordList();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].channel, channels[0].get());
    ASSERT_EQ(rows[0].files.size(), 1);
}

// The search pane's options row is a label and a filter button; both
// buttons take the table-button look with their pictures. The hidden path
// button opens the storage settings the application installs.
TEST_F(BackupSearch, search_pane_buttons_and_the_hidden_storage_settings_button)
{
    EXPECT_EQ(backup->searchConfigLabel()->text(), LoadStringFromID(763));
    for (QPushButton *b : {backup->searchConfigButton(), backup->searchButton()}) {
        EXPECT_EQ(b->objectName(), QStringLiteral("tablebtn"));
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_EQ(b->iconSize(), QSize(20, 20));
        EXPECT_GE(b->minimumHeight(), 35);
    }
    EXPECT_TRUE(backup->searchConfigButton()->text().isEmpty());
    EXPECT_EQ(backup->searchButton()->text(), LoadStringFromID(475));
    // In the client's style the two buttons read as the page's table buttons.
    pbdates::applyClientStyleSheet();
    backup->resize(1243, 765);
    backup->show();
    QCoreApplication::processEvents();
    backup->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_backup_search_pane_themed.png"));
    qApp->setStyleSheet(QString());
    // The options button still opens the option panel.
    backup->searchConfigButton()->click();
    EXPECT_TRUE(backup->searchOption()->isVisible());
    backup->searchOption()->hide();

    int opened = 0;
    kvPlayVideoBackupWidget::setStorageSettingsOpener([&] { ++opened; });
    EXPECT_FALSE(backup->pathButton()->isVisibleTo(backup.get()));
    EXPECT_EQ(backup->pathButton()->text(), LoadStringFromID(2864));
    backup->pathButton()->click();
    EXPECT_EQ(opened, 1);
    kvPlayVideoBackupWidget::setStorageSettingsOpener(nullptr);
    backup->OpenSystemConfig(); // without an opener nothing happens
    EXPECT_EQ(opened, 1);
}

// The ruler takes the whole width of the task table; the backup button sits
// in its own row under it, at the right end, beside the hidden span edits
// and their labels.
TEST_F(BackupSearch, the_backup_button_sits_in_a_row_under_the_ruler_at_its_right_end)
{
    pbdates::applyClientStyleSheet();
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        backup->resize(size);
        backup->show();
        QCoreApplication::processEvents();
        QWidget *ruler = backup->timeControl();
        QPushButton *button = backup->backupButton();
        const QRect rulerRect(ruler->mapTo(backup.get(), QPoint(0, 0)), ruler->size());
        const QRect buttonRect(button->mapTo(backup.get(), QPoint(0, 0)), button->size());
        const QRect tableRect(backup->table()->mapTo(backup.get(), QPoint(0, 0)), backup->table()->size());
        EXPECT_TRUE(button->isVisible());
        EXPECT_GE(buttonRect.top(), rulerRect.bottom()) << "under the ruler";
        EXPECT_LE(buttonRect.bottom(), tableRect.top()) << "above the task table";
        EXPECT_EQ(rulerRect.left(), tableRect.left());
        EXPECT_EQ(rulerRect.right(), tableRect.right()) << "the ruler is as wide as the table";
        EXPECT_GT(buttonRect.left(), rulerRect.center().x()) << "at the right end";
        EXPECT_LE(buttonRect.right(), rulerRect.right());
        EXPECT_GE(buttonRect.right(), rulerRect.right() - 8);
        backup->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_backup_page_%1x%2.png")
                                                       .arg(size.width())
                                                       .arg(size.height()));
    }
    qApp->setStyleSheet(QString());
    const struct {
        const char *name;
        int text;
    } labels[] = {{"m_startTimeLab", 264}, {"m_endtimeLab", 77}};
    for (const auto &l : labels) {
        auto *label = backup->findChild<QLabel *>(QLatin1String(l.name));
        ASSERT_NE(label, nullptr) << l.name;
        EXPECT_EQ(label->text(), LoadStringFromID(l.text));
        EXPECT_FALSE(label->isVisibleTo(backup.get()));
    }
    EXPECT_FALSE(backup->startDownloadTime()->isVisibleTo(backup.get()));
    EXPECT_FALSE(backup->endDownloadTime()->isVisibleTo(backup.get()));
}

// The hidden calendar turns to the record day of a past month and marks
// it; its change of month marks the record days of the last search again.
TEST_F(BackupSearch, a_month_change_of_the_calendar_marks_the_record_days_again)
{
    answerDays([](quint64) { return QList<QByteArray>{item("2024-03-05 10:00:00 - 2024-03-05 11:00:00", 1, {0})}; });
    searchAndWait();
    EXPECT_EQ(backup->calendar()->getSelectDate(), QDate(2024, 3, 5));
    ASSERT_TRUE(backup->calendar()->curDateHasRecord());
    backup->calendar()->clearAllRecordFlag();
    ASSERT_FALSE(backup->calendar()->curMonthHasRecord());
    emit backup->calendar()->monthChanged(QDate(2024, 3, 1));
    EXPECT_TRUE(backup->calendar()->curMonthHasRecord());
}

TEST_F(BackupSearch, month_search_asks_every_channel_and_marks_the_answered_days)
{
    FakeSdk::instance().script("kv_search_record_by_month", [](FakeCall &call) {
        auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
        void *user = call.pointers.at(2);
        cb(R"({"day":5})", user);
        cb(R"({"day":31})", user); // not a day of April
        cb("{}", user);
        return std::intptr_t(0x4000);
    });
    backup->searchRecFilesByMonth(QDate(2024, 4, 1));
    ASSERT_TRUE(kvtest::waitUntil([&] { return backup->outstandingSearches() == 0; }, 5000));
    const QJsonObject request = lastRequest("kv_search_record_by_month");
    EXPECT_EQ(request.value("channel").toString(), QStringLiteral("40 70"));
    EXPECT_EQ(request.value("time").toString(), QStringLiteral("2024-04"));
    EXPECT_TRUE(backup->searchButton()->isEnabled());
}

TEST_F(BackupSearch, device_login_boxes_choose_at_most_four_channels)
{
    dev->m_channelNum = 6;
    for (int i = 2; i < 6; ++i) {
        auto ch = std::make_unique<kvChannelData>();
        ch->setID(quint64(101 + i));
        ch->setDeviceID(1);
        ch->setNO(quint64(i));
        dev->m_channels << ch.get();
        channels.push_back(std::move(ch));
    }
    backup->setCheckedChannelSource(nullptr);
    backup->addDevLoginChannels(dev.get());
    ASSERT_EQ(backup->channelBoxes().size(), 6);
    EXPECT_EQ(backup->channelBoxes()[1]->text(), QStringLiteral("camera 2"));
    for (int i = 0; i < 5; ++i)
        backup->channelBoxes()[i]->click();
    EXPECT_FALSE(backup->channelBoxes()[4]->isChecked());
    EXPECT_EQ(channels[0]->checkState(kvTree::BackupPlaybackRole), 2);
    EXPECT_EQ(channels[4]->checkState(kvTree::BackupPlaybackRole), 0);
    EXPECT_EQ(Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(), LoadStringFromID(282));
    EXPECT_EQ(backup->getDevLoginCkChannel().size(), 4);
    backup->channelBoxes()[0]->click();
    EXPECT_EQ(channels[0]->checkState(kvTree::BackupPlaybackRole), 0);
    backup->resize(1243, 765);
    backup->show();
    backup->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_backup_search_pane.png"));
}

// Watches the client's one waiting window: counts its showings, notes what
// holds while it shows and runs `whileShown` from inside its wait.
class WaitWatch : public QObject {
public:
    explicit WaitWatch(std::function<void()> whileShown) : m_whileShown(std::move(whileShown))
    {
        Model_ServiceLocator::getWaitingDialog()->window()->installEventFilter(this);
    }
    ~WaitWatch() override { Model_ServiceLocator::getWaitingDialog()->window()->removeEventFilter(this); }
    int shown = 0;
    QPoint centre;
    // Runs as the window shows, before anything that its wait lets in.
    std::function<void()> atShow;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            ++shown;
            centre = static_cast<QWidget *>(watched)->geometry().center();
            if (atShow)
                atShow();
            QTimer::singleShot(0, this, [this] {
                if (m_whileShown)
                    m_whileShown();
                // Never left waiting: a page that did not answer ends the wait here.
                Model_ServiceLocator::getWaitingDialog()->stopWaitForDialg();
            });
        }
        return false;
    }

private:
    std::function<void()> m_whileShown;
};

TEST_F(BackupSearch, the_playback_tab_shows_the_waiting_dialog_until_a_backup_search_ends)
{
    Widget_Playback tab;
    kvPlayVideoBackupWidget *page = tab.backupPage();
    page->setCheckedChannelSource([this] { return QList<kvChannelData *>{channels[0].get()}; });
    page->dateStart()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
    page->dateEnd()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)));
    FakeSdk::instance().script("kv_search_record_by_day", [](FakeCall &) { return std::intptr_t(0x3000); });
    bool timing = false;
    WaitWatch watch([&] {
        timing = tab.isSearchTimerActive();
        page->searchTimeOut();
    });
    page->searchRecFilesByDay(); // returns when the waiting dialog closes
    EXPECT_EQ(watch.shown, 1);
    EXPECT_TRUE(timing);
    EXPECT_FALSE(tab.isSearchTimerActive());
    EXPECT_FALSE(Model_ServiceLocator::getWaitingDialog()->window()->isVisible());
    EXPECT_EQ(page->outstandingSearches(), 0);
}

// A channel dropped on a window of the tab's basic page: a wait shows only
// while a search of the drop is out, so a month or day search that cannot
// go out never leaves the modal wait up for its time-out.
TEST_F(PlaybackPage, a_drop_waits_only_for_searches_that_went_out)
{
    struct Row {
        const char *name;
        bool monthGoesOut;
        bool dayGoesOut;
        int waits;
    };
    const Row rows[] = {{"both refused", false, false, 0},
                        {"month refused", false, true, 1},
                        {"day refused", true, false, 1},
                        {"both out", true, true, 2}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        FakeSdk::instance().reset();
        Widget_Playback tab;
        widget_basic_playback *basic = tab.basicPage();
        basic->setCheckedChannelSource([this] { return QList<kvChannelData *>{channels[0].get()}; });
        basic->calendar()->setSelectDate(QDate(2024, 3, 5));
        const bool monthGoesOut = r.monthGoesOut;
        FakeSdk::instance().script("kv_search_record_by_month", [monthGoesOut](FakeCall &call) {
            if (!monthGoesOut)
                return std::intptr_t(0);
            reinterpret_cast<kv_status_callback>(call.pointers.at(1))("{}", call.pointers.at(2));
            return std::intptr_t(0x4000);
        });
        if (r.dayGoesOut)
            answerDays([](quint64) { return QList<QByteArray>{item("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, {0})}; });
        else
            FakeSdk::instance().script("kv_search_record_by_day", [](FakeCall &) { return std::intptr_t(0); });
        QList<int> outstanding;
        WaitWatch watch(nullptr);
        watch.atShow = [&] { outstanding << basic->outstandingSearches(); };
        Widget_Playback_Video *target = basic->window(2);
        emit target->searhRequest(channels[0].get(), target, false);
        ASSERT_TRUE(kvtest::waitUntil([&] { return basic->outstandingSearches() == 0; }, 5000));
        EXPECT_EQ(watch.shown, r.waits);
        for (int n : outstanding)
            EXPECT_GT(n, 0);
        EXPECT_FALSE(tab.isSearchTimerActive());
        EXPECT_FALSE(Model_ServiceLocator::getWaitingDialog()->window()->isVisible());
        EXPECT_EQ(target->isPlaying(), r.dayGoesOut);
        basic->stopAll();
    }
}

// The playback tab as the main window holds it.
class PlaybackTab : public PlaybackPage {
protected:
    struct LoginType {
        int before = Model_ServiceLocator::kv_nLoginType;
        ~LoginType() { Model_ServiceLocator::kv_nLoginType = before; }
    } restore;
    static QStringList titles(const Widget_Playback &tab)
    {
        QStringList out;
        for (int i = 0; i < tab.tabWidget()->count(); ++i)
            out << tab.tabWidget()->tabText(i);
        return out;
    }
};

// The tab page fills its background with the grey of the edition's colour
// scheme, else the light default.
TEST_F(PlaybackTab, the_page_background_follows_the_colour_scheme)
{
    KvAppSettings *s = KvAppSettings::instance();
    struct Row {
        bool KvAppSettings::*scheme;
        QRgb colour;
    };
    const Row rows[] = {{nullptr, qRgb(245, 247, 248)},
                        {&KvAppSettings::greySchemeEdition, qRgb(119, 119, 119)},
                        {&KvAppSettings::silverSchemeEdition, qRgb(185, 185, 185)},
                        {&KvAppSettings::graphiteSchemeEdition, qRgb(73, 73, 73)},
                        {&KvAppSettings::darkSchemeEdition, qRgb(83, 83, 83)}};
    for (const Row &r : rows) {
        if (r.scheme)
            s->*r.scheme = true;
        Widget_Playback tab;
        EXPECT_TRUE(tab.autoFillBackground());
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            EXPECT_EQ(tab.palette().color(g, QPalette::Window), QColor::fromRgb(r.colour)) << qRed(r.colour);
        if (r.scheme)
            s->*r.scheme = false;
    }
}

TEST_F(PlaybackTab, device_login_offers_basic_smart_and_backup_only)
{
    Model_ServiceLocator::kv_nLoginType = 1;
    Widget_Playback direct;
    EXPECT_EQ(titles(direct), (QStringList{LoadStringFromID(2361), LoadStringFromID(2362), LoadStringFromID(757)}));
    EXPECT_TRUE(direct.tabWidget()->widget(2)->isAncestorOf(direct.backupPage()));
    EXPECT_EQ(direct.tagPage(), nullptr);
    EXPECT_EQ(direct.eventPage(), nullptr);
    EXPECT_EQ(direct.imagePage(), nullptr);
    // Index 2 is the backup tab there: its time-out is the backup page's.
    direct.tabWidget()->setCurrentIndex(2);
    QSignalSpy ended(direct.backupPage(), &kvPlayVideoBackupWidget::BackupEndDialog);
    ASSERT_TRUE(QMetaObject::invokeMethod(&direct, "searchTimeOut"));
    EXPECT_EQ(ended.count(), 1);

    Model_ServiceLocator::kv_nLoginType = 0;
    Widget_Playback full;
    EXPECT_EQ(titles(full), (QStringList{LoadStringFromID(2361), LoadStringFromID(2362), LoadStringFromID(2363),
                                         LoadStringFromID(2364), LoadStringFromID(79), LoadStringFromID(757)}));
    EXPECT_EQ(full.tabWidget()->currentIndex(), 0);
    // A time-out on the picture tab runs no page's action.
    full.tabWidget()->setCurrentIndex(2);
    QSignalSpy untouched(full.backupPage(), &kvPlayVideoBackupWidget::BackupEndDialog);
    ASSERT_TRUE(QMetaObject::invokeMethod(&full, "searchTimeOut"));
    EXPECT_EQ(untouched.count(), 0);
    EXPECT_FALSE(full.isSearchTimerActive());
}

TEST_F(PlaybackTab, a_search_shows_one_waiting_dialog_over_the_page_and_a_second_start_does_not_extend_it)
{
    Widget_Playback tab;
    tab.resize(1000, 700);
    tab.move(40, 30);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab, kvtest::deadlineMs(5000)));
    int remaining = -1;
    int again = -1;
    WaitWatch watch([&] {
        remaining = tab.isSearchTimerActive() ? 1 : 0;
        // A second request while waiting: the dialog is already showing and
        // the 30 s keep running from the first.
        QTest::qWait(50);
        const int before = tab.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly)->remainingTime();
        emit tab.smartPage()->smartStartDialog();
        again = tab.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly)->remainingTime();
        EXPECT_LE(again, before);
        emit tab.basicPage()->basicStopDialog();
    });
    emit tab.basicPage()->basicStartDialog();
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(remaining, 1);
    EXPECT_GT(again, 0);
    EXPECT_FALSE(tab.isSearchTimerActive());
    const QPoint expect = tab.mapToGlobal(tab.pos()) + QPoint(tab.width() / 2 + 140, tab.height() / 2 - 90);
    EXPECT_LE((watch.centre - expect).manhattanLength(), 2) << watch.centre.x() << "," << watch.centre.y();
}

TEST_F(PlaybackTab, smart_playback_state_reaches_the_page_signal)
{
    Widget_Playback tab;
    QSignalSpy spy(&tab, &Widget_Playback::smartPlayBackSig);
    emit tab.smartPage()->smartPlayBackSig(true);
    emit tab.smartPage()->smartPlayBackSig(false);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    // A smart page that never played reports no end when it is stopped.
    tab.updateSmartWidgetSate();
    tab.tabWidget()->setCurrentIndex(5);
    EXPECT_EQ(spy.count(), 2);
    tab.closeVideos();
}

TEST_F(PlaybackTab, backup_requests_leave_the_tab_and_a_face_backup_shows_the_backup_tab)
{
    Widget_Playback tab;
    tab.tabWidget()->setCurrentIndex(1);
    QMap<QString, KvDownload_Cut> none;
    emit tab.basicPage()->SendBackupByTimeCutSig(none, false);
    emit tab.basicPage()->SendLocalBackupByFileSig(channels[0].get(), {});
    EXPECT_EQ(tab.tabWidget()->currentIndex(), 1);
    tab.addFaceRecordBackup(dev.get(), {}, false);
    EXPECT_TRUE(tab.tabWidget()->currentWidget()->isAncestorOf(tab.backupPage()));
}

// Each search page lies in a tab page of its own, alone in that page's
// layout, which keeps no margin on its left and the style's on the other
// three sides; the page fills the rest.
TEST_F(PlaybackTab, each_search_page_fills_a_tab_page_without_a_left_margin)
{
    struct Row {
        const char *tab;
        const char *layout;
        bool box;
        int across;
        int down;
        const char *page;
    };
    const Row rows[] = {{"Basic", "gridLayout_4", false, 2, 0, "BasicWidget"},
                        {"Smart", "gridLayout_3", false, 2, 0, "SmartWidget"},
                        {"Image", "gridLayout", false, 2, 0, "ImageWidget"},
                        {"Tag", "horizontalLayout_12", true, 2, 2, "TagWidget"},
                        {"Event", "gridLayout_5", false, 2, 0, "EventWidget"},
                        {"Backup", "gridLayout_6", false, -1, -1, "BackupWidget"}};
    Widget_Playback tab;
    tab.resize(1273, 832);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab, kvtest::deadlineMs(5000)));
    const QList<QWidget *> pages = {tab.basicPage(), tab.smartPage(), tab.imagePage(),
                                    tab.tagPage(),   tab.eventPage(), tab.backupPage()};
    QTabWidget *tabs = tab.tabWidget();
    ASSERT_EQ(tabs->count(), 6);
    for (int i = 0; i < tabs->count(); ++i) {
        const Row &r = rows[i];
        SCOPED_TRACE(r.tab);
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QWidget *holder = tabs->widget(i);
        EXPECT_EQ(holder->objectName(), QLatin1String(r.tab));
        EXPECT_STREQ(holder->metaObject()->className(), "QWidget");
        QLayout *layout = holder->layout();
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->objectName(), QLatin1String(r.layout));
        ASSERT_EQ(layout->count(), 1);
        EXPECT_EQ(layout->itemAt(0)->widget(), pages[i]);
        EXPECT_EQ(pages[i]->objectName(), QLatin1String(r.page));
        QStyle *style = holder->style();
        const QMargins m = layout->contentsMargins();
        EXPECT_EQ(m.left(), 0);
        EXPECT_EQ(m.top(), style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, holder));
        EXPECT_EQ(m.right(), style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, holder));
        EXPECT_EQ(m.bottom(), style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, holder));
        if (r.box) {
            auto *box = qobject_cast<QHBoxLayout *>(layout);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->spacing(), r.across);
        } else {
            auto *grid = qobject_cast<QGridLayout *>(layout);
            ASSERT_NE(grid, nullptr);
            if (r.across >= 0) {
                EXPECT_EQ(grid->horizontalSpacing(), r.across);
                EXPECT_EQ(grid->verticalSpacing(), r.down);
            }
        }
        EXPECT_EQ(pages[i]->geometry(), holder->rect().marginsRemoved(m));
    }
}

// The page is a frame of its own class whose grid, at the style's margins,
// holds the tab widget of the search pages alone; the tabs' icons are 20 x 20.
TEST_F(PlaybackTab, the_page_is_a_frame_whose_grid_holds_the_tab_widget)
{
    Widget_Playback tab;
    EXPECT_STREQ(tab.metaObject()->className(), "Widget_Playback");
    EXPECT_EQ(tab.metaObject()->superClass(), &QFrame::staticMetaObject);
    auto *grid = qobject_cast<QGridLayout *>(tab.layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), QStringLiteral("gridLayout_2"));
    QStyle *style = tab.style();
    EXPECT_EQ(grid->contentsMargins(),
              QMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &tab),
                       style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, &tab),
                       style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &tab),
                       style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, &tab)));
    ASSERT_EQ(grid->count(), 1);
    QTabWidget *tabs = tab.tabWidget();
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(grid->itemAtPosition(0, 0), nullptr);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), tabs);
    EXPECT_EQ(tabs->parentWidget(), &tab);
    EXPECT_EQ(tabs->objectName(), QStringLiteral("tabWidget"));
    EXPECT_EQ(tabs->iconSize(), QSize(20, 20));
    // The page reads its current tab from the tab widget.
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(tab.isSmartSearch());
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(tab.isSmartSearch());
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab, kvtest::deadlineMs(5000)));
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        tab.resize(size);
        QCoreApplication::processEvents();
        // The tab widget fills the page inside the margins.
        EXPECT_EQ(tabs->geometry(), tab.rect().marginsRemoved(grid->contentsMargins()));
        tab.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_page_tabs_%1x%2.png")
                                                   .arg(size.width())
                                                   .arg(size.height()));
    }
}

// A tab chosen on the tab widget is the page's tab change: playback goes on
// only in the page that stays visible, so the basic page's playback stops
// when the smart or the backup tab is chosen.
TEST_F(PlaybackTab, choosing_another_tab_stops_the_basic_playback)
{
    for (const int index : {1, 5}) {
        SCOPED_TRACE(index);
        FakeSdk::instance().reset();
        Widget_Playback tab;
        widget_basic_playback *basic = tab.basicPage();
        basic->setCheckedChannelSource([this] { return QList<kvChannelData *>{channels[0].get()}; });
        basic->calendar()->setSelectDate(QDate(2024, 3, 5));
        FakeSdk::instance().script("kv_search_record_by_month", [](FakeCall &) { return std::intptr_t(0); });
        answerDays([](quint64) { return QList<QByteArray>{item("2024-03-05 08:00:00 - 2024-03-05 09:00:00", 1, {0})}; });
        WaitWatch watch(nullptr);
        // A channel dropped on a window plays its day there.
        Widget_Playback_Video *target = basic->window(0);
        emit target->searhRequest(channels[0].get(), target, false);
        ASSERT_TRUE(kvtest::waitUntil([&] { return basic->outstandingSearches() == 0; }, 5000));
        ASSERT_TRUE(target->isPlaying());
        tab.tabWidget()->setCurrentIndex(index);
        EXPECT_FALSE(target->isPlaying());
        EXPECT_EQ(basic->playState(), 0);
    }
}

// Record files kept on the workstation, chosen on the basic page, become
// copy tasks of the backup page; two sources of one name get two targets.
TEST_F(PlaybackPage, workstation_files_chosen_for_download_become_copy_tasks_with_names_of_their_own)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("a")) && QDir(folder.path()).mkpath(QStringLiteral("b")) &&
                QDir(folder.path()).mkpath(QStringLiteral("target")));
    KvLocalRecordFileInfo files[2];
    for (int i = 0; i < 2; ++i) {
        files[i].path = folder.filePath(QStringLiteral("%1/rec.mp4").arg(QLatin1Char('a' + i)));
        files[i].start = QDateTime(QDate(2024, 3, 5), QTime(9 + i, 0, 0));
        files[i].end = files[i].start.addSecs(600);
        QFile f(files[i].path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100 * (i + 1), 'x'));
    }
    Widget_Playback tab;
    widget_basic_playback *basic = tab.basicPage();
    basic->window(0)->setChannel(channels[0].get());
    const QString target = folder.filePath(QStringLiteral("target"));

    int dialogs = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        ++dialogs;
        auto *content = qobject_cast<widget_localplayback_downloadrecord_file *>(d->contentWidget());
        if (!content)
            return int(ResultCancelled);
        QSignalSpy done(content, SIGNAL(doneRequest(ResultType, QObject *)));
        content->setDownloadPath(folder.filePath(QStringLiteral("missing")));
        content->downloadFile(); // no such folder: the dialog stays
        EXPECT_TRUE(done.isEmpty());
        content->setDownloadPath(target);
        content->downloadFile(); // nothing checked: the dialog stays
        EXPECT_TRUE(done.isEmpty());
        content->headerCheckBox()->click();
        content->downloadFile();
        return done.isEmpty() ? int(ResultCancelled) : int(ResultAccepted);
    });
    basic->downloadRecordByFile(nullptr, QList<KvLocalRecordFileInfo *>{&files[0]}); // no window: nothing
    EXPECT_EQ(dialogs, 0);
    basic->downloadRecordByFile(basic->window(0), QList<KvLocalRecordFileInfo *>{&files[0], &files[1]});
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(dialogs, 1);
    const auto &tasks = tab.backupPage()->model()->tasks();
    ASSERT_EQ(tasks.size(), 2);
    QMap<QString, QString> targets; // target -> source
    for (const _BackupRecord_info_t *t : tasks) {
        EXPECT_EQ(t->downloadType, int(_BackupRecord_info_t::LocalCopy));
        targets.insert(t->fileName, t->sourceFile);
    }
    // Each copy gets a name of its own in the target folder.
    ASSERT_EQ(targets.size(), 2);
    for (auto it = targets.cbegin(); it != targets.cend(); ++it)
        EXPECT_EQ(QFileInfo(it.key()).absolutePath(), QDir(target).absolutePath());
    EXPECT_EQ(QSet<QString>(targets.cbegin(), targets.cend()), (QSet<QString>{files[0].path, files[1].path}));
    tab.backupPage()->model()->DeleteRecord(false);
    settle();
}

// In workstation mode the download button offers the selected window's own
// record files in the workstation dialog and emits only the channel and the
// chosen files; a window without files says so.
TEST_F(PlaybackPage, workstation_mode_download_button_offers_the_window_local_files)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QList<KvLocalRecordFileInfo> files;
    for (int i = 0; i < 2; ++i) {
        KvLocalRecordFileInfo f;
        f.path = folder.filePath(QStringLiteral("rec%1.mp4").arg(i));
        f.start = QDateTime(QDate(2024, 3, 5), QTime(9 + i, 0, 0));
        f.end = f.start.addSecs(600);
        QFile out(f.path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(100, 'x'));
        files << f;
    }
    page->setPlaybackState(false);
    page->window(0)->setChannel(channels[0].get());
    page->window(1)->setChannel(channels[1].get());
    page->window(0)->setLocalFiles(files);
    int offeredRows = -1;
    int remoteDialogs = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        if (qobject_cast<Widget_Playback_DownloadRecord_File *>(d->contentWidget()))
            ++remoteDialogs;
        auto *content = qobject_cast<widget_localplayback_downloadrecord_file *>(d->contentWidget());
        if (!content)
            return int(ResultCancelled);
        offeredRows = content->model()->rowCount();
        content->setDownloadPath(folder.path());
        content->headerCheckBox()->click();
        QSignalSpy done(content, SIGNAL(doneRequest(ResultType, QObject *)));
        content->downloadFile();
        return done.isEmpty() ? int(ResultCancelled) : int(ResultAccepted);
    });
    QList<QPair<kvChannelData *, QStringList>> sent;
    QObject::connect(page.get(), &widget_basic_playback::SendLocalBackupByFileSig, page.get(),
                     [&](kvChannelData *channel, QMap<QString, KvLocalRecordFileInfo *> chosen) {
                         QStringList paths;
                         for (KvLocalRecordFileInfo *f : chosen)
                             paths << f->path;
                         paths.sort();
                         sent.push_back({channel, paths});
                     });
    page->window(1)->setSelected(true);
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    page->downloadButton()->click();
    EXPECT_EQ(Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(), LoadStringFromID(766));
    EXPECT_EQ(offeredRows, -1);

    page->window(0)->setSelected(true);
    page->downloadButton()->click();
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(remoteDialogs, 0);
    EXPECT_EQ(offeredRows, 2);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].first, channels[0].get());
    EXPECT_EQ(sent[0].second, (QStringList{files[0].path, files[1].path}));
}

} // namespace
