// The cross-line counting page of the data analysis window against the
// device role of the simulator: request paths and bodies, reply handling,
// the table and charts, and the exports read back by openpyxl and pdftotext.
#include "AnalysisTestAids.h"

#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvXPComboBox.h"
#include "kvDataAnalysisCross.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <qwt_plot.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>

namespace {

using analysistest::Fixture;

// Base of the test classes here. The page is built by makePage() rather than in SetUp(), so a test
// can first connect devices and write the peer's statistics. The lookup helpers and drawReply()
// use page unchecked, so makePage() must come before them.
class CrossPage : public Fixture {
protected:
    void makePage()
    {
        // No parent widget is given, so the unique_ptr is the only owner. The page works on the
        // model of the base fixture.
        page = std::make_unique<kvDataAnalysisCross>(nullptr, model.get());
        page->resize(1100, 760);
        // Qt reports a child as visible only while its window is shown, so the isVisible() checks
        // of the tests depend on this call.
        page->show();
    }
    void TearDown() override
    {
        // The page holds a plain pointer to the fixture's model, so it is destroyed before the
        // base class takes its own objects down.
        page.reset();
        Fixture::TearDown();
    }
    // Finds a box by object name, null if there is none. In these tests comboBox picks the report
    // period, comboBox_3 the detection type, comboBox_4 the direction and comboBox_5 the chart
    // kind.
    QComboBox *combo(const char *name) const { return page->findChild<QComboBox *>(QLatin1String(name)); }
    KvDateTimeEdit *dateEdit() const { return page->findChild<KvDateTimeEdit *>(QStringLiteral("dateTimeEdit")); }
    // Channel numbers join device and channel: 102 is the second channel of device 1, whose
    // zero-based index is 1. The tick goes through the model, and the page is expected to follow
    // it.
    void tick(quint64 channel)
    {
        model->setData(idx(ch(channel)), int(Qt::Checked), kvTree::CrossCountRole);
    }
    // Presses search and waits until the search has ended.
    bool search()
    {
        // Drops older messages, so that a check after the search sees only what this search has
        // shown.
        messages.clear();
        // The export button has the same object name. findChild() returns a single match, taken
        // here as the search button, while exportButton() tells them apart by text.
        page->findChild<QPushButton *>(QStringLiteral("tablebtn"))->click();
        // If the click starts no wait, the condition holds at once and the result is true. True
        // therefore does not prove that anything was sent, and the tests also look at waitSeconds,
        // messages or requests().
        return waitUntil([this] { return !waiting; });
    }
    QWidget *exportButton() const
    {
        // Several buttons share this name, so the button text decides. Without a match the result
        // is null, which the callers do not test for.
        for (QPushButton *b : page->findChildren<QPushButton *>(QStringLiteral("tablebtn")))
            if (b->text() == QLatin1String("T1156"))
                return b;
        return nullptr;
    }
    // Draws counts as a statistics reply of the current channel would.
    void drawReply(const QJsonArray &counts)
    {
        const QString board = page->currentDevice()->getBoardChName(int(page->currentChannel()->getNO()));
        page->recHttpResp(kvanalysis::CrossStatistics,
                          QJsonObject{{"result", "success"},
                                      {"data", QJsonObject{{"channel_info", QJsonObject{{board, QJsonObject{{"report", counts}}}}}}}},
                          0);
    }

