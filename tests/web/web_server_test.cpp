// The live picture server of the device pages, from a QTcpSocket client on
// loopback: the token the page is given, the request fields, the response
// header and the JPEG parts.
#include "KvTestSupport.h"
#include "kvWebServer.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Talks to a live kvWebServer through real loopback sockets and checks both the signals it raises
// and the bytes it sends back. A client connects and asks for a path that begins with the server's
// token. The server answers with startStream, and the test then plays the receiver: it calls
// sendHttpHeader and feeds pictures through onPictur. The order matters, since a picture handed
// over before the header is dropped. The client side collects the raw stream and cuts it into
// parts again. Waits give up after this many milliseconds.
constexpr int kWaitMs = 20000;

QByteArray pngOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

// Keeps the announced length apart from the bytes that really arrived, so that a test can compare
// the two.
struct Part {
    int contentLength = -1;
    QByteArray body;
};

class PictureServer : public ::testing::Test {
protected:
    bool connectClient(QTcpSocket &s)
    {
        s.connectToHost(QHostAddress::LocalHost, quint16(server.port()));
        return kvtest::waitUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }, kWaitMs);
    }
    QByteArray request(const QString &path)
    {
        return ("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").toLatin1();
    }
    // The token is the first path segment, followed by the action and comma-separated fields. The
    // closing "end" field is left to the caller, because one test needs a request without it.
    QString goodPath(const char *fields) { return QLatin1Char('/') + server.token() + QStringLiteral("/action?") + fields; }
    // Reads the stream up to `count` complete parts (each ends at the next boundary).
    bool readParts(QTcpSocket &s, QByteArray &all, int count, QList<Part> &parts)
    {
        const QByteArray boundary = "--" + kvWebServer::boundary() + "\r\n";
        return kvtest::waitUntil(
            [&] {
                // The caller's buffer keeps the stream from its first byte and is parsed from the
                // front on each try. A later call with a higher count therefore finds the earlier
                // parts again, which is why the part list is emptied first.
                all += s.readAll();
                parts.clear();
                int at = all.indexOf("\r\n\r\n");
                if (at < 0)
                    return false;
                at += 4;
                // The first boundary has to follow the response header directly. The check also
                // fails while the boundary has only partly arrived, and the next try repeats it.
                if (!all.mid(at).startsWith(boundary))
                    return false;
                at += boundary.size();
                while (parts.size() < count) {
                    const int headEnd = all.indexOf("\r\n\r\n", at);
                    if (headEnd < 0)
                        return false;
                    const QByteArray head = all.mid(at, headEnd - at);
                    Part p;
                    const int cl = head.indexOf("Content-Length: ");
                    // 16 is the length of "Content-Length: ". For "Content-Length: 512\r\n" the
                    // cut at the carriage return leaves "512".
                    p.contentLength = head.mid(cl + 16).split('\r').first().toInt();
                    const int bodyAt = headEnd + 4;
                    // The body is ended by the next boundary and not by the announced length, so a
                    // wrong length shows up as a mismatch instead of shifting the parse.
                    const int next = all.indexOf("\r\n" + boundary, bodyAt);
                    if (next < 0)
                        return false;
                    p.body = all.mid(bodyAt, next - bodyAt);
                    parts << p;
                    // The match begins at the line break before the boundary, so two bytes more
                    // than the boundary's size are skipped to reach the next part's head.
                    at = next + 2 + boundary.size();
                }
                return true;
            },
            kWaitMs);
    }

    // Google Test builds a new fixture object for each test, so port, token, size limits and last
    // picture do not carry over.
    kvWebServer server;
};

TEST_F(PictureServer, listens_on_loopback_with_a_fresh_token)
{
    EXPECT_GT(server.port(), 0);
    EXPECT_GE(server.token().size(), 32);
    kvWebServer other;
    EXPECT_NE(other.token(), server.token());
}

TEST_F(PictureServer, requests_without_the_token_are_refused)
{
    QSignalSpy starts(&server, &kvWebServer::startStream);
    // No token, a wrong one, and the first eight characters of the right one: a matching prefix is
    // not enough.
    const QString paths[] = {QStringLiteral("/action?ch=1,streamType=1,w=300,h=250,t=5,end"),
                             QStringLiteral("/0000/action?ch=1,streamType=1,end"),
                             QLatin1Char('/') + server.token().left(8) + QStringLiteral("/action?ch=1,end")};
    for (const QString &path : paths) {
        QTcpSocket client;
        ASSERT_TRUE(connectClient(client));
        client.write(request(path));
        QByteArray answer;
        ASSERT_TRUE(kvtest::waitUntil(
            [&] {
                answer += client.readAll();
                return client.state() == QAbstractSocket::UnconnectedState;
            },
            kWaitMs))
            << path.toStdString();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 403")) << answer.toStdString();
    }
    EXPECT_EQ(starts.count(), 0);
}

