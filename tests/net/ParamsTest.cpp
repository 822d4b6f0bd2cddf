/*
 * Checks the query-string helpers: how integer and string parameters are appended, which bytes the
 * URL encoder keeps or escapes, how a failure message is picked from a parsed reply, and the text
 * built for an HTTP error status.
 */
#include "net/Params.h"

#include <gtest/gtest.h>


TEST(Params, Builders) {
    EXPECT_EQ(AddIntParam("pClKey", 0, ""), "pClKey=0");
    EXPECT_EQ(AddIntParam("pClKey", -12, "a=1"), "a=1&pClKey=-12");
    // A Korean syllable, a space, 1, a plus sign and 1.
    EXPECT_EQ(AddStrParam("pName", QStringLiteral("한 1+1"), ""), "pName=%ED%95%9C+1%2B1");
    // Only the value is encoded: the name keeps its space, and an empty value still leaves the
    // equals sign.
    EXPECT_EQ(AddStrParam("p Name", "", "x=y"), "x=y&p Name=");
}

TEST(Params, UrlEncodeByteClasses) {
    EXPECT_EQ(UrlEncode("AZaz09!$'()*-._@"), "AZaz09!$'()*-._@");
    EXPECT_EQ(UrlEncode(" "), "+");
    EXPECT_EQ(UrlEncode(QByteArray("\x00\x1F\x7F\x80\xFF", 5)), "%00%1F%7F%80%FF");
    EXPECT_EQ(UrlEncode("&=+%/?#~,;:"), "%26%3D%2B%25%2F%3F%23%7E%2C%3B%3A");
}

TEST(Params, GetFailMsg) {
    struct Case {
        const char* reply;  // nullptr: no reply object
        const char* message;
    } cases[] = {
        {nullptr, "기본"},
        {R"({"code":"FAIL"})", "기본"},
        {R"({"code":"FAIL","value":null})", "기본"},
        {R"({"code":"FAIL","value":{}})", ""},
        {R"({"code":"FAIL","value":{"fail_msg":"없는 분류입니다."}})", "없는 분류입니다."},
        {R"({"code":"FAIL","value":{"fail_msg":null}})", "-"},
        {R"({"code":"FAIL","value":"text"})", "기본"},
    };
    // The default comes back when there is no reply, no value, a null value or a non-object value.
    // An object without fail_msg gives an empty text, and a null fail_msg gives a dash.
    for (const Case& c : cases) {
        std::optional<TJsonDoc> reply;
        if (c.reply) {
            reply = TJsonDoc::Parse(QByteArray(c.reply));
        }
        EXPECT_EQ(GetFailMsg(QStringLiteral("기본"), reply), QString::fromUtf8(c.message)) << (c.reply ? c.reply : "none");
    }
}

TEST(Params, ProtocolErrorText) {
    EXPECT_EQ(ProtocolErrorText(404, "Not Found"),
              "Indy raised a protocol error!\r\nHTTP status code: 404\r\nError messageNot Found");
}
