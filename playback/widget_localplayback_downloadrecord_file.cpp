#include "widget_localplayback_downloadrecord_file.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvLocalRecordFileInfo.h"
#include "kvBackupCalc.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kTextDownload = 72;

} // namespace

widget_localplayback_downloadrecord_file::widget_localplayback_downloadrecord_file(QWidget *parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("widget_localplayback_downloadrecord_file"));
    if (KvAppSettings *settings = KvAppSettings::instance())
        m_downloadPath = settings->getRecordPath();
    m_list = new QListWidget(this);
    auto *ok = new QPushButton(LoadStringFromID(kTextDownload), this);
    ok->setObjectName(QStringLiteral("m_pBtnDownload"));
    connect(ok, &QPushButton::clicked, this, &widget_localplayback_downloadrecord_file::downloadFile);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

void widget_localplayback_downloadrecord_file::SetChannelInfo(kvChannelData *channel,
                                                               QList<KvLocalRecordFileInfo *> files)
{
    m_channel = channel;
    m_files = files;
    m_list->clear();
    for (const KvLocalRecordFileInfo *f : qAsConst(m_files))
        if (f)
            m_list->addItem(QDir::toNativeSeparators(f->path));
}

void widget_localplayback_downloadrecord_file::downloadFile()
{
    m_mapDownloadFile.clear();
    if (m_downloadPath.isEmpty() || !QFileInfo(m_downloadPath).isDir())
        return;
    for (KvLocalRecordFileInfo *f : qAsConst(m_files)) {
        if (!f || f->path.isEmpty())
            continue;
        // Two sources of one name get two targets.
        const QString target = kvbackup::freeTargetPath(
            QDir(m_downloadPath).filePath(QFileInfo(f->path).fileName()),
            [this](const QString &p) { return m_mapDownloadFile.contains(p) || QFileInfo::exists(p); });
        m_mapDownloadFile.insert(target, f);
    }
    if (!m_mapDownloadFile.isEmpty())
        emit doneRequest(ResultAccepted, nullptr);
}