    std::unique_ptr<kvDataAnalysisCross> page;
};

// One search: the fields up to date set up the device and the page, the remaining ones are the
// exact paths and words the device must receive.
struct RequestRow {
    const char *name;
    // Goes into m_intelligentPageKind. With 1 the paths change, and so do the direction words:
    // "Number of in" instead of "Cross In".
    int intelligentFlag;
    int devType; // 4 camera, 5 recorder
    // Index in the detection box: 0 Person, 1 Motion, 2 Vehicle, 3 the non-vehicle entry, whose
    // word depends on devType.
    int detection;
    // Index in the direction box: 0 counts in, 1 counts out.
    int direction;
    // Index in the report box: 0 day, 1 week, 2 month, 3 year.
    int report;
    QDate date;
    const char *abilityPath;
    const char *statisticsPath;
    const char *crossType;
    const char *reportType;
    const char *detectionType;
    const char *searchDate;
};

class CrossRequests : public CrossPage, public ::testing::WithParamInterface<RequestRow> {};

// Follows a whole search over the peer: the ability reply must list the channel as able to count
// before the statistics request goes out, and the counts of the second reply must end up in the
// page.
TEST_P(CrossRequests, sends_ability_query_then_statistics_request_with_the_chosen_words)
{
    const RequestRow row = GetParam();
    ASSERT_TRUE(startPeer(QJsonObject{}));
    DeviceIteminfo *dev = connectDevice(1);
    dev->m_intelligentPageKind = row.intelligentFlag;
    // The device type is changed in a local record and then stored back. It is set before the page
    // is built and the channel ticked.
    KvDeviceRecord r = dev->stored();
    r.m_devType = row.devType;
    dev->setStored(r);
    const QString board = dev->getBoardChName(1);
    // Written only after connecting, because both replies are keyed by the board name, which is
    // asked from the connected device.
    writeStats(QJsonObject{{"ability", QJsonObject{{"channel_info", QJsonObject{{board, QJsonObject{{"ai_cross_count", true}}}}}}},
                           {"cross", QJsonObject{{board, QJsonArray{3, 0, 7}}}}});
    makePage();
    // The second channel is used on purpose: a request built for the first channel would lack the
    // key for board index 1 and fail the body check below.
    tick(102);
    ASSERT_EQ(page->currentDevice(), dev);
    combo("comboBox_3")->setCurrentIndex(row.detection);
    combo("comboBox_4")->setCurrentIndex(row.direction);
    combo("comboBox")->setCurrentIndex(row.report);
    dateEdit()->setDate(row.date);

    ASSERT_TRUE(search());
    // waitSeconds is still 0 when no wait was started, so this also shows that the search got past
    // its local checks.
    EXPECT_EQ(waitSeconds, 35);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].first, QLatin1String(row.abilityPath));
    // The ability query is the same for each row. It names no channel, so the page has to find its
    // own channel in the reply.
    EXPECT_EQ(sent[0].second, (QJsonObject{{"version", "1.0"}, {"data", QJsonObject{{"page_type", "ChannelConfig"}}}}));
    EXPECT_EQ(sent[1].first, QLatin1String(row.statisticsPath));
    // A missing level yields an empty object instead of a crash, and the comparison below then
    // fails. That comparison covers the whole object, so an extra key fails it too.
    const QJsonObject channel = sent[1].second["data"].toObject()["channel_info"].toObject()[board].toObject();
    EXPECT_EQ(sent[1].second["version"].toString(), QStringLiteral("1.0"));
    EXPECT_EQ(channel, (QJsonObject{{"cross_type", row.crossType},
                                    {"report_type", row.reportType},
                                    {"detection_type", row.detectionType},
                                    {"search_date", row.searchDate}}));
    // The zero in the middle must survive, since the position of a count tells which period it
    // belongs to.
    EXPECT_EQ(page->values(), (QList<int>{3, 0, 7}));
    EXPECT_TRUE(exportButton()->isVisible());
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores. Detection index 3 appears twice because its word follows the device
// type: devType 4 sends "Non-Vehicle", devType 5 sends "Non-motorized Vehicle".
INSTANTIATE_TEST_SUITE_P(
    Table, CrossRequests,
    ::testing::Values(
        RequestRow{"intelligent_flag_uses_analysis_paths", 1, 5, 0, 0, 0, QDate(2024, 5, 15),
                   "/API/Intelligent/IntelligentAnalysis/Get", "/API/Intelligent/IntelligentAnalysis/Set",
                   "Number of in", "Daily report", "Person", "2024-05-15"},
        RequestRow{"intelligent_flag_out_words", 1, 5, 2, 1, 1, QDate(2024, 5, 15),
                   "/API/Intelligent/IntelligentAnalysis/Get", "/API/Intelligent/IntelligentAnalysis/Set",
                   "Number of out", "Weekly report", "Vehicle", "2024-05-15"},
        RequestRow{"plain_device_uses_statistics_paths", 0, 5, 1, 1, 2, QDate(2024, 5, 15), "/API/AI/CCStatistics/Get",
                   "/API/AI/CCStatistics/Set", "Cross Out", "Monthly report", "Motion", "2024-05-15"},
        RequestRow{"camera_non_vehicle", 0, 4, 3, 0, 3, QDate(2024, 5, 15), "/API/AI/CCStatistics/Get",
                   "/API/AI/CCStatistics/Set", "Cross In", "Annual report", "Non-Vehicle", "2024-05-15"},
        RequestRow{"recorder_non_motorized", 0, 5, 3, 0, 0, QDate(2024, 5, 15), "/API/AI/CCStatistics/Get",
                   "/API/AI/CCStatistics/Set", "Cross In", "Daily report", "Non-motorized Vehicle", "2024-05-15"},
        RequestRow{"leap_day_in_gregorian_digits", 0, 5, 0, 0, 0, QDate(2024, 2, 29), "/API/AI/CCStatistics/Get",
                   "/API/AI/CCStatistics/Set", "Cross In", "Daily report", "Person", "2024-02-29"}),
    [](const ::testing::TestParamInfo<RequestRow> &info) { return std::string(info.param.name); });

