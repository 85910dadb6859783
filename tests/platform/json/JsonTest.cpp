// The JSON tree: reading (single quotes, document order, errors), the integer
// reading rule, shared nodes, and the writer's escaping and layout.
#include "platform/json/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/Errors.h"

namespace {

using namespace engine::json;

TEST(JsonParse, ReadsEveryKindAndKeepsDocumentOrder) {
  const NodePtr root = Parse(R"({"z":null,"b":true,"i":-7,"r":2.5,"s":"x","a":[1,{}],"o":{"k":1}})");
  EXPECT_EQ(root->Keys(), (std::vector<std::string>{"z", "b", "i", "r", "s", "a", "o"}));
  EXPECT_TRUE(root->Get("z")->IsNull());
  EXPECT_TRUE(root->Get("b")->AsBool());
  EXPECT_EQ(root->Get("i")->AsInt64(), -7);
  EXPECT_DOUBLE_EQ(root->Get("r")->AsDouble(), 2.5);
  EXPECT_EQ(root->Get("s")->AsString(), "x");
  EXPECT_EQ(root->Get("a")->Size(), 2u);
  EXPECT_TRUE(root->Get("a")->At(1)->IsObject());
  EXPECT_EQ(root->Get("o")->Get("k")->AsInt(), 1);
}

TEST(JsonParse, SingleQuotesReadLikeDoubleQuotes) {
  const NodePtr single = Parse(R"({'NM':'a "b"','SD':'/','n':[1,'x']})");
  const NodePtr dbl = Parse(R"({"NM":"a \"b\"","SD":"/","n":[1,"x"]})");
  EXPECT_EQ(single->Get("NM")->AsString(), "a \"b\"");
  EXPECT_EQ(Write(single), Write(dbl));
  const NodePtr mixed = Parse("{'a':'x', /* it's */ \"b\":\"it's\" // 'c'\n, 'e':'\\u00e9\\\"'}");
  EXPECT_EQ(Write(mixed), "{\"a\":\"x\",\"b\":\"it's\",\"e\":\"é\\\"\"}");
}

