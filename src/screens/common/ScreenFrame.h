#pragma once

#include "net/Session.h"
#include "screens/common/IconLists.h"
#include "screens/common/Shell.h"

#include <QFrame>

// What a screen is given when it is created.
struct TScreenContext {
    TSession& session;
    IShell& shell;
    const TIconLists& icons;
};

// The base of the management screens that the main window shows in its work
// area, one at a time.
class TScreenFrame : public QFrame {
    Q_OBJECT
public:
    TScreenFrame(TScreenContext& context, QWidget* parent);

    // Fills the screen when it is first shown (folders, lists).
    virtual void LoadFrame() = 0;
    // Keys the main window passes on; true when the screen used the key.
    virtual bool FrameKeyDown(int key, Qt::KeyboardModifiers modifiers);

    TScreenContext& context() const { return m_context; }

protected:
    TScreenContext& m_context;
};

// The study book composition screen, which opens beside the study book screen
// for one study book.
class TStudyBookMakeScreen : public TScreenFrame {
    Q_OBJECT
public:
    using TScreenFrame::TScreenFrame;
    void LoadFrame() override {}
    virtual void LoadStudyBook(const TStudyBookInfo& studyBook) = 0;
    virtual void InitFrame() = 0;
};
