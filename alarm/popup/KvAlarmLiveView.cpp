/*
 * Hands out live views for the alarm screens, made by an installed maker or, failing that, by a
 * local placeholder that shows the channel's name on black. The maker is one shared global, so
 * setMaker affects only views made afterwards.
 */
#include "KvAlarmLiveView.h"

#include "kvChannelData.h"

#include <QLabel>

namespace {

// Placeholder until the e-map monitor's live window is installed: names the
// channel it stands for.
class PlaceholderLiveView : public KvAlarmLiveView {
public:
    PlaceholderLiveView()
        : m_label(std::make_unique<QLabel>())
    {
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setStyleSheet(QStringLiteral("background: black; color: white;"));
    }
    QWidget *widget() override { return m_label.get(); }
    void setTitleVisible(bool) override {}
    void setChannel(kvChannelData *channel) override
    {
        m_channel = channel;
        m_label->setText(channel ? channel->itemName() : QString());
    }
    void stopPreview() override
    {
        m_channel = nullptr;
        m_label->clear();
    }
    kvChannelData *channel() const override { return m_channel; }

private:
    std::unique_ptr<QLabel> m_label;
    kvChannelData *m_channel = nullptr;
};

KvAlarmLiveView::Maker s_maker;

} // namespace

void KvAlarmLiveView::setMaker(Maker maker) { s_maker = std::move(maker); }

std::unique_ptr<KvAlarmLiveView> KvAlarmLiveView::make()
{
    // Calling an empty std::function would throw, hence the test first. A maker that returns null
    // also ends in the placeholder, so callers always get a view.
    std::unique_ptr<KvAlarmLiveView> view = s_maker ? s_maker() : nullptr;
    if (!view)
        view = std::make_unique<PlaceholderLiveView>();
    return view;
}
