// The device table's toolbar at the window sizes an operator runs the client
// at, from the smallest screen (1024 x 768) up; the group runs again at a
// scale of 1.5. Every control lies whole inside the tab and none covers
// another, and each text is shown whole: the note "At most 10 devices at a
// time" was cut at 1024 pixels and at a scale of 1.5.
#include "EquipmentModelAids.h"
#include "KvEquipmentmanagement.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "widget_device_table.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

class DeviceTableToolbar : public EquipmentModelTest, public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override
    {
        EquipmentModelTest::SetUp();
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
        if (qss.open(QIODevice::ReadOnly))
            qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    }
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        EquipmentModelTest::TearDown();
    }
};

// The rectangle of a control in the tab's coordinates.
QRect inTab(const QWidget *control, const QWidget *tab)
{
    return QRect(control->mapTo(tab, QPoint(0, 0)), control->size());
}

TEST_P(DeviceTableToolbar, every_control_is_whole_and_none_covers_another)
{
    const QSize size = GetParam();
    addDevice(1, QStringLiteral("Simulated recorder"));
    KvEquipmentmanagement page(nullptr, model.get());
    page.resize(size);
    page.show();
    QCoreApplication::processEvents();
    widget_device_table *tab = page.deviceTable();
    ASSERT_NE(tab, nullptr);
    QCoreApplication::processEvents();
    const qreal scale = page.devicePixelRatioF();
    kvtest::savePicture(page.grab().toImage(), QStringLiteral("device_table_toolbar_%1x%2_at_%3.png")
                                                   .arg(size.width())
                                                   .arg(size.height())
                                                   .arg(scale));
    QList<QWidget *> controls{tab->m_FilterEdit, tab->m_labPath,  tab->m_FileEdit,  tab->m_pbtnOpenFile,
                              tab->m_pbtnUpdate, tab->m_labMost};
    for (QPushButton *b : {tab->m_pbtnSetSubUser, tab->m_pbtnImportConfig, tab->m_batchlogin, tab->m_batchlogout,
                           tab->m_pbtnExportDevice, tab->m_pbtnImportDevice, tab->m_pbtnAddDevice,
                           tab->m_pdeleteDevice})
        if (b->isVisible())
            controls << b;
    const QRect inside = tab->rect();
    for (int i = 0; i < controls.size(); ++i) {
        QWidget *control = controls.at(i);
        SCOPED_TRACE(control->metaObject()->className() + std::string(" ") + control->objectName().toStdString());
        ASSERT_TRUE(control->isVisible());
        const QRect r = inTab(control, tab);
        EXPECT_TRUE(inside.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        for (int j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(r.intersects(inTab(controls.at(j), tab))) << controls.at(j)->objectName().toStdString();
    }
    // Each text is shown whole.
    for (QLabel *label : {tab->m_labPath, tab->m_labMost}) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
    EXPECT_GE(tab->m_pbtnUpdate->width(),
              tab->m_pbtnUpdate->fontMetrics().horizontalAdvance(tab->m_pbtnUpdate->text()));
    // The table keeps the room below the toolbar.
    const QRect table = inTab(tab->tableView, tab);
    for (QWidget *control : controls)
        EXPECT_LE(inTab(control, tab).bottom(), table.top()) << control->objectName().toStdString();
    // A window wide enough keeps the one toolbar row.
    if (size.width() >= 1600)
        EXPECT_EQ(inTab(tab->m_labMost, tab).top(), inTab(tab->m_FilterEdit, tab).top());
}

INSTANTIATE_TEST_SUITE_P(Sizes, DeviceTableToolbar,
                         ::testing::Values(QSize(1024, 768), QSize(1280, 800), QSize(1600, 1000)),
                         [](const ::testing::TestParamInfo<QSize> &i) {
                             return std::to_string(i.param.width()) + "x" + std::to_string(i.param.height());
                         });

// Narrowed and widened again, the area goes back to the toolbar row.
TEST_F(DeviceTableToolbar, the_upgrade_area_comes_back_to_the_toolbar_row_when_the_window_is_wide_again)
{
    KvEquipmentmanagement page(nullptr, model.get());
    page.resize(1600, 1000);
    page.show();
    QCoreApplication::processEvents();
    widget_device_table *tab = page.deviceTable();
    const int row = tab->m_FilterEdit->mapTo(tab, QPoint(0, 0)).y();
    ASSERT_EQ(tab->m_labMost->mapTo(tab, QPoint(0, 0)).y(), row);
    page.resize(1024, 768);
    QCoreApplication::processEvents();
    EXPECT_GT(tab->m_labMost->mapTo(tab, QPoint(0, 0)).y(), row);
    page.resize(1600, 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(tab->m_labMost->mapTo(tab, QPoint(0, 0)).y(), row);
}

} // namespace
