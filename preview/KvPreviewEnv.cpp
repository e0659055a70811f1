/*
 * Answers the live view's queries about channels, rights, forced streams and load through
 * replaceable functions, each falling back to a default while none is installed. Setting an empty
 * function brings the default back. The functions are read and replaced without a lock.
 */
#include "KvPreviewEnv.h"

#include "Model_ServiceLocator.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"

namespace {
// The static is built on first use, so a source can be installed even during static
// initialisation.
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
std::function<kvChannelData *(quint64)> &lookups()
{
    static std::function<kvChannelData *(quint64)> f;
    return f;
}
} // namespace

kvChannelData *KvPreviewEnv::channelById(quint64 id)
{
    // An installed lookup replaces the tree model entirely: its null result is final.
    if (lookups())
        return lookups()(id);
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    return model ? model->getChForID(id, kvTreeModel::EveryChannel) : nullptr;
}
void KvPreviewEnv::setChannelLookup(std::function<kvChannelData *(quint64)> lookup) { lookups() = std::move(lookup); }

// With no source, every right is granted.
bool KvPreviewEnv::hasRight(Right right, kvChannelData *channel) { return !rights() || rights()(right, channel); }
void KvPreviewEnv::setRightSource(std::function<bool(Right, kvChannelData *)> source) { rights() = std::move(source); }
// Without a source the answer is -1.
qint64 KvPreviewEnv::forcedStream(kvChannelData *channel) { return forced() ? forced()(channel) : -1; }
void KvPreviewEnv::setForcedStreamSource(std::function<qint64(kvChannelData *)> source) { forced() = std::move(source); }
KvPreviewEnv::Load KvPreviewEnv::load() { return loads() ? loads()() : Load(); }
void KvPreviewEnv::setLoadSource(std::function<Load()> source) { loads() = std::move(source); }

DeviceIteminfo *KvPreviewEnv::loginDevice() { return kvTreeEnv::instance()->directLoginDevice(); }
