/*
 * Shows one content report together with the other reports of the same cs_code, lets the user set
 * a status and an answer and send them, and shows or adds comments in a side panel that widens the
 * dialog. LoadForm puts the given report first in m_reports, fetches the rest by code and adds one
 * checkable button for each report, so a button's index is its report's index. SetCsData is the
 * single path that changes the shown report (m_shown) and refreshes every field. m_status holds
 * the status to send: it is set from the shown report, changed by the status images and result
 * buttons, and posted by btnUpdateCsClick. Comments are fetched per report key into m_comments.
 * m_commentsOf names the report they belong to, or 0 when unknown, so a fetch happens only when
 * the panel opens or the shown report changes while it is open. Each request's result is read
 * right after PostRequest returns.
 */
#include "screens/reports/FormCsInfo.h"

#include "model/DateUtils.h"
#include "model/JsonRead.h"
#include "net/ListReply.h"
#include "net/Params.h"
#include "screens/common/CardBase.h"
#include "screens/common/CardListWidgets.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/common/OutsideText.h"
#include "screens/reports/FrameCsManage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString ReportApi(const char* name) { return QString::fromLatin1(kReportApi) + QString::fromLatin1(name); }

// Status image i stands for kStatuses[i], so a click on image 2 sets "hold".
const QStringList kStatuses = {u"writed"_s, u"inprocess"_s, u"hold"_s, u"sendback"_s, u"complete"_s};

// The width of a comment's texts: the wider of the two, word-wrapped in 240
// pixels.
constexpr int kCommentTextWidth = 240;

// Five buttons to a row, each row 27 pixels below the last. For example, index 7 is column 2 of
// row 1: x = 2 * (kWidth + 6) + 8, y = 30.
QRect UserButtonGeometry(int index) {
    constexpr int kWidth = TFormCsInfo::kUserButtonWidth;
    return {(index % 5) * (kWidth + 6) + 8, (index / 5) * 27 + 3, kWidth, 24};
}

// The reporters' box is as tall as their rows, up to this many rows; more
// rows scroll inside it.
constexpr int kUserRowsShown = 3;

// The height reaches 4 pixels below the last button. With six buttons, the last one (index 5)
// starts at 30 and its bottom() is 53, giving 57. Zero buttons count as one, so the box keeps a
// single row.
int UserPanelHeight(int buttons) { return UserButtonGeometry(std::max(buttons, 1) - 1).bottom() + 4; }

// A label of a record's text in a row of the dialog: plain text, at most as
// wide as given (a longer text is cut there rather than widening the row).
QLabel* DataLabel(const QString& name, int maxWidth, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text, so markup in a record's text is shown as typed and not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setMaximumWidth(maxWidth);
    return label;
}

QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setProperty("hint", true);
    return label;
}

} // namespace

