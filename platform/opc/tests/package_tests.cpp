/*
 * Tests the package API end to end. Most tests build a small presentation package or a raw zip,
 * commit or open it, and then compare what a second reader sees with what was put in. Write and
 * Text go through a part's stream, while StatOf and the layout test read the archive with libzip,
 * so the file format is judged independently of the package code. Each test passes its own name to
 * TempDir. The failed-save test forks, because the limit it sets applies to the whole process.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <csignal>
#include <fstream>
#include <map>
#include <random>

#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "platform/opc/tests/ZipFixture.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using opctest::ReadFile;

const opc::URI kOfficeDocument = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const opc::URI kSlide = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide";
const opc::URI kImage = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
const opc::URI kOle = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject";
const opc::URI kMainType = u"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
const opc::URI kSlideType = u"application/vnd.openxmlformats-officedocument.presentationml.slide+xml";

// Leaves text as the whole content, even when the old content was longer: a write at position 0
// also drops whatever stood behind the written bytes, as StreamSeekReadWrite checks.
void Write(opc::Part* part, std::string_view text) {
  auto s = part->content();
  s->seek(0);
  s->write(text.data(), text.size());
}

// Copies by length, so zero bytes inside the content survive. Asking for data() also inflates a
// part that has not been read yet, which the lazy-reading test depends on.
std::string Text(const opc::Part* part) {
  auto d = part->content()->data();
  return {reinterpret_cast<const char*>(d.data()), d.size()};
}

// A package written the way the presentation export writes one.
vlo::smart_pointer<opc::Package> MakeDeck(const fs::path& path) {
  // The path is only named here; the tests call commit() themselves to get a file. This works even
  // if the folder does not exist, which the missing-folder test uses.
  auto pkg = opc::zip_package(path, opc::OpenMode::create);
  opc::Part* main = pkg->create_part(u"/ppt/presentation.xml", kMainType);
  pkg->add_default_content_type(u"png", u"image/png");
  pkg->add_default_content_type(u"xml", u"application/xml");
  pkg->add_default_content_type(u"rels", u"application/vnd.openxmlformats-package.relationships+xml");
  pkg->relationships().add(main, kOfficeDocument);
  opc::Part* slide = pkg->create_part(u"/ppt/slides/slide1.xml", kSlideType);
  opc::Part* image = pkg->create_part(u"/ppt/media/image1.png", u"image/png");
  // Ids are numbered separately for each source, in the order of the add calls. The slide is rId1
  // of the main part, and further down the image is rId1 and the link rId2 of the slide.
  // Reordering these calls breaks the ids expected in the round-trip test.
  main->relationships().add(slide, kSlide);
  slide->relationships().add(image, kImage);
  slide->relationships().add_external(u"file:///home/u/My%20Book.xls", kOle);
  Write(main, "<presentation/>");
  Write(slide, "<sld/>");
  // The explicit length of 10 keeps the two trailing zero bytes; built from the literal alone, the
  // string would stop at the first zero after 8 bytes.
  Write(image, std::string("\x89PNG\r\n\x1a\n\0\0", 10));
  return pkg;
}

TEST(OpcPackage, RoundTripKeepsPartsTypesAndRelationships) {
  fs::path path = vltest::TempDir("opc-roundtrip") / "deck.pptx";
  {
    // The inner block releases the writing package before the file is opened again, so the checks
    // below see only what reached the disk.
    auto pkg = MakeDeck(path);
    ASSERT_TRUE(pkg->commit()) << std::hex << pkg->status();
    EXPECT_EQ(pkg->status(), S_OK);
  }

  auto pkg = opc::zip_package(path);
  ASSERT_TRUE(pkg->valid()) << base::Utf16ToUtf8(pkg->error_message());
  EXPECT_TRUE(pkg->warnings().empty());
  // The file holds seven entries, but the content types and the three .rels entries are not
  // counted as parts, which leaves the three that were created.
  ASSERT_EQ(pkg->parts().size(), 3u);

  opc::Relationship* office = pkg->relationships().first_of_type(kOfficeDocument);
  ASSERT_NE(office, nullptr);
  // Targets are stored relative to their source. The package itself counts as the root folder, so
  // the path has no leading slash here, while the part's own uri() does.
  EXPECT_EQ(office->target().str(), u"ppt/presentation.xml");
  opc::Part* main = office->target_part();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->uri().str(), u"/ppt/presentation.xml");
  EXPECT_EQ(main->content_type(), kMainType);
  EXPECT_EQ(Text(main), "<presentation/>");
  // A relationship of the package itself has no source part, so null is the expected answer and
  // not an error.
  EXPECT_EQ(office->source(), nullptr);

  opc::Relationship* to_slide = main->relationships().first_of_type(kSlide);
  ASSERT_NE(to_slide, nullptr);
  EXPECT_EQ(to_slide->id(), u"rId1");
  EXPECT_EQ(to_slide->target().str(), u"slides/slide1.xml");
  opc::Part* slide = to_slide->target_part();
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(to_slide->source(), main);
  EXPECT_EQ(slide->content_type(), kSlideType);

  opc::Relationship* to_image = slide->relationships().by_id(u"rId1");
  ASSERT_NE(to_image, nullptr);
  // The slide lies in /ppt/slides, so the target climbs one folder before it goes down into media.
  EXPECT_EQ(to_image->target().str(), u"../media/image1.png");
  ASSERT_NE(to_image->target_part(), nullptr);
  EXPECT_EQ(to_image->target_part()->content_type().str(), u"image/png");
  EXPECT_EQ(Text(to_image->target_part()), std::string("\x89PNG\r\n\x1a\n\0\0", 10));
  EXPECT_EQ(slide->relationships().id_of(to_image->target_part()), u"rId1");

  opc::Relationship* link = slide->relationships().first_of_type(kOle);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->id(), u"rId2");
  EXPECT_EQ(link->target_mode(), opc::TargetMode::external);
  EXPECT_EQ(link->target().str(), u"file:///home/u/My%20Book.xls") << "an external target is kept as written";
  EXPECT_EQ(link->target_part(), nullptr);

  // The default was registered as "png"; asking with "PNG" shows that extensions are matched
  // without regard to case.
  EXPECT_EQ(pkg->default_content_type(u"PNG").str(), u"image/png");
  // Lookups that find nothing answer with null, or with an empty id in the case of id_of. The main
  // part exists but is not a target of the slide, so it has no id there.
  EXPECT_EQ(slide->relationships().first_of_type(kSlide), nullptr);
  EXPECT_EQ(slide->relationships().by_id(u"rId9"), nullptr);
  EXPECT_EQ(slide->relationships().id_of(main), u"");
}

TEST(OpcPackage, WritesOverridesForCreatedPartsAndDeflatedEntriesInStableOrder) {
  fs::path path = vltest::TempDir("opc-layout") / "deck.pptx";
  // The temporary package is gone at the end of this statement, so libzip opens a finished file.
  ASSERT_TRUE(MakeDeck(path)->commit());

  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  ASSERT_NE(z, nullptr);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    names.push_back(st.name);
    // This holds for every entry, however small; there is no exception for tiny parts or for
    // images.
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
  }
  zip_file_t* f = zip_fopen(z, "[Content_Types].xml", 0);
  ASSERT_NE(f, nullptr);
  std::string types(4096, '\0');
  // The buffer is cut to the number of bytes actually read, so the searches below do not run over
  // the zero padding.
  types.resize(static_cast<std::size_t>(zip_fread(f, types.data(), types.size())));
  zip_fclose(f);
  zip_close(z);

  // Content types come first, then the package relationships, then the parts in the order they
  // were created, each followed by its own .rels entry. The image has no relationships and
  // therefore no .rels entry.
  EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "ppt/presentation.xml",
                                             "ppt/_rels/presentation.xml.rels", "ppt/slides/slide1.xml",
                                             "ppt/slides/_rels/slide1.xml.rels", "ppt/media/image1.png"}));
  EXPECT_NE(types.find(R"(<Default Extension="png" ContentType="image/png"/>)"), std::string::npos) << types;
  // The override is expected although the png default already gives the same type.
  EXPECT_NE(types.find(R"(<Override PartName="/ppt/media/image1.png" ContentType="image/png"/>)"), std::string::npos)
      << "a created part is written with its own type";
  EXPECT_NE(types.find(R"(<Override PartName="/ppt/presentation.xml")"), std::string::npos);
}

TEST(OpcPackage, PartsAreFoundWithoutRegardToCaseAndKeepTheirIdentity) {
  fs::path path = vltest::TempDir("opc-identity") / "deck.pptx";
  ASSERT_TRUE(MakeDeck(path)->commit());
  auto pkg = opc::zip_package(path);
  ASSERT_TRUE(pkg->valid());

  opc::Part* slide = pkg->part(u"/ppt/slides/slide1.xml");
  ASSERT_NE(slide, nullptr);
  // Both spellings must give the same Part pointer, not merely an equal part, since callers may
  // use the address as an identity.
  EXPECT_EQ(pkg->part(u"/PPT/Slides/SLIDE1.xml"), slide);
  EXPECT_EQ(slide->content().get(), slide->content().get()) << "one content object per part";
  // Using the pointer as a map key shows that reaching the slide through relationships gives the
  // same object as looking it up by name. A different pointer would insert a new entry with the
  // value 0, and the comparison with 1 would fail.
  std::map<const opc::Part*, int> by_part{{slide, 1}};
  EXPECT_EQ(by_part[pkg->relationships().first_of_type(kOfficeDocument)->target_part()->relationships()
                        .first_of_type(kSlide)->target_part()],
            1);

  EXPECT_EQ(pkg->create_part(u"/PPT/slides/Slide1.XML", kSlideType), nullptr) << "a taken name is refused";
  // Refused for its missing leading slash; the next one is refused for its ".." segment. The last
  // two names belong to the package's own bookkeeping entries and cannot be used for parts.
  EXPECT_EQ(pkg->create_part(u"ppt/slides/slide2.xml", kSlideType), nullptr);
  EXPECT_EQ(pkg->create_part(u"/ppt/../slide2.xml", kSlideType), nullptr);
  EXPECT_EQ(pkg->create_part(u"/[Content_Types].xml", u"application/xml"), nullptr);
  EXPECT_EQ(pkg->create_part(u"/ppt/_rels/presentation.xml.rels", u"application/xml"), nullptr);

  // Ids stay unique when the ones read leave gaps.
  opc::Part* main = pkg->part(u"/ppt/presentation.xml");
  opc::Part* extra = pkg->create_part(u"/ppt/slides/slide2.xml", kSlideType);
  auto* a = main->relationships().add(extra, kSlide);
  // The slide is already the target of rId1 from the file. Adding it again must still return a
  // relationship, whose id differs from that of the new slide and leads back to the same object.
  auto* b = main->relationships().add(slide, kSlide);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->id(), b->id());
  EXPECT_NE(a->id(), u"rId1");
  EXPECT_EQ(main->relationships().by_id(b->id()), b);

  // A part of another package cannot be a target.
  auto other = opc::zip_package(vltest::TempDir("opc-identity") / "other.pptx", opc::OpenMode::create);
  // The foreign part is valid in its own package, so the null below can only come from the
  // ownership check.
  opc::Part* foreign = other->create_part(u"/x.xml", u"application/xml");
  EXPECT_EQ(main->relationships().add(foreign, kSlide), nullptr);
}

// Callers may hold a part or a stream longer than the package pointer they got it from, and both
// must stay usable.
TEST(OpcPackage, PartsKeepThePackageAlive) {
  vlo::smart_pointer<opc::Part> part;
  vlo::smart_pointer<opc::Stream> content;
  {
    auto pkg = opc::zip_package(vltest::TempDir("opc-alive") / "x.pptx", opc::OpenMode::create);
    part = vlo::smart_pointer<opc::Part>(pkg->create_part(u"/a.xml", u"application/xml"));
    content = part->content();
  }
  EXPECT_EQ(part->uri().str(), u"/a.xml");
  // With the part released as well, the stream is the only object this test still holds, and it
  // must be writable on its own.
  part.reset();
  content->write("abc", 3);  // the stream outlives its package
  EXPECT_EQ(content->size(), 3u);
}

// Follows one stream through its edits: "hello world" becomes "hello there!", then "hello you",
// then "hello there!" again. A write therefore always ends the content where it stops.
TEST(OpcPackage, StreamSeekReadWrite) {
  auto pkg = opc::zip_package(vltest::TempDir("opc-stream") / "x.pptx", opc::OpenMode::create);
  auto s = pkg->create_part(u"/a.bin", u"application/octet-stream")->content();
  EXPECT_EQ(s->size(), 0u);
  s->write("hello world", 11);
  EXPECT_EQ(s->size(), 11u);
  EXPECT_TRUE(s->seek(6));
  s->write("there!", 6);  // overwrites and grows
  EXPECT_EQ(s->size(), 12u);
  EXPECT_TRUE(s->seek(6));
  s->write("you", 3);  // replaces what stood from the position on
  EXPECT_EQ(s->size(), 9u);
  EXPECT_TRUE(s->seek(6));
  s->write("there!", 6);
  char buf[32] = {};
  EXPECT_TRUE(s->seek(0));
  EXPECT_EQ(s->read(buf, sizeof buf), 12u);
  EXPECT_EQ(std::string(buf, 12), "hello there!");
  EXPECT_EQ(s->read(buf, sizeof buf), 0u) << "at the end";
  // Position 12 is the end and is allowed, 13 is past it. A refused seek leaves the position where
  // the last read stopped.
  EXPECT_FALSE(s->seek(13));
  EXPECT_EQ(s->position(), 12u);
  // Shrinking below the current position pulls the position back to the new end, from 12 to 5.
  s->set_size(5);
  EXPECT_EQ(s->position(), 5u);
  EXPECT_TRUE(s->seek(0));
  EXPECT_EQ(s->read(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "hel");

  fs::path file = vltest::TempDir("opc-stream") / "out.bin";
  EXPECT_TRUE(s->save_to_file(file));
  EXPECT_EQ(ReadFile(file), "hello");
  // The folder "missing" is not created on the way; the save just returns false.
  EXPECT_FALSE(s->save_to_file(vltest::TempDir("opc-stream") / "missing" / "out.bin"));
}

// Gives the same bytes for the same seed on every run, because the standard fixes the output of
// mt19937. Random bytes hardly compress, so an entry made from them stays about as large in the
// file.
std::string Noise(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  std::mt19937 rng(seed);
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Size, checksum and method of an entry as the archive's directory records them. Equal compressed
// size and CRC before and after a save are the sign that the data was carried over.
struct EntryStat {
  std::uint64_t comp_size = 0;
  std::uint32_t crc = 0;
  std::uint16_t method = 0;
};
// Opens the file afresh on each call, so it reports what is on disk now and not what a package
// holds in memory.
EntryStat StatOf(const fs::path& path, const char* name) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  EntryStat out;
  zip_stat_t st;
  if (z && zip_stat(z, name, 0, &st) == 0) out = {st.comp_size, st.crc, st.comp_method};
  if (z) zip_close(z);
  return out;
}

// Opening reads the content types and the relationships only; a part is inflated when first asked
// for, and a save copies the parts nobody read from the file without inflating them.
TEST(OpcPackage, PartsAreReadWhenFirstAskedForAndCopiedThroughUnread) {
  fs::path dir = vltest::TempDir("opc-lazy");
  fs::path path = dir / "deck.pptx";
  // 3 MiB of noise followed by 1 MiB of one letter: large enough that inflating it would show at
  // once in bytes_inflated(), and with a tail that compresses well.
  const std::string media = Noise(3u << 20, 11) + std::string(1u << 20, 'x');
  {
    auto entries = opctest::MinimalPackage(R"(<Relationship Id="rId2" Type="http://example.org/rel" Target="media/m.bin"/>)");
    entries.push_back({"ppt/media/m.bin", media});
    // The false asks for an entry without compression, which the check for ZIP_CM_STORE after the
    // save needs.
    entries.push_back({"ppt/media/stored.bin", Noise(4096, 12), false});
    opctest::WriteZip(path, entries);
  }
  const EntryStat before = StatOf(path, "ppt/media/m.bin");
  auto pkg = opc::zip_package(path);
  ASSERT_TRUE(pkg->valid()) << base::Utf16ToUtf8(pkg->error_message());
  // Serves as the baseline: every later check of the counter is relative to what opening alone
  // cost.
  const std::uint64_t at_open = pkg->bytes_inflated();
  EXPECT_LT(at_open, 2048u) << "only the content types and relationships are read";
  opc::Part* m = pkg->part(u"/ppt/media/m.bin");
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->content()->loaded());
  EXPECT_EQ(m->content()->size(), media.size()) << "the size comes from the directory";
  EXPECT_EQ(Text(pkg->part(u"/ppt/presentation.xml")), "<p/>");
  // "<p/>" is 4 bytes long, so reading it raises the counter by exactly 4, and asking for the size
  // of the medium adds nothing.
  EXPECT_EQ(pkg->bytes_inflated(), at_open + 4);

  // Saved in place: the medium is copied as it is compressed in the file.
  Write(pkg->part(u"/ppt/presentation.xml"), "<presentation/>");
  ASSERT_TRUE(pkg->commit()) << std::hex << pkg->status();
  // The counter has not moved, so the commit inflated neither the medium nor any other unread
  // entry.
  EXPECT_EQ(pkg->bytes_inflated(), at_open + 4);
  const EntryStat after = StatOf(path, "ppt/media/m.bin");
  EXPECT_EQ(after.comp_size, before.comp_size);
  EXPECT_EQ(after.crc, before.crc);
  EXPECT_EQ(StatOf(path, "ppt/media/stored.bin").method, ZIP_CM_STORE) << "a stored entry stays stored";

  // Read, given back, read again.
  EXPECT_EQ(Text(m), media);
  EXPECT_TRUE(m->content()->loaded());
  EXPECT_TRUE(m->content()->unload());
  EXPECT_FALSE(m->content()->loaded());
  EXPECT_EQ(Text(m), media);
  // The shortened content exists only in memory. Dropping it would lose the change, so unload()
  // has to refuse, unlike above, where the bytes could be read from the file again.
  m->content()->set_size(1);
  EXPECT_FALSE(m->content()->unload()) << "changed content stays";

  // The shortening of m was never committed, so the file still gives the full medium along with
  // the new presentation text.
  auto again = opc::zip_package(path);
  ASSERT_TRUE(again->valid());
  EXPECT_EQ(Text(again->part(u"/ppt/media/m.bin")), media);
  EXPECT_EQ(Text(again->part(u"/ppt/presentation.xml")), "<presentation/>");
}

// Another program writing over the file while it is open: parts not read yet can no longer come
// from it, so they read as damaged and a save is refused, leaving the file as that program wrote it.
TEST(OpcPackage, AFileChangedUnderThePackageIsReportedNeverMixedIn) {
  fs::path dir = vltest::TempDir("opc-changed");
  fs::path path = dir / "deck.pptx";
  auto entries = opctest::MinimalPackage();
  entries.push_back({"ppt/media/m.bin", Noise(64 * 1024, 13)});
  opctest::WriteZip(path, entries);
  auto pkg = opc::zip_package(path);
  ASSERT_TRUE(pkg->valid());

  entries[2].data = "<p>the other program's</p>";
  fs::path other = dir / "other.pptx";
  // The other version is written to a separate file first, only to get its bytes; they are then
  // copied over the open one.
  opctest::WriteZip(other, entries);
  const std::string theirs = ReadFile(other);
  {
    // Opening with both in and out does not truncate or replace the file.
    std::ofstream over(path, std::ios::binary | std::ios::in | std::ios::out);  // in place: same file
    over.write(theirs.data(), std::streamsize(theirs.size()));
  }
  // Sets the exact length, so no tail of the old archive is left if the new one is shorter.
  fs::resize_file(path, theirs.size());

  EXPECT_FALSE(pkg->commit());
  EXPECT_EQ(pkg->status(), opc::kSourceChanged);
  EXPECT_NE(base::Utf16ToUtf8(pkg->status_message()).find("changed by another program"), std::string::npos);
  EXPECT_EQ(ReadFile(path), theirs);

  // This part was not read before the change, so its content is empty and carries an error text,
  // and the package records a warning as well.
  opc::Part* m = pkg->part(u"/ppt/media/m.bin");
  EXPECT_TRUE(m->content()->data().empty());
  EXPECT_NE(base::Utf16ToUtf8(m->content()->read_error()).find("changed"), std::string::npos);
  // Has to be an ASSERT, since calling back() on an empty list would be undefined.
  ASSERT_FALSE(pkg->warnings().empty());
  EXPECT_EQ(pkg->warnings().back().kind, opc::Warning::Kind::damaged_part);
}

TEST(OpcPackage, SavingIntoAMissingFolderFailsWithAStatus) {
  fs::path path = vltest::TempDir("opc-missing") / "no" / "such" / "deck.pptx";
  auto pkg = MakeDeck(path);
  // The commit fails without creating any of the folders on the path.
  EXPECT_FALSE(pkg->commit());
  EXPECT_EQ(pkg->status(), STG_E_FILENOTFOUND);
  EXPECT_FALSE(fs::exists(path.parent_path()));
}

// A save that fails while writing (the file-size limit stands in for a full disk) leaves the
// existing file byte-identical and no temporary file behind.
TEST(OpcPackage, FailedSaveLeavesTheExistingFileIntact) {
  fs::path dir = vltest::TempDir("opc-failsave");
  fs::path path = dir / "deck.pptx";
  ASSERT_TRUE(MakeDeck(path)->commit());
  const std::string before = ReadFile(path);

  // The limit is set in a child process, so the rest of the test run can still write large files.
  // The child reports its result only through its exit code.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto pkg = MakeDeck(path);
    std::string noise(256 * 1024, '\0');
    std::mt19937 rng(7);
    for (char& c : noise) c = static_cast<char>(rng());
    // 256 KiB of noise stays well above the 64 KiB limit even after deflating, so the write is
    // certain to hit it.
    Write(pkg->part(u"/ppt/media/image1.png"), noise);
    // By default SIGXFSZ ends the process. When it is ignored, the write fails with an error
    // instead, and the commit gets the chance to clean up and report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    bool ok = pkg->commit();
    // _exit skips exit handlers and stream flushing, so the child does not repeat output buffered
    // by the parent or go on running tests. Code 0 means that commit returned false and left a
    // failing status.
    _exit(!ok && FAILED(pkg->status()) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Tells a normal exit from death by a signal; the exit code means something only in the first
  // case.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the commit must report the failure";

  EXPECT_EQ(ReadFile(path), before);
  std::vector<fs::path> left;
  // Lists the whole folder, so a leftover temporary file is caught whatever its name.
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"deck.pptx"});

  // Saving over it for real replaces it.
  auto pkg = MakeDeck(path);
  Write(pkg->part(u"/ppt/slides/slide1.xml"), "<sld>changed</sld>");
  ASSERT_TRUE(pkg->commit());
  auto again = opc::zip_package(path);
  EXPECT_EQ(Text(again->part(u"/ppt/slides/slide1.xml")), "<sld>changed</sld>");
}

TEST(OpcPackage, CommitOfAPackageThatDidNotOpenIsRefused) {
  fs::path path = vltest::TempDir("opc-invalid") / "missing.pptx";
  auto pkg = opc::zip_package(path);
  EXPECT_FALSE(pkg->valid());
  EXPECT_EQ(pkg->open_error(), opc::OpenError::not_found);
  // A package that did not open takes no new parts, so nothing can be collected that could not be
  // saved.
  EXPECT_EQ(pkg->create_part(u"/a.xml", u"application/xml"), nullptr);
  EXPECT_FALSE(pkg->commit());
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
