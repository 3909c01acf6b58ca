#pragma once
// Stand-in page items for the tests of the presentation part: they record every call the
// presentation makes on them, make the editor pages through the document's site on import, ask for
// layout parts and write small parts on export, and count themselves so that a test can tell that
// every one of them was deleted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/DocIOSite.h"
#include "document/tests/SlideTestSupport.h"
#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "pptx/Exception.h"
#include "pptx/Pages.h"
#include "pptx/Presentation.h"
#include "text/CPText.h"

namespace pptxtest {

inline int& LiveStandIns() {
  static int n = 0;
  return n;
}
struct CountedStandIn {
  CountedStandIn() { ++LiveStandIns(); }
  ~CountedStandIn() { --LiveStandIns(); }
};

inline std::string Name(const opc::Part* part) { return part ? base::Utf16ToUtf8(part->uri().str()) : "-"; }

inline void WriteText(opc::Part* part, const std::string& xml) {
  if (!part) return;
  auto content = part->content();
  content->set_size(0);
  content->seek(0);
  content->write(xml.data(), xml.size());
}

struct Log {
  std::vector<std::string> calls;
  void Add(std::string s) { calls.push_back(std::move(s)); }
  /// The calls that begin with a prefix, in order.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
};

class StandInFactory;

class StandInLayout : public msoxie::Layout, CountedStandIn {
public:
  StandInLayout(msoxie::Master* m, opc::Part* part) : Layout(m, part) {}
  CPSlide* page = nullptr;
};

class StandInMaster : public msoxie::Master, CountedStandIn {
public:
  StandInMaster(StandInFactory* f, msoxie::Presentation* p, opc::Part* part, std::uint32_t id)
      : Master(p, part, id), f_(f) {}
  StandInMaster(StandInFactory* f, msoxie::Presentation* p, CPSlide* editor, opc::Part* part)
      : Master(p, editor, part), f_(f) {}
  void Load() override;
  void Create() override;
  void Save() override;
  void WritePart() override;
  msoxie::Layout* GetLayout(opc::Part* layoutPart) const override {
    for (auto* l : layouts)
      if (l->GetPart() == layoutPart) return l;
    return nullptr;
  }
  std::vector<StandInLayout*> layouts;
  CPSlide* page = nullptr;

private:
  StandInFactory* f_;
};

class StandInNotesMaster : public msoxie::NotesMaster, CountedStandIn {
public:
  StandInNotesMaster(StandInFactory* f, msoxie::Presentation* p, opc::Part* part) : NotesMaster(p, part), f_(f) {}
  StandInNotesMaster(StandInFactory* f, msoxie::Presentation* p, CPSlide* e, opc::Part* part)
      : NotesMaster(p, e, part), f_(f) {}
  void Load() override;
  void Create() override;
  void Save() override;
  void WritePart() override;

private:
  StandInFactory* f_;
};

class StandInSlide : public msoxie::Slide, CountedStandIn {
public:
  StandInSlide(StandInFactory* f, msoxie::Presentation* p, msoxie::Master* m, msoxie::Layout* l, opc::Part* part)
      : Slide(p, m, l, part), f_(f) {}
  StandInSlide(StandInFactory* f, msoxie::Presentation* p, msoxie::Master* m, CPSlide* e, opc::Part* part)
      : Slide(p, m, e, part), f_(f) {}
  void Load() override;
  void Create() override;
  void Save() override;
  void WritePart() override;
  CPSlide* page = nullptr;

private:
  StandInFactory* f_;
};

class StandInFactory : public msoxie::PageFactory {
public:
  Log log;
  int layoutsPerMaster = 0;                 ///< layout parts each master asks for on export
  std::function<void()> onSlideSave;        ///< runs in every slide's Save (a test makes it throw)
  std::function<void()> onSlideCreate;      ///< runs in every slide's Create

