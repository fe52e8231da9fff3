// Reading a JSON document into a FlagConfig.
//
// One pass over the text, no tree, no recursion. The walk is a state machine with an explicit
// stack. The containers the configuration knows about are at most four deep (the configuration
// object, a group object, a list member's array, a record object), so that part of the stack has
// a fixed shape and lives in a few fields. A value under a key that selects nothing, or of the
// wrong type, is walked in one go by syntax only, with one bit of stack per open container (object
// or array). Values that land in the configuration are stored as soon as they are read; if anything
// fails, the configuration is reset, so a caller never sees half of a document.
//
// The front end reads string lists lazily: their elements are checked as usual but not stored, and
// only where each list's array lies in the text is kept, to be decoded again while the flags are
// written (emit.hpp). Both ways are this one reader; only the storing of list elements differs.
//
// Syntax errors stop the walk at once. A value of the wrong type is only noted (the first one
// wins) and skipped, so a syntax error later in the text still takes precedence over it.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dravik/config.hpp"
#include "dravik/emit.hpp"
#include "dravik/errors.hpp"
#include "dravik/quote.hpp"
#include "dravik/table.hpp"

namespace dravik {
namespace {

using table::GroupIndex;

constexpr std::size_t kMaxDepth = 10000;

// ---- Bytes ------------------------------------------------------------------------------------

unsigned char Byte(const char* p) { return static_cast<unsigned char>(*p); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum ByteClass : std::uint8_t {
  kSpace = 1,        // white space between tokens: space, tab, line feed, carriage return
  kStringStop = 2,   // ends a run of plain string bytes: quote, backslash, control characters
  kNonAscii = 4,     // needs UTF-8 checking when a string is decoded
};

constexpr std::array<std::uint8_t, 256> MakeByteClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 0x20; ++c) classes[c] |= kStringStop;
  classes['"'] |= kStringStop;
  classes['\\'] |= kStringStop;
  for (int c = 0x80; c < 0x100; ++c) classes[c] |= kNonAscii;
  for (unsigned char c : {' ', '\t', '\n', '\r'}) classes[c] |= kSpace;
  return classes;
}
constexpr auto kByteClasses = MakeByteClasses();

bool Has(const char* p, std::uint8_t mask) { return (kByteClasses[Byte(p)] & mask) != 0; }

// Eight bytes at a time: a word whose bytes are flagged in their high bit, so that the lowest
// flagged byte is the first one of interest. The borrow and carry tricks used below can flag
// bytes above a true hit but never below one, which is all a scan needs.
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHigh = 0x8080808080808080;

std::uint64_t Load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The lowest flagged byte comes first in memory only on little-endian machines; elsewhere the
// scans below finish the word byte by byte.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

std::size_t FirstFlagged(std::uint64_t flags) { return static_cast<std::size_t>(std::countr_zero(flags)) / 8; }

// The first byte from `p` on that ends a run of plain string bytes: a quote, a backslash, a
// control character and, when the text is being decoded, a byte of 0x80 or above.
template <bool kStopAtNonAscii>
const char* FindStringStop(const char* p, const char* end) {
#if defined(__SSE2__)
  // Sixteen bytes at a time where SSE2 is there (always on x86-64); the word loop below takes the
  // rest. A byte is below 0x20 when the unsigned minimum with 0x1F leaves it unchanged.
  const __m128i quotes = _mm_set1_epi8('"');
  const __m128i backslashes = _mm_set1_epi8('\\');
  const __m128i below_space = _mm_set1_epi8(0x1F);
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quotes), _mm_cmpeq_epi8(v, backslashes)),
                                      _mm_cmpeq_epi8(_mm_min_epu8(v, below_space), v));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
    if constexpr (kStopAtNonAscii) mask |= static_cast<unsigned>(_mm_movemask_epi8(v));
    if (mask != 0) return p + std::countr_zero(mask);
  }
#endif
  for (; end - p >= 8; p += 8) {
    const std::uint64_t w = Load8(p);
    const std::uint64_t quote = w ^ (kOnes * '"');
    const std::uint64_t backslash = w ^ (kOnes * '\\');
    std::uint64_t flags = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) | ((w - kOnes * 0x20) & ~w);
    if constexpr (kStopAtNonAscii) flags |= w;
    flags &= kHigh;
    if (flags != 0) {
      if constexpr (kLittleEndian) return p + FirstFlagged(flags);
      break;
    }
  }
  constexpr std::uint8_t stop = kStopAtNonAscii ? (kStringStop | kNonAscii) : kStringStop;
  while (p < end && !Has(p, stop)) ++p;
  return p;
}

// The first byte from `p` on that is not a decimal digit.
const char* SkipDigits(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    const std::uint64_t w = Load8(p);
    // A digit has the high nibble 3, and adding 6 leaves it 3.
    const std::uint64_t other = ((w & (kOnes * 0xF0)) ^ (kOnes * 0x30)) |
                                (((w + kOnes * 0x06) & (kOnes * 0xF0)) ^ (kOnes * 0x30));
    if (other != 0) {
      if constexpr (!kLittleEndian) break;
      // Every nonzero byte onto its high bit.
      const std::uint64_t flags = (((other & ~kHigh) + ~kHigh) | other) & kHigh;
      return p + FirstFlagged(flags);
    }
  }
  while (p < end && IsDigit(*p)) ++p;
  return p;
}

