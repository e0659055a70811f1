// The general page's export and import of the client databases.
#include "Widget_Config_General.h"

#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvDbExportFile.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_config_database.h"
#include "CXmlLanguage.h"
#include "kvVerifyPassWord.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kMessageMs = 3000;
constexpr int kTitleExport = 2881;
constexpr int kTitlePassword = 3381; // the file's password, not a device's
constexpr int kTitleSaved = 81;
constexpr int kTextBadFile = 2264;
constexpr int kTextWrongPassword = 853;
constexpr int kSuccessTitleKind = 3;

// The client's file dialog; empty when cancelled.
QString chooseFile(QFileDialog::FileMode mode, const QString &filter)
{
    KvFileDialog dialog;
    dialog.m_fileMode = mode;
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    dialog.m_strFilter = filter;
    if (mode == QFileDialog::Directory) {
        dialog.m_bSetOption = true;
        dialog.m_option = QFileDialog::ShowDirsOnly;
    }
    dialog.showDialog();
    return dialog.m_strFile;
}

} // namespace

void Widget_Config_General::showText(int textId, bool success)
{
    Msg()->setMsg(LoadStringFromID(textId), success, 0, false, kMessageMs, true);
}

QString Widget_Config_General::settingsFolder() const
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s ? QFileInfo(s->fileName()).absolutePath() : QString();
}

QString Widget_Config_General::getRandomString(int length) { return kvdbexport::getRandomString(length); }

QByteArray Widget_Config_General::randomArrangement(const QByteArray &bytes)
{
    return kvdbexport::randomArrangement(bytes);
}

QString Widget_Config_General::getPasswordkey()
{
    auto *content = new kvVerifyPassWord(nullptr, 0);
    Dialog_Base dialog(content, LoadStringFromID(kTitlePassword), this);
    dialog.activateWindow();
    dialog.raise();
    if (kvwidgets::runDialog(&dialog) != ResultAccepted)
        return QString();
    return content->m_password;
}

void Widget_Config_General::ExportLocalDB()
{
    auto *options = new Widget_config_database(nullptr);
    Dialog_Base dialog(options, LoadStringFromID(kTitleExport), this);
    if (kvwidgets::runDialog(&dialog) != ResultAccepted)
        return;
    const QString password = options->getDatabasePass();
    const int parts = options->getDatabaseType();

    const QString folder = chooseFile(QFileDialog::Directory, QString());
    if (folder.isEmpty())
        return;
    Model_ServiceLocator::s_bcurPath = folder;
    if (!QDir(folder).exists())
        return;

    const kvdbexport::Installation inst(settingsFolder());
    const kvdbexport::Contents contents = kvdbexport::collect(inst, parts & Widget_config_database::kLocalBit);
    const QString path = QDir(folder).filePath(QLatin1String(kvdbexport::kExportFileName));
    if (!kvdbexport::writeExport(path, contents, password))
        qWarning() << "export: cannot write" << path;
    Msg()->setMsg(QDir::toNativeSeparators(path), true, kSuccessTitleKind, false, kMessageMs, true);
}

void Widget_Config_General::ImportLocalDB()
{
    const QString file = chooseFile(QFileDialog::ExistingFile, QStringLiteral("*.bin *.db"));
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    Model_ServiceLocator::s_bcurPath = info.absolutePath();
    if (info.suffix().contains(QLatin1String("bin"))) {
        ImportBinfile(file);
        return;
    }
    if (kvdbexport::stagePlainDatabase(file, kvdbexport::Installation(settingsFolder())))
        emit rebootVMS();
}

bool Widget_Config_General::ImportBinfile(const QString &path)
{
    const QString password = getPasswordkey();
    if (password.isEmpty())
        return false;
    switch (kvdbexport::importExport(path, password, kvdbexport::Installation(settingsFolder()))) {
    case kvdbexport::ImportResult::Staged:
        emit rebootVMS();
        return true;
    case kvdbexport::ImportResult::BadLine:
    case kvdbexport::ImportResult::Truncated:
        showText(kTextBadFile, false);
        return false;
    case kvdbexport::ImportResult::WrongPassword:
        showText(kTextWrongPassword, false);
        return false;
    case kvdbexport::ImportResult::Unreadable:
    case kvdbexport::ImportResult::StageFailed:
        return false;
    }
    return false;
}
