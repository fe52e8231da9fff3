// SPDX-License-Identifier: MIT
// dravik-args --run: what it hands over to the program it replaces itself with, when it refuses to,
// and a real download by Debian's yt-dlp from a file:// URL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run.hpp"
#include "support.hpp"

namespace dravik::args::test {
namespace {

using namespace std::string_literals;

// A scratch directory with cfg.json and a program that records its arguments (each followed by a
// NUL byte) in args.out and exits with status 7.
class ArgsRun : public testing::Test {
 protected:
  void SetUp() override {
    recorder_ = dir_.path() / "record";
    WriteFile(recorder_, "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$(dirname \"$0\")/args.out\"\nexit 7\n");
    fs::permissions(recorder_, fs::perms::owner_all);
  }

  Result RunWith(const std::string& json, std::vector<std::string> args) {
    WriteFile(dir_.path() / "cfg.json", json);
    args.insert(args.begin(), DRAVIK_ARGS_BINARY);
    return RunProcess(Options{.argv = std::move(args), .working_directory = dir_.path().string()});
  }

  // What the recorder got; nothing when it did not run.
  std::optional<std::vector<std::string>> Recorded() const {
    const fs::path out = dir_.path() / "args.out";
    if (!fs::exists(out)) return std::nullopt;
    return SplitNul(ReadFile(out));
  }

  TempDir dir_;
  fs::path recorder_;
};

TEST_F(ArgsRun, HandsOverTheArgumentsAndEveryWordAfterTheFile) {
  const Result run = RunWith(R"({"network": {"proxy": "p q"}, "download": {"retry_sleep": ["1", "2"]}})",
                             {"--run", "--program", recorder_.string(), "cfg.json", "--", "-f", "--help", "URL", ""});
  // The program's status is the status; its first word is the program as named.
  EXPECT_EQ(run.status, 7) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"--proxy", "p q", "--retry-sleep", "1", "--retry-sleep", "2", "--",
                                                   "-f", "--help", "URL", ""}));
}

TEST_F(ArgsRun, FindsTheProgramOnPath) {
  WriteFile(dir_.path() / "cfg.json", "{}");
  const Result run = RunProcess(Options{
      .argv = {DRAVIK_ARGS_BINARY, "--run", "--program=record", "cfg.json", "URL"},
      .environment = std::vector<std::string>{"PATH=" + dir_.path().string() + ":/usr/bin:/bin"},
      .working_directory = dir_.path().string()});
  EXPECT_EQ(run.status, 7) << run.err;
  EXPECT_EQ(Recorded(), std::vector<std::string>{"URL"});
}

TEST_F(ArgsRun, RunsNothingWhenTheConfigurationFails) {
  struct Case {
    std::string json;
    std::vector<std::string> options;
    std::string err;
  };
  const std::string big(kMaxArgumentBytes - 1, 'x');
  for (const Case& c : std::vector<Case>{
           {R"({"network": {"force_ipv4": true}})", {},
            "cfg.json:1:14: error: network.force_ipv4: unknown key; did you mean force_ipv_4?\n"},
           {R"({"video_selection": {"no_playlist": true, "yes_playlist": true}})", {},
            "cfg.json:1:43: error: video_selection.no_playlist and video_selection.yes_playlist both set the yt-dlp "
            "option noplaylist; only the first would reach yt-dlp\n"},
           // exec refuses an argument of 128 KiB with its NUL.
           {R"({"filesystem": {"output": ")" + big + "\"}}", {},
            "cfg.json:1:27: error: filesystem.output: argument 1 of --output is 131071 bytes long; exec refuses an "
            "argument of 131071 bytes or more\n"},
           {"{", {}, "cfg.json:1:2: error: unexpected end of input\n"},
       }) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> args = {"--run", "--program", recorder_.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"cfg.json", "URL"});
    const Result run = RunWith(c.json, args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(Recorded());
  }
}

TEST_F(ArgsRun, WarningsComeBeforeTheProgramRuns) {
  const Result run = RunWith(R"({"network": {"force_ipv4": true, "proxy": "p"}})",
                             {"--run", "--lenient", "--program", recorder_.string(), "cfg.json"});
  EXPECT_EQ(run.status, 7);
  EXPECT_EQ(run.err, "cfg.json:1:14: warning: network.force_ipv4: unknown key; did you mean force_ipv_4?\n");
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"--proxy", "p"}));
}