TEST_F(CrossPage, search_without_a_ticked_channel_shows_605_and_sends_nothing)
{
    ASSERT_TRUE(startPeer(QJsonObject{}));
    connectDevice(1);
    makePage();
    tick(101);
    // Ticking and then unticking is stricter than never ticking: the page has had a current
    // channel and must have dropped it again.
    model->setData(idx(ch(101)), int(Qt::Unchecked), kvTree::CrossCountRole);
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{QStringLiteral("T605")});
    // The refusal comes before any wait starts, so neither the waiting dialog nor the peer is
    // involved.
    EXPECT_EQ(waitSeconds, 0);
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(CrossPage, ticking_another_channel_unticks_the_first_and_follows_its_device)
{
    ASSERT_TRUE(startPeer(QJsonObject{}));
    DeviceIteminfo *a = connectDevice(1);
    DeviceIteminfo *b = connectDevice(2);
    makePage();
    tick(101);
    EXPECT_EQ(page->currentDevice(), a);
    tick(202);
    EXPECT_EQ(page->currentChannel(), ch(202));
    EXPECT_EQ(page->currentDevice(), b);
    // The page takes the first tick back in the model itself, so that at most one channel is
    // chosen for counting.
    EXPECT_EQ(ch(101)->checkState(kvTree::CrossCountRole), 0);
    // The first device's replies no longer reach the page.
    emit a->sendHttpObjSigConfig(kvanalysis::CrossStatistics, QJsonObject(), 1);
    EXPECT_TRUE(messages.isEmpty());
    // The same empty body and status as before, now from the current device, does give a message.
    // So the silence above was due to the sender and not to the content.
    emit b->sendHttpObjSigConfig(kvanalysis::CrossStatistics, QJsonObject(), 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("T1385")});
}

// The ticked channel goes with its device (deleted while offline, so no
// offline notice came first): the page lets go of the deleted channel node
// instead of unticking or searching it later (a use after free).
TEST_F(CrossPage, a_deleted_channel_is_let_go)
{
    ASSERT_TRUE(startPeer(QJsonObject{}));
    connectDevice(1);
    // The second device outlives the deletion and supplies the live channel that is ticked at the
    // end.
    connectDevice(2);
    makePage();
    tick(101);
    expectDeletedChannelLetGo(*page);
    // With its channel gone the page must act as if nothing were ticked, hence the same message as
    // for a search without a channel.
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{QStringLiteral("T605")});
    // Choosing a new channel normally unticks the previous one, which here no longer exists.
    tick(202);
    EXPECT_EQ(page->currentChannel(), ch(202));
}

