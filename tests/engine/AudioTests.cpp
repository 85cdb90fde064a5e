/*
 * Tests sound sources through what they leave behind: the recorded audio events and whether a
 * source still plays after a number of frames. With no device open each accepted play is recorded
 * with its volume and frame, and most tests read that list. The device test opens SDL's dummy
 * driver and counts the mixer's voices instead. Expected frame numbers rest on steps of a sixtieth
 * of a second, so a clip of 0.5 s lasts 30 frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioState.h"
#include "engine/core/AssetPath.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;
using Kind = AudioEvent::Kind;

namespace {

// Short ways to a source on a new object, a clip from the sounds folder and the event list. The
// list comes back by reference, so each call sees what has been recorded since.
class AudioTest : public RuntimeTest {
protected:
    AudioSource* MakeSource(const char* name) { return Make(name)->AddComponent<AudioSource>(); }
    static AudioClipPtr Shipped(const char* file) { return AudioClip::Load(std::string("sounds/") + file); }
    const Events::Ring<AudioEvent>& recorded() const { return Audio::Recorded(); }
};

} // namespace

// The lengths tools/make_sounds.sh writes (sox's own figure for each file).
TEST_F(AudioTest, ShippedClipsLoadWithTheirLengths) {
    // The sample count is compared exactly and the seconds with a tolerance. The two agree through
    // the rate of 22050: 3087 samples of leaf make 0.14 s.
    struct Row {
        const char* file;
        const char* name;
        int64_t samples;
        double soxSeconds;
    };
    const Row rows[] = {
        {"button_click.wav", "button_click", 880, 0.039909},
        {"box_tap.wav", "box_tap", 1985, 0.090023},
        {"leaf.wav", "leaf", 3087, 0.140000},
        {"box_done.wav", "box_done", 7938, 0.360000},
        {"stage.wav", "stage", 13230, 0.600000},
        {"win.wav", "win", 26462, 1.200091},
        {"lose.wav", "lose", 22050, 1.000000},
        {"music.wav", "music", 176384, 7.999274},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        AudioClipPtr clip = Shipped(row.file);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name(), row.name);
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->samples(), row.samples);
        EXPECT_NEAR(clip->length(), row.soxSeconds, 0.001);
        // One file, one clip.
        EXPECT_EQ(AudioClip::Load(AssetPath(std::string("sounds/") + row.file)), clip);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(AudioTest, MissingOrDamagedFileGivesNoClipAndLogsOnce) {
    log.ExpectError("Audio: cannot read clip");
    // The process id in the folder name keeps test runs going on at the same time out of each
    // other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("kelo-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string damaged = (dir / "damaged.wav").string();
    const char raw[] = "RIFF\x10\0\0\0WAVEfmt garbage"; // a header cut short
    // The text holds zero bytes, so its length is taken from the array, less the closing zero.
    // Built from the pointer alone, the string would end after the fifth byte.
    const std::string bytes(raw, sizeof raw - 1);
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before Load reads it.
    std::ofstream(damaged, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    for (const std::string& path : {damaged, (dir / "missing.wav").string()}) {
        SCOPED_TRACE(path);
        // Cleared for each path, so the single error counted below belongs to this path alone,
        // though it is loaded twice.
        log.Clear();
        EXPECT_EQ(AudioClip::Load(path), nullptr);
        EXPECT_EQ(AudioClip::Load(path), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, path));
    }
    std::filesystem::remove_all(dir);
}

// Each one-shot is recorded at the source's volume times its own scale: 0.5 by 1, 0.5 and 2 gives
// 0.5, 0.25 and 1. A frame runs before each, which gives them the frames 1, 2 and 3.
TEST_F(AudioTest, OverlappingOneShotsAreEachRecordedAndKeepTheSourcePlaying) {
    AudioSource* source = MakeSource("Sounds");
    source->SetVolume(0.5f);
    AudioClipPtr tap = Shipped("box_tap.wav"), leaf = Shipped("leaf.wav"), done = Shipped("box_done.wav");
    Frames(1);
    source->PlayOneShot(tap, 1.0f);
    Frames(1);
    source->PlayOneShot(leaf, 0.5f);
    Frames(1);
    source->PlayOneShot(done, 2.0f); // a scale above 1 is kept, as a louder one-shot
    ASSERT_EQ(recorded().size(), 3u);
    const struct {
        const char* clip;
        float volume;
        int frame;
    } want[] = {{"box_tap", 0.5f, 1}, {"leaf", 0.25f, 2}, {"box_done", 1.0f, 3}};
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorded()[i].kind, Kind::OneShot);
        EXPECT_EQ(recorded()[i].clip, want[i].clip);
        EXPECT_EQ(recorded()[i].source, "Sounds");
        EXPECT_FLOAT_EQ(recorded()[i].volume, want[i].volume);
        EXPECT_EQ(recorded()[i].frame, want[i].frame);
        EXPECT_FALSE(recorded()[i].loop);
    }
    // The last one (0.36 s from 0.05 s) ends between frames 24 and 25; the earlier ones long before.
    Frames(21);
    // Frame 24 is 0.40 s and the last sound ends at 0.41 s; one more frame passes it.
    EXPECT_TRUE(source->isPlaying());
    Frames(1);
    EXPECT_FALSE(source->isPlaying());
}

// Each row plays the same clip as a one-shot and then as the main clip, so event 0 carries the
// scale and event 1 does not. In the row 0.8, 0.5, 1 the one-shot is heard at 0.4 and the main
// clip at 0.8.
TEST_F(AudioTest, HeardVolumeIsSourceTimesScaleTimesListener) {
    struct Row {
        float source, scale, listener, heard;
    };
    const Row rows[] = {
        {1.0f, 1.0f, 1.0f, 1.0f},  {0.5f, 1.0f, 0.5f, 0.25f}, {0.8f, 0.5f, 1.0f, 0.4f},
        {1.0f, 1.0f, 0.0f, 0.0f},  {1.5f, 1.0f, 1.0f, 1.0f},  // source volume is clamped to 0..1
        {0.5f, 1.0f, 2.0f, 0.5f},  {0.5f, 1.0f, -1.0f, 0.0f}, // so is the listener's
        {0.5f, -1.0f, 1.0f, 0.0f},                            // a negative scale is silence
    };
    AudioSource* source = MakeSource("S");
    source->SetClip(AudioClip::Create("tone", 0.2f));
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.source << " x " << row.scale << " x " << row.listener);
        // The source is shared by all rows, so the list is emptied to let the indices start at 0
        // again.
        Audio::ClearRecorded();
        source->SetVolume(row.source);
        AudioListener::SetVolume(row.listener);
        source->PlayOneShot(source->clip(), row.scale);
        source->Play();
        ASSERT_EQ(recorded().size(), 2u);
        EXPECT_FLOAT_EQ(recorded()[0].volume, row.heard);
        // The expected value is worked out from the row, with source and listener each clamped to
        // 0..1 before they are multiplied.
        EXPECT_NEAR(recorded()[1].volume,
                    std::min(std::max(row.source, 0.0f), 1.0f) * std::min(std::max(row.listener, 0.0f), 1.0f),
                    1e-6);
    }
}

// The frames are 30 divided by the size of the pitch: 15 at 2 and 60 at 0.5. A pitch of -1 lasts
// as long as 1, and at 0 the clip never comes to its end.
TEST_F(AudioTest, APlayLastsTheClipLengthOverThePitchOfGameTime) {
    struct Row {
        float pitch;
        int stopsAtFrame; // -1: still playing after 200 frames
    };
    const Row rows[] = {{1.0f, 30}, {2.0f, 15}, {0.5f, 60}, {-1.0f, 30}, {0.0f, -1}};
    AudioClipPtr half = AudioClip::Create("half", 0.5f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pitch);
        AudioSource* source = MakeSource("P");
        source->SetClip(half);
        source->SetPitch(row.pitch);
        source->Play();
        int stopped = -1;
        // Ends at the first frame that finds the source silent; after 200 frames without one,
        // stopped keeps its -1.
        for (int f = 1; f <= 200 && stopped < 0; f++) {
            Frames(1);
            if (!source->isPlaying()) stopped = f;
        }
        EXPECT_EQ(stopped, row.stopsAtFrame);
        source->Stop();
    }
}

TEST_F(AudioTest, LoopPlaysUntilStoppedAndPlayRestarts) {
    AudioSource* music = MakeSource("Music");
    music->SetClip(AudioClip::Create("track", 0.5f));
    music->SetLoop(true);
    music->Play();
    // Two seconds, four times the clip's length, so only the loop can explain that it still plays.
    Frames(120);
    EXPECT_TRUE(music->isPlaying());
    music->Stop();
    EXPECT_FALSE(music->isPlaying());

    music->SetLoop(false);
    music->Play();
    Frames(20);
    // Without a restart the clip would end 10 frames from here; the 29 frames that follow tell the
    // two apart.
    music->Play(); // from the start again: 0.5 s from here
    Frames(29);
    EXPECT_TRUE(music->isPlaying());
    Frames(1);
    EXPECT_FALSE(music->isPlaying());

    std::vector<Kind> kinds;
    for (const auto& e : recorded())
        kinds.push_back(e.kind);
    // The only Stop is the one asked for. Neither the restart nor the clip running out adds an
    // event.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play, Kind::Play}));
    EXPECT_TRUE(recorded()[0].loop);
    EXPECT_EQ(recorded()[1].frame, 120);
    EXPECT_EQ(recorded()[3].frame, 140);
}

TEST_F(AudioTest, ChangingTheClipStopsTheMainClipButNotOneShots) {
    AudioSource* s = MakeSource("S");
    s->SetClip(AudioClip::Create("a", 1.0f));
    s->Play();
    // Setting another clip silences the one playing, but records no Stop: the two events counted
    // at the end are the first Play and the one-shot.
    s->SetClip(AudioClip::Create("b", 1.0f));
    EXPECT_FALSE(s->isPlaying());
    s->PlayOneShot(AudioClip::Create("c", 1.0f));
    s->SetClip(nullptr);
    EXPECT_TRUE(s->isPlaying());
    s->Play(); // no clip: nothing
    EXPECT_EQ(recorded().size(), 2u);
}

TEST_F(AudioTest, DisabledSourceDoesNotPlayAndDisablingStopsIt) {
    AudioSource* s = MakeSource("S");
    s->SetClip(AudioClip::Create("a", 1.0f));
    s->Play();
    // Unlike a change of clip, disabling a playing source does record a Stop.
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    ASSERT_EQ(recorded().size(), 2u);
    EXPECT_EQ(recorded()[1].kind, Kind::Stop);

    s->Play();
    s->PlayOneShot(s->clip());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(recorded().size(), 2u);
    // One warning for each of the two refused calls, Play and PlayOneShot.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);

    // An object that goes away stops its sounds.
    s->SetEnabled(true);
    s->PlayOneShot(s->clip());
    // From here on s must not be used, so the check after the frame reads only the recorded
    // events.
    runtime().Destroy(&s->gameObject());
    Frames(1);
    EXPECT_EQ(recorded().back().kind, Kind::Stop);
}

// Does without the fixture because it needs two runtimes in turn: the inner block ends the first,
// with its changed listener volume and its recorded sound, before the second is made.
TEST(AudioState, EachRuntimeStartsClean) {
    CaptureLog log;
    {
        Runtime first;
        AudioListener::SetVolume(0.25f);
        first.CreateObject("S")->AddComponent<AudioSource>()->PlayOneShot(AudioClip::Create("x", 1));
        EXPECT_EQ(Audio::Recorded().size(), 1u);
    }
    Runtime second;
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_TRUE(Audio::Recorded().empty());
    EXPECT_FALSE(Audio::deviceOpen());
}

// The device path, through SDL's dummy sound driver (never the machine's speakers). What starts
// while the device is still opening goes to the mix and is heard once it is open.
TEST_F(AudioTest, WithADeviceSoundsPlayOnItAndNothingIsRecorded) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The driver's name has to be in the environment by now. Opening does not wait for the device,
    // so the music below is started before WaitForDevice on purpose.
    Audio::OpenDevice();
    AudioSource* s = MakeSource("S");
    s->SetClip(Shipped("music.wav"));
    s->SetLoop(true);
    s->Play();
    // A machine that cannot open even the dummy driver skips the rest instead of failing.
    if (!Audio::WaitForDevice()) GTEST_SKIP() << "no sound device, not even SDL's dummy one";
    ASSERT_NE(detail::Audio().mixer, nullptr);
    EXPECT_EQ(detail::Audio().mixer->voices(), 1); // the music, started before the device was there
    // Asks for far more voices than one clip may have; the looping music must survive it.
    for (int i = 0; i < 40; i++)
        s->PlayOneShot(Shipped("box_tap.wav"));        // more than one clip's voices
    s->PlayOneShot(AudioClip::Create("silent", 0.1f)); // nothing to hear, still timed
    AudioListener::SetVolume(0.5f);
    s->SetVolume(0.5f);
    Frames(10);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(recorded().empty());
    // Stop ends the loop and the one-shots together, so no voice is left in the mix.
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(detail::Audio().mixer->voices(), 0);

    // Closing leaves the device open for the process; opening again takes it back at once.
    Audio::CloseDevice();
    EXPECT_FALSE(Audio::deviceOpen());
    // With the device closed, plays are recorded again. The volume is the source's 0.5 times the
    // listener's 0.5, both set while the device was open.
    s->Play();
    ASSERT_EQ(recorded().size(), 1u);
    EXPECT_FLOAT_EQ(recorded()[0].volume, 0.25f);
    // No wait this time: the device has to count as open as soon as the call returns.
    Audio::OpenDevice();
    EXPECT_TRUE(Audio::deviceOpen());
    Audio::CloseDevice();
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}
