/*
 * Implements the main window. The constructor builds the header, the menu column from the screen
 * registry and the empty client area, and wires the lecture playback hooks. FormCreate must then
 * run the update check, the login and the rest of start-up before the window is used. A menu click
 * builds a screen through its registry factory into the client area, after the previously open
 * screen has been destroyed. The composition screen is handled separately and can sit beside the
 * hidden study book screen. Shared dialogs are placed relative to a point or the work area and run
 * modally with slide animations, and an application-wide event filter routes keys to the open
 * screen.
 */
#include "app/FormNumiraManager.h"

#include "app/FormLogin.h"
#include "app/ModalOverlay.h"
#include "app/SelfUpdate.h"
#include "app/WindowEffects.h"
#include "screens/common/FormAddCateg.h"
#include "screens/common/OutsideText.h"
#include "screens/common/Placement.h"
#include "screens/concepts/FormConceptPreview.h"
#include "screens/exams/FormExamInfo.h"
#include "screens/linkexams/FormLinkExamInfo.h"
#include "screens/exams/FormExamPreview.h"
#include "screens/lectures/FormImageLecture.h"
#include "screens/lectures/FormAddLecture.h"
#include "screens/lectures/FormSelectLecture.h"
#include "screens/reports/FormCsInfo.h"
#include "screens/linkexams/FormAddPat.h"
#include "screens/linkexams/FormSelectedPat.h"
#include "screens/linkexams/FormVxMatchCl.h"
#include "net/dialogs/TransferDialogs.h"
#include "platform/FreeMemory.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The user's display name fills the single placeholder of the greeting template.
QString GreetingText(const QString& userName) { return u"%1님 의 오늘의 체크리스트!"_s.arg(userName); }

// The count is zero-padded to at least two decimal digits, so a count of 5 shows as "05", 20 as
// "20" and 123 as "123", after the caption and " : ".
QString CounterText(const char* caption, int count) {
    return QString::fromUtf8(caption) + u" : "_s + u"%1"_s.arg(count, 2, 10, QLatin1Char('0'));
}

// m_screenContext takes a reference to m_icons, which works because m_icons is declared before it
// and so is constructed first.
TFormNumiraManager::TFormNumiraManager(TAppContext& context, TScreenRegistry screens, QWidget* parent)
    : QWidget(parent), m_context(context), m_registry(std::move(screens)),
      m_screenContext{context.session, *this, m_icons} {
    setObjectName(u"TFormNumiraManager"_s);
    setWindowTitle(u"컨텐츠 관리"_s);
    setAttribute(Qt::WA_StyledBackground, true);
    setMinimumSize(1024, 700);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // BuildHeader creates panelTop, so it has to run before panelTop is added to the layout;
    // BuildMenu and panelMenu below follow the same rule.
    BuildHeader();
    root->addWidget(panelTop);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    BuildMenu();
    body->addWidget(panelMenu);
    panelClient = new QFrame(this);
    panelClient->setObjectName(u"panelClient"_s);
    auto* clientLayout = new QVBoxLayout(panelClient);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    // The placeholder note fills the client area while no screen is open; MenuButtonClick hides it
    // and ClearFrame shows it again.
    m_emptyNote = new QLabel(u"왼쪽 메뉴에서 관리 화면을 선택하세요."_s, panelClient);
    m_emptyNote->setObjectName(u"labelClientPlaceholder"_s);
    m_emptyNote->setAlignment(Qt::AlignCenter);
    clientLayout->addWidget(m_emptyNote);
    body->addWidget(panelClient, 1);
    root->addLayout(body, 1);

    // A fresh installer is built on every check, so nothing from an earlier check carries over.
    m_lecturePlaySeams.checkViewerUpdate = [this] {
        TInstaller installer(m_context.session);
        return CheckToolUpdate(m_context.session, installer, UpdateTargets::Ryxv);
    };
    m_lecturePlaySeams.download = [this](const TLectureDownInfo& lecture) {
        return DownloadSingle(m_context.session, lecture, TFileType::alLecture);
    };
    // ExecuteImageLecture returns the dialog result minus one, and adding one gives back the raw
    // result: Accepted (1) becomes 0 and then 1 again, Rejected (0) becomes -1 and then 0.
    m_lecturePlaySeams.showPictureLecture = [this](const TLectureInfo& lecture) {
        return ExecuteImageLecture(lecture) + 1;
    };
}

