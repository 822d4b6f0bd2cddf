#include "Content.h"
#include "PasswordHash.h"
#include "Replies.h"
#include "routes/Routes.h"

namespace devserver {

void RegisterLoginRoutes(httplib::Server& server, ServerContext& context) {
    // The password of an unknown user is checked against this, so that the
    // answer takes as long as for a known user and does not tell which user
    // ids exist.
    const std::string nobodysHash = HashPassword("no user has this password");
    RegisterPost(server, std::string(kApiRoot) + "/user_manage/login/login/login.json",
                [&context, nobodysHash](const httplib::Request& req, const std::string& body,
                                        httplib::Response& res) {
                    RequestParams params(req, body);
                    const QString userId = params.requireText("userId");
                    const QString password = params.requireText("userPw");
                    if (!params.ok()) {
                        ReplyFail(res, params.problem());
                        return;
                    }
                    const auto rows = context.db.Query(
                        "SELECT user_key, user_name, password FROM users WHERE user_id = ?", {userId.toStdString()});
                    const bool verified =
                        VerifyPassword(password.toStdString(), rows.empty() ? nobodysHash : AsText(rows[0][2]));
                    if (rows.empty() || !verified) {
                        ReplyFail(res, QStringLiteral("아이디 또는 비밀번호가 올바르지 않습니다."));
                        return;
                    }
                    // The report routes take comments only from users who
                    // have logged in.
                    context.db.Exec("UPDATE users SET login_datetime = ? WHERE user_key = ?",
                                    {NowText(), rows[0][0]});
                    ReplyOk(res, QJsonObject{{"user_key", static_cast<qint64>(AsInt(rows[0][0]))},
                                             {"user_name", QString::fromStdString(AsText(rows[0][1]))}});
                });
}

} // namespace devserver
