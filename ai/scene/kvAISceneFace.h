#pragma once
// The human/vehicle scene page of the AI scene window; it shows nothing yet.
#include <QWidget>

class kvAISceneFace : public QWidget {
    Q_OBJECT
public:
    explicit kvAISceneFace(QWidget *parent = nullptr);
};
