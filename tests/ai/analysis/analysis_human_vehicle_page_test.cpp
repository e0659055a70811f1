// The human and vehicle page of the data analysis window against the device
// role of the simulator: time points, object types and channels of the
// request, the type chooser, reply handling and the export.
#include "AnalysisTestAids.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "kvDataAnalysisHumanVehicle.h"
#include "kvIntelligentWidget.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <qwt_plot.h>
#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>

#include <algorithm>

namespace {

using analysistest::Fixture;

// Used both to recognise the request in sentData and as the key that makes the peer spoil this
// reply.
const QString kObjects = QStringLiteral("/API/AI/ObjectStatistics/Get");

class HumanVehiclePage : public Fixture {
protected:
    void TearDown() override
    {
        // The page goes first because it holds the raw model pointer and would otherwise outlive
        // what Fixture::TearDown takes down.
        page.reset();
        if (KvAppSettings *s = KvAppSettings::instance())
            s->isTolva = false;
        Fixture::TearDown();
    }
    // Connects devices 1 and 2, both able to search, and returns the first. The tests tick
    // channels of device 1 only. The given object becomes the peer's answer to the statistics
    // request.
    DeviceIteminfo *objectDevice(const QJsonObject &objects)
    {
        EXPECT_TRUE(startPeer(QJsonObject{}));
        DeviceIteminfo *dev = connectDevice(1);
        dev->m_supportHumanVehicleSearch = true;
        connectDevice(2)->m_supportHumanVehicleSearch = true;
        writeStats(QJsonObject{{"objects", objects}});
        return dev;
    }
    void makePage()
    {
        page = std::make_unique<kvDataAnalysisHumanVehicle>(nullptr, model.get());
        page->resize(1100, 760);
        page->show();
    }
    void tick(quint64 channel, Qt::CheckState state = Qt::Checked)
    {
        // This page follows the face statistics role of the tree, not the heat map role, so a tick
        // made under another role is not its choice.
        model->setData(idx(ch(channel)), int(state), kvTree::FaceStatisticsRole);
    }
    // The period is the combo box index: 0 day, 1 week, 2 month, 3 quarter, 4 year. The date may
    // be any day within the period.
    void setPeriod(int period, const QDate &date)
    {
        page->findChild<QComboBox *>(QStringLiteral("comboBox_VehicleType"))->setCurrentIndex(period);
        page->findChild<KvDateTimeEdit *>(QStringLiteral("dateTimeEdit_Vehicle"))->setDate(date);
    }
    // Calls the page's search slot by name instead of clicking a button. The message list is
    // cleared first, so each call can be judged alone, and the result tells whether the wait
    // ended.
    bool search()
    {
        messages.clear();
        QMetaObject::invokeMethod(page.get(), "VehicleSearchRes");
        return waitUntil([this] { return !waiting; });
    }
    // Looks at the newest request, so a test may search several times and check each request in
    // turn. The result is empty if nothing was sent or the last request went to another path.
    QJsonObject sentData() const
    {
        const auto sent = requests();
        return sent.isEmpty() || sent.last().first != kObjects ? QJsonObject() : sent.last().second["data"].toObject();
    }
    // The label is needed as well as the object name, since findChildren may return several
    // buttons called "tablebtn".
    QWidget *exportButton() const
    {
        for (QPushButton *b : page->findChildren<QPushButton *>(QStringLiteral("tablebtn")))
            if (b->text() == QLatin1String("T1156"))
                return b;
        return nullptr;
    }
    // The table's numbers of the given type names' ids, ordered by the names.
    static QJsonArray numbersByName(const QList<QPair<int, qint64>> &types)
    {
        QList<QPair<QString, qint64>> named;
        for (const auto &t : types)
            named << qMakePair(LoadStringFromID(t.first), t.second);
        // Pairs sort by name first, so the numbers come out in the order of the loaded texts and
        // not in numeric order. The expected list is worked out here because another language
        // would give another order.
        std::sort(named.begin(), named.end());
        QJsonArray out;
        for (const auto &n : named)
            out << n.second;
        return out;
    }
    // Flips the row with this text, so a second call undoes the first. Rows are found by their
    // text and not by position, which keeps the tests free of the chooser's own numbering.
    void clickChooserRow(const QString &text)
    {
        QListWidget *list = page->typeChooser()->list();
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            if (item->text() != text)
                continue;
            // Changing the check state in code does not emit itemClicked, so the signal is sent by
            // hand, after the state has changed, as the page would see it after a real click.
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            emit list->itemClicked(item);
            return;
        }
        // Marks the test as failed but lets it run on, so a missing text shows up by name next to
        // the checks that fail because of it.
        ADD_FAILURE() << "no chooser row " << text.toStdString();
    }

