#pragma once
#include <QObject>
#include <QString>

// Short messages for the operator, shown at the bottom right of the screen.
class Model_MsgHelper : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void setMsg(const QString &text, int durationMs = 3000);
    void NoticeInfo(const QString &title, const QString &text, int state, int flags);
};

// The process-wide message helper.
Model_MsgHelper *Msg();
