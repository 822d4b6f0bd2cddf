// numira-icongen OUTPUT_DIR
//
// Draws every picture of the icon lists (and the loose pictures the cards
// use) as PNG files into OUTPUT_DIR/<folder>/<name>.png. The pictures follow
// one look: rounded badges and buttons in the program's colours, with greyed
// ("_d"), current ("_c"), chosen ("_r") and yes/no ("_y", "_n") states.

#include "model/IconTable.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>
#include <map>

namespace {

// Draws every picture named in the icon lists and the loose picture list with QPainter and saves
// each one as a PNG file. main passes each folder and file name to Painter::Draw, which picks a
// drawing first by folder and then by name, and Write saves the result as root/folder/name.png.
// Draw reads a state from the name's suffix (StyleOfSuffix), strips that suffix (BaseName) to look
// up a label and colour in a fixed table, and passes size, label and style to DrawBadge; some
// names get a line glyph, checkbox, number, swatch or placeholder instead. A null image from Draw
// means a name has no drawing: main reports it and exits with 1, but still writes every other
// picture.
const QColor kObj(0x2F, 0x6F, 0xD6);
const QColor kSbj(0x1E, 0x9E, 0x6A);
const QColor kDes(0x8E, 0x44, 0xAD);
const QColor kGreyFill(0xE3, 0xE7, 0xED);
const QColor kGreyText(0x9A, 0xA3, 0xB2);
const QColor kInk(0x1F, 0x2A, 0x37);

// How DrawBadge colours a badge. StyleOfSuffix only ever yields Filled, Greyed or Current; Draw
// chooses Outline and Crossed itself for particular folders and names.
enum class Style {
    Filled,    // solid colour, white text
    Outline,   // white, coloured border and text
    Greyed,    // disabled
    Crossed,   // "not offered": grey with a stroke through
    Current,   // solid with a dark ring
};

// Label text and base colour of a badge. When the table has no entry for a key, Draw's lookup uses
// the key itself as the text, in kObj.
struct Badge {
    QString text;
    QColor color;
};

// Every text in the pictures uses this one family, bold unless asked otherwise, sized in pixels so
// the result does not depend on the screen's resolution.
QFont Font(int pixelSize, bool bold = true) {
    QFont font(QStringLiteral("Noto Sans CJK KR"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Premultiplied ARGB cleared to transparent, so rounded corners and antialiased edges blend onto
// whatever the picture is later drawn over.
QImage Canvas(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A rounded badge or button with a centred text.
QImage DrawBadge(QSize size, const Badge& badge, Style style, qreal radius, int fontPixels) {
    QImage image = Canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Inset by half a pixel so a 1-pixel pen falls on whole pixels and is not clipped at the
    // edges; a 36x20 badge gets the rectangle 0.5,0.5 with size 35x19.
    const QRectF r = QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    QColor fill = badge.color;
    // Filled and Current keep this darker shade of the badge colour as the border; Outline and the
    // grey styles replace it below.
    QColor border = badge.color.darker(125);
    QColor text = Qt::white;
    switch (style) {
    case Style::Filled:
        break;
    case Style::Outline:
        fill = Qt::white;
        border = badge.color;
        text = badge.color;
        break;
    case Style::Greyed:
    case Style::Crossed:
        fill = kGreyFill;
        border = kGreyFill.darker(112);
        text = kGreyText;
        break;
    // Current keeps the filled colours and white text and only changes the border to dark ink.
    case Style::Current:
        border = kInk;
        break;
    }
    // Each style gets the same vertical shading, from a slightly lighter top to the plain fill at
    // the bottom.
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, fill.lighter(108));
    gradient.setColorAt(1, fill);
    p.setBrush(gradient);
    p.setPen(QPen(border, style == Style::Current ? 2.0 : 1.0));
    // Current uses a 2-pixel pen, so its rectangle is pulled in another half pixel to keep the
    // wider stroke inside the image: on 36x20 it runs from 1,1 to 35,19.
    p.drawRoundedRect(style == Style::Current ? r.adjusted(0.5, 0.5, -0.5, -0.5) : r, radius, radius);
    p.setPen(text);
    p.setFont(Font(fontPixels));
    p.drawText(r, Qt::AlignCenter, badge.text);
    // The stroke is drawn after the text so it crosses over it, from the bottom left to the top
    // right, 4 pixels in from each corner.
    if (style == Style::Crossed) {
        p.setPen(QPen(kGreyText, 1.4));
        p.drawLine(QPointF(4, size.height() - 4), QPointF(size.width() - 4, 4));
    }
    return image;
}

// Only "_d", "_r" and "_c" change the style, and "_r" and "_c" look the same; every other name,
// including those ending in "_y" or "_n", is Filled.
Style StyleOfSuffix(const QString& name) {
    if (name.endsWith(QLatin1String("_d"))) {
        return Style::Greyed;
    }
    if (name.endsWith(QLatin1String("_r")) || name.endsWith(QLatin1String("_c"))) {
        return Style::Current;
    }
    return Style::Filled;
}

// Strips at most one two-character suffix, the one at the very end: "b_del_d" becomes "b_del", and
// "prev_n" becomes "prev". Names without a known suffix come back unchanged.
QString BaseName(QString name) {
    for (const char* suffix : {"_d", "_r", "_c", "_n", "_y"}) {
        if (name.endsWith(QLatin1String(suffix))) {
            name.chop(2);
            return name;
        }
    }
    return name;
}

// Glyphs drawn with lines: arrows, trash can, eye, swap, sync, folder, check.
QImage DrawGlyph(QSize size, const QString& glyph, const QColor& color) {
    QImage image = Canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    // Round-capped pen shared by the glyphs that set no pen of their own. A glyph name that none
    // of the branches below knows leaves the canvas transparent.
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // A pale disc with a chevron; d mirrors the chevron so one path serves both directions. On
    // 24x24, "next" runs from 9.5,7 to 14.5,12 to 9.5,17, and "prev" is the same mirrored about x
    // = 12.
    if (glyph == QLatin1String("prev") || glyph == QLatin1String("next")) {
        const bool next = glyph == QLatin1String("next");
        p.setBrush(color.lighter(185));
        p.drawEllipse(QRectF(1, 1, w - 2, h - 2));
        QPainterPath arrow;
        const qreal cx = w / 2;
        const qreal cy = h / 2;
        const qreal d = next ? 1 : -1;
        arrow.moveTo(cx - 2.5 * d, cy - 5);
        arrow.lineTo(cx + 2.5 * d, cy);
        arrow.lineTo(cx - 2.5 * d, cy + 5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color.darker(110), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(arrow);
    } else if (glyph == QLatin1String("trash")) {
        p.drawLine(QPointF(w * 0.2, h * 0.28), QPointF(w * 0.8, h * 0.28));
        p.drawLine(QPointF(w * 0.4, h * 0.15), QPointF(w * 0.6, h * 0.15));
        p.drawRoundedRect(QRectF(w * 0.28, h * 0.3, w * 0.44, h * 0.58), 2, 2);
        p.drawLine(QPointF(w * 0.42, h * 0.42), QPointF(w * 0.42, h * 0.76));
        p.drawLine(QPointF(w * 0.58, h * 0.42), QPointF(w * 0.58, h * 0.76));
    } else if (glyph == QLatin1String("eye")) {
        QPainterPath eye;
        eye.moveTo(w * 0.08, h * 0.5);
        eye.quadTo(w * 0.5, h * 0.05, w * 0.92, h * 0.5);
        eye.quadTo(w * 0.5, h * 0.95, w * 0.08, h * 0.5);
        p.drawPath(eye);
        p.setBrush(color);
        p.drawEllipse(QPointF(w / 2, h / 2), w * 0.13, h * 0.13);
    } else if (glyph == QLatin1String("swap")) {
        p.drawLine(QPointF(w * 0.15, h * 0.35), QPointF(w * 0.85, h * 0.35));
        p.drawLine(QPointF(w * 0.65, h * 0.15), QPointF(w * 0.85, h * 0.35));
        p.drawLine(QPointF(w * 0.85, h * 0.65), QPointF(w * 0.15, h * 0.65));
        p.drawLine(QPointF(w * 0.35, h * 0.85), QPointF(w * 0.15, h * 0.65));
    } else if (glyph == QLatin1String("sync")) {
        // Two arcs of 150 degrees each, with 30-degree gaps on the right and on the left; Qt
        // counts arc angles in sixteenths of a degree, so 30 * 16 is 30 degrees. The filled
        // triangles sit at the gaps as arrow heads.
        const QRectF ring(w * 0.18, h * 0.18, w * 0.64, h * 0.64);
        p.drawArc(ring, 30 * 16, 150 * 16);
        p.drawArc(ring, 210 * 16, 150 * 16);
        p.setBrush(color);
        QPolygonF head1({QPointF(w * 0.86, h * 0.24), QPointF(w * 0.86, h * 0.48), QPointF(w * 0.64, h * 0.38)});
        QPolygonF head2({QPointF(w * 0.14, h * 0.76), QPointF(w * 0.14, h * 0.52), QPointF(w * 0.36, h * 0.62)});
        p.drawPolygon(head1);
        p.drawPolygon(head2);
    } else if (glyph == QLatin1String("folder-closed") || glyph == QLatin1String("folder-open")) {
        const QColor body(0xF2, 0xB8, 0x3B);
        p.setPen(QPen(body.darker(130), 1));
        p.setBrush(body.darker(108));
        p.drawRoundedRect(QRectF(1, 3, w * 0.45, 4), 1, 1);
        p.setBrush(body);
        if (glyph == QLatin1String("folder-open")) {
            p.drawRoundedRect(QRectF(1, 5, w - 3, h - 7), 1.5, 1.5);
            p.setBrush(body.lighter(125));
            QPolygonF lid({QPointF(3, h * 0.45), QPointF(w - 1, h * 0.45), QPointF(w - 3, h - 2), QPointF(1, h - 2)});
            p.drawPolygon(lid);
        } else {
            p.drawRoundedRect(QRectF(1, 5, w - 2, h - 7), 1.5, 1.5);
        }
    } else if (glyph == QLatin1String("pencil")) {
        p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPolygonF body({QPointF(w * 0.22, h * 0.78), QPointF(w * 0.28, h * 0.58), QPointF(w * 0.68, h * 0.18),
                        QPointF(w * 0.84, h * 0.34), QPointF(w * 0.44, h * 0.74)});
        p.setBrush(color.lighter(170));
        p.drawPolygon(body);
        p.drawLine(QPointF(w * 0.58, h * 0.28), QPointF(w * 0.74, h * 0.44));
    } else if (glyph == QLatin1String("grip")) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 2; ++col) {
                p.drawEllipse(QPointF(w * (0.38 + 0.26 * col), h * (0.26 + 0.24 * row)), 1.7, 1.7);
            }
        }
    } else if (glyph == QLatin1String("refresh")) {
        // An arc of 290 degrees starting at 60 degrees, leaving a gap at the upper right where the
        // filled head is placed.
        const QRectF ring(w * 0.2, h * 0.2, w * 0.6, h * 0.6);
        p.drawArc(ring, 60 * 16, 290 * 16);
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        QPolygonF head({QPointF(w * 0.62, h * 0.08), QPointF(w * 0.82, h * 0.3), QPointF(w * 0.56, h * 0.34)});
        p.drawPolygon(head);
    } else if (glyph == QLatin1String("cart")) {
        QPainterPath basket;
        basket.moveTo(w * 0.08, h * 0.2);
        basket.lineTo(w * 0.22, h * 0.2);
        basket.lineTo(w * 0.32, h * 0.64);
        basket.lineTo(w * 0.82, h * 0.64);
        basket.lineTo(w * 0.9, h * 0.32);
        basket.lineTo(w * 0.26, h * 0.32);
        p.drawPath(basket);
        p.setBrush(color);
        p.drawEllipse(QPointF(w * 0.38, h * 0.8), 1.8, 1.8);
        p.drawEllipse(QPointF(w * 0.76, h * 0.8), 1.8, 1.8);
    } else if (glyph == QLatin1String("search")) {
        p.drawEllipse(QRectF(w * 0.16, h * 0.16, w * 0.48, h * 0.48));
        p.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(w * 0.58, h * 0.58), QPointF(w * 0.84, h * 0.84));
    } else if (glyph == QLatin1String("check")) {
        p.setPen(QPen(color, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(w * 0.2, h * 0.52);
        tick.lineTo(w * 0.42, h * 0.74);
        tick.lineTo(w * 0.82, h * 0.28);
        p.drawPath(tick);
    }
    return image;
}

// A checked box draws the check glyph in white over the filled box; the glyph image has the same
// size, so its proportions line up with the box when drawn at the origin.
QImage DrawCheckbox(QSize size, bool checked) {
    QImage image = Canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1.5, 1.5, size.width() - 3.0, size.height() - 3.0);
    p.setPen(QPen(checked ? kObj.darker(115) : QColor(0x9A, 0xA5, 0xB5), 1.5));
    p.setBrush(checked ? kObj : QColor(Qt::white));
    p.drawRoundedRect(r, 4, 4);
    if (checked) {
        p.drawImage(0, 0, DrawGlyph(size, QStringLiteral("check"), Qt::white));
    }
    return image;
}

// The circle and text colours swap when current: kObj fill with white text instead of a white fill
// with dark text.
QImage DrawNumber(QSize size, const QString& digit, bool current) {
    QImage image = Canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(current ? kObj.darker(115) : QColor(0x8A, 0x96, 0xA8), 1.3));
    p.setBrush(current ? kObj : QColor(Qt::white));
    p.drawEllipse(QRectF(1, 1, size.width() - 2.0, size.height() - 2.0));
    p.setPen(current ? Qt::white : kInk);
    p.setFont(Font(11));
    p.drawText(QRectF(0, 0, size.width(), size.height()), Qt::AlignCenter, digit);
    return image;
}

QImage DrawSwatch(QSize size, const QColor& color) {
    QImage image = Canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color.darker(130), 1));
    p.setBrush(color);
    p.drawRoundedRect(QRectF(1.5, 1.5, size.width() - 3.0, size.height() - 3.0), 4, 4);
    return image;
}

