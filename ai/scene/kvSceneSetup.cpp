#include "kvSceneSetup.h"

kvSceneSetup::kvSceneSetup(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvSceneSetup"));
}

void kvSceneSetup::setCurDevice(DeviceIteminfo *) {}
void kvSceneSetup::clearData() {}
void kvSceneSetup::analysisRange(QJsonObject) {}
void kvSceneSetup::analysisValue(QJsonObject) {}
void kvSceneSetup::updateInterface() {}
