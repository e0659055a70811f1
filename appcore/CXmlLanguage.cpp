#include "CXmlLanguage.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {
CXmlLanguage *g_language = nullptr;
}

void CXmlLanguage::ReadXml(const QString &path)
{
    QFile file(path);
    m_damage = XmlLanguageDamage();
    if (!file.open(QIODevice::ReadOnly)) {
        // The table keeps what it had (nothing on the first read), but a
        // window of empty texts is not shown as if all were well: start-up
        // names the file and why it did not open.
        m_damage.found = true;
        m_damage.opened = false;
        m_damage.error = file.errorString();
        m_damage.textsRead = m_strings.size();
        return;
    }
    QXmlStreamReader reader(&file);
    reader.readNext();
    while (!reader.atEnd()) {
        if (reader.isStartElement() && reader.name() == QLatin1String("string"))
            m_strings.append(reader.readElementText());
        reader.readNext();
    }
    // Taken as far as it reads, but not as whole: start-up names the file
    // and the place, so a half-blank window is not shown as if all were well.
    if (reader.hasError()) {
        m_damage.found = true;
        m_damage.line = reader.lineNumber();
        m_damage.column = reader.columnNumber();
        m_damage.error = reader.errorString();
        m_damage.textsRead = m_strings.size();
    }
    reader.clear();
    m_count = m_strings.size();
}

QString CXmlLanguage::LoadStringFromID(int id) const
{
    if (id < 0 || id >= m_strings.size())
        return QString();
    return m_strings.at(id);
}

void InitXmlLanguage(const QString &path)
{
    delete g_language;
    g_language = new CXmlLanguage;
    g_language->ReadXml(path);
}

void UnInitXmlLanguage()
{
    delete g_language;
    g_language = nullptr;
}

QString LoadStringFromID(int id)
{
    return g_language ? g_language->LoadStringFromID(id) : QString();
}

XmlLanguageDamage XmlLanguageDamageFound() { return g_language ? g_language->damage() : XmlLanguageDamage(); }