// One failing search: what the peer answers, the single message expected, and how far the search
// got.
struct FailureRow {
    const char *name;
    QJsonObject stats;
    QString message;
    // 1 when the ability stage ended the search, 2 when the statistics request was sent as well.
    int requestCount;
};

class CrossFailures : public CrossPage, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(CrossFailures, device_refusals_end_the_search_with_their_message)
{
    const FailureRow row = GetParam();
    ASSERT_TRUE(startPeer(QJsonObject{}));
    DeviceIteminfo *dev = connectDevice(1);
    QJsonObject stats = row.stats;
    // "CH" stands for the board name of channel 0 of the recorder.
    const QString board = dev->getBoardChName(0);
    // The table cannot know the board name, as no device exists when its rows are written. A row
    // therefore gives only the inner ability object under "ability_for". It is wrapped under the
    // real board name here, and take() removes the helper key before the statistics are written.
    if (stats.contains("ability_for"))
        stats["ability"] = QJsonObject{{"channel_info", QJsonObject{{board, stats.take("ability_for").toObject()}}}};
    writeStats(stats);
    makePage();
    tick(101);
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{row.message});
    EXPECT_EQ(requests().size(), row.requestCount);
    // A refused search leaves no counts behind and keeps the export button hidden, so there is
    // nothing to export.
    EXPECT_TRUE(page->values().isEmpty());
    EXPECT_FALSE(exportButton()->isVisible());
}

// The ability that lets a search go on to its second request. Rows testing a statistics failure
// need it, or they would stop at T1457 after one request.
const QJsonObject kCrossAble{{"ai_cross_count", true}};

// The first four rows fail at the ability query, the last two at the statistics request. T1457
// means the channel cannot count, whether it is missing from the reply or listed with false. T1421
// is kept for "no_data", while the other failures end in T1385.
INSTANTIATE_TEST_SUITE_P(
    Table, CrossFailures,
    ::testing::Values(
        FailureRow{"ability_refused", QJsonObject{{"faults", QJsonObject{{"/API/AI/CCStatistics/Get", "refused"}}}},
                   "T1385", 1},
        FailureRow{"channel_not_listed", QJsonObject{{"ability", QJsonObject{{"channel_info", QJsonObject()}}}}, "T1457", 1},
        FailureRow{"channel_does_not_count", QJsonObject{{"ability_for", QJsonObject{{"ai_cross_count", false}}}},
                   "T1457", 1},
        FailureRow{"ability_not_json", QJsonObject{{"faults", QJsonObject{{"/API/AI/CCStatistics/Get", "raw"}}}},
                   "T1385", 1},
        FailureRow{"no_data_in_time",
                   QJsonObject{{"ability_for", kCrossAble}, {"faults", QJsonObject{{"/API/AI/CCStatistics/Set", "no_data"}}}},
                   "T1421", 2},
        FailureRow{"search_failed",
                   QJsonObject{{"ability_for", kCrossAble}, {"faults", QJsonObject{{"/API/AI/CCStatistics/Set", "failed"}}}},
                   "T1385", 2}),
    [](const ::testing::TestParamInfo<FailureRow> &info) { return std::string(info.param.name); });

// Only "Search failed!" is a refusal; another failed reply is read like a
// success and, without data, draws an empty chart.
TEST_F(CrossPage, other_failed_reply_draws_an_empty_chart)
{
    ASSERT_TRUE(startPeer(QJsonObject{}));
    DeviceIteminfo *dev = connectDevice(1);
    writeStats(QJsonObject{{"ability", QJsonObject{{"channel_info", QJsonObject{{dev->getBoardChName(0), kCrossAble}}}}},
                           {"faults", QJsonObject{{"/API/AI/CCStatistics/Set", "refused"}}}});
    makePage();
    tick(101);
    ASSERT_TRUE(search());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();
    EXPECT_EQ(requests().size(), 2);
    EXPECT_TRUE(page->values().isEmpty());
    // The button follows the drawn chart, not the presence of counts: values() is empty here as in
    // the refused searches, yet the export is offered.
    EXPECT_TRUE(exportButton()->isVisible());
}

