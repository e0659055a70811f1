/*
 * Normalises the listed recordings into sorted, separate spans, then tells whether one of them,
 * widened by the slack at both ends, covers a whole gap.
 */
#include "RecordingSpans.h"

#include <algorithm>

namespace kvplay {

void RecordingSpans::set(std::vector<std::pair<uint64_t, uint64_t>> spans)
{
    for (auto &s : spans)
        if (s.second < s.first)
            std::swap(s.first, s.second);
    std::sort(spans.begin(), spans.end());
    m_spans.clear();
    for (const auto &s : spans) {
        // Sorting lets each span be compared with the last one only. After an end at 10 s, a begin
        // at 11 s joins it and one at 12 s stays apart.
        if (!m_spans.empty() && s.first <= m_spans.back().second + kListSlackUs)
            m_spans.back().second = std::max(m_spans.back().second, s.second);
        else
            m_spans.push_back(s);
    }
}

RecordingSpans::Gap RecordingSpans::gap(uint64_t from, uint64_t to) const
{
    if (m_spans.empty())
        return Gap::Unknown;
    const uint64_t lo = std::min(from, to);
    const uint64_t hi = std::max(from, to);
    for (const auto &s : m_spans) {
        const uint64_t begin = s.first > kListSlackUs ? s.first - kListSlackUs : 0;
        if (begin <= lo && hi <= s.second + kListSlackUs)
            return Gap::Still;
    }
    return Gap::Hole;
}

} // namespace kvplay
