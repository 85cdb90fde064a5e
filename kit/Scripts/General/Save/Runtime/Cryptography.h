#pragma once
// The kit's string cipher: a text, or a value by way of its XML document, enciphered with two-key
// Triple DES (CBC, PKCS#7) under a key text and written as standard Base64, and back.
//
// This is obfuscation, not protection: the initialisation vector is derived from the key (one text
// under one key always gives the same cipher text), MD5 and two-key Triple DES are long obsolete,
// and whoever runs the program can read the key. Do not use it to keep secrets.
//
// The text form is an interface with other programs and is kept exactly: the key text as 7-bit
// ASCII (any other character counts as '?'), D = MD5 of those bytes, the Triple DES key is D
// (bytes 0-7 are the first and third DES key, 8-15 the second), the initialisation vector is D's
// bytes 0-7; the plain text is UTF-8.
//
// The default key is a setting, never part of the program:
//   1. the environment variable KELO_CIPHER_KEY, when set and not empty, else
//   2. the first line of the user file $XDG_CONFIG_HOME/kelo/cipher-key (else ~/.config/kelo/cipher-key).
// Without either, an instance made with the default constructor has no key: it logs that once at
// construction and every enciphering and deciphering through it fails (empty text, T's default).
// Tests set KELO_CIPHER_KEY to a placeholder of their own. No key and no plain text ever enters a
// log line.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Scripts/General/Save/Runtime/KeloSave.h"
#include "engine/core/Log.h"

class Cryptography {
public:
    // A text handed to DecryptString that is not standard Base64.
    class FormatError : public std::invalid_argument {
    public:
        using std::invalid_argument::invalid_argument;
    };

    static constexpr std::string_view kKeyVariable = "KELO_CIPHER_KEY";
    static constexpr std::string_view kKeyFile = "kelo/cipher-key";
    static constexpr std::string_view kEncryptErrorText = "Error while encrypting: Read ERRORS-file.\n";
    static constexpr std::string_view kDecryptErrorText = "Error while decrypting: Read ERRORS-file.\n";

    // The configured default key, read afresh on every call; empty when none is set.
    static std::optional<std::string> DEFAULT_KEY();

    Cryptography();
    explicit Cryptography(std::string key) : key_(std::move(key)) {}

    // The key of this instance (empty when it was made without a configured default).
    const std::string& Key() const { return key_ ? *key_ : kNoKey; }

    // The Base64 cipher text of the value's XML document; the empty text on failure (a missing
    // value: an empty optional or a null pointer).
    template <class T> std::string Encrypt(const T& toEncrypt) const {
        try {
            return EncryptString(KeloSave::ValueToXml(Value(toEncrypt)));
        } catch (const std::exception& e) {
            engine::Log::Error(std::string(kEncryptErrorText) + e.what());
            return {};
        }
    }
    // A C text is a text, not a pointer to its first character; a null pointer is a missing value.
    std::string Encrypt(const char* toEncrypt) const {
        if (!toEncrypt) return Encrypt(static_cast<const std::string*>(nullptr));
        return Encrypt(std::string(toEncrypt));
    }
    // T's default on failure.
    template <class T> T Decrypt(const std::string& toDecrypt) const {
        try {
            const std::string plain = DecryptString(toDecrypt);
            try {
                return KeloSave::ValueFromXml<T>(plain);
            } catch (const std::exception&) {
                // The reader's own description may quote the deciphered text: it is not logged.
                if (plain.empty())
                    throw std::runtime_error("nothing was deciphered (another key, or damaged data)");
                throw std::runtime_error("the deciphered text is not a value of type " +
                                         std::string(KeloSaveXml::TypeName<T>()));
            }
        } catch (const std::exception& e) {
            engine::Log::Error(std::string(kDecryptErrorText) + e.what());
            return T{};
        }
    }
    // The plain text, decoded as UTF-8 (each invalid sequence becomes U+FFFD); the empty text when
    // deciphering fails (wrong key, damaged data). Throws FormatError when the text is not
    // standard Base64.
    std::string DecryptString(const std::string& toDecrypt) const;

private:
    static const std::string kNoKey;

    template <class T> static const auto& Value(const T& v) {
        if constexpr (requires {
                          v.has_value();
                          *v;
                      }) {
            if (!v.has_value()) throw std::invalid_argument("Value cannot be null.");
            return *v;
        } else if constexpr (std::is_pointer_v<T>) {
            if (!v) throw std::invalid_argument("Value cannot be null.");
            return *v;
        } else {
            return v;
        }
    }

    std::string EncryptString(const std::string& toEncrypt) const;
    static std::vector<unsigned char> Encrypt(const std::vector<unsigned char>& input,
                                              const std::string& key);
    static std::vector<unsigned char> Decrypt(const std::vector<unsigned char>& input,
                                              const std::string& key);
    static std::vector<unsigned char> Transform(const std::vector<unsigned char>& input,
                                                const std::string& key, bool encipher);

    std::optional<std::string> key_;
};
