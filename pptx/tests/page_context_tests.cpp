// The page context services: placeholder kinds by page class, placeholder linking and the
// attributes a placeholder takes, the layout applicator and the VML drawing part names.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include "pptx/PageContext.h"
#include "pptx/PageTypes.h"

#include <set>
#include <string>
#include <vector>

namespace {

using msoxie::PageClass;

// The same file type leads to different editor kinds depending on the page: type 2 is 14 on a
// slide, 12 on a notes slide, 6 on a notes master and 2 on a layout. An empty kind means that the
// page class has none for that type.
TEST(PageContext, PlaceholderKindsByPageClass) {
  struct Row {
    PageClass page;
    std::int32_t type;
    std::optional<std::int32_t> kind;
  };
  const Row rows[] = {
      {PageClass::kSlide, 1, 13},        {PageClass::kSlide, 2, 14},        {PageClass::kSlide, 3, 15},
      {PageClass::kSlide, 4, 16},        {PageClass::kSlide, 9, 19},        {PageClass::kSlide, 14, 24},
      {PageClass::kSlide, 5, {}},        {PageClass::kSlide, 15, {}},       {PageClass::kSlide, 16, {}},
      {PageClass::kMaster, 1, 1},        {PageClass::kMaster, 4, 4},        {PageClass::kMaster, 5, 7},
      {PageClass::kMaster, 7, 9},        {PageClass::kMaster, 8, {}},       {PageClass::kMaster, 9, {}},
      {PageClass::kNotesSlide, 2, 12},   {PageClass::kNotesSlide, 15, 11},  {PageClass::kNotesSlide, 1, {}},
      {PageClass::kNotesMaster, 15, 5},  {PageClass::kNotesMaster, 2, 6},   {PageClass::kNotesMaster, 5, 7},
      {PageClass::kNotesMaster, 6, 8},   {PageClass::kNotesMaster, 7, 9},   {PageClass::kNotesMaster, 1, {}},
      // Layouts take the master kinds (hdr as the header), the content types as the body.
      {PageClass::kLayout, 1, 1},        {PageClass::kLayout, 2, 2},        {PageClass::kLayout, 3, 3},
      {PageClass::kLayout, 6, 8},        {PageClass::kLayout, 7, 9},        {PageClass::kLayout, 8, 10},
      {PageClass::kLayout, 9, 2},        {PageClass::kLayout, 16, 2},       {PageClass::kLayout, 99, {}},
  };
  for (const Row& r : rows) {
    // Page class and type in one number for the failure message: the last two digits are the type,
    // which is at most 99 in this table.
    SCOPED_TRACE(static_cast<int>(r.page) * 100 + r.type);
    EXPECT_EQ(msoxie::MapPlaceholderKind(r.page, r.type), r.kind);
  }
}

TEST(PageContext, MasterFallbackTable) {
  // A centred title falls back to the master's title. The second loop's types, 1 and 2 among them,
  // have no other type to fall back to.
  EXPECT_EQ(msoxie::FallbackPlaceholderType(3), 1);
  for (std::int32_t t : {4, 9, 10, 11, 12, 13, 14, 15, 16}) EXPECT_EQ(msoxie::FallbackPlaceholderType(t), 2) << t;
  for (std::int32_t t : {1, 2, 5, 6, 7, 8}) EXPECT_EQ(msoxie::FallbackPlaceholderType(t), std::nullopt) << t;
}

}  // namespace

// ---- on pages of a run ----

#include "document/CPDoc.h"
#include "platform/opc/Package.h"
#include "pptx/Pages.h"
#include "pptx/Presentation.h"
#include "pptx/Task.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace msoxie;

/// A shape made only for these tests: its own attributes are a fill colour when it has one.
class TestShape : public AShape {
public:
  TestShape(PartRoot* root, AShapeContext* context, std::optional<std::int32_t> color = {}) : AShape(root, context), color(color) {}
  // Sets nothing when there is no colour, so a value inherited from a linked placeholder stays.
  // The tests tell inherited from own attributes by this.
  void ApplyOwnAttributes(dgxio::AttrSet& set) override {
    if (color) set.Set(dgxio::pid::kFillColor, *color);
  }
  std::optional<std::int32_t> color;
};

