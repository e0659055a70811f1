#pragma once
// The text fields the parameter pages write into device records, read from
// the pages' own field descriptions (every page of the registry whose
// description the engine holds), so a field added to a page is listed by
// itself: the message, the key (members of tables and objects as
// "table.member"), the record's width in bytes and the row.
#include "CParamBase.h"
#include "param_fields.h"
#include "param_page.h"
#include "param_router.h"

#include "KvWideLetters.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace paramtext {

struct TextRow {
    int message = 0;
    std::string page;       // the page class
    std::string key;        // dotted below tables and objects
    uint16_t width = 0;     // bytes of the record's text
    kvparam::field row;     // the row itself (offset inside its structure)
};

inline void collect(int message, const char *page, const kvparam::field *rows, std::size_t count,
                    const std::string &prefix, std::vector<TextRow> &out)
{
    for (std::size_t i = 0; i < count; ++i) {
        const kvparam::field &f = rows[i];
        if (f.mode == kvparam::save::never)
            continue;
        const std::string key = prefix + f.key;
        if (f.s == kvparam::shape::table || f.s == kvparam::shape::object) {
            collect(message, page, f.sub, f.sub_count, key + ".", out);
            continue;
        }
        if (f.k == kvparam::kind::text)
            out.push_back(TextRow{message, page, key, f.width, f});
    }
}

// Every written text row of every page, in message order. The pages stay
// alive: a description may point into its page.
inline const std::vector<TextRow> &textRows()
{
    static std::vector<std::unique_ptr<CParamBase>> pages;
    static const std::vector<TextRow> rows = [] {
        std::vector<TextRow> out;
        for (const param_router::page_row &r : param_page_table()) {
            if (!r.make)
                continue;
            std::unique_ptr<CParamBase> page = r.make();
            if (const auto *p = dynamic_cast<const kvparam::param_page *>(page.get())) {
                const kvparam::page_spec &s = p->spec();
                collect(r.message, r.page_class, s.head_fields, s.head_field_count, std::string(), out);
                collect(r.message, r.page_class, s.fields, s.field_count, std::string(), out);
            }
            pages.push_back(std::move(page));
        }
        return out;
    }();
    return rows;
}

// The text row of `key` on the page of `message`, null when it has none.
inline const TextRow *textRow(int message, const std::string &key)
{
    for (const TextRow &r : textRows())
        if (r.message == message && r.key == key)
            return &r;
    return nullptr;
}

// The wide-letter texts of the byte-field tables.
using kvtest::lettersOf;
using kvtest::wideLetters;

} // namespace paramtext
