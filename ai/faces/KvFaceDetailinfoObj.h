#pragma once
// A read-only panel with the stored attributes of one person of the face
// library and a short numbered list of texts.
#include "Widget_DialogBase.h"

#include <QList>
#include <QString>

class KvPersonData;
class QLineEdit;
class QTableWidget;

class KvFaceDetailinfoObj : public Widget_DialogBase {
    Q_OBJECT
public:
    KvFaceDetailinfoObj(KvPersonData *person, const QList<QString> &texts, QWidget *parent = nullptr);
    ~KvFaceDetailinfoObj() override;

    QList<QLineEdit *> fields() const { return m_fields; }
    QLineEdit *field(int row) const { return m_fields.value(row); }
    QTableWidget *table() const { return m_table; }

private:
    QList<QLineEdit *> m_fields;
    QTableWidget *m_table = nullptr;
};
