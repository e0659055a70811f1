// The heat-map page of the data analysis window against the device role of
// the simulator: the ability query and the statistics request, the hour
// range check, space and time maps, reply handling and the export.
#include "AnalysisTestAids.h"

#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "kvDataAnalysisHeatMap.h"
#include "kvHeatMapViewer.h"
#include "kvStatisticsLook.h"
#include "KvAppSettings.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeEdit>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_div.h>

namespace {

using analysistest::Fixture;

// These paths are compared with the first half of each entry in requests(), and they also serve as
// the keys of the "faults" object, so one constant decides both what is expected and what is made
// to fail.
const QString kAbility = QStringLiteral("/API/AI/HeatMapStatistics/Get");
const QString kStatistics = QStringLiteral("/API/AI/HeatMapStatistics/Set");

// Gives the background picture of a space map as the device would send it: a plain 40 by 30 image,
// encoded as PNG in memory and then as base64 text, so the test needs no image file.
QString pngBase64()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to take it from.
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// The usual order in a test is heatDevice, makePage, tick, then search. Tests that feed the reply
// through sendTimeMap, or that expect no request at all, can leave out heatDevice and work without
// a peer.
class HeatMapPage : public Fixture {
protected:
    void TearDown() override
    {
        // The page was built on the raw model pointer. Left to the destructor of the fixture
        // object, it would outlive everything that Fixture::TearDown takes down.
        page.reset();
        Fixture::TearDown();
    }
    // A recorder whose channels offer heat maps, answering with the entry
    // for channel 0's board name.
    DeviceIteminfo *heatDevice(const QJsonObject &entry, const QJsonObject &abilityEntry = {{"heat_map_type", 0}})
    {
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(startPeer(QJsonObject{}));
        DeviceIteminfo *dev = connectDevice(1);
        for (ChnIntelAbility *a : dev->m_paramWrap->m_intelList)
            a->heatMap = true;
        // Has to come before writeStats, since both answers are keyed by this name. sentChannel
        // uses it later to find the channel in the request.
        board = dev->getBoardChName(0);
        // "heat_ability" holds the answer to the first request and "heat" the answer to the
        // second. The default ability entry has type 0, so a test passes its own only to change
        // that first answer.
        writeStats(QJsonObject{{"heat_ability", QJsonObject{{"channel_info", QJsonObject{{board, abilityEntry}}}}},
                               {"heat", QJsonObject{{board, entry}}}});
        return dev;
    }
    void makePage()
    {
        page = std::make_unique<kvDataAnalysisHeatMap>(nullptr, model.get());
        page->resize(1100, 760);
        // Showing the page matters for the checks: isVisible is false for every child of a window
        // that is not shown.
        page->show();
    }
    // The name must match the object name set in the page. findChild gives null for an unknown
    // name, and the callers use the result directly.
    QComboBox *combo(const char *name) const { return page->findChild<QComboBox *>(QLatin1String(name)); }
    QTimeEdit *timeEdit(const char *name) const { return page->findChild<QTimeEdit *>(QLatin1String(name)); }
    // The tick goes through the model and not through a page method, so the page hears of the
    // choice only from the model. Number 101 is the first channel of device 1.
    void tick(quint64 channel) { model->setData(idx(ch(channel)), int(Qt::Checked), kvTree::HeatMapRole); }
    // Runs one search to its end and returns false if the wait state is still on when waitUntil
    // gives up. Messages are cleared first, so what a test reads afterwards belongs to this search
    // alone, while requests() is not cleared here.
    bool search()
    {
        messages.clear();
        // Search and export buttons share the object name "tablebtn", so the label decides: T475
        // is the search and T1156 the export.
        for (QPushButton *b : page->findChildren<QPushButton *>(QStringLiteral("tablebtn")))
            if (b->text() == QLatin1String("T475"))
                b->click();
        return waitUntil([this] { return !waiting; });
    }
    // Returns the plain widget type, so callers start the export by invoking "click" by name. That
    // also works on a hidden button, but a disabled one ignores it.
    QWidget *exportButton() const
    {
        for (QPushButton *b : page->findChildren<QPushButton *>(QStringLiteral("tablebtn")))
            if (b->text() == QLatin1String("T1156"))
                return b;
        return nullptr;
    }
    // Takes the first statistics request, not the latest, and gives an empty object if none was
    // sent. A test that searches twice can therefore only use it if the first search sent no
    // statistics request.
    QJsonObject sentChannel() const
    {
        for (const auto &r : requests())
            if (r.first == kStatistics)
                return r.second["data"].toObject()["channel_info"].toObject()[board].toObject();
        return QJsonObject();
    }

