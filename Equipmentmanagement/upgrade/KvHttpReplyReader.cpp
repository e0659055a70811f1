#include "KvHttpReplyReader.h"

#include <QList>

namespace {
const QByteArray kHeadEnd("\r\n\r\n");
} // namespace

KvHttpReplyReader::State KvHttpReplyReader::take()
{
    const int headEnd = m_buf.indexOf(kHeadEnd);
    if (headEnd < 0)
        return m_buf.size() > kMaxHeadBytes ? Bad : NeedMore;
    const QList<QByteArray> lines = m_buf.left(headEnd).split('\n');
    // "HTTP/1.1 200 OK"
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    if (statusLine.size() < 2 || !statusLine.first().startsWith("HTTP/1."))
        return Bad;
    bool ok = false;
    const int status = statusLine.at(1).toInt(&ok);
    if (!ok || status < 100 || status > 999)
        return Bad;
    qint64 length = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0 || line.left(colon).trimmed().toLower() != "content-length")
            continue;
        length = line.mid(colon + 1).trimmed().toLongLong(&ok);
        if (!ok || length < 0 || length > kMaxBodyBytes)
            return Bad;
    }
    const qint64 bodyStart = headEnd + kHeadEnd.size();
    if (m_buf.size() - bodyStart < length)
        return NeedMore;
    m_status = status;
    m_body = m_buf.mid(int(bodyStart), int(length));
    m_buf.remove(0, int(bodyStart + length));
    return Complete;
}
