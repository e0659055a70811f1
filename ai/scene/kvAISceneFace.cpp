#include "kvAISceneFace.h"

kvAISceneFace::kvAISceneFace(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvAISceneFace"));
}