// The filter was installed in FormCreate; Qt ignores removing a filter that was never installed,
// so this holds even if login failed.
TFormNumiraManager::~TFormNumiraManager() {
    qApp->removeEventFilter(this);
    ClearFrame();
}

void TFormNumiraManager::BuildHeader() {
    panelTop = new QFrame(this);
    panelTop->setObjectName(u"panelTop"_s);
    panelTop->setFixedHeight(64);
    auto* layout = new QHBoxLayout(panelTop);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(12);

    auto* logo = new QLabel(u"Numira Manager"_s, panelTop);
    logo->setObjectName(u"labelLogo"_s);
    layout->addWidget(logo);
    layout->addSpacing(24);
    labelName = new QLabel(panelTop);
    labelName->setObjectName(u"labelName"_s);
    layout->addWidget(labelName);
    layout->addStretch(1);
    int n = 1;
    // The loop goes over the addresses of the four member pointers, so assigning through *counter
    // fills labelProcess1 to labelProcess4, named in that order by n.
    for (QLabel** counter : {&labelProcess1, &labelProcess2, &labelProcess3, &labelProcess4}) {
        *counter = new QLabel(panelTop);
        (*counter)->setObjectName(u"labelProcess%1"_s.arg(n++));
        (*counter)->setProperty("counter", true);
        (*counter)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        layout->addWidget(*counter, 0, Qt::AlignVCenter);
    }
}

