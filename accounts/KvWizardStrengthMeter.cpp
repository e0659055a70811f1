#include "KvWizardStrengthMeter.h"

#include "Widget_CipherStrength.h"
#include "Widget_SuperUser_register.h"

#include <QLineEdit>

namespace kvaccounts {

void installWizardStrengthMeter()
{
    Widget_SuperUser_register::setStrengthMeterMaker([](QLineEdit *field, QWidget *parent) -> QWidget * {
        auto *meter = new Widget_CipherStrength(parent);
        QObject::connect(field, &QLineEdit::textChanged, meter, &Widget_CipherStrength::onPasswordEditTextChange);
        return meter;
    });
}

} // namespace kvaccounts