TFormCsInfo::TFormCsInfo(TSession& session, const TIconLists& icons, QWidget* parent)
    : TFramedDialog(u"TFormCsInfo"_s, u"오류처리현황"_s, u"Esc 닫기"_s, parent), m_session(session), m_icons(icons) {
    resize(kNarrowWidth, 640);
    auto* columns = new QHBoxLayout();
    columns->setContentsMargins(14, 10, 14, 14);
    columns->setSpacing(14);
    body()->addLayout(columns, 1);

    // ---- the report
    auto* left = new QWidget(this);
    left->setObjectName(u"panelCsInfo"_s);
    left->setFixedWidth(kNarrowWidth - 34);
    auto* form = new QVBoxLayout(left);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    columns->addWidget(left);

    auto* head = new QHBoxLayout();
    head->setSpacing(10);
    imageCsStatus = new TCardImage(left);
    imageCsStatus->setObjectName(u"imageCsStatus"_s);
    // The status image is at least 24 by 24 pixels, however small the icon list's images are.
    imageCsStatus->setFixedSize(m_icons.list(TIconListId::ImgReportStatus).imageSize.expandedTo(QSize(24, 24)));
    labelSchool = new QLabel(u"브이엑스학원"_s, left);
    labelSchool->setObjectName(u"labelSchool"_s);
    labelWriteUserType = DataLabel(u"labelWriteUserType"_s, 100, left);
    labelWriteUser = DataLabel(u"labelWriteUser"_s, 200, left);
    labelCsCode = DataLabel(u"labelCsCode"_s, 180, left);
    head->addWidget(imageCsStatus);
    head->addWidget(labelSchool);
    head->addWidget(Caption(u"신고자"_s, left));
    head->addWidget(labelWriteUserType);
    head->addWidget(labelWriteUser);
    head->addStretch(1);
    head->addWidget(Caption(u"CODE"_s, left));
    head->addWidget(labelCsCode);
    form->addLayout(head);

    // The reporters of the same content, one button each, in a box that
    // scrolls once they fill more than its rows.
    scrollUser = new QScrollArea(left);
    scrollUser->setObjectName(u"scrollUser"_s);
    scrollUser->setFrameShape(QFrame::NoFrame);
    scrollUser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel keeps its own fixed size instead of following the viewport, so extra rows scroll
    // vertically inside the box.
    scrollUser->setWidgetResizable(false);
    panelUser = new QFrame();
    panelUser->setObjectName(u"panelUser"_s);
    // Wide enough for the fifth button, the last of the first row, and one row high. AddWriteUser
    // grows the height as buttons are added.
    panelUser->setFixedSize(UserButtonGeometry(4).right() + 8, UserPanelHeight(1));
    scrollUser->setWidget(panelUser);
    scrollUser->setFixedHeight(UserPanelHeight(1));
    m_userButtons = new QButtonGroup(this);
    // Exclusive, so only the shown reporter's button stays checked.
    m_userButtons->setExclusive(true);
    form->addWidget(scrollUser);

    auto* kinds = new QGridLayout();
    kinds->setHorizontalSpacing(12);
    kinds->setVerticalSpacing(4);
    int k = 0;
    for (const TReportKind& kind : ReportKinds()) {
        auto* box = new QCheckBox(QString::fromUtf8(kind.checkBox), left);
        box->setObjectName(u"checkKind_"_s + QString::fromLatin1(kind.code));
        // The kind boxes only display data: SetCsOption checks and enables just the kinds the
        // shown report has.
        box->setEnabled(false);
        kinds->addWidget(box, k / 5, k % 5);
        m_kinds.push_back(box);
        ++k;
    }
    form->addLayout(kinds);

    memoCsContent = new QPlainTextEdit(left);
    memoCsContent->setObjectName(u"memoCsContent"_s);
    memoCsContent->setReadOnly(true);
    memoCsContent->setFixedHeight(110);
    form->addWidget(memoCsContent);

    auto* statusRow = new QHBoxLayout();
    statusRow->setSpacing(10);
    statusRow->addWidget(Caption(u"처리결과"_s, left));
    for (int i = 0; i < 5; ++i) {
        auto* image = new TCardImage(left);
        image->setObjectName(u"imageStatus%1"_s.arg(i));
        image->setToolTip(kStatuses[i]);
        image->setCursor(Qt::PointingHandCursor);
        // Only a left click chooses a status; other buttons on the image are ignored.
        connect(image, &TCardImage::clicked, this, [this, i](Qt::MouseButton button, Qt::KeyboardModifiers) {
            if (button == Qt::LeftButton) {
                OnClickCsStatus(i);
            }
        });
        m_statusImages[static_cast<size_t>(i)] = image;
        statusRow->addWidget(image);
    }
    statusRow->addStretch(1);
    statusRow->addWidget(Caption(u"처리자"_s, left));
    labelProcUser = DataLabel(u"labelProcUser"_s, 200, left);
    statusRow->addWidget(labelProcUser);
    form->addLayout(statusRow);

    auto* results = new QGridLayout();
    results->setHorizontalSpacing(12);
    results->setVerticalSpacing(2);
    int r = 0;
    for (const TReportResult& result : ReportResults()) {
        auto* radio = new QRadioButton(QString::fromUtf8(result.caption), left);
        radio->setObjectName(QString::fromLatin1(result.name));
        // r is captured at its current value, so each radio passes its own position in
        // ReportResults to OnClickProcContent.
        connect(radio, &QRadioButton::clicked, this, [this, r] { OnClickProcContent(r); });
        results->addWidget(radio, r / 3, r % 3);
        m_results.push_back(radio);
        ++r;
    }
    form->addLayout(results);

    memoProcContent = new QPlainTextEdit(left);
    memoProcContent->setObjectName(u"memoProcContent"_s);
    memoProcContent->setPlaceholderText(u"처리 내용을 입력하세요."_s);
    form->addWidget(memoProcContent, 1);

    auto* buttons = new QHBoxLayout();
    checkSameAll = new QCheckBox(u"해당 CS 모두 동일 처리"_s, left);
    checkSameAll->setObjectName(u"checkSameAll"_s);
    // The box is created disabled here, and its tooltip says that handling all reports of a code
    // at once is not offered.
    checkSameAll->setEnabled(false);
    checkSameAll->setToolTip(u"같은 코드의 신고를 한꺼번에 처리하는 기능은 제공되지 않습니다."_s);
    btnComment = new QPushButton(u"댓글 추가"_s, left);
    btnComment->setObjectName(u"btnComment"_s);
    connect(btnComment, &QPushButton::clicked, this, &TFormCsInfo::btnCommentClick);
    btnUpdateCs = new QPushButton(u"CS처리"_s, left);
    btnUpdateCs->setObjectName(u"btnUpdateCs"_s);
    btnUpdateCs->setProperty("accent", true);
    connect(btnUpdateCs, &QPushButton::clicked, this, &TFormCsInfo::btnUpdateCsClick);
    buttons->addWidget(checkSameAll);
    buttons->addStretch(1);
    buttons->addWidget(btnComment);
    buttons->addWidget(btnUpdateCs);
    form->addLayout(buttons);

    // ---- the comments (shown in the widened dialog)
    panelComment = new QFrame(this);
    panelComment->setObjectName(u"panelComment"_s);
    panelComment->setFixedWidth(kWideWidth - kNarrowWidth - 14);
    auto* comments = new QVBoxLayout(panelComment);
    comments->setContentsMargins(0, 0, 0, 0);
    comments->setSpacing(6);
    auto* commentHead = new QHBoxLayout();
    commentHead->addWidget(Caption(u"댓글"_s, panelComment));
    commentHead->addStretch(1);
    QToolButton* close = NewCloseButton(u"imageCommentClose"_s, u"댓글 닫기"_s, panelComment);
    connect(close, &QToolButton::clicked, this, &TFormCsInfo::imageCommentCloseClick);
    commentHead->addWidget(close);
    comments->addLayout(commentHead);
    scrollComment = new QScrollArea(panelComment);
    scrollComment->setObjectName(u"scrollComment"_s);
    scrollComment->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_commentList = new QWidget();
    m_commentList->setObjectName(u"panelCommentList"_s);
    m_commentList->resize(280, 10);
    scrollComment->setWidget(m_commentList);
    comments->addWidget(scrollComment, 1);
    memoComment = new QPlainTextEdit(panelComment);
    memoComment->setObjectName(u"memoComment"_s);
    memoComment->setFixedHeight(80);
    memoComment->setPlaceholderText(u"댓글을 입력하세요."_s);
    comments->addWidget(memoComment);
    btnAddComment = new QPushButton(u"댓글추가"_s, panelComment);
    btnAddComment->setObjectName(u"btnAddComment"_s);
    connect(btnAddComment, &QPushButton::clicked, this, &TFormCsInfo::btnAddCommentClick);
    comments->addWidget(btnAddComment, 0, Qt::AlignRight);
    // The comment panel starts hidden at the narrow width; SetCommentsOpen shows it and switches
    // to kWideWidth.
    columns->addWidget(panelComment);
    panelComment->hide();
    setFixedWidth(kNarrowWidth);
}

