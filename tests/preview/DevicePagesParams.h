#pragma once
// The parameters a simulated recorder answers to its settings pages (device
// information and disks), kept out of the files that include the X11
// headers, whose None clashes with the parameter store's names.
#include <cstdint>
#include <memory>
#include <string>

namespace devsim {
class DeviceSim;
class ParamStore;
} // namespace devsim

namespace pagesim {
constexpr std::uint32_t kDeviceInfo = 502;
constexpr std::uint32_t kDisks = 503;

// A parameter store on the simulator with both fixtures; null (and the
// reason) when a fixture does not load.
std::shared_ptr<devsim::ParamStore> installDevicePageParams(devsim::DeviceSim &sim, std::string *error);
// Queries of one message so far.
int queries(const devsim::ParamStore &store, std::uint32_t message);
} // namespace pagesim
