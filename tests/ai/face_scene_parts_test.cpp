// The parts of the face scene page: the person card and its picture tile,
// the list of at most 30 cards and its scroll position, and the search
// range pop-up.
#include "FaceSceneAids.h"

#include "kvAISceneAttendanceWid.h"
#include "kvAISceneFaceList.h"
#include "kvAISceneFaceSearch.h"
#include "kvAISceneWidgetShow.h"
#include "KvXPComboBox.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using namespace facescene;

namespace {

class FaceSceneParts : public ::testing::Test {
protected:
    void SetUp() override { aitest::loadNumberedTexts(); }
    void TearDown() override { kvaiscene::resetEnv(); }
};

AttendancePicInfo person(QTime in, QTime out)
{
    AttendancePicInfo info;
    info.firstText = QStringLiteral("Ana");
    info.secondText = QStringLiteral("Acme");
    info.firstTime = in;
    info.lastTime = out;
    info.picture = jpeg(Qt::red);
    return info;
}

// ---- card ----

TEST_F(FaceSceneParts, an_attendance_card_marks_late_arrival_and_early_leave_and_recolours_on_new_duty_times)
{
    struct Case {
        QTime in, out, onDuty, offDuty;
        bool lateIn, earlyOut;
    };
    const Case cases[] = {
        {QTime(9, 0, 1), QTime(18, 0, 0), QTime(9, 0, 0), QTime(18, 0, 0), true, false},
        {QTime(9, 0, 0), QTime(17, 59, 59), QTime(9, 0, 0), QTime(18, 0, 0), false, true},
        {QTime(9, 0, 0), QTime(18, 0, 0), QTime(9, 0, 0), QTime(18, 0, 0), false, false},
        // Equal times: the clock-out line reads "- -", which is never early.
        {QTime(9, 30, 0), QTime(9, 30, 0), QTime(9, 0, 0), QTime(18, 0, 0), true, false},
    };
    for (const Case &c : cases) {
        kvAISceneAttendanceWid card;
        AttendancePicInfo info = person(c.in, c.out);
        card.setcurInfo(&info, 0);
        card.setcurStatus(c.onDuty, c.offDuty);
        EXPECT_EQ(card.m_pLabInfo2->styleSheet() == "color:#e43333;", c.lateIn) << c.in.toString().toStdString();
        EXPECT_EQ(card.m_pLabInfo3->styleSheet() == "color:#e43333;", c.earlyOut) << c.out.toString().toStdString();
        if (c.in == c.out) {
            EXPECT_EQ(card.m_pLabInfo3->text(), "T2189- -");
        }
    }
    kvAISceneAttendanceWid card;
    AttendancePicInfo info = person(QTime(9, 0, 1), QTime(17, 0, 0));
    card.setcurInfo(&info, 0);
    card.setcurStatus(QTime(9, 0, 0), QTime(18, 0, 0));
    ASSERT_EQ(card.m_pLabInfo2->styleSheet(), "color:#e43333;");
    card.setcurStatus(QTime(10, 0, 0), QTime(16, 0, 0));
    EXPECT_EQ(card.m_pLabInfo2->styleSheet(), kvAISceneAttendanceWid::normalColour());
    EXPECT_EQ(card.m_pLabInfo3->styleSheet(), kvAISceneAttendanceWid::normalColour());
    EXPECT_EQ(card.m_pLabInfo1->text(), "T925Acme");
    EXPECT_TRUE(card.m_pLabInfo4->isHidden());
}

TEST_F(FaceSceneParts, face_and_snapshot_cards_show_their_lines_and_sizes)
{
    AttendancePicInfo face;
    face.secondText = QStringLiteral("staff");
    face.attribute1 = QStringLiteral("T927");
    face.attribute2 = QStringLiteral("35");
    face.attribute3 = QStringLiteral("T155");
    face.attribute4 = QString();
    face.channelText = QStringLiteral("IP T10512");
    face.time = QDateTime(QDate(2026, 3, 15), QTime(8, 1, 2), Qt::UTC);
    face.picture = jpeg(Qt::red);
    kvAISceneAttendanceWid faceCard;
    faceCard.setcurInfo(&face, 1);
    EXPECT_EQ(faceCard.m_pLabName->text(), "staff");
    EXPECT_EQ(faceCard.m_pLabInfo1->text(), "T1342:  T927");
    EXPECT_EQ(faceCard.m_pLabInfo2->text(), "T942:  35");
    EXPECT_EQ(faceCard.m_pLabInfo4->text(), "T1344:  ");
    EXPECT_EQ(faceCard.m_pLabChannel->text(), "IP T10512");
    EXPECT_FALSE(faceCard.m_pLabChannel->isHidden());
    EXPECT_EQ(faceCard.size(), QSize(350, 190));
    EXPECT_EQ(faceCard.m_pWidPic->kind(), 1);

    AttendancePicInfo snap = face;
    kvAISceneAttendanceWid snapCard;
    snapCard.setcurInfo(&snap, 2);
    EXPECT_EQ(snapCard.m_pLabInfo2->text(), "08:01:02");
    EXPECT_EQ(snapCard.m_pLabInfo3->text(), "IP T10512");
    EXPECT_TRUE(snapCard.m_pLabInfo4->text().isEmpty());
    EXPECT_TRUE(snapCard.m_pLabChannel->isHidden());
    EXPECT_TRUE(snapCard.m_pLabDatetime->isHidden());
    EXPECT_EQ(snapCard.size(), QSize(276, 160));
}

TEST_F(FaceSceneParts, the_picture_tile_draws_its_pictures_the_placeholder_and_the_dark_cover)
{
    // Kind 1 with an empty second picture: red on the left, the placeholder
    // face on the right.
    kvAISceneAttendancepic face;
    face.setImage(jpeg(Qt::red), 1, QByteArray());
    face.resize(192, 120);
    const QImage faceImage = face.grab().toImage();
    ASSERT_EQ(faceImage.size(), QSize(192, 120));
    EXPECT_TRUE(near(faceImage.pixelColor(48, 60), Qt::red));
    EXPECT_FALSE(near(faceImage.pixelColor(144, 60), Qt::red));
    // A second picture fills the right half.
    face.setImage(jpeg(Qt::red), 1, jpeg(Qt::blue));
    EXPECT_TRUE(near(face.grab().toImage().pixelColor(144, 60), Qt::blue));

    // No picture: the dark rectangle covers the tile.
    kvAISceneAttendancepic empty;
    empty.setImage(QByteArray(), 2, QByteArray());
    const QImage emptyImage = empty.grab().toImage();
    EXPECT_TRUE(near(emptyImage.pixelColor(58, 60), QColor(18, 27, 35), 2));
    EXPECT_EQ(emptyImage.size(), QSize(117, 120));

    kvAISceneAttendancepic snap;
    snap.setImage(jpeg(Qt::green), 2, QByteArray());
    EXPECT_TRUE(near(snap.grab().toImage().pixelColor(58, 60), Qt::green));
    aitest::savePicture(&face, QStringLiteral("face_scene_tile_two_pictures"));
}

// ---- list ----

class FaceList : public FaceSceneParts {
protected:
    void fill(kvAISceneFaceList &list, int cards, bool face = false)
    {
        for (int i = 0; i < cards; ++i) {
            AttendancePicInfo info;
            info.channelText = QString::number(++added);
            info.time = QDateTime::fromSecsSinceEpoch(1700000000 + added, Qt::UTC);
            info.picture = jpeg(Qt::red, 8, 8);
            face ? list.AddFaceImagePic(&info) : list.AddImagePic(&info);
        }
        // The list lays its rows out and sets its bars' ranges.
        QCoreApplication::processEvents();
    }
    QString channelOfRow(kvAISceneFaceList &list, int row)
    {
        auto *card = qobject_cast<kvAISceneAttendanceWid *>(list.itemWidget(list.item(row)));
        return card ? card->m_pLabInfo3->text() : QString();
    }
    int added = 0;
};

TEST_F(FaceList, the_31st_card_drops_the_oldest_and_the_newest_is_first)
{
    kvAISceneFaceList list;
    list.setHlayout(true);
    fill(list, 31);
    ASSERT_EQ(list.count(), 30);
    EXPECT_EQ(channelOfRow(list, 0), "31");
    EXPECT_EQ(channelOfRow(list, 29), "2");
    fill(list, 5, true);
    EXPECT_EQ(list.count(), 30);
    EXPECT_EQ(list.item(0)->sizeHint(), QSize(380, 193));
    EXPECT_EQ(list.item(29)->sizeHint(), QSize(285, 173));
}

TEST_F(FaceList, a_top_to_bottom_list_keeps_the_cards_in_view_that_the_operator_scrolled_to)
{
    kvAISceneFaceList list;
    list.setHlayout(true);
    list.resize(300, 400);
    list.show();
    fill(list, 10);
    QScrollBar *bar = list.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 2);
    // At the top: stays at the top, the new card is shown.
    bar->setValue(0);
    fill(list, 1);
    EXPECT_EQ(bar->value(), 0);
    // In between: one more.
    bar->setValue(2);
    fill(list, 1);
    EXPECT_EQ(bar->value(), 3);
    // At the end of a growing list: the maximum read after the insertion
    // is one more, so the value is raised with it and the same cards stay.
    bar->setValue(bar->maximum());
    const int atEnd = bar->value();
    fill(list, 1);
    EXPECT_EQ(bar->value(), atEnd + 1);
    EXPECT_EQ(bar->value(), bar->maximum());
    // A full list keeps its maximum (the oldest card goes): the value stays.
    fill(list, kvAISceneFaceList::kMaxCards);
    ASSERT_EQ(list.count(), kvAISceneFaceList::kMaxCards);
    bar->setValue(bar->maximum());
    const int atFullEnd = bar->value();
    fill(list, 1);
    EXPECT_EQ(bar->value(), atFullEnd);
}

