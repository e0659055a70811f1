#pragma once
// A pie of shares with an optional painted legend, a title and the Total and
// Average choice, and the legend row that owners lay out beside a pie.
#include <QColor>
#include <QList>
#include <QMap>
#include <QWidget>

class QGridLayout;
class QLabel;
class QRadioButton;

class kvHollowPieChart : public QWidget {
    Q_OBJECT
public:
    explicit kvHollowPieChart(QWidget *parent = nullptr);
    ~kvHollowPieChart() override;

    void setData(QMap<quint64, double> values, double total, bool store);
    void setTotalNum(QMap<quint64, double> values, double total);
    void setTitle(const QString &title);
    void setColorList(const QList<QColor> &colours);
    void showLegend(bool on);
    void hideTotal();
    void hideAllChoose();

    // Put in front of every painted legend line; empty at first.
    QString m_legendPrefix;

    // What the chart holds, for its owner and tests.
    const QMap<quint64, double> &shownValues() const { return m_shown; }
    const QMap<quint64, double> &keptValues() const { return m_kept; }
    int sliceSum() const { return m_sliceSum; }
    double total() const { return m_total; }

public slots:
    void onTotalClicked();
    void onAverageClicked();
    void setMovepos();

signals:
    void getAverage(QMap<quint64, double> values, double total);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setBackground(const QColor &colour);

    double m_total = 0;
    int m_sliceSum = 0;
    QMap<quint64, double> m_shown;
    QList<QColor> m_colours;
    QMap<quint64, double> m_kept;
    bool m_legendOn = true;

    QGridLayout *gridLayout = nullptr;
    QWidget *m_pPieChart = nullptr;
    QWidget *m_widget = nullptr;
    QRadioButton *m_pBtnTotal = nullptr;
    QRadioButton *m_pBtnAverage = nullptr;
    QLabel *m_pLabTitle = nullptr;
};

class KvPieProportionItem : public QWidget {
public:
    // A row with colour, name, percentage (fraction 0 to 1) and count.
    KvPieProportionItem(const QColor &colour, const QString &name, double fraction, int count,
                        QWidget *parent = nullptr);
    // A row with colour and name only.
    KvPieProportionItem(const QColor &colour, const QString &name, QWidget *parent = nullptr);

    // Shortens text in place when it is wider than maxWidth; true when it did.
    static bool geteElidedText(const QFont &font, QString &text, int maxWidth);

private:
    void buildForm(const QColor &colour);

    QLabel *labColor = nullptr;
    QLabel *labGroupName = nullptr;
    QLabel *labPercentage = nullptr;
    QLabel *labCount = nullptr;
};
