// The urgent alarm list: one entry per device and kind, marked devices
// dropped at the next opening, the close button and the list dialog's close
// button empty it; the list dialog's model (shared ignore marks, summary
// state) and delegate (only a left press on the indicator toggles).
#include "AlarmListDialogModel.h"
#include "AlarmUiAids.h"
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Alarm.h"
#include "Dialog_Base.h"
#include "KvClientStyleSheet.h"
#include "KvEquipmentHeadView.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

EagerAlarm eager(DeviceIteminfo *device, const char *name, const char *kind, const char *info,
                 const char *time = "2026-05-06 10:00:07")
{
    EagerAlarm a;
    a.time = QLatin1String(time);
    a.devName = QLatin1String(name);
    a.alarmType = QLatin1String(kind);
    a.alarmInfo = QLatin1String(info);
    a.device = device;
    return a;
}

class UrgentListTest : public ::testing::Test {
protected:
    void SetUp() override { alarmui::loadLanguage(); }
    void TearDown() override { Dialog_Alarm::setRunner(nullptr); }

    DeviceIteminfo nvr;
    DeviceIteminfo twin; // same name as nvr, another device
    DeviceIteminfo camera;
};

TEST_F(UrgentListTest, one_entry_per_device_and_kind_keeping_the_latest_report)
{
    Dialog_Alarm holder(QStringLiteral("Alarm"));
    holder.inSertAlarmList(eager(&nvr, "NVR", "Disk", "first", "2026-05-06 10:00:00"));
    holder.inSertAlarmList(eager(&camera, "Cam", "Disk", "cam"));
    holder.inSertAlarmList(eager(&twin, "NVR", "Disk", "twin"));
    holder.inSertAlarmList(eager(&nvr, "NVR", "Conflict", "ip"));
    holder.inSertAlarmList(eager(&nvr, "NVR", "Disk", "second", "2026-05-06 10:05:00"));
    QStringList infos;
    for (const EagerAlarm &a : holder.alarms())
        infos << a.alarmInfo;
    EXPECT_EQ(infos, (QStringList{"cam", "twin", "ip", "second"}));
    EXPECT_EQ(holder.alarms().back().time, QStringLiteral("2026-05-06 10:05:00"));
}

TEST_F(UrgentListTest, opening_drops_marked_devices_and_the_frame_close_empties_the_list)
{
    Dialog_Alarm holder(QStringLiteral("Alarm"));
    holder.inSertAlarmList(eager(&nvr, "NVR", "Disk", "a"));
    holder.inSertAlarmList(eager(&camera, "Cam", "Disk", "b"));
    holder.inSertAlarmList(eager(nullptr, "Gone", "Disk", "c"));

    // The operator marks the camera and ends the dialog otherwise than by the close button.
    int shownRows = -1;
    Dialog_Alarm::setRunner([&](Dialog_Base &, AlarmListDialog &dialog) {
        shownRows = dialog.model()->rowCount();
        dialog.model()->setData(dialog.model()->index(1, AlarmListDialogModel::kCheckColumn), Qt::Checked,
                                Qt::CheckStateRole);
        return 0;
    });
    holder.openAlarmlist();
    EXPECT_EQ(shownRows, 3);
    EXPECT_EQ(camera.m_alarmPopupOff, int(Qt::Checked));
    EXPECT_EQ(holder.alarms().size(), 3);

    // Next opening: the camera's entry is gone (the device-less one stays);
    // the frame's close button empties the list.
    Dialog_Alarm::setRunner([&](Dialog_Base &frame, AlarmListDialog &dialog) {
        shownRows = dialog.model()->rowCount();
        frame.resize(720, 360);
        alarmui::savePicture(&frame, QStringLiteral("alarm_urgent_list"));
        return Dialog_Alarm::kClosedResult;
    });
    holder.openAlarmlist();
    EXPECT_EQ(shownRows, 2);
    EXPECT_TRUE(holder.alarms().isEmpty());
    EXPECT_TRUE(holder.isHidden());
}