TFormCsInfo::~TFormCsInfo() = default;

void TFormCsInfo::LoadForm(const TCsInfo& report) {
    m_reports.clear();
    // comment_cnt is taken from the given report, because the comment button's caption depends on
    // it.
    m_reports.push_back(CopyCsInfo(report));
    m_reports.front()->comment_cnt = report.comment_cnt;
    // The given report gets button 0 before the fetch, so GetCsUserList finds its key and updates
    // it instead of adding it a second time.
    AddWriteUser(0);
    m_users.front()->setChecked(true);
    GetCsUserList();
    // The first report is shown after the fetch, so the fields it updated are already in place.
    SetCsData(0);
    FitToWorkArea();
}

void TFormCsInfo::FitToWorkArea() {
    // However many reporters there are, the dialog stays within the screen's
    // work area; the answer box gives up its height first.
    const QScreen* shown = screen();
    if (!shown) {
        return;
    }
    const int available = shown->availableGeometry().height();
    if (height() > available) {
        // The height shrinks to the work area but never below minimumSizeHint. On a screen shorter
        // than that minimum, the dialog stays at its minimum.
        resize(width(), std::max(available, minimumSizeHint().height()));
    }
}

void TFormCsInfo::GetCsUserList() {
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(ReportApi("getHOContentsReportInfo.json")),
                              AddStrParam(u"pCsCode"_s, m_reports.front()->cs_code, QString()), u"form"_s, result,
                              true);
    if (!result.ret) {
        ShowRefusal(m_session.prompter, result, u"같은 코드의 신고를 가져오지 못했습니다."_s);
        return;
    }
    TListReading reading(m_session.prompter);
    // Each element is matched to a loaded report by cs_key. Known reports are updated in place,
    // and new ones are appended and get the next button, keeping button index and report index
    // equal.
    reading.Read(result.value(), "contentReportArray", {"cs_key"}, [this](const TJsonRef& object, int) {
        const qint32 key = JsonInt(object, "cs_key");
        auto known = std::find_if(m_reports.begin(), m_reports.end(),
                                  [key](const auto& report) { return report->cs_key == key; });
        if (known != m_reports.end()) {
            // A report shown already takes over what may have changed.
            TCsInfo& report = **known;
            report.write_user_type = JsonText(object, "write_user_type");
            report.proc_user_key = JsonInt(object, "proc_user_key");
            report.proc_user_name = JsonText(object, "proc_user_name");
            report.proc_datetime = JsonText(object, "proc_datetime");
            report.proc_content = JsonText(object, "proc_content");
            report.comment_cnt = JsonInt(object, "comment_cnt");
            return;
        }
        std::unique_ptr<TCsInfo> report = ReadCsInfo(object);
        report->comment_cnt = JsonInt(object, "comment_cnt");
        m_reports.push_back(std::move(report));
        AddWriteUser(static_cast<int>(m_reports.size()) - 1);
    });
    reading.Finish();
}

