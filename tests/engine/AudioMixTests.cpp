// The mix the sound device plays, run offline through the same code: the shipped clips, decoded as
// for the device, mixed sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/AssetPath.h"
#include "support/RuntimeFixture.h"

using engine::detail::AudioMixer;
using engine::detail::MixClip;
using testing_support::RuntimeTest;

namespace {

constexpr int kRate = AudioMixer::kRate;
constexpr int kBlock = 512; // as the device asks for it

struct Start {
    int at; // sample
    const MixClip* clip;
    bool loop = false;
};

class AudioMixTest : public RuntimeTest {
protected:
    const MixClip* Clip(const char* file) { return Clip(mixer, file); }
    static const MixClip* Clip(AudioMixer& mixer, const char* file) {
        const MixClip* clip = mixer.ClipFor(engine::AssetPath(std::string("sounds/") + file));
        EXPECT_NE(clip, nullptr) << file;
        return clip;
    }

    std::vector<float> Run(const std::vector<Start>& starts, int samples) {
        return Run(mixer, starts, samples);
    }
    // Mixes `samples` samples in device-sized blocks, starting each voice at its sample.
    static std::vector<float> Run(AudioMixer& mixer, std::vector<Start> starts, int samples) {
        uint64_t id = 0;
        std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.at < b.at; });
        std::vector<float> out(static_cast<size_t>(samples));
        size_t next = 0;
        int done = 0;
        while (done < samples) {
            while (next < starts.size() && starts[next].at <= done) {
                EXPECT_GE(mixer.Start(++id, starts[next].clip, 1.0f, starts[next].loop), 0);
                next++;
            }
            int n = std::min(kBlock, samples - done);
            if (next < starts.size()) n = std::min(n, starts[next].at - done);
            mixer.Mix(out.data() + done, static_cast<size_t>(n));
            done += n;
        }
        return out;
    }

    // The plain sum of the same voices, as a mixer without headroom would give it.
    static std::vector<float> PlainSum(const std::vector<Start>& starts, int samples) {
        std::vector<float> sum(static_cast<size_t>(samples), 0.0f);
        for (const Start& s : starts) {
            const std::vector<float>& v = s.clip->samples;
            for (int i = s.at, k = 0; i < samples; i++, k++) {
                if (!s.loop && static_cast<size_t>(k) >= v.size()) break;
                sum[static_cast<size_t>(i)] += v[static_cast<size_t>(k) % v.size()];
            }
        }
        return sum;
    }

    // Samples that a 16-bit device would hold at full scale.
    static int FullScale(const std::vector<float>& mix) {
        return static_cast<int>(std::count_if(mix.begin(), mix.end(),
                                              [](float x) { return std::fabs(x) >= 32767.0f / 32768.0f; }));
    }

    AudioMixer mixer;
};

} // namespace