    std::unique_ptr<kvDataAnalysisHumanVehicle> page;
};

struct PointsRow {
    const char *name;
    int period;
    QDate date;
    // Always one more than the number of slots, because both ends are sent: 24 hours need 25
    // points.
    int pointCount;
    const char *first;
    // The closing boundary, which is the start of the next period and not the last second of this
    // one.
    const char *last;
    QStringList labels; // empty: not checked
};

class HumanVehiclePoints : public HumanVehiclePage, public ::testing::WithParamInterface<PointsRow> {};

TEST_P(HumanVehiclePoints, request_carries_the_slot_boundaries_of_the_period)
{
    const PointsRow row = GetParam();
    // Four counts for every period, whatever its number of slots. The page has to keep exactly
    // what the device sent, without filling up or cutting, as the check of slotCounts shows.
    objectDevice(QJsonObject{{"Result", 0}, {"ObjectCount", QJsonArray{0, 4, 2, 9}}});
    makePage();
    tick(101);
    tick(103);
    setPeriod(row.period, row.date);
    ASSERT_TRUE(search());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();
    const QJsonObject data = sentData();
    EXPECT_EQ(data["Engine"].toInt(), 1);
    const QJsonArray points = data["TimePoints"].toArray();
    ASSERT_EQ(points.size(), row.pointCount);
    EXPECT_EQ(points.first().toString(), QLatin1String(row.first));
    EXPECT_EQ(points.last().toString(), QLatin1String(row.last));
    // Channels go out as numbers from zero within the device: 101 becomes 0 and 103 becomes 2.
    EXPECT_EQ(data["Chn"].toArray(), (QJsonArray{0, 2}));
    EXPECT_EQ(page->slotCounts(), (QList<int>{0, 4, 2, 9}));
    if (!row.labels.isEmpty()) {
        auto *plot = page->findChild<QwtPlot *>(QStringLiteral("qwtPlot"));
        QStringList shown;
        // Asks the axis for its label at each whole position, so this reads what the plot would
        // draw and not a list kept by the page.
        for (int i = 0; i < row.labels.size(); ++i)
            shown << plot->axisScaleDraw(QwtPlot::xBottom)->label(i).text();
        EXPECT_EQ(shown, row.labels);
    }
}

// Wednesday 15 May 2024 gives the week from Monday the 13th to Monday the 20th, 7 days and 8
// points. April has 30 days and so 31 points. The quarter has the starts of April, May and June
// plus 1 July, 4 points, and the year has 13. The first row crosses from the leap day into March.
INSTANTIATE_TEST_SUITE_P(
    Table, HumanVehiclePoints,
    ::testing::Values(PointsRow{"day_of_29_february", 0, QDate(2024, 2, 29), 25, "2024-02-29 00:00:00",
                                "2024-03-01 00:00:00", {}},
                      PointsRow{"week", 1, QDate(2024, 5, 15), 8, "2024-05-13 00:00:00", "2024-05-20 00:00:00", {}},
                      PointsRow{"month_of_30_days", 2, QDate(2024, 4, 10), 31, "2024-04-01 00:00:00",
                                "2024-05-01 00:00:00", {}},
                      PointsRow{"quarter_of_15_may", 3, QDate(2024, 5, 15), 4, "2024-04-01 00:00:00",
                                "2024-07-01 00:00:00", {"4", "5", "6"}},
                      PointsRow{"year", 4, QDate(2024, 5, 15), 13, "2024-01-01 00:00:00", "2025-01-01 00:00:00", {}}),
    [](const ::testing::TestParamInfo<PointsRow> &info) { return std::string(info.param.name); });

TEST_F(HumanVehiclePage, all_types_are_sent_with_the_table_numbers_ordered_by_name)
{
    objectDevice(QJsonObject{{"Result", 0}, {"ObjectCount", QJsonArray{1}}});
    makePage();
    tick(101);
    ASSERT_TRUE(search());
    const QJsonArray types = sentData()["Type"].toArray();
    // The order is part of the check, as arrays are equal only with the same numbers in the same
    // places.
    EXPECT_EQ(types, numbersByName(kvDataAnalysisHumanVehicle::typeTable(false)));
    EXPECT_EQ(types.size(), 18);
    // The table leaves out 10: its numbers are 1 to 9 and 11 to 19, which makes 18.
    EXPECT_FALSE(types.contains(10));
}

