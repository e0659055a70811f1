/*
 * Builds the export form and writes the given pictures to disk. run() puts the form into a modal
 * frame, unless a runner is installed, and browse() fills the folder field. save() checks the
 * fields and hands them to the static exportTo(), which finds a free name for each item and keeps
 * the paths that were written whole. The form does not close itself: save and cancel emit
 * doneRequest with a result, and run() compares the frame's result with ResultAccepted.
 */
#include "KvPicExportDlg.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "KvFolderAccess.h"
#include "KvPicPlayBackWidget.h"
#include "KvWriteFolder.h"
#include "kvBaseLineEdit.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace kvpb_picexport {

enum ExportTexts {
    kTitleSave = 2276,
    kLabelFolder = 1010,
    kLabelName = 717,
    kTextOk = 312,
    kTextCancel = 28,
    kQuestionDelete = 23,
    kTitleDelete = 590,
};

constexpr int kFieldHeight = 30;
constexpr int kFieldWidth = 260;

// path "<folder>/<base>.<suffix>", or with " (n)" added when taken.
QString freePath(const QString &folder, const QString &base, const QString &suffix)
{
    QDir dir(folder);
    QString path = dir.filePath(base + QLatin1Char('.') + suffix);
    // With cat.jpg and cat (1).jpg present, the loop stops at cat (2).jpg. n starts at 1, so the
    // lowest free number is taken.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(suffix));
    return path;
}

} // namespace kvpb_picexport

using namespace kvpb_picexport;

