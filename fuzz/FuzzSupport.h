#pragma once

#include "platform/Prompter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

// Shared pieces of the fuzz targets.

// Stops the run with a message when a property does not hold; libFuzzer then
// keeps the input that broke it (crash-<hash>).
[[noreturn]] void FuzzFailure(const char* file, int line, const char* condition, const QString& detail);
#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            FuzzFailure(__FILE__, __LINE__, #condition, (detail));                                           \
        }                                                                                                    \
    } while (false)

inline QByteArray FuzzBytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A folder of the process's own for the files a target writes, removed when
// the process ends normally. Below $NUMIRA_FUZZ_SCRATCH when set, else on a
// RAM disk when there is one: the targets write files on every input and the
// program's writes flush to disk.
const QString& FuzzScratchFolder();

bool WriteWholeFile(const QString& path, const QByteArray& bytes);
QByteArray ReadWholeFile(const QString& path, bool* ok = nullptr);

// Every entry below folder (files, folders, links), relative, sorted.
QStringList ListTree(const QString& folder);

// Records what would have been shown to the user.
class TFuzzPrompter : public IPrompter {
public:
    void Inform(const QString& text) override { record(u'I', text); }
    void Warn(const QString& text) override { record(u'W', text); }
    void Fail(const QString& text) override { record(u'F', text); }
    bool Ask(const QString& text) override {
        record(u'A', text);
        return false;
    }
    bool AskWarning(const QString& text) override { return Ask(text); }

    // One letter per message in order (I, W, F, A) and the texts.
    QString kinds;
    QStringList texts;

private:
    void record(QChar kind, const QString& text) {
        kinds += kind;
        texts << text;
    }
};