    // A time heat-map reply of device 1's first channel, as the device sends it.
    void sendTimeMap(const QJsonArray &counts)
    {
        // The name is asked from the device because board stays empty in tests that never call
        // heatDevice.
        const QString name = env.deviceById(1)->getBoardChName(0);
        // The signal is emitted on the device itself, so the reply reaches the page without a
        // search click, a session or a peer.
        emit env.deviceById(1)->sendHttpObjSigConfig(
            kvanalysis::HeatMapStatistics,
            QJsonObject{{"result", "success"},
                        {"data", QJsonObject{{"channel_info", QJsonObject{{name, QJsonObject{{"heat_map_type", 0},
                                                                                              {"time_heat_map", counts}}}}}}}},
            0);
    }

    // Device 1's first channel ticked, the time heat map of that day asked
    // and answered with one count an hour.
    void showDayTimeMap(const QDate &day, const std::function<int(int)> &countOfHour)
    {
        makePage();
        tick(101);
        combo("comboBox_2")->setCurrentIndex(kvDataAnalysisHeatMap::TimeMap);
        page->findChild<KvDateTimeEdit *>(QStringLiteral("dateTimeEdit"))->setDate(day);
        // Twenty-four counts, for hours 0 to 23, with the position in the array as the hour.
        QJsonArray counts;
        for (int i = 0; i < 24; ++i)
            counts << countOfHour(i);
        sendTimeMap(counts);
    }

    std::unique_ptr<kvDataAnalysisHeatMap> page;
    QString board;
};

TEST_F(HeatMapPage, daily_space_map_sends_the_hour_range_and_draws_the_picture)
{
    // Width 2 times height 2 matches the four counts. The 300 does not fit in a byte, so the reply
    // also passes through the narrowing that spaceMapBytes does.
    heatDevice(QJsonObject{{"heat_map_type", 1},
                           {"background", pngBase64()},
                           {"heat_map_width", 2},
                           {"heat_map_height", 2},
                           {"space_heat_map", QJsonArray{300, 5, 255, 0}}});
    makePage();
    tick(101);
    // A leap day, which has to arrive in the request unchanged as "2024-02-29".
    page->findChild<KvDateTimeEdit *>(QStringLiteral("dateTimeEdit"))->setDate(QDate(2024, 2, 29));
    timeEdit("m_LineStartTime")->setTime(QTime(8, 30));
    timeEdit("m_LineEndTime")->setTime(QTime(17, 5));
    ASSERT_TRUE(search());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();
    EXPECT_EQ(waitSeconds, 35);
    const auto sent = requests();
    // Exactly two: the ability query goes first, and the statistics request follows only after its
    // answer.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].first, kAbility);
    EXPECT_EQ(sent[0].second, (QJsonObject{{"version", "1.0"}, {"data", QJsonObject{{"page_type", "ChannelConfig"}}}}));
    // The whole object is compared, so an extra or missing field fails too. Each time is sent
    // twice: 08:30 becomes start_hour 8 and start_time "08:30". Daily report and space map (type
    // 1) are the page's starting choices, as the test touches neither combo box.
    EXPECT_EQ(sentChannel(), (QJsonObject{{"date", "2024-02-29"},
                                          {"start_hour", 8},
                                          {"end_hour", 17},
                                          {"start_time", "08:30"},
                                          {"end_time", "17:05"},
                                          {"report_type", "Daily report"},
                                          {"detection_type", "Motion"},
                                          {"heat_map_type", 1}}));
    // The reply says type 1, so the page has to switch to the picture and not to the plot.
    EXPECT_EQ(page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentIndex(),
              kvDataAnalysisHeatMap::PicturePage);
    EXPECT_FALSE(page->viewer()->heatMapPicture().isNull());
    analysistest::savePicture(page.get(), "analysis_heat_map_space");
}

TEST_F(HeatMapPage, space_map_bytes_keep_the_low_eight_bits)
{
    // 300 is 256 + 44 and so becomes 44, the same as a plain 44, while 256 becomes 0. The expected
    // values are cast to char as well, because 255 turns into -1 where char is signed.
    const QVector<char> bytes = kvDataAnalysisHeatMap::spaceMapBytes(QJsonArray{300, 44, 255, 256, 0});
    EXPECT_EQ(bytes, (QVector<char>{char(44), char(44), char(255), char(0), char(0)}));
}

TEST_F(HeatMapPage, reversed_hours_of_a_daily_space_map_show_473_and_send_nothing)
{
    heatDevice(QJsonObject{{"heat_map_type", 0}, {"time_heat_map", QJsonArray{1}}});
    makePage();
    tick(101);
    // The start of 10:00 lies after the end of 9:00. The check comes before any traffic, so not
    // even the ability query goes out.
    timeEdit("m_LineStartTime")->setTime(QTime(10, 0));
    timeEdit("m_LineEndTime")->setTime(QTime(9, 0));
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{QStringLiteral("T473")});
    EXPECT_TRUE(requests().isEmpty());
    // The same hours with a weekly report are sent as they are.
    combo("comboBox")->setCurrentIndex(kvDataAnalysisHeatMap::ReportWeek);
    EXPECT_FALSE(timeEdit("m_LineStartTime")->isVisible());
    ASSERT_TRUE(search());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();
    // sentChannel finds the weekly request here because the refused search before it sent nothing.
    const QJsonObject sent = sentChannel();
    EXPECT_EQ(sent["start_time"].toString(), QStringLiteral("10:00"));
    EXPECT_EQ(sent["end_time"].toString(), QStringLiteral("09:00"));
    EXPECT_EQ(sent["report_type"].toString(), QStringLiteral("Weekly report"));
}

