// Every frameless dialog of the program on the one frame: the title bar at
// the top inside the grey border, the border itself, the ways out (Escape
// and the close button, each with the result that dialog gives) and the
// controls that drag the dialog.

#include "ScreenFixture.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/concepts/FormConceptPreview.h"
#include "screens/exams/FormExamInfo.h"
#include "screens/exams/FormExamPreview.h"
#include "screens/lectures/FormAddLecture.h"
#include "screens/lectures/FormImageLecture.h"
#include "screens/lectures/FormSelectLecture.h"
#include "screens/linkexams/FormAddPat.h"
#include "screens/linkexams/FormLinkExamInfo.h"
#include "screens/linkexams/FormSelectedPat.h"
#include "screens/linkexams/FormVxMatchCl.h"
#include "screens/reports/FormCsInfo.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Runs every frameless dialog of the program through the same checks, driven by one table of
// dialog kinds. Dialogs builds that table: for each kind, a factory, the expected title, the
// result Escape and the close button must each give, the close button's object name and an
// optional extra grip. Shown creates one dialog from a row, places it at 200,150, shows it and
// waits until it is exposed. The three tests loop over the table and check, in turn, the layout
// and border pixels, the two ways out, and dragging. Drag sends mouse events straight to one
// widget, so no real pointer is involved.
class FramedDialogs : public ::testing::Test, public TScreenFixture {
protected:
    // One row of the table. The test compares name exactly with the dialog's objectName. make
    // builds a fresh instance on each call, so every test and every way out starts from an unused
    // dialog.
    struct Dialog {
        const char* name;
        QString title;
        std::function<std::unique_ptr<QDialog>()> make;
        // The result of Escape and of the close button.
        int escape;
        // Can differ from escape: the image lecture gives Rejected on Escape but Accepted from its
        // close button, and the exam preview gives Accepted both ways.
        int closeButton;
        // Looked up by object name anywhere in the dialog, then required to be a direct child of
        // the title bar.
        const char* closeName;
        // A control under the bar that drags the dialog too, if any.
        const char* grip;
    };

    // Rebuilt on every call. The factories capture this and use the fixture's context, session,
    // shell and icons when they run, so those must still exist then.
    std::vector<Dialog> Dialogs() {
        // Short aliases so the table rows stay readable: Rejected is 0 and Accepted is 1.
        constexpr int kCancel = QDialog::Rejected;
        constexpr int kOk = QDialog::Accepted;
        return {
            {"TFormSelectLecture", u"강의 선택"_s, [this] { return std::make_unique<TFormSelectLecture>(context); },
             kCancel, kCancel, "btnClose", nullptr},
            {"TFormAddLecture", u"강의추가"_s, [this] { return std::make_unique<TFormAddLecture>(session, icons); },
             kCancel, kCancel, "btnClose", nullptr},
            {"TFormConceptPreview", u"개념 미리보기"_s,
             [this] { return std::make_unique<TFormConceptPreview>(session); }, kCancel, kCancel, "btnClose",
             "labelConceptName"},
            {"TFormCsInfo", u"오류처리현황"_s, [this] { return std::make_unique<TFormCsInfo>(session, icons); },
             kCancel, kCancel, "btnClose", nullptr},
            {"TFormImageLecture", u"이미지 강의 미리보기"_s,
             [this] { return std::make_unique<TFormImageLecture>(session); }, kCancel, kOk, "imageClose",
             "labelContentsName"},
            {"TFormExamPreview", u"문항미리보기"_s,
             [this] { return std::make_unique<TFormExamPreview>(session, icons); }, kOk, kOk, "btnClose", nullptr},
            {"TFormExamInfo", u"문제정보 상세"_s,
             [this] { return std::make_unique<TFormExamInfo>(session, shell, icons); }, kCancel, kCancel,
             "btnClose", nullptr},
            {"TFormSelectedPat", u"유형 선택"_s,
             [this] { return std::make_unique<TFormSelectedPat>(session, shell, icons); }, kCancel, kCancel,
             "btnClose", nullptr},
            {"TFormLinkExamInfo", u"문제 정보 상세보기"_s,
             [this] { return std::make_unique<TFormLinkExamInfo>(session, icons); }, kCancel, kCancel, "btnClose",
             nullptr},
            {"TFormAddPat", u"유형 추가"_s, [this] { return std::make_unique<TFormAddPat>(session, icons); }, kCancel,
             kCancel, "btnClose", nullptr},
            {"TFormVxMatchCl", u"vx 분류 설정"_s,
             [this] { return std::make_unique<TFormVxMatchCl>(session, u"중1"_s); }, kCancel, kCancel, "btnClose",
             nullptr},
        };
    }

