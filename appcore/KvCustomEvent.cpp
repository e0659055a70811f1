#include "KvCustomEvent.h"

#include <cstring>

namespace {

// Length of a zero-terminated text, never looking past the copy limit.
int boundedTextLength(const char *text)
{
    const void *end = std::memchr(text, 0, kKvEventTextLimit);
    return end ? int(static_cast<const char *>(end) - text) : kKvEventTextLimit;
}

// A copy of `length` bytes followed by two zero bytes.
char *copyWithTerminator(const char *bytes, int length)
{
    char *copy = new char[size_t(length) + 2];
    std::memcpy(copy, bytes, size_t(length));
    copy[length] = 0;
    copy[length + 1] = 0;
    return copy;
}

} // namespace

QDevDataEvent::QDevDataEvent(int type, const char *text, void *user)
    : QEvent(QEvent::Type(type)), user(user)
{
    copyText(text);
}

QDevDataEvent::QDevDataEvent(int type, const char *name, const char *text, void *user)
    : QEvent(QEvent::Type(type)), text(name ? QString::fromLatin1(name) : QString()), user(user)
{
    copyText(text);
}

QDevDataEvent::QDevDataEvent(int type, const char *bytes, int length, void *user)
    : QEvent(QEvent::Type(type)), user(user)
{
    copyBytes(bytes, length);
}

QDevDataEvent::QDevDataEvent(int type, int a, int b, const char *text, void *user)
    : QEvent(QEvent::Type(type)), user(user), value1(a), value2(b)
{
    copyText(text);
}

QDevDataEvent::QDevDataEvent(int type, const char *name, const char *bytes, int length, void *user)
    : QEvent(QEvent::Type(type)), text(name ? QString::fromLatin1(name) : QString()), user(user)
{
    copyBytes(bytes, length);
}

QDevDataEvent::~QDevDataEvent() { delete[] data; }

void QDevDataEvent::copyText(const char *source)
{
    if (!source)
        return;
    length = boundedTextLength(source);
    data = copyWithTerminator(source, length);
}

void QDevDataEvent::copyBytes(const char *bytes, int count)
{
    // Byte results are whole; only texts are capped.
    if (!bytes || count <= 0)
        return;
    length = count;
    data = copyWithTerminator(bytes, count);
}

QAlaramEvent::QAlaramEvent(int type, int alarmKind, const char *bytes, int count, void *user)
    : QEvent(QEvent::Type(type)), alarmType(alarmKind), user(user)
{
    if (count < 0)
        count = 0;
    if (count > kKvEventTextLimit)
        count = kKvEventTextLimit;
    if (!bytes)
        count = 0;
    length = count;
    data = copyWithTerminator(bytes ? bytes : "", count);
}

QAlaramEvent::~QAlaramEvent() { delete[] data; }

QPicDataEvent::QPicDataEvent(int type, const char *bytes, int count, quint64 value, void *user)
    : QEvent(QEvent::Type(type)), user(user), value(value)
{
    if (bytes && count > 0) {
        length = count;
        data = new char[size_t(count)];
        std::memcpy(data, bytes, size_t(count));
    }
}

QPicDataEvent::~QPicDataEvent() { delete[] data; }

QLocalPbDataEvent::QLocalPbDataEvent(int type, quint64 first, quint64 second, void *user)
    : QEvent(QEvent::Type(type)), user(user), first(first), second(second)
{
}

QLocalPbDataEvent::QLocalPbDataEvent(int type, quint64 first, const QDate &date, const QVariant &payload)
    : QEvent(QEvent::Type(type)), first(first), date(date), payload(payload)
{
}
