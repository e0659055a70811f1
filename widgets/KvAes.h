#pragma once
#include <QByteArray>
#include <QString>

// AES-128 block cipher (FIPS-197) used block by block, as the stored-password
// encoding needs it: no IV, no chaining, no padding of its own.
class AES {
public:
    explicit AES(unsigned char *key);
    unsigned char *Cipher(unsigned char *input);
    unsigned char *InvCipher(unsigned char *input);
    // Blocks at offsets 0, 16, ... below length; length 0 means strlen + 1.
    // The buffer must hold length rounded up to a multiple of 16.
    void *Cipher(void *input, int length = 0);
    // Blocks at offsets 0, 16, ... below length; 0 does nothing.
    void *InvCipher(void *input, int length);

private:
    void KeyExpansion(unsigned char *key, unsigned char w[][4][4]);
    unsigned char FFmul(unsigned char a, unsigned char b);
    void SubBytes(unsigned char state[][4]);
    void ShiftRows(unsigned char state[][4]);
    void MixColumns(unsigned char state[][4]);
    void AddRoundKey(unsigned char state[][4], unsigned char k[][4]);
    void InvSubBytes(unsigned char state[][4]);
    void InvShiftRows(unsigned char state[][4]);
    void InvMixColumns(unsigned char state[][4]);

    unsigned char Sbox[256];
    unsigned char InvSbox[256];
    unsigned char w[11][4][4];
};

// The shared cipher of the process, made from the installation's key.
unsigned char *aes_endec(void *buffer, unsigned long length);
char *aes_dec(void *buffer, unsigned long length);

// Standard Base64 with a terminating zero byte; output must hold
// 4 * ceil(count / 3) + 1 bytes.
void base64_bits_to_64(unsigned char *out, const unsigned char *in, int count);
// Bytes written, or -1 for text it cannot decode.
int base64_64_to_bits(char *out, const char *in);

class Base64 {
public:
    static QByteArray Encode(const unsigned char *data, int count);
    // Tolerates blanks and line breaks; empty on a misplaced "=".
    static QByteArray Decode(const char *text, int length);
    static const QByteArray _base64_table;
};

namespace kv {
// Settings key of the stored-password key: 32 hexadecimal digits (16 bytes).
extern const char kStoredPasswordKeySetting[];
// The key used when the installation sets none.
QByteArray defaultStoredPasswordKey();
// The installation's key from the settings; the default when absent or not
// 16 bytes of hexadecimal text.
QByteArray storedPasswordKeyFromSettings();
// Makes the shared cipher. Call once at start-up before other threads run;
// without it the first use reads the key from the settings. A key that is
// not 16 bytes is refused (false) and changes nothing.
bool initStoredPasswordCipher(const QByteArray &key);

// The 44-character stored form of a password, or empty for an empty text or
// one of more than 32 UTF-8 bytes.
QString encodeStoredPassword(const QString &clear);
// The clear text of a stored form; empty for an empty or over-long text.
QString decodeStoredPassword(const QString &stored);
} // namespace kv
