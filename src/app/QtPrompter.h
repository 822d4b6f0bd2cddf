#pragma once

#include "platform/Prompter.h"

// Shows real message boxes, parented to the active window and skinned like
// the rest of the program.
class TQtPrompter : public IPrompter {
public:
    void Inform(const QString& text) override;
    void Warn(const QString& text) override;
    void Fail(const QString& text) override;
    bool Ask(const QString& text) override;
    bool AskWarning(const QString& text) override;
};
