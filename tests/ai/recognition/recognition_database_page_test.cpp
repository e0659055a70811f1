// The database transfer page and its device table: direction and paths,
// the checks before a transfer, and export and import of checked devices
// through the maintenance role of the AI device.
#include "KvEquipmentModel.h"
#include "KvEquipmentModelHooks.h"
#include "KvConnectionBurst.h"
#include "KvFlowlayout.h"
#include "KvFaceConfigDateBaseModel.h"
#include "KvFaceLpdDataBaseWidget.h"
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "RecognitionStartupDevices.h"
#include "RecognitionTestAids.h"
#include "kvLineEdit.h"
#include "kvRecognition.h"
#include "kvVerifyPassWord.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>

using namespace recogtest;

class DataBasePageTest : public RecognitionTest {
protected:
    // Types a password into the password dialog and confirms it.
    void typePassword(const QString &password)
    {
        player = [this, password](Dialog_Base *dialog) {
            auto *verify = dialog->findChild<kvVerifyPassWord *>();
            if (!verify)
                return int(ResultCancelled);
            verify->m_pLinePassword->setText(password);
            verify->onOKClicked();
            ++passwordDialogs;
            return 1;
        };
    }
    DeviceIteminfo *recorder(quint64 id, const QString &dbFile)
    {
        DeviceIteminfo *dev = addDatabaseRecorder(id, QStringLiteral("NVR %1").arg(id), dbFile);
        if (dev)
            dev->m_password = QStringLiteral("secret");
        return dev;
    }
    int passwordDialogs = 0;
};

