// The search of the face attendance page against the simulated AI device:
// the checks, the request, the paged fetch (full, short and empty pages),
// devices that fail, replies routed by their exact id, a device switch, and
// the scene pictures kept for the detail window.
#include "AttendancePeerAids.h"
#include <QTimer>
#include <QElapsedTimer>
#include "httpObj.h"

#include <QPointer>
#include <QTableView>
#include <QTimeEdit>
#include "KvAttendanceDetail.h"
#include "KvAttendanceDetailTableModel.h"
#include "KvFacePlaybackWidget.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "Widget_Playback_Fisheye.h"
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QTreeView>
#include "KvAppSettings.h"
#include "KvTreeView.h"
#include "KvTableFit.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>

using namespace pagetest;

namespace {

class SearchTest : public PagePeerTest {};

// n captures of persons 0..2 in turn on Monday and Tuesday, 2 minutes apart.
QJsonArray spread(int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i) {
        const QDate d = kMonday.addDays(i % 2);
        const QTime t = QTime(7, 0).addSecs(120 * (i / 2));
        out.append(capture(faceId(i % 3), d, t, t.addSecs(30), QStringLiteral("c%1").arg(i), 0, false));
    }
    return out;
}

int capturesHeld(KvAttendanceTableModel *m)
{
    int n = 0;
    for (KvAttendanceObj *o : qAsConst(m->objects))
        for (const KvAttendanceObj::HumanType &h : o->records)
            n += h.uuid.toString().startsWith(QLatin1Char('c')) ? 1 : 0;
    return n;
}

TEST_F(SearchTest, the_search_asks_for_the_listed_dates_and_the_ticked_channel)
{
    prepare(3, days(kMonday, 3));
    page->m_pEditSimilarity->setText(QStringLiteral("85"));
    page->m_pBtnSearch->click();
    const QList<Logged> search = requestsTo("/API/AI/SnapedFaces/Search");
    ASSERT_EQ(search.size(), 1);
    const QJsonObject d = search[0].data;
    EXPECT_EQ(d.value("MsgId").toString(), QStringLiteral("Attendance_SearchSnapedFaces_VMS"));
    EXPECT_EQ(d.value("StartTime").toString(), QStringLiteral("2024-03-04 00:00:00"));
    EXPECT_EQ(d.value("EndTime").toString(), QStringLiteral("2024-03-06 23:59:59"));
    EXPECT_EQ(d.value("Chn").toArray(), QJsonArray{0});
    EXPECT_EQ(d.value("Similarity").toInt(), 85);
    EXPECT_EQ(d.value("Engine").toInt(), 0);
    EXPECT_EQ(d.value("count").toInt(), 3);
    EXPECT_EQ(d.value("FaceInfo").toArray().size(), 3);
    EXPECT_EQ(d.value("FaceInfo").toArray().at(2).toObject().value("Id").toVariant().toLongLong(), faceId(2));
    EXPECT_EQ(d.value("AlarmGroup").toArray(), QJsonArray());
    EXPECT_EQ(FaceOperateObj::s_SearchType, 1);
    EXPECT_FALSE(busy());

    // Emptied, the similarity reads 0.
    page->m_pEditSimilarity->clear();
    EXPECT_EQ(page->m_pEditSimilarity->text(), QStringLiteral("0"));
}

// A range of 31 dates is searched from its start to its end. One day more
// (an end 31 days after the start) is refused with the text that names the
// longest range, and nothing is sent: it used to list 31 dates and leave the
// end date out of the table without a word.
TEST_F(SearchTest, a_range_of_31_dates_is_searched_to_its_end_and_a_32nd_date_is_refused)
{
    prepare(1, days(kMonday, 1));
    pickertest::clearNotice();
    setRange(QDate(2024, 3, 1), QDate(2024, 4, 1));
    page->m_pBtnSearch->click();
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(3342));
    EXPECT_TRUE(requestsTo("/API/AI/SnapedFaces/Search").isEmpty());

    pickertest::clearNotice();
    setRange(QDate(2024, 3, 1), QDate(2024, 3, 31));
    page->m_pBtnSearch->click();
    EXPECT_NE(pickertest::lastNotice(), LoadStringFromID(3342));
    const QList<Logged> search = requestsTo("/API/AI/SnapedFaces/Search");
    ASSERT_EQ(search.size(), 1);
    EXPECT_EQ(search[0].data.value("StartTime").toString(), QStringLiteral("2024-03-01 00:00:00"));
    EXPECT_EQ(search[0].data.value("EndTime").toString(), QStringLiteral("2024-03-31 23:59:59"));
}

