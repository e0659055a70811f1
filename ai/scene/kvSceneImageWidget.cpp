#include "kvSceneImageWidget.h"

kvSceneImageWidget::kvSceneImageWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvSceneImageWidget"));
}

kvSceneImageWidget::~kvSceneImageWidget() { emit clearWidget(); }

void kvSceneImageWidget::getImageMap(QMap<QString, QByteArray> images) { m_images = images; }
