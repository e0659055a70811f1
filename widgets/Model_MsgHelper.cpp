#include "Model_MsgHelper.h"

#include <QDebug>

// The pop-up window is not built yet; messages go to the log.
void Model_MsgHelper::setMsg(const QString &text, int durationMs)
{
    qInfo().noquote() << "message:" << text << "for" << durationMs << "ms";
}

void Model_MsgHelper::NoticeInfo(const QString &title, const QString &text, int state, int)
{
    qInfo().noquote() << "notice:" << title << text << "state" << state;
}

Model_MsgHelper *Msg()
{
    static Model_MsgHelper helper;
    return &helper;
}
