// Hostile packages opened and read as an import reads them: each case runs in a process of its own
// under a 1 GiB address-space limit and is refused, or opens with the bad part failing, each with
// its message. The packages are made here, at test time.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "platform/opc/PartStream.h"
#include "platform/opc/tests/ZipFixture.h"
#include "platform/xml/Sbind.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using namespace opctest;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Builds costly or malformed packages, opens them in a forked child whose address space is
// limited, and judges what the child reports. A row of Cases() pairs a function that makes the
// package with one that checks the Outcome, and may add checks for the parent. The test makes the
// file first, outside the limit; InChild then forks, the child runs OpenAndRead and sends the
// Outcome through a pipe as text by Serialize, and the parent rebuilds it with Deserialize. Those
// two must keep the same line order. The constant here turns the test off in sanitizer builds.
constexpr bool kCanLimitAddressSpace = false;
#elif defined(__has_feature)  // clang
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kCanLimitAddressSpace = false;
#else
constexpr bool kCanLimitAddressSpace = true;
#endif
#else
constexpr bool kCanLimitAddressSpace = true;
#endif

const char kSlideType[] = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
const char kNs[] = R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main")";

// Puts tree inside the slide's shape tree, after the group properties. Both arguments go in
// unescaped, and root_attrs follows the namespace declarations directly, so it has to begin with a
// space.
std::string SlideWith(const std::string& tree, const std::string& root_attrs = "") {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><p:sld)") + kNs + root_attrs +
         "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
         tree + "</p:spTree></p:cSld></p:sld>";
}

// A package of slides (slide1 ... slideN), each named in the content types and related from the
// presentation part.
std::vector<ZipEntry> Deck(const std::vector<std::string>& slides) {
  std::string types = R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                      R"(<Default Extension="xml" ContentType="application/xml"/>)";
  std::string rels;
  for (std::size_t i = 1; i <= slides.size(); ++i) {
    types += "<Override PartName=\"/ppt/slides/slide" + std::to_string(i) + ".xml\" ContentType=\"" + kSlideType + "\"/>";
    rels += "<Relationship Id=\"rId" + std::to_string(i) +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide\" Target=\"slides/slide" +
            std::to_string(i) + ".xml\"/>";
  }
  auto e = MinimalPackage(rels);
  // Entry 0 is the content types part and is replaced whole; the presentation part is not listed
  // in the new text and gets its type from the xml default.
  e[0].data = types + "</Types>";
  for (std::size_t i = 0; i < slides.size(); ++i) e.push_back({"ppt/slides/slide" + std::to_string(i + 1) + ".xml", slides[i]});
  return e;
}

// Tiny elements drawn at random from a few names, so that they do not compress a thousandfold.
std::string TinyElements(std::size_t bytes) {
  static const char* const kTiny[] = {"<p:sp/>", "<p:pic/>", "<a:br/>", "<p:cxnSp/>", "<a:t/>", "<p:grpSp/>", "<a:p/>", "<a:r/>"};
  std::string s;
  s.reserve(bytes + 16);
  // A fixed seed makes the same text on each run. The mask 7 picks one of the eight names, so the
  // table and the mask must change together.
  std::mt19937 rng(3);
  while (s.size() < bytes) s += kTiny[rng() & 7];
  return s;
}

// Draws from sixteen words with a fixed seed. The result can exceed bytes by up to 7 characters,
// as the longest word has 8 with its space.
std::string Words(std::size_t bytes) {
  static const char* const kWords[] = {"alpha ", "beta ", "gamma ", "delta ", "epsilon ", "zeta ", "eta ", "theta ",
                                       "iota ", "kappa ", "lambda ", "mu ", "nu ", "xi ", "omicron ", "pi "};
  std::string s;
  s.reserve(bytes + 16);
  std::mt19937 rng(4);
  while (s.size() < bytes) s += kWords[rng() & 15];
  return s;
}

