// XML and LoadVars: parsing, printing and editing trees, url-encoded
// variables, and text loaded from beside the movie (never from a network).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "swf/Player.h"
#include "tests/support/SwfActionsExtra.h"
#include "tests/support/SwfWriter.h"

namespace swf {
namespace {

using test::Actions;
using test::MovieWriter;
namespace op = test::op;
using Lines = std::vector<std::string>;

Lines PlayScript(const Actions& a, int ticks = 1, Player* player = nullptr) {
  MovieWriter m(8, 100, 100);
  m.DoAction(a).ShowFrame();
  return test::PlayMovie(m.Bytes(), ticks, player);
}

struct ParseCase {
  const char* source;
  bool ignoreWhite;
  int status;
  const char* printed;
};

class XmlParse : public ::testing::TestWithParam<ParseCase> {};

// x = new XML(); x.ignoreWhite = ...; x.parseXML(source); trace(x.status); trace(x)
TEST_P(XmlParse, StatusAndPrintedTree) {
  const ParseCase& c = GetParam();
  Actions a;
  test::NewVar(a, "x", "XML");
  test::GetPath(a, "x").Push({"ignoreWhite", c.ignoreWhite}).Op(op::SetMember);
  test::CallPath(a, "x", "parseXML", {c.source}).Op(op::Pop);
  test::GetPath(a, "x.status").Trace();
  test::GetPath(a, "x").Trace();
  EXPECT_EQ(PlayScript(a), (Lines{std::to_string(c.status), c.printed})) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlParse,
    ::testing::Values(
        // Attributes print in the order for..in lists them, newest first;
        // an element without children closes itself.
        ParseCase{"<a x=\"1\" y='2'><b>hi &amp; bye</b><c/></a>", false, 0, "<a y=\"2\" x=\"1\"><b>hi &amp; bye</b><c /></a>"},
        ParseCase{"<a> <b>t</b>\n</a>", false, 0, "<a> <b>t</b>\n</a>"},
        ParseCase{"<a> <b>t</b>\n</a>", true, 0, "<a><b>t</b></a>"},
        // Comments vanish; CDATA and references become plain text, escaped again on output.
        ParseCase{"<a><!-- c --><![CDATA[<b>]]>&#65;&#x42;&bogus;</a>", false, 0, "<a>&lt;b&gt;AB&amp;bogus;</a>"},
        ParseCase{"<a t=\"&quot;&lt;\" />", false, 0, "<a t=\"&quot;&lt;\" />"},
        ParseCase{"<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"]>\">]><a/>", false, 0,
                  "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"]>\">]><a />"},
        ParseCase{"caf\xC3\xA9 &#233;", false, 0, "caf\xC3\xA9 \xC3\xA9"},
        // Each error stops the parse and keeps what came before it.
        ParseCase{"<a><![CDATA[x", false, -2, "<a />"},
        ParseCase{"<?xml version", false, -3, ""},
        ParseCase{"<!DOCTYPE a [", false, -4, ""},
        ParseCase{"<a><!-- x", false, -5, "<a />"},
        ParseCase{"<a", false, -6, ""},
        ParseCase{"<a b></a>", false, -6, "<a />"},
        ParseCase{"<a b=\"1></a>", false, -8, "<a />"},
        ParseCase{"<a><b></a>", false, -9, "<a><b /></a>"},
        ParseCase{"<a>", false, -9, "<a />"},
        ParseCase{"<a/></b>", false, -10, "<a />"}));

