/*
 * Shows one exam's picture beside the picture of the passage it belongs to, or a passage with the
 * exams that share it. Each LoadForm overload first calls ResetForm, then fills the passage half
 * (or hides it) and the exam half. A server passage also fetches the exams that share it, and the
 * arrow panel pages through them in a loop. Pictures come from local files or from the server
 * through m_pictures, and OnPictureReady routes each result to an area by URL. Tall pictures make
 * the dialog taller up to a cap, and an event filter turns wheel turns and clicks on the pictures
 * into scrolling and closing.
 */
#include "screens/exams/FormExamPreview.h"

#include "model/CodeTables.h"
#include "model/JsonRead.h"
#include "net/ListReply.h"
#include "net/Params.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/common/OutsideText.h"
#include "store/Addressing.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The dialog's design: two picture areas side by side (passage left, exam
// right) below a title bar and a header row. Every picture area is as wide
// as the others; the rows above and the margin below take 70 pixels of the
// dialog's height.
constexpr int kAreaWidth = 450;
constexpr int kMargin = 20;
constexpr int kGap = 10;
constexpr int kHeaderTop = TFramedDialog::contentTop() + 2;
constexpr int kHeaderHeight = 24;
constexpr int kAreaTop = 64;
constexpr int kChromeHeight = 70;
constexpr int kBaseHeight = 440 + kChromeHeight;
// With both halves shown the dialog is 20 + 450 + 10 + 450 + 20 = 950 pixels wide.
constexpr int kFullWidth = kMargin + kAreaWidth + kGap + kAreaWidth + kMargin;

// Pictures taller than this make the dialog taller, up to the cap.
constexpr int kTallPicture = 440;
// ApplyPictureHeight sets the height to the picture's height plus 70, capped here. A 600-pixel
// picture gives 670; a 900-pixel picture gives 820.
constexpr int kMaxHeight = 820;

// One wheel notch (120 units of rotation) scrolls this far.
constexpr int kWheelNotch = 120;
// A notch with positive rotation moves the scroll bar 20 pixels toward its start, and a negative
// one moves it 20 pixels toward its end.
constexpr int kWheelStep = 20;

// The distance a grown dialog keeps from its work area's bottom edge.
constexpr int kScreenEdge = 10;

// These paths are turned into full addresses by m_session.api.Url before each post.
constexpr char kGroupPath[] =
    "/application/ruzozuvaz_member/contents_manage/exam_manage/examtext_manage/getTextGroupExamList.json";
constexpr char kDisconnectPath[] =
    "/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/disconnectExamText.json";

constexpr char kDisconnectQuestion[] = "해당 문항의 지문 연결을 해제하시겠습니까?";
constexpr char kDisconnectFailText[] = "지문 해제 실패!";
constexpr char kNonHttpErrorText[] = "그림을 받는 중 HTTP 이외의 오류가 발생하였습니다.";

constexpr char kLoadingNote[] = "그림을 불러오는 중…";
constexpr char kFailedNote[] = "그림을 불러오지 못했습니다.";
constexpr char kNoExamNote[] = "이 지문에 연결된 문항이 없습니다.";

// An exam counts as local by either its flag or its marker text, so a record that sets only one of
// them is still read from the local folder.
bool IsLocalExam(const TExamInfo& exam) {
    return exam.is_local || exam.exam_local == "local_exam"_L1;
}

bool IsLocalPassage(const TExamTextInfo& passage) {
    return passage.is_local || passage.examtext_local == "local_examtext"_L1;
}

// The zoom pictures of local items, in their local folders.
QString LocalExamPicture(const TFolderLayout& layout, qint32 examKey, const QString& examType) {
    // For exam key 12 and type "obj" this gives "<folder>/12-examzoom-obj.png".
    return u"%1/%2-examzoom-%3.png"_s.arg(layout.GetLocalContentFolder(examKey, u"exam"_s, u"local_exam"_s))
        .arg(examKey)
        .arg(examType);
}

