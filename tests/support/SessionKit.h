#pragma once

// Small pieces shared by the transfer and file tests: a whole session pointed
// at one server, and plain file helpers.

#include "DevServerHarness.h"
#include "RecordingPrompter.h"
#include "net/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// An API client pointed at one server, with its settings and its reply log
// in a temporary folder of its own.
struct TClientKit {
    explicit TClientKit(const QString& url) : settings(TestSettings(temp.path(), url)) {}
    QTemporaryDir temp;
    TSettings settings;
    TUserInfo user;
    TFolderLayout layout{settings.dataFolder, settings.installFolder, user};
    TRecordingPrompter prompter;
    TApiClient api{settings, layout, prompter};
};

// Everything a transfer or a screen needs, pointed at one server.
struct TSessionKit {
    explicit TSessionKit(TSettings s)
        : settings(std::move(s)), layout(settings.dataFolder, settings.installFolder, user),
          api(settings, layout, prompter), session{settings, user, layout, prompter, api} {
        user.school_key = 1;
        user.user_key = 65;
    }
    TSettings settings;
    TUserInfo user;
    TFolderLayout layout;
    TRecordingPrompter prompter;
    TApiClient api;
    TSession session;
};

inline bool WriteBytes(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that do not compress, the same for the same seed.
inline QByteArray RandomBytes(int size, quint32 seed = 88172645u) {
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = seed;
    for (char& c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return data;
}

// An exam record with its key and its passage's key, as download items take it.
inline TExamInfo Exam(qint32 examKey, qint32 passageKey) {
    TExamInfo exam;
    exam.exam_key = examKey;
    exam.examtext_key = passageKey;
    return exam;
}
