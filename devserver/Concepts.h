#pragma once

#include "Database.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <string>

namespace devserver {

// Concepts as the concept routes, the file area and the demo share them.

// "SELECT <every member of a concept object> FROM concepts c" without a
// WHERE clause; ConceptObject reads its rows. The lecture keys are those of
// the lectures matched to the concept at the levels "lecdef", "lecdet" and
// "lecsum" (the lowest key when a level has several), 0 for none.
extern const char kConceptSelect[];

// A concept as the API hands it out: concept_key, concept_name,
// make_user_key, create_datetime, block_order, base_lecture, detail_lecture,
// summary_lecture, image_cnt, cl_key.
QJsonObject ConceptObject(const Row& row);

// The concept of that key, or nullopt.
std::optional<QJsonObject> FindConcept(Database& db, qint64 key);

// The page a concept picture's file name suffix (after "<key>-") names:
// "zoom-concept.png" and "print-concept.png" are page 1,
// "zoom-concept2.png" page 2 and so on; kind receives "zoom" or "print".
// nullopt for any other suffix (and for "...-concept1.png", which page 1
// never is).
std::optional<int> ConceptPictureOfSuffix(const QString& suffix, QString* kind = nullptr);

// The names a concept's files have after "<key>-": its source package
// "concept.zip", its print package "print.zip" and its page pictures.
bool IsConceptFileSuffix(const QString& suffix);

// The most pages a concept has.
inline constexpr int kMaxConceptPages = 50;

} // namespace devserver
