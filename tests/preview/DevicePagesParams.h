#pragma once
// The parameters a simulated recorder answers to its settings pages, kept
// out of the files that include the X11 headers, whose None clashes with
// the parameter store's names: device information and disks alone, or the
// whole demo recorder (every page, its channels' abilities after a login).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace devsim {
class DeviceSim;
class DemoRecorder;
class ParamStore;
} // namespace devsim

namespace kvwraptest {
struct DeviceFacts;
} // namespace kvwraptest

namespace pagesim {
constexpr std::uint32_t kDeviceInfo = 502;
constexpr std::uint32_t kDisks = 503;

// A parameter store on the simulator with both fixtures; null (and the
// reason) when a fixture does not load.
std::shared_ptr<devsim::ParamStore> installDevicePageParams(devsim::DeviceSim &sim, std::string *error);
// Queries of one message so far.
int queries(const devsim::ParamStore &store, std::uint32_t message);

// The demo recorder on the simulator, answering the logins of a device of
// `facts`; null (and the reason) when its fixtures do not load.
std::shared_ptr<devsim::DemoRecorder> installDemoRecorder(devsim::DeviceSim &sim, const kvwraptest::DeviceFacts &facts,
                                                          std::string *error);
// Record `index` of a message as the recorder keeps it now (empty when it
// has none), and its single structure.
std::vector<std::uint8_t> record(devsim::DemoRecorder &recorder, std::uint32_t message, std::size_t index);
std::vector<std::uint8_t> head(devsim::DemoRecorder &recorder, std::uint32_t message);
int queries(devsim::DemoRecorder &recorder, std::uint32_t message);
// The ability pushes sent so far.
int abilityPushes(const devsim::DemoRecorder &recorder);
} // namespace pagesim
