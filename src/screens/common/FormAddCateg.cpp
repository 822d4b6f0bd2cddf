/*
 * Runs a modal dialog that adds or edits a folder by posting one request and keeping the folder
 * record the reply stands for. LoadForm must run before the dialog is shown: it stores the record,
 * extra parameters, endpoint and mode, shows or hides the memo rows and fixes the size. The button
 * validates the name and order, builds the request with RequestText (form parameters for the two
 * plain modes, an ordered JSON object for the unit modes), posts it and turns a success into a
 * record with ResultRecord. For any known mode it then closes with accept, and the caller collects
 * the record with TakeNewCategory.
 */
#include "screens/common/FormAddCateg.h"

#include "model/JsonRead.h"
#include "model/OrderedJson.h"
#include "net/Params.h"
#include "screens/common/OutsideText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDialogWidth = 440;
constexpr int kMemoHeight = 84;

constexpr char kAddFailText[] = "폴더를 생성하지 못했습니다.";
constexpr char kEditFailText[] = "폴더를 수정중 에러가 발생하였습니다.";

// One part of a form-encoded parameter text, decoded.
QString FormDecoded(QString text) {
    // Form encoding writes spaces as '+', which percent decoding alone would keep, so they are
    // replaced first: "a+b%26c" becomes "a b&c".
    text.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// A memo as the server keeps it: lines joined by CR LF, "-" when empty.
QString MemoText(const QPlainTextEdit& memo) {
    const QString text = memo.toPlainText();
    if (text.isEmpty()) {
        return u"-"_s;
    }
    // "a\nb" becomes "a\r\nb".
    return text.split(u'\n').join("\r\n"_L1);
}

QLabel* CaptionLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPlainTextEdit* Memo(const QString& name, const QString& placeholder, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setPlaceholderText(placeholder);
    // Tab moves on to the next field instead of typing a tab into the memo.
    memo->setTabChangesFocus(true);
    memo->setFixedHeight(kMemoHeight);
    return memo;
}

} // namespace

