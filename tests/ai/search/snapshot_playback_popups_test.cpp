// The snapshot playback pop-ups over the recording fake of the wrapper: the
// face hit's widened search span and its outcome, the repeat visitor's rows,
// and the export question.
#include "AiTestAids.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvRepeatVisitorsTableModel.h"
#include "KvSnapshotPlaybackPopups.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "PlaybackFakeDevice.h"
#include "Widget_Playback_Fisheye.h"
#include "kv_sdk_wrapper.h"

#include <QJsonDocument>
#include <QLocale>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Gives a local time. A text that does not match the format gives an invalid QDateTime, not an
// error.
QDateTime at(const char *text) { return QDateTime::fromString(QLatin1String(text), "yyyy-MM-dd hh:mm:ss"); }

// Sets up a fake device with the theme applied. The recording searches end in the scripted
// wrapper, so a test reads the searched span from the recorded call instead of from the widget.
class SnapshotPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.setUp(1, 0);
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        aitest::applyThemeStyle();
    }
    void TearDown() override { device.tearDown(); }

    // Every day search answers with one recording (or none) and its end mark.
    static void answer(bool found)
    {
        // The fake calls back before it returns the search handle, so the whole result has been
        // delivered by the time the call ends. Install it before building a pop-up that searches
        // in its constructor.
        FakeSdk::instance().script("kv_search_record_by_day", [found](FakeCall &call) {
            auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
            void *user = call.pointers.at(2);
            if (found)
                cb("{\"time\":\"2024-03-05 09:00:00 - 2024-03-05 11:00:00\",\"type\":1,\"size\":7200,"
                   "\"index\":1,\"union flag\":3,\"rsp\":5}",
                   user);
            // The empty object ends the search in both cases. With nothing found it is the only
            // message, and without it the search would stay open.
            cb("{}", user);
            return std::intptr_t(0x2000);
        });
    }
    // Reads the span from the JSON text of the latest search. Without any search both strings are
    // empty, so a comparison with a real span fails instead of crashing.
    static QPair<QString, QString> lastSpan()
    {
        const auto calls = FakeSdk::instance().callsOf("kv_search_record_by_day");
        if (calls.empty())
            return {};
        const QJsonObject o = QJsonDocument::fromJson(QByteArray(calls.back().texts.at(0).c_str())).object();
        return {o.value("begin time").toString(), o.value("end time").toString()};
    }
    static int searches() { return int(FakeSdk::instance().callsOf("kv_search_record_by_day").size()); }

    pbtest::FakeDevice device;
};

} // namespace

TEST(SnapshotPopupSpans, repeat_visitor_spans_stay_within_the_day)
{
    // Times are clock readings as text: the start and end given, then the expected playback start,
    // search span and tag span.
    struct Case {
        const char *start;
        const char *end;
        const char *s;
        const char *from;
        const char *to;
        const char *tagFrom;
        const char *tagTo;
    };
    // Playback starts 10 seconds early and the search reaches 10 minutes further on both sides,
    // all cut to the day. In the first case 00:00:05 less 10 seconds would fall on the day before,
    // so it becomes 00:00:00. In the second, 23:58:00 plus 10 minutes becomes 23:59:59. In the
    // third, start and end are equal, but the moved start of 09:59:50 is not, so the tag span
    // stays as it is.
    const QList<Case> cases{
        {"2024-03-05 00:00:05", "2024-03-05 00:03:00", "2024-03-05 00:00:00", "2024-03-05 00:00:00",
         "2024-03-05 00:13:00", "2024-03-05 00:00:00", "2024-03-05 00:03:00"},
        {"2024-03-05 23:55:00", "2024-03-05 23:58:00", "2024-03-05 23:54:50", "2024-03-05 23:44:50",
         "2024-03-05 23:59:59", "2024-03-05 23:54:50", "2024-03-05 23:58:00"},
        {"2024-03-05 10:00:00", "2024-03-05 10:00:00", "2024-03-05 09:59:50", "2024-03-05 09:49:50",
         "2024-03-05 10:10:00", "2024-03-05 09:59:50", "2024-03-05 10:00:00"},
        // An end equal to the moved start: a minute around it.
        {"2024-03-05 10:00:10", "2024-03-05 10:00:00", "2024-03-05 10:00:00", "2024-03-05 09:50:00",
         "2024-03-05 10:10:00", "2024-03-05 09:59:30", "2024-03-05 10:00:30"},
    };
    for (const Case &c : cases) {
        // The times go in as UTC but carry the clock reading to show. The plan has to return the
        // same reading as local time, without shifting it by the zone.
        const QDateTime start = QDateTime(at(c.start).date(), at(c.start).time(), Qt::UTC);
        const QDateTime end = QDateTime(at(c.end).date(), at(c.end).time(), Qt::UTC);
        const auto p = KvRepeatVisitorsPlaybackWidget::plan(start, end);
        const QString f = "yyyy-MM-dd hh:mm:ss";
        // The C locale keeps digits and format the same on every machine, and comparing text keeps
        // the test independent of its time zone.
        const QLocale c0 = QLocale::c();
        EXPECT_EQ(c0.toString(p.start, f), c.s) << c.start;
        EXPECT_EQ(c0.toString(p.searchFrom, f), c.from) << c.start;
        EXPECT_EQ(c0.toString(p.searchTo, f), c.to) << c.start;
        EXPECT_EQ(c0.toString(p.tagFrom, f), c.tagFrom) << c.start;
        EXPECT_EQ(c0.toString(p.tagTo, f), c.tagTo) << c.start;
        EXPECT_EQ(p.start.timeSpec(), Qt::LocalTime);
    }
}