// A refused range (reversed, or across a year) lists no dates; searched
// anyway, it sent a span no column of the table could show: nothing is sent
// and the page says which ranges it takes.
TEST_F(SearchTest, a_refused_range_sends_nothing)
{
    prepare(1, days(kMonday, 1));
    for (const auto &range : {qMakePair(QDate(2024, 3, 9), QDate(2024, 3, 4)),
                              qMakePair(QDate(2023, 12, 30), QDate(2024, 1, 2))}) {
        pickertest::clearNotice();
        setRange(range.first, range.second);
        ASSERT_TRUE(page->m_faceOption->getAllDate().isEmpty());
        page->m_pBtnSearch->click();
        EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(3342));
    }
    EXPECT_TRUE(requestsTo("/API/AI/SnapedFaces/Search").isEmpty());
}

TEST_F(SearchTest, checks_before_a_search)
{
    struct Case {
        const char *name;
        std::function<void()> spoil;
        int text;
    };
    const QList<Case> cases{
        {"no ticked picture", [this] { page->m_pComparePic->setAllPicChkStates(false); }, 1335},
        {"device never logged in", [this] { dev->m_faceOperate = nullptr; }, 3308},
        {"no channel ticked", [this] { tree->model->clearChkForAttendance(); }, 605},
    };
    for (const Case &c : cases) {
        prepare(2, days(kMonday, 2));
        dev->m_faceOperate = own;
        c.spoil();
        pickertest::clearNotice();
        page->m_pBtnSearch->click();
        EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(c.text)) << c.name;
    }
    dev->m_faceOperate = own;
    EXPECT_TRUE(requestsTo("/API/AI/SnapedFaces/Search").isEmpty());
}

TEST_F(SearchTest, full_pages_fetch_450_matches_in_three_requests)
{
    write({{"faces", spread(450)}});
    prepare(3, days(kMonday, 7));
    page->m_pBtnSearch->click();
    EXPECT_EQ(pagesAsked(), (QList<QPair<int, int>>{{0, 200}, {200, 200}, {400, 50}}));
    const QList<Logged> pages = requestsTo("/API/AI/SnapedFaces/GetByIndex");
    ASSERT_FALSE(pages.isEmpty());
    const QJsonObject p = pages[0].data;
    EXPECT_EQ(p.value("MsgId").toString(), QStringLiteral("Attendance_GetSnapedFaces_VMS"));
    EXPECT_EQ(p.value("MatchedFaces").toInt(), 1);
    EXPECT_EQ(p.value("WithBackgroud").toInt(), 1);
    EXPECT_EQ(page->m_snapFaces.size(), 450);
    EXPECT_EQ(capturesHeld(model), 450);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_FALSE(busy());
}

// The count of the search comes back, but the device lost its web session
// meanwhile, so no page can be asked for: the search ends with the count and
// its wait with it, not at the wait's time-out.
TEST_F(SearchTest, a_count_whose_pages_cannot_be_asked_for_ends_the_wait)
{
    write({{"faces", spread(450)}});
    prepare(3, days(kMonday, 7));
    EXPECT_TRUE(waitEndsWithoutSession([&] { page->m_pBtnSearch->click(); }));
    EXPECT_TRUE(pagesAsked().isEmpty());
}

// The count fell by the size asked while the index moved by the records
// returned: pages of 150 lost 100 matches.
TEST_F(SearchTest, short_pages_still_fetch_every_match_and_an_empty_page_ends_the_fetch)
{
    struct Case {
        int cap;
        QList<QPair<int, int>> asked;
        int held;
    };
    const QList<Case> cases{
        {150, {{0, 200}, {150, 200}, {300, 150}}, 450},
        {199, {{0, 200}, {199, 200}, {398, 52}}, 450},
        {0, {{0, 200}}, 0},
    };
    for (const Case &c : cases) {
        QFile::remove(logPath);
        write({{"faces", spread(450)},
               {"knobs", QJsonObject{{"/API/AI/SnapedFaces/GetByIndex", QJsonObject{{"page_cap", c.cap}}}}}});
        prepare(3, days(kMonday, 7));
        page->m_pBtnSearch->click();
        EXPECT_EQ(pagesAsked(), c.asked) << c.cap;
        EXPECT_EQ(capturesHeld(model), c.held) << c.cap;
        EXPECT_FALSE(busy()) << c.cap;
    }
}

