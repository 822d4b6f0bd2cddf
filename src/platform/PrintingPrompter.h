#pragma once

#include "platform/Prompter.h"

#include <cstdio>

// A prompter for programs without a user at the keyboard (benchmarks, the
// screenshot command): messages go to standard error and every question is
// answered "no".
class TPrintingPrompter : public IPrompter {
public:
    void Inform(const QString& text) override { std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData()); }
    void Warn(const QString& text) override { Inform(text); }
    void Fail(const QString& text) override { Inform(text); }
    bool Ask(const QString& text) override {
        Inform(text);
        return false;
    }
    bool AskWarning(const QString& text) override { return Ask(text); }
};