    // A shown dialog of the kind, not yet closed.
    std::unique_ptr<QDialog> Shown(const Dialog& kind) {
        // Each call gets its own new dialog from the row's factory, so one way out cannot affect
        // the next.
        std::unique_ptr<QDialog> dialog = kind.make();
        dialog->move(200, 150);
        dialog->show();
        // EXPECT rather than ASSERT because this helper returns a value. A dialog that never
        // appears is reported under its kind's name, and the caller still gets the dialog.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << kind.name;
        // -1 is neither Rejected (0) nor Accepted (1). A result read later can therefore only have
        // come from the way the dialog was closed, not from its starting state.
        dialog->setResult(-1);
        return dialog;
    }

    // Formats a rectangle as "x,y wxh" so that a failed geometry check prints both sides readably;
    // for example, QRect(1, 1, 398, 32) becomes "1,1 398x32".
    static QString Text(const QRect& rect) {
        return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }

    // Presses the left button on the control, moves by the offset and lets go.
    static void Drag(QWidget* grip, QPoint offset) {
        // The press lands at 12,10 in the grip's own coordinates, and the release lands at that
        // point plus the offset. A grip that moves the dialog by the mouse's travel therefore
        // moves it by exactly the offset.
        const QPoint at(12, 10);
        const auto send = [grip](QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons) {
            // The global position is worked out at each send. The move is mapped before the dialog
            // has moved, so its global travel from the press equals the offset.
            QMouseEvent event(type, point, grip->mapToGlobal(point), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(grip, &event);
        };
        // Qt's button conventions: a press or release names LeftButton as its button, and only the
        // press and the move list it as held. The move names no button of its own.
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, at + offset, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at + offset, Qt::LeftButton, Qt::NoButton);
    }
};

} // namespace

TEST_F(FramedDialogs, EachHasTheTitleBarInsideTheOneBorder) {
    // The grey that every border pixel must have exactly.
    const QColor border(150, 150, 150);
    for (const Dialog& kind : Dialogs()) {
        std::unique_ptr<QDialog> shown = Shown(kind);
        // The dialog must derive from TFramedDialog; ASSERT stops the whole test at the first kind
        // that does not.
        auto* dialog = qobject_cast<TFramedDialog*>(shown.get());
        ASSERT_NE(dialog, nullptr) << kind.name;
        EXPECT_EQ(dialog->objectName(), QString::fromLatin1(kind.name));
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint)) << kind.name;
        EXPECT_TRUE(dialog->isModal()) << kind.name;

        // One bar, with the dialog's title, across the top inside the border.
        const QList<TDialogTitleBar*> bars = dialog->findChildren<TDialogTitleBar*>();
        // Exactly one bar. A second bar nested in the dialog would fail here even if titleBar()
        // returned the right one.
        ASSERT_EQ(bars.size(), 1) << kind.name;
        EXPECT_EQ(bars[0], dialog->titleBar()) << kind.name;
        EXPECT_EQ(dialog->titleBar()->titleLabel()->text(), kind.title) << kind.name;
        EXPECT_EQ(dialog->windowTitle(), kind.title) << kind.name;
        EXPECT_FALSE(dialog->titleBar()->hintLabel()->text().isEmpty()) << kind.name;
        // The bar starts kBorder in from the left and top edges and spans the inner width, which
        // is the width less a border on each side. Its height is the bar's fixed height.
        EXPECT_EQ(Text(dialog->titleBar()->geometry()),
                  Text(QRect(TFramedDialog::kBorder, TFramedDialog::kBorder,
                             dialog->width() - 2 * TFramedDialog::kBorder, TDialogTitleBar::kHeight)))
            << kind.name;

        // The border is whole: both pixels at every edge's ends and middle,
        // the corners too; nothing of the dialog paints over it.
        const QImage image = dialog->grab().toImage();
        // Sizes of the grabbed picture of the whole dialog, border included.
        const int w = image.width();
        const int h = image.height();
        // Eight sample points: the four corners and the middle of each edge.
        for (const QPoint& edge : {QPoint(0, 0), QPoint(w / 2, 0), QPoint(w - 1, 0), QPoint(0, h / 2),
                                   QPoint(w - 1, h / 2), QPoint(0, h - 1), QPoint(w / 2, h - 1), QPoint(w - 1, h - 1)}) {
            for (int inward = 0; inward < TFramedDialog::kBorder; ++inward) {
                // Each coordinate that sits on an edge steps inward by inward; a coordinate in the
                // middle stays. With a border two pixels wide, the corner (0,0) checks (0,0) and
                // then (1,1), and the right middle (w-1, h/2) checks x = w-1 and x = w-2 at the
                // same y.
                const QPoint pixel(edge.x() == 0 ? inward : edge.x() == w - 1 ? w - 1 - inward : edge.x(),
                                   edge.y() == 0 ? inward : edge.y() == h - 1 ? h - 1 - inward : edge.y());
                EXPECT_EQ(image.pixelColor(pixel), border) << kind.name << " at " << pixel.x() << "," << pixel.y();
            }
        }
    }
}