// The media protocol has no HTTP road: the client posts nothing, so the
// search shows neither the waiting dialog nor a message.
TEST_F(CrossPage, media_protocol_device_is_not_asked)
{
    ASSERT_TRUE(startPeer(QJsonObject{}));
    DeviceIteminfo *dev = connectDevice(1);
    // Set before the page is built, so the search meets a device that is already on the media
    // protocol.
    dev->m_realProtocol = 2;
    makePage();
    tick(101);
    // Returns at once, because no wait is started for this device.
    ASSERT_TRUE(search());
    EXPECT_EQ(waitSeconds, 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(CrossPage, channel_without_cross_count_ability_is_not_asked_for_counts)
{
    ASSERT_TRUE(startPeer(QJsonObject{}));
    DeviceIteminfo *dev = connectDevice(1);
    // The client's own ability entry for channel index 0 says no, while the peer's reply below
    // says yes. The search must stop all the same, after the ability query and before the
    // statistics request, which gives one request and T1457.
    dev->m_paramWrap->m_intelList[0]->crossCount = false;
    writeStats(QJsonObject{{"ability", QJsonObject{{"channel_info", QJsonObject{{dev->getBoardChName(0), kCrossAble}}}}}});
    makePage();
    tick(101);
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{QStringLiteral("T1457")});
    EXPECT_EQ(requests().size(), 1);
}

class CrossReplyStatus : public CrossPage, public ::testing::WithParamInterface<analysistest::StatusRow> {};

// Failing replies of the other pages' message types reach every page of the
// device; only the page's own (3 and 4) may end its search.
TEST_P(CrossReplyStatus, acts_on_failures_of_its_own_message_types_only)
{
    // No peer is started here. The failing replies are meant to come from the device that owns the
    // ticked channel, as the page listens to its current device.
    const analysistest::StatusRow row = GetParam();
    makePage();
    tick(101);
    expectStatusHandling(env.deviceById(1), row);
}

// Any non-empty body will do. It separates a timeout that still has a body from one without.
const QJsonObject kSome{{"result", "success"}};

// The columns are name, message type, body, status (1 not JSON, 2 timeout) and expected message,
// where an empty text means the page must stay silent. For type 4 with status 2 the body decides:
// kSome gives T1387, an empty object gives T1385.
INSTANTIATE_TEST_SUITE_P(Table, CrossReplyStatus,
                         ::testing::Values(analysistest::StatusRow{"own_not_json", 3, QJsonObject(), 1, "T1385"},
                                           analysistest::StatusRow{"own_timeout_with_body", 4, kSome, 2, "T1387"},
                                           analysistest::StatusRow{"own_empty", 3, QJsonObject(), 0, "T1385"},
                                           analysistest::StatusRow{"own_timeout_empty", 4, QJsonObject(), 2, "T1385"},
                                           analysistest::StatusRow{"heat_map_not_json", 1, QJsonObject(), 1, ""},
                                           analysistest::StatusRow{"heat_map_ability_timeout", 2, kSome, 2, ""},
                                           analysistest::StatusRow{"face_empty", 5, QJsonObject(), 0, ""},
                                           analysistest::StatusRow{"face_records_timeout", 6, kSome, 2, ""},
                                           analysistest::StatusRow{"human_vehicle_not_json", 7, QJsonObject(), 1, ""}),
                         analysistest::statusRowName);

TEST_F(CrossPage, day_table_and_value_axis_follow_the_counts)
{
    makePage();
    tick(101);
    QJsonArray counts;
    // The counts repeat 0, 1, 2 except for hour 7, which holds 101. That makes a single clear
    // maximum for the axis and a row that cannot be mistaken for another.
    for (int i = 0; i < 24; ++i)
        counts << (i == 7 ? 101 : i % 3);
    drawReply(counts);
    QStandardItemModel *m = page->tableModel();
    ASSERT_EQ(m->rowCount(), 24);
    EXPECT_EQ(page->tableHeaders(), (QStringList{"T154", "T1630", "T1368"}));
    // Index 7 shows the two ways of counting: the first column starts at 1 and gives 8, while the
    // hour range starts at 0 and gives 7:00-7:59.
    EXPECT_EQ(page->tableRows().at(7), (QStringList{"8", "7:00-7:59", "101"}));
    EXPECT_EQ(page->tableRows().at(0), (QStringList{"1", "0:00-0:59", "0"}));
    EXPECT_EQ(m->item(7, 1)->textAlignment(), Qt::AlignCenter);
    auto *bar = page->findChild<QwtPlot *>(QStringLiteral("qwtPlotBar"));
    // The chart box has not been touched, so the bars are the default view.
    ASSERT_TRUE(bar->isVisible());
    // The axis ends above the largest count of 101. The bottom axis ends at 23, the index of the
    // last of the 24 hours.
    EXPECT_EQ(bar->axisScaleDiv(QwtPlot::yLeft).upperBound(), 140.0);
    EXPECT_EQ(bar->axisScaleDiv(QwtPlot::xBottom).upperBound(), 23.0);
    analysistest::savePicture(page.get(), "analysis_cross_day_bars");
}

TEST_F(CrossPage, line_chart_labels_only_non_zero_counts_in_six_digits)
{
    makePage();
    tick(101);
    drawReply(QJsonArray{0, 1234567, 5});
    // Only the chart kind changes. The page redraws from the counts it already holds, without a
    // second reply.
    combo("comboBox_5")->setCurrentIndex(kvDataAnalysisCross::LineChart);
    auto *line = page->findChild<QwtPlot *>(QStringLiteral("qwtPlotLine"));
    ASSERT_TRUE(line->isVisible());
    const QList<QwtPlotMarker *> markers = page->markers();
    // Three counts give two labels, because the zero at index 0 gets none. The first marker
    // therefore stands at x = 1 and the second belongs to index 2.
    ASSERT_EQ(markers.size(), 2);
    // The label keeps six significant digits, so 1234567 becomes 1.23457e+06. The table still
    // shows the full number, as checked below.
    EXPECT_EQ(markers[0]->label().text(), QStringLiteral("1.23457e+06"));
    EXPECT_EQ(markers[0]->xValue(), 1.0);
    EXPECT_EQ(markers[1]->label().text(), QStringLiteral("5"));
    EXPECT_EQ(page->tableRows().at(1).at(2), QStringLiteral("1234567"));
    // Back to bars and to the line again: the old labels do not pile up.
    combo("comboBox_5")->setCurrentIndex(kvDataAnalysisCross::BarChart);
    combo("comboBox_5")->setCurrentIndex(kvDataAnalysisCross::LineChart);
    EXPECT_EQ(page->markers().size(), 2);
    analysistest::savePicture(page.get(), "analysis_cross_line");
}

TEST_F(CrossPage, empty_report_draws_an_empty_chart_with_a_unit_axis)
{
    makePage();
    tick(101);
    drawReply(QJsonArray());
    EXPECT_EQ(page->tableModel()->rowCount(), 0);
    EXPECT_TRUE(exportButton()->isVisible());
    auto *bar = page->findChild<QwtPlot *>(QStringLiteral("qwtPlotBar"));
    // Without counts there is no maximum to scale by, yet the axis must keep a height, here from
    // the unit upper bound.
    EXPECT_EQ(bar->axisScaleDiv(QwtPlot::yLeft).upperBound(), 1.0);
}

// One report period with the header and the bucket names expected in column one. Three sample rows
// are enough to pin the start and the step of the period.
struct PeriodRow {
    const char *name;
    int report;
    QDate date;
    QString header;
    QList<QDate> dates;   // the dates of rows 0, 1 and 6
    // Numbers of translated texts, shown as "T" plus the number in these tests: 1215 is Monday,
    // 1214 Sunday. An empty list means the cell holds the date alone.
    QList<int> weekdays;  // their week-day texts (week report only)
    int format;           // the user's format type of the dates
};

class CrossPeriods : public CrossPage, public ::testing::WithParamInterface<PeriodRow> {};

TEST_P(CrossPeriods, column_one_names_the_bucket_of_the_chosen_period)
{
    const PeriodRow row = GetParam();
    makePage();
    tick(101);
    // Period and date are chosen before the reply is drawn. The reply holds bare counts, so the
    // bucket names can come only from these two choices.
    combo("comboBox")->setCurrentIndex(row.report);
    dateEdit()->setDate(row.date);
    drawReply(QJsonArray{1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(page->tableHeaders().at(1), row.header);
    const QList<QStringList> rows = page->tableRows();
    // Runs parallel to dates and weekdays: entry i of those lists describes table row
    // rowNumbers[i].
    const QList<int> rowNumbers{0, 1, 6};
    for (int i = 0; i < rowNumbers.size(); ++i) {
        // The expected text is built with the user's date format rather than spelled out, so the
        // test does not depend on one particular setting.
        QString expected = KvDate::display(row.dates[i], KvDate::DisplayDateFormat(row.format));
        if (!row.weekdays.isEmpty())
            expected = QStringLiteral("T%1(%2)").arg(row.weekdays[i]).arg(expected);
        EXPECT_EQ(rows[rowNumbers[i]][1], expected) << i;
    }
}

// Weeks run from Monday to Sunday. Wednesday 2024-05-15 and Sunday 2024-05-19 both give rows from
// 05-13 to 05-19, so a Sunday closes its week instead of opening the next. Month and year reports
// start at the first day or month whatever date was picked: 2024-02-10 gives 02-01 in row 0, and
// July in row 6 of the year.
INSTANTIATE_TEST_SUITE_P(
    Table, CrossPeriods,
    ::testing::Values(PeriodRow{"week_of_a_wednesday", 1, QDate(2024, 5, 15), "T911",
                                {QDate(2024, 5, 13), QDate(2024, 5, 14), QDate(2024, 5, 19)},
                                {1215, 1216, 1214}, KvDate::MONTH_DAY},
                      PeriodRow{"week_of_a_sunday", 1, QDate(2024, 5, 19), "T911",
                                {QDate(2024, 5, 13), QDate(2024, 5, 14), QDate(2024, 5, 19)},
                                {1215, 1216, 1214}, KvDate::MONTH_DAY},
                      PeriodRow{"month_days", 2, QDate(2024, 2, 10), "T912",
                                {QDate(2024, 2, 1), QDate(2024, 2, 2), QDate(2024, 2, 7)}, {}, KvDate::FULL_DATE},
                      PeriodRow{"year_months", 3, QDate(2024, 2, 10), "T1359",
                                {QDate(2024, 1, 1), QDate(2024, 2, 1), QDate(2024, 7, 1)}, {}, KvDate::YEAR_MONTH}),
    [](const ::testing::TestParamInfo<PeriodRow> &info) { return std::string(info.param.name); });

// ---- exports ----

class CrossExport : public CrossPage {
protected:
    // Leaves each export test with a drawn week report for 2024-05-13 to 2024-05-19, as the export
    // button is shown only once a chart has been drawn.
    void SetUp() override
    {
        CrossPage::SetUp();
        makePage();
        tick(101);
        combo("comboBox")->setCurrentIndex(kvDataAnalysisCross::ReportWeek);
        dateEdit()->setDate(QDate(2024, 5, 15));
        drawReply(QJsonArray{4, 0, 9, 1, 2, 3, 5});
    }
    // saveName is the fixture's answer to the file dialog, and an empty name stands for a
    // cancelled one. The click runs directly in this thread, so the file and the messages can be
    // checked as soon as this returns.
    void exportTo(const QString &name)
    {
        saveName = name;
        messages.clear();
        QMetaObject::invokeMethod(exportButton(), "click");
    }
};

TEST_F(CrossExport, workbook_holds_the_header_row_and_the_week_rows)
{
    const QString path = dir.filePath(QStringLiteral("cross.xlsx"));
    exportTo(path);
    EXPECT_EQ(exportFilter, QStringLiteral("xlsx File(*.xlsx);;pdf File(*.pdf)"));
    EXPECT_EQ(messages, QStringList{"+3:" + path});
    const QJsonArray sheet = analysistest::readXlsx(path);
    // One header row plus the seven days.
    ASSERT_EQ(sheet.size(), 8);
    EXPECT_EQ(sheet[0], (QJsonArray{"T154", "T911", "T1368"}));
    const QList<QStringList> rows = page->tableRows();
    // Cells are compared as strings, the counts included, so the sheet must match the table text
    // for text.
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(sheet[r + 1].toArray(), QJsonArray::fromStringList(rows[r])) << r;
    EXPECT_TRUE(rows[0][1].startsWith(QLatin1String("T1215(")));
    // The workbook is first written under this name next to the target. Nothing of it may remain
    // after a successful save.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
}

TEST_F(CrossExport, an_existing_workbook_is_replaced_not_appended_to)
{
    const QString path = dir.filePath(QStringLiteral("cross.xlsx"));
    // The old sheet is larger in both directions, 21 rows and 4 columns against 8 and 3, so
    // leftovers of it would show in either size check.
    QList<QVariantList> oldRows;
    for (int i = 0; i < 20; ++i)
        oldRows << QVariantList{"x", "y", "z", "w"};
    ASSERT_TRUE(analysistest::writeWorkbook(path, {"old"}, oldRows));
    exportTo(path);
    const QJsonArray sheet = analysistest::readXlsx(path);
    ASSERT_EQ(sheet.size(), 8);
    EXPECT_EQ(sheet[0].toArray().size(), 3);
}

TEST_F(CrossExport, a_failed_save_keeps_the_old_workbook)
{
    const QString path = dir.filePath(QStringLiteral("cross.xlsx"));
    ASSERT_TRUE(analysistest::writeWorkbook(path, {"old"}, {QVariantList{"kept"}}));
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The bytes themselves are kept, so the later comparison proves that the old file was not
    // touched, not merely that it still opens.
    const QByteArray oldBytes = before.readAll();
    before.close();
    // A writer that fails half way, leaving a partial file behind.
    kvanalysis::setWorkbookWriter([](const QString &partial, const QStringList &, const QList<QVariantList> &) {
        QFile f(partial);
        if (f.open(QIODevice::WriteOnly))
            f.write("PK\3\4half");
        // False reports the failure to the export, which must then show T470, remove the partial
        // file and leave the target alone.
        return false;
    });
    exportTo(path);
    EXPECT_EQ(messages, QStringList{QStringLiteral("T470")});
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), oldBytes);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
}

TEST_F(CrossExport, suffixes_other_than_lower_case_xlsx_or_pdf_fail_and_write_nothing)
{
    // The suffix check is case-sensitive, hence the upper-case name. The last name covers a path
    // with no suffix at all.
    for (const char *name : {"cross.XLSX", "cross.txt", "cross"}) {
        const QString path = dir.filePath(QLatin1String(name));
        exportTo(path);
        EXPECT_EQ(messages, QStringList{QStringLiteral("T470")}) << name;
        EXPECT_FALSE(QFileInfo::exists(path)) << name;
    }
}

TEST_F(CrossExport, pdf_report_carries_the_title_and_the_table)
{
    const QString path = dir.filePath(QStringLiteral("cross.pdf"));
    exportTo(path);
    EXPECT_EQ(messages, QStringList{"+3:" + path});
    // The closing "-" makes pdftotext print to standard output, and -layout keeps the columns of
    // the table in place.
    const QString text = analysistest::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QLatin1String("T1377"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("T911")));
    // Row 2 is Wednesday 2024-05-15. Its text is read from the page, so the report must use the
    // same date format as the table.
    EXPECT_TRUE(text.contains(page->tableRows().at(2).at(1)));
}

TEST_F(CrossExport, no_file_chosen_does_nothing)
{
    exportTo(QString());
    // A cancelled dialog is not a failed save: unlike a wrong suffix it must not show T470.
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