QString LocalPassagePicture(const TFolderLayout& layout, qint32 examtextKey) {
    return u"%1/%2-zoom-text.png"_s
        .arg(layout.GetLocalContentFolder(examtextKey, u"examtext"_s, u"local_examtext"_s))
        .arg(examtextKey);
}

// The option the exam has for an answer type ("D", "Y" or "N").
QString OptionOf(const TExamInfo& exam, const QString& examType) {
    // Any type other than "obj" or "sbj", including an empty one, falls through to the des option.
    if (examType == "obj"_L1) {
        return exam.obj_option;
    }
    if (examType == "sbj"_L1) {
        return exam.sbj_option;
    }
    return exam.des_option;
}

QLabel* NewLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

} // namespace

TFormExamPreview::TFormExamPreview(TSession& session, const TIconLists& icons, QWidget* parent)
    : TFramedDialog(u"TFormExamPreview"_s, u"문항미리보기"_s, u"그림을 누르거나 Esc 키를 누르면 닫힙니다"_s, parent),
      m_session(session), m_icons(icons), m_pictures(session.api.httpOptions(), 2) {
    setLeaveResults(Accepted, Accepted);

    labelExamText = NewLabel(u"labelExamText"_s, this);
    labelExamText->setText(u"지문"_s);
    labelExamText->setProperty("caption", true);
    labelExamText->setAlignment(Qt::AlignCenter);
    labelExamTextKey = NewLabel(u"labelExamTextKey"_s, this);
    labelExamTextKey->setProperty("key", true);

    panelArrows = new QFrame(this);
    panelArrows->setObjectName(u"panelArrows"_s);
    btnPrevExam = new QToolButton(panelArrows);
    btnPrevExam->setObjectName(u"btnPrevExam"_s);
    btnPrevExam->setText(u"◀"_s);
    btnPrevExam->setToolTip(u"이전 문항"_s);
    labelExamCnt = NewLabel(u"labelExamCnt"_s, panelArrows);
    labelExamCnt->setAlignment(Qt::AlignCenter);
    btnNextExam = new QToolButton(panelArrows);
    btnNextExam->setObjectName(u"btnNextExam"_s);
    btnNextExam->setText(u"▶"_s);
    btnNextExam->setToolTip(u"다음 문항"_s);
    // With NoFocus, clicking an arrow leaves keyboard focus where it was, so Escape still reaches
    // the dialog.
    for (QToolButton* arrow : {btnPrevExam, btnNextExam}) {
        arrow->setCursor(Qt::PointingHandCursor);
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    // The widths 26 + 68 + 26 add up to the panel's width of 120 used in ArrangeControls.
    btnPrevExam->setGeometry(0, 0, 26, 26);
    labelExamCnt->setGeometry(26, 0, 68, 26);
    btnNextExam->setGeometry(94, 0, 26, 26);
    // The panel stays hidden until ShowGroupPosition finds more than one exam in the passage's
    // group.
    panelArrows->hide();
    connect(btnPrevExam, &QToolButton::clicked, this, [this] { MoveInGroup(-1); });
    connect(btnNextExam, &QToolButton::clicked, this, [this] { MoveInGroup(1); });

    btnDisconnectExamText = new QPushButton(u"지문 삭제"_s, this);
    btnDisconnectExamText->setObjectName(u"btnDisconnectExamText"_s);
    btnDisconnectExamText->setToolTip(u"이 문항과 지문의 연결을 해제합니다"_s);
    btnDisconnectExamText->setAutoDefault(false);
    btnDisconnectExamText->setFocusPolicy(Qt::NoFocus);
    connect(btnDisconnectExamText, &QPushButton::clicked, this,
            &TFormExamPreview::btnDisconnectExamTextClick);
    m_examTextArea = BuildPictureArea(u"ExamText"_s);

    labelExam = NewLabel(u"labelExam"_s, this);
    labelExam->setText(u"문항"_s);
    labelExam->setProperty("caption", true);
    labelExam->setAlignment(Qt::AlignCenter);
    imageDifficulty = NewLabel(u"imageDifficulty"_s, this);
    imageDifficulty->setToolTip(u"난이도"_s);
    imageExamType = NewLabel(u"imageExamType"_s, this);
    imageExamType->setToolTip(u"답안 유형"_s);
    labelExamKey = NewLabel(u"labelExamKey"_s, this);
    labelExamKey->setProperty("key", true);
    labelExamName = NewLabel(u"labelExamName"_s, this);
    m_examArea = BuildPictureArea(u"Exam"_s);

    // Every fetch result arrives here, including results for URLs the dialog no longer waits for;
    // OnPictureReady sorts them out.
    connect(&m_pictures, &TPictureFetcher::pictureReady, this, &TFormExamPreview::OnPictureReady);

    // ResetForm also gives the dialog its first fixed size and layout.
    ResetForm();
}

TFormExamPreview::~TFormExamPreview() {
    // The controls this dialog watches are destroyed after it: none of them
    // may report to it on the way out.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->removeEventFilter(this);
    }
}

