// Terminal columns as the table counts them, and the small table of wide and zero-width ranges
// that stands in where the C library has no wcwidth; control characters shown escaped; a
// --raw query's bytes.
#include "text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tuneledger.h"

namespace cli {
namespace {

const Byte* Bytes(const char* text) { return reinterpret_cast<const Byte*>(text); }

TEST(TerminalColumns, OfShownText) {
  struct Case {
    const char* text;
    bool raw;
    std::size_t columns;
  } const cases[] = {
      {"Tove Lark", false, 9},
      {"Caf\xC3\xA9", false, 4},                        // é, two bytes, one column
      {"\xE5\xA4\x9C\xE3\x81\xAE\xE6\xB5\xB7", false, 6},  // 夜の海: wide, two columns each
      {"\xED\x95\x98\xEB\x8A\x98\xEC\xA0\x95\xEC\x9B\x90", false, 8},  // 하늘정원
      {"e\xCC\x81", false, 1},                          // e and a combining acute accent
      {"\xEF\xBC\xA1\xEF\xBC\xA2", false, 4},           // fullwidth ＡＢ
      {"\xEF\xBD\xB1", false, 1},                       // halfwidth katakana ｱ
      {"\xF0\x9F\x98\x80", false, 2},                   // 😀
      {"Caf\xE9", false, 4},                            // a byte that starts no sequence: its character
      {"\xE5\xA4\x9C", true, 3},                        // --raw: each byte its own character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayWidth(Bytes(c.text), std::strlen(c.text), c.raw), c.columns) << c.text;
  }
}

TEST(TerminalColumns, PrefixKeepsWholeCharactersAndTheirMarks) {
  struct Case {
    const char* text;
    std::size_t columns;
    std::size_t bytes;  // of the prefix
    std::size_t width;  // of the prefix
  } const cases[] = {
      {"\xE5\xA4\x9C\xE3\x81\xAE\xE6\xB5\xB7", 5, 6, 4},  // 夜の|海: the wide 海 would straddle
      {"\xE5\xA4\x9C\xE3\x81\xAE\xE6\xB5\xB7", 6, 9, 6},
      {"\xE5\xA4\x9C", 1, 0, 0},
      {"e\xCC\x81x", 1, 3, 1},  // the accent stays with its e
      {"abc", 0, 0, 0},
      {"abc", 10, 3, 3},
  };
  for (const Case& c : cases) {
    std::size_t width = 99;
    EXPECT_EQ(PrefixOfWidth(Bytes(c.text), std::strlen(c.text), c.columns, false, &width), c.bytes)
        << c.text << " in " << c.columns;
    EXPECT_EQ(width, c.width) << c.text << " in " << c.columns;
  }
}

TEST(ControlCharacters, ShowEscapedWhereAskedAndAsTheyAreElsewhere) {
  struct Case {
    const char* text;
    bool raw;
    const char* escaped;
    std::size_t columns;  // of the escaped form
  } const cases[] = {
      {"a\x01" "b", false, "a\\x01b", 6},
      {"\x1f", false, "\\x1f", 4},
      {"\x7f", false, "\\x7f", 4},
      {"\xC2\x90", false, "\\x90", 4},      // U+0090 as UTF-8
      {"\xC2\x9F", false, "\\x9f", 4},
      {"\xC2\xA0", false, "\xC2\xA0", 1},    // U+00A0, the first character past C1: no control
      {"?\x90|", false, "?\\x90|", 6},       // a byte 0x90 in broken UTF-8 (entry 191)
      {"\xE3\x81?", false, "\xC3\xA3\\x81?", 6},  // 0x81 likewise (entry 9984)
      {"\x80", false, "\xE2\x82\xAC", 1},      // 0x80 is the euro sign
      {"\x81\x8D\x8F\x90\x9D", true, "\\x81\\x8d\\x8f\\x90\\x9d", 20},  // Windows-1252's holes
      {"\xC2\x90", true, "\xC3\x82\\x90", 5},  // --raw: Â and U+0090
  };
  for (const Case& c : cases) {
    const std::size_t size = std::strlen(c.text);
    char out[64];
    const std::size_t length = c.raw ? DisplayCodePage(Bytes(c.text), size, out, true)
                                     : DisplayBytes(Bytes(c.text), size, out, true);
    EXPECT_EQ(std::string(out, length), c.escaped) << c.text;
    EXPECT_EQ(DisplayWidth(Bytes(c.text), size, c.raw), c.columns) << c.text;
    // Unescaped, the text shows as ever: the escape is the only difference.
    char plain[64];
    const std::size_t plain_length = c.raw ? DisplayCodePage(Bytes(c.text), size, plain, false)
                                           : DisplayBytes(Bytes(c.text), size, plain, false);
    EXPECT_EQ(std::string(plain, plain_length).find('\\'), std::string::npos) << c.text;
  }
  // An escape is never cut: five columns hold "ab" alone.
  std::size_t width = 0;
  EXPECT_EQ(PrefixOfWidth(Bytes("ab\xC2\x90"), 4, 5, false, &width), 2u);
  EXPECT_EQ(width, 2u);
  EXPECT_EQ(PrefixOfWidth(Bytes("ab\xC2\x90"), 4, 6, false, &width), 4u);
  EXPECT_EQ(width, 6u);
}

TEST(ControlCharacters, EveryByteShowsAsItsCharacterOrAnEscape) {
  for (int value = 0; value < 256; ++value) {
    const Byte byte = static_cast<Byte>(value);
    const char32_t shown = WideFromByte(byte);
    char out[8];
    const std::string escaped(out, DisplayCodePage(&byte, 1, out, true));
    char expected[8];
    const std::size_t expected_length =
        IsControl(shown) ? static_cast<std::size_t>(std::snprintf(expected, sizeof expected, "\\x%02x", static_cast<unsigned>(shown)))
                         : EncodeUtf8(shown, expected);
    EXPECT_EQ(escaped, std::string(expected, expected_length)) << "byte " << value;
    EXPECT_EQ(DisplayWidth(&byte, 1, true), escaped.size() == 4 && escaped[0] == '\\' ? 4u : 1u) << "byte " << value;
    // Nothing a terminal takes for a control is left: no C0 or DEL byte, no C1 character.
    for (std::size_t i = 0; i < escaped.size(); ++i) {
      const auto c = static_cast<Byte>(escaped[i]);
      EXPECT_FALSE(c < 0x20 || c == 0x7F) << "byte " << value;
      EXPECT_FALSE(c == 0xC2 && i + 1 < escaped.size() && static_cast<Byte>(escaped[i + 1]) < 0xA0) << "byte " << value;
    }
  }
}

// A --raw query passes its characters; a byte that is no UTF-8 stands for its code-page
// character, which the code page always holds: no byte is ever "outside Windows-1252".
TEST(RawQuery, EveryByteIsInsideTheCodePage) {
  for (int value = 1; value < 256; ++value) {
    const char argument[2] = {static_cast<char>(value), '\0'};
    Query query;
    ASSERT_TRUE(MakeQuery(argument, true, &query));
    EXPECT_EQ(query.replaced, 0u) << "byte " << value;
    ASSERT_EQ(query.length, 1u) << "byte " << value;
    EXPECT_EQ(query.bytes[0], value) << "byte " << value;
    EXPECT_EQ(query.units[0], WideFromByte(static_cast<Byte>(value))) << "byte " << value;
    EXPECT_EQ(query.units[1], 0) << "byte " << value;
    FreeQuery(&query);
  }
  // Well-formed UTF-8 still counts as its character: é is one byte, 😀 none of the code page's.
  struct Case {
    const char* argument;
    std::size_t length;
    std::size_t replaced;
  } const cases[] = {{"caf\xC3\xA9", 4, 0}, {"\xF0\x9F\x98\x80", 1, 1}, {"\xFF\xC3\xA9\xFE", 3, 0}};
  for (const Case& c : cases) {
    Query query;
    ASSERT_TRUE(MakeQuery(c.argument, true, &query));
    EXPECT_EQ(query.length, c.length) << c.argument;
    EXPECT_EQ(query.replaced, c.replaced) << c.argument;
    FreeQuery(&query);
  }
}

TEST(TerminalColumns, TableAgreesWithTheCLibraryOnEveryCharacterTheChartShows) {
#if defined(_WIN32)
  GTEST_SKIP() << "no wcwidth: the table is the only answer";
#else
  int checked = 0;
  for (std::int32_t index = 0; index <= TUNELEDGER_LAST_INDEX; ++index) {
    Byte entry[TUNELEDGER_RESULT_UNITS];
    const std::size_t size = BytesFromAnswer(reinterpret_cast<const char16_t*>(FoodPicker(index)), entry);
    for (std::size_t pos = 0; pos < size;) {
      char32_t code_point;
      pos += ShownLength(entry + pos, size - pos, false, &code_point);
      if (code_point < 0x80) continue;
      ++checked;
      ASSERT_EQ(TableColumns(code_point), Columns(code_point)) << "U+" << std::hex << code_point << " in entry " << std::dec << index;
    }
  }
  EXPECT_GT(checked, 0);
#endif
}

TEST(TerminalColumns, TableAgreesWithTheCLibraryOnTheRangesItNames) {
#if defined(_WIN32)
  GTEST_SKIP() << "no wcwidth: the table is the only answer";
#else
  // Every character the table makes wide or of no width, where the C library knows it.
  for (char32_t code_point = 0x300; code_point <= 0x3FFFF; ++code_point) {
    if (TableColumns(code_point) == 1) continue;
    EXPECT_EQ(TableColumns(code_point), Columns(code_point)) << "U+" << std::hex << code_point;
  }
#endif
}

}  // namespace
}  // namespace cli
