/*
 * Collects the outcome of reading one or more lists from a reply. Read and Check mark the reading
 * unreadable when a list is absent, Read also adds up the records left out, and Finish turns that
 * state into at most one message.
 */
#include "net/ListReply.h"

#include "model/JsonRead.h"
#include "net/Envelope.h"

#include <span>

using namespace Qt::StringLiterals;

bool TListReading::Read(const TJsonRef& value, std::string_view member, TListKeys keys,
                        const std::function<void(const TJsonRef&, int)>& add) {
    const std::optional<TJsonRef> list = JsonReplyList(value, member);
    if (!list) {
        m_unreadable = true;
        return false;
    }
    // Counts from several lists add up, so a reply of three lists that each dropped one record
    // reports 3.
    m_leftOut +=
        ForEachListedRecord(*list, std::span<const std::string_view>(keys.begin(), keys.size()), add);
    return true;
}

bool TListReading::Check(const TJsonRef& value, std::string_view member) {
    if (!JsonReplyList(value, member)) {
        m_unreadable = true;
        return false;
    }
    return true;
}

bool TListReading::Finish() {
    // m_told keeps later calls silent, but they still return the same result.
    if (!m_told) {
        m_told = true;
        if (m_unreadable) {
            m_prompter.Inform(QString::fromUtf8(kBadReplyText));
        } else if (m_leftOut > 0) {
            m_prompter.Inform(LeftOutText(m_leftOut));
        }
    }
    return !m_unreadable;
}

QString LeftOutText(int count) {
    return u"읽을 수 없는 항목 %1개는 목록에서 뺐습니다."_s.arg(count);
}
