#include "engine/json/Json.h"

#include <gtest/gtest.h>

#include <string>

using engine::JsonNode;

namespace {

// The shape a spreadsheet page arrives in: rows of differing length, numbers among the texts.
const char* kPage = R"({
  "range": "LevelUp!A1:Z1000",
  "values": [["Name", "", "Count"], ["a", "x", 1], ["b", "y"], ["c"]],
  "flags": {"on": true, "off": false, "none": null, "ratio": 1.5, "big": 12345678901234, "neg": -2}
})";

TEST(JsonNode, ReadsMembersElementsAndCounts) {
    std::string error = "stale";
    JsonNode root = JsonNode::Parse(kPage, &error);
    ASSERT_TRUE(root.Exists());
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(root.IsObject());
    EXPECT_EQ(root.Count(), 3);

    JsonNode values = root["values"];
    ASSERT_TRUE(values.IsArray());
    EXPECT_EQ(values.Count(), 4);
    EXPECT_EQ(values[0].Count(), 3);
    EXPECT_EQ(values[2].Count(), 2);
    EXPECT_EQ(values[0][0].Text(), "Name");
    EXPECT_EQ(values[0][1].Text(), "");
    EXPECT_EQ(values[std::size_t{3}][0u].TextOr(), "c");
    EXPECT_EQ(root.Member("range").At(0).Count(), 0);
}

TEST(JsonNode, MissingMembersAndElementsAreNothing) {
    JsonNode root = JsonNode::Parse(kPage);
    const JsonNode missing[] = {
        root["nope"],                       // no such member
        root["values"][9],                  // index past the end
        root["values"][-1],                 // negative index
        root["values"][2][5],               // past the end of a short row
        root["nope"]["deeper"][0]["still"], // chains through nothing
        JsonNode(),                         // default
    };
    for (const JsonNode& node : missing) {
        SCOPED_TRACE(node.Dump());
        EXPECT_FALSE(node.Exists());
        EXPECT_TRUE(node.IsNull());
        EXPECT_TRUE(node == nullptr);
        EXPECT_FALSE(node != nullptr);
        EXPECT_EQ(node.Count(), 0);
        EXPECT_EQ(node.Text(), std::nullopt);
        EXPECT_EQ(node.TextOr("fallback"), "fallback");
        EXPECT_FALSE(node == "");
        EXPECT_TRUE(node != "");
        EXPECT_EQ(node.Dump(), "null");
    }
    // A JSON null exists but still compares equal to nothing.
    JsonNode none = root["flags"]["none"];
    EXPECT_TRUE(none.Exists());
    EXPECT_TRUE(none == nullptr);
    EXPECT_EQ(none.Text(), std::nullopt);
    // Present values are not nothing, an empty string included.
    EXPECT_TRUE(root["values"][0][1] != nullptr);
    EXPECT_TRUE(root["values"][0][1] == "");
}

TEST(JsonNode, WrongKindAccessGivesNothing) {
    JsonNode root = JsonNode::Parse(kPage);
    EXPECT_FALSE(root[0].Exists());                 // index into an object
    EXPECT_FALSE(root["values"]["Name"].Exists());  // member of an array
    EXPECT_FALSE(root["range"]["x"].Exists());      // member of a string
    EXPECT_FALSE(root["range"][0].Exists());        // element of a string
    EXPECT_FALSE(root["flags"]["on"][0].Exists());  // element of a bool
    EXPECT_EQ(root["range"].Count(), 0);            // a string counts no elements
    EXPECT_EQ(root["values"].Text(), std::nullopt); // containers have no text
    EXPECT_EQ(root["flags"].Text(), std::nullopt);
}

TEST(JsonNode, ScalarsAsTextAndComparison) {
    JsonNode root = JsonNode::Parse(kPage);
    JsonNode flags = root["flags"];
    struct Case {
        JsonNode node;
        const char* text;
    };
    const Case cases[] = {
        {root["values"][1][2], "1"},    {flags["ratio"], "1.5"}, {flags["big"], "12345678901234"},
        {flags["neg"], "-2"},           {flags["on"], "true"},   {flags["off"], "false"},
        {root["values"][0][0], "Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.node.Text(), c.text);
        EXPECT_TRUE(c.node == c.text);
        EXPECT_TRUE(c.text == c.node);
        EXPECT_FALSE(c.node == std::string(c.text) + "x");
    }
    EXPECT_TRUE(root["values"][1][2].IsNumber());
    EXPECT_TRUE(flags["on"].IsBool());
    EXPECT_TRUE(root["range"].IsString());
}

TEST(JsonNode, DumpWritesJsonText) {
    JsonNode root = JsonNode::Parse(R"({"s": "a \"q\"", "n": 3, "row": ["x", 1, null]})");
    EXPECT_EQ(root["s"].Dump(), R"("a \"q\"")");
    EXPECT_EQ(root["n"].Dump(), "3");
    EXPECT_EQ(root["row"].Dump(), R"(["x",1,null])");
}

TEST(JsonNode, BadTextGivesNothingWithAReason) {
    const std::string deep =
        std::string(JsonNode::kMaxDepth + 1, '[') + std::string(JsonNode::kMaxDepth + 1, ']');
    const char* bad[] = {"",
                         "   ",
                         "{",
                         R"({"a": })",
                         "[1, 2",
                         "tru",
                         "{} trailing",
                         "<html>Error</html>",
                         "\"\xff\xfe\"",
                         deep.c_str()};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::string error;
        JsonNode node = JsonNode::Parse(text, &error);
        EXPECT_FALSE(node.Exists());
        EXPECT_TRUE(node == nullptr);
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(node["values"][0].Exists());
    }
    // Valid texts that are not objects still exist, "null" included.
    EXPECT_TRUE(JsonNode::Parse("null").Exists());
    EXPECT_EQ(JsonNode::Parse("7").Text(), "7");
    const std::string deepOk = std::string(JsonNode::kMaxDepth, '[') + std::string(JsonNode::kMaxDepth, ']');
    EXPECT_TRUE(JsonNode::Parse(deepOk).Exists());
    // Brackets inside strings do not count as nesting.
    EXPECT_TRUE(JsonNode::Parse("\"" + std::string(2000, '[') + "\"").IsString());
}

TEST(JsonNode, CopiesShareTheDocumentAndOutliveTheRoot) {
    JsonNode cell;
    {
        JsonNode root = JsonNode::Parse(kPage);
        cell = root["values"][1][0];
    }
    EXPECT_EQ(cell.Text(), "a"); // the document lives while any node of it does
    JsonNode copy = cell;
    EXPECT_TRUE(copy == "a");
}

} // namespace
