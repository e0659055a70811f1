#pragma once
#include <utility>

// Sets of hooks that several start-up steps fill: a later installer gives
// only its own part and keeps what an earlier one set.
namespace kvhooks {

// The hook given replaces the one in place; an empty one keeps it.
template <typename F>
void amend(F &into, F &given)
{
    if (given)
        into = std::move(given);
}

} // namespace kvhooks
