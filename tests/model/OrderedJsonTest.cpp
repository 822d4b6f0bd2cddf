#include "model/Json.h"
#include "model/OrderedJson.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(OrderedJson, MembersKeepTheirOrderAtEveryLevel) {
    TOrderedJson list = TOrderedJson::Array();
    list.Append(TOrderedJson::Object({{u"z"_s, 1}, {u"a"_s, 2}}));
    list.Append(QJsonArray{3, u"x"_s});
    const TOrderedJson body = TOrderedJson::Object({{u"userKey"_s, 12},
                                                    {u"examArray"_s, list},
                                                    {u"big"_s, qint64{5000000000}},
                                                    {u"rate"_s, 0.5},
                                                    {u"on"_s, true},
                                                    {u"none"_s, TOrderedJson()},
                                                    {u"empty"_s, TOrderedJson::Object()},
                                                    {u"nothing"_s, TOrderedJson::Array()}});
    EXPECT_EQ(body.ToJson(), R"({"userKey":12,"examArray":[{"z":1,"a":2},[3,"x"]],"big":5000000000,"rate":0.5,)"
                             R"("on":true,"none":null,"empty":{},"nothing":[]})");
}

TEST(OrderedJson, TextsAreEscapedAndReadBackUnchanged) {
    const QString odd = u"따옴표\" 역슬래시\\ 줄\n탭\t제어\x01 끝"_s;
    TOrderedJson body = TOrderedJson::Object();
    body.Add(u"이름 \"키\""_s, odd);
    const std::optional<TJsonDoc> doc = TJsonDoc::Parse(body.ToJson());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root()["이름 \"키\""].toString(), odd);
}
