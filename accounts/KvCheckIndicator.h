#pragma once
// Where the account delegates take a mouse event as a click on their check box.
class QEvent;
class QStyleOptionViewItem;

namespace kvaccounts {
// True for a left-button mouse event inside the style's check indicator of an
// item whose option the delegate has already initialised.
bool leftClickOnCheckIndicator(const QEvent *event, const QStyleOptionViewItem &initialised);
} // namespace kvaccounts
