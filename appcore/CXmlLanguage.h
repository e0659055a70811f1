#pragma once
#include <QString>
#include <QStringList>

// Where a language file stops being readable: the texts before that point
// are in the table, every later one is missing. A file that does not open at
// all gives no text (opened false).
struct XmlLanguageDamage {
    bool found = false;
    bool opened = true;
    qint64 line = 0;
    qint64 column = 0;
    QString error; // the XML reader's own words, or the file's when it did not open
    int textsRead = 0;
};

// The table of user-visible texts. A language file is an XML document whose
// "string" elements, wherever they stand, hold the texts in id order: the
// first is id 0, the next id 1, and so on.
class CXmlLanguage {
public:
    CXmlLanguage() = default;
    ~CXmlLanguage() { m_strings.clear(); }

    // Appends the texts of a file. Reading stops at the first malformed spot
    // or at a child element inside a "string"; texts before it are kept.
    void ReadXml(const QString &path);
    QString LoadStringFromID(int id) const;
    int count() const { return m_count; }
    // The damage that ended the last read; none when it read to the end.
    const XmlLanguageDamage &damage() const { return m_damage; }

private:
    int m_count = 0;
    QStringList m_strings;
    XmlLanguageDamage m_damage;
};

// Loads the process-wide table from a language file. Called once by main()
// before any window exists; the table does not change afterwards, so lookups
// from any thread need no lock.
void InitXmlLanguage(const QString &path);
void UnInitXmlLanguage();
// The text of an id; empty for an id outside the table or before loading.
QString LoadStringFromID(int id);
// Where the file that InitXmlLanguage loaded is damaged; none when whole.
XmlLanguageDamage XmlLanguageDamageFound();
