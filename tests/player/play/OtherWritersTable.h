#pragma once
// Files of other writers, as operators bring them, played through the
// player's C interface against ffmpeg's own reading of the same file. Every
// picture carries its frame number as a row of black and white blocks, read
// back from what the player draws and from what ffmpeg decodes.
//
// The rows are grown from a matrix: each container (AVI, MP4, fragmented
// MP4) with each video codec and each sound it can hold, and each layout
// option (rates, times, tracks, cuts, turns, names) with each container it
// applies to. A new form of file is a value in one of these lists.
#include "PlayTestUtil.h"

#include "KvAudioDevice.h"
#include "KvPlayer.h"
#include "KvVideoSink.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace otherwriters {

struct WriterRow {
    std::string name;
    // The file's name in the fixture folder, its extension choosing the reader.
    std::string file;
    // The pictures' rate, as ffmpeg takes it, and one picture's interval.
    std::string fps;
    double interval_s = 0.04;
    // ffmpeg's arguments; SRC stands for the numbered source, OUT for the
    // file's path, SUBS for a timed-text file (a second command after "&&"
    // may take the first one's output).
    std::string make;
    // The player cannot play it: it refuses the file at open, and the
    // reader's log says why (this text; empty: the reader says nothing).
    bool refused = false;
    std::string refusal;
    // How much later ffmpeg dates every picture than the player does: for an
    // AVI with B-frames ffmpeg takes the decode times, which it puts the
    // codec's reorder delay later; the player shows each picture at its
    // frame's place.
    double ffmpeg_later_s = 0;
    // A shell command run on OUT once it is made (a cut).
    std::string after;
    // Quarter turns clockwise the file asks its pictures to be shown at.
    int turns = 0;
    // The numbered source's length in seconds: more than the row takes.
    int source_s = 13;
};
inline void PrintTo(const WriterRow &r, std::ostream *os) { *os << r.name; }

// The rows of one part of the matrix.
enum class Part {
    AviCodecsAndSounds,
    Mp4CodecsAndSounds,
    FragmentedCodecsAndSounds,
    Mp4Layouts,
    FragmentedLayouts,
    AviLayouts,
};
std::vector<WriterRow> rows(Part part);

class OtherWritersBase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the row's file, then checks it against ffmpeg: the pictures
    // shown, their times, the range, the sound heard, a seek to the middle,
    // to the last picture and past the end; or, for a row the player cannot
    // play, that it is refused at open with its reason.
    void playsAsFfmpegReadsIt(const WriterRow &row);

private:
    struct Shown {
        int number;
        double time_s;
    };
    std::vector<Shown> shown(int turns) const;
    int open(const std::string &path);
    void close();
    static std::vector<Shown> ffmpegPictures(const std::string &path, double later_s, int turns);
    static std::string listed(const std::vector<Shown> &v);

    kv::NullVideoRendererFactory m_renderers;
    // Large enough to keep all sound a row plays.
    kv::NullAudioBackend m_sound{1u << 24};
    playtest::Messages m_msgs;
    KvPlayHandle m_play = nullptr;
    int m_window = 0;
};

// A group: the rows of one part in a test file of their own (groups go by
// the files their cases are defined in).
#define KV_OTHER_WRITERS_GROUP(part)                                                                              \
    class OtherWriters##part : public OtherWritersBase, public ::testing::WithParamInterface<WriterRow> {};       \
    TEST_P(OtherWriters##part, shows_the_pictures_ffmpeg_shows_at_their_times_and_seeks_to_the_picture_at_the_time) \
    {                                                                                                             \
        playsAsFfmpegReadsIt(GetParam());                                                                         \
    }                                                                                                             \
    INSTANTIATE_TEST_SUITE_P(Files, OtherWriters##part, ::testing::ValuesIn(rows(Part::part)),                   \
                             [](const auto &info) { return info.param.name; })

} // namespace otherwriters
