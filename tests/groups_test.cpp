// SPDX-License-Identifier: MIT
// Conversion of the option groups and of the whole configuration.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dravik/config.hpp"
#include "dravik/table/table.hpp"
#include "support/process.hpp"

namespace dravik {
namespace {

using Lines = std::vector<std::string>;

// Keeps the text form alone, one line per flag and in list order. Vectors of strings let gtest
// print both sides when a comparison fails. Argument types don't show here: an integer 5 and a
// double 5 both read "[5]".
Lines TextLines(const Flags& flags) {
  Lines lines;
  for (const Flag& flag : flags) lines.push_back(flag.String());
  return lines;
}

// The text form followed by one letter per argument for its type (s text, i integer, d double,
// b boolean, n null), so that a 10 that should be a double cannot pass as an integer or a text.
std::string Typed(const Flag& flag) {
  // The letter table is indexed by the position of the active alternative in the Arg variant, so
  // its order must follow that of the variant: 0 null, 1 text, 2 boolean, 3 integer, 4 double.
  // Reordering the alternatives means reordering "nsbid". The letters also show how many arguments
  // there are: "T" and "F" print as "[T F]", as one text "T F" would, but end in "ss" rather than
  // "s".
  std::string out = flag.String() + " ";
  for (const Arg& arg : flag.Args) out += "nsbid"[arg.index()];
  return out;
}

// Same as TextLines but with the type letters, for the cases where the argument's type or count is
// part of what is checked.
Lines TypedLines(const Flags& flags) {
  Lines lines;
  for (const Flag& flag : flags) lines.push_back(Typed(flag));
  return lines;
}

FlagConfig Read(std::string_view json) {
  // A failed read is reported without stopping the test, since gtest's fatal ASSERT macros can't
  // be used in a function that returns a value. The caller then goes on with an empty
  // configuration, so a bad document usually causes a second failure in the comparison that
  // follows.
  Expected<FlagConfig, ErrJSONRead> read = ReadConfig(json);
  // The error is asked for only when the read failed; a successful result holds none.
  EXPECT_TRUE(read) << json << "\n" << (read ? "" : read.error().Message());
  return read ? std::move(*read) : FlagConfig{};
}

// The flags of the group under `key` alone, before the configuration removes anything.
Flags GroupFlags(const FlagConfig& config, std::string_view key) {
  Flags flags;
  // The groups have different types, so the key is looked up in the table by index and the generic
  // lambda is instantiated for each group type. A key that matches no entry leaves the list empty,
  // which looks the same as a group with nothing set.
  for (std::size_t i = 0; i < table::kGroupCount; ++i) {
    if (table::kGroupKeys[i] != key) continue;
    table::VisitGroup(config, static_cast<table::GroupIndex>(i), [&](const auto& group) { flags = group.ToFlags(); });
  }
  return flags;
}

// ---- The kinds ---------------------------------------------------------------------------------

TEST(GroupKinds, EachKindEmitsItsFlags) {
  struct Case {
    // Printed when the comparison fails, to tell which row of the table it was.
    const char* name;
    // Fills in a configuration that starts out empty, so a row states only the members it is
    // about.
    std::function<void(FlagConfig&)> set;
    // Chooses what to convert. It takes the whole configuration rather than one group, so that a
    // row can join the flags of two groups.
    std::function<Flags(const FlagConfig&)> convert;
    // Lines in the form made by Typed, type letters included.
    Lines want;
  };
  // These shortcuts call the group's own ToFlags, not that of the configuration, so the removal of
  // repeated identifiers plays no part in this table.
  const auto general = [](const FlagConfig& c) { return c.General.ToFlags(); };
  const auto network = [](const FlagConfig& c) { return c.Network.ToFlags(); };
  const auto selection = [](const FlagConfig& c) { return c.VideoSelection.ToFlags(); };
  const auto verbosity = [](const FlagConfig& c) { return c.VerbositySimulation.ToFlags(); };
  const auto post = [](const FlagConfig& c) { return c.PostProcessing.ToFlags(); };
  // A flag without arguments has no type letters, so its expected line ends in the single space
  // that Typed adds. A set but empty text still counts as one argument: it prints as "[]" too, but
  // is followed by "s".
  const std::vector<Case> cases = {
      {"bool true", [](FlagConfig& c) { c.General.NoUpdate = true; }, general,
       {"&{update_self --no-update false []} "}},
      {"bool false", [](FlagConfig& c) { c.General.NoUpdate = false; }, general, {}},
      {"empty text", [](FlagConfig& c) { c.General.UseExtractors = ""; }, general,
       {"&{allowed_extractors --use-extractors false []} s"}},
      {"text kept as it is", [](FlagConfig& c) { c.Network.Proxy = " a b\n\"c\" "; }, network,
       {"&{proxy --proxy false [ a b\n\"c\" ]} s"}},
      {"int zero", [](FlagConfig& c) { c.VideoSelection.PlaylistStart = 0; }, selection,
       {"&{playliststart --playlist-start false [0]} i"}},
      {"int extremes",
       [](FlagConfig& c) {
         // The two ends of the 64-bit range show that integers don't pass through a double on the
         // way: 9223372036854775807 has no exact double and would come out changed.
         c.VideoSelection.PlaylistStart = std::numeric_limits<std::int64_t>::min();
         c.VideoSelection.PlaylistEnd = std::numeric_limits<std::int64_t>::max();
       },
       selection,
       {"&{playliststart --playlist-start false [-9223372036854775808]} i",
        "&{playlistend --playlist-end false [9223372036854775807]} i"}},
      {"whole float stays a double", [](FlagConfig& c) { c.Network.SocketTimeout = 10; }, network,
       {"&{socket_timeout --socket-timeout false [10]} d"}},
      {"float zero and negative zero",
       [](FlagConfig& c) {
         // Zero counts as set, and the sign of negative zero has to reach the text as "-0".
         // Comparing the numbers would not catch a lost sign, because -0.0 == 0.0 holds.
         c.Network.SocketTimeout = -0.0;
         c.VerbositySimulation.ProgressDelta = 0.0;
       },
       [](const FlagConfig& c) {
         // Appends the second group's records to the first group's list, so the network flag comes
         // before the verbosity one, as in the expected lines.
         Flags both = c.Network.ToFlags();
         Flags more = c.VerbositySimulation.ToFlags();
         for (std::size_t i = 0; i < more.size(); ++i) both.Add(more.ref(i));
         return both;
       },
       {"&{socket_timeout --socket-timeout false [-0]} d", "&{progress_delta --progress-delta false [0]} d"}},
      {"string list, empty element kept", [](FlagConfig& c) { c.General.ConfigLocations = {"a", "", "a"}; },
       general,
       {"&{config_locations --config-locations true [a]} s", "&{config_locations --config-locations true []} s",
        "&{config_locations --config-locations true [a]} s"}},
      {"empty string list", [](FlagConfig& c) { c.General.Color = {}; }, general, {}},
      {"print_to_file records",
       [](FlagConfig& c) { c.VerbositySimulation.PrintToFile = {{"T", "F"}, {"", "only file"}, {}}; }, verbosity,
       {"&{print_to_file --print-to-file true [T F]} ss",
        "&{print_to_file --print-to-file true [ only file]} ss",
        "&{print_to_file --print-to-file true [ ]} ss"}},
      {"replace_in_metadata records",
       [](FlagConfig& c) { c.PostProcessing.ReplaceInMetadata = {{"title", "a+", "b"}, {"f", "", ""}}; }, post,
       {"&{parse_metadata --replace-in-metadata true [title a+ b]} sss",
        "&{parse_metadata --replace-in-metadata true [f  ]} sss"}},
      // Conversion never looks at the allowed values.
      {"enumerated values pass unchecked",
       [](FlagConfig& c) {
         // The capital letter in "Always" and the empty Fixup must come through exactly as given;
         // an empty text is a set member, not a missing one.
         c.PostProcessing.ConcatPlaylist = "Always";
         c.PostProcessing.Fixup = "";
       },
       post,
       {"&{concat_playlist --concat-playlist false [Always]} s", "&{fixup --fixup false []} s"}},
  };
  for (const Case& c : cases) {
    // Each row gets its own configuration, so members set by one row can't leak into the next.
    FlagConfig config;
    c.set(config);
    EXPECT_EQ(TypedLines(c.convert(config)), c.want) << c.name;
  }
}

// Covers three ways of having nothing to convert: each group of a default configuration, that
// configuration as a whole, and a null group pointer. The last call names FlagsGeneral explicitly
// because nullptr carries no group type.
TEST(GroupKinds, EmptyConfigurationConvertsToNothing) {
  const FlagConfig config;
  table::ForEachGroup(config, [](const auto& group) { EXPECT_TRUE(group.ToFlags().empty()); });
  EXPECT_TRUE(config.ToFlags().empty());
  EXPECT_TRUE(ToFlags<FlagsGeneral>(nullptr).empty());
}

TEST(GroupKinds, MembersEmitInRecordOrder) {
  FlagConfig config;
  // Set in reverse order of the record: the record's order wins.
  config.General.ConfigLocations = {"a", "b"};
  // An empty text is set all the same, so this member takes its place in the list between the
  // other two.
  config.General.UseExtractors = "";
  config.General.NoUpdate = true;
  // The list member gives one flag per element, and these stay together in element order at the
  // place the list has in the record.
  EXPECT_EQ(TextLines(config.General.ToFlags()),
            (Lines{"&{update_self --no-update false []}", "&{allowed_extractors --use-extractors false []}",
                   "&{config_locations --config-locations true [a]}",
                   "&{config_locations --config-locations true [b]}"}));
}

// Callers may change the flags they get. The test compares two conversions by value and by
// address, then edits one and checks that neither the group nor a later conversion notices.
TEST(GroupKinds, EveryCallBuildsFreshRecordsAndLeavesTheGroupAlone) {
  FlagConfig config;
  config.General.IgnoreErrors = true;
  config.General.AbortOnError = true;
  config.General.Color = {"always"};
  // A full copy taken before any conversion, to compare with at the end.
  const FlagConfig before = config;

  Flags first = config.General.ToFlags();
  const Flags second = config.General.ToFlags();
  // Fatal checks, because the loop and the edit below index into both lists. The size is three:
  // two switches and one color element.
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  for (std::size_t i = 0; i < first.size(); ++i) {
    // Equal contents but different record addresses: the second call neither reuses nor caches the
    // records of the first.
    EXPECT_EQ(first[i], second[i]);
    EXPECT_NE(first.ref(i).get(), second.ref(i).get());
  }
  // The first record is a switch without arguments, so one added argument is easy to spot if it
  // ever reaches the group or the next conversion.
  first[0].Args.emplace_back(std::string("changed"));
  EXPECT_EQ(config, before);
  EXPECT_TRUE(config.General.ToFlags()[0].Args.empty());
}

// ---- Joining and removing repeated identifiers ---------------------------------------------------

TEST(ConfigToFlags, LaterNonRepeatableFlagsOfAnIdAreDropped) {
  // The first flag in record order claims the identifier, whatever order the members were set in.
  // AbortOnError is set first here, yet IgnoreErrors precedes it in the record and is the one that
  // stays. SourceAddress likewise wins over ForceIPv6, as both use source_address, while
  // extractor_retries has no rival.
  FlagConfig config;
  config.General.AbortOnError = true;
  config.General.NoAbortOnError = true;
  config.General.IgnoreErrors = true;
  config.Network.ForceIPv6 = true;
  config.Network.SourceAddress = "10.0.0.1";
  config.Extractor.ExtractorRetries = "3";
  // The group keeps all of its flags; only the joined list drops the later ones.
  EXPECT_EQ(config.General.ToFlags().size(), 3u);
  EXPECT_EQ(TextLines(config.ToFlags()),
            (Lines{"&{ignoreerrors --ignore-errors false []}",
                   "&{source_address --source-address false [10.0.0.1]}",
                   "&{extractor_retries --extractor-retries false [3]}"}));
}

// A repeatable flag is never dropped for its identifier, and it doesn't claim that identifier
// either. So both equal "x" filters stay, the switch after them stays, and the config_locations
// list survives the switch before it.
TEST(ConfigToFlags, RepeatableFlagsNeitherGoNorRemove) {
  FlagConfig config;
  // A list before the switch that shares its ID, and a list after one.
  config.VideoSelection.MatchFilters = {"x", "x"};
  config.VideoSelection.NoMatchFilters = true;
  config.General.NoConfigLocations = true;
  config.General.ConfigLocations = {"a", "b"};
  // All six flags remain. The general group's lines come first although its members were set last,
  // since the joined list follows the order of the groups.
  EXPECT_EQ(TextLines(config.ToFlags()),
            (Lines{"&{config_locations --no-config-locations false []}",
                   "&{config_locations --config-locations true [a]}",
                   "&{config_locations --config-locations true [b]}",
                   "&{match_filter --match-filters true [x]}", "&{match_filter --match-filters true [x]}",
                   "&{match_filter --no-match-filters false []}"}));
}

TEST(ConfigToFlags, ResultSharesRecordsWithNothingOfTheConfiguration) {
  FlagConfig config;
  config.General.DefaultSearch = "ytsearch";
  Flags flags = config.ToFlags();
  // Stops the test if the list isn't exactly one flag long, because the next line indexes into it.
  ASSERT_EQ(flags.size(), 1u);
  // Overwrites the text inside the returned record. Were that record shared with the configuration
  // or with a later conversion, one of the two checks below would see "changed".
  std::get<std::string>(flags[0].Args[0]) = "changed";
  EXPECT_EQ(config.General.DefaultSearch, "ytsearch");
  EXPECT_EQ(std::get<std::string>(config.ToFlags()[0].Args[0]), "ytsearch");
}

// ---- The groups' own cases, from JSON ------------------------------------------------------------

struct JsonCase {
  // Also serves as the label of the case in failure messages.
  const char* json;
  const char* group;  // whose own list `group_lines` is; nullptr to check only the joined list
  // Expected flags before any removal. Left empty, and not compared, when `group` is nullptr.
  Lines group_lines;
  // Expected flags of all groups joined, after later non-repeatable flags with the same identifier
  // are gone. This is compared for every case.
  Lines config_lines;
};

void RunJsonCases(const std::vector<JsonCase>& cases) {
  for (const JsonCase& c : cases) {
    // Adds the document to each failure reported in this round of the loop, including those raised
    // inside Read.
    SCOPED_TRACE(c.json);
    const FlagConfig config = Read(c.json);
    // The test for nullptr has to come first: GroupFlags takes a string_view, which must not be
    // built from a null character pointer.
    if (c.group != nullptr) {
      EXPECT_EQ(TextLines(GroupFlags(config, c.group)), c.group_lines);
    }
    EXPECT_EQ(TextLines(config.ToFlags()), c.config_lines);
  }
}

TEST(GroupCases, GeneralNetworkGeoRestriction) {
  // A switch that is false and a member that is null both give no flag, so they can't claim an
  // identifier. In the last case the two false geo_bypass switches leave xff as the only flag. In
  // the one before, xff comes first in the record and removes both the country and the IP block.
  RunJsonCases({
      {R"({"general": {"abort_on_error": true, "ignore_errors": true}})", "general",
       {"&{ignoreerrors --ignore-errors false []}", "&{ignoreerrors --abort-on-error false []}"},
       {"&{ignoreerrors --ignore-errors false []}"}},
      {R"({"general": {"no_wait_for_video": true, "wait_for_video": "10-60"}})", "general",
       {"&{wait_for_video --wait-for-video false [10-60]}", "&{wait_for_video --no-wait-for-video false []}"},
       {"&{wait_for_video --wait-for-video false [10-60]}"}},
      {R"({"general": {"color": ["never"], "no_colors": true, "no_update": false, "ignore_errors": null}})",
       nullptr,
       {},
       {"&{color --no-colors false []}", "&{color --color true [never]}"}},
      // Group order, not document order.
      {R"({"network": {"force_ipv_6": true, "force_ipv_4": true}, "general": {"no_update": true}})", "network",
       {"&{source_address --force-ipv4 false []}", "&{source_address --force-ipv6 false []}"},
       {"&{update_self --no-update false []}", "&{source_address --force-ipv4 false []}"}},
      {R"({"network": {"force_ipv_6": true, "source_address": "::1", "socket_timeout": 2.5}})", nullptr,
       {},
       {"&{socket_timeout --socket-timeout false [2.5]}", "&{source_address --source-address false [::1]}"}},
      {R"({"geo_restriction": {"geo_bypass_ip_block": "1.2.3.0/24", "geo_bypass_country": "NO",
           "xff": "default", "geo_verification_proxy": "p"}})",
       "geo_restriction",
       {"&{geo_verification_proxy --geo-verification-proxy false [p]}", "&{geo_bypass --xff false [default]}",
        "&{geo_bypass --geo-bypass-country false [NO]}", "&{geo_bypass --geo-bypass-ip-block false [1.2.3.0/24]}"},
       {"&{geo_verification_proxy --geo-verification-proxy false [p]}", "&{geo_bypass --xff false [default]}"}},
      {R"({"geo_restriction": {"geo_bypass": false, "no_geo_bypass": false, "xff": "US"}})", nullptr,
       {},
       {"&{geo_bypass --xff false [US]}"}},
  });
}

