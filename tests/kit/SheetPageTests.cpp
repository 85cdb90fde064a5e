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
    ASSERT_EQ(page.columns.size(), 4u);
    EXPECT_EQ(page.columns[0].value, (std::vector<std::optional<std::string>>{"a", "b", "c"}));
    EXPECT_TRUE(page.columns[2].value.empty());
    EXPECT_EQ(page.columns[3].value, (std::vector<std::optional<std::string>>{"e", "5", std::nullopt}));
    // One entry per cell of the first row; short rows give nothing there.
    ASSERT_EQ(page.rows.size(), 3u);
    EXPECT_EQ(page.rows[1].value,
              (std::vector<std::optional<std::string>>{"b", std::nullopt, std::nullopt, "5"}));

    EXPECT_FALSE(FillPageFromValues(page, engine::JsonNode::Parse(R"({"error": 1})")));
    EXPECT_TRUE(page.columns.empty());
    EXPECT_TRUE(page.rows.empty());
}
