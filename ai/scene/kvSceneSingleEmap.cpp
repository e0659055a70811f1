#include "kvSceneSingleEmap.h"

kvSceneSingleEmap::kvSceneSingleEmap(QObject *parent) : QObject(parent) {}

// The cameras are children of the record and go with it.
kvSceneSingleEmap::~kvSceneSingleEmap() = default;

void kvSceneSingleEmap::ClearData()
{
    qDeleteAll(m_listObjects);
    m_listObjects.clear();
    m_mapImage.clear();
    m_bImageChanged = false;
    m_dZoom = 1.0;
    m_dViewX = 0;
    m_dViewY = 0;
    m_dRefWidth = 0;
    m_dRefHeight = 0;
    m_dBaseWidth = kBaseWidth;
    m_dBaseHeight = kBaseHeight;
}