TEST_F(DataBasePageTest, direction_paths_and_checks_before_a_transfer)
{
    const QString dbFile = dir.filePath(QStringLiteral("d.db"));
    ASSERT_TRUE(facestest::writeFile(dbFile, patternBytes(1000, 1)));
    ASSERT_NE(recorder(2, dbFile), nullptr);
    KvFaceLpdDataBaseWidget page(0);
    EXPECT_EQ(page.comboBox->currentIndex(), 0);
    EXPECT_TRUE(page.lineEdit->text().isEmpty());
    EXPECT_TRUE(page.m_DataBaseImport->isEnabled());
    EXPECT_FALSE(page.m_DataBaseExPort->isEnabled());
    EXPECT_EQ(page.model()->m_operateModel, 1);

    page.m_ImportPath = QStringLiteral("/x/in.db");
    page.m_ExportPath = QStringLiteral("/x/out");
    page.comboBox->setCurrentIndex(1);
    EXPECT_EQ(page.lineEdit->text(), QStringLiteral("/x/out"));
    EXPECT_EQ(page.model()->m_operateModel, 0);
    EXPECT_TRUE(page.m_DataBaseExPort->isEnabled());
    page.comboBox->setCurrentIndex(0);
    EXPECT_EQ(page.lineEdit->text(), QStringLiteral("/x/in.db"));

    page.m_DataBaseImport->click();
    EXPECT_EQ(messages, QStringList{T(474)}) << "no row checked";
    ASSERT_EQ(page.model()->rowCount(), 1);
    page.model()->setData(page.model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    page.m_ImportPath.clear();
    page.m_DataBaseImport->click();
    EXPECT_EQ(messages.last(), T(2271));
    EXPECT_TRUE(dialogTitles.isEmpty()) << "no password is asked without a file";
    page.m_ImportPath = dbFile;
    page.m_DataBaseImport->click();
    EXPECT_EQ(dialogTitles.size(), 1) << "the password dialog was cancelled";
    QTest::qWait(50);
    EXPECT_TRUE(opTypes(0).isEmpty());
    EXPECT_EQ(messages.size(), 2);
}

// The device table's columns: check box 20, number 30, name, status and
// progress 250 each; the operation column takes the rest of the row.
TEST_F(DataBasePageTest, the_device_table_columns_have_their_form_widths_and_the_last_stretches)
{
    const QString dbFile = dir.filePath(QStringLiteral("w.db"));
    ASSERT_TRUE(facestest::writeFile(dbFile, patternBytes(1000, 4)));
    ASSERT_NE(recorder(2, dbFile), nullptr);
    KvFaceLpdDataBaseWidget page(0);
    page.resize(1000, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTableView *view = page.table();
    const int widths[] = {20, 30, 250, 250, 250};
    // The header keeps no section below its own minimum (the style's, about
    // a text's height), so the check box column may come out a little wider.
    const int least = view->horizontalHeader()->minimumSectionSize();
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(view->columnWidth(c), std::max(widths[c], least)) << "column " << c;
    EXPECT_TRUE(view->horizontalHeader()->stretchLastSection());
    const int last = view->model()->columnCount() - 1;
    EXPECT_EQ(last, 5);
    EXPECT_GT(view->columnWidth(last), 0);
    EXPECT_EQ(view->horizontalHeader()->sectionPosition(last) + view->columnWidth(last),
              view->viewport()->width())
        << "the operation column reaches the right edge";
    facestest::savePicture(&page, "recognition_database_columns");
}

// The path button of the upload direction asks with the client's file
// dialog for existing "*.db" files in the folder used last.
TEST_F(DataBasePageTest, the_upload_file_is_chosen_with_the_clients_file_dialog)
{
    const QString picked = dir.filePath(QStringLiteral("picked.db"));
    ASSERT_TRUE(facestest::writeFile(picked, patternBytes(10, 1)));
    const QString oldFolder = Model_ServiceLocator::s_bcurPath;
    const QString start = dir.filePath(QStringLiteral("start"));
    ASSERT_TRUE(QDir().mkpath(start));
    Model_ServiceLocator::s_bcurPath = start;
    KvFaceLpdDataBaseWidget page(0);
    ASSERT_EQ(page.comboBox->currentData().toInt(), 1) << "the upload direction comes first";
    QStringList answers{QString(), picked};
    int asked = 0;
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        ++asked;
        expectDatabaseChooser(d, start);
        const QString answer = answers.takeFirst();
        if (answer.isEmpty())
            return int(QDialog::Rejected);
        d->selectFile(answer);
        return int(QDialog::Accepted);
    });
    page.m_BtnSelPath->click();
    EXPECT_EQ(messages, QStringList{T(1206)}) << "cancelled with no file shown";
    EXPECT_TRUE(page.lineEdit->text().isEmpty());
    page.m_BtnSelPath->click();
    KvFileDialog::setDialogRunner(nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(page.lineEdit->text(), picked);
    EXPECT_EQ(page.m_ImportPath, picked);
    EXPECT_EQ(Model_ServiceLocator::s_bcurPath, QFileInfo(picked).absolutePath());
    Model_ServiceLocator::s_bcurPath = oldFolder;
}

// The path button of the download direction asks with the client's file
// dialog for a folder; a choice that ends with none asks for a folder.
TEST_F(DataBasePageTest, the_export_folder_is_chosen_with_the_clients_folder_dialog)
{
    // The client's own folder chooser, under the test's messages.
    kvfaces::setEnv(nullptr);
    env.chooseFolder = kvfaces::env().chooseFolder;
    kvfaces::setEnv(&env);
    const QString oldFolder = Model_ServiceLocator::s_bcurPath;
    const QString start = dir.filePath(QStringLiteral("start"));
    const QString target = dir.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(start));
    ASSERT_TRUE(QDir().mkpath(target));
    Model_ServiceLocator::s_bcurPath = start;
    KvFaceLpdDataBaseWidget page(0);
    page.comboBox->setCurrentIndex(page.comboBox->findData(0));
    QStringList answers{QString(), target};
    int asked = 0;
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        ++asked;
        EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(d->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_NE(dynamic_cast<KvItemDelegate *>(d->itemDelegate()), nullptr);
        EXPECT_EQ(d->directory().absolutePath(), QDir(start).absolutePath());
        const QString answer = answers.takeFirst();
        if (answer.isEmpty())
            return int(QDialog::Rejected);
        d->selectFile(answer);
        return int(QDialog::Accepted);
    });
    page.m_BtnSelPath->click();
    EXPECT_EQ(messages, QStringList{T(3330)}) << "cancelled with no folder shown";
    EXPECT_TRUE(page.lineEdit->text().isEmpty());
    Model_ServiceLocator::s_bcurPath = start;
    page.m_BtnSelPath->click();
    KvFileDialog::setDialogRunner(nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(QDir(page.lineEdit->text()).absolutePath(), QDir(target).absolutePath());
    EXPECT_EQ(page.m_ExportPath, page.lineEdit->text());
    // As for a file, the folder part of the chosen path is the folder used
    // last: the folder that holds the chosen one.
    EXPECT_EQ(QDir(Model_ServiceLocator::s_bcurPath).absolutePath(), QDir(dir.path()).absolutePath());
    Model_ServiceLocator::s_bcurPath = oldFolder;
}

