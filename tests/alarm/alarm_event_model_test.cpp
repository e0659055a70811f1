// The alarm event model: the ten columns and their roles per kind of row,
// the check marks and the header state over the visible rows of a proxy,
// and the cap of 500 rows.
#include "DeviceIteminfo.h"
#include "KvAlarmEventModel.h"
#include "Model_ServiceLocator.h"
#include "alarm_modelitem.h"
#include "kvChannelData.h"

#include <QColor>
#include <QSignalSpy>
#include <QSortFilterProxyModel>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Drives a KvAlarmEventModel with rows built from a device, a channel and an alarm record, and
// checks the answers cell by cell. TextsEnv stands in for the row environment and turns a text id
// into "T" plus its number, so expected cells can name T149 instead of a translated word. The
// fixture installs it before a row or the model is created, and it owns the rows, while the model
// is handed raw pointers. One test walks a row through snapshot and recording states; the other
// puts a filter proxy over the model and checks which rows the check marks and the header state
// cover.
class TextsEnv : public KvAlarmRowEnv {
public:
    QString text(int id) override { return id == kvalarmtypes::kNoText ? QString() : QStringLiteral("T%1").arg(id); }
    void refreshTable() override {}
    void addDeviceAlarmLog(DeviceIteminfo *, int, const QDateTime &, const QString &) override {}
};

class AlarmEventModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook is static and is given the address of a fixture member, so TearDown has to
        // clear it before env is destroyed.
        KvAlarmRowEnv::set(&env);
        Model_ServiceLocator::kv_nLoginType = 0;
        KvDeviceRecord record;
        record.m_name = QStringLiteral("NVR");
        device.setStored(record);
        channel.setTreeItemName(QStringLiteral("Gate"));
        model = std::make_unique<KvAlarmEventModel>();
    }
    void TearDown() override
    {
        // The model goes first, while the rows it was handed still exist.
        model.reset();
        KvAlarmRowEnv::set(nullptr);
    }
    // Builds a row in state 1 with a fixed time and keeps it in rows. The vector holds
    // unique_ptrs, so its growth moves the pointers and not the rows, and a returned pointer stays
    // valid until the fixture is destroyed.
    alarm_modelitem *row(int type, const QString &text = QString())
    {
        AlarmCache a;
        a.type = type;
        a.state = 1;
        a.time = QDateTime(QDate(2026, 5, 6), QTime(10, 0, 7));
        rows.push_back(std::make_unique<alarm_modelitem>(&device, a, &channel));
        // A null string means that no text was given. An empty but non-null one would still
        // replace the row's own text.
        if (!text.isNull())
            rows.back()->m_alarmText = text;
        return rows.back().get();
    }
    QVariant cell(int r, int column, int role = Qt::DisplayRole) const
    {
        return model->data(model->index(r, column), role);
    }

    TextsEnv env;
    DeviceIteminfo device;
    kvChannelData channel;
    std::vector<std::unique_ptr<alarm_modelitem>> rows;
    std::unique_ptr<KvAlarmEventModel> model;
};

