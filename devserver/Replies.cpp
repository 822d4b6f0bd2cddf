/*
 * Builds the server's replies and reads its requests. JSON replies are objects with "code" and
 * usually "value"; the row helpers turn database rows into JSON, either as Qt objects or straight
 * into text for long lists. RequestParams reads named parameters from query and form fields or
 * from a JSON body and keeps the first problem it meets. RegisterPost reads each POST body under
 * the current request's limit, refuses it through RefuseBody when too large or cut short, and
 * turns a handler's exception into an "ERROR" reply. InstallErrorReplies gives error statuses a
 * JSON reply of the same shape.
 */
#include "Replies.h"

#include "Connections.h"
#include "platform/CodePage.h"

#include <QJsonDocument>
#include <QLocale>

#include <cctype>
#include <cmath>
#include <cstdio>

namespace devserver {

namespace {
void SetJson(httplib::Response& res, const QJsonObject& object) {
    res.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json; charset=utf-8");
}
} // namespace

void ReplyOk(httplib::Response& res, const QJsonValue& value) {
    QJsonObject reply{{"code", "OK"}};
    // An undefined value leaves "value" out; a null one is written as null.
    if (!value.isUndefined()) {
        reply.insert("value", value);
    }
    SetJson(res, reply);
}

void ReplyOkJson(httplib::Response& res, const std::string& valueJson) {
    // valueJson is placed as is and must already be valid JSON, such as RowArrayJson's text.
    res.set_content(R"({"code":"OK","value":)" + valueJson + "}", "application/json; charset=utf-8");
}

void AppendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// names[i] names row[i]; the shorter of the two sets the count. int64 values become numbers, every
// other value a string through AsText.
QJsonObject RowObject(const Row& row, std::span<const char* const> names) {
    QJsonObject object;
    for (size_t i = 0; i < names.size() && i < row.size(); ++i) {
        if (std::holds_alternative<std::int64_t>(row[i])) {
            object.insert(QLatin1String(names[i]), static_cast<qint64>(AsInt(row[i])));
        } else {
            object.insert(QLatin1String(names[i]), QString::fromStdString(AsText(row[i])));
        }
    }
    return object;
}

// Like RowObject but written straight into text; names go in unescaped, so they must need no
// escaping.
void AppendRowJson(std::string& out, const Row& row, std::span<const char* const> names) {
    out += '{';
    for (size_t i = 0; i < names.size() && i < row.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += '"';
        out += names[i];
        out += "\":";
        if (std::holds_alternative<std::int64_t>(row[i])) {
            out += std::to_string(AsInt(row[i]));
        } else {
            AppendJsonString(out, AsText(row[i]));
        }
    }
    out += '}';
}

std::string RowArrayJson(const std::vector<Row>& rows, std::span<const char* const> names) {
    std::string json = "[";
    // A rough guess of 24 bytes per field, to avoid regrowing long replies.
    json.reserve(rows.size() * names.size() * 24 + 2);
    for (const Row& row : rows) {
        // Only "[" is there before the first row, so a size above 1 means a row precedes and needs
        // a comma.
        if (json.size() > 1) {
            json += ',';
        }
        AppendRowJson(json, row, names);
    }
    json += ']';
    return json;
}

void ReplyFail(httplib::Response& res, const QString& message, const char* code) {
    SetJson(res, QJsonObject{{"code", QString::fromLatin1(code)}, {"value", QJsonObject{{"fail_msg", message}}}});
}

void ReplyCode(httplib::Response& res, const char* code, const QJsonValue& value) {
    SetJson(res, QJsonObject{{"code", QString::fromLatin1(code)}, {"value", value}});
}

void ReplyLegacy(httplib::Response& res, bool ok, const std::string& payload) {
    // Wraps the payload between a status line and <END_DATA> in a small HTML page.
    res.set_content(std::string("<HTML><BODY>\n") + (ok ? "SERVER_RET = OK<BR>" : "SERVER_RET = FAIL<BR>") + payload +
                        "<END_DATA>\n</BODY></HTML>\n",
                    "text/html; charset=utf-8");
}

std::multimap<std::string, std::string> ParseFormText(const std::string& text) {
    const auto decode = [](const std::string& s) {
        std::string out;
        out.reserve(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            // "+" becomes a space and "%41" an "A"; a "%" without two hex digits after it is kept
            // as is.
            if (c == '+') {
                out += ' ';
            } else if (c == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                       std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
                out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += c;
            }
        }
        return out;
    };
    std::multimap<std::string, std::string> fields;
    size_t start = 0;
    // "<=" lets the text after the last "&" be read. "a=1&b=x%20y&&c" gives a "1", b "x y", c ""
    // (no "="); the empty pair is skipped, and repeated names are all kept.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string pair = text.substr(start, end - start);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            fields.emplace(decode(pair.substr(0, eq)), eq == std::string::npos ? std::string() : decode(pair.substr(eq + 1)));
        }
        start = end + 1;
    }
    return fields;
}

