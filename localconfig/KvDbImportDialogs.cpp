#include "KvDbImportDialogs.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "Model_MsgHelper.h"
#include "KvWriteFolder.h"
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
constexpr int kTextUnreadable = 4100;
constexpr int kTextNotStaged = 4101;
constexpr int kTextNotClientDatabase = 4102;
// Why it is not, in few words: the message window is small. What the
// driver said goes to the log.
constexpr int kReasonNotDatabase = 4310;
constexpr int kReasonUnencrypted = 4311;
constexpr int kReasonOtherKey = 4105;
constexpr int kReasonDamaged = 4106;
constexpr int kReasonNoTables = 4107;
// The staged files of an install the start could not settle would be
// replaced by this import's, and its journal then run on them.
constexpr int kTextInstallUnsettled = 4470;

void showFailure(const QString &text) { Msg()->setMsg(text, false, 0, false, kMessageMs, true); }
void showFailure(int textId) { showFailure(LoadStringFromID(textId)); }

// Every refusal ends with its message: the operator chose the file and
// waits for the restart that does not come.
bool told(kvdbexport::ImportResult result, const QString &path, const QString &detail)
{
    using kvdbexport::ImportResult;
    switch (result) {
    case ImportResult::Staged:
        return true;
    case ImportResult::BadLine:
    case ImportResult::Truncated:
        showFailure(kTextBadFile);
        return false;
    case ImportResult::WrongPassword:
        showFailure(kTextWrongPassword);
        return false;
    case ImportResult::Unreadable:
        showFailure(LoadStringFromID(kTextUnreadable).arg(kvwritefolder::shortPath(path), detail));
        return false;
    case ImportResult::StageFailed:
        showFailure(LoadStringFromID(kTextNotStaged).arg(detail));
        return false;
    case ImportResult::InstallUnsettled:
        showFailure(kTextInstallUnsettled);
        return false;
    case ImportResult::NoDatabase:
    case ImportResult::UnencryptedDatabase:
    case ImportResult::OtherKeyDatabase:
    case ImportResult::DamagedDatabase:
    case ImportResult::NotClientDatabase: {
        const int reason = result == ImportResult::NoDatabase    ? kReasonNotDatabase
            : result == ImportResult::UnencryptedDatabase         ? kReasonUnencrypted
            : result == ImportResult::OtherKeyDatabase            ? kReasonOtherKey
            : result == ImportResult::DamagedDatabase             ? kReasonDamaged
                                                                  : kReasonNoTables;
        showFailure(
            LoadStringFromID(kTextNotClientDatabase).arg(kvwritefolder::shortPath(path), LoadStringFromID(reason)));
        return false;
    }
    }
    return false;
}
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
    // An empty file or a picture is refused before its password is asked,
    // and so is any file while an earlier install is unsettled.
    QString detail;
    if (kvdbexport::installUnsettled(inst))
        return told(kvdbexport::ImportResult::InstallUnsettled, path, detail);
    if (!told(kvdbexport::judgeExportFile(path, &detail), path, detail))
        return false;
    const QString password = askFilePassword(parent);
    if (password.isEmpty())
        return false;
    return told(kvdbexport::importExport(path, password, inst, &detail), path, detail);
}

bool stagePlainFile(const QString &path, const kvdbexport::Installation &inst)
{
    QString detail;
    return told(kvdbexport::stagePlainDatabase(path, inst, &detail), path, detail);
}

} // namespace kvdbimport
