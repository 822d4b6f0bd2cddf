/*
 * Turns pattern records and unit-tree nodes into what the pattern screen checks and sends: the
 * cycle of pattern types, the four difficulty leaders, cart and unit checks, and the query strings
 * and JSON body of the pattern requests. Leaders are a four-slot array indexed by difficulty minus
 * one. They are read from and written back to a pattern's d1 to d4 fields, and LeadersWithCart
 * overlays cart choices on them before LeaderParams sends them. Each query builder chains
 * AddIntParam and AddStrParam, passing on the text built so far, so the order of the parameters
 * follows the order of the calls.
 */
#include "screens/linkexams/PatRules.h"

#include "model/OrderedJson.h"
#include "net/Params.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

int PatTypeOrder(const QString& type) {
    // The position of type in kPatTypes, or -1 when it is not there.
    const auto it = std::find(kPatTypes.begin(), kPatTypes.end(), type);
    return it == kPatTypes.end() ? -1 : static_cast<int>(it - kPatTypes.begin());
}

QString NextPatType(const QString& type) {
    const int index = PatTypeOrder(type);
    // An unknown type starts the cycle at the first type; a known one moves to the next and wraps
    // after the fourth, so index 3 goes to 0.
    return kPatTypes[static_cast<size_t>(index < 0 ? 0 : (index + 1) % 4)];
}

TLeaders LeadersOf(const TPatInfo& pat) {
    // Slot i holds the leader of difficulty i + 1.
    return {pat.d1_linkexam_key, pat.d2_linkexam_key, pat.d3_linkexam_key, pat.d4_linkexam_key};
}

void SetLeaders(TPatInfo& pat, const TLeaders& leaders) {
    pat.d1_linkexam_key = leaders[0];
    pat.d2_linkexam_key = leaders[1];
    pat.d3_linkexam_key = leaders[2];
    pat.d4_linkexam_key = leaders[3];
}

int DifficultyNumber(const QString& difficulty) {
    // Only exactly "d1" to "d4" with a lower-case d count; "D2", "d5" or "d12" give 0.
    if (difficulty.size() == 2 && difficulty[0] == u'd' && difficulty[1] >= u'1' && difficulty[1] <= u'4') {
        return difficulty[1].unicode() - u'0';
    }
    return 0;
}

int FirstLeaderDifficulty(const TLeaders& leaders) {
    // The lowest difficulty whose slot holds a key above zero: {0, 0, 57, 9} gives 3. An array
    // without such a slot gives 0.
    for (int i = 0; i < 4; ++i) {
        if (leaders[static_cast<size_t>(i)] > 0) {
            return i + 1;
        }
    }
    return 0;
}

TLeaders LeadersWithCart(const TLeaders& current, const TOwnedList<TLinkExamInfo>& cart) {
    TLeaders leaders = current;
    // Cart items overwrite their difficulty's slot in cart order, so a later item of the same
    // difficulty wins. Items whose difficulty DifficultyNumber cannot read leave the leaders as
    // they were.
    for (const auto& linkExam : cart) {
        if (const int d = DifficultyNumber(linkExam->difficulty); d > 0) {
            leaders[static_cast<size_t>(d - 1)] = linkExam->linkexam_key;
        }
    }
    return leaders;
}

QString LinkExamCartRefusal(const TOwnedList<TLinkExamInfo>& cart, const TLinkExamInfo& linkExam) {
    // Matches on the exact difficulty text. An empty result means the link exam may go in, as it
    // always does for an empty cart.
    const bool taken = std::any_of(cart.begin(), cart.end(), [&](const std::unique_ptr<TLinkExamInfo>& item) {
        return item->difficulty == linkExam.difficulty;
    });
    return taken ? u"난이도 : %1 인 문제가 이미 카트에 있습니다."_s.arg(linkExam.difficulty) : QString();
}

