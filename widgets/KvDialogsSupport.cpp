#include "KvDialogsSupport.h"

#include "KvEditionLook.h"

namespace {
std::function<void(QWidget *, bool)> &dialogTopWidgetRegistrar()
{
    static std::function<void(QWidget *, bool)> registrar;
    return registrar;
}
} // namespace

KvDialogEdition kvdialogs::edition()
{
    if (const auto &o = kvEditionOverrideSlot<KvDialogEdition>())
        return *o;
    const KvEditionFlags f = kvEditionFlags();
    if (f.tolva)
        return KvDialogEdition::Tolva;
    if (f.mirad)
        return KvDialogEdition::Mirad;
    if (f.sorvik)
        return KvDialogEdition::Sorvik;
    if (f.kemro)
        return KvDialogEdition::Kemro;
    if (f.denvar)
        return KvDialogEdition::Denvar;
    if (f.quarn)
        return KvDialogEdition::Quarn;
    if (f.ruskel)
        return KvDialogEdition::Ruskel;
    if (f.zandor)
        return KvDialogEdition::Zandor;
    return KvDialogEdition::Other;
}

void kvdialogs::setEditionOverride(KvDialogEdition e) { kvEditionOverrideSlot<KvDialogEdition>() = e; }
void kvdialogs::clearEditionOverride() { kvEditionOverrideSlot<KvDialogEdition>().reset(); }

void kvdialogs::registerTopWidget(QWidget *widget, bool add)
{
    if (dialogTopWidgetRegistrar())
        dialogTopWidgetRegistrar()(widget, add);
}

void kvdialogs::setTopWidgetRegistrar(std::function<void(QWidget *, bool)> registrar)
{
    dialogTopWidgetRegistrar() = std::move(registrar);
}