TEST_F(DataBasePageTest, checked_devices_export_and_import_through_the_page)
{
    const QString first = dir.filePath(QStringLiteral("first.db"));
    const QString second = dir.filePath(QStringLiteral("second.db"));
    ASSERT_TRUE(makeSqliteDatabase(first, 120));
    ASSERT_TRUE(facestest::writeFile(second, patternBytes(DataBase::kChunkBytes + 1, 4)));
    DeviceIteminfo *a = recorder(3, first);
    DeviceIteminfo *b = recorder(8, second);
    ASSERT_TRUE(a && b);
    extraDevices.push_back(std::make_unique<DeviceIteminfo>(nullptr));
    DeviceIteminfo *offline = extraDevices.back().get();
    offline->m_id = 5;
    offline->m_name = QStringLiteral("NVR 5");
    offline->m_supportFaceOp = true;

    kvRecognition recognition;
    recognition.resize(1000, 360);
    recognition.showPage(kvRecognition::DataBasePage);
    KvFaceLpdDataBaseWidget &page = *recognition.faceDataBasePage();
    KvFaceConfigDateBaseModel *model = page.model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->data(model->index(1, 2)).toString(), QStringLiteral("NVR 5")) << "rows in device id order";
    QSignalSpy header(model, &KvFaceConfigDateBaseModel::checkStateToHeaderView);
    model->onCheckStateChange(Qt::Checked);
    model->setData(model->index(2, 0), Qt::Unchecked, Qt::CheckStateRole);
    model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    ASSERT_EQ(header.count(), 2);
    EXPECT_EQ(header.at(0).at(0).toInt(), 1);
    EXPECT_EQ(header.at(1).at(0).toInt(), 2);

    // Export: one file per online device, the offline one reported once.
    QTemporaryDir folder;
    typePassword(QStringLiteral("secret"));
    page.comboBox->setCurrentIndex(1);
    page.m_ExportPath = folder.path();
    page.m_DataBaseExPort->click();
    EXPECT_EQ(messages.count(T(1199)), 1);
    ASSERT_TRUE(waitFor([&] {
        return model->worker(0)->operateStatus() != DataBase::Running
               && model->worker(2)->operateStatus() != DataBase::Running;
    }));
    EXPECT_EQ(model->worker(0)->operateStatus(), DataBase::Succeeded);
    EXPECT_EQ(model->worker(2)->operateStatus(), DataBase::Succeeded);
    EXPECT_EQ(readAll(model->worker(0)->selPath()), readAll(first));
    EXPECT_EQ(readAll(model->worker(2)->selPath()), readAll(second));
    EXPECT_EQ(model->data(model->index(0, 4)).toString(), T(2268));
    const QString exportedFirst = model->worker(0)->selPath();

    // Import the first device's backup into the second device only.
    model->onCheckStateChange(Qt::Unchecked);
    model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    page.comboBox->setCurrentIndex(0);
    page.m_ImportPath = exportedFirst;
    page.m_DataBaseImport->click();
    ASSERT_TRUE(waitFor([&] { return model->worker(2)->operateStatus() != DataBase::Running; }));
    EXPECT_EQ(model->worker(2)->operateStatus(), DataBase::Succeeded);
    EXPECT_EQ(readAll(second), readAll(first));
    EXPECT_EQ(refereeMd5(second), refereeMd5(first));
    EXPECT_EQ(passwordDialogs, 2);

    // A wrong password fails the row and sends nothing.
    const int sent = opTypes(1).size();
    typePassword(QStringLiteral("Secret"));
    page.m_DataBaseImport->click();
    EXPECT_EQ(model->worker(2)->operateStatus(), DataBase::PasswordError);
    EXPECT_EQ(model->data(model->index(2, 4)).toString(), T(2168));
    QTest::qWait(50);
    EXPECT_EQ(opTypes(1).size(), sent);
    facestest::savePicture(&recognition, "recognition_database_page");

    // A device removed from the list leaves the table at the next refresh.
    a->m_connectStatus = 0;
    b->m_connectStatus = 0;
    extraDevices.clear();
    page.ReFreshDevList();
    EXPECT_EQ(model->rowCount(), 2);
}