// The scroll area does not resize the label, so ShowPicture and ShowNote size it themselves. The
// filter goes on the label, the viewport and both scroll bars, so eventFilter sees wheel turns and
// clicks anywhere in the area.
TFormExamPreview::TPictureArea TFormExamPreview::BuildPictureArea(const QString& name) {
    TPictureArea area;
    area.scroll = new QScrollArea(this);
    area.scroll->setObjectName(u"scroll"_s + name);
    area.scroll->setFrameShape(QFrame::NoFrame);
    // Because the label keeps the picture's size, scroll bars appear once a picture is wider than
    // 450 pixels or taller than the area.
    area.scroll->setWidgetResizable(false);
    area.scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area.scroll->setFocusPolicy(Qt::NoFocus);
    area.image = new QLabel;
    area.image->setObjectName(u"image"_s + name);
    area.image->setAlignment(Qt::AlignCenter);
    area.image->setCursor(Qt::PointingHandCursor);
    area.image->setToolTip(u"누르면 닫힙니다"_s);
    area.scroll->setWidget(area.image);
    for (QWidget* watched :
         {static_cast<QWidget*>(area.image), static_cast<QWidget*>(area.scroll->viewport()),
          static_cast<QWidget*>(area.scroll->verticalScrollBar()),
          static_cast<QWidget*>(area.scroll->horizontalScrollBar())}) {
        watched->installEventFilter(this);
    }
    return area;
}

// At the base height of 510 each area is 510 - 70 = 440 pixels tall. With the passage shown, the
// exam half starts at 20 + 450 + 10 = 480.
void TFormExamPreview::ArrangeControls() {
    const int h = height();
    const int areaHeight = h - kChromeHeight;
    // The passage half on the left; without it the exam half moves left by
    // an area's width and the gap.
    const int textLeft = kMargin;
    const int examLeft = m_passageShown ? kMargin + kAreaWidth + kGap : kMargin;

    labelExamText->setGeometry(textLeft, kHeaderTop + 1, 40, kHeaderHeight - 2);
    labelExamTextKey->setGeometry(textLeft + 48, kHeaderTop, 90, kHeaderHeight);
    // The unlink button sits flush with the passage area's right edge at 20 + 450 - 84 = 386. The
    // arrow panel ends 10 pixels before it, at 256 + 120 = 376.
    btnDisconnectExamText->setGeometry(textLeft + kAreaWidth - 84, kHeaderTop - 1, 84, kHeaderHeight + 2);
    panelArrows->setGeometry(textLeft + kAreaWidth - 84 - 10 - 120, kHeaderTop - 1, 120, 26);
    m_examTextArea.scroll->setGeometry(textLeft, kAreaTop, kAreaWidth, areaHeight);

    labelExam->setGeometry(examLeft, kHeaderTop + 1, 40, kHeaderHeight - 2);
    imageDifficulty->setGeometry(examLeft + 48, kHeaderTop + 2, 34, 20);
    imageExamType->setGeometry(examLeft + 86, kHeaderTop + 2, 34, 20);
    labelExamKey->setGeometry(examLeft + 128, kHeaderTop, 72, kHeaderHeight);
    // The name label fills the rest of the row, 450 - 204 = 246 pixels, ending at the exam area's
    // right edge.
    labelExamName->setGeometry(examLeft + 204, kHeaderTop, kAreaWidth - 204, kHeaderHeight);
    m_examArea.scroll->setGeometry(examLeft, kAreaTop, kAreaWidth, areaHeight);

    // Notes fill their area, so that they sit in its middle.
    for (TPictureArea* area : {&m_examTextArea, &m_examArea}) {
        // The "note" property is set only by ShowNote, and ShowPicture clears it again.
        if (area->image->property("note").isValid()) {
            area->image->resize(area->scroll->viewport()->size());
        }
    }
    update();
}

