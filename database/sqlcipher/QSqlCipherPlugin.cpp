#include "QSqlCipherDriver.h"

#include <QVariant>
#include <QSqlDriverPlugin>

class QSqlCipherDriverPlugin : public QSqlDriverPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QSqlDriverFactoryInterface_iid FILE "sqlcipher.json")
public:
    QSqlDriver *create(const QString &name) override
    {
        if (name == QLatin1String("SQLITECIPHER"))
            return new QSqlCipherDriver;
        return nullptr;
    }
};

#include "QSqlCipherPlugin.moc"
