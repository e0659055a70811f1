#pragma once
// Paging and tick summaries shared by the attendance page's picture panel
// and its picture dialog.
#include <Qt>

namespace kvattendancepage {

enum class PageStep {
    First = 1,
    Previous,
    Next,
    Last,
};

constexpr int kNoPage = -1000000;

// The step of the paging button that sent a click (first, last, previous;
// any other is next).
inline PageStep stepOf(const void *button, const void *first, const void *last, const void *previous)
{
    return button == first ? PageStep::First
           : button == last ? PageStep::Last
           : button == previous ? PageStep::Previous
                                : PageStep::Next;
}

// Pages of count entries, perPage a page.
inline int pagesFor(int count, int perPage) { return count / perPage + (count % perPage ? 1 : 0); }

// The page a paging button asks for, or kNoPage when it asks for none:
// previous on the first page (with previousStopsBelow, on any page below it
// too) and next on or past the last page.
inline int steppedPage(PageStep step, int page, int pageCount, bool previousStopsBelow)
{
    switch (step) {
    case PageStep::First:
        return 1;
    case PageStep::Last:
        return pageCount;
    case PageStep::Previous:
        if (page == 1 || (previousStopsBelow && page < 1))
            return kNoPage;
        return page - 1;
    case PageStep::Next:
        return page >= pageCount ? kNoPage : page + 1;
    }
    return kNoPage;
}

// A select-all box for ticked of total: none, all or some.
inline Qt::CheckState tickSummary(int ticked, int total)
{
    if (ticked == 0)
        return Qt::Unchecked;
    return ticked == total ? Qt::Checked : Qt::PartiallyChecked;
}

} // namespace kvattendancepage