// Adjusting the vertical bar of a list that flows left to right would slide
// the cards the operator looks at one place along at every new card.
TEST_F(FaceList, a_left_to_right_list_keeps_its_position_on_its_own_horizontal_bar)
{
    kvAISceneFaceList list;
    list.setHlayout(false);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.resize(700, 200);
    list.show();
    fill(list, 10);
    QScrollBar *bar = list.horizontalScrollBar();
    ASSERT_EQ(list.flowScrollBar(), bar);
    ASSERT_GT(bar->maximum(), 2);
    bar->setValue(2);
    fill(list, 1);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
    bar->setValue(0);
    fill(list, 1);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(channelOfRow(list, 0), "12");
}

// ---- search range pop-up ----

struct RangeCase {
    int entry;
    QDateTime now;
    QDate firstDay;
};

TEST_F(FaceSceneParts, each_entry_of_the_range_pop_up_runs_from_midnight_of_its_first_day_until_now)
{
    const QDateTime mid(QDate(2026, 3, 15), QTime(14, 30, 5));
    const QDateTime firstOfMonth(QDate(2026, 3, 1), QTime(7, 0, 0));
    const QDateTime newYear(QDate(2026, 1, 1), QTime(0, 0, 1));
    const RangeCase cases[] = {
        {0, mid, QDate(2026, 3, 15)},          {1, mid, QDate(2026, 3, 14)},
        {6, mid, QDate(2026, 3, 9)},           {7, mid, QDate(2026, 3, 1)},
        {8, mid, QDate(2026, 1, 1)},           {7, firstOfMonth, QDate(2026, 3, 1)},
        {8, newYear, QDate(2026, 1, 1)},       {2, newYear, QDate(2025, 12, 30)},
    };
    for (const RangeCase &c : cases) {
        FixedClock clock(c.now);
        kvAISceneFaceSearch search;
        search.setCurSelTime(c.entry);
        QSignalSpy done(&search, &Widget_DialogBase::doneRequest);
        search.m_pBtnOK->click();
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(int(done.at(0).at(0).value<ResultType>()), 1);
        EXPECT_EQ(search.m_startTime, QDateTime(c.firstDay, QTime(0, 0))) << c.entry;
        EXPECT_EQ(search.m_endTime, c.now);
    }
}