TEST_F(ArgsRun, AProgramThatCannotRunFailsAsEnvDoes) {
  WriteFile(dir_.path() / "not-executable", "#!/bin/sh\n");
  struct Case {
    std::string program;
    int status;
    std::string err;
  };
  for (const Case& c : std::vector<Case>{
           {"no-such-program-here", 127, "dravik-args: cannot run 'no-such-program-here': No such file or directory\n"},
           {"./not-executable", 126, "dravik-args: cannot run './not-executable': Permission denied\n"},
       }) {
    const Result run = RunWith("{}", {"--run", "--program", c.program, "cfg.json"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
  }
}

// The system's own limit: with an 8 MiB stack, exec takes 2 MiB of arguments and environment.
TEST_F(ArgsRun, AnArgumentVectorTooLargeForTheSystemRunsNothing) {
  std::string json = R"({"general": {"config_locations": [)";
  for (int i = 0; i < 40; ++i) json += (i > 0 ? ",\"" : "\"") + std::string(100000, 'c') + '"';
  json += "]}}";
  WriteFile(dir_.path() / "cfg.json", json);
  const Result run = RunProcess(Options{
      .argv = {"/bin/sh", "-c", "ulimit -s 8192 && exec \"$0\" --run --program \"$1\" cfg.json", DRAVIK_ARGS_BINARY,
               recorder_.string()},
      .working_directory = dir_.path().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("cfg.json: error: the argument vector for " + recorder_.string() + " takes 400"))
      << run.err;
  EXPECT_NE(run.err.find(" bytes, more than the "), std::string::npos) << run.err;
  EXPECT_FALSE(Recorded());
}

// The whole vector must fit where exec puts it, beside the environment; in-process, with the
// room made small.
TEST(ArgsRunInProcess, AnArgumentVectorLargerThanTheSystemAllowsIsAnError) {
  const std::string json = R"({"network": {"proxy": "p"}})";
  const Reader read = [&](const std::string&, std::string& text) -> std::optional<std::string> {
    text = json;
    return std::nullopt;
  };
  const std::vector<std::string_view> args = {"--run", "-", "URL"};
  // "yt-dlp", "--proxy", "p", "URL" and their NULs, a pointer for each and one to end the vector.
  const std::size_t bytes = 7 + 8 + 2 + 4 + 5 * sizeof(char*);
  const Outcome fits = args::Run(args, read, bytes);
  EXPECT_EQ(fits.status, 0) << fits.err;
  EXPECT_EQ(fits.exec, (std::vector<std::string>{"yt-dlp", "--proxy", "p", "URL"}));

  const Outcome too_large = args::Run(args, read, bytes - 1);
  EXPECT_EQ(too_large.status, 1);
  EXPECT_TRUE(too_large.exec.empty());
  EXPECT_EQ(too_large.err, "<stdin>: error: the argument vector for yt-dlp takes " + std::to_string(bytes) +
                               " bytes, more than the " + std::to_string(bytes - 1) +
                               " that the system leaves beside the environment\n");
}

// An argument too long for exec is a warning for the forms that are not handed to exec as they are.
TEST(ArgsLongArguments, AreErrorsOnlyForExecAndTheNulFormat) {
  const std::string big(kMaxArgumentBytes, 'x');
  const std::string json = R"({"filesystem": {"output": ")" + big + "\"}}";
  const std::string message = "<stdin>:1:27: LEVEL: filesystem.output: argument 1 of --output is 131072 bytes long; exec "
                              "refuses an argument of 131071 bytes or more\n";
  auto with = [&](std::string level) { return std::string(message).replace(message.find("LEVEL"), 5, level); };
  for (const char* format : {"config", "json"}) {
    const Result run = RunArgs({"-f", format}, json);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, with("warning"));
    EXPECT_NE(run.out.find(big), std::string::npos);
  }
  const Result nul = RunArgs({"-f", "nul"}, json);
  EXPECT_EQ(nul.status, 1);
  EXPECT_EQ(nul.out, "");
  EXPECT_EQ(nul.err, with("error"));
}

// Debian's yt-dlp, run by dravik-args, downloads a local file by the generic extractor and names it
// as the configured output template asks.
TEST(ArgsRunYtDlp, DownloadsAFileUrlToTheConfiguredName) {
  const fs::path yt_dlp = "/usr/bin/yt-dlp";
  if (!fs::exists(yt_dlp)) GTEST_SKIP() << "Debian's yt-dlp is not installed";
  TempDir dir;
  const std::string clip(20000, 'v');
  WriteFile(dir.path() / "clip.mp4", clip);
  WriteFile(dir.path() / "cfg.json", R"({"general": {"ignore_config": true},
    "network": {"enable_file_urls": true},
    "filesystem": {"output": "got %(title)s [%(id)s] 'q'.%(ext)s"},
    "verbosity_simulation": {"quiet": true, "no_progress": true}})");
  const Result run = RunProcess(Options{
      .argv = {DRAVIK_ARGS_BINARY, "--run", "--program", yt_dlp.string(), "cfg.json",
               "file://" + (dir.path() / "clip.mp4").string()},
      .environment = std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + dir.path().string()},
      .working_directory = dir.path().string(),
      .timeout = std::chrono::seconds(120)});
  EXPECT_EQ(run.status, 0) << run.err;
  const fs::path got = dir.path() / "got clip [clip] 'q'.mp4";
  ASSERT_TRUE(fs::exists(got)) << run.out << run.err;
  EXPECT_EQ(ReadFile(got), clip);
}

}  // namespace
}  // namespace dravik::args::test
