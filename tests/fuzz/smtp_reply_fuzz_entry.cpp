// The SMTP client's reply reader: lines out of the reads, then the code of
// the last complete line, as KvSmtpClient::SocketReadyRead takes them.
#include "internal/KvSmtpWire.h"
#include "kv_fuzz_check.h"
#include "parser_fuzz_entries.h"

#include <QByteArray>

#include <algorithm>

int kvfuzz_smtp_reply(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // Zero becomes the full size, more than the bytes that follow, so they arrive in one read.
    const std::size_t read = data[0] ? data[0] : size;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const std::size_t total = size - 1;
    QByteArray buffer;
    for (std::size_t at = 0; at < total; at += read) {
        buffer.append(bytes + at, int(std::min(read, total - at)));
        QByteArray line;
        QByteArray last;
        // Set anew for each read: of several lines arriving together only the last is judged, and
        // a read that completes none is skipped below.
        bool haveLine = false;
        while (kvsmtp::takeLine(&buffer, &line)) {
            kvfuzz::require(!line.contains('\n'), "a line holds no line end");
            last = line;
            haveLine = true;
        }
        kvfuzz::require(!buffer.contains('\n'), "every complete line is taken");
        // Tested after the complete lines are out, so many short lines in one read do not count as
        // one long line.
        if (kvsmtp::lineOverflowed(buffer))
            return 0; // the client ends the dialogue
        kvfuzz::require(buffer.size() <= kvsmtp::kMaxReplyLineBytes, "a partial line stays bounded");
        if (!haveLine)
            continue;
        const kvsmtp::ReplyLine reply = kvsmtp::parseReplyLine(last);
        kvfuzz::require(reply.code >= 0 && reply.code <= 999, "a reply code has three digits");
        // "250 ok" must give 250. Code 0 is exempt, as toInt also returns 0 for text that is no
        // number.
        if (reply.code != 0)
            kvfuzz::require(last.left(3).toInt() == reply.code, "the code is the line's first three digits");
    }
    return 0;
}