// The device's request object reports the failures of every page that asks
// through it: a failure elsewhere during the fetch ended it, and the persons
// without captures never got their rows.
TEST_F(SearchTest, a_failure_of_another_request_of_the_device_does_not_end_the_fetch)
{
    write({{"faces", spread(450)}});
    prepare(5, days(kMonday, 7));
    bool failed = false;
    const auto meddle = QObject::connect(own, &FaceOperateObj::Attendance_Req, [&](const QJsonObject &reply) {
        const QString id = reply.value("data").toObject().value("MsgId").toString();
        if (!failed && id == QLatin1String("Attendance_GetSnapedFaces_VMS")) {
            failed = true;
            emit own->Req_Failed(102); // another page's request of this device
        }
    });
    page->m_pBtnSearch->click();
    ASSERT_TRUE(failed);
    // The failure closed the busy indicator; the fetch goes on behind it.
    EXPECT_TRUE(kvtest::waitUntil([&] { return model->rowCount() == 5; }, 20000));
    QObject::disconnect(meddle);
    EXPECT_EQ(pagesAsked(), (QList<QPair<int, int>>{{0, 200}, {200, 200}, {400, 50}}));
    EXPECT_EQ(capturesHeld(model), 450);
    EXPECT_EQ(model->rowCount(), 5) << "the persons without captures have their rows";
    for (int row = 0; row < model->rowCount(); ++row)
        EXPECT_NE(model->getAttendanceForIndex(row), nullptr) << row;
}

TEST_F(SearchTest, no_match_gives_every_person_a_row_of_absences)
{
    write({{"faces", QJsonArray()}});
    prepare(4, days(kMonday, 7));
    page->m_pBtnSearch->click();
    EXPECT_TRUE(requestsTo("/API/AI/SnapedFaces/GetByIndex").isEmpty());
    EXPECT_FALSE(busy());
    ASSERT_EQ(model->rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        const KvAttendanceObj *o = model->getAttendanceForIndex(r);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->absenceCount, 5) << r;
        EXPECT_EQ(o->dayStatus.value(kMonday.addDays(5)), int(KvAttendanceObj::Normal)) << "Saturday is a rest day";
    }
}

TEST_F(SearchTest, a_failed_request_closes_the_busy_indicator_and_keeps_what_came)
{
    struct Case {
        const char *name;
        const char *path;
        QJsonObject knob;
        int pages;
    };
    const QList<Case> cases{
        {"search refused", "/API/AI/SnapedFaces/Search", {{"Result", 1}}, 0},
        {"search answers 500", "/API/AI/SnapedFaces/Search", {{"status", 500}}, 0},
        {"page answers 500", "/API/AI/SnapedFaces/GetByIndex", {{"status", 500}}, 1},
        {"page not JSON", "/API/AI/SnapedFaces/GetByIndex", {{"raw", "<html>"}}, 1},
    };
    for (const Case &c : cases) {
        QFile::remove(logPath);
        write({{"faces", spread(20)}, {"knobs", QJsonObject{{c.path, c.knob}}}});
        prepare(3, days(kMonday, 7));
        bool busyAtFailure = true;
        const auto watch = QObject::connect(own, &FaceOperateObj::Req_Failed, [&] { busyAtFailure = busy(); });
        services->notices.clear();
        page->m_pBtnSearch->click();
        QObject::disconnect(watch);
        EXPECT_FALSE(busyAtFailure) << c.name << ": the failure itself closes it";
        EXPECT_EQ(requestsTo("/API/AI/SnapedFaces/GetByIndex").size(), c.pages) << c.name;
        EXPECT_EQ(services->notices, QStringList{LoadStringFromID(1201)}) << c.name;
    }
}

