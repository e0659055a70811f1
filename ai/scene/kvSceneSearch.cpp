#include "kvSceneSearch.h"

kvSceneSearch::kvSceneSearch(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvSceneSearch"));
}

void kvSceneSearch::setDevice(DeviceIteminfo *) {}
void kvSceneSearch::analyseAppealobj(QJsonObject) {}
void kvSceneSearch::analyseSearchCCScenario(QJsonObject) {}