// Unlike the other pictures this one is opaque. For 330x240 the centre c is 165,104, the picture
// frame spans 139 to 191 across and 86 to 122 down, and the text box starts at y = 134.
QImage DrawPreviewPlaceholder(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF7, 0xF9, 0xFC));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xD5, 0xDB, 0xE5), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6.5, 6.5, size.width() - 13.0, size.height() - 13.0), 8, 8);
    const QPointF c(size.width() / 2.0, size.height() / 2.0 - 16);
    p.setPen(QPen(QColor(0xB4, 0xBE, 0xCC), 2));
    p.drawRoundedRect(QRectF(c.x() - 26, c.y() - 18, 52, 36), 4, 4);
    p.setBrush(QColor(0xB4, 0xBE, 0xCC));
    p.drawEllipse(QPointF(c.x() - 12, c.y() - 7), 4, 4);
    QPolygonF hill({QPointF(c.x() - 22, c.y() + 14), QPointF(c.x() - 4, c.y() - 2), QPointF(c.x() + 6, c.y() + 8),
                    QPointF(c.x() + 12, c.y() + 2), QPointF(c.x() + 22, c.y() + 14)});
    p.drawPolygon(hill);
    p.setPen(QColor(0x8A, 0x96, 0xA8));
    p.setFont(Font(13, false));
    p.drawText(QRectF(0, c.y() + 30, size.width(), 24), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("미리보기 그림이 없습니다"));
    return image;
}