TFormAddCateg::TFormAddCateg(TSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(u"TFormAddCateg"_s);
    setWindowTitle(u"단원 추가"_s);
    setModal(true);

    auto* labelParentCaption = CaptionLabel(u"상위폴더"_s, u"labelParentCaption"_s, this);
    labelParentPath = new QLabel(this);
    labelParentPath->setObjectName(u"labelParentPath"_s);
    labelParentPath->setWordWrap(true);
    labelParentPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont pathFont = labelParentPath->font();
    pathFont.setBold(true);
    labelParentPath->setFont(pathFont);

    auto* labelCategName = CaptionLabel(u"단원명"_s, u"labelCategName"_s, this);
    editCategName = new QLineEdit(this);
    editCategName->setObjectName(u"editCategName"_s);
    editCategName->setPlaceholderText(u"단원명을 입력하세요..."_s);

    auto* labelOrder = CaptionLabel(u"순서"_s, u"labelOrder"_s, this);
    // Starts at "0", so an add request sends order 0 unless the user changes it.
    editOrder = new QLineEdit(u"0"_s, this);
    editOrder->setObjectName(u"editOrder"_s);
    // Digits only; nine of them always fit the order's 32 bits.
    editOrder->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,9}"_s), editOrder));
    editOrder->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editOrder->setFixedWidth(72);

    labelUnitOutline = CaptionLabel(u"학습개요"_s, u"labelUnitOutline"_s, this);
    memoUnitOutline = Memo(u"memoUnitOutline"_s, u"학습 개요를 입력하세요..."_s, this);
    labelUnitComment = CaptionLabel(u"학습도움말"_s, u"labelUnitComment"_s, this);
    // The memo captions line up with the memos' first line.
    labelUnitOutline->setContentsMargins(0, 5, 0, 0);
    labelUnitComment->setContentsMargins(0, 5, 0, 0);
    memoUnitComment = Memo(u"memoUnitComment"_s, u"학습 도움말을 입력하세요..."_s, this);

    btnAddCateg = new QPushButton(u"단원 추가"_s, this);
    btnAddCateg->setObjectName(u"btnAddCateg"_s);
    btnAddCateg->setProperty("accent", true);
    btnAddCateg->setDefault(true);
    btnAddCateg->setMinimumWidth(104);
    connect(btnAddCateg, &QPushButton::clicked, this, &TFormAddCateg::btnAddCategClick);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // Column 1 holds the name edit and takes the spare width; the order caption and edit in
    // columns 2 and 3 keep their own size.
    grid->setColumnStretch(1, 1);
    grid->addWidget(labelParentCaption, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(labelParentPath, 0, 1, 1, 3);
    grid->addWidget(labelCategName, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(editCategName, 1, 1);
    grid->addWidget(labelOrder, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(editOrder, 1, 3);
    grid->addWidget(labelUnitOutline, 2, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(memoUnitOutline, 2, 1, 1, 3);
    grid->addWidget(labelUnitComment, 3, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(memoUnitComment, 3, 1, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAddCateg);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(14);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Name, order, both memos, then the button; the hidden memos are skipped by focus while
    // invisible.
    setTabOrder(editCategName, editOrder);
    setTabOrder(editOrder, memoUnitOutline);
    setTabOrder(memoUnitOutline, memoUnitComment);
    setTabOrder(memoUnitComment, btnAddCateg);
}

TFormAddCateg::~TFormAddCateg() = default;

bool TFormAddCateg::IsMoreMode() const {
    // Only these two mode strings carry the outline and comment memos.
    return m_strCategType == "add_unit_more_categ"_L1 || m_strCategType == "edit_unit_more_categ"_L1;
}

bool TFormAddCateg::IsEditMode() const {
    // A substring test: "edit_categ", "edit_unit_categ" and "edit_unit_more_categ" all count as
    // edit modes.
    return m_strCategType.contains("edit"_L1);
}

bool TFormAddCateg::IsUnitMode() const {
    // Only the four unit modes contain "_unit_"; "add_categ" and "edit_categ" do not, which makes
    // them the form modes.
    return m_strCategType.contains("_unit_"_L1);
}

void TFormAddCateg::LoadForm(const TCategoryInfo& data, const QString& params, const QString& parent_path,
                             const QString& url, const QString& categ_type) {
    m_categoryInfo = data;
    m_strParams = params;
    m_strUrl = url;
    m_strCategType = categ_type;
    // Drops the result of an earlier use so TakeNewCategory cannot hand over a stale folder.
    m_pNewCategInfo.reset();

    ShowPlainText(labelParentPath, ShortenForDisplay(parent_path, kDisplayMessageChars));

    const bool more = IsMoreMode();
    labelUnitOutline->setVisible(more);
    memoUnitOutline->setVisible(more);
    labelUnitComment->setVisible(more);
    memoUnitComment->setVisible(more);
    // Outside the "more" modes the memos are neither filled nor sent.
    if (more) {
        // The record's texts may carry the server's CR LF line breaks.
        memoUnitOutline->setPlainText(QString(data.outline).replace("\r\n"_L1, "\n"_L1));
        memoUnitComment->setPlainText(QString(data.comment).replace("\r\n"_L1, "\n"_L1));
    }

    if (IsEditMode()) {
        editCategName->setText(data.cl_name);
        editOrder->setText(QString::number(data.order));
        btnAddCateg->setText(u"단원변경"_s);
    }

    // The caller places the dialog by its size, so the size is final here:
    // the compact form without the memos, the tall one with them.
    ensurePolished();
    // Activated so the memos just hidden or shown count before the height is measured.
    layout()->activate();
    // The parent path label wraps, so when the layout reports height-for-width the height for the
    // fixed 440-pixel width is used; otherwise the plain size hint.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kDialogWidth)
                                                     : layout()->totalSizeHint().height();
    setFixedSize(kDialogWidth, height);
}

std::unique_ptr<TCategoryInfo> TFormAddCateg::TakeNewCategory() {
    // Moves the record out, so a second call returns null until the next successful request.
    return std::move(m_pNewCategInfo);
}

void TFormAddCateg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The base handler runs first; the name field then gets the focus on each showing.
    editCategName->setFocus(Qt::OtherFocusReason);
}

QString TFormAddCateg::RequestText(const QString& name, qint32 order, bool& form) const {
    // form ends up true only for "add_categ" and "edit_categ".
    form = !IsUnitMode();
    if (m_strCategType == "add_categ"_L1) {
        // Adding under a folder with key 12 at depth 1 sends pParentId 12, pDepth 2, then pText
        // and pOrder.
        QString params = AddIntParam(u"pParentId"_s, m_categoryInfo.cl_key, {});
        params = AddIntParam(u"pDepth"_s, m_categoryInfo.depth + 1, params);
        params = AddStrParam(u"pText"_s, name, params);
        return AddIntParam(u"pOrder"_s, order, params);
    }
    if (m_strCategType == "edit_categ"_L1) {
        QString params = AddIntParam(u"pId"_s, m_categoryInfo.cl_key, {});
        params = AddStrParam(u"pText"_s, name, params);
        return AddIntParam(u"pOrder"_s, order, params);
    }

    TOrderedJson body = TOrderedJson::Object();
    // The caller's pairs are decoded and added first, so the body runs caller pairs, then id or
    // parent_id, text, order; "grade=3&term" adds "grade" "3" and "term" with an empty value.
    for (const QString& pair : m_strParams.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        const QString pairName = equals < 0 ? pair : pair.left(equals);
        const QString pairValue = equals < 0 ? QString() : pair.mid(equals + 1);
        body.Add(FormDecoded(pairName), FormDecoded(pairValue));
    }
    // Edit modes name the folder itself, add modes its parent.
    body.Add(IsEditMode() ? u"id"_s : u"parent_id"_s, m_categoryInfo.cl_key);
    body.Add(u"text"_s, name);
    body.Add(u"order"_s, order);
    if (IsMoreMode()) {
        body.Add(u"outline"_s, MemoText(*memoUnitOutline));
        body.Add(u"comment"_s, MemoText(*memoUnitComment));
    }
    return body.ToText();
}

std::unique_ptr<TCategoryInfo> TFormAddCateg::ResultRecord(const TPostResult& result, const QString& name,
                                                           qint32 order) const {
    if (IsEditMode()) {
        // The reply body is not read for edits: the record is the folder as loaded with the new
        // name and order.
        auto record = std::make_unique<TCategoryInfo>(m_categoryInfo);
        record->cl_name = name;
        record->order = order;
        return record;
    }
    const TJsonRef value = result.value();
    // A reply whose value is not an object counts as no folder, so the caller shows kBadReplyText.
    if (!value.isObject()) {
        return nullptr;
    }
    std::unique_ptr<TCategoryInfo> record;
    try {
        // A TReplyFormatError from the reader is turned into no folder instead of leaving the
        // handler.
        record = ReadCategoryInfo(value);
    } catch (const TReplyFormatError&) {
        return nullptr;
    }
    // For "add_categ" the parent key, depth and name come from the dialog; the unit add modes keep
    // the reply's own values.
    if (m_strCategType == "add_categ"_L1) {
        record->parent_key = m_categoryInfo.cl_key;
        record->depth = m_categoryInfo.depth + 1;
        record->cl_name = name;
    }
    return record;
}

void TFormAddCateg::btnAddCategClick() {
    const QString name = editCategName->text();
    // An empty name or order sends nothing and leaves the dialog open with the focus on that
    // field.
    if (name.isEmpty()) {
        editCategName->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (editOrder->text().isEmpty()) {
        editOrder->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The validator allows only up to nine digits, so the field converts to a value that fits in
    // qint32.
    const qint32 order = editOrder->text().toInt();

    static const QStringList modes = {u"add_categ"_s,       u"edit_categ"_s,
                                      u"add_unit_categ"_s,  u"add_unit_more_categ"_s,
                                      u"edit_unit_categ"_s, u"edit_unit_more_categ"_s};
    // Checked before building the request because RequestText would treat any unknown mode as a
    // JSON mode.
    if (!modes.contains(m_strCategType)) {
        // A mode this dialog does not know has no request to send.
        reject();
        return;
    }

    // Overwritten by RequestText before it is read.
    bool form = true;
    const QString params = RequestText(name, order, form);
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(m_strUrl), params, form ? u"form"_s : u"json"_s, result,
                              true);
    // Cleared before reading this reply so only this request's folder can be handed over.
    m_pNewCategInfo.reset();
    // When ret is false and no JSON came back, nothing is shown here.
    if (result.ret) {
        m_pNewCategInfo = ResultRecord(result, name, order);
        if (!m_pNewCategInfo) {
            // The server said OK but sent no folder the tree could show.
            m_session.prompter.Inform(QString::fromUtf8(kBadReplyText));
        }
    } else if (result.json) {
        // The server refused: say why, instead of closing as if it had
        // worked. (Transport and format failures were shown by the client.)
        const QString fallback =
            IsEditMode() ? QString::fromUtf8(kEditFailText) : QString::fromUtf8(kAddFailText);
        const QString failMsg = GetFailMsg(fallback, result.json);
        // An empty or "-" message from the server counts as no message, and the mode's own text is
        // shown.
        m_session.prompter.Inform(failMsg.isEmpty() || failMsg == "-"_L1 ? fallback : failMsg);
    }
    // Every known mode ends here with Accepted, success or not; the caller tells them apart
    // through TakeNewCategory.
    accept();
}
