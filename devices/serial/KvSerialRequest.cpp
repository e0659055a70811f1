/*
 * Holds the buffers of a device command, packs payloads for the worker and checks command texts
 * before they are sent. The worker writes into a request's output after the post, so the request
 * must outlive the page that made it. KvSerialRequestKeeper sees to that: it takes over the open
 * requests, posts an empty query behind them and deletes itself, and them, when that answer
 * arrives.
 */
#include "KvSerialRequest.h"

#include "CXmlLanguage.h"
#include "KvCustomEvent.h"
#include "kvDevWrap.h"

#include <QEvent>
#include <cstring>

std::atomic<int> KvSerialRequest::s_live{0};

KvSerialRequest::KvSerialRequest(int messageNo, int outputBytes, std::vector<char> input)
    : messageNo(messageNo), output(size_t(qMax(outputBytes, 0)), 0), input(std::move(input))
{
    ++s_live;
}

KvSerialRequest::~KvSerialRequest() { --s_live; }

int KvSerialRequest::resultWord() const
{
    qint32 word = 0;
    if (output.size() >= sizeof word)
        std::memcpy(&word, output.data(), sizeof word);
    return word;
}

int KvSerialRequest::liveCount() { return s_live.load(); }

namespace kvserial {

std::vector<char> serialPayload(int port, const QString &text)
{
    // Counted in UTF-16 units, which matches the bytes because each unit becomes one byte: port 1
    // with "AB" gives 10 bytes, namely 1, 2, then the two letters.
    const qint32 units = qint32(text.size());
    const QByteArray bytes = text.toLatin1();
    std::vector<char> out(sizeof(qint32) * 2 + size_t(bytes.size()), 0);
    const qint32 p = port;
    std::memcpy(out.data(), &p, sizeof p);
    std::memcpy(out.data() + sizeof p, &units, sizeof units);
    if (!bytes.isEmpty())
        std::memcpy(out.data() + 2 * sizeof p, bytes.constData(), size_t(bytes.size()));
    return out;
}

CommandProblem commandProblem(const QString &text, bool latin1Bytes)
{
    if (text.size() > kMaxCommandUnits)
        return CommandProblem::TooLong;
    // latin1Only drops the letters that do not fit, so a shorter result means there was at least
    // one.
    if (latin1Bytes && latin1Only(text).size() != text.size())
        return CommandProblem::NotLatin1;
    return CommandProblem::None;
}

QString commandProblemText(CommandProblem problem)
{
    switch (problem) {
    case CommandProblem::TooLong:
        return LoadStringFromID(kTextCommandTooLong).arg(kMaxCommandUnits);
    case CommandProblem::NotLatin1:
        return LoadStringFromID(kTextCommandNotLatin1);
    case CommandProblem::None:
        break;
    }
    return QString();
}

QString latin1Only(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() <= 0xff)
            out += c;
    return out;
}

std::vector<char> outputSwitchRecord(int index, int state)
{
    constexpr size_t kSwitchRecordBytes = 16;
    constexpr size_t kStateByte = 8;
    std::vector<char> out(kSwitchRecordBytes, 0);
    const qint32 i = index;
    std::memcpy(out.data(), &i, sizeof i);
    out[kStateByte] = char(state ? 1 : 0);
    return out;
}

} // namespace kvserial

void KvSerialRequestKeeper::keep(std::vector<std::unique_ptr<KvSerialRequest>> requests)
{
    if (requests.empty())
        return;
    kvDevWrap *wrap = kvDevWrap::getDevWrap();
    if (!wrap) {
        // The worker is gone with the process; nothing writes any more.
        return;
    }
    auto *keeper = new KvSerialRequestKeeper;
    // Moves only the pointers; the requests and the buffers the worker writes into stay at their
    // addresses.
    keeper->m_requests = std::move(requests);
    // No device: the worker answers at once, after the requests before it.
    wrap->postQueryTempMsg(nullptr, 0, 0, nullptr, 0, -1, keeper, nullptr, 0);
}

KvSerialRequestKeeper::~KvSerialRequestKeeper()
{
    if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
        wrap->RemoveWebRemoteMap(this);
}

void KvSerialRequestKeeper::customEvent(QEvent *event)
{
    if (event->type() == QEvent::Type(CustomEventType::SimpleCommandResult))
        deleteLater();
}