void TFormExamPreview::resizeEvent(QResizeEvent* event) {
    TFramedDialog::resizeEvent(event);
    ArrangeControls();
}

void TFormExamPreview::paintEvent(QPaintEvent* event) {
    TFramedDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0xC9, 0xD1, 0xDE));
    for (const TPictureArea* area : {&m_examTextArea, &m_examArea}) {
        if (area->scroll->isVisible()) {
            // Shifting the top-left corner out by one pixel puts the outline just outside the
            // area's top and left edges.
            painter.drawRect(area->scroll->geometry().adjusted(-1, -1, 0, 0));
        }
    }
}

// Clearing both pending URLs and both shown URLs means any fetch result that arrives later matches
// nothing in OnPictureReady and is dropped.
void TFormExamPreview::ResetForm() {
    m_listExamInfo.clear();
    // The group counter is 1-based, and it reads 1 even when the group is empty.
    m_intCurExamIndex = 1;
    m_shownExam = TExamInfo();
    m_strExamType.clear();
    m_examUrl.clear();
    m_examTextUrl.clear();
    m_examArea.serverUrl.clear();
    m_examTextArea.serverUrl.clear();
    m_pictures.CancelPending();
    m_passageShown = true;
    for (QWidget* part :
         {static_cast<QWidget*>(labelExamText), static_cast<QWidget*>(labelExamTextKey),
          static_cast<QWidget*>(btnDisconnectExamText), static_cast<QWidget*>(m_examTextArea.scroll)}) {
        part->show();
    }
    panelArrows->hide();
    labelExamTextKey->clear();
    labelExamKey->clear();
    labelExamName->clear();
    labelExamName->setToolTip(QString());
    imageDifficulty->clear();
    imageExamType->clear();
    btnDisconnectExamText->setEnabled(false);
    m_examTextArea.image->clear();
    m_examArea.image->clear();
    // The size is fixed, so every later size change goes through setFixedSize: here, in
    // HidePassage and in ApplyPictureHeight.
    setFixedSize(kFullWidth, kBaseHeight);
    ArrangeControls();
}

// Only the width changes: 450 + 40 = 490 when LoadForm finds no passage, and 450 + 30 = 480 from
// the key overload or after unlinking.
void TFormExamPreview::HidePassage(int extraWidth) {
    m_passageShown = false;
    m_examTextUrl.clear();
    for (QWidget* part : {static_cast<QWidget*>(labelExamText), static_cast<QWidget*>(labelExamTextKey),
                          static_cast<QWidget*>(btnDisconnectExamText), static_cast<QWidget*>(panelArrows),
                          static_cast<QWidget*>(m_examTextArea.scroll)}) {
        part->hide();
    }
    setFixedSize(kAreaWidth + extraWidth, height());
    ArrangeControls();
}

