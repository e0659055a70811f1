/*
 * Encrypts and decrypts 16-byte blocks with AES-128, converts to and from Base64, and combines the
 * two into the text form of stored passwords. One shared cipher object, made on first use from the
 * settings key or put in place by kv::initStoredPasswordCipher, serves aes_endec, aes_dec and the
 * password functions. Encoding takes UTF-8 bytes, pads them with zeros to 32, encrypts them in
 * place and writes Base64; decoding goes the other way. Replacing the shared cipher destroys the
 * previous object, so no other thread may be using it at that moment.
 */
#include "KvAes.h"

#include "KvAppSettingItem.h"

#include <QRegularExpression>
#include <QSettings>
#include <QtGlobal>
#include <cstring>
#include <memory>
#include <mutex>

namespace {
// The AES substitution table, indexed by the byte to be replaced. It must stay a permutation of 0
// to 255, because the constructor derives the decryption table by inverting it.
const unsigned char kSbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

// Round constants of the key schedule, one for each round key after the first: each is the double
// of the one before in the AES field, so 0x80 is followed by 0x1b.
const unsigned char kRcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};
const int kBlock = 16;
const int kStoredBytes = 32;     // a password is padded to two blocks
const int kStoredTextMax = 64;   // longest stored text that is decoded
} // namespace

// Reads exactly 16 bytes of key, and only during construction: the round keys are kept in w, so
// the caller may release the key afterwards.
AES::AES(unsigned char *key)
{
    std::memcpy(Sbox, kSbox, sizeof(Sbox));
    for (int i = 0; i < 256; ++i)
        InvSbox[kSbox[i]] = static_cast<unsigned char>(i);
    // Has to follow the copy into Sbox, which the key schedule reads.
    KeyExpansion(key, w);
}

