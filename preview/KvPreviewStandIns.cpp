#include "KvPreviewStandIns.h"

#include "KvVideoScreenLayout.h"

previewTalkWidget *previewTalkWidget::GetInstance()
{
    static previewTalkWidget instance;
    return &instance;
}

KvFaceAlarmReport::KvFaceAlarmReport(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("KvFaceAlarmReport"));
    setFixedWidth(kWidth);
}

KvVideoScreenLayoutMenu::KvVideoScreenLayoutMenu(QWidget *parent) : QMenu(parent) {}

void KvVideoScreenLayoutMenu::setLayoutNums(int windows)
{
    m_windows = windows;
    clear();
    KvVideoScreenLayoutManager *layouts = KvVideoScreenLayoutManager::instance();
    for (int i = 0; i < layouts->count(); ++i) {
        KvVideoScreenLayout *layout = layouts->getLayout(i);
        if (!layout || layout->isCustom() || i > 20)
            continue;
        const int n = layout->count();
        if (n > windows)
            continue;
        QAction *a = addAction(QString::number(n));
        connect(a, &QAction::triggered, this, [this, i] { emit currentIndexChanged(i); });
    }
}

KvVolumeWidget::KvVolumeWidget(QWidget *parent) : QFrame(parent) {}
