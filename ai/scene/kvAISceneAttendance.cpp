#include "kvAISceneAttendance.h"

kvAISceneAttendance::kvAISceneAttendance(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvAISceneAttendance"));
}

void kvAISceneAttendance::windowBaseMoveRes() {}
void kvAISceneAttendance::setDisplaybar(bool) {}
