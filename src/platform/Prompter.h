#pragma once

#include <QString>

// Every message box and every question the program puts to the user goes
// through this interface. The widget implementation shows real boxes; tests
// use one that records the texts and answers from a script.
class IPrompter {
public:
    virtual ~IPrompter() = default;

    // A plain information box with a single OK button.
    virtual void Inform(const QString& text) = 0;
    // A warning box with a single OK button.
    virtual void Warn(const QString& text) = 0;
    // An error box with a single OK button.
    virtual void Fail(const QString& text) = 0;
    // A yes/no question; true for "yes".
    virtual bool Ask(const QString& text) = 0;
    // A yes/no question with the warning icon, for what cannot be undone.
    virtual bool AskWarning(const QString& text) = 0;
};