TEST_F(SnapshotPopupTest, face_hit_searches_the_widened_span_and_reports_once)
{
    answer(true);
    KvFacePlaybackPopWidget pop(device.channel(), at("2024-03-05 10:00:00"), at("2024-03-05 10:00:05"));
    // The spy is connected after the constructor has already searched and still sees the signal,
    // so the outcome must be reported later, from the event loop.
    QSignalSpy outcome(&pop, &KvFacePlaybackPopWidget::sendRecSuccess);
    // 30 seconds are added on each side: 10:00:00 becomes 09:59:30 and 10:00:05 becomes 10:00:35.
    EXPECT_EQ(lastSpan(), qMakePair(QStringLiteral("2024-03-05 09:59:30"), QStringLiteral("2024-03-05 10:00:35")));
    ASSERT_TRUE(kvtest::waitUntil([&] { return outcome.size() == 1; }, 5000));
    EXPECT_TRUE(outcome.first().at(0).toBool());
    EXPECT_EQ(pop.table()->rowCount(), 1);
    // Column 1 shows the name of the channel.
    EXPECT_EQ(pop.table()->item(0, 1)->text(), device.channel()->itemName());
    pop.resize(1027, 768);
    pop.show();
    aitest::savePicture(&pop, QStringLiteral("face_hit_playback_popup"));

    // Once shown, later searches only replay inside it.
    pop.disConnectSuccessSig();
    // The item data is in seconds. With 600 on both sides the span runs from 09:50:00 to 10:10:05,
    // counted from the hit's own times and not from the span searched before.
    pop.beforeCombo()->setCurrentIndex(pop.beforeCombo()->findData(600));
    pop.afterCombo()->setCurrentIndex(pop.afterCombo()->findData(600));
    pop.playButton()->click();
    EXPECT_EQ(lastSpan(), qMakePair(QStringLiteral("2024-03-05 09:50:00"), QStringLiteral("2024-03-05 10:10:05")));
    ASSERT_TRUE(kvtest::waitUntil([&] { return pop.playback()->runningSearches() == 0; }, 5000));
    // Lets a signal that is still queued arrive before the count is checked; otherwise a second
    // report could be missed.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome.size(), 1);
}

TEST_F(SnapshotPopupTest, face_hit_span_crosses_midnight_and_nothing_found_reports_false)
{
    answer(false);
    QDateTime from;
    QDateTime to;
    // The two sides differ, 30 seconds before and 60 after. 23:59:50 plus 60 seconds is 00:00:50
    // of the next day: this span may leave the day, unlike the one of the repeat visitors.
    KvFacePlaybackPopWidget::searchSpan(at("2024-03-05 23:59:50"), at("2024-03-05 23:59:50"), 30, 60, from, to);
    EXPECT_EQ(to, at("2024-03-06 00:00:50"));
    KvFacePlaybackPopWidget pop(device.channel(), at("2024-03-05 23:59:50"), at("2024-03-05 23:59:50"));
    QSignalSpy outcome(&pop, &KvFacePlaybackPopWidget::sendRecSuccess);
    ASSERT_TRUE(kvtest::waitUntil([&] { return outcome.size() == 1; }, 5000));
    // An end mark without any recording still gives one report, with false.
    EXPECT_FALSE(outcome.first().at(0).toBool());
}

