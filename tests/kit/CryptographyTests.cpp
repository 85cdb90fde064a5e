#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Scripts/General/Save/Runtime/Cryptography.h"
#include "engine/core/Log.h"
#include "support/SheetServiceFixture.h"

using engine::LogLevel;

namespace {

// PLACEHOLDER KEY FOR TESTS ONLY: not the key of any build.
constexpr const char* kTestKey = "TEST-ONLY-placeholder";

class CryptographyTest : public ::testing::Test {
protected:
    CryptographyTest() {
        env.Set("KELO_CIPHER_KEY", kTestKey);
        env.Set("XDG_CONFIG_HOME", config.path().string());
    }
    testing_support::ScopedEnv env;
    testing_support::TempDir config;
    engine::CaptureLog log;
};

// Made with the openssl command line, key material from the placeholder key:
// clang-format off
//   K=$(printf '%s' 'TEST-ONLY-placeholder' | openssl md5 -r | cut -c1-32)
//     (c7c1be805ae052d07531984070fcba0e)
//   printf '%s' 'Hello, Kelo! ü' | openssl enc -des-ede-cbc -K $K -iv ${K:0:16} -base64 -A
//   printf '' | openssl enc -des-ede-cbc -K $K -iv ${K:0:16} -base64 -A
//   printf '%s' '<?xml version="1.0" encoding="utf-8"?><Value type="Int32">5</Value>' |
//       openssl enc -des-ede-cbc -K $K -iv ${K:0:16} -base64 -A
// clang-format on
TEST_F(CryptographyTest, MatchesTheOpensslCommandLine) {
    const Cryptography c;
    EXPECT_EQ(c.Key(), kTestKey);
    EXPECT_EQ(c.DecryptString("LPIcQSVlDng5HAP01X9lPA=="), "Hello, Kelo! ü");
    EXPECT_EQ(c.DecryptString("/78Le2pfzvM="), "");
    // Enciphering gives what openssl gives for the same XML document.
    ASSERT_EQ(KeloSave::ValueToXml(5),
              R"(<?xml version="1.0" encoding="utf-8"?><Value type="Int32">5</Value>)");
    EXPECT_EQ(
        c.Encrypt(5),
        "Qp0l/DcoACnT9zbMANu2D0EijCUu2avImzsBIpYeiG8/+1BFN7YYn1RcTyxWbofOt9URD+b5FDNLchWV4X0oHuvYm+wkDBRb");
    // The other way, through the only enciphering entry: the XML document of a text.
    const std::string cipher = c.Encrypt(std::string("Hello, Kelo! ü"));
    EXPECT_EQ(c.Decrypt<std::string>(cipher), "Hello, Kelo! ü");
    EXPECT_EQ(c.Encrypt(std::string("Hello, Kelo! ü")), cipher) << "deterministic";
    EXPECT_TRUE(log.entries.empty());
}

// Deciphered bytes that are no UTF-8 come back as a UTF-8 decoder reads them: one U+FFFD for each
// maximal part of an ill-formed sequence. Cipher texts made as above, e.g.
//   printf 'a\x80b' | openssl enc -des-ede-cbc -K $K -iv ${K:0:16} -base64 -A
TEST_F(CryptographyTest, DecipheredBytesAreDecodedAsUtf8) {
    const Cryptography c;
    const struct {
        const char* cipher;
        const char* plain; // the bytes enciphered
        std::string text;  // what DecryptString gives
    } rows[] = {
        {"U8Xt9NtLBN8=", "a\\x80b (a lone continuation byte)", "a\uFFFDb"},
        {"opVc9JhQF/g=", "a\\xc3 (a sequence cut at the end)", "a\uFFFD"},
        {"HZ2TcX/WzlA=", "a\\xe2\\x82 (a three-byte sequence cut after two)", "a\uFFFD"},
        {"UTdnF2wxd8k=", "\\xf0\\x9f\\x98 (a four-byte sequence cut after three)", "\uFFFD"},
        {"atsVadlI09Y=", "\\xc0\\xaf (an overlong '/')", "\uFFFD\uFFFD"},
        {"odLl7AGNYws=", "\\xe0\\x80\\xaf (an overlong '/' in three bytes)", "\uFFFD\uFFFD\uFFFD"},
        {"FDHdGJliq5s=", "\\xed\\xa0\\x80 (the surrogate U+D800)", "\uFFFD\uFFFD\uFFFD"},
        {"2/1kE4/x/V8=", "\\xf4\\x90\\x80\\x80 (U+110000)", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"jyeXaZu3luQ=", "\\xff\\xfeok (bytes that never start a sequence)", "\uFFFD\uFFFDok"},
        {"/KIegqMFAJQ=", "\\xe2\\x82\\xac\\xf0\\x9f\\x98\\x80 (valid: kept)", "\u20AC\U0001F600"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(c.DecryptString(row.cipher), row.text) << row.plain;
    // About one wrong key in 256 passes the padding check. Under "wrong-236" the text above
    // deciphers to 38 e5 66 a8 1c 8f 65 f1 38 9f 85 ac a8 8a 76 (openssl enc -d with its key).
    EXPECT_EQ(Cryptography("wrong-236").DecryptString("LPIcQSVlDng5HAP01X9lPA=="),
              "8\uFFFDf\uFFFD\x1c\uFFFDe\uFFFD8\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDv");
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(CryptographyTest, CipherTextLengthsFollowTheBlockSize) {
    // Plain length of the XML document n -> 8 * (n / 8 + 1) cipher bytes -> 4 * ceil(bytes / 3) characters.
    const Cryptography c("k");
    for (const std::string& text : {std::string(), std::string(7, 'x'), std::string(8, 'x'),
                                    std::string(16, 'y'), std::string("ü€𝄞")}) {
        const std::string xml = KeloSave::ValueToXml(text);
        const size_t bytes = 8 * (xml.size() / 8 + 1);
        const std::string cipher = c.Encrypt(text);
        EXPECT_EQ(cipher.size(), 4 * ((bytes + 2) / 3)) << text;
        EXPECT_EQ(c.DecryptString(cipher), xml);
        EXPECT_EQ(c.Decrypt<std::string>(cipher), text);
    }
}

TEST_F(CryptographyTest, KeysDifferingOnlyInNonAsciiCharactersAtTheSamePlacesAreOne) {
    const std::string viaFirst = Cryptography("päss").Encrypt(5);
    EXPECT_EQ(Cryptography("pöss").Encrypt(5), viaFirst);
    EXPECT_EQ(Cryptography("p?ss").Encrypt(5), viaFirst);
    EXPECT_NE(Cryptography("pass").Encrypt(5), viaFirst);
    // A character beyond the basic plane is one character too, so one question mark.
    EXPECT_EQ(Cryptography("a𝄞").Encrypt(5), Cryptography("aé").Encrypt(5));
    EXPECT_EQ(Cryptography("a𝄞").Encrypt(5), Cryptography("a?").Encrypt(5));
    EXPECT_NE(Cryptography("a𝄞").Encrypt(5), Cryptography("a??").Encrypt(5));
    EXPECT_EQ(Cryptography("").Decrypt<int>(Cryptography("").Encrypt(5)), 5);
}

TEST_F(CryptographyTest, WrongKeyOrBadTextFails) {
    const std::string cipher = Cryptography("right").Encrypt(1234);
    const Cryptography wrong("wrong");
    EXPECT_EQ(wrong.DecryptString(cipher), "");
    EXPECT_EQ(wrong.Decrypt<int>(cipher), 0);
    EXPECT_THROW(wrong.DecryptString("not base64!"), Cryptography::FormatError);
    EXPECT_THROW(wrong.DecryptString("QUJD="), Cryptography::FormatError);
    EXPECT_EQ(wrong.Decrypt<int>("not base64!"), 0);
    // Deciphered under the right key but read as another type: the reader would quote the text.
    const Cryptography right("right");
    const std::string texts = right.Encrypt(std::vector<std::string>{"1234 hunter2"});
    EXPECT_EQ(right.Decrypt<std::vector<int>>(texts), std::vector<int>{});
    const auto errors = log.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 3u);
    for (const auto& line : errors) {
        EXPECT_EQ(line.rfind("Error while decrypting: Read ERRORS-file.\n", 0), 0u);
        EXPECT_EQ(line.find("wrong"), std::string::npos) << "no key in a log line";
        EXPECT_EQ(line.find("1234"), std::string::npos) << "no plain text in a log line";
    }
}

TEST_F(CryptographyTest, MissingValueLogsTheEncryptMessage) {
    const Cryptography c;
    EXPECT_EQ(c.Encrypt(std::optional<int>()), "");
    const int* none = nullptr;
    EXPECT_EQ(c.Encrypt(none), "");
    const int seven = 7;
    EXPECT_EQ(c.Decrypt<int>(c.Encrypt(&seven)), 7);
    // A C text is enciphered whole, as a text; a null one is missing.
    const char* text = "seven";
    EXPECT_EQ(c.Decrypt<std::string>(c.Encrypt(text)), "seven");
    EXPECT_EQ(c.Encrypt("seven"), c.Encrypt(std::string("seven")));
    EXPECT_EQ(c.Encrypt(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(log.Lines(LogLevel::Error)[0].rfind("Error while encrypting: Read ERRORS-file.\n", 0), 0u);
}

TEST_F(CryptographyTest, DefaultKeyComesFromTheEnvironmentThenTheUserFile) {
    env.Set("KELO_CIPHER_KEY", std::nullopt);
    EXPECT_EQ(Cryptography::DEFAULT_KEY(), std::nullopt);
    {
        const Cryptography none;
        EXPECT_EQ(none.Encrypt(1), "");
        EXPECT_EQ(none.Decrypt<int>(Cryptography("x").Encrypt(1)), 0);
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no default key is set"));

    std::filesystem::create_directories(config.path() / "kelo");
    std::ofstream(config.path() / "kelo" / "cipher-key") << "from-file\nsecond line\n";
    EXPECT_EQ(Cryptography::DEFAULT_KEY(), "from-file");
    EXPECT_EQ(Cryptography().Key(), "from-file");
    env.Set("KELO_CIPHER_KEY", "from-env");
    EXPECT_EQ(Cryptography().Key(), "from-env");
    for (const auto& e : log.entries)
        EXPECT_EQ(e.text.find("from-"), std::string::npos);
}

} // namespace
