#include "KvDeviceLoginPane.h"

namespace {
KvDeviceLoginPane::Maker &maker()
{
    static KvDeviceLoginPane::Maker instance;
    return instance;
}
} // namespace

void KvDeviceLoginPane::setMaker(Maker make) { maker() = std::move(make); }

KvDeviceLoginPane *KvDeviceLoginPane::create(QWidget *parent) { return maker() ? maker()(parent) : nullptr; }