TEST_F(SnapshotPopupTest, repeat_visitor_rows_select_and_play_only_with_a_channel)
{
    KvRepeatVisitorsTableModel::installInRegistry();
    KvRepeatVisitorsTableModel *model = Model_ServiceLocator::getKvRepeatVisitorsTableModel();
    ASSERT_NE(model, nullptr);
    // The model comes from a registry and may outlive a test, so it is emptied before use and
    // again at the end.
    model->ClearModel();
    answer(true);
    {
        KvRepeatVisitorsPlaybackWidget empty(device.dev.get());
        // With no rows there is nothing to fall back on: no row is selected and no search starts.
        empty.PlayVideoByUUId(QVariant());
        EXPECT_FALSE(empty.table()->currentIndex().isValid());
        EXPECT_EQ(searches(), 0);
    }
    const double t = double(QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC).toSecsSinceEpoch());
    // StartTime and EndTime are seconds since the epoch. Rows keep the order given here, so "b" is
    // row 1.
    model->setInfo({QJsonObject{{"UUId", "a"}, {"Chn", 5}, {"StartTime", t}, {"EndTime", t + 60}},
                    QJsonObject{{"UUId", "b"}, {"Chn", 6}, {"StartTime", t + 120}, {"EndTime", t + 180}}},
                   device.dev.get());
    ASSERT_EQ(model->rowCount(), 2);
    KvRepeatVisitorsPlaybackWidget w(device.dev.get());
    w.PlayVideoByUUId(QVariant(QStringLiteral("b")));
    EXPECT_EQ(w.table()->currentIndex().row(), 1);
    // No channel node of the device for that number: no search, table usable.
    EXPECT_EQ(searches(), 0);
    EXPECT_TRUE(w.table()->isEnabled());
    // An unknown UUId falls back to the first row, which also moves the selection away from "b".
    w.PlayVideoByUUId(QVariant(QStringLiteral("missing")));
    EXPECT_EQ(w.table()->currentIndex().row(), 0);
    // Row 7 lies behind the two rows. The call must leave the table enabled, or the user could not
    // pick another row.
    w.PlayVideo(7);
    EXPECT_TRUE(w.table()->isEnabled());
    model->ClearModel();
}

TEST_F(SnapshotPopupTest, export_question_gives_format_margins_and_folder)
{
    kvExportFaceRecord d;
    EXPECT_EQ(d.getBackupType(), 0);
    EXPECT_EQ(d.getPreTime(), 10);
    EXPECT_EQ(d.getPostTime(), 10);
    QSignalSpy done(&d, &Widget_DialogBase::doneRequest);
    // An empty path stands for a folder question that was cancelled, so the dialog reports
    // ResultCancelled. The next click, with a path, reports ResultAccepted.
    kvExportFaceRecord::setFolderChooser([](QWidget *) { return QString(); });
    d.btnOkClicked();
    kvExportFaceRecord::setFolderChooser([](QWidget *) { return QStringLiteral("/tmp/export"); });
    d.btnOkClicked();
    // The chooser is static and would otherwise stay in place for later dialogs. It is reset
    // before the first ASSERT, which can leave the test early.
    kvExportFaceRecord::setFolderChooser(nullptr);
    ASSERT_EQ(done.size(), 2);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultCancelled);
    EXPECT_EQ(done.at(1).at(0).value<ResultType>(), ResultAccepted);
    EXPECT_EQ(d.folder(), "/tmp/export");
}