TEST_F(SearchTest, replies_are_taken_by_their_exact_message_id)
{
    write({{"faces", spread(10)}});
    prepare(3, days(kMonday, 7));
    for (const char *id : {"attendance_SearchSnapedFaces_VMS", "Attendance_SearchSnapedFaces_VMS ",
                           "Attendance_SearchSnapedFaces", "FaceID_SearchSnapedFaces_VMS"}) {
        page->Attendance_rspSlot(QJsonObject{{"data", QJsonObject{{"MsgId", id}, {"Count", 10}}}});
        EXPECT_EQ(page->m_remainCount, 0) << id;
    }
    EXPECT_TRUE(requestsTo("/API/AI/SnapedFaces/GetByIndex").isEmpty());
}

TEST_F(SearchTest, another_device_stops_the_old_devices_replies_and_resets_the_page)
{
    write({{"faces", spread(10)}});
    prepare(3, days(kMonday, 7));
    page->m_pBtnSearch->click();
    ASSERT_EQ(model->rowCount(), 3);
    page->m_pChart->timeLine->records.insert(kMonday, KvAttendanceObj::HumanType());

    DeviceIteminfo other;
    other.m_name = QStringLiteral("Lobby NVR");
    auto *otherOwn = new FaceOperateObj(&other);
    other.m_faceOperate = otherOwn;
    page->onUpdataAttendance(&other);
    EXPECT_EQ(page->m_curDevice, &other);
    EXPECT_EQ(page->m_pWidDevName->name(), QStringLiteral("Lobby NVR"));
    EXPECT_TRUE(page->m_pComparePic->m_mapPicWidget.isEmpty());
    EXPECT_TRUE(page->m_pChart->timeLine->records.isEmpty());
    EXPECT_TRUE(page->m_pBtnFirst->isHidden());

    const int before = requestsTo("/API/AI/SnapedFaces/GetByIndex").size();
    emit own->Attendance_Req(
        QJsonObject{{"data", QJsonObject{{"MsgId", "Attendance_SearchSnapedFaces_VMS"}, {"Count", 5}}}});
    EXPECT_EQ(page->m_remainCount, 0);
    QApplication::processEvents();
    EXPECT_EQ(requestsTo("/API/AI/SnapedFaces/GetByIndex").size(), before);
    page->onUpdataAttendance(dev);
}

// Every capture was kept with its scene picture: a month of a person kept
// 93 of them instead of the two per day the detail window shows.
TEST_F(SearchTest, scene_pictures_are_kept_for_the_earliest_arrival_and_latest_departure_only)
{
    const QList<QDate> dates = days(kMonday, 3);
    write({{"faces", monthOfCaptures(2, dates)}});
    prepare(2, dates);
    page->m_pBtnSearch->click();
    ASSERT_EQ(page->m_snapFaces.size(), 18);
    for (const QJsonObject &s : qAsConst(page->m_snapFaces))
        EXPECT_FALSE(s.contains("Background")) << s.value("UUId").toString().toStdString();
    QStringList kept;
    for (const QJsonObject &p : page->snapPictures()) {
        EXPECT_FALSE(p.value("Background").toString().isEmpty());
        kept << p.value("UUId").toString();
    }
    kept.sort();
    QStringList expected;
    for (const QDate &d : dates)
        for (int n = 0; n < 2; ++n)
            for (const char *what : {"arrive", "leave"})
                expected << QStringLiteral("%1-%2-%3").arg(d.toString("MMdd")).arg(n).arg(QLatin1String(what));
    expected.sort();
    EXPECT_EQ(kept, expected);
}

} // namespace

