/*
 * Turns text into Base64 cipher text and back, under a key taken from the caller, the environment
 * or a user file. Enciphering goes from EncryptString through Transform to the Base64 encoder;
 * deciphering checks and decodes the Base64 text first, then runs the same Transform the other
 * way. Transform reports failure as an empty vector, which EncryptString turns into an exception
 * and DecryptString passes on as an empty text. The key is settled at construction and is an
 * instance's only state.
 */
#include "Scripts/General/Save/Runtime/Cryptography.h"

#include <cstdlib>
#include <memory>
#include <openssl/evp.h>

#include "engine/core/Files.h"
#include "engine/core/Text.h"

// Key() returns a reference, so the no-key case needs an object that outlives the call.
const std::string Cryptography::kNoKey;

namespace {

// The key text as 7-bit ASCII: each character outside it becomes one '?', also one beyond the basic
// plane (the encoder replaces a surrogate pair as a whole); so does each byte of a broken sequence.
std::string AsciiKey(std::string_view key) {
    std::string out;
    for (size_t i = 0; i < key.size();) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            i++;
            continue;
        }
        // The lead byte gives the sequence length; a stray continuation byte gives 0 and is
        // replaced alone. The bytes E2 82 AC give 3 and become one '?', while E2 82 at the end of
        // the key is cut short and becomes two.
        const size_t len = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        bool whole = len != 0 && i + len <= key.size();
        for (size_t k = 1; whole && k < len; k++)
            whole = (static_cast<unsigned char>(key[i + k]) & 0xC0) == 0x80;
        out += '?';
        i += whole ? len : 1;
    }
    return out;
}

// Padding may stand only at the end: "QQ==" passes, "Q=Q=" fails at the second Q. Line breaks and
// spaces are refused as well, and the empty text passes.
bool IsBase64(std::string_view s) {
    if (s.size() % 4 != 0) return false;
    size_t pad = 0;
    for (size_t i = 0; i < s.size(); i++) {
        const char c = s[i];
        if (c == '=') {
            pad++;
            continue;
        }
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '+' || c == '/';
        if (!alpha || pad) return false;
    }
    return pad <= 2;
}

std::string ReadKeyFile() {
    const std::string path = engine::UserConfigPath(Cryptography::kKeyFile);
    if (path.empty()) return {};
    // A key is one short line; anything much longer is not a key file.
    constexpr size_t kMaxKeyFileBytes = 64 << 10;
    const engine::FileRead file = engine::ReadWholeFile(path, kMaxKeyFileBytes);
    if (!file) {
        if (!file.missing)
            engine::Log::Error("Cryptography: the key file " + path + " cannot be read (" + file.why +
                               "); it is not used");
        return {};
    }
    // Without a line break find gives npos and the whole text is the line. Only one trailing
    // carriage return is dropped; spaces stay part of the key.
    std::string line = file.text->substr(0, file.text->find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

} // namespace

std::optional<std::string> Cryptography::DEFAULT_KEY() {
    // The view is copied into a string because getenv needs a terminated name. A variable set to
    // nothing counts as unset and falls through to the file.
    if (const char* env = std::getenv(std::string(kKeyVariable).c_str()); env && env[0])
        return std::string(env);
    if (std::string fromFile = ReadKeyFile(); !fromFile.empty()) return fromFile;
    return std::nullopt;
}

Cryptography::Cryptography() : key_(DEFAULT_KEY()) {
    if (!key_)
        engine::Log::Error("Cryptography: no default key is set (environment variable KELO_CIPHER_KEY or the "
                           "user file kelo/cipher-key); enciphering with the default key fails");
}

std::string Cryptography::EncryptString(const std::string& toEncrypt) const {
    if (!key_) throw std::runtime_error("no key is set");
    const std::vector<unsigned char> plain(toEncrypt.begin(), toEncrypt.end());
    const std::vector<unsigned char> cipher = Encrypt(plain, *key_);
    // Padding makes even an empty text encipher to 8 bytes, so an empty result can only mean
    // failure.
    if (cipher.empty()) throw std::runtime_error("enciphering failed");
    // Four characters for every started group of three bytes: 8 cipher bytes give 12 characters.
    std::string out(4 * ((cipher.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), cipher.data(),
                                  static_cast<int>(cipher.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string Cryptography::DecryptString(const std::string& toDecrypt) const {
    // Checked before the key, so malformed text throws even on an instance without one.
    if (!IsBase64(toDecrypt)) throw FormatError("The input is not a valid Base-64 string.");
    std::vector<unsigned char> bytes(toDecrypt.size() / 4 * 3 + 1);
    const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(toDecrypt.data()),
                                  static_cast<int>(toDecrypt.size()));
    if (n < 0) throw FormatError("The input is not a valid Base-64 string.");
    // The block decoder counts the padding as zero bytes.
    size_t size = static_cast<size_t>(n);
    // For 8 cipher bytes the 12 characters decode to 9, and the single '=' brings the size back to
    // 8.
    for (size_t i = toDecrypt.size(); i > 0 && toDecrypt[i - 1] == '='; i--)
        size--;
    bytes.resize(size);
    if (!key_) return {};
    const std::vector<unsigned char> plain = Decrypt(bytes, *key_);
    // A wrong key now and then passes the padding check and leaves bytes that are no UTF-8.
    return engine::text::ValidUtf8(
        std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
}

std::vector<unsigned char> Cryptography::Encrypt(const std::vector<unsigned char>& input,
                                                 const std::string& key) {
    return Transform(input, key, true);
}

// An empty result is ambiguous here: deciphering failed, or the plain text was itself empty.
std::vector<unsigned char> Cryptography::Decrypt(const std::vector<unsigned char>& input,
                                                 const std::string& key) {
    return Transform(input, key, false);
}

std::vector<unsigned char> Cryptography::Transform(const std::vector<unsigned char>& input,
                                                   const std::string& key, bool encipher) {
    const std::string ascii = AsciiKey(key);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLen = 0;
    if (EVP_Digest(ascii.data(), ascii.size(), digest, &digestLen, EVP_md5(), nullptr) != 1 ||
        digestLen != 16)
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    // Two-key Triple DES: the 16 digest bytes are K1 K2, and K1 again is the third key.
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_des_ede_cbc(), nullptr, digest, digest, encipher ? 1 : 0) != 1)
        return {};
    // Enciphering adds 1 to 8 bytes of padding, so one extra block is enough: 5 bytes become 8,
    // and 8 become 16.
    std::vector<unsigned char> out(input.size() + 8);
    int written = 0, last = 0;
    // When deciphering, the update call holds back the last block and the final call checks and
    // strips its padding. Damaged data or another key usually fails there, and the part already
    // written is discarded.
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) !=
            1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1)
        return {};
    out.resize(static_cast<size_t>(written + last));
    return out;
}
