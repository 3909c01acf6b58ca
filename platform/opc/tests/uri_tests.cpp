/*
 * Checks the name handling under the package code: splitting names, turning relationship targets
 * into part names and back, and judging whether a part name is acceptable. Resolution and its
 * inverse are tested separately and then against each other, so a target that is written must lead
 * back to the same part when read.
 */
#include <gtest/gtest.h>

#include "platform/base/Utf.h"
#include "platform/opc/URI.h"

namespace {

using opc::NameError;

// The extension is what follows the last dot, so "archive.tar.gz" gives "gz". A name that starts
// with its only dot still has one: ".rels" gives "rels". Without a dot the result is empty.
TEST(OpcUri, LastSegmentAndExtension) {
  EXPECT_EQ(opc::URI(u"/ppt/slides/slide3.xml").last(), u"slide3.xml");
  EXPECT_EQ(opc::URI(u"file:///home/u/My%20Book.xls").fname().full(), u"My%20Book.xls");
  EXPECT_EQ(opc::URI(u"/ppt/media/image1.png").fname().ext(), u"png");
  EXPECT_EQ(opc::FileName(u"archive.tar.gz").ext(), u"gz");
  EXPECT_EQ(opc::FileName(u"README").ext(), u"");
  EXPECT_EQ(opc::URI(u"/_rels/.rels").fname().ext(), u"rels");
  EXPECT_EQ(opc::URI(u"").last(), u"");
}

TEST(OpcUri, ResolvesTargetsAgainstTheSourcePart) {
  struct Case {
    const char16_t* source;
    const char16_t* target;
    const char16_t* resolved;  // null when refused
    NameError error;
  };
  // The last segment of the source is dropped before the target is applied: from
  // /ppt/slides/slide1.xml, "../media/image1.png" starts in /ppt/slides, climbs to /ppt and gives
  // /ppt/media/image1.png. A third ".." from there would leave the package. Percent escapes count
  // as the characters they stand for, so "%2e%2e" climbs like "..", and a fragment is cut off.
  // Ending exactly at the root is refused as empty.
  const Case cases[] = {
      {u"/", u"ppt/presentation.xml", u"/ppt/presentation.xml", NameError::none},
      {u"/ppt/presentation.xml", u"slides/slide1.xml", u"/ppt/slides/slide1.xml", NameError::none},
      {u"/ppt/slides/slide1.xml", u"../media/image1.png", u"/ppt/media/image1.png", NameError::none},
      {u"/ppt/slides/slide1.xml", u"./../slideLayouts/./slideLayout1.xml", u"/ppt/slideLayouts/slideLayout1.xml",
       NameError::none},
      {u"/ppt/slides/slide1.xml", u"/ppt/theme/theme1.xml", u"/ppt/theme/theme1.xml", NameError::none},
      {u"/ppt/slides/slide1.xml", u"../media/My%20Picture.png", u"/ppt/media/My Picture.png", NameError::none},
      {u"/ppt/slides/slide1.xml", u"slide2.xml#frag", u"/ppt/slides/slide2.xml", NameError::none},
      {u"/ppt/slides/slide1.xml", u"../../../etc/passwd", nullptr, NameError::leaves_package},
      {u"/", u"../evil.xml", nullptr, NameError::leaves_package},
      {u"/ppt/slides/slide1.xml", u"%2e%2e/%2e%2e/%2e%2e/x", nullptr, NameError::leaves_package},
      {u"/ppt/slides/slide1.xml", u"C:\\Windows\\win.ini", nullptr, NameError::absolute_path},
      {u"/ppt/slides/slide1.xml", u"\\\\server\\share\\x.png", nullptr, NameError::absolute_path},
      {u"/ppt/slides/slide1.xml", u"//server/share/x.png", nullptr, NameError::absolute_path},
      {u"/ppt/slides/slide1.xml", u"file:///etc/passwd", nullptr, NameError::absolute_path},
      {u"/ppt/slides/slide1.xml", u"http://example.org/a.png", nullptr, NameError::absolute_path},
      {u"/ppt/slides/slide1.xml", u"a%00b.xml", nullptr, NameError::bad_character},
      {u"/ppt/presentation.xml", u"..", nullptr, NameError::empty},
      {u"/ppt/slides/slide1.xml", u"..", u"/ppt", NameError::none},
      {u"/ppt/slides/slide1.xml", u"", nullptr, NameError::empty},
  };
  for (const auto& c : cases) {
    // Adds the target to every failure message, since the rows share the same two checks.
    SCOPED_TRACE(base::Utf16ToUtf8(c.target));
    NameError error = NameError::none;
    auto resolved = opc::ResolveTarget(c.source, c.target, &error);
    EXPECT_EQ(error, c.error);
    // A refused target gives an empty string; the reason is in the error value alone.
    EXPECT_EQ(resolved, c.resolved ? std::u16string(c.resolved) : std::u16string());
  }
}

TEST(OpcUri, RelativeTargetsResolveBackToThePart) {
  // The last pair has to climb three folders, from /a/b/c up to the root.
  const char16_t* pairs[][2] = {
      {u"/", u"/ppt/presentation.xml"},
      {u"/ppt/presentation.xml", u"/ppt/slides/slide1.xml"},
      {u"/ppt/slides/slide1.xml", u"/ppt/media/image1.png"},
      {u"/ppt/slides/slide1.xml", u"/ppt/slides/slide2.xml"},
      {u"/a/b/c/d.xml", u"/x.xml"},
  };
  for (const auto& p : pairs) {
    auto rel = opc::RelativeTarget(p[0], p[1]);
    // A leading slash would still resolve correctly, so it needs a check of its own.
    EXPECT_FALSE(rel.starts_with(u"/")) << base::Utf16ToUtf8(rel);
    // Also shows that null may be passed when the caller does not want the reason.
    EXPECT_EQ(opc::ResolveTarget(p[0], rel, nullptr), p[1]) << base::Utf16ToUtf8(rel);
  }
  // Pins the exact spelling, which the resolving check above leaves open.
  EXPECT_EQ(opc::RelativeTarget(u"/ppt/slides/slide1.xml", u"/ppt/media/image1.png"), u"../media/image1.png");
}

// Part names are judged as they stand and not normalized: a ".." that a target may contain is an
// error here, with its own code when it climbs above the root.
TEST(OpcUri, PartNames) {
  EXPECT_EQ(opc::CheckPartName(u"/ppt/slides/slide1.xml"), NameError::none);
  EXPECT_EQ(opc::CheckPartName(u"ppt/slides/slide1.xml"), NameError::absolute_path);
  EXPECT_EQ(opc::CheckPartName(u"/ppt/../x.xml"), NameError::bad_segment);
  EXPECT_EQ(opc::CheckPartName(u"/../x.xml"), NameError::leaves_package);
  EXPECT_EQ(opc::CheckPartName(u"/ppt//x.xml"), NameError::bad_segment);
  EXPECT_EQ(opc::CheckPartName(u"/ppt/"), NameError::bad_segment);
  EXPECT_EQ(opc::CheckPartName(u"/C:/x.xml"), NameError::absolute_path);
  // The length of 4 carries the zero character into the string; without it the name would end
  // after "/a".
  EXPECT_EQ(opc::CheckPartName(std::u16string(u"/a\0b", 4)), NameError::bad_character);
  // Names that differ only in case share one key, which is how two such parts can be recognized as
  // the same.
  EXPECT_EQ(opc::PartNameKey(u"/PPT/Slides/Slide1.XML"), opc::PartNameKey(u"/ppt/slides/slide1.xml"));
}

}  // namespace
