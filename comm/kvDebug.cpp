#include "kvDebug.h"

#include "KvClock.h"

#include <QLocale>

#include <cstdio>
#include <unistd.h>

bool kvDebug::s_debugShow = true;
bool kvDebug::s_infoShow = true;
bool kvDebug::s_warnShow = true;

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
const QString kEsc = QString(QChar(27));

// The message as local 8-bit text, cut at its first NUL.
QString messageText(const QString &msg)
{
    QByteArray bytes = msg.toLocal8Bit();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromLocal8Bit(bytes);
}

} // namespace

void kvDebug::initDebug() { qInstallMessageHandler(&kvDebug::myMessageOutput); }

void kvDebug::setDebug(bool debugShow, bool infoShow, bool warnShow)
{
    s_debugShow = debugShow;
    s_infoShow = infoShow;
    s_warnShow = warnShow;
}

QByteArray kvDebug::formatLine(QtMsgType type, const QMessageLogContext &context,
                               const QString &msg, const QDateTime &when)
{
    // Latin digits whatever the workstation's locale writes.
    const QString time = QLocale::c().toString(when, kTimeFormat);
    const QString text = messageText(msg);
    const QString file = context.file ? QString::fromUtf8(context.file) : QString();
    const QString function = context.function ? QString::fromUtf8(context.function) : QString();
    const QString line = QString::number(context.line);

    // Built by concatenation, so a '%' inside the message is printed as it is.
    const QString stamp = QLatin1Char('[') + time + QStringLiteral("] ") + text;
    const QString position = QStringLiteral(" (") + file + QLatin1Char(':') + line
                             + QStringLiteral(", ") + function + QLatin1Char(')');
    const QString reset = kEsc + QStringLiteral("[0m");

    QString out;
    switch (type) {
    case QtDebugMsg:
        if (!s_debugShow)
            return {};
        out = reset + QStringLiteral(" Debug:") + stamp + position + reset;
        break;
    case QtInfoMsg:
        if (!s_infoShow)
            return {};
        out = kEsc + QStringLiteral("[31m Info:") + stamp + position + reset;
        break;
    case QtWarningMsg:
        if (!s_warnShow)
            return {};
        out = kEsc + QStringLiteral("[33m Warning:") + stamp + reset;
        break;
    case QtCriticalMsg:
        out = QStringLiteral("Critical:") + stamp;
        break;
    case QtFatalMsg:
        out = QStringLiteral("Fatal:") + stamp;
        break;
    default:
        return {};
    }
    out += QLatin1Char('\n');
    return out.toLocal8Bit();
}

void kvDebug::myMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs());
    const QByteArray line = formatLine(type, context, msg, now);
    if (line.isEmpty())
        return;
    // One write per line keeps the lines of different threads apart.
    std::fflush(stdout);
    const char *p = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, size_t(left));
        if (n <= 0)
            break;
        p += n;
        left -= n;
    }
}
