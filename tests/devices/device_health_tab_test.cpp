// The device health tab: its column widths, the refresh pacing and the
// table of recorders and cameras (switches left out).
#include "EquipmentModelAids.h"
#include "KvDeviceHealthModel.h"
#include "KvThemeResources.h"
#include "ResFun.h"
#include "Widget_Device_Health.h"

#include <QPushButton>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace {
class HealthTabTest : public EquipmentModelTest {
protected:
    void SetUp() override
    {
        EquipmentModelTest::SetUp();
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
    }
};
} // namespace

TEST_F(HealthTabTest, column_widths_follow_the_table_width)
{
    EXPECT_EQ(Widget_Device_Health::columnWidths(500, 6), QList<int>({20, 100, 80, 100, 100, 100}));
    EXPECT_EQ(Widget_Device_Health::columnWidths(500, 2), QList<int>({20, 0}));
}

TEST_F(HealthTabTest, refresh_keeps_the_button_disabled_until_the_rows_are_rebuilt)
{
    DeviceIteminfo *recorder = addDevice(1, "recorder");
    recorder->m_devType = 3;
    addDevice(2, "switch")->m_devType = 7;
    DeviceIteminfo *camera = addDevice(3, "camera");
    camera->m_devType = 4;
    auto *health = new KvDeviceHealthModel(model.get(), nullptr);
    Widget_Device_Health tab(nullptr, health);
    tab.resize(900, 300);
    tab.m_btnRfresh->click();
    EXPECT_FALSE(tab.m_btnRfresh->isEnabled());
    EXPECT_TRUE(tab.refreshPending());
    tab.m_btnRfresh->click(); // disabled: nothing happens
    tab.refreshDone();
    EXPECT_TRUE(tab.m_btnRfresh->isEnabled());
    EXPECT_FALSE(tab.refreshPending());
    ASSERT_EQ(health->rowCount(), 2);
    QStringList names;
    for (int r = 0; r < health->rowCount(); ++r)
        names << health->index(r, 1).data().toString();
    EXPECT_FALSE(names.contains(QStringLiteral("switch")));
    tab.show();
    QCoreApplication::processEvents();
    // 20 and 80 for the number and the state, the others share the table's
    // width less 100; in the client's English the number's title reads whole.
    const QList<int> widths = Widget_Device_Health::columnWidths(tab.m_tableView->width(), health->columnCount());
    for (int c = 0; c < health->columnCount() - 1; ++c)
        EXPECT_EQ(tab.m_tableView->columnWidth(c), widths.at(c)) << c;
    EXPECT_EQ(widths.at(0), 20);
    EXPECT_EQ(widths.at(2), 80);
    QHeaderView *header = tab.m_tableView->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    EXPECT_LE(header->fontMetrics().horizontalAdvance(health->headerData(0, Qt::Horizontal).toString()) + 2 * margin, 20);
    tab.grab().save(kvtest::pictureDir() + QStringLiteral("/device_health_tab.png"));
}