// A backup through the page into a folder on a disk that cannot take it
// whole: a small database on a disk with no room left (its first chunk
// does not fit) and one of three chunks on a disk with 400 KiB left (its
// second does not). The row fails, the disk is told full at the chunk it
// refused (no later chunk is asked for) and no part of the file is left.
TEST_F(DataBasePageTest, a_backup_the_disk_cannot_take_whole_is_told_and_leaves_no_file)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    struct Row {
        const char *what;
        int bytes;
        qint64 left;
        int chunksAsked;
    } rows[] = {{"no room left", 100, 0, 1}, {"second chunk too many", 3 * DataBase::kChunkBytes, 400 * 1024, 2}};
    const QString disk = dir.filePath(QStringLiteral("small"));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 8LL << 20, &error)) << error.toStdString();
    const QString source = dir.filePath(QStringLiteral("device.db"));
    ASSERT_TRUE(facestest::writeFile(source, QByteArray()));
    DeviceIteminfo *dev = recorder(11, source);
    ASSERT_NE(dev, nullptr);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(facestest::writeFile(source, patternBytes(r.bytes, 6)));
        const int asked = opTypes(0).count(1);
        kvRecognition recognition;
        recognition.showPage(kvRecognition::DataBasePage);
        KvFaceLpdDataBaseWidget &page = *recognition.faceDataBasePage();
        KvFaceConfigDateBaseModel *model = page.model();
        ASSERT_EQ(model->rowCount(), 1);
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        QFile::remove(disk + QStringLiteral("/.filler"));
        ASSERT_TRUE(kvtest::fillDisk(disk, r.left));
        typePassword(QStringLiteral("secret"));
        page.comboBox->setCurrentIndex(1);
        page.m_ExportPath = disk;
        messages.clear();
        page.m_DataBaseExPort->click();
        ASSERT_TRUE(waitFor([&] { return model->worker(0)->operateStatus() != DataBase::Running; }));
        EXPECT_EQ(model->worker(0)->operateStatus(), DataBase::Failed);
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.last(), kvwritefolder::diskFullText(disk)) << messages.join(',').toStdString();
        EXPECT_EQ(opTypes(0).count(1) - asked, r.chunksAsked);
        EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList()); // the filler is hidden
    }
    dev->m_connectStatus = 0;
}

TEST_F(DataBasePageTest, a_change_of_the_device_tree_rebuilds_the_rows)
{
    TreeServices services;
    kvTreeModel *tree = services.tree();
    ASSERT_NE(tree, nullptr);

    const QString dbFile = dir.filePath(QStringLiteral("t.db"));
    ASSERT_TRUE(facestest::writeFile(dbFile, patternBytes(1000, 2)));
    DeviceIteminfo *first = recorder(2, dbFile);
    ASSERT_NE(first, nullptr);
    first->m_supportPlate = true;
    for (int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        KvFaceLpdDataBaseWidget page(kind);
        const int before = page.model()->rowCount();
        ASSERT_GE(before, 1);
        DeviceIteminfo *added = recorder(quint64(10 + kind), dbFile);
        ASSERT_NE(added, nullptr);
        added->m_supportPlate = true;
        EXPECT_EQ(page.model()->rowCount(), before) << "rows follow the devices only on a change";
        emit tree->UpdataConfig();
        EXPECT_EQ(page.model()->rowCount(), before + 1);
    }
}

// A whole site coming back on line: a burst of connection changes rebuilds
// the rows at once and once more after the burst, with the devices as they
// are then; not once per change.
TEST_F(DataBasePageTest, a_burst_of_connection_changes_rebuilds_the_rows_a_few_times_not_once_per_change)
{
    StartupDevices services;
    ASSERT_NE(services.model(), nullptr);
    auto faceDevice = [this](quint64 id) {
        extraDevices.push_back(std::make_unique<DeviceIteminfo>(nullptr));
        DeviceIteminfo *d = extraDevices.back().get();
        d->m_id = qint64(id);
        d->m_name = QStringLiteral("NVR %1").arg(id);
        d->m_supportFaceOp = true;
    };
    for (quint64 id = 1; id <= 20; ++id)
        faceDevice(id);
    KvFaceLpdDataBaseWidget page(0);
    ASSERT_EQ(page.model()->rowCount(), 20);
    QSignalSpy rebuilds(page.model(), &QAbstractItemModel::modelReset);
    auto change = [&](int i) {
        if (i == 499)
            faceDevice(21); // what only the rebuild after the burst shows
        return quint64(i % 20 + 1);
    };
    const kvtest::BurstRebuilds pageShows{
        [&] { return rebuilds.count(); },
        [&] { EXPECT_EQ(page.model()->rowCount(), 20); },
        [&] { return page.model()->rowCount() == 21; }};
    ASSERT_NO_FATAL_FAILURE(kvtest::expectBurstRebuilds(services.model(), change, pageShows));
}

