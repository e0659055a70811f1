#include "KvFileDialog.h"

#include "CXmlLanguage.h"
#include "KvDialogsSupport.h"
#include "KvFlowlayout.h"
#include "Model_MsgHelper.h"

#include <QDir>

namespace {
const int kWrongSuffixText = 111;
const int kWrongSuffixMs = 3000;

std::function<int(KvMacFileDialog *)> &fileDialogRunner()
{
    static std::function<int(KvMacFileDialog *)> runner;
    return runner;
}
} // namespace

KvMacFileDialog::KvMacFileDialog(QWidget *parent) : QFileDialog(parent)
{
    setOptions(QFileDialog::DontUseNativeDialog);
    kvdialogs::registerTopWidget(this, true);
}

KvMacFileDialog::~KvMacFileDialog() { kvdialogs::registerTopWidget(this, false); }

int KvMacFileDialog::run() { return fileDialogRunner() ? fileDialogRunner()(this) : exec(); }

KvFileDialog::KvFileDialog(QObject *parent) : QObject(parent), m_strDir(QDir::homePath()) {}

// The chooser may belong to a window that goes first; the guard knows.
KvFileDialog::~KvFileDialog() { delete m_guard.data(); }

void KvFileDialog::setDialogRunner(std::function<int(KvMacFileDialog *)> runner)
{
    fileDialogRunner() = std::move(runner);
}

bool KvFileDialog::showDialog()
{
    if (m_pDialog)
        return m_bAccepted;
    m_pDialog = new KvMacFileDialog(kvdialogs::chooserParent(qobject_cast<QWidget *>(parent())));
    m_guard = m_pDialog;
    if (!m_strTitle.isEmpty())
        m_pDialog->setWindowTitle(m_strTitle);
    m_pDialog->setFileMode(m_fileMode);
    m_pDialog->setDirectory(m_strDir);
    m_pDialog->setAcceptMode(m_acceptMode);
    auto *delegate = new KvItemDelegate;
    delegate->setParent(m_pDialog);
    m_pDialog->setItemDelegate(delegate);
    if (m_bSetOption)
        m_pDialog->setOption(m_option, true);
    if (m_fileMode == QFileDialog::AnyFile || m_fileMode == QFileDialog::ExistingFile
        || m_fileMode == QFileDialog::ExistingFiles) {
        if (m_filterList.isEmpty())
            m_pDialog->setNameFilter(m_strFilter);
        else
            m_pDialog->setNameFilters(m_filterList);
    }
    if (m_pDialog->run() != QDialog::Accepted)
        return false;
    m_bAccepted = true;
    m_fileList = m_pDialog->selectedFiles();
    m_strFile = m_fileList.value(0);
    m_strSelectedFilter = m_pDialog->selectedNameFilter();
    return true;
}

void KvFileDialog::verifySuffix()
{
    if (m_strFile.isEmpty())
        return;
    const int dot = m_strFile.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? m_strFile : m_strFile.mid(dot);
    if (m_strFilter.isEmpty() || m_strFilter.contains(suffix, Qt::CaseSensitive))
        return;
    Msg()->setMsg(LoadStringFromID(kWrongSuffixText), false, 0, false, kWrongSuffixMs, false);
    m_strFile.clear();
    m_fileList.clear();
}