TEST_F(UrgentListTest, bar_left_press_opens_other_buttons_do_nothing_and_close_empties)
{
    Dialog_Alarm holder(QStringLiteral("Alarm"));
    holder.inSertAlarmList(eager(&nvr, "NVR", "Disk", "a"));
    int openings = 0;
    Dialog_Alarm::setRunner([&](Dialog_Base &, AlarmListDialog &) {
        ++openings;
        return 0;
    });
    alarmui::mouse(holder.bar(), QEvent::MouseButtonPress, QPoint(100, 10), Qt::RightButton);
    EXPECT_EQ(openings, 0);
    alarmui::mouse(holder.bar(), QEvent::MouseButtonPress, QPoint(100, 10), Qt::LeftButton);
    EXPECT_EQ(openings, 1);
    holder.show();
    holder.bar()->closeButton()->click();
    EXPECT_TRUE(holder.alarms().isEmpty());
    EXPECT_TRUE(holder.isHidden());
}

TEST_F(UrgentListTest, marks_are_shared_by_the_rows_of_a_device_and_summarised)
{
    AlarmListDialogModel model;
    QSignalSpy summary(&model, &AlarmListDialogModel::checkStateToHeaderView);
    EXPECT_EQ(model.summaryState(), int(Qt::Checked)); // empty
    model.init({eager(&nvr, "NVR", "Disk", "a"), eager(&nvr, "NVR", "Conflict", "b"), eager(&camera, "Cam", "Disk", "c")});
    EXPECT_TRUE(summary.isEmpty()); // init does not update the header
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 1);
    EXPECT_EQ(model.flags(model.index(0, AlarmListDialogModel::kCheckColumn)), Qt::ItemFlags(0x31));
    EXPECT_EQ(model.flags(model.index(0, 4)), Qt::ItemFlags(0x21));

    struct Step {
        int row;
        int state;
        int summary;
    };
    const Step steps[] = {{0, Qt::Checked, Qt::PartiallyChecked}, // both NVR rows
                          {2, Qt::Checked, Qt::Checked},
                          {1, Qt::Unchecked, Qt::PartiallyChecked},
                          {2, Qt::Unchecked, Qt::Unchecked}};
    for (const Step &s : steps) {
        summary.clear();
        ASSERT_TRUE(model.setData(model.index(s.row, AlarmListDialogModel::kCheckColumn), s.state, Qt::CheckStateRole));
        ASSERT_EQ(summary.size(), 1);
        EXPECT_EQ(summary.at(0).at(0).toInt(), s.summary) << s.row;
        EXPECT_EQ(model.data(model.index(0, 5), Qt::CheckStateRole), model.data(model.index(1, 5), Qt::CheckStateRole));
    }
    summary.clear();
    model.onCheckStateChange(Qt::Checked);
    EXPECT_TRUE(summary.isEmpty());
    EXPECT_EQ(nvr.m_alarmPopupOff, int(Qt::Checked));
    EXPECT_EQ(camera.m_alarmPopupOff, int(Qt::Checked));
    EXPECT_FALSE(model.setData(model.index(0, 1), 2, Qt::DisplayRole));
}

TEST_F(UrgentListTest, only_a_left_press_on_the_indicator_toggles)
{
    AlarmListDialog dialog;
    dialog.toRowItems({eager(&nvr, "NVR", "Disk", "a")});
    QTableView *table = dialog.table();
    dialog.show();
    QApplication::processEvents();
    // The fixed columns keep their widths; the last one takes the rest. The
    // time column holds the whole date and time it shows (120 pixels cut it).
    EXPECT_EQ(table->columnWidth(3), 190);
    const QString time = dialog.model()->index(0, 3).data().toString();
    ASSERT_FALSE(time.isEmpty());
    EXPECT_GT(table->columnWidth(3), table->fontMetrics().horizontalAdvance(time) + 8);
    EXPECT_EQ(table->horizontalHeader()->length(), table->viewport()->width());
    const QModelIndex cell = dialog.model()->index(0, AlarmListDialogModel::kCheckColumn);
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.rect = table->visualRect(cell);
    option.widget = table;
    QStyleOptionViewItem opt(option);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    opt.checkState = Qt::Unchecked;
    const QPoint onIndicator =
        table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, table).center();
    auto *delegate = qobject_cast<AlarmListDialogDelegate *>(table->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    auto send = [&](QEvent::Type type, Qt::MouseButton button, QPoint at) {
        QMouseEvent e(type, at, at, button, button, Qt::NoModifier);
        return delegate->editorEvent(&e, dialog.model(), option, cell);
    };
    EXPECT_FALSE(send(QEvent::MouseButtonPress, Qt::RightButton, onIndicator));
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, Qt::LeftButton, onIndicator));
    EXPECT_FALSE(send(QEvent::MouseButtonDblClick, Qt::LeftButton, onIndicator));
    EXPECT_FALSE(send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(option.rect.right() - 1, onIndicator.y())));
    EXPECT_EQ(nvr.m_alarmPopupOff, 0);
    EXPECT_TRUE(send(QEvent::MouseButtonPress, Qt::LeftButton, onIndicator));
    EXPECT_EQ(nvr.m_alarmPopupOff, int(Qt::Checked));
    EXPECT_TRUE(send(QEvent::MouseButtonPress, Qt::LeftButton, onIndicator));
    EXPECT_EQ(nvr.m_alarmPopupOff, int(Qt::Unchecked));
}