  msoxie::Master* CreateMaster(msoxie::Presentation* p, opc::Part* part, std::uint32_t id) override {
    return new StandInMaster(this, p, part, id);
  }
  msoxie::Master* CreateMaster(msoxie::Presentation* p, CPSlide* editor, opc::Part* part) override {
    return new StandInMaster(this, p, editor, part);
  }
  msoxie::NotesMaster* CreateNotesMaster(msoxie::Presentation* p, opc::Part* part) override {
    return new StandInNotesMaster(this, p, part);
  }
  msoxie::NotesMaster* CreateNotesMaster(msoxie::Presentation* p, CPSlide* e, opc::Part* part) override {
    return new StandInNotesMaster(this, p, e, part);
  }
  msoxie::Slide* CreateSlide(msoxie::Presentation* p, msoxie::Master* m, msoxie::Layout* l, opc::Part* part) override {
    return new StandInSlide(this, p, m, l, part);
  }
  msoxie::Slide* CreateSlide(msoxie::Presentation* p, msoxie::Master* m, CPSlide* e, opc::Part* part) override {
    return new StandInSlide(this, p, m, e, part);
  }
};

inline const char16_t kLayoutRel[] = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout";
inline const char16_t kNotesSlideRel[] = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide";

inline void StandInMaster::Load() {
  f_->log.Add("load master " + Name(GetPart()) + " id=" + std::to_string(id));
  auto& rels = GetPart()->relationships();
  for (std::size_t i = 0; i < rels.count(); ++i) {
    opc::Relationship* r = rels.item(i);
    if (r->type() == opc::URI(kLayoutRel) && r->target_part() && !GetLayout(r->target_part()))
      layouts.push_back(new StandInLayout(this, r->target_part()));
  }
}
inline void StandInMaster::Create() {
  page = GetSite()->CreateMaster(nullptr, 0);
  f_->log.Add("create master " + Name(GetPart()));
  for (auto* l : layouts) l->page = GetSite()->CreateMaster(page, 0);
}
inline void StandInMaster::Save() {
  f_->log.Add("save master " + Name(GetPart()));
  for (int i = 0; i < f_->layoutsPerMaster; ++i) {
    opc::Part* lp = GetPresentation()->CreateLayoutPart(GetPart());
    f_->log.Add("layout part " + Name(lp));
  }
}
inline void StandInMaster::WritePart() {
  f_->log.Add("write master " + Name(GetPart()));
  WriteText(GetPart(), "<p:sldMaster xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>");
}

inline void StandInNotesMaster::Load() { f_->log.Add("load notes " + Name(GetPart())); }
inline void StandInNotesMaster::Create() {
  GetSite()->GetNotesMaster(0);
  f_->log.Add("create notes " + Name(GetPart()));
}
inline void StandInNotesMaster::Save() { f_->log.Add("save notes " + Name(GetPart())); }
inline void StandInNotesMaster::WritePart() { f_->log.Add("write notes " + Name(GetPart())); }

inline void StandInSlide::Load() {
  f_->log.Add("load slide " + Name(GetPart()) + " layout=" + Name(layout ? layout->GetPart() : nullptr) +
              " master=" + Name(master ? master->GetPart() : nullptr));
}
inline void StandInSlide::Create() {
  if (f_->onSlideCreate) f_->onSlideCreate();
  auto* l = static_cast<StandInLayout*>(layout);
  page = GetSite()->CreateSlide(l ? l->page : nullptr, 7);
  f_->log.Add("create slide " + Name(GetPart()));
}
inline void StandInSlide::Save() {
  if (f_->onSlideSave) f_->onSlideSave();
  f_->log.Add("save slide " + Name(GetPart()) + " master=" + Name(master ? master->GetPart() : nullptr));
  // The notes slide is numbered by the slide's p:sldId id less 255, that is its editor id.
  auto* p = GetPresentation();
  p->CreatePart(GetPart(), u"/ppt/notesSlides/notesSlide" + base::Utf8ToUtf16(std::to_string(editorSlide->GetId())) + u".xml",
                u"application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml", kNotesSlideRel);
}
inline void StandInSlide::WritePart() {
  f_->log.Add("write slide " + Name(GetPart()));
  WriteText(GetPart(), "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>");
}

/// A document as the open handler has it: slide kinds registered, nothing in it yet.
struct DocFixture {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  DocIOSite site{doc.get()};
  DocFixture() {
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
  }
  std::vector<CPSlide*> Slides() {
    std::vector<CPSlide*> out;
    CPSlideIterator* it = doc->GetSlideIterator();
    for (; !it->IsDone(); it->Next()) out.push_back(it->Current().get());
    it->Release();
    return out;
  }
  std::vector<CPSlide*> Masters() {
    std::vector<CPSlide*> out;
    CPSlideIterator* it = doc->GetMasterIterator();
    for (; !it->IsDone(); it->Next()) out.push_back(it->Current().get());
    it->Release();
    return out;
  }
};

/// Installs a factory for the runs of one test.
struct UsePages {
  explicit UsePages(msoxie::PageFactory* f) : previous(msoxie::SetPageFactory(f)) {}
  ~UsePages() { msoxie::SetPageFactory(previous); }
  msoxie::PageFactory* previous;
};

inline std::string RunCommand(const std::string& cmd) {
  std::string out;
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    pclose(f);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

/// One entry of a ZIP file, as its bytes; empty when absent.
inline std::string Entry(const std::filesystem::path& zip, const std::string& entry) {
  std::string name;  // unzip reads brackets as a wildcard
  for (char c : entry) name += c == '[' ? std::string("\\[") : std::string(1, c);
  return RunCommand("unzip -p " + Quote(zip.string()) + " " + Quote(name) + " 2>/dev/null");
}

/// xmllint's answer to an XPath over a file ("" when it has none). Names are matched by local name:
/// x("count(/" + L("presentation") + ")").
inline std::string XPath(const std::filesystem::path& file, const std::string& path) {
  return RunCommand("xmllint --xpath " + Quote(path) + " " + Quote(file.string()) + " 2>/dev/null");
}
/// Several string-valued XPath expressions over a file in one xmllint call, in order (their values
/// must not hold '|').
inline std::vector<std::string> XPaths(const std::filesystem::path& file, const std::vector<std::string>& exprs) {
  std::string all = "concat(";
  for (std::size_t i = 0; i < exprs.size(); ++i) all += (i ? ",'|'," : "") + exprs[i];
  if (exprs.size() == 1) all += ",''";
  all += ")";
  std::string text = XPath(file, all);
  std::vector<std::string> out;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < exprs.size(); ++i) {
    std::size_t next = text.find('|', pos);
    out.push_back(text.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
    pos = next == std::string::npos ? text.size() : next + 1;
  }
  return out;
}
inline std::string L(const std::string& name) { return "*[local-name()='" + name + "']"; }

/// Whether an xmllint line is the one schema rule the writer does not keep: the schema wants
/// a:buSzPct as "75%", while PowerPoint and every file of the corpus write "75000", the form written.
inline bool IsBulletPercentForm(const std::string& line) {
  return line.find("buSzPct', attribute 'val': [facet 'pattern']") != std::string::npos;
}

/// xmllint's verdict of a file against a schema: "" when it validates (but for the bullet percent
/// form), else its messages.
inline std::string Validate(const std::filesystem::path& xsd, const std::filesystem::path& file) {
  std::string out = RunCommand("xmllint --noout --schema " + Quote(xsd.string()) + " " + Quote(file.string()) + " 2>&1");
  if (out.find(" validates") != std::string::npos) return std::string();
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.find("validity error") != std::string::npos && !IsBulletPercentForm(line)) return out;
  return out.find("validity error") != std::string::npos ? std::string() : out;
}

/// Whether xmllint's output names an error of `file` other than the bullet percent form.
inline bool HasOtherErrors(const std::string& out, const std::string& file) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(file + ":", 0) == 0 && !IsBulletPercentForm(line)) return true;
  return false;
}

/// The same for many files in one run (the schema is read once): "" when every one validates.
inline std::string ValidateAll(const std::filesystem::path& xsd, const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return "";
  std::string cmd = "xmllint --noout --schema " + Quote(xsd.string());
  for (const auto& f : files) cmd += " " + Quote(f.string());
  std::string out = RunCommand(cmd + " 2>&1");
  std::string failures;
  std::size_t pos = 0;
  while (pos < out.size()) {
    std::size_t nl = out.find('\n', pos);
    if (nl == std::string::npos) nl = out.size();
    std::string line = out.substr(pos, nl - pos);
    const bool good = (line.size() >= 10 && line.substr(line.size() - 10) == " validates") || IsBulletPercentForm(line) ||
                      (line.size() >= 18 && line.substr(line.size() - 18) == " fails to validate" &&
                       out.find(line.substr(0, line.size() - 18) + ":") != std::string::npos &&
                       !HasOtherErrors(out, line.substr(0, line.size() - 18)));
    if (!good) failures += line + "\n";
    pos = nl + 1;
  }
  return failures;
}

inline std::filesystem::path WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace pptxtest