TEST_F(AlarmEventModelTest, columns_and_roles_follow_each_rows_state)
{
    // The inputs are the two request flags, the failure flag and the paths. source, picture and
    // video are the expected texts of columns 2, 5 and 6; blue5 and blue6 also decide whether the
    // path roles must return a path.
    struct Case {
        const char *name;
        int type;
        bool captureRequested;
        const char *capturePath;
        bool recordRequested;
        bool recordFailed;
        const char *recordPath;
        const char *source;
        const char *picture;
        const char *video;
        bool blue5;
        bool blue6;
    };
    // A stored path wins over the status texts and is shown as its file name: "/a/b/pic.jpg" gives
    // "pic.jpg" in blue. A requested recording with neither a failure nor a path shows T150, the
    // same as a row without a request.
    const Case cases[] = {
        {"plain", ALARM_MOTION, false, "", false, false, "", "NVR Gate", "T149", "T150", false, false},
        {"snapshot pending", ALARM_MOTION, true, "", false, false, "", "NVR Gate", "T1119", "T150", false, false},
        {"snapshot taken", ALARM_IO, true, "/a/b/pic.jpg", false, false, "", "NVR Gate", "pic.jpg", "T150", true, false},
        {"recording failed", ALARM_PIR, false, "", true, true, "", "NVR Gate", "T149", "T1157", false, false},
        {"recording kept", ALARM_PIR, false, "", true, false, "/r/c.mp4", "NVR Gate", "T149", "c.mp4", false, true},
        {"recording requested, no status", ALARM_PIR, false, "", true, false, "", "NVR Gate", "T149", "T150", false, false},
        {"disk alarm names the device", ALARM_HDD, false, "", false, false, "", "NVR", "T149", "T150", false, false},
        {"offline names the device", ALARM_OFFLINE, false, "", false, false, "", "NVR", "T149", "T150", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        alarm_modelitem *r = row(c.type, QStringLiteral("text"));
        r->m_captureRequested = c.captureRequested;
        r->m_capturePath = QString::fromLatin1(c.capturePath);
        r->m_recordRequested = c.recordRequested;
        r->m_recordStatus = c.recordFailed;
        r->m_recordPath = QString::fromLatin1(c.recordPath);
        r->m_level = 3;
        // Replaces the whole list by this one row, so row 0 is the current case although rows
        // keeps growing.
        model->refreshAlarmList({r});
        EXPECT_EQ(cell(0, 2).toString(), QString::fromLatin1(c.source));
        EXPECT_EQ(cell(0, 4).toString(), QStringLiteral("text"));
        EXPECT_EQ(cell(0, 5).toString(), QString::fromLatin1(c.picture));
        EXPECT_EQ(cell(0, 6).toString(), QString::fromLatin1(c.video));
        // An absent foreground converts to an invalid QColor, which differs from blue, so a row
        // without its own colour counts as not blue.
        EXPECT_EQ(cell(0, 5, Qt::ForegroundRole).value<QColor>() == QColor(Qt::blue), c.blue5);
        EXPECT_EQ(cell(0, 6, Qt::ForegroundRole).value<QColor>() == QColor(Qt::blue), c.blue6);
        // The path roles answer on every column, with the path only when it is shown.
        EXPECT_EQ(cell(0, 3, KvAlarmEventModel::PicturePathRole).toString(), c.blue5 ? QString::fromLatin1(c.capturePath) : QString());
        EXPECT_EQ(cell(0, 0, KvAlarmEventModel::VideoPathRole).toString(), c.blue6 ? QString::fromLatin1(c.recordPath) : QString());
        EXPECT_EQ(cell(0, 9, KvAlarmEventModel::AlarmIdRole).toULongLong(), r->m_id);
        EXPECT_EQ(cell(0, 7).toInt(), 3);
        EXPECT_EQ(cell(0, 8).toBool(), false);
        EXPECT_EQ(cell(0, 1, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        EXPECT_FALSE(cell(0, 0).isValid());
        EXPECT_FALSE(cell(0, 2, Qt::CheckStateRole).isValid()) << "only column 0 has a check box";
    }
    // The model still shows the last case's row. No refresh follows, so column 8 must read the
    // row's present state.
    rows.back()->addProcessRecord(ProcessInfo{});
    EXPECT_TRUE(cell(0, 8).toBool()) << "a handled alarm";
    EXPECT_EQ(model->columnCount(), 10);
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("T12"));
    EXPECT_EQ(model->headerData(7, Qt::Horizontal).toString(), QStringLiteral("T2779"));
    EXPECT_FALSE(model->headerData(3, Qt::Vertical).isValid());
    EXPECT_FALSE(model->headerData(10, Qt::Horizontal).isValid());
    EXPECT_FALSE(model->index(1, 0).isValid());
    // The index carries the row object itself, which ties a cell to its alarm_modelitem without a
    // lookup by row number.
    EXPECT_EQ(model->index(0, 4).internalPointer(), rows.back().get());
    EXPECT_EQ(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable, Qt::ItemIsUserCheckable);
    EXPECT_EQ(model->flags(model->index(0, 1)) & Qt::ItemIsUserCheckable, Qt::NoItemFlags);
}

TEST_F(AlarmEventModelTest, header_state_and_checked_rows_follow_the_visible_rows)
{
    // The two "door" rows are not adjacent: under the filter, proxy row 1 is source row 2. A
    // mix-up of proxy and source rows would therefore check "gate" instead.
    QList<alarm_modelitem *> list;
    for (const char *t : {"door", "gate", "door", "yard"})
        list << row(ALARM_MOTION, QString::fromLatin1(t));
    model->refreshAlarmList(list);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    proxy.setFilterKeyColumn(KvAlarmEventModel::TextColumn);
    // The model learns through this proxy which rows are visible. Without it the header tick could
    // not leave the filtered rows alone.
    model->setProxyModel(&proxy);
    QSignalSpy header(model.get(), &KvAlarmEventModel::checkStateToHeaderView);

    proxy.setFilterRegExp(QStringLiteral("door"));
    model->onCheckStateChange(2); // the operator ticks the header box while filtering
    EXPECT_EQ(model->getCheckItemList(), (QList<alarm_modelitem *>{list[0], list[2]}));
    EXPECT_FALSE(list[1]->m_checkMark) << "a hidden row was checked";
    proxy.setFilterRegExp(QString());
    // Recounts the marks after the filter changed. All four rows are visible again and two are
    // checked, so the header gets 1, the value of Qt::PartiallyChecked.
    model->analyseDataChange();
    EXPECT_EQ(header.last().at(0).toInt(), 1);

    struct SetCase { int column; QVariant value; int role; bool accepted; bool checked; };
    const SetCase cases[] = {
        {4, 2, Qt::CheckStateRole, true, true},   // any column takes the mark
        {0, 1, Qt::CheckStateRole, true, false},  // only 2 checks
        {0, 2, Qt::DisplayRole, false, false},
        {0, QStringLiteral("x"), Qt::CheckStateRole, false, false},
    };
    for (const SetCase &c : cases) {
        // Clears the mark before each case, so that the state seen afterwards comes from this call
        // alone.
        list[1]->m_checkMark = false;
        EXPECT_EQ(model->setData(model->index(1, c.column), c.value, c.role), c.accepted);
        EXPECT_EQ(list[1]->m_checkMark, c.checked);
    }
    // Rows 0 and 2 are still checked from the header tick, so checking 1 and 3 completes the set
    // and the state becomes 2, Qt::Checked.
    model->setData(model->index(1, 0), 2, Qt::CheckStateRole);
    model->setData(model->index(3, 0), 2, Qt::CheckStateRole);
    EXPECT_EQ(model->headerCheckState(), 2);
    // A new alarm comes unchecked: the header is no longer "all".
    model->addAlarmItem(row(ALARM_IO));
    EXPECT_EQ(model->headerCheckState(), 1);
    EXPECT_EQ(header.last().at(0).toInt(), 1);
    // Every row filtered out: nothing visible, nothing checked.
    proxy.setFilterRegExp(QStringLiteral("nothing matches"));
    model->analyseDataChange();
    EXPECT_EQ(header.last().at(0).toInt(), 0);
    EXPECT_TRUE(model->getCheckItemList().isEmpty());
}

} // namespace