TEST_F(DataBasePageTest, the_cells_show_the_online_icon_progress_and_direction_button_and_answer_the_mouse)
{
    const QString dbFile = dir.filePath(QStringLiteral("c.db"));
    ASSERT_TRUE(facestest::writeFile(dbFile, patternBytes(1000, 3)));
    ASSERT_NE(recorder(2, dbFile), nullptr);
    extraDevices.push_back(std::make_unique<DeviceIteminfo>(nullptr));
    DeviceIteminfo *offline = extraDevices.back().get();
    offline->m_id = 6;
    offline->m_name = QStringLiteral("NVR 6");
    offline->m_supportFaceOp = true;

    KvFaceLpdDataBaseWidget page(0);
    page.resize(900, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTableView *view = page.table();
    KvFaceConfigDateBaseModel *model = page.model();
    ASSERT_EQ(model->rowCount(), 2);
    auto *delegate = qobject_cast<KvFaceConfigDataBaseDelegate *>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    model->worker(0)->setOperateStatus(DataBase::Running);
    model->worker(0)->m_curPercentage = 40;
    view->viewport()->update();
    QTest::qWait(50);

    // The online and offline icons differ; the bar is filled green to 40 %.
    const QImage shot = view->viewport()->grab().toImage();
    const QRect onlineIcon = KvFaceConfigDataBaseDelegate::buttonRect(view->visualRect(model->index(0, 3)));
    const QRect offlineIcon = KvFaceConfigDataBaseDelegate::buttonRect(view->visualRect(model->index(1, 3)));
    EXPECT_NE(shot.copy(onlineIcon), shot.copy(offlineIcon));
    const QRect bar = KvFaceConfigDataBaseDelegate::progressRect(view->visualRect(model->index(0, 4)));
    EXPECT_EQ(shot.pixelColor(bar.left() + bar.width() / 5, bar.top() + 2), QColor(0, 255, 51));
    EXPECT_EQ(shot.pixelColor(bar.right() - 3, bar.top() + 2), QColor(189, 189, 189));
    // The operation button is a picture strip, not a text button: upload
    // and download look different.
    const QRect button = KvFaceConfigDataBaseDelegate::buttonRect(view->visualRect(model->index(0, 5)));
    const QImage upload = shot.copy(button);
    model->m_operateModel = 0;
    view->viewport()->update();
    QTest::qWait(50);
    EXPECT_NE(view->viewport()->grab().toImage().copy(button), upload);
    facestest::savePicture(&page, "recognition_database_cells");

    // Press on the button draws it pressed and is not consumed; the release
    // over it asks for row 0; a release elsewhere asks nothing.
    QSignalSpy load(delegate, &KvFaceConfigDataBaseDelegate::SendloadDate);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    EXPECT_EQ(delegate->buttonState(), 1);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    ASSERT_EQ(load.count(), 1);
    EXPECT_EQ(load.at(0).at(0).toInt(), 0);
    const QRect cell = view->visualRect(model->index(1, 5));
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      KvFaceConfigDataBaseDelegate::buttonRect(cell).center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.topLeft() + QPoint(2, 2));
    EXPECT_EQ(load.count(), 1);

    // Only a press on the check indicator ticks the row.
    const QRect check = view->visualRect(model->index(1, 0));
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.rect = check;
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect indicator = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
    ASSERT_TRUE(check.contains(indicator));
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(check.right() - 1, check.center().y()));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(check.right() - 1, check.center().y()));
    EXPECT_EQ(model->worker(1)->checkState(), int(Qt::Unchecked));
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, indicator.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, indicator.center());
    EXPECT_EQ(model->worker(1)->checkState(), int(Qt::Checked));
    model->worker(0)->setOperateStatus(DataBase::Idle);
}