TEST_F(AudioMixTest, MusicAndOverlappingSoundsNeverReachFullScale) {
    struct Case {
        const char* what;
        int apart;                       // samples between one leaf sound and the next
        std::vector<const char*> others; // started with the first leaf
    };
    const Case cases[] = {
        {"eight leaves in one sample", 0, {}},
        {"eight leaves a frame apart", kRate / 60, {}},
        {"eight leaves 2 ms apart", kRate / 500, {}},
        {"a tap, eight leaves, the box done, the stage and the win at once",
         0,
         {"box_tap.wav", "box_done.wav", "stage.wav", "win.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioMixer fresh;
        const MixClip* music = Clip(fresh, "music.wav");
        const MixClip* leaf = Clip(fresh, "leaf.wav");
        ASSERT_TRUE(music && leaf);
        std::vector<Start> starts{{0, music, true}};
        const int from = kRate / 2; // the music is going
        for (int i = 0; i < 8; i++)
            starts.push_back({from + i * c.apart, leaf});
        for (const char* file : c.others)
            starts.push_back({from, Clip(fresh, file)});
        const int samples = 2 * kRate;
        // The case is one that a plain sum clips.
        EXPECT_GT(FullScale(PlainSum(starts, samples)), 0);
        EXPECT_EQ(FullScale(Run(fresh, starts, samples)), 0);
    }
}

TEST_F(AudioMixTest, OrdinaryPlayIsScaledByTheHeadroomAlone) {
    const MixClip* music = Clip("music.wav");
    const MixClip* leaf = Clip("leaf.wav");
    ASSERT_TRUE(music && leaf);
    // Music with one sound at a time: never limited, so each sample is the sum turned down by the
    // headroom, nothing more.
    const std::vector<Start> starts{{0, music, true}, {1000, leaf}, {kRate / 2, leaf}};
    const int samples = kRate;
    const std::vector<float> mix = Run(starts, samples);
    const std::vector<float> sum = PlainSum(starts, samples);
    float loudest = 0;
    for (int i = 0; i < samples; i++) {
        ASSERT_NEAR(mix[static_cast<size_t>(i)], AudioMixer::kHeadroom * sum[static_cast<size_t>(i)], 1e-5f)
            << i;
        loudest = std::max(loudest, std::fabs(mix[static_cast<size_t>(i)]));
    }
    EXPECT_GT(loudest, 0.5f); // and not quiet
}

TEST_F(AudioMixTest, APileIsTurnedDownForAMomentThenTheMusicComesBack) {
    const MixClip* music = Clip("music.wav");
    const MixClip* stage = Clip("stage.wav");
    const MixClip* win = Clip("win.wav");
    const MixClip* done = Clip("box_done.wav");
    ASSERT_TRUE(music && stage && win && done);
    const std::vector<Start> starts{{0, music, true}, {100, stage}, {100, win}, {100, done}};
    const int samples = 3 * kRate; // the win sound ends at 1.2 s
    const std::vector<float> mix = Run(starts, samples);
    const std::vector<float> sum = PlainSum(starts, samples);
    EXPECT_EQ(FullScale(mix), 0);
    // Half a second after the last sound the music is back at its level.
    for (int i = 2 * kRate; i < samples; i++)
        ASSERT_NEAR(mix[static_cast<size_t>(i)], AudioMixer::kHeadroom * sum[static_cast<size_t>(i)], 0.01f)
            << i;
}

TEST_F(AudioMixTest, AClipSoundsOnABoundedNumberOfVoicesTheNewestKept) {
    const MixClip* leaf = Clip("leaf.wav");
    const MixClip* tap = Clip("box_tap.wav");
    ASSERT_TRUE(leaf && tap);
    const int bound = AudioMixer::kVoicesPerClip;
    std::vector<int> slots;
    for (int i = 1; i <= bound + 2; i++)
        slots.push_back(mixer.Start(static_cast<uint64_t>(i), leaf, 1.0f, false));
    EXPECT_EQ(mixer.Start(100, tap, 1.0f, false) >= 0, true); // another clip has voices of its own
    EXPECT_EQ(mixer.voices(), bound + 1);
    // The two oldest lost their places: stopping them stops nothing.
    mixer.Stop(slots[0], 1);
    mixer.Stop(slots[1], 2);
    EXPECT_EQ(mixer.voices(), bound + 1);
    mixer.Stop(slots[2], 3);
    EXPECT_EQ(mixer.voices(), bound);

    // The voice that gives way fades out over a few milliseconds rather than being cut (a click).
    {
        AudioMixer m;
        const MixClip* l = Clip(m, "leaf.wav");
        const float g = 0.2f; // quiet enough that the limiter stays out of it
        for (int i = 1; i <= bound; i++)
            m.Start(static_cast<uint64_t>(i), l, g, false);
        const size_t at = 1000, fade = AudioMixer::kFadeSamples;
        std::vector<float> out(at + 2 * fade);
        m.Mix(out.data(), at);
        m.Start(99, l, g, false);
        m.Mix(out.data() + at, 2 * fade);
        const std::vector<float>& v = l->samples;
        for (size_t k = 0; k < 2 * fade; k++) {
            const float old = k < fade ? static_cast<float>(fade - k) / static_cast<float>(fade) : 0.0f;
            const float expected = AudioMixer::kHeadroom * g * (v[at + k] * (bound - 1 + old) + v[k]);
            ASSERT_NEAR(out[at + k], expected, 1e-5f) << k;
        }
        EXPECT_EQ(m.voices(), bound);
    }

    // One-shots end with their clip, a loop plays on; nothing starts without a clip.
    EXPECT_EQ(mixer.Start(200, nullptr, 1.0f, false), -1);
    EXPECT_GE(mixer.Start(201, tap, 1.0f, true), 0);
    std::vector<float> block(leaf->samples.size() + 1);
    mixer.Mix(block.data(), block.size());
    EXPECT_EQ(mixer.voices(), 1);
}
