// SPDX-License-Identifier: MIT
// The value rules, family by family: values yt-dlp 2023.03.04 takes and values it refuses, the
// member refused and the others of a rule across members. tests/args/ytdlp_oracle.py compares the
// same rules with yt-dlp itself; these cases pin the edges down without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "dravik/dravik.hpp"
#include "dravik/table/rules_table.hpp"

namespace {

// The refusals of a configuration, as "group.key" or "group.key[element]", in order.
std::vector<std::string> Refused(std::string_view json) {
  auto config = dravik::ReadConfig(json);
  // An unreadable document is a mistake in the test itself. The returned entry is not empty, so
  // callers that expect no refusal fail too and do not take the silence for acceptance.
  if (!config) {
    ADD_FAILURE() << "cannot read " << json;
    return {"(unreadable)"};
  }
  std::vector<std::string> out;
  for (const dravik::ValueRefusal& refusal : dravik::CheckValues(*config)) {
    // Checked here once, so that the tests going through this helper also require a message
    // without asking for it.
    EXPECT_FALSE(refusal.Message.empty());
    std::string path = std::string(refusal.Member->Group) + "." + std::string(refusal.Member->Key);
    // Element is set only when one element of a list is at fault. A refusal of the third element
    // reads "group.key[2]", while a scalar keeps the bare "group.key".
    if (refusal.Element) path += "[" + std::to_string(*refusal.Element) + "]";
    out.push_back(path);
  }
  return out;
}

// A JSON string literal of UTF-8 text.
std::string Literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    // The cast matters where char is signed: the bytes of a UTF-8 character would be negative,
    // count as less than 0x20 and be escaped one by one. Real control characters must be escaped
    // because the reader refuses them raw.
    if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      continue;
    }
    out += c;
  }
  return out + "\"";
}

struct Case {
  // A view only. The long strings in the tables are temporaries that live until the end of the
  // ExpectScalar call, so a Case must not be kept beyond it.
  std::string_view value;
  bool refused;
};

// Each value set alone on the member group.key.
void ExpectScalar(std::string_view group, std::string_view key, std::initializer_list<Case> cases) {
  // A refused value must give exactly one refusal, the one on its own member; a second refusal
  // from another rule would fail the case as well.
  for (const Case& c : cases) {
    const std::string json = "{\"" + std::string(group) + "\":{\"" + std::string(key) + "\":" + Literal(c.value) + "}}";
    const std::vector<std::string> refused = Refused(json);
    if (c.refused) {
      EXPECT_EQ(refused, std::vector<std::string>{std::string(group) + "." + std::string(key)}) << json;
    } else {
      EXPECT_TRUE(refused.empty()) << json << " refused";
    }
  }
}

TEST(Rules, RetryCountsAsPythonsIntReadsThem) {
  // The three options share one rule, so they must give the same verdict on the same values.
  for (std::string_view key : {"retries", "fragment_retries", "file_access_retries"}) {
    // White space and single underscores are allowed around and between digits, so " +1_0 " is
    // ten. The words inf and infinite are compared as they stand, which is why " inf" and "Inf"
    // fail. The control character case is split into two literals because "\x1c5" would be read as
    // a single longer escape.
    ExpectScalar("download", key,
                 {{"10", false}, {"-5", false}, {"inf", false}, {"infinite", false}, {" +1_0 ", false},
                  {"\u0661\u0660", false}, {"\uff11\uff10", false}, {"\u30007\u2003", false}, {"\t10\n", false},
                  {"ten", true}, {"Inf", true}, {" inf", true}, {"1.0", true}, {"1e3", true}, {"1__0", true},
                  {"_1", true}, {"1_", true}, {"", true}, {"+", true}, {"\x1c" "5", true}, {"\u00b2", true},
                  {"0x10", true}});
  }
  // Python refuses to turn more than 4300 digits into an int by default, so the limit lies between
  // these two lengths.
  ExpectScalar("download", "retries", {{std::string(4300, '7'), false}, {std::string(4301, '7'), true}});
  ExpectScalar("extractor", "extractor_retries", {{"3", false}, {"three", true}});
}

