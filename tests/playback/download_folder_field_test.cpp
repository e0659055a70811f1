// Every dialog in which the operator picks the folder that downloads,
// backups and exports go to: what is typed into the folder field is either
// refused (only the folder button sets the folder) or is the folder used.
// Either way, after the dialog's own OK or download button the files go to
// the folder the field shows, and to no other.
#include "CXmlLanguage.h"
#include "KvAppSettingItem.h"
#include "KvComboBox.h"
#include "KvEventDownloadWidget.h"
#include "KvFileDialog.h"
#include "KvLoDownloadFileModel.h"
#include "KvLocalRecordFileInfo.h"
#include "KvPBDownloadFileModel.h"
#include "KvPicExportDlg.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "Widget_Playback_DownloadRecord_Cut.h"
#include "Widget_Playback_DownloadRecord_File.h"
#include "kvBaseLineEdit.h"
#include "kvCutBackupRecordWidget.h"
#include "kvPlaybackBackup.h"
#include "widget_localplayback_downloadrecord_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Named: the test sources are built together in one unit.
namespace folderfield {

using kvplaybackbackup::fromDateTime;

constexpr quint64 kMiB = 1048576;

QDateTime at(int hour, int minute) { return QDateTime(QDate(2024, 3, 5), QTime(hour, minute)); }

// One dialog made ready for its OK: something to save is chosen and the
// folder field shows `folder`.
struct Opened {
    std::shared_ptr<void> keep; // data the dialog points into
    std::unique_ptr<Widget_DialogBase> dialog;
    QLineEdit *field = nullptr;
    // The folders of the files the accepted dialog will write.
    std::function<QStringList()> targetFolders;
};

QStringList foldersOf(const QStringList &files)
{
    QStringList out;
    for (const QString &f : files)
        out << QFileInfo(f).absolutePath();
    return out;
}

Opened downloadByFile(const QString &folder)
{
    auto files = std::make_shared<QList<_recfile_info_t>>();
    _recfile_info_t f;
    f.detail.begin = DateTime{2024, 3, 5, 8, 0, 0};
    f.detail.end = DateTime{2024, 3, 5, 9, 0, 0};
    f.detail.fileSize = quint32(kMiB);
    files->append(f);
    auto *d = new Widget_Playback_DownloadRecord_File;
    static int session = 0;
    d->SetChannelInfo(nullptr, files.get(), &session);
    d->setDownloadPath(folder);
    d->model()->setData(d->model()->index(0, 0), 2, KvPBDownloadFileModel::CheckRole);
    Opened o{files, std::unique_ptr<Widget_DialogBase>(d),
             d->findChild<QLineEdit *>(QStringLiteral("m_pLineEditDownload")), {}};
    o.targetFolders = [d] { return foldersOf(d->m_mapDownloadFile.keys()); };
    return o;
}

Opened downloadByCut(const QString &folder)
{
    auto *d = new Widget_Playback_DownloadRecord_Cut(QTime(), QTime());
    d->setDownloadPath(folder);
    KvDownload_Cut c;
    c.begin = fromDateTime(at(10, 0));
    c.end = fromDateTime(at(10, 30));
    KvBackupRecordFile r;
    r.begin = fromDateTime(at(10, 0));
    r.end = fromDateTime(at(11, 0));
    r.size = 2 * kMiB;
    c.files << r;
    d->SetCutInfo(c, 0);
    d->InitDownloadWnd(true);
    Opened o{nullptr, std::unique_ptr<Widget_DialogBase>(d),
             d->findChild<QLineEdit *>(QStringLiteral("m_pLineEditDownload")), {}};
    o.targetFolders = [d] { return foldersOf(d->m_mapDownloadFile.keys()); };
    return o;
}

Opened backupPageCut(const QString &folder)
{
    _KvDownloadInfo row;
    _FileDownLoad_info_t file;
    file.begin = at(10, 0);
    file.end = at(10, 10);
    file.size = quint32(6 * kMiB);
    row.files << file;
    auto *d = new kvCutBackupRecordWidget(at(8, 0), at(18, 0), at(10, 0), at(10, 10), {row});
    d->setDownloadPath(folder);
    Opened o{nullptr, std::unique_ptr<Widget_DialogBase>(d),
             d->findChild<QLineEdit *>(QStringLiteral("m_pLineEditDownload")), {}};
    // The page takes the targets once the dialog is accepted.
    o.targetFolders = [d] { return foldersOf(d->getFileDownInfo().keys()); };
    return o;
}

// The workstation export reads its file's size: one real file of 1 MiB.
Opened workstationExport(const QString &folder)
{
    struct Source {
        QTemporaryDir dir;
        KvLocalRecordFileInfo info;
    };
    auto source = std::make_shared<Source>();
    source->info.path = source->dir.filePath(QStringLiteral("rec.mp4"));
    source->info.saveStartTime = at(8, 0);
    source->info.saveTime = at(8, 10);
    QFile f(source->info.path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(kMiB)))
        return {};
    f.close();
    auto *d = new widget_localplayback_downloadrecord_file;
    d->SetChannelInfo(nullptr, {&source->info});
    d->setDownloadPath(folder);
    d->model()->setData(d->model()->index(0, 0), Qt::Checked, KvLoDownloadFileModel::CheckRole);
    Opened o{source, std::unique_ptr<Widget_DialogBase>(d),
             d->findChild<QLineEdit *>(QStringLiteral("m_pLineEditDownload")), {}};
    o.targetFolders = [d] { return foldersOf(d->m_mapDownloadFile.keys()); };
    return o;
}