KvPicExportDlg::KvPicExportDlg(const QList<QJsonObject> &pictures, const QStringList &paths, QWidget *parent)
    : Widget_DialogBase(parent), m_pictures(pictures), m_paths(paths)
{
    setObjectName(QStringLiteral("KvPicExportDlg"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(LoadStringFromID(kLabelFolder), this), 0, 0);
    m_folder = new kvBaseLineEdit(this);
    m_folder->setObjectName(QStringLiteral("m_pLineSavePath"));
    m_folder->setFixedSize(kFieldWidth, kFieldHeight);
    grid->addWidget(m_folder, 0, 1);
    auto *browseBtn = new QPushButton(QStringLiteral("..."), this);
    browseBtn->setObjectName(QStringLiteral("m_pBtnBrowse"));
    browseBtn->setFixedHeight(kFieldHeight);
    grid->addWidget(browseBtn, 0, 2);
    grid->addWidget(new QLabel(LoadStringFromID(kLabelName), this), 1, 0);
    m_name = new kvBaseLineEdit(this);
    m_name->setObjectName(QStringLiteral("m_pLineName"));
    m_name->setFixedSize(kFieldWidth, kFieldHeight);
    m_name->setText(KvPlayBackImageWidget::downloadBaseName(QDateTime()));
    grid->addWidget(m_name, 1, 1);
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("m_pComFormat"));
    // The entry chosen serves twice in exportTo(), as the file suffix and as the name of the image
    // format to write.
    m_format->addItems({QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("bmp")});
    m_format->setFixedHeight(kFieldHeight);
    grid->addWidget(m_format, 1, 2);
    auto *ok = new QPushButton(LoadStringFromID(kTextOk), this);
    ok->setObjectName(QStringLiteral("m_pBtnOk"));
    auto *cancel = new QPushButton(LoadStringFromID(kTextCancel), this);
    cancel->setObjectName(QStringLiteral("m_pBtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    connect(browseBtn, &QPushButton::clicked, this, &KvPicExportDlg::browse);
    connect(ok, &QPushButton::clicked, this, &KvPicExportDlg::save);
    connect(cancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

void KvPicExportDlg::browse()
{
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::Directory;
    dialog.m_option = QFileDialog::ShowDirsOnly;
    dialog.m_strDir = m_folder->text();
    dialog.showDialog();
    if (dialog.m_strFile.isEmpty())
        return;
    // The operator's pick: a disk mounted on it now is away once unmounted,
    // not a plain folder.
    kv::noteChosenFolder(dialog.m_strFile);
    m_folder->setText(dialog.m_strFile);
}

// Unusable input ends the call without doneRequest, so the form stays open with the fields as
// typed. Once the input passes, the result is accepted whatever number of files was written;
// written() tells which.
void KvPicExportDlg::save()
{
    const QString folder = m_folder->text().trimmed();
    const QString name = m_name->text().trimmed();
    // Names with a folder separator would write outside the chosen folder.
    if (!kv::isFolderThere(folder) || name.isEmpty() || name.contains(QLatin1Char('/')) ||
        name == QLatin1String(".") || name == QLatin1String(".."))
        return;
    m_written = exportTo(folder, name, m_format->currentText(), m_pictures, m_paths);
    emit doneRequest(ResultAccepted, nullptr);
}

// One position counter runs through both loops, so copied files carry on the numbering of the
// decoded pictures. Two pictures and one source file x.gif under the name cat in png become
// cat.png, cat_1.png and cat_2.gif. An item that fails still uses up its number, so the names can
// have gaps.
QStringList KvPicExportDlg::exportTo(const QString &folder, const QString &name, const QString &format,
                                     const QList<QJsonObject> &pictures, const QStringList &paths)
{
    QStringList written;
    int position = 0;
    auto baseOf = [&name](int i) { return i == 0 ? name : QStringLiteral("%1_%2").arg(name).arg(i); };
    for (const QJsonObject &picture : pictures) {
        // "Image" wins as soon as the key is present, even when its value is empty; "image" is
        // read only without it.
        const QString text = picture.contains(QStringLiteral("Image")) ? picture.value(QStringLiteral("Image")).toString()
                                                                        : picture.value(QStringLiteral("image")).toString();
        const QString path = freePath(folder, baseOf(position++), format);
        // Whole or not at all: a picture the disk took only part of goes again.
        if (kvwritefolder::writeImageWhole(QImage::fromData(QByteArray::fromBase64(text.toLatin1())), path,
                                           format.toLatin1()) == kvwritefolder::WholeFile::Saved)
            written << path;
    }
    for (const QString &source : paths) {
        // Sources are copied, not converted, so they keep their own suffix and the chosen format
        // does not apply.
        const QString path = freePath(folder, baseOf(position++), QFileInfo(source).suffix());
        if (kvwritefolder::copyWhole(source, path) == kvwritefolder::WholeFile::Saved)
            written << path;
    }
    return written;
}

// Empty until setRunner() is called, and shared by the whole process.
static KvPicExportDlg::Runner &installedRunner()
{
    static KvPicExportDlg::Runner runner;
    return runner;
}

void KvPicExportDlg::setRunner(Runner runner)
{
    installedRunner() = std::move(runner);
}

bool KvPicExportDlg::run(QWidget *parent, const QList<QJsonObject> &pictures, const QStringList &paths)
{
    // An empty std::function tests false, so without a runner, or after setRunner(nullptr), the
    // built-in form is used.
    if (installedRunner())
        return installedRunner()(parent, pictures, paths);
    auto *content = new KvPicExportDlg(pictures, paths);
    Dialog_Base dialog(content, LoadStringFromID(kTitleSave), parent, true, 0);
    return kvwidgets::runDialog(&dialog) == ResultAccepted;
}

// Only asks; deleting is left to the caller. A yes is ResultConfirmed here, unlike the export
// form's ResultAccepted, and anything else counts as no.
bool KvPicExportDlg::confirmDelete(QWidget *parent)
{
    Dialog_Base ask(new Widget_ConfirmBox(LoadStringFromID(kQuestionDelete)), LoadStringFromID(kTitleDelete), parent,
                    true, 0);
    ask.activateWindow();
    return kvwidgets::runDialog(&ask) == ResultConfirmed;
}
