#pragma once
// The edition colours of the file management page and its search forms.
#include <QColor>
#include <QString>

namespace kvfilelook {

// The page's background (the Taskel edition has a darker shade on the page
// than on its forms).
QColor pageBackground();
QColor formBackground();
// The style sheet of the page's show/hide button.
QString showButtonStyle();

} // namespace kvfilelook
