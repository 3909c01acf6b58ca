// Hostile input, each case in a process of its own under a time limit and, where the build allows
// it (sanitizers reserve more address space up front), a limit of 2 GiB of address space: a case
// that crashes, hangs or runs away with memory fails alone and says which it was.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/textsvc/Rtf.h"
#include "platform/textsvc/layout/StoryLayout.h"
#include "platform/textsvc/tests/TestHost.h"

using namespace textsvc;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports sanitizers through __has_feature, GCC through the macros above. The test is nested
// because a compiler without __has_feature could not parse the call even in a branch it skips.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// When this variable is set, the program is a child and its value names the case to run; when it
// isn't, the program is the parent.
constexpr const char* kCaseVariable = "VL_TEXTSVC_HOSTILE_CASE";
constexpr int kSeconds = kSanitized ? 240 : 60;  // of processor time, per case
constexpr rlim_t kAddressSpace = rlim_t{2} << 30;

// Reads, checks the story, writes it and reads that back.
void ReadWriteRead(const std::string& rtf) {
  // Asks only that both stories are valid, not what they hold. A failed assertion leaves just this
  // function, so the caller goes on to its next input.
  TextStory s;
  ReadRtf(rtf, s);
  ASSERT_TRUE(s.Valid());
  TextStory again;
  ReadRtf(WriteRtf(s), again);
  ASSERT_TRUE(again.Valid());
}

std::string MillionFormats() {
  // A million runs, each in a format of its own: sizes, colours and raises combined.
  std::string r = "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;";
  // Green reaches 2 * 99 = 198 and blue falls to 156, so each part stays within a byte.
  for (int i = 0; i < 100; ++i)
    r += "\\red" + std::to_string(i) + "\\green" + std::to_string(2 * i) + "\\blue" + std::to_string(255 - i) + ";";
  r += "}";
  // Size, colour and raise are the base-100 digits of i, so no two runs agree in all three. For i
  // = 1234567 they are 8 + 67 = 75, 1 + 45 = 46 and 123. Colours start at 1 because entry 0 of the
  // table is the empty one.
  for (int i = 0; i < 1000000; ++i)
    r += "{\\fs" + std::to_string(8 + i % 100) + "\\cf" + std::to_string(1 + (i / 100) % 100) + "\\up" +
         std::to_string(i / 10000) + " x}";
  return r + "}";
}

