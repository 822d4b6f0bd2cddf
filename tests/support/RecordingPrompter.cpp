/*
 * Answers each question with the next scripted answer; with none left, the test fails and the
 * answer is no.
 */
#include "RecordingPrompter.h"

#include <gtest/gtest.h>

bool TRecordingPrompter::Ask(const QString& text) {
    messages << text;
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}
