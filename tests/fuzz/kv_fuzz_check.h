#pragma once
// A property of a parser's result that a fuzz entry checks beyond memory
// safety. A broken one throws: libFuzzer reports the uncaught exception as a
// crash and keeps the input, the corpus replay reports the file.
#include <stdexcept>

namespace kvfuzz {

struct broken_property : std::logic_error {
    using std::logic_error::logic_error;
};

inline void require(bool holds, const char *property)
{
    if (!holds)
        throw broken_property(property);
}

} // namespace kvfuzz