// Long values with characters beyond ASCII, read in place rather than decoded: digits and white
// space of other scripts counted and stripped from both ends as in short values.
TEST(Rules, LongValuesBeyondAsciiAsShortOnes) {
  // The count is in repetitions and not in bytes: 4300 times U+0663 is 8600 bytes of UTF-8.
  const auto repeat = [](std::string_view piece, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
  };
  const std::string blanks = repeat("\u3000", 3000);
  ExpectScalar("download", "retries",
               {{repeat("\u0663", 4300), false}, {repeat("\u0663", 4301), true},
                {blanks + "\u0661\u0660" + blanks, false}, {blanks + "\u0661 \u0660" + blanks, true},
                {repeat("\u0661_", 2000) + "\u0661", false}, {repeat("\u0661_", 2000), true}});
  // A number of 301 digits, counting the one after the point, stays below the largest double even
  // after K is applied. The second value fails for its last character, which is neither a digit
  // nor a unit.
  ExpectScalar("download", "limit_rate",
               {{repeat("\u0665", 300) + ".\u0665" + "\u3000K", false}, {repeat("\u0665", 300) + "\u00e9", true}});
  ExpectScalar("sponsor_block", "sponsorblock_remove",
               {{repeat("Intro,\u3000sponsor\u2003,", 500) + "-outro", false}, {repeat("intro,", 500) + "\u00e9", true}});
}

// The limit is the largest double, about 1.8e308. A number of 309 ones is about 1.1e308 and fits,
// while 309 nines do not. The unit is applied before the check: Y multiplies by roughly 1e24, so
// 280 ones with Y stay near 1e303, but 290 ones with Y pass 1e312 and are refused.
TEST(Rules, SizesAndRates) {
  for (std::string_view key : {"limit_rate", "throttled_rate", "buffer_size", "http_chunk_size"}) {
    // White space may stand only between the number and its unit, so "5 K" passes while "5 ", "
    // 5K" and "5K " do not. A decimal point needs digits on both sides, and no sign or exponent is
    // taken.
    ExpectScalar("download", key,
                 {{"50K", false}, {"4.2m", false}, {"0", false}, {"5 K", false}, {"5\u3000K", false},
                  {"\u0665.\u0665M", false}, {"1Y", false}, {"5K ", true}, {" 5K", true}, {"5 ", true},
                  {"5KB", true}, {"5B", true}, {"4,2M", true}, {".5M", true}, {"5.M", true}, {"-5", true},
                  {"1e3", true}, {"", true}, {"K", true}, {"inf", true}});
  }
  // A number too large for a double is refused; one that fits, also after its unit, is not.
  ExpectScalar("video_selection", "max_filesize",
               {{std::string(309, '1'), false}, {std::string(309, '9'), true}, {std::string(280, '1') + "Y", false},
                {std::string(290, '1') + "Y", true}});
}

TEST(Rules, Dates) {
  // Calendar days are really checked: 29 February passes in 2024 and fails in 2023, and the year
  // 0000 does not exist. A relative date has to land on a valid day too, so today-1000years
  // passes, but today-3000years would fall before the year 1.
  ExpectScalar("video_selection", "date",
               {{"20230304", false}, {"20240229", false}, {"00010101", false}, {"99991231", false},
                {"\u0662\u0660\u0662\u0663" "0304", false}, {"2023031\u0664", false}, {"today", false},
                {"now-3weeks", false}, {"yesterday-2months", false}, {"today-1000years", false}, {"today-2days", false},
                {"", false},  // an empty date is no date
                {"20230229", true}, {"20231301", true}, {"20230100", true}, {"20230431", true}, {"00000101", true},
                {"202303\u0660" "4", true}, {"2023-03-04", true}, {"Today", true}, {"today+1day", true},
                {"today-1dayss", true}, {"today-3000years", true}, {"today-1000000000days", true},
                {"today-150000000weeks", true}, {"tomorrow", true}, {" today", true}});
  // The empty text is no date at all for "date", but for an end of the range it is a bad value.
  ExpectScalar("video_selection", "datebefore", {{"20230304", false}, {"", true}, {"bad", true}});
}

