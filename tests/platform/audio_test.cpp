/*
 * Tests sound from file bytes to playback. The first part builds WAV files in memory and checks
 * what the parser accepts, converts and refuses. The playback tests then drive sources frame by
 * frame in a headless world, at 60 frames per second, and compare positions, voice counts and the
 * record of started clips. The last tests write WAV files to a temporary content root and load
 * them by folder, by name and from a scene. Listener state, the backend and the content root are
 * shared across the process, so the tests and fixtures that change them put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/HeadlessAudioBackend.h"
#include "platform/audio/Wav.h"
#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// WAV is little-endian, so the low byte goes first, whatever the host's byte order. Bits above the
// lowest 16 are dropped.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF), Put16(b, v >> 16);
}
// A byte at a time: GCC 12 at -O2 takes a range insert into an empty vector for an overflow
// (-Wstringop-overflow), a false alarm.
void PutId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}
// The size field holds the real length without the pad byte that RIFF asks for after an odd body:
// three bytes are stored as size 3, then the bytes, then a zero.
void PutChunk(Bytes& b, const char* id, const Bytes& body) {
    PutId(b, id);
    Put32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}

// Describes one WAV file to build; the defaults give 16-bit mono PCM at 8000 Hz. The tests fill it
// with designated initializers, which must follow the order of declaration, so moving a field
// breaks them.
struct WavLayout {
    // Format tag: 1 is integer PCM and 3 is floating point.
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    Bytes data = {};
    bool extensible = false;
    Bytes before_fmt = {};  // an extra chunk ahead of the format chunk
    Bytes trailer = {};     // an extra chunk after the data
};

// Writes what the layout says without checking it, so the tests can also ask for files that must
// be refused, such as three channels or a rate of 0.
Bytes MakeWav(const WavLayout& s) {
    Bytes fmt;
    Put16(fmt, s.extensible ? 0xFFFE : s.tag);
    Put16(fmt, s.channels);
    Put32(fmt, s.rate);
    // Bytes per second, then bytes per frame: 16-bit stereo at 8000 Hz gives 32000 and 4.
    Put32(fmt, s.rate * s.channels * s.bits / 8);
    Put16(fmt, uint16_t(s.channels * s.bits / 8));
    Put16(fmt, s.bits);
    if (s.extensible) {
        // The extension is 22 bytes: 2 for the valid bits, 4 for the channel mask and 16 for the
        // sub-format identifier. The real format tag becomes the first two bytes of that
        // identifier, because the main tag field only says that the header is extensible.
        Put16(fmt, 22);
        Put16(fmt, s.bits);
        Put32(fmt, 0);
        Put16(fmt, s.tag);
        const unsigned char guid_tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), guid_tail, guid_tail + 14);
    }
    Bytes body;
    PutId(body, "WAVE");
    if (!s.before_fmt.empty()) PutChunk(body, "junk", s.before_fmt);
    PutChunk(body, "fmt ", fmt);
    PutChunk(body, "data", s.data);
    if (!s.trailer.empty()) PutChunk(body, "LIST", s.trailer);
    Bytes out;
    PutId(out, "RIFF");
    // The RIFF size counts the "WAVE" id and the chunks, but not the 8 bytes of "RIFF" and the
    // size itself.
    Put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Pcm16(std::initializer_list<int16_t> samples) {
    Bytes b;
    for (int16_t s : samples) Put16(b, uint16_t(s));
    return b;
}

Bytes Float32(std::initializer_list<float> samples) {
    Bytes b;
    for (float f : samples) {
        uint32_t raw;
        // Copies the bit pattern; a cast to an integer would convert the value instead.
        std::memcpy(&raw, &f, 4);
        Put32(b, raw);
    }
    return b;
}

TEST(Wav, DecodesEachSupportedFormatToSixteenBit) {
    struct Case {
        const char* what;
        WavLayout layout;
        int channels;
        std::vector<int16_t> samples;
    };
    // 8-bit samples become (v - 128) * 256, so 255 gives 127 * 256 = 32512. Floats are scaled by
    // 32767 and rounded, so 0.5 is 16383.5 and becomes 16384, while 4.0 is held at 32767. In the
    // partial-frame case three 16-bit values make one stereo frame, and the third value is
    // dropped.
    const Case cases[] = {
        {"8-bit is unsigned around 128", {.bits = 8, .data = {0, 128, 255}}, 1, {-32768, 0, 32512}},
        {"16-bit stereo", {.channels = 2, .data = Pcm16({1, -1, 32767, -32768})}, 2, {1, -1, 32767, -32768}},
        {"float clamps and drops NaN",
         {.tag = 3, .bits = 32, .data = Float32({1.0f, -1.0f, 0.5f, 4.0f, NAN})},
         1,
         {32767, -32767, 16384, 32767, 0}},
        {"extensible header", {.data = Pcm16({7, 8}), .extensible = true}, 1, {7, 8}},
        {"odd chunk before the format is skipped with its pad byte",
         {.data = Pcm16({5}), .before_fmt = {1, 2, 3}},
         1,
         {5}},
        {"a partial frame at the end is dropped", {.channels = 2, .data = Pcm16({1, 2, 3})}, 2, {1, 2}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto wav = Wav::Parse(MakeWav(c.layout), error);
        ASSERT_TRUE(wav) << c.what << ": " << error;
        EXPECT_EQ(wav->channels, c.channels) << c.what;
        EXPECT_EQ(wav->sample_rate, 8000) << c.what;
        EXPECT_EQ(wav->samples, c.samples) << c.what;
    }
}

TEST(Wav, RefusesMalformedFilesWithAReason) {
    Bytes good = MakeWav({.data = Pcm16({1, 2})});
    // Overwrites bytes in a copy of the good file, so each case differs from a valid file in one
    // place and the refusal can be put down to that change.
    auto patched = [&](size_t at, std::initializer_list<unsigned char> with) {
        Bytes b = good;
        std::copy(with.begin(), with.end(), b.begin() + long(at));
        return b;
    };
    // Offsets into the canonical layout: RIFF header 12, "fmt " header 8, fields from byte 20.
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    // In the good file the format size is at byte 16, the frame size at 32, the data id at 36 and
    // the data size at 40. Patched numbers are little-endian, so {15, 0, 0, 0} is a format size of
    // 15, one less than PCM needs, and {4, 0} claims 4-byte frames where 16-bit mono has 2.
    const Case cases[] = {
        {"empty", {}, "too short"},
        {"not RIFF", patched(0, {'R', 'I', 'F', 'X'}), "not a RIFF/WAVE"},
        {"not WAVE", patched(8, {'A', 'V', 'I', ' '}), "not a RIFF/WAVE"},
        {"no format chunk", patched(12, {'f', 'm', 'x', ' '}), "no format chunk"},
        {"no data chunk", patched(36, {'d', 'a', 't', 'x'}), "no data chunk"},
        {"format chunk too small", patched(16, {15, 0, 0, 0}), "format chunk is truncated"},
        {"format chunk larger than the file", patched(16, {0xFF, 0xFF, 0xFF, 0x7F}),
         "format chunk is truncated"},
        {"data larger than the file", patched(40, {0xFF, 0xFF, 0xFF, 0xFF}), "runs past the end"},
        {"24-bit", MakeWav({.bits = 24, .data = {0, 0, 0}}), "unsupported sample format"},
        {"compressed", MakeWav({.tag = 2, .data = Pcm16({1})}), "unsupported sample format"},
        {"three channels", MakeWav({.channels = 3, .data = Pcm16({1, 2, 3})}), "channel count"},
        {"no channels", MakeWav({.channels = 0, .data = Pcm16({1})}), "channel count"},
        {"rate 0", MakeWav({.rate = 0, .data = Pcm16({1})}), "sample rate"},
        {"frame size lies", patched(32, {4, 0}), "frame size"},
        {"no samples", MakeWav({.data = {}}), "no samples"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Wav::Parse(c.bytes, error)) << c.what;
        // The reason is matched as a part of the message, so the parser may add detail around it.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(Wav, TruncatedOrCorruptFilesNeverReadOutOfBounds) {
    // Each prefix is copied into a buffer of exactly its size, so ASan sees any read past it.
    Bytes full = MakeWav({.channels = 2, .data = Pcm16({1, 2, 3, 4, 5, 6}), .trailer = {'I', 'N', 'F', 'O'}});
    // The file is 68 bytes long: 44 of headers, 12 of samples and 12 of LIST chunk, so prefixes
    // from 56 bytes up must parse. Those prefixes still carry the RIFF size of the whole file, so
    // the parser must not insist that this size matches.
    const size_t data_end = full.size() - 12;  // the LIST chunk is 12 bytes
    for (size_t n = 0; n <= full.size(); ++n) {
        Bytes prefix(full.begin(), full.begin() + long(n));
        std::string error;
        auto wav = Wav::Parse(prefix, error);
        // Cutting into the metadata after the samples is harmless; cutting anything earlier is refused.
        EXPECT_EQ(bool(wav), n >= data_end) << n;
        EXPECT_TRUE(wav || !error.empty()) << n;
    }
    // The fixed seed gives the same 3000 inputs on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; ++i) {
        Bytes b = full;
        // Changes one to four bytes among the first 48, which are the headers and the first stereo
        // frame, where damage affects parsing most. The resize then cuts the file to a random
        // length from 0 up to its full size.
        for (int flips = 1 + int(rng() % 4); flips > 0; --flips) b[rng() % 48] = uint8_t(rng());
        b.resize(rng() % (b.size() + 1));
        std::string error;
        auto wav = Wav::Parse(b, error);
        // Damaged bytes may still form a valid file, so either outcome is accepted, as long as
        // success comes with samples.
        EXPECT_TRUE(!wav || !wav->samples.empty());
    }
}

// A mono clip of constant samples; only its name and length matter to the tests. At the default
// rate 0.05 seconds is 50 samples.
std::shared_ptr<const AudioClip> Tone(std::string name, double seconds, int rate = 1000) {
    return AudioClip::Create(std::move(name), 1, rate, std::vector<int16_t>(size_t(seconds * rate), 100));
}

// Playback state is global to the process; each test starts from a quiet listener and an empty record.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioListener::SetVolume(1);
        AudioListener::SetPause(false);
        sounds = Audio::StartedClipCount();
    }
    // Unpauses again here, so a test that ends while the listener is paused does not freeze the
    // sound of whatever runs next.
    void TearDown() override { AudioListener::SetPause(false); }
    World world;
    uint64_t sounds = 0;  // this test's place in the record of started clips
    AudioSource& NewSource(std::shared_ptr<const AudioClip> clip) {
        auto& source = GameObject::Create("speaker").AddComponent<AudioSource>();
        source.clip = Asset<AudioClip>(std::move(clip));
        return source;
    }
};

TEST_F(AudioTest, PlaybackEndsAfterTheClipLengthOverPitch) {
    struct Case {
        float pitch;
        int frames;  // at 60 frames per second, for a half-second clip
    };
    // Frames are 0.5 s * 60 / pitch. The loop stops one frame short to see the source still
    // playing: at pitch 2 that is 14 frames, or 14 / 60 * 2 = 0.467 s into the clip. One more
    // frame ends it and sets the position back to 0.
    for (Case c : {Case{1, 30}, Case{2, 15}, Case{0.5f, 60}}) {
        AudioSource& source = NewSource(Tone("half", 0.5));
        source.pitch = c.pitch;
        source.Play();
        world.RunFrames(c.frames - 1);
        EXPECT_TRUE(source.isPlaying()) << c.pitch;
        EXPECT_NEAR(source.time(), (c.frames - 1) / 60.0 * c.pitch, 1e-4) << c.pitch;
        world.RunFrame();
        EXPECT_FALSE(source.isPlaying()) << c.pitch;
        EXPECT_EQ(source.time(), 0) << c.pitch;
    }
}

TEST_F(AudioTest, LoopingPlaysOnUntilStopped) {
    AudioSource& source = NewSource(Tone("loop", 0.25));
    source.loop = true;
    source.Play();
    world.RunFrames(40);  // 0.667 s: the clip has wrapped twice
    EXPECT_TRUE(source.isPlaying());
    // The position wraps within the clip: 0.667 s less two lengths of 0.25 s leaves 0.167 s.
    EXPECT_NEAR(source.time(), 40 / 60.0 - 0.5, 1e-4);
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    // A further frame shows that looping does not bring a stopped source back.
    world.RunFrame();
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, RunsOnRealTimeThroughAPauseOfTheGameButHoldsForAListenerPause) {
    AudioSource& source = NewSource(Tone("music", 1.0));
    source.Play();
    // An advert stops the game (time scale 0) and mutes the listener: sound still runs, silently.
    Time::SetTimeScale(0);
    AudioListener::SetVolume(0);
    world.RunFrames(30);
    EXPECT_NEAR(source.time(), 0.5, 1e-4);
    // A listener pause holds the position but leaves isPlaying true, unlike pausing the source
    // itself. The 120 frames would otherwise run well past the end of the one-second clip.
    AudioListener::SetPause(true);
    world.RunFrames(120);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.5, 1e-4);
    AudioListener::SetPause(false);
    Time::SetTimeScale(1);
    // Half a second was left when the pause began, so these 30 frames finish the clip.
    world.RunFrames(30);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, PauseKeepsThePositionAndPlayRestarts) {
    AudioSource& source = NewSource(Tone("voice", 1.0));
    source.Play();
    world.RunFrames(12);
    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    // 100 frames are longer than the clip, so a position that moved during the pause would show.
    // After UnPause it is still 12 / 60 = 0.2 s.
    world.RunFrames(100);
    source.UnPause();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.2, 1e-4);
    source.Play();
    EXPECT_EQ(source.time(), 0);
}

TEST_F(AudioTest, OneShotsOverlapTheMainVoiceAndStopEndsAll) {
    // The cast to a reference throws if another backend is installed, which fails the test at
    // once. Counts are compared with the number of voices at the start rather than with zero.
    auto& backend = dynamic_cast<HeadlessAudioBackend&>(Audio::Backend());
    const size_t before = backend.VoiceCount();
    AudioSource& source = NewSource(Tone("main", 0.1));
    source.Play();
    source.PlayOneShot(Tone("long", 1.0), 0.5f);
    source.PlayOneShot(Tone("short", 0.05), 2.0f);
    EXPECT_EQ(backend.VoiceCount(), before + 3);
    world.RunFrames(12);  // the main voice and the short one-shot are done
    // isPlaying covers one-shots too, while time follows the main voice alone: the long one-shot
    // keeps the first true after the main clip has ended and gone back to 0.
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.time(), 0);
    EXPECT_EQ(backend.VoiceCount(), before + 1);
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(backend.VoiceCount(), before);
    // Reading moves the caller's place forward to the newest start, which is why the same call on
    // the next line finds nothing.
    EXPECT_EQ(Audio::StartedClipsSince(sounds), (std::vector<std::string>{"main", "long", "short"}));
    EXPECT_TRUE(Audio::StartedClipsSince(sounds).empty());
}

TEST_F(AudioTest, EachReaderOfTheStartedClipsKeepsItsOwnPlace) {
    AudioSource& source = NewSource(Tone("main", 0.1));
    // A second reader begins at the same place; the record itself is not changed by reading.
    uint64_t other = sounds;
    source.PlayOneShot(Tone("a", 0.01));
    EXPECT_EQ(Audio::StartedClipsSince(sounds), std::vector<std::string>{"a"});
    source.PlayOneShot(Tone("b", 0.01));
    EXPECT_EQ(Audio::StartedClipsSince(other), (std::vector<std::string>{"a", "b"})) << "the first read cleared it";
    EXPECT_EQ(Audio::StartedClipsSince(sounds), std::vector<std::string>{"b"});

    // A reader that falls behind by more than the record holds gets the latest starts, oldest first.
    auto tick = Tone("tick", 0.001);
    // Together with "last" this makes one start more than the record holds, so the oldest "tick"
    // is gone and the reader's place still moves up to the current count.
    for (size_t i = 0; i < Audio::MaxStartedRecord; ++i) source.PlayOneShot(tick);
    source.PlayOneShot(Tone("last", 0.01));
    std::vector<std::string> got = Audio::StartedClipsSince(other);
    ASSERT_EQ(got.size(), Audio::MaxStartedRecord);
    EXPECT_EQ(got.front(), "tick");
    EXPECT_EQ(got.back(), "last");
    EXPECT_EQ(other, Audio::StartedClipCount());
}

TEST_F(AudioTest, PlaysWhenEnabledAndStopsWhenDisabledOrDestroyed) {
    GameObject& holder = GameObject::Create("holder");
    holder.SetActive(false);
    auto& source = holder.AddComponent<AudioSource>();
    source.clip = Asset<AudioClip>(Tone("ambience", 5.0));
    {
        Log::Capture cap;
        // Play on an inactive object starts nothing and logs one warning. Activating the object
        // below starts the sound without another call to Play.
        source.Play();
        EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    }
    EXPECT_FALSE(source.isPlaying());
    holder.SetActive(true);
    EXPECT_TRUE(source.isPlaying());
    holder.SetActive(false);
    EXPECT_FALSE(source.isPlaying());
    holder.SetActive(true);
    const size_t live = Audio::LiveSourceCount();
    DestroyImmediate(&holder);
    EXPECT_EQ(Audio::LiveSourceCount(), live - 1);
    // Runs on after the source was destroyed while active, so an update that still reached it
    // would show here.
    world.RunFrames(2);
}

// Checks the order of calls a device backend can rely on.
class RecordingBackend : public AudioBackend {
public:
    // Owned by the test and not by the backend. It must outlive the backend, because Release still
    // writes to it.
    std::vector<std::string>* calls;
    explicit RecordingBackend(std::vector<std::string>* out) : calls(out) {}
    void BeginVoice(const AudioVoice& v) override { calls->push_back(Str("begin ", v.id, " t=", v.time)); }
    bool UpdateVoice(const AudioVoice& v) override {
        calls->push_back(Str("update ", v.id, " vol=", v.volume, v.paused ? " paused" : ""));
        // Returning false tells the audio system that the voice has finished.
        return v.time < 0.05;
    }
    void StopVoice(uint64_t id) override { calls->push_back(Str("stop ", id)); }
    void SetListener(float volume, bool paused) override {
        calls->push_back(Str("listener ", volume, paused ? " paused" : ""));
    }
    void Release() override { calls->push_back("release"); }
};

TEST_F(AudioTest, BackendHearsEachVoiceUntilItReportsItFinished) {
    AudioSource& source = NewSource(Tone("blip", 1.0));
    source.Play();
    world.RunFrames(1);
    std::vector<std::string> calls;
    // Swapping backends in the middle of playback hands the live voice to the new one, starting at
    // its current time of one frame, 1/60 s.
    Audio::SetBackend(std::make_unique<RecordingBackend>(&calls));
    source.mute = true;
    // A volume of 7 reaches the backend as 1, which is the second "listener 1" below.
    AudioListener::SetVolume(7);
    // The updates see 2/60 s and then 3/60 s = 0.05 s, where the recorder reports the end. The
    // third frame therefore sends no update, and no stop call follows a voice that the backend
    // ended itself.
    world.RunFrames(3);
    Audio::SetBackend(std::make_unique<HeadlessAudioBackend>());
    // The voice moves over where it was; mute reaches the backend as volume 0; the backend's "finished"
    // (at 0.05 s here, though the clip is longer) ends it.
    std::string id = calls.size() > 1 ? calls[1].substr(6, calls[1].find(' ', 6) - 6) : "?";
    const std::vector<std::string> expected = {
        "listener 1",
        Str("begin ", id, " t=", 1 / 60.0f),
        "listener 1",
        Str("update ", id, " vol=0"),
        Str("update ", id, " vol=0"),
        "release",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(source.isPlaying());
}

class AudioContent : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        saved_root = Content::Root();
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("vantrel_audio_" + std::to_string(::getpid()));
        fs::create_directories(dir / "sound");
        Content::SetRoot(dir.string());
    }
    void TearDown() override {
        // The root goes back before the folder is deleted, so content never points at a missing
        // directory.
        Content::SetRoot(saved_root);
        fs::remove_all(dir);
        AudioTest::TearDown();
    }
    void Write(const std::string& name, const Bytes& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anything loads it.
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    std::string saved_root;
    fs::path dir;
};

TEST_F(AudioContent, LoadsEveryUsableClipOfAFolderByName) {
    Write("sound/event.wav", MakeWav({.rate = 100, .data = Pcm16({1, 2, 3, 4})}));
    Write("sound/BtnDown.wav", MakeWav({.channels = 2, .rate = 100, .data = Pcm16({1, 2})}));
    Write("sound/broken.wav", Bytes{'R', 'I', 'F', 'F', 0, 0});
    Write("sound/readme.txt", Bytes{'h', 'i'});
    // The folder is never listed: only what its index names loads, and a name it lists without a file is an
    // error of its own.
    Write("sound/unlisted.wav", MakeWav({.rate = 100, .data = Pcm16({1, 2})}));
    // Mixes both line endings, a blank line, a file that is not a WAV, a missing file and a path
    // that leaves the folder. Only the two good WAV files may come out.
    const std::string index = "event.wav\r\nBtnDown.wav\nbroken.wav\nreadme.txt\n\ngone.wav\n../up.wav\n";
    Write("sound/index.txt", Bytes(index.begin(), index.end()));
    Log::Capture cap;
    auto clips = AudioClip::LoadAll("sound");
    ASSERT_EQ(clips.size(), 2u);
    // Clips are keyed by file name without the extension. Four samples at 100 Hz last 0.04 s.
    EXPECT_FLOAT_EQ(clips.at("event")->length(), 0.04f);
    EXPECT_EQ(clips.at("BtnDown")->channels(), 2);
    EXPECT_EQ(clips.at("event")->AssetName(), "event");
    // The two errors are the broken file and the listed file that does not exist.
    EXPECT_EQ(cap.Count(LogLevel::Error), 2);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(cap.Contains("sound/broken.wav"));
    EXPECT_TRUE(cap.Contains("sound/gone.wav"));
    cap.Clear();
    fs::remove(dir / "sound" / "index.txt");
    EXPECT_TRUE(AudioClip::LoadAll("sound").empty());
    EXPECT_TRUE(cap.Contains("sound/index.txt is missing"));
    cap.Clear();
    // Loading by name shares the clip already loaded; a missing name is left to the caller to report.
    EXPECT_EQ(AudioClip::LoadAsset("event"), clips.at("event"));
    EXPECT_EQ(AudioClip::LoadAsset("missing"), nullptr);
    // This path leads to a file that exists, yet the result is null: a name may not climb out of
    // the sound folder.
    EXPECT_EQ(AudioClip::LoadAsset("../sound/event"), nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
}

TEST_F(AudioContent, SceneSourcesNameTheirClipAndPlayOnAwake) {
    Write("sound/engine.wav", MakeWav({.rate = 100, .data = Pcm16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}));
    // Source "a" leaves out play_on_awake, so it tests that the default is on.
    const char* scene = R"({"objects": [
        {"name": "a", "components": [{"type": "AudioSource", "clip": "engine", "loop": true, "pitch": 0.8}]},
        {"name": "b", "components": [{"type": "AudioSource", "clip": "engine", "play_on_awake": false}]},
        {"name": "ear", "components": [{"type": "AudioListener"}]}]})";
    Log::Capture cap;
    ASSERT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(), scene, "test"));
    // No log lines of any level, so each component type and field in the scene was accepted.
    EXPECT_EQ(cap.lines().size(), 0u);
    auto* a = GameObject::Find("a")->GetComponent<AudioSource>();
    auto* b = GameObject::Find("b")->GetComponent<AudioSource>();
    // No frame has run yet: loading the scene alone starts the source.
    EXPECT_TRUE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    EXPECT_EQ(a->clip.get(), b->clip.get());
    EXPECT_FLOAT_EQ(a->pitch, 0.8f);
}

}  // namespace
}  // namespace vantrel
