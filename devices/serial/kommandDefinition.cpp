#include "kommandDefinition.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QCoreApplication>

int globalSpinVal = 1;
bool globalModelFlag = false;
qint64 globalQIVID = 0;

namespace {

constexpr int kMaxKommands = 16;
constexpr int kRelayListValue = 3;
const char kDefaultKommand[] = "SQ-AL01-001-CL-000000";

QString defText(const char *text) { return QCoreApplication::translate("kommandDefinition", text); }

template <class W>
W *defNamed(const char *name, QWidget *parent)
{
    W *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// "hour" or "hours" and the like: the plural from 2 on.
QString unitWord(int value, const char *one, const char *many) { return defText(value >= 2 ? many : one); }

int decodeField(const QString &command, int position, int length)
{
    return command.mid(position, length).toInt();
}

} // namespace

kommandDefinition::kommandDefinition(QWidget *parent) : Widget_DialogBase(parent)
{
    buildForm();
    m_openWord = LoadStringFromID(1857);
    m_closeWord = LoadStringFromID(42);
    m_definitionLab->setText(LoadStringFromID(2252));
    m_kommandEdit->setText(QLatin1String(kDefaultKommand));
    QMetaObject::connectSlotsByName(this);
    m_saveBtn->setObjectName(QStringLiteral("tablebtn"));
    m_cancelBtn->setObjectName(QStringLiteral("tablebtn"));
    m_addBtn->setObjectName(QStringLiteral("tablebtn"));
    m_table = new KvQIVAlarmTable;
    setAddressSpingBox(globalSpinVal);
    createConnect();
    if (globalModelFlag)
        editkomDetail();
}

kommandDefinition::~kommandDefinition()
{
    delete m_table;
    qDeleteAll(m_kommands);
}

void kommandDefinition::buildForm()
{
    setObjectName(QStringLiteral("kommandDefinition"));
    resize(630, 374);
    setWindowTitle(defText("Form"));
    auto *grid = new QGridLayout(this);

    auto *row0 = new QHBoxLayout;
    auto *label = defNamed<QLabel>("label", this);
    label->setText(defText("Description: "));
    m_definitionLab = defNamed<QLabel>("definitionLab", this);
    m_definitionLab->setMinimumSize(350, 25);
    // The blue of the client's current-state texts: pure blue is unreadable on
    // the dark dialog.
    m_definitionLab->setStyleSheet(QStringLiteral("color: rgb(122, 176, 255);"));
    m_definitionLab->setText(QStringLiteral("dsadasdsadsa"));
    m_handDescription = new QLineEdit(this);
    m_handDescription->setObjectName(QStringLiteral("handDescription"));
    m_handDescription->setFixedSize(350, 25);
    m_handDescription->hide();
    m_checkBox = defNamed<QCheckBox>("checkBox", this);
    m_checkBox->setText(defText("Auto-Describe"));
    m_checkBox->setChecked(true);
    m_checkBox->setLayoutDirection(Qt::RightToLeft);
    row0->addWidget(label);
    row0->addWidget(m_definitionLab);
    row0->addWidget(m_handDescription, 2);
    row0->addStretch(1);
    row0->addWidget(m_checkBox);
    grid->addLayout(row0, 0, 0, 1, 2);

    auto *options = new QGridLayout;
    auto *label_2 = defNamed<QLabel>("label_2", this);
    label_2->setText(defText("  Kommand Options"));
    label_2->setMinimumWidth(100);
    options->addWidget(label_2, 0, 0, 1, 3);
    auto spin = [this](const char *name, int min, int max) {
        auto *s = defNamed<QSpinBox>(name, this);
        s->setRange(min, max);
        return s;
    };
    auto text = [this](const char *name, const char *t) {
        auto *l = defNamed<QLabel>(name, this);
        l->setText(defText(t));
        return l;
    };
    m_address = spin("addressSpinBox", 1, 1);
    m_contact = spin("contactSpinBox", 1, 16);
    m_open = defNamed<QRadioButton>("openRbtn", this);
    m_open->setText(defText("Open"));
    m_close = defNamed<QRadioButton>("closeRbtn", this);
    m_close->setText(defText("Close"));
    m_close->setChecked(true);
    m_hour = spin("hourSpinBox", 0, 23);
    m_minute = spin("minuteSpinBox", 0, 59);
    m_second = spin("secondSpinbox", 0, 59);
    for (QSpinBox *s : {m_hour, m_minute, m_second})
        s->setMinimumWidth(53);
    options->addWidget(text("label_3", "Box Address"), 1, 0);
    options->addWidget(m_address, 1, 1);
    options->addWidget(text("label_4", "Contact No"), 2, 0);
    options->addWidget(m_contact, 2, 1);
    options->addWidget(text("label_5", "Action"), 3, 0);
    options->addWidget(m_open, 3, 1);
    options->addWidget(m_close, 3, 2);
    options->addWidget(text("label_6", "Duration"), 4, 0);
    auto *duration = new QHBoxLayout;
    duration->addWidget(m_hour);
    duration->addWidget(m_minute);
    duration->addWidget(m_second);
    duration->addWidget(text("label_7", "(hours:minutes:seconds)"));
    options->addLayout(duration, 4, 1, 1, 3);
    auto *label_10 = defNamed<QLabel>("label_10", this);
    label_10->setMinimumWidth(20);
    options->addWidget(label_10, 5, 0);
    options->addWidget(text("label_8", "Kommand"), 6, 0);
    m_kommandEdit = defNamed<QLineEdit>("kommandEdit", this);
    // Wide enough for a whole command ("SQ-AL01-001-CL-000000").
    m_kommandEdit->ensurePolished();
    m_kommandEdit->setMinimumWidth(m_kommandEdit->fontMetrics().horizontalAdvance(QStringLiteral("SQ-AL00-000-CL-000000")) + 16);
    options->addWidget(m_kommandEdit, 6, 1, 1, 2);
    m_addBtn = defNamed<QPushButton>("addBtn", this);
    m_addBtn->setText(defText("Add Kommand>>"));
    m_addBtn->setMinimumWidth(100);
    options->addWidget(m_addBtn, 6, 3);
    options->setRowStretch(7, 1);
    grid->addLayout(options, 1, 0);

    auto *right = new QVBoxLayout;
    auto *label_9 = defNamed<QLabel>("label_9", this);
    label_9->setText(defText("Final Kommand List"));
    label_9->setAlignment(Qt::AlignCenter);
    label_9->ensurePolished();
    label_9->setMinimumHeight(qMax(20, label_9->fontMetrics().height()));
    label_9->setStyleSheet(QStringLiteral("border-color: rgb(0, 0, 0);"));
    m_kommandList = defNamed<QListWidget>("kommandList", this);
    m_kommandList->setMinimumHeight(260);
    m_kommandList->setMaximumWidth(200);
    m_kommandList->setMinimumWidth(200);
    m_kommandList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_kommandList->setDragEnabled(false);
    m_kommandList->setWordWrap(false);
    m_kommandList->setSortingEnabled(false);
    // A command is 21 characters: a fixed-pitch face fits it in the 200 pixels.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPointSize(9);
    m_kommandList->setFont(fixed);
    right->addWidget(label_9);
    right->addWidget(m_kommandList);
    grid->addLayout(right, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_saveBtn = defNamed<QPushButton>("saveBtn", this);
    m_saveBtn->setText(defText("Save"));
    m_cancelBtn = defNamed<QPushButton>("cancelBtn", this);
    m_cancelBtn->setText(defText("Cancel"));
    buttons->addWidget(m_saveBtn);
    buttons->addWidget(m_cancelBtn);
    grid->addLayout(buttons, 2, 0, 1, 2);
}

void kommandDefinition::createConnect()
{
    connect(m_open, &QRadioButton::clicked, this, &kommandDefinition::showdefinition);
    connect(m_close, &QRadioButton::clicked, this, &kommandDefinition::showdefinition);
    for (QSpinBox *s : {m_contact, m_hour, m_minute, m_second, m_address})
        connect(s, QOverload<int>::of(&QSpinBox::valueChanged), this, &kommandDefinition::showdefinition);
}

void kommandDefinition::setAddressSpingBox(int n)
{
    m_address->setMaximum(n);
    m_address->setEnabled(n != 1);
}

void kommandDefinition::setkommdsID(qint64 id)
{
    for (KvQIVAlarm *k : qAsConst(m_kommands))
        k->qivalarmid = id;
}

void kommandDefinition::showdefinition()
{
    const int h = m_hour->value();
    const int m = m_minute->value();
    const int s = m_second->value();
    const QString hw = unitWord(h, "hour", "hours");
    const QString mw = unitWord(m, "minute", "minutes");
    const QString sw = unitWord(s, "second", "seconds");
    QString action;
    QString code;
    if (m_open->isChecked()) {
        action = m_openWord;
        code = m_openCode;
    } else if (m_close->isChecked()) {
        action = m_closeWord;
        code = m_closeCode;
    }
    QString description = defText("%1 contact %2").arg(action).arg(m_contact->value());
    if (h && m && s)
        description += defText(" for %1 %2, %3 %4, %5 %6").arg(h).arg(hw).arg(m).arg(mw).arg(s).arg(sw);
    else if (h && m)
        description += defText(" for %1 %2, %3 %4").arg(h).arg(hw).arg(m).arg(mw);
    else if (h && s)
        description += defText(" for %1 %2, %3 %4").arg(h).arg(hw).arg(s).arg(sw);
    else if (h)
        description += defText(" for %1 %2").arg(h).arg(hw);
    else if (m && s)
        description += defText(" for %1 %2, %3 %4").arg(m).arg(mw).arg(s).arg(sw);
    else if (m)
        description += defText(" for %1 %2").arg(m).arg(mw);
    else if (s)
        description += defText(" for %1 %2").arg(s).arg(sw);
    m_definitionLab->setText(description);
    m_kommandEdit->setText(QString::asprintf("SQ-AL%02d-%03d-%s-%02d%02d%02d", m_address->value(), m_contact->value(),
                                             code.toLatin1().constData(), h, m, s));
}

void kommandDefinition::on_checkBox_stateChanged(int arg)
{
    if (arg) {
        m_handDescription->hide();
        m_definitionLab->show();
        m_definitionLab->setText(m_handDescription->text());
    } else {
        m_definitionLab->hide();
        m_handDescription->show();
        m_handDescription->setText(m_definitionLab->text());
    }
}

void kommandDefinition::on_addBtn_clicked()
{
    if (m_kommandList->count() > kMaxKommands - 2)
        m_addBtn->setEnabled(false);
    m_kommandList->addItem(m_kommandEdit->text());
}

void kommandDefinition::on_kommandList_customContextMenuRequested(const QPoint &pos)
{
    if (!m_kommandList->itemAt(pos))
        return;
    QMenu menu(this);
    QAction *del = menu.addAction(LoadStringFromID(2253));
    QAction *clear = menu.addAction(LoadStringFromID(2254));
    connect(del, &QAction::triggered, this, &kommandDefinition::deletekomSlot, Qt::UniqueConnection);
    connect(clear, &QAction::triggered, this, &kommandDefinition::clearkomSlot, Qt::UniqueConnection);
    menu.exec(m_kommandList->viewport()->mapToGlobal(pos));
}

void kommandDefinition::deletekomSlot()
{
    delete m_kommandList->takeItem(m_kommandList->currentRow());
    if (m_kommandList->count() <= kMaxKommands - 1)
        m_addBtn->setEnabled(true);
}

void kommandDefinition::clearkomSlot()
{
    if (!m_kommandList->currentItem())
        return;
    m_kommandList->clear();
    m_addBtn->setEnabled(true);
}

void kommandDefinition::editkomDetail()
{
    qDebug() << "globalModelFlag" << (globalModelFlag ? "true" : "false");
    qDeleteAll(m_kommands);
    m_kommands.clear();
    // Saving deletes the commands loaded: not before they are here.
    m_saveBtn->setEnabled(false);
    m_table->get_kommandTable(m_kommands, this, globalQIVID);
}

void kommandDefinition::customEvent(QEvent *event)
{
    if (int(event->type()) != int(CustomEventType::RelayCommandsLoaded))
        return;
    if (static_cast<QDataBaseEvent *>(event)->value() != kRelayListValue)
        return;
    m_saveBtn->setEnabled(true);
    if (m_kommands.isEmpty())
        return;
    m_checkBox->setChecked(m_kommands.first()->autoDescribe);
    const QString description = m_table->get_alarmDefByID(globalQIVID);
    if (m_checkBox->isChecked())
        m_definitionLab->setText(description);
    else
        m_handDescription->setText(description);
    for (const KvQIVAlarm *k : qAsConst(m_kommands))
        m_kommandList->addItem(k->command);
    const QString first = m_kommands.first()->command;
    m_kommandEdit->setText(first);
    const QString action = first.mid(12, 2);
    if (action == m_closeCode)
        m_close->setChecked(true);
    else if (action == m_openCode)
        m_open->setChecked(true);
    m_address->setValue(decodeField(first, 5, 2));
    m_contact->setValue(decodeField(first, 8, 3));
    m_hour->setValue(decodeField(first, 15, 2));
    m_minute->setValue(decodeField(first, 17, 2));
    m_second->setValue(decodeField(first, 19, 2));
}

void kommandDefinition::on_saveBtn_clicked()
{
    if (m_kommandList->count() == 0) {
        // A notice with its OK alone, open until the operator closes it.
        auto *box = new Widget_ConfirmBox(LoadStringFromID(2255), nullptr, false, QString(), 0);
        Dialog_Base dialog(box, LoadStringFromID(107), this, true, 0);
        kvwidgets::runDialog(&dialog);
        return;
    }
    int count = 0;
    m_table->del_kommandTable(m_kommands, count);
    qDeleteAll(m_kommands);
    m_kommands.clear();
    for (int i = 0; i < m_kommandList->count(); ++i) {
        auto *k = new KvQIVAlarm;
        k->command = m_kommandList->item(i)->text();
        k->autoDescribe = m_checkBox->isChecked();
        m_kommands << k;
    }
    definitionText = m_checkBox->isChecked() ? m_definitionLab->text() : m_handDescription->text();
    emit doneRequest(ResultConfirmed, nullptr);
}

void kommandDefinition::on_cancelBtn_clicked() { emit doneRequest(ResultCancelled, nullptr); }
