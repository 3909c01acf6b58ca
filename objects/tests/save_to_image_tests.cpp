// Slides rendered to images: sizing, the whole slide into the whole image, numbered exports and their
// failures, the framed picture, the document's first-slide picture, and the 13 formats read back by
// ImageMagick. Slides are built in the model: coloured boxes, a picture and a text box.
#include <gtest/gtest.h>

#include <algorithm>

#include <QImage>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/tests/SlideTestSupport.h"
#include "objects/CPSaveToImageManager.h"
#include "objects/CPSlideObject.h"
#include "platform/base/Paths.h"
#include "platform/drawing/ImageHeaders.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/OffscreenImage.h"
#include "platform/gfx/Picture.h"
#include "platform/imaging/Imaging.h"
#include "text/CPText.h"

namespace fs = std::filesystem;

namespace {

using gfx::COLORREF;
using gfx::RGB;

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 160, 0),
                   kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// Both overloads go through a path, so names and folders are converted alike. A bare character
// pointer would fit either one, so callers must wrap it in std::string first.
std::u16string U(const std::string& s) { return base::PathToText(fs::path(s)); }
std::u16string U(const fs::path& p) { return base::PathToText(p); }

// The process id keeps test runs side by side out of each other's folders, and leftovers under the
// same name are removed first. Each test deletes its folder at its end, so an ASSERT that returns
// early leaves it behind.
fs::path TempFolder(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("vl_slideimages_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Sorted because a directory is listed in no fixed order. Subfolders are listed as well, which the
// counts in the batch tests include.
std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Converts channel by channel, so nothing depends on how the two colour types pack their bytes.
COLORREF Pixel(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

// The tolerance holds for each channel alone, not for their sum; 0 asks for the exact colour.
bool Near(COLORREF a, COLORREF b, int tolerance) {
  auto close = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
  return close(gfx::GetRValue(a), gfx::GetRValue(b)) && close(gfx::GetGValue(a), gfx::GetGValue(b)) &&
         close(gfx::GetBValue(a), gfx::GetBValue(b));
}

// Error output and exit status are dropped, so a command that is missing or fails shows only as
// empty text. Callers quote their paths themselves.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

struct Slides : ::testing::Test {
  // Declared before the document, so it outlives the document and everything the document still
  // holds.
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPMasterSlide* master = nullptr;

  Slides() {
    drawing::paint::RegisterClasses();
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    master = dynamic_cast<CPMasterSlide*>(doc->CreateDefaultMaster());
    // With a white master, each pixel that no shape covers reads exactly white, which the corner
    // and ink checks build on.
    master->SetBackground(Solid(kWhite));
  }

  // Sets the same three properties that AddShape() uses for a fill: 443, 384 and the colour in
  // 385.
  static IAttributeSet* Solid(COLORREF c) {
    IAttributeSet* set = nullptr;
    com::CreateInstance(drawing::CLSID_AttributeSet, &set);
    set->SetValue(443, 1);
    set->SetValue(384, 0);
    set->SetValue(385, static_cast<std::int32_t>(c));
    return set;
  }

  // Index -1 appends, so slides are numbered in the order of the calls. The raw pointer is taken
  // before the move and borrowed from the document.
  CPNormalSlide* AddSlide() {
    CPRef<CPSlide> s = doc->CreateNormalSlide(6);
    auto* raw = dynamic_cast<CPNormalSlide*>(s.get());
    doc->InsertSlide(std::move(s), -1);
    return raw;
  }

  /// A filled shape without a line.
  CPSlideObject* AddShape(CPSlide* slide, std::int32_t type, const CPRectF& r, COLORREF fill) {
    // The scope lasts to the end of the function, so creating, colouring and appending belong to
    // one change.
    auto change = slide->GetDocument()->ChangeScope();
    CPRef<CPSlideObject> o;
    slide->CreateObjectWithBounds(o, type, &r, 0);
    if (!o) return nullptr;
    ComRef<IAttributeSet> a;
    o->ClientDrawing()->GetAttributes(a.Receive());
    a->SetValue(443, 1);
    a->SetValue(384, 0);
    a->SetValue(385, static_cast<std::int32_t>(fill));
    // With no line, the fill reaches the edge of the box, so even a corner pixel of the image can
    // be compared with the exact fill colour.
    a->SetValue(508, 0);
    // The move hands the object to the slide; callers get a borrowed pointer that is good while
    // the slide keeps the object.
    CPSlideObject* raw = o.get();
    slide->AppendObject(std::move(o));
    return raw;
  }

  /// A text box holding `text`.
  CPSlideObject* AddText(CPSlide* slide, const CPRectF& r, std::u16string_view text) {
    CPRef<CPSlideObject> o;
    {
      // This scope closes before the text is set, and a second one opens for appending, so
      // SetText() runs outside both.
      auto change = slide->GetDocument()->ChangeScope();
      slide->CreateObjectWithBounds(o, 202, &r, 0);
    }
    if (!o) return nullptr;
    // A body of another class leaves the box empty without an error here; the tests notice it by
    // finding no dark pixels.
    if (auto* body = dynamic_cast<CPText*>(o->GetText())) body->SetText(text);
    CPSlideObject* raw = o.get();
    auto change = slide->GetDocument()->ChangeScope();
    slide->AppendObject(std::move(o));
    return raw;
  }

  /// A picture frame showing a 4 x 4 PNG of one colour.
  CPSlideObject* AddPicture(CPSlide* slide, const CPRectF& r, COLORREF c, const fs::path& dir) {
    // 4 x 4 pixels of three bytes each, 48 bytes in all.
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 16; ++i) rgb.insert(rgb.end(), {static_cast<std::uint8_t>(gfx::GetRValue(c)), static_cast<std::uint8_t>(gfx::GetGValue(c)),
                                    static_cast<std::uint8_t>(gfx::GetBValue(c))});
    const auto png = drawing::EncodePng(4, 4, rgb);
    const fs::path file = dir / "picture.png";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before AddPictureFile() reads it. The name is the same on each call, so a later picture in
    // the same folder overwrites the earlier file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A negative id means that the picture was not taken into the document.
    const std::int32_t id = doc->AddPictureFile(file);
    if (id < 0) return nullptr;
    auto change = doc->ChangeScope();
    CPRef<CPSlideObject> o;
    slide->CreateObjectWithBounds(o, 75, &r, 0);
    if (!o) return nullptr;
    ComRef<IAttributeSet> a;
    o->ClientDrawing()->GetAttributes(a.Receive());
    a->SetValue(260, id);
    a->SetValue(508, 0);
    CPSlideObject* raw = o.get();
    slide->AppendObject(std::move(o));
    return raw;
  }

  /// Three slides told apart by the colour of a box in their middle.
  std::vector<CPNormalSlide*> ThreeSlides() {
    std::vector<CPNormalSlide*> out;
    // The box runs from 260 to 460 and from 170 to 370, so its centre is 360, 270, the middle of a
    // 720 x 540 slide and the very point that Middle() samples at any image size.
    for (COLORREF c : {kRed, kGreen, kBlue}) {
      out.push_back(AddSlide());
      AddShape(out.back(), 1, CPRectF(260, 170, 460, 370), c);
    }
    return out;
  }

  // A file that is missing or cannot be decoded gives CLR_INVALID instead of a pixel.
  static COLORREF Middle(const fs::path& file) {
    QImage image(QString::fromStdString(file.string()));
    return image.isNull() ? gfx::CLR_INVALID : Pixel(image, image.width() / 2, image.height() / 2);
  }
};

// Makes an independent copy that later renders into the same manager do not change.
QImage ImageOf(const gfx::OffscreenImage& image) {
  QImage out(image.GetWidth(), image.GetHeight(), QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const COLORREF c = image.GetPixel(x, y);
      out.setPixel(x, y, qRgb(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c)));
    }
  return out;
}

}  // namespace

