#pragma once

// A content server of scripted replies, for what the stand-in server never
// answers (a count that differs from its list, a found record without a
// key, a maker list without the user): each POST whose address ends in a
// name set here gets the reply set for it, any other POST an empty list,
// anything else 404. It counts the requests by address.

#include "ScriptedServer.h"

#include <QByteArray>
#include <QMap>

#include <mutex>

class TScriptedReplies {
public:
    TScriptedReplies() : m_server([this](const TScriptedServer::Request& request) { return Answer(request); }) {}

    QString url() const { return m_server.url(); }
    // The reply's whole body for the addresses ending in the name.
    void Set(const QByteArray& addressEnd, const QByteArray& reply) {
        std::lock_guard lock(m_mutex);
        m_replies[addressEnd] = reply;
    }
    // The body {"code":"OK","value":<value>}.
    void SetValue(const QByteArray& addressEnd, const QByteArray& value) {
        Set(addressEnd, R"({"code":"OK","value":)" + value + "}");
    }
    // How many requests went to addresses ending in the name.
    int Asked(const QByteArray& addressEnd) const {
        int count = 0;
        for (const TScriptedServer::Request& request : m_server.requests()) {
            count += request.path.endsWith(addressEnd) ? 1 : 0;
        }
        return count;
    }

private:
    QByteArray Answer(const TScriptedServer::Request& request) {
        if (request.method != "POST") {
            return TScriptedServer::Response(404, "Not Found", "");
        }
        std::lock_guard lock(m_mutex);
        for (auto it = m_replies.cbegin(); it != m_replies.cend(); ++it) {
            if (request.path.endsWith(it.key())) {
                return TScriptedServer::Response(200, "OK", it.value());
            }
        }
        return TScriptedServer::Response(200, "OK", R"({"code":"OK","value":[]})");
    }

    std::mutex m_mutex;
    QMap<QByteArray, QByteArray> m_replies;
    TScriptedServer m_server;
};
