#include "KvAlarmPlayBackWidget.h"

#include <QFileInfo>

KvAlarmPlayBackWidget::KvAlarmPlayBackWidget(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void KvAlarmPlayBackWidget::setfilePath(const QString &path)
{
    m_path = path;
    setText(QFileInfo(path).fileName());
}

void KvAlarmPlayBackWidget::stop()
{
    m_path.clear();
    clear();
}

void KvAlarmPlayBackWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_path.isEmpty())
        emit videoFullScreen(m_path);
    QLabel::mouseDoubleClickEvent(event);
}