// index must already be a valid position in m_reports; the click handler passes the same index to
// SetCsData.
void TFormCsInfo::AddWriteUser(int index) {
    const TCsInfo& report = *m_reports[static_cast<size_t>(index)];
    auto* button = new QToolButton(panelUser);
    button->setObjectName(u"btnUser%1"_s.arg(index));
    button->setCheckable(true);
    button->setProperty("choice", true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SetOutsideButtonText(button, report.write_user_name);
    SetOutsideToolTip(button, report.write_user_name);
    button->setIcon(QIcon(m_icons.icon(TIconListId::ImgReportUserStatus, ReportStatusIndex(report.cs_status))));
    button->setIconSize(m_icons.list(TIconListId::ImgReportUserStatus).imageSize);
    button->setGeometry(UserButtonGeometry(index));
    button->show();
    connect(button, &QToolButton::clicked, this, [this, index] { SetCsData(index); });
    m_userButtons->addButton(button);
    m_users.push_back(button);
    panelUser->setFixedHeight(UserPanelHeight(index + 1));
    // The box follows the panel's height up to three rows of five. With eight reporters both rows
    // show; with twenty, three rows show and the fourth scrolls.
    scrollUser->setFixedHeight(std::min(panelUser->height(), UserPanelHeight(kUserRowsShown * 5)));
}

void TFormCsInfo::SetCsData(int index) {
    // Indexes outside m_reports are ignored, so the shown report stays as it was.
    if (index < 0 || index >= static_cast<int>(m_reports.size())) {
        return;
    }
    // m_shown is set first because ShowCommentButton and the comment fetch both read it.
    m_shown = index;
    m_users[static_cast<size_t>(index)]->setChecked(true);
    const TCsInfo& report = *m_reports[static_cast<size_t>(index)];
    imageCsStatus->setPixmap(m_icons.icon(TIconListId::ImgReportStatus, ReportStatusIndex(report.cs_status)));
    SetOutsideToolTip(imageCsStatus, report.cs_status);
    ShowOutsideText(labelWriteUserType, report.write_user_type);
    ShowOutsideText(labelWriteUser, report.write_user_name);
    ShowOutsideText(labelCsCode, report.cs_code);
    ShowCommentButton();
    SetCsOption(report);
    // The status goes back to the shown report's own status, so an unsent status choice made for
    // another report is dropped.
    SetCsStatus(report.cs_status);
    ShowOutsideText(labelProcUser, report.proc_user_name);
    // The whole text, in a view that lays out only what comes into sight.
    ShowOutsideDocument(memoCsContent, report.cs_content);
    // Comments are fetched again only while the panel is open and holds another report's comments;
    // a closed panel waits for btnCommentClick.
    if (m_commentsOpen && m_commentsOf != report.cs_key) {
        getCsCommnetList();
    }
}

void TFormCsInfo::SetCsOption(const TCsInfo& report) {
    const QStringList codes = ReportKindCodes(report.cs_options);
    const auto& kinds = ReportKinds();
    // m_kinds was built in ReportKinds order, so box i stands for kinds[i].
    for (size_t i = 0; i < kinds.size(); ++i) {
        const bool present = codes.contains(QLatin1String(kinds[i].code));
        m_kinds[i]->setChecked(present);
        m_kinds[i]->setEnabled(present);
    }
}

void TFormCsInfo::SetCsStatus(const QString& status) {
    m_status = status;
    const int chosen = ReportStatusIndex(status);
    for (int i = 0; i < 5; ++i) {
        // The chosen status shows icon i; the others show the dimmed icon at i +
        // kDimmedReportStatusOffset.
        m_statusImages[static_cast<size_t>(i)]->setPixmap(m_icons.icon(
            TIconListId::ImgReportStatusButton, i == chosen ? i : i + kDimmedReportStatusOffset));
    }
}

void TFormCsInfo::OnClickCsStatus(int status) {
    // Indexes outside the five statuses are ignored, and m_status keeps its value.
    if (status >= 0 && status < kStatuses.size()) {
        SetCsStatus(kStatuses[status]);
    }
}

void TFormCsInfo::OnClickProcContent(int result) {
    const auto& results = ReportResults();
    if (result < 0 || result >= static_cast<int>(results.size())) {
        return;
    }
    // Choosing a result sets the status its entry names and replaces whatever was typed in the
    // answer box with kReportApologyText. "\r\n" becomes "\n", so the box shows single line
    // breaks.
    m_results[static_cast<size_t>(result)]->setChecked(true);
    SetCsStatus(QString::fromLatin1(results[static_cast<size_t>(result)].status));
    memoProcContent->setPlainText(QString::fromUtf8(kReportApologyText).replace(u"\r\n"_s, u"\n"_s));
}

void TFormCsInfo::btnUpdateCsClick() {
    const TCsInfo& report = *m_reports[static_cast<size_t>(m_shown)];
    // The answer's lines, split at each "\n", are joined by JoinProcessAnswer before they are
    // sent.
    const QString answer = JoinProcessAnswer(memoProcContent->toPlainText().split(u'\n'));
    QString params = AddIntParam(u"pUserKey"_s, m_session.user.user_key, QString());
    params = AddIntParam(u"pCsKey"_s, report.cs_key, params);
    // The status sent is m_status, the one last chosen, which may differ from the report's stored
    // cs_status.
    params = AddStrParam(u"pCsStatus"_s, m_status, params);
    params = AddStrParam(u"pProcContent"_s, answer, params);
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(ReportApi("updateHOContentsReportInfo.json")), params, u"form"_s,
                              result, true);
    if (!result.ret) {
        ShowRefusal(m_session.prompter, result, u"신고를 처리하지 못했습니다."_s);
        return;
    }
    // On success the answer is cleared and the dialog closes with accept. On a refusal the dialog
    // stays open with the typed answer kept.
    memoProcContent->clear();
    accept();
}

