/*
 * Asks the desktop's file manager over D-Bus first and starts the opener only when that gives no
 * proper reply; the result names the route taken.
 */
#include "KvRevealFile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace kv {

namespace {
constexpr int kShowItemsTimeoutMs = 3000;
}

RevealRoute revealFile(const QString &path, const QString &opener)
{
    // The receiving program has its own working directory, so a relative path would mean another
    // place there.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
        const QDBusMessage reply = bus.call(call, QDBus::Block, kShowItemsTimeoutMs);
        // An error or a timeout also arrives as a message, of another type, and leads on to the
        // opener.
        if (reply.type() == QDBusMessage::ReplyMessage)
            return RevealRoute::FileManager;
    }
    if (QProcess::startDetached(opener, {QFileInfo(absolute).absolutePath()}))
        return RevealRoute::Opener;
    return RevealRoute::Failed;
}

} // namespace kv