void TFormNumiraManager::BuildMenu() {
    panelMenu = new QFrame(this);
    panelMenu->setObjectName(u"panelMenu"_s);
    panelMenu->setFixedWidth(176);
    auto* outer = new QVBoxLayout(panelMenu);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(panelMenu);
    scroll->setObjectName(u"panelBigMenu"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(scroll);
    column->setObjectName(u"panelMenuButtons"_s);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(10, 14, 10, 14);
    layout->setSpacing(4);

    m_menuGroup = new QButtonGroup(this);
    m_menuGroup->setExclusive(true);
    // Each registry entry gets one checkable button in an exclusive group. The button is stored at
    // the index of its kind, which must be below kScreenCount, and entries without a factory are
    // shown but disabled.
    for (const TScreenEntry& entry : m_registry) {
        auto* button = new QToolButton(column);
        button->setObjectName(QString::fromLatin1(entry.buttonName));
        button->setText(QString::fromUtf8(entry.caption));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(38);
        button->setProperty("menu", true);
        if (!entry.factory) {
            button->setEnabled(false);
            button->setToolTip(u"이 화면은 아직 준비 중입니다."_s);
        }
        const TScreenKind kind = entry.kind;
        // kind is captured by value so each button keeps its own screen kind after the loop
        // variable moves on.
        connect(button, &QToolButton::clicked, this, [this, kind] { MenuButtonClick(kind); });
        m_menuGroup->addButton(button);
        m_buttons[static_cast<size_t>(kind)] = button;
        layout->addWidget(button);
    }
    layout->addStretch(1);
    scroll->setWidget(column);
    outer->addWidget(scroll);
}

// Null until FormCreate has created the modal overlay.
TFormGray* TFormNumiraManager::overlay() const { return m_modalOverlay ? m_modalOverlay->overlay() : nullptr; }

// The order matters. The update check and login come first, and either can end start-up before
// anything is shown. The header needs the user name the login stored, and the first screen needs
// the icon lists and the overlay.
bool TFormNumiraManager::FormCreate() {
    if (m_updateCheck && !m_updateCheck()) {
        return false;
    }
    {
        // The login dialog sits in its own scope so it is destroyed before the main window is set
        // up.
        TFormLogin login(m_context);
        if (login.exec() != QDialog::Accepted) {
            return false;
        }
    }
    // Keys reach the open screen first.
    qApp->installEventFilter(this);

    // The user record keeps the key the login reply delivered: every request
    // and every per-user folder follows the real signed-in user.
    m_context.user.tool_type = u"numira"_s;
    m_context.user.school_key = 1;
    FillHeader();

    QString error;
    // A failed icon load is reported, but start-up still goes on.
    if (!m_icons.Load(m_context.layout.GetInstallRoot(), &error)) {
        m_context.prompter.Fail(error);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    m_modalOverlay = new TModalOverlay(this);

    // The exam screen opens first only if its registry entry has a factory. The button is checked
    // by hand because calling MenuButtonClick directly does not toggle it.
    const TScreenKind first = TScreenKind::ExamManage;
    if (m_registry[static_cast<size_t>(first)].factory) {
        MenuButtonClick(first);
        menuButton(first)->setChecked(true);
    }
    return true;
}

// The name goes through ShowPlainText and DisplayLine; the four counters are fixed numbers in the
// code.
void TFormNumiraManager::FillHeader() {
    ShowPlainText(labelName, GreetingText(DisplayLine(m_context.user.user_name)));
    labelProcess1->setText(CounterText("문항 검수", 20));
    labelProcess2->setText(CounterText("강의 검수", 10));
    labelProcess3->setText(CounterText("컨텐츠 오류 신고", 15));
    labelProcess4->setText(CounterText("알바생 관리", 15));
}

// A screen that is already open is only made visible again, with no reload. Otherwise the current
// screen is destroyed first, so at most one menu screen exists.
void TFormNumiraManager::MenuButtonClick(TScreenKind kind) {
    const size_t index = static_cast<size_t>(kind);
    if (TScreenFrame* open = m_screens[index]) {
        open->setVisible(true);
        return;
    }
    const TScreenEntry& entry = m_registry[index];
    if (!entry.factory) {
        return;
    }
    ClearFrame();
    m_emptyNote->hide();
    // The frame is hidden while it is added and loaded, and shown only after LoadFrame has filled
    // it.
    TScreenFrame* frame = entry.factory(m_screenContext, panelClient);
    frame->hide();
    frame->setObjectName(QString::fromLatin1(entry.componentName));
    panelClient->layout()->addWidget(frame);
    m_screens[index] = frame;
    frame->LoadFrame();
    frame->setVisible(true);
}

// ClearFrame walks ClearOrder and destroys only the first open screen it finds. QPointer becomes
// null by itself if a screen was already deleted elsewhere.
void TFormNumiraManager::ClearFrame() {
    for (const TScreenKind kind : ClearOrder()) {
        QPointer<TScreenFrame>& open = m_screens[static_cast<size_t>(kind)];
        if (open) {
            if (kind == TScreenKind::StudyBookManage) {
                // The composition screen works on a book of the study book screen, so it is
                // destroyed together with it. Deleting a null pointer is a no-op.
                delete m_studyBookMake.data();
            }
            delete open.data();
            open = nullptr;
            m_emptyNote->show();
            // What the screen held (cards, records, pictures) goes back to
            // the system, not only to the allocator.
            ReturnFreedMemory();
            return;
        }
    }
}

// The first open screen in ClearOrder decides whether the key was handled. Study book management
// is skipped, so its keys are never claimed here.
bool TFormNumiraManager::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    for (const TScreenKind kind : ClearOrder()) {
        if (kind == TScreenKind::StudyBookManage) {
            continue;
        }
        if (TScreenFrame* open = m_screens[static_cast<size_t>(kind)]) {
            return open->FrameKeyDown(key, modifiers);
        }
    }
    return false;
}

// As an application-wide filter, it sees a key press once for every object the key is delivered
// to.
bool TFormNumiraManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A key is offered to the focused control first and then travels up
        // its parents; the screen sees it once, at the first stop.
        const QWidget* focus = widget ? widget->window()->focusWidget() : nullptr;
        // The key goes to the screen only for keys on this window, and only when the target is the
        // focused widget, or the window itself when nothing has focus. This way one press reaches
        // FormKeyDown once, and keys in dialogs pass untouched.
        if (widget && widget->window() == this && (widget == focus || (!focus && widget == this))) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            if (FormKeyDown(keyEvent->key(), keyEvent->modifiers())) {
                // Returning true consumes the key so no widget sees it after the screen handled
                // it.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormNumiraManager::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window fades in over 200 ms.
    FadeWindow(this, true, 200);
    // The window's frame is known once the window system has framed it.
    QTimer::singleShot(0, this, &TFormNumiraManager::FitToWorkArea);
}

// Maximized and full-screen windows are left alone because the window system sets their geometry.
void TFormNumiraManager::FitToWorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || isMaximized() || isFullScreen()) {
        return;
    }
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    // Each margin is the gap between frame and client rectangle. For example, frame left 100 and
    // client left 108 give a left margin of 8, and frame top 100 and client top 131 give a top
    // margin of 31.
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const QRect wanted = ClientRectInWorkArea(screen->availableGeometry(), margins);
    // setGeometry is called only when the rectangle changes, which avoids a needless move.
    if (wanted != client) {
        setGeometry(wanted);
    }
}

