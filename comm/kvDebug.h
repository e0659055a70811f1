#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QDebug>

// The client's Qt message handler: every qDebug/qInfo/qWarning/qCritical/qFatal
// line is stamped with the local time, coloured for a terminal, filtered by
// three switches and written to standard output.
class kvDebug : public QDebug {
public:
    explicit kvDebug(QtMsgType type) : QDebug(type) {}

    static void initDebug();
    static void setDebug(bool debugShow, bool infoShow, bool warnShow);
    static void myMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg);

    // The line the handler writes for a message at the given time, newline
    // included; empty when the message's switch is off or its type unknown.
    static QByteArray formatLine(QtMsgType type, const QMessageLogContext &context,
                                 const QString &msg, const QDateTime &when);

    static bool s_debugShow;
    static bool s_infoShow;
    static bool s_warnShow;
};