RequestParams::RequestParams(const httplib::Request& req, const std::string& body) {
    const std::string type = req.get_header_value("Content-Type");
    // Query parameters always go into m_form, but a JSON request reads only m_json, so its query
    // parameters are never seen.
    m_isJson = type.rfind("application/json", 0) == 0;
    for (const auto& [name, value] : req.params) {
        m_form.emplace(name, value);
    }
    if (!m_isJson) {
        // merge adds the body's fields beside the query's; a name in both is kept twice, and find
        // returns one of them.
        m_form.merge(ParseFormText(body));
    } else {
        // The body is read as code page 949 and turned into UTF-8 before parsing.
        const QByteArray utf8 = FromCodePage949(QByteArray::fromStdString(body)).toUtf8();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
        // A body that parses but is not an object, such as an array, is invalid, and m_json is
        // then empty.
        m_jsonValid = error.error == QJsonParseError::NoError && document.isObject();
        m_json = document.object();
        if (!m_jsonValid) {
            m_problem = QStringLiteral("요청 본문이 JSON 객체가 아닙니다.");
        }
    }
}

bool RequestParams::has(const char* name) const {
    return m_isJson ? m_json.contains(QLatin1String(name)) : m_form.count(name) > 0;
}

QString RequestParams::text(const char* name) const {
    if (m_isJson) {
        const QJsonValue value = m_json.value(QLatin1String(name));
        if (value.isDouble()) {
            // Numbers are written in their shortest form: 12.0 gives "12", 0.5 gives "0.5". Values
            // that are neither number nor string give an empty string.
            return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        }
        return value.toString();
    }
    const auto it = m_form.find(name);
    return it == m_form.end() ? QString() : QString::fromStdString(it->second);
}