TEST(JsonParse, RefusesBadTextWithTheReadersMessage) {
  for (const std::string text : {"", "{", "{\"a\":1} trailing", "{\"a\":}", "[1,2"}) {
    try {
      Parse(text);
      ADD_FAILURE() << "parsed: " << text;
    } catch (const engine::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find("Line 1"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(Parse(std::string(5000, '[')), engine::FormatError);  // nesting limit
}

TEST(JsonParse, KeepsIntegersPastThirtyTwoBitsAndStringsWithNul) {
  const NodePtr root = Parse(R"({"big":9007199254740993,"huge":18446744073709551615,"n":"a\u0000b"})");
  EXPECT_EQ(root->Get("big")->AsInt64(), 9007199254740993);
  EXPECT_TRUE(root->Get("huge")->IsReal());  // past the signed 64-bit range
  EXPECT_EQ(root->Get("n")->AsString(), std::string("a\0b", 3));
}

// Texts in the manifest's plain form are read straight into the tree, and
// their near misses by the full reader: both must give the same tree, in
// document order, as the written form shows.
TEST(JsonParse, ThePlainFormAndItsNearMissesReadAlike) {
  struct Case {
    const char* text;
    const char* written;
  };
  const Case cases[] = {
      {R"({"Size":2048,"VerNum":7,"Files":[{"NM":"a.bin","SD":"/","SI":"00ff","ST":0,"SZ":1024},null]})",
       R"({"Size":2048,"VerNum":7,"Files":[{"NM":"a.bin","SD":"/","SI":"00ff","ST":0,"SZ":1024},null]})"},
      {" \n\t{ \"b\" : [ ] , \"a\" : { } , \"t\":true,\"f\":false } \r\n", R"({"b":[],"a":{},"t":true,"f":false})"},
      {R"([-12,0,255,256,999999999999999999])", R"([-12,0,255,256,999999999999999999])"},
      {R"("x")", R"("x")"},
      {R"({"z":1,"a":2,"m":3,"b":4,"y":5,"c":6,"x":7,"d":8,"w":9})", R"({"z":1,"a":2,"m":3,"b":4,"y":5,"c":6,"x":7,"d":8,"w":9})"},
      // near misses, read by the full reader
      {R"({"a":"x\"y","b":"\u00e9"})", "{\"a\":\"x\\\"y\",\"b\":\"\u00e9\"}"},
      {R"([2.5,1e3,-0,9223372036854775807])", R"([2.5,1000.0,0,9223372036854775807])"},
      {R"({"a":1,"a":2})", R"({"a":2})"},
      {R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"a":10})", R"({"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"a":10})"},
      {"{\"a\":1 // a comment\n}", R"({"a":1})"},
  };
  for (const Case& c : cases) EXPECT_EQ(Write(Parse(c.text)), c.written) << c.text;
  // Deep nesting past the plain reader's depth reads whole too.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  EXPECT_EQ(Write(Parse(deep)), deep);
  // Small integers may share a node; a text's values never change for it.
  const NodePtr two = Parse(R"([{"ST":0},{"ST":0}])");
  two->At(0)->Set("ST", MakeInt(1));
  EXPECT_EQ(two->At(1)->Get("ST")->AsInt(), 0);
}

// A member's string equal to the last one under the same key is one shared
// node, which holds its text whatever is set around it; another text, another
// key or an array item gets a node of its own.
TEST(JsonParse, RepeatedMemberStringsShareOneNode) {
  const std::string text = R"([{"SD":"/","NM":"a"},{"SD":"/","NM":"/"},{"SD":"/x","NM":"a"},{"SD":"/x"},"/x","/x"])";
  const NodePtr files = Parse(text);
  EXPECT_EQ(files->At(0)->Get("SD"), files->At(1)->Get("SD"));
  EXPECT_NE(files->At(1)->Get("SD"), files->At(1)->Get("NM"));  // same text, another key
  EXPECT_NE(files->At(1)->Get("SD"), files->At(2)->Get("SD"));  // another text
  EXPECT_EQ(files->At(2)->Get("SD"), files->At(3)->Get("SD"));  // the last under the key, not the first
  EXPECT_NE(files->At(0)->Get("NM"), files->At(2)->Get("NM"));  // "a", but "/" was read under "NM" in between
  EXPECT_NE(files->At(4), files->At(5));
  files->At(0)->Set("SD", MakeString("/y"));
  EXPECT_EQ(files->At(1)->Get("SD")->AsString(), "/");
  files->At(0)->Set("SD", MakeString("/"));
  EXPECT_EQ(Write(files), text);
}

// A large text (a manifest of thousands of entries) is read into nodes made
// in blocks of the reader's own: each node stays whole for as long as any
// pointer holds it, in another tree or on another thread, and a text the
// plain reader gives up on late reads whole all the same.
TEST(JsonParse, ALargeTextsNodesLiveAsLongAsTheyAreHeld) {
  std::string text = R"({"Size":0,"Files":[)";
  for (int i = 0; i < 5000; ++i) {
    if (i > 0) text += ',';
    text += R"({"NM":"file_)" + std::to_string(i) + R"(.bin","SD":"/","SI":"0123456789abcdef0123456789abcde)" +
            std::to_string(i % 10) + R"(","ST":0,"SZ":)" + std::to_string(1000 + i) + "}";
  }
  text += "]}";
  ASSERT_GT(text.size(), 256u * 1024);

  const NodePtr kept = MakeObject();
  {
    const NodePtr tree = Parse(text);
    EXPECT_EQ(Write(tree), text);
    const NodePtr& files = tree->Get("Files");
    kept->Set("first", files->At(0));
    kept->Set("sign", files->At(4999)->Get("SI"));
    kept->Set("size", files->At(2500)->Get("SZ"));
  }
  EXPECT_EQ(Write(kept->Get("first")), R"({"NM":"file_0.bin","SD":"/","SI":"0123456789abcdef0123456789abcde0","ST":0,"SZ":1000})");
  EXPECT_EQ(kept->Get("sign")->AsString(), "0123456789abcdef0123456789abcde9");
  EXPECT_EQ(kept->Get("size")->AsInt(), 3500);

  // Entries let go on four threads at once, beside the tree's own end here.
  std::vector<std::thread> threads;
  {
    const NodePtr tree = Parse(text);
    const Node::Array entries = tree->Get("Files")->Items();
    for (int t = 0; t < 4; ++t) {
      Node::Array share(entries.begin() + t * 1250, entries.begin() + (t + 1) * 1250);
      threads.emplace_back([share = std::move(share)]() mutable {
        for (NodePtr& entry : share) {
          EXPECT_TRUE(entry->Get("NM")->AsString().starts_with("file_"));
          entry.reset();
        }
      });
    }
  }
  for (std::thread& thread : threads) thread.join();

  // An escape in the last entry: the full reader reads the whole text.
  std::string late = text;
  late.replace(late.rfind("file_4999"), 9, "file_\\u00414999");
  const NodePtr mended = Parse(late);
  EXPECT_EQ(mended->Get("Files")->Size(), 5000u);
  EXPECT_EQ(mended->Get("Files")->At(4999)->Get("NM")->AsString(), "file_A4999.bin");
}