TEST(GroupCases, SelectionDownloadFilesystem) {
  // Empty and zero values count as set: cookies "" claims cookiefile and so removes --no-cookies,
  // and max_downloads 0 is emitted. An empty array such as download_sections gives nothing.
  // Identifiers decide, not similar names: --no-cache-dir and --rm-cache-dir have different ones
  // and both stay, while the three overwrite switches share one and only the first remains.
  RunJsonCases({
      {R"({"video_selection": {"no_match_filters": true, "match_filters": ["a", "b", "c"]}})", nullptr,
       {},
       {"&{match_filter --match-filters true [a]}", "&{match_filter --match-filters true [b]}",
        "&{match_filter --match-filters true [c]}", "&{match_filter --no-match-filters false []}"}},
      {R"({"video_selection": {"yes_playlist": true, "no_playlist": true, "playlist_start": -1,
           "max_downloads": 0}})",
       "video_selection",
       {"&{playliststart --playlist-start false [-1]}", "&{noplaylist --no-playlist false []}",
        "&{noplaylist --yes-playlist false []}", "&{max_downloads --max-downloads false [0]}"},
       {"&{playliststart --playlist-start false [-1]}", "&{noplaylist --no-playlist false []}",
        "&{max_downloads --max-downloads false [0]}"}},
      {R"({"download": {"no_resize_buffer": true, "resize_buffer": true, "retries": "10"}})", "download",
       {"&{retries --retries false [10]}", "&{noresizebuffer --resize-buffer false []}",
        "&{noresizebuffer --no-resize-buffer false []}"},
       {"&{retries --retries false [10]}", "&{noresizebuffer --resize-buffer false []}"}},
      {R"({"download": {"hls_prefer_ffmpeg": true}})", nullptr, {},
       {"&{hls_prefer_native --hls-prefer-ffmpeg false []}"}},
      {R"({"download": {"hls_prefer_ffmpeg": true, "hls_prefer_native": true, "download_sections": [],
           "downloader_args": ["x", "y"], "downloader": ["aria2c", "ffmpeg"]}})",
       nullptr,
       {},
       {"&{hls_prefer_native --hls-prefer-native false []}",
        "&{external_downloader --downloader true [aria2c]}", "&{external_downloader --downloader true [ffmpeg]}",
        "&{external_downloader_args --downloader-args true [x]}",
        "&{external_downloader_args --downloader-args true [y]}"}},
      {R"({"filesystem": {"no_force_overwrites": true, "force_overwrites": true, "no_overwrites": true}})",
       "filesystem",
       {"&{overwrites --no-overwrites false []}", "&{overwrites --force-overwrites false []}",
        "&{overwrites --no-force-overwrites false []}"},
       {"&{overwrites --no-overwrites false []}"}},
      {R"({"filesystem": {"no_cookies": true, "cookies": "", "no_cache_dir": true, "rm_cache_dir": true,
           "no_continue": true, "continue": true, "autonumber_start": 0}})",
       nullptr,
       {},
       {"&{autonumber_start --autonumber-start false [0]}", "&{continue_dl --continue false []}",
        "&{cookiefile --cookies false []}", "&{cachedir --no-cache-dir false []}",
        "&{rm_cachedir --rm-cache-dir false []}"}},
  });
}