std::optional<qint64> RequestParams::integer(const char* name) const {
    if (!has(name)) {
        return std::nullopt;
    }
    // A JSON number must be whole: 42.0 gives 42, 42.5 nullopt. A JSON string such as " 42 " falls
    // through to the text parse below and gives 42.
    if (m_isJson) {
        const QJsonValue value = m_json.value(QLatin1String(name));
        if (value.isDouble()) {
            const double d = value.toDouble();
            // Range first: converting a double outside qint64 is undefined.
            if (!(d >= -9.0e18 && d <= 9.0e18) || d != std::floor(d)) {
                return std::nullopt;
            }
            return static_cast<qint64>(d);
        }
    }
    bool ok = false;
    const qint64 number = text(name).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QString RequestParams::requireText(const char* name) {
    if (!has(name)) {
        // Only the first problem is kept, so the reply names the first missing field.
        if (m_problem.isEmpty()) {
            m_problem = QStringLiteral("필수 항목이 없습니다: %1").arg(QLatin1String(name));
        }
        return {};
    }
    return text(name);
}

qint32 RequestParams::requireInt(const char* name) {
    const std::optional<qint64> value = integer(name);
    // A value outside qint32, such as 3000000000, is refused as not an integer and gives 0.
    if (!value || *value < INT32_MIN || *value > INT32_MAX) {
        if (m_problem.isEmpty()) {
            m_problem = has(name) ? QStringLiteral("정수가 아닙니다: %1").arg(QLatin1String(name))
                                  : QStringLiteral("필수 항목이 없습니다: %1").arg(QLatin1String(name));
        }
        return 0;
    }
    return static_cast<qint32>(*value);
}

size_t BodyLimitOfRequest(size_t fallback) {
    const ServedRequest* served = CurrentRequest();
    // Without a current request, the caller's fallback is the limit.
    return served ? served->bodyLimit() : fallback;
}

// The budget is the current request's body limit, or the default upload limit when there is no
// current request.
UploadBudget::UploadBudget() : m_limit(BodyLimitOfRequest(ConnectionLimits{}.uploadLimit)) {}

void RefuseBody(httplib::Response& res, BodyRefusal why, size_t limit) {
    ServedRequest* served = CurrentRequest();
    // Too large gives 413, a timed-out request 408, any other cut-off body 400.
    if (why == BodyRefusal::TooLarge) {
        res.status = 413;
        ReplyFail(res, QStringLiteral("요청 본문이 너무 큽니다 (최대 %1바이트).").arg(limit), "TOO_LARGE");
    } else if (served && served->timedOut()) {
        res.status = 408;
        ReplyFail(res, QStringLiteral("요청 본문이 제시간에 도착하지 않았습니다."), "TIMEOUT");
    } else {
        res.status = 400;
        ReplyFail(res, QStringLiteral("요청 본문이 도중에 끊겼습니다."), "BAD_REQUEST");
    }
    // What is left of the body is not read: the connection cannot carry
    // another request.
    if (served) {
        res.set_header("Connection", "close");
        served->CloseAfterReply();
    }
}

void RegisterPost(httplib::Server& server, const std::string& path, ApiHandler handler) {
    server.Post(path, [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res,
                                                     const httplib::ContentReader& reader) {
        // A length above the limit was refused before this; a chunked body is
        // counted as it comes.
        const size_t limit = BodyLimitOfRequest(ConnectionLimits{}.bodyLimit);
        // A length above the limit was refused before this; a chunked body is counted as it comes.
        std::string body;
        bool tooLarge = false;
        const bool complete = reader([&](const char* data, size_t size) {
            // Compared with the room left, so body.size() + size cannot overflow; body never
            // passes limit. With limit 100 and 90 read, a 20-byte chunk is refused.
            tooLarge = size > limit - body.size();
            if (!tooLarge) {
                body.append(data, size);
            }
            // Returning false stops the reader, so complete is false and RefuseBody answers.
            return !tooLarge;
        });
        if (!complete) {
            RefuseBody(res, tooLarge ? BodyRefusal::TooLarge : BodyRefusal::Incomplete, limit);
            return;
        }
        try {
            handler(req, body, res);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "devserver: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
            ReplyFail(res, QStringLiteral("서버 내부 오류: %1").arg(QString::fromUtf8(e.what())), "ERROR");
        }
    });
}

void RegisterParamsPost(httplib::Server& server, const std::string& path, ParamsHandler handler) {
    RegisterPost(server, path,
                 [handler = std::move(handler)](const httplib::Request& req, const std::string& body,
                                                httplib::Response& res) {
                     // The handler still gets the parameters when the body is bad JSON; it must
                     // look for the problem itself.
                     RequestParams params(req, body);
                     handler(params, res);
                 });
}

void InstallErrorReplies(httplib::Server& server) {
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                      httplib::Response& res) {
        // A route that refused with a status of its own has said why.
        if (!res.body.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        // 404, 413 and 503 have their own codes; any other status gets "HTTP_ERROR" with its
        // number.
        if (res.status == 404) {
            ReplyFail(res, QStringLiteral("없는 주소입니다."), "NOT_FOUND");
        } else if (res.status == 413) {
            ReplyFail(res, QStringLiteral("요청 본문이 너무 큽니다."), "TOO_LARGE");
        } else if (res.status == 503) {
            ReplyFail(res, QStringLiteral("지금은 업로드가 많아 받을 수 없습니다. 잠시 후 다시 시도하세요."), "BUSY");
        } else {
            ReplyFail(res, QStringLiteral("요청을 처리할 수 없습니다 (HTTP %1).").arg(res.status), "HTTP_ERROR");
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
}

} // namespace devserver