TEST(JsonNode, IntegerReadingRule) {
  struct Case {
    const char* json;
    bool ok;
    std::int32_t value;
  };
  const Case cases[] = {
      {"7", true, 7},           {"\"7\"", true, 7},          {"\"-12\"", true, -12},
      {"\"+5\"", true, 5},      {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0},
      {"\"2147483648\"", false, 0}, {"\" 7\"", false, 0},     {"\"7a\"", false, 0},
      {"\"\"", false, 0},       {"\"+-5\"", false, 0},       {"1.0", false, 0},
      {"true", false, 0},       {"null", false, 0},          {"[1]", false, 0},
  };
  for (const Case& c : cases) {
    const NodePtr node = Parse(std::string("[") + c.json + "]")->At(0);
    if (c.ok) {
      EXPECT_EQ(node->AsInt(), c.value) << c.json;
    } else {
      EXPECT_THROW(node->AsInt(), engine::FormatError) << c.json;
    }
  }
  EXPECT_EQ(Parse("[\"-9000000000\"]")->At(0)->AsInt64(), -9000000000);
}

TEST(JsonNode, ReadsOfTheWrongKindThrow) {
  const NodePtr number = MakeInt(1);
  EXPECT_THROW(number->AsString(), engine::FormatError);
  EXPECT_THROW(number->AsBool(), engine::FormatError);
  EXPECT_THROW(MakeString("1.5")->AsDouble(), engine::FormatError);
  EXPECT_THROW(number->Get("k"), engine::FormatError);
  EXPECT_THROW(number->Size(), engine::FormatError);
  EXPECT_EQ(number->Find("k"), nullptr);
}

TEST(JsonNode, ObjectMembers) {
  const NodePtr object = Parse("{'a':1,'n':null}");
  EXPECT_THROW(object->Get("missing"), engine::NotFoundError);
  EXPECT_EQ(object->Find("missing"), nullptr);
  EXPECT_FALSE(object->Has("missing"));
  EXPECT_TRUE(object->Has("n"));  // a null value is present
  object->Set("b", MakeInt(2));
  object->Set("a", MakeInt(3));  // keeps its place
  object->Set("e", nullptr);
  EXPECT_EQ(object->Keys(), (std::vector<std::string>{"a", "n", "b", "e"}));
  EXPECT_TRUE(object->Get("e")->IsNull());
  EXPECT_TRUE(object->Remove("n"));
  EXPECT_FALSE(object->Remove("n"));
  EXPECT_EQ(Write(object), R"({"a":3,"b":2,"e":null})");
}

TEST(JsonNode, ValuesMovedBetweenTreesAreTheSameNode) {
  const NodePtr from = Parse("{'SI':'abc'}");
  const NodePtr to = Parse("{'SI':'abc'}");
  EXPECT_NE(from->Get("SI"), to->Get("SI"));  // equal text, two nodes
  to->Set("DLSI", from->Get("SI"));
  EXPECT_EQ(to->Get("DLSI"), from->Get("SI"));
  const NodePtr list = MakeArray();
  list->Append(from);
  EXPECT_EQ(list->At(0), from);
}

// Keys of every length round the seven bytes held in place, and one with a
// NUL byte, read back, copy, move and compare as their texts do.
TEST(JsonNode, MemberKeysOfEveryLengthKeepTheirText) {
  const std::string texts[] = {"", "a", "NM", "sevenXX", "eight_XX", std::string("a\0b", 3),
                               std::string(300, 'k')};
  for (const std::string& text : texts) {
    Key key(text);
    EXPECT_EQ(key.View(), text);
    EXPECT_EQ(key.size(), text.size());
    Key copy = key;
    EXPECT_EQ(copy, key);
    Key moved = std::move(copy);
    EXPECT_EQ(moved, text);
    Key assigned("x");
    assigned = moved;
    EXPECT_EQ(std::string(assigned), text);
    assigned = Key("seventeen letters");
    EXPECT_EQ(assigned, "seventeen letters");
    EXPECT_EQ(key < Key(text + "z"), true);
    const NodePtr object = MakeObject();
    object->Set(text, MakeInt(1));
    object->Set("other key of some length", MakeInt(2));
    EXPECT_EQ(object->Keys(), (std::vector<std::string>{text, "other key of some length"}));
    EXPECT_EQ(object->Get(text)->AsInt(), 1);
    const NodePtr read = Parse(Write(object));
    EXPECT_EQ(read->Keys(), object->Keys());
    EXPECT_TRUE(read->Remove(text));
    EXPECT_FALSE(read->Has(text));
  }
}