namespace {

// A range picked after the search, and not searched, leaves a row's time line
// and detail window on the searched dates: with the pop-up's dates the bars
// went past the last row and the detail window called the person absent on
// days the device was never asked about.
TEST_F(SearchTest, a_range_changed_after_the_search_leaves_time_line_and_details_on_the_searched_dates)
{
    write({{"faces", QJsonArray{capture(faceId(0), kMonday, QTime(8, 10), QTime(17, 40), "u1")}}});
    prepare(1, days(kMonday, 7));
    page->m_pBtnSearch->click();
    ASSERT_EQ(model->rowCount(), 1);
    setRange(kMonday.addDays(7), kMonday.addDays(13));
    ASSERT_EQ(page->m_faceOption->getAllDate().first(), kMonday.addDays(7));

    page->OnTableClicked(model->index(0, 1));
    EXPECT_EQ(page->m_pChart->timeLine->dates, days(kMonday, 7));

    QList<QDate> shownDates;
    QString arrivalState;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        auto *detail = qobject_cast<KvAttendanceDetail *>(frame->contentWidget());
        EXPECT_NE(detail, nullptr);
        if (detail) {
            shownDates = detail->dates;
            arrivalState = detail->m_pLineStateOn->text();
        }
        return 0;
    });
    emit page->m_tableDelegate->openDetail(0);
    EXPECT_EQ(shownDates, days(kMonday, 7));
    EXPECT_EQ(arrivalState, LoadStringFromID(156)) << "Monday's 08:10 arrival, not an absence";
}

// A bar of the time line and a row of the detail window play their capture's
// span on the capture's channel.
TEST_F(SearchTest, a_capture_plays_its_span_on_its_channel)
{
    write({{"faces", QJsonArray{capture(faceId(0), kMonday, QTime(8, 10), QTime(8, 10, 20), "u1", 2),
                                capture(faceId(0), kMonday, QTime(12, 0), QTime(12, 5), "u2", 1)}}});
    tickChannel(1);
    tickChannel(2);
    prepare(1, days(kMonday, 7));
    page->m_pBtnSearch->click();
    ASSERT_EQ(requestsTo("/API/AI/SnapedFaces/Search").size(), 1);
    ASSERT_EQ(requestsTo("/API/AI/SnapedFaces/Search").last().data.value("Chn").toArray(), (QJsonArray{0, 1, 2}));
    ASSERT_EQ(model->rowCount(), 1);
    ASSERT_EQ(page->m_snapFaces.size(), 2);
    page->OnTableClicked(model->index(0, 1));
    page->OnTableClicked(model->index(0, 2));
    KvAttendanceTimeLine *line = page->m_pChart->timeLine;
    ASSERT_EQ(line->personId, faceId(0));
    line->hasSelection = true;
    line->selectedDate = kMonday;
    KvAttendanceObj::HumanType first = line->records.values(kMonday).last();
    int plays = 0;
    const auto count = QObject::connect(line, &KvAttendanceTimeLine::readyPlay, [&] { ++plays; });
    emit line->readyPlay(first);
    QObject::disconnect(count);
    EXPECT_EQ(plays, 1) << "one connection however often the row was clicked";
    EXPECT_EQ(page->m_curPicId.toString(), QStringLiteral("u1"));
    EXPECT_EQ(page->m_playStart, QDateTime(kMonday, QTime(8, 10)));
    EXPECT_EQ(page->m_playEnd, QDateTime(kMonday, QTime(8, 10, 20)));
    EXPECT_EQ(page->m_pVideo->m_attendBeginTime, QDateTime(kMonday, QTime(8, 10)));
    EXPECT_EQ(page->m_pVideo->beginTime(), QDateTime(kMonday, QTime(8, 10)));
    kvChannelData *channel = page->getChByPicID(QStringLiteral("u1"));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->getNO(), 2u);

    // The later of two records with one picture id decides the channel.
    page->m_snapFaces.append(QJsonObject{{"UUId", "u1"}, {"Chn", 3}});
    EXPECT_EQ(page->getChByPicID(QStringLiteral("u1"))->getNO(), 3u);
    EXPECT_EQ(page->getChByPicID(QStringLiteral("none"))->getNO(), 0u) << "no record: channel 0";

    KvAttendanceDetailObj row;
    row.uuid = QStringLiteral("u2");
    row.startDateTime = QDateTime(kMonday, QTime(12, 0));
    row.endDateTime = QDateTime(kMonday, QTime(12, 5));
    page->playVideo(&row);
    EXPECT_EQ(page->m_curPicId.toString(), QStringLiteral("u2"));
    EXPECT_EQ(page->m_playEnd, QDateTime(kMonday, QTime(12, 5)));
    EXPECT_EQ(page->getChByPicID(QStringLiteral("u2"))->getNO(), 1u);
}