TEST(Xml, WalkAndEditTheTree) {
  Actions a;
  test::NewVar(a, "x", "XML", {"<r><a id=\"k\"/><b/>t</r>"});
  a.Push({"r"});
  test::GetPath(a, "x.firstChild");
  a.Op(op::SetVariable);
  test::GetPath(a, "r.nodeName").Trace();
  test::GetPath(a, "r.childNodes.length").Trace();
  test::GetPath(a, "r.firstChild.nextSibling.nodeName").Trace();
  test::GetPath(a, "r.lastChild.nodeValue").Trace();
  test::GetPath(a, "r.lastChild.nodeType").Trace();
  test::GetPath(a, "r.firstChild.previousSibling").Trace();
  test::GetPath(a, "r.lastChild.parentNode.nodeName").Trace();
  test::GetPath(a, "x.idMap.k.nodeName").Trace();
  // A new element goes first; a node cannot go under itself.
  a.Push({"e"});
  test::CallPath(a, "x", "createElement", {"e"}).Op(op::SetVariable);
  test::GetPath(a, "r.firstChild");
  test::GetPath(a, "e");
  a.Push({2});
  test::GetPath(a, "r");
  a.Push({"insertBefore"}).Op(op::CallMethod).Op(op::Pop);
  test::GetPath(a, "x").Trace();
  test::GetPath(a, "x");
  a.Push({1});
  test::GetPath(a, "e");
  a.Push({"appendChild"}).Op(op::CallMethod).Op(op::Pop);
  // Appending a node moves it from where it was.
  test::GetPath(a, "r.lastChild");
  a.Push({1});
  test::GetPath(a, "e");
  a.Push({"appendChild"}).Op(op::CallMethod).Op(op::Pop);
  test::GetPath(a, "x").Trace();
  // A deep copy is apart from the original.
  a.Push({"c"});
  test::CallPath(a, "r", "cloneNode", {true}).Op(op::SetVariable);
  test::CallPath(a, "c.firstChild", "removeNode").Op(op::Pop);
  test::GetPath(a, "c").Trace();
  test::GetPath(a, "x").Trace();
  test::TracePath(a, "c.firstChild", "hasChildNodes");
  test::GetPath(a, "c.parentNode").Trace();
  EXPECT_EQ(PlayScript(a), (Lines{"r", "3", "b", "t", "3", "null", "r", "a", "<r><e /><a id=\"k\" /><b />t</r>",
                           "<r><e>t</e><a id=\"k\" /><b /></r>", "<r><a id=\"k\" /><b /></r>",
                           "<r><e>t</e><a id=\"k\" /><b /></r>", "false", "null"}));
}

// Scripts can reach the links behind the tree; a tangle drops the nodes
// it disowns instead of looping.
TEST(Xml, TangledLinksDropNodesInsteadOfLooping) {
  Actions a;
  test::NewVar(a, "x", "XML", {"<r><a/><b>t</b></r>"});
  a.Push({"r"});
  test::GetPath(a, "x.firstChild").Op(op::SetVariable);
  test::GetPath(a, "r.firstChild").Push({"$xml.parent"});
  test::GetPath(a, "r.firstChild").Op(op::SetMember);
  test::GetPath(a, "r").Push({1});
  test::GetPath(a, "r.childNodes").Push({"push"}).Op(op::CallMethod).Op(op::Pop);
  test::GetPath(a, "x").Trace();
  test::TracePath(a, "r", "cloneNode", {true});
  test::GetPath(a, "r.firstChild.nodeName").Trace();
  EXPECT_EQ(PlayScript(a), (Lines{"<r><b>t</b></r>", "<r><b>t</b></r>", "b"}));
}

TEST(Xml, NodesAndNamespaces) {
  Actions a;
  test::NewVar(a, "n", "XMLNode", {1, "p:item"});
  test::NewVar(a, "t", "XMLNode", {3, "a<b"});
  test::CallPath(a, "n", "appendChild", {}).Op(op::Pop);  // nothing to append
  test::GetPath(a, "t");
  a.Push({1});
  test::GetPath(a, "n");
  a.Push({"appendChild"}).Op(op::CallMethod).Op(op::Pop);
  test::GetPath(a, "n.attributes").Push({"xmlns:p", "urn:x"}).Op(op::SetMember);
  test::GetPath(a, "n").Trace();
  test::GetPath(a, "n.prefix").Trace();
  test::GetPath(a, "n.localName").Trace();
  test::GetPath(a, "n.namespaceURI").Trace();
  test::TracePath(a, "n", "getPrefixForNamespace", {"urn:x"});
  test::GetPath(a, "t.nodeName").Trace();
  test::GetPath(a, "n.nodeValue").Trace();
  EXPECT_EQ(PlayScript(a), (Lines{"<p:item xmlns:p=\"urn:x\">a&lt;b</p:item>", "p", "item", "urn:x", "p", "null", "null"}));
}

// Nesting far deeper than any native recursion could take prints and parses.
TEST(Xml, DeepTreesNeedNoRecursion) {
  // Built from halves in the script: one pushed string must stay under 64 KB.
  constexpr int kHalf = 9000;
  std::string open, close;
  for (int i = 0; i < kHalf; ++i) open += "<a>", close += "</a>";
  Actions a;
  a.Push({"x"}).Push({open}).Push({open}).Op(op::Add2).Push({close}).Op(op::Add2).Push({close}).Op(op::Add2);
  a.Push({1, "XML"}).Op(op::NewObject).Op(op::SetVariable);
  test::GetPath(a, "x.status").Trace();
  a.Push({"s"});
  test::CallPath(a, "x", "toString").Op(op::SetVariable);
  test::GetPath(a, "s.length").Trace();
  // The innermost element, empty, prints as "<a />".
  const std::size_t printed = 2 * (open.size() + close.size()) - 7 + 5;
  EXPECT_EQ(PlayScript(a), (Lines{"0", std::to_string(printed)}));
}