TEST(Rules, DateRangeAndDate) {
  EXPECT_TRUE(Refused(R"({"video_selection":{"dateafter":"20230101","datebefore":"20231231"}})").empty());
  // Both ends are valid by themselves, so the refusal is about their order, and it is reported on
  // dateafter only.
  EXPECT_EQ(Refused(R"({"video_selection":{"dateafter":"20231231","datebefore":"20230101"}})"),
            std::vector<std::string>{"video_selection.dateafter"});
  // Relative words are resolved before they are compared. This pair is in the wrong order on any
  // day the test runs.
  EXPECT_EQ(Refused(R"({"video_selection":{"dateafter":"today","datebefore":"yesterday"}})"),
            std::vector<std::string>{"video_selection.dateafter"});
  // With a date, yt-dlp never reads the range.
  EXPECT_TRUE(Refused(R"({"video_selection":{"date":"20230101","dateafter":"bad","datebefore":"bad"}})").empty());
  // An empty date does not switch the range off, so the bad dateafter is still read and refused.
  EXPECT_EQ(Refused(R"({"video_selection":{"date":"","dateafter":"bad"}})"),
            std::vector<std::string>{"video_selection.dateafter"});
}

TEST(Rules, WaitForVideoDurations) {
  ExpectScalar("general", "wait_for_video",
               {{"10", false}, {"1:30", false}, {"1:02:03:04", false}, {"1:2:3:45:67", false}, {"1:30.5", false},
                {"10Z", false}, {"1h30m", false}, {"1 h 30 min", false}, {"1.5 hours", false}, {"2 mins.", false},
                {"P1DT2H", false}, {"P1Y2M3W4DT5H6M7S", false}, {"1m", false}, {"T", false}, {"Z", false},
                {"1.5 seconds", false}, {"1\u017f", false}, {"30-600", false}, {"1:00-1h", false}, {" 10 ", false},
                {"1 day, 2 hours", true}, {"P1 day, 2 hours T", true}, {"1:2:3:4:5", false}, {"1:123", false},
                {"1:1:123", false}, {"1:2:3:4:5:6", true}, {"10z", true}, {"1.5.5 hours", true},
                {"P1M", true}, {"1month", true}, {"P", true}, {"600-30", true}, {"-5", true}, {"5-", true},
                {"1-2-3", true}, {"", true}, {"\u0661\u0660", true}, {"inf", true}});
}

TEST(Rules, PlaylistItems) {
  // Parts of an item may be left out, but a step of zero is refused however it is written, as in
  // "1:3:+00". The digit limit applies to an index and not to a step, so 4301 digits pass in the
  // third place and fail alone. Empty items between or after commas are refused.
  ExpectScalar("video_selection", "playlist_items",
               {{"1,2,3", false}, {"1-3", false}, {"1:3:2", false}, {"::2", false}, {"-3:", false}, {"1:inf", false},
                {"1-infinite", false}, {"5:1:-1", false}, {"-", false}, {":", false}, {"--5", false}, {"+5", false},
                {"\u0661\u0660", false}, {"1:2:" + std::string(4301, '1'), false}, {"1:3:0", true}, {"1:3:+00", true},
                {"1,,2", true}, {"1,", true}, {"", true}, {"1.5", true}, {"inf", true}, {"1:2:3:4", true}, {" 1", true},
                {std::string(4301, '1'), true}, {"1::", true}});
}

