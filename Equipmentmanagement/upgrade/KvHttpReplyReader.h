#pragma once
// Reads one HTTP/1.1 reply from the bytes a socket delivered, in as many
// pieces as they come: the status line, the head up to the blank line and a
// body of exactly Content-Length bytes. Bytes after the reply stay for the
// next one.
#include <QByteArray>

class KvHttpReplyReader {
public:
    // A device's JSON answer is small; a larger declared body is refused.
    static constexpr int kMaxBodyBytes = 1 << 20;
    static constexpr int kMaxHeadBytes = 64 * 1024;

    enum State { NeedMore, Complete, Bad };

    void feed(const QByteArray &bytes) { m_buf += bytes; }
    // Takes the next reply out of the buffer when all of it is there.
    State take();
    void clear() { m_buf.clear(); }

    int status() const { return m_status; }
    const QByteArray &body() const { return m_body; }

private:
    QByteArray m_buf;
    int m_status = 0;
    QByteArray m_body;
};