// The drawing of every picture, by list.
class Painter {
public:
    QImage Draw(const QString& folder, const QString& name) const;

private:
    // Clamps n to 1..4 before indexing, so 0 gives the first colour and 7 the fourth.
    static QColor DifficultyColor(int n) {
        static const QColor colors[] = {QColor(0x27, 0xAE, 0x60), QColor(0x2F, 0x80, 0xED),
                                        QColor(0xF2, 0x99, 0x4A), QColor(0xEB, 0x57, 0x57)};
        return colors[qBound(1, n, 4) - 1];
    }
};

QImage Painter::Draw(const QString& folder, const QString& name) const {
    // Built once on the first call. Keys are base names without state suffixes, and several keys
    // share a text and colour.
    static const std::map<QString, Badge> labels = {
        // levels
        {"hh", {"상상", QColor(0xC0, 0x39, 0x2B)}},
        {"hl", {"상하", QColor(0xE0, 0x5A, 0x47)}},
        {"mh", {"중상", QColor(0xE6, 0x7E, 0x22)}},
        {"mm", {"중중", QColor(0xD4, 0xA0, 0x17)}},
        {"ml", {"중하", QColor(0x7C, 0xB3, 0x42)}},
        {"lh", {"하상", QColor(0x27, 0xAE, 0x60)}},
        {"ll", {"하하", QColor(0x16, 0xA0, 0x85)}},
        // answer kinds
        {"obj", {"객관", kObj}},
        {"sbj", {"주관", kSbj}},
        {"des", {"서술", kDes}},
        // content types and lecture types
        {"concept", {"개념", QColor(0x16, 0xA0, 0x85)}},
        {"exam", {"문항", kObj}},
        {"mp4", {"MP4", QColor(0xC0, 0x39, 0x2B)}},
        {"ryx", {"RYX", QColor(0x2C, 0x3E, 0x50)}},
        {"img", {"IMG", QColor(0x8E, 0x44, 0xAD)}},
        // lecture statuses
        {"active", {"사용", QColor(0x27, 0xAE, 0x60)}},
        {"request", {"요청", QColor(0xF2, 0x99, 0x4A)}},
        {"created", {"제작", QColor(0x2F, 0x80, 0xED)}},
        {"none", {"없음", QColor(0x95, 0xA5, 0xA6)}},
        {"inactive", {"중지", QColor(0x5D, 0x6D, 0x7E)}},
        // pattern types
        {"base", {"기본", QColor(0x2F, 0x80, 0xED)}},
        {"app", {"응용", QColor(0x27, 0xAE, 0x60)}},
        {"adv", {"심화", QColor(0xEB, 0x57, 0x57)}},
        {"other", {"기타", QColor(0x95, 0xA5, 0xA6)}},
        // report statuses
        {"writed", {"접수", QColor(0x2F, 0x80, 0xED)}},
        {"inprocess", {"처리중", QColor(0xF2, 0x99, 0x4A)}},
        {"hold", {"보류", QColor(0x8E, 0x44, 0xAD)}},
        {"sendback", {"반려", QColor(0xEB, 0x57, 0x57)}},
        {"complete", {"완료", QColor(0x27, 0xAE, 0x60)}},
        // lecture kinds
        {"detail", {"상세", QColor(0x2C, 0x7B, 0xB6)}},
        {"summary", {"요약", QColor(0x8E, 0x44, 0xAD)}},
        {"hint", {"힌트", QColor(0xE6, 0x7E, 0x22)}},
        // exam set kinds and test sections
        {"unit", {"단원", QColor(0x2F, 0x80, 0xED)}},
        {"daily", {"일일", QColor(0x16, 0xA0, 0x85)}},
        {"activity", {"행동", QColor(0xE6, 0x7E, 0x22)}},
        {"content_area", {"내용", QColor(0x2F, 0x80, 0xED)}},
        // study book parts and sections
        {"cover", {"표지", QColor(0x2C, 0x3E, 0x50)}},
        {"index", {"목차", QColor(0x34, 0x49, 0x5E)}},
        {"inside", {"속지", QColor(0x5D, 0x6D, 0x7E)}},
        {"writing", {"속지", QColor(0x5D, 0x6D, 0x7E)}},
        {"chapter", {"단원", QColor(0x2F, 0x80, 0xED)}},
        {"section", {"절", QColor(0x16, 0xA0, 0x85)}},
        {"answer", {"정답", QColor(0xEB, 0x57, 0x57)}},
        {"memo", {"메모", QColor(0xD4, 0xA0, 0x17)}},
        {"sunit", {"소단원", QColor(0x16, 0xA0, 0x85)}},
        {"unit-test", {"단원평가", QColor(0x8E, 0x44, 0xAD)}},
        {"sec_concept", {"개념", QColor(0x16, 0xA0, 0x85)}},
        {"sec_exam", {"문항", kObj}},
        {"sec_test", {"평가", QColor(0x8E, 0x44, 0xAD)}},
        {"sec_memo", {"메모", QColor(0xD4, 0xA0, 0x17)}},
        {"add_concept", {"+ 개념", QColor(0x16, 0xA0, 0x85)}},
        {"add_exam", {"+ 문항", kObj}},
        {"create", {"제작중", QColor(0x2F, 0x80, 0xED)}},
        {"del", {"삭제", QColor(0xEB, 0x57, 0x57)}},
        {"view", {"보기", kObj}},
    };
    // Indexed with n - 1 for the level digit of the difficulty names, so levels 1 to 4 map to the
    // four entries.
    static const QString difficultyText[] = {"하", "중", "상", "최상"};

    const QString base = BaseName(name);
    const Style style = StyleOfSuffix(name);
    // The fallback keeps every unknown name drawable: a badge showing the key in kObj rather than
    // a null image.
    const auto badge = [&](const QString& key) {
        const auto it = labels.find(key);
        return it == labels.end() ? Badge{key, kObj} : it->second;
    };

    // Exact names are checked before base names, so "del_icon" gets the trash glyph rather than a
    // badge; anything not matched falls through to a 36x20 badge.
    if (folder == QLatin1String("common")) {
        if (name == QLatin1String("del_icon")) {
            return DrawGlyph({20, 20}, QStringLiteral("trash"), QColor(0xEB, 0x57, 0x57));
        }
        if (name == QLatin1String("view_icon")) {
            return DrawGlyph({20, 20}, QStringLiteral("eye"), kObj);
        }
        if (name == QLatin1String("cart") || name == QLatin1String("search")) {
            return DrawGlyph({24, 24}, name, kInk);
        }
        if (name == QLatin1String("refresh")) {
            return DrawGlyph({24, 24}, QStringLiteral("refresh"), kObj);
        }
        if (name == QLatin1String("change_icon")) {
            return DrawGlyph({20, 20}, QStringLiteral("swap"), QColor(0x5D, 0x6D, 0x7E));
        }
        if (base == QLatin1String("b_del") || base == QLatin1String("b_view")) {
            // mid(2) drops the "b_" so the "del" and "view" table entries supply the label.
            return DrawBadge({56, 24}, badge(base.mid(2)), style, 5, 12);
        }
        if (base == QLatin1String("prev") || base == QLatin1String("next")) {
            // Only the "_n" suffix greys the chevron; any other name uses kObj.
            return DrawGlyph({24, 24}, base, name.endsWith(QLatin1String("_n")) ? kGreyText : kObj);
        }
        return DrawBadge({36, 20}, badge(base), style, 4, 11);
    }
    if (folder == QLatin1String("exam")) {
        if (name == QLatin1String("selected") || name == QLatin1String("choice")) {
            return DrawCheckbox({22, 22}, name == QLatin1String("selected"));
        }
        if (name == QLatin1String("exampreview-empty")) {
            return DrawPreviewPlaceholder({330, 240});
        }
        if (name == QLatin1String("edit")) {
            return DrawGlyph({20, 20}, QStringLiteral("pencil"), QColor(0x5D, 0x6D, 0x7E));
        }
        if (name == QLatin1String("move")) {
            return DrawGlyph({20, 20}, QStringLiteral("grip"), QColor(0x8A, 0x96, 0xA8));
        }
        // Checked before the kind branch below because these names start with the same
        // three-letter kinds; the first three characters choose the label, "_d" greys it, and
        // otherwise it is an outline.
        if (name.contains(QLatin1String("_cnt_"))) {
            const QString kind = name.left(3);
            return DrawBadge({34, 20}, badge(kind), name.endsWith(QLatin1String("_d")) ? Style::Greyed : Style::Outline,
                             4, 11);
        }
        if (name.startsWith(QLatin1String("obj")) || name.startsWith(QLatin1String("sbj")) ||
            name.startsWith(QLatin1String("des"))) {
            // kind_state[_c]: d = the item's own kind, y = offered, n = not offered.
            const QString kind = name.left(3);
            // The state is the character after the three-letter kind and its underscore: for
            // "sbj_y_c" the kind is "sbj", the state 'y', and it is current.
            const QChar state = name.at(4);
            const bool current = name.endsWith(QLatin1String("_c"));
            // Traced: "obj_d" is Filled, "obj_y" Outline, "obj_n" Crossed; with "_c", 'd' becomes
            // Current while 'y' and 'n' both become Outline, and only 'y' gets the extra ring
            // below.
            Style s = state == u'd' ? Style::Filled : state == u'y' ? Style::Outline : Style::Crossed;
            if (current) {
                s = state == u'd' ? Style::Current : Style::Outline;
            }
            QImage image = DrawBadge({34, 20}, badge(kind), s, 4, 11);
            if (current && state == u'y') {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(kInk, 2));
                // A 2-pixel ink ring at 1,1 with size 32x18 fits just inside the 34x20 badge, over
                // the outline it already has.
                p.drawRoundedRect(QRectF(1, 1, 32, 18), 4, 4);
            }
            return image;
        }
        if (base.startsWith(QLatin1String("b_dif"))) {
            const int n = base.right(1).toInt();
            // The last character of the base name is the level: "b_dif3_r" has base "b_dif3", so n
            // = 3 picks the third text and colour, drawn in the Current style.
            return DrawBadge({52, 26}, {difficultyText[n - 1], DifficultyColor(n)}, style, 6, 12);
        }
        if (base.startsWith(QLatin1String("dif"))) {
            const int n = base.right(1).toInt();
            return DrawBadge({34, 20}, {difficultyText[n - 1], DifficultyColor(n)}, style, 4, 11);
        }
        if (name.startsWith(QLatin1String("prevlec")) || name.startsWith(QLatin1String("nextlec"))) {
            // "_y" draws the chevron in kObj and anything else in grey; the 24x20 size makes the
            // disc an oval.
            return DrawGlyph({24, 20}, name.startsWith(QLatin1String("prev")) ? QStringLiteral("prev") : QStringLiteral("next"),
                             name.endsWith(QLatin1String("_y")) ? kObj : kGreyText);
        }
        // Every other exam name is a number button showing only its first character, so "3_c" is a
        // current circle with "3" in it.
        return DrawNumber({20, 20}, name.left(1), name.endsWith(QLatin1String("_c")));
    }
    if (folder == QLatin1String("lecture")) {
        if (base.startsWith(QLatin1String("b_"))) {
            const QString key = base.mid(2);
            // Buttons for the four short keys are narrower, 40x22; all other buttons are 56x24.
            const QSize size = (key == QLatin1String("base") || key == QLatin1String("detail") ||
                                key == QLatin1String("summary") || key == QLatin1String("hint"))
                                   ? QSize(40, 22)
                                   : QSize(56, 24);
            return DrawBadge(size, badge(key), style, 5, 12);
        }
        // Width follows the label length: 34 for two-character labels, 40 for the three-letter
        // file types, 48 for everything else.
        const QSize size = (base == QLatin1String("concept") || base == QLatin1String("exam")) ? QSize(34, 20)
                           : (base == QLatin1String("mp4") || base == QLatin1String("ryx") || base == QLatin1String("img"))
                               ? QSize(40, 20)
                               : QSize(48, 20);
        return DrawBadge(size, badge(base), style, 4, 11);
    }
    if (folder == QLatin1String("pat")) {
        return DrawBadge({40, 20}, badge(base), style, 4, 11);
    }
    if (folder == QLatin1String("categ")) {
        // Only the name "open" draws an open folder; every other name draws a closed one.
        return DrawGlyph({16, 16}, name == QLatin1String("open") ? QStringLiteral("folder-open") : QStringLiteral("folder-closed"),
                         kInk);
    }
    if (folder == QLatin1String("report")) {
        if (base.startsWith(QLatin1String("b_"))) {
            return DrawBadge({64, 24}, badge(base.mid(2)), style, 5, 12);
        }
        if (base.startsWith(QLatin1String("u_"))) {
            // Always an outline, whatever the suffix, and radius 10 on a 20-pixel height turns the
            // badge into a pill.
            return DrawBadge({48, 20}, badge(base.mid(2)), Style::Outline, 10, 11);
        }
        return DrawBadge({48, 20}, badge(base), style, 4, 11);
    }
    if (folder == QLatin1String("examset")) {
        if (name.startsWith(QLatin1String("color_"))) {
            static const QColor swatches[] = {QColor(0xEB, 0x57, 0x57), QColor(0xF2, 0x99, 0x4A), QColor(0xF2, 0xC9, 0x4C),
                                              QColor(0x27, 0xAE, 0x60), QColor(0x2D, 0x9C, 0xDB), QColor(0x2F, 0x6F, 0xD6),
                                              QColor(0x9B, 0x51, 0xE0), QColor(0x82, 0x82, 0x82)};
            // mid(6) skips "color_" and the number is clamped to 1..8, so "color_0" or a name with
            // no number gets the first swatch.
            return DrawSwatch({20, 20}, swatches[qBound(1, name.mid(6).toInt(), 8) - 1]);
        }
        if (name == QLatin1String("check")) {
            return DrawGlyph({20, 20}, QStringLiteral("check"), kInk);
        }
        return DrawBadge({40, 20}, badge(base), style, 4, 11);
    }
    if (folder == QLatin1String("diag")) {
        // Names here are used as they stand, with no suffix stripping; "content" alone is mapped
        // to the table key "content_area".
        return DrawBadge({40, 20}, badge(name == QLatin1String("content") ? QStringLiteral("content_area") : name),
                         Style::Filled, 4, 11);
    }
    if (folder == QLatin1String("linkexam")) {
        // Every name in this folder draws the sync glyph, green for "_y" and grey otherwise.
        return DrawGlyph({20, 20}, QStringLiteral("sync"), name.endsWith(QLatin1String("_y")) ? kSbj : kGreyText);
    }
    if (folder == QLatin1String("studybook")) {
        // These four status buttons are smaller than the other "b_" buttons; the remaining names
        // are outlines keyed by the whole name, with no suffix stripping.
        if (name == QLatin1String("b_active") || name == QLatin1String("b_create") ||
            name == QLatin1String("b_complete") || name == QLatin1String("b_inactive")) {
            return DrawBadge({56, 22}, badge(name.mid(2)), Style::Filled, 5, 11);
        }
        if (name.startsWith(QLatin1String("b_"))) {
            return DrawBadge({72, 26}, badge(name.mid(2)), Style::Filled, 6, 12);
        }
        return DrawBadge({36, 24}, badge(name), Style::Outline, 5, 11);
    }
    // An unknown folder yields a null image, which Write reports as a missing drawing.
    return {};
}

