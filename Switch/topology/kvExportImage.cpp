/*
 * Lays out a path field with two buttons and, on save, draws the given scene into a PDF held in
 * memory before any file is written. setScene has to run first, as the scene pointer starts out
 * null. The path field is what joins choosing to saving: selectFile fills it, saveImage reads it,
 * and a typed name counts the same as a picked one. A failed save shows a message and emits
 * nothing, so the dialog can be tried again; a good one records the path and emits doneRequest.
 */
#include "kvExportImage.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvBaseLineEdit.h"

#include <QBuffer>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>

namespace {
constexpr int kFileText = 1852;
constexpr int kDialogTitle = 1853;
constexpr int kFailedText = 1854;
constexpr int kSavedText = 1855;
constexpr int kSaveText = 221;
constexpr int kCancelledText = 1299;
constexpr int kEmptyPathText = 2272;
constexpr int kExportMessageMs = 3000;
} // namespace

kvExportImage::kvExportImage(QWidget *parent) : Widget_DialogBase(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvExportImage"));
    resize(421, 88);
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_pLabSelectName = new QLabel(LoadStringFromID(kFileText), this);
    m_pLabSelectName->setObjectName(QStringLiteral("m_pLabSelectName"));
    m_pLabSelectName->setMinimumHeight(25);
    m_pLinePath = new kvBaseLineEdit(this);
    m_pLinePath->setObjectName(QStringLiteral("m_pLinePath"));
    m_pLinePath->setMinimumHeight(35);
    m_pBtnSelectFile = new QPushButton(QStringLiteral("..."), this);
    m_pBtnSelectFile->setMinimumHeight(25);
    m_pBtnSave = new QPushButton(LoadStringFromID(kSaveText), this);
    m_pBtnSave->setMinimumHeight(25);
    grid->addWidget(m_pLabSelectName, 0, 0);
    grid->addWidget(m_pLinePath, 0, 1);
    grid->addWidget(m_pBtnSelectFile, 0, 2);
    grid->addItem(new QSpacerItem(158, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0, 1, 2);
    grid->addWidget(m_pBtnSave, 1, 2);
    outer->addLayout(grid, 0, 0);
    // Both buttons carry the same object name, so a style rule for that name reaches both, but a
    // lookup by name cannot tell them apart.
    m_pBtnSelectFile->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnSave->setObjectName(QStringLiteral("tablebtn"));
    connect(m_pBtnSelectFile, &QPushButton::clicked, this, &kvExportImage::selectFile);
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvExportImage::saveImage);
}

void kvExportImage::setScene(QGraphicsScene *scene)
{
    // A null scene is ignored and the one set before stays in use. The pointer is only borrowed,
    // so the scene must outlive the dialog.
    if (scene)
        m_scene = scene;
}

void kvExportImage::selectFile()
{
    const QString folder = KvAppSettings::configFolder() + QLatin1Char('/');
    const QString chosen = QFileDialog::getSaveFileName(this, LoadStringFromID(kDialogTitle), folder,
                                                        QStringLiteral("PDF Files(*.pdf)"));
    // An empty name means the file dialog was cancelled; the path field keeps the text it had.
    if (chosen.isEmpty()) {
        Msg()->setMsg(LoadStringFromID(kCancelledText), false, 0, false, kExportMessageMs, true);
        return;
    }
    m_pLinePath->setText(chosen);
}

void kvExportImage::saveImage()
{
    if (!m_scene) {
        emit doneRequest(ResultAccepted, this);
        return;
    }
    m_scene->setBackgroundBrush(QBrush(QColor(255, 255, 255)));
    QString path = m_pLinePath->text();
    if (path.isEmpty()) {
        Msg()->setMsg(LoadStringFromID(kEmptyPathText), false, 0, false, kExportMessageMs, true);
        return;
    }
    // "plan" becomes "plan.pdf", while a name that already has a suffix is left alone. The field
    // itself is not changed; writtenPath() gives the final name.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // The document is made in memory (the scene's vectors, small whatever
    // the map's size) and written whole: a disk that fills leaves no cut
    // file and keeps a file saved under the name before.
    QByteArray document;
    QBuffer buffer(&document);
    if (!buffer.open(QIODevice::WriteOnly)) {
        Msg()->setMsg(LoadStringFromID(kFailedText), false, 0, false, kExportMessageMs, true);
        return;
    }
    const QRectF source = m_scene->sceneRect();
    {
        // The inner block ends the painter and the writer before the buffer is closed: the PDF is
        // complete only once its closing part has been written.
        QPdfWriter writer(&buffer);
        // Size, orientation and resolution come before the painter starts, because
        // painter.window() below takes its extent from them.
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setResolution(kResolutionDpi);
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRect window = painter.window();
        // The scene is painted straight onto the page, scaled to fit and
        // placed at the top left: no picture of the whole scene is made, so a
        // large map neither fills memory nor fails.
        const qreal w = source.width() > 0 ? source.width() : 1;
        // An empty scene has no width or height; 1 stands in so that the ratio never divides by
        // zero.
        const qreal h = source.height() > 0 ? source.height() : 1;
        // The smaller ratio makes both sides fit: a 1000 x 500 scene in a 3000 x 2000 window gives
        // min(3, 4) = 3, so the target is 3000 x 1500.
        const qreal ratio = qMin(window.width() / w, window.height() / h);
        qDebug() << "saveImage" << source.size() << window.size() << window.width() / w << window.height() / h;
        const QRectF target(0, 0, w * ratio, h * ratio);
        painter.fillRect(target, Qt::white);
        m_scene->render(&painter, target, source, Qt::KeepAspectRatio);
        painter.end();
    }
    buffer.close();
    const kvwritefolder::WholeFile saved = kvwritefolder::writeWhole(path, document, kvwritefolder::Existing::Replace);
    if (saved != kvwritefolder::WholeFile::Saved) {
        Msg()->setMsg(kvwritefolder::notWrittenText(saved, path, kFailedText), false, 0, false, kExportMessageMs,
                      true);
        return;
    }
    // Set only after the file is written, so a failed save leaves the path of the last good one.
    m_written = path;
    Msg()->setMsg(LoadStringFromID(kSavedText), true, 0, false, kExportMessageMs, true);
    emit doneRequest(ResultAccepted, this);
}
