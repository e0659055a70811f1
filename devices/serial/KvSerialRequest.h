#pragma once
// The storage of one device command of the external command page: the input
// bytes the device worker sends and the output bytes it writes the device's
// answer into. A request lives from its post until its event 1029 has been
// handled; requests still out when the page goes are kept by a keeper until
// the worker has passed them.
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

struct KvSerialRequest {
    KvSerialRequest(int messageNo, int outputBytes, std::vector<char> input);
    ~KvSerialRequest();
    KvSerialRequest(const KvSerialRequest &) = delete;
    KvSerialRequest &operator=(const KvSerialRequest &) = delete;

    // The first 32-bit value of the output, 0 when it is shorter.
    int resultWord() const;

    int messageNo;
    std::vector<char> output;
    std::vector<char> input;

    // Requests alive in this process (for tests and leak checks).
    static int liveCount();

private:
    static std::atomic<int> s_live;
};

namespace kvserial {

// Serial ports as the page passes them.
constexpr int kPortRs232 = 0;
constexpr int kPortRs485 = 1;
// Longest command text, in UTF-16 code units.
constexpr int kMaxCommandUnits = 512;

// The payload of a serial send: port and length (32-bit, host order), then
// the text as Latin-1 (a unit outside Latin-1 becomes "?"), no terminator.
std::vector<char> serialPayload(int port, const QString &text);

// Why a command text cannot go to a serial port as it was typed: longer than
// kMaxCommandUnits, or, on the media path (`latin1Bytes`: serialPayload
// sends one byte a letter), holding a letter outside Latin-1, which would go
// as "?". The HTTP path carries the text as it is.
enum class CommandProblem {
    None = 1,
    TooLong,
    NotLatin1,
};
CommandProblem commandProblem(const QString &text, bool latin1Bytes);
// What the field, or the send of a stored command, says of it (texts 4443
// and 4444); empty for None.
constexpr int kTextCommandTooLong = 4443;
constexpr int kTextCommandNotLatin1 = 4444;
QString commandProblemText(CommandProblem problem);
// The text without its letters outside Latin-1.
QString latin1Only(const QString &text);
// The output switch record: the index at bytes 0 to 3, the state at byte 8.
std::vector<char> outputSwitchRecord(int index, int state);

} // namespace kvserial

// Keeps requests that are still with the device worker after their page
// went: it posts an empty query behind them and frees them when its answer
// comes, which the worker sends only after it has finished every earlier one.
class KvSerialRequestKeeper : public QObject {
    Q_OBJECT
public:
    static void keep(std::vector<std::unique_ptr<KvSerialRequest>> requests);
    ~KvSerialRequestKeeper() override;

protected:
    void customEvent(QEvent *event) override;

private:
    KvSerialRequestKeeper() = default;
    std::vector<std::unique_ptr<KvSerialRequest>> m_requests;
};
