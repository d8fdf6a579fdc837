/*
 * Checks that server lists written as Lua table literals are read as plain data, and that code in
 * their place is refused. parseLiteral takes a single value and explains a refusal through its
 * error argument; parseServerList also demands a list of tables and logs a refusal under the label
 * it is given.
 */
#include <gtest/gtest.h>

#include "app/manager/ServerList.h"
#include "platform/Log.h"

TEST(ServerList, ReadsAListLiteralAsData) {
    // The raw string passes backslashes on, so the parser itself has to resolve the escaped quotes
    // in the second name. Commas and semicolons both separate fields, and the number 1 and the
    // text "7" keep their types.
    const char* text = R"({
        {id=1, showid=1, name="一区", socket="127.0.0.1:7863", status=1, isNew=true, checkDate=nil,
         openDateTime="2016-01-26 11:00:00", workload=-2.5, note='单引号 "内"'},
        -- a comment line
        {id="7"; name="七\"区\"", socket="h:1", status=5, tags={1, 2, "三"}},
    })";
    auto list = serverlist::parseServerList(text, "test");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    const auto& a = (*list)[0];
    EXPECT_EQ(a["id"], 1);
    EXPECT_EQ(a["name"], "一区");
    EXPECT_EQ(a["socket"], "127.0.0.1:7863");
    EXPECT_EQ(a["isNew"], true);
    EXPECT_FALSE(a.contains("checkDate"));  // nil: no value
    EXPECT_EQ(a["workload"], -2.5);
    EXPECT_EQ(a["note"], "单引号 \"内\"");
    const auto& b = (*list)[1];
    EXPECT_EQ(b["id"], "7");
    EXPECT_EQ(b["name"], "七\"区\"");
    EXPECT_EQ(b["tags"], (platform::Json{1, 2, "三"}));
    // An empty list is a valid answer, distinct from a refusal.
    EXPECT_EQ(serverlist::parseServerList("{}", "empty")->size(), 0u);
}

TEST(ServerList, RefusesAnythingThatIsNotData) {
    struct Case {
        const char* text;
        const char* why;
    };
    // The reason need only be part of the message. In {{id=1+2}} the 1 is read as a number and the
    // + after it is refused, so nothing is ever calculated.
    for (const Case& c : {
             Case{"", "value missing"},
             Case{"{{id=os.execute(\"rm -rf /\")}}", "is not data"},
             Case{"{{id=1, name=\"a\" .. \"b\"}}", "unexpected '.'"},
             Case{"{{id=1}} {{id=2}}", "text after the value"},
             Case{"{{id=x}}", "is not data"},
             Case{"{{id=1, name=\"open}}", "text not closed"},
             Case{"{{id=1+2}}", "unexpected '+'"},
             Case{"{{id=0x10}}", "malformed number"},
             Case{"{{id=1}", "list not closed"},
             Case{"{{id=1, 2}}", "mixes named and listed"},
             Case{"(function() return {} end)()", "unexpected '('"},
             Case{"{{name=\"\\q\"}}", "unknown escape"},
         }) {
        std::string error;
        EXPECT_FALSE(serverlist::parseLiteral(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
    }
    // Data of the wrong shape is no server list either.
    platform::LogCapture log;
    // Both are readable literals, but the first holds numbers instead of tables and the second is
    // one record, not a list of records.
    EXPECT_FALSE(serverlist::parseServerList("{1, 2}", "shape"));
    EXPECT_FALSE(serverlist::parseServerList("{id=1}", "shape"));
    EXPECT_TRUE(log.contains("server list shape"));
    // Nesting beyond what a server list needs is refused, not recursed into.
    EXPECT_FALSE(serverlist::parseLiteral(std::string(10000, '{') + std::string(10000, '}')));
}