// Gives each test a package, a run and a presentation, onto which the test builds its own masters,
// layouts and slides by hand instead of reading them from a file. pkg has to be declared before
// presPart, which is created from it.
struct RunPages : ::testing::Test, pptxtest::DocFixture {
  vlo::smart_pointer<opc::Package> pkg = opc::zip_package(vltest::TempDir("ctx") / "x.pptx", opc::OpenMode::create);
  opc::Part* presPart = pkg->create_part(u"/ppt/presentation.xml", u"application/xml");
  vlo::FINAL_ref_count<Task>* task = nullptr;
  Presentation* presentation = nullptr;
  void SetUp() override {
    // Comes before the run is set up; the tests take Masters().front() and Slides().front()
    // without creating an editor page themselves.
    doc->OnNewDocument();
    task = new vlo::FINAL_ref_count<Task>(&site, pkg);
    // This reference is the fixture's own and is given back in TearDown.
    task->AddRef();
    presentation = new Presentation(task->GetRootItem(), presPart);
  }
  void TearDown() override {
    // Still null if SetUp ended before the run was made.
    if (task) task->Release();
  }
  opc::Part* NewPart(const std::u16string& name) { return pkg->create_part(name, u"application/xml"); }
  // A null object or a missing property set gives no value, so the comparison in the test fails
  // instead of the test crashing.
  static std::optional<std::int32_t> Prop(CPSlideObject* o, std::int32_t id) {
    IAttributeSet* set = o ? o->GetProperties() : nullptr;
    if (!set) return std::nullopt;
    dgxio::AttrSet holder(set);
    return holder.Find(id, false);
  }
  // Makes a placeholder and registers it with its page, where later searches can find it. It does
  // not link it: a test calls LinkPlaceholder when the placeholders it may inherit from are in
  // place. An empty type or idx stands for an attribute absent from the file.
  TestShape* Placeholder(BaseSlide* page, std::optional<std::int32_t> type, std::optional<std::uint32_t> idx,
                         std::optional<std::int32_t> color = {}) {
    auto* s = new TestShape(page, page, color);
    PlaceholderInfo* info = s->EnsurePlaceholder();
    info->type = type;
    info->index = idx;
    page->RegisterPlaceholder(s);
    return s;
  }
};

TEST_F(RunPages, PlaceholdersLinkByIndexThenTypeThenTheMastersFallback) {
  auto* master = new Master(presentation, NewPart(u"/m.xml"), 0x80000001u);
  auto* layout = new Layout(master, NewPart(u"/l.xml"));
  auto* slide = new Slide(presentation, master, layout, NewPart(u"/s.xml"));
  TestShape* masterTitle = Placeholder(master, 1, {});
  TestShape* masterBody = Placeholder(master, 2, {});
  // The only placeholder of the layout when the slide's two are linked: an object type with idx 1.
  TestShape* layoutObj = Placeholder(layout, 9, 1u);

  // idx 1 links to the layout's idx 1 whatever its type.
  TestShape* s1 = Placeholder(slide, 2, 1u);
  slide->LinkPlaceholder(s1);
  // Compares the addresses of the placeholder infos, so it has to be that very placeholder and not
  // just one like it.
  EXPECT_EQ(s1->GetPlaceholder()->inherited, layoutObj->GetPlaceholder());
  // Without an idx, a body finds no layout body and takes the master's.
  TestShape* s2 = Placeholder(slide, {}, {});
  slide->LinkPlaceholder(s2);
  EXPECT_EQ(s2->GetPlaceholder()->inherited, masterBody->GetPlaceholder());
  // Linking also fills in the missing type: a placeholder with neither type nor idx is a body,
  // type 2.
  EXPECT_EQ(s2->GetPlaceholder()->type, 2);
  // The master's fallback: subTitle to body, ctrTitle to title, dt unlinked.
  TestShape* sub = Placeholder(layout, 4, {});
  layout->LinkPlaceholder(sub);
  EXPECT_EQ(sub->GetPlaceholder()->inherited, masterBody->GetPlaceholder());
  // Type 3 is not on the master; its fallback is type 1, which is.
  TestShape* ctr = Placeholder(layout, 3, {});
  layout->LinkPlaceholder(ctr);
  EXPECT_EQ(ctr->GetPlaceholder()->inherited, masterTitle->GetPlaceholder());
  TestShape* dt = Placeholder(layout, 5, {});
  layout->LinkPlaceholder(dt);
  EXPECT_EQ(dt->GetPlaceholder()->inherited, nullptr);
}