TEST_F(Slides, FailedSizingAnswersFalseEverywhereAndWritesNothing) {
  CPNormalSlide* slide = AddSlide();
  const fs::path dir = TempFolder("sizing");
  struct Size {
    std::int32_t w, h;
    bool usable;
  };
  // Each side may be 1 to 16384 pixels, with both ends covered. INT_MIN with INT_MAX checks that
  // extreme values are turned down like any other size out of range.
  for (const Size s : {Size{0, 10, false}, Size{10, 0, false}, Size{-1, 5, false}, Size{16385, 5, false},
                       Size{5, 16385, false}, Size{INT_MIN, INT_MAX, false}, Size{1, 1, true}, Size{16384, 1, true}}) {
    CPSaveToImageManager m(s.w, s.h);
    EXPECT_EQ(m.IsUsable(), s.usable) << s.w << " x " << s.h;
    EXPECT_EQ(m.RenderSlide(slide), s.usable) << s.w << " x " << s.h;
    // The remaining checks expect refusals; with a usable size the same calls would write files
    // into the folder.
    if (s.usable) continue;
    EXPECT_EQ(m.DeviceRect().Width(), 0);
    EXPECT_FALSE(m.SaveSlideToFile(slide, U(dir / "one.png")));
    // Starts out null and has to stay so: a refused call must not hand out a picture.
    std::unique_ptr<gfx::Picture> untouched;
    EXPECT_FALSE(m.GetSlideMetafile(slide, &untouched));
    EXPECT_EQ(untouched, nullptr);
    EXPECT_FALSE(m.SaveAllSlides(doc.get(), U(dir.string() + "/"), u"Slide", u".png"));
    EXPECT_FALSE(m.SaveSlidesByNumber(doc.get(), U(dir.string() + "/"), u"Slide", u".png", {1}));
  }
  // Looked at once after the whole table, so a file left by any of the refused sizes would show
  // here.
  EXPECT_TRUE(FilesIn(dir).empty());
  fs::remove_all(dir);
}