// A ZIP of stored and pre-compressed entries, written byte by byte: the four large media share the
// compressed bytes of one 511 MiB entry that libzip compressed once.
struct RawEntry {
  std::string name;
  std::uint16_t method;
  // Taken over the uncompressed bytes, as is size; the compressed size comes from data.
  std::uint32_t crc;
  std::uint64_t size;
  // Not owned: the string must stay in place until WriteRawZip returns.
  const std::string* data;  // compressed (or stored) bytes
};
// Table-driven CRC-32 as ZIP headers carry it, with the table filled on the first call. An empty
// string gives 0, since the starting value is inverted at the end.
std::uint32_t Crc32(const std::string& s) {
  static std::uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    made = true;
  }
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}
// Lays out local headers with their data in out and gathers the matching central records in cd,
// which goes after them, followed by the end record. Sizes and offsets are 32-bit and nothing is
// written for ZIP64, so the file and each entry must stay below 4 GiB.
void WriteRawZip(const fs::path& path, const std::vector<RawEntry>& entries) {
  std::string out, cd;
  auto p16 = [](std::string& s, std::uint32_t v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); };
  auto p32 = [&](std::string& s, std::uint32_t v) { p16(s, v & 0xFFFF), p16(s, v >> 16); };
  for (const auto& e : entries) {
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    for (std::string* s : {&out, &cd}) {
      bool central = s == &cd;
      p32(*s, central ? 0x02014b50 : 0x04034b50);
      if (central) p16(*s, 20);
      // Flags are 0, so readers take the CRC and sizes from the header and not from a descriptor
      // after the data. The date 0x21 is month 1 shifted left by 5 plus day 1, the first day of
      // 1980.
      p16(*s, 20), p16(*s, 0), p16(*s, e.method), p16(*s, 0), p16(*s, 0x21);
      p32(*s, e.crc), p32(*s, static_cast<std::uint32_t>(e.data->size())), p32(*s, static_cast<std::uint32_t>(e.size));
      p16(*s, static_cast<std::uint32_t>(e.name.size())), p16(*s, 0);
      if (central) p16(*s, 0), p16(*s, 0), p16(*s, 0), p32(*s, 0), p32(*s, offset);
      *s += e.name;
    }
    out += *e.data;
  }
  std::uint32_t cd_at = static_cast<std::uint32_t>(out.size());
  out += cd;
  p32(out, 0x06054b50), p16(out, 0), p16(out, 0), p16(out, static_cast<std::uint32_t>(entries.size())),
      p16(out, static_cast<std::uint32_t>(entries.size())), p32(out, static_cast<std::uint32_t>(cd.size())), p32(out, cd_at),
      p16(out, 0);
  WriteFile(path, out);
}

// Has libzip deflate the medium once, lifts the raw bytes out of that archive and writes them
// under four names. WriteRawZip appends the bytes four times, so the entries do not overlap.
// Together they declare 2044 MiB, about twice the child's address space, yet each stays under 512
// MiB.
void FourLargeMedia(const fs::path& p) {
  // One 511 MiB medium (zeros with a random byte every KiB: about 220 times smaller deflated, so
  // the four make a file of about 10 MB).
  const std::uint64_t size = 511ull << 20;
  fs::path one = p.parent_path() / "one-medium.zip";
  {
    std::string data(size, '\0');
    std::mt19937 rng(5);
    for (std::size_t i = 0; i < data.size(); i += 1024) data[i] = static_cast<char>(rng());
    int err = 0;
    zip_t* z = zip_open(one.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // With a last argument of 0 libzip does not take over the buffer, and it reads it in
    // zip_close, so data must live until then.
    zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
    zip_int64_t i = zip_file_add(z, "m", s, 0);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 6);
    if (zip_close(z) != 0) throw std::runtime_error("zip_close");
  }
  int err = 0;
  zip_t* z = zip_open(one.c_str(), ZIP_RDONLY, &err);
  zip_stat_t st;
  zip_stat_index(z, 0, 0, &st);
  zip_close(z);
  std::string file = ReadFile(one);
  // A local header has 30 fixed bytes, with the name's length at 26 and the extra field's at 28.
  // The name "m" takes one byte, so without an extra field the data would start at 31.
  std::string compressed = file.substr(30 + Get16(file, 26) + Get16(file, 28), st.comp_size);

  std::vector<std::string> xml;
  std::vector<RawEntry> entries;
  std::string rels;
  for (int k = 1; k <= 4; ++k)
    rels += "<Relationship Id=\"rId" + std::to_string(k) +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"media/m" +
            std::to_string(k) + ".bin\"/>";
  for (auto& e : MinimalPackage(rels)) xml.push_back(e.data);
  auto names = MinimalPackage();
  // The entries below hold pointers into xml, so its elements must not move from the next loop on.
  xml.reserve(8);
  for (std::size_t i = 0; i < xml.size(); ++i) entries.push_back({names[i].name, 0, Crc32(xml[i]), xml[i].size(), &xml[i]});
  for (int k = 1; k <= 4; ++k) entries.push_back({"ppt/media/m" + std::to_string(k) + ".bin", 8, st.crc, size, &compressed});
  WriteRawZip(p, entries);
}

struct Outcome {
  bool valid = false;
  std::string error;                  // the open error's message
  std::vector<std::string> failures;  // parts that failed to load, with their messages
  std::size_t loaded = 0;             // parts loaded
  std::uint64_t inflated = 0;
  long peak_growth_kib = 0;
};