void TFormExamPreview::LoadForm(const TExamInfo& exam, const QString& examType) {
    ResetForm();
    // A passage key below 1 means the exam has no passage.
    if (exam.examtext_key < 1) {
        HidePassage(kMargin + kMargin);
    } else {
        labelExamTextKey->setText(QString::number(exam.examtext_key));
        TExamTextInfo passage;
        passage.examtext_key = exam.examtext_key;
        passage.examtext_local = exam.examtext_local;
        // LoadPassage fetches the group with a request whose result is read as soon as it returns,
        // so m_listExamInfo is already filled when the loop below runs.
        LoadPassage(passage, exam.exam_key);
    }
    // The counter stands at the exam shown when the passage's list has it.
    for (size_t i = 0; i < m_listExamInfo.size(); ++i) {
        if (m_listExamInfo[i]->exam_key == exam.exam_key) {
            m_intCurExamIndex = static_cast<int>(i) + 1;
            ShowGroupPosition();
            break;
        }
    }
    LoadExamInfo(exam, examType);
}

// A passage whose group is empty, or is local and so has no group, shows the no-exam note.
// Otherwise the group's first exam is shown, matching the counter at 1.
void TFormExamPreview::LoadForm(const TExamTextInfo& passage) {
    ResetForm();
    labelExamTextKey->setText(QString::number(passage.examtext_key));
    LoadPassage(passage, 0);
    if (m_listExamInfo.empty()) {
        ShowNoExam();
    } else {
        LoadExamInfo(*m_listExamInfo.front(), QString());
    }
}

// This overload builds the shown exam from separate values and fetches no group, so the arrow
// panel stays hidden. An empty contentType falls back to "exam", and the answer-type icon always
// uses option "D".
void TFormExamPreview::LoadForm(qint32 examKey, qint32 examtextKey, const QString& examType,
                                const QString& difficulty, const QString& contentType,
                                const QString& examName) {
    ResetForm();
    m_shownExam.exam_key = examKey;
    m_shownExam.examtext_key = examtextKey;
    m_shownExam.difficulty = difficulty;
    m_shownExam.exam_name = examName;
    m_strExamType = examType;
    imageDifficulty->setPixmap(m_icons.icon(TIconListId::ImgDifficulty, DifficultyIndex(difficulty)));
    imageExamType->setPixmap(m_icons.icon(TIconListId::ImgAnswerKind, AnswerKindIndex(examType, u"D"_s)));
    labelExamKey->setText(QString::number(examKey));
    ShowOutsideElided(labelExamName, examName);
    SetOutsideToolTip(labelExamName, examName);
    if (examtextKey < 1) {
        HidePassage(kMargin + kGap);
    } else {
        labelExamTextKey->setText(QString::number(examtextKey));
        btnDisconnectExamText->setEnabled(examKey > 0);
        LoadServerPicture(
            m_examTextArea, m_examTextUrl,
            GetPreviewUrl(m_session.settings.serverUrl, examtextKey, u"examtext"_s, u"zoom"_s, QString()));
    }
    LoadServerPicture(m_examArea, m_examUrl,
                      GetPreviewUrl(m_session.settings.serverUrl, examKey,
                                    contentType.isEmpty() ? u"exam"_s : contentType, u"zoom"_s, examType));
}

void TFormExamPreview::LoadExamInfo(const TExamInfo& exam, const QString& examType) {
    m_shownExam = exam;
    // An empty type is derived from the exam's three options.
    m_strExamType = examType.isEmpty()
                        ? ExamAnswerKind(u"exam"_s, exam.obj_option, exam.sbj_option, exam.des_option)
                        : examType;
    imageDifficulty->setPixmap(m_icons.icon(TIconListId::ImgDifficulty, DifficultyIndex(exam.difficulty)));
    imageExamType->setPixmap(m_icons.icon(TIconListId::ImgAnswerKind,
                                          AnswerKindIndex(m_strExamType, OptionOf(exam, m_strExamType))));
    labelExamKey->setText(QString::number(exam.exam_key));
    ShowOutsideElided(labelExamName, exam.exam_name);
    SetOutsideToolTip(labelExamName, exam.exam_name);
    // A local exam has nothing on the server to unlink.
    btnDisconnectExamText->setEnabled(exam.exam_key > 0 && !IsLocalExam(exam));
    if (IsLocalExam(exam)) {
        LoadLocalPicture(m_examArea, m_examUrl,
                         LocalExamPicture(m_session.layout, exam.exam_key, m_strExamType));
    } else {
        LoadServerPicture(
            m_examArea, m_examUrl,
            GetPreviewUrl(m_session.settings.serverUrl, exam.exam_key, u"exam"_s, u"zoom"_s, m_strExamType));
    }
}

