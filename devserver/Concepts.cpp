/*
 * Builds the query for concept rows and turns each row into the JSON object the API returns. It
 * also recognises the file name suffixes of a concept's packages and page pictures. kConceptSelect
 * fixes the column order that ConceptObject relies on.
 */
#include "Concepts.h"

#include <QRegularExpression>
#include <iterator>

namespace devserver {

// clang-format off
// The key of the concept's lecture at a level.
#define NUMIRA_CONCEPT_LECTURE(level)                                                                    \
    "COALESCE((SELECT MIN(m.lecture_key) FROM lecture_matches m WHERE m.content_type = 'concept' AND "   \
    "m.content_key = c.concept_key AND m.lecture_level = '" level "'), 0)"

// The column order must match kNames in ConceptObject, since columns are named by position. Each
// lecture column takes the lowest matched lecture key at its level, or 0 through COALESCE.
const char kConceptSelect[] =
    "SELECT c.concept_key, c.concept_name, c.make_user_key, c.create_datetime, c.block_order, "
    NUMIRA_CONCEPT_LECTURE("lecdef") ", " NUMIRA_CONCEPT_LECTURE("lecdet") ", " NUMIRA_CONCEPT_LECTURE("lecsum")
    ", c.image_cnt, c.cl_key FROM concepts c";

#undef NUMIRA_CONCEPT_LECTURE
// clang-format on

QJsonObject ConceptObject(const Row& row) {
    static const char* const kNames[] = {"concept_key", "concept_name", "make_user_key",  "create_datetime",
                                         "block_order", "base_lecture", "detail_lecture", "summary_lecture",
                                         "image_cnt",   "cl_key"};
    QJsonObject concept_;
    // Stops at whichever is shorter, the names or the row. Integer cells become JSON numbers and
    // all other cells become text through AsText.
    for (size_t i = 0; i < std::size(kNames) && i < row.size(); ++i) {
        if (std::holds_alternative<std::int64_t>(row[i])) {
            concept_.insert(QLatin1String(kNames[i]), static_cast<qint64>(std::get<std::int64_t>(row[i])));
        } else {
            concept_.insert(QLatin1String(kNames[i]), QString::fromStdString(AsText(row[i])));
        }
    }
    return concept_;
}

std::optional<QJsonObject> FindConcept(Database& db, qint64 key) {
    const auto rows = db.Query(std::string(kConceptSelect) + " WHERE c.concept_key = ?", {std::int64_t{key}});
    if (rows.empty()) {
        return std::nullopt;
    }
    return ConceptObject(rows.front());
}

std::optional<int> ConceptPictureOfSuffix(const QString& suffix, QString* kind) {
    // Group 1 is the kind. Group 2 is an optional page number from 1 to 99.
    static const QRegularExpression kPicture(QStringLiteral("^(zoom|print)-concept([1-9][0-9]?)?\\.png$"));
    const QRegularExpressionMatch match = kPicture.match(suffix);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // "zoom-concept.png" gives page 1 and "print-concept7.png" gives page 7. "zoom-concept1.png"
    // is refused because an explicit number below 2 is rejected, and "zoom-concept51.png" is
    // refused because it exceeds kMaxConceptPages.
    const int page = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
    if ((!match.captured(2).isEmpty() && page < 2) || page > kMaxConceptPages) {
        return std::nullopt;
    }
    if (kind) {
        *kind = match.captured(1);
    }
    return page;
}

bool IsConceptFileSuffix(const QString& suffix) {
    return suffix == QLatin1String("concept.zip") || suffix == QLatin1String("print.zip") ||
           ConceptPictureOfSuffix(suffix).has_value();
}

} // namespace devserver
