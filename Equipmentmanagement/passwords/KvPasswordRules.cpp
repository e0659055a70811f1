#include "KvPasswordRules.h"

#include "CXmlLanguage.h"

#include <QJsonArray>

namespace {

QStringList rulesStringList(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &item : value.toArray())
        out << item.toString();
    return out;
}

bool rulesAnyByteIn(const QByteArray &utf8, char first, char last)
{
    for (char c : utf8)
        if (c >= first && c <= last)
            return true;
    return false;
}

} // namespace

void KvPasswordRules::read(const QJsonObject &rules)
{
    minLength = rules.value(QStringLiteral("min_length")).toInt();
    maxLength = rules.value(QStringLiteral("max_length")).toInt();
    notSameUser = rules.value(QStringLiteral("not_same_username")).toBool(false);
    combinationsNeeded = static_cast<unsigned>(qMax(0, rules.value(QStringLiteral("character_combinations_num")).toInt()));
    combinations = rulesStringList(rules.value(QStringLiteral("character_combinations")));
    denied = rulesStringList(rules.value(QStringLiteral("deny_password")));
    specialChars = rules.value(QStringLiteral("special")).toString();
    setFlags(false);
}

void KvPasswordRules::setFlags(bool lanForm)
{
    upperCase = upperCase || combinations.contains(QStringLiteral("ALPHA"));
    lowerCase = lowerCase || combinations.contains(QStringLiteral("alpha"));
    digit = digit || combinations.contains(QStringLiteral("digit"));
    special = special || combinations.contains(QStringLiteral("special"));
    if (lanForm)
        lanLetter = lanLetter || combinations.contains(QStringLiteral("ALLAlpha"));
    else
        letter = letter || combinations.contains(QStringLiteral("Alpha"));
}

void KvPasswordRules::clear(int minimum, int maximum)
{
    *this = KvPasswordRules();
    minLength = minimum;
    maxLength = maximum;
}

bool KvPasswordRules::hasDigit(const QByteArray &utf8) { return rulesAnyByteIn(utf8, '0', '9'); }
bool KvPasswordRules::hasLower(const QByteArray &utf8) { return rulesAnyByteIn(utf8, 'a', 'z'); }
bool KvPasswordRules::hasUpper(const QByteArray &utf8) { return rulesAnyByteIn(utf8, 'A', 'Z'); }

bool KvPasswordRules::hasSpecial(const QString &password) const
{
    for (QChar c : password)
        if (specialChars.contains(c))
            return true;
    return false;
}

QString KvPasswordRules::check(const QString &password, const QString &user, bool skipClassCount) const
{
    if (password.size() < minLength)
        return LoadStringFromID(kTextTooShort).arg(minLength).arg(maxLength);
    if (notSameUser && password == user)
        return LoadStringFromID(kTextSameAsUser);
    if (!denied.isEmpty() && denied.contains(password))
        return LoadStringFromID(kTextDenied) + denied.join(QLatin1Char(','));
    const QByteArray utf8 = password.toUtf8();
    unsigned count = 0;
    count += special && hasSpecial(password) ? 1 : 0;
    count += digit && hasDigit(utf8) ? 1 : 0;
    count += lowerCase && hasLower(utf8) ? 1 : 0;
    count += upperCase && hasUpper(utf8) ? 1 : 0;
    const bool anyLetter = hasLower(utf8) || hasUpper(utf8);
    count += lanLetter && anyLetter ? 1 : 0;
    count += letter && anyLetter ? 1 : 0;
    if (skipClassCount || count >= combinationsNeeded)
        return QString();
    return LoadStringFromID(kTextTooFewClasses).arg(combinationsNeeded).arg(combinations.size());
}

QString KvPasswordRules::tips(bool withLanLetter) const
{
    const QString a = LoadStringFromID(kTextLength).arg(minLength).arg(maxLength);
    QString b = LoadStringFromID(kTextClasses).arg(combinationsNeeded);
    const QString c = LoadStringFromID(kTextSpecial).arg(specialChars);
    const QString d = LoadStringFromID(kTextNotUser);
    const bool anyLetter = combinations.contains(QStringLiteral("Alpha"))
                           || (withLanLetter && combinations.contains(QStringLiteral("ALLAlpha")));
    auto drop = [&b](int id) {
        const QString word = LoadStringFromID(id);
        if (!word.isEmpty())
            b.remove(word, Qt::CaseSensitive);
    };
    if (!anyLetter) {
        if (!combinations.contains(QStringLiteral("alpha")))
            drop(kWordLower);
        if (!combinations.contains(QStringLiteral("ALPHA")))
            drop(kWordUpper);
    }
    if (!combinations.contains(QStringLiteral("digit")))
        drop(kWordDigit);
    if (specialChars.isEmpty())
        drop(kWordSpecial);
    QString hint;
    if (minLength != 0 && maxLength != 0)
        hint += a;
    if (!combinations.isEmpty())
        hint += b;
    if (!specialChars.isEmpty())
        hint += c;
    if (notSameUser)
        hint += d;
    return breakLines(hint);
}

QString KvPasswordRules::breakLines(QString hint)
{
    int pos = kHintLineWidth;
    for (int i = 0; i < kHintMaxBreaks && pos < hint.size(); ++i) {
        hint.insert(pos, QLatin1Char('\n'));
        pos += kHintLineWidth + 1;
    }
    return hint;
}