// The edition without the private record format hides that choice here as
// in the download dialogs; MP4 stays offered and AVI hidden in every edition.
TEST_F(SnapshotPopupTest, export_question_hides_the_private_format_in_its_edition)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        settings->hidePrivateFormatEdition = hidden;
        // A new dialog for each pass, built after the flag is set.
        kvExportFaceRecord d;
        QMap<QString, QRadioButton *> formats;
        for (QRadioButton *r : d.findChildren<QRadioButton *>())
            formats.insert(r->text(), r);
        // The map is keyed by label, so three entries also mean three different labels.
        ASSERT_EQ(formats.size(), 3);
        // isHidden() tells whether the button itself was hidden. The dialog is never shown, so
        // isVisible() would be false for every button.
        EXPECT_EQ(formats.value("RF")->isHidden(), hidden);
        EXPECT_TRUE(formats.value("AVI")->isHidden());
        EXPECT_FALSE(formats.value("MP4")->isHidden());
    }
    // The settings object is shared, so the flag is put back for the tests that follow.
    settings->hidePrivateFormatEdition = false;
}

// In English, in their dialog sizes: the face pop-up's table has columns of
// 60, 60 and 90 with the last stretching (beside a player of at least its
// minimum width; the table scrolls where that leaves it too little), the repeat-visitor table 20, 100,
// 160, 160 and 40 with the last stretching; a column is wider only where its
// title or text needs it, and every title and text fits (a time may break
// between date and time, its row then shows both lines).
TEST_F(SnapshotPopupTest, both_tables_keep_their_column_widths_and_their_texts_fit)
{
    const aitest::EnglishThemeLook english;
    // A text that may break has to fit only word by word: for "2024-03-05 10:00:00" the wider of
    // date and time decides. The 8 pixels leave room around the text in the cell.
    auto fits = [](QTableView *view, int column, const QString &text, bool breaks) {
        const QStringList parts = breaks ? text.split(QLatin1Char(' ')) : QStringList{text};
        for (const QString &part : parts)
            EXPECT_LE(view->fontMetrics().horizontalAdvance(part) + 8, view->columnWidth(column))
                << "column " << column << " " << text.toStdString();
    };
    auto titlesFit = [](QTableView *view) {
        QHeaderView *header = view->horizontalHeader();
        // The style puts its header margin on both sides of a title, hence twice.
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < header->count(); ++c) {
            const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + margins, header->sectionSize(c))
                << title.toStdString();
        }
    };
    answer(true);
    // The face search page's size, where the player's minimum leaves the table
    // less than its columns need, and a wider one with room to stretch into.
    for (const int popupWidth : {1027, 1300}) {
        SCOPED_TRACE(popupWidth);
        KvFacePlaybackPopWidget pop(device.channel(), at("2024-03-05 10:00:00"), at("2024-03-05 10:00:05"));
        pop.setFixedSize(popupWidth, 768);
        pop.show();
        QApplication::processEvents();
        QTableWidget *table = pop.table();
        QHeaderView *header = table->horizontalHeader();
        const QFontMetrics m(table->font());
        // The width a column needs: the larger of its title's hint and its text plus 12 pixels.
        // From column 2 on the text is split at the space and its widest part counts.
        auto need = [&](int c) {
            const bool breaks = c >= 2;
            int room = header->sectionSizeHint(c);
            for (const QString &part : breaks ? table->item(0, c)->text().split(' ') : QStringList{table->item(0, c)->text()})
                room = std::max(room, m.horizontalAdvance(part) + 12);
            return room;
        };
        const int widths[] = {60, 60, 90};
        int others = 0;
        for (int c = 0; c < 3; ++c) {
            // The set width is a minimum. With 90 set, a need of 84 leaves 90 and a need of 97
            // gives 97.
            EXPECT_EQ(table->columnWidth(c), std::max(widths[c], need(c))) << "column " << c;
            others += table->columnWidth(c);
        }
        // Column 0 has to stay at exactly 60, so neither its title nor its text may ask for more.
        EXPECT_EQ(table->columnWidth(0), 60);
        // The player keeps its minimum width beside the table.
        Widget_Playback_Fisheye *player = pop.playback();
        // The player's own geometry is relative to its parent, so it is mapped into the pop-up
        // before it is compared with the pop-up's area.
        const QRect playerRect(player->mapTo(&pop, QPoint(0, 0)), player->size());
        EXPECT_GE(player->width(), player->minimumWidth());
        EXPECT_TRUE(pop.rect().contains(playerRect));
        EXPECT_LE(table->geometry().right(), playerRect.left());
        // The last column fills the table where there is room; where there
        // is not, it keeps what its text needs and the table scrolls to it.
        const int viewportWidth = table->viewport()->width();
        // Say the first three columns take 210 and the last needs 90. A viewport of 400 gives a
        // header of 400; one of 250 gives 300, and the table scrolls.
        EXPECT_EQ(header->length(), std::max(viewportWidth, others + need(3)));
        EXPECT_GE(table->columnWidth(3), need(3));
        // Stretching may be on only where there is room. A stretched last section follows the
        // viewport and would be squeezed below what its text needs.
        EXPECT_EQ(header->stretchLastSection(), viewportWidth >= others + need(3));
        // Makes sure that the two sizes really cover both cases; otherwise the checks above could
        // pass with only one of them tried.
        if (popupWidth == 1300)
            EXPECT_EQ(header->length(), viewportWidth) << "room to stretch";
        else
            EXPECT_GT(header->length(), viewportWidth) << "the player leaves the table too little";
        titlesFit(table);
        for (int c = 0; c < 4; ++c)
            fits(table, c, table->item(0, c)->text(), c >= 2);
        EXPECT_GE(table->rowHeight(0), 2 * table->fontMetrics().height()) << "a broken time shows both lines";
        aitest::savePicture(&pop, popupWidth == 1027 ? QStringLiteral("face_hit_playback_popup_columns")
                                                     : QStringLiteral("face_hit_playback_popup_columns_wide"));
        // Scrolled to the end, the last column has to lie wholly inside the viewport. In the wide
        // pop-up there is nothing to scroll and the same checks hold.
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        EXPECT_LE(header->sectionViewportPosition(3) + header->sectionSize(3), table->viewport()->width());
        EXPECT_GE(header->sectionViewportPosition(3), 0);
        if (popupWidth == 1027)
            aitest::savePicture(&pop, QStringLiteral("face_hit_playback_popup_columns_scrolled"));
    }
    {
        KvRepeatVisitorsTableModel::installInRegistry();
        KvRepeatVisitorsTableModel *model = Model_ServiceLocator::getKvRepeatVisitorsTableModel();
        ASSERT_NE(model, nullptr);
        model->ClearModel();
        const double t = double(QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC).toSecsSinceEpoch());
        model->setInfo({QJsonObject{{"UUId", "a"}, {"Chn", 5}, {"StartTime", t}, {"EndTime", t + 60}},
                        QJsonObject{{"UUId", "b"}, {"Chn", 6}, {"StartTime", t + 120}, {"EndTime", t + 180}}},
                       device.dev.get());
        KvRepeatVisitorsPlaybackWidget w(device.dev.get());
        w.show();
        QApplication::processEvents();
        QTableView *table = w.table();
        QHeaderView *header = table->horizontalHeader();
        ASSERT_EQ(header->count(), 5);
        // Only the first column may grow beyond its set width, for its title. The next three are
        // expected at exactly 100, 160 and 160.
        EXPECT_EQ(table->columnWidth(0), std::max(20, header->sectionSizeHint(0)));
        EXPECT_EQ(table->columnWidth(1), 100);
        EXPECT_EQ(table->columnWidth(2), 160);
        EXPECT_EQ(table->columnWidth(3), 160);
        EXPECT_TRUE(header->stretchLastSection());
        // 40 is only the lower limit here, as the last column takes whatever is left.
        EXPECT_GE(table->columnWidth(4), 40);
        // The columns together are as wide as the viewport, so this table has no need to scroll
        // sideways.
        EXPECT_EQ(header->length(), table->viewport()->width());
        titlesFit(table);
        // Columns 2 and 3 hold the times, which may break at the space. They are checked for each
        // row, through the model's own text.
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 2; c < 4; ++c)
                fits(table, c, model->index(r, c).data().toString(), true);
        EXPECT_GE(table->rowHeight(0), 2 * table->fontMetrics().height()) << "a broken time shows both lines";
        aitest::savePicture(&w, QStringLiteral("repeat_visitor_playback_columns"));
        model->ClearModel();
    }
}
