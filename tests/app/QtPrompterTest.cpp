#include "ModalDriver.h"
#include "app/QtPrompter.h"
#include "model/DisplayText.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMessageBox>

using namespace Qt::StringLiterals;

// What a box quotes (a server's reason, a name) is shown as written, and a
// reason of millions of characters is cut before the box lays it out.
TEST(QtPrompter, ABoxShowsPlainTextWithinItsBound) {
    const QString markup = u"<img src=\"/dev/zero\"><b>굵게</b> a < b"_s;
    struct Case {
        const char* what;
        QString text;
        QString shown;
    } cases[] = {
        {"markup as written", markup, markup},
        {"lines", u"첫 줄\r\n둘째 줄"_s, u"첫 줄\n둘째 줄"_s},
        {"eight million characters", markup + QString(8'000'000, u'x'),
         markup + QString(2 * kDisplayMessageChars - 1 - markup.size(), u'x') + u"…"_s},
    };
    for (const Case& c : cases) {
        TQtPrompter prompter;
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            shown = box->text();
            format = box->textFormat();
            box->buttons().front()->click();
        });
        QElapsedTimer timer;
        timer.start();
        prompter.Fail(c.text);
        EXPECT_LT(timer.elapsed(), 3000) << c.what;
        EXPECT_EQ(format, Qt::PlainText) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}
