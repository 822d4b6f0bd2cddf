#pragma once

#include "app/AppContext.h"

#include <QWidget>

class QLabel;
class QFrame;

// The main window. FormCreate runs the start-up: the login dialog, the user
// record and the header; it returns false when the program is to end without
// showing the window.
class TFormNumiraManager : public QWidget {
    Q_OBJECT
public:
    explicit TFormNumiraManager(TAppContext& context, QWidget* parent = nullptr);

    bool FormCreate();

    QLabel* labelName = nullptr;
    QLabel* labelProcess1 = nullptr;
    QLabel* labelProcess2 = nullptr;
    QLabel* labelProcess3 = nullptr;
    QLabel* labelProcess4 = nullptr;
    QFrame* panelClient = nullptr;

private:
    void FillHeader();

    TAppContext& m_context;
};

// The greeting and the four counters of the header.
QString GreetingText(const QString& userName);
QString CounterText(const char* caption, int count);