// Each kind is shown twice, once for each way out, in its own scope. The first dialog is destroyed
// before the second is made.
TEST_F(FramedDialogs, EscapeAndTheCloseButtonCloseWithTheDialogsOwnResult) {
    for (const Dialog& kind : Dialogs()) {
        {
            std::unique_ptr<QDialog> dialog = Shown(kind);
            // Escape reaches the dialog from whatever control has the focus.
            QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog.get();
            QTest::keyClick(focus, Qt::Key_Escape);
            // Closing must also hide the dialog, not only set its result.
            EXPECT_FALSE(dialog->isVisible()) << kind.name << " Escape";
            EXPECT_EQ(dialog->result(), kind.escape) << kind.name << " Escape";
        }
        {
            std::unique_ptr<QDialog> dialog = Shown(kind);
            // findChild searches the whole widget tree. The parent check below then narrows the
            // match to the title bar.
            auto* close = dialog->findChild<QAbstractButton*>(QString::fromLatin1(kind.closeName));
            ASSERT_NE(close, nullptr) << kind.name;
            // The close button must sit directly on the bar, not merely somewhere in the dialog.
            EXPECT_EQ(close->parentWidget(), qobject_cast<TFramedDialog*>(dialog.get())->titleBar()) << kind.name;
            close->click();
            EXPECT_FALSE(dialog->isVisible()) << kind.name << " close button";
            EXPECT_EQ(dialog->result(), kind.closeButton) << kind.name << " close button";
        }
    }
}

// The title label must move the dialog. For kinds with a grip, the grip must move it too, and the
// two moves add up.
TEST_F(FramedDialogs, TheTitleAndTheDialogsOwnGripsDragIt) {
    for (const Dialog& kind : Dialogs()) {
        std::unique_ptr<QDialog> dialog = Shown(kind);
        auto* framed = qobject_cast<TFramedDialog*>(dialog.get());
        ASSERT_NE(framed, nullptr) << kind.name;
        const QPoint start = dialog->pos();
        // The title label moves the dialog by (30, 45).
        Drag(framed->titleBar()->titleLabel(), QPoint(30, 45));
        EXPECT_EQ(dialog->pos(), start + QPoint(30, 45)) << kind.name;
        if (kind.grip) {
            auto* grip = dialog->findChild<QWidget*>(QString::fromLatin1(kind.grip));
            ASSERT_NE(grip, nullptr) << kind.name;
            Drag(grip, QPoint(-20, 15));
            // Moves accumulate: start + (30, 45) + (-20, 15) = start + (10, 60).
            EXPECT_EQ(dialog->pos(), start + QPoint(10, 60)) << kind.name << " " << kind.grip;
        }
    }
}
