#pragma once

#include "platform/Prompter.h"

#include <QString>
#include <QStringList>

#include <deque>

// The prompter of tests: records every message the user would have seen and
// answers questions from a script (an unscripted question fails the test).
class TRecordingPrompter : public IPrompter {
public:
    void Inform(const QString& text) override { messages << text; }
    void Warn(const QString& text) override { messages << text; }
    void Fail(const QString& text) override { messages << text; }
    bool Ask(const QString& text) override;
    // Also noted in warnings: the question carries the warning icon.
    bool AskWarning(const QString& text) override {
        warnings << text;
        return Ask(text);
    }

    // The next answers to Ask, in order.
    std::deque<bool> answers;
    QStringList messages;
    QStringList warnings;
};