// No exam is shown, so the unlink button stays disabled and the exam area holds a note instead of
// a picture.
void TFormExamPreview::ShowNoExam() {
    m_shownExam = TExamInfo();
    m_examArea.serverUrl.clear();
    btnDisconnectExamText->setEnabled(false);
    ShowNote(m_examArea, QString::fromUtf8(kNoExamNote), "empty");
}

void TFormExamPreview::LoadPassage(const TExamTextInfo& passage, qint32 examKey) {
    // A server passage brings the exams that share it; a local one has no group.
    if (IsLocalPassage(passage)) {
        LoadLocalPicture(m_examTextArea, m_examTextUrl, LocalPassagePicture(m_session.layout, passage.examtext_key));
        return;
    }
    // The group is fetched before the passage picture is requested, so LoadForm can place the
    // counter straight after this call.
    LoadTextGroup(passage.examtext_key, examKey);
    LoadServerPicture(m_examTextArea, m_examTextUrl,
                      GetPreviewUrl(m_session.settings.serverUrl, passage.examtext_key, u"examtext"_s, u"zoom"_s,
                                    QString()));
}

// If the post fails, the list stays empty and the counter and panel are left untouched.
void TFormExamPreview::LoadTextGroup(qint32 examtextKey, qint32 examKey) {
    QString params = AddIntParam(u"pExamtextKey"_s, examtextKey, {});
    params = AddIntParam(u"pExamKey"_s, examKey, params);
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(QString::fromLatin1(kGroupPath)), params, u"form"_s, result,
                              true);
    if (!result.ret) {
        return;
    }
    TListReading reading(m_session.prompter);
    // Each element becomes a server exam, with its passage marker taken from the element itself.
    reading.Read(result.value(), {}, {"exam_key"}, [this](const TJsonRef& element, int) {
        std::unique_ptr<TExamInfo> exam = ReadExamInfo(element);
        exam->exam_local = u"exam"_s;
        exam->examtext_local = JsonText(element, "examtext_local");
        m_listExamInfo.push_back(std::move(exam));
    });
    reading.Finish();
    m_intCurExamIndex = 1;
    ShowGroupPosition();
}

void TFormExamPreview::ShowGroupPosition() {
    // For example, the third of five exams reads "3 / 5".
    labelExamCnt->setText(u"%1 / %2"_s.arg(m_intCurExamIndex).arg(m_listExamInfo.size()));
    panelArrows->setVisible(m_passageShown && m_listExamInfo.size() > 1);
}

// Nothing happens when the group is empty.
void TFormExamPreview::MoveInGroup(int step) {
    const int count = groupCount();
    if (count == 0) {
        return;
    }
    // Both ends wrap around.
    m_intCurExamIndex = (m_intCurExamIndex - 1 + step + count) % count + 1;
    ShowGroupPosition();
    LoadExamInfo(*m_listExamInfo[static_cast<size_t>(m_intCurExamIndex - 1)], QString());
}

