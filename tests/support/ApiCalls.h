#pragma once

// Calls of the stand-in server's API the way the program makes them: form
// bodies built with the program's parameter builders, JSON bodies sent as
// code page 949 bytes.

#include "DevServerHarness.h"
#include "Seed.h"
#include "net/HttpTransport.h"
#include "net/Params.h"
#include "platform/CodePage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <utility>

class TApiCaller {
public:
    explicit TApiCaller(TDevServerHarness& harness)
        : m_base(QString::fromStdString(harness.server().url())), m_options{QString::fromStdString(
                                                                                harness.server().caFile()),
                                                                            5, 10} {}

    // Every value as text, in the order given.
    QJsonObject Form(const QString& path, const QList<std::pair<QString, QString>>& fields) const {
        QString params;
        for (const auto& [name, value] : fields) {
            params = AddStrParam(name, value, params);
        }
        return Post(path, params.toUtf8(), "application/x-www-form-urlencoded");
    }

    QJsonObject Json(const QString& path, const QJsonObject& body) const {
        return Post(path,
                    ToCodePage949(QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))),
                    "application/json");
    }

    // A JSON body written by hand, as no encoder writes it.
    QJsonObject RawJson(const QString& path, const QByteArray& body) const {
        return Post(path, body, "application/json");
    }

    THttpResponse Get(const QString& path, const QByteArray& method = "GET") const {
        THttpRequest request;
        request.method = method;
        request.url = m_base + path;
        return PerformHttp(request, m_options);
    }

    QString base() const { return m_base; }

private:
    QJsonObject Post(const QString& path, const QByteArray& body, const QByteArray& type) const {
        THttpRequest request;
        request.method = "POST";
        request.url = m_base + path;
        request.headers = {{"Content-Type", type}, {"Accept", "application/json"}};
        request.body = body;
        const THttpResponse response = PerformHttp(request, m_options);
        return QJsonDocument::fromJson(response.body).object();
    }

    QString m_base;
    THttpOptions m_options;
};

inline bool IsOk(const QJsonObject& reply) {
    return reply.value(QLatin1String("code")).toString() == "OK";
}

inline QString FailMsg(const QJsonObject& reply) {
    return reply.value(QLatin1String("value")).toObject().value(QLatin1String("fail_msg")).toString();
}

// A refused request: any code but "OK", with a Korean message.
inline bool IsRefused(const QJsonObject& reply) {
    const QString message = FailMsg(reply);
    bool korean = false;
    for (const QChar c : message) {
        korean = korean || (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3);
    }
    return !reply.isEmpty() && !IsOk(reply) && korean;
}

inline QJsonArray Values(const QJsonObject& reply) {
    return reply.value(QLatin1String("value")).toArray();
}

// {"exam_key": k} objects of a key list.
inline QJsonArray KeyObjects(const char* name, std::initializer_list<qint64> keys) {
    QJsonArray array;
    for (const qint64 key : keys) {
        array.append(QJsonObject{{QLatin1String(name), key}});
    }
    return array;
}

// Logs the user with the key in, as the login dialog does (every demo user
// has the demo password); true when the server took it.
inline bool LogIn(TDevServerHarness& harness, qint64 userKey) {
    const auto rows =
        harness.server().db().Query("SELECT user_id FROM users WHERE user_key = ?", {std::int64_t{userKey}});
    if (rows.empty()) {
        return false;
    }
    return IsOk(TApiCaller(harness).Form(
        QStringLiteral("/application/ruzozuvaz_member/user_manage/login/login/login.json"),
        {{QStringLiteral("userId"), QString::fromStdString(devserver::AsText(rows[0][0]))},
         {QStringLiteral("userPw"), QString::fromLatin1(devserver::kDemoPassword)}}));
}