TEST_F(RunPages, ApplyPlaceholderByPageClass) {
  CPSlide* editorMaster = Masters().front();
  CPSlide* editorSlide = Slides().front();
  auto* master = new Master(presentation, NewPart(u"/m.xml"), 0x80000001u);
  auto* layout = new Layout(master, NewPart(u"/l.xml"));
  auto* slide = new Slide(presentation, master, layout, NewPart(u"/s.xml"));

  // A master shape without fill and line of its own ends with neither.
  auto* plain = new TestShape(master, master);
  // Read makes the editor object on the editor page given to the builder; until then
  // GetEditorObject has nothing to test.
  plain->Read(new ShapeBuilder(master, editorMaster));
  ASSERT_NE(plain->GetEditorObject(), nullptr);
  EXPECT_EQ(Prop(plain->GetEditorObject(), dgxio::pid::kFilled), 0);
  EXPECT_EQ(Prop(plain->GetEditorObject(), dgxio::pid::kLine), 0);
  // A master title becomes kind 1.
  TestShape* masterTitle = Placeholder(master, 1, {}, 0x111111);
  masterTitle->Read(new ShapeBuilder(master, editorMaster));
  ASSERT_NE(masterTitle->GetEditorObject(), nullptr);
  EXPECT_EQ(masterTitle->GetEditorObject()->GetPlaceholderType(), 1);

  // A slide title (kind 13) takes its layout's attributes, then its own.
  TestShape* layoutTitle = Placeholder(layout, 1, {}, 0x222222);
  // Linking comes before the slide's title is read, because reading follows the link to collect
  // inherited attributes. The layout's title itself is never read here and still passes its colour
  // on.
  layout->LinkPlaceholder(layoutTitle);
  TestShape* title = Placeholder(slide, 1, {});
  slide->LinkPlaceholder(title);
  title->Read(new ShapeBuilder(slide, editorSlide));
  ASSERT_NE(title->GetEditorObject(), nullptr);
  EXPECT_EQ(title->GetEditorObject()->GetPlaceholderType(), 13);
  EXPECT_EQ(Prop(title->GetEditorObject(), dgxio::pid::kFillColor), 0x222222);
  // A second title with its own colour and the same link: 0x333333 has to win over the layout's
  // 0x222222, which shows that own attributes are applied last.
  TestShape* own = Placeholder(slide, 1, {}, 0x333333);
  slide->LinkPlaceholder(own);
  own->Read(new ShapeBuilder(slide, editorSlide));
  EXPECT_EQ(Prop(own->GetEditorObject(), dgxio::pid::kFillColor), 0x333333);
  // sldImg and pic give a slide placeholder no kind.
  TestShape* pic = Placeholder(slide, 16, {});
  pic->Read(new ShapeBuilder(slide, editorSlide));
  // Zero is the editor's value for an object that is no placeholder.
  EXPECT_EQ(pic->GetEditorObject()->GetPlaceholderType(), 0);
}

TEST_F(RunPages, LayoutApplicatorPassesOnlyDecoration) {
  CPSlide* editorSlide = Slides().front();
  auto* master = new Master(presentation, NewPart(u"/m.xml"), 0x80000001u);
  auto* layout = new Layout(master, NewPart(u"/l.xml"));
  layout->Load();  // an empty part: two empty shape trees
  ASSERT_NE(layout->applicatorTree, nullptr);
  // Two plain shapes with a placeholder between them, so the count below shows both that the
  // placeholder is passed over and that the walk goes on after it.
  layout->applicatorTree->children = {new TestShape(layout, layout), Placeholder(layout, 1, {}),
                                      new TestShape(layout, layout)};
  auto* slide = new Slide(presentation, master, editorSlide, NewPart(u"/s.xml"));
  const std::size_t before = editorSlide->ObjectCount();
  layout->ApplyShapesToSlide(slide);
  // Compared with the count before, as the editor's slide may already have objects of its own.
  EXPECT_EQ(editorSlide->ObjectCount(), before + 2);
}

TEST_F(RunPages, DrawingPartNamesAndTheirClash) {
  CPSlide* editorSlide = Slides().front();
  CPSlide* editorMaster = Masters().front();
  auto* master = new Master(presentation, editorMaster, NewPart(u"/m.xml"));
  auto* slide = new Slide(presentation, master, editorSlide, NewPart(u"/s.xml"));
  // Slides use their id plus 255, so an id of 1 gives vmlDrawing256.vml. Masters drop the top bit
  // of theirs: 0x80000001 gives 1.
  const std::uint32_t slideNumber = static_cast<std::uint32_t>(editorSlide->GetId()) + 255;
  const std::uint32_t masterNumber = static_cast<std::uint32_t>(editorMaster->GetId()) & 0x7FFFFFFF;
  // A missing part shows as "-" in the failure message.
  auto name = [](opc::Part* p) { return p ? std::string(p->uri().str().begin(), p->uri().str().end()) : std::string("-"); };
  EXPECT_EQ(name(slide->CreateDrawingPart()), "/ppt/drawings/vmlDrawing" + std::to_string(slideNumber) + ".vml");
  EXPECT_EQ(name(master->CreateDrawingPart()), "/ppt/drawings/vmlDrawing" + std::to_string(masterNumber) + ".vml");
  // A page whose number is taken moves on to the next free one.
  auto* other = new Slide(presentation, master, editorSlide, NewPart(u"/s2.xml"));
  // Built on the same editor slide, so it asks for the same number and has to take the one after
  // it.
  EXPECT_EQ(name(other->CreateDrawingPart()), "/ppt/drawings/vmlDrawing" + std::to_string(slideNumber + 1) + ".vml");
  EXPECT_EQ(slide->GetPart()->relationships().count(), 1u);
  EXPECT_EQ(msoxie::ConvertPlaceholderTypeFromEditor(26), std::nullopt);
}

