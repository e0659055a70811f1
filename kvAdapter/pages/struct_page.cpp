#include "struct_page.h"

#include "CKvDevice.h"

namespace kvparam {

namespace {
constexpr uint8_t sdk_failed_answer = 0;
constexpr uint8_t sdk_no_right_answer = 2;
} // namespace

int save_result_of(int sdk)
{
    if (uint8_t(sdk) == sdk_failed_answer)
        return save_failed;
    return uint8_t(sdk) == sdk_no_right_answer ? save_no_right : save_done;
}

head_page::head_page(const page_spec &spec) : param_page(spec) {}

std::string head_page::QueryAll(bool dflt)
{
    if (!m_device || (dflt && !spec().defaults && !spec().defaults_current))
        return param_answer_err;
    if (dflt && spec().defaults_current)
        dflt = false;
    device_state &s = state();
    const std::string refused = refusal(fetch(s, dflt, message_now(), 0), dflt);
    if (!refused.empty())
        return refused;
    m_json = Json::Value(Json::objectValue);
    render(spec().head_fields, spec().head_field_count, s.head.data(), s.head.size(), make_context(), m_json);
    render_extra(s.head.data(), -1, m_json);
    return write(m_json);
}

} // namespace kvparam