TEST_F(Slides, HostOfThePaintingIsTheManagerWithTheShowsKind) {
  CPSaveToImageManager m(64, 48);
  // With the show's kind, placeholders draw no prompt, since they do so for the editing view only;
  // "Click to add title" therefore stays out of the images.
  EXPECT_EQ(m.GetTargetKind(), draw_target::kShow);
  EXPECT_EQ(m.GetCoordsMapping(), nullptr);
  EXPECT_NE(m.GetTextDraw(), nullptr);
  EXPECT_FALSE(m.RenderSlide(nullptr));
  // Off the user-interface thread nothing is drawn (drawing may synchronise the slide).
  CPNormalSlide* slide = AddSlide();
  // Starts as true so that only an actual refusal passes. The join() orders the thread's write
  // before the read below.
  bool elsewhere = true;
  std::thread([&] { elsewhere = m.RenderSlide(slide); }).join();
  EXPECT_FALSE(elsewhere);
  // The refusal on the other thread leaves the manager fit for use on this one.
  EXPECT_TRUE(m.RenderSlide(slide));
}

TEST_F(Slides, TheWholeSlideFillsTheWholeImageWhateverTheAspect) {
  // A 4:3 slide into a 2:1 image: shapes in the slide's corners touch the image's corners.
  CPNormalSlide* slide = AddSlide();
  AddShape(slide, 1, CPRectF(0, 0, 36, 36), kRed);
  AddShape(slide, 1, CPRectF(684, 504, 720, 540), kBlue);
  AddShape(slide, 1, CPRectF(684, 0, 720, 36), kGreen);
  // The two directions scale differently: 1000 / 720 is about 1.39 across and 500 / 540 about 0.93
  // down. If the aspect were kept, there would be bars and the right-hand corners would miss their
  // colours.
  CPSaveToImageManager m(1000, 500);
  ASSERT_TRUE(m.RenderSlide(slide));
  const gfx::OffscreenImage& image = *m.Image();
  EXPECT_TRUE(Near(image.GetPixel(0, 0), kRed, 0));
  EXPECT_TRUE(Near(image.GetPixel(999, 499), kBlue, 0));
  EXPECT_TRUE(Near(image.GetPixel(999, 0), kGreen, 0));
  // The one corner without a shape shows the master's background.
  EXPECT_TRUE(Near(image.GetPixel(0, 499), kWhite, 0));
  // 36 points of 720 are 50 of 1000 pixels across, and 36 of 540 are 33 of 500 down.
  EXPECT_TRUE(Near(image.GetPixel(48, 31), kRed, 0));
  // Just past the red box, which ends at x = 50; the next check does the same downwards, where the
  // box ends at about y = 33.
  EXPECT_TRUE(Near(image.GetPixel(52, 10), kWhite, 0));
  EXPECT_TRUE(Near(image.GetPixel(10, 35), kWhite, 0));
}