// Reads the number from a status line such as "VmRSS: 5120 kB". field must include the colon; stol
// skips the blanks and stops at the unit. Answers -1 if no line starts with field.
long StatusKib(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

// Opens the package and reads every XML part through one scope, as an import does.
Outcome OpenAndRead(const fs::path& path) {
  Outcome o;
  auto pkg = opc::zip_package(path);
  o.valid = pkg->valid();
  o.error = base::Utf16ToUtf8(pkg->error_message());
  if (!o.valid) return o;
  sbind::impl::IOSCOPE* scope = msox::create_ioscope();
  for (opc::Part* part : pkg->parts()) {
    // Media are passed over, so their bytes stay compressed; the bounds on inflated bytes and
    // memory in the media case rely on it.
    if (!part->uri().str().ends_with(u".xml")) continue;
    auto in = vlo::smart_pointer<vlo::Stream>::adopt(opc::OpenPartStream(part));
    if (sbind::sax::load_node_tree(scope, nullptr, in.get())) ++o.loaded;
  }
  // Copied before Release, as the failures are read from the scope.
  for (const auto& f : scope->failures()) o.failures.push_back(f.source + ": " + f.message);
  scope->Release();
  o.inflated = pkg->bytes_inflated();
  return o;
}

// Writes one value to a line with the failures last, as their number varies. A line break within a
// message would shift what follows it when read back.
std::string Serialize(const Outcome& o) {
  std::string s = std::to_string(o.valid) + "\n" + o.error + "\n" + std::to_string(o.loaded) + "\n" +
                  std::to_string(o.inflated) + "\n" + std::to_string(o.peak_growth_kib) + "\n";
  for (const auto& f : o.failures) s += f + "\n";
  return s;
}
// Reads the lines in the order Serialize wrote them. An empty report gives a package that did not
// open, with zeros for the numbers.
Outcome Deserialize(const std::string& s) {
  Outcome o;
  std::istringstream in(s);
  std::string line;
  std::getline(in, line), o.valid = line == "1";
  std::getline(in, o.error);
  std::getline(in, line), o.loaded = std::stoul(line.empty() ? "0" : line);
  std::getline(in, line), o.inflated = std::stoull(line.empty() ? "0" : line);
  std::getline(in, line), o.peak_growth_kib = std::stol(line.empty() ? "0" : line);
  while (std::getline(in, line)) o.failures.push_back(line);
  return o;
}

// Runs OpenAndRead in a child process under a 1 GiB address-space limit; its peak resident memory
// is measured from the start of the open.
Outcome InChild(const fs::path& path, std::string* died) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    rlimit lim{1ull << 30, 1ull << 30};
    setrlimit(RLIMIT_AS, &lim);
    std::string r;
    try {
      { std::ofstream("/proc/self/clear_refs") << "5"; }  // resets the peak resident size
      long base = StatusKib("VmRSS:");
      Outcome o = OpenAndRead(path);
      o.peak_growth_kib = StatusKib("VmHWM:") - base;
      r = Serialize(o);
    } catch (const std::exception& e) {
      r = std::string("exception ") + e.what();
    }
    (void)!write(fds[1], r.data(), r.size());
    // Ends the child at once, so that it neither goes on running the parent's tests nor flushes
    // output buffers copied by fork.
    _exit(0);
  }
  // While the parent held this end open, its read loop would not see the end of the pipe.
  close(fds[1]);
  std::string report;
  char buf[4096];
  // Read to the end before waitpid: a report larger than the pipe's buffer would otherwise leave
  // the child blocked in write and the parent waiting for it.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) *died = "the child died: signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  else if (report.rfind("exception", 0) == 0) *died = report;
  return Deserialize(report);
}

struct Case {
  const char* name;
  std::function<void(const fs::path&)> make;
  std::function<std::string(const Outcome&)> check;  // empty when the outcome is the one expected
  std::function<void(const fs::path&)> after = nullptr;  // more checks, in this process
};

