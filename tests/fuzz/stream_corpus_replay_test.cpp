// Replays every saved stream-protocol fuzz input (found cases and seeds).
#include "stream_frame_fuzz_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

TEST(StreamFrameCorpus, every_saved_input_parses_without_fault)
{
    const char *src = std::getenv("KV_TEST_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    const std::string dir = std::string(src) + "/fuzz/corpus/stream_frame";
    DIR *d = ::opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << "corpus missing";
    std::vector<std::string> names;
    while (dirent *e = ::readdir(d))
        if (e->d_name[0] != '.')
            names.push_back(e->d_name);
    ::closedir(d);
    ASSERT_FALSE(names.empty()) << "corpus empty";
    for (const std::string &name : names) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(name);
        EXPECT_EQ(kvfuzz_stream_frame(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()), 0);
    }
}
