#include "Widget_Playback_Videos.h"

#include <QKeyEvent>

Widget_Playback_Videos::Widget_Playback_Videos(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_Playback_Videos"));
    setFocusPolicy(Qt::StrongFocus);
}

void Widget_Playback_Videos::doFullscreen()
{
    if (m_fullscreen) {
        m_fullscreen = false;
        setWindowFlags(Qt::Widget);
        setParent(m_oldParent);
        show();
        emit exitFullscreen();
        return;
    }
    m_oldParent = parentWidget();
    m_fullscreen = true;
    setParent(nullptr);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    showFullScreen();
    setFocus();
    emit openFullscreenRequest(true);
}

void Widget_Playback_Videos::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_fullscreen) {
        doFullscreen();
        return;
    }
    QWidget::keyPressEvent(event);
}