TEST_F(HeatMapPage, yearly_time_map_draws_twelve_months_and_exports_numbers)
{
    QJsonArray counts;
    // Month i holds i * 10, so January has 0 and December 110. Each month has its own value, and a
    // shifted row would show.
    for (int i = 0; i < 12; ++i)
        counts << i * 10;
    heatDevice(QJsonObject{{"heat_map_type", 0}, {"time_heat_map", counts}});
    makePage();
    tick(101);
    combo("comboBox_2")->setCurrentIndex(kvDataAnalysisHeatMap::TimeMap);
    combo("comboBox")->setCurrentIndex(kvDataAnalysisHeatMap::ReportYear);
    // Only the year of this date counts for a yearly report: the exported rows start at January
    // 2024, not at May.
    page->findChild<KvDateTimeEdit *>(QStringLiteral("dateTimeEdit"))->setDate(QDate(2024, 5, 15));
    ASSERT_TRUE(search());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();
    EXPECT_EQ(sentChannel()["report_type"].toString(), QStringLiteral("Annual report"));
    EXPECT_EQ(sentChannel()["heat_map_type"].toInt(), 0);
    EXPECT_EQ(page->periodLabels().size(), 12);
    EXPECT_EQ(page->values().size(), 12);
    auto *plot = page->findChild<QwtPlot *>(QStringLiteral("qwtPlot"));
    ASSERT_TRUE(plot->isVisible());
    // Twelve bars stand at positions 0 to 11, so the axis ends at 11.
    EXPECT_EQ(plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), 11.0);
    ASSERT_TRUE(exportButton()->isVisible());
    analysistest::savePicture(page.get(), "analysis_heat_map_time");

    // Must be set before the click, as the export writes to this path.
    saveName = dir.filePath(QStringLiteral("heat.xlsx"));
    QMetaObject::invokeMethod(exportButton(), "click");
    EXPECT_EQ(messages, QStringList{"+3:" + saveName});
    const QJsonArray sheet = analysistest::readXlsx(saveName);
    // One heading row and twelve months. Row n therefore holds month n, with its number as text in
    // the first column and its count as a number in the last.
    ASSERT_EQ(sheet.size(), 13);
    EXPECT_EQ(sheet[0], (QJsonArray{"T154", "T482", "T1382"}));
    EXPECT_EQ(sheet[1], (QJsonArray{"1", KvDate::display(QDate(2024, 1, 1), KvDate::DisplayDateFormat(KvDate::YEAR_MONTH)), 0}));
    EXPECT_EQ(sheet[12], (QJsonArray{"12", KvDate::display(QDate(2024, 12, 1), KvDate::DisplayDateFormat(KvDate::YEAR_MONTH)), 110}));
}

