#pragma once
// The live view of the alarm screens: one channel's stream in a widget, with
// the sound and talk of its video window. The e-map monitor's live window is
// installed as the maker; until then a placeholder names the channel.
#include <functional>
#include <memory>

class QWidget;
class kvChannelData;

class KvAlarmLiveView {
public:
    virtual ~KvAlarmLiveView() = default;
    virtual QWidget *widget() = 0;
    virtual void setTitleVisible(bool visible) = 0;
    // Starts the channel's stream (keeps it running when already shown).
    virtual void setChannel(kvChannelData *channel) = 0;
    // Stops the stream and forgets the channel.
    virtual void stopPreview() = 0;
    virtual kvChannelData *channel() const = 0;

    // Sound and two-way talk run on the view's video window; a view without
    // one (the placeholder) has neither.
    virtual bool hasVideoWindow() const { return false; }
    virtual void openSound() {}
    virtual void closeSound() {}
    virtual void openTalk() {}
    virtual void closeTalk() {}

    using Maker = std::function<std::unique_ptr<KvAlarmLiveView>()>;
    static void setMaker(Maker maker);
    // A new view from the installed maker, or the placeholder.
    static std::unique_ptr<KvAlarmLiveView> make();
};