TEST_F(FaceSceneParts, the_range_pop_up_takes_entries_0_to_8_only_and_cancel_keeps_the_last_range)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    kvAISceneFaceSearch search;
    EXPECT_EQ(search.m_pComTime->count(), 9);
    EXPECT_EQ(search.m_pComTime->itemText(0), "1 T909");
    EXPECT_EQ(search.m_pComTime->itemText(3), "4 T910");
    EXPECT_EQ(search.m_pComTime->itemText(8), "T1359");
    search.setCurSelTime(5);
    // 9, 10 and negative values leave the choice as it was (9 and negative
    // values used to leave the box without a choice).
    for (int bad : {9, 10, -1, -5}) {
        search.setCurSelTime(bad);
        EXPECT_EQ(search.getCurSelTime(), 5) << bad;
    }
    search.saveSearchTime();
    const QDateTime start = search.m_startTime;
    EXPECT_EQ(start.date(), QDate(2026, 3, 10));
    search.setCurSelTime(0);
    QSignalSpy done(&search, &Widget_DialogBase::doneRequest);
    search.m_pBtnCancel->click();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(int(done.at(0).at(0).value<ResultType>()), -1);
    EXPECT_EQ(search.m_startTime, start);
}

// ---- attendance panels and show widget ----

TEST_F(FaceSceneParts, a_group_panel_colours_its_chip_from_the_palette_and_keeps_it_for_minus_one)
{
    struct Case {
        int index;
        QString style;
    };
    const Case cases[] = {{3, "background-color: rgb(204, 153, 0)"},
                          {0, "background-color: rgb(0, 51, 102)"},
                          {20, "background-color: rgb(153, 102, 153)"},
                          {-1, "color:#ffffff;"},
                          {-7, "color:#ffffff;"}};
    for (const Case &c : cases) {
        kvAIsceneAttendancedata panel(nullptr, QStringLiteral("Staff"));
        panel.setCurData(12, 9, 3, c.index);
        EXPECT_EQ(panel.m_chip->styleSheet(), c.style) << c.index;
        EXPECT_EQ(panel.m_total->text(), "12");
        EXPECT_EQ(panel.m_absent->text(), "3");
        EXPECT_EQ(panel.width(), 280);
    }
    kvAIsceneAttendancedata panel(nullptr, QString());
    panel.setCurData(1, 1, 0, 2);
    panel.setCurData(2, 1, 1, -1);
    EXPECT_EQ(panel.m_chip->styleSheet(), "background-color: rgb(133, 123, 255)");
    // The all-groups panel has no title: no tool tip, the event is still taken.
    QEvent enter(QEvent::Enter);
    EXPECT_TRUE(QCoreApplication::sendEvent(panel.m_chip, &enter));
}