TEST_F(SearchTest, refresh_takes_the_duty_times_and_refuses_a_reversed_pair_on_the_time_line)
{
    prepare(1, days(kMonday, 7));
    page->OnTime->setTime(QTime(9, 0));
    page->OffTime->setTime(QTime(18, 0));
    page->m_pBtnRefresh->click();
    EXPECT_EQ(model->onDuty, QTime(9, 0));
    EXPECT_EQ(model->offDuty, QTime(18, 0));
    EXPECT_TRUE(pickertest::lastNotice().isEmpty()) << "no dates on the time line: no message";

    write({{"faces", QJsonArray{capture(faceId(0), kMonday, QTime(8, 10), QTime(8, 20), "u1")}}});
    page->m_pBtnSearch->click();
    page->OnTableClicked(model->index(0, 1));
    KvAttendanceTimeLine *line = page->m_pChart->timeLine;
    ASSERT_FALSE(line->dates.isEmpty());
    page->OnTime->setTime(QTime(10, 0));
    page->OffTime->setTime(QTime(7, 0));
    page->m_pBtnRefresh->click();
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(1237));
    EXPECT_EQ(line->onDutyTime, QTime(9, 0)) << "the time line keeps its times";
    EXPECT_EQ(model->onDuty, QTime(10, 0)) << "the table model took them";
    page->OffTime->setTime(QTime(16, 0));
    page->m_pBtnRefresh->click();
    EXPECT_EQ(line->onDutyTime, QTime(10, 0));
    EXPECT_EQ(line->offDutyTime, QTime(16, 0));
}

TEST_F(SearchTest, destroying_the_page_unticks_the_attendance_channels)
{
    prepare(1, days(kMonday, 1));
    ASSERT_FALSE(tree->model->attendanceList().isEmpty());
    page.reset();
    EXPECT_TRUE(tree->model->attendanceList().isEmpty());
}

} // namespace

namespace {

// The large playback window opens only when its recording search finds
// recordings, in a framed dialog held while it runs; otherwise it goes away.
TEST_F(SearchTest, the_full_screen_window_opens_only_with_recordings)
{
    write({{"faces", QJsonArray{capture(faceId(0), kMonday, QTime(8, 10), QTime(8, 10, 20), "u1")}}});
    prepare(1, days(kMonday, 7));
    page->m_pBtnSearch->click();
    KvAttendanceDetailObj row;
    row.uuid = QStringLiteral("u1");
    row.startDateTime = QDateTime(kMonday, QTime(8, 10));
    row.endDateTime = QDateTime(kMonday, QTime(8, 10, 20));
    page->playVideo(&row);

    QList<QString> titles;
    bool heldWhileRunning = false;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        titles << frame->getDialogTitle()->title();
        heldWhileRunning = KvAttendance::s_kvDialog == frame;
        return 0;
    });
    struct Case {
        bool found;
        int dialogs;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        emit page->m_pVideo->OnFullScreenReq();
        QPointer<Widget_Playback_Fisheye> fisheye = page->findChild<Widget_Playback_Fisheye *>();
        ASSERT_FALSE(fisheye.isNull());
        EXPECT_EQ(fisheye->size(), QSize(1027, 768));
        emit fisheye->getRecSuccess(c.found);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(fisheye.isNull()) << c.found;
        EXPECT_EQ(titles.size(), c.dialogs) << c.found;
    }
    EXPECT_EQ(titles.value(0), LoadStringFromID(422));
    EXPECT_TRUE(heldWhileRunning);
    EXPECT_EQ(KvAttendance::s_kvDialog, nullptr);
}

} // namespace

namespace {

TEST_F(SearchTest, the_customer_edition_colours_the_page_ground)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    struct Case {
        bool KvAppSettings::*flag;
        QColor ground;
    };
    for (const Case &c : {Case{&KvAppSettings::isCharcoal, QColor(73, 73, 73)},   // slate
                          Case{&KvAppSettings::isDarvo, QColor(119, 119, 119)},   // gold
                          Case{&KvAppSettings::isCendrix, QColor(242, 225, 207)}, // tangerine
                          Case{&KvAppSettings::isTolva, QColor(214, 226, 236)}}) {
        settings->*c.flag = true;
        const KvAttendance edition;
        settings->*c.flag = false;
        EXPECT_TRUE(edition.autoFillBackground());
        EXPECT_EQ(edition.palette().color(QPalette::Window), c.ground);
    }
}

