/*
 * Checks how a JSON answer becomes a Page by two routes: FillPageFromValues takes a parsed root,
 * FillPageFromText reads the text itself. Both must build the same two views, the JSON rows in
 * order and their transposition, and both must leave the page empty when they refuse. The text
 * route also returns a PageFault and writes a message. Either route can be given a PageBounds that
 * limits the page.
 */
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorData.h"
#include "engine/json/Json.h"

TEST(SheetPage, ValuesFillRowsAndTheTransposedColumns) {
    const auto root = engine::JsonNode::Parse(R"({"values": [["a", "b", "c"], ["d"], [], ["e", 5, null]]})");
    Page page;
    ASSERT_TRUE(FillPageFromValues(page, root));
    // columns has one entry per inner array of "values", so its index is the JSON row. The empty
    // third array still takes a place, as columns[2].
    ASSERT_EQ(page.columns.size(), 4u);
    EXPECT_EQ(page.columns[0].value, (std::vector<std::optional<std::string>>{"a", "b", "c"}));
    EXPECT_TRUE(page.columns[2].value.empty());
    EXPECT_EQ(page.columns[3].value, (std::vector<std::optional<std::string>>{"e", "5", std::nullopt}));
    // One entry per cell of the first row; short rows give nothing there.
    ASSERT_EQ(page.rows.size(), 3u);
    // Index 1 is taken from each of the four arrays: "b", nothing in ["d"], nothing in [], then
    // the number 5 as text.
    EXPECT_EQ(page.rows[1].value,
              (std::vector<std::optional<std::string>>{"b", std::nullopt, std::nullopt, "5"}));

    // The page is still full from the first call, so a refusal has to clear both views, not just
    // return false.
    EXPECT_FALSE(FillPageFromValues(page, engine::JsonNode::Parse(R"({"error": 1})")));
    EXPECT_TRUE(page.columns.empty());
    EXPECT_TRUE(page.rows.empty());
}

// The answer's text goes straight into the page; it must give the page a parsed root gives.
TEST(SheetPage, TheTextReaderBuildsThePageTheParsedRootGives) {
    // These are places where two readers could drift apart: number formats, objects and arrays as
    // cells, rows that are not arrays, a repeated key, escapes, and a "values" below the top
    // level.
    const char* texts[] = {
        R"({"values": [["a", "b", "c"], ["d"], [], ["e", 5, null]]})",
        R"({"range": "A1", "values": [[1.5, true, -3, 18446744073709551615, {"x": [1]}, [2]], "odd", {"k": 1}]})",
        R"({"values": [["first"]], "values": [["last"]]})",
        R"({"values": []})",
        R"({"nested": {"values": [["not the page"]]}, "values": [["\u00e9\n"]]})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Page fromText, fromRoot;
        // Starts with text so that a success is seen to overwrite it.
        std::string why = "unchanged";
        EXPECT_EQ(FillPageFromText(fromText, text, &why), PageFault::None);
        EXPECT_EQ(why, "");
        ASSERT_TRUE(FillPageFromValues(fromRoot, engine::JsonNode::Parse(text)));
        ASSERT_EQ(fromText.columns.size(), fromRoot.columns.size());
        for (std::size_t i = 0; i < fromText.columns.size(); i++)
            EXPECT_EQ(fromText.columns[i].value, fromRoot.columns[i].value) << "row " << i;
        ASSERT_EQ(fromText.rows.size(), fromRoot.rows.size());
        for (std::size_t j = 0; j < fromText.rows.size(); j++)
            EXPECT_EQ(fromText.rows[j].value, fromRoot.rows[j].value) << "column " << j;
    }
}

TEST(SheetPage, FaultsLeaveThePageEmpty) {
    // Low bounds let a short text pass each limit. Seven letters in rows of 3, 3 and 1 keep to 3
    // rows and 3 columns but exceed 6 cells. In the last case only 3 cells are stored, yet the
    // transposed grid would need 3 x 3 = 9.
    const PageBounds small{.rows = 3, .columns = 3, .cells = 6, .textBytes = 8};
    const struct {
        std::string text;
        PageFault fault;
        const char* why;
    } cases[] = {
        {"<html>", PageFault::NotJson, "parse error"},
        {R"({"values": [["a"]])", PageFault::NotJson, "parse error"},
        {R"({"x": )" + std::string(600, '[') + std::string(600, ']') + "}", PageFault::NotJson,
         "nests deeper"},
        {R"({"values": "a"})", PageFault::NoValues, ""},
        {R"({"values": [["a"]], "values": 1})", PageFault::NoValues, ""},
        {R"([["a"]])", PageFault::NoValues, ""},
        {R"({"error": {"values": [["a"]]}})", PageFault::NoValues, ""},
        {R"({"values": [[], [], [], []]})", PageFault::TooLarge, "more than 3 rows"},
        {R"({"values": [["a", "b", "c", "d"]]})", PageFault::TooLarge, "more than 3 cells"},
        {R"({"values": [["a", "b", "c"], ["d", "e", "f"], ["g"]]})", PageFault::TooLarge,
         "more than 6 cells"},
        {R"({"values": [["abcdefghi"]]})", PageFault::TooLarge, "bytes of cell text"},
        // A short first-row-long page over empty rows: the transposed view is what grows.
        {R"({"values": [["a", "b", "c"], [], []]})", PageFault::TooLarge, "3 rows by 3 columns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        Page page;
        // Entries left from earlier use, so the emptiness checks below prove that a fault clears
        // the page.
        page.columns.resize(2);
        page.rows.resize(2);
        std::string why;
        EXPECT_EQ(FillPageFromText(page, c.text, &why, small), c.fault);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_TRUE(page.columns.empty());
        EXPECT_TRUE(page.rows.empty());
        if (c.fault == PageFault::TooLarge) {
            EXPECT_FALSE(FillPageFromValues(page, engine::JsonNode::Parse(c.text), small));
            EXPECT_TRUE(page.columns.empty());
        }
    }
}

// A 30 KB answer once described a grid of 36 million cells (about 1.4 GB); the default bounds
// refuse it before the grid is built.
TEST(SheetPage, ASmallAnswerCannotDescribeAHugePage) {
    // Builds one row of 1501 numbers, 0 to 1500, followed by 6000 empty rows. That is about 24 KB
    // of text, but a transposed grid of 6001 x 1501 = 9,007,501 cells.
    std::string text = R"({"values":[[0)";
    for (int i = 1; i <= 1'500; i++)
        text += "," + std::to_string(i);
    text += "]";
    for (int i = 0; i < 6'000; i++)
        text += ",[]";
    text += "]}";
    Page page;
    std::string why;
    // No bounds are passed here, so the defaults must refuse the page.
    EXPECT_EQ(FillPageFromText(page, text, &why), PageFault::TooLarge);
    EXPECT_NE(why.find("6001 rows by 1501 columns"), std::string::npos) << why;
    EXPECT_TRUE(page.rows.empty());
    EXPECT_FALSE(FillPageFromValues(page, engine::JsonNode::Parse(text)));
}