TEST(GroupCases, ThumbnailToVideoFormat) {
  // Null elements in a text list still give a flag, as print and add_headers show. A record
  // without "file" keeps an empty second argument, hence the space in "[only ]". The empty format
  // claims its identifier and so removes all_formats, though that stands first in the document.
  RunJsonCases({
      {R"({"thumbnail": {"write_all_thumbnails": true, "no_write_thumbnail": true, "list_thumbnails": true}})",
       nullptr,
       {},
       {"&{writethumbnail --no-write-thumbnail false []}", "&{list_thumbnails --list-thumbnails false []}"}},
      {R"({"internet_shortcut": {"write_desktop_link": true, "write_webloc_link": true,
           "write_url_link": true, "write_link": true}})",
       nullptr,
       {},
       {"&{writelink --write-link false []}", "&{writeurllink --write-url-link false []}",
        "&{writewebloclink --write-webloc-link false []}", "&{writedesktoplink --write-desktop-link false []}"}},
      // The two lists sit between --skip-download and --get-url; --print before --print-to-file.
      {R"({"verbosity_simulation": {"get_url": true,
           "print_to_file": [{"file": "F", "template": "T"}, {"template": "only"}],
           "print": ["x", null], "skip_download": true, "progress": true, "no_progress": true}})",
       "verbosity_simulation",
       {"&{skip_download --skip-download false []}", "&{forceprint --print true [x]}",
        "&{forceprint --print true []}", "&{print_to_file --print-to-file true [T F]}",
        "&{print_to_file --print-to-file true [only ]}", "&{geturl --get-url false []}",
        "&{noprogress --no-progress false []}", "&{noprogress --progress false []}"},
       {"&{skip_download --skip-download false []}", "&{forceprint --print true [x]}",
        "&{forceprint --print true []}", "&{print_to_file --print-to-file true [T F]}",
        "&{print_to_file --print-to-file true [only ]}", "&{geturl --get-url false []}",
        "&{noprogress --no-progress false []}"}},
      {R"({"workarounds": {"bidi_workaround": true, "add_headers": ["A: 1", "A: 1", null], "referer": "r",
           "sleep_interval": 5, "sleep_subtitles": 5}})",
       nullptr,
       {},
       {"&{referer --referer false [r]}", "&{headers --add-headers true [A: 1]}",
        "&{headers --add-headers true [A: 1]}", "&{headers --add-headers true []}",
        "&{bidi_workaround --bidi-workaround false []}", "&{sleep_interval --sleep-interval false [5]}",
        "&{sleep_interval_subtitles --sleep-subtitles false [5]}"}},
      {R"({"video_format": {"all_formats": true, "format": "", "no_check_formats": true,
           "check_all_formats": true, "list_formats_old": true, "list_formats_as_table": true,
           "format_sort": "res,fps"}})",
       nullptr,
       {},
       {"&{format --format false []}", "&{format_sort --format-sort false [res,fps]}",
        "&{check_formats --check-all-formats false []}",
        "&{listformats_table --list-formats-as-table false []}"}},
  });
}