// The channel rows the tree shows, and whether their parents are open.
QStringList shownChannels(QTreeView *view, const QModelIndex &parent = QModelIndex())
{
    QStringList out;
    const QAbstractItemModel *m = view->model();
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        if (m->hasChildren(i)) {
            EXPECT_TRUE(view->isExpanded(i)) << i.data().toString().toStdString();
            out << shownChannels(view, i);
        } else if (i.data().toString().startsWith(QLatin1String("Gate "))) {
            out << i.data().toString();
        }
    }
    return out;
}

TEST_F(SearchTest, the_filter_shows_the_channels_whose_names_hold_it_in_any_case)
{
    const QStringList all{"Gate 1", "Gate 2", "Gate 3", "Gate 4"};
    page->m_FilterEdit->setText(QStringLiteral("gATE 3"));
    EXPECT_EQ(shownChannels(page->treeView), QStringList{"Gate 3"});
    page->m_FilterEdit->setText(QStringLiteral("Lobby"));
    EXPECT_TRUE(shownChannels(page->treeView).isEmpty());
    page->m_FilterEdit->clear();
    QStringList shown = shownChannels(page->treeView);
    shown.sort();
    EXPECT_EQ(shown, all);
}

// The duty times read as the time line writes them on any workstation: a
// Persian one gave the time edits its own digits.
TEST_F(SearchTest, the_duty_times_keep_their_digits_on_any_workstation)
{
    struct Persian {
        QLocale machine;
        Persian() { QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran)); }
        ~Persian() { QLocale::setDefault(machine); }
    } persian;
    KvAttendance other;
    EXPECT_EQ(other.OnTime->text(), QStringLiteral("08:30"));
    EXPECT_EQ(other.OffTime->text(), QStringLiteral("17:30"));
}

TEST_F(SearchTest, the_page_starts_in_group_mode_with_its_defaults)
{
    EXPECT_TRUE(page->autoFillBackground());
    EXPECT_EQ(page->palette().color(QPalette::Window), QColor(214, 226, 236)) << "no listed edition";
    EXPECT_TRUE(page->m_bGroupMode);
    EXPECT_EQ(page->m_pComBoxGroup->currentText(), LoadStringFromID(1222));
    EXPECT_EQ(page->OnTime->time(), QTime(8, 30));
    EXPECT_EQ(page->OffTime->time(), QTime(17, 30));
    EXPECT_EQ(page->m_pEditSimilarity->text(), QStringLiteral("70"));
    EXPECT_FALSE(page->m_pBtnDeleteSel->isEnabled());
    EXPECT_FALSE(page->m_pCheckAll->isEnabled());
    EXPECT_TRUE(page->m_pBtnFirst->isHidden());
    EXPECT_TRUE(page->m_pWidDevName->isHidden());
    EXPECT_TRUE(page->m_pBtnConfig->isHidden());
    EXPECT_EQ(page->Icon2->objectName(), QStringLiteral("MyIconLate"));

    const QValidator *v = page->m_pEditSimilarity->validator();
    ASSERT_NE(v, nullptr);
    struct Case {
        const char *text;
        QValidator::State state;
    };
    for (const Case c : {Case{"5", QValidator::Intermediate}, Case{"85", QValidator::Acceptable},
                         Case{"100", QValidator::Acceptable}, Case{"101", QValidator::Invalid},
                         Case{"abc", QValidator::Invalid}}) {
        QString text = QLatin1String(c.text);
        int pos = 0;
        EXPECT_EQ(v->validate(text, pos), c.state) << c.text;
    }
}