// m_closing makes the cleanup run once. The second close, queued after the fade, skips straight to
// the base handler.
void TFormNumiraManager::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        m_closing = true;
        m_icons.Clear();
        ClearFrame();
        // A hidden window, or one where animation is not possible, closes at once without a fade.
        if (isVisible() && CanAnimateWindows()) {
            // Fade out first; the window closes for good once it is hidden.
            event->ignore();
            // The close is queued with a zero timer instead of being called inside the fade
            // callback.
            FadeWindow(this, false, 200, [this] { QTimer::singleShot(0, this, &QWidget::close); });
            return;
        }
    }
    QWidget::closeEvent(event);
}

// The operation name is ignored; every unavailable operation shows the same notice.
void TFormNumiraManager::Unavailable(const char*) { m_context.prompter.Inform(QString::fromUtf8(kNotAvailableText)); }

namespace {

// The work area of the screen that shows the point (the primary screen's
// when no screen does).
QRect WorkArea(QPoint pt) {
    // When no screen shows the point, the primary screen is used; with no screen at all, a fixed
    // 1920×1080 rectangle is the fallback.
    const QScreen* screen = QGuiApplication::screenAt(pt);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

QRect PrimaryWorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

// Runs the modal dialog where it was placed, sliding down as it opens and up
// as it closes; its result.
int ExecSliding(QDialog& dialog) {
    // The zero timer fires only once exec's event loop runs, so the slide starts after the dialog
    // is shown. Using the dialog as the context drops the timer if the dialog goes away first.
    QTimer::singleShot(0, &dialog, [&dialog] { SlideWindowDown(&dialog, 200); });
    const int result = dialog.exec();
    SlideWindowUp(&dialog, 200);
    return result;
}

} // namespace

// Returns null when the dialog is cancelled or yields no new category; otherwise it returns a copy
// of the category the dialog created.
std::unique_ptr<TCategoryInfo> TFormNumiraManager::ShowFormAddCateg(const TCategoryInfo& data, const QString& params,
                                                                    QPoint pt, const QString& parentPath,
                                                                    const QString& url, const QString& categType) {
    TFormAddCateg dialog(m_context.session, this);
    dialog.LoadForm(data, params, parentPath, url, categType);
    dialog.move(AtPointPosition(pt, dialog.size(), PrimaryWorkArea()));
    const int result = ExecSliding(dialog);
    if (result != QDialog::Accepted) {
        return nullptr;
    }
    std::unique_ptr<TCategoryInfo> created = dialog.TakeNewCategory();
    return created ? CopyCategoryInfo(*created) : nullptr;
}

// Here the dialog is placed before LoadForm, and a cancel gives key 0.
qint32 TFormNumiraManager::ShowFormSelectedPat() {
    TFormSelectedPat dialog(m_context.session, *this, m_icons, this);
    dialog.move(CenteredPosition(PrimaryWorkArea(), dialog.size()));
    dialog.LoadForm();
    const int result = ExecSliding(dialog);
    return result == QDialog::Accepted ? dialog.selectedPatKey() : 0;
}

int TFormNumiraManager::ShowFormAddPat(const TCategoryInfo& category, QPoint pt) {
    TFormAddPat dialog(m_context.session, m_icons, this);
    dialog.LoadForm(category);
    dialog.move(AtPointPosition(pt, dialog.size(), WorkArea(pt)));
    const int result = ExecSliding(dialog);
    return result == QDialog::Accepted ? 1 : 0;
}

std::unique_ptr<TVxMetaInfo> TFormNumiraManager::ShowFormVxMatchCl(const QString& gradeText) {
    TFormVxMatchCl dialog(m_context.session, gradeText, this);
    dialog.move(CenteredPosition(PrimaryWorkArea(), dialog.size()));
    const int result = ExecSliding(dialog);
    if (result != QDialog::Accepted) {
        return nullptr;
    }
    return dialog.TakeResult();
}

// Either local marker is enough to skip the dialog and return 0 without asking the server.
int TFormNumiraManager::ShowFormExamInfo(TExamInfo& exam, QPoint pt) {
    // A local exam has no server details to show.
    if (exam.exam_local == u"local_exam"_s || exam.is_local) {
        return 0;
    }
    TFormExamInfo dialog(m_context.session, *this, m_icons, this);
    dialog.LoadForm(exam);
    dialog.move(BesidePointPosition(pt, dialog.size(), WorkArea(pt)));
    const int result = ExecSliding(dialog);
    return result == QDialog::Accepted ? 1 : 0;
}

QString TFormNumiraManager::ShowFormAddNewLecture(TLectureOwner item, const QString& contentType, QPoint pt,
                                                  int lectureLevel) {
    TFormAddLecture dialog(m_context.session, m_icons, this);
    dialog.LoadForm(item, contentType, lectureLevel);
    dialog.move(BesidePointPosition(pt, dialog.size(), WorkArea(pt)));
    return ExecSliding(dialog) == QDialog::Accepted ? dialog.resultText() : QString();
}

// The dialog shrinks to leave at least 40 px of the work area free in each direction. With a
// 1366×728 area and a 1400×800 dialog, it becomes 1326×688 and is then centred.
QString TFormNumiraManager::ShowFormSelectLecture(TLectureOwner item, const QString& contentType, int lectureLevel) {
    TFormSelectLecture dialog(m_screenContext, this);
    const QRect area = PrimaryWorkArea();
    dialog.resize(std::min(dialog.width(), area.width() - 40), std::min(dialog.height(), area.height() - 40));
    dialog.move(CenteredPosition(area, dialog.size()));
    dialog.LoadForm(item, contentType, lectureLevel);
    // The dialog result is not used, and an empty string is always returned.
    ExecSliding(dialog);
    // The dialog has written the link into the item itself.
    return {};
}

bool TFormNumiraManager::ShowFormCsInfo(const TCsInfo& report) {
    TFormCsInfo dialog(m_context.session, m_icons, this);
    dialog.LoadForm(report);
    dialog.move(CenteredPosition(PrimaryWorkArea(), dialog.size()));
    return ExecSliding(dialog) == QDialog::Accepted;
}

void TFormNumiraManager::ShowFormLinkExamInfo(TLinkExamInfo& linkExam, QPoint pt) {
    TFormLinkExamInfo dialog(m_context.session, m_icons, this);
    dialog.LoadForm(linkExam);
    dialog.move(BesidePointPosition(pt, dialog.size(), WorkArea(pt)));
    ExecSliding(dialog);
}

namespace {

// The width a preview without a passage counts as when it is placed.
constexpr int kPassagelessPreviewWidth = 490;

} // namespace

// The passageless width only changes where the dialog is placed; its real size stays as it is.
void TFormNumiraManager::ExecPreview(TFormExamPreview& dialog, QPoint pt, bool passageless, bool negativeTopTo50) {
    QSize size = dialog.size();
    if (passageless) {
        size.setWidth(kPassagelessPreviewWidth);
    }
    // negativeTopTo50 is passed through to PreviewPosition unchanged.
    dialog.move(PreviewPosition(pt, size, WorkArea(pt), negativeTopTo50));
    // A picture that arrives during the slide may have made the dialog
    // taller: once it rests, it moves up to stay on the screen.
    QTimer::singleShot(0, &dialog,
                       [&dialog] { SlideWindowDown(&dialog, 200, [&dialog] { dialog.KeepOnScreen(); }); });
    dialog.exec();
    SlideWindowUp(&dialog, 200);
}

void TFormNumiraManager::ShowFormContentsPreview(const TExamInfo& exam, const QString& examType, QPoint pt) {
    TFormExamPreview dialog(m_context.session, m_icons, this);
    dialog.LoadForm(exam, examType);
    // An exam with examtext_key below 1 has no passage, so it is placed as a 490-wide preview.
    ExecPreview(dialog, pt, exam.examtext_key < 1, false);
}

void TFormNumiraManager::ShowFormExamTextPreview(const TExamTextInfo& passage, QPoint pt) {
    TFormExamPreview dialog(m_context.session, m_icons, this);
    dialog.LoadForm(passage);
    ExecPreview(dialog, pt, false, false);
}

// The concept preview is placed with PreviewPosition's default and does not call KeepOnScreen
// after sliding.
void TFormNumiraManager::ShowFormConceptPreview(const TConceptInfo& concept_, QPoint pt) {
    TFormConceptPreview dialog(m_context.session, this);
    dialog.LoadForm(concept_);
    dialog.move(PreviewPosition(pt, dialog.size(), WorkArea(pt)));
    QTimer::singleShot(0, &dialog, [&dialog] { SlideWindowDown(&dialog, 200); });
    dialog.exec();
    SlideWindowUp(&dialog, 200);
}

void TFormNumiraManager::ShowFormExamPreview(qint32 examKey, qint32 examtextKey, QPoint pt, const QString& examType,
                                             const QString& difficulty, const QString& contentType,
                                             const QString& examName) {
    TFormExamPreview dialog(m_context.session, m_icons, this);
    dialog.LoadForm(examKey, examtextKey, examType, difficulty, contentType, examName);
    // This is the only preview that passes negativeTopTo50 as true.
    ExecPreview(dialog, pt, examtextKey < 1, true);
}

// openUrl returns false when the desktop cannot open the folder, and the user is then told the
// path.
void TFormNumiraManager::OpenFolder(const QString& path) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        m_context.prompter.Inform(u"폴더를 열 수 없습니다: %1"_s.arg(path));
    }
}

