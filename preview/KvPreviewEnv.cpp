#include "KvPreviewEnv.h"

namespace {
std::function<bool(KvPreviewEnv::Right, kvChannelData *)> &rights()
{
    static std::function<bool(KvPreviewEnv::Right, kvChannelData *)> f;
    return f;
}
std::function<qint64(kvChannelData *)> &forced()
{
    static std::function<qint64(kvChannelData *)> f;
    return f;
}
std::function<KvPreviewEnv::Load()> &loads()
{
    static std::function<KvPreviewEnv::Load()> f;
    return f;
}
} // namespace

bool KvPreviewEnv::hasRight(Right right, kvChannelData *channel) { return !rights() || rights()(right, channel); }
void KvPreviewEnv::setRightSource(std::function<bool(Right, kvChannelData *)> source) { rights() = std::move(source); }
qint64 KvPreviewEnv::forcedStream(kvChannelData *channel) { return forced() ? forced()(channel) : -1; }
void KvPreviewEnv::setForcedStreamSource(std::function<qint64(kvChannelData *)> source) { forced() = std::move(source); }
KvPreviewEnv::Load KvPreviewEnv::load() { return loads() ? loads()() : Load(); }
void KvPreviewEnv::setLoadSource(std::function<Load()> source) { loads() = std::move(source); }