// The client's texts with some titles in a longer language, in a file of
// their own; English again when it goes.
class LongerTitles {
public:
    explicit LongerTitles(const QMap<int, QString> &titles)
    {
        QFile file(m_dir.filePath(QStringLiteral("longer.xml")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            return;
        QTextStream out(&file);
        out.setCodec("UTF-8");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language>\n";
        for (int id = 0; id <= kLastId; ++id)
            out << "<string>" << titles.value(id, LoadStringFromID(id)).toHtmlEscaped() << "</string>\n";
        out << "</language>\n";
        file.close();
        InitXmlLanguage(file.fileName());
    }
    ~LongerTitles() { InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml")); }

private:
    static constexpr int kLastId = 4200; // past the last text of the table
    QTemporaryDir m_dir;
};

// The visible columns of the page's table whose titles are cut, one after
// another; empty when every title reads whole.
std::string cutTitles(QTableView *table)
{
    QStringList cut;
    const QHeaderView *header = table->horizontalHeader();
    for (int j = 0; j < header->count(); ++j) {
        if (header->isSectionHidden(j))
            continue;
        if (header->sectionSize(j) < kvtablefit::titleNeeds(header, j))
            cut << QStringLiteral("%1 \"%2\" (%3 px)")
                       .arg(j)
                       .arg(table->model()->headerData(j, Qt::Horizontal).toString())
                       .arg(header->sectionSize(j));
    }
    return cut.join(QStringLiteral("; ")).toStdString();
}

// A cut column title: at the widths the table gives its columns, the count
// titles of a longer language were cut. Every title reads whole, and the
// date columns ("month.day", no leading zeros) are all as wide as the widest
// of them, also where a count column stood before.
TEST_F(SearchTest, no_column_title_is_cut_and_the_date_columns_are_even)
{
    const QMap<int, QString> persian{
        {940, QStringLiteral("گروه چهره‌های ثبت‌شده")},
        {1226, QStringLiteral("تأخیر در ورود به محل کار")},
        {1227, QStringLiteral("خروج زودتر از پایان ساعت کاری")},
        {1228, QStringLiteral("غیبت در روز کاری")},
    };
    LongerTitles texts(persian);
    write({{"faces", QJsonArray()}});
    {
        KvAttendance fresh;
        EXPECT_EQ(cutTitles(fresh.tableView), std::string()) << "a page that has not searched";
    }

    QWidget host;
    host.setWindowTitle(QStringLiteral("Face attendance"));
    auto *hostLayout = new QVBoxLayout(&host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(page.get());
    struct Unhost {
        KvAttendance *page;
        ~Unhost() { page->setParent(nullptr); }
    } unhost{page.get()};
    host.resize(1280, 800);
    host.show();

    // Three dates first: the count titles stand in columns 7 to 9.
    prepare(2, days(QDate(2023, 12, 1), 3));
    page->m_pBtnSearch->click();
    ASSERT_EQ(model->rowCount(), 2);
    QHeaderView *header = page->tableView->horizontalHeader();
    ASSERT_GT(kvtablefit::titleNeeds(header, 8), header->defaultSectionSize()) << "a title longer than a column";
    EXPECT_EQ(cutTitles(page->tableView), std::string());

    // Then all of December: 12.1 to 12.31.
    setRange(QDate(2023, 12, 1), QDate(2023, 12, 31));
    page->m_pBtnSearch->click();
    ASSERT_EQ(model->columnCount(), 4 + 31 + 3);
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("12.1"));
    EXPECT_EQ(model->headerData(4 + 30, Qt::Horizontal).toString(), QStringLiteral("12.31"));
    EXPECT_EQ(model->headerData(4 + 31, Qt::Horizontal).toString(), persian.value(1226));
    EXPECT_EQ(cutTitles(page->tableView), std::string());
    const int dateWidth = header->sectionSize(4);
    EXPECT_GE(dateWidth, 25 + 20) << "a late-and-early day's two icons";
    for (int j = 4; j < 4 + 31; ++j)
        EXPECT_EQ(header->sectionSize(j), dateWidth) << "column " << j;
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        host.resize(size);
        QApplication::processEvents();
        EXPECT_EQ(cutTitles(page->tableView), std::string()) << size.width();
        page->tableView->horizontalScrollBar()->setValue(0);
        savePicture(&host, QStringLiteral("attendance_page_titles_%1x%2").arg(size.width()).arg(size.height()));
        // The count columns, at the table's right end.
        page->tableView->horizontalScrollBar()->setValue(page->tableView->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        savePicture(&host, QStringLiteral("attendance_page_titles_%1x%2_counts").arg(size.width()).arg(size.height()));
    }
}

} // namespace
