#include "kvChannelOperationLog.h"

namespace kvchlog {

namespace {

Sink &installed()
{
    static Sink sink;
    return sink;
}

} // namespace

void setSink(Sink sink) { installed() = std::move(sink); }

void write(Operation operation, kvChannelData *channel)
{
    if (installed())
        installed()(operation, channel);
}

} // namespace kvchlog
