#include "VHDVideoWidget.h"

#include "kvAISceneScreen.h"

#include <QVBoxLayout>

VHDVideoWidget::VHDVideoWidget(QWidget *parent) : QWidget(parent)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_screen = new kvAISceneScreen(this);
    box->addWidget(m_screen);
}

void VHDVideoWidget::setCurDevice(DeviceIteminfo *device)
{
    m_device = device;
}

void VHDVideoWidget::setlistChn(QList<kvChannelData *> channels)
{
    m_channels = channels;
    m_screen->setChannelVideo(channels);
}

void VHDVideoWidget::windowBaseMoveRes()
{
    m_screen->reMovesize();
}

void VHDVideoWidget::setShowBottom(bool shown)
{
    m_showBottom = shown;
    update();
}