// A new player is built on every call, and all of them share m_lecturePlaySeams.
bool TFormNumiraManager::ExecuteLecturePlay(const TLectureInfo* lecture) {
    return TLecturePlayer(m_context.session, m_lecturePlaySeams).ExecuteLecturePlay(lecture);
}

int TFormNumiraManager::GetLectureInfoAfterPlay(qint32 lectureKey, qint32 contentKey, const QString& lectureLevel,
                                                const QString& contentType) {
    return TLecturePlayer(m_context.session, m_lecturePlaySeams)
        .GetLectureInfoAfterPlay(lectureKey, contentKey, lectureLevel, contentType);
}

// The dialog is centred on the whole screen that shows this window, not the work area. For
// example, on a 1920×1080 screen a 1000×700 dialog has 920×380 room and sits at offset (460, 190).
int TFormNumiraManager::ExecuteImageLecture(const TLectureInfo& lecture) {
    TFormImageLecture dialog(m_context.session, this);
    const QScreen* shown = QWidget::screen() ? QWidget::screen() : QGuiApplication::primaryScreen();
    if (shown) {
        const QSize room = shown->size() - dialog.size();
        dialog.move(shown->geometry().topLeft() +
                    QPoint(qRound(room.width() / 2.0), qRound(room.height() / 2.0)));
    }
    dialog.LoadForm(lecture);
    const int result = ExecSliding(dialog);
    // Accepted (1) returns 0 and Rejected (0) returns -1.
    return result - 1;
}