TEST(GroupCases, SubtitleToExtractor) {
  // Record arguments come in the fixed order fields, regex, replace, whatever the order of the
  // JSON keys: replace "r", regex "x", fields "f" gives "[f x r]". Missing ones become empty
  // texts, so {} gives "[  ]". In post_processing only --no-exec-before-download drops out of the
  // joined list, as the sole later non-repeatable flag whose identifier is already taken by
  // another.
  RunJsonCases({
      {R"({"subtitle": {"sub_langs": "", "sub_format": "srt", "list_subs": true, "all_subs": true,
           "no_write_auto_subs": true, "write_auto_subs": true, "no_write_subs": true, "write_subs": true}})",
       nullptr,
       {},
       {"&{writesubtitles --write-subs false []}", "&{writeautomaticsub --write-auto-subs false []}",
        "&{allsubtitles --all-subs false []}", "&{listsubtitles --list-subs false []}",
        "&{subtitlesformat --sub-format false [srt]}", "&{subtitleslangs --sub-langs false []}"}},
      {R"({"authentication": {"twofactor": "123", "password": "", "username": "me", "netrc": true}})", nullptr,
       {},
       {"&{username --username false [me]}", "&{password --password false []}",
        "&{twofactor --twofactor false [123]}", "&{usenetrc --netrc false []}"}},
      // Repeatable flags sharing an ID with a scalar member never go; the pair of scalars does.
      {R"({"post_processing": {"no_exec": true, "exec": ["a", "b"], "replace_in_metadata": [{"fields": "title"}],
           "parse_metadata": "x:y", "no_exec_before_download": true, "exec_before_download": "pre",
           "no_remove_chapters": true, "remove_chapters": ["ad"], "no_keep_video": true, "keep_video": false}})",
       "post_processing",
       {"&{keepvideo --no-keep-video false []}", "&{parse_metadata --parse-metadata false [x:y]}",
        "&{parse_metadata --replace-in-metadata true [title  ]}", "&{exec_cmd --exec true [a]}",
        "&{exec_cmd --exec true [b]}", "&{exec_cmd --no-exec false []}",
        "&{exec_before_dl_cmd --exec-before-download false [pre]}",
        "&{exec_before_dl_cmd --no-exec-before-download false []}", "&{remove_chapters --remove-chapters true [ad]}",
        "&{remove_chapters --no-remove-chapters false []}"},
       {"&{keepvideo --no-keep-video false []}", "&{parse_metadata --parse-metadata false [x:y]}",
        "&{parse_metadata --replace-in-metadata true [title  ]}", "&{exec_cmd --exec true [a]}",
        "&{exec_cmd --exec true [b]}", "&{exec_cmd --no-exec false []}",
        "&{exec_before_dl_cmd --exec-before-download false [pre]}", "&{remove_chapters --remove-chapters true [ad]}",
        "&{remove_chapters --no-remove-chapters false []}"}},
      // A null element is no record and gives no flag.
      {R"({"post_processing": {"replace_in_metadata": [{"replace": "r", "regex": "x", "fields": "f"}, null, {}]}})",
       nullptr,
       {},
       {"&{parse_metadata --replace-in-metadata true [f x r]}", "&{parse_metadata --replace-in-metadata true [  ]}"}},
      {R"({"sponsor_block": {"no_sponsorblock": true, "sponsorblock_remove": "all", "sponsorblock_mark": "intro"}})",
       nullptr,
       {},
       {"&{sponsorblock_mark --sponsorblock-mark false [intro]}",
        "&{sponsorblock_remove --sponsorblock-remove false [all]}", "&{no_sponsorblock --no-sponsorblock false []}"}},
      {R"({"extractor": {"extractor_args": ["yt:x"], "no_hls_split_discontinuity": true,
           "hls_split_discontinuity": true, "ignore_dynamic_mpd": true, "allow_dynamic_mpd": true,
           "extractor_retries": "infinite"}})",
       nullptr,
       {},
       {"&{extractor_retries --extractor-retries false [infinite]}", "&{dynamic_mpd --allow-dynamic-mpd false []}",
        "&{hls_split_discontinuity --hls-split-discontinuity false []}",
        "&{extractor_args --extractor-args true [yt:x]}"}},
  });
}

// ---- The command, end to end ---------------------------------------------------------------------

std::string ReadFile(const std::string& path) {
  // Binary mode keeps line endings as they are in the file, since the contents are compared byte
  // for byte with the output of a process.
  std::ifstream in(path, std::ios::binary);
  // A file that can't be opened is reported with its path and then read as an empty string, so the
  // comparison in the caller fails as well.
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every member of every group set at once, the document's groups and members in reverse order.
// The expected output was derived independently from the member tables and the removal rule.
TEST(JsonToFlags, EveryMemberOfEveryGroup) {
  // The directory comes from a macro that has to be defined as a string when the test is compiled.
  const std::string data = DRAVIK_TEST_DATA;
  // Runs the real command with the document as its input, so reading, conversion, removal and
  // printing are covered together.
  const test_support::Result run = test_support::RunProcess({.argv = test_support::DravikArgv({"json-to-flags"}),
                                                      .in = test_support::Source::kFile,
                                                      .input_path = data + "/all_members.json"});
  // Shows the command's error output if it fails. The check isn't fatal, so the output is still
  // compared and a partial result can be seen.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadFile(data + "/all_members.out"));
}

}  // namespace
}  // namespace dravik