TEST(Rules, ConversionFormats) {
  // An entry is a target or source>target, with alternatives separated by slashes. Blanks around
  // the parts are ignored, but one inside a name is not. Each alternative has to be complete, so a
  // trailing slash or a missing source fails.
  ExpectScalar("post_processing", "audio_format",
               {{"best", false}, {"aac/mp3", false}, {"webm>mp3", false}, {" webm > mp3 / best ", false},
                {"mp3\n", false}, {"mp4", true}, {"MP3", true}, {"mp3/", true}, {">mp3", true}, {"a b>mp3", true},
                {"x>y>mp3", true}, {"", true}});
  ExpectScalar("post_processing", "remux_video",
               {{"webm>mp4/mkv", false}, {"aac>m4a", false}, {"mp5", true}, {"", true}});
  ExpectScalar("post_processing", "recode_video", {{"gif", false}, {"MP4", true}});
  ExpectScalar("post_processing", "convert_thumbnails", {{"webp>jpg/png", false}, {"jpeg", true}});
  // No blanks are trimmed here, so "srt " fails although " webm > mp3 / best " passes for
  // audio_format.
  ExpectScalar("post_processing", "convert_subs", {{"lrc", false}, {"SRT", true}, {"srt ", true}, {"", true}});
  // The format is matched from the start of the text without requiring that it ends there:
  // "mp4xyz" passes, while a leading blank fails.
  ExpectScalar("video_format", "merge_output_format",
               {{"mkv/mp4", false}, {"mp4xyz", false}, {"MP4", true}, {" mp4", true}, {"ogg", true}, {"", true}});
  // Only a negative quality is refused, and text that is no number passes. A k at either end does
  // not hide the sign, so "k-1k" fails like "-1", while -0.5 still passes.
  ExpectScalar("post_processing", "audio_quality",
               {{"5", false}, {"128K", false}, {"-0.5", false}, {"-1e400", false}, {"nan", false}, {"abc", false},
                {"", false}, {"-1", true}, {"k-1k", true}, {" -2 ", true}, {"-\u0661", true}});
}

TEST(Rules, CookiesFromBrowser) {
  // The parts are browser+keyring:profile::container. Browser and keyring match in any case, where
  // the long s again counts as s, but no blank is allowed around them. A single colon promises a
  // profile and a double colon a container, so "firefox:" and "firefox::" fail for lack of one.
  ExpectScalar("filesystem", "cookies_from_browser",
               {{"firefox", false}, {"CHROME", false}, {"chrome+KWallet", false}, {"chrome + kwallet", true},
                {"chrome+gnomekeyring:Profile 1", false}, {"chrome:Profile 1::cont", false}, {"firefox::cont", false},
                {"firefox: :", false}, {"firefox:  ", false}, {"firefox:x\n", true}, {"chrome+ba\u017fictext", false},
                {"", false}, {"firefox:", true}, {"firefox::", true}, {"firefox:::", false}, {"firefox:\nx", false},
                {"firefox:p\n::c", false}, {"chrome+kwallet ", true}, {"firefox ", true}, {"edge+", true},
                {"edge+foo", true}, {"netscape", true}, {":p", true}});
}

TEST(Rules, GeoBypass) {
  for (std::string_view key : {"geo_bypass_country", "geo_bypass_ip_block"}) {
    // Both options take either a two-letter code or an address block. The code is judged by its
    // length of two characters alone, so "XX" and two accented letters pass. In a block the
    // address must parse, short and hexadecimal forms included, but the prefix only has to be a
    // number that is not negative: /33 passes and /-1 does not.
    ExpectScalar("geo_restriction", key,
                 {{"US", false}, {"XX", false}, {"\u00e9\u00e9", false}, {"1.2.3.4/8", false}, {"1.2.3.4/33", false},
                  {"1.2.3.4/ 8 ", false}, {"1.2.3.4/\u0668", false}, {"1/8", false}, {"0x7f.1/8", false},
                  {"1.2.3.4 x/8", false}, {"1.2.3.4/-1", true}, {"1.2.3.4", true}, {"256.1.1.1/8", true},
                  {"1.2.3.4/8/8", true}, {"/8", false}, {"USA", true}, {"U", true}});
  }
  // The two options part ways only on the empty text, which the country refuses and the block
  // accepts.
  ExpectScalar("geo_restriction", "geo_bypass_country", {{"", true}});
  ExpectScalar("geo_restriction", "geo_bypass_ip_block", {{"", false}});
}