// Encrypts one block in place and returns the same pointer.
unsigned char *AES::Cipher(unsigned char *input)
{
    unsigned char state[4][4];
    // The state is filled column by column, as AES lays it out: input[4] lands in row 0, column 1.
    // The copy back at the end uses the same mapping.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            state[r][c] = input[c * 4 + r];
    AddRoundKey(state, w[0]);
    for (int round = 1; round <= 10; ++round) {
        SubBytes(state);
        ShiftRows(state);
        // The tenth round has no column mixing; InvCipher relies on this by starting with the bare
        // round key 10.
        if (round != 10)
            MixColumns(state);
        AddRoundKey(state, w[round]);
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            input[c * 4 + r] = state[r][c];
    return input;
}

// Decrypts one block in place by undoing the steps of Cipher in reverse order, with the round keys
// taken from 10 down to 0.
unsigned char *AES::InvCipher(unsigned char *input)
{
    unsigned char state[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            state[r][c] = input[c * 4 + r];
    AddRoundKey(state, w[10]);
    for (int round = 9; round >= 0; --round) {
        InvShiftRows(state);
        InvSubBytes(state);
        AddRoundKey(state, w[round]);
        // Round key 0 was added before any mixing took place, so there is none to undo after it.
        if (round)
            InvMixColumns(state);
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            input[c * 4 + r] = state[r][c];
    return input;
}

// Encrypts in place, block by block. Length 0 means a zero-terminated text, whose terminator is
// encrypted too. A partial last block is processed whole, so the buffer must extend to the next
// multiple of 16: length 17 touches 32 bytes.
void *AES::Cipher(void *input, int length)
{
    unsigned char *in = static_cast<unsigned char *>(input);
    if (length == 0)
        length = int(std::strlen(static_cast<const char *>(input))) + 1;
    for (int i = 0; i < length; i += kBlock)
        Cipher(in + i);
    return input;
}

// Here length 0 leaves the buffer untouched, as encrypted bytes have no terminator to measure by.
// Otherwise the buffer needs the same rounding up to 16 bytes as for encryption.
void *AES::InvCipher(void *input, int length)
{
    unsigned char *in = static_cast<unsigned char *>(input);
    for (int i = 0; i < length; i += kBlock)
        InvCipher(in + i);
    return input;
}

// Derives the eleven round keys, indexed by round, row and column. Each column is the one at the
// same place in the previous round key, XORed with the column just before it.
void AES::KeyExpansion(unsigned char *key, unsigned char wk[][4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            wk[0][r][c] = key[r + c * 4];
    for (int i = 1; i <= 10; ++i) {
        for (int j = 0; j < 4; ++j) {
            unsigned char t[4];
            for (int r = 0; r < 4; ++r)
                t[r] = j ? wk[i][r][j - 1] : wk[i - 1][r][3];
            // The first column of a round key is also rotated by one row, substituted and given
            // the round constant. The old t[0] is saved because the loop overwrites it before the
            // last row needs it.
            if (j == 0) {
                const unsigned char temp = t[0];
                for (int r = 0; r < 3; ++r)
                    t[r] = Sbox[t[(r + 1) % 4]];
                t[3] = Sbox[temp];
                t[0] ^= kRcon[i - 1];
            }
            for (int r = 0; r < 4; ++r)
                wk[i][r][j] = wk[i - 1][r][j] ^ t[r];
        }
    }
}

// Multiplies in the AES field by adding up doublings of b. Only the low four bits of a count,
// which covers the factors used here, up to 0x0e. For a = 0x03 and b = 0x80 the doubling gives
// 0x1b, and 0x80 ^ 0x1b is 0x9b.
unsigned char AES::FFmul(unsigned char a, unsigned char b)
{
    unsigned char bw[4];
    unsigned char res = 0;
    bw[0] = b;
    for (int i = 1; i < 4; ++i) {
        bw[i] = static_cast<unsigned char>(bw[i - 1] << 1);
        if (bw[i - 1] & 0x80)
            bw[i] ^= 0x1b;
    }
    for (int i = 0; i < 4; ++i)
        if ((a >> i) & 0x01)
            res ^= bw[i];
    return res;
}

void AES::SubBytes(unsigned char state[][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            state[r][c] = Sbox[state[r][c]];
}

// Rotates row r left by r places; row 0 stays as it is. InvShiftRows rotates right by the same
// amounts.
void AES::ShiftRows(unsigned char state[][4])
{
    unsigned char t[4];
    for (int r = 1; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            t[c] = state[r][(c + r) % 4];
        for (int c = 0; c < 4; ++c)
            state[r][c] = t[c];
    }
}

void AES::MixColumns(unsigned char state[][4])
{
    unsigned char t[4];
    for (int c = 0; c < 4; ++c) {
        // Every new byte depends on all four old ones, so the column is copied before it is
        // overwritten.
        for (int r = 0; r < 4; ++r)
            t[r] = state[r][c];
        for (int r = 0; r < 4; ++r)
            state[r][c] = FFmul(0x02, t[r]) ^ FFmul(0x03, t[(r + 1) % 4]) ^ t[(r + 2) % 4] ^ t[(r + 3) % 4];
    }
}

void AES::AddRoundKey(unsigned char state[][4], unsigned char k[][4])
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            state[r][c] ^= k[r][c];
}

void AES::InvSubBytes(unsigned char state[][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            state[r][c] = InvSbox[state[r][c]];
}

void AES::InvShiftRows(unsigned char state[][4])
{
    unsigned char t[4];
    for (int r = 1; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            t[(c + r) % 4] = state[r][c];
        for (int c = 0; c < 4; ++c)
            state[r][c] = t[c];
    }
}

// Multiplies each column by the inverse of the matrix in MixColumns, so the two sets of factors
// must match.
void AES::InvMixColumns(unsigned char state[][4])
{
    unsigned char t[4];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r)
            t[r] = state[r][c];
        for (int r = 0; r < 4; ++r)
            state[r][c] = FFmul(0x0e, t[r]) ^ FFmul(0x0b, t[(r + 1) % 4]) ^ FFmul(0x0d, t[(r + 2) % 4])
                          ^ FFmul(0x09, t[(r + 3) % 4]);
    }
}

// ---- shared cipher ------------------------------------------------------

namespace {
// A static inside a function is created at the first call, so the slot is ready even for code
// running during static initialisation.
std::unique_ptr<AES> &sharedSlot()
{
    static std::unique_ptr<AES> cipher;
    return cipher;
}
std::once_flag &sharedOnce()
{
    static std::once_flag once;
    return once;
}

AES &sharedCipher()
{
    std::call_once(sharedOnce(), [] {
        // A key installed by initStoredPasswordCipher may already be in the slot when this runs,
        // and must not be replaced by the one from the settings.
        if (!sharedSlot()) {
            QByteArray key = kv::storedPasswordKeyFromSettings();
            sharedSlot().reset(new AES(reinterpret_cast<unsigned char *>(key.data())));
        }
    });
    return *sharedSlot();
}

// Maps a character to its Base64 value, or to -1 outside the alphabet. "=" gives -1 as well, so
// the decoders test for padding themselves.
const signed char *reverseTable()
{
    static signed char table[128];
    static std::once_flag once;
    std::call_once(once, [] {
        std::memset(table, -1, sizeof(table));
        for (int i = 0; i < 64; ++i)
            table[int(Base64::_base64_table[i])] = static_cast<signed char>(i);
    });
    return table;
}

int alphabetValue(unsigned char ch)
{
    // Bytes from 128 up would index past the table.
    return ch < 128 ? reverseTable()[ch] : -1;
}
} // namespace

unsigned char *aes_endec(void *buffer, unsigned long length)
{
    return static_cast<unsigned char *>(sharedCipher().Cipher(buffer, static_cast<int>(length)));
}

char *aes_dec(void *buffer, unsigned long length)
{
    return static_cast<char *>(sharedCipher().InvCipher(buffer, static_cast<int>(length)));
}

// ---- Base64 -------------------------------------------------------------

const QByteArray Base64::_base64_table("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

// Writes Base64 and a terminating zero, so out needs 4 * ((count + 2) / 3) + 1 bytes. A count of
// zero or less writes just the terminator.
void base64_bits_to_64(unsigned char *out, const unsigned char *in, int count)
{
    const char *alpha = Base64::_base64_table.constData();
    int o = 0;
    int i = 0;
    for (; count > 0 && i + 3 <= count; i += 3) {
        out[o++] = alpha[in[i] >> 2];
        out[o++] = alpha[((in[i] & 0x03) << 4) | (in[i + 1] >> 4)];
        out[o++] = alpha[((in[i + 1] & 0x0f) << 2) | (in[i + 2] >> 6)];
        out[o++] = alpha[in[i + 2] & 0x3f];
    }
    const int rest = count > 0 ? count - i : 0;
    if (rest == 1) {
        out[o++] = alpha[in[i] >> 2];
        out[o++] = alpha[(in[i] & 0x03) << 4];
        out[o++] = '=';
        out[o++] = '=';
    } else if (rest == 2) {
        out[o++] = alpha[in[i] >> 2];
        out[o++] = alpha[((in[i] & 0x03) << 4) | (in[i + 1] >> 4)];
        out[o++] = alpha[(in[i + 1] & 0x0f) << 2];
        out[o++] = '=';
    }
    out[o] = 0;
}

// Strict decoder: returns the number of bytes written, or -1 at the first character that does not
// fit, with earlier groups already in out. It adds no terminator; out needs three bytes for every
// four characters. An empty text gives -1.
int base64_64_to_bits(char *out, const char *in)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(in);
    if (p[0] == '+' && p[1] == ' ')
        p += 2;
    if (*p == '\r')
        return 0;
    int count = 0;
    for (;;) {
        // Each character is checked before the next is read, so a text that ends within a group
        // stops at its zero and is not read beyond it.
        const int a = alphabetValue(p[0]);
        if (a < 0)
            return -1;
        const int b = alphabetValue(p[1]);
        if (b < 0)
            return -1;
        const bool thirdPad = p[2] == '=';
        const int c = thirdPad ? 0 : alphabetValue(p[2]);
        if (c < 0)
            return -1;
        const bool fourthPad = p[3] == '=';
        const int d = fourthPad ? 0 : alphabetValue(p[3]);
        if (d < 0)
            return -1;
        out[count] = static_cast<char>((a << 2) | (b >> 4));
        if (thirdPad) {
            count += 1;
        } else {
            out[count + 1] = static_cast<char>(((b & 0x0f) << 4) | (c >> 2));
            if (fourthPad) {
                count += 2;
            } else {
                out[count + 2] = static_cast<char>(((c & 0x03) << 6) | d);
                count += 3;
            }
        }
        p += 4;
        if (*p == 0 || *p == '\r' || fourthPad)
            return count;
    }
}

QByteArray Base64::Encode(const unsigned char *data, int count)
{
    if (count <= 0)
        return QByteArray();
    // One byte more than the text for the terminator base64_bits_to_64 writes, chopped off below:
    // 4 bytes of data take 9 here and return 8.
    QByteArray out(4 * ((count + 2) / 3) + 1, Qt::Uninitialized);
    base64_bits_to_64(reinterpret_cast<unsigned char *>(out.data()), data, count);
    out.chop(1);
    return out;
}

// Lenient decoder: skips characters outside the alphabet, such as line breaks, and stops at a zero
// or at length. Bytes are appended as soon as their bits are complete, so "QQ" without padding
// still gives "A".
QByteArray Base64::Decode(const char *text, int length)
{
    QByteArray out;
    int values[4];
    int n = 0;
    for (int i = 0; i < length && text[i] != 0; ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch == '=') {
            // One value then a single "=" cannot be Base64 of anything.
            const bool nextIsPad = i + 1 < length && text[i + 1] == '=';
            if (n == 1 && !nextIsPad)
                return QByteArray();
            if (nextIsPad)
                ++i;
            continue;
        }
        const int v = alphabetValue(ch);
        if (v < 0)
            continue;
        values[n++] = v;
        if (n == 2)
            out.append(static_cast<char>((values[0] << 2) | (values[1] >> 4)));
        else if (n == 3)
            out.append(static_cast<char>(((values[1] & 0x0f) << 4) | (values[2] >> 2)));
        else if (n == 4) {
            out.append(static_cast<char>(((values[2] & 0x03) << 6) | values[3]));
            n = 0;
        }
    }
    return out;
}

// ---- stored passwords ---------------------------------------------------

namespace kv {

const char kStoredPasswordKeySetting[] = "function-customize/StoredPasswordKey";

QByteArray defaultStoredPasswordKey()
{
    // The key installations used before it became a setting (also the
    // database tables' default), so that stored and exported passwords
    // written earlier stay readable.
    return QByteArray::fromHex("4b76537430726564507764214c756d69");
}

QByteArray storedPasswordKeyFromSettings()
{
    QSettings *s = KvAppSettingItemBase::settings();
    if (s) {
        const QString hex = s->value(QString::fromLatin1(kStoredPasswordKeySetting)).toString().trimmed();
        const QByteArray key = QByteArray::fromHex(hex.toLatin1());
        // QByteArray::fromHex skips characters that are not hexadecimal, so the size alone would
        // accept a text with stray ones between the digits. A missing or malformed setting falls
        // back to the default key.
        static const QRegularExpression hexOnly(QStringLiteral("^[0-9A-Fa-f]{32}$"));
        if (key.size() == kBlock && hexOnly.match(hex).hasMatch())
            return key;
    }
    return defaultStoredPasswordKey();
}

// Installs a cipher for a 16-byte key, also over one already in use; another size returns false
// and changes nothing. Texts encoded under a different key no longer decode to their passwords
// afterwards.
bool initStoredPasswordCipher(const QByteArray &key)
{
    if (key.size() != kBlock)
        return false;
    QByteArray copy = key;
    sharedSlot().reset(new AES(reinterpret_cast<unsigned char *>(copy.data())));
    // Uses up the once flag, so that a later sharedCipher call goes straight to the slot without
    // reading the settings.
    std::call_once(sharedOnce(), [] {});
    return true;
}

// Takes the text up to its first zero character, since zeros serve as padding. The limit is 32
// bytes of UTF-8, not 32 characters: 17 letters of two bytes each are refused. Refused and empty
// texts give a null QString.
QString encodeStoredPassword(const QString &clear)
{
    QByteArray bytes = clear.toUtf8();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (bytes.isEmpty() || bytes.size() > kStoredBytes)
        return QString();
    unsigned char buffer[kStoredBytes] = {};
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    aes_endec(buffer, kStoredBytes);
    // 32 bytes become 44 characters, plus the terminator.
    unsigned char text[4 * ((kStoredBytes + 2) / 3) + 1];
    base64_bits_to_64(text, buffer, kStoredBytes);
    return QString::fromLatin1(reinterpret_cast<const char *>(text));
}

QString decodeStoredPassword(const QString &stored)
{
    QByteArray bytes = stored.toUtf8();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // Keeps the decoded bytes within the buffer: 64 characters yield at most 48.
    if (bytes.isEmpty() || bytes.size() > kStoredTextMax)
        return QString();
    // Room for 64 characters of Base64 (48 bytes) and a zero after the 32.
    char buffer[kStoredTextMax + 1] = {};
    base64_64_to_bits(buffer, bytes.constData());
    aes_dec(buffer, kStoredBytes);
    // The password ends at the first padding zero. One that fills all 32 bytes ends at buffer[32],
    // which a 44-character text leaves at zero.
    return QString::fromUtf8(buffer, int(qstrnlen(buffer, sizeof(buffer))));
}

} // namespace kv