// The composition screen is created once and reused for later books until ClearStydyBookMakeFrame
// or ClearFrame removes it.
void TFormNumiraManager::ShowFrameStudyBookMake(const TStudyBookInfo& studyBook) {
    if (!m_studyBookMakeFactory) {
        Unavailable("ShowFrameStudyBookMake");
        return;
    }
    // The study book screen stays as it is, out of sight, while the
    // composition screen works on one of its books.
    if (TScreenFrame* books = screen(TScreenKind::StudyBookManage)) {
        books->hide();
    }
    if (!m_studyBookMake) {
        m_studyBookMake = m_studyBookMakeFactory(m_screenContext, panelClient);
        m_studyBookMake->setObjectName(u"StudyBookMakeFrame"_s);
        panelClient->layout()->addWidget(m_studyBookMake);
    }
    // The book is loaded before the screen is shown, and InitFrame runs only after it is visible.
    m_studyBookMake->LoadStudyBook(studyBook);
    m_studyBookMake->setVisible(true);
    m_studyBookMake->InitFrame();
}

void TFormNumiraManager::ClearStydyBookMakeFrame() {
    // The composition screen may be asking this from one of its own handlers:
    // it goes once that handler has returned.
    if (TStudyBookMakeScreen* maker = m_studyBookMake.data()) {
        // The pointer is cleared before hiding, so a nested call finds nothing to remove.
        // deleteLater waits for the current handler to return before the object is deleted.
        m_studyBookMake = nullptr;
        maker->hide();
        maker->deleteLater();
    }
    if (TScreenFrame* books = screen(TScreenKind::StudyBookManage)) {
        books->show();
    }
}