// The chooser numbers its rows 1..18 and "all" -1; after any change the
// device must still get the table's numbers (11..19 for the last nine).
TEST_F(HumanVehiclePage, chooser_changes_send_the_table_numbers_never_its_own)
{
    objectDevice(QJsonObject{{"Result", 0}, {"ObjectCount", QJsonArray{1}}});
    makePage();
    tick(101);
    // The chooser starts with everything ticked, so the first click on "all" clears it and the
    // next two each tick one type.
    clickChooserRow(LoadStringFromID(227)); // all off
    clickChooserRow(LoadStringFromID(2838)); // table number 12, chooser row 11
    clickChooserRow(LoadStringFromID(1491)); // table number 1
    ASSERT_TRUE(search());
    EXPECT_EQ(sentData()["Type"].toArray(), numbersByName({{2838, 12}, {1491, 1}}));
    clickChooserRow(LoadStringFromID(227)); // all on again
    ASSERT_TRUE(search());
    const QJsonArray types = sentData()["Type"].toArray();
    EXPECT_EQ(types, numbersByName(kvDataAnalysisHumanVehicle::typeTable(false)));
    // With "all" ticked again, the request lists the 18 types one by one. The chooser's own -1 for
    // "all" must not slip in.
    EXPECT_FALSE(types.contains(-1));
    EXPECT_FALSE(types.contains(10));
}

TEST_F(HumanVehiclePage, no_type_chosen_still_sends_an_empty_list)
{
    objectDevice(QJsonObject{{"Result", 0}, {"ObjectCount", QJsonArray{1}}});
    makePage();
    tick(101);
    clickChooserRow(LoadStringFromID(227));
    ASSERT_TRUE(search());
    EXPECT_EQ(sentData()["Type"].toArray(), QJsonArray());
    // Column 2 of the heading carries the names of the chosen types, so it is empty when none is
    // chosen.
    EXPECT_TRUE(page->exportHeaders().at(2).isEmpty());
}

TEST_F(HumanVehiclePage, tolva_offers_six_types)
{
    // Set before the page is built, so that the chooser is filled from the short table. TearDown
    // switches it off again.
    KvAppSettings::instance()->isTolva = true;
    objectDevice(QJsonObject{{"Result", 0}, {"ObjectCount", QJsonArray{1}}});
    makePage();
    // Six types and the "all" row.
    EXPECT_EQ(page->typeChooser()->list()->count(), 7);
    tick(101);
    ASSERT_TRUE(search());
    EXPECT_EQ(sentData()["Type"].toArray().size(), 6);
}

// A deleted device is let go: the shown counts stay, the export does nothing
// and the next reply cannot reach the page through it.
TEST_F(HumanVehiclePage, deleted_device_is_dropped_and_export_is_disabled)
{
    objectDevice(QJsonObject{{"Result", 0}, {"ObjectCount", QJsonArray{2, 5}}});
    makePage();
    tick(101);
    ASSERT_TRUE(search());
    // Makes sure that counts are on show before the device goes, as the last check compares
    // against the same two.
    ASSERT_EQ(page->slotCounts(), (QList<int>{2, 5}));
    DeviceIteminfo *dev = env.deviceById(1);
    delete dev->m_httpObj;
    // Set to null before the erase, so that nothing run while the device is destroyed can reach
    // the freed session. After the erase dev itself is dangling and must not be used.
    dev->m_httpObj = nullptr;
    env.devs.erase(1);
    EXPECT_EQ(page->currentDevice(), nullptr);
    saveName = dir.filePath(QStringLiteral("gone.xlsx"));
    messages.clear();
    QMetaObject::invokeMethod(exportButton(), "click");
    // The export ends quietly: neither a success nor a failure message, and no file.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(QFile::exists(saveName));
    EXPECT_EQ(page->slotCounts(), (QList<int>{2, 5}));
}

// One answer that yields no chart, made either by the content of the reply or by a fault keyed
// with the request path.
struct HvFailureRow {
    const char *name;
    QJsonObject objects;
    QJsonObject faults;
    QString message;
};

