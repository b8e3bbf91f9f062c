#include "core/args.hpp"

#include <gtest/gtest.h>

using namespace telvy::core;

TEST(Args, WholeNumberFrom0To4294967295)
{
    const std::string prefix = "invalid args `count` for command `update_unread_badge`: ";
    const std::string range = ", expected a whole number from 0 to 4294967295";
    struct Case {
        const char* args;
        std::int64_t value; // -1: rejected with error
        std::string error;
    };
    const Case cases[] = {
        {R"({"count":0})", 0, ""},
        {R"({"count":9})", 9, ""},
        {R"({"count":4294967295})", 4294967295, ""},
        {R"({"count":7.0})", 7, ""},
        {R"({})", -1, prefix + "missing required key `count`"},
        {R"({"Count":1})", -1, prefix + "missing required key `count`"},
        {R"({"count":-1})", -1, prefix + "invalid value: integer `-1`" + range},
        {R"({"count":4294967296})", -1, prefix + "invalid value: integer `4294967296`" + range},
        {R"({"count":2.5})", -1, prefix + "invalid type: floating point `2.5`" + range},
        {R"({"count":"3"})", -1, prefix + "invalid type: text `\"3\"`" + range},
        {R"({"count":null})", -1, prefix + "invalid type: null `null`" + range},
        {R"({"count":true})", -1, prefix + "invalid type: boolean `true`" + range},
        {R"({"count":[1]})", -1, prefix + "invalid type: an array" + range},
        {R"({"count":1e300})", -1, prefix + "invalid value: floating point `1e+300`" + range},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.args);
        auto count = args::whole_u32(Json::parse(c.args), "count", "update_unread_badge");
        if (c.value >= 0) {
            ASSERT_TRUE(count) << count.error().message;
            EXPECT_EQ(*count, c.value);
        } else {
            ASSERT_FALSE(count);
            EXPECT_EQ(count.error().message, c.error);
        }
    }
}

TEST(Args, Texts)
{
    auto args = Json::parse(R"({"title":"새 메시지","body":null,"n":1})");
    EXPECT_EQ(*args::text(args, "title", "notification:notify"), "새 메시지");
    EXPECT_EQ(args::text(args, "n", "notification:notify").error().message,
              "invalid args `n` for command `notification:notify`: invalid type: integer `1`, expected a text");
    EXPECT_EQ(args::text(args, "body", "notification:notify").error().message,
              "invalid args `body` for command `notification:notify`: invalid type: null `null`, expected a text");
    EXPECT_EQ(*args::optional_text(args, "body", "x"), std::nullopt);
    EXPECT_EQ(*args::optional_text(args, "absent", "x"), std::nullopt);
    EXPECT_EQ(**args::optional_text(args, "title", "x"), "새 메시지");
    EXPECT_FALSE(args::optional_text(args, "n", "x"));
}
