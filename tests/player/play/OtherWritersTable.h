#pragma once
// Files of other writers, as operators bring them, played through the
// player's C interface against ffmpeg's own reading of the same file. Every
// picture carries its frame number as a row of black and white blocks, read
// back from what the player draws and from what ffmpeg decodes.
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "KvVideoSink.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace otherwriters {

struct WriterRow {
    const char *name;
    // The file's name in the fixture folder, its extension choosing the reader.
    const char *file;
    // The pictures' rate, as ffmpeg takes it, and one picture's interval.
    const char *fps;
    double interval_s;
    // ffmpeg's arguments; SRC stands for the numbered source, OUT for the
    // file's path (a second command after "&&" may take the first one's output).
    std::string make;
    // The player cannot play it: it refuses the file at open.
    bool refused;
    // How much later ffmpeg dates every picture than the player does: for an
    // AVI with B-frames ffmpeg takes the decode times, which it puts the
    // codec's reorder delay later; the player shows the first picture at 0.
    double ffmpeg_later_s = 0;
};
inline void PrintTo(const WriterRow &r, std::ostream *os) { *os << r.name; }

// Parts of the rows' ffmpeg arguments.
extern const std::string kX264;   // H.264, no B-frames unless the row adds them
extern const std::string kNoB;
extern const std::string kWithB;  // two B-frames between references
extern const std::string kX265;   // H.265; the row gives its x265 parameters
extern const std::string kFragmented;
extern const std::string kSound;  // a second input: some seconds of a tone at 8 kHz

class OtherWritersBase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the row's file, then checks it against ffmpeg: the pictures
    // shown, their times, the range, a seek to the middle and past the end;
    // or, for a row the player cannot play, that it is refused at open.
    void playsAsFfmpegReadsIt(const WriterRow &row);

private:
    struct Shown {
        int number;
        double time_s;
    };
    std::vector<Shown> shown() const;
    int open(const std::string &path);
    void close();
    static std::vector<Shown> ffmpegPictures(const std::string &path, double later_s);
    static std::string listed(const std::vector<Shown> &v);

    kv::NullVideoRendererFactory m_renderers;
    playtest::Messages m_msgs;
    KvPlayHandle m_play = nullptr;
    int m_window = 0;
};

} // namespace otherwriters
