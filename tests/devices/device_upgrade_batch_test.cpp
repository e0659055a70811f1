// Batch firmware upgrade from the device table tab: the file, at most ten
// devices, the stop question and the end of the batch.
#include "Dialog_Base.h"
#include "EquipmentModelAids.h"
#include "KvDialogRunner.h"
#include "KvThemeResources.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "batchUpgrade.h"
#include "kvBaseLineEdit.h"
#include "widget_device_table.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Records what it was given; reports when the test says so.
class RecordingUpgrader : public KvFirmwareUpgrader {
public:
    using KvFirmwareUpgrader::KvFirmwareUpgrader;
    // The number kept here is what finish() later reports, so a device must have been set before a
    // test calls finish().
    void setInfo(const _UPGRADE_DEV_INFO &i) override { info = i; }
    // Only the size is kept and nothing is sent or reported, so the batch stays under way until
    // the test calls finish() or stops it.
    void start(const uchar *, qint64 size) override { startedBytes = size; }
    void stop() override { ++stops; }
    void finish(int code) { emit upgradeStatus(info.number, code); }
    _UPGRADE_DEV_INFO info;
    qint64 startedBytes = 0;
    int stops = 0;
};

class BatchUpgradeTest : public EquipmentModelTest {
protected:
    void SetUp() override
    {
        EquipmentModelTest::SetUp();
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        ASSERT_TRUE(dir.isValid());
        // The list holds plain pointers to objects owned by the parent passed in, so a test may
        // use them only while that parent lives.
        batchUpgrade::setUpgraderFactory([this](int, QObject *parent) {
            auto *u = new RecordingUpgrader(parent);
            upgraders << u;
            return u;
        });
        // The answer is read when the question is asked, so a test can change it between two
        // clicks.
        kvwidgets::setDialogRunner([this](Dialog_Base *) {
            ++questions;
            return answer;
        });
        firmware = dir.filePath("fw.bin");
        QFile f(firmware);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These 4096 bytes are the size each upgrader is expected to be started with.
        f.write(QByteArray(4096, 'F'));
        f.close();
        widget_device_table::setFileChooser([this](bool, const QStringList &filters) {
            chooserFilters = filters;
            return firmware;
        });
    }
    void TearDown() override
    {
        // The three callbacks capture this fixture and are installed through static or free
        // functions, so they must be cleared before it is destroyed or a later test could call
        // into a dead object.
        widget_device_table::setFileChooser(nullptr);
        kvwidgets::setDialogRunner(nullptr);
        batchUpgrade::setUpgraderFactory(nullptr);
        EquipmentModelTest::TearDown();
    }
    // Logged-in devices of the line's own make, checked.
    void addCheckedDevices(int count)
    {
        // Devices are numbered from 1, so a count of 12 gives 1 to 12. The check mark is written
        // straight to the item, which lets a test begin with more than ten checked.
        for (int i = 1; i <= count; ++i) {
            DeviceIteminfo *d = addDevice(i);
            d->m_logined = true;
            d->m_factoryType = 0;
            d->m_realProtocol = 0;
            d->m_checked = true;
        }
    }
    static QImage save(QWidget &w, const char *name)
    {
        w.show();
        QCoreApplication::processEvents();
        const QImage img = w.grab().toImage();
        img.save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        return img;
    }

    QTemporaryDir dir;
    QString firmware;
    QStringList chooserFilters;
    QList<RecordingUpgrader *> upgraders;
    int questions = 0;
    // A question that a test did not prepare for is refused.
    int answer = ResultCancelled;
};

} // namespace

TEST_F(BatchUpgradeTest, without_a_file_the_button_starts_nothing)
{
    addCheckedDevices(2);
    widget_device_table tab(nullptr, model.get());
    tab.m_pbtnUpdate->click();
    EXPECT_FALSE(tab.isUpgrading());
    EXPECT_TRUE(upgraders.isEmpty());
}

TEST_F(BatchUpgradeTest, twelve_checked_devices_start_ten_after_the_model_unchecked_two)
{
    addCheckedDevices(12);
    widget_device_table tab(nullptr, model.get());
    tab.resize(1200, 400);
    tab.m_pbtnOpenFile->click();
    EXPECT_EQ(tab.m_FileEdit->text(), firmware);
    EXPECT_EQ(chooserFilters, QStringList{" Upgrade File(*.*)"});

    // The model unchecks the eleventh and twelfth and says so; nothing starts.
    tab.m_pbtnUpdate->click();
    EXPECT_FALSE(tab.isUpgrading());
    EXPECT_TRUE(upgraders.isEmpty());
    // Twelve checked less the two unchecked leaves ten, which the second click can start.
    ASSERT_EQ(model->getSelectDevice().size(), 10);

    tab.m_pbtnUpdate->click();
    EXPECT_TRUE(tab.isUpgrading());
    ASSERT_EQ(upgraders.size(), 10);
    for (RecordingUpgrader *u : upgraders)
        EXPECT_EQ(u->startedBytes, 4096);
    EXPECT_EQ(tab.m_pbtnUpdate->text(), LoadStringFromID(266));
    EXPECT_FALSE(tab.m_pbtnOpenFile->isEnabled());
    EXPECT_FALSE(tab.m_pdeleteDevice->isEnabled());
    save(tab, "device_table_batch_upgrading");

    // Ends arrive in any order; a device outside the batch changes nothing.
    tab.updateUpgradeStatus(999);
    EXPECT_EQ(tab.upgradeDevices().size(), 10);
    // Runs from index 9 down to 1, so nine of ten devices end and the first one alone keeps the
    // batch open.
    for (int i = upgraders.size() - 1; i >= 1; --i)
        upgraders.at(i)->finish(3);
    EXPECT_TRUE(tab.isUpgrading());
    // The last end closes the batch, here with a different code from the other nine.
    upgraders.first()->finish(18);
    EXPECT_FALSE(tab.isUpgrading());
    EXPECT_EQ(tab.m_pbtnUpdate->text(), LoadStringFromID(1661));
    EXPECT_TRUE(tab.m_pbtnOpenFile->isEnabled());
    EXPECT_TRUE(tab.m_pdeleteDevice->isEnabled());
}

TEST_F(BatchUpgradeTest, stop_asks_first_and_a_refusal_keeps_the_batch_running)
{
    addCheckedDevices(3);
    widget_device_table tab(nullptr, model.get());
    tab.m_pbtnOpenFile->click();
    tab.m_pbtnUpdate->click();
    ASSERT_TRUE(tab.isUpgrading());

    answer = ResultCancelled;
    tab.m_pbtnUpdate->click();
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(tab.isUpgrading());
    EXPECT_EQ(tab.m_pbtnUpdate->text(), LoadStringFromID(266));

    answer = ResultConfirmed;
    // Compared with a count taken beforehand, so the check holds even if stop() was already called
    // earlier.
    const int stopsBefore = upgraders.first()->stops;
    tab.m_pbtnUpdate->click();
    EXPECT_FALSE(tab.isUpgrading());
    EXPECT_GT(upgraders.first()->stops, stopsBefore);
    EXPECT_TRUE(tab.m_pbtnOpenFile->isEnabled());
    // After a confirmed stop no device may stay marked as upgrading.
    for (auto &d : devices)
        EXPECT_EQ(d->m_upgradeKind, 0);
}
