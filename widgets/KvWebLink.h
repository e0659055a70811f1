#pragma once
// The link label of the web-link editions: the firm's web address from the
// settings, as a rich-text anchor whose target and text are that address.
class QLabel;

namespace kvwidgets {

// Shows the label with the address when `edition` is set and an address is
// configured, hides it otherwise. The label never opens links itself: its
// owner's linkActivated slot does.
void showWebLink(QLabel *label, bool edition);

} // namespace kvwidgets
