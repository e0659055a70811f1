// The record path dialog on small tmpfs disks in a private mount namespace:
// the picker opens at the nearest folder that exists, a folder on the same
// disk replaces the row's, one on another disk is refused, and saving stores
// the overwrite choice and the folders and closes with result 1. Its picture
// goes to the test pictures.
#include "CXmlLanguage.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvEquipmentHeadView.h"
#include "KvFileDialog.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "KvXPComboBox.h"
#include "kvLocalRecDiskModel.h"
#include "kvLocalSetRecPath.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(RecordPathDialog, folders_are_picked_on_their_own_disk_and_saved_with_the_overwrite_choice)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    kvInitThemeResources();
    const QString savedSettings = *GlobalArg::settingConfigPath();
    KvAppSettingItemBase::closeSettings();
    *GlobalArg::settingConfigPath() = dir.path() + QStringLiteral("/client.ini");
    const QString disk1 = dir.path() + QStringLiteral("/disk1");
    const QString disk2 = dir.path() + QStringLiteral("/disk2");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk1, 200LL << 20, &error)) << error.toStdString();
    ASSERT_TRUE(kvtest::mountSmallDisk(disk2, 200LL << 20, &error)) << error.toStdString();
    const QString a = disk1 + QStringLiteral("/rec");
    const QString b = disk1 + QStringLiteral("/other");
    const QString c = disk2 + QStringLiteral("/rec");
    for (const QString &p : {a, b, c})
        QDir().mkpath(p);
    {
        QSettings *s = KvAppSettingItemBase::settings();
        s->beginWriteArray(QStringLiteral("LocalRecordSaveMng"), 1);
        s->setArrayIndex(0);
        s->setValue(QStringLiteral("Filepath"), a);
        s->setValue(QStringLiteral("status"), 2);
        s->setValue(QStringLiteral("reservedSize"), 100);
        s->setValue(QStringLiteral("retainSize"), QStringLiteral("0.098"));
        s->endArray();
    }
    kvLocalRecDiskModel model;
    model.load();
    ASSERT_EQ(model.rowCount(), 1);
    {
        kvLocalSetRecPath dialog(&model);
        QString openedAt;
        QString pick;
        // The folder chooser belongs to the dialog's window, so that it
        // opens above it and not beneath.
        QWidget *chooserParent = nullptr;
        KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
            chooserParent = d->parentWidget();
            openedAt = d->directory().absolutePath();
            d->selectFile(pick);
            return int(QDialog::Accepted);
        });
        pick = c; // another disk: refused
        dialog.ModifyVideoPath(0);
        EXPECT_EQ(chooserParent, dialog.window());
        EXPECT_TRUE(chooserParent);
        EXPECT_EQ(openedAt, a);
        EXPECT_EQ(model.shownRows().at(0).path, a);
        pick = b; // the same disk
        dialog.ModifyVideoPath(0);
        EXPECT_EQ(model.shownRows().at(0).path, b);
        QDir(b).removeRecursively(); // the picker opens at the nearest folder that exists
        pick = a;
        dialog.ModifyVideoPath(0);
        EXPECT_EQ(openedAt, disk1);
        EXPECT_EQ(model.shownRows().at(0).path, a);
        KvFileDialog::setDialogRunner(nullptr);

        dialog.resize(1015, 300);
        dialog.show();
        QCoreApplication::processEvents();
        dialog.grab().save(kvtest::pictureDir() + QStringLiteral("/localrecord_path_dialog.png"));
        // The header box follows the rows: the one row is checked.
        auto *header = qobject_cast<KvEquipmentHeadView *>(dialog.table()->horizontalHeader());
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->state(), 2);

        int results = 0;
        QObject::connect(&dialog, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { results += r == ResultAccepted; });
        dialog.overwriteBox()->setCurrentIndex(dialog.overwriteBox()->findData(7));
        dialog.SaveDiskChange();
        EXPECT_EQ(results, 1);
    }
    KvAppSettingItemBase::closeSettings();
    QSettings file(*GlobalArg::settingConfigPath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("localRecord/overwriteIndex")).toInt(), 7);
    EXPECT_EQ(file.value(QStringLiteral("LocalRecordSaveMng/1/Filepath")).toString(), a);
    *GlobalArg::settingConfigPath() = savedSettings;
}

} // namespace
