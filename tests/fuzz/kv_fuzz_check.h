#pragma once
// A property of a parser's result that a fuzz entry checks beyond memory
// safety. A broken one throws: libFuzzer reports the uncaught exception as a
// crash and keeps the input, the corpus replay reports the file.
#include <stdexcept>

#if __has_include(<QCoreApplication>)
#include <QCoreApplication>
#include <QEvent>
#define KV_FUZZ_HAS_QT 1
#endif

namespace kvfuzz {

struct broken_property : std::logic_error {
    using std::logic_error::logic_error;
};

inline void require(bool holds, const char *property)
{
    if (!holds)
        throw broken_property(property);
}

// Delivers the events an input posted and the objects it handed to
// deleteLater, as the application's event loop does between two replies. A
// fuzz program has no event loop: without this they pile up over the inputs,
// and an input that allocates more than it frees is checked for leaks with a
// scan of the whole heap. Only for entries that link Qt.
inline void deliverPosted();

#ifdef KV_FUZZ_HAS_QT
inline void deliverPosted()
{
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
#endif

} // namespace kvfuzz
