#pragma once

#include "Database.h"

#include <httplib.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace devserver {

// {"code": "OK", "value": value}
void ReplyOk(httplib::Response& res, const QJsonValue& value = QJsonValue());
// The same with a value already written as JSON text: long lists are
// written as text directly, which is many times quicker than building
// QJsonObjects of them first.
void ReplyOkJson(httplib::Response& res, const std::string& valueJson);
// Appends the UTF-8 text as a JSON string (quoted, escaped).
void AppendJsonString(std::string& out, std::string_view utf8);
// A row of a query as a JSON object, its columns under the names in order:
// integers as numbers, everything else as strings.
QJsonObject RowObject(const Row& row, std::span<const char* const> names);
// The same object written as JSON text at the end of out.
void AppendRowJson(std::string& out, const Row& row, std::span<const char* const> names);
// The rows as a JSON array of such objects.
std::string RowArrayJson(const std::vector<Row>& rows, std::span<const char* const> names);
// {"code": code, "value": {"fail_msg": message}}
void ReplyFail(httplib::Response& res, const QString& message, const char* code = "FAIL");
// {"code": code, "value": value}: a failure whose value the client reads
// (for example the keys that were refused).
void ReplyCode(httplib::Response& res, const char* code, const QJsonValue& value);
// The legacy envelope: "SERVER_RET = OK<BR>" payload "<END_DATA>".
void ReplyLegacy(httplib::Response& res, bool ok, const std::string& payload);

// The parameters of one API request: the form fields of a form post, or the
// members of a JSON body (sent as code page 949 bytes).
class RequestParams {
public:
    // body is the request's whole body.
    RequestParams(const httplib::Request& req, const std::string& body);

    bool bodyIsJson() const { return m_isJson; }
    bool jsonValid() const { return m_jsonValid; }
    const QJsonObject& json() const { return m_json; }

    bool has(const char* name) const;
    QString text(const char* name) const;
    // The value as an integer, or nullopt when missing or not an integer.
    std::optional<qint64> integer(const char* name) const;

    // Validation that collects the first problem found.
    QString requireText(const char* name);
    qint32 requireInt(const char* name);
    bool ok() const { return m_problem.isEmpty(); }
    const QString& problem() const { return m_problem; }

private:
    bool m_isJson = false;
    std::multimap<std::string, std::string> m_form;
    bool m_jsonValid = false;
    QJsonObject m_json;
    QString m_problem;
};

// Decodes an application/x-www-form-urlencoded text ("+" is a space).
std::multimap<std::string, std::string> ParseFormText(const std::string& text);

// Why the body of a request was not taken.
enum class BodyRefusal {
    TooLarge,   // above the limit of its address
    Incomplete, // ended before its length, stalled past its deadline or broken
};

// The most body bytes the request served on this thread may carry; fallback
// when it is not served by our connection loop (Connections.h).
size_t BodyLimitOfRequest(size_t fallback);

// Counts an upload's bytes as they come: Take is false once they pass the
// limit of the request (the upload limit when it has none of its own).
class UploadBudget {
public:
    UploadBudget();
    bool Take(size_t size) {
        m_taken += size;
        return m_taken <= m_limit;
    }
    bool exceeded() const { return m_taken > m_limit; }
    size_t limit() const { return m_limit; }

private:
    size_t m_limit;
    size_t m_taken = 0;
};

// Answers a request whose body was not taken: 413 (naming the limit), 400, or
// 408 when it stalled past its deadline. Its handler never runs; the
// connection ends after the reply, since the rest of the body was not read.
void RefuseBody(httplib::Response& res, BodyRefusal why, size_t limit);

// A handler of one API address; body is the request's whole body.
using ApiHandler = std::function<void(const httplib::Request&, const std::string& body, httplib::Response&)>;

// Serves POST requests of the path. The body is read in full here, up to the
// limit of JSON and form bodies; one that is larger or ends before its
// announced length (the client closed or stalled) is refused (RefuseBody).
// No exception ever escapes the handler: an unexpected error is answered as
// a failure reply naming it.
void RegisterPost(httplib::Server& server, const std::string& path, ApiHandler handler);

// A handler that reads the request's parameters (form fields or JSON members).
using ParamsHandler = std::function<void(RequestParams&, httplib::Response&)>;

// RegisterPost for a handler of parameters.
void RegisterParamsPost(httplib::Server& server, const std::string& path, ParamsHandler handler);

// Error statuses (404 for an address that is not served, 413 for a body that
// is too large, 503 for an upload while every upload slot is taken, ...)
// carry a failure reply too, unless the route wrote one.
void InstallErrorReplies(httplib::Server& server);

} // namespace devserver
