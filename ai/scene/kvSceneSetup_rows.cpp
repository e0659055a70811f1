// The actions behind the rows of the setup tables and the picture button:
// group members, alarm linkage of a channel or group, the picture list.
#include "kvSceneSetup.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "kvSceneAlarmWidget.h"
#include "kvSceneCCountWidget.h"
#include "kvSceneImageWidget.h"
#include "kvScenePopupWidget.h"

#include <QTableView>
#include <QTimer>

namespace setuprows {
constexpr int kTextChannel = 1051;
constexpr int kTextGroup = 940;
constexpr int kTextPictures = 1537;
constexpr int kPopupOffsetY = 30;

QString rowTitle(int textId, int row) { return LoadStringFromID(textId) + QString::number(row + 1); }
} // namespace setuprows

void kvSceneSetup::setPopupWidgetData(int group, const QPoint &pos)
{
    QStringList all;
    QStringList checked;
    const QString channelText = LoadStringFromID(setuprows::kTextChannel);
    const kvSceneMap &channels = m_channelModel->valueMap;
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        QString name = it.key();
        name.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QStringLiteral("CH"), channelText);
        const QMap<QString, QVariant> &fields = it.value();
        if (fields.value(QStringLiteral("channel_switch")).toBool())
            continue;
        const int member = fields.value(QStringLiteral("channel_group")).toInt();
        if (member == -1) {
            all << name;
        } else if (member == group) {
            checked << name;
            all << name;
        }
    }
    // One pop-up at a time; it is a top-level window that must not outlive
    // the page whose model it edits.
    delete m_memberPopup.data();
    auto *popup = new kvScenePopupWidget(nullptr);
    m_memberPopup = popup;
    popup->setItems(QString::number(group), all, checked);
    connect(popup, &kvScenePopupWidget::sendCboxReq, m_channelModel, &kvSceneChannelModel::setGroupChannel);
    const QPoint global = m_tableViewGroup->mapToGlobal(pos);
    popup->move(global.x(), global.y() + setuprows::kPopupOffsetY - popup->height());
    popup->show();
}

void kvSceneSetup::runAlarmDialog(QAbstractItemModel *model, const QModelIndex &index, const QString &title)
{
    auto *alarm = new kvSceneAlarmWidget(nullptr);
    alarm->setBuzzer(index.data(kvscene::ValueRole).toString());
    alarm->setLatchTime(index.data(kvscene::SecondValueRole).toString());
    alarm->setAlarmOut(QString(), index.data(kvscene::OutputChoicesRole).toStringList(),
                       index.data(kvscene::SelectedOutputsRole).toStringList());
    auto *dialog = new Dialog_Base(alarm, title, this, true, 0);
    kvwidgets::runDialog(dialog);
    model->setData(index, alarm->getBuzzer(), kvscene::ValueRole);
    model->setData(index, alarm->getLatchTime(), kvscene::SecondValueRole);
    model->setData(index, alarm->getAlarmOut(), kvscene::SelectedOutputsRole);
    delete dialog;
}

void kvSceneSetup::channelCCAlarmSlot(int row)
{
    if (!m_curDevice)
        return;
    runAlarmDialog(m_channelModel, m_channelModel->index(row, 4), setuprows::rowTitle(setuprows::kTextChannel, row));
}

void kvSceneSetup::groupAlarmSetupSlot(int row)
{
    if (row < 0 || row >= m_groupModel->rowCount())
        return;
    runAlarmDialog(m_groupModel, m_groupModel->index(row, 7), setuprows::rowTitle(setuprows::kTextGroup, row));
}

void kvSceneSetup::channelCCSetupSlot(int row)
{
    if (!m_curDevice)
        return;
    auto *rules = new kvSceneCCountWidget(m_curDevice, row + int(m_curDevice->m_analogNum), nullptr);
    const QString title = setuprows::rowTitle(setuprows::kTextChannel, row);
    auto *dialog = new Dialog_Base(rules, title, this, true, 0);
    kvwidgets::runDialog(dialog);
    const QString type = rules->curType();
    delete dialog;
    emit setchannelType(title, type);
}

void kvSceneSetup::imageBtnClicked()
{
    if (!m_curDevice)
        return;
    auto *images = new kvSceneImageWidget(nullptr);
    QPointer<kvSceneImageWidget> guard(images);
    connect(images, &kvSceneImageWidget::addImages, this, &kvSceneSetup::addImagesSig);
    connect(images, &kvSceneImageWidget::deleteImage, this, &kvSceneSetup::deleteImageSig);
    connect(images, &kvSceneImageWidget::clearWidget, this, &kvSceneSetup::clearWidgetSig, Qt::UniqueConnection);
    auto *dialog = new Dialog_Base(images, LoadStringFromID(setuprows::kTextPictures), this, true, 0);
    QPointer<Dialog_Base> open(dialog);
    QTimer::singleShot(kImageListDelayMs, this, [this, open, guard] {
        if (open && guard)
            emit getImageSig(guard.data());
    });
    kvwidgets::runDialog(dialog);
    delete dialog;
}
