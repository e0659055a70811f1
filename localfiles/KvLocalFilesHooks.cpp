#include "KvLocalFilesHooks.h"

#include "CXmlLanguage.h"
#include "Model_MsgHelper.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_hookMutex;
KvLocalFilesHooks::MessageSink g_messageSink;
KvLocalFilesHooks::TopWidgetSink g_topWidgetSink;
} // namespace

namespace KvLocalFilesHooks {

void setMessageSink(MessageSink sink)
{
    QMutexLocker lock(&g_hookMutex);
    g_messageSink = std::move(sink);
}

void setTopWidgetSink(TopWidgetSink sink)
{
    QMutexLocker lock(&g_hookMutex);
    g_topWidgetSink = std::move(sink);
}

void topWidget(QWidget *widget, bool add)
{
    TopWidgetSink sink;
    {
        QMutexLocker lock(&g_hookMutex);
        sink = g_topWidgetSink;
    }
    if (sink)
        sink(widget, add);
}

void message(const QString &text, bool success, int kind)
{
    MessageSink sink;
    {
        QMutexLocker lock(&g_hookMutex);
        sink = g_messageSink;
    }
    if (sink) {
        sink(text, success, kind);
        return;
    }
    Msg()->setMsg(text, success, kind, false, kMessageMs, true);
}

void log(const QString &line) { qInfo().noquote() << "local files:" << line; }

QString text(int id) { return LoadStringFromID(id); }

} // namespace KvLocalFilesHooks
