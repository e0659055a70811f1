#include "FilePages.h"

#include "CKvDevice.h"
#include "KvNetApi.h"
#include "KvTextCut.h"
#include "local_file.h"
#include "param_transfer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace file_page_rows {

using namespace kvparam;

constexpr uint32_t type_offset = 4;
constexpr uint32_t content_offset = 8;
constexpr uint32_t length_offset = 5128;
constexpr uint32_t sizes_offset = 16;
constexpr uint32_t key_size_offset = 20;
constexpr uint32_t buffer_offset = 56;
constexpr uint32_t name_offset = 8;
constexpr uint32_t name_width = 32;
constexpr uint32_t data_length_offset = 4;
constexpr int sdk_done = 1;
constexpr int sdk_no_right = 2;
const char *const default_export_name = "ipcParamPage";
const char *const export_done = "suc";

const field https_rows[] = {
    scalar("HttpsEnable", 4, kind::u8),
    scalar("FileType", 5, kind::u8),
    scalar("FileExist", 6, kind::u8, save::when_present),
    text("FileSize", sizes_offset, 40, save::never),
    text("Filebuff", buffer_offset, uint16_t(SXHTTPS::file_area), save::never),
};

// A JSON member that must be a string when present; false otherwise.
bool text_member(const Json::Value &obj, const char *key, std::string &out)
{
    const Json::Value v = obj.isObject() ? obj.get(key, Json::Value()) : Json::Value();
    if (v.isNull()) {
        out.clear();
        return true;
    }
    if (!v.isString())
        return false;
    out = v.asString();
    return true;
}

bool flag_member(const Json::Value &obj, const char *key, bool &out)
{
    const Json::Value v = obj.get(key, Json::Value());
    if (v.isBool()) {
        out = v.asBool();
        return true;
    }
    int64_t n = 0;
    if (!read_number(v, n))
        return false;
    out = n != 0;
    return true;
}

uint32_t clamp_u32(std::size_t n) { return uint32_t(std::min<std::size_t>(n, std::numeric_limits<uint32_t>::max())); }

struct export_sink {
    std::vector<uint8_t> *buffer = nullptr;
    std::size_t delivered = 0;
};

void on_export_chunk(const void *data, uint32_t length, void *user)
{
    auto *sink = static_cast<export_sink *>(user);
    if (!data || !length || !sink || length > CGetSetParam::buffer_size)
        return; // a longer delivery is dropped
    std::fill(sink->buffer->begin(), sink->buffer->end(), 0);
    std::memcpy(sink->buffer->data(), data, length);
    sink->delivered = length;
}

} // namespace file_page_rows

namespace filepages = file_page_rows;

// ---- SendCertificate ----

int SendCertificate::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !kvparam::parse(text, root) || !root.isObject())
        return kvparam::save_failed;
    int64_t type = 0;
    bool install = false;
    std::string path;
    if (!kvparam::read_number(root.get("CerType", Json::Value()), type) ||
        !filepages::flag_member(root, "bInstall", install) || !filepages::text_member(root, "filePath", path))
        return kvparam::save_failed;
    // Built afresh: no byte of an earlier file (of this or another device)
    // travels with this one.
    std::vector<uint8_t> s(structure_size, 0);
    kvparam::put_u32(s.data(), structure_size);
    kvparam::put_u32(s.data() + filepages::type_offset, uint32_t(type));
    if (install) {
        kvparam::regular_file file;
        if (!file.open(path) || file.size() > content_size)
            return kvparam::save_failed;
        const std::size_t got = file.read_all(s.data() + filepages::content_offset, file.size());
        kvparam::put_u32(s.data() + filepages::length_offset, uint32_t(got));
    }
    KvNetSetParamParam p{};
    p.message = message;
    p.single = s.data();
    return kvparam::save_result_of(KvNetSetParam(m_device->login_handle(), &p));
}

// ---- SXHTTPS ----

SXHTTPS::SXHTTPS()
    : head_page(kvparam::current_only(kvparam::single_spec(message, structure_size, filepages::https_rows)))
{
}

