// The general page's export and import of the client databases.
#include "Widget_Config_General.h"

#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvDbExportFile.h"
#include "KvDbImportDialogs.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_DialogBase.h"
#include "Widget_config_database.h"
#include "CXmlLanguage.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kMessageMs = 3000;
constexpr int kTitleExport = 2881;
constexpr int kTitleSaved = 81;
constexpr int kSuccessTitleKind = 3;
constexpr int kExportFailed = 3980;
constexpr int kTextRestartInstalls = 4103;
constexpr int kTitleImport = 4104;

// The client's folder dialog at the last folder; empty when cancelled.
QString chooseFolder()
{
    // The dialog starts in the remembered folder and offers directories only; its choice comes
    // back in m_strFile, which both the cancel check and the export path rely on.
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::Directory;
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    dialog.m_bSetOption = true;
    dialog.m_option = QFileDialog::ShowDirsOnly;
    dialog.showDialog();
    return dialog.m_strFile;
}

// The restart puts what waits in place of the files in use, each of which
// it keeps a copy of: the operator hears where before the client goes.
void tellRestart(QWidget *parent, const kvdbexport::Installation &inst)
{
    // Both callers have staged their files before they come here, so the list is asked for when
    // the coming install is already settled.
    const QStringList kept = kvdbexport::filesKeptByInstall(inst);
    // With no file to be kept, no box is shown; the callers still ask for the restart.
    if (kept.isEmpty())
        return;
    QStringList shown;
    for (const QString &k : kept)
        shown << kvwritefolder::shownPath(QDir::toNativeSeparators(k));
    // A count-down of 0: the OK button alone, no timer.
    auto *box = new Widget_ConfirmBox(LoadStringFromID(kTextRestartInstalls).arg(shown.join(QStringLiteral(", "))),
                                      nullptr, false, QString(), 0.0f);
    // The dialog's result is not looked at: the box informs, and closing it in whatever way does
    // not call the restart off.
    Dialog_Base dialog(box, LoadStringFromID(kTitleImport), parent);
    kvwidgets::runDialog(&dialog);
}

} // namespace

void Widget_Config_General::showText(int textId, bool success)
{
    Msg()->setMsg(LoadStringFromID(textId), success, 0, false, kMessageMs, true);
}

// Export, import and both cloud transfers build their Installation from this one folder, so live
// and staged paths share the same root.
QString Widget_Config_General::settingsFolder() const
{
    return KvAppSettings::configFolder();
}

QString Widget_Config_General::getRandomString(int length) { return kvdbexport::getRandomString(length); }

QByteArray Widget_Config_General::randomArrangement(const QByteArray &bytes)
{
    return kvdbexport::randomArrangement(bytes);
}

QString Widget_Config_General::getPasswordkey() { return kvdbimport::askFilePassword(this); }

void Widget_Config_General::ExportLocalDB()
{
    auto *options = new Widget_config_database(nullptr);
    Dialog_Base dialog(options, LoadStringFromID(kTitleExport), this);
    // The panel is read after its dialog has closed, so it must outlive runDialog; a change that
    // frees it on closing would break the two getters below.
    if (kvwidgets::runDialog(&dialog) != ResultAccepted)
        return;
    const QString password = options->getDatabasePass();
    const int parts = options->getDatabaseType();

    const QString folder = chooseFolder();
    if (folder.isEmpty())
        return;
    // Remembered before the export is written, so the next folder dialog starts here even when the
    // write fails.
    Model_ServiceLocator::s_bcurPath = folder;
    if (!QDir(folder).exists())
        return;

    const kvdbexport::Installation inst(settingsFolder());
    // Only the local bit is passed on: with all boxes checked parts is 7, and 7 & 4 gives 4, which
    // counts as true. Unchecked it would be 3, and 3 & 4 gives 0.
    const kvdbexport::Contents contents = kvdbexport::collect(inst, parts & Widget_config_database::kLocalBit);
    const QString path = QDir(folder).filePath(QLatin1String(kvdbexport::kExportFileName));
    QString error;
    if (!kvdbexport::writeExport(path, contents, password, &error)) {
        // Told as a failure: the success notice's link led to no file.
        qWarning() << "export: cannot write" << path << error;
        Msg()->setMsg(LoadStringFromID(kExportFailed).arg(kvwritefolder::shortPath(path), error), false, 0, false,
                      kMessageMs, true);
        return;
    }
    Msg()->setMsg(QDir::toNativeSeparators(path), true, kSuccessTitleKind, false, kMessageMs, true);
}

// The file's own kind picks the way: an export file goes through ImportBinfile, which may need its
// password, anything else is staged as a plain database. Both ways only stage; the files in use
// are replaced at the restart.
void Widget_Config_General::ImportLocalDB()
{
    const QString file = kvdbimport::chooseImportFile(false);
    if (file.isEmpty())
        return;
    if (kvdbimport::isExportFile(file)) {
        ImportBinfile(file);
        return;
    }
    const kvdbexport::Installation inst(settingsFolder());
    // A refused file ends the import here: no restart notice, no signal, and the client runs on.
    if (!kvdbimport::stagePlainFile(file, inst))
        return;
    tellRestart(this, inst);
    emit rebootVMS();
}

bool Widget_Config_General::ImportBinfile(const QString &path)
{
    const kvdbexport::Installation inst(settingsFolder());
    if (!kvdbimport::stageExportFile(path, this, inst))
        return false;
    // The notice comes first because the signal asks for the restart; once it is out, the operator
    // may no longer get to read where the copies lie.
    tellRestart(this, inst);
    emit rebootVMS();
    return true;
}
