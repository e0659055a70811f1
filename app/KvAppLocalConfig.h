#pragma once
// Puts the local configuration window into the shell: the page of page kind
// 11, whose restart request (a language change, a database import) closes
// the client as a simple logout that starts it again.
namespace kvlocalconfigpage {
// Before the main window is built (it opens the pages of the last run).
void installPage();
} // namespace kvlocalconfigpage
