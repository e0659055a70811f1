#pragma once
// The device's access to a management platform (message 709): one 2400-byte
// structure with names, password, identifiers, the platform's address and
// ports, shown as one object.
#include "rule_parts.h"

class EPlatform : public kvparam::held_head_page {
public:
    EPlatform();
    static constexpr uint32_t message = 709;
    static constexpr uint32_t structure_size = 2400;
};