class HumanVehicleFailures : public HumanVehiclePage, public ::testing::WithParamInterface<HvFailureRow> {};

TEST_P(HumanVehicleFailures, reply_without_counts_shows_its_message_and_no_chart)
{
    const HvFailureRow row = GetParam();
    objectDevice(row.objects);
    // objectDevice has already written the answer without faults. It is written again because the
    // faults belong in the same object.
    writeStats(QJsonObject{{"objects", row.objects}, {"faults", row.faults}});
    makePage();
    tick(101);
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{row.message});
    // Without a chart there is nothing to export, so the button has to stay hidden.
    EXPECT_FALSE(exportButton()->isVisible());
}

// Counts that are all zero are treated like no data at all and give T1390. A Result other than 0
// wins over the counts beside it: 3 with a count of 5 still gives T1391.
INSTANTIATE_TEST_SUITE_P(
    Table, HumanVehicleFailures,
    ::testing::Values(HvFailureRow{"all_zero", QJsonObject{{"Result", 0}, {"ObjectCount", QJsonArray{0, 0}}}, {}, "T1390"},
                      HvFailureRow{"no_data", QJsonObject(), {}, "T1390"},
                      HvFailureRow{"result_not_zero", QJsonObject{{"Result", 3}, {"ObjectCount", QJsonArray{5}}}, {},
                                   "T1391"},
                      HvFailureRow{"not_json", QJsonObject(), QJsonObject{{kObjects, "raw"}}, "T1385"}),
    [](const ::testing::TestParamInfo<HvFailureRow> &info) { return std::string(info.param.name); });

TEST_F(HumanVehiclePage, device_checks_come_before_the_request)
{
    DeviceIteminfo *dev = objectDevice(QJsonObject{{"Result", 0}, {"ObjectCount", QJsonArray{1}}});
    makePage();
    // Nothing has been ticked yet, so the page has no device and the search ends without a
    // message.
    ASSERT_TRUE(search());
    EXPECT_TRUE(messages.isEmpty()); // no device ticked: nothing happens
    tick(101);
    // Ticking and unticking leaves the page with a device but no channel, which is why T605
    // appears now and not before.
    tick(101, Qt::Unchecked);
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{QStringLiteral("T605")});
    // The channel is still unticked here and below, yet the message changes. So the support check
    // and the protocol check both come before the check for a channel.
    dev->m_supportHumanVehicleSearch = false;
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{QStringLiteral("T1641")});
    dev->m_supportHumanVehicleSearch = true;
    dev->m_realProtocol = 2;
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{QStringLiteral("T1500")});
    EXPECT_TRUE(requests().isEmpty());
}

class HumanVehicleReplyStatus : public HumanVehiclePage, public ::testing::WithParamInterface<analysistest::StatusRow> {};

TEST_P(HumanVehicleReplyStatus, acts_on_failures_of_its_own_message_type_only)
{
    const analysistest::StatusRow row = GetParam();
    DeviceIteminfo *dev = objectDevice(QJsonObject{{"Result", 0}, {"ObjectCount", QJsonArray{1}}});
    makePage();
    tick(101);
    // A full search runs first, so the status replies that follow meet a page which already holds
    // a result.
    ASSERT_TRUE(search());
    expectStatusHandling(dev, row);
}

// Only type 7 belongs to this page. Its two rows show that status 1 with an empty body gives T1385
// and status 2 gives T1387, while the same statuses under types 1, 3, 5 and 6 must give no
// message.
INSTANTIATE_TEST_SUITE_P(Table, HumanVehicleReplyStatus,
                         ::testing::Values(analysistest::StatusRow{"own_not_json", 7, QJsonObject(), 1, "T1385"},
                                           analysistest::StatusRow{"own_timeout", 7, QJsonObject{{"a", 1}}, 2, "T1387"},
                                           analysistest::StatusRow{"heat_map_not_json", 1, QJsonObject(), 1, ""},
                                           analysistest::StatusRow{"cross_timeout", 3, QJsonObject{{"a", 1}}, 2, ""},
                                           analysistest::StatusRow{"face_empty", 5, QJsonObject(), 0, ""},
                                           analysistest::StatusRow{"face_records_timeout", 6, QJsonObject{{"a", 1}}, 2, ""}),
                         analysistest::statusRowName);

class HumanVehicleBarColours : public HumanVehiclePage,
                               public ::testing::WithParamInterface<analysistest::BarColourRow> {};