// The button does nothing without a shown exam or when the user declines. On success only the
// dialog's own copy loses its passage key, and the passage half is hidden.
void TFormExamPreview::btnDisconnectExamTextClick() {
    if (m_shownExam.exam_key < 1 || !m_session.prompter.Ask(QString::fromUtf8(kDisconnectQuestion))) {
        return;
    }
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(QString::fromLatin1(kDisconnectPath)),
                              AddIntParam(u"pExamKey"_s, m_shownExam.exam_key, {}), u"form"_s, result, true);
    if (!result.ret) {
        m_session.prompter.Inform(QString::fromUtf8(kDisconnectFailText));
        return;
    }
    m_shownExam.examtext_key = 0;
    HidePassage(kMargin + kGap);
}

// ---- pictures ------------------------------------------------------------------------

void TFormExamPreview::LoadServerPicture(TPictureArea& area, QString& pendingUrl, const QString& url) {
    // The pending URL is cleared when its result arrives, while area.serverUrl stays set so a
    // later changed picture for the same address still lands here.
    pendingUrl = url;
    area.serverUrl = url;
    // A picture fetched before (paging back) shows at once; the server is
    // asked whether it changed meanwhile.
    if (const std::optional<TPictureResult> cached = m_pictures.Lookup(url)) {
        // The cached result still goes through OnPictureReady, which clears the pending URL it
        // matches.
        OnPictureReady(*cached);
        return;
    }
    ShowNote(area, QString::fromUtf8(kLoadingNote), "loading");
    m_pictures.Request(url);
}

void TFormExamPreview::LoadLocalPicture(TPictureArea& area, QString& pendingUrl, const QString& path) {
    // Both URLs are cleared so that no server result can replace the local picture.
    pendingUrl.clear();
    area.serverUrl.clear();
    const QImage image(path);
    // A local item without its picture shows the placeholder, as a server
    // item without one does.
    if (image.isNull()) {
        ShowPlaceholder(area);
    } else {
        ShowPicture(area, QPixmap::fromImage(image));
    }
}

// The exam's pending URL is checked first, then the passage's, and only then the pictures already
// shown.
void TFormExamPreview::OnPictureReady(const TPictureResult& result) {
    TPictureArea* area = nullptr;
    if (!m_examUrl.isEmpty() && result.url == m_examUrl) {
        m_examUrl.clear();
        area = &m_examArea;
    } else if (!m_examTextUrl.isEmpty() && result.url == m_examTextUrl) {
        m_examTextUrl.clear();
        area = &m_examTextArea;
    } else {
        // A picture shown from before that the server has changed (or no
        // longer has).
        for (TPictureArea* shown : {&m_examArea, &m_examTextArea}) {
            if (!shown->serverUrl.isEmpty() && result.url == shown->serverUrl) {
                if (result.ok) {
                    ShowPicture(*shown, QPixmap::fromImage(result.image));
                } else if (result.notFound()) {
                    ShowPlaceholder(*shown);
                }
            }
        }
        return;
    }
    if (result.ok) {
        ShowPicture(*area, QPixmap::fromImage(result.image));
    } else if (result.notFound()) {
        ShowPlaceholder(*area);
    } else {
        // Only an answer with an HTTP status of 400 or more uses the fetcher's error text;
        // anything else gets the general message.
        ShowNote(*area, QString::fromUtf8(kFailedNote), "failed");
        m_session.prompter.Inform(result.status >= 400 ? result.errorText
                                                       : QString::fromUtf8(kNonHttpErrorText));
    }
}

void TFormExamPreview::ShowPicture(TPictureArea& area, const QPixmap& picture) {
    // Clearing the property and re-polishing makes the style stop applying the note's rules to the
    // label.
    area.image->setProperty("note", QVariant());
    area.image->style()->unpolish(area.image);
    area.image->style()->polish(area.image);
    area.image->setText(QString());
    area.image->setPixmap(picture);
    // The device-independent size keeps high-density pictures at their logical size, so the scroll
    // bars match what is drawn.
    area.image->resize(picture.deviceIndependentSize().toSize());
    // A new picture always starts scrolled to its top-left corner.
    area.scroll->verticalScrollBar()->setValue(0);
    area.scroll->horizontalScrollBar()->setValue(0);
    ApplyPictureHeight(area.image->height());
}

