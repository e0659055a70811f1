#include "kvRecognitionRules.h"

#include <QSet>

namespace kvrecognition {

QString nextFaceGroupName(const QString &base, const QList<QJsonObject> &groups)
{
    int highest = 0;
    const QString numbered = base + QLatin1Char(' ');
    for (const QJsonObject &group : groups) {
        QString name = group.value(QStringLiteral("Name")).toString();
        if (!name.contains(base))
            continue;
        name.remove(numbered);
        const int n = name.toInt();
        if (n > highest)
            highest = n < kMaxFaceGroups ? n : 0;
    }
    return base + QStringLiteral(" %1").arg(highest + 1);
}

QString nextPlateGroupName(const QString &base, const QList<QJsonObject> &groups)
{
    QSet<QString> taken;
    for (const QJsonObject &group : groups)
        taken.insert(group.value(QStringLiteral("Name")).toString());
    for (int n = 1; n <= kMaxPlateGroups; ++n) {
        const QString name = base + QStringLiteral(" %1").arg(n);
        if (!taken.contains(name))
            return name;
    }
    return base + QStringLiteral(" 1");
}

int groupNamesFault(const QJsonArray &groups)
{
    for (int i = 0; i < groups.size(); ++i) {
        const QString name = groups.at(i).toObject().value(QStringLiteral("Name")).toString();
        if (name.isEmpty())
            return 284;
        for (int j = i + 1; j < groups.size(); ++j) {
            const QString other = groups.at(j).toObject().value(QStringLiteral("Name")).toString();
            if (other.isEmpty())
                return 284;
            if (other == name)
                return 1257;
        }
    }
    return 0;
}

bool groupChangeSucceeded(const QJsonObject &reply)
{
    const QJsonValue result = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("Result"));
    return result.isDouble() && result.toInt(-1) == 0;
}

bool groupReadSucceeded(const QJsonObject &reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    return !data.isEmpty() && data.value(QStringLiteral("Result")).toInt() == 0;
}

bool groupSaveSucceeded(const QJsonObject &reply)
{
    const QJsonArray results = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("Result")).toArray();
    if (results.isEmpty())
        return false;
    for (const QJsonValue &v : results) {
        if (v.toInt() != 0)
            return false;
    }
    return true;
}

QList<int> deletedGroupIds(const QJsonObject &reply)
{
    QList<int> ids;
    const QJsonArray sent = reply.value(QStringLiteral("vmssendobj"))
                                .toObject()
                                .value(QStringLiteral("data"))
                                .toObject()
                                .value(QStringLiteral("Group"))
                                .toArray();
    for (const QJsonValue &v : sent)
        ids << v.toObject().value(QStringLiteral("Id")).toInt();
    return ids;
}

} // namespace kvrecognition