// ---- comments ----------------------------------------------------------------------------

void TFormCsInfo::ShowCommentButton() {
    const qint32 count = m_reports[static_cast<size_t>(m_shown)]->comment_cnt;
    // With comments the button offers to show them and gives their count; with none it offers to
    // add one.
    btnComment->setText(count > 0 ? u"댓글 보기 (%1)"_s.arg(count) : u"댓글 추가"_s);
}

void TFormCsInfo::SetCommentsOpen(bool open, int shift) {
    m_commentsOpen = open;
    panelComment->setVisible(open);
    setFixedWidth(open ? kWideWidth : kNarrowWidth);
    // Opening moves the dialog left by shift and closing moves it right by the same amount, so
    // with an equal shift it ends up where it started.
    move(pos() + QPoint(open ? -shift : shift, 0));
}

void TFormCsInfo::btnCommentClick() {
    if (m_commentsOpen) {
        SetCommentsOpen(false, kWidenShift);
        return;
    }
    SetCommentsOpen(true, kWidenShift);
    // The fetch is skipped when the loaded comments already belong to the shown report.
    if (m_commentsOf != m_reports[static_cast<size_t>(m_shown)]->cs_key) {
        getCsCommnetList();
    }
}

void TFormCsInfo::imageCommentCloseClick() {
    if (m_commentsOpen) {
        SetCommentsOpen(false, kWidenShift);
    }
}

