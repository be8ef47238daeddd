// The library as an application meets it: load the shared object, resolve the three names,
// call them with the listed cases.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <utility>

#include "tests/kit/calls.h"
#include "tests/kit/cases.h"
#include "tests/kit/skewed_call.h"

namespace {

class LoadedLibrary : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = dlopen(TUNELEDGER_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    calls_.lookup = Resolve<kit::Calls::LookupFunction>(kit::Operation::Lookup);
    calls_.text_search = Resolve<kit::Calls::SearchFunction>(kit::Operation::TextSearch);
    calls_.term_filter = Resolve<kit::Calls::SearchFunction>(kit::Operation::TermFilter);
    ASSERT_TRUE(calls_.Complete());
  }
  void TearDown() override {
    if (handle_) dlclose(handle_);
  }

  template <typename Function>
  Function Resolve(kit::Operation operation) {
    return reinterpret_cast<Function>(dlsym(handle_, kit::ExportedNameOf(operation)));
  }

  void* handle_ = nullptr;
  kit::Calls calls_;
};

TEST_F(LoadedLibrary, AnswersEveryListedCase) {
  for (const std::string& problem : kit::JudgeEveryCase(calls_)) EXPECT_TRUE(problem.empty()) << problem;
}

#if defined(__i386__)
// A 32-bit x86 caller may keep the stack only 4-byte aligned: every listed case, made at each
// distance from a 16-byte boundary, as __cdecl calls (the caller takes the arguments off).
kit::Calls skewed_to;
int skew_now = 0;
int calls_wrong = 0;

template <typename Function>
const tuneledger_char* AtSkew(Function function, std::initializer_list<std::uint32_t> arguments) {
  kit::SkewedCall result{};
  kit::CallSkewed(reinterpret_cast<const void*>(function), arguments.begin(), static_cast<int>(arguments.size()),
                  skew_now, &result);
  if (result.stack_left != static_cast<std::int32_t>(4 * arguments.size()) || !result.kept) ++calls_wrong;
  return reinterpret_cast<const tuneledger_char*>(static_cast<std::uintptr_t>(result.answer));
}
std::uint32_t Argument(const tuneledger_char* text) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(text));
}
const tuneledger_char* SkewedLookup(std::int32_t index) {
  return AtSkew(skewed_to.lookup, {static_cast<std::uint32_t>(index)});
}
const tuneledger_char* SkewedTextSearch(const tuneledger_char* text, std::int32_t start) {
  return AtSkew(skewed_to.text_search, {Argument(text), static_cast<std::uint32_t>(start)});
}
const tuneledger_char* SkewedTermFilter(const tuneledger_char* filter, std::int32_t start) {
  return AtSkew(skewed_to.term_filter, {Argument(filter), static_cast<std::uint32_t>(start)});
}

// Every hit of a few texts and filters paged through (as aligned calls page them), and every
// listed case, at each skew.
TEST_F(LoadedLibrary, AnswersWithTheStackAtAnyAlignment) {
  skewed_to = calls_;
  const kit::Calls skewed = {&SkewedLookup, &SkewedTextSearch, &SkewedTermFilter};
  const std::pair<kit::Operation, const char16_t*> paged[] = {
      {kit::Operation::TextSearch, u"night"}, {kit::Operation::TextSearch, u"(X1"},
      {kit::Operation::TermFilter, u"love;(x;"}, {kit::Operation::TermFilter, u"ME;|2;"},
      {kit::Operation::TermFilter, u"44;|743;|;"}};
  for (int skew : kit::Skews) {
    skew_now = skew;
    for (const auto& [operation, text] : paged) {
      std::int32_t start = 0;
      do {
        // (The skewed call first: the aligned one's would leave the hit kept for it.)
        const std::u16string got = kit::Answer(skewed, operation, text, start);
        const std::u16string expected = kit::Answer(calls_, operation, text, start);
        ASSERT_EQ(got, expected) << kit::NameOf(operation) << " from " << start << ", stack " << skew << " bytes past 16";
        start = kit::HitIndex(expected) + 1;
      } while (start != 0);
    }
    for (const std::string& problem : kit::JudgeEveryCase(skewed)) {
      EXPECT_TRUE(problem.empty()) << "stack " << skew << " bytes past 16: " << problem;
    }
  }
  EXPECT_EQ(calls_wrong, 0) << "calls that left the stack or EBX, ESI, EDI otherwise than __cdecl does";
}
#endif

}  // namespace
