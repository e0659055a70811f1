#include "kvSceneGroupChannel.h"

kvSceneGroupChannel::kvSceneGroupChannel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvSceneGroupChannel"));
}

void kvSceneGroupChannel::setCurDevice(DeviceIteminfo *) {}
void kvSceneGroupChannel::setDisplaybar(bool) {}
void kvSceneGroupChannel::setCurScreen(int) {}
void kvSceneGroupChannel::windowBaseMoveRes() {}
void kvSceneGroupChannel::setImageMaplist(QMap<QString, QByteArray>) {}
void kvSceneGroupChannel::analyseGetCCScenario(QJsonObject, bool, bool) {}
void kvSceneGroupChannel::analyseSearchCCScenario(QJsonObject) {}
void kvSceneGroupChannel::analyseGroupEmapCCScenario(QJsonObject) {}
void kvSceneGroupChannel::setChannelType(QString, QString) {}
void kvSceneGroupChannel::ImageConfigChangeSlot(bool, bool, int) {}
