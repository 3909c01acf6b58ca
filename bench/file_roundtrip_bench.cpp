// The document's open and save of whole files beside LibreOffice and beside the raw work underneath:
// for the five corpus decks with the most XML and a generated deck of 30, 300 and 1000 slides (titles,
// bullets, preset shapes, pictures, notes), our open and our save; LibreOffice's --convert-to pptx of
// the same file net of its start-up (python-pptx__minimal converted right before, in the same run);
// the raw unzip and pugixml parse of the file's parts and the raw zip of the parts we wrote; the
// peak resident memory of our open and save and of LibreOffice's conversion, each in a process of
// its own. The run ends with a table of the figures against their targets.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <pugixml.hpp>
#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "platform/base/UiServices.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/presets/PresetGeometrySource.h"
#include "tests/oracles/Oracles.h"
#include "tests/oracles/PackageWriter.h"
#include "text/CPText.h"

namespace fs = std::filesystem;

namespace {

// ---- the model -------------------------------------------------------------------------------------

class SilentBoxes final : public base::IMessageBoxHost {
 public:
  base::MessageAnswer Show(std::u16string_view, std::u16string_view, base::MessageButtons, base::MessageIcon) override {
    return base::MessageAnswer::Ok;
  }
};

void PrepareModel() {
  static std::once_flag once;
  std::call_once(once, [] {
    drawing::RegisterClasses();
    drawing::presets::RegisterPresetGeometry();
    RegisterTextBodyClass();
    base::SetMessageBoxHost(std::make_unique<SilentBoxes>());
  });
}

CPRef<CPDoc> Open(const fs::path& file) {
  auto doc = CPRef<CPDoc>::Adopt(new CPDoc);
  doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
  doc->EnsureSelection();
  if (!doc->OpenFile(file)) return {};
  return doc;
}

// ---- the generated deck ----------------------------------------------------------------------------

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
const std::string kNs = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                        " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
const std::string kCt = "application/vnd.openxmlformats-officedocument.";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kClrMap = "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
                            "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
                            "folHlink=\"folHlink\"/>";
const std::string kGroup = "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>";

std::string Rels(const std::vector<std::array<std::string, 3>>& rels) {
  std::string x = kHead + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, type, target] : rels)
    x += "<Relationship Id=\"" + id + "\" Type=\"" + kRel + type + "\" Target=\"" + target + "\"/>";
  return x + "</Relationships>";
}