// Returns false without touching the disk for a null image; otherwise it creates the folder if
// needed and saves the picture as name.png inside it.
bool Write(const QString& root, const QString& folder, const QString& name, const QImage& image) {
    if (image.isNull()) {
        std::fprintf(stderr, "numira-icongen: no drawing for %s/%s\n", qPrintable(folder), qPrintable(name));
        return false;
    }
    QDir().mkpath(root + QLatin1Char('/') + folder);
    const QString path = root + QLatin1Char('/') + folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "numira-icongen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: numira-icongen OUTPUT_DIR\n");
        return 2;
    }
    // Fonts and text drawing need a QGuiApplication, created only after the argument count is
    // checked.
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    const Painter painter;
    bool ok = true;
    for (const TIconListSpec& list : IconListSpecs()) {
        for (const QString& name : list.files) {
            // Write comes before "&& ok" so it still runs after an earlier failure; every picture
            // is attempted and ok only records whether any failed.
            ok = Write(root, QString::fromLatin1(list.folder), name, painter.Draw(QString::fromLatin1(list.folder), name)) && ok;
        }
    }
    // Loose pictures go through the same Painter and Write as the list entries.
    for (const TPictureName& picture : kLoosePictures) {
        const QString folder = QString::fromLatin1(picture.folder);
        const QString name = QString::fromLatin1(picture.name);
        ok = Write(root, folder, name, painter.Draw(folder, name)) && ok;
    }
    return ok ? 0 : 1;
}
