#pragma once
// Rows of the two-column form grids of the found-device dialogs: the label
// in column 0, the field in column 1, each with its object name.
#include <QGridLayout>
#include <QLabel>
#include <QString>

namespace kvform {

inline QLabel *label(QGridLayout *grid, int row, const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    grid->addWidget(label, row, 0);
    return label;
}

template <typename Field>
Field *field(QGridLayout *grid, int row, const char *name, QWidget *parent)
{
    auto *field = new Field(parent);
    field->setObjectName(QString::fromLatin1(name));
    grid->addWidget(field, row, 1);
    return field;
}

} // namespace kvform
