#include "KvDialogsSupport.h"

#include "KvAppSettings.h"

#include <optional>

namespace {
std::optional<KvDialogEdition> &dialogEditionOverride()
{
    static std::optional<KvDialogEdition> slot;
    return slot;
}

std::function<void(QWidget *, bool)> &dialogTopWidgetRegistrar()
{
    static std::function<void(QWidget *, bool)> registrar;
    return registrar;
}
} // namespace

KvDialogEdition kvdialogs::edition()
{
    if (dialogEditionOverride())
        return *dialogEditionOverride();
    const KvAppSettings *s = KvAppSettings::instance();
    if (!s)
        return KvDialogEdition::Other;
    if (s->isTolva)
        return KvDialogEdition::Tolva;
    if (s->isMirad)
        return KvDialogEdition::Mirad;
    if (s->isSorvik)
        return KvDialogEdition::Sorvik;
    if (s->isKemro)
        return KvDialogEdition::Kemro;
    if (s->isDenvar)
        return KvDialogEdition::Denvar;
    if (s->isQuarn)
        return KvDialogEdition::Quarn;
    if (s->isRuskel)
        return KvDialogEdition::Ruskel;
    if (s->isZandor)
        return KvDialogEdition::Zandor;
    return KvDialogEdition::Other;
}

void kvdialogs::setEditionOverride(KvDialogEdition e) { dialogEditionOverride() = e; }
void kvdialogs::clearEditionOverride() { dialogEditionOverride().reset(); }

void kvdialogs::registerTopWidget(QWidget *widget, bool add)
{
    if (dialogTopWidgetRegistrar())
        dialogTopWidgetRegistrar()(widget, add);
}

void kvdialogs::setTopWidgetRegistrar(std::function<void(QWidget *, bool)> registrar)
{
    dialogTopWidgetRegistrar() = std::move(registrar);
}
