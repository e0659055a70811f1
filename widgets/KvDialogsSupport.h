#pragma once
#include <QString>
#include <functional>

class QWidget;

// The customer editions whose looks the dialogs and shared controls change.
// At most one is active; the first matching case of a table wins.
enum class KvDialogEdition {
    Other = 1,
    Tolva,
    Mirad,
    Sorvik,
    Kemro,
    Denvar,
    Quarn,
    Bretta,
    Halcor,
    Jorvane,
    Trevik,
    Pallum,
    Ruskel,
    Darvo,
    Lissen,
    Gavrow,
    Ketrim,
    Wumbra,
    Tavrel,
    Briggan,
    Zandor,
    Oskary,
    Cendrix,
    Pentrow,
};

namespace kvdialogs {
// The running edition, read from the settings object's edition flags.
KvDialogEdition edition();
inline bool isEdition(KvDialogEdition e) { return edition() == e; }
// Tests: forces an edition; Other clears the override only through
// clearEditionOverride().
void setEditionOverride(KvDialogEdition e);
void clearEditionOverride();

// Windows that must stay above the main window's native video views register
// here; the main window installs the real list at start-up.
void registerTopWidget(QWidget *widget, bool add);
void setTopWidgetRegistrar(std::function<void(QWidget *, bool)> registrar);

// The window a file or folder chooser belongs to: the window of `near`, else
// the modal dialog in front, else the active window. A chooser made with it
// stays above the dialog that asked for it instead of opening beneath it.
QWidget *chooserParent(QWidget *near = nullptr);
} // namespace kvdialogs
