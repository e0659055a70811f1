// The export of the filtered rows to a workbook (.xlsx).
#include "KvLogPage.h"

#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvFlowlayout.h"
#include "KvLocalLogsModel.h"
#include "KvLog.h"
#include "KvLogRecords.h"
#include "KvWorkbook.h"

#include "KvDialogsSupport.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTabWidget>

namespace {

constexpr int kSaveFailedText = 470;
const QString kSuffix = QStringLiteral(".xlsx");
const QString kHasRecord = QStringLiteral("has record");

// A save dialog whose own overwrite question is about the name that will be
// written: the chosen name with its suffix replaced by ".xlsx".
class XlsxSaveDialog : public QFileDialog
{
public:
    explicit XlsxSaveDialog(QWidget *parent)
        : QFileDialog(parent)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        // A name filter is a pattern: ".xlsx" alone would match no file and
        // hide every workbook of the folder, the one to overwrite included.
        setNameFilter(QStringLiteral("*.xlsx"));
        setDefaultSuffix(QStringLiteral("xlsx"));
        // The client's look of file lists: no focus frame.
        auto *delegate = new KvItemDelegate;
        delegate->setParent(this);
        setItemDelegate(delegate);
    }
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty()) {
            const QString final = KvLogPage::exportPath(chosen.first());
            if (final != chosen.first())
                selectFile(final);
        }
        QFileDialog::accept();
    }
};

KvLogPage::SaveDialog &saveDialog()
{
    static KvLogPage::SaveDialog dialog = &KvLogPage::runSaveDialog;
    return dialog;
}

} // namespace

QString KvLogPage::runSaveDialog(QWidget *page)
{
    XlsxSaveDialog dlg(kvdialogs::chooserParent(page));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

void KvLogPage::setSaveDialog(SaveDialog dialog)
{
    saveDialog() = std::move(dialog);
}

QString KvLogPage::exportPath(const QString &chosen)
{
    const QFileInfo info(chosen);
    QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    const QString folder = chosen.left(chosen.size() - info.fileName().size());
    return folder + name + kSuffix;
}

bool KvLogPage::writeWorkbook(const KvLocalLogsModel &model, bool remoteTab, const QString &path)
{
    KvWorkbook book;
    book.addSheet(QStringLiteral("Sheet1"));
    // The remote tab's first column holds device names: it is headed as the
    // table heads it, not "Group".
    QList<int> headers{remoteTab ? 480 : 478, 479, 481, 482, 483};
    if (remoteTab)
        headers << 2543 << 2544;
    for (int c = 0; c < headers.size(); ++c)
        book.write(1, c + 1, LoadStringFromID(headers.at(c)));
    for (int i = 0; i < model.filtercount(); ++i) {
        const KvLogBaseClass *log = model.getFilterLogForIndex(i);
        const int row = i + 2;
        // Every cell is text: a device text such as "=1+1" stays a text.
        book.write(row, 1, remoteTab ? log->m_deviceName : log->m_groupName);
        book.write(row, 2, log->m_channelName);
        book.write(row, 3, log->m_typeName);
        book.write(row, 4, KvLocalLogsModel::displayTime(log->m_time, model.isClientLogs()));
        book.write(row, 5, log->m_content);
        if (remoteTab) {
            if (log->m_hasRecord)
                book.write(row, 6, kHasRecord);
            book.write(row, 7, log->m_details);
        }
    }
    return book.saveAs(path);
}

void KvLogPage::backupBtnOnClicked()
{
    const QString chosen = saveDialog() ? saveDialog()(this) : QString();
    if (chosen.isEmpty())
        return;
    const QString path = exportPath(chosen);
    if (!writeWorkbook(*m_model, m_pTabWidget->currentIndex() == 1, path)) {
        message(kSaveFailedText);
        return;
    }
    if (KvLog *log = KvLog::instance())
        log->LogBackupOperation();
    notify(path, true);
}
