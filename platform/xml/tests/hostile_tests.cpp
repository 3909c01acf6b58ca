// Hostile documents: each is refused or read as far as it is sound, with a message, and nothing
// crashes. The cases run in a child process limited to 1 GiB of address space where the build allows
// it (sanitizers reserve more than that up front).
#include <gtest/gtest.h>

#include "platform/xml/generated/msox_all.h"
#include "platform/xml/tests/XmlTestUtil.h"
#include "tests/support/ChildRun.h"

namespace p = msox::ooxml::pml::_2006::main;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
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

std::string Deep(std::size_t levels) {
  std::string s = "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:extLst>";
  for (std::size_t i = 0; i < levels; ++i) s += "<p:ext uri=\"x\">";
  for (std::size_t i = 0; i < levels; ++i) s += "</p:ext>";
  return s + "</p:extLst></p:cSld></p:sld>";
}

struct Case {
  const char* name;
  std::string xml;
  const char* message;  // expected in the collected failure
};

std::vector<Case> Cases() {
  const std::string ns = " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE p:sld [<!ENTITY a \"aaaaaaaaaa\">";
  for (char c = 'b'; c <= 'j'; ++c) {
    laughs += std::string("<!ENTITY ") + c + " \"";
    for (int i = 0; i < 10; ++i) laughs += std::string("&") + static_cast<char>(c - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><p:sld" + ns + "><p:cSld name=\"&j;\"/></p:sld>";
  std::string big(sbind::sax::kMaxAttributeBytes + 16, 'x');
  return {
      {"billion laughs", laughs, "document type declarations are not accepted"},
      {"external entity",
       "<!DOCTYPE p:sld [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><p:sld" + ns + "><p:cSld name=\"&e;\"/></p:sld>",
       "document type declarations are not accepted"},
      {"nesting beyond 256", Deep(300), "nested deeper than 256"},
      // Beyond the part's memory budget where the address space is limited, else beyond the
      // attribute limit.
      {"attribute over 64 MiB", "<p:sld" + ns + "><p:cSld name=\"" + big + "\"/></p:sld>",
       kCanLimitAddressSpace ? "too large to read" : "larger than 64 MiB"},
      {"malformed", "<p:sld" + ns + "><p:cSld></p:sld>", "malformed XML"},
      {"not XML", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "malformed XML"},
  };
}

// Runs every case; answers the first mismatch, empty when all behave.
std::string RunCases() {
  for (const auto& c : Cases()) {
    xmltest::Scope scope;
    auto sld = scope->Create<p::C_CT_Slide>();
    if (xmltest::Load(scope, c.xml, *sld)) return std::string(c.name) + ": loaded";
    if (scope->failures().empty()) return std::string(c.name) + ": no failure collected";
    if (scope->failures()[0].message.find(c.message) == std::string::npos)
      return std::string(c.name) + ": " + scope->failures()[0].message;
    // The document text never reaches an attribute expanded.
    if (auto* cSld = sld->get_cSld(); cSld && cSld->get_name() && cSld->get_name()->size() > 1000 &&
                                      std::string(c.name) != "attribute over 64 MiB")
      return std::string(c.name) + ": entity expanded";
    // The node-tree loaders refuse the same input.
    auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(c.xml));
    if (sbind::sax::load_node_tree(scope, nullptr, s.get())) return std::string(c.name) + ": node tree loaded";
    if (std::string(c.name) != "malformed" && std::string(c.name) != "not XML") {
      auto s2 = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(c.xml));
      if (sbind::sax::vml_load_node_tree(scope, nullptr, s2.get())) return std::string(c.name) + ": VML tree loaded";
    }
  }
  return {};
}

}  // namespace

TEST(XmlHostile, EachDocumentGivesItsMessageWithinTheAddressSpaceLimit) {
  if (!kCanLimitAddressSpace) {
    EXPECT_EQ(RunCases(), "");
    return;
  }
  const auto outcome = vltest::RunInChild(RunCases, {.addressSpace = 1ull << 30});
  EXPECT_EQ(outcome.Failure(), "");
}

TEST(XmlHostile, NestingAtTheLimitIsRead) {
  xmltest::Scope scope;
  auto sld = scope->Create<p::C_CT_Slide>();
  EXPECT_TRUE(xmltest::Load(scope, Deep(250), *sld));
}
