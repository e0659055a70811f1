#pragma once
// Pages of one device structure shown as one JSON object. The single-structure
// form of the drivers covers structures read in place; head_page covers those
// that the device delivers as the head structure of a list query (no records).
#include "page_rows.h"
#include "param_page.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvparam {

// A page description of one structure of `size` bytes with its rows.
template <std::size_t N>
page_spec single_spec(uint32_t message, uint32_t size, const field (&rows)[N])
{
    page_spec s;
    s.message = message;
    s.shape = form::single;
    s.head_size = size;
    s.head_fields = rows;
    s.head_field_count = N;
    return s;
}

// The description flags of a page that ignores the flag of QueryAll (always the
// current values).
inline page_spec current_only(page_spec s)
{
    s.defaults_current = true;
    return s;
}

// A structure delivered as the head of a list query: the query asks with the
// condition block of its description, a refusal follows the description's flags, and the
// save writes the rows into a copy of the held structure and sends it alone.
class head_page : public param_page {
public:
    explicit head_page(const page_spec &spec);
    std::string QueryAll(bool dflt) override;
};

// Rows of a table rendered from, or stored into, a structure held in a vector
// or lying at p (size bytes).
template <std::size_t N>
void render_rows(const field (&rows)[N], const uint8_t *p, std::size_t size, const context &ctx, Json::Value &obj)
{
    render(rows, N, p, size, ctx, obj);
}
template <std::size_t N>
void render_rows(const field (&rows)[N], const std::vector<uint8_t> &b, const context &ctx, Json::Value &obj)
{
    render(rows, N, b.data(), b.size(), ctx, obj);
}
template <std::size_t N>
bool store_rows(const field (&rows)[N], const Json::Value &elem, uint8_t *p, std::size_t size, const context &ctx)
{
    return store(rows, N, elem, p, size, ctx);
}
template <std::size_t N>
bool store_rows(const field (&rows)[N], const Json::Value &elem, std::vector<uint8_t> &b, const context &ctx)
{
    return store(rows, N, elem, b.data(), b.size(), ctx);
}

// The result of a save from an SDK answer (0 failed, 2 no right, else done).
int save_result_of(int sdk);

} // namespace kvparam