std::string Theme() {
  auto c = [](const char* n, const char* v) { return std::string("<a:") + n + "><a:srgbClr val=\"" + v + "\"/></a:" + n + ">"; };
  const std::string fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  const std::string line = "<a:ln w=\"9525\">" + fill + "</a:ln>";
  const std::string effect = "<a:effectStyle><a:effectLst/></a:effectStyle>";
  const std::string font = "<a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>";
  return kHead + "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Bench\"><a:themeElements>"
         "<a:clrScheme name=\"Bench\">" + c("dk1", "000000") + c("lt1", "FFFFFF") + c("dk2", "1F497D") + c("lt2", "EEECE1") +
         c("accent1", "4F81BD") + c("accent2", "C0504D") + c("accent3", "9BBB59") + c("accent4", "8064A2") +
         c("accent5", "4BACC6") + c("accent6", "F79646") + c("hlink", "0000FF") + c("folHlink", "800080") +
         "</a:clrScheme><a:fontScheme name=\"Bench\"><a:majorFont>" + font + "</a:majorFont><a:minorFont>" + font +
         "</a:minorFont></a:fontScheme><a:fmtScheme name=\"Bench\"><a:fillStyleLst>" + fill + fill + fill +
         "</a:fillStyleLst><a:lnStyleLst>" + line + line + line + "</a:lnStyleLst><a:effectStyleLst>" + effect + effect +
         effect + "</a:effectStyleLst><a:bgFillStyleLst>" + fill + fill + fill +
         "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

std::string Picture(const QColor& colour) {
  QImage image(96, 72, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.fillRect(8, 8, 80, 56, colour);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

std::string Placeholder(int id, const std::string& name, const std::string& ph, const std::string& body) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
         "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + ph + "</p:nvPr></p:nvSpPr><p:spPr/>" + body + "</p:sp>";
}

std::string TextBody(const std::vector<std::string>& paragraphs, int level = -1) {
  std::string x = "<p:txBody><a:bodyPr/><a:lstStyle/>";
  for (const auto& p : paragraphs)
    x += "<a:p>" + (level >= 0 ? "<a:pPr lvl=\"" + std::to_string(level) + "\"/>" : std::string()) +
         "<a:r><a:rPr lang=\"en-US\" dirty=\"0\"/><a:t>" + p + "</a:t></a:r></a:p>";
  return x + "</p:txBody>";
}

/// A deck of `slides` slides: each a title, five bullets on two levels, a preset shape with a solid
/// fill and text, a picture (three pictures shared by all) and a notes page.
void WriteGeneratedDeck(const fs::path& file, int slides) {
  oracles::PackageWriter w;
  w.AddDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
  w.AddDefault("xml", "application/xml");
  w.AddDefault("png", "image/png");
  const std::string pml = kCt + "presentationml.";
  w.AddOverride("/ppt/presentation.xml", pml + "presentation.main+xml");
  w.AddOverride("/ppt/slideMasters/slideMaster1.xml", pml + "slideMaster+xml");
  w.AddOverride("/ppt/slideLayouts/slideLayout1.xml", pml + "slideLayout+xml");
  w.AddOverride("/ppt/notesMasters/notesMaster1.xml", pml + "notesMaster+xml");
  w.AddOverride("/ppt/theme/theme1.xml", kCt + "theme+xml");
  w.AddOverride("/ppt/theme/theme2.xml", kCt + "theme+xml");
  w.Add("_rels/.rels", Rels({{"rId1", "officeDocument", "ppt/presentation.xml"}}));

  std::string ids;
  std::vector<std::array<std::string, 3>> presRels = {
      {"rId1", "slideMaster", "slideMasters/slideMaster1.xml"}, {"rId2", "theme", "theme/theme1.xml"},
      {"rId3", "notesMaster", "notesMasters/notesMaster1.xml"}};
  for (int i = 1; i <= slides; ++i) {
    ids += "<p:sldId id=\"" + std::to_string(255 + i) + "\" r:id=\"rId" + std::to_string(10 + i) + "\"/>";
    presRels.push_back({"rId" + std::to_string(10 + i), "slide", "slides/slide" + std::to_string(i) + ".xml"});
  }
  w.Add("ppt/presentation.xml", kHead + "<p:presentation" + kNs +
                                    "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
                                    "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId3\"/></p:notesMasterIdLst><p:sldIdLst>" +
                                    ids + "</p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>");
  w.Add("ppt/_rels/presentation.xml.rels", Rels(presRels));
  w.Add("ppt/theme/theme1.xml", Theme());
  w.Add("ppt/theme/theme2.xml", Theme());

  const std::string title = "<p:ph type=\"title\"/>", body = "<p:ph idx=\"1\"/>";
  w.Add("ppt/slideMasters/slideMaster1.xml",
        kHead + "<p:sldMaster" + kNs + "><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg><p:spTree>" +
            kGroup +
            "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + title +
            "</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" y=\"274638\"/><a:ext cx=\"8229600\" cy=\"1143000\"/></a:xfrm>"
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>" + TextBody({"Title"}) + "</p:sp>"
            "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Body\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + body +
            "</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" y=\"1600200\"/><a:ext cx=\"5029200\" cy=\"4525963\"/></a:xfrm>"
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>" + TextBody({"Text"}) + "</p:sp>"
            "</p:spTree></p:cSld>" + kClrMap +
            "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst></p:sldMaster>");
  w.Add("ppt/slideMasters/_rels/slideMaster1.xml.rels",
        Rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}, {"rId2", "theme", "../theme/theme1.xml"}}));
  w.Add("ppt/slideLayouts/slideLayout1.xml", kHead + "<p:sldLayout" + kNs + " type=\"obj\"><p:cSld name=\"Title and Content\"><p:spTree>" +
                                                  kGroup + Placeholder(2, "Title", title, "") + Placeholder(3, "Body", body, "") +
                                                  "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>");
  w.Add("ppt/slideLayouts/_rels/slideLayout1.xml.rels", Rels({{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}}));
  w.Add("ppt/notesMasters/notesMaster1.xml",
        kHead + "<p:notesMaster" + kNs + "><p:cSld><p:spTree>" + kGroup + Placeholder(2, "Notes", "<p:ph type=\"body\" idx=\"1\"/>", "") +
            "</p:spTree></p:cSld>" + kClrMap + "</p:notesMaster>");
  w.Add("ppt/notesMasters/_rels/notesMaster1.xml.rels", Rels({{"rId1", "theme", "../theme/theme2.xml"}}));

  const QColor colours[3] = {QColor(200, 60, 40), QColor(40, 140, 60), QColor(40, 80, 200)};
  for (int k = 1; k <= 3; ++k) w.Add("ppt/media/image" + std::to_string(k) + ".png", Picture(colours[k - 1]));
  const char* presets[] = {"rect", "ellipse", "roundRect", "star5", "rightArrow", "hexagon", "cloud", "heart"};
  for (int i = 1; i <= slides; ++i) {
    const std::string n = std::to_string(i);
    w.AddOverride("/ppt/slides/slide" + n + ".xml", pml + "slide+xml");
    w.AddOverride("/ppt/notesSlides/notesSlide" + n + ".xml", pml + "notesSlide+xml");
    const std::string shape =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"Shape\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"5715000\" "
        "y=\"1600200\"/><a:ext cx=\"2971800\" cy=\"2057400\"/></a:xfrm><a:prstGeom prst=\"" + std::string(presets[i % 8]) +
        "\"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val=\"accent" + std::to_string(1 + i % 6) +
        "\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"1F3864\"/></a:solidFill></a:ln></p:spPr>" +
        TextBody({"Shape " + n}) + "</p:sp>";
    const std::string picture =
        "<p:pic><p:nvPicPr><p:cNvPr id=\"5\" name=\"Picture\"/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/>"
        "</p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>"
        "<a:off x=\"5715000\" y=\"3886200\"/><a:ext cx=\"2971800\" cy=\"2228850\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
        "</a:prstGeom></p:spPr></p:pic>";
    std::string bullets = "<p:txBody><a:bodyPr/><a:lstStyle/>";
    for (int b = 0; b < 5; ++b)
      bullets += "<a:p><a:pPr lvl=\"" + std::to_string(b % 2) + "\"/><a:r><a:rPr lang=\"en-US\" b=\"" + std::to_string(b == 0) +
                 "\" dirty=\"0\"/><a:t>Point " + std::to_string(b + 1) + " of slide " + n +
                 ", a line of ordinary length</a:t></a:r></a:p>";
    bullets += "</p:txBody>";
    w.Add("ppt/slides/slide" + n + ".xml",
          kHead + "<p:sld" + kNs + "><p:cSld><p:spTree>" + kGroup + Placeholder(2, "Title " + n, title, TextBody({"Slide " + n + " of the generated deck"})) +
              Placeholder(3, "Content " + n, body, bullets) + shape + picture +
              "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
    w.Add("ppt/slides/_rels/slide" + n + ".xml.rels",
          Rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                {"rId2", "image", "../media/image" + std::to_string(1 + i % 3) + ".png"},
                {"rId3", "notesSlide", "../notesSlides/notesSlide" + n + ".xml"}}));
    w.Add("ppt/notesSlides/notesSlide" + n + ".xml",
          kHead + "<p:notes" + kNs + "><p:cSld><p:spTree>" + kGroup +
              Placeholder(2, "Notes " + n, "<p:ph type=\"body\" idx=\"1\"/>", TextBody({"Notes of slide " + n + ": what to say here."})) +
              "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:notes>");
    w.Add("ppt/notesSlides/_rels/notesSlide" + n + ".xml.rels",
          Rels({{"rId1", "notesMaster", "../notesMasters/notesMaster1.xml"}, {"rId2", "slide", "../slides/slide" + n + ".xml"}}));
  }
  std::string error;
  if (!w.Write(file, &error)) throw std::runtime_error("cannot write the generated deck: " + error);
}

