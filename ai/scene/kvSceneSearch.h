#pragma once
// The cross-counting statistics page of the AI scene window. For now it only
// carries the operations the window uses and shows nothing; they are
// virtual so that the window's tests can record them.
#include <QJsonObject>
#include <QWidget>

class DeviceIteminfo;

class kvSceneSearch : public QWidget {
    Q_OBJECT
public:
    explicit kvSceneSearch(QWidget *parent = nullptr);

    virtual void setDevice(DeviceIteminfo *device);
    // Each real-time reply.
    virtual void analyseAppealobj(QJsonObject reply);
    // The reply of its own statistics request.
    virtual void analyseSearchCCScenario(QJsonObject reply);
};
