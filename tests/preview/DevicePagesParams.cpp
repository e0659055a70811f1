/*
 * Sets up parameter fixtures on a device simulator and reads back what the resulting store or
 * recorder holds; the functions keep no state of their own, so callers pass the installed object
 * to each reader.
 */
#include "DevicePagesParams.h"

#include "DemoRecorder.h"
#include "MediaSim.h"
#include "ParamStore.h"
#include "WrapperTestDevice.h"

namespace pagesim {

std::shared_ptr<devsim::ParamStore> installDevicePageParams(devsim::DeviceSim &sim, std::string *error)
{
    auto store = std::make_shared<devsim::ParamStore>(sim);
    // The first file that fails ends the loop, so a store is returned only with both loaded.
    for (const char *name : {"params/sys_info.json", "params/hdd.json"})
        if (!store->load_file(devsim::fixture_path(name), error))
            return nullptr;
    return store;
}

int queries(const devsim::ParamStore &store, std::uint32_t message) { return store.queries(message); }

std::shared_ptr<devsim::DemoRecorder> installDemoRecorder(devsim::DeviceSim &sim, const kvwraptest::DeviceFacts &facts,
                                                          std::string *error)
{
    auto recorder = std::make_shared<devsim::DemoRecorder>(sim, std::uint32_t(facts.channels));
    if (!recorder->load(devsim::fixture_path("demo"), error))
        return nullptr;
    // Set only once the fixtures have loaded; a failed load returns before this.
    recorder->answer_logins(kvwraptest::login_reply_payload(facts));
    return recorder;
}

std::vector<std::uint8_t> record(devsim::DemoRecorder &recorder, std::uint32_t message, std::size_t index)
{
    // Index and size come from this one list: with two records, index 2 gives an empty vector,
    // just as a stored record without bytes would.
    const std::vector<devsim::ParamStore::Record> records = recorder.params().records(message);
    return index < records.size() ? records[index] : std::vector<std::uint8_t>();
}

std::vector<std::uint8_t> head(devsim::DemoRecorder &recorder, std::uint32_t message)
{
    return recorder.params().head(message);
}

// Counts from the recorder's own parameter store.
int queries(devsim::DemoRecorder &recorder, std::uint32_t message) { return recorder.params().queries(message); }

int abilityPushes(const devsim::DemoRecorder &recorder) { return recorder.pushes(); }

} // namespace pagesim