// The event records' save: its folder box shows the folder as text.
Opened eventRecords(const QString &folder)
{
    auto *d = new KvEventDownloadWidget;
    d->setTargetFolder(folder);
    Opened o{nullptr, std::unique_ptr<Widget_DialogBase>(d), d->folderBox()->lineEdit(), {}};
    o.targetFolders = [d] { return QStringList{d->targetFolder()}; };
    return o;
}

// The picture tab's export takes the folder typed into its field.
Opened pictureExport(const QString &folder)
{
    auto source = std::make_shared<QTemporaryDir>();
    const QString picture = source->filePath(QStringLiteral("p.jpg"));
    QFile f(picture);
    if (!f.open(QIODevice::WriteOnly) || f.write("jpeg") != 4)
        return {};
    f.close();
    auto *d = new KvPicExportDlg({}, {picture});
    d->folderField()->setText(folder);
    Opened o{source, std::unique_ptr<Widget_DialogBase>(d), d->folderField(), {}};
    o.targetFolders = [d] { return foldersOf(d->written()); };
    return o;
}

struct Case {
    const char *name;
    Opened (*open)(const QString &folder);
    int okText;      // the string id of the button that accepts
    bool takesTyping; // the typed folder is the one used
};

const Case kCases[] = {
    {"download_by_file", downloadByFile, 73, false},
    {"download_by_cut", downloadByCut, 715, false},
    {"backup_page_cut", backupPageCut, 715, false},
    {"workstation_export", workstationExport, 73, false},
    {"event_records", eventRecords, 73, false},
    {"picture_export", pictureExport, 312, true},
};
// The dialogs whose files come from a device's download, which limits their paths.
const Case kDownloadCases[] = {kCases[0], kCases[1], kCases[2], kCases[4]};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class DownloadFolderField : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("file/RecordType"), 2);
        widget_localplayback_downloadrecord_file::setFreeSpaceProbe([](const QString &) { return quint64(100000); });
        ASSERT_TRUE(root.isValid());
        // Non-ASCII names on both sides: typed text must not be mangled on
        // its way to the file names either.
        chosen = root.filePath(QStringLiteral("Загрузки 下载"));
        typed = root.filePath(QStringLiteral("Ἀρχεῖα typed"));
        ASSERT_TRUE(QDir().mkpath(chosen));
        ASSERT_TRUE(QDir().mkpath(typed));
    }
    void TearDown() override
    {
        widget_localplayback_downloadrecord_file::setFreeSpaceProbe(nullptr);
        KvAppSettingItemBase::settings()->remove(QStringLiteral("file/RecordType"));
    }

    // Key by key with each key's text, as a keyboard sends it; unlike
    // QTest::keyClicks this keeps letters outside Latin-1.
    static void typeInto(QWidget *w, const QString &text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
    }

    // The dialog's "..." folder button; null for a dialog that picks its
    // folder in a folder box.
    static QPushButton *folderButtonOf(QWidget *dialog)
    {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("...") && b->isVisible())
                return b;
        return nullptr;
    }

    static QPushButton *buttonOf(QWidget *dialog, int textId)
    {
        const QString text = LoadStringFromID(textId);
        if (text.isEmpty())
            return nullptr;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }

    QTemporaryDir root;
    QString chosen;
    QString typed;
};