// The length of the valid UTF-8 sequence at `p` (a byte of 0x80 or above) and its code point, or 0
// when the byte does not start a valid, shortest, non-surrogate sequence up to U+10FFFF.
std::size_t Utf8Sequence(const char* p, const char* end, char32_t& cp) {
  const unsigned char lead = Byte(p);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // shorter forms
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;   // shorter forms
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - p) < length) return 0;
  const unsigned char second = Byte(p + 1);
  if (second < low || second > high) return 0;
  cp = (cp << 6) | (second & 0x3Fu);
  for (std::size_t i = 2; i < length; ++i) {
    const unsigned char next = Byte(p + i);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  return length;
}

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

void AppendUtf8(std::string& out, char32_t cp) {
  char buf[4];
  std::size_t n = 0;
  if (cp < 0x80) {
    buf[n++] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    buf[n++] = static_cast<char>(0xC0 | (cp >> 6));
    buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    buf[n++] = static_cast<char>(0xE0 | (cp >> 12));
    buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    buf[n++] = static_cast<char>(0xF0 | (cp >> 18));
    buf[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  out.append(buf, n);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---- Keys -------------------------------------------------------------------------------------

// A key folded to lowercase ASCII for lookup. Every key of the table is lowercase ASCII, and the
// only other characters whose simple case folding is ASCII are U+017F (s) and U+212A (k); any other
// character, or more characters than the longest key has, means the key can select nothing.
class FoldedKey {
 public:
  void Add(char32_t cp) {
    if (!usable_) return;
    char folded;
    if (cp < 0x80) {
      folded = static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp);
    } else if (cp == 0x017F) {
      folded = 's';
    } else if (cp == 0x212A) {
      folded = 'k';
    } else {
      usable_ = false;
      return;
    }
    if (size_ == buf_.size()) {
      usable_ = false;
      return;
    }
    buf_[size_++] = folded;
  }
  void MakeUnusable() { usable_ = false; }
  bool Usable() const { return usable_; }
  std::string_view View() const { return {buf_.data(), size_}; }

 private:
  std::array<char, table::kMaxKeyLength> buf_{};
  std::size_t size_ = 0;
  bool usable_ = true;
};

// ---- Numbers ----------------------------------------------------------------------------------

// The text of a number literal that has passed the grammar check.
struct NumberText {
  const char* begin = nullptr;
  const char* end = nullptr;
  bool integral = true;  // no fraction and no exponent
};

// An integral literal as a signed 64-bit integer; false when it does not fit.
bool ToInt64(const NumberText& number, std::int64_t& out) {
  const char* p = number.begin;
  const bool negative = *p == '-';
  if (negative) ++p;
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t magnitude = 0;
  for (; p < number.end; ++p) {
    const auto digit = static_cast<std::uint64_t>(*p - '0');
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  if (negative) {
    // Two's complement negation of the magnitude, which is at most 2^63.
    out = static_cast<std::int64_t>(~magnitude + 1);
  } else {
    out = static_cast<std::int64_t>(magnitude);
  }
  return true;
}

// A literal as the nearest double; false when its magnitude is beyond the largest double.
//
// std::from_chars rounds correctly but reports overflow and underflow alike, and its cost on a
// literal of a million digits is not ours to choose. So the literal is first brought into a short
// canonical form: at most kKeptDigits significant digits (a nonzero sticky digit stands for any
// nonzero digits dropped, which keeps the rounding exact since no rounding boundary of a double
// needs more than 767 digits) and an exponent clamped to a sane range. The decimal exponent of the
// first significant digit then tells overflow from underflow.
bool ToDouble(const NumberText& number, double& out) {
  constexpr std::size_t kKeptDigits = 800;
  constexpr std::int64_t kExponentClamp = 1'000'000'000'000'000;  // far beyond any double

  const char* p = number.begin;
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* int_begin = p;
  while (p < number.end && IsDigit(*p)) ++p;
  const char* int_end = p;
  const char* frac_begin = p;
  const char* frac_end = p;
  if (p < number.end && *p == '.') {
    frac_begin = ++p;
    while (p < number.end && IsDigit(*p)) ++p;
    frac_end = p;
  }
  std::int64_t exponent = 0;
  if (p < number.end) {  // 'e' or 'E'
    ++p;
    bool exponent_negative = false;
    if (*p == '+' || *p == '-') exponent_negative = *p++ == '-';
    for (; p < number.end; ++p) {
      if (exponent < kExponentClamp) exponent = exponent * 10 + (*p - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }

  // Significant digits: the integer and fraction digits without leading zeros. `point` is the
  // decimal exponent of the value 0.DDD... written with them.
  std::array<char, kKeptDigits + 16> buf{};
  std::size_t n = 0;
  if (negative) buf[n++] = '-';
  const std::size_t digits_start = n;
  std::int64_t point = static_cast<std::int64_t>(int_end - int_begin);
  bool sticky = false;
  auto take = [&](const char* from, const char* to) {
    for (const char* d = from; d < to; ++d) {
      if (n == digits_start && *d == '0') {
        --point;
        continue;
      }
      if (n - digits_start < kKeptDigits) {
        buf[n++] = *d;
      } else if (*d != '0') {
        sticky = true;
        break;
      }
    }
  };
  take(int_begin, int_end);
  take(frac_begin, frac_end);
  const std::size_t kept = n - digits_start;
  if (kept == 0) {
    out = negative ? -0.0 : 0.0;
    return true;
  }
  point += exponent;
  if (point > 310) return false;
  if (point < -330) {
    out = negative ? -0.0 : 0.0;
    return true;
  }
  std::size_t written = kept;
  if (sticky) {
    buf[n++] = '1';
    ++written;
  }
  // The value is the integer DDD... times 10^(point - written).
  buf[n++] = 'e';
  const auto scale = static_cast<int>(point - static_cast<std::int64_t>(written));
  const auto [ptr, ec] = std::to_chars(buf.data() + n, buf.data() + buf.size(), scale);
  if (ec != std::errc{}) return false;
  n = static_cast<std::size_t>(ptr - buf.data());

  double value = 0;
  const auto result = std::from_chars(buf.data(), buf.data() + n, value);
  if (result.ec == std::errc::result_out_of_range) {
    if (point > 0) return false;
    out = negative ? -0.0 : 0.0;
    return true;
  }
  if (result.ec != std::errc{} || std::isinf(value)) return false;
  out = value;
  return true;
}

// What the structure expected, for syntax errors.
constexpr std::string_view kWantValue = "a value";
constexpr std::string_view kWantKey = "a string key";
constexpr std::string_view kWantColon = "':' after an object key";
constexpr std::string_view kWantAfterMember = "',' or '}' after an object member";
constexpr std::string_view kWantAfterElement = "',' or ']' after an array element";

// What a value that does not fit shows in messages.
std::string_view TypeName(char first) {
  switch (first) {
    case '{':
      return "an object";
    case '[':
      return "an array";
    case '"':
      return "a string";
    case 't':
      return "true";
    case 'f':
      return "false";
    case 'n':
      return "null";
    default:
      return first == '-' || IsDigit(first) ? "a number" : "an invalid value";
  }
}

// ---- The reader -------------------------------------------------------------------------------

// Where a member's value is stored, whatever its group.
using FieldRef = std::variant<std::optional<bool>*, std::optional<std::string>*, std::optional<std::int64_t>*,
                              std::optional<double>*, std::vector<std::string>*, std::vector<FlagPrintToFile>*,
                              std::vector<FlagReplaceInMetadata>*>;

template <class T>
inline constexpr bool kIsRecordList =
    std::is_same_v<T, std::vector<FlagPrintToFile>> || std::is_same_v<T, std::vector<FlagReplaceInMetadata>>;

// The token level over a text: strings, numbers, literals and white space, and the first syntax
// error. Reading builds on it, and so does decoding a lazily read list again later.
class Scanner {
 public:
  Scanner(const char* begin, const char* p, const char* end) : begin_(begin), p_(p), end_(end) {}

  const char* Position() const { return p_; }

  void SkipSpace() {
    while (p_ < end_ && Has(p_, kSpace)) ++p_;
  }
  // Skips white space; false at the end of the input, which no caller expects.
  bool NextToken() {
    SkipSpace();
    return p_ < end_ || FailEnd();
  }
  bool Literal(std::string_view word);
  bool Number(NumberText& number);
  bool ReadString(std::string& out);
  bool SkipString();
  bool ReadKey(FoldedKey& key);
  bool Escape(char32_t& cp);

 protected:
  // Each notes a syntax error and returns false.
  bool Fail(const char* at, std::string reason);
  bool FailEnd() { return Fail(end_, "unexpected end of input"); }
  bool FailControl();
  bool FailExpected(std::string_view what) {
    return Fail(p_, "expected " + std::string(what) + ", found " + Found(p_));
  }
  bool ExpectColon();
  std::string Found(const char* at) const;
  ErrorPtr MakeError(const char* at, std::string reason) const;

  const char* begin_;
  const char* p_;
  const char* end_;
  const char* error_at_ = nullptr;
  std::string error_;
};

// Reads a document into a configuration. With `lazy`, string lists are checked but not stored:
// their arrays' texts are recorded there instead.
class Reader : private Scanner {
 public:
  Reader(std::string_view text, FlagConfig& config, emit::LazyLists* lazy = nullptr)
      : Scanner(text.data(), text.data(), text.data() + text.size()), config_(config), lazy_(lazy) {}

  ErrorPtr Read();

 private:
  enum class State { kValue, kObjectFirst, kObjectNext, kArrayFirst, kArrayNext, kAfterValue, kEnd, kDone, kError };

  // Known containers, outermost first; the level is how many are open.
  enum Level : int { kTop = 0, kInConfig = 1, kInGroup = 2, kInList = 3, kInRecord = 4 };

  // States.
  State Value();
  State ObjectFirst();
  State ObjectNext();
  State Key();
  State ArrayFirst();
  State ArrayNext();
  State AfterValue() const;
  State End();
  State Close();

  // Values that the configuration takes.
  State TopValue();
  State GroupValue();
  State MemberValue();
  State ElementValue();
  State FieldValue();
  State ReadMember(std::optional<bool>& field);
  State ReadMember(std::optional<std::string>& field);
  State ReadMember(std::optional<std::int64_t>& field);
  State ReadMember(std::optional<double>& field);
  template <class List>
  State ReadMember(List& list);
  bool SelectKey(std::string_view folded);
  // The string list being read is recorded, not stored.
  bool ListIsLazy() const {
    return lazy_ != nullptr && std::holds_alternative<std::vector<std::string>*>(member_ref_);
  }
  // The position of the current member in the whole table.
  std::size_t MemberPosition() const { return emit::kFirstMember[static_cast<std::size_t>(group_)] + member_; }

  // Values walked by syntax only.
  State SkipValue() { return Skip() ? State::kAfterValue : State::kError; }
  bool Skip();
  bool SkipScalar();
  bool SkipKey();

  // Problems beyond syntax.
  void NoteMismatch(const char* at, const std::string& reason);
  State Mismatch(std::string_view expected);
  std::string Path() const;

  FlagConfig& config_;
  emit::LazyLists* lazy_;
  // Where the array of the string list being read lazily starts.
  const char* list_begin_ = nullptr;

  int level_ = kTop;
  // The key just read selects nothing, so its value is skipped.
  bool skip_next_ = false;
  // While a value is skipped: bit i tells whether its (i+1)-th open container is an object.
  std::array<std::uint64_t, (kMaxDepth + 63) / 64> skipped_objects_{};

  // What the open known containers and their current keys select.
  GroupIndex group_{};           // the group of the current top-level key, or the open group
  std::size_t member_ = 0;       // the member of the current group key, or of the open list
  FieldRef member_ref_;          // where that member is stored
  std::size_t element_ = 0;      // the index of the current element of the open list
  std::size_t field_ = 0;        // the field of the current record key
  std::string* field_ref_ = nullptr;

  const char* mismatch_at_ = nullptr;
  std::string mismatch_;
};


ErrorPtr Reader::Read() {
  State state = State::kValue;
  while (state != State::kDone && state != State::kError) {
    switch (state) {
      case State::kValue:
        state = Value();
        break;
      case State::kObjectFirst:
        state = ObjectFirst();
        break;
      case State::kObjectNext:
        state = ObjectNext();
        break;
      case State::kArrayFirst:
        state = ArrayFirst();
        break;
      case State::kArrayNext:
        state = ArrayNext();
        break;
      case State::kAfterValue:
        state = AfterValue();
        break;
      case State::kEnd:
        state = End();
        break;
      case State::kDone:
      case State::kError:
        break;
    }
  }
  if (state == State::kError || mismatch_at_ != nullptr) {
    config_ = FlagConfig{};
    if (lazy_ != nullptr) *lazy_ = emit::LazyLists{};
  }
  if (state == State::kError) return MakeError(error_at_, std::move(error_));
  if (mismatch_at_ != nullptr) return MakeError(mismatch_at_, std::move(mismatch_));
  return nullptr;
}

Reader::State Reader::Value() {
  if (!NextToken()) return State::kError;
  if (skip_next_) {
    skip_next_ = false;
    return SkipValue();
  }
  switch (level_) {
    case kTop:
      return TopValue();
    case kInConfig:
      return GroupValue();
    case kInGroup:
      return MemberValue();
    case kInList:
      return ElementValue();
    default:
      return FieldValue();
  }
}

Reader::State Reader::ObjectFirst() {
  if (!NextToken()) return State::kError;
  if (*p_ == '}') {
    ++p_;
    return Close();
  }
  return Key();
}

Reader::State Reader::ObjectNext() {
  if (!NextToken()) return State::kError;
  if (*p_ == ',') {
    ++p_;
    if (!NextToken()) return State::kError;
    return Key();
  }
  if (*p_ == '}') {
    ++p_;
    return Close();
  }
  FailExpected(kWantAfterMember);
  return State::kError;
}

Reader::State Reader::Key() {
  if (*p_ != '"') {
    FailExpected(kWantKey);
    return State::kError;
  }
  FoldedKey key;
  if (!ReadKey(key)) return State::kError;
  skip_next_ = !key.Usable() || !SelectKey(key.View());
  return ExpectColon() ? State::kValue : State::kError;
}

Reader::State Reader::ArrayFirst() {
  if (!NextToken()) return State::kError;
  if (*p_ == ']') {
    ++p_;
    return Close();
  }
  return State::kValue;
}

Reader::State Reader::ArrayNext() {
  if (!NextToken()) return State::kError;
  if (*p_ == ',') {
    ++p_;
    ++element_;
    return State::kValue;
  }
  if (*p_ == ']') {
    ++p_;
    return Close();
  }
  FailExpected(kWantAfterElement);
  return State::kError;
}

Reader::State Reader::Close() {
  if (level_ == kInList && ListIsLazy()) {
    lazy_->arrays[MemberPosition()] = std::string_view(list_begin_, static_cast<std::size_t>(p_ - list_begin_));
  }
  --level_;
  return State::kAfterValue;
}

Reader::State Reader::AfterValue() const {
  switch (level_) {
    case kTop:
      return State::kEnd;
    case kInList:
      return State::kArrayNext;
    default:
      return State::kObjectNext;
  }
}

Reader::State Reader::End() {
  SkipSpace();
  if (p_ == end_) return State::kDone;
  Fail(p_, "unexpected text after the top-level value");
  return State::kError;
}

// ---- Values the configuration takes -----------------------------------------------------------

Reader::State Reader::TopValue() {
  if (*p_ == '{') {
    ++p_;
    level_ = kInConfig;
    return State::kObjectFirst;
  }
  if (*p_ == 'n') return Literal("null") ? State::kAfterValue : State::kError;
  NoteMismatch(p_, "the top-level value must be an object or null, found " + std::string(TypeName(*p_)));
  return SkipValue();
}

Reader::State Reader::GroupValue() {
  if (*p_ == '{') {
    ++p_;
    level_ = kInGroup;
    return State::kObjectFirst;
  }
  if (*p_ == 'n') return Literal("null") ? State::kAfterValue : State::kError;
  return Mismatch("an object or null");
}

Reader::State Reader::MemberValue() {
  if (*p_ == 'n') {
    if (!Literal("null")) return State::kError;
    std::visit(
        [](auto* field) {
          if constexpr (requires { field->reset(); }) {
            field->reset();
          } else {
            field->clear();
          }
        },
        member_ref_);
    if (ListIsLazy()) lazy_->arrays[MemberPosition()] = {};
    return State::kAfterValue;
  }
  return std::visit([this](auto* field) { return ReadMember(*field); }, member_ref_);
}

Reader::State Reader::ReadMember(std::optional<bool>& field) {
  if (*p_ == 't' || *p_ == 'f') {
    const bool value = *p_ == 't';
    if (!Literal(value ? "true" : "false")) return State::kError;
    field = value;
    return State::kAfterValue;
  }
  return Mismatch("true, false or null");
}

Reader::State Reader::ReadMember(std::optional<std::string>& field) {
  if (*p_ != '"') return Mismatch("a string or null");
  ++p_;
  return ReadString(field.emplace()) ? State::kAfterValue : State::kError;
}

Reader::State Reader::ReadMember(std::optional<std::int64_t>& field) {
  if (*p_ != '-' && !IsDigit(*p_)) return Mismatch("an integer or null");
  NumberText number;
  if (!Number(number)) return State::kError;
  std::int64_t value = 0;
  if (!number.integral) {
    NoteMismatch(number.begin, Path() + ": expected an integer, found a number with a fraction or exponent");
  } else if (!ToInt64(number, value)) {
    NoteMismatch(number.begin, Path() + ": integer out of range");
  } else {
    field = value;
  }
  return State::kAfterValue;
}

Reader::State Reader::ReadMember(std::optional<double>& field) {
  if (*p_ != '-' && !IsDigit(*p_)) return Mismatch("a number or null");
  NumberText number;
  if (!Number(number)) return State::kError;
  double value = 0;
  if (ToDouble(number, value)) {
    field = value;
  } else {
    NoteMismatch(number.begin, Path() + ": number out of range");
  }
  return State::kAfterValue;
}

template <class List>
Reader::State Reader::ReadMember(List& list) {
  if (*p_ != '[') {
    return Mismatch(kIsRecordList<List> ? "an array of objects or null" : "an array of strings or null");
  }
  list_begin_ = p_;
  ++p_;
  list.clear();
  level_ = kInList;
  element_ = 0;
  return State::kArrayFirst;
}

Reader::State Reader::ElementValue() {
  return std::visit(
      [this](auto* list) {
        using List = std::remove_pointer_t<decltype(list)>;
        if constexpr (std::is_same_v<List, std::vector<std::string>>) {
          if (*p_ == '"') {
            ++p_;
            if (lazy_ != nullptr) return SkipString() ? State::kAfterValue : State::kError;
            return ReadString(list->emplace_back()) ? State::kAfterValue : State::kError;
          }
          if (*p_ == 'n') {
            if (!Literal("null")) return State::kError;
            if (lazy_ == nullptr) list->emplace_back();
            return State::kAfterValue;
          }
          return Mismatch("a string or null");
        } else if constexpr (kIsRecordList<List>) {
          if (*p_ == '{') {
            ++p_;
            list->emplace_back();
            level_ = kInRecord;
            return State::kObjectFirst;
          }
          // A null element stands for no record; there is nothing it could convert to.
          if (*p_ == 'n') return Literal("null") ? State::kAfterValue : State::kError;
          return Mismatch("an object or null");
        } else {
          // Only list members open a list.
          Fail(p_, "internal error: list expected");
          return State::kError;
        }
      },
      member_ref_);
}

Reader::State Reader::FieldValue() {
  if (*p_ == '"') {
    ++p_;
    field_ref_->clear();
    return ReadString(*field_ref_) ? State::kAfterValue : State::kError;
  }
  if (*p_ == 'n') {
    if (!Literal("null")) return State::kError;
    field_ref_->clear();
    return State::kAfterValue;
  }
  return Mismatch("a string or null");
}

// Looks the folded key up among the keys of the innermost open known object and remembers what it
// selects; false when it selects nothing.
bool Reader::SelectKey(std::string_view folded) {
  bool found = false;
  switch (level_) {
    case kInConfig: {
      const std::size_t slot = table::kGroupIndex.Find(folded);
      found = slot < table::kGroupCount;
      if (found) group_ = static_cast<GroupIndex>(slot);
      break;
    }
    case kInGroup:
      table::VisitGroup(config_, group_, [&](auto& group) {
        using Group = std::remove_cvref_t<decltype(group)>;
        constexpr auto& members = table::GroupTraits<Group>::kMembers;
        const std::size_t slot = table::kMemberIndex<Group>.Find(folded);
        found = slot < std::size(members);
        if (!found) return;
        member_ = slot;
        member_ref_ = std::visit([&](auto field) -> FieldRef { return &(group.*field); }, members[slot].field);
      });
      break;
    case kInRecord:
      std::visit(
          [&](auto* list) {
            using List = std::remove_pointer_t<decltype(list)>;
            if constexpr (kIsRecordList<List>) {
              using Record = typename List::value_type;
              constexpr auto& fields = table::RecordTraits<Record>::kFields;
              const std::size_t slot = table::kFieldIndex<Record>.Find(folded);
              found = slot < fields.size();
              if (!found) return;
              field_ = slot;
              field_ref_ = &(list->back().*fields[slot].field);
            }
          },
          member_ref_);
      break;
    default:
      break;
  }
  return found;
}

// ---- Values walked by syntax only -------------------------------------------------------------

// Walks the value at p_, containers and all, and advances past it. Nothing is decoded, converted
// or allocated; an open container costs one bit.
bool Reader::Skip() {
  const auto known = static_cast<std::size_t>(level_);
  std::size_t depth = 0;  // containers open inside the skipped value
  auto set_object = [&](bool object) {
    const std::uint64_t bit = std::uint64_t{1} << (depth % 64);
    auto& word = skipped_objects_[depth / 64];
    word = object ? (word | bit) : (word & ~bit);
  };
  auto in_object = [&] { return ((skipped_objects_[(depth - 1) / 64] >> ((depth - 1) % 64)) & 1) != 0; };

  for (;;) {
    // A value starts here.
    if (!NextToken()) return false;
    const char c = *p_;
    if (c == '{' || c == '[') {
      if (known + depth >= kMaxDepth) {
        return Fail(p_, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
      }
      const bool object = c == '{';
      set_object(object);
      ++depth;
      ++p_;
      if (!NextToken()) return false;
      if (*p_ != (object ? '}' : ']')) {
        if (object && !SkipKey()) return false;
        continue;
      }
      ++p_;
      --depth;
    } else if (!SkipScalar()) {
      return false;
    }
    // A value ends here: close the containers that end with it, then go on with the next member
    // or element of the innermost one still open.
    for (;;) {
      if (depth == 0) return true;
      if (!NextToken()) return false;
      const bool object = in_object();
      if (*p_ == ',') {
        ++p_;
        if (object && !SkipKey()) return false;
        break;
      }
      if (*p_ != (object ? '}' : ']')) return FailExpected(object ? kWantAfterMember : kWantAfterElement);
      ++p_;
      --depth;
    }
  }
}

bool Reader::SkipScalar() {
  switch (*p_) {
    case '"':
      ++p_;
      return SkipString();
    case 't':
      return Literal("true");
    case 'f':
      return Literal("false");
    case 'n':
      return Literal("null");
    default:
      if (*p_ == '-' || IsDigit(*p_)) {
        NumberText number;
        return Number(number);
      }
      return FailExpected(kWantValue);
  }
}

// Walks an object key and the colon after it.
bool Reader::SkipKey() {
  if (!NextToken()) return false;
  if (*p_ != '"') return FailExpected(kWantKey);
  ++p_;
  return SkipString() && ExpectColon();
}

// ---- Tokens -----------------------------------------------------------------------------------

bool Scanner::Literal(std::string_view word) {
  if (static_cast<std::size_t>(end_ - p_) >= word.size() && std::memcmp(p_, word.data(), word.size()) == 0) {
    p_ += word.size();
    return true;
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char* at = p_ + i;
    if (at == end_) return FailEnd();
    if (*at != word[i]) return Fail(at, "invalid character " + Found(at) + " in literal");
  }
  p_ += word.size();
  return true;
}

// Checks the number grammar at p_ (a '-' or a digit) and advances past the literal.
bool Scanner::Number(NumberText& number) {
  const char* p = p_;
  number.begin = p;
  number.integral = true;
  auto digits = [&] { p = SkipDigits(p, end_); };
  auto expect_digit = [&] {
    if (p == end_) return FailEnd();
    if (!IsDigit(*p)) return Fail(p, "invalid character " + Found(p) + " in number");
    digits();
    return true;
  };
  if (*p == '-') ++p;
  if (p < end_ && *p == '0') {
    ++p;
    if (p < end_ && IsDigit(*p)) return Fail(p - 1, "leading zero in number");
  } else if (!expect_digit()) {
    return false;
  }
  if (p < end_ && *p == '.') {
    number.integral = false;
    ++p;
    if (!expect_digit()) return false;
  }
  if (p < end_ && (*p == 'e' || *p == 'E')) {
    number.integral = false;
    ++p;
    if (p < end_ && (*p == '+' || *p == '-')) ++p;
    if (!expect_digit()) return false;
  }
  number.end = p;
  p_ = p;
  return true;
}

// Decodes the string at p_ (just after its opening quote) into `out` and advances past its closing
// quote. Runs of plain bytes and of valid UTF-8 are appended at once; a byte that is not part of
// valid UTF-8 becomes U+FFFD.
bool Scanner::ReadString(std::string& out) {
  const char* run = p_;
  for (;;) {
    p_ = FindStringStop<true>(p_, end_);
    if (p_ == end_) return FailEnd();
    const unsigned char c = Byte(p_);
    if (c == '"') {
      out.append(run, p_);
      ++p_;
      return true;
    }
    if (c == '\\') {
      out.append(run, p_);
      char32_t cp = 0;
      if (!Escape(cp)) return false;
      AppendUtf8(out, cp);
      run = p_;
      continue;
    }
    if (c < 0x20) return FailControl();
    char32_t cp = 0;
    const std::size_t length = Utf8Sequence(p_, end_, cp);
    if (length > 0) {
      p_ += length;
      continue;
    }
    out.append(run, p_);
    out += kReplacementUtf8;
    ++p_;
    run = p_;
  }
}

// Checks the string at p_ (just after its opening quote) and advances past its closing quote.
bool Scanner::SkipString() {
  for (;;) {
    p_ = FindStringStop<false>(p_, end_);
    if (p_ == end_) return FailEnd();
    const unsigned char c = Byte(p_);
    if (c == '"') {
      ++p_;
      return true;
    }
    if (c == '\\') {
      char32_t cp = 0;
      if (!Escape(cp)) return false;
      continue;
    }
    return FailControl();
  }
}

// Reads the key string at p_ (its opening quote), folding it for lookup, and advances past it.
bool Scanner::ReadKey(FoldedKey& key) {
  ++p_;
  for (;;) {
    if (p_ == end_) return FailEnd();
    const unsigned char c = Byte(p_);
    if (c == '"') {
      ++p_;
      return true;
    }
    if (c == '\\') {
      char32_t cp = 0;
      if (!Escape(cp)) return false;
      key.Add(cp);
    } else if (c < 0x20) {
      return FailControl();
    } else if (c < 0x80) {
      key.Add(c);
      ++p_;
    } else {
      char32_t cp = 0;
      const std::size_t length = Utf8Sequence(p_, end_, cp);
      if (length == 0) {
        key.MakeUnusable();
        ++p_;
      } else {
        key.Add(cp);
        p_ += length;
      }
    }
  }
}

// Reads the escape at p_ (a backslash) and advances past it. A \u escape of a high surrogate
// followed by one of a low surrogate yields the pair's character; any other surrogate yields
// U+FFFD.
bool Scanner::Escape(char32_t& cp) {
  const char* at = p_;
  if (end_ - p_ < 2) return FailEnd();
  const char kind = p_[1];
  p_ += 2;
  switch (kind) {
    case '"':
    case '\\':
    case '/':
      cp = static_cast<char32_t>(kind);
      return true;
    case 'b':
      cp = '\b';
      return true;
    case 'f':
      cp = '\f';
      return true;
    case 'n':
      cp = '\n';
      return true;
    case 'r':
      cp = '\r';
      return true;
    case 't':
      cp = '\t';
      return true;
    case 'u':
      break;
    default: {
      const auto c = static_cast<unsigned char>(kind);
      std::string shown = c >= 0x20 && c < 0x7F ? "'\\" + std::string(1, kind) + "'" : Found(at + 1);
      return Fail(at, "invalid escape " + shown + " in string");
    }
  }
  auto hex4 = [&](char32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      if (p_ == end_) return FailEnd();
      const int digit = HexValue(*p_);
      if (digit < 0) return Fail(p_, "invalid character " + Found(p_) + " in \\u escape");
      value = (value << 4) | static_cast<char32_t>(digit);
      ++p_;
    }
    return true;
  };
  if (!hex4(cp)) return false;
  if (cp >= 0xDC00 && cp <= 0xDFFF) {
    cp = kReplacement;
  } else if (cp >= 0xD800 && cp <= 0xDBFF) {
    // Pair only with a well-formed low surrogate escape; anything else is left for the next round.
    const char* q = p_;
    char32_t low = 0;
    bool paired = end_ - q >= 6 && q[0] == '\\' && q[1] == 'u';
    for (int i = 0; paired && i < 4; ++i) {
      const int digit = HexValue(q[2 + i]);
      paired = digit >= 0;
      low = (low << 4) | static_cast<char32_t>(std::max(digit, 0));
    }
    if (paired && low >= 0xDC00 && low <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      p_ += 6;
    } else {
      cp = kReplacement;
    }
  }
  return true;
}

// ---- Problems ---------------------------------------------------------------------------------

bool Scanner::Fail(const char* at, std::string reason) {
  error_at_ = at;
  error_ = std::move(reason);
  return false;
}

// A raw control character inside a string, shown by its code since most have no visible form.
bool Scanner::FailControl() {
  static constexpr char kHex[] = "0123456789abcdef";
  const unsigned char c = Byte(p_);
  const char code[] = {'0', 'x', kHex[c >> 4], kHex[c & 0xF], '\0'};
  return Fail(p_, std::string("control character ") + code + " in string");
}

bool Scanner::ExpectColon() {
  if (!NextToken()) return false;
  if (*p_ != ':') return FailExpected(kWantColon);
  ++p_;
  return true;
}

std::string Scanner::Found(const char* at) const {
  return QuoteChar(std::string_view(at, static_cast<std::size_t>(end_ - at)));
}

void Reader::NoteMismatch(const char* at, const std::string& reason) {
  if (mismatch_at_ != nullptr) return;
  mismatch_at_ = at;
  mismatch_ = reason;
}

// Notes that the value at p_ has the wrong type for what it selects and skips it.
Reader::State Reader::Mismatch(std::string_view expected) {
  if (mismatch_at_ == nullptr) {
    NoteMismatch(p_, Path() + ": expected " + std::string(expected) + ", found " + std::string(TypeName(*p_)));
  }
  return SkipValue();
}

// The JSON path of the value being read: "group", "group.member", "group.member[3]" or
// "group.member[3].field", with the keys as the table spells them.
std::string Reader::Path() const {
  std::string path(table::kGroupKeys[static_cast<std::size_t>(group_)]);
  if (level_ < kInGroup) return path;
  table::VisitGroup(config_, group_, [&](auto& group) {
    using Group = std::remove_cvref_t<decltype(group)>;
    path += '.';
    path += table::GroupTraits<Group>::kMembers[member_].info.key;
  });
  if (level_ < kInList) return path;
  path += '[' + std::to_string(element_) + ']';
  if (level_ < kInRecord) return path;
  std::visit(
      [&](auto* list) {
        using List = std::remove_pointer_t<decltype(list)>;
        if constexpr (kIsRecordList<List>) {
          path += '.';
          path += table::RecordTraits<typename List::value_type>::kFields[field_].key;
        }
      },
      member_ref_);
  return path;
}

// The error for a problem at `at`; line and column are worked out only now, from the text before it.
ErrorPtr Scanner::MakeError(const char* at, std::string reason) const {
  const auto offset = static_cast<std::size_t>(at - begin_);
  std::size_t line = 1;
  const char* line_start = begin_;
  for (const char* p = begin_; p < at;) {
    const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(at - p));
    if (hit == nullptr) break;
    p = static_cast<const char*>(hit) + 1;
    line_start = p;
    ++line;
  }
  const auto column = static_cast<std::size_t>(at - line_start) + 1;
  return std::make_shared<ErrJSONRead>(std::move(reason), offset, line, column);
}

}  // namespace

namespace {

ErrorPtr ReadInto(std::string_view json, FlagConfig& config, emit::LazyLists* lazy) {
  config = FlagConfig{};
  if (lazy != nullptr) *lazy = emit::LazyLists{};
  try {
    return Reader(json, config, lazy).Read();
  } catch (const std::exception&) {
    // Only allocation can throw here; report it like any other failure instead of letting it out.
    config = FlagConfig{};
    if (lazy != nullptr) *lazy = emit::LazyLists{};
    return std::make_shared<ErrJSONRead>("out of memory", 0, 1, 1);
  }
}

}  // namespace

ErrorPtr ReadConfig(std::string_view json, FlagConfig& config) { return ReadInto(json, config, nullptr); }

ErrorPtr emit::ReadConfigLazy(std::string_view json, FlagConfig& config, LazyLists& lists) {
  return ReadInto(json, config, &lists);
}

emit::ListElements::ListElements(std::string_view array) : p_(array.data()), end_(array.data() + array.size()) {}

// The array passed every check while it was read, so only its shape is followed here, and a
// surprise just ends it.
bool emit::ListElements::Next(std::string& scratch) {
  auto skip_space = [this](const char* p) {
    while (p < end_ && Has(p, kSpace)) ++p;
    return p;
  };
  const char* p = skip_space(p_);
  // The '[' that opens the array or the ',' before the next element; a ']' ends it.
  if (p == end_ || (*p != '[' && *p != ',')) {
    p_ = end_;
    return false;
  }
  p = skip_space(p + 1);
  if (p == end_ || (*p != '"' && *p != 'n')) {
    p_ = end_;
    return false;
  }
  scratch.clear();
  if (*p == 'n') {
    p_ = p + 4;  // null reads as the empty text
    return true;
  }
  Scanner scan(p, p + 1, end_);
  if (!scan.ReadString(scratch)) {
    p_ = end_;
    return false;
  }
  p_ = scan.Position();
  return true;
}

}  // namespace dravik