// ---- the files -------------------------------------------------------------------------------------

fs::path SharedDir() {
  if (const char* env = std::getenv("VL_SHARED_DIR"); env && *env) return env;
  return VL_DEFAULT_SHARED;
}

const fs::path& WorkDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("vl-file-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

struct Deck {
  std::string name;
  fs::path file;
  int slides = 0;  // 0 for the corpus decks
};

const std::vector<Deck>& Decks() {
  static const std::vector<Deck> decks = [] {
    std::vector<Deck> out;
    const fs::path corpus = SharedDir() / "corpus";
    for (const char* name : {"libreoffice/lo74-template__Candy.pptx", "powerpoint/shapecrawler__024_chart.pptx",
                             "libreoffice/lo74-resave__openxml-sdk__O12Typical.pptx", "powerpoint/powertools__PB001-Input1.pptx",
                             "powerpoint/shapecrawler__022.pptx"})
      if (fs::exists(corpus / name)) out.push_back({fs::path(name).stem().string(), corpus / name, 0});
    for (int n : {30, 300, 1000}) {
      const fs::path f = WorkDir() / ("generated" + std::to_string(n) + ".pptx");
      WriteGeneratedDeck(f, n);
      out.push_back({"generated" + std::to_string(n), f, n});
    }
    return out;
  }();
  return decks;
}

/// Seconds per iteration of each measurement, by "measurement/deck", for the closing table.
std::map<std::string, double>& Figures() {
  static std::map<std::string, double> f;
  return f;
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

/// Processor seconds of this process, and of its children that have ended (LibreOffice's). On a
/// machine shared with other work the wall times swell with the load; the processor times less so.
double OwnCpu() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double ChildrenCpu() {
  struct rusage u {};
  ::getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// ---- raw work --------------------------------------------------------------------------------------

struct Entry {
  std::string name, bytes;
};

std::vector<Entry> Unzip(const fs::path& file) {
  std::vector<Entry> out;
  int err = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &err);
  if (!za) return out;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0) continue;
    zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0);
    if (!zf) continue;
    Entry e{st.name, std::string(std::size_t(st.size), '\0')};
    if (st.size) zip_fread(zf, e.bytes.data(), st.size);
    zip_fclose(zf);
    out.push_back(std::move(e));
  }
  zip_close(za);
  return out;
}