void TFormExamPreview::ShowPlaceholder(TPictureArea& area) {
    ShowPicture(area, m_icons.picture(u"exam"_s, u"exampreview-empty"_s));
}

// The note's kind goes into the "note" property, and the re-polish lets the style show that kind.
// Filling the viewport centres the text.
void TFormExamPreview::ShowNote(TPictureArea& area, const QString& text, const char* kind) {
    area.image->setPixmap(QPixmap());
    area.image->setText(text);
    area.image->setProperty("note", QString::fromLatin1(kind));
    area.image->style()->unpolish(area.image);
    area.image->style()->polish(area.image);
    area.image->resize(area.scroll->viewport()->size());
}

// The height is never reduced here; only ResetForm returns it to 510.
void TFormExamPreview::ApplyPictureHeight(int pictureHeight) {
    if (pictureHeight <= kTallPicture) {
        return;
    }
    const int height = std::min(pictureHeight + kChromeHeight, kMaxHeight);
    if (height != this->height()) {
        setFixedSize(width(), height);
        KeepOnScreen();
    }
}

// This moves the dialog up so its frame ends 10 pixels above the work area's bottom, but never
// above the work area's top. For example, with a work area from 0 to 1040 and a frame at y 300
// that is 850 tall, 1150 is past 1030, so the dialog moves to y 180.
void TFormExamPreview::KeepOnScreen() {
    if (!isVisible()) {
        return;
    }
    const QScreen* shown = screen();
    if (!shown) {
        return;
    }
    const QRect area = shown->availableGeometry();
    const QRect frame = frameGeometry();
    const int limit = area.y() + area.height() - kScreenEdge;
    if (frame.y() + frame.height() > limit) {
        move(x(), std::max(area.y(), limit - frame.height()));
    }
}

// ---- input ---------------------------------------------------------------------------

void TFormExamPreview::ScrollArea(QScrollArea* area, int angleDelta) {
    // Switching to another area drops the remainder left from the previous one.
    if (area != m_wheelArea) {
        m_wheelArea = area;
        m_wheelRest = 0;
    }
    // Fine-grained wheels send small steps: they add up to whole notches.
    m_wheelRest += angleDelta;
    // Division truncates toward zero, so the remainder keeps its sign. A total of -150 gives one
    // notch back with -30 left over; three turns of 40 add up to one notch.
    const int notches = m_wheelRest / kWheelNotch;
    m_wheelRest -= notches * kWheelNotch;
    if (notches == 0) {
        return;
    }
    // A picture that is only too wide scrolls sideways.
    QScrollBar* bar =
        area->verticalScrollBar()->maximum() > 0 ? area->verticalScrollBar() : area->horizontalScrollBar();
    bar->setValue(bar->value() - notches * kWheelStep);
}

// A wheel turn anywhere in an area is consumed and scrolled. A left press closes the dialog only
// on the label or viewport, so presses on the scroll bars still reach them. Other events in a
// matched area pass on unhandled.
bool TFormExamPreview::eventFilter(QObject* watched, QEvent* event) {
    for (TPictureArea* area : {&m_examTextArea, &m_examArea}) {
        const bool viewport = watched == area->scroll->viewport() || watched == area->image;
        if (!viewport && watched != area->scroll->verticalScrollBar() &&
            watched != area->scroll->horizontalScrollBar()) {
            continue;
        }
        if (event->type() == QEvent::Wheel) {
            ScrollArea(area->scroll, static_cast<QWheelEvent*>(event)->angleDelta().y());
            return true;
        }
        if (viewport && event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // A click on a picture closes the preview.
            accept();
            return true;
        }
        return false;
    }
    return TFramedDialog::eventFilter(watched, event);
}

// Escape and the title bar's close button both come here.
void TFormExamPreview::reject() {
    // A preview has nothing to cancel: every way out closes it with OK.
    accept();
}
