// The library reads a caller's text only as far as it needs. Each text here ends exactly at a
// page the process may not touch, without a terminator: a read one unit too far crashes.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/kit/calls.h"
#include "tests/kit/cases.h"
#include "tuneledger.h"

namespace {

class GuardedText {
 public:
  GuardedText() {
    std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    size_ = Room + page;
    pages_ = static_cast<char*>(mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(pages_ + Room, page, PROT_NONE);
  }
  ~GuardedText() { munmap(pages_, size_); }

  // `units` copies of `unit`, ending right before the guard page, with no terminator.
  const tuneledger_char* Unterminated(std::size_t units, char16_t unit) {
    auto* end = reinterpret_cast<char16_t*>(pages_ + Room);
    std::fill(end - units, end, unit);
    return kit::ToLibrary(end - units);
  }

  // `text` and its terminator, the terminator the last unit before the guard page.
  const tuneledger_char* Terminated(const std::u16string& text) {
    auto* end = reinterpret_cast<char16_t*>(pages_ + Room);
    *(end - 1) = u'\0';
    std::copy(text.begin(), text.end(), end - 1 - text.size());
    return kit::ToLibrary(end - 1 - text.size());
  }

 private:
  static constexpr std::size_t Room = 64 * 1024;  // a multiple of any page size
  std::size_t size_;
  char* pages_;
};

TEST(GuardedRead, TextsLongerThanTheirFieldAreReadNoFurther) {
  GuardedText guard;
  EXPECT_EQ(kit::Read(FoodPickerText(guard.Unterminated(170, u'a'), 0)), kit::NotFound);
  EXPECT_EQ(kit::Read(FoodPickerFilter(guard.Unterminated(3000, u';'), 0)), kit::NotFound);
  EXPECT_EQ(kit::Read(FoodPickerText(guard.Unterminated(170, u'\xD83D'), 0)), kit::NotFound);
}

// Plain characters are read in aligned blocks, and the block that holds the terminator reaches
// past it: never past its page. Texts of every length up to a few blocks, each ending right
// before the guard page, answer as they do elsewhere.
TEST(GuardedRead, TextsEndingAtAPageAreReadNoFurther) {
  GuardedText guard;
  std::u16string text;
  for (std::size_t length = 0; length <= 40; ++length, text += u"love;"[length % 5]) {
    for (auto call : {&FoodPickerText, &FoodPickerFilter}) {
      EXPECT_EQ(kit::Read(call(guard.Terminated(text), 0)), kit::Read(call(kit::ToLibrary(text.c_str()), 0))) << length;
    }
  }
}

// A call compares its text or filter with the thread's last one, unit by unit as far as they
// agree: one that begins the last one and ends at a page, and one that goes on past the page
// without a terminator after the last one filled its field, are read no further.
TEST(GuardedRead, TextsShorterOrLongerThanTheLastAreReadNoFurther) {
  GuardedText guard;
  const struct {
    decltype(&FoodPickerText) call;
    std::u16string last;
    std::size_t field;
  } searches[] = {{&FoodPickerText, u"love and the night", 169}, {&FoodPickerFilter, u"love;night;the;e;a;o;|1|;(x1);", 2999}};
  for (const auto& search : searches) {
    for (std::size_t length = 0; length < search.last.size(); ++length) {
      const std::u16string text = search.last.substr(0, length);
      search.call(kit::ToLibrary(search.last.c_str()), 0);
      const std::u16string guarded = kit::Read(search.call(guard.Terminated(text), 0));
      EXPECT_EQ(guarded, kit::Read(search.call(kit::ToLibrary(text.c_str()), 0))) << length;
    }
    const std::u16string longest(search.field, u';');
    search.call(kit::ToLibrary(longest.c_str()), 0);
    EXPECT_EQ(kit::Read(search.call(guard.Unterminated(search.field + 1, u';'), 0)), kit::NotFound);
  }
}

// A text on an odd address is a caller's fault, which must neither hang the library nor crash
// it: one across the end of a page, its units read as they lie, answers as the same text on
// whole units does, and again as the thread's last (compared with the kept one, a page at a
// time, with a unit across the end of the page). UndefinedBehaviorSanitizer reports each such
// read, as it should, so a sanitized build leaves it out.
TEST(GuardedRead, ATextOnAnOddAddressAcrossAPageAnswersAsElsewhere) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "UndefinedBehaviorSanitizer reports every read of a unit on an odd address";
#endif
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  auto* pages = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  const struct {
    decltype(&FoodPickerText) call;
    std::u16string text;
  } searches[] = {{&FoodPickerText, u"love and the night and the day of it all"},
                  {&FoodPickerFilter, u"love;night;the;day;of;it;all;and;"}};
  for (const auto& search : searches) {
    // The unit across the end of the page: the 11th, the 17th, the 3rd.
    for (const std::size_t before : {21, 33, 5}) {
      char* const at = pages + page - before;
      std::memcpy(at, search.text.c_str(), (search.text.size() + 1) * sizeof(char16_t));
      const std::u16string expected = kit::Read(search.call(kit::ToLibrary(search.text.c_str()), 0));
      for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(kit::Read(search.call(reinterpret_cast<const tuneledger_char*>(at), 0)), expected) << before;
      }
    }
  }
  munmap(pages, 2 * page);
}

}  // namespace
