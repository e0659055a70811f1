#pragma once
// A device's password rules as its "/API/AccountRules/Get" reply or its
// search record gives them: the check of a candidate password and the rule
// hint under the password fields. Shared by the password rule record and the
// recovery record, which differ only in their start values and options.
#include <QJsonObject>
#include <QString>
#include <QStringList>

struct KvPasswordRules {
    // String ids of the rule texts.
    static constexpr int kTextTooShort = 1733;
    static constexpr int kTextSameAsUser = 1734;
    static constexpr int kTextDenied = 1735;
    static constexpr int kTextTooFewClasses = 1736;
    static constexpr int kTextLength = 1737;
    static constexpr int kTextClasses = 1738;
    static constexpr int kTextSpecial = 1739;
    static constexpr int kTextNotUser = 1740;
    static constexpr int kWordLower = 1741;
    static constexpr int kWordUpper = 1742;
    static constexpr int kWordDigit = 1743;
    static constexpr int kWordSpecial = 1744;
    static constexpr int kHintLineWidth = 40;
    static constexpr int kHintMaxBreaks = 10;

    int minLength = 0;
    int maxLength = 0;
    bool digit = false;
    bool lowerCase = false;
    bool upperCase = false;
    bool letter = false;     // "Alpha"
    bool special = false;
    bool lanLetter = false;  // "ALLAlpha" of a found device's record
    bool notSameUser = false;
    unsigned combinationsNeeded = 0;
    QStringList combinations;
    QStringList denied;
    QString specialChars;

    // Reads the "data"."password" object; class flags are only ever set.
    void read(const QJsonObject &rules);
    // Sets the class flags named in combinations (lanForm: "ALLAlpha" too).
    void setFlags(bool lanForm);
    // Clears everything but the length limits, which go to the given values.
    void clear(int minimum, int maximum);

    // The reason the password breaks the rules; empty when it passes.
    // skipClassCount: the edition accepts any mix of classes.
    QString check(const QString &password, const QString &user, bool skipClassCount) const;
    // The hint; withLanLetter: "ALLAlpha" keeps the letter words too.
    QString tips(bool withLanLetter) const;

    static bool hasDigit(const QByteArray &utf8);
    static bool hasLower(const QByteArray &utf8);
    static bool hasUpper(const QByteArray &utf8);
    bool hasSpecial(const QString &password) const;
    // Line feeds after every 40 characters of the hint as first built.
    static QString breakLines(QString hint);
};