// The bars take the edition's colour like the other pages' bars: Tolva first,
// then violet, then orange, else blue; seen in the drawn chart.
TEST_P(HumanVehicleBarColours, bars_take_the_colour_of_the_edition)
{
    const analysistest::BarColourRow row = GetParam();
    ASSERT_NE(KvAppSettings::instance(), nullptr);
    // Set up before the page is built, and a named object so that it stays in force until the end
    // of the test body.
    const analysistest::BarColourEditions editions(row);
    QJsonArray counts;
    for (int i = 0; i < 24; ++i)
        counts << 40;
    // One count for each hour of the day chosen below, all equal, so the bars are of the same
    // height. They arrive through a real search here, not through an emitted signal.
    objectDevice(QJsonObject{{"Result", 0}, {"ObjectCount", counts}});
    makePage();
    tick(101);
    setPeriod(kvDataAnalysisHumanVehicle::PeriodDay, QDate(2024, 5, 15));
    ASSERT_TRUE(search());
    analysistest::expectEditionBars(page->findChild<QwtPlot *>(QStringLiteral("qwtPlot")), row, page.get(),
                                    "analysis_human_vehicle_bars_");
    // Ends the page while editions still exists. Left to TearDown, the page would be destroyed
    // after that local object.
    page.reset();
}

INSTANTIATE_TEST_SUITE_P(Table, HumanVehicleBarColours, ::testing::ValuesIn(analysistest::barColourRows()),
                         analysistest::barColourRowName);

TEST_F(HumanVehiclePage, workbook_lists_one_row_per_count_of_the_last_search)
{
    DeviceIteminfo *dev = objectDevice(QJsonObject{{"Result", 0}, {"ObjectCount", QJsonArray{3, 0, 7}}});
    // The device name is changed because the last column of the workbook shows it, and a known
    // text can be looked for there.
    KvDeviceRecord r = dev->stored();
    r.m_name = QStringLiteral("Gate NVR");
    dev->setStored(r);
    makePage();
    tick(101);
    // Clears all types, then ticks two, so the heading has a short list of names to join.
    clickChooserRow(LoadStringFromID(227));
    clickChooserRow(LoadStringFromID(2199));
    clickChooserRow(LoadStringFromID(1491));
    setPeriod(kvDataAnalysisHumanVehicle::PeriodDay, QDate(2024, 5, 15));
    ASSERT_TRUE(search());
    ASSERT_TRUE(exportButton()->isVisible());
    analysistest::savePicture(page.get(), "analysis_human_vehicle");
    // A later change of the period does not change the export.
    setPeriod(kvDataAnalysisHumanVehicle::PeriodYear, QDate(2023, 1, 1));
    saveName = dir.filePath(QStringLiteral("objects.xlsx"));
    QMetaObject::invokeMethod(exportButton(), "click");
    EXPECT_EQ(messages, QStringList{"+3:" + saveName});
    const QJsonArray sheet = analysistest::readXlsx(saveName);
    // One heading row and three counts, so the row at index n holds slot n - 1.
    ASSERT_EQ(sheet.size(), 4);
    QStringList names{LoadStringFromID(2199), LoadStringFromID(1491)};
    // The heading joins the names in sorted order, whatever the order of the clicks.
    names.sort();
    EXPECT_EQ(sheet[0], (QJsonArray{"T264", "T77", names.join('&'), "T480"}));
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    // The second slot, 1:00:00 to 1:59:59. A slot is shown as ending one second before the next
    // begins, and a count of 0 keeps its row, so the rows stay in step with the hours.
    EXPECT_EQ(sheet[2], (QJsonArray{KvDateTime::display(QDateTime(QDate(2024, 5, 15), QTime(1, 0)), format),
                                    KvDateTime::display(QDateTime(QDate(2024, 5, 15), QTime(1, 59, 59)), format), 0,
                                    "Gate NVR"}));
    EXPECT_EQ(sheet[3].toArray()[2].toInt(), 7);

    // The suffix is compared with its case, so capitals are refused with T470 before a file is
    // made.
    saveName = dir.filePath(QStringLiteral("objects2.XLSX"));
    messages.clear();
    QMetaObject::invokeMethod(exportButton(), "click");
    EXPECT_EQ(messages, QStringList{QStringLiteral("T470")});
    EXPECT_FALSE(QFile::exists(saveName));
}

} // namespace