bool IsXml(const std::string& name) {
  return name.size() > 4 && (name.compare(name.size() - 4, 4, ".xml") == 0 || name.compare(name.size() - 5, 5, ".rels") == 0);
}

/// Unzips every entry and parses every XML part with pugixml; the number of elements, so that
/// nothing is optimised away.
std::size_t RawParse(const fs::path& file) {
  std::size_t nodes = 0;
  for (const Entry& e : Unzip(file)) {
    if (!IsXml(e.name)) continue;
    pugi::xml_document doc;
    doc.load_buffer(e.bytes.data(), e.bytes.size());
    nodes += std::size_t(doc.first_child() ? 1 : 0);
  }
  return nodes;
}

/// Deflates the entries into a ZIP in memory; its size.
std::size_t RawZip(const std::vector<Entry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* za = src ? zip_open_from_source(src, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (!za) return 0;
  zip_source_keep(src);
  for (const Entry& e : entries) {
    zip_source_t* s = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
    if (zip_file_add(za, e.name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) zip_source_free(s);
  }
  zip_close(za);
  zip_stat_t st;
  std::size_t size = 0;
  if (zip_source_stat(src, &st) == 0) size = std::size_t(st.size);
  zip_source_free(src);
  return size;
}

// ---- peak memory -----------------------------------------------------------------------------------

/// The peak resident set (KiB) of a child process that runs `work` (which execs a program); -1 when
/// it failed.
template <typename F>
long PeakInChild(F work) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) _exit(work() ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

/// LibreOffice's conversion to pptx of `file`, over a private profile made once; the peak resident
/// set of the largest of its processes.
long LibreOfficePeak(const fs::path& file) {
  static const fs::path profile = WorkDir() / "lo-profile";
  const fs::path out = WorkDir() / "lo-out";
  fs::create_directories(out);
  auto run = [&] {
    return PeakInChild([&] {
      ::execlp("soffice", "soffice", "--headless", "--norestore", "--nolockcheck", "--nodefault", "--nologo",
               ("-env:UserInstallation=file://" + profile.string()).c_str(), "--convert-to", "pptx", "--outdir",
               out.c_str(), file.c_str(), static_cast<char*>(nullptr));
      return false;
    });
  };
  static bool warmed = false;
  if (!warmed) {
    run();  // the profile's first start writes it: not a conversion's memory
    warmed = true;
  }
  return run();
}

// ---- the benchmarks --------------------------------------------------------------------------------

void BM_Open(benchmark::State& state, const Deck* deck) {
  PrepareModel();
  double total = 0, cpu = 0;
  for (auto _ : state) {
    const auto t = Clock::now();
    const double c = OwnCpu();
    CPRef<CPDoc> doc = Open(deck->file);
    total += Since(t);
    cpu += OwnCpu() - c;
    if (!doc) {
      state.SkipWithError("the deck does not open");
      return;
    }
    state.PauseTiming();
    doc = {};  // closing is not part of the open
    state.ResumeTiming();
  }
  Figures()["open/" + deck->name] = total / double(state.iterations());
  Figures()["cpu_open/" + deck->name] = cpu / double(state.iterations());
}

void BM_Save(benchmark::State& state, const Deck* deck) {
  PrepareModel();
  CPRef<CPDoc> doc = Open(deck->file);
  if (!doc) {
    state.SkipWithError("the deck does not open");
    return;
  }
  const fs::path out = WorkDir() / ("saved-" + deck->name + ".pptx");
  double total = 0, cpu = 0;
  for (auto _ : state) {
    const auto t = Clock::now();
    const double c = OwnCpu();
    if (!doc->SaveFile(out)) {
      state.SkipWithError("the deck cannot be saved");
      return;
    }
    total += Since(t);
    cpu += OwnCpu() - c;
  }
  Figures()["save/" + deck->name] = total / double(state.iterations());
  Figures()["cpu_save/" + deck->name] = cpu / double(state.iterations());
  state.counters["bytes"] = double(fs::file_size(out));
}

void BM_RawParse(benchmark::State& state, const Deck* deck) {
  double total = 0, cpu = 0;
  for (auto _ : state) {
    const auto t = Clock::now();
    const double c = OwnCpu();
    benchmark::DoNotOptimize(RawParse(deck->file));
    total += Since(t);
    cpu += OwnCpu() - c;
  }
  Figures()["raw_parse/" + deck->name] = total / double(state.iterations());
  Figures()["cpu_raw_parse/" + deck->name] = cpu / double(state.iterations());
}

void BM_RawZip(benchmark::State& state, const Deck* deck) {
  // The parts of our own save of the deck.
  PrepareModel();
  const fs::path out = WorkDir() / ("zipped-" + deck->name + ".pptx");
  {
    CPRef<CPDoc> doc = Open(deck->file);
    if (!doc || !doc->SaveFile(out)) {
      state.SkipWithError("the deck cannot be opened and saved");
      return;
    }
  }
  const std::vector<Entry> entries = Unzip(out);
  double total = 0, cpu = 0;
  for (auto _ : state) {
    const auto t = Clock::now();
    const double c = OwnCpu();
    benchmark::DoNotOptimize(RawZip(entries));
    total += Since(t);
    cpu += OwnCpu() - c;
  }
  Figures()["raw_zip/" + deck->name] = total / double(state.iterations());
  Figures()["cpu_raw_zip/" + deck->name] = cpu / double(state.iterations());
}

void BM_LibreOfficeConvert(benchmark::State& state, const Deck* deck) {
  if (auto why = oracles::LibreOfficeUnavailable()) {
    state.SkipWithError(why->c_str());
    return;
  }
  const fs::path minimal = SharedDir() / "corpus" / "powerpoint" / "python-pptx__minimal.pptx";
  for (auto _ : state) {
    const double c0 = ChildrenCpu();
    const oracles::Timing base = oracles::TimeConversion(minimal, "pptx");
    const double c1 = ChildrenCpu();
    const oracles::Timing t = oracles::TimeConversion(deck->file, "pptx");
    const double c2 = ChildrenCpu();
    if (!t.ok || !base.ok) {
      state.SkipWithError((t.ok ? base.message : t.message).c_str());
      return;
    }
    const double net = std::max(0.0, t.seconds - base.seconds);
    state.SetIterationTime(net);
    state.counters["whole_s"] = t.seconds;
    state.counters["minimal_s"] = base.seconds;
    state.counters["bare_startup_s"] = t.startup;
    Figures()["libreoffice/" + deck->name] = net;
    Figures()["cpu_libreoffice/" + deck->name] = std::max(0.0, (c2 - c1) - (c1 - c0));
    state.counters["net_cpu_s"] = Figures()["cpu_libreoffice/" + deck->name];
  }
}

void BM_PeakMemory(benchmark::State& state, const Deck* deck) {
  PrepareModel();
  for (auto _ : state) {
    const fs::path out = WorkDir() / ("peak-" + deck->name + ".pptx");
    // This program again, as `--open-save FILE OUT`: a fresh process with nothing else in it.
    const long ours = PeakInChild([&] {
      ::execl("/proc/self/exe", "file_roundtrip_bench", "--open-save", deck->file.c_str(), out.c_str(),
              static_cast<char*>(nullptr));
      return false;
    });
    long theirs = -1;
    if (!oracles::LibreOfficeUnavailable()) theirs = LibreOfficePeak(deck->file);
    state.counters["ours_MiB"] = double(ours) / 1024;
    state.counters["libreoffice_MiB"] = double(theirs) / 1024;
    Figures()["peak_ours/" + deck->name] = double(ours) / 1024;
    Figures()["peak_lo/" + deck->name] = double(theirs) / 1024;
  }
}

void Register() {
  for (const Deck& d : Decks()) {
    const Deck* p = &d;
    const bool large = d.slides >= 300;
    auto* open = benchmark::RegisterBenchmark(("Open/" + d.name).c_str(), BM_Open, p)->Unit(benchmark::kMillisecond);
    auto* save = benchmark::RegisterBenchmark(("Save/" + d.name).c_str(), BM_Save, p)->Unit(benchmark::kMillisecond);
    if (large) {
      open->Iterations(d.slides >= 1000 ? 2 : 4);
      save->Iterations(d.slides >= 1000 ? 2 : 4);
    }
    benchmark::RegisterBenchmark(("RawParse/" + d.name).c_str(), BM_RawParse, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RawZip/" + d.name).c_str(), BM_RawZip, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LibreOffice/" + d.name).c_str(), BM_LibreOfficeConvert, p)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("PeakMemory/" + d.name).c_str(), BM_PeakMemory, p)->Iterations(1)->Unit(benchmark::kMillisecond);
  }
}