TEST_F(HeatMapPage, daily_export_rows_run_from_the_first_to_the_last_hour)
{
    showDayTimeMap(QDate(2024, 5, 15), [](int hour) { return hour; });
    const QList<QVariantList> rows = page->exportRows();
    ASSERT_EQ(rows.size(), 24);
    const QString day = KvDate::display(QDate(2024, 5, 15), KvDate::DisplayDateFormat(KvDate::FULL_DATE));
    // Hours have no leading zero, and each slot ends at minute 59, so the last one stays within
    // the same day.
    EXPECT_EQ(rows[0][1].toString(), day + QStringLiteral(" 0:00-0:59"));
    EXPECT_EQ(rows[23][1].toString(), day + QStringLiteral(" 23:00-23:59"));
    // Week of a Wednesday: Monday to Sunday.
    combo("comboBox")->setCurrentIndex(kvDataAnalysisHeatMap::ReportWeek);
    const QString format = KvDate::DisplayDateFormat(KvDate::FULL_DATE);
    EXPECT_EQ(page->exportRows()[0][1].toString(), KvDate::display(QDate(2024, 5, 13), format));
    EXPECT_EQ(page->exportRows()[6][1].toString(), KvDate::display(QDate(2024, 5, 19), format));
    // A capital suffix is refused and writes nothing.
    saveName = dir.filePath(QStringLiteral("heat.XLSX"));
    // showDayTimeMap does not go through search, so the list has to be cleared by hand before the
    // export.
    messages.clear();
    QMetaObject::invokeMethod(exportButton(), "click");
    EXPECT_EQ(messages, QStringList{QStringLiteral("T470")});
    EXPECT_FALSE(QFile::exists(saveName));
}

// The PDF report is headed with the heat-map chart's own title, not with the
// human-and-vehicle title (which would name another report); the chart itself
// is a picture, so the only text in the file is the heading.
TEST_F(HeatMapPage, pdf_report_is_headed_with_the_heat_map_title)
{
    // The counts run 0 to 4 over and over, so the chart has bars of different heights.
    showDayTimeMap(QDate(2024, 5, 15), [](int hour) { return hour % 5; });
    ASSERT_TRUE(exportButton()->isVisible());
    saveName = dir.filePath(QStringLiteral("heat.pdf"));
    messages.clear();
    QMetaObject::invokeMethod(exportButton(), "click");
    EXPECT_EQ(messages, QStringList{"+3:" + saveName});
    // The final "-" makes pdftotext write to standard output, which runTool hands back as text.
    // The test needs that program on the machine.
    const QString text =
        analysistest::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), saveName, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QLatin1String("T1376"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("T1378"))) << text.toStdString();
}

using analysistest::BarColourRow;

class HeatMapBarColours : public HeatMapPage, public ::testing::WithParamInterface<BarColourRow> {};

// The time chart's bars take the edition's colour: Tolva first, then violet,
// then orange, else blue; seen in the drawn chart, not in a member.
TEST_P(HeatMapBarColours, time_chart_bars_take_the_colour_of_the_edition)
{
    const BarColourRow row = GetParam();
    ASSERT_NE(KvAppSettings::instance(), nullptr);
    // Made before the page so that the edition is set when the page is built, and kept as a named
    // object so that it lasts until the test body ends.
    const analysistest::BarColourEditions editions(row);
    makePage();
    tick(101);
    combo("comboBox_2")->setCurrentIndex(kvDataAnalysisHeatMap::TimeMap);
    QJsonArray counts;
    // Equal counts give bars of equal height all over the plot.
    for (int i = 0; i < 24; ++i)
        counts << 40;
    sendTimeMap(counts);
    auto *plot = page->findChild<QwtPlot *>(QStringLiteral("qwtPlot"));
    analysistest::expectEditionBars(plot, row, page.get(), "analysis_heat_map_bars_");
    // Only a dark edition gives the title a colour of its own. In the others it must stay an
    // invalid QColor, meaning none was set.
    EXPECT_EQ(plot->title().color(), row.dark ? QColor(221, 221, 221) : QColor());
    // TearDown would destroy the page too, but only after the local editions object is gone.
    // Resetting here ends the page while the edition is still in place.
    page.reset();
}

