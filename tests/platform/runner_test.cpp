// The headless runner as a program: options, scripts, widget commands and the dump lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/Programs.h"

namespace {

// Runs the headless program as a separate process and judges it by its exit code, its standard
// error and the JSON lines it dumps. Run plays a whole script from a file, waits for the process
// to end and then reads the results back from files. LockstepRunner keeps the process alive behind
// two pipes instead, so a test can read one dump before it sends the next command. Both write
// under the fixture's per-test directory, which SetUp must have created first.
struct RunResult {
    int exit_code;
    std::string err;
    std::vector<nlohmann::json> dumps;
};

class RunnerTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        // The process id too: several checkouts may run the suite on one machine at once.
        dir = std::filesystem::temp_directory_path() /
              ("vantrel_runner_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "_" + std::to_string(getpid()));
        // Process ids come round again, so a killed run may have left a directory of this very
        // name. Removing a path that does not exist is no error.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The extra text follows the fixed options, and the shell splits it at spaces. Tests repeat
    // --content, --scene or --script in it and count on the later value being the one used.
    RunResult Run(const std::string& script, const std::string& extra = "") {
        // The unnamed stream closes at the end of this statement, so the script is fully on disk
        // before the program starts.
        std::ofstream(dir / "script.txt") << script;
        std::string cmd = vantrel::test::ProgramCommand(VANTREL_HEADLESS_BIN) + " --content " VANTREL_SOURCE_DIR
                          "/tests/platform/fixtures/runner --scene runner --prefs " + (dir / "prefs.sqlite").string() +
                          " --script " + (dir / "script.txt").string() + " --dump " + (dir / "dump.jsonl").string() +
                          " " + extra + " 2>" + (dir / "err.txt").string();
        int status = std::system(cmd.c_str());
        RunResult r{WEXITSTATUS(status), "", {}};
        std::stringstream err;
        // An empty file puts this stream in a failed state, but str() still gives "", which is
        // what a quiet run should yield.
        err << std::ifstream(dir / "err.txt").rdbuf();
        r.err = err.str();
        std::ifstream dump(dir / "dump.jsonl");
        // Each line must be a complete JSON document, as parse throws otherwise. With no dump file
        // the loop body never runs and dumps stays empty, so tests check its size before indexing.
        for (std::string line; std::getline(dump, line);) r.dumps.push_back(nlohmann::json::parse(line));
        return r;
    }
};

// The dump must have a "log" array whose entries carry a string "text": indexing a const JSON
// object does not add a missing key.
bool LogHas(const nlohmann::json& dump, const std::string& fragment) {
    for (auto& line : dump["log"])
        if (line["text"].get<std::string>().find(fragment) != std::string::npos) return true;
    return false;
}

TEST_F(RunnerTest, DumpsAtEachDumpCommandAndAtTheEnd) {
    // One dump command still gives two dumps, the second written when the script ends, at 0.5 + 1
    // = 1.5 seconds.
    RunResult r = Run("wait 0.5\ndump\nwait 1\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_NEAR(r.dumps[0]["t"].get<double>(), 0.5, 0.02);
    EXPECT_NEAR(r.dumps[1]["t"].get<double>(), 1.5, 0.02);
    EXPECT_EQ(r.dumps[0]["scene"], "runner");
    EXPECT_EQ(r.dumps[0]["time_scale"], 1.0);
    for (const char* key : {"log", "opened_urls", "ads", "sounds"}) EXPECT_TRUE(r.dumps[0].contains(key)) << key;
}

TEST_F(RunnerTest, PressingAHiddenWidgetDoesNothingAndSaysSo) {
    // Hidden exists but cannot be pressed, which is logged and leaves the exit code at 0. A name
    // that matches no widget ends the run with 3 instead.
    RunResult r = Run("press Go\npress Hidden\nslider Height 0.5\ndump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_FALSE(r.dumps.empty());
    EXPECT_FALSE(LogHas(r.dumps[0], "press Go"));
    EXPECT_TRUE(LogHas(r.dumps[0], "Hidden"));
}

TEST_F(RunnerTest, BadScriptsStopWithAClearMessage) {
    // Code 2 means the line itself could not be understood. Code 3 means a well-formed command
    // named a widget that is missing or of the wrong kind.
    struct Case {
        const char* script;
        int exit_code;
        const char* message;
    } cases[] = {
        {"jump 3\n", 2, "unknown command 'jump'"},
        {"wait soon\n", 2, "usage: wait SECONDS"},
        {"press Nowhere\n", 3, "unknown widget 'Nowhere'"},
        {"slider Go 0.5\n", 3, "'Go' is not a slider"},
    };
    for (const Case& c : cases) {
        RunResult r = Run(c.script);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " -> " << r.err;
    }
}

TEST_F(RunnerTest, BadOptionsAreRefused) {
    // Text that is no finite number gets "needs a number", while a number out of range gets "takes
    // ...". The seed 4294967296 is 2^32, one past the largest 32-bit value.
    struct Case {
        const char* options;
        const char* message;
    } cases[] = {
        {"--flying-pigs", "unknown option --flying-pigs"},
        {"--mission 41", "expected a mission level from 0 to 40"},
        {"--fps zero", "--fps needs a number"},
        // Numbers the run cannot honour: never cast into something else.
        {"--fps nan", "--fps needs a number"},
        {"--fps 0", "--fps takes a whole number"},
        {"--fps 1e300", "--fps takes a whole number"},
        {"--seconds inf", "--seconds needs a number"},
        {"--seconds nan", "--seconds needs a number"},
        {"--seconds 1e300", "--seconds takes seconds from 0 to 1000000"},
        {"--seconds -1", "--seconds takes seconds"},
        {"--seed 4294967296", "--seed takes a whole number from 0 to 4294967295"},
        {"--seed 1e20", "--seed takes a whole number"},
        {"--seed -1", "--seed takes a whole number"},
        {"--seed 1.5", "--seed takes a whole number"},
        {"--safe-area 1,2,3", "--safe-area L,T,R,B"},
        {"--width 0", "--width W --height H"},
    };
    for (const Case& c : cases) {
        RunResult r = Run("", c.options);
        EXPECT_EQ(r.exit_code, 2) << c.options;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.options << " -> " << r.err;
    }
    // Limits are inclusive: the largest seed and a run of zero seconds are both accepted.
    EXPECT_EQ(Run("dump\n", "--seed 4294967295 --fps 1000 --seconds 0").exit_code, 0);
    // A folder opens as a stream on Linux and reads as an empty script: it must be refused instead.
    RunResult folder = Run("", "--script " + dir.string());
    EXPECT_EQ(folder.exit_code, 2);
    EXPECT_NE(folder.err.find("is a folder"), std::string::npos) << folder.err;
}

TEST_F(RunnerTest, WaitsTooLongToStepAreRefused) {
    // Common number parsers accept "inf" and "nan", so being readable as a number is not enough
    // for a wait.
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"wait 1e30\n", "usage: wait SECONDS"},
        {"wait inf\n", "usage: wait SECONDS"},
        {"wait nan\n", "usage: wait SECONDS"},
        {"wait -0.5\n", "usage: wait SECONDS"},
    };
    for (const Case& c : cases) {
        RunResult r = Run(c.script);
        EXPECT_EQ(r.exit_code, 2) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " -> " << r.err;
    }
}

TEST_F(RunnerTest, TheHudsControlsLieOnTheScreenItIsToldOf) {
    RunResult r = Run("press TutorialSkip\nwait 0.2\n",
                      "--content " VANTREL_SOURCE_DIR "/content --scene game --release"
                      " --width 720 --height 1280 --safe-area 0,60,0,30");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The script has no dump command, so back() is the dump written at the end.
    ASSERT_FALSE(r.dumps.empty());
    const nlohmann::json& controls = r.dumps.back()["hud"]["controls"];
    // Without a minimum count, an empty list would pass the loop below unchecked.
    ASSERT_GE(controls.size(), 5u);
    for (const auto& c : controls) {
        const auto& rect = c["rect"];
        EXPECT_GE(rect[0].get<double>(), 0) << c["name"];
        EXPECT_GE(rect[1].get<double>(), 60 - 0.05) << c["name"] << " below the top inset";
        EXPECT_LE(rect[0].get<double>() + rect[2].get<double>(), 720 + 0.05) << c["name"];
        // A rect is left, top, width, height, with y growing downwards. The lowest allowed edge is
        // 1280 - 30 = 1250, so a control at 1200 may be 50 high; the 0.05 absorbs rounding.
        EXPECT_LE(rect[1].get<double>() + rect[3].get<double>(), 1280 - 30 + 0.05) << c["name"];
    }
}

// The game scene is read in the background while the menu's bar moves; the runner's frames must not race ahead
// of that read, or what a script finds a few frames after a tap would depend on how fast the machine reads.
TEST_F(RunnerTest, TheMenuStartsTheGameOnTheSameFrameOnEveryMachine) {
    RunResult r = Run("wait 0.1\npress Survival\nwait 0.1\ndump\n",
                      "--content " VANTREL_SOURCE_DIR "/content --scene menu --release");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_FALSE(r.dumps.empty());
    EXPECT_EQ(r.dumps[0]["scene"], "game");
    EXPECT_EQ(r.dumps[0]["progress"]["MissionLevel"], 0);
}

// The runner with `--script -`, driven through two pipes as an outside program would: send a few lines, read
// the dump they ask for, then decide what to send next.
class LockstepRunner {
public:
    // A constructor cannot report failure, so a failed pipe or fork leaves a member at -1 and
    // started() false. Tests must check that before using the object.
    explicit LockstepRunner(const std::filesystem::path& dir) {
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
        std::string prefs = (dir / "prefs.sqlite").string();
        std::string err = (dir / "err.txt").string();
        // Built before the fork: the child only duplicates descriptors and execs.
        std::vector<std::string> words = vantrel::test::ProgramArgv(VANTREL_HEADLESS_BIN);
        for (const char* word : {"--content", VANTREL_SOURCE_DIR "/tests/platform/fixtures/runner", "--scene",
                                 "runner", "--prefs", prefs.c_str(), "--script", "-"})
            words.emplace_back(word);
        std::vector<char*> argv;
        // These pointers aim into the strings of words, so words must not change between here and
        // the exec.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            FILE* e = std::fopen(err.c_str(), "w");
            if (e) dup2(fileno(e), 2);
            // The child must drop its copy of the write end, or its own standard input would never
            // reach an end when the parent closes its side.
            close(to_child[1]);
            close(from_child[0]);
            execvp(argv[0], argv.data());
            // Reached only if the exec failed. _exit skips the exit handlers and buffered output
            // copied from the test process.
            _exit(127);
        }
        close(to_child[0]);
        // While the parent held this write end, reading would never report the end of the child's
        // output.
        close(from_child[1]);
        in_ = to_child[1];
        out_ = from_child[0];
    }
    ~LockstepRunner() {
        CloseInput();
        if (out_ >= 0) close(out_);
        // A child already waited for is left alone, since its id may belong to another process by
        // now. Otherwise it is killed and then waited for, so that no zombie remains.
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // ASSERT_EQ returns from Send only, so the calling test goes on after a short write. The text
    // must bring its own newlines.
    void Send(const std::string& text) { ASSERT_EQ(write(in_, text.data(), text.size()), ssize_t(text.size())); }
    void CloseInput() {
        if (in_ >= 0) close(in_);
        // Forgetting the descriptor makes a second call harmless, as when the destructor follows
        // an explicit close.
        in_ = -1;
    }
    // The next line of output, or "" when none arrives within the time allowed or the output ends.
    std::string ReadLine(int timeout_ms = 60000) {
        for (;;) {
            // One read can bring several lines or part of one. From "a\nb" this returns "a" and
            // keeps "b" for the next call.
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            pollfd p{out_, POLLIN, 0};
            // The timeout covers each wait for bytes and starts afresh after every chunk.
            if (poll(&p, 1, timeout_ms) <= 0) return "";
            char chunk[4096];
            ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return "";
            buffer_.append(chunk, size_t(n));
        }
    }
    // Whether more output is waiting right now.
    bool OutputPending(int timeout_ms) {
        // Bytes already moved into the buffer no longer show up in poll, so they are checked
        // first.
        if (!buffer_.empty()) return true;
        pollfd p{out_, POLLIN, 0};
        // A closed pipe also counts as pending, because poll reports the hang-up.
        return poll(&p, 1, timeout_ms) > 0;
    }
    // Blocks until the child exits, so it needs a reason to end: closed input or a bad line. A
    // child ended by a signal gives -1.
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool started() const { return pid_ > 0 && in_ >= 0 && out_ >= 0; }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    bool reaped_ = false;
    std::string buffer_;
};

TEST_F(RunnerTest, StandardInputPlaysInLockstep) {
    LockstepRunner runner(dir);
    ASSERT_TRUE(runner.started());
    runner.Send("wait 0.5\ndump\n");
    std::string first = runner.ReadLine();
    ASSERT_FALSE(first.empty()) << "no dump arrived while the input stayed open";
    EXPECT_NEAR(nlohmann::json::parse(first)["t"].get<double>(), 0.5, 0.02);
    // The game stands still while no wait comes: nothing more is written, and a second dump shows the same time.
    EXPECT_FALSE(runner.OutputPending(300));
    runner.Send("dump\n");
    EXPECT_NEAR(nlohmann::json::parse(runner.ReadLine())["t"].get<double>(), 0.5, 0.02);
    // Commands are checked as they come; a widget command in between runs at once.
    runner.Send("press Go\nwait 1\ndump\n");
    EXPECT_NEAR(nlohmann::json::parse(runner.ReadLine())["t"].get<double>(), 1.5, 0.02);
    // The end of the input ends the script; the final dump follows.
    runner.CloseInput();
    // No time has passed since the last dump, so the final one repeats 1.5.
    EXPECT_NEAR(nlohmann::json::parse(runner.ReadLine())["t"].get<double>(), 1.5, 0.02);
    EXPECT_EQ(runner.Wait(), 0);
}

TEST_F(RunnerTest, StandardInputStopsAtABadLine) {
    struct Case {
        const char* lines;
        int exit_code;
        const char* message;
    } cases[] = {
        {"wait 0.1\njump 3\n", 2, "line 2: unknown command 'jump'"},
        {"press Nowhere\n", 3, "line 1: unknown widget 'Nowhere'"},
    };
    for (const Case& c : cases) {
        LockstepRunner runner(dir);
        ASSERT_TRUE(runner.started());
        runner.Send(c.lines);
        // The input is still open here, so the runner must exit on the bad line by itself; waiting
        // for the end of input would hang this call. Its error file is complete once this returns.
        EXPECT_EQ(runner.Wait(), c.exit_code) << c.lines;
        std::stringstream err;
        err << std::ifstream(dir / "err.txt").rdbuf();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.lines << " -> " << err.str();
    }
}

}  // namespace