std::optional<qint32> ParseOrder(const QString& text) {
    bool ok = false;
    // Surrounding blanks are allowed; empty text, any other non-number, or a value beyond qint32
    // gives nullopt.
    const qint32 value = text.trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

QString AddPatRefusal(const TCategoryInfo* unit) {
    // The checks run in this order: no node or a cl_key of 0 or less, then a munit_key of 0, then
    // a negative sunit_key. The first check that fails gives its message, and an empty string lets
    // the pattern be added.
    if (!unit || unit->cl_key <= 0) {
        return u"유형을 추가할 카테고리를 선택하세요."_s;
    }
    if (unit->munit_key == 0) {
        return u"대단원 에는 유형을 추가할수 없습니다."_s;
    }
    if (unit->sunit_key < 0) {
        return u"소단원 키값이 이상합니다."_s;
    }
    return {};
}

QString UnitDialogParams(const QString& gradeId, const QString& reviseId, const QString& semesterId) {
    // Plain key=value pairs joined by "&", with the ids put in as given, in grade, revise,
    // semester order.
    return u"grade_id=%1&revise_id=%2&semester_id=%3"_s.arg(gradeId, reviseId, semesterId);
}

QString UnitAddMode(const TCategoryInfo& parent) {
    // Nodes of depth below 4 use the base mode; depth 4 or more use the "more" mode.
    return parent.depth < 4 ? u"add_unit_categ"_s : u"add_unit_more_categ"_s;
}

QString UnitRenameMode(const TCategoryInfo& folder) {
    // A folder with a munit_key of 0 or less takes the base rename mode; any other folder takes
    // the "more" mode.
    return folder.munit_key <= 0 ? u"edit_unit_categ"_s : u"edit_unit_more_categ"_s;
}

QString PatListParams(const TCategoryInfo& unit) {
    // The three unit keys, in munit, sunit, punit order, name the unit whose patterns are meant.
    QString params = AddIntParam(u"pMunitKey"_s, unit.munit_key, QString());
    params = AddIntParam(u"pSunitKey"_s, unit.sunit_key, params);
    return AddIntParam(u"pPunitKey"_s, unit.punit_key, params);
}

QString CreatePatParams(const QString& name, const TCategoryInfo& unit, const QString& type) {
    QString params = AddStrParam(u"pPatName"_s, name, QString());
    // The unit keys are built on their own, joined to the name with an explicit "&", and the type
    // is added after them.
    params += u'&' + PatListParams(unit);
    return AddStrParam(u"pPatType"_s, type, params);
}

QString UpdatePatParams(const TPatInfo& pat, const QString& name, const QString& type, qint32 order) {
    QString params = AddIntParam(u"pPatKey"_s, pat.pat_key, QString());
    params = AddStrParam(u"pPatName"_s, name, params);
    params = AddStrParam(u"pPatType"_s, type, params);
    // The status is sent as the record holds it; only the name, type and order take the new
    // values.
    params = AddStrParam(u"pStatus"_s, pat.status, params);
    return AddIntParam(u"pBlockOrder"_s, order, params);
}

QString DeletePatParams(const TPatInfo& pat) {
    QString params = AddIntParam(u"pPatKey"_s, pat.pat_key, QString());
    params = AddStrParam(u"pPatName"_s, pat.pat_name, params);
    params = AddIntParam(u"pBlockOrder"_s, pat.block_order, params);
    params = AddStrParam(u"pPatType"_s, pat.pat_type, params);
    // A delete sends the pattern's current fields with the status forced to "deleted".
    return AddStrParam(u"pStatus"_s, u"deleted"_s, params);
}

QString LeaderParams(qint32 patKey, const TLeaders& leaders) {
    QString params = AddIntParam(u"pPatKey"_s, patKey, QString());
    // Every slot is sent: pD1LinkExamKey to pD4LinkExamKey come from slots 0 to 3.
    for (int i = 0; i < 4; ++i) {
        params = AddIntParam(u"pD%1LinkExamKey"_s.arg(i + 1), leaders[static_cast<size_t>(i)], params);
    }
    return params;
}

QString MovePatBody(const TCategoryInfo& unit, const std::vector<qint32>& patKeys) {
    QJsonArray list;
    for (const qint32 key : patKeys) {
        // Each key becomes an object with a single pat_key field, in the order of patKeys.
        list.append(QJsonObject{{u"pat_key"_s, key}});
    }
    // The target unit's three keys and the list of patterns make up the body text.
    return TOrderedJson::Object({{u"munit_key"_s, unit.munit_key},
                                 {u"sunit_key"_s, unit.sunit_key},
                                 {u"punit_key"_s, unit.punit_key},
                                 {u"pat_list"_s, list}})
        .ToText();
}
