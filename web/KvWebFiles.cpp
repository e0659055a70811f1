#include "KvWebFiles.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "KvReplaceQuestion.h"
#include "Widget_DialogBase.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace kvweb {
namespace {
std::function<QString(const ChoiceRequest &)> &chooser()
{
    static std::function<QString(const ChoiceRequest &)> c;
    return c;
}
std::function<bool(const QString &)> &confirmer()
{
    static std::function<bool(const QString &)> c;
    return c;
}
} // namespace

void setFileChooser(std::function<QString(const ChoiceRequest &)> c) { chooser() = std::move(c); }
void setOverwriteConfirm(std::function<bool(const QString &)> c) { confirmer() = std::move(c); }

QString chooseFile(const ChoiceRequest &request)
{
    if (chooser())
        return chooser()(request);
    KvFileDialog dialog;
    dialog.m_strDir = request.startFolder.isEmpty() ? QDir::homePath() : request.startFolder;
    dialog.m_strFilter = request.filter;
    switch (request.kind) {
    case Choice::Folder:
        dialog.m_fileMode = QFileDialog::Directory;
        break;
    case Choice::ExistingFile:
        dialog.m_fileMode = QFileDialog::ExistingFile;
        break;
    case Choice::SaveFile:
        dialog.m_fileMode = QFileDialog::AnyFile;
        dialog.m_acceptMode = QFileDialog::AcceptSave;
        if (!request.suggestedName.isEmpty())
            dialog.m_strDir = QDir(dialog.m_strDir).filePath(request.suggestedName);
        break;
    }
    dialog.showDialog();
    return dialog.m_fileList.value(0);
}

bool confirmOverwrite(const QString &path)
{
    if (confirmer())
        return confirmer()(path);
    return kvwidgets::askReplaceFile(path);
}

} // namespace kvweb