TEST(Rules, NameSetsAndSortOrders) {
  // A single minus directly before a name takes it out again, so "all,-2021" means everything but
  // that one. A second minus or a blank after it makes an unknown name, and so does the empty item
  // after a trailing comma.
  ExpectScalar("general", "compat_options",
               {{"all,-2021", false}, {"FILENAME", false}, {" filename ", false}, {"--filename", true},
                {"- filename", true}, {"filename,", true}, {"", true}, {"nope", true}});
  ExpectScalar("sponsor_block", "sponsorblock_mark",
               {{"all,-filler", false}, {"poi_highlight", false}, {"nope", true}});
  ExpectScalar("sponsor_block", "sponsorblock_remove", {{"default", false}, {"sponsor", false}, {"chapter", true}});
  // Empty items are skipped here, unlike in the name sets above. Field names are limited to plain
  // letters, whereas the text after the colon may hold other characters, though no further line.
  ExpectScalar("video_format", "format_sort",
               {{"res:720,+size", false}, {"res,,size", false}, {" res , +fps ", false}, {"res:\u00e9", false},
                {"", false}, {"+", true}, {"++res", true}, {"res-1", true}, {"r\u00e9s", true}, {"res:1\nx", true}});
  // The provider identifier is compared exactly, so the same name in lower case is unknown.
  ExpectScalar("authentication", "ap_mso", {{"Comcast_SSO", false}, {"comcast_sso", true}, {"", true}});
}

// Each list holds the given elements; `refused` are the elements refused, in order.
void ExpectList(std::string_view group, std::string_view key, std::initializer_list<std::string_view> elements,
                std::vector<std::size_t> refused) {
  std::string json = "{\"" + std::string(group) + "\":{\"" + std::string(key) + "\":[";
  // The comma depends on the last character so far: only the opening bracket means that no element
  // has been written, because Literal always ends in a quote.
  for (std::string_view e : elements) json += (json.back() == '[' ? "" : ",") + Literal(e);
  json += "]}}";
  std::vector<std::string> expected;
  for (std::size_t i : refused) {
    expected.push_back(std::string(group) + "." + std::string(key) + "[" + std::to_string(i) + "]");
  }
  // The whole list is compared, so an element refused by mistake fails the case just like one that
  // was let through.
  EXPECT_EQ(Refused(json), expected) << json;
}