TEST_F(Slides, PicturesAndTextAreDrawn) {
  const fs::path dir = TempFolder("content");
  CPNormalSlide* slide = AddSlide();
  ASSERT_NE(AddPicture(slide, CPRectF(0, 0, 360, 270), kGreen, dir), nullptr);
  ASSERT_NE(AddText(slide, CPRectF(360, 270, 720, 540), u"Quarterly results"), nullptr);
  // One pixel per point, so slide coordinates serve directly as pixel positions.
  CPSaveToImageManager m(720, 540);
  ASSERT_TRUE(m.RenderSlide(slide));
  // The centre of the picture's 360 x 270 frame; a small difference per channel is allowed because
  // the 4 x 4 picture is stretched over it.
  EXPECT_TRUE(Near(m.Image()->GetPixel(180, 135), kGreen, 8));
  // Counts dark pixels, with red below 128, in the quarter of the slide that holds the text box.
  // The background is white, so only text can add to the count.
  int ink = 0;
  for (int y = 270; y < 540; ++y)
    for (int x = 360; x < 720; ++x) ink += gfx::GetRValue(m.Image()->GetPixel(x, y)) < 128;
  EXPECT_GT(ink, 40) << "no text drawn";
  fs::remove_all(dir);
}

TEST_F(Slides, TheTextOfATurnedBoxTurnsWithIt) {
  CPNormalSlide* slide = AddSlide();
  // A wide box across the middle, turned a quarter: its line of text runs down the slide.
  CPSlideObject* box = AddText(slide, CPRectF(210, 250, 510, 290), u"Results");
  ASSERT_NE(box, nullptr);
  box->SetClientRotation(90);
  CPSaveToImageManager m(720, 540);
  ASSERT_TRUE(m.RenderSlide(slide));
  // The limits start inside out, so the first dark pixel sets all four; right still being -1
  // afterwards means that no ink was found.
  int left = 720, right = -1, top = 540, bottom = -1;
  for (int y = 0; y < 540; ++y)
    for (int x = 0; x < 720; ++x)
      if (gfx::GetRValue(m.Image()->GetPixel(x, y)) < 128) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "no text drawn";
  // Unturned, the word would be wider than high. Asking for more than twice as much height as
  // width rules out a box that turned while its text did not.
  EXPECT_GT(bottom - top, 2 * (right - left)) << "the ink runs down, not across";
  // Turned about the box's centre: the ink stays near the box's turned frame (x 340-380, y 120-420;
  // the default 44-point line is taller than the box).
  EXPECT_GE(left, 300);
  EXPECT_LE(right, 420);
  EXPECT_GE(top, 110);
  EXPECT_LE(bottom, 430);
}

TEST_F(Slides, AllSlidesAreWrittenUnderTheirNumbers) {
  ThreeSlides();
  const fs::path dir = TempFolder("all");
  CPSaveToImageManager m(200, 150);
  std::vector<std::u16string> failed;
  // The file name is folder, prefix, number and extension joined as they are, so the folder has to
  // end with its separator.
  EXPECT_TRUE(m.SaveAllSlides(doc.get(), U(dir.string() + "/"), u"Slide", u".png", &failed));
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"Slide1.png", "Slide2.png", "Slide3.png"}));
  // The colour of the box shows that each file holds the slide of its number, not merely that
  // three files exist.
  EXPECT_TRUE(Near(Middle(dir / "Slide1.png"), kRed, 0));
  EXPECT_TRUE(Near(Middle(dir / "Slide2.png"), kGreen, 0));
  EXPECT_TRUE(Near(Middle(dir / "Slide3.png"), kBlue, 0));
  fs::remove_all(dir);
}