INSTANTIATE_TEST_SUITE_P(Table, HeatMapBarColours, ::testing::ValuesIn(analysistest::barColourRows()),
                         analysistest::barColourRowName);

// One way for a search to fail. The faults are keyed by request path, so a row can spoil the
// ability query or the statistics request separately.
struct HeatFailureRow {
    const char *name;
    QJsonObject abilityEntry; // null: no entry for the channel
    QJsonObject faults;
    QString message;          // empty: ends silently
    // Tells how far the search got: 1 means it stopped at the ability answer, 2 that the
    // statistics request went out as well.
    int requestCount;
};

class HeatMapFailures : public HeatMapPage, public ::testing::WithParamInterface<HeatFailureRow> {};

TEST_P(HeatMapFailures, search_ends_with_its_message)
{
    const HeatFailureRow row = GetParam();
    // Connects the device and sets board, which the row's own answers below need as their key. Its
    // good answers are then written over.
    heatDevice(QJsonObject{{"heat_map_type", 0}, {"time_heat_map", QJsonArray{1}}});
    QJsonObject stats{{"heat", QJsonObject{{board, QJsonObject{{"heat_map_type", 0}, {"time_heat_map", QJsonArray{1}}}}}},
                      {"faults", row.faults}};
    // The test is for an empty entry, not for a null type. An entry with "heat_map_type" set to
    // null is not empty, so the channel is listed and the search ends with T1421, while a missing
    // channel ends it silently.
    stats["heat_ability"] = QJsonObject{
        {"channel_info", row.abilityEntry.isEmpty() ? QJsonObject() : QJsonObject{{board, row.abilityEntry}}}};
    writeStats(stats);
    makePage();
    tick(101);
    ASSERT_TRUE(search());
    // The full list is compared, so a second message fails the test as well, and an empty text in
    // the row means no message may appear.
    EXPECT_EQ(messages, row.message.isEmpty() ? QStringList() : QStringList{row.message});
    EXPECT_EQ(requests().size(), row.requestCount);
    EXPECT_TRUE(page->values().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeatMapFailures,
    ::testing::Values(
        HeatFailureRow{"ability_without_the_channel_ends_silently", QJsonObject(), QJsonObject(), "", 1},
        HeatFailureRow{"ability_type_null", QJsonObject{{"heat_map_type", QJsonValue()}}, QJsonObject(), "T1421", 1},
        HeatFailureRow{"ability_refused", QJsonObject{{"heat_map_type", 0}}, QJsonObject{{kAbility, "refused"}}, "T1456", 1},
        HeatFailureRow{"no_data_in_time", QJsonObject{{"heat_map_type", 0}},
                       QJsonObject{{kStatistics, "no_data_in_time"}}, "T1421", 2},
        // A failed search after a good ability answer says the search failed,
        // not that the channel has no heat maps.
        HeatFailureRow{"search_failed", QJsonObject{{"heat_map_type", 0}}, QJsonObject{{kStatistics, "failed"}}, "T4034", 2},
        HeatFailureRow{"statistics_not_json", QJsonObject{{"heat_map_type", 0}}, QJsonObject{{kStatistics, "raw"}},
                       "T1385", 2}),
    [](const ::testing::TestParamInfo<HeatFailureRow> &info) { return std::string(info.param.name); });

TEST_F(HeatMapPage, recorder_without_reported_heat_map_support_is_refused_after_the_ability_query)
{
    DeviceIteminfo *dev = heatDevice(QJsonObject{{"heat_map_type", 0}, {"time_heat_map", QJsonArray{1}}});
    // The record is copied, changed and stored back as a whole.
    KvDeviceRecord r = dev->stored();
    r.m_devType = 3;
    dev->setStored(r);
    dev->m_supportHeatMap = false;
    // Name and answers are set again because the device type has changed since heatDevice. The new
    // answer still offers type 0 for the channel, so the refusal comes from m_supportHeatMap being
    // false. No "heat" entry is needed, as the search ends before asking for it.
    board = dev->getBoardChName(0);
    writeStats(QJsonObject{{"heat_ability", QJsonObject{{"channel_info", QJsonObject{{board, QJsonObject{{"heat_map_type", 0}}}}}}}});
    makePage();
    tick(101);
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{QStringLiteral("T1456")});
    EXPECT_EQ(requests().size(), 1);
}

