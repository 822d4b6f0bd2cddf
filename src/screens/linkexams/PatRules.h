#pragma once

#include "model/Records.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// The rules of the pattern screens that need no widgets: the pattern types,
// the leaders of a pattern, the requests about patterns and the checks made
// before them.

// The pattern types in their order ("base", "app", "adv", "other").
inline const std::array<QString, 4> kPatTypes = {QStringLiteral("base"), QStringLiteral("app"),
                                                  QStringLiteral("adv"), QStringLiteral("other")};
// 0 ... 3, or -1 for another text.
int PatTypeOrder(const QString& type);
// The type after a click on the type icon: base, app, adv, other, base ...
// (an unknown type starts at base).
QString NextPatType(const QString& type);

// The leader link exams of d1 ... d4 (0: none).
using TLeaders = std::array<qint32, 4>;
TLeaders LeadersOf(const TPatInfo& pat);
void SetLeaders(TPatInfo& pat, const TLeaders& leaders);
// 1 ... 4 for "d1" ... "d4", else 0.
int DifficultyNumber(const QString& difficulty);
// The difficulty a card shows first: the lowest one with a leader (1 ... 4),
// 0 without leaders.
int FirstLeaderDifficulty(const TLeaders& leaders);
// The leaders after the link exams of the cart became the leaders of their
// difficulties; the others stay.
TLeaders LeadersWithCart(const TLeaders& current, const TOwnedList<TLinkExamInfo>& cart);

// The link exam cart of a pattern holds one link exam per difficulty: the
// refusal text for another of the same difficulty, or empty.
QString LinkExamCartRefusal(const TOwnedList<TLinkExamInfo>& cart, const TLinkExamInfo& linkExam);

// A typed block order: an integer (blanks around it allowed) or nothing.
std::optional<qint32> ParseOrder(const QString& text);

// Why no pattern can be added to the unit (none selected, a major unit, a
// broken minor-unit key), or empty when one can.
QString AddPatRefusal(const TCategoryInfo* unit);

// The folder dialog's extra parameters of a unit tree.
QString UnitDialogParams(const QString& gradeId, const QString& reviseId, const QString& semesterId);
// The dialog modes of the unit tree: adding below a node of depth under 4
// adds a unit, deeper a unit with outline and help; renaming a node without
// a major unit renames a unit, else one with outline and help.
QString UnitAddMode(const TCategoryInfo& parent);
QString UnitRenameMode(const TCategoryInfo& folder);

// Request bodies (form).
QString PatListParams(const TCategoryInfo& unit);
QString CreatePatParams(const QString& name, const TCategoryInfo& unit, const QString& type);
QString UpdatePatParams(const TPatInfo& pat, const QString& name, const QString& type, qint32 order);
QString DeletePatParams(const TPatInfo& pat);
QString LeaderParams(qint32 patKey, const TLeaders& leaders);
// JSON: the patterns of the cart moved into the unit.
QString MovePatBody(const TCategoryInfo& unit, const std::vector<qint32>& patKeys);