TEST_F(Slides, SlidesByNumberKeepTheListsOrderAndTheirOwnNumbers) {
  ThreeSlides();
  const fs::path dir = TempFolder("numbers");
  CPSaveToImageManager m(200, 150);
  // The document has slides 1 to 3. The numbers 0, 4, -2, INT_MIN and INT_MAX are passed over and
  // do not count as failures, so the call still answers true.
  EXPECT_TRUE(m.SaveSlidesByNumber(doc.get(), U(dir.string() + "/"), u"Slide", u".png", {3, 1, 0, 4, -2, INT_MIN, INT_MAX}));
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"Slide1.png", "Slide3.png"}));
  EXPECT_TRUE(Near(Middle(dir / "Slide3.png"), kBlue, 0));
  EXPECT_TRUE(Near(Middle(dir / "Slide1.png"), kRed, 0));

  // The order of the list is the order of the saves: the failures name slide 3 first.
  std::vector<std::u16string> failed;
  // This folder does not exist and is not created by the save, so each slide in the list fails.
  const std::u16string nowhere = U((dir / "missing").string() + "/");
  EXPECT_FALSE(m.SaveSlidesByNumber(doc.get(), nowhere, u"Slide", u".png", {3, 1}, &failed));
  EXPECT_EQ(failed, (std::vector<std::u16string>{nowhere + u"Slide3.png", nowhere + u"Slide1.png"}));
  EXPECT_FALSE(m.SaveSlidesByNumber(nullptr, U(dir.string() + "/"), u"Slide", u".png", {1}));
  fs::remove_all(dir);
}

TEST_F(Slides, BatchFailuresAreReportedAndTheOtherSlidesStillWritten) {
  ThreeSlides();
  const fs::path dir = TempFolder("failures");
  CPSaveToImageManager m(120, 90);
  const std::u16string prefix = U(dir.string() + "/");

  // One file's name taken by a folder: the others are written, only that name is reported.
  fs::create_directories(dir / "Slide2.png");
  std::vector<std::u16string> failed;
  EXPECT_FALSE(m.SaveAllSlides(doc.get(), prefix, u"Slide", u".png", &failed));
  EXPECT_EQ(failed, std::vector<std::u16string>{prefix + u"Slide2.png"});
  EXPECT_TRUE(fs::is_regular_file(dir / "Slide1.png"));
  EXPECT_TRUE(fs::is_regular_file(dir / "Slide3.png"));

  // A folder nobody may write into (or, for a user whom permissions do not stop, a folder under a
  // plain file): every file fails and every one is named.
  fs::path locked = dir / "locked";
  // Permission bits do not stop root, so for root the target lies below a plain file, where no
  // folder can exist.
  if (::geteuid() != 0) {
    fs::create_directories(locked);
    ::chmod(locked.c_str(), 0555);
  } else {
    std::ofstream(dir / "plain") << "x";
    locked = dir / "plain" / "sub";
  }
  const std::u16string lockedPrefix = U(locked.string() + "/");
  // The list still holds Slide2 from the batch before and must be emptied, or the comparison would
  // see four names.
  failed.clear();
  EXPECT_FALSE(m.SaveAllSlides(doc.get(), lockedPrefix, u"Slide", u".png", &failed));
  EXPECT_EQ(failed, (std::vector<std::u16string>{lockedPrefix + u"Slide1.png", lockedPrefix + u"Slide2.png",
                                                 lockedPrefix + u"Slide3.png"}));
  // The folder can only be listed when it was really created; below the plain file there is
  // nothing to list, and the directory iterator would throw.
  if (::geteuid() != 0) {
    EXPECT_TRUE(FilesIn(locked).empty());
    ::chmod(locked.c_str(), 0755);
  }
  fs::remove_all(dir);
}