TEST(Rules, OutputTemplatesAsPythonFormatsThem) {
  for (auto [group, key] : {std::pair{"filesystem", "output"}, {"verbosity_simulation", "progress_template"},
                            {"sponsor_block", "sponsorblock_chapter_title"}}) {
    // A key may contain balanced parentheses, but the directive must be finished: "%(title)" lacks
    // its conversion and "%(a(b)" its closing parenthesis. Values with $ or a leading ~ are
    // accepted even with a broken directive after them. A width too large for a number is refused.
    ExpectScalar(group, key,
                 {{"%(title)s.%(ext)s", false}, {"100%", false}, {"%%(", false}, {"%d", false}, {"%(title)l", false},
                  {"%(title)hl", false}, {"%(a(b)c)s", false}, {"%(title)5.3s", false}, {"%()s", false},
                  {"%(title)%", true}, {"%5(title)s", false}, {"%-%", false}, {"%(x)  5d", false},
                  {"%(upload_date>%Y-%m-%d)s", false}, {"$HOME/%(", false}, {"~/%(", false}, {"%(", true},
                  {"%(title", true}, {"%(title)", true}, {"%(title)y", true}, {"%(a(b)l)s", false}, {"%(a(b)", true},
                  {"%(title)*s", true}, {"%(title).*s", true}, {"%(title)\u0663s", true}, {"%()", true},
                  {"%(x)hhs", false}, {"%(x)lq", false}, {"%(x)5%", true}, {"%(title)99999999999999999999s", true}});
  }
  // The value is FROM:TO, split at a colon that has no backslash before it. "a\:b" therefore has
  // no TO and is refused, while "a\:b:c" has one. In "video:x" the first word is taken as a
  // prefix, which leaves only x and again no TO.
  ExpectScalar("post_processing", "parse_metadata",
               {{"title:%(artist)s - %(title)s", false}, {":x", false}, {"video:title:x", false}, {"a\\:b:c", false},
                {"title\n:x", false}, {"%(title)q:x", false}, {"\\::x", false}, {"title:(", false},  // TO is Python's
                {"x", true}, {"x:", true}, {"video:x", true}, {"a\\:b", true}, {"%(:x", true}, {"ti tle:x", false},
                {"%(title)y:x", true}, {"", true}});
  ExpectScalar("post_processing", "metadata_from_title", {{"%(artist)s - %(title)s", false}, {"", true}});
  // Leading type names are recognised in any case and the rest is checked as the template. An
  // unknown name such as x is simply part of the template, so the open "%(" fails either way.
  ExpectScalar("filesystem", "output", {{"thumbnail:%(title)s", false}, {"THUMBNAIL,link:%(", true}, {"x:%(", true}});
  ExpectList("verbosity_simulation", "print", {"video:%(id)s", "after_move:%(filepath)s", "%(", "x:%("}, {2, 3});
  // Both fields of a record are checked as templates: the second record fails for its file and the
  // third for its template. The path names the record and not the field.
  EXPECT_EQ(Refused(R"({"verbosity_simulation":{"print_to_file":[{"template":"playlist:%(title)l","file":"%(id)q.txt"},
                        {"template":"t","file":"%("},{"template":"video:%(","file":"f"}]}})"),
            (std::vector<std::string>{"verbosity_simulation.print_to_file[1]",
                                      "verbosity_simulation.print_to_file[2]"}));
}

TEST(Rules, RetrySleepLastOfEachType) {
  // Several types may share an entry, separated by commas. A later entry replaces an earlier one
  // type by type, and only what is left at the end is checked.
  ExpectList("download", "retry_sleep", {"1", "linear=1::2", "fragment:exp=1:20", "HTTP,fragment:2", "extractor:1:"},
             {});
  ExpectList("download", "retry_sleep", {"x"}, {0});
  ExpectList("download", "retry_sleep", {"1::"}, {0});
  ExpectList("download", "retry_sleep", {"http:x", "http:1"}, {});     // replaced before yt-dlp reads it
  ExpectList("download", "retry_sleep", {"http:1", "http:x"}, {1});
  ExpectList("download", "retry_sleep", {"http,fragment:x", "fragment:1"}, {0});  // still http's
  ExpectList("download", "retry_sleep", {"fragment:1", ""}, {1});     // empty: yt-dlp fails on it
  ExpectList("download", "retry_sleep", {"fragment:1\nx"}, {0});
}