/// The closing table: each figure against its target.
void Report() {
  auto& f = Figures();
  auto get = [&](const std::string& k) { auto it = f.find(k); return it == f.end() ? -1.0 : it->second; };
  std::printf("\n%-40s %9s %9s %9s %9s %9s %8s %8s %8s %8s\n", "deck", "open ms", "save ms", "LO net ms", "parse ms",
              "zip ms", "ours/LO", "open/raw", "save/raw", "mem/LO");
  for (const Deck& d : Decks()) {
    const double open = get("open/" + d.name), save = get("save/" + d.name), lo = get("libreoffice/" + d.name),
                 parse = get("raw_parse/" + d.name), zip = get("raw_zip/" + d.name), mo = get("peak_ours/" + d.name),
                 ml = get("peak_lo/" + d.name);
    const double target = d.slides >= 300 ? 0.1 : d.slides == 0 ? 0.2 : -1;
    auto ratio = [](double a, double b) { return a >= 0 && b > 0 ? a / b : -1.0; };
    std::printf("%-40s %9.1f %9.1f %9.1f %9.1f %9.1f %8.3f %8.2f %8.2f %8.2f   targets: ours/LO <= %s, open/raw <= 3, save/raw <= 2, mem/LO <= 0.33\n",
                d.name.c_str(), open * 1e3, save * 1e3, lo * 1e3, parse * 1e3, zip * 1e3, ratio(open + save, lo),
                ratio(open, parse), ratio(save, zip), ratio(mo, ml), target < 0 ? "-" : target > 0.15 ? "0.2" : "0.1");
    if (mo > 0) std::printf("%-40s peak resident: ours %.1f MiB, LibreOffice %.1f MiB\n", "", mo, ml);
  }
  std::printf("\nprocessor time (ms; LibreOffice's net of the minimal deck's, all its threads):\n%-40s %9s %9s %9s %9s %9s %8s %8s %8s\n",
              "deck", "open", "save", "LO net", "parse", "zip", "ours/LO", "open/raw", "save/raw");
  for (const Deck& d : Decks()) {
    const double open = get("cpu_open/" + d.name), save = get("cpu_save/" + d.name), lo = get("cpu_libreoffice/" + d.name),
                 parse = get("cpu_raw_parse/" + d.name), zip = get("cpu_raw_zip/" + d.name);
    auto ratio = [](double a, double b) { return a >= 0 && b > 0 ? a / b : -1.0; };
    std::printf("%-40s %9.1f %9.1f %9.1f %9.1f %9.1f %8.3f %8.2f %8.2f\n", d.name.c_str(), open * 1e3, save * 1e3, lo * 1e3,
                parse * 1e3, zip * 1e3, ratio(open + save, lo), ratio(open, parse), ratio(save, zip));
  }
  const double c30 = get("cpu_open/generated30") + get("cpu_save/generated30"),
               c1000 = get("cpu_open/generated1000") + get("cpu_save/generated1000");
  if (c30 > 0 && c1000 > 0)
    std::printf("per slide, processor time (open + save): %.3f ms at 30, %.3f ms at 1000: ratio %.2f (target <= 1.5)\n",
                c30 / 30 * 1e3, c1000 / 1000 * 1e3, (c1000 / 1000) / (c30 / 30));
  const double at30 = get("open/generated30") + get("save/generated30"),
               at1000 = get("open/generated1000") + get("save/generated1000");
  if (at30 > 0 && at1000 > 0)
    std::printf("per slide (open + save): %.3f ms at 30, %.3f ms at 1000: ratio %.2f (target <= 1.5)\n", at30 / 30 * 1e3,
                at1000 / 1000 * 1e3, (at1000 / 1000) / (at30 / 30));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--open-save") {  // the process the peak memory is read of
    PrepareModel();
    CPRef<CPDoc> doc = Open(argv[2]);
    return doc && doc->SaveFile(argv[3]) ? 0 : 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Report();
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
  return 0;
}