TEST_F(Slides, AParallelBatchFailsOnlyItsBadFileAndWritesWhatASerialSaveWrites) {
  // More slides than images in flight, so that drawing and encoding overlap.
  const fs::path dir = TempFolder("parallel");
  const fs::path pictures = TempFolder("parallel_pictures");
  constexpr int kSlides = 12;
  for (int i = 0; i < kSlides; ++i) {
    CPNormalSlide* slide = AddSlide();
    // The box moves by 40 points per slide and ends at 640 on the last one, inside the slide's
    // 720. Place and colour differ on each slide, so a file saved under another slide's number
    // would not match its serial copy.
    const float x = 40.0F * static_cast<float>(i);
    AddShape(slide, 1, CPRectF(x, 60, x + 200, 300), gfx::RGB(static_cast<std::uint8_t>(20 * i), static_cast<std::uint8_t>(255 - 20 * i), 90));
    // Slides 1, 4, 7 and 10 also carry a picture, so the batch mixes slides of unequal drawing
    // work.
    if (i % 3 == 0) AddPicture(slide, CPRectF(400, 200, 600, 400), gfx::RGB(static_cast<std::uint8_t>(10 * i), 0, 200), pictures);
  }
  CPSaveToImageManager m(320, 240);
  const fs::path serial = dir / "serial", parallel = dir / "parallel";
  fs::create_directories(serial);
  fs::create_directories(parallel);
  std::vector<CPSlide*> slides;
  // The iterator is handed over with a reference, which the test releases after the walk.
  CPSlideIterator* it = doc->GetSlideIterator();
  for (; it && !it->IsDone(); it->Next()) slides.push_back(it->Current().get());
  if (it) it->Release();
  ASSERT_EQ(slides.size(), static_cast<std::size_t>(kSlides));
  for (int i = 0; i < kSlides; ++i)
    ASSERT_TRUE(m.SaveSlideToFile(slides[i], U(serial / ("Slide" + std::to_string(i + 1) + ".png"))));

  // Reads the file unformatted up to the end of the stream; a file that cannot be opened gives an
  // empty string.
  auto bytes = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::u16string prefix = U(parallel.string() + "/");
  for (const char* ext : {".png", ".jpg"}) {
    SCOPED_TRACE(ext);
    // A fresh folder for each extension, so the count at the end of the pass covers this batch
    // alone.
    fs::remove_all(parallel);
    fs::create_directories(parallel / ("Slide7" + std::string(ext)));  // the name taken by a folder
    const std::u16string extension = U(std::string(ext));
    std::vector<std::u16string> failed;
    EXPECT_FALSE(m.SaveAllSlides(doc.get(), prefix, u"Slide", extension, &failed));
    EXPECT_EQ(failed, std::vector<std::u16string>{prefix + u"Slide7" + extension});
    for (int i = 1; i <= kSlides; ++i) {
      const std::string name = "Slide" + std::to_string(i) + ext;
      // Under this name there is a folder, not an image.
      if (i == 7) continue;
      ASSERT_TRUE(fs::is_regular_file(parallel / name)) << name;
      // The serial run wrote PNG files only, so the JPEG pass has nothing to compare with and
      // checks just that the files are there.
      if (std::string(ext) == ".png") {
        EXPECT_EQ(bytes(parallel / name), bytes(serial / name)) << name;
      }
    }
    // Every file of the batch is in place: nothing is still being written once the call returns, and
    // no temporary file is left beside them.
    EXPECT_EQ(FilesIn(parallel).size(), static_cast<std::size_t>(kSlides));
  }

  // By number, with repeats and numbers outside the document: the failures in the list's order.
  fs::remove_all(parallel);
  fs::create_directories(parallel / "Slide5.png");
  fs::create_directories(parallel / "Slide2.png");
  std::vector<std::u16string> failed;
  // 0 and 99 are passed over, 5 and 2 fail on their folders, and 9, 12 and 1 are written; the
  // repeated 9 ends up as one file and is not reported.
  EXPECT_FALSE(m.SaveSlidesByNumber(doc.get(), prefix, u"Slide", u".png", {5, 9, 0, 2, 12, 99, 9, 1}, &failed));
  EXPECT_EQ(failed, (std::vector<std::u16string>{prefix + u"Slide5.png", prefix + u"Slide2.png"}));
  for (const char* name : {"Slide9.png", "Slide12.png", "Slide1.png"})
    EXPECT_EQ(bytes(parallel / name), bytes(serial / name)) << name;
  // The two folders and the three images.
  EXPECT_EQ(FilesIn(parallel).size(), 5u);
  fs::remove_all(dir);
  fs::remove_all(pictures);
}