// Answers an empty string when a single failure both names the part and holds the message;
// otherwise gives a text listing the failures, for the test's output. A package that did not open
// at all does not count as a match.
std::string FailsWith(const Outcome& o, const char* part, const char* message) {
  if (!o.valid) return "did not open: " + o.error;
  for (const auto& f : o.failures)
    if (f.find(part) != std::string::npos && f.find(message) != std::string::npos) return {};
  std::string all;
  for (const auto& f : o.failures) all += " [" + f + "]";
  return std::string("no failure of ") + part + " with \"" + message + "\":" + all;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"overlapping-entry bomb",
       [](const fs::path& p) {
         std::string kernel(10u << 20, '\0');
         std::mt19937 rng(7);
         for (std::size_t i = 0; i < kernel.size(); i += 2048) kernel[i] = static_cast<char>(rng());
         auto e = MinimalPackage();
         e.push_back({"ppt/media/k000", kernel});
         WriteZip(p, e);
         AddOverlappingCopies(p, "ppt/media/k000", 83);  // about 27 KB that would expand to 870 MB
       },
       [](const Outcome& o) -> std::string {
         if (o.valid || o.error.find("overlap") == std::string::npos) return "not refused: " + o.error;
         return {};
       }},
      {"four 511 MiB media in a 10 MB file", FourLargeMedia,
       [](const Outcome& o) -> std::string {
         if (!o.valid) return "did not open: " + o.error;
         if (o.peak_growth_kib > 100 * 1024) return "took " + std::to_string(o.peak_growth_kib / 1024) + " MiB";
         if (o.inflated > (1u << 20)) return "inflated " + std::to_string(o.inflated) + " bytes";
         return {};
       },
       [](const fs::path& p) {
         EXPECT_LT(fs::file_size(p), 11u << 20);
         auto pkg = opc::zip_package(p);
         ASSERT_TRUE(pkg->valid()) << base::Utf16ToUtf8(pkg->error_message());
         auto m = pkg->part(u"/ppt/media/m2.bin")->content();
         EXPECT_EQ(m->size(), 511ull << 20);
         EXPECT_EQ(m->data().size(), 511ull << 20) << "a medium is read when asked for";
         EXPECT_TRUE(m->read_error().empty());
         EXPECT_TRUE(m->unload());
       }},
      {"a slide of millions of tiny elements",
       [](const fs::path& p) {
         // About 1.9 million elements in 12 MB of XML, 0.7 MB deflated: small enough a text, but
         // refused by what its elements would take.
         auto e = Deck({SlideWith(TinyElements(12u << 20)), SlideWith("")});
         e[4].level = 1;
         WriteZip(p, e);
       },
       [](const Outcome& o) -> std::string {
         if (std::string f = FailsWith(o, "slide1.xml", "allowed for one part"); !f.empty()) return f;
         // Two of the three XML parts must still load: the presentation and the plain second
         // slide.
         if (o.loaded < 2) return "the rest did not load: " + std::to_string(o.loaded) + " parts";
         return {};
       }},
      {"100 MB of a:t text",
       [](const fs::path& p) {
         std::string runs;
         std::string words = Words(1u << 20);
         // The same 1 MiB repeats, but deflate looks back 32 KiB at most and cannot match one copy
         // with the one before, so the text does not shrink past the ratio limits.
         for (int i = 0; i < 100; ++i) runs += "<a:r><a:t>" + words + "</a:t></a:r>";
         auto e = Deck({SlideWith("<p:sp><p:txBody><a:bodyPr/><a:p>" + runs + "</a:p></p:txBody></p:sp>"), SlideWith("")});
         e[4].level = 1;
         WriteZip(p, e);
       },
       [](const Outcome& o) -> std::string {
         if (std::string f = FailsWith(o, "slide1.xml", "allowed for one part"); !f.empty()) return f;
         if (o.loaded < 2) return "the rest did not load";
         return {};
       }},
      {"mc:MustUnderstand of an unknown namespace",
       [](const fs::path& p) {
         // The prefix z is bound to a namespace the reader does not know; naming it in
         // MustUnderstand means the part must fail and not be read with the unknown markup
         // ignored.
         WriteZip(p, Deck({SlideWith("", R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
                                         R"( xmlns:z="http://example.org/future" mc:MustUnderstand="z")"),
                           SlideWith("")}));
       },
       [](const Outcome& o) -> std::string {
         if (std::string f = FailsWith(o, "slide1.xml", "does not understand"); !f.empty()) return f;
         if (o.loaded < 2) return "the rest did not load";
         return {};
       }},
      {"a package without its main relationship",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         e[1].data = Rels("");
         WriteZip(p, e);
       },
       [](const Outcome& o) -> std::string {
         if (o.valid || o.error.find("no main document") == std::string::npos) return "not refused: " + o.error;
         return {};
       }},
  };
  return cases;
}

TEST(OpcHostileLoad, EachCaseIsRefusedOrDegradedWithItsMessageInOneGibibyte) {
  if (!kCanLimitAddressSpace) GTEST_SKIP() << "the sanitizers reserve far more address space than 1 GiB";
  fs::path dir = vltest::TempDir("opc-hostile-load");
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    const Case& c = Cases()[i];
    SCOPED_TRACE(c.name);
    fs::path p = dir / ("case" + std::to_string(i) + ".pptx");
    // The name comes from the case's index and an existing file is taken as it is, so files kept
    // from before a change to the cases would no longer match them.
    if (!fs::exists(p)) c.make(p);
    std::string died;
    Outcome o = InChild(p, &died);
    ASSERT_TRUE(died.empty()) << died;
    std::printf("%s: %s, peak memory +%ld KiB, %llu bytes inflated\n", c.name, o.valid ? "opened" : o.error.c_str(),
                o.peak_growth_kib, static_cast<unsigned long long>(o.inflated));
    EXPECT_EQ(c.check(o), "");
    if (c.after) c.after(p);
  }
}

}  // namespace
