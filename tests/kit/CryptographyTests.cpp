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
//   K=$(printf '%s' 'TEST-ONLY-placeholder' | openssl md5 -r | cut -c1-32)   #
//   c7c1be805ae052d07531984070fcba0e printf '%s' 'Hello, Kelo! ü' | openssl enc -des-ede-cbc -K $K -iv
//   ${K:0:16} -base64 -A printf '' | openssl enc -des-ede-cbc -K $K -iv ${K:0:16} -base64 -A
TEST_F(CryptographyTest, MatchesTheOpensslCommandLine) {
    const Cryptography c;
    EXPECT_EQ(c.Key(), kTestKey);
    EXPECT_EQ(c.DecryptString("LPIcQSVlDng5HAP01X9lPA=="), "Hello, Kelo! ü");
    EXPECT_EQ(c.DecryptString("/78Le2pfzvM="), "");
    // The other way, through the only enciphering entry: the XML document of a text.
    const std::string cipher = c.Encrypt(std::string("Hello, Kelo! ü"));
    EXPECT_EQ(c.Decrypt<std::string>(cipher), "Hello, Kelo! ü");
    EXPECT_EQ(c.Encrypt(std::string("Hello, Kelo! ü")), cipher) << "deterministic";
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
    // A character beyond the basic plane is two UTF-16 units, so two question marks.
    EXPECT_EQ(Cryptography("a𝄞").Encrypt(5), Cryptography("a??").Encrypt(5));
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
    const auto errors = log.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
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
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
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