// The ticked channel goes with its device (deleted while offline, so no
// offline notice came first): the page lets go of the deleted channel node
// instead of unticking or searching it later (a use after free).
TEST_F(HeatMapPage, a_deleted_channel_is_let_go)
{
    heatDevice(QJsonObject{{"heat_map_type", 0}, {"time_heat_map", QJsonArray{1}}});
    makePage();
    tick(101);
    expectDeletedChannelLetGo(*page);
    ASSERT_TRUE(search());
    // The same answer as with no channel ticked, which shows that the page holds no leftover
    // choice.
    EXPECT_EQ(messages, QStringList{QStringLiteral("T605")});
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(HeatMapPage, any_device_going_offline_clears_the_choice)
{
    makePage();
    tick(101);
    // Makes sure there was a choice to lose, otherwise the null checks below would pass on a fresh
    // page too.
    ASSERT_EQ(page->currentChannel(), ch(101));
    // The signal names no device, so the page cannot compare it with its own and has to drop the
    // choice in any case.
    emit model->updataHeatMap(nullptr, false);
    EXPECT_EQ(page->currentChannel(), nullptr);
    EXPECT_EQ(page->currentDevice(), nullptr);
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{QStringLiteral("T605")});
}

// A channel is ticked but its device has no web session: the message says
// the device is not logged in, not "check a channel", and nothing is sent.
TEST_F(HeatMapPage, search_on_a_device_without_a_web_session_says_it_is_not_logged_in)
{
    heatDevice(QJsonObject{{"heat_map_type", 0}, {"time_heat_map", QJsonArray{1, 2}}});
    makePage();
    tick(101);
    ASSERT_EQ(page->currentChannel(), ch(101));
    DeviceIteminfo *dev = env.deviceById(1);
    httpObj *session = dev->m_httpObj;
    dev->m_httpObj = nullptr;
    const bool ended = search();
    // The session goes back before the first ASSERT. A failing ASSERT leaves the function at once,
    // and the device would then enter TearDown without its session pointer.
    dev->m_httpObj = session;
    ASSERT_TRUE(ended);
    EXPECT_EQ(messages, QStringList{QStringLiteral("T3308")});
    EXPECT_TRUE(requests().isEmpty());
}

class HeatMapReplyStatus : public HeatMapPage, public ::testing::WithParamInterface<analysistest::StatusRow> {};

TEST_P(HeatMapReplyStatus, acts_on_failures_of_its_own_message_types_only)
{
    const analysistest::StatusRow row = GetParam();
    makePage();
    tick(101);
    // No search runs first: ticking the channel is enough for the page to act on replies from this
    // device.
    expectStatusHandling(env.deviceById(1), row);
}

// Types 1 and 2 belong to this page, and the rows with types 3, 4, 5 and 7 must stay without a
// message. Among its own, an empty body with status 0 gives T1385 like unreadable JSON, and status
// 2 with a body gives T1387.
INSTANTIATE_TEST_SUITE_P(Table, HeatMapReplyStatus,
                         ::testing::Values(analysistest::StatusRow{"own_not_json", 1, QJsonObject(), 1, "T1385"},
                                           analysistest::StatusRow{"own_timeout_with_body", 2, QJsonObject{{"a", 1}}, 2, "T1387"},
                                           analysistest::StatusRow{"own_empty", 2, QJsonObject(), 0, "T1385"},
                                           analysistest::StatusRow{"cross_not_json", 3, QJsonObject(), 1, ""},
                                           analysistest::StatusRow{"cross_ability_timeout", 4, QJsonObject{{"a", 1}}, 2, ""},
                                           analysistest::StatusRow{"face_empty", 5, QJsonObject(), 0, ""},
                                           analysistest::StatusRow{"human_vehicle_timeout", 7, QJsonObject{{"a", 1}}, 2, ""}),
                         analysistest::statusRowName);

} // namespace
