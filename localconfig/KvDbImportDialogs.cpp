#include "KvDbImportDialogs.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvVerifyPassWord.h"

#include <QFileInfo>

namespace kvdbimport {

namespace {
constexpr int kMessageMs = 3000;
// The file's password: 1664 names the device password wherever it is asked.
constexpr int kTitlePassword = 3381;
constexpr int kTextBadFile = 2264;
constexpr int kTextWrongPassword = 853;

void showFailure(int textId) { Msg()->setMsg(LoadStringFromID(textId), false, 0, false, kMessageMs, true); }
} // namespace

QString chooseImportFile(bool exportFilesOnly)
{
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFile;
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    dialog.m_strFilter = exportFilesOnly ? QStringLiteral("*.bin") : QStringLiteral("*.bin *.db");
    dialog.showDialog();
    if (dialog.m_strFile.isEmpty())
        return QString();
    Model_ServiceLocator::s_bcurPath = QFileInfo(dialog.m_strFile).absolutePath();
    return dialog.m_strFile;
}

bool isExportFile(const QString &path) { return QFileInfo(path).suffix().contains(QLatin1String("bin")); }

QString askFilePassword(QWidget *parent)
{
    auto *content = new kvVerifyPassWord(nullptr, 0);
    Dialog_Base dialog(content, LoadStringFromID(kTitlePassword), parent);
    dialog.activateWindow();
    dialog.raise();
    if (kvwidgets::runDialog(&dialog) != ResultAccepted)
        return QString();
    return content->m_password;
}

bool stageExportFile(const QString &path, QWidget *parent, const kvdbexport::Installation &inst)
{
    const QString password = askFilePassword(parent);
    if (password.isEmpty())
        return false;
    switch (kvdbexport::importExport(path, password, inst)) {
    case kvdbexport::ImportResult::Staged:
        return true;
    case kvdbexport::ImportResult::BadLine:
    case kvdbexport::ImportResult::Truncated:
        showFailure(kTextBadFile);
        return false;
    case kvdbexport::ImportResult::WrongPassword:
        showFailure(kTextWrongPassword);
        return false;
    case kvdbexport::ImportResult::Unreadable:
    case kvdbexport::ImportResult::StageFailed:
        return false;
    }
    return false;
}

} // namespace kvdbimport
