/*
 * Drives a byte buffer through its bracket protocol: Begin returns the mode it opened or 0, Read
 * and Write do their work inside a bracket of their own mode, and End has to name the mode that is
 * open. The second test sends 3000 bytes through one writing and one reading bracket and compares
 * the two ends. The last test covers the rich edit loader, which reports an unknown library by
 * throwing an int.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/CPTextBufferImpl.h"

TEST(TextBuffer, BracketsRefuseOtherModes) {
  CPTextBufferImpl b;
  char out[8];
  EXPECT_EQ(b.Begin(1), 1);  // reading an empty buffer works and reads nothing
  EXPECT_EQ(b.Read(out, sizeof out), 0u);
  EXPECT_EQ(b.Begin(2), 0);  // a second bracket is refused
  EXPECT_EQ(b.Mode(), CPTextBufferImpl::kReading);
  EXPECT_EQ(b.Write("x", 1), 0u);
  EXPECT_TRUE(b.End(1));

  EXPECT_EQ(b.Begin(0), 0);
  EXPECT_EQ(b.Begin(2), 2);
  EXPECT_FALSE(b.End(1));
  EXPECT_EQ(b.Mode(), CPTextBufferImpl::kWriting);
  EXPECT_EQ(b.Read(out, 1), 0u);
  EXPECT_TRUE(b.End(2));
  EXPECT_FALSE(b.End(2));
}

TEST(TextBuffer, WritesInPiecesAndReadsBack) {
  CPTextBufferImpl b;
  BSTR empty = u"x";
  EXPECT_TRUE(b.GetBSTR(&empty));
  EXPECT_TRUE(empty.Empty());
  EXPECT_FALSE(b.GetBSTR(nullptr));

  std::string bytes(3000, '\0');
  // i * 7 cut to a byte repeats after 256 positions, and neither 700 nor 1000 is a multiple of
  // that, so a piece stored or read at a wrong offset shows in the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  ASSERT_EQ(b.Begin(2), 2);
  for (std::size_t at = 0; at < bytes.size(); at += 700) {
    // Four writes carry 700 bytes and the last one the remaining 200.
    const std::size_t n = std::min<std::size_t>(700, bytes.size() - at);
    EXPECT_EQ(b.Write(bytes.data() + at, n), n);
  }
  ASSERT_TRUE(b.End(2));
  EXPECT_EQ(b.Size(), 3000u);
  BSTR image;
  ASSERT_TRUE(b.GetBSTR(&image));
  EXPECT_EQ(image.ByteLen(), 3000u);

  // Reading leaves the image as it is; two reads make the whole image.
  std::string back(3000, '\0');
  ASSERT_EQ(b.Begin(1), 1);
  EXPECT_EQ(b.Read(back.data(), 1000), 1000u);
  EXPECT_EQ(b.Read(back.data() + 1000, 5000), 2000u);
  ASSERT_TRUE(b.End(1));
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(b.Size(), 3000u);

  // Writing replaces the image entirely.
  ASSERT_EQ(b.Begin(2), 2);
  b.Write("{\\rtf1}", 7);
  b.End(2);
  EXPECT_EQ(b.Size(), 7u);
  EXPECT_TRUE(b.SetBytesFromString("abc"));
  EXPECT_EQ(b.Size(), 3u);
  b.FreeBytes();
  EXPECT_EQ(b.Size(), 0u);
}

TEST(TextBuffer, LoaderKnowsOnlyTheRichEditLibrary) {
  const CPRichEditLoader loader(u"riched20.DLL");
  EXPECT_NE(loader.CreateTextServices(), nullptr);
  try {
    CPRichEditLoader missing(u"msftedit.dll");
    FAIL() << "an unknown library loaded";
  } catch (int code) {
    EXPECT_EQ(code, CPRichEditLoader::kErrorModuleNotFound);
  }
}