TEST(LoadVars, DecodeAndEncode) {
  Actions a;
  test::NewVar(a, "v", "LoadVars");
  test::CallPath(a, "v", "decode", {"a=1&b=x%26y&bad&c=+%41"}).Op(op::Pop);
  test::GetPath(a, "v.b").Trace();
  test::GetPath(a, "v.c").Trace();
  test::GetPath(a, "v.bad").Trace();
  test::GetPath(a, "v").Trace();
  EXPECT_EQ(PlayScript(a), (Lines{"x&y", " A", "", "c=%20A&bad=&b=x%26y&a=1"}));
}

TEST(LoadVars, SendHandsTheHostARequest) {
  Actions a;
  test::NewVar(a, "v", "LoadVars");
  test::GetPath(a, "v").Push({"name", "J\xC3\xB6"}).Op(op::SetMember);
  test::TracePath(a, "v", "send", {"form.cgi", "_blank", "GET"});
  MovieWriter m(8, 100, 100);
  m.DoAction(a).ShowFrame();
  Player p;
  std::vector<UrlRequest> asked;
  p.onNavigate = [&](const UrlRequest& r) { asked.push_back(r); };
  Lines out = test::PlayMovie(m.Bytes(), 1, &p);
  EXPECT_EQ(out, (Lines{"true"}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].url, "form.cgi");
  EXPECT_EQ(asked[0].target, "_blank");
  EXPECT_EQ(asked[0].method, "GET");
  EXPECT_EQ(asked[0].variables, (std::vector<std::pair<std::string, std::string>>{{"name", "J\xC3\xB6"}}));
}

// Files beside the movie arrive through onData after the frame's scripts;
// network addresses and missing files end in onLoad(false) without a read.
TEST(XmlLoad, LocalFilesLoadAndNetworkAddressesFail) {
  auto onLoad = [](Actions& a, const std::string& obj, const Actions& body) {
    test::GetPath(a, obj).Push({"onLoad"});
    test::DefineFunction(a, "", {"ok"}, body);
    a.Op(op::SetMember);
  };
  Actions a;
  test::NewVar(a, "x", "XML");
  test::GetPath(a, "x").Push({"ignoreWhite", true}).Op(op::SetMember);
  {
    Actions body;
    body.Push({"ok"}).Op(op::GetVariable).Trace();
    test::GetPath(body, "this").Trace();
    test::GetPath(body, "this.loaded").Trace();
    test::TracePath(body, "this", "getBytesTotal");
    onLoad(a, "x", body);
  }
  test::TracePath(a, "x", "load", {"data/feed.xml"});
  test::NewVar(a, "v", "LoadVars");
  {
    Actions body;
    body.Push({"ok"}).Op(op::GetVariable).Trace();
    test::GetPath(body, "this.greeting").Trace();
    onLoad(a, "v", body);
  }
  test::CallPath(a, "v", "load", {"vars.txt"}).Op(op::Pop);
  for (const char* url : {"http://example.com/a.xml", "missing.xml", "../outside.xml", "C:/a.xml"}) {
    test::NewVar(a, "f", "XML");
    Actions body;
    body.Push({std::string("failed ") + url}).Trace();
    body.Push({"ok"}).Op(op::GetVariable).Trace();
    onLoad(a, "f", body);
    test::CallPath(a, "f", "load", {url}).Op(op::Pop);
  }
  a.Push({"after the frame script"}).Trace();

  MovieWriter m(8, 100, 100);
  m.DoAction(a).ShowFrame().ShowFrame();
  Player p;
  std::vector<std::string> read;
  const std::map<std::string, std::string> files = {
      {"data/feed.xml", "\xEF\xBB\xBF<feed>\n  <item n=\"1\"/>\n</feed>"},
      {"vars.txt", "greeting=hello%20there&x=1"},
  };
  p.SetFileReader([&](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
    read.push_back(path);
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
  });
  Lines out = test::PlayMovie(m.Bytes(), 2, &p);
  EXPECT_EQ(out, (Lines{"true", "after the frame script", "true", "<feed><item n=\"1\" /></feed>", "true", "33",
                        "true", "hello there", "failed http://example.com/a.xml", "false", "failed missing.xml",
                        "false", "failed ../outside.xml", "false", "failed C:/a.xml", "false"}));
  EXPECT_EQ(read, (std::vector<std::string>{"data/feed.xml", "vars.txt", "missing.xml"}));
}

}  // namespace
}  // namespace swf