// Every header and every fixed text the devices report (the row number, the
// kind, the time) fits its column, with and without the scroll bar, plain and
// under the client's style sheet. At the widths of 60, 120, 120, 120, 150 and
// 20 the date and time and "P2P ID conflict" were cut, so those two columns
// are wider and the row numbers, the description (free text) and the empty
// last column give them the room; the device name and check-box columns keep
// their 120 and 20.
TEST_F(UrgentListTest, every_header_and_fixed_text_fits_its_column)
{
    const QString kinds[] = {LoadStringFromID(71), LoadStringFromID(551)};
    ASSERT_EQ(kinds[1], QStringLiteral("P2P ID conflict"));
    struct Case {
        const char *name;
        int rows;
        bool clientStyle;
    };
    const Case cases[] = {{"two_rows", 2, false}, {"a_hundred_rows", 100, false},
                          {"a_hundred_rows_client_style", 100, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<kvtest::ClientStyleSheet> style;
        if (c.clientStyle) {
            style = std::make_unique<kvtest::ClientStyleSheet>();
            ASSERT_TRUE(style->ok());
        }
        QList<EagerAlarm> rows;
        for (int i = 0; i < c.rows; ++i) {
            EagerAlarm a = eager(&nvr, "NVR", "", "", "2028-12-28 23:58:58");
            a.alarmType = kinds[i % 2];
            a.alarmInfo = LoadStringFromID(1627);
            rows << a;
        }
        AlarmListDialog dialog;
        dialog.toRowItems(rows);
        // As in the client's frame, which takes the size its content asks for.
        dialog.adjustSize();
        dialog.show();
        QApplication::processEvents();
        QTableView *table = dialog.table();
        QHeaderView *header = table->horizontalHeader();
        EXPECT_EQ(table->verticalScrollBar()->isVisible(), c.rows > 2);
        const int widths[] = {40, 130, 120, 190, 126, 20};
        for (int col = 0; col < 6; ++col)
            EXPECT_EQ(table->columnWidth(col), widths[col]) << "column " << col;
        // Nothing lies beyond the view (its scroll bar is off): the last
        // column ends at the view's edge.
        EXPECT_EQ(header->length(), table->viewport()->width());
        if (c.rows == 100)
            alarmui::savePicture(&dialog, QStringLiteral("alarm_urgent_list_%1").arg(QLatin1String(c.name)));

        const int cellMargins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        const int headerMargins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int col = 0; col < dialog.model()->columnCount(); ++col) {
            const QString title = dialog.model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
            EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + headerMargins, header->sectionSize(col))
                << "header " << col << " " << title.toStdString();
        }
        for (int row : {0, 1, c.rows - 1}) {
            for (int col : {0, 1, 3}) {
                const QString text = dialog.model()->index(row, col).data().toString();
                EXPECT_LE(table->fontMetrics().horizontalAdvance(text) + cellMargins, table->columnWidth(col))
                    << "row " << row << " column " << col << " " << text.toStdString();
            }
        }
    }
}

} // namespace
