// The general page's database export and import as the operator runs them:
// the options dialog's password rules, the folder and file dialogs, the
// password prompt, the refusal messages and the restart request that the
// window passes on.
#include "ConfigWindowAids.h"
#include "FileAids.h"

#include "Dialog_Base.h"
#include "KvDbExportFile.h"
#include "KvFileDialog.h"
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "Widget_Config.h"
#include "Widget_config_database.h"
#include "kvLineEdit.h"
#include "kvVerifyPassWord.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

using lctest::bytesOf;
using lctest::writeBytes;

const char kPin[] = "24681357";

class ConfigDatabase : public ConfigWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        ASSERT_TRUE(m_out.isValid());
        app = s_install->appDir();
        QDir(app + QStringLiteral("/sqldatabase")).removeRecursively();
        QDir(app + QStringLiteral("/E-Map")).removeRecursively();
        QDir(app + QStringLiteral("/E-Map.new")).removeRecursively();
        ASSERT_TRUE(writeBytes(app + QStringLiteral("/sqldatabase/base.db"), "BASE-live"));
        ASSERT_TRUE(writeBytes(app + QStringLiteral("/sqldatabase/Alarm.db"), "ALARM-live"));
        ASSERT_TRUE(writeBytes(app + QStringLiteral("/sqldatabase/Local.db"), "LOCAL-live"));
        ASSERT_TRUE(writeBytes(app + QStringLiteral("/E-Map/plan.png"), "PNG-live"));
        Model_ServiceLocator::s_bcurPath.clear();
    }
    void TearDown() override
    {
        KvFileDialog::setDialogRunner(nullptr);
        ConfigWindowTest::TearDown();
    }

    // Plays the operator: types into the content's password field and
    // presses OK; the dialog ends with what the content answers.
    void answerDialogs(const QString &typed)
    {
        kvwidgets::setDialogRunner([this, typed](Dialog_Base *dialog) {
            int result = ResultCancelled;
            auto *content = qobject_cast<Widget_DialogBase *>(dialog->contentWidget());
            QObject::connect(content, &Widget_DialogBase::doneRequest, content,
                             [&result](ResultType r, QObject *) { result = r; });
            if (auto *options = qobject_cast<Widget_config_database *>(content)) {
                ++optionDialogs;
                QTest::keyClicks(options->m_pLinePassword, typed);
                typedIntoOptions = options->getDatabasePass();
                options->onOKClicked();
            } else if (auto *prompt = qobject_cast<kvVerifyPassWord *>(content)) {
                ++passwordPrompts;
                prompt->m_pLinePassword->setText(typed);
                prompt->onOKClicked();
            }
            return result;
        });
    }
    void chooseInFileDialog(const QString &path)
    {
        KvFileDialog::setDialogRunner([path](KvMacFileDialog *d) {
            d->selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    QString live(const char *rel) const { return app + QLatin1String(rel); }

    QString app;
    QTemporaryDir m_out;
    int optionDialogs = 0;
    int passwordPrompts = 0;
    QString typedIntoOptions;
};

TEST_F(ConfigDatabase, options_dialog_takes_five_to_eight_digits)
{
    struct Case {
        const char *typed;
        const char *kept;
        bool accepted;
    } cases[] = {{"1234", "1234", false}, {"12345", "12345", true}, {"12ab34x5", "12345", true},
                 {"123456789", "12345678", true}};
    for (const Case &c : cases) {
        Widget_config_database options;
        int result = 0;
        QObject::connect(&options, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { result = r; });
        QTest::keyClicks(options.m_pLinePassword, QLatin1String(c.typed));
        EXPECT_EQ(options.getDatabasePass(), QLatin1String(c.kept)) << c.typed;
        options.onOKClicked();
        EXPECT_EQ(result, c.accepted ? int(ResultAccepted) : 0) << c.typed;
        EXPECT_EQ(options.getDatabaseType(), 7);
    }
    Widget_config_database options;
    QTest::keyClicks(options.m_pLinePassword, QStringLiteral("1234"));
    options.onOKClicked();
    EXPECT_EQ(message(), LoadStringFromID(2716));
    savePicture(&options, QStringLiteral("localconfig_export_options"), QSize(400, 0));
}

TEST_F(ConfigDatabase, export_then_import_through_the_page_restarts_onto_the_imported_data)
{
    Widget_Config window;
    QSignalSpy restart(&window, &Widget_Config::rebootVMSSig);
    answerDialogs(QLatin1String(kPin));
    chooseInFileDialog(m_out.path());
    window.generalPage()->m_pBtnExportDB->click();
    EXPECT_EQ(optionDialogs, 1);
    EXPECT_EQ(Model_ServiceLocator::s_bcurPath, m_out.path());
    const QString exported = m_out.path() + QStringLiteral("/base.bin");
    ASSERT_TRUE(QFile::exists(exported));
    EXPECT_TRUE(message().contains(QDir::toNativeSeparators(exported))) << message().toStdString();

    // Another profile's data is live now; the import brings the export back.
    for (const char *rel : {"/sqldatabase/base.db", "/sqldatabase/Alarm.db", "/sqldatabase/Local.db"})
        ASSERT_TRUE(writeBytes(live(rel), "OTHER"));
    QFile::remove(live("/E-Map/plan.png"));
    chooseInFileDialog(exported);
    window.generalPage()->m_pBtnImportDB->click();
    EXPECT_EQ(passwordPrompts, 1);
    ASSERT_EQ(restart.count(), 1);
    EXPECT_EQ(bytesOf(live("/sqldatabase/base.db")), QByteArray("OTHER")); // untouched until the restart
    // The restart installs what waits.
    kvdbexport::installStagedParts(app);
    EXPECT_EQ(bytesOf(live("/sqldatabase/Alarm.db")), QByteArray("ALARM-live"));
    EXPECT_EQ(bytesOf(live("/sqldatabase/Local.db")), QByteArray("LOCAL-live"));
    EXPECT_EQ(bytesOf(live("/E-Map/plan.png")), QByteArray("PNG-live"));
    EXPECT_EQ(bytesOf(live("/sqldatabase/newbase.db")), QByteArray("BASE-live"));
}

// An export into a full or a read-only folder is told as a failure with the
// system's reason, and no base.bin, whole or partial, is left there: before,
// the success notice linked to a file that did not exist.
TEST_F(ConfigDatabase, an_export_that_cannot_be_written_is_told_with_its_reason_and_leaves_no_file)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    // A picture larger than the room left on the full disk.
    ASSERT_TRUE(writeBytes(app + QStringLiteral("/E-Map/plan.png"), QByteArray(256 * 1024, 'P')));
    struct Case {
        const char *name;
        std::function<bool(const QString &)> spoil;
        int error;
    };
    const Case cases[] = {
        {"full", [](const QString &d) { return kvtest::fillDisk(d, 64 * 1024); }, ENOSPC},
        {"read_only", [](const QString &d) { return kvtest::setDiskReadOnly(d, true); }, EROFS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = m_out.path() + QLatin1Char('/') + QLatin1String(c.name);
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(folder, 1024 * 1024, &error)) << error.toStdString();
        ASSERT_TRUE(c.spoil(folder));
        Widget_Config window;
        answerDialogs(QLatin1String(kPin));
        chooseInFileDialog(folder);
        clearMessage();
        window.generalPage()->m_pBtnExportDB->click();
        const QString path = folder + QStringLiteral("/base.bin");
        EXPECT_EQ(message(), LoadStringFromID(3980).arg(kvwritefolder::shortPath(path),
                                                        QString::fromLocal8Bit(std::strerror(c.error))))
            << message().toStdString();
        ASSERT_TRUE(Msg()->popup());
        EXPECT_EQ(Msg()->popup()->iconName(), QStringLiteral("common/CustomDialog/failed"));
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        left.removeAll(QStringLiteral(".filler"));
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
        // The whole text inside the message.
        QLabel *label = Msg()->popup()->textLabel();
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        kvtest::savePicture(Msg()->popup()->grab().toImage(),
                            QStringLiteral("localconfig_export_failed_%1.png").arg(QLatin1String(c.name)));
        kvtest::setDiskReadOnly(folder, false);
    }
}

TEST_F(ConfigDatabase, import_refusals_show_their_text_and_change_nothing)
{
    // A good export of the live data to damage.
    ASSERT_TRUE(kvdbexport::writeExport(m_out.path() + QStringLiteral("/good.bin"),
                                        kvdbexport::collect(kvdbexport::Installation(app), true), QLatin1String(kPin)));
    const QByteArray good = bytesOf(m_out.path() + QStringLiteral("/good.bin"));
    struct Case {
        const char *name;
        QByteArray file;
        const char *password;
        int text; // 0: no message
    } cases[] = {
        {"wrong password", good, "99999999", 853},
        {"bad header", QByteArray("%%%%\n") + good.mid(good.indexOf('\n') + 1), kPin, 2264},
        {"cut file", good.left(good.size() - 3), kPin, 2264},
        {"empty password", good, "", 1671}, // the prompt refuses it and stays open
    };
    for (const Case &c : cases) {
        Widget_Config window;
        QSignalSpy restart(&window, &Widget_Config::rebootVMSSig);
        const QString path = m_out.path() + QStringLiteral("/case.bin");
        ASSERT_TRUE(writeBytes(path, c.file));
        clearMessage();
        answerDialogs(QLatin1String(c.password));
        chooseInFileDialog(path);
        const QByteArray before = bytesOf(live("/sqldatabase/Alarm.db"));
        window.generalPage()->m_pBtnImportDB->click();
        EXPECT_EQ(restart.count(), 0) << c.name;
        EXPECT_EQ(message(), c.text ? LoadStringFromID(c.text) : QString()) << c.name;
        EXPECT_FALSE(QFile::exists(live("/sqldatabase/newbase.db"))) << c.name;
        EXPECT_FALSE(QFile::exists(live("/sqldatabase/newAlarm.db"))) << c.name;
        EXPECT_EQ(bytesOf(live("/sqldatabase/Alarm.db")), before) << c.name;
    }
}

// A second import replaces the first that still waits (the staging copy
// used to refuse it without a word and keep the first).
TEST_F(ConfigDatabase, plain_database_import_waits_for_the_restart_and_a_second_replaces_it)
{
    const QString plain = m_out.path() + QStringLiteral("/saved.db");
    ASSERT_TRUE(writeBytes(plain, "PLAIN-BASE"));
    Widget_Config window;
    QSignalSpy restart(&window, &Widget_Config::rebootVMSSig);
    chooseInFileDialog(plain);
    window.generalPage()->m_pBtnImportDB->click();
    EXPECT_EQ(restart.count(), 1);
    EXPECT_EQ(bytesOf(live("/sqldatabase/newbase.db")), QByteArray("PLAIN-BASE"));
    ASSERT_TRUE(writeBytes(plain, "SECOND"));
    window.generalPage()->m_pBtnImportDB->click();
    EXPECT_EQ(restart.count(), 2);
    EXPECT_EQ(bytesOf(live("/sqldatabase/newbase.db")), QByteArray("SECOND"));
}

} // namespace
