/*
 * Keeps the player's process-wide settings and carries fisheye attributes from run to run in one
 * JSON file, as Base64 text under each entry name. A lookup asks the decoded records in memory
 * first, then the entries loaded from the file, and reads the file itself only while no entries
 * are loaded. A store updates both maps and writes the held entries out as one file. The maps, the
 * cache folder and the listener share one mutex, which is released before the listener is called.
 */
#include "PlayInstance.h"
#include "VideoDecoder.h"
#include "record/WholeFile.h"

#include <json/json.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

namespace kvplay {

namespace {

constexpr char kFisheyeFileName[] = "fisheye_param.txt";
// The file holds a few Base64 records per camera; anything far larger is not ours.
constexpr std::streamoff kMaxFisheyeFileBytes = 64ll * 1024 * 1024;
constexpr size_t kCombinationOffset = 4;

std::string entryName(const std::string &key, unsigned int channel)
{
    return key + "_" + std::to_string(channel);
}

std::string toBase64(const FisheyeAttrBytes &attrs)
{
    // Base64 turns each 3 bytes into 4 characters, the last group padded, and EVP_EncodeBlock adds
    // a terminating zero it does not count in its result. For 3344 bytes that makes 4 * 1115 =
    // 4460 characters plus 1; the resize below drops the extra one.
    std::string out(4 * ((attrs.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(&out[0]), attrs.data(), int(attrs.size()));
    out.resize(size_t(n < 0 ? 0 : n));
    return out;
}

// Decoded bytes of a padded Base64 text; false for anything else.
bool fromBase64(const std::string &text, std::vector<uint8_t> &out)
{
    if (text.empty() || text.size() % 4 != 0)
        return false;
    out.assign(text.size() / 4 * 3, 0);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
    if (n < 0)
        return false;
    size_t size = size_t(n);
    // A full record of 3344 bytes ends in one padding character: its 4460 characters decode to
    // 3345 bytes, and this loop takes one off.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && size > 0; --i)
        --size;  // EVP_DecodeBlock counts the padding as zero bytes
    out.resize(size);
    return true;
}

uint32_t combinationOf(const FisheyeAttrBytes &attrs)
{
    uint32_t v = 0;
    // Copied out because a byte array promises no alignment for a uint32_t; the value is read in
    // the host's byte order.
    std::memcpy(&v, attrs.data() + kCombinationOffset, sizeof v);
    return v;
}

} // namespace

global_config &global_config::instance()
{
    static global_config c;
    return c;
}

std::string global_config::cacheFolder()
{
    // The mutex is not recursive, so a method that already holds it has to read cache_folder
    // directly.
    std::lock_guard<std::mutex> g(mutex);
    return cache_folder;
}

std::string global_config::fisheyeFile() const
{
    // Takes no lock itself: the caller must hold the mutex while the folder is read.
    return cache_folder + "/" + kFisheyeFileName;
}

FisheyeAttrBytes global_config::get_fisheye_param(bool &found, const std::string &key, unsigned int channel)
{
    found = false;
    FisheyeAttrBytes attrs{};
    if (key.empty())
        return attrs;
    const std::string name = entryName(key, channel);
    {
        std::lock_guard<std::mutex> g(mutex);
        auto it = m_fisheye.find(name);
        if (it != m_fisheye.end()) {
            found = true;
            return it->second;  // a record already held is returned as it is
        }
        // An empty map stands for "not loaded", so a missing or unparsable file is tried again at
        // the next lookup of a name that is not held.
        if (m_fisheyeDoc.empty() && !cache_folder.empty()) {
            std::ifstream in(fisheyeFile(), std::ios::binary);
            std::string text;
            if (in) {
                in.seekg(0, std::ios::end);
                const std::streamoff size = in.tellg();
                in.seekg(0, std::ios::beg);
                // A failed tellg gives -1, which this test turns away together with an empty file.
                if (size > 0 && size <= kMaxFisheyeFileBytes)
                    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            Json::Value root;
            Json::CharReaderBuilder rb;
            std::unique_ptr<Json::CharReader> reader(rb.newCharReader());
            std::string errors;
            if (!text.empty() && reader->parse(text.data(), text.data() + text.size(), &root, &errors) &&
                root.isObject()) {
                for (const std::string &member : root.getMemberNames())
                    if (root[member].isString())
                        m_fisheyeDoc[member] = root[member].asString();
            }
        }
        auto doc = m_fisheyeDoc.find(name);
        std::vector<uint8_t> bytes;
        if (doc != m_fisheyeDoc.end() && fromBase64(doc->second, bytes)) {
            found = true;
            // A shorter record leaves the remaining attributes zero, a longer one is cut at 3344
            // bytes.
            std::memcpy(attrs.data(), bytes.data(), std::min(bytes.size(), attrs.size()));
            m_fisheye[name] = attrs;
        }
    }
    if (found && combinationOf(attrs) == kFisheyeCombinationOff)
        found = false;
    return attrs;
}

bool global_config::set_fisheye_param(const std::string &key, unsigned int channel, const FisheyeAttrBytes &attrs)
{
    std::string file;
    StoreFailed told = nullptr;
    void *user = nullptr;
    int error = 0;
    {
        std::lock_guard<std::mutex> g(mutex);
        // Without a key or a folder nothing is held or written, and the listener is not called.
        if (key.empty() || cache_folder.empty())
            return true;
        const std::string name = entryName(key, channel);
        m_fisheye[name] = attrs;
        m_fisheyeDoc[name] = toBase64(attrs);
        Json::Value root(Json::objectValue);
        for (const auto &member : m_fisheyeDoc)
            root[member.first] = member.second;
        Json::StreamWriterBuilder wb;  // default settings: tab indentation
        const std::string text = Json::writeString(wb, root);
        if (text.empty())
            return true;
        // Whole or not at all: a disk that fills keeps the file as it was (every
        // channel stored before), where a cut one lost them all.
        file = fisheyeFile();
        if (kvrec::writeWholeFile(file, text.data(), text.size()))
            return true;
        // Read straight after the failed write, before another call can change errno.
        error = errno;
        told = m_storeFailed;
        user = m_storeFailedUser;
    }
    // Told outside the mutex: the listener may ask the settings again.
    KvPlayTrace("fisheye attributes not stored in %s: %s", file.c_str(), std::strerror(error));
    if (told)
        told(file.c_str(), error, user);
    return false;
}

void global_config::set_store_failed_listener(StoreFailed listener, void *user)
{
    std::lock_guard<std::mutex> g(mutex);
    // Both are replaced under the mutex, so a failing store picks up a listener together with its
    // own user pointer.
    m_storeFailed = listener;
    m_storeFailedUser = user;
}

void global_config::reset_fisheye_cache()
{
    std::lock_guard<std::mutex> g(mutex);
    // Both maps have to go: a held record would answer before the file is looked at, and loaded
    // entries would keep it from being read.
    m_fisheye.clear();
    m_fisheyeDoc.clear();
}

} // namespace kvplay