TEST_F(PictureServer, a_request_line_in_pieces_starts_the_stream_and_sets_the_size)
{
    QSignalSpy starts(&server, &kvWebServer::startStream);
    QTcpSocket client;
    ASSERT_TRUE(connectClient(client));
    const QByteArray whole = request(goodPath("ch=2,streamType=1,w=300,h=250,t=1700000000000,end"));
    client.write(whole.left(10));
    // Ten bytes are "GET /" and five characters of the token, so the cut falls inside the token.
    // Flushing and running the event loop lets this piece travel ahead of the rest, and the server
    // has to hold it until the line is complete.
    client.flush();
    QCoreApplication::processEvents();
    client.write(whole.mid(10));
    ASSERT_TRUE(kvtest::waitUntil([&] { return starts.count() == 1; }, kWaitMs));
    EXPECT_EQ(starts.at(0).at(0).toInt(), 2);
    EXPECT_EQ(starts.at(0).at(1).toInt(), 1);
    EXPECT_EQ(server.widthLimit(), 300);
    EXPECT_EQ(server.heightLimit(), 250);
    // Fields of 0 (or missing) keep the limits.
    client.write(request(goodPath("ch=3,streamType=0,end")));
    ASSERT_TRUE(kvtest::waitUntil([&] { return starts.count() == 2; }, kWaitMs));
    EXPECT_EQ(starts.at(1).at(0).toInt(), 3);
    EXPECT_EQ(server.widthLimit(), 300);
    // Without ",end" nothing happens.
    client.write(request(goodPath("ch=4,streamType=0")));
    // Sent right behind the request for channel 4. The third start carrying channel 5 shows that
    // the unfinished request raised no signal and did not spoil the one after it.
    client.write(request(goodPath("ch=5,streamType=0,end")));
    ASSERT_TRUE(kvtest::waitUntil([&] { return starts.count() == 3; }, kWaitMs));
    EXPECT_EQ(starts.at(2).at(0).toInt(), 5);
}

TEST_F(PictureServer, pictures_are_scaled_jpeg_parts_each_closed_by_the_next_boundary)
{
    QTcpSocket client;
    ASSERT_TRUE(connectClient(client));
    QSignalSpy starts(&server, &kvWebServer::startStream);
    client.write(request(goodPath("ch=0,streamType=1,w=300,h=250,t=1,end")));
    ASSERT_TRUE(kvtest::waitUntil([&] { return starts.count() == 1; }, kWaitMs));

    const QByteArray big = pngOf(1280, 720);
    server.onPictur(reinterpret_cast<const uchar *>(big.constData()), big.size()); // before the header: dropped
    EXPECT_TRUE(server.lastPicture().isNull());
    // The server does not send the header by itself when a stream starts; whoever handles
    // startStream has to call this before the first picture.
    server.sendHttpHeader();
    server.onPictur(reinterpret_cast<const uchar *>(big.constData()), big.size());
    QPixmap black(10, 10);
    black.fill(Qt::black);
    server.onPictur(black); // repeats the last picture, not the black one

    QByteArray all;
    QList<Part> parts;
    ASSERT_TRUE(readParts(client, all, 2, parts));
    const QByteArray header = all.left(all.indexOf("\r\n\r\n"));
    EXPECT_TRUE(header.startsWith("HTTP/1.1 200 OK"));
    EXPECT_TRUE(header.contains("Content-Type: multipart/x-mixed-replace; boundary=ThisRandomString"));
    EXPECT_FALSE(header.contains("Access-Control-Allow-Origin"));
    for (const Part &p : parts) {
        EXPECT_EQ(p.contentLength, p.body.size());
        const QImage jpeg = QImage::fromData(p.body, "JPG");
        // The limits are filled exactly and the aspect ratio is not kept: 1280 by 720 becomes 300
        // by 250.
        EXPECT_EQ(jpeg.size(), QSize(300, 250));
    }
    // A small picture keeps its size.
    const QByteArray small = pngOf(200, 100);
    server.onPictur(reinterpret_cast<const uchar *>(small.constData()), small.size());
    ASSERT_TRUE(readParts(client, all, 3, parts));
    EXPECT_EQ(QImage::fromData(parts.at(2).body, "JPG").size(), QSize(200, 100));
    // After a stream start the repeat sends the given picture.
    server.resetLastPicture();
    server.onPictur(black);
    ASSERT_TRUE(readParts(client, all, 4, parts));
    EXPECT_EQ(QImage::fromData(parts.at(3).body, "JPG").size(), QSize(10, 10));
}

TEST_F(PictureServer, a_second_client_replaces_the_first)
{
    QTcpSocket first;
    ASSERT_TRUE(connectClient(first));
    QSignalSpy starts(&server, &kvWebServer::startStream);
    first.write(request(goodPath("ch=0,streamType=1,end")));
    ASSERT_TRUE(kvtest::waitUntil([&] { return starts.count() == 1; }, kWaitMs));
    server.sendHttpHeader();
    EXPECT_TRUE(server.headerSent());
    QTcpSocket second;
    ASSERT_TRUE(connectClient(second));
    ASSERT_TRUE(kvtest::waitUntil([&] { return first.state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    // The header belongs to one connection, so the flag falls back when the client is replaced and
    // the new client needs a header of its own.
    EXPECT_FALSE(server.headerSent());
}

} // namespace
