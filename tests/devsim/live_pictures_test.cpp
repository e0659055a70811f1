// The simulator's live pictures as the build makes them, read back by
// ffprobe and ffmpeg: each channel's main stream is at least 640 x 360 and
// its sub stream smaller, both at ten pictures a second; the clock at the
// bottom runs, and the channel's number in the top right corner differs
// from one channel to the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kFramesPerSecond = 10;

std::string run(const std::string &command)
{
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n = 0;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string livePicture(int channel, const char *stream)
{
    return std::string(KV_DEVSIM_LIVE_DIR) + "/ch" + std::to_string(channel) + "_" + stream + ".h264";
}

struct Size {
    int width = 0;
    int height = 0;
};

Size sizeOf(const std::string &path)
{
    Size s;
    std::sscanf(run("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 '" + path + "'")
                    .c_str(),
                "%d,%d", &s.width, &s.height);
    return s;
}

// Picture `index` as grey bytes, one per pixel.
std::vector<unsigned char> greyPicture(const std::string &path, int index, const Size &size)
{
    const std::string bytes = run("ffmpeg -v error -i '" + path + "' -vf \"select=eq(n\\," + std::to_string(index) +
                                  "),format=gray\" -frames:v 1 -f rawvideo -");
    if (int(bytes.size()) != size.width * size.height)
        return {};
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// The share of pixels of a part of two pictures that differ.
double differs(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b, const Size &size, double x0,
               double y0, double x1, double y1)
{
    int total = 0;
    int changed = 0;
    for (int y = int(y0 * size.height); y < int(y1 * size.height); ++y)
        for (int x = int(x0 * size.width); x < int(x1 * size.width); ++x) {
            ++total;
            changed += std::abs(int(a[size_t(y * size.width + x)]) - int(b[size_t(y * size.width + x)])) > 40;
        }
    return total ? double(changed) / total : 0;
}

class LivePictures : public ::testing::TestWithParam<int> {};

TEST_P(LivePictures, main_is_at_least_640_by_360_the_sub_smaller_with_a_running_clock_and_the_number)
{
    const int channel = GetParam();
    const Size main = sizeOf(livePicture(channel, "main"));
    const Size sub = sizeOf(livePicture(channel, "sub"));
    EXPECT_GE(main.width, 640);
    EXPECT_GE(main.height, 360);
    EXPECT_GT(sub.width, 0);
    EXPECT_LT(sub.width, main.width);
    EXPECT_LT(sub.height, main.height);
    for (const char *stream : {"main", "sub"}) {
        SCOPED_TRACE(stream);
        const std::string path = livePicture(channel, stream);
        const Size size = stream[0] == 'm' ? main : sub;
        const std::vector<unsigned char> first = greyPicture(path, 0, size);
        const std::vector<unsigned char> later = greyPicture(path, kFramesPerSecond, size);
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(later.empty());
        // One second on, the clock at the bottom centre shows another time.
        EXPECT_GT(differs(first, later, size, 0.35, 0.85, 0.65, 1.0), 0.01);
        // Another channel's number, where this one's stands.
        const std::string other = livePicture(channel % 4 + 1, stream);
        const std::vector<unsigned char> theirs = greyPicture(other, 0, size);
        ASSERT_FALSE(theirs.empty());
        EXPECT_GT(differs(first, theirs, size, 0.85, 0.0, 1.0, 0.12), 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, LivePictures, ::testing::Values(1, 2, 3, 4));

} // namespace
