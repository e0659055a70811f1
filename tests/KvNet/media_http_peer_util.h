#pragma once
// The scripted HTTP peer (tests/devsim/media_http_peer.py) and its request log.
#include "KvTestSupport.h"
#include "kvnet_peer_util.h"

#include <json/json.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sstream>
#include <string>
#include <vector>

namespace mediatest {

class HttpPeer {
public:
    // script: JSON object of path -> reply.
    // bind: the address it listens on.
    explicit HttpPeer(const std::string &script, const char *bind = "127.0.0.1")
    {
        script_ = dir_.path() + "/script.json";
        log_ = dir_.path() + "/log.jsonl";
        QFile f(script_);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::fromStdString(script));
        f.close();
        proc_.setProgram(kvtest::systemPython());
        proc_.setArguments({kvtest::sourceDir() + "/devsim/media_http_peer.py", "--script", script_, "--log", log_,
                            "--bind", QString::fromLatin1(bind)});
        proc_.start();
        if (proc_.waitForReadyRead(kvtest::deadlineMs(kvnettest::wait_ms)))
            port_ = static_cast<uint16_t>(proc_.readLine().trimmed().toUInt());
    }
    ~HttpPeer()
    {
        proc_.kill();
        proc_.waitForFinished(kvtest::deadlineMs(kvnettest::wait_ms));
    }
    uint16_t port() const { return port_; }

    // The requests the peer received, in order.
    std::vector<Json::Value> requests() const
    {
        std::vector<Json::Value> out;
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        while (!f.atEnd()) {
            const std::string line = f.readLine().toStdString();
            Json::Value v;
            Json::CharReaderBuilder rb;
            std::string errs;
            std::istringstream in(line);
            if (Json::parseFromStream(rb, in, &v, &errs))
                out.push_back(v);
        }
        return out;
    }

private:
    QTemporaryDir dir_;
    QString script_;
    QString log_;
    QProcess proc_;
    uint16_t port_ = 0;
};

// A JSON string literal of a text, for building scripts.
inline std::string quoted(const std::string &s) { return Json::valueToQuotedString(s.c_str()); }

} // namespace mediatest