TEST_P(DownloadFolderField, the_files_go_to_the_folder_the_field_shows)
{
    const Case &c = GetParam();
    Opened o = c.open(chosen);
    ASSERT_TRUE(o.dialog);
    ASSERT_NE(o.field, nullptr);
    o.dialog->show();
    ASSERT_EQ(o.field->text().toStdString(), chosen.toStdString());

    // The operator clears the field and types another folder, then Return.
    o.field->setFocus();
    o.field->selectAll();
    QTest::keyClick(o.field, Qt::Key_Backspace);
    typeInto(o.field, typed);
    QTest::keyClick(o.field, Qt::Key_Return);
    EXPECT_EQ(o.field->text().toStdString(), (c.takesTyping ? typed : chosen).toStdString());
    o.dialog->grab().save(kvtest::pictureDir() + QStringLiteral("/download_folder_field_%1.png").arg(QLatin1String(c.name)));

    QPushButton *ok = buttonOf(o.dialog.get(), c.okText);
    ASSERT_NE(ok, nullptr) << c.name;
    QSignalSpy done(o.dialog.get(), SIGNAL(doneRequest(ResultType, QObject *)));
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_EQ(done.count(), 1) << c.name;
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);

    const QStringList folders = o.targetFolders();
    ASSERT_FALSE(folders.isEmpty()) << c.name;
    const QString shown = QDir::cleanPath(o.field->text());
    for (const QString &folder : folders)
        EXPECT_EQ(QDir::cleanPath(folder).toStdString(), shown.toStdString()) << c.name;
}