TEST(Rules, KeyedListsAndRanges) {
  ExpectList("download", "downloader", {"aria2c", "http:curl", "dash,m3u8:native", "/opt/my-wget-2/wget.sh"}, {});
  // The first entry has no protocol and is not replaced by the ones for http, so it is the only
  // refusal; "http:nope" is gone once "http:curl" follows.
  ExpectList("download", "downloader", {"nope", "http:nope", "http:curl"}, {0});  // http's is the last
  ExpectList("download", "downloader", {""}, {0});
  ExpectList("download", "downloader", {".curl"}, {});
  ExpectList("download", "downloader", {"x.curl"}, {0});
  // The value may be empty, but the name may not contain a blank, the colon is required, and the
  // value may not run over a line break.
  ExpectList("workarounds", "add_headers", {"Referer:x", "X-A_b:", "a b:c", "nocolon", "k:v\nw"}, {2, 3, 4});
  ExpectList("extractor", "extractor_args", {"youtube:player_client=web", ":x", "x"}, {1, 2});
  // Arguments after the name are key=value pairs separated by semicolons. None at all is fine, as
  // in "x:", but a key without its equals sign is refused, also as the last of several.
  ExpectList("post_processing", "use_postprocessor", {"FFmpegMetadata", "x:a=1;b=2", "x:", "x:a", "x:a=1;b"}, {3, 4});
  // The arguments are split like a shell command line. Refused are the last four, which end inside
  // an open quote or on a backslash with nothing left to escape; adjacent quotes, an empty pair
  // and an escaped quote are fine.
  ExpectList("post_processing", "postprocessor_args",
             {"ffmpeg:-a \"b c\"", "x:a'b'c", "a\\\\", "\"a\\\"b\"", "''", "\"", "a'b", "a\\", "\"a\\"}, {5, 6, 7, 8});
  ExpectList("download", "downloader_args", {"aria2c:-x 4", "ffmpeg_i1:\"a"}, {1});
  ExpectList("download", "download_sections", {"*10:15-inf", "*-5:00", "*1-2,3-4", "intro", "*inf-inf"}, {});
  // After a star the value is a list of time ranges, each with exactly one dash between two times.
  // These lack an end, have a dash too many, contain a blank or leave an empty range. Without the
  // star, "intro" above is not read as times.
  ExpectList("download", "download_sections", {"*", "*1", "*1-2-3", "*inf -5", "*1-2,", "*-"}, {0, 1, 2, 3, 4, 5});
  ExpectList("post_processing", "remove_chapters", {"(", "*x-1"}, {1});  // a regular expression is Python's to judge
}

TEST(Rules, NumbersAndTheirBounds) {
  // Each value lies just outside its bound: the first three members start at 1, the others at 0.
  // The expected order is that of the members.
  EXPECT_EQ(Refused(R"({"video_selection":{"playlist_start":0},"download":{"concurrent_fragments":0},
                        "filesystem":{"autonumber_size":0,"autonumber_start":-1},
                        "workarounds":{"sleep_requests":-0.5,"sleep_interval":-1,"sleep_subtitles":-1}})"),
            (std::vector<std::string>{"video_selection.playlist_start", "download.concurrent_fragments",
                                      "filesystem.autonumber_size", "filesystem.autonumber_start",
                                      "workarounds.sleep_requests", "workarounds.sleep_interval",
                                      "workarounds.sleep_subtitles"}));
  // The bounds themselves are allowed, and -0.0 counts as zero in spite of its sign.
  EXPECT_TRUE(Refused(R"({"video_selection":{"playlist_start":1},"download":{"concurrent_fragments":1},
                          "filesystem":{"autonumber_size":1,"autonumber_start":0},
                          "workarounds":{"sleep_requests":-0.0,"sleep_interval":0,"sleep_subtitles":0}})")
                  .empty());
}