TEST(JsonNode, ArraySlotsAndHoles) {
  const NodePtr list = MakeArray();
  list->Append(MakeInt(1));
  list->SetAt(3, MakeString("x"));
  list->SetAt(0, nullptr);
  EXPECT_EQ(list->Size(), 4u);
  EXPECT_TRUE(IsNull(list->At(0)));
  EXPECT_TRUE(IsNull(list->At(2)));
  EXPECT_THROW(list->At(4), engine::NotFoundError);
  EXPECT_EQ(Write(list), R"([null,null,null,"x"])");
  list->Clear();
  EXPECT_EQ(list->Size(), 0u);
  EXPECT_TRUE(IsNull(nullptr));
}

TEST(JsonWrite, EscapesStringsByTheJsonRules) {
  struct Case {
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"plain/name.orbel", R"("plain/name.orbel")"},
      {"q\"b\\s", R"("q\"b\\s")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"中文 ünï", "\"中文 ünï\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Write(MakeString(c.text)), c.written);
    EXPECT_EQ(Parse("[" + c.written + "]")->At(0)->AsString(), c.text);
  }
}

TEST(JsonWrite, TheAsciiFormEscapesEveryCodePointOutsidePrintableAsciiAndReadsBackWhole) {
  struct Case {
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"plain ~", R"("plain ~")"},
      {"q\"b\\s\n\r\t\b\f", R"("q\"b\\s\n\r\t\b\f")"},
      {std::string("\x01\x1f\x7f\0", 4), R"("\u0001\u001F\u007F\u0000")"},
      {"é中", R"("\u00E9\u4E2D")"},
      {"\xF0\x9F\x98\x80", R"("\uD83D\uDE00")"},  // U+1F600: a surrogate pair
      {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", R"("\uFFFF\uDBFF\uDFFF")"},
  };
  for (const Case& c : cases) {
    const NodePtr tree = Parse(R"({"k": 1})");
    tree->Set(c.text, MakeString(c.text));
    const std::string written = WriteAscii(tree);
    EXPECT_EQ(written, "{\"k\":1," + c.written + ":" + c.written + "}");
    EXPECT_EQ(Parse(written)->Get(c.text)->AsString(), c.text);
  }
  // Bytes that are not UTF-8: a stray continuation, a cut sequence, an
  // overlong form, a surrogate, past U+10FFFF.
  for (const char* bad : {"\x80", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    EXPECT_THROW(WriteAscii(MakeString(bad)), engine::FormatError) << bad;
  }
}

// What WriteAscii refuses, IsUtf8 finds and MendUtf8 mends to text it takes:
// a whole out-of-bounds sequence as one U+FFFD, each other stray byte as one.
TEST(JsonWrite, TextThatIsNotUtf8IsFoundAndMended) {
  const std::string bad = "\xEF\xBF\xBD";
  const struct {
    std::string text;
    std::string mended;
  } cases[] = {
      {"plain \xC3\xA9 \xF0\x9F\x98\x80", "plain \xC3\xA9 \xF0\x9F\x98\x80"},
      {"\x80", bad},
      {"a\xC3", "a" + bad},
      {"\xE2\x82z", bad + bad + "z"},
      {"\xC0\xAF", bad},
      {"\xED\xB0\x80", bad},
      {"\xF4\x90\x80\x80", bad},
      {"\xFF\xFE", bad + bad},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::json::IsUtf8(c.text), c.text == c.mended) << c.text;
    EXPECT_EQ(engine::json::MendUtf8(c.text), c.mended) << c.text;
    EXPECT_NO_THROW(WriteAscii(MakeString(c.mended))) << c.text;
  }
}

TEST(JsonWrite, NumbersReadBackAsTheSameKind) {
  const NodePtr list = Parse("[1.0,0.1,-2,1e300,123456789012]");
  list->Append(MakeReal(1.0 / 0.0));
  EXPECT_EQ(Write(list), "[1.0,0.1,-2,1e+300,123456789012,null]");
  EXPECT_TRUE(Parse(Write(list))->At(0)->IsReal());
}

TEST(JsonWrite, PrettyLayout) {
  const NodePtr root = Parse("{'a':[1,{'b':null}],'c':{},'d':[]}");
  EXPECT_EQ(Write(root, true),
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    {\n"
            "      \"b\": null\n"
            "    }\n"
            "  ],\n"
            "  \"c\": {},\n"
            "  \"d\": []\n"
            "}");
  EXPECT_EQ(Write(Parse(Write(root, true))), Write(root));
  EXPECT_EQ(Write(nullptr), "null");
}

}  // namespace