// The counter belongs to the page: the layout starts at 1 although its master has already given
// out two.
TEST_F(RunPages, ShapeIdsStartAtOneOnEveryPage) {
  auto* master = new Master(presentation, NewPart(u"/m.xml"), 0x80000001u);
  auto* layout = new Layout(master, NewPart(u"/l.xml"));
  EXPECT_EQ(master->NextShapeId(), 1u);
  EXPECT_EQ(master->NextShapeId(), 2u);
  EXPECT_EQ(layout->NextShapeId(), 1u);
}

}  // namespace

namespace {

// A part that does not exist reads as empty text, which the checks on the content then report.
std::string Text(opc::Part* part) {
  if (!part) return "";
  auto d = part->content()->data();
  return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

// The ids as text, in the order written and with repeats kept. The search string is 16 characters
// long, so the position moves to the first digit, and the value runs to the next quote.
std::vector<std::string> LayoutIds(const std::string& xml) {
  std::vector<std::string> out;
  for (std::size_t pos = 0; (pos = xml.find("sldLayoutId id=\"", pos)) != std::string::npos;) {
    pos += 16;
    out.push_back(xml.substr(pos, xml.find('"', pos) - pos));
  }
  return out;
}

TEST_F(RunPages, LayoutIdsAreUniqueAcrossMasters) {
  doc->CreateDefaultMaster();
  const auto editorMasters = Masters();
  std::vector<Master*> masters;
  for (CPSlide* m : editorMasters) {
    // A page that has a master of its own is not a slide master and gets no part here.
    if (m->GetMaster()) continue;
    // One digit after the m is enough for up to ten masters; here they are m0.xml and m1.xml.
    const std::u16string name = u"/ppt/slideMasters/m" + std::u16string(1, static_cast<char16_t>(u'0' + masters.size())) + u".xml";
    masters.push_back(new Master(presentation, m, NewPart(name)));
    presentation->masters.emplace_back(masters.back()->GetPart(), masters.back());
  }
  ASSERT_EQ(masters.size(), 2u);
  // Consecutive master ids: the first master's id + 1 is the second master's.
  EXPECT_EQ(masters[1]->GetId(), masters[0]->GetId() + 1);
  // Starts with the master ids, because masters and layouts share one range of numbers. With
  // consecutive masters, simply counting up from the first would give its first layout the second
  // master's id.
  std::set<std::string> ids = {std::to_string(masters[0]->GetId()), std::to_string(masters[1]->GetId())};
  std::size_t layouts = 0;
  for (Master* m : masters) {
    for (std::int32_t number : {2, 3, 26}) m->GetLayoutForNumber(number);
    EXPECT_EQ(m->GetLayoutForNumber(3), m->GetLayoutForNumber(3));  // made once
    // Comes after the layouts are requested, so that the written list contains all of them.
    m->WritePart();
    for (const std::string& id : LayoutIds(Text(m->GetPart()))) {
      ids.insert(id);
      ++layouts;
      EXPECT_GE(std::stoull(id), 0x80000000ull) << id;
    }
  }
  // Two masters with three layouts each make 6; with the two master ids, 8 different ids. A single
  // clash would leave 7 in the set.
  EXPECT_EQ(layouts, 6u);
  EXPECT_EQ(ids.size(), 8u);
  // Layout parts are numbered once across the package; a title-and-table layout (26) has no type.
  const std::string six = Text(pkg->part(u"/ppt/slideLayouts/slideLayout6.xml"));
  EXPECT_FALSE(six.empty());
  const std::size_t rootAt = six.find("<p:sldLayout");
  // Only the root's start tag is searched, since placeholders further down in the part have type
  // attributes of their own.
  const std::string layoutRoot = six.substr(rootAt, six.find('>', rootAt) - rootAt);
  EXPECT_EQ(layoutRoot.find(" type="), std::string::npos) << six;
  EXPECT_NE(Text(pkg->part(u"/ppt/slideLayouts/slideLayout1.xml")).find("type=\"title\""), std::string::npos);
}

}  // namespace