TEST_F(Slides, ANullPathPaintsButAnswersFalse) {
  std::vector<CPNormalSlide*> slides = ThreeSlides();
  CPSaveToImageManager m(100, 75);
  std::string reason;
  // Painting comes before the path is looked at, so the image holds the second slide although the
  // save fails and gives a reason.
  EXPECT_FALSE(m.SaveSlide(slides[1], BSTR(), &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(Near(m.Image()->GetPixel(50, 37), kGreen, 0));  // painted all the same
  // An extension that belongs to no image format is refused with no file left behind.
  EXPECT_FALSE(m.SaveSlideToFile(slides[1], u"/tmp/slide.unknown-format", &reason));
  EXPECT_FALSE(fs::exists("/tmp/slide.unknown-format"));
}

TEST_F(Slides, TheFramedPictureHasTheSlideInsideABlackBorder) {
  CPNormalSlide* slide = AddSlide();
  // Red covers the whole slide and blue its lower right quarter, so the first and last pixels
  // inside the border have different, known colours.
  AddShape(slide, 1, CPRectF(0, 0, 720, 540), kRed);
  AddShape(slide, 1, CPRectF(360, 270, 720, 540), kBlue);
  constexpr int kW = 160, kH = 90;
  CPSaveToImageManager m(kW, kH);
  std::unique_ptr<gfx::Picture> picture;
  ASSERT_TRUE(m.GetSlideMetafile(slide, &picture));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Bounds(), (base::Rect{0, 0, kW, kH}));

  gfx::Bitmap replay(kW, kH);
  auto dc = gfx::Dc::ForBitmap(replay);
  // White occurs neither in the border nor on this slide, so any pixel the picture leaves out
  // shows up as a mismatch.
  dc->FillSolidRect({0, 0, kW, kH}, kWhite);
  ASSERT_TRUE(picture->Play(*dc, {0, 0, kW, kH}));
  for (int x = 0; x < kW; ++x) {
    EXPECT_EQ(replay.GetPixel(x, 0), kBlack) << x;
    EXPECT_EQ(replay.GetPixel(x, kH - 1), kBlack) << x;
  }
  for (int y = 0; y < kH; ++y) {
    EXPECT_EQ(replay.GetPixel(0, y), kBlack) << y;
    EXPECT_EQ(replay.GetPixel(kW - 1, y), kBlack) << y;
  }
  // Inside the border, each pixel equals the manager's image at the same position: the frame
  // covers the outermost ring of pixels and neither shifts nor shrinks the slide.
  for (int y = 1; y < kH - 1; ++y)
    for (int x = 1; x < kW - 1; ++x)
      ASSERT_EQ(replay.GetPixel(x, y), m.Image()->GetPixel(x, y)) << x << "," << y;
  EXPECT_EQ(replay.GetPixel(1, 1), kRed);
  EXPECT_EQ(replay.GetPixel(kW - 2, kH - 2), kBlue);
}

TEST_F(Slides, TheDocumentsFirstSlidePictureIsTheManagersAtAThirdOfTheSlide) {
  std::unique_ptr<gfx::Picture> none;
  // A document without slides has no first picture, and the out parameter stays null.
  EXPECT_FALSE(doc->GetFirstSlideMetafile(&none));
  EXPECT_EQ(none, nullptr);
  std::vector<CPNormalSlide*> slides = ThreeSlides();
  AddShape(slides[0], 3, CPRectF(20, 20, 200, 140), kGreen);
  std::unique_ptr<gfx::Picture> first;
  ASSERT_TRUE(doc->GetFirstSlideMetafile(&first));
  EXPECT_EQ(first->Bounds(), (base::Rect{0, 0, 240, 180}));  // 720 x 540 points / 3

  CPSaveToImageManager m(240, 180);
  std::unique_ptr<gfx::Picture> own;
  ASSERT_TRUE(m.GetSlideMetafile(slides[0], &own));
  // Both pictures are replayed at the same size into bitmaps of their own and compared pixel by
  // pixel, since pictures cannot be compared directly.
  gfx::Bitmap a(240, 180), b(240, 180);
  first->Play(*gfx::Dc::ForBitmap(a), {0, 0, 240, 180});
  own->Play(*gfx::Dc::ForBitmap(b), {0, 0, 240, 180});
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
}

TEST_F(Slides, EveryFormatIsReadByImageMagickAtItsSize) {
  if (Shell("command -v identify").empty()) GTEST_SKIP() << "ImageMagick (package imagemagick) is not installed";
  const fs::path dir = TempFolder("formats");
  CPNormalSlide* slide = AddSlide();
  AddShape(slide, 3, CPRectF(40, 40, 340, 300), kRed);
  AddShape(slide, 1, CPRectF(380, 300, 700, 520), kBlue);
  AddText(slide, CPRectF(60, 360, 360, 440), u"Slide images");
  CPSaveToImageManager m(1000, 750);
  ASSERT_TRUE(m.RenderSlide(slide));
  // Copied now, because each SaveSlideToFile() below works with the same manager.
  const QImage reference = ImageOf(*m.Image());

  // What ImageMagick calls each format, and how far (mean channel difference) a decoded copy may
  // stay from the picture: nothing for the lossless ones, the palette of GIF, the loss of JPEG and
  // WebP; grey formats are compared with the picture's grey; one-bit formats are checked for size only.
  struct Expect {
    const char* magick;
    double bound;  // < 0: size only
    bool grey = false;
  };
  const std::map<std::string, Expect> expected = {
      {"gif", {"GIF", 3.0}},   {"png", {"PNG", 0.01}},  {"jpeg", {"JPEG", 3.0}}, {"bmp", {"BMP", 0.01}},
      {"tiff", {"TIFF", 0.01}}, {"webp", {"WEBP", 2.0}}, {"ppm", {"PPM", 0.01}},  {"pgm", {"PGM", 1.0, true}},
      {"pbm", {"PBM", -1}},     {"xpm", {"XPM", 0.01}},  {"xbm", {"XBM", -1}},    {"wbmp", {"WBMP", -1}},
      {"tga", {"TGA", 0.01}}};
  // Checked before the loop, so that a different number of formats is reported here rather than by
  // at() throwing on an unknown codec.
  ASSERT_EQ(imaging::Formats().size(), 13u);
  for (const auto& format : imaging::Formats()) {
    const Expect& e = expected.at(format.codec);
    const fs::path file = dir / ("slide" + format.extensions.front());
    std::string reason;
    ASSERT_TRUE(m.SaveSlideToFile(slide, U(file), &reason)) << file << ": " << reason;
    // identify prints one line per image in a file; head keeps the first.
    const std::string id = Shell("identify -format '%m %w %h\\n' '" + file.string() + "' | head -1");
    // Only the beginning of the reported name has to match, so a variant such as BMP3 still counts
    // as BMP.
    EXPECT_EQ(id.substr(0, id.find(' ')).rfind(e.magick, 0), 0u) << file << ": " << id;
    EXPECT_NE(id.find(" 1000 750"), std::string::npos) << file << ": " << id;
    if (e.bound < 0) continue;
    const fs::path back = dir / ("back-" + format.codec + ".png");
    // PNG24 asks for plain 8-bit RGB, so palette and grey sources too come back in a form that can
    // be compared channel by channel.
    Shell("convert '" + file.string() + "' -depth 8 'PNG24:" + back.string() + "'");
    QImage decoded(QString::fromStdString(back.string()));
    ASSERT_FALSE(decoded.isNull()) << back;
    // The loop below reads the reference at the decoded image's positions, so the sizes must agree
    // first.
    ASSERT_EQ(decoded.size(), reference.size()) << file;
    double sum = 0;
    const QImage d = decoded.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < d.height(); ++y)
      for (int x = 0; x < d.width(); ++x) {
        const QRgb p = d.pixel(x, y), q = reference.pixel(x, y);
        // qGray() weighs the channels 11, 16 and 5 out of 32, so pure red becomes 255 * 11 / 32 =
        // 87. For colour formats the three channel differences are averaged.
        if (e.grey)
          sum += std::abs(qGray(p) - qGray(q));
        else
          sum += (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))) / 3.0;
      }
    // The mean is taken over 1000 x 750 pixels, so a bound of 0.01 leaves room for a total
    // difference of 7500 in the whole image, and 3.0 for 2250000.
    EXPECT_LT(sum / (d.width() * d.height()), e.bound) << file;
  }
  fs::remove_all(dir);
}
