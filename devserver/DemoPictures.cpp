/*
 * Draws the demo previews (exams, passages, concept pages, lecture pages) with QPainter and
 * returns each one as PNG bytes. Each public Draw function builds one Page, which owns an image
 * and a painter scaled so that layout is done in logical units. It then draws a header band and
 * its content top to bottom, moving a y position down by the heights Page::Text returns, usually
 * adds a frame, and finally calls Png, which ends the painter and encodes the image. Page decides
 * when it is built, through PrepareText, whether real text can be drawn; if not, every text call
 * draws gray bars instead, so the layout is the same either way.
 */
#include "DemoPictures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace devserver {

namespace {

// Colors shared by all pictures: kInk for body text, kSoftInk for secondary text and outlines,
// kHeaderFill and kAccent for the header band and highlight boxes, kRule for frames and dashed
// lines, and kBar for the gray placeholder bars.
const QColor kInk(34, 34, 34);
const QColor kSoftInk(90, 90, 90);
const QColor kHeaderFill(232, 243, 252);
const QColor kAccent(0, 153, 255);
const QColor kRule(200, 200, 200);
const QColor kBar(215, 215, 215);

// These are logical units, not pixels: on an exam zoom page, scaled by 2, a margin of 10 covers 20
// pixels.
constexpr qreal kMargin = 10;
constexpr qreal kHeaderHeight = 24;

// Sizes are set in pixels, so on a scaled Page an 11-pixel font grows with the painter's scale
// like every other length.
QFont PageFont(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("Noto Sans CJK KR"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Text needs the platform's font database, which exists only with a
// QGuiApplication. Its first use is made once, before any worker thread
// draws, so that the database is set up by one thread only.
bool PrepareText() {
    // qobject_cast yields null both when no application exists and when the application is only a
    // QCoreApplication, so both cases fall back to bars and skip the warm-up.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return false;
    }
    static std::once_flag once;
    // The warm-up draws both weights into a throwaway 16×16 image, so the font lookups for regular
    // and bold happen here under call_once rather than at the same time in the first real
    // drawings.
    std::call_once(once, [] {
        QImage image(16, 16, QImage::Format_RGB32);
        QPainter painter(&image);
        for (const bool bold : {false, true}) {
            painter.setFont(PageFont(11, bold));
            painter.drawText(QPointF(0, 12), QStringLiteral("가A1①"));
        }
    });
    return true;
}

// Maps the three answer-kind codes to Korean labels; any other code is shown as given.
QString KindLabel(const QString& kind) {
    if (kind == QLatin1String("obj")) {
        return QStringLiteral("객관식");
    }
    if (kind == QLatin1String("sbj")) {
        return QStringLiteral("주관식");
    }
    if (kind == QLatin1String("des")) {
        return QStringLiteral("서술형");
    }
    return kind;
}

// Reads the number after the first character: "d3" gives level 3 and the third label. A level
// outside 1..4, or text that is not a number (toInt yields 0), returns the input unchanged.
QString DifficultyLabel(const QString& difficulty) {
    static const char* const kLabels[] = {"하", "중", "상", "최상"};
    const int level = difficulty.mid(1).toInt();
    return level >= 1 && level <= 4 ? QStringLiteral("난이도 %1").arg(QString::fromUtf8(kLabels[level - 1]))
                                    : difficulty;
}

// A page being drawn in logical units; writes text, or gray bars of about
// the text's size when text cannot be drawn.
class Page {
public:
    // m_image is declared before m_painter, so it exists when the body begins the painter on it.
    // The painter is scaled so callers work in logical units: an exam zoom page of 620×400 pixels
    // with scale 2 has the logical size 310×200, the same as a card, and keeps the card's layout.
    Page(QSize pixels, qreal scale) : m_image(pixels, QImage::Format_RGB32), m_text(PrepareText()) {
        m_image.fill(Qt::white);
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
        m_painter.scale(scale, scale);
        m_width = pixels.width() / scale;
        m_height = pixels.height() / scale;
    }

    QPainter& painter() { return m_painter; }
    qreal width() const { return m_width; }
    qreal height() const { return m_height; }

    // Draws wrapped text into the rectangle (its height is only a limit);
    // returns the height the text took.
    qreal Text(const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
               int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap) {
        // The fallback also returns a height, so callers stack later blocks the same way with or
        // without fonts.
        if (!m_text) {
            return Bars(rect, text, font, flags);
        }
        m_painter.setFont(font);
        m_painter.setPen(color);
        QRectF used;
        // drawText reports the rectangle the wrapped text actually covered; its height lets the
        // caller start the next block directly below.
        m_painter.drawText(rect, flags, text, &used);
        return used.height();
    }

    qreal TextWidth(const QString& text, const QFont& font) const {
        // Without fonts, width is estimated at three quarters of the pixel size per character: 10
        // characters at 11 pixels give 82.5. Bars uses the same estimate, so the measured widths
        // match the bars drawn.
        if (!m_text) {
            return text.size() * font.pixelSize() * 0.75;
        }
        return QFontMetricsF(font).horizontalAdvance(text);
    }

    QString Elided(const QString& text, const QFont& font, qreal width) const {
        // Without real fonts the text is not shortened; the bars wrap onto more rows instead.
        return m_text ? QFontMetricsF(font).elidedText(text, Qt::ElideRight, width) : text;
    }

    QByteArray Png() {
        // The painter has to end before the image is saved, so Png is the last call on a Page and
        // no drawing can follow it.
        m_painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        m_image.save(&buffer, "PNG");
        return png;
    }

private:
    // Splits the estimated text width into rows as wide as the rect, and the last row holds the
    // remainder. Example: 40 characters at 11 pixels estimate 330 units; in a rect 290 wide that
    // is 2 rows, 290 and 40 long. Rows are 15.4 high, so 30.8 is returned. Each bar is 60 percent
    // of the row height and starts 20 percent down.
    qreal Bars(const QRectF& rect, const QString& text, const QFont& font, int flags) {
        const qreal lineHeight = font.pixelSize() * 1.4;
        const qreal full = text.size() * font.pixelSize() * 0.75;
        // There is at least one row, so empty text still takes up a line's height.
        const int lines = std::max(1, static_cast<int>(std::ceil(full / rect.width())));
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(kBar);
        for (int i = 0; i < lines; ++i) {
            const qreal length = i + 1 < lines ? rect.width() : full - rect.width() * (lines - 1);
            qreal left = rect.left();
            if (flags & Qt::AlignRight) {
                left = rect.right() - length;
            }
            qreal top = rect.top() + i * lineHeight + lineHeight * 0.2;
            // Vertically centred flags put the bar on the rect's middle line, as in the header
            // band and the answer cells.
            if (flags & Qt::AlignVCenter) {
                top = rect.center().y() - lineHeight * 0.3;
            }
            m_painter.drawRoundedRect(QRectF(left, top, length, lineHeight * 0.6), 2, 2);
        }
        // Clears the gray brush so that later shapes drawn with this painter are not filled gray.
        m_painter.setBrush(Qt::NoBrush);
        return lines * lineHeight;
    }

    QImage m_image;
    QPainter m_painter;
    bool m_text = false;
    qreal m_width = 0;
    qreal m_height = 0;
};

// The left and right labels share one band and are kept apart only by alignment. The rule under
// the band sits half a unit up, so a one-unit pen covers one whole row instead of two half rows.
void DrawHeader(Page& page, const QString& left, const QString& right) {
    QPainter& p = page.painter();
    p.fillRect(QRectF(0, 0, page.width(), kHeaderHeight), kHeaderFill);
    p.setPen(QPen(kAccent, 1));
    p.drawLine(QPointF(0, kHeaderHeight - 0.5), QPointF(page.width(), kHeaderHeight - 0.5));
    const QRectF band(kMargin, 0, page.width() - 2 * kMargin, kHeaderHeight);
    page.Text(band, left, PageFont(11, true), kAccent.darker(130), Qt::AlignLeft | Qt::AlignVCenter);
    page.Text(band, right, PageFont(10), kSoftInk, Qt::AlignRight | Qt::AlignVCenter);
}

// The half-unit inset keeps the one-unit outline fully inside the page.
void DrawFrame(Page& page) {
    QPainter& p = page.painter();
    p.setPen(QPen(kRule, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, page.width() - 1, page.height() - 1));
}

// Lays out up to ten numbered choices in the most columns that fit the widest item plus 8 units:
// 5, then 3, then 2, else 1. On a card page 310 wide the usable width is 282, so five columns need
// every item to be at most 48.4 wide, and three columns at most 86. Returns the number of rows
// times 17 units.
qreal DrawChoices(Page& page, qreal top, const QStringList& choices) {
    static const QString kNumbers = QStringLiteral("①②③④⑤⑥⑦⑧⑨⑩");
    const QFont font = PageFont(11);
    QStringList items;
    qreal widest = 0;
    // Choices after the tenth are dropped, since there is no numbered sign for them.
    for (qsizetype i = 0; i < choices.size() && i < kNumbers.size(); ++i) {
        items << kNumbers.at(i) + QStringLiteral(" ") + choices.at(i);
        widest = std::max(widest, page.TextWidth(items.back(), font));
    }
    const qreal width = page.width() - 2 * kMargin - 8;
    int columns = 1;
    for (const int candidate : {5, 3, 2}) {
        if (widest + 8 <= width / candidate) {
            columns = candidate;
            break;
        }
    }
    const qreal rowHeight = 17;
    const qreal columnWidth = width / columns;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const qreal left = kMargin + 8 + (i % columns) * columnWidth;
        const qreal y = top + (i / columns) * rowHeight;
        page.Text(QRectF(left, y, columnWidth, rowHeight), items.at(i), font, kInk,
                  Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Rounds the row count up: 5 items in 3 columns take 2 rows, or 34 units.
    return ((items.size() + columns - 1) / columns) * rowHeight;
}

// An outlined box from 45 percent of the page width to the right margin, 26 units high, with a
// filled label cell 30 units wide on its left.
void DrawAnswerBox(Page& page, qreal top) {
    QPainter& p = page.painter();
    const qreal right = page.width() - kMargin;
    const QRectF box(page.width() * 0.45, top, right - page.width() * 0.45, 26);
    p.setPen(QPen(kSoftInk, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    const QRectF label(box.left(), box.top(), 30, box.height());
    p.fillRect(label.adjusted(0.5, 0.5, 0, -0.5), kHeaderFill);
    p.drawLine(label.topRight(), label.bottomRight());
    page.Text(label, QStringLiteral("답"), PageFont(11, true), kInk, Qt::AlignCenter);
}

void DrawAnswerLines(Page& page, qreal top) {
    QPainter& p = page.painter();
    page.Text(QRectF(kMargin, top, 60, 16), QStringLiteral("[풀이]"), PageFont(10, true), kSoftInk,
              Qt::AlignLeft | Qt::AlignVCenter);
    p.setPen(QPen(kRule, 1, Qt::DashLine));
    // Dashed writing lines every 16 units, starting 28 below top, until half a margin from the
    // bottom; if top is close to the bottom, no lines are drawn.
    for (qreal y = top + 28; y < page.height() - kMargin / 2; y += 16) {
        p.drawLine(QPointF(kMargin, y), QPointF(page.width() - kMargin, y));
    }
}

} // namespace

QByteArray DrawExamPicture(const ExamPicture& exam, bool zoom) {
    const QSize size = zoom ? kExamZoomPictureSize : kExamCardPictureSize;
    // The scale is the size's width over the card width, 1 for cards and 2 for zoom, so both sizes
    // share one logical layout.
    Page page(size, static_cast<qreal>(size.width()) / kExamCardPictureSize.width());
    DrawHeader(page, QStringLiteral("문항 %1").arg(exam.key),
               QStringLiteral("%1(%2) · %3")
                   .arg(KindLabel(exam.answerKind), exam.answerKind, DifficultyLabel(exam.difficulty)));
    const qreal textWidth = page.width() - 2 * kMargin;
    qreal y = kHeaderHeight + 6;
    const QFont nameFont = PageFont(12, true);
    // The name is cut to one line with an ellipsis, and 4 units of space follow it.
    y += page.Text(QRectF(kMargin, y, textWidth, 20), page.Elided(exam.name, nameFont, textWidth), nameFont,
                   kInk, Qt::AlignLeft | Qt::AlignTop) +
         4;
    QStringList lines = exam.problem.lines;
    // Descriptive exams get one extra instruction line after the problem text.
    if (exam.answerKind == QLatin1String("des")) {
        lines << QStringLiteral("풀이 과정을 자세히 서술하시오.");
    }
    const QFont body = PageFont(11);
    for (const QString& line : lines) {
        y += page.Text(QRectF(kMargin, y, textWidth, page.height() - y), line, body, kInk) + 1;
    }
    y += 6;
    // Every kind other than obj and sbj, des included, gets the lined answer area.
    if (exam.answerKind == QLatin1String("obj")) {
        DrawChoices(page, y, exam.problem.choices);
    } else if (exam.answerKind == QLatin1String("sbj")) {
        // The box is moved up when the text runs long, so it stays inside the page: on a card 200
        // units high it starts no lower than 200 − 10 − 26 = 164.
        DrawAnswerBox(page, std::min(y + 4, page.height() - kMargin - 26));
    } else {
        DrawAnswerLines(page, y);
    }
    DrawFrame(page);
    return page.Png();
}

QByteArray DrawPassagePicture(qint32 key, const QStringList& paragraphs, const QString& imageKind) {
    const QSize size = imageKind == QLatin1String("zoom") ? kPassageZoomPictureSize : kPassageCardPictureSize;
    // Scale 1: the zoom passage picture is a larger canvas with a 12-pixel font, not an enlarged
    // card.
    Page page(size, 1.0);
    DrawHeader(page, QStringLiteral("지문 %1").arg(key), QStringLiteral("공통 지문"));
    const QFont body = PageFont(imageKind == QLatin1String("zoom") ? 12 : 11);
    const QRectF area(kMargin, kHeaderHeight + 8, page.width() - 2 * kMargin,
                      page.height() - kHeaderHeight - 8 - kMargin);
    // All paragraphs are joined with spaces into one wrapped block.
    page.Text(area, paragraphs.join(QLatin1Char(' ')), body, kInk);
    DrawFrame(page);
    return page.Png();
}

QByteArray DrawConceptPicture(const ConceptPage& concept_) {
    // print picks the tall print size, otherwise the screen size; neither size is scaled.
    const QSize size = concept_.print ? kConceptPrintPictureSize : kConceptZoomPictureSize;
    Page page(size, 1.0);
    DrawHeader(page, QStringLiteral("개념 %1").arg(concept_.key),
               QStringLiteral("%1%2 / %3")
                   .arg(concept_.print ? QStringLiteral("인쇄용 · ") : QString())
                   .arg(concept_.page)
                   .arg(concept_.pages));
    const qreal textWidth = page.width() - 2 * kMargin;
    qreal y = kHeaderHeight + 12;
    y += page.Text(QRectF(kMargin, y, textWidth, 60), concept_.name, PageFont(20, true), kInk) + 10;
    // A box with the concept's point, then its parts, by page.
    QPainter& p = page.painter();
    const QRectF box(kMargin, y, textWidth, 56);
    p.fillRect(box, kHeaderFill);
    p.setPen(QPen(kAccent, 1));
    p.drawLine(box.topLeft(), box.bottomLeft());
    // The first page states the concept's point; later pages mark the concept as continued.
    page.Text(box.adjusted(10, 6, -6, -6),
              concept_.page == 1 ? QStringLiteral("핵심: %1의 뜻과 성질을 정리합니다.").arg(concept_.name)
                                 : QStringLiteral("%1 (계속)").arg(concept_.name),
              PageFont(12), kInk);
    y = box.bottom() + 12;
    // Page 1 lists sections 1 to 3, and a later page p lists 2p and 2p + 1, so page 2 shows 4 and
    // 5 and page 3 shows 6 and 7.
    const QStringList lines =
        concept_.page == 1
            ? QStringList{QStringLiteral("1. 정의"), QStringLiteral("2. 성질과 공식"), QStringLiteral("3. 대표 예제")}
            : QStringList{QStringLiteral("%1. 예제와 풀이").arg(concept_.page * 2),
                          QStringLiteral("%1. 확인 문제").arg(concept_.page * 2 + 1)};
    for (const QString& line : lines) {
        y += page.Text(QRectF(kMargin, y, textWidth, page.height() - y), line, PageFont(13), kSoftInk) + 6;
    }
    DrawFrame(page);
    return page.Png();
}

QByteArray DrawLecturePage(const LecturePage& lecture) {
    Page page(kLecturePageSize, 1.0);
    const QColor board(38, 70, 56);
    const QColor chalk(240, 244, 236);
    // Board lectures fill the whole page green, add a brown strip along the bottom 14 units and
    // write the header line as chalk text instead of a band. Picture lectures get the usual header
    // and a frame.
    if (lecture.board) {
        page.painter().fillRect(QRectF(0, 0, page.width(), page.height()), board);
        page.painter().fillRect(QRectF(0, page.height() - 14, page.width(), 14), QColor(120, 86, 52));
    } else {
        DrawHeader(page, QStringLiteral("강의 %1").arg(lecture.key),
                   QStringLiteral("%1 / %2").arg(lecture.page).arg(lecture.pages));
    }
    const QColor ink = lecture.board ? chalk : kInk;
    qreal y = lecture.board ? 18 : kHeaderHeight + 14;
    if (lecture.board) {
        y += page.Text(QRectF(kMargin * 2, y, page.width() - 4 * kMargin, 30),
                       QStringLiteral("강의 %1 · %2 / %3").arg(lecture.key).arg(lecture.page).arg(lecture.pages),
                       PageFont(13), ink) + 8;
    }
    y += page.Text(QRectF(kMargin * 2, y, page.width() - 4 * kMargin, 60), lecture.title, PageFont(20, true),
                   ink) + 12;
    for (const QString& line : lecture.lines) {
        y += page.Text(QRectF(kMargin * 2, y, page.width() - 4 * kMargin, page.height() - y), line,
                       PageFont(15), ink) + 6;
    }
    if (!lecture.board) {
        DrawFrame(page);
    }
    return page.Png();
}

} // namespace devserver
