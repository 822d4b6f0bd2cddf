#pragma once

#include "model/Json.h"
#include "platform/Prompter.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <string_view>

// The key members of a listing's records: what their cards, carts, deletes
// and moves go by ("exam_key"; a folder node's "id").
using TListKeys = std::initializer_list<std::string_view>;

// One listing read from a reply (or from several lists of one reply): each
// list is read by the rules of JsonReplyList and ForEachListedRecord, and
// Finish tells the user once what could not be listed.
class TListReading {
public:
    explicit TListReading(IPrompter& prompter) : m_prompter(prompter) {}

    // Reads the list in value (member empty: value itself is the list).
    // False, and nothing added, when the reply holds no list it can read.
    bool Read(const TJsonRef& value, std::string_view member, TListKeys keys,
              const std::function<void(const TJsonRef& object, int position)>& add);

    // True when value holds a list there that can be read (nothing is
    // added); otherwise the reading has failed. For a reply of several
    // lists, which lists nothing unless it can read them all.
    bool Check(const TJsonRef& value, std::string_view member);

    bool unreadable() const { return m_unreadable; }
    int leftOut() const { return m_leftOut; }

    // Tells the user, once: "잘못된 값을 받아왔습니다." when a list could not
    // be read, otherwise how many records were left out (nothing when none
    // were). False when a list could not be read.
    bool Finish();

private:
    IPrompter& m_prompter;
    bool m_unreadable = false;
    int m_leftOut = 0;
    bool m_told = false;
};

// What a listing says of the records it left out.
QString LeftOutText(int count);