TEST(Rules, AcrossMembers) {
  struct Pair {
    std::string_view json;
    std::vector<std::string> refused;
    // The members that the refused one conflicts with or depends on, which may themselves be
    // unset, as the username is when only a password is given.
    std::vector<std::string> others;
  };
  // A negative playlist_end is not compared with the start, so -1 passes after 5. An end of 0 is
  // refused even when no start is given. A password counts as given when it is empty, and netrc
  // set to false does not conflict with a username and password.
  const Pair pairs[] = {
      {R"({"video_selection":{"playlist_start":5,"playlist_end":10}})", {}, {}},
      {R"({"video_selection":{"playlist_start":5,"playlist_end":-1}})", {}, {}},
      {R"({"video_selection":{"playlist_start":5,"playlist_end":4}})",
       {"video_selection.playlist_end"},
       {"video_selection.playlist_start"}},
      {R"({"video_selection":{"playlist_end":0}})",
       {"video_selection.playlist_end"},
       {"video_selection.playlist_start"}},
      {R"({"workarounds":{"sleep_interval":2,"max_sleep_interval":2}})", {}, {}},
      {R"({"workarounds":{"sleep_interval":2,"max_sleep_interval":1.5}})",
       {"workarounds.max_sleep_interval"},
       {"workarounds.sleep_interval"}},
      {R"({"workarounds":{"max_sleep_interval":3}})",
       {"workarounds.max_sleep_interval"},
       {"workarounds.sleep_interval"}},
      {R"({"authentication":{"username":"u","password":"p"}})", {}, {}},
      {R"({"authentication":{"password":""}})", {"authentication.password"}, {"authentication.username"}},
      {R"({"authentication":{"ap_password":"p"}})", {"authentication.ap_password"}, {"authentication.ap_username"}},
      {R"({"authentication":{"netrc":true,"username":"u","password":"p"}})", {"authentication.netrc"},
       {"authentication.username", "authentication.password"}},
      {R"({"authentication":{"netrc":false,"password":"p","username":"u"}})", {}, {}},
  };
  // The others of several refusals would run together in one list; the pairs here give at most one
  // refusal, so the list belongs to it.
  for (const Pair& pair : pairs) {
    auto config = dravik::ReadConfig(pair.json);
    ASSERT_TRUE(config) << pair.json;
    std::vector<std::string> refused, others;
    for (const dravik::ValueRefusal& r : dravik::CheckValues(*config)) {
      refused.push_back(std::string(r.Member->Group) + "." + std::string(r.Member->Key));
      for (const dravik::MemberInfo* o : r.Others) others.push_back(std::string(o->Group) + "." + std::string(o->Key));
    }
    EXPECT_EQ(refused, pair.refused) << pair.json;
    EXPECT_EQ(others, pair.others) << pair.json;
  }
}

TEST(Rules, RefusalsInMemberOrderAndNotUtf8NeverCrashes) {
  // Refusals come in member order whatever the order of the rules; bytes that are not UTF-8 are
  // read as Python reads them, one code point each.
  dravik::FlagConfig config;
  // The members are set directly and out of table order, since a document read by ReadConfig could
  // not bring in the invalid bytes: the reader turns them into U+FFFD.
  config.PostProcessing.ConvertSubs = "x";
  config.General.WaitForVideo = "x";
  // The explicit lengths state the size in bytes. Here a digit is followed by a byte that is no
  // valid UTF-8, which must be refused as a bad count and not read past.
  config.Download.Retries = std::string("1\xff", 2);
  config.GeoRestriction.GeoBypassCountry = std::string("\xff\xfe", 2);
  config.Filesystem.CookiesFromBrowser = std::string("\xc3", 1);
  std::vector<std::size_t> order;
  for (const dravik::ValueRefusal& r : dravik::CheckValues(config)) order.push_back(r.Member->Index);
  EXPECT_EQ(order.size(), 4u);  // the two bytes are a two-letter code
  // Sorted by Index although ConvertSubs was assigned before WaitForVideo, so neither assignment
  // nor rule order shows through.
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST(Rules, TableHasOneRuleAMemberAndPatternsOnlyOnStrings) {
  std::vector<std::size_t> members;
  for (const dravik::table::ValueRule& rule : dravik::table::ValueRules()) {
    members.push_back(rule.Member);
    const dravik::MemberInfo& member = dravik::Members()[rule.Member];
    EXPECT_FALSE(rule.Takes.empty()) << member.Key;
    // A pattern is matched against text, so a rule that has one must belong to a string member; in
    // the same way a minimum below needs a number.
    if (!rule.Pattern.empty()) {
      EXPECT_EQ(member.Kind, "string") << member.Key;
    }
    if (rule.Minimum) {
      EXPECT_TRUE(member.Kind == "int" || member.Kind == "float") << member.Key;
    }
    // Compares addresses, so the lookup must return the table's own entry and not a copy or
    // another rule for the same member.
    EXPECT_EQ(dravik::table::ValueRuleOf(rule.Member), &rule);
  }
  EXPECT_TRUE(std::is_sorted(members.begin(), members.end()));
  // Equal neighbours are the only form duplicates can take in a sorted list. Together with the
  // check above, the member indices must be strictly ascending.
  EXPECT_EQ(std::adjacent_find(members.begin(), members.end()), members.end());
}

}  // namespace