// The folder is the mount point the system's table names for a removable
// disk that is unplugged (the empty folder is there): the dialog is not
// accepted and nothing goes onto the disk underneath; the download dialogs
// say that the download folder is not there. With the disk back the dialog
// is accepted.
TEST_P(DownloadFolderField, nothing_goes_to_the_empty_mount_point_of_an_unplugged_disk)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const Case &c = GetParam();
    const QString point = root.filePath(QStringLiteral("mnt/kvusb"));
    ASSERT_TRUE(QDir().mkpath(point));
    QString error;
    ASSERT_TRUE(kvtest::useFstab(root.filePath(QStringLiteral("fstab")), {point}, &error)) << error.toStdString();
    Opened o = c.open(point);
    ASSERT_TRUE(o.dialog);
    o.dialog->show();
    QPushButton *ok = buttonOf(o.dialog.get(), c.okText);
    ASSERT_NE(ok, nullptr) << c.name;
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    QSignalSpy done(o.dialog.get(), SIGNAL(doneRequest(ResultType, QObject *)));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(QDir(point).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    if (!c.takesTyping) {
        ASSERT_TRUE(Msg()->popup());
        EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(1058));
    }

    const QString disk = root.filePath(QStringLiteral("usb-disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    ASSERT_TRUE(kvtest::bindOver(disk, point, &error)) << error.toStdString();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(done.count(), 1);
}

// The operator picks a folder on which a disk is mounted by hand
// (/mnt/<disk>, /media/usb0: no system table names it), then unmounts the
// disk before OK: the dialog is not accepted (the download dialogs say that
// the download folder is not there), and nothing goes onto the disk
// underneath the empty folder, where the files used to land.
TEST_P(DownloadFolderField, a_folder_picked_on_a_mounted_disk_is_away_once_the_disk_is_unmounted)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const Case &c = GetParam();
    const QString point = root.filePath(QStringLiteral("mnt/hand"));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(point, 16LL << 20, &error)) << error.toStdString();
    Opened o = c.open(chosen);
    ASSERT_TRUE(o.dialog);
    o.dialog->show();
    // Picked with the dialog's folder button, or in its folder box.
    KvFileDialog::setDialogRunner([point](KvMacFileDialog *d) {
        d->selectFile(point);
        return int(QDialog::Accepted);
    });
    KvFileComboBox::setFileChooser([point](QWidget *, const KvFileComboBox::Request &) { return point; });
    struct Reset {
        ~Reset()
        {
            KvFileDialog::setDialogRunner(nullptr);
            KvFileComboBox::setFileChooser(nullptr);
        }
    } reset;
    if (QPushButton *folderButton = folderButtonOf(o.dialog.get()))
        QTest::mouseClick(folderButton, Qt::LeftButton);
    else if (KvFileComboBox *box = o.dialog->findChild<KvFileComboBox *>())
        QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_EQ(QDir::cleanPath(o.field->text()).toStdString(), point.toStdString()) << "not picked";

    QProcess umount;
    umount.start(QStringLiteral("umount"), {point});
    ASSERT_TRUE(umount.waitForFinished(kvtest::deadlineMs(10000)) && umount.exitCode() == 0);
    QPushButton *ok = buttonOf(o.dialog.get(), c.okText);
    ASSERT_NE(ok, nullptr) << c.name;
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    QSignalSpy done(o.dialog.get(), SIGNAL(doneRequest(ResultType, QObject *)));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(done.count(), 0) << "accepted";
    if (!c.takesTyping) {
        ASSERT_TRUE(Msg()->popup());
        EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(1058));
    }
    EXPECT_EQ(QDir(point).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// A writable folder whose download paths would be over the 255 bytes a
// download takes (here 200 letters of two bytes each, under the system's
// limits): the folder button leaves the folder as it was and says why, and
// OK with such a folder (the record folder of the settings may be one) is
// not accepted and says why, where the download used to not start, told
// only as "Unavailable" in the backup list.
class DownloadFolderLimit : public DownloadFolderField {};

TEST_P(DownloadFolderLimit, a_folder_whose_download_paths_would_be_too_long_is_refused_with_the_reason)
{
    const Case &c = GetParam();
    QString deep = root.path();
    while (deep.toUtf8().size() < 230)
        deep += QStringLiteral("/Загрузки");
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_LT(deep.size(), 255) << "letters";
    const QString refusal = LoadStringFromID(4646).arg(255);

    Opened o = c.open(chosen);
    ASSERT_TRUE(o.dialog);
    o.dialog->show();
    // Picked with the dialog's folder button, or in its folder box.
    QPushButton *folderButton = folderButtonOf(o.dialog.get());
    KvFileComboBox *folderBox = folderButton ? nullptr : o.dialog->findChild<KvFileComboBox *>();
    ASSERT_TRUE(folderButton || folderBox) << "neither a folder button nor a folder box";
    {
        KvFileDialog::setDialogRunner([deep](KvMacFileDialog *d) {
            d->selectFile(deep);
            return int(QDialog::Accepted);
        });
        KvFileComboBox::setFileChooser([deep](QWidget *, const KvFileComboBox::Request &) { return deep; });
        struct Reset {
            ~Reset()
            {
                KvFileDialog::setDialogRunner(nullptr);
                KvFileComboBox::setFileChooser(nullptr);
            }
        } reset;
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        if (folderButton)
            QTest::mouseClick(folderButton, Qt::LeftButton);
        else
            QTest::mouseClick(folderBox, Qt::LeftButton);
        if (folderBox && QDir::cleanPath(o.field->text()) == deep) {
            // The folder box shows what was picked: that dialog's OK refuses
            // it and says why, and nothing is started.
            QPushButton *ok = buttonOf(o.dialog.get(), c.okText);
            ASSERT_NE(ok, nullptr) << c.name;
            QSignalSpy done(o.dialog.get(), SIGNAL(doneRequest(ResultType, QObject *)));
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_EQ(done.count(), 0) << "a folder picked in the box accepted";
        } else {
            EXPECT_EQ(o.field->text().toStdString(), chosen.toStdString()) << "the folder stays";
        }
        ASSERT_TRUE(Msg()->popup());
        EXPECT_EQ(Msg()->popup()->textLabel()->text().toStdString(), refusal.toStdString());
        kvtest::savePicture(Msg()->popup()->grab().toImage(),
                            QStringLiteral("download_folder_too_long_%1.png").arg(QLatin1String(c.name)));
    }

    Opened deepOne = c.open(deep);
    ASSERT_TRUE(deepOne.dialog);
    deepOne.dialog->show();
    QPushButton *ok = buttonOf(deepOne.dialog.get(), c.okText);
    ASSERT_NE(ok, nullptr) << c.name;
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    QSignalSpy done(deepOne.dialog.get(), SIGNAL(doneRequest(ResultType, QObject *)));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(done.count(), 0) << "accepted";
    ASSERT_TRUE(Msg()->popup());
    EXPECT_EQ(Msg()->popup()->textLabel()->text().toStdString(), refusal.toStdString());
}

INSTANTIATE_TEST_SUITE_P(EveryFolderChoice, DownloadFolderField, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(EveryDownloadFolderChoice, DownloadFolderLimit, ::testing::ValuesIn(kDownloadCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace folderfield