void TFormCsInfo::getCsCommnetList() {
    const qint32 key = m_reports[static_cast<size_t>(m_shown)]->cs_key;
    m_comments.clear();
    // m_commentsOf is reset before the request, so a failed fetch leaves the owner unknown and the
    // next opening tries again.
    m_commentsOf = 0;
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(ReportApi("getHOCsCommentList.json")),
                              AddIntParam(u"pCsKey"_s, key, QString()), u"form"_s, result, true);
    if (result.ret) {
        TListReading reading(m_session.prompter);
        if (reading.Read(result.value(), {}, {}, [this](const TJsonRef& object, int) {
                m_comments.push_back({JsonText(object, "user_name"), JsonText(object, "comment_datetime"),
                                      JsonText(object, "comment_content"), JsonText(object, "pos")});
            })) {
            // The owner is recorded only when the whole list was read.
            m_commentsOf = key;
        }
        reading.Finish();
    } else {
        ShowRefusal(m_session.prompter, result, u"댓글을 가져오지 못했습니다."_s);
    }
    // The list is redrawn even after a failure, so the old report's comments never stay on screen.
    ShowComments();
}

void TFormCsInfo::ShowComments() {
    // Only the direct children are deleted, which are the comment panels of the last drawing;
    // deleting them also removes their labels.
    for (QWidget* old : m_commentList->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete old;
    }
    int top = 3;
    int index = 0;
    for (const TCsComment& comment : m_comments) {
        auto* panel = new QFrame(m_commentList);
        panel->setObjectName(u"panelComment%1"_s.arg(index++));
        // A "right" comment is laid out at the right of the list; any other pos value is treated
        // as left.
        panel->setProperty("comment", comment.pos == "right"_L1 ? u"right"_s : u"left"_s);
        const QString caption =
            u"%1 (%2)"_s.arg(DisplayLine(comment.user_name), DisplayLine(comment.comment_datetime));
        auto* head = new QLabel(panel);
        head->setObjectName(u"labelCommentCaption"_s);
        head->setProperty("hint", true);
        ShowPlainText(head, caption);
        // A comment is shown as typed ("<" and ">" of a formula too), up to
        // its bound.
        auto* text = new QLabel(panel);
        text->setObjectName(u"labelCommentContent"_s);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        ShowOutsideLines(text, comment.comment_content, kDisplayCommentChars);
        // As wide as the wider text word-wrapped in 240 pixels, plus 10; a
        // word wider than that is broken where the label breaks it.
        const QFontMetrics metrics(text->font());
        const QRect captionRect =
            metrics.boundingRect(QRect(0, 0, kCommentTextWidth, 10000), Qt::TextWordWrap, head->text());
        QRect textRect = metrics.boundingRect(QRect(0, 0, kCommentTextWidth, 10000), Qt::TextWordWrap, text->text());
        // An unbreakable word can make the wrapped text wider than 240. The text then takes 240
        // pixels, with the height the label needs at that width.
        if (std::max(captionRect.width(), textRect.width()) > kCommentTextWidth) {
            textRect.setSize(QSize(kCommentTextWidth, text->heightForWidth(kCommentTextWidth)));
        }
        // For example, a caption 120 wide and a text 90 wide give a panel 130 wide; the height is
        // the taller text plus 30.
        const int width = std::min(std::max(captionRect.width(), textRect.width()), kCommentTextWidth) + 10;
        const int height = std::max(captionRect.height(), textRect.height()) + 30;
        head->setGeometry(5, 2, width - 10, 18);
        text->setGeometry(5, 22, width - 10, height - 26);
        // A right comment ends near x = 270: a panel 130 wide starts at 140. The left edge never
        // goes below 3.
        const int left = comment.pos == "right"_L1 ? std::max(3, 270 - width) : 3;
        panel->setGeometry(left, top, width, height);
        panel->show();
        top += height + 5;
    }
    // The list is at least 280 wide and reaches 5 pixels below the last panel, so the scroll area
    // can reach the end.
    m_commentList->resize(std::max(280, scrollComment->viewport()->width()), top);
}

void TFormCsInfo::btnAddCommentClick() {
    TCsInfo& report = *m_reports[static_cast<size_t>(m_shown)];
    const QString text = JoinComment(memoComment->toPlainText().split(u'\n'));
    // New comments go to the report whose comments are loaded, or to the shown report when none
    // are.
    const qint32 key = m_commentsOf != 0 ? m_commentsOf : report.cs_key;
    QString params = AddIntParam(u"pCsKey"_s, key, QString());
    params = AddIntParam(u"pUserKey"_s, m_session.user.user_key, params);
    params = AddStrParam(u"pComment"_s, text, params);
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(ReportApi("addHOCsComment.json")), params, u"form"_s, result, true);
    if (!result.ret) {
        ShowRefusal(m_session.prompter, result, u"댓글을 저장하지 못했습니다."_s);
        return;
    }
    // On success the comment is added to the list with the user's name, Today() and "right",
    // without fetching the list again. The count is raised so the button caption matches.
    m_comments.push_back({m_session.user.user_name, Today(), text, u"right"_s});
    ShowComments();
    ++report.comment_cnt;
    ShowCommentButton();
    memoComment->clear();
}
