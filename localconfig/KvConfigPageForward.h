#pragma once
// The configuration window saves all its pages at once: a refusal on a page
// that is not shown would put the focus and the tool tip where the operator
// cannot see them.
class QWidget;

namespace kvlocalconfig {

// Makes the page that holds `field` the current one of every tab widget
// above it. Nothing happens outside a tab widget.
void bringPageForward(QWidget *field);

} // namespace kvlocalconfig
