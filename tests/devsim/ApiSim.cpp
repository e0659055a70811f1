#include "ApiSim.h"

#include "KvNetMsg.h"

namespace devsim {

namespace {
constexpr std::uint16_t main_query_log = 328;
constexpr std::uint16_t main_import = 414;
constexpr std::uint16_t main_export = 415;
constexpr std::size_t import_open_size = 8;
} // namespace

std::vector<std::uint8_t> sized_record(std::uint32_t n, std::uint8_t fill)
{
    std::vector<std::uint8_t> r(n, fill);
    if (n >= 4)
        kvnet::put_u32(r.data(), n);
    return r;
}

std::vector<std::uint8_t> param_reply(const std::vector<std::uint8_t> &record,
                                      const std::vector<std::vector<std::uint8_t>> &items)
{
    std::vector<std::uint8_t> body(record);
    if (!items.empty()) {
        std::vector<std::uint8_t> list;
        for (const auto &item : items) {
            std::uint8_t len[4];
            kvnet::put_u32(len, std::uint32_t(item.size()));
            list.insert(list.end(), len, len + 4);
            list.insert(list.end(), item.begin(), item.end());
        }
        std::uint8_t total[4];
        kvnet::put_u32(total, std::uint32_t(list.size()));
        body.insert(body.end(), total, total + 4);
        body.insert(body.end(), list.begin(), list.end());
    }
    std::vector<std::uint8_t> out(4);
    kvnet::put_u32(out.data(), std::uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TransferSim::TransferSim(DeviceSim &sim) : sim_(sim)
{
    auto answer_with_payload = [this](const Received &msg, Link &) {
        std::lock_guard<std::mutex> lock(mutex_);
        return Action::answer(msg, open_ack_, open_ack_ == 0 ? payload_ : std::vector<std::uint8_t>());
    };
    sim_.on(main_query_log, answer_with_payload);
    sim_.on(main_export, answer_with_payload);
    sim_.on(main_import, [this](const Received &msg, Link &) {
        std::lock_guard<std::mutex> lock(mutex_);
        imports_.push_back(msg);
        if (msg.payload.size() == import_open_size)
            return Action::answer(msg, open_ack_);
        return Action::answer(msg, block_ack_);
    });
}

void TransferSim::set_open_ack(std::uint16_t ack)
{
    std::lock_guard<std::mutex> lock(mutex_);
    open_ack_ = ack;
}

void TransferSim::set_block_ack(std::uint16_t ack)
{
    std::lock_guard<std::mutex> lock(mutex_);
    block_ack_ = ack;
}

void TransferSim::set_payload(std::vector<std::uint8_t> payload)
{
    std::lock_guard<std::mutex> lock(mutex_);
    payload_ = std::move(payload);
}

std::vector<std::uint8_t> TransferSim::log_payload(std::uint32_t count, std::uint32_t size,
                                                  const std::vector<std::uint8_t> &records)
{
    std::vector<std::uint8_t> out(8);
    kvnet::put_u32(out.data(), count);
    kvnet::put_u32(out.data() + 4, size);
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

std::vector<Received> TransferSim::imports() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return imports_;
}

} // namespace devsim
