#pragma once
// Stand-in for the plate database page that a plate group row opens until
// that page lands: the same constructor and signal, an empty page. Swap the
// alias at the end for the real page.
#include "Widget_DialogBase.h"

#include <QMap>
#include <QString>
#include <QStringList>

class DeviceIteminfo;

class kvLPwidgetStandIn : public Widget_DialogBase {
    Q_OBJECT
public:
    kvLPwidgetStandIn(DeviceIteminfo *device, int groupId, const QMap<int, QString> &otherGroups, const QString &,
                      int, const QStringList &, QWidget *parent = nullptr)
        : Widget_DialogBase(parent), m_device(device), m_groupId(groupId), m_otherGroups(otherGroups)
    {
    }

    DeviceIteminfo *m_device = nullptr;
    int m_groupId = 0;
    QMap<int, QString> m_otherGroups;

signals:
    void raiselpwidget();
};

using kvLPwidget = kvLPwidgetStandIn;