TEST_F(FaceSceneParts, the_show_widget_replaces_panels_and_cards_apart_and_passes_the_duty_times_on)
{
    kvAISceneWidgetShow show;
    show.resize(900, 420);
    // The attendance scene's dark page behind it.
    show.setAutoFillBackground(true);
    QPalette dark = show.palette();
    dark.setColor(QPalette::Window, QColor(24, 32, 40));
    show.setPalette(dark);
    AttendanceStruct staff{QStringLiteral("Staff"), 10, 7, 3, 0};
    AttendanceStruct guests{QStringLiteral("Guests"), 4, 1, 3, 1};
    AttendanceStruct all{QString(), 14, 8, 6, -1};
    show.AddGroupData({&staff, &guests, &all});
    AttendancePicInfo late = person(QTime(9, 5, 0), QTime(18, 0, 0));
    AttendancePicInfo early = person(QTime(8, 55, 0), QTime(17, 0, 0));
    early.firstText = QStringLiteral("Bo");
    show.AddImagePic({&late, &early});
    ASSERT_EQ(show.groupPanels().size(), 3);
    ASSERT_EQ(show.personCards().size(), 2);
    // Before any duty times nothing is red.
    auto *first = qobject_cast<kvAISceneAttendanceWid *>(show.personCards().at(0));
    auto *second = qobject_cast<kvAISceneAttendanceWid *>(show.personCards().at(1));
    EXPECT_NE(first->m_pLabInfo2->styleSheet(), "color:#e43333;");
    show.curdutyTimeChange(QTime(9, 0, 0), QTime(18, 0, 0));
    EXPECT_EQ(first->m_pLabInfo2->styleSheet(), "color:#e43333;");
    EXPECT_EQ(second->m_pLabInfo3->styleSheet(), "color:#e43333;");
    EXPECT_NE(second->m_pLabInfo2->styleSheet(), "color:#e43333;");
    show.show();
    QCoreApplication::processEvents();
    aitest::savePicture(&show, QStringLiteral("face_scene_attendance_panels"));
    // Rows wrap: the cards come after the three panels, below them.
    EXPECT_GT(show.personCards().at(0)->y(), show.groupPanels().at(0)->y());

    // An empty list removes only its own kind.
    show.AddImagePic({});
    EXPECT_TRUE(show.personCards().isEmpty());
    EXPECT_EQ(show.groupPanels().size(), 3);
    show.AddImagePic({&late});
    show.AddGroupData({});
    EXPECT_TRUE(show.groupPanels().isEmpty());
    EXPECT_EQ(show.personCards().size(), 1);
    show.clearRayout();
    EXPECT_TRUE(show.personCards().isEmpty());
    EXPECT_TRUE(show.findChildren<kvAISceneAttendanceWid *>().isEmpty());
}

} // namespace