int SXHTTPS::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root) || !root.isObject())
        return kvparam::save_failed;
    kvparam::device_state &s = state();
    std::vector<uint8_t> head = s.head;
    std::string cer_path;
    std::string key_path;
    if (!kvparam::store_rows(filepages::https_rows, root, head, make_context()) ||
        !filepages::text_member(root, "CerFile", cer_path) || !filepages::text_member(root, "KeyFile", key_path))
        return kvparam::save_failed;
    std::fill(head.begin() + filepages::sizes_offset, head.end(), 0);
    if (root.isMember("CerFile") && root.isMember("KeyFile")) {
        kvparam::regular_file cer;
        kvparam::regular_file key;
        if (!cer.open(cer_path) || !key.open(key_path)) {
            s.head = head;
            return file_not_opened;
        }
        kvparam::put_u32(head.data() + filepages::sizes_offset, filepages::clamp_u32(cer.size()));
        kvparam::put_u32(head.data() + filepages::key_size_offset, filepages::clamp_u32(key.size()));
        if (cer.size() > file_area || key.size() > file_area - cer.size()) {
            s.head = head;
            return files_too_large;
        }
        uint8_t *area = head.data() + filepages::buffer_offset;
        const std::size_t cer_got = cer.read_all(area, cer.size());
        key.read_all(area + cer_got, key.size());
    }
    kvparam::put_u32(head.data(), structure_size);
    s.head = head;
    return send_items(message, head, nullptr, 0);
}

// ---- CGetSetParam ----

CGetSetParam::CGetSetParam() = default;

CGetSetParam::~CGetSetParam() = default;

void CGetSetParam::forget(const CKvDevice *device) { buffers_.erase(device); }

std::vector<uint8_t> &CGetSetParam::buffer()
{
    std::unique_ptr<std::vector<uint8_t>> &b = buffers_[m_device];
    if (!b)
        b = std::make_unique<std::vector<uint8_t>>(buffer_size, 0);
    return *b;
}

int CGetSetParam::ExpParam(const void *data, uint32_t length)
{
    if (!m_device || !data || length > buffer_size)
        return 0;
    std::vector<uint8_t> &b = buffer();
    std::fill(b.begin(), b.end(), 0);
    std::memcpy(b.data(), data, length);
    return 1;
}

std::string CGetSetParam::QueryAll(std::string data)
{
    Json::Value root;
    std::string name;
    std::string folder;
    if (!m_device || !kvparam::parse(data, root) || !(root.isObject() || root.isNull()) ||
        !filepages::text_member(root, "fileName", name) || !filepages::text_member(root, "filePath", folder) ||
        folder.empty())
        return param_answer_err;
    std::vector<uint8_t> &b = buffer();
    std::fill(b.begin(), b.end(), 0);
    filepages::export_sink sink;
    sink.buffer = &b;
    export_param session(m_device->login_handle(), filepages::on_export_chunk, &sink);
    session.run();
    const int sdk = session.sdk_result();
    if (sdk == filepages::sdk_no_right)
        return param_answer_no_right; // nothing was exported: no file is written
    if (sdk != filepages::sdk_done)
        return param_answer_err;
    // The data length of the head, bounded by what arrived and by the buffer.
    const std::size_t arrived = sink.delivered > head_size ? sink.delivered - head_size : 0;
    const std::size_t n = std::min<std::size_t>({kvparam::get_u32(b.data() + filepages::data_length_offset),
                                                 data_capacity, arrived});
    if (name.empty())
        name = filepages::default_export_name;
    if (!kvparam::write_into_folder(folder, name, b.data() + head_size, n))
        return param_answer_err;
    return filepages::export_done;
}

int CGetSetParam::SaveAll(std::string text)
{
    Json::Value root;
    std::string path;
    std::string name;
    if (!m_device || !kvparam::parse(text, root) || !(root.isObject() || root.isNull()) ||
        !filepages::text_member(root, "filePath", path) || !filepages::text_member(root, "fileName", name))
        return kvparam::save_failed;
    std::vector<uint8_t> &b = buffer();
    if (!path.empty() && !name.empty()) {
        kvparam::regular_file file;
        if (!file.open(path) || file.size() > data_capacity)
            return kvparam::save_failed;
        std::fill(b.begin() + filepages::name_offset, b.begin() + filepages::name_offset + filepages::name_width, 0);
        std::memcpy(b.data() + filepages::name_offset, name.data(), kvtext::utf8_cut(name, filepages::name_width));
        std::fill(b.begin() + head_size, b.begin() + head_size + std::ptrdiff_t(file.size()), 0);
        const std::size_t got = file.read_all(b.data() + head_size, file.size());
        kvparam::put_u32(b.data() + filepages::data_length_offset, uint32_t(got));
        kvparam::put_u32(b.data(), uint32_t(got + head_size));
    }
    auto block = std::make_unique<KvNetRemoteParamImportBlock>();
    static_assert(sizeof(KvNetRemoteParamImportBlock) == buffer_size, "the file block is the buffer");
    std::memcpy(block.get(), b.data(), buffer_size);
    import_param session(m_device->login_handle());
    return kvparam::save_result_of(session.run_block(*block));
}