struct Case {
  const char* name;
  std::function<void()> run;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"carriage returns in text",
       [] {
         std::string r = "{\\rtf1\\uc0 ";
         for (int i = 0; i < 20000; ++i) r += "a\\'0d\\'0ab\\u13 c\\u8233 d\\'0d{\\b\\'0a}\\u-4 ";
         ReadWriteRead(r + "}");
         ReadWriteRead("{\\rtf1 \\'0d}");
         ReadWriteRead("{\\rtf1 {\\pntext \\'0d}\\'0d\\par\\'0d");
       }},
      {"100 000 nested groups",
       [] {
         // Balanced groups, groups that are never closed, and far more closing braces than opening
         // ones.
         ReadWriteRead("{\\rtf1 a" + std::string(100000, '{') + "\\b deep" + std::string(100000, '}') + "b}");
         ReadWriteRead("{\\rtf1 a" + std::string(100000, '{') + "unclosed");
         ReadWriteRead("{\\rtf1 a" + std::string(100000, '}') + "b");
       }},
      {"huge binary data",
       [] {
         // The first two counts promise far more bytes than follow. The third is exact, and its
         // 16777216 braces are data that must not open groups.
         ReadWriteRead("{\\rtf1 a\\bin99999999999999999 b}");
         ReadWriteRead("{\\rtf1 a\\bin2147483647 b}");
         ReadWriteRead("{\\rtf1 a{\\*\\x\\bin16777216 " + std::string(16777216, '{') + "}b}");
       }},
      {"bad Unicode values",
       [] {
         ReadWriteRead(
             "{\\rtf1\\uc1 \\u-99999999?\\u70000?\\u-32769?\\u65536?\\u99999999999?\\u-1?\\u55296?\\u56320?"
             "\\uc-5\\u65?\\uc99999\\u66 ab\\u\\u-\\u0 z}");
       }},
      {"a million distinct formats",
       [] {
         test::Engine e;
         test::StreamInRtf(e.ts, MillionFormats());
         const TextStory& s = e.ts->Story();
         ASSERT_TRUE(s.Valid());
         // One character for each run and the final paragraph mark.
         ASSERT_EQ(s.Length(), 1000001);
         EXPECT_GE(s.formats().chars.Size(), 1000000u);
         EXPECT_FALSE(test::StreamOutRtf(e.ts).empty());
         // The next content takes the place of the formats the last one used.
         test::StreamInRtf(e.ts, "{\\rtf1 small}");
         EXPECT_LE(e.ts->Story().formats().chars.Size(), 4u);
       }},
      {"a word of 400 000 characters",
       [] {
         // QGuiApplication keeps references to argc and argv, so they must outlive it; static
         // storage sees to that.
         static int argc = 1;
         static char arg0[] = "textsvc_tests";
         static char* argv[] = {arg0, nullptr};
         QGuiApplication app(argc, argv);
         TextStory s;
         CharProps cp;
         cp.face = u"Liberation Sans";
         cp.height = 240;
         s.SetText(std::u16string(400000, u'x'), s.formats().chars.Intern(cp), s.formats().paras.Intern(ParaProps{}));
         layout::StoryLayout l;
         l.Layout(s, 6000);
         // The word has no place to break, so the layout has to split it between characters to
         // keep to the width.
         ASSERT_GT(l.Lines().size(), 1000u);
         for (const layout::LineInfo& line : l.Lines()) ASSERT_LE(line.width, 6000 + 1);
         EXPECT_EQ(l.HitTest(0, l.Height() + 100), l.Lines().back().start);
         gfx::Bitmap bm(400, 300);
         auto dc = gfx::Dc::ForBitmap(bm);
         base::Rect update{0, 0, 400, 300};
         layout::DrawParams dp;
         // Turns twips, 1440 to the inch, into pixels at 96 to the inch: the layout width of 6000
         // becomes 400, the width of the bitmap.
         dp.scaleX = dp.scaleY = 96.0 / 1440;
         dp.update = &update;
         l.Draw(*dc, dp);
       }},
  };
  return cases;
}

}  // namespace

// What a child process runs: the one case its environment names.
TEST(TextServicesHostileChild, RunsTheNamedCase) {
  const char* name = std::getenv(kCaseVariable);
  if (!name) GTEST_SKIP() << "runs only in the child processes of TextServicesHostile";
  for (const Case& c : Cases())
    if (c.name == std::string(name)) {
      c.run();
      return;
    }
  FAIL() << "no case " << name;
}

TEST(TextServicesHostile, EachCaseStaysWithinItsTimeAndMemory) {
  // Keeps a child from starting children of its own.
  if (std::getenv(kCaseVariable)) GTEST_SKIP();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Set between fork and exec, so the limit binds the child alone and lasts through the exec.
      rlimit cpu{static_cast<rlim_t>(kSeconds), static_cast<rlim_t>(kSeconds)};
      setrlimit(RLIMIT_CPU, &cpu);
      if (!kSanitized) {
        rlimit as{kAddressSpace, kAddressSpace};
        setrlimit(RLIMIT_AS, &as);
      }
      setenv(kCaseVariable, c.name, 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      // Starts this same program afresh, so the case runs without the parent's memory or threads.
      // The filter picks the one test that reads the variable.
      execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=TextServicesHostileChild.*", "--gtest_brief=1",
            static_cast<char*>(nullptr));
      // Reached only if the exec fails. It leaves without running the parent's exit handlers, and
      // 127 counts as a failure below.
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A crash or a limit ends the child by a signal, and SIGXCPU is the one for processor time. A
    // failed check ends it normally with a code other than 0.
    if (WIFSIGNALED(status)) {
      int sig = WTERMSIG(status);
      ADD_FAILURE() << (sig == SIGXCPU ? "out of time" : "killed by signal " + std::to_string(sig));
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "the case failed (its output is above) or ran out of memory";
    }
  }
}
